// The middle-ground login's input, its stored reply and the decision it takes
// on each change of its input.
#include "logiclogic_middle_ground.h"

#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "qor_os_adapter/mirt.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

using commonutil::CommonUtilPrivateManager;

// Accepts only a std::string, which suits the codes and tokens below; the password is handed to
// SecureWipe directly.
void wipe(std::string& text) noexcept { SecureWipe(text); }

// Both timers are created under this one name, so the name does not tell them apart; their handles
// do.
constexpr const char* kTimerName = "loginlogic::LoginMiddleGround::LoginMiddleGround";

}  // namespace

// Builds the report from the login's input plus the outcome and measurements the caller supplies.
// The password, the authorization code and the user name are left out, so they do not enter
// telemetry.
UtLoginMiddleGroundValues middleGroundTelemetryValues(const LoginMiddleGroundInfo& info, int32_t isSuccess,
                                                      const std::string& delayTime,
                                                      const std::string& lossPacketRate) {
  UtLoginMiddleGroundValues values;
  values.isSuccess = isSuccess;
  values.authType = info.authType;
  values.authMode = info.middleGroundAuthMode;
  values.tenantId = info.tenantid;
  values.middleGroundAddress = info.middleGroundAddress;
  values.middleGroundPort = static_cast<int32_t>(info.middleGroundPort);
  values.middleGroundUserAgent = info.middleGroundUserAgent;
  values.isVerify = info.isVerify;
  // There is no separate proxy switch to read: a nonempty server name counts as using a proxy. The
  // address and port are still copied when it is empty.
  values.isProxy = info.proxyInfo.m_strProxyServer.empty() ? 0 : 1;
  values.proxyAddress = info.proxyInfo.m_strProxyServer;
  values.proxyPort = info.proxyInfo.m_iProxyPort;
  values.delayTime = delayTime;
  values.lossPacketRate = lossPacketRate;
  return values;
}

// --- LoginMiddleGroundInfo ------------------------------------------------------------

LoginMiddleGroundInfo::LoginMiddleGroundInfo() = default;
// Memberwise copying is enough here because a new object holds no earlier secret. Assignment has
// to wipe first and is written out by hand.
LoginMiddleGroundInfo::LoginMiddleGroundInfo(const LoginMiddleGroundInfo& other) = default;

// Each member is listed by hand, so a new one must be added here too, or assigned records silently
// keep their old value. The self-assignment test is essential: without it, wiping would destroy
// the very secrets about to be copied.
LoginMiddleGroundInfo& LoginMiddleGroundInfo::operator=(const LoginMiddleGroundInfo& other) {
  if (this != &other) {
    // A shorter secret would otherwise leave the old one's tail in the buffer.
    wipeSecrets();
    needLogin = other.needLogin;
    authType = other.authType;
    username = other.username;
    password = other.password;
    tenantid = other.tenantid;
    middleGroundAddress = other.middleGroundAddress;
    middleGroundPort = other.middleGroundPort;
    middleGroundLang = other.middleGroundLang;
    middleGroundUserAgent = other.middleGroundUserAgent;
    middleGroundAuthMode = other.middleGroundAuthMode;
    middleGroundAuthCode = other.middleGroundAuthCode;
    isVerify = other.isVerify;
    caPath = other.caPath;
    localIp = other.localIp;
    enterForegroundCount = other.enterForegroundCount;
    autoReTryWhenLoginTimeout = other.autoReTryWhenLoginTimeout;
    proxyInfo = other.proxyInfo;
  }
  return *this;
}

// Runs for short-lived copies as well, such as the previous input held during a change, so their
// password and code do not stay in freed memory.
LoginMiddleGroundInfo::~LoginMiddleGroundInfo() { wipeSecrets(); }

void LoginMiddleGroundInfo::wipeSecrets() noexcept {
  SecureWipe(password);
  wipe(middleGroundAuthCode);
}

// Tells whether the input is complete enough to try a login; it contacts nothing. The address,
// port, user agent and local IP are needed for each type, then the credentials depend on the type.
// An account login with a user name but an empty password gives false, and so does a code login
// without its code.
bool LoginMiddleGroundInfo::canLogin() const {
  if (needLogin == 0 || middleGroundAddress.empty() || middleGroundPort == 0 || middleGroundUserAgent.empty() ||
      localIp.empty()) {
    return false;
  }
  switch (authType) {
    case LOGINLOGIC_E_AUTH_TYPE_ACCOUNT:
      return !username.empty() && !password.empty();
    case LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE:
    case LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE_EX:
      return !middleGroundAuthCode.empty();
    // Other types have no credential checked here, so the common fields alone decide.
    default:
      return true;
  }
}

// The user name, authorization code, local IP and CA path go through FilterWord before they reach
// the log. The password and the proxy settings are not written at all; a new secret member needs
// the same care.
void LoginMiddleGroundInfo::toInfoLog() const {
  LOGIC_LOG_INFO << "LoginMiddleGroundInfo needLogin = " << needLogin << ", authType = " << authType
                 << ", username = " << CommonUtilPrivateManager::FilterWord(username, commonutil::FILTER_WORD_TYPE_ACCOUNT)
                 << ", tenantid = " << tenantid << ", middleGroundAddress = " << middleGroundAddress
                 << ", middleGroundLang = " << middleGroundLang << ", middleGroundAuthMode = " << middleGroundAuthMode
                 << ", middleGroundAuthCode = "
                 << CommonUtilPrivateManager::FilterWord(middleGroundAuthCode, commonutil::FILTER_WORD_TYPE_GENERAL)
                 << ", middleGroundPort = " << middleGroundPort << ", middleGroundUserAgent = " << middleGroundUserAgent
                 << ", localIp = " << CommonUtilPrivateManager::FilterWord(localIp, commonutil::FILTER_WORD_TYPE_IP)
                 << ", enterForegroundCount = " << enterForegroundCount
                 << ", autoReTryWhenLoginTimeout = " << autoReTryWhenLoginTimeout << ", isVerify = " << isVerify
                 << ", caPath = " << CommonUtilPrivateManager::FilterWord(caPath, commonutil::FILTER_WORD_TYPE_GENERAL);
}

// --- MiddleGroundLoginResult ------------------------------------------------------------

MiddleGroundLoginResult::MiddleGroundLoginResult() = default;
// As with the input record, a fresh copy has nothing to wipe, so the default serves.
MiddleGroundLoginResult::MiddleGroundLoginResult(const MiddleGroundLoginResult& other) = default;

// The old tokens are wiped before the new ones are assigned, and the guard keeps self-assignment
// from erasing them. A member added to the reply has to be listed here as well.
MiddleGroundLoginResult& MiddleGroundLoginResult::operator=(const MiddleGroundLoginResult& other) {
  if (this != &other) {
    wipeSecrets();
    uid = other.uid;
    desktopMaa = other.desktopMaa;
    druvelUrl = other.druvelUrl;
    crypt_token = other.crypt_token;
    meetingurl = other.meetingurl;
    expires_in = other.expires_in;
    tavrol = other.tavrol;
    ssoLoginUrl = other.ssoLoginUrl;
    tenantAdminPortal = other.tenantAdminPortal;
    phoneNumber = other.phoneNumber;
    authCode = other.authCode;
    refresh_token = other.refresh_token;
    refresh_expires_in = other.refresh_expires_in;
  }
  return *this;
}

// Each copy handed out by getMiddleGroundLoginResult wipes its own tokens when it goes out of
// scope; the stored reply is unaffected.
MiddleGroundLoginResult::~MiddleGroundLoginResult() { wipeSecrets(); }

// Covers the three members treated as credentials. The ids, addresses and expiry times remain, so
// a wiped reply is not an empty one.
void MiddleGroundLoginResult::wipeSecrets() noexcept {
  wipe(crypt_token);
  wipe(authCode);
  wipe(refresh_token);
}

// --- LoginMiddleGround ---------------------------------------------------------------------

LoginMiddleGround& LoginMiddleGround::getInst() {
  // Never destroyed: the workers and the ping's thread are detached, so a reply
  // or a measurement may still read the machine while the process exits.
  static LoginMiddleGround* instance = new LoginMiddleGround();
  return *instance;
}

// Only creates the timers; neither is started here. A handle of 0 is taken as failure, which is
// logged, and construction goes on, so the object exists even without its timers.
LoginMiddleGround::LoginMiddleGround() {
  // One-shot timers serve: the machine arms them again on every entry of the
  // logged-in state and on every failed reconnect.
  refreshTimer_ = MIRT_CreateRelTimerM(&LoginMiddleGround::onRefreshTimer, MIRT_TIMER_ONCE, kTimerName);
  reconnectTimer_ = MIRT_CreateRelTimerM(&LoginMiddleGround::onReconnectTimer, MIRT_TIMER_ONCE, kTimerName);
  if (refreshTimer_ == 0 || reconnectTimer_ == 0) {
    LOGIC_LOG_ERR << "middle-ground timers not created, refresh " << refreshTimer_ << ", reconnect "
                  << reconnectTimer_;
  }
}

// Never runs for the one instance (see getInst); its timers are never released.
LoginMiddleGround::~LoginMiddleGround() = default;

// Decides whether a logged-in session must reconnect. enterForegroundCount is compared too, so a
// return to the foreground that raises it from 1 to 2 forces a reconnect with otherwise equal
// input. The password, authType and language are not compared, so a change in those alone does not
// trigger one.
bool LoginMiddleGround::infoChanged(const LoginMiddleGroundInfo& oldInfo, const LoginMiddleGroundInfo& newInfo) {
  return oldInfo.username != newInfo.username || oldInfo.tenantid != newInfo.tenantid ||
         oldInfo.middleGroundAddress != newInfo.middleGroundAddress ||
         oldInfo.middleGroundPort != newInfo.middleGroundPort ||
         oldInfo.middleGroundAuthMode != newInfo.middleGroundAuthMode ||
         oldInfo.middleGroundAuthCode != newInfo.middleGroundAuthCode ||
         oldInfo.middleGroundUserAgent != newInfo.middleGroundUserAgent || oldInfo.isVerify != newInfo.isVerify ||
         oldInfo.caPath != newInfo.caPath || oldInfo.localIp != newInfo.localIp ||
         !oldInfo.proxyInfo.equal(newInfo.proxyInfo) || oldInfo.enterForegroundCount != newInfo.enterForegroundCount;
}

// Stores the new input, then picks an action from whether the old and new inputs are complete.
// Complete now means a login if the host asked for one, otherwise a reconnect where needed;
// complete before but not now means a logout. If neither is complete, the input is stored and
// nothing is started.
int LoginMiddleGround::doMiddleGroundLoginInfoChange(const LoginMiddleGroundInfo& info, bool isLogin) {
  info.toInfoLog();
  LoginMiddleGroundInfo oldInfo;
  uint32_t state = 0;
  {
    // The swap and the state read share one lock, so the old input and the state belong to the
    // same moment. The lock must end with this block: the start functions read the state through
    // getMiddleGroundState, which takes the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    oldInfo = info_;
    info_ = info;
    state = middleGroundState_;
  }
  const bool oldCanLogin = oldInfo.canLogin();
  const bool newCanLogin = info.canLogin();
  LOGIC_LOG_INFO << "oldCanLogin = " << oldCanLogin << ", newCanLogin = " << newCanLogin << ", isLogin = " << isLogin;

  if (oldCanLogin && newCanLogin) {
    if (isLogin) {
      // A login the host asked for starts even when the input is unchanged; the comparison below
      // applies only to updates.
      startLogin(info);
    } else if (state != MIDDLEGROUND_STATE_LOGINED) {
      // Complete input but no session yet, so a reconnect is started without comparing old and
      // new. The state was read before the lock was released and may have moved on since.
      LOGIC_LOG_INFO << "needLogin is false middleGroundState = " << state;
      startReconnect(info);
    } else if (infoChanged(oldInfo, info)) {
      LOGIC_LOG_INFO << "needReLogin is true";
      startReconnect(info);
    } else {
      // Logged in, with nothing relevant changed: the session is left alone, though the new input
      // has already been stored.
      LOGIC_LOG_INFO << "needReLogin is false";
    }
  } else if (newCanLogin) {
    // The input has just become complete, so there is no earlier usable one to compare with, and
    // only the host's request separates a login from a reconnect.
    if (isLogin) {
      startLogin(info);
    } else {
      startReconnect(info);
    }
  } else if (oldCanLogin) {
    // A required value was removed, or needLogin was set to 0. The logout receives the new,
    // incomplete input; the old one is gone from the object by now.
    startLogout(info);
    if (isLogin) {
      // The host asked for this login and waits for its outcome.
      LoginManager::getInst().onAccessLoginFailure(kMiddleGroundRequestFailure);
    }
  }
  // The result is 0 on each path. A start that fails is visible only in the log lines of the start
  // functions.
  return 0;
}

// Hands the event and the input to the state machine. The cast only fits the event's parameter
// type; the record still belongs to the caller. The logged state is read again after the call, so
// another thread may have changed it by then.
int LoginMiddleGround::startLogin(const LoginMiddleGroundInfo& info) {
  const int result = runStateMachine(MIDDLEGROUND_EVENT_START_LOGIN, const_cast<LoginMiddleGroundInfo*>(&info));
  if (result != 0) {
    LOGIC_LOG_ERR << "startLogin ret = " << result << " currenMiddleGroundState = " << getMiddleGroundState();
  } else {
    LOGIC_LOG_INFO << "startLogin ret = " << result << " currenMiddleGroundState = " << getMiddleGroundState();
  }
  return result;
}

// A failure is returned but logged at info level, unlike in startLogin, where a nonzero result is
// logged as an error.
int LoginMiddleGround::startLogout(const LoginMiddleGroundInfo& info) {
  const int result = runStateMachine(MIDDLEGROUND_EVENT_START_LOGOUT, const_cast<LoginMiddleGroundInfo*>(&info));
  LOGIC_LOG_INFO << "startLogout ret = " << result << " currenMiddleGroundState = " << getMiddleGroundState();
  return result;
}

// Serves both an update without a session and a changed input during one; the state machine
// receives the same event for either.
int LoginMiddleGround::startReconnect(const LoginMiddleGroundInfo& info) {
  const int result = runStateMachine(MIDDLEGROUND_EVENT_START_RECONNECT, const_cast<LoginMiddleGroundInfo*>(&info));
  LOGIC_LOG_INFO << "startReconnect ret = " << result << " currenMiddleGroundState = " << getMiddleGroundState();
  return result;
}

uint32_t LoginMiddleGround::getMiddleGroundState() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return middleGroundState_;
}

// Returns a copy made under the lock, so the caller can read it without holding the mutex. It
// includes the password, which the copy wipes on destruction.
LoginMiddleGroundInfo LoginMiddleGround::getMiddleGroundInfo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return info_;
}

// Kept apart from the current input: doMiddleGroundLoginInfoChange replaces info_ but leaves this
// record as it was.
LoginMiddleGroundInfo LoginMiddleGround::getFailedLoginInfo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failedLoginInfo_;
}

// One call gives members that belong together. Calling the single getters one after another takes
// the lock each time and may mix two replies if a new one arrives in between.
MiddleGroundLoginResult LoginMiddleGround::getMiddleGroundLoginResult() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

// Each getter returns its string by value, built while the lock is held. A reference would let the
// caller read the member while another thread replaces it.
#define LOGINLOGIC_MIDDLE_GROUND_RESULT_GETTER(getter, member) \
  std::string LoginMiddleGround::getter() const {              \
    std::lock_guard<std::mutex> lock(mutex_);                  \
    return result_.member;                                     \
  }

// Some getters are named differently from the member they read: getMaaUri returns desktopMaa and
// getMenus returns tavrol. Check the second argument before renaming or reusing one.
LOGINLOGIC_MIDDLE_GROUND_RESULT_GETTER(getUid, uid)
LOGINLOGIC_MIDDLE_GROUND_RESULT_GETTER(getCryptToken, crypt_token)
LOGINLOGIC_MIDDLE_GROUND_RESULT_GETTER(getMeetingUrl, meetingurl)
LOGINLOGIC_MIDDLE_GROUND_RESULT_GETTER(getMaaUri, desktopMaa)
LOGINLOGIC_MIDDLE_GROUND_RESULT_GETTER(getDruvelUrl, druvelUrl)
LOGINLOGIC_MIDDLE_GROUND_RESULT_GETTER(getMenus, tavrol)
LOGINLOGIC_MIDDLE_GROUND_RESULT_GETTER(getSsoLoginUrl, ssoLoginUrl)
LOGINLOGIC_MIDDLE_GROUND_RESULT_GETTER(getTenantAdminPortal, tenantAdminPortal)
LOGINLOGIC_MIDDLE_GROUND_RESULT_GETTER(getPhoneNumber, phoneNumber)

#undef LOGINLOGIC_MIDDLE_GROUND_RESULT_GETTER

}  // namespace loginlogic

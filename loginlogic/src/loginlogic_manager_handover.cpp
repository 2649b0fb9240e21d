// Hand-over of the login record to the middle-ground login, firewall detection,
// the two IM clients and the configuration download: each gets an input record
// of its own, built fresh, and decides from it what to do.
#include "loginlogic_manager_handover.h"

#include <string>
#include <utility>

#include "logiclogic_middle_ground.h"
#include "loginlogic_confim.h"
#include "loginlogic_configures.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_vantrel.h"
#include "qor_cfg/qor_cfg.h"

namespace loginlogic {

namespace {

// The two login components number their states separately. Both report a finished login as 2, but
// each has its own constant so that one can change without the other.
constexpr int kKroStateLogining = 1;
constexpr int kKroStateLogined = 2;
constexpr int kMiddleGroundStateLogined = 2;
constexpr int kAccessTypeSignalProxy = 1;
// The flag is 1 or 2, never 0, so it has to be compared with these constants and not tested as a
// boolean.
constexpr int32_t kLoginFlagLogin = 1;
constexpr int32_t kLoginFlagNoLogin = 2;

SecureString toSecure(const std::string& text) { return SecureString(text.data(), text.size()); }

// The default passed is 0, so the conference IM client counts as enabled unless the item is set to
// something else.
bool confImDisabled() { return QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONF_IM_DISABLED, 0) != 0; }

}  // namespace

// Works only from its two arguments and asks no singleton; `notifyVantrelInfoChange` collects the
// sources first. The kind of authentication decides whether state, token and address come from the
// middle ground or from KRO, and the three must come from the same side.
LoginVantrelInfo makeLoginVantrelInfo(const LoginManagerInfo& record, const VantrelSources& sources) {
  const bool middleGround = record.authInfo.isMiddleGroundAuth() != 0;
  LoginVantrelInfo info;
  const int state = middleGround ? sources.middleGroundState : sources.kroState;
  const int loggedIn = middleGround ? kMiddleGroundStateLogined : kKroStateLogined;
  // A finished login is not enough. With middle-ground authentication, state 2 and `loginIntent`
  // set the flag is 1; if the intent is gone while the state is still 2, it is 2.
  info.loginFlag = (record.loginIntent && state == loggedIn) ? kLoginFlagLogin : kLoginFlagNoLogin;
  info.clientType = static_cast<int32_t>(record.authInfo.getClientType());
  info.account = sources.uuid;
  info.authToken = toSecure(middleGround ? sources.middleGroundToken : sources.kroToken);
  info.isSupportNuvletSSO = middleGround ? 1 : 0;
  info.maaAddr = middleGround ? sources.middleGroundMaaUri : sources.kroMaaProxyUri;
  info.localIp = record.authInfo.localIp;
  info.isVerify = record.authInfo.isVerify;
  info.caPath = record.authInfo.caPath;
  info.enterForegroundCount = record.enterForegroundCount;
  info.clientVersion = record.authInfo.clientVersion;
  info.proxyInfo = record.proxyInfo;
  return info;
}

// --- Middle-ground login ------------------------------------------------------------------

bool LoginManager::getNeedLoginMiddleGround() {
  bool loginIntent = false;
  bool middleGroundAuth = false;
  size_t localIpLength = 0;
  // One read fetches all three values, and of the address only its length, without copying the
  // whole record. The 0 is merely the result the reader hands back and is not used.
  readLoginManagerInfo([&](const LoginManagerInfo& info) {
    loginIntent = info.loginIntent;
    middleGroundAuth = info.authInfo.isMiddleGroundAuth() != 0;
    localIpLength = info.authInfo.localIp.size();
    return 0;
  });
  LOGIC_LOG_INFO << "loginIntent = " << loginIntent << ", isMiddleGroundAuth = " << middleGroundAuth
                 << ", localIp.len = " << localIpLength;
  // An empty local address means no login is wanted yet, even when the user intends one and the
  // authentication fits.
  return loginIntent && middleGroundAuth && localIpLength != 0;
}

// `isLogin` is passed through unchanged and does not influence `needLogin`, which is worked out
// from the login record. The result is 0 on each path, so it does not tell whether anything was
// handed over.
int LoginManager::notifyMiddleGroundInfoChange(bool isLogin) {
  const LoginManagerInfo record = getLoginManagerInfo();
  // Phones and pads of the collaboration product are signed in by their own app.
  if (record.authInfo.isNuvletPhoneOrPad() != 0) {
    return 0;
  }
  const AuthorizeInfoEnhance& auth = record.authInfo;
  LoginMiddleGroundInfo info;
  info.needLogin = getNeedLoginMiddleGround() ? 1 : 0;
  info.authType = static_cast<int32_t>(auth.authType);
  info.username = auth.username;
  info.password = auth.password;
  info.tenantid = auth.tenantid;
  info.middleGroundAddress = auth.middleGroundAddr;
  info.middleGroundPort = static_cast<uint32_t>(auth.middleGroundPort);
  info.middleGroundLang = auth.middleGroundLang;
  info.middleGroundUserAgent = auth.getMiddleGroundUserAgent();
  info.middleGroundAuthMode = auth.middleGroundAuthMode;
  info.middleGroundAuthCode = auth.middleGroundAuthCode;
  info.isVerify = auth.isVerify;
  info.caPath = auth.caPath;
  info.localIp = auth.localIp;
  info.enterForegroundCount = static_cast<uint32_t>(record.enterForegroundCount);
  info.autoReTryWhenLoginTimeout = record.isMobileSLogin ? 1 : 0;
  info.proxyInfo = record.proxyInfo;
  LoginMiddleGround::getInst().doMiddleGroundLoginInfoChange(info, isLogin);
  return 0;
}

// --- Firewall detection ---------------------------------------------------------------------

void LoginManager::notifyFireWallDetectInfoChange() {
  const LoginManagerInfo record = getLoginManagerInfo();
  // A token renewal alone does not repeat the detection; `isForceFirewallDetect` overrides this.
  if (record.isRefreshAccessToken && !record.isForceFirewallDetect) {
    LOGIC_LOG_INFO << "notifyFireWallDetectInfoChange: refresh access token.";
    return;
  }
  LoginKRO& kro = LoginKRO::getInst();
  // Read once and used for both decisions below, so the early return and the login flag judge the
  // same state.
  const int kroState = kro.getKroState();
  if (kroState == kKroStateLogining) {
    // The detection needs the sites of the login that is still running.
    LOGIC_LOG_INFO << "notifyFireWallDetectInfoChange: do logining...";
    return;
  }
  FireWallDetectInfo info;
  // All three conditions are needed for flag 1. Otherwise the record still goes out with flag 2,
  // so the detection also hears when there is no usable login.
  info.m_loginFlag = (record.loginIntent && !record.authInfo.localIp.empty() && kroState == kKroStateLogined)
                         ? kLoginFlagLogin
                         : kLoginFlagNoLogin;
  info.m_sites = kro.getSiteInfoList();
  info.m_proxyInfo = record.proxyInfo;
  info.m_localIP = record.authInfo.localIp;
  info.m_uuid = getUuid();
  FireWallDetectManager::getInst().doDetectFireWall(info);
}

// --- Presence client --------------------------------------------------------------------------

bool LoginManager::checkVantrelNotify() {
  // Phones and pads never need the client. Without nuvlet, the answer depends on whether the
  // conference has IM. With nuvlet, only an anonymous user with client type 0 is left out.
  const LoginManagerInfo record = getLoginManagerInfo();
  const AuthorizeInfoEnhance& auth = record.authInfo;
  if (auth.isNuvletPhoneOrPad() != 0) {
    return false;
  }
  if (!auth.isNuvlet) {
    if (getHasImInConf()) {
      return true;
    }
    LOGIC_LOG_INFO << "not nuvlet and no im in conf. then Vantrel is not required";
    return false;
  }
  if (auth.clientType != 0 || auth.isAnonymous == 0) {
    return true;
  }
  LOGIC_LOG_INFO << "Login to the Vantrel is not required. ";
  return false;
}

int LoginManager::notifyVantrelInfoChange() {
  if (!checkVantrelNotify()) {
    return 0;
  }
  LOGIC_LOG_INFO << "Login to the Vantrel ";
  LoginVantrel& vantrel = LoginVantrel::getInst();
  // Checked before the tokens are fetched, so no copy of them is made when there is no library to
  // use them.
  if (!vantrel.hasImLib()) {
    return 0;
  }
  const LoginManagerInfo record = getLoginManagerInfo();
  LoginKRO& kro = LoginKRO::getInst();
  LoginMiddleGround& middleGround = LoginMiddleGround::getInst();
  VantrelSources sources;
  sources.middleGroundState = static_cast<int>(middleGround.getMiddleGroundState());
  sources.kroState = kro.getKroState();
  sources.uuid = getUuid();
  // Only the side that `makeLoginVantrelInfo` will pick is filled, by the same test on the same
  // record. The other token stays empty, and wiping it below does no harm.
  if (record.authInfo.isMiddleGroundAuth() != 0) {
    sources.middleGroundToken = middleGround.getCryptToken();
    sources.middleGroundMaaUri = middleGround.getMaaUri();
  } else {
    sources.kroToken = kro.getKroToken();
    sources.kroMaaProxyUri = kro.getMaaProxyUri();
  }
  // The token is copied into the record's `SecureString` here, so the plain copies in `sources`
  // can be wiped only after this line. Wiping them earlier would hand over an empty login token.
  const LoginVantrelInfo info = makeLoginVantrelInfo(record, sources);
  SecureWipe(sources.middleGroundToken);
  SecureWipe(sources.kroToken);
  // The client's own result is returned, while the skipped cases above give 0.
  const int result = vantrel.doLoginVantrelInfoChange(info);
  LOGIC_LOG_INFO << "doVantrelInfoChange ret = " << result;
  return result;
}

// --- Conference IM client -----------------------------------------------------------------------

int LoginManager::notifyConfImInfoChange() {
  if (confImDisabled()) {
    return 0;
  }
  const LoginManagerInfo record = getLoginManagerInfo();
  LoginKRO& kro = LoginKRO::getInst();
  const std::string imSignalProxy = kro.getImSignalProxyUri();

  LoginConfImInfo info;
  info.localIp = record.authInfo.localIp;
  info.maaAddr = kro.getMaaProxyUri();
  // Both conditions must hold: with access type 1 but an empty proxy address, `maaAddr` keeps the
  // address from `getMaaProxyUri`.
  const bool throughSignalProxy =
      record.authInfo.networkMode.accessType == kAccessTypeSignalProxy && !imSignalProxy.empty();
  if (throughSignalProxy) {
    info.maaAddr = imSignalProxy;
  }
  info.uuid = getUuid();
  info.accessToken = kro.getKroToken();
  info.caPath = record.authInfo.caPath;
  info.isVerify = record.authInfo.isVerify != 0;
  info.isGrayUser = kro.getGrayUser() != 0;
  info.proxyInfo = record.proxyInfo;
  info.useSignalProxy = !imSignalProxy.empty();
  info.isInConf = record.isInConf;
  info.isImDisable = kro.isImDisable();

  LOGIC_LOG_INFO << "isImDisable: " << info.isImDisable;
  if (throughSignalProxy) {
    LOGIC_LOG_INFO << "use signal proxy, im uri: " << info.maaAddr;
  } else {
    LOGIC_LOG_ERR << "signal proxy uri is empty, use native proxy, im uri: " << info.maaAddr;
  }
  LoginConfImInterface::GetInstance()->OnLoginInfoChanged(info);
  LOGIC_LOG_INFO << "on login info changed";
  return 0;
}

// --- Configuration download ------------------------------------------------------------------------

int LoginManager::notifyConfigChange() {
  // Stays set during a token renewal, which therefore goes on to the download even when the
  // authentication type is the refresh token.
  bool isRefreshAccessToken = false;
  int32_t authType = 0;
  readLoginManagerInfo([&](const LoginManagerInfo& info) {
    isRefreshAccessToken = info.isRefreshAccessToken;
    authType = static_cast<int32_t>(info.authInfo.authType);
    return 0;
  });
  // A renewal after a network change or a return to the foreground keeps the
  // configuration it already has.
  if (!isRefreshAccessToken && authType == LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN) {
    LOGIC_LOG_INFO << "enterfore and networkchange do not download vek config";
    return 0;
  }
  LoginConfigInfo info;
  // Any state other than 2 gives false, and the record is still delivered, so the configuration
  // component also learns that no login is in place.
  info.needLogin = LoginKRO::getInst().getKroState() == kKroStateLogined;
  info.account = getUuid();
  LoginConfig::getInst().doLoginConfigInfoChange(info);
  return 0;
}

}  // namespace loginlogic

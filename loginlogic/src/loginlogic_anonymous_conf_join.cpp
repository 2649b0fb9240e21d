// Deciding how a guest with a temporary account joins, logging the account in
// through the login manager, entering, and reporting each outcome to the
// conference module.
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "loginlogic.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_callconf.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "qor_track/qor_track.h"
#include "trelisc/securec.h"
#include "zel_conf/zel_conf.h"

namespace loginlogic {

namespace {

// The array reference lets the compiler deduce N, so the real field size is passed and cannot
// drift from the declaration. strcpy_s returns 0 on success and nonzero when the text and its
// terminator do not fit: a text of N characters is already one too long. The callers add these
// results up.
template <size_t N>
int copyText(char (&field)[N], const std::string& text) {
  return strcpy_s(field, N, text.c_str());
}

// The clear text behind a protected credential, in a 512-byte buffer that the
// owner wipes when it goes.
class ClearToken {
 public:
  // The zero fill comes first so that text() is an empty C string for an empty credential, which
  // is never handed to the decoder. The view carries an explicit length, so the protected text
  // needs no terminator.
  explicit ClearToken(const SecureString& protectedText) {
    std::memset(buffer_, 0, sizeof(buffer_));
    if (!protectedText.empty()) {
      (void)EncryptUtils::getInst()->Base64DecodeThenDecrypt(
          std::string_view(protectedText.data(), protectedText.size()), buffer_, static_cast<int>(sizeof(buffer_)));
    }
  }
  // memset_s is used because a compiler may drop a plain memset on a buffer that is about to go
  // out of existence, leaving the clear text on the stack.
  ~ClearToken() { memset_s(buffer_, sizeof(buffer_), 0, sizeof(buffer_)); }
  // A copy would be a second clear buffer with a lifetime of its own, so copying is ruled out.
  ClearToken(const ClearToken&) = delete;
  ClearToken& operator=(const ClearToken&) = delete;

  // The pointer is valid only while this object lives; loginWithClearToken therefore copies the
  // text into a string inside the token's scope.
  const char* text() const { return buffer_; }

 private:
  char buffer_[512];
};

// True when the guest must switch to the conference's service template first:
// the conference belongs to another corporation, or the user has no SIP account
// number for an MCU conference.
bool needsTemplateSwitch(const TempAccountInfo& account) {
  // An empty confCorpId does not count as a foreign corporation. It falls through to the SIP test
  // below, as does a conference of the user's own corporation.
  if (!account.confCorpId.empty() && account.confCorpId != LoginKRO::getInst().getCorpId()) {
    return true;
  }
  // With no SIP account and confServerType 0 this is true; with confServerType 1, or with a SIP
  // account present, it is false and the current session is kept.
  return CallConfManager::getInst().getSipAccount().empty() && account.confServerType == 0;
}

}  // namespace

// Stores the account, then chooses by login state and intent between entering directly, logging in
// first and doing nothing. The result is 0 when it entered or had nothing to do, 1 when the
// template or the account type stopped it, and otherwise whatever the login manager returned.
int AnonymousJoinConf::doJoinConf(const TempAccountInfo& account) {
  {
    // The lock covers only the copy and is released before the calls into the login and conference
    // managers. The account must be stored first, because enterAnonymousConf and
    // notifyAnonymousLoginResult take no account and read the stored one.
    std::lock_guard<std::mutex> lock(mutex_);
    tempAccount_ = account;
  }
  LoginManager& manager = LoginManager::getInst();
  const int kroState = LoginKRO::getInst().getKroState();
  const bool loginIntent = manager.getLoginIntent();
  LOGIC_LOG_INFO << "[anonymous] getTempAccountResultProc kroStatus = " << kroState
                 << " , loginIntent = " << loginIntent << " confCorpId: " << account.confCorpId
                 << " regionName: " << account.regionName
                 << " isLiveWebinarAudience: " << account.isLiveWebinarAudience;

  // A user who is already logged in needs no temporary login and enters with the present session.
  // Without login intent the account is only remembered, and 0 is returned.
  if (kroState == LOGINLOGIC_E_KRO_STATUS_LOGIN_ED) {
    if (!loginIntent) {
      return 0;
    }
    LOGIC_LOG_INFO << "[Link] get conference info success, onekey join conference by link."
                   << " confServerType: " << account.confServerType << ", confCorpId: " << account.confCorpId
                   << ", selfCorpId: " << LoginKRO::getInst().getCorpId();
    CallConfManager& bridge = CallConfManager::getInst();
    if (needsTemplateSwitch(account)) {
      // The template is fetched before the old session is touched. On failure the function returns
      // 1 and the logout and status resets below have not happened.
      const int switched = LoginLogic::getInst().getServiceTemplate(account.confCorpId, account.regionName,
                                                                    static_cast<uint32_t>(account.confServerType));
      if (switched != 0) {
        LOGIC_LOG_ERR << "get service template failed, error code:" << switched;
        return 1;
      }
      // The old conference session is closed and its states are reset before the new corporation
      // is set. When the switch was caused by a missing SIP account alone, confCorpId may be empty
      // and is passed on as it is.
      bridge.logOut();
      bridge.setSipStatusZero();
      bridge.resetWssDestoryAndStatus();
      bridge.setConfCorpID(account.confCorpId);
    }
    // This applies with or without a template switch. An empty region leaves the bridge's earlier
    // region as it was.
    if (!account.regionName.empty()) {
      bridge.setConfRegionName(account.regionName);
    }
    manager.setIsJoinConfByLink(0);
    enterAnonymousConf();
    return 0;
  }

  // Only a logged-out client without login intent goes on to a temporary login. In the other cases
  // 0 is returned and no login is started, but the stored account stays available to
  // reDoJoinConfByTempAccount.
  if (kroState != LOGINLOGIC_E_KRO_STATUS_UNLOGIN || loginIntent) {
    return 0;
  }
  // A quick join on server type 1 or 5 enters without any login, so both join flags are cleared
  // before entering. A quick join on type 0, for example, goes on to the switch below and logs in.
  if (account.isQuickJoin && (account.confServerType == 1 || account.confServerType == 5)) {
    manager.setIsJoinConfByLink(0);
    manager.setIsEnterConfInAnonyConf(0);
    enterAnonymousConf();
    return 0;
  }
  switch (account.accountType) {
    case 0:
      // Being in another conference changes only the log line; both branches lead to the same
      // login.
      if (account.inOtherConf.empty()) {
        LOGIC_LOG_INFO << "do real anonymous join conf.";
      } else {
        LOGIC_LOG_INFO << "this account already exit in another conf: " << account.inOtherConf;
      }
      return doTempAccountJoinConf(account, 1, 0);
    case 1:
      return doExistAccountJoinConf(account);
    case 2:
      return doNewAccountJoinConf(account);
    default:
      LOGIC_LOG_ERR << "Unknown account type: " << account.accountType;
      return 1;
  }
}

// Fills what the three login kinds share: client, site and local address come from the stored join
// request, corporation and region from the account. The authentication type and the credential are
// left to the caller.
void AnonymousJoinConf::fillCommonLogin(const TempAccountInfo& account, AuthorizeInfoEnhance& auth) const {
  const AnonymousConfInfo info = getConfInfo();
  auth.clientType = info.clientType;
  auth.isNuvlet = info.isNuvlet;
  auth.loginAddress = info.siteUrl;
  auth.loginPort = info.sitePort;
  auth.localIp = info.localIp;
  auth.corpId = account.confCorpId;
  auth.regionName = account.regionName;
}

// Logs in with the account name and its protected password. It is the only one of the three logins
// that passes a callback, reads the certificate settings and falls back to the manager's local
// address.
int AnonymousJoinConf::doTempAccountJoinConf(const TempAccountInfo& account, int isEnterConfInAnonyConf,
                                             int isMobileSLogin) {
  LoginManager& manager = LoginManager::getInst();
  AuthorizeInfoEnhance auth;
  manager.setRegionName(account.regionName);
  const ProxyInfo proxy = getProxyInfo();
  LOGIC_LOG_INFO << "[anonymous] getTempAccountResultProc success, start anony login!, regionName: "
                 << account.regionName;

  // Telemetry names the guest by the temporary account.
  const std::string empty;
  TrackPublicSdkParam publicSdk;
  // The record holds bare pointers. Zeroing makes the fields not set here null, and the strings
  // behind the others, in account and empty, outlive the tracking call.
  std::memset(&publicSdk, 0, sizeof(publicSdk));
  publicSdk.uuid = account.account.c_str();
  publicSdk.userName = empty.c_str();
  publicSdk.serverUri = empty.c_str();
  publicSdk.sipAddress = empty.c_str();
  publicSdk.selfCorpId = empty.c_str();
  publicSdk.userAgent = empty.c_str();
  Track_ConfigPublicSdkParam(&publicSdk);

  auth.authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
  fillCommonLogin(account, auth);
  auth.username = account.account;
  // Stored protected: the login manager takes it in this form.
  auth.password = account.accountPwd;
  auth.isMobileSLogin = isMobileSLogin;
  LoginManagerCertInfo certInfo;
  std::memset(&certInfo, 0, sizeof(certInfo));
  manager.getCertInfo(certInfo);
  auth.isVerify = certInfo.tlsMode;
  // strnlen stops at the array size, so a path that fills the array without a terminator is not
  // read past its end.
  auth.caPath = std::string(certInfo.caPath, strnlen(certInfo.caPath, sizeof(certInfo.caPath)));
  if (auth.localIp.empty()) {
    auth.localIp = manager.getLocalIp();
  }
  auth.isAnonymous = 1;
  auth.isEnterConfInAnonyConf = isEnterConfInAnonyConf;

  // The callback lives on the heap because it deletes itself after success or failure. The nothrow
  // form yields null when memory runs out, which becomes result 1 instead of an exception.
  AnonymousLoginCallback* callback = new (std::nothrow) AnonymousLoginCallback();
  if (callback == nullptr) {
    LOGIC_LOG_ERR << "callback is nullptr";
    return 1;
  }
  LOGIC_LOG_INFO << "input from conf. anonymous login.";
  return manager.loginExtendProc(LoginDataGroup(auth, proxy, callback));
}

// The account's protected password field holds a register token here, which is sent in clear form
// through auth.registerToken.
int AnonymousJoinConf::doExistAccountJoinConf(const TempAccountInfo& account) {
  AuthorizeInfoEnhance auth;
  LoginManager::getInst().setRegionName(account.regionName);
  LOGIC_LOG_INFO << "[anonymous] getExistAccountResultProc success, start login!, regionName: "
                 << account.regionName;
  auth.authType = LOGINLOGIC_E_AUTH_TYPE_REGISTER_TOKEN;
  fillCommonLogin(account, auth);
  return loginWithClearToken(account, auth, auth.registerToken, "input from conf. login.");
}

// Binds the guest to a new account: the nickname and the bind parameter go along with the token,
// so they must be set before loginWithClearToken builds the login data from auth.
int AnonymousJoinConf::doNewAccountJoinConf(const TempAccountInfo& account) {
  AuthorizeInfoEnhance auth;
  LoginManager::getInst().setRegionName(account.regionName);
  LOGIC_LOG_INFO << "[anonymous] getNewAccountResultProc success, start login!, regionName: "
                 << account.regionName;
  auth.authType = LOGINLOGIC_E_AUTH_TYPE_BIND_ANONYMOUS;
  fillCommonLogin(account, auth);
  auth.bindAnonymous.param1 = getNickName();
  auth.bindAnonymous.param2 = account.bindParam;
  return loginWithClearToken(account, auth, auth.bindAnonymous.token, "input from conf. register.");
}

// tokenField has to be a member of the auth passed beside it. The token is written through the
// reference, and the login data is then built from auth, so a string elsewhere would leave the
// request without its token.
int AnonymousJoinConf::loginWithClearToken(const TempAccountInfo& account, AuthorizeInfoEnhance& auth,
                                           std::string& tokenField, const char* inputLine) {
  const ProxyInfo proxy = getProxyInfo();
  auth.isEnterConfInAnonyConf = 1;
  int result = 0;
  {
    const ClearToken token(account.accountPwd);
    tokenField = token.text();
    LOGIC_LOG_INFO << inputLine;
    result = LoginManager::getInst().loginExtendProc(LoginDataGroup(auth, proxy, nullptr));
  }
  // The clear buffer was already wiped when the scope closed; this removes the copy in auth as
  // well, after the login call has returned and no longer reads it.
  SecureWipe(tokenField);
  return result;
}

// Builds the entry record from the stored account and join request, so doJoinConf must have stored
// the account before. The device switches come from the request, the conference data from the
// account.
void AnonymousJoinConf::enterAnonymousConf() {
  const TempAccountInfo account = getTempAccountInfo();
  const AnonymousConfInfo info = getConfInfo();
  const bool video = account.isVideoConf();
  LOGIC_LOG_INFO << "[anonymous] enterAnonymousConf, accessNum = " << account.accessCode
                 << ", confId = " << account.confId << ", confPwd.len = " << account.confPwd.size()
                 << ", isOpenCam = " << info.isOpenCam << ", isOpenMic = " << info.isOpenMic
                 << ", isOpenSpk = " << info.isOpenSpk
                 << ", confServerTypr = " << SdkPrivateCallConfManager::ConfServerTypeToStr(account.confServerType)
                 << ", isVideoConf = " << video << ", isLiveWebinarAudience = " << account.isLiveWebinarAudience;

  tagZelOneKeyEnterConfParam param;
  memset_s(&param, sizeof(param), 0, sizeof(param));
  // The results of the text copies and of the decryption are summed, so 0 means that each step
  // succeeded. A nonzero sum is logged, and the entry is still attempted.
  int copyErrors = copyText(param.confId, account.confId);
  {
    // The clear password stays in this narrow scope and is wiped as soon as it has been copied.
    // For a conference without a password nothing is decoded and an empty text is copied.
    char clear[256];
    std::memset(clear, 0, sizeof(clear));
    if (!account.confPwd.empty()) {
      copyErrors += EncryptUtils::getInst()->Base64DecodeThenDecrypt(
          std::string_view(account.confPwd.data(), account.confPwd.size()), clear, static_cast<int>(sizeof(clear)));
    }
    copyErrors += strcpy_s(param.confPwd, sizeof(param.confPwd), clear);
    memset_s(clear, sizeof(clear), 0, sizeof(clear));
  }
  copyErrors += copyText(param.accessNum, account.accessCode);
  param.isVideoConf = video ? 1 : 0;
  param.isOpenCam = static_cast<uint32_t>(info.isOpenCam);
  param.isOpenMic = static_cast<uint32_t>(info.isOpenMic);
  param.isOpenSpk = static_cast<uint32_t>(info.isOpenSpk);
  param.confServerType = account.confServerType;
  param.quickJoinPresent = account.quickJoinExtension.present ? 1 : 0;
  copyErrors += copyText(param.quickJoinText, account.quickJoinExtension.text);
  param.quickJoinNumber1 = account.quickJoinExtension.number1;
  param.quickJoinNumber2 = account.quickJoinExtension.number2;
  param.isLiveWebinarAudience = account.isLiveWebinarAudience ? 1 : 0;
  if (copyErrors != 0) {
    LOGIC_LOG_ERR << "sec func error, ret = " << copyErrors;
  }
  (void)CallConfManager::getInst().enterAnonymouseConf(param);
  // The record still holds the conference password in clear, so it is wiped once the conference
  // manager's call has returned.
  memset_s(&param, sizeof(param), 0, sizeof(param));
}

// Combines the outcome with details of the stored account, so the conference module gets role,
// webinar and cover page data even with a failure. The return value is the conference manager's.
int AnonymousJoinConf::notifyAnonymousLoginResult(int state, uint32_t errorCode, const std::string& description) {
  const TempAccountInfo account = getTempAccountInfo();
  const bool video = account.isVideoConf();
  LOGIC_LOG_INFO << "[anonymous] notifyAnonymousLoginResult, loginState = " << state << " , errorCode = " << errorCode
                 << ",errorDesc = " << description << " , isVideoConf = " << video;
  tagZelAnonyLoginResult result;
  memset_s(&result, sizeof(result), 0, sizeof(result));
  result.errorCode = errorCode;
  int copyErrors = copyText(result.errorDesc, description);
  result.isVideoConf = video ? 1 : 0;
  result.isWebinar = account.isWebinar ? 1 : 0;
  result.role = account.role;
  result.allowAudience = account.allowAudience ? 1 : 0;
  result.confAttribute = account.confAttribute;
  result.isPause = account.isPause ? 1 : 0;
  copyErrors += copyText(result.coverPageUri, account.coverPageUri);
  LOGIC_LOG_INFO << "[anonymous] loginResult, role = " << account.role << " , isWebinar = " << account.isWebinar
                 << ", allowAudience= " << account.allowAudience << ", isPause= " << account.isPause
                 << ", coverPageUri= " << account.coverPageUri;
  if (copyErrors != 0) {
    LOGIC_LOG_ERR << "sec func error, ret = " << copyErrors;
  }
  // In any state other than kAnonymousLoginMayEnter the join by link is over, so its flag is
  // cleared before the conference module hears of it.
  if (state != kAnonymousLoginMayEnter) {
    LoginManager::getInst().setIsJoinConfByLink(0);
  }
  return CallConfManager::getInst().notifyAnonymousLoginResult(
      static_cast<tagCONFLOGIC_E_ANONYCONF_LOGIN_STATE>(state), result);
}

// Decides again for the stored account. Login state and intent are read afresh, so a join that
// earlier returned 0 without acting can now enter or log in.
void AnonymousJoinConf::reDoJoinConfByTempAccount() {
  LOGIC_LOG_INFO << "re do join conf";
  doJoinConf(getTempAccountInfo());
}

// Success is only logged here and not reported to the conference module. The object ends its own
// life, so it must have been created with new and must not be used afterwards.
void AnonymousLoginCallback::onSuccess(const LoginCompletedResult& /*result*/) {
  LOGIC_LOG_INFO << "[Anonymous] AnonymousLoginCallback success";
  delete this;
}

// The deletion comes last, after the failure has been reported with the login result as error code
// and an empty description.
void AnonymousLoginCallback::onFailure(int32_t result, std::string /*message*/) {
  LOGIC_LOG_INFO << "[Anonymous] AnonymousLoginCallback failed,result: " << result;
  AnonymousJoinConf::getInst().notifyAnonymousLoginResult(kAnonymousLoginFailed, static_cast<uint32_t>(result),
                                                          std::string());
  delete this;
}

// A logout is reported in both outcomes, here with error code 0. As with the login callback, the
// object must come from new because it deletes itself.
void AnonymousLogoutCallback::onSuccess(const LoginCompletedResult& /*result*/) {
  AnonymousJoinConf::getInst().notifyAnonymousLoginResult(kAnonymousLogoutSucceeded, 0, std::string());
  delete this;
}

void AnonymousLogoutCallback::onFailure(int32_t result, std::string /*message*/) {
  AnonymousJoinConf::getInst().notifyAnonymousLoginResult(kAnonymousLogoutFailed, static_cast<uint32_t>(result),
                                                          std::string());
  delete this;
}

}  // namespace loginlogic

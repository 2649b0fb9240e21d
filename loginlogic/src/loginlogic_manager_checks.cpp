// The rules a login request must meet for its auth type, the local-address
// rule, and the input log of a request with its personal values masked and its
// secrets left out.
#include <string>

#include "loginlogic_log.h"
#include "loginlogic_manager.h"

namespace loginlogic {

namespace {

// The checkers speak only in these two values. checkLoginInfo turns a reject into kCodeRejected,
// so neither value is an error code for the host.
constexpr int kAccept = 0;
constexpr int kReject = 1;
constexpr int kCodeRejected = 412200002;
// Separate from kCodeRejected so that a missing local address can be told from a request whose own
// fields are incomplete.
constexpr int kCodeNoLocalAddress = 412200004;
// Counted in bytes by std::string::size and inclusive: 766 passes, 767 is rejected.
constexpr size_t kMaxUserEmailLength = 766;
// Both ends are inclusive: client types 49 and 60 pass, 48 and 61 are rejected.
constexpr int32_t kAppIdClientTypeMin = 49;
constexpr int32_t kAppIdClientTypeMax = 60;

// Rule numbers for LogStream::FilterWord, handed over through masked(). The number decides how a
// value is hidden, so each logged field has to be paired with the rule for its kind.
constexpr int kRuleOther = 0;
constexpr int kRuleId = 1;
constexpr int kRuleUserName = 2;
constexpr int kRuleLocalAddress = 3;
constexpr int kRulePath = 4;
constexpr int kRuleProxyAddress = 6;
constexpr int kRuleToken = 8;
constexpr int kRuleOutsideAccount = 10;
constexpr int kRuleEmail = 13;
constexpr int kRulePhone = 11;

// Two overloads let the checkers test ordinary and secure strings with the same words, without
// turning a secure one into a plain std::string.
bool filled(const std::string& text) { return !text.empty(); }
bool filled(const SecureString& text) { return !text.empty(); }

// Needs both a text and a port other than 0, and tests no more of the address than that. It logs
// on failure itself, so its callers add no line of their own.
bool addressRule(const AuthorizeInfoEnhance& request) {
  if (filled(request.loginAddress) && request.loginPort != 0) {
    return true;
  }
  LOGIC_LOG_ERR << "loginAddress length = " << request.loginAddress.size() << ", loginPort = " << request.loginPort;
  return false;
}

// The same test on the middle-ground pair; loginAddress and loginPort play no part in it.
bool middleGroundAddressRule(const AuthorizeInfoEnhance& request) {
  if (filled(request.middleGroundAddr) && request.middleGroundPort != 0) {
    return true;
  }
  LOGIC_LOG_ERR << "middleGroundAddr length = " << request.middleGroundAddr.size()
                << ", middleGroundPort = " << request.middleGroundPort;
  return false;
}

// Turns the sense round: true becomes 0 and false becomes 1. Checkers must return through it or
// through the constants, since a bare bool would read as the opposite verdict.
int verdict(bool accepted) { return accepted ? kAccept : kReject; }

int checkNormalLoginInfo(const AuthorizeInfoEnhance& r) {
  // Only the lengths are logged, which shows what was missing without showing the password.
  if (!filled(r.username) || !filled(r.password)) {
    LOGIC_LOG_ERR << "username length = " << r.username.size() << ", password length = " << r.password.size();
    return kReject;
  }
  // The sign-in mode decides which server pair must be filled. With middle ground on, a request
  // with loginPort 0 still passes if middleGroundAddr and middleGroundPort are set.
  return verdict(r.isMiddleGroundAuth() != 0 ? middleGroundAddressRule(r) : addressRule(r));
}

// Here a token stands in for the password. The address needed is always the normal login pair,
// with no middle-ground branch as in checkNormalLoginInfo.
int checkTicketWithUserNameLoginInfo(const AuthorizeInfoEnhance& r) {
  if (!filled(r.username) || !filled(r.middleGroundTokenFromNuvletMobile)) {
    LOGIC_LOG_ERR << "username length = " << r.username.size()
                  << ", middleGroundTokenFromNuvletMobile length = " << r.middleGroundTokenFromNuvletMobile.size();
    return kReject;
  }
  return verdict(addressRule(r));
}

int checkAppIdLoginInfo(const AuthorizeInfoEnhance& r) {
  const AppIdAuthorizeInfo& a = r.appIdAuthInfo;
  // The e-mail has only an upper limit, so an empty one passes, and an expiry time of 0 is
  // accepted as well. One failing term rejects the request without a log line saying which it was.
  const bool fields = filled(a.m_signature) && filled(a.m_appId) && filled(a.m_userId) && filled(a.m_nonce) &&
                      a.m_userEmail.size() <= kMaxUserEmailLength && a.m_clienType >= kAppIdClientTypeMin &&
                      a.m_clienType <= kAppIdClientTypeMax && a.m_expireTime >= 0;
  // The && stops early, so the address is tested, and its error logged, only when the fields are
  // in order.
  return verdict(fields && addressRule(r));
}

// Wants code, device id and login address. checkVerifyCodeLoginInfo tests the same two fields but
// leaves the address out.
int checkAuthCodeLoginInfo(const AuthorizeInfoEnhance& r) {
  const AuthCodeAuthorizeInfo& a = r.authCodeAuthInfo;
  if (!filled(a.m_authCode) || !filled(a.m_deviceId)) {
    LOGIC_LOG_ERR << "authCode length = " << a.m_authCode.size() << ", deviceId length = " << a.m_deviceId.size();
    return kReject;
  }
  return verdict(addressRule(r));
}

// Serves auth types 5 and 6. The server must be given in the middle-ground pair; a filled
// loginAddress does not help.
int checkMiddleGroundLoginInfo(const AuthorizeInfoEnhance& r) {
  if (!filled(r.middleGroundAuthCode)) {
    LOGIC_LOG_ERR << "middleGroundAuthCode length = 0";
    return kReject;
  }
  return verdict(middleGroundAddressRule(r));
}

int checkAccessTokenLoginInfo(const AuthorizeInfoEnhance& r) {
  const AccessTokenAuthorizeInfo& a = r.accessTokenAuthInfo;
  // The server and auth types may be any non-empty text here; checkWeChatLoginInfo reads the same
  // record but demands fixed values.
  const bool fields = filled(a.m_authServerType) && filled(a.m_authType) && filled(a.m_accessToken) &&
                      filled(a.m_domain) && filled(a.m_userID) && a.m_clientType != 0;
  return verdict(fields && addressRule(r));
}

// Shared by auth types 8, 11, 12 and 17. The token alone decides, and no server address is asked
// for, so a rule added here affects all four.
int checkRegisterTokenLoginInfo(const AuthorizeInfoEnhance& r) {
  if (!filled(r.registerToken)) {
    LOGIC_LOG_ERR << "registerToken length = 0";
    return kReject;
  }
  return kAccept;
}

// Accepts without an address check, so a request with an empty loginAddress still passes this
// stage.
int checkVerifyCodeLoginInfo(const AuthorizeInfoEnhance& r) {
  const AuthCodeAuthorizeInfo& a = r.authCodeAuthInfo;
  if (!filled(a.m_deviceId) || !filled(a.m_authCode)) {
    LOGIC_LOG_ERR << "deviceId length = " << a.m_deviceId.size() << ", authCode length = " << a.m_authCode.size();
    return kReject;
  }
  return kAccept;
}

int checkWeChatLoginInfo(const AuthorizeInfoEnhance& r) {
  const AccessTokenAuthorizeInfo& a = r.accessTokenAuthInfo;
  // The two texts are compared exactly, case included, so "wechat" is rejected. Domain and user
  // id, which checkAccessTokenLoginInfo requires, may be empty here.
  if (a.m_authServerType != "weChat" || a.m_authType != "AuthCode" || !filled(a.m_accessToken) ||
      a.m_clientType == 0) {
    LOGIC_LOG_ERR << "authServerType = " << a.m_authServerType << ", authType = " << a.m_authType
                  << ", accessToken length = " << a.m_accessToken.size() << ", clientType = " << a.m_clientType;
    return kReject;
  }
  return verdict(addressRule(r));
}

// Used for auth types 13 and 16. A reject leaves no log line, and no address is required.
int checkAccountLoginInfo(const AuthorizeInfoEnhance& r) {
  return verdict(filled(r.zamvelAccountAuthInfo.m_credential) && r.zamvelAccountAuthInfo.m_clientType != 0);
}

// The name is the only condition; no client type or address is looked at.
int checkAccountBindingInfo(const AuthorizeInfoEnhance& r) {
  return verdict(filled(r.zamvelAccountBindingInfo.m_name));
}

// Makes the same test as checkSkipNonceInfo but on a different member of the request, so the two
// are not interchangeable.
int checkAccountSkipNonceInfo(const AuthorizeInfoEnhance& r) {
  return verdict(filled(r.zamvelAccountSkipNonceInfo.m_skipNonce) && r.zamvelAccountSkipNonceInfo.m_clientType != 0);
}

// The binding token is tested first, so the address error is logged only for a request that has
// one.
int checkBindWeChatLoginInfo(const AuthorizeInfoEnhance& r) {
  if (!filled(r.bindWeChatInfo.token)) {
    LOGIC_LOG_ERR << "bind token length = 0";
    return kReject;
  }
  return verdict(addressRule(r));
}

// Same pattern as the WeChat binding, with the token taken from bindAnonymous.
int checkBindAnonymousLoginInfo(const AuthorizeInfoEnhance& r) {
  if (!filled(r.bindAnonymous.token)) {
    LOGIC_LOG_ERR << "anonymous token length = 0";
    return kReject;
  }
  return verdict(addressRule(r));
}

int checkBindSSOAuthInfo(const AuthorizeInfoEnhance& r) {
  const BindSSOAuthInfo& a = r.bindSSOAuthInfo;
  // All three must be filled; a missing one logs all three lengths, and the 0 among them shows
  // which it was.
  if (!filled(a.code) || !filled(a.domain) || !filled(a.authServerType)) {
    LOGIC_LOG_ERR << "code length = " << a.code.size() << ", domain length = " << a.domain.size()
                  << ", authServerType length = " << a.authServerType.size();
    return kReject;
  }
  return kAccept;
}

int checkSkipNonceInfo(const AuthorizeInfoEnhance& r) {
  // Client type 0 counts as not set, as in the other checks that test one for 0.
  return verdict(filled(r.skipNonceInfo.m_skipNonce) && r.skipNonceInfo.m_clientType != 0);
}

int checkThirdUserInfoKey(const AuthorizeInfoEnhance& r) {
  if (!filled(r.thirdUserInfoKey)) {
    LOGIC_LOG_ERR << "thirdUserInfoKey length = 0";
    return kReject;
  }
  return kAccept;
}

// The log below sends its values through this helper, so each call names the value and the rule
// side by side.
std::string masked(const std::string& text, int rule) { return LogStream::FilterWord(text, rule); }

}  // namespace

// Assigns the whole table, so running it again gives the same entries rather than duplicates. Auth
// types 1 and 22 have none. A new auth type needs a line here, and types with the same
// requirements may share a checker, as 3 and 24 do.
void LoginManager::installAuthCheckers() {
  m_authCheckers = {
      {0, checkNormalLoginInfo},         {2, checkTicketWithUserNameLoginInfo},
      {3, checkAppIdLoginInfo},          {4, checkAuthCodeLoginInfo},
      {5, checkMiddleGroundLoginInfo},   {6, checkMiddleGroundLoginInfo},
      {7, checkAccessTokenLoginInfo},    {8, checkRegisterTokenLoginInfo},
      {9, checkVerifyCodeLoginInfo},     {10, checkWeChatLoginInfo},
      {11, checkRegisterTokenLoginInfo}, {12, checkRegisterTokenLoginInfo},
      {13, checkAccountLoginInfo},       {14, checkAccountBindingInfo},
      {15, checkAccountSkipNonceInfo},   {16, checkAccountLoginInfo},
      {17, checkRegisterTokenLoginInfo}, {18, checkBindWeChatLoginInfo},
      {19, checkBindAnonymousLoginInfo}, {20, checkBindSSOAuthInfo},
      {21, checkSkipNonceInfo},          {23, checkThirdUserInfoKey},
      {24, checkAppIdLoginInfo},
  };
}

// Runs the checker for the auth type first and the local-address rule second, and returns 0 only
// when both pass. A request that fails both is therefore reported as 412200002, not 412200004.
int LoginManager::checkLoginInfo(const AuthorizeInfoEnhance& request) const {
  const AuthChecker checker = findAuthChecker(static_cast<int>(request.authType));
  // An empty result means the type has no checker. It has to be caught before the call below, and
  // the request is refused rather than let through unchecked.
  if (!checker) {
    LOGIC_LOG_ERR << "no checker for authType " << static_cast<int>(request.authType);
    return kCodeRejected;
  }
  if (checker(request) != kAccept) {
    return kCodeRejected;
  }
  if (request.isMobileSLogin == 0 && (request.localIp.empty() || request.localIp == "127.0.0.1")) {
    LOGIC_LOG_ERR << "localIp is not usable: " << masked(request.localIp, kRuleLocalAddress);
    return kCodeNoLocalAddress;
  }
  return 0;
}

// Reads the request and changes nothing. It does no checking, so it can also be given a request
// that checkLoginInfo would refuse.
void LoginManager::logLoginRequest(const AuthorizeInfoEnhance& r, const ProxyInfo& proxy,
                                   const CompletedCallback* callback) const {
  const AppIdAuthorizeInfo& app = r.appIdAuthInfo;
  const AccessTokenAuthorizeInfo& token = r.accessTokenAuthInfo;
  // The password, authorisation code, SSO code, anonymous token and third-user key do not appear
  // at all, and the proxy password appears only as a length. The callback is printed as an address
  // and never called, so null is fine. A new field holding personal data or a token must go
  // through masked() or stay out.
  LOGIC_LOG_INFO << "input from ui. login. authType = " << static_cast<int>(r.authType)
                 << ", loginAuthType = " << r.loginAuthType << ", clientType = " << r.clientType
                 << ", isNuvlet = " << r.isNuvlet << ", username = " << masked(r.username, kRuleUserName)
                 << ", localIp = " << masked(r.localIp, kRuleLocalAddress) << ", loginAddress = " << r.loginAddress
                 << ", loginPort = " << r.loginPort << ", isVerify = " << r.isVerify
                 << ", caPath = " << masked(r.caPath, kRulePath) << ", isMobileSLogin = " << r.isMobileSLogin
                 << ", isNeedModifyPwd = " << r.isNeedModifyPwd
                 << ", registerToken = " << masked(r.registerToken, kRuleToken)
                 << ", cfgClientType = " << r.cfgClientType << ", middleGroundAddr = " << r.middleGroundAddr
                 << ", middleGroundPort = " << r.middleGroundPort
                 << ", middleGroundAuthMode = " << r.middleGroundAuthMode
                 << ", middleGroundAuthCode = " << masked(r.middleGroundAuthCode, kRuleToken)
                 << ", middleGroundTokenFromNuvletMobile = " << masked(r.middleGroundTokenFromNuvletMobile, kRuleToken)
                 << ", middleGroundLang = " << r.middleGroundLang << ", tenantid = " << r.tenantid
                 << ", isAnonymous = " << r.isAnonymous << ", isEnterConfInAnonyConf = " << r.isEnterConfInAnonyConf
                 << ", isJoinConfByLink = " << r.isJoinConfByLink << ", clientVersion = " << r.clientVersion
                 << ", accessType = " << r.networkMode.accessType
                 << ", netConnectType = " << r.networkMode.netConnectType
                 << ", deviceId = " << masked(r.authCodeAuthInfo.m_deviceId, kRuleId)
                 << ", authServerType = " << token.m_authServerType << ", tokenAuthType = " << token.m_authType
                 << ", accessToken = " << masked(token.m_accessToken, kRuleToken)
                 << ", tokenClientType = " << token.m_clientType << ", domain = " << token.m_domain
                 << ", nickName = " << masked(token.m_nickName, kRuleUserName)
                 << ", userID = " << masked(token.m_userID, kRuleId)
                 << ", appSignature = " << masked(app.m_signature, kRuleOther)
                 << ", appId = " << masked(app.m_appId, kRuleOther) << ", appCorpId = " << masked(app.m_corpId, kRuleOther)
                 << ", appUserId = " << masked(app.m_userId, kRuleId) << ", deptCode = " << app.m_deptCode
                 << ", expireTime = " << static_cast<long long>(app.m_expireTime)
                 << ", appNonce = " << masked(app.m_nonce, kRuleToken) << ", appClientType = " << app.m_clienType
                 << ", appUserName = " << masked(app.m_userName, kRuleUserName)
                 << ", appUserEmail = " << masked(app.m_userEmail, kRuleEmail)
                 << ", appUserPhone = " << masked(app.m_userPhone, kRulePhone)
                 << ", credential = " << masked(r.zamvelAccountAuthInfo.m_credential, kRuleToken)
                 << ", accountClientType = " << r.zamvelAccountAuthInfo.m_clientType
                 << ", bindingName = " << masked(r.zamvelAccountBindingInfo.m_name, kRuleUserName)
                 << ", accountSkipNonce = " << masked(r.zamvelAccountSkipNonceInfo.m_skipNonce, kRuleToken)
                 << ", skipNonce = " << masked(r.skipNonceInfo.m_skipNonce, kRuleToken)
                 << ", weChatToken = " << masked(r.bindWeChatInfo.token, kRuleToken)
                 << ", ssoDomain = " << masked(r.bindSSOAuthInfo.domain, kRuleOutsideAccount)
                 << ", proxyServer = " << masked(proxy.m_strProxyServer, kRuleProxyAddress)
                 << ", proxyPort = " << proxy.m_iProxyPort
                 << ", proxyAccount = " << masked(proxy.m_strProxyAccount, kRuleUserName)
                 << ", proxyPassword length = " << proxy.m_strProxyAccountPswd.size()
                 << ", publishTimestamp = " << static_cast<unsigned long long>(r.publishTimestamp)
                 << ", callback = " << static_cast<const void*>(callback);
}

}  // namespace loginlogic

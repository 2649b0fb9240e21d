// Whether a request can log in through the gateway, and whether a new request
// differs enough from the running one to log in again. Both only read copies.
#include <functional>
#include <map>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_types.h"
#include "qor_cfg/qor_cfg.h"

namespace loginlogic {

namespace {

// Global configuration items read by the checks.
constexpr int kCfgConfiguredServerMode = 89;
// Read with a default of 0, so the check counts as off when the item is not configured.
constexpr int kCfgGlobalFaultCheck = 115;

using NeedLoginCheck = std::function<bool(const LoginKroInfo&)>;
using ChangeCheck = std::function<bool(const LoginKroInfo&, const LoginKroInfo&)>;

// Serves the plain account type, the reserved type and both middleground types. Only emptiness is
// tested, so a wrong password still passes here.
bool hasAccount(const LoginKroInfo& info) { return !info.username.empty() && !info.password.empty(); }

// The ticket is thirdPartyAuthToken, and the user name must come with it; a password is not asked
// for.
bool hasTicket(const LoginKroInfo& info) { return !info.username.empty() && !info.thirdPartyAuthToken.empty(); }

// Also serves type 24. m_corpId is not required here, although appIdChanged compares it, so a
// request with an empty m_corpId can still log in.
bool hasAppId(const LoginKroInfo& info) {
  const AppIdAuthorizeInfo& app = info.appIdInfo;
  // The client type range includes both ends: 50 and 59 pass, 49 and 60 do not. An expiry of 0
  // passes and a negative one fails; the time is not compared with the clock here.
  return !app.m_signature.empty() && !app.m_appId.empty() && !app.m_userId.empty() && !app.m_nonce.empty() &&
         app.m_clienType >= 50 && app.m_clienType <= 59 && app.m_expireTime >= 0;
}

// Shared by the authorisation code and verify code types. The device id is needed as much as the
// code itself.
bool hasAuthCode(const LoginKroInfo& info) {
  return !info.authCode.m_authCode.empty() && !info.authCode.m_deviceId.empty();
}

// Wants the user id as well as the token; hasShortAccessToken is the variant that accepts a token
// alone.
bool hasAccessToken(const LoginKroInfo& info) {
  return !info.accessTokenInfo.m_accessToken.empty() && !info.accessTokenInfo.m_userID.empty();
}

// The item is read again on each call, so a configuration change takes effect at the next check.
// Any value other than 0, negative ones included, counts as running.
bool globalFaultCheckRunning() { return QorGetGlobalInt32CfgWithDefVal(kCfgGlobalFaultCheck, 0) != 0; }

// The engine can renew from what it holds itself when the configured server
// mode is 1 or a global-fault check runs, so the token may be empty then.
bool hasRegisterTokenOrRenewal(const LoginKroInfo& info) {
  // Evaluated left to right, so the configuration is not read at all when a token is present. The
  // default of -1 keeps an unconfigured server mode from passing for mode 1.
  return !info.registerToken.empty() || QorGetGlobalInt32CfgWithDefVal(kCfgConfiguredServerMode, -1) == 1 ||
         globalFaultCheckRunning();
}

// Stricter than hasRegisterTokenOrRenewal: the configured server mode does not help here. With an
// empty token, server mode 1 and no global-fault check, this returns false where the other returns
// true.
bool hasRegisterTokenOrFaultCheck(const LoginKroInfo& info) {
  return !info.registerToken.empty() || globalFaultCheckRunning();
}

// Used for the WeChat code type, whose value travels in the same m_accessToken field as an
// ordinary access token. No user id is required.
bool hasShortAccessToken(const LoginKroInfo& info) { return !info.accessTokenInfo.m_accessToken.empty(); }

// Serves both the authorisation code and the refresh of this account kind. A client type of 0
// counts as not filled in.
bool hasZamvelAccount(const LoginKroInfo& info) {
  return !info.zamvelAccountInfo.m_credential.empty() && info.zamvelAccountInfo.m_clientType != 0;
}

// The name alone decides.
bool hasZamvelBinding(const LoginKroInfo& info) { return !info.zamvelBindingInfo.m_name.empty(); }

// Reads zamvelSkipNonceInfo, a separate record from the skipNonceInfo that hasSkipNonce reads;
// filling one does not satisfy the check of the other.
bool hasZamvelSkipNonce(const LoginKroInfo& info) {
  return !info.zamvelSkipNonceInfo.m_skipNonce.empty() && info.zamvelSkipNonceInfo.m_clientType != 0;
}

// Only the token of the message is looked at.
bool hasWeChat(const LoginKroInfo& info) { return !info.weChatMessage.token.empty(); }

bool hasAnonymous(const LoginKroInfo& info) { return !info.bindAnonymous.token.empty(); }

// All three values are needed: a code with a domain but without a server type is refused.
bool hasSso(const LoginKroInfo& info) {
  return !info.bindSsoInfo.code.empty() && !info.bindSsoInfo.domain.empty() &&
         !info.bindSsoInfo.authServerType.empty();
}

// Same rule as hasZamvelSkipNonce, applied to skipNonceInfo: a nonce together with a client type
// other than 0.
bool hasSkipNonce(const LoginKroInfo& info) {
  return !info.skipNonceInfo.m_skipNonce.empty() && info.skipNonceInfo.m_clientType != 0;
}

bool hasThirdUserInfoKey(const LoginKroInfo& info) { return !info.m_ThirdUserInfoKey.empty(); }

// Maps an authentication type to the check of the fields that type needs. A type without an entry
// cannot log in, because checkNeedLoginKro refuses it, so a new type has to be added here first.
// Keys must differ in value, as the map keeps just one entry per key.
const std::map<int, NeedLoginCheck>& needLoginChecks() {
  // Never destroyed: the main worker may still check a login while the process exits.
  static const std::map<int, NeedLoginCheck>* const checks = new std::map<int, NeedLoginCheck>{
      {LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, hasAccount},
      {LOGINLOGIC_E_AUTH_TYPE_RESERVED, hasAccount},
      {LOGINLOGIC_E_AUTH_TYPE_TICKET, hasTicket},
      {LOGINLOGIC_E_AUTH_TYPE_APPID, hasAppId},
      {LOGINLOGIC_E_AUTH_TYPE_AUTH_CODE, hasAuthCode},
      {LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, hasAccount},
      {LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE_EX, hasAccount},
      {LOGINLOGIC_E_AUTH_TYPE_ACCESS_TOKEN, hasAccessToken},
      {LOGINLOGIC_E_AUTH_TYPE_REGISTER_TOKEN, hasRegisterTokenOrRenewal},
      {LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE, hasAuthCode},
      {LOGINLOGIC_E_AUTH_TYPE_WECHAT_CODE, hasShortAccessToken},
      {LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN, hasRegisterTokenOrRenewal},
      {LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN_BY_USER, hasRegisterTokenOrRenewal},
      {LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_ACCOUNT_AUTH_CODE, hasZamvelAccount},
      {LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_ACCOUNT_BINDING, hasZamvelBinding},
      {LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_SKIP_NONCE, hasZamvelSkipNonce},
      {LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_ACCOUNT_REFRESH, hasZamvelAccount},
      {LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN, hasRegisterTokenOrFaultCheck},
      {LOGINLOGIC_E_AUTH_TYPE_BIND_WECHAT, hasWeChat},
      {LOGINLOGIC_E_AUTH_TYPE_BIND_ANONYMOUS, hasAnonymous},
      {LOGINLOGIC_E_AUTH_TYPE_BIND_SSO, hasSso},
      {LOGINLOGIC_E_AUTH_TYPE_SKIP_NONCE, hasSkipNonce},
      {LOGINLOGIC_E_AUTH_TYPE_REFRESH_USER_DATA, hasRegisterTokenOrRenewal},
      {LOGINLOGIC_E_AUTH_TYPE_THIRD_USER_INFO_KEY, hasThirdUserInfoKey},
      {24, hasAppId},
  };
  // The table is built once, on the first call, and is not modified afterwards, so handing out a
  // reference is enough.
  return *checks;
}

// The user name is the identity here: a new ticket for the same user does not count as a change.
bool ticketChanged(const LoginKroInfo& a, const LoginKroInfo& b) { return a.username != b.username; }

// Also serves type 24. Signature, nonce and expiry are compared along with the ids, so a freshly
// signed request for the same user counts as changed.
bool appIdChanged(const LoginKroInfo& a, const LoginKroInfo& b) {
  const AppIdAuthorizeInfo& x = a.appIdInfo;
  const AppIdAuthorizeInfo& y = b.appIdInfo;
  return x.m_signature != y.m_signature || x.m_appId != y.m_appId || x.m_corpId != y.m_corpId ||
         x.m_userId != y.m_userId || x.m_expireTime != y.m_expireTime || x.m_nonce != y.m_nonce;
}

// A new code from the same device is enough, and so is the same code with another device id.
bool authCodeChanged(const LoginKroInfo& a, const LoginKroInfo& b) {
  return a.authCode.m_authCode != b.authCode.m_authCode || a.authCode.m_deviceId != b.authCode.m_deviceId;
}

// A renewed access token alone is no new identity; another server or domain is.
bool accessTokenChanged(const LoginKroInfo& a, const LoginKroInfo& b) {
  return a.accessTokenInfo.m_authServerType != b.accessTokenInfo.m_authServerType ||
         a.accessTokenInfo.m_domain != b.accessTokenInfo.m_domain;
}

// Here the token itself is compared, unlike in accessTokenChanged, where a new token value alone
// makes no difference.
bool shortAccessTokenChanged(const LoginKroInfo& a, const LoginKroInfo& b) {
  return a.accessTokenInfo.m_accessToken != b.accessTokenInfo.m_accessToken;
}

// Renewals are asked for on purpose, so they always log in again.
bool alwaysChanged(const LoginKroInfo&, const LoginKroInfo&) { return true; }

// Shared by the authorisation code and refresh types of this account kind, so a refresh with the
// same credential and client type is not a change by itself.
bool zamvelAccountChanged(const LoginKroInfo& a, const LoginKroInfo& b) {
  return a.zamvelAccountInfo.m_credential != b.zamvelAccountInfo.m_credential ||
         a.zamvelAccountInfo.m_clientType != b.zamvelAccountInfo.m_clientType;
}

bool zamvelBindingChanged(const LoginKroInfo& a, const LoginKroInfo& b) {
  return a.zamvelBindingInfo.m_name != b.zamvelBindingInfo.m_name;
}

// Compares the same two fields that hasZamvelSkipNonce requires.
bool zamvelSkipNonceChanged(const LoginKroInfo& a, const LoginKroInfo& b) {
  return a.zamvelSkipNonceInfo.m_skipNonce != b.zamvelSkipNonceInfo.m_skipNonce ||
         a.zamvelSkipNonceInfo.m_clientType != b.zamvelSkipNonceInfo.m_clientType;
}

bool weChatChanged(const LoginKroInfo& a, const LoginKroInfo& b) {
  return a.weChatMessage.token != b.weChatMessage.token;
}

bool anonymousChanged(const LoginKroInfo& a, const LoginKroInfo& b) {
  return a.bindAnonymous.token != b.bindAnonymous.token;
}

bool ssoChanged(const LoginKroInfo& a, const LoginKroInfo& b) {
  return a.bindSsoInfo.code != b.bindSsoInfo.code || a.bindSsoInfo.domain != b.bindSsoInfo.domain;
}

bool skipNonceChanged(const LoginKroInfo& a, const LoginKroInfo& b) {
  return a.skipNonceInfo.m_skipNonce != b.skipNonceInfo.m_skipNonce ||
         a.skipNonceInfo.m_clientType != b.skipNonceInfo.m_clientType;
}

// The key is the only field compared for this type.
bool thirdUserInfoKeyChanged(const LoginKroInfo& a, const LoginKroInfo& b) {
  return a.m_ThirdUserInfoKey != b.m_ThirdUserInfoKey;
}

// Maps an authentication type to the comparison of its own fields. Types without an entry are not
// refused: isLoginInfoChanged then compares user name and password, which is how the plain account
// type is handled. Like the table above, this one is built on first use and never destroyed.
const std::map<int, ChangeCheck>& changeChecks() {
  static const std::map<int, ChangeCheck>* const checks = new std::map<int, ChangeCheck>{
      {LOGINLOGIC_E_AUTH_TYPE_TICKET, ticketChanged},
      {LOGINLOGIC_E_AUTH_TYPE_APPID, appIdChanged},
      {LOGINLOGIC_E_AUTH_TYPE_AUTH_CODE, authCodeChanged},
      {LOGINLOGIC_E_AUTH_TYPE_ACCESS_TOKEN, accessTokenChanged},
      {LOGINLOGIC_E_AUTH_TYPE_WECHAT_CODE, shortAccessTokenChanged},
      {LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN_BY_USER, alwaysChanged},
      {LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_ACCOUNT_AUTH_CODE, zamvelAccountChanged},
      {LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_ACCOUNT_BINDING, zamvelBindingChanged},
      {LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_SKIP_NONCE, zamvelSkipNonceChanged},
      {LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_ACCOUNT_REFRESH, zamvelAccountChanged},
      {LOGINLOGIC_E_AUTH_TYPE_BIND_WECHAT, weChatChanged},
      {LOGINLOGIC_E_AUTH_TYPE_BIND_ANONYMOUS, anonymousChanged},
      {LOGINLOGIC_E_AUTH_TYPE_BIND_SSO, ssoChanged},
      {LOGINLOGIC_E_AUTH_TYPE_SKIP_NONCE, skipNonceChanged},
      {LOGINLOGIC_E_AUTH_TYPE_REFRESH_USER_DATA, alwaysChanged},
      {LOGINLOGIC_E_AUTH_TYPE_THIRD_USER_INFO_KEY, thirdUserInfoKeyChanged},
      {24, appIdChanged},
  };
  return *checks;
}

}  // namespace

// Runs four gates in order: the login flag, a known authentication type, the fields of that type,
// and the values every type needs. The first gate that fails logs its own line and ends the check,
// so the log shows how far a request got.
bool LoginKRO::checkNeedLoginKro(const LoginKroInfo& info) {
  // Only the value 1 asks for a login; 0 or 2 ends here, whatever else is filled in.
  if (info.loginFlag != 1) {
    LOGIC_LOG_INFO << "loginFlag " << info.loginFlag << " is not login";
    return false;
  }
  const auto& checks = needLoginChecks();
  const auto check = checks.find(info.loginKroAuthType);
  // An unknown type is refused here, whereas isLoginInfoChanged falls back to a default comparison
  // for it.
  if (check == checks.end()) {
    LOGIC_LOG_INFO << "no check func find in map";
    return false;
  }
  if (!check->second(info)) {
    LOGIC_LOG_INFO << "checkNeedLoginMap return false";
    return false;
  }
  // Address, port and user agent are needed whatever the type. Port 0 means not set; with an
  // address and a user agent but port 0 the answer is still false.
  if (info.loginAddress.empty() || info.loginPort == 0 || info.loginUserAgent.empty()) {
    LOGIC_LOG_INFO << "common para is not found";
    return false;
  }
  return true;
}

// Goes from the identity to the connection settings and returns at the first difference. A false
// answer therefore means that none of the comparisons below found one.
bool LoginKRO::isLoginInfoChanged(const LoginKroInfo& oldInfo, const LoginKroInfo& newInfo) {
  const auto& checks = changeChecks();
  // The type of the new request picks the comparison, and the same function is then applied to
  // both records.
  const auto check = checks.find(newInfo.loginKroAuthType);
  if (check != checks.end()) {
    // A false answer here does not end the method: the common values below can still differ. For
    // the same ticket user, a port going from 443 to 8443 gives true.
    if (check->second(oldInfo, newInfo)) {
      return true;
    }
  } else if (oldInfo.username != newInfo.username || oldInfo.password != newInfo.password) {
    return true;
  }
  // These apply to every type. enterForegroundCount is among them, so a request with a new count
  // logs in again even if nothing else has changed.
  if (oldInfo.loginAddress != newInfo.loginAddress || oldInfo.loginPort != newInfo.loginPort ||
      oldInfo.loginUserAgent != newInfo.loginUserAgent || oldInfo.isVerify != newInfo.isVerify ||
      oldInfo.caPath != newInfo.caPath || oldInfo.localIp != newInfo.localIp ||
      oldInfo.enterForegroundCount != newInfo.enterForegroundCount) {
    return true;
  }
  // Looks at the new request alone: when the flag is set, equal records still count as changed.
  if (newInfo.userLoginFlag) {
    return true;
  }
  return !oldInfo.proxy.equal(newInfo.proxy);
}

}  // namespace loginlogic

// The authorisation request: one engine record per attempt, built from the
// stored request, with the per-auth-type part written by one filler.
//
// The record carries the account password and other secrets in clear, so it
// lives on the heap for the engine call only and is wiped before release.
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_types.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/vkd_base64.h"
#include "qor_login/qor_login_kro.h"
#include "trelisc/securec.h"
#include "zel_utils/common_util.h"

namespace loginlogic {

namespace {

// doStartAuth returns this before any engine call, when no request is stored.
constexpr int kErrNoLoginRequest = 412100038;
constexpr int kErrNoMemory = 412100004;
constexpr int kCfgConfiguredServerMode = 89;

// Masking rules of the log's word filter per kind of value.
constexpr int kMaskToken = 8;
constexpr int kMaskUserName = 2;
constexpr int kMaskId = 1;
constexpr int kMaskOpen = 0;

using AuthParam = tagLOGIN_S_AUTHORIZE_PARAM;

// 0 when the whole text fitted; a text that does not fit leaves the field empty.
template <std::size_t N>
int copyText(char (&field)[N], const std::string& text) {
  // The size must leave room for the terminator: a 128-byte field takes 127 characters, and 128
  // characters leave it empty and count as one failure. The text is never cut short, as a
  // shortened token or name would be a different one.
  if (text.size() >= N) {
    field[0] = '\0';
    return 1;
  }
  // The copy ends at the first NUL, so characters after an embedded one are not sent.
  return strcpy_s(field, N, text.c_str()) == 0 ? 0 : 1;
}

// The same rule for SecureString, so that a protected text is copied without passing through a
// plain std::string.
template <std::size_t N>
int copyText(char (&field)[N], const SecureString& text) {
  if (text.size() >= N) {
    field[0] = '\0';
    return 1;
  }
  return strcpy_s(field, N, text.c_str()) == 0 ? 0 : 1;
}

// Deciphers a protected secret straight into the engine's field.
template <std::size_t N>
int copySecret(char (&field)[N], const SecureString& protectedText) {
  // No secret is a valid case, not a failure. The field keeps the zeros its record started with.
  if (protectedText.empty()) {
    return 0;
  }
  // The clear text goes into the engine's record without an intermediate string that would need
  // wiping too. N bounds what may be written.
  const int result = EncryptUtils::getInst()->Base64DecodeThenDecrypt(
      std::string_view(protectedText.data(), protectedText.size()), field, static_cast<int>(N));
  if (result != 0) {
    // Keeps a partly written secret from being read as a password after a failed decryption.
    field[0] = '\0';
    return 1;
  }
  return 0;
}

std::string mask(const std::string& text, int rule) { return LogStream::FilterWord(text, rule); }

// Ties the wipe to the release of the record, so each return path of doStartAuth after the
// allocation clears the secrets without a call of its own.
struct AuthParamDeleter {
  void operator()(AuthParam* param) const {
    // The wipe must come before delete, since the memory may not be touched afterwards. memset_s
    // is used because a plain memset just before a release may be optimised away.
    memset_s(param, sizeof(*param), 0, sizeof(*param));
    delete param;
  }
};

// Like the other fillers, it sets the engine's auth_type and returns how many fields could not be
// filled. The engine's numbers are not those of loginKroAuthType: types 0, 1, 5 and 6 all arrive
// here and become 0.
int fillAccount(const LoginKroInfo& info, AuthParam& p) {
  p.auth_type = 0;
  return copyText(p.username, info.username) + copySecret(p.password, info.password);
}

int fillTicket(const LoginKroInfo& info, AuthParam& p) {
  p.auth_type = 2;
  p.is_large_ticket = static_cast<uint32_t>(info.isLargeTicket);
  // The same third-party token goes into both the ticket and the refresh token field, so one that
  // is too long for both counts as two failures.
  return copyText(p.user_ticket, info.thirdPartyAuthToken) + copyText(p.refresh_token, info.thirdPartyAuthToken) +
         copyText(p.username, info.username);
}

int fillAccessToken(const LoginKroInfo& info, AuthParam& p) {
  const AccessTokenAuthorizeInfo& t = info.accessTokenInfo;
  p.auth_type = 5;
  p.client_type = static_cast<uint32_t>(t.m_clientType);
  return copyText(p.auth_server_type, t.m_authServerType) + copyText(p.access_auth_type, t.m_authType) +
         copyText(p.access_token, t.m_accessToken) + copyText(p.domain, t.m_domain) +
         copyText(p.nick_name, t.m_nickName) + copyText(p.user_id, t.m_userID);
}

// The short form of fillAccessToken: domain, nick name and user id stay empty, and the engine is
// told type 9 instead of 5.
int fillShortAccessToken(const LoginKroInfo& info, AuthParam& p) {
  const AccessTokenAuthorizeInfo& t = info.accessTokenInfo;
  p.auth_type = 9;
  p.client_type = static_cast<uint32_t>(t.m_clientType);
  return copyText(p.access_token, t.m_accessToken) + copyText(p.auth_server_type, t.m_authServerType) +
         copyText(p.access_auth_type, t.m_authType);
}

// Serves two login types that differ only in the engine's number: 8 is sent as 7, and 17 as 15.
int fillRegisterToken(const LoginKroInfo& info, AuthParam& p, uint32_t engineType) {
  p.auth_type = engineType;
  return copyText(p.refresh_token, info.registerToken);
}

int fillAuthCodeWithClientType(const LoginKroInfo& info, AuthParam& p) {
  p.auth_type = 8;
  // The client type comes from appIdInfo, although the code and device id come from authCode, so a
  // caller using this login type must fill both parts of the request.
  p.m_clienType = static_cast<uint32_t>(info.appIdInfo.m_clienType);
  return copyText(p.auth_code, info.authCode.m_authCode) + copyText(p.device_id, info.authCode.m_deviceId);
}

// Login type 13 arrives with engine type 11 and "AuthCode", and type 16 with 14 and
// "RefreshToken". The credential itself is read from the same member in both cases, so the
// credential type tells the engine how to take it.
int fillZamvelAccount(const LoginKroInfo& info, AuthParam& p, uint32_t engineType, const char* credentialType) {
  const ZamvelAccountAuthorizeInfo& z = info.zamvelAccountInfo;
  p.auth_type = engineType;
  p.zamvel_client_type = static_cast<uint32_t>(z.m_clientType);
  p.zamvel_flag = 0;
  // The literals are wrapped in std::string to select that overload of copyText.
  return copyText(p.account_type, std::string("zamvelaccount")) +
         copyText(p.credential_type, std::string(credentialType)) + copyText(p.credential, z.m_credential) +
         copyText(p.zamvel_text7, z.m_domain) + copyText(p.zamvel_text8, z.m_nickName) +
         copyText(p.zamvel_text10, z.m_userID);
}

int fillZamvelSkipNonce(const LoginKroInfo& info, AuthParam& p) {
  p.auth_type = 13;
  p.zamvel_skip_nonce_client_type = static_cast<uint32_t>(info.zamvelSkipNonceInfo.m_clientType);
  return copyText(p.zamvel_skip_nonce, info.zamvelSkipNonceInfo.m_skipNonce);
}

int fillWeChat(const LoginKroInfo& info, AuthParam& p) {
  const bindWeChatMessage w = info.getBindWeChatMessage();
  p.auth_type = 16;
  // The record's numbering is one ahead of the parameters: the token takes text1, so param1 goes
  // to text2 and param4 to text5.
  return copyText(p.wechat_text1, w.token) + copyText(p.wechat_text2, w.param1) + copyText(p.wechat_text3, w.param2) +
         copyText(p.wechat_text4, w.param3) + copyText(p.wechat_text5, w.param4);
}

int fillSso(const LoginKroInfo& info, AuthParam& p) {
  const BindSSOAuthInfo s = info.getBindSSOAuthInfo();
  p.auth_type = 18;
  p.sso_client_type = static_cast<uint32_t>(s.m_clientType);
  // The record holds these flags as numbers, so the booleans are written as exactly 1 or 0.
  p.sso_is_support_sign_privacy = s.isSupportSignPrivacy ? 1 : 0;
  p.sso_is_agreed_sign_privacy = s.isAgreedSignPrivacy ? 1 : 0;
  return copyText(p.sso_text1, s.code) + copyText(p.sso_text2, s.domain) + copyText(p.sso_text3, s.authServerType);
}

// Close to fillZamvelSkipNonce but not interchangeable with it: the nonce and client type go into
// other fields, under type 20 instead of 13.
int fillSkipNonce(const LoginKroInfo& info, AuthParam& p) {
  p.auth_type = 20;
  p.skip_nonce_client_type = static_cast<uint32_t>(info.skipNonceInfo.m_clientType);
  return copyText(p.skip_nonce, info.skipNonceInfo.m_skipNonce);
}

// The signal-proxy address the host (or the last login result) stored in the
// configuration database; the field stays empty when none is stored.
void querySignalProxyFromDb(char* field, std::size_t size) {
  LoginManager::getInst().QuerySignalProxyFromDB(field, size);
}

}  // namespace

// Fillers that read the stored result or this object's own settings.
namespace kro_authorize {

// Logs in with an app signature in one of two ways: by the refresh token of an earlier login with
// that signature, or by the full set of app fields plus an authorisation header.
int fillAppId(LoginKRO& kro, const LoginKroInfo& info, AuthParam& p) {
  const std::string longToken = kro.getRefreshToken();
  const std::string preAppSign = kro.getAppSignature();
  LOGIC_LOG_INFO << "appid auth. longToken:" << mask(longToken, kMaskToken)
                 << " preAppSign:" << mask(preAppSign, kMaskToken);
  const AppIdAuthorizeInfo& app = info.appIdInfo;
  // Both conditions are needed. A changed signature means that the token belongs to another login,
  // and an unchanged one without a token leaves nothing to resume. When both hold, only the token
  // is sent, as type 6, and the app fields stay empty.
  if (preAppSign == app.m_signature && !longToken.empty()) {
    LOGIC_LOG_INFO << "appid auth reconnect!";
    p.auth_type = 6;
    return copyText(p.refresh_token, longToken);
  }
  // Configured mode 1 gives type 21. Other values, including the -1 used when nothing is
  // configured, give type 3.
  p.auth_type = QorGetGlobalInt32CfgWithDefVal(kCfgConfiguredServerMode, -1) == 1 ? 21 : 3;
  int sum = copyText(p.m_signature, app.m_signature) + copyText(p.m_appId, app.m_appId) +
            copyText(p.m_corpId, app.m_corpId) + copyText(p.m_deptCode, app.m_deptCode) +
            copyText(p.m_userId, app.m_userId) + copyText(p.m_nonce, app.m_nonce) +
            copyText(p.m_userName, app.m_userName) + copyText(p.m_userEmail, app.m_userEmail) +
            copyText(p.m_userPhone, app.m_userPhone);
  p.m_expireTime = app.m_expireTime;
  p.m_clienType = static_cast<uint32_t>(app.m_clienType);

  // The encoder allocates this buffer, so it must go back through VKD_BASE64Free and not through
  // delete or free.
  char* encoded = nullptr;
  const int encodedLength = VKD_BASE64Encode(reinterpret_cast<const unsigned char*>(app.m_appId.data()),
                                             static_cast<int>(app.m_appId.size()), &encoded);
  int formatted = -1;
  if (encodedLength > 0 && encoded != nullptr) {
    // The header carries the signature as it is and the app id in Base64.
    formatted = sprintf_s(p.appid_auth_header, sizeof(p.appid_auth_header), "HMAC-SHA256 signature=%s,access=%s",
                          app.m_signature.c_str(), encoded);
  } else {
    LOGIC_LOG_ERR << "appid base64 failed";
    // Without an encoded app id, for example when the id is empty, the header is sent with the
    // signature alone. This is logged but not counted as a failure.
    formatted =
        sprintf_s(p.appid_auth_header, sizeof(p.appid_auth_header), "HMAC-SHA256 signature=%s", app.m_signature.c_str());
  }
  if (encoded != nullptr) {
    VKD_BASE64Free(encoded);
  }
  // sprintf_s returns a negative value when the header does not fit. The field is then emptied, so
  // no partial header goes out, and the failure joins the sum.
  if (formatted < 0) {
    p.appid_auth_header[0] = '\0';
    ++sum;
  }
  return sum;
}

// An auth code the last result was issued for is not sent again: the engine
// logs in with the account that result named.
// `stored` is the store's result, read under `resultMutex` only.
int fillAuthCode(const LoginKroInfo& info, AuthParam& p, std::mutex& resultMutex, const LoginResultInfo& stored) {
  // Filled before the type is chosen, so the record carries the code and device id in both cases
  // below.
  int sum = copyText(p.auth_code, info.authCode.m_authCode) + copyText(p.refresh_token, info.authCode.m_authCode) +
            copyText(p.device_id, info.authCode.m_deviceId);
  // The stored result is a reference to live data, so the lock has to cover the comparison and the
  // copying of account and secret. Otherwise a new result could arrive in between and mix two
  // logins.
  std::lock_guard<std::mutex> lock(resultMutex);
  // If the last result was issued for code "A", a request with "B" goes out as type 4. A second
  // request with "A" becomes an account login, type 0, with the stored account and secret.
  if (info.authCode.m_authCode != stored.extSecret) {
    p.auth_type = 4;
    return sum;
  }
  p.auth_type = 0;
  sum += copyText(p.username, stored.ucLoginAccount) + copySecret(p.password, stored.ucLoginSecret);
  return sum;
}

// The refresh token needs to be tied to an account, and the first identity present is used: user
// name, then device id, then the app id with its corp id and phone. With a user name set, the
// other two are ignored. If none is present, the token goes alone.
int fillRefreshToken(const LoginKroInfo& info, AuthParam& p) {
  p.auth_type = 10;
  int sum = 0;
  if (!info.username.empty()) {
    sum += copyText(p.refresh_account, info.username);
  } else if (!info.authCode.m_deviceId.empty()) {
    sum += copyText(p.refresh_account, info.authCode.m_deviceId);
  } else if (!info.appIdInfo.m_appId.empty()) {
    sum += copyText(p.m_corpId, info.appIdInfo.m_corpId) + copyText(p.m_appId, info.appIdInfo.m_appId) +
           copyText(p.m_userPhone, info.appIdInfo.m_userPhone);
  }
  sum += copyText(p.refresh_token, info.registerToken);
  if (sum != 0) {
    LOGIC_LOG_ERR << "secure func return failed, secRet: " << sum;
  }
  return sum;
}

int fillZamvelBinding(LoginKRO& kro, const LoginKroInfo& info, AuthParam& p) {
  p.auth_type = 12;
  int sum = 0;
  // A bind token in the request takes precedence. The fallback is the one this object holds, so a
  // host that passes none can still complete the binding.
  if (info.zamvelBindingInfo.m_bindToken.empty()) {
    LOGIC_LOG_INFO << "use sdk bind token";
    sum += copyText(p.bind_token, kro.getBindToken());
  } else {
    LOGIC_LOG_INFO << "use ui bind token";
    sum += copyText(p.bind_token, info.zamvelBindingInfo.m_bindToken);
  }
  return sum + copyText(p.bind_extra, info.zamvelBindingInfo.m_name);
}

int fillAnonymous(LoginKRO& kro, const LoginKroInfo& info, AuthParam& p) {
  const BindAnonymous a = info.getBindAnonymous();
  p.auth_type = 17;
  // Three texts come from the request, but the channel partner is a setting of this object and is
  // the same for each request until it is changed.
  return copyText(p.anonymous_text1, a.token) + copyText(p.anonymous_text2, a.param1) +
         copyText(p.anonymous_text3, a.param2) + copyText(p.channel_partner, kro.getChannelPartner());
}

int fillThirdUserInfoKey(const LoginKroInfo& info, AuthParam& p) {
  p.auth_type = 19;
  const int sum = copyText(p.third_user_info_key, info.m_ThirdUserInfoKey);
  if (sum != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << sum;
  }
  return sum;
}

}  // namespace kro_authorize

int LoginKRO::doAppIDStartAuth(const LoginKroInfo& info, tagLOGIN_S_AUTHORIZE_PARAM& param) {
  return kro_authorize::fillAppId(*this, info, param);
}

int LoginKRO::doRefreshTokenStartAuth(const LoginKroInfo& info, tagLOGIN_S_AUTHORIZE_PARAM& param) {
  return kro_authorize::fillRefreshToken(info, param);
}

int LoginKRO::doZamvelBindingInfoStartAuth(const LoginKroInfo& info, tagLOGIN_S_AUTHORIZE_PARAM& param) {
  return kro_authorize::fillZamvelBinding(*this, info, param);
}

int LoginKRO::doThirdUserInfoKeyStartAuth(const LoginKroInfo& info, tagLOGIN_S_AUTHORIZE_PARAM& param) {
  return kro_authorize::fillThirdUserInfoKey(info, param);
}

// Looks up the filler for the stored login type, lets it write its part of the record and returns
// its count of failed fields. The fields common to all types are left to doStartAuth.
int LoginKRO::fillAuthorizeParam(const LoginKroInfo& info, tagLOGIN_S_AUTHORIZE_PARAM& p) {
  using Filler = std::function<int(LoginKRO&, const LoginKroInfo&, AuthParam&)>;
  // Never destroyed: the main worker may still build a request while the process exits.
  static const std::map<int, Filler>* const fillers = [] {
    auto* built = new std::map<int, Filler>;
    std::map<int, Filler>& m = *built;
    // Adapts fillers that need only the request to the map's three-argument form by dropping the
    // LoginKRO reference.
    const auto plain = [](int (*f)(const LoginKroInfo&, AuthParam&)) {
      return [f](LoginKRO&, const LoginKroInfo& i, AuthParam& r) { return f(i, r); };
    };
    for (int type : {0, 1, 5, 6}) m[type] = plain(fillAccount);
    m[2] = plain(fillTicket);
    // Types 3 and 24 share one filler and cannot be told apart by the engine type it chooses.
    m[3] = m[24] = [](LoginKRO& k, const LoginKroInfo& i, AuthParam& r) { return k.doAppIDStartAuth(i, r); };
    // Passes the mutex with the stored result, not a copy, so that fillAuthCode can do its locking
    // itself.
    m[4] = [](LoginKRO& k, const LoginKroInfo& i, AuthParam& r) {
      return kro_authorize::fillAuthCode(i, r, k.resultMutex, k.loginResultInfo);
    };
    m[7] = plain(fillAccessToken);
    m[8] = [](LoginKRO&, const LoginKroInfo& i, AuthParam& r) { return fillRegisterToken(i, r, 7); };
    m[9] = plain(fillAuthCodeWithClientType);
    m[10] = plain(fillShortAccessToken);
    m[11] = m[12] = [](LoginKRO& k, const LoginKroInfo& i, AuthParam& r) { return k.doRefreshTokenStartAuth(i, r); };
    m[13] = [](LoginKRO&, const LoginKroInfo& i, AuthParam& r) { return fillZamvelAccount(i, r, 11, "AuthCode"); };
    m[14] = [](LoginKRO& k, const LoginKroInfo& i, AuthParam& r) { return k.doZamvelBindingInfoStartAuth(i, r); };
    m[15] = plain(fillZamvelSkipNonce);
    m[16] = [](LoginKRO&, const LoginKroInfo& i, AuthParam& r) {
      return fillZamvelAccount(i, r, 14, "RefreshToken");
    };
    m[17] = [](LoginKRO&, const LoginKroInfo& i, AuthParam& r) { return fillRegisterToken(i, r, 15); };
    m[18] = plain(fillWeChat);
    m[19] = kro_authorize::fillAnonymous;
    m[20] = plain(fillSso);
    m[21] = plain(fillSkipNonce);
    // This type has no data of its own; only the number and the common fields are sent.
    m[22] = [](LoginKRO&, const LoginKroInfo&, AuthParam& r) {
      r.auth_type = 22;
      return 0;
    };
    m[23] = [](LoginKRO& k, const LoginKroInfo& i, AuthParam& r) { return k.doThirdUserInfoKeyStartAuth(i, r); };
    return built;
  }();
  const auto filler = fillers->find(info.loginKroAuthType);
  // A type without a filler counts as no failure and leaves auth_type at the zero it was created
  // with.
  if (filler == fillers->end()) {
    return 0;
  }
  return filler->second(*this, info, p);
}

// Sends one authorisation request: sets the proxy, builds the record, passes it to the engine and
// wipes what held secrets. The address and port are parameters because a redirect sends the same
// stored request elsewhere.
int LoginKRO::doStartAuth(const std::string& address, int port, int sno) {
  const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  if (!info) {
    LOGIC_LOG_ERR << "authInfo is null!";
    return kErrNoLoginRequest;
  }

  tagLOGIN_S_PROXY_PARAM proxy;
  // Adds up the failed copies of the whole request. A non-zero sum is logged before the call, but
  // the request still goes out, with the affected fields empty.
  int secRet = 0;
  if (memset_s(&proxy, sizeof(proxy), 0, sizeof(proxy)) != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << 1;
  }
  proxy.port = static_cast<uint32_t>(info->proxy.m_iProxyPort);
  secRet += copyText(proxy.server, info->proxy.m_strProxyServer);
  // The engine takes at most 127 characters of a proxy account, one less than its field.
  if (info->proxy.m_strProxyAccount.size() > 127) {
    proxy.account[0] = '\0';
    ++secRet;
  } else {
    secRet += copyText(proxy.account, info->proxy.m_strProxyAccount);
  }
  secRet += copySecret(proxy.password, info->proxy.m_strProxyAccountPswd);
  // Has to precede the authorise call so that the request can use this proxy. A failure is logged
  // and the request is still sent.
  const int proxyResult = qor_login_set_proxy(&proxy);
  if (proxyResult != 0) {
    LOGIC_LOG_ERR << "qor_login_set_proxy ret = " << proxyResult;
  }

  // The parentheses zero the new record, which the fillers rely on for the fields they do not
  // write. With nothrow, a failed allocation gives null instead of an exception that would skip
  // the wipe of the proxy password.
  std::unique_ptr<AuthParam, AuthParamDeleter> param(new (std::nothrow) AuthParam());
  if (!param) {
    memset_s(&proxy, sizeof(proxy), 0, sizeof(proxy));
    LOGIC_LOG_ERR << "new error";
    return kErrNoMemory;
  }
  AuthParam& p = *param;
  commonutil::CommonUtil::GetDeviceGuid(p.device_guid, sizeof(p.device_guid));

  LOGIC_LOG_INFO << "doStartAuth, auth type: " << info->loginKroAuthType;
  secRet += fillAuthorizeParam(*info, p);

  p.access_type = static_cast<uint32_t>(info->networkMode.accessType);
  // Only an access type of 0 is raised to 1 when the signal proxy is enabled; a non-zero type
  // chosen in the request is kept.
  if (p.access_type == 0 && isEnableSignalProxy()) {
    p.access_type = 1;
  }
  querySignalProxyFromDb(p.signal_proxy, sizeof(p.signal_proxy));

  secRet += copyText(p.userAgent, info->loginUserAgent);
  secRet += copyText(p.server_addr, address);
  p.server_port = static_cast<uint32_t>(port);
  secRet += copyText(p.software_type, info->softwareType);
  secRet += copyText(p.corpId, info->corpId);
  secRet += copyText(p.regionName, info->regionName);
  secRet += copyText(p.confMode, info->confMode);
  p.isRefreshToGlobal = info->isRefreshToGlobal ? 1 : 0;
  // The attempt's number travels with the request. A redirect passes on the number from its
  // result, so both requests count as one attempt.
  p.sno = sno;
  if (secRet != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << secRet;
  }

  // The proxy password, ticket, auth code and access token appear only as lengths. strlen needs
  // terminated fields, which the zeroed records and the copy helpers provide.
  LOGIC_LOG_INFO << "qor_login_authorize_and_get_userdata auth_type = " << p.auth_type
                 << ", username = " << mask(p.username, kMaskUserName) << ", userAgent = " << p.userAgent
                 << ", software_type = " << p.software_type << ", adddr = " << address << ":" << port
                 << ", sno = " << sno << ", isVerify = " << info->isVerify << ", caPath = " << info->caPath
                 << ", m_strProxyServer = " << mask(proxy.server, 6) << ", m_iProxyPort = " << proxy.port
                 << ", m_strProxyAccount = " << mask(proxy.account, kMaskUserName)
                 << ", pwd.len = " << std::strlen(proxy.password) << ", is_large_tiket = " << p.is_large_ticket
                 << ", user_tiket.len = " << std::strlen(p.user_ticket)
                 << ", auth_code.len = " << std::strlen(p.auth_code) << ", device_id = " << mask(p.device_id, kMaskId)
                 << ", auth_server_type = " << p.auth_server_type << ", auth_type = " << p.access_auth_type
                 << ", access_token.length = " << std::strlen(p.access_token) << ", domain = " << p.domain
                 << ", client_type = " << p.client_type << ", nick_name = " << mask(p.nick_name, kMaskUserName)
                 << ", user_id = " << mask(p.user_id, kMaskId) << ", m_signature = " << mask(p.m_signature, kMaskOpen)
                 << ", m_appId = " << mask(p.m_appId, kMaskOpen) << ", m_corpId = " << mask(p.m_corpId, kMaskId)
                 << ", m_deptCode = " << mask(p.m_deptCode, kMaskId) << ", m_userId = " << mask(p.m_userId, kMaskId)
                 << ", m_expireTime = " << p.m_expireTime << ", m_nonce = " << mask(p.m_nonce, kMaskToken)
                 << ", m_clienType = " << p.m_clienType << ", m_userName = " << mask(p.m_userName, kMaskUserName)
                 << ", m_userEmail = " << mask(p.m_userEmail, kMaskUserName)
                 << ", m_userPhone = " << mask(p.m_userPhone, kMaskUserName)
                 << ", appid_reconnect_token = " << mask(p.appid_reconnect_token, kMaskToken)
                 << ", access_type = " << p.access_type << ", corpId = " << p.corpId
                 << ", regionName = " << p.regionName << ", confMode = " << p.confMode
                 << ", isRefreshToGlobal = " << p.isRefreshToGlobal;

  // The record is freed when this function returns, so its pointer is valid for the duration of
  // this call only.
  const int result = qor_login_authorize_and_get_userdata(&p);
  LOGIC_LOG_INFO << "qor_login_authorize_and_get_userdata ret = " << result;
  // The proxy record is on the stack and has no deleter, so it is wiped by hand here and on the
  // out-of-memory path. A new return after the password is copied needs the same call.
  memset_s(&proxy, sizeof(proxy), 0, sizeof(proxy));
  return result;
}

}  // namespace loginlogic

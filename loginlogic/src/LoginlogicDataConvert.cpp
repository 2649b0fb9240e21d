/*
 * Turns the fixed-size login records of the SDK interface into the module's own request, and keeps
 * the texts of recent requests masked in the log. A request starts in FillCommon or
 * MaskLoginRequest, which moves on to the next mask slot. The From methods then set the type of
 * login and its fields, while the RegisterSensitive overloads and ProxyFromCache add their words
 * to the slot in use. That slot is shared by the whole process, so the start has to come first:
 * words registered earlier would land on the request before.
 */
#include "LoginlogicDataConvert.h"

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "loginlogic_encrypt_utils.h"
#include "qor_commonlib/log_stream.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

// Holds the decrypted proxy password on the stack, for the short time until it is copied and
// wiped.
constexpr std::size_t kProtectedPasswordBuffer = 128;

// The log masks the values of a login request while the module may still hold
// them: every request waits in the worker's queue until it is taken, and the
// login record then keeps the latest accepted one until another is accepted
// (a refused one leaves the record as it was). So the words of the latest
// requests stay masked, each request under owners of its own, enough of them
// for a host that sends logins back to back; starting a request lets the oldest
// one go. A request's words come in three parts, registered at different steps.
enum class RequestPart { kCommon, kCredentials, kProxy };

// The counter starts at 0 and is raised before use, so the first request gets slot 1, the
// sixteenth gets slot 0, and the seventeenth takes slot 1 again and drops the first one's words.
constexpr unsigned kMaskedRequests = 16;

class LoginRequestWords {
 public:
  static LoginRequestWords& instance() {
    static LoginRequestWords* words = new LoginRequestWords;  // hosts may log in during exit
    return *words;
  }

  // Moves to the next slot before any owner name is built, since owner() reads current_. The
  // credentials and proxy parts are emptied because the new request may not register either, and
  // words from sixteen requests ago would otherwise stay. One lock covers the move and the three
  // updates.
  void begin(std::vector<std::string> commonWords) {
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = (current_ + 1) % kMaskedRequests;
    LogStream::SetSensitiveWords(owner(RequestPart::kCredentials), {});
    LogStream::SetSensitiveWords(owner(RequestPart::kProxy), {});
    LogStream::SetSensitiveWords(owner(RequestPart::kCommon), std::move(commonWords));
  }

  // Words go to the request begun last, so a request's parts have to be registered before another
  // one begins.
  void set(RequestPart part, std::vector<std::string> words) {
    std::lock_guard<std::mutex> lock(mutex_);
    LogStream::SetSensitiveWords(owner(part), std::move(words));
  }

 private:
  // Builds the key under which the log keeps one part's words, such as "host login request 2
  // proxy". The order of kParts must follow RequestPart, whose value is the index. Callers hold
  // mutex_, because current_ is read here.
  std::string owner(RequestPart part) const {
    static const char* const kParts[] = {"common", "credentials", "proxy"};
    return "host login request " + std::to_string(current_) + " " + kParts[static_cast<int>(part)];
  }

  std::mutex mutex_;
  unsigned current_ = 0;
};

void registerCredentials(std::vector<std::string> words) {
  LoginRequestWords::instance().set(RequestPart::kCredentials, std::move(words));
}

// Takes the array by reference so that its size comes from the type; a plain pointer would not
// match.
template <std::size_t N>
std::string word(const char (&field)[N]) {
  return LoginlogicDataConvert::Text(field);
}

}  // namespace

// Reads at most capacity bytes, so a field without a terminator does not run on into its
// neighbour. With a capacity of 8, "abc" and its terminator give 3 characters, and eight non-zero
// bytes give all 8.
std::string LoginlogicDataConvert::TextOf(const char* field, std::size_t capacity) {
  if (field == nullptr) {
    return std::string();
  }
  const void* end = std::memchr(field, '\0', capacity);
  const std::size_t length = end != nullptr ? static_cast<const char*>(end) - field : capacity;
  return std::string(field, length);
}

void LoginlogicDataConvert::FillCommon(AuthorizeInfo& info, int32_t clientType, bool isNuvlet,
                                       const ZELSDK::tagServerInfo& server, const ZELSDK::tagTlsVerifyInfo& tls,
                                       const std::string& localIp) {
  info.clientType = clientType;
  info.isNuvlet = isNuvlet;
  info.loginAddress = Text(server.serverAddr);
  info.loginPort = static_cast<int32_t>(server.serverPort);
  // Any mode other than 0 turns verification on, so modes 1 and 2 both give 1.
  info.isVerify = tls.tlsMode != 0 ? 1 : 0;
  info.caPath = Text(tls.caPath);
  info.localIp = localIp;
  // Every login request starts here.
  LoginRequestWords::instance().begin({info.loginAddress, info.caPath, info.localIp});
}

// Call this after the request has begun, since the server and account are masked in the current
// slot. The cached password is stored in protected form and is decoded only when it is not empty.
ProxyInfo LoginlogicDataConvert::ProxyFromCache(const ZELSDK::tagProxyInfo& cached) {
  ProxyInfo proxy;
  proxy.m_strProxyServer = Text(cached.server);
  proxy.m_iProxyPort = static_cast<int32_t>(cached.port);
  proxy.m_strProxyAccount = Text(cached.account);
  LoginRequestWords::instance().set(RequestPart::kProxy, {proxy.m_strProxyServer, proxy.m_strProxyAccount});
  SecureString protectedText(cached.password, TextOf(cached.password, sizeof(cached.password)).size());
  if (!protectedText.empty()) {
    // Zeroed first: the result of the decryption is dropped, so if it writes nothing the password
    // comes out empty and not as stray bytes.
    char clear[kProtectedPasswordBuffer] = {};
    (void)EncryptUtils::getInst()->Base64DecodeThenDecrypt(
        std::string_view(protectedText.data(), protectedText.size()), clear, sizeof(clear));
    proxy.m_strProxyAccountPswd.assign(clear, TextOf(clear, sizeof(clear)).size());
    (void)memset_s(clear, sizeof(clear), 0, sizeof(clear));
  }
  SecureWipe(protectedText);
  return proxy;
}

// The password is assigned with its measured length, so bytes behind the terminator in the field
// are not taken along.
void LoginlogicDataConvert::FromAccount(const ZELSDK::tagAccountAuthInfo& in, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
  out.username = Text(in.account);
  out.password.assign(in.password, TextOf(in.password, sizeof(in.password)).size());
}

void LoginlogicDataConvert::FromAppId(const ZELSDK::tagAppIdAuthInfo& in, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_APPID;
  AppIdAuthorizeInfo& app = out.appIdAuthInfo;
  app.m_appId = Text(in.appId);
  app.m_signature = Text(in.signature);
  app.m_corpId = Text(in.corpId);
  app.m_userId = Text(in.userId);
  app.m_deptCode = Text(in.deptCode);
  app.m_nonce = Text(in.nonce);
  app.m_userName = Text(in.userName);
  app.m_userEmail = Text(in.userEmail);
  app.m_userPhone = Text(in.userPhone);
  app.m_expireTime = static_cast<int64_t>(in.expireTime);
  app.m_clienType = AppIdClientType(in.clientType);
}

// Needs the enhanced request type and, like FromRefreshToken, sets isMobileSLogin.
void LoginlogicDataConvert::FromTicket(const ZELSDK::tagTicketAuthInfo& in, AuthorizeInfoEnhance& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_TICKET;
  out.username = Text(in.userName);
  out.middleGroundTokenFromNuvletMobile = Text(in.ticket);
  out.isMobileSLogin = 1;
}

void LoginlogicDataConvert::FromAuthCode(const ZELSDK::tagAuthCodeInfo& in, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_AUTH_CODE;
  out.authCodeAuthInfo.m_authCode.assign(in.authCode, TextOf(in.authCode, sizeof(in.authCode)).size());
  out.authCodeAuthInfo.m_deviceId = Text(in.deviceId);
}

void LoginlogicDataConvert::FromRegisterToken(const ZELSDK::tagRegisterTokenInfo& in, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_REGISTER_TOKEN;
  out.registerToken = Text(in.registerToken);
}

// The refresh token travels in registerToken, the same field that FromRegisterToken fills, so
// authType is what tells the two apart.
void LoginlogicDataConvert::FromRefreshToken(const ZELSDK::tagRefreshTokenInfo& in, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN;
  out.registerToken = Text(in.token);
  out.username = Text(in.userName);
  out.isMobileSLogin = 1;
}

void LoginlogicDataConvert::FromWeChat(const ZELSDK::tagWeChatCodeInfo& in, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_WECHAT_CODE;
  out.accessTokenAuthInfo.m_authServerType = "weChat";
  out.accessTokenAuthInfo.m_authType = "AuthCode";
  out.accessTokenAuthInfo.m_accessToken = Text(in.code);
  out.accessTokenAuthInfo.m_clientType = static_cast<int32_t>(in.clientType);
}

// Reuses fields of other login types: the account goes into m_deviceId and the client type into
// the app id record. A reader of the request has to look at authType before it interprets them.
void LoginlogicDataConvert::FromVerifyCode(const ZELSDK::tagVerifyCodeInfo& in, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE;
  out.authCodeAuthInfo.m_authCode.assign(in.verifyCode, TextOf(in.verifyCode, sizeof(in.verifyCode)).size());
  out.authCodeAuthInfo.m_deviceId = Text(in.account);
  out.appIdAuthInfo.m_clienType = static_cast<int32_t>(in.clientType);
}

// The numbering shifts by one: text2 becomes param1, and so on up to text5, which becomes param4.
void LoginlogicDataConvert::FromBindWeChat(const ZELSDK::tagBindWeChatInfo& in, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_BIND_WECHAT;
  bindWeChatMessage& bind = out.bindWeChatInfo;
  bind.token = Text(in.token);
  bind.param1 = Text(in.text2);
  bind.param2 = Text(in.text3);
  bind.param3 = Text(in.text4);
  bind.param4 = Text(in.text5);
}

void LoginlogicDataConvert::FromSSO(const ZELSDK::tagSSOAuthInfo& in, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_BIND_SSO;
  BindSSOAuthInfo& sso = out.bindSSOAuthInfo;
  sso.m_clientType = static_cast<int32_t>(in.clientType);
  sso.code = Text(in.code);
  sso.domain = Text(in.domain);
  // A kind other than 0 or 1 leaves authServerType as it was in the request.
  if (in.serverKind == 0) {
    sso.authServerType = "oauth2";
  } else if (in.serverKind == 1) {
    sso.authServerType = "enterpriseWechat";
  }
  sso.isSupportSignPrivacy = in.isSupportSignPrivacy != 0;
  sso.isAgreedSignPrivacy = in.isAgreedSignPrivacy != 0;
}

void LoginlogicDataConvert::FromThirdUserInfo(const std::string& key, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_THIRD_USER_INFO_KEY;
  out.thirdUserInfoKey = key;
  // No SDK record carries the key, so it is registered here, with the request's other secrets.
  registerCredentials({key});
}

// The client type goes through SkipNonceClientType, so a host's 9 is stored as 5. Like the
// third-party key, the nonce comes as a plain string and is masked here.
void LoginlogicDataConvert::FromSkipNonce(const std::string& skipNonce, int32_t clientType, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_SKIP_NONCE;
  out.skipNonceInfo.m_skipNonce = skipNonce;
  out.skipNonceInfo.m_clientType = SkipNonceClientType(clientType);
  registerCredentials({skipNonce});
}

// Begins the request before registering the credentials, so that both sets of words share the new
// slot.
void LoginlogicDataConvert::MaskLoginRequest(std::vector<std::string> common, std::vector<std::string> credentials) {
  LoginRequestWords::instance().begin(std::move(common));
  registerCredentials(std::move(credentials));
}

// The overload is picked by the record's type. Each one registers its words in a single call,
// because the credentials part is set as a whole.
void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagAccountAuthInfo& in) {
  // The password is never logged, so it needs no mask of its own.
  registerCredentials({word(in.account)});
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagAppIdAuthInfo& in) {
  registerCredentials({word(in.appId), word(in.signature), word(in.corpId), word(in.userId), word(in.nonce),
                       word(in.userName), word(in.userEmail), word(in.userPhone)});
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagTicketAuthInfo& in) {
  registerCredentials({word(in.userName), word(in.ticket)});
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagAuthCodeInfo& in) {
  registerCredentials({word(in.authCode), word(in.deviceId)});
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagRegisterTokenInfo& in) {
  registerCredentials({word(in.registerToken)});
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagRefreshTokenInfo& in) {
  registerCredentials({word(in.token)});
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagWeChatCodeInfo& in) {
  registerCredentials({word(in.code)});
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagVerifyCodeInfo& in) {
  registerCredentials({word(in.verifyCode), word(in.account)});
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagBindWeChatInfo& in) {
  registerCredentials({word(in.token), word(in.text2), word(in.text3), word(in.text4)});
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagSSOAuthInfo& in) {
  registerCredentials({word(in.code), word(in.domain)});
}

// Maps 0, 1, 3 and 4 to 50 plus the number. 2 has no case of its own and gets 52 from the default,
// as does any unknown type.
int32_t LoginlogicDataConvert::AppIdClientType(int32_t clientType) {
  switch (clientType) {
    case 0:
      return 50;
    case 1:
      return 51;
    case 3:
      return 53;
    case 4:
      return 54;
    default:
      return 52;
  }
}

// Several host types share one result: 0, 1 and 9 give 5, while 5, 6 and 11 give 24. Unlisted ones
// such as 4 or 7 give 0.
int32_t LoginlogicDataConvert::SkipNonceClientType(int32_t clientType) {
  switch (clientType) {
    case 0:
    case 1:
    case 9:
      return 5;
    case 2:
    case 3:
    case 10:
      return 6;
    case 5:
    case 6:
    case 11:
      return 24;
    default:
      return 0;
  }
}

}  // namespace loginlogic

#include "LoginlogicDataConvert.h"

#include <cstring>

#include "loginlogic_encrypt_utils.h"
#include "qor_commonlib/log_stream.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

// Masking rules of the platform logger for the kinds of value a host hands in.
constexpr int kRuleGeneral = 0;
constexpr int kRuleToken = 8;
constexpr int kRuleAccount = 10;
constexpr int kRulePhone = 11;
constexpr int kRuleEmail = 13;

constexpr std::size_t kProtectedPasswordBuffer = 128;

template <std::size_t N>
void registerWord(const char (&field)[N], int rule) {
  LogStream::AddSensitiveWord(LoginlogicDataConvert::Text(field), rule);
}

}  // namespace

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
  info.isVerify = tls.tlsMode != 0 ? 1 : 0;
  info.caPath = Text(tls.caPath);
  info.localIp = localIp;
}

ProxyInfo LoginlogicDataConvert::ProxyFromCache(const ZELSDK::tagProxyInfo& cached) {
  ProxyInfo proxy;
  proxy.m_strProxyServer = Text(cached.server);
  proxy.m_iProxyPort = static_cast<int32_t>(cached.port);
  proxy.m_strProxyAccount = Text(cached.account);
  SecureString protectedText(cached.password, TextOf(cached.password, sizeof(cached.password)).size());
  if (!protectedText.empty()) {
    char clear[kProtectedPasswordBuffer] = {};
    (void)EncryptUtils::getInst()->Base64DecodeThenDecrypt(
        std::string_view(protectedText.data(), protectedText.size()), clear, sizeof(clear));
    proxy.m_strProxyAccountPswd.assign(clear, TextOf(clear, sizeof(clear)).size());
    (void)memset_s(clear, sizeof(clear), 0, sizeof(clear));
  }
  SecureWipe(protectedText);
  return proxy;
}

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

void LoginlogicDataConvert::FromVerifyCode(const ZELSDK::tagVerifyCodeInfo& in, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE;
  out.authCodeAuthInfo.m_authCode.assign(in.verifyCode, TextOf(in.verifyCode, sizeof(in.verifyCode)).size());
  out.authCodeAuthInfo.m_deviceId = Text(in.account);
  out.appIdAuthInfo.m_clienType = static_cast<int32_t>(in.clientType);
}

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
}

void LoginlogicDataConvert::FromSkipNonce(const std::string& skipNonce, int32_t clientType, AuthorizeInfo& out) {
  out.authType = LOGINLOGIC_E_AUTH_TYPE_SKIP_NONCE;
  out.skipNonceInfo.m_skipNonce = skipNonce;
  out.skipNonceInfo.m_clientType = SkipNonceClientType(clientType);
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagAccountAuthInfo& in) {
  // The password is never logged, so it needs no mask of its own.
  registerWord(in.account, kRuleAccount);
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagAppIdAuthInfo& in) {
  registerWord(in.appId, kRuleGeneral);
  registerWord(in.signature, kRuleGeneral);
  registerWord(in.corpId, kRuleGeneral);
  registerWord(in.userId, kRuleGeneral);
  registerWord(in.nonce, kRuleGeneral);
  registerWord(in.userName, kRuleGeneral);
  registerWord(in.userEmail, kRuleEmail);
  registerWord(in.userPhone, kRulePhone);
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagTicketAuthInfo& in) {
  registerWord(in.userName, kRuleGeneral);
  registerWord(in.ticket, kRuleToken);
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagAuthCodeInfo& in) {
  registerWord(in.authCode, kRuleGeneral);
  registerWord(in.deviceId, kRuleGeneral);
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagRegisterTokenInfo& in) {
  registerWord(in.registerToken, kRuleGeneral);
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagRefreshTokenInfo& in) {
  registerWord(in.token, kRuleGeneral);
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagWeChatCodeInfo& in) {
  registerWord(in.code, kRuleGeneral);
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagVerifyCodeInfo& in) {
  registerWord(in.verifyCode, kRuleGeneral);
  registerWord(in.account, kRulePhone);
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagBindWeChatInfo& in) {
  registerWord(in.token, kRuleGeneral);
  registerWord(in.text2, kRuleGeneral);
  registerWord(in.text3, kRuleGeneral);
  registerWord(in.text4, kRuleGeneral);
}

void LoginlogicDataConvert::RegisterSensitive(const ZELSDK::tagSSOAuthInfo& in) {
  registerWord(in.code, kRuleGeneral);
  registerWord(in.domain, kRuleGeneral);
}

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

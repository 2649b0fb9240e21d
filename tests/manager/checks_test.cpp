// The rules a login request must meet for its auth type and the local-address
// rule: one table of requests, each built from a valid request of its type and
// spoiled in one field, so a rule that checks the wrong field or the wrong
// bound shows up in its own row.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "loginlogic_manager.h"
#include "manager_fixture.h"

namespace {

using namespace loginlogic;

constexpr int kAccepted = 0;
constexpr int kRejected = 412200002;
constexpr int kNoLocalAddress = 412200004;

AuthorizeInfoEnhance validRequest(int authType) {
  AuthorizeInfoEnhance r;
  r.authType = static_cast<LOGINLOGIC_E_AUTH_TYPE>(authType);
  r.localIp = "10.0.0.7";
  r.loginAddress = "gateway.example";
  r.loginPort = 443;
  r.username = "alice";
  r.password = SecureString("protected-password");
  r.middleGroundTokenFromNuvletMobile = "phone-token";
  r.middleGroundAuthCode = "mg-code";
  r.middleGroundAddr = "mg.example";
  r.middleGroundPort = 8443;
  r.registerToken = "register-token";
  r.thirdUserInfoKey = "third-key";
  AppIdAuthorizeInfo& app = r.appIdAuthInfo;
  app.m_signature = "sig";
  app.m_appId = "app";
  app.m_userId = "user";
  app.m_nonce = "nonce";
  app.m_clienType = 50;
  r.authCodeAuthInfo.m_authCode = SecureString("code");
  r.authCodeAuthInfo.m_deviceId = "device";
  AccessTokenAuthorizeInfo& token = r.accessTokenAuthInfo;
  token.m_authServerType = authType == 10 ? "weChat" : "oauth";
  token.m_authType = "AuthCode";
  token.m_accessToken = "access";
  token.m_domain = "domain";
  token.m_userID = "uid";
  token.m_clientType = 3;
  r.zamvelAccountAuthInfo.m_credential = "credential";
  r.zamvelAccountAuthInfo.m_clientType = 2;
  r.zamvelAccountBindingInfo.m_name = "name";
  r.zamvelAccountSkipNonceInfo.m_skipNonce = "skip";
  r.zamvelAccountSkipNonceInfo.m_clientType = 2;
  r.skipNonceInfo.m_skipNonce = "skip";
  r.skipNonceInfo.m_clientType = 2;
  r.bindWeChatInfo.token = "wechat-token";
  r.bindAnonymous.token = "anonymous-token";
  r.bindSSOAuthInfo.code = "sso-code";
  r.bindSSOAuthInfo.domain = "sso.example";
  r.bindSSOAuthInfo.authServerType = "oauth2";
  return r;
}

using Spoil = std::function<void(AuthorizeInfoEnhance&)>;
void noAddress(AuthorizeInfoEnhance& r) { r.loginAddress.clear(); }
void noPort(AuthorizeInfoEnhance& r) { r.loginPort = 0; }

struct Case {
  const char* name;
  int authType;
  Spoil spoil;
  int expected;
};

class ChecksTest : public manager_testing::ManagerFixture {};

TEST_F(ChecksTest, EachAuthTypeHasItsRule) {
  const Case cases[] = {
      // Every type with a rule accepts its valid request.
      {"0", 0, nullptr, kAccepted}, {"2", 2, nullptr, kAccepted}, {"3", 3, nullptr, kAccepted},
      {"4", 4, nullptr, kAccepted}, {"5", 5, nullptr, kAccepted}, {"6", 6, nullptr, kAccepted},
      {"7", 7, nullptr, kAccepted}, {"8", 8, nullptr, kAccepted}, {"9", 9, nullptr, kAccepted},
      {"10", 10, nullptr, kAccepted}, {"11", 11, nullptr, kAccepted}, {"12", 12, nullptr, kAccepted},
      {"13", 13, nullptr, kAccepted}, {"14", 14, nullptr, kAccepted}, {"15", 15, nullptr, kAccepted},
      {"16", 16, nullptr, kAccepted}, {"17", 17, nullptr, kAccepted}, {"18", 18, nullptr, kAccepted},
      {"19", 19, nullptr, kAccepted}, {"20", 20, nullptr, kAccepted}, {"21", 21, nullptr, kAccepted},
      {"23", 23, nullptr, kAccepted}, {"24", 24, nullptr, kAccepted},
      // No checker.
      {"type 1", 1, nullptr, kRejected}, {"type 22", 22, nullptr, kRejected},
      {"type 25", 25, nullptr, kRejected}, {"type -1", -1, nullptr, kRejected},
      // Account.
      {"0 no password", 0, [](AuthorizeInfoEnhance& r) { r.password.clear(); }, kRejected},
      {"0 no user", 0, [](AuthorizeInfoEnhance& r) { r.username.clear(); }, kRejected},
      {"0 no address", 0, noAddress, kRejected},
      {"0 no port", 0, noPort, kRejected},
      // Address rule for those that carry it, none for 9, 20 and the token types.
      {"2 no address", 2, noAddress, kRejected}, {"4 no port", 4, noPort, kRejected},
      {"7 no address", 7, noAddress, kRejected}, {"18 no address", 18, noAddress, kRejected},
      {"19 no address", 19, noAddress, kRejected}, {"24 no address", 24, noAddress, kRejected},
      {"9 no address", 9, noAddress, kAccepted}, {"20 no address", 20, noAddress, kAccepted},
      {"12 no address", 12, noAddress, kAccepted},
      // App id bounds.
      {"3 client 48", 3, [](AuthorizeInfoEnhance& r) { r.appIdAuthInfo.m_clienType = 48; }, kRejected},
      {"3 client 49", 3, [](AuthorizeInfoEnhance& r) { r.appIdAuthInfo.m_clienType = 49; }, kAccepted},
      {"3 client 60", 3, [](AuthorizeInfoEnhance& r) { r.appIdAuthInfo.m_clienType = 60; }, kAccepted},
      {"3 client 61", 3, [](AuthorizeInfoEnhance& r) { r.appIdAuthInfo.m_clienType = 61; }, kRejected},
      {"3 email 766", 3, [](AuthorizeInfoEnhance& r) { r.appIdAuthInfo.m_userEmail.assign(766, 'e'); }, kAccepted},
      {"3 email 767", 3, [](AuthorizeInfoEnhance& r) { r.appIdAuthInfo.m_userEmail.assign(767, 'e'); }, kRejected},
      {"3 expire -1", 3, [](AuthorizeInfoEnhance& r) { r.appIdAuthInfo.m_expireTime = -1; }, kRejected},
      {"24 no nonce", 24, [](AuthorizeInfoEnhance& r) { r.appIdAuthInfo.m_nonce.clear(); }, kRejected},
      // WeChat texts are exact.
      {"10 wechat", 10, [](AuthorizeInfoEnhance& r) { r.accessTokenAuthInfo.m_authServerType = "wechat"; }, kRejected},
      {"10 authcode", 10, [](AuthorizeInfoEnhance& r) { r.accessTokenAuthInfo.m_authType = "authCode"; }, kRejected},
      {"7 no domain", 7, [](AuthorizeInfoEnhance& r) { r.accessTokenAuthInfo.m_domain.clear(); }, kRejected},
      // Middle ground.
      {"5 no mg port", 5, [](AuthorizeInfoEnhance& r) { r.middleGroundPort = 0; }, kRejected},
      {"6 no code", 6, [](AuthorizeInfoEnhance& r) { r.middleGroundAuthCode.clear(); }, kRejected},
      // Token, account and binding texts.
      {"17 no token", 17, [](AuthorizeInfoEnhance& r) { r.registerToken.clear(); }, kRejected},
      {"13 no client", 13, [](AuthorizeInfoEnhance& r) { r.zamvelAccountAuthInfo.m_clientType = 0; }, kRejected},
      {"14 no name", 14, [](AuthorizeInfoEnhance& r) { r.zamvelAccountBindingInfo.m_name.clear(); }, kRejected},
      {"15 no client", 15, [](AuthorizeInfoEnhance& r) { r.zamvelAccountSkipNonceInfo.m_clientType = 0; }, kRejected},
      {"21 no nonce", 21, [](AuthorizeInfoEnhance& r) { r.skipNonceInfo.m_skipNonce.clear(); }, kRejected},
      {"18 no token", 18, [](AuthorizeInfoEnhance& r) { r.bindWeChatInfo.token.clear(); }, kRejected},
      {"20 no domain", 20, [](AuthorizeInfoEnhance& r) { r.bindSSOAuthInfo.domain.clear(); }, kRejected},
      {"23 no key", 23, [](AuthorizeInfoEnhance& r) { r.thirdUserInfoKey.clear(); }, kRejected},
      // Local address, checked after the type's rule.
      {"no local ip", 0, [](AuthorizeInfoEnhance& r) { r.localIp.clear(); }, kNoLocalAddress},
      {"loopback", 8, [](AuthorizeInfoEnhance& r) { r.localIp = "127.0.0.1"; }, kNoLocalAddress},
      {"loopback mobile", 0,
       [](AuthorizeInfoEnhance& r) {
         r.localIp = "127.0.0.1";
         r.isMobileSLogin = 1;
       },
       kAccepted},
      {"bad type before loopback", 1, [](AuthorizeInfoEnhance& r) { r.localIp = "127.0.0.1"; }, kRejected},
  };
  for (const Case& c : cases) {
    AuthorizeInfoEnhance request = validRequest(c.authType);
    if (c.spoil) {
      c.spoil(request);
    }
    EXPECT_EQ(c.expected, manager().checkLoginInfo(request)) << c.name;
  }
}

TEST_F(ChecksTest, MiddleGroundAccountNeedsTheMiddleGroundAddressInsteadOfTheGateway) {
  AuthorizeInfoEnhance request = validRequest(0);
  request.isNuvlet = true;
  request.clientType = 0;
  ASSERT_EQ(1, request.isMiddleGroundAuth());
  request.loginAddress.clear();
  EXPECT_EQ(kAccepted, manager().checkLoginInfo(request));
  request.middleGroundAddr.clear();
  EXPECT_EQ(kRejected, manager().checkLoginInfo(request));
}

}  // namespace

// Conversion of the SDK's fixed-size login records into the module's request:
// client-type tables, the shared fill, bounded reads of unterminated fields and
// the restored proxy password.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LoginlogicDataConvert.h"
#include "loginlogic_encrypt_utils.h"
#include "record_fields.h"

using loginlogic::AuthorizeInfo;
using loginlogic::AuthorizeInfoEnhance;
using loginlogic::LoginlogicDataConvert;

namespace {

using record_fields::put;

// The two tables are separate lookups, so a client type can differ between them: 5 gives 52 as
// app-id type but 24 as skip-nonce type, while 10 gives 52 and 6. The -1 row pins the result for a
// value below the listed range, 52 and 0, the same pair as for 7.
TEST(SdkConvertTest, ClientTypeTables) {
  struct Case {
    int32_t in;
    int32_t appId;
    int32_t skipNonce;
  };
  const Case cases[] = {{0, 50, 5}, {1, 51, 5},  {2, 52, 6},  {3, 53, 6},  {4, 54, 0},  {5, 52, 24},
                        {6, 52, 24}, {7, 52, 0}, {9, 52, 5},  {10, 52, 6}, {11, 52, 24}, {-1, 52, 0}};
  for (const Case& c : cases) {
    // A failed expectation does not stop the loop, so this trace is what tells which client type a
    // failure belongs to.
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.appId, LoginlogicDataConvert::AppIdClientType(c.in));
    EXPECT_EQ(c.skipNonce, LoginlogicDataConvert::SkipNonceClientType(c.in));
  }
}

TEST(SdkConvertTest, CommonFillTakesServerTlsAndLocalAddress) {
  ZELSDK::tagServerInfo server{};
  put(server.serverAddr, "gw.example.test");
  server.serverPort = 8443;
  ZELSDK::tagTlsVerifyInfo tls{};
  tls.tlsMode = 0;
  put(tls.caPath, "/etc/ca.pem");
  AuthorizeInfo info;
  LoginlogicDataConvert::FillCommon(info, 7, true, server, tls, "10.0.0.2;fe80::1");
  EXPECT_EQ(7, info.clientType);
  EXPECT_TRUE(info.isNuvlet);
  EXPECT_EQ("gw.example.test", info.loginAddress);
  EXPECT_EQ(8443, info.loginPort);
  EXPECT_EQ(0, info.isVerify);
  EXPECT_EQ("/etc/ca.pem", info.caPath);
  EXPECT_EQ("10.0.0.2;fe80::1", info.localIp);

  // The same info is filled again, so this call has to overwrite the 0 left by the first one. Mode
  // 2 must come out as 1: isVerify is a flag derived from the mode, not a copy of it.
  tls.tlsMode = 2;
  LoginlogicDataConvert::FillCommon(info, 0, false, server, tls, "");
  EXPECT_EQ(1, info.isVerify);
}

// A host that fills a field to its last byte without a NUL must not make the
// module read into the next field.
TEST(SdkConvertTest, UnterminatedFieldsAreReadWithinTheirCapacity) {
  ZELSDK::tagAccountAuthInfo account{};
  // The last byte is written too, so the array holds no NUL that could end a read.
  std::memset(account.account, 'a', sizeof(account.account));
  put(account.password, "pw");
  AuthorizeInfo info;
  LoginlogicDataConvert::FromAccount(account, info);
  // The expected text has exactly the field's capacity, which catches both a read that drops the
  // last character and one that runs on past the array.
  EXPECT_EQ(std::string(sizeof(account.account), 'a'), info.username);
  EXPECT_EQ("pw", std::string(info.password.c_str()));
}

TEST(SdkConvertTest, RecordsSetAuthTypeAndMembers) {
  AuthorizeInfo appInfo;
  ZELSDK::tagAppIdAuthInfo app{};
  put(app.appId, "app-1");
  put(app.signature, "sig");
  put(app.userEmail, "u@example.test");
  // The value does not fit in 32 bits (the limit is 4294967295), so a narrowing on the way to
  // m_expireTime would show.
  app.expireTime = 1234567890123ULL;
  app.clientType = 4;
  LoginlogicDataConvert::FromAppId(app, appInfo);
  EXPECT_EQ(loginlogic::LOGINLOGIC_E_AUTH_TYPE_APPID, appInfo.authType);
  EXPECT_EQ("app-1", appInfo.appIdAuthInfo.m_appId);
  EXPECT_EQ("sig", appInfo.appIdAuthInfo.m_signature);
  EXPECT_EQ("u@example.test", appInfo.appIdAuthInfo.m_userEmail);
  EXPECT_EQ(1234567890123LL, appInfo.appIdAuthInfo.m_expireTime);
  // 4 becomes 54, as in the AppIdClientType table: this record's client type is mapped, not
  // copied.
  EXPECT_EQ(54, appInfo.appIdAuthInfo.m_clienType);

  AuthorizeInfoEnhance ticketInfo;
  ZELSDK::tagTicketAuthInfo ticket{};
  put(ticket.userName, "bob");
  put(ticket.ticket, "T-123");
  LoginlogicDataConvert::FromTicket(ticket, ticketInfo);
  EXPECT_EQ(loginlogic::LOGINLOGIC_E_AUTH_TYPE_TICKET, ticketInfo.authType);
  EXPECT_EQ("bob", ticketInfo.username);
  EXPECT_EQ("T-123", ticketInfo.middleGroundTokenFromNuvletMobile);
  // The record was given just a user name and a ticket, so this 1 comes from the conversion
  // itself. The refresh-token record below gets the same mark.
  EXPECT_EQ(1, ticketInfo.isMobileSLogin);

  AuthorizeInfo verifyInfo;
  ZELSDK::tagVerifyCodeInfo verify{};
  put(verify.verifyCode, "123456");
  put(verify.account, "13800000000");
  verify.clientType = 9;
  LoginlogicDataConvert::FromVerifyCode(verify, verifyInfo);
  EXPECT_EQ(loginlogic::LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE, verifyInfo.authType);
  EXPECT_EQ("123456", std::string(verifyInfo.authCodeAuthInfo.m_authCode.c_str()));
  EXPECT_EQ("13800000000", verifyInfo.authCodeAuthInfo.m_deviceId);
  // The client type lands in appIdAuthInfo although the code and the account go to
  // authCodeAuthInfo. Through the app-id table 9 would have become 52.
  EXPECT_EQ(9, verifyInfo.appIdAuthInfo.m_clienType);  // unmapped here

  AuthorizeInfo weChatInfo;
  ZELSDK::tagWeChatCodeInfo weChat{};
  put(weChat.code, "wx-code");
  weChat.clientType = 3;
  LoginlogicDataConvert::FromWeChat(weChat, weChatInfo);
  EXPECT_EQ(loginlogic::LOGINLOGIC_E_AUTH_TYPE_WECHAT_CODE, weChatInfo.authType);
  // The server type and the auth type are constants of the conversion; the record supplies the
  // code and the client type, and 3 stays 3 instead of becoming 53.
  EXPECT_EQ("weChat", weChatInfo.accessTokenAuthInfo.m_authServerType);
  EXPECT_EQ("AuthCode", weChatInfo.accessTokenAuthInfo.m_authType);
  EXPECT_EQ("wx-code", weChatInfo.accessTokenAuthInfo.m_accessToken);
  EXPECT_EQ(3, weChatInfo.accessTokenAuthInfo.m_clientType);

  AuthorizeInfo refreshInfo;
  ZELSDK::tagRefreshTokenInfo refresh{};
  put(refresh.token, "rt");
  put(refresh.userName, "carol");
  LoginlogicDataConvert::FromRefreshToken(refresh, refreshInfo);
  EXPECT_EQ(loginlogic::LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN, refreshInfo.authType);
  EXPECT_EQ("rt", refreshInfo.registerToken);
  EXPECT_EQ("carol", refreshInfo.username);
  EXPECT_EQ(1, refreshInfo.isMobileSLogin);
}

TEST(SdkConvertTest, SsoServerKindNamesTheAuthServer) {
  struct Case {
    uint32_t kind;
    const char* name;
  };
  // Kind 2 has no name: the conversion leaves the server type empty and still sets the auth type,
  // so an unknown kind is not reported here.
  for (const Case& c : {Case{0, "oauth2"}, Case{1, "enterpriseWechat"}, Case{2, ""}}) {
    SCOPED_TRACE(c.kind);
    ZELSDK::tagSSOAuthInfo sso{};
    sso.serverKind = c.kind;
    // A value other than 0 or 1 shows that the number is turned into a bool. The support flag
    // stays zero in the record, so mixing up the two privacy flags would fail below.
    sso.isAgreedSignPrivacy = 7;
    put(sso.code, "code");
    AuthorizeInfo info;
    LoginlogicDataConvert::FromSSO(sso, info);
    EXPECT_EQ(loginlogic::LOGINLOGIC_E_AUTH_TYPE_BIND_SSO, info.authType);
    EXPECT_EQ(c.name, info.bindSSOAuthInfo.authServerType);
    EXPECT_FALSE(info.bindSSOAuthInfo.isSupportSignPrivacy);
    EXPECT_TRUE(info.bindSSOAuthInfo.isAgreedSignPrivacy);
  }
}

TEST(SdkConvertTest, CachedProxyComesBackWithItsPasswordInClear) {
  ZELSDK::tagProxyInfo cached{};
  put(cached.server, "proxy.example.test");
  put(cached.account, "proxy-user");
  cached.port = 3128;
  const std::string protectedText = loginlogic::EncryptUtils::getInst()->EncryptToString("proxy-secret");
  put(cached.password, protectedText);
  // If encryption returned its input unchanged, the clear-text check further down would pass
  // without anything having been decrypted.
  ASSERT_NE("proxy-secret", protectedText);

  loginlogic::ProxyInfo proxy = LoginlogicDataConvert::ProxyFromCache(cached);
  EXPECT_EQ("proxy.example.test", proxy.m_strProxyServer);
  EXPECT_EQ(3128, proxy.m_iProxyPort);
  EXPECT_EQ("proxy-user", proxy.m_strProxyAccount);
  EXPECT_EQ("proxy-secret", std::string(proxy.m_strProxyAccountPswd.c_str()));

  // A cache without a proxy has an empty password, which must come back empty rather than as the
  // result of decrypting nothing.
  ZELSDK::tagProxyInfo none{};
  EXPECT_TRUE(LoginlogicDataConvert::ProxyFromCache(none).m_strProxyAccountPswd.empty());
}

}  // namespace

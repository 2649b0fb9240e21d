// The gateway step of the propagation: the request the gateway login receives
// for a table of login records (middle-ground, phone-or-pad and ordinary
// paths), the fields every request copies, the token the gateway falls back on,
// the reset of the retry ladder, the auth type written back to the record, and
// secrets kept out of the log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_manager_kro_handover.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"

namespace {

using namespace loginlogic;

constexpr char kPassword[] = "user-password-2718281828";
constexpr char kProxyPassword[] = "proxy-password-1414213562";
constexpr char kRegisterToken[] = "register-token-5772156649";
constexpr char kRefreshToken[] = "refresh-token-of-result-1618033988";
constexpr char kPhoneToken[] = "phone-app-middle-ground-token-8675309";
constexpr char kCryptToken[] = "middle-ground-crypt-token-0112358";
constexpr char kThirdUserInfoKey[] = "third-user-info-key-4669201609";

SecureString protect(const std::string& secret) {
  const std::string text = EncryptUtils::getInst()->EncryptToString(secret);
  return SecureString(text.data(), text.size());
}

// A record that wants to log in and carries a distinct value in every field
// the request copies.
LoginManagerInfo fullRecord() {
  LoginManagerInfo record;
  record.loginIntent = true;
  record.isInLogininging = true;
  record.enterForegroundCount = 7;
  record.isRefreshAccessToken = true;
  record.logoutSn = 42;
  record.proxyInfo = ProxyInfo("proxy.example", 3128, "proxy-user", protect(kProxyPassword));
  AuthorizeInfoEnhance& auth = record.authInfo;
  auth.authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
  auth.loginAuthType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
  auth.clientType = 0;
  auth.username = "alice";
  auth.password = protect(kPassword);
  auth.localIp = "10.1.2.3";
  auth.loginAddress = "gateway.example";
  auth.loginPort = 8443;
  auth.isVerify = 1;
  auth.caPath = "/certs/ca.pem";
  auth.isNeedModifyPwd = 1;
  auth.registerToken = kRegisterToken;
  auth.corpId = "corp-77";
  auth.regionName = "region-north";
  auth.confMode = "mode-b";
  auth.thirdUserInfoKey = kThirdUserInfoKey;
  auth.networkMode = NetworkModeParam(1, 2);
  auth.networkMode.accessAddress = "access.example";
  auth.authCodeAuthInfo = AuthCodeAuthorizeInfo(SecureString("auth-code-1"), "device-9");
  auth.appIdAuthInfo.m_appId = "app-3";
  auth.accessTokenAuthInfo.m_accessToken = "outside-access-token-3";
  auth.zamvelAccountAuthInfo.m_credential = "zamvel-credential-5";
  auth.zamvelAccountBindingInfo.m_name = "binding-6";
  auth.zamvelAccountSkipNonceInfo.m_skipNonce = "zamvel-skip-nonce-7";
  auth.zamvelAccountSkipNonceInfo.m_clientType = 3;
  auth.bindWeChatInfo.param1 = "wechat-8";
  auth.bindAnonymous.param2 = "anonymous-9";
  auth.bindSSOAuthInfo.domain = "sso.example";
  auth.bindSSOAuthInfo.isAgreedSignPrivacy = true;
  auth.skipNonceInfo.m_skipNonce = "skip-nonce-10";
  auth.skipNonceInfo.m_clientType = 4;
  auth.isMobileSLogin = 1;
  auth.cfgClientType = "configured-software";
  return record;
}

class KroHandoverTest : public manager_testing::ManagerFixture {
 protected:
  // What the gateway login keeps after the hand-over.
  std::shared_ptr<LoginKroInfo> handOver(const LoginManagerInfo& record, bool isLogin, bool isRefreshToGlobal) {
    manager().setLoginManagerInfo(record);
    EXPECT_EQ(0, manager().notifyKroInfoChange(isLogin, isRefreshToGlobal));
    return LoginKRO::getInst().getLoginKroInfo();
  }
};

// The fields that depend on the path, for a table of records. The middle-ground
// sources are handed in, as the middle ground would answer them.
TEST(KroInfoPathTest, EachPathTakesItsOwnIdentityFlagAndTicket) {
  struct Case {
    const char* name;
    int clientType;
    bool isNuvlet;
    int authType;
    bool loginIntent;
    const char* localIp;
    const char* phoneToken;
    uint32_t middleGroundState;
    bool isLogin;
    // expected
    int loginFlag;
    const char* username;
    const char* ticket;
    int kroAuthType;
    const char* address;
    int autoRetry;
    bool gatewayIsLogin;
  };
  const Case cases[] = {
      // middle ground: follows the middle-ground login, never told a login runs
      {"middle ground logged in", 0, true, 5, true, "10.0.0.1", "", 2, true, 1, "mg-uid", kCryptToken, 2,
       "https://meeting.example", 1, false},
      {"middle ground still logging in", 0, true, 5, true, "10.0.0.1", "", 1, true, 2, "mg-uid", kCryptToken, 2,
       "https://meeting.example", 1, false},
      {"middle ground idle", 7, true, 5, true, "10.0.0.1", "", 0, true, 2, "mg-uid", kCryptToken, 2,
       "https://meeting.example", 1, false},
      {"middle ground without intent", 1, true, 5, false, "10.0.0.1", "", 2, false, 2, "mg-uid", kCryptToken, 2,
       "https://meeting.example", 1, false},
      {"middle ground without address", 0, true, 5, true, "", "", 2, true, 2, "mg-uid", kCryptToken, 2,
       "https://meeting.example", 1, false},
      // phone or pad of the collaboration product: the app's own token, no loopback test
      {"phone with app token", 2, true, 0, true, "127.0.0.1", kPhoneToken, 0, true, 1, "alice", kPhoneToken, 2,
       "gateway.example", 1, false},
      {"pad without app token", 5, true, 0, true, "10.0.0.2", "", 0, true, 2, "alice", "", 2, "gateway.example", 1,
       false},
      {"phone without intent", 3, true, 0, false, "10.0.0.2", kPhoneToken, 0, true, 2, "alice", kPhoneToken, 2,
       "gateway.example", 1, false},
      // a phone renewing with the refresh token goes the ordinary way
      {"phone renewing", 10, true, 11, true, "10.0.0.2", kPhoneToken, 0, true, 1, "alice", kPhoneToken, 11,
       "gateway.example", 0, true},
      // ordinary: the record's own type and the caller's login flag
      {"desktop", 0, false, 0, true, "10.0.0.3", "", 0, true, 1, "alice", "", 0, "gateway.example", 0, true},
      {"desktop loopback", 0, false, 0, true, "127.0.0.1", "", 0, true, 2, "alice", "", 0, "gateway.example", 0,
       true},
      {"desktop without address", 0, false, 4, true, "", "", 0, false, 2, "alice", "", 4, "gateway.example", 0,
       false},
      {"desktop without intent", 0, false, 3, false, "10.0.0.3", "", 0, false, 2, "alice", "", 3, "gateway.example",
       0, false},
      {"guest on a collaboration desktop", 0, true, 19, true, "10.0.0.3", "", 2, true, 1, "alice", "", 19,
       "gateway.example", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoginManagerInfo record;
    record.loginIntent = c.loginIntent;
    record.authInfo.clientType = c.clientType;
    record.authInfo.isNuvlet = c.isNuvlet;
    record.authInfo.isAnonymous = c.authType == LOGINLOGIC_E_AUTH_TYPE_BIND_ANONYMOUS ? 1 : 0;
    record.authInfo.authType = static_cast<LOGINLOGIC_E_AUTH_TYPE>(c.authType);
    record.authInfo.localIp = c.localIp;
    record.authInfo.username = "alice";
    record.authInfo.loginAddress = "gateway.example";
    record.authInfo.middleGroundTokenFromNuvletMobile = c.phoneToken;
    record.authInfo.loginPort = 443;
    KroInfoSources sources;
    sources.middleGroundState = c.middleGroundState;
    sources.middleGroundUid = "mg-uid";
    sources.middleGroundCryptToken = kCryptToken;
    sources.middleGroundMeetingUrl = "https://meeting.example";

    bool gatewayIsLogin = !c.gatewayIsLogin;
    const LoginKroInfo info = makeLoginKroInfo(record, sources, c.isLogin, false, gatewayIsLogin);
    EXPECT_EQ(c.loginFlag, info.loginFlag);
    EXPECT_EQ(c.username, info.username);
    EXPECT_EQ(c.ticket, info.thirdPartyAuthToken);
    EXPECT_EQ(c.kroAuthType, info.loginKroAuthType);
    EXPECT_EQ(c.address, info.loginAddress);
    EXPECT_EQ(c.autoRetry, info.autoReTryWhenLoginTimeout);
    EXPECT_EQ(c.gatewayIsLogin, gatewayIsLogin);
    EXPECT_EQ(0, info.isLargeTicket);
    EXPECT_EQ(443, info.loginPort);
  }
}

TEST_F(KroHandoverTest, GatewayKeepsARequestWithEveryCommonFieldOfTheRecord) {
  const LoginManagerInfo record = fullRecord();
  const std::shared_ptr<LoginKroInfo> kept = handOver(record, true, true);
  ASSERT_TRUE(kept);
  const LoginKroInfo& info = *kept;
  const AuthorizeInfoEnhance& auth = record.authInfo;

  EXPECT_EQ(42, info.logoutSn);
  EXPECT_EQ(1, info.loginFlag);
  EXPECT_EQ("alice", info.username);
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, info.loginKroAuthType);
  EXPECT_EQ("gateway.example", info.loginAddress);
  EXPECT_EQ(8443, info.loginPort);
  EXPECT_EQ(1, info.autoReTryWhenLoginTimeout);
  EXPECT_TRUE(info.isMobileSLogin);
  // The network mode takes its two numbers; the access address stays unset.
  EXPECT_EQ(1, info.networkMode.accessType);
  EXPECT_EQ(2, info.networkMode.netConnectType);
  EXPECT_EQ("", info.networkMode.accessAddress);
  EXPECT_TRUE(info.loginIntent);
  // The password goes over in its protected form, never in clear.
  EXPECT_EQ(auth.password, info.password);
  EXPECT_NE(SecureString(kPassword), info.password);
  EXPECT_EQ(SecureString("auth-code-1"), info.authCode.m_authCode);
  EXPECT_EQ("device-9", info.authCode.m_deviceId);
  EXPECT_EQ("app-3", info.appIdInfo.m_appId);
  EXPECT_EQ("outside-access-token-3", info.accessTokenInfo.m_accessToken);
  EXPECT_EQ("Nuvlet-desktop", info.loginUserAgent);
  EXPECT_EQ("configured-software", info.softwareType);
  EXPECT_EQ("10.1.2.3", info.localIp);
  EXPECT_EQ(1, info.isVerify);
  EXPECT_EQ("/certs/ca.pem", info.caPath);
  EXPECT_EQ(7, info.enterForegroundCount);
  EXPECT_TRUE(info.isRefreshAccessToken);
  EXPECT_EQ(1, info.isNeedModifyPwd);
  EXPECT_TRUE(info.proxy.equal(record.proxyInfo));
  EXPECT_EQ(kRegisterToken, info.registerToken);
  EXPECT_EQ("zamvel-credential-5", info.zamvelAccountInfo.m_credential);
  EXPECT_EQ("binding-6", info.zamvelBindingInfo.m_name);
  EXPECT_EQ("zamvel-skip-nonce-7", info.zamvelSkipNonceInfo.m_skipNonce);
  EXPECT_EQ(3, info.zamvelSkipNonceInfo.m_clientType);
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, info.nextAuthType);
  EXPECT_EQ("wechat-8", info.weChatMessage.param1);
  EXPECT_EQ("anonymous-9", info.bindAnonymous.param2);
  EXPECT_EQ("corp-77", info.corpId);
  EXPECT_EQ("sso.example", info.bindSsoInfo.domain);
  EXPECT_TRUE(info.bindSsoInfo.isAgreedSignPrivacy);
  EXPECT_EQ("skip-nonce-10", info.skipNonceInfo.m_skipNonce);
  EXPECT_EQ(4, info.skipNonceInfo.m_clientType);
  EXPECT_EQ("region-north", info.regionName);
  EXPECT_EQ("mode-b", info.confMode);
  EXPECT_EQ(kThirdUserInfoKey, info.m_ThirdUserInfoKey);
  EXPECT_TRUE(info.isRefreshToGlobal);
}

TEST_F(KroHandoverTest, AnEmptyRegistrationTokenSendsTheRefreshTokenOfTheLastResult) {
  LoginManagerInfo record = fullRecord();
  record.authInfo.registerToken.clear();
  // Before the first gateway login there is none either.
  EXPECT_EQ("", handOver(record, true, false)->registerToken);

  LoginResultInfo result;
  result.refreshToken = kRefreshToken;
  LoginKRO::getInst().setLoginResultInfo(&result);
  EXPECT_EQ(kRefreshToken, handOver(record, true, false)->registerToken);

  record.authInfo.registerToken = kRegisterToken;
  EXPECT_EQ(kRegisterToken, handOver(record, true, false)->registerToken);
}

TEST_F(KroHandoverTest, ANetworkChangeRestartsTheRetryLadderBeforeTheHandOver) {
  LoginKRO& kro = LoginKRO::getInst();
  LoginManagerInfo record = fullRecord();
  kro.setRetryIndex(4);
  handOver(record, false, false);
  EXPECT_EQ(4, kro.getRetryIndex());

  record.authInfo.isNetworkChanged = 1;
  commonlib_testing::LogCapture log;
  handOver(record, false, false);
  EXPECT_EQ(0, kro.getRetryIndex());
  EXPECT_TRUE(log.contains("network changed, retset reconnect retry time index"));
}

// A renewal carries its own auth type into the hand-over; a login first asked
// for with type 1 or 2 goes on under that type afterwards.
TEST_F(KroHandoverTest, TheRecordTakesBackTheAskedTypeOneOrTwoAfterTheHandOver) {
  struct Case {
    int loginAuthType;
    int expectedAfter;
  };
  const Case cases[] = {{2, 2}, {1, 1}, {0, 17}, {3, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loginAuthType);
    LoginManagerInfo record = fullRecord();
    record.authInfo.authType = LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN;
    record.authInfo.loginAuthType = c.loginAuthType;
    const std::shared_ptr<LoginKroInfo> kept = handOver(record, false, false);
    // The gateway got the renewal's type; only the record changes after the call.
    EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN, kept->loginKroAuthType);
    EXPECT_EQ(c.loginAuthType, kept->nextAuthType);
    EXPECT_EQ(c.expectedAfter, manager().getLoginManagerInfo().authInfo.authType);
  }
}

TEST_F(KroHandoverTest, NoSecretOfTheRequestReachesTheLog) {
  LoginManagerInfo record = fullRecord();
  record.authInfo.clientType = 2;
  record.authInfo.isNuvlet = true;
  record.authInfo.middleGroundTokenFromNuvletMobile = kPhoneToken;
  commonlib_testing::LogCapture log;
  handOver(record, true, false);
  ASSERT_FALSE(log.lines().empty());
  for (const char* secret : {kPassword, kProxyPassword, kRegisterToken, kPhoneToken, kThirdUserInfoKey}) {
    EXPECT_FALSE(log.contains(secret)) << secret;
  }
  // Nor the protected forms, which are enough to recover the secret in this process.
  EXPECT_FALSE(log.contains(std::string(record.authInfo.password.data(), record.authInfo.password.size())));
}

}  // namespace

// Whether a gateway request can log in, per auth type and in its common part,
// and whether a new request differs enough from the running one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_types.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_cfg/testing.h"
#include "qor_commonlib/testing.h"

namespace loginlogic {
namespace {

// Builds login requests field by field and puts them to two checks of the LoginKRO singleton:
// checkNeedLoginKro accepts or refuses one request, and isLoginInfoChanged compares a running
// request with a new one. The requests start from a base whose flag, address, port and user agent
// pass the common part, so the auth type and the few fields a case then sets decide the answer.
// Expected values sit in tables whose lambdas edit a fresh request per row. The fixture resets the
// global qor_cfg settings around each test, because the renewal test changes them.
LoginKroInfo commonRequest(int authType) {
  LoginKroInfo info;
  info.loginFlag = 1;
  info.loginKroAuthType = authType;
  info.loginAddress = "gw.example.test";
  info.loginPort = 443;
  info.loginUserAgent = "agent/1";
  return info;
}

// The client type 55 lies inside the accepted range of 50 to 59, and the expiry time keeps its
// default, which also passes. A test can therefore break one field at a time and know that field
// caused the refusal.
LoginKroInfo validAppId(int authType = LOGINLOGIC_E_AUTH_TYPE_APPID) {
  LoginKroInfo info = commonRequest(authType);
  info.appIdInfo.m_signature = "sig";
  info.appIdInfo.m_appId = "app";
  info.appIdInfo.m_userId = "user";
  info.appIdInfo.m_nonce = "nonce";
  info.appIdInfo.m_clienType = 55;
  return info;
}

// Resetting on both sides keeps settings left by an earlier test out of this one, and this test's
// settings out of the next.
class KroChecksTest : public ::testing::Test {
 protected:
  void SetUp() override { qor_cfg::testing::Reset(); }
  void TearDown() override { qor_cfg::testing::Reset(); }
  // This is the shared instance, not one per test; the fixture resets the configuration only, not
  // the object behind this reference.
  LoginKRO& kro = LoginKRO::getInst();
};

struct NeedLoginCase {
  const char* name;
  int authType;
  std::function<void(LoginKroInfo&)> fill;
  bool expected;
};

// Many rows come in pairs, one complete and one lacking a single field, so the refusal can be
// traced to that field. The last row fills in a complete account but uses type 25, which is
// refused whatever the fields hold.
TEST_F(KroChecksTest, PerTypeFieldsDecideNeedLogin) {
  const std::vector<NeedLoginCase> cases = {
      {"account complete", 0, [](LoginKroInfo& i) { i.username = "u"; i.password = "p"; }, true},
      {"account without password", 0, [](LoginKroInfo& i) { i.username = "u"; }, false},
      {"middle-ground 6 as account", 6, [](LoginKroInfo& i) { i.username = "u"; i.password = "p"; }, true},
      {"ticket", 2, [](LoginKroInfo& i) { i.username = "u"; i.thirdPartyAuthToken = "t"; }, true},
      {"ticket without token", 2, [](LoginKroInfo& i) { i.username = "u"; }, false},
      {"auth code", 4, [](LoginKroInfo& i) { i.authCode = AuthCodeAuthorizeInfo("c", "d"); }, true},
      {"verify code without device", 9, [](LoginKroInfo& i) { i.authCode = AuthCodeAuthorizeInfo("c", ""); }, false},
      {"access token", 7,
       [](LoginKroInfo& i) { i.accessTokenInfo.m_accessToken = "t"; i.accessTokenInfo.m_userID = "u"; }, true},
      {"access token without user", 7, [](LoginKroInfo& i) { i.accessTokenInfo.m_accessToken = "t"; }, false},
      {"short access token", 10, [](LoginKroInfo& i) { i.accessTokenInfo.m_accessToken = "t"; }, true},
      {"register token", 8, [](LoginKroInfo& i) { i.registerToken = "r"; }, true},
      {"refresh without token", 11, [](LoginKroInfo&) {}, false},
      {"zamvel account", 13,
       [](LoginKroInfo& i) { i.zamvelAccountInfo.m_credential = "c"; i.zamvelAccountInfo.m_clientType = 3; }, true},
      {"zamvel account client 0", 16, [](LoginKroInfo& i) { i.zamvelAccountInfo.m_credential = "c"; }, false},
      {"binding with empty token", 14, [](LoginKroInfo& i) { i.zamvelBindingInfo.m_name = "n"; }, true},
      {"binding without second text", 14, [](LoginKroInfo& i) { i.zamvelBindingInfo.m_bindToken = "b"; }, false},
      {"zamvel skip nonce", 15,
       [](LoginKroInfo& i) { i.zamvelSkipNonceInfo.m_skipNonce = "s"; i.zamvelSkipNonceInfo.m_clientType = 1; },
       true},
      {"wechat", 18, [](LoginKroInfo& i) { i.weChatMessage.token = "w"; }, true},
      {"anonymous", 19, [](LoginKroInfo& i) { i.bindAnonymous.token = "a"; }, true},
      {"sso missing server type", 20,
       [](LoginKroInfo& i) { i.bindSsoInfo.code = "c"; i.bindSsoInfo.domain = "d"; }, false},
      {"sso complete", 20,
       [](LoginKroInfo& i) {
         // All three texts are needed: the row above leaves out authServerType and is refused.
         i.bindSsoInfo.code = "c";
         i.bindSsoInfo.domain = "d";
         i.bindSsoInfo.authServerType = "oauth2";
       },
       true},
      {"skip nonce client 0", 21, [](LoginKroInfo& i) { i.skipNonceInfo.m_skipNonce = "s"; }, false},
      {"third user key", 23, [](LoginKroInfo& i) { i.m_ThirdUserInfoKey = "k"; }, true},
      {"type outside the table", 25, [](LoginKroInfo& i) { i.username = "u"; i.password = "p"; }, false},
  };
  // A new request per row keeps the fields of one case from helping the next one pass.
  for (const auto& c : cases) {
    LoginKroInfo info = commonRequest(c.authType);
    c.fill(info);
    EXPECT_EQ(kro.checkNeedLoginKro(info), c.expected) << c.name;
  }
}

// The client type range includes both ends: 50 and 59 pass, 49 and 60 do not. The loop uses type
// 24 and the expiry part the default app id type, so both types are seen to read appIdInfo.
TEST_F(KroChecksTest, AppIdClientTypeAndExpiryBounds) {
  const std::vector<std::pair<int, bool>> clientTypes = {{49, false}, {50, true}, {59, true}, {60, false}};
  for (const auto& [clientType, expected] : clientTypes) {
    LoginKroInfo info = validAppId(24);
    info.appIdInfo.m_clienType = clientType;
    EXPECT_EQ(kro.checkNeedLoginKro(info), expected) << clientType;
  }
  LoginKroInfo info = validAppId();
  // Zero is still accepted as an expiry time; the first refused value is -1.
  info.appIdInfo.m_expireTime = 0;
  EXPECT_TRUE(kro.checkNeedLoginKro(info));
  info.appIdInfo.m_expireTime = -1;
  EXPECT_FALSE(kro.checkNeedLoginKro(info));
}

// Neither request carries a token, so only settings 115 and 89 can let it pass. Setting 115
// excuses both renewals, setting 89 the refresh-token one alone.
TEST_F(KroChecksTest, RenewalWithoutTokenPassesWhileTheEngineCanRenew) {
  LoginKroInfo refresh = commonRequest(LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN);
  LoginKroInfo accessRenewal = commonRequest(LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN);
  EXPECT_FALSE(kro.checkNeedLoginKro(refresh));
  QorSetGlobalInt32Cfg(115, 1);
  EXPECT_TRUE(kro.checkNeedLoginKro(refresh));
  EXPECT_TRUE(kro.checkNeedLoginKro(accessRenewal));
  // Setting 115 has to go back to 0 first, or it would hide what setting 89 does alone.
  QorSetGlobalInt32Cfg(115, 0);
  QorSetGlobalInt32Cfg(89, 1);
  EXPECT_TRUE(kro.checkNeedLoginKro(refresh));
  // The configured server mode does not excuse an access-token renewal.
  EXPECT_FALSE(kro.checkNeedLoginKro(accessRenewal));
}

TEST_F(KroChecksTest, FlagAndCommonFieldsAreRequiredAndLogged) {
  // Lives through the whole test, so the count further down covers all the checks made here.
  commonlib_testing::LogCapture log;
  LoginKroInfo info = commonRequest(0);
  info.username = "u";
  info.password = "p";
  // Stops the test if the base request is refused, since the refusals below would then prove
  // nothing about the field they break.
  ASSERT_TRUE(kro.checkNeedLoginKro(info));

  LoginKroInfo noFlag = info;
  noFlag.loginFlag = 2;
  EXPECT_FALSE(kro.checkNeedLoginKro(noFlag));
  EXPECT_TRUE(log.contains("loginFlag 2 is not login"));

  const std::vector<std::function<void(LoginKroInfo&)>> breaks = {
      [](LoginKroInfo& i) { i.loginAddress.clear(); },
      [](LoginKroInfo& i) { i.loginPort = 0; },
      [](LoginKroInfo& i) { i.loginUserAgent.clear(); },
  };
  // Each step breaks a fresh copy, so exactly one common field is missing at a time.
  for (const auto& breakIt : breaks) {
    LoginKroInfo broken = info;
    breakIt(broken);
    EXPECT_FALSE(kro.checkNeedLoginKro(broken));
  }
  // Three broken requests give three lines, so each logs once and neither the valid request nor
  // the one with the wrong flag adds a line.
  EXPECT_EQ(log.count("common para is not found"), 3u);

  LoginKroInfo unknown = info;
  // The common fields stay valid, so the refusal comes from the auth type having no check
  // function, which has its own log line.
  unknown.loginKroAuthType = 99;
  EXPECT_FALSE(kro.checkNeedLoginKro(unknown));
  EXPECT_TRUE(log.contains("no check func find in map"));
}

// Both requests of a row share one auth type, and that type chooses which identity fields are
// compared. Types 22 and 12 report a change even for two equal requests, while type 7 ignores a
// renewed token that type 10 counts as a change.
TEST_F(KroChecksTest, ChangeIsJudgedPerTypeThenByCommonFields) {
  struct ChangeCase {
    const char* name;
    int authType;
    // Edits the new request only; the old one keeps the base values.
    std::function<void(LoginKroInfo&)> change;
    bool expected;
  };
  const std::vector<ChangeCase> cases = {
      {"nothing", 0, [](LoginKroInfo&) {}, false},
      {"account password", 0, [](LoginKroInfo& i) { i.password = "other"; }, true},
      {"register token type falls back to account", 8, [](LoginKroInfo& i) { i.username = "v"; }, true},
      {"register token type ignores a new token", 8, [](LoginKroInfo& i) { i.registerToken = "new"; }, false},
      {"access token renewed only", 7, [](LoginKroInfo& i) { i.accessTokenInfo.m_accessToken = "new"; }, false},
      {"access token new domain", 7, [](LoginKroInfo& i) { i.accessTokenInfo.m_domain = "d2"; }, true},
      {"short access token renewed", 10, [](LoginKroInfo& i) { i.accessTokenInfo.m_accessToken = "new"; }, true},
      {"user-data renewal", 22, [](LoginKroInfo&) {}, true},
      {"refresh by user", 12, [](LoginKroInfo&) {}, true},
      {"app id nonce", 3, [](LoginKroInfo& i) { i.appIdInfo.m_nonce = "n2"; }, true},
      {"app id user name is not identity", 3, [](LoginKroInfo& i) { i.appIdInfo.m_userName = "x"; }, false},
      {"ticket type ignores password", 2, [](LoginKroInfo& i) { i.password = "other"; }, false},
      {"sso server type is not compared", 20, [](LoginKroInfo& i) { i.bindSsoInfo.authServerType = "x"; }, false},
      {"sso domain", 20, [](LoginKroInfo& i) { i.bindSsoInfo.domain = "d2"; }, true},
      {"intent and modify flag", 0,
       [](LoginKroInfo& i) {
         // Negating the value makes it differ whatever its default is. Both edits together still
         // do not count as a change.
         i.loginIntent = !i.loginIntent;
         i.isNeedModifyPwd = 1;
       },
       false},
      {"address", 0, [](LoginKroInfo& i) { i.loginAddress = "other.test"; }, true},
      {"port", 0, [](LoginKroInfo& i) { i.loginPort = 8443; }, true},
      {"user agent", 0, [](LoginKroInfo& i) { i.loginUserAgent = "agent/2"; }, true},
      {"verify", 0, [](LoginKroInfo& i) { i.isVerify = 1; }, true},
      {"ca path", 0, [](LoginKroInfo& i) { i.caPath = "/ca"; }, true},
      {"local ip", 0, [](LoginKroInfo& i) { i.localIp = "10.0.0.2"; }, true},
      {"foreground count", 0, [](LoginKroInfo& i) { i.enterForegroundCount = 3; }, true},
      {"user login flag", 0, [](LoginKroInfo& i) { i.userLoginFlag = true; }, true},
      {"proxy", 0, [](LoginKroInfo& i) { i.proxy.m_strProxyServer = "proxy.test"; }, true},
  };
  for (const auto& c : cases) {
    // Each row starts with user name "u" and password "p" on both sides, so an edit to "v" or
    // "other" is a real difference, and an empty edit leaves two equal requests.
    LoginKroInfo oldInfo = commonRequest(c.authType);
    oldInfo.username = "u";
    oldInfo.password = "p";
    LoginKroInfo newInfo = oldInfo;
    c.change(newInfo);
    EXPECT_EQ(kro.isLoginInfoChanged(oldInfo, newInfo), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace loginlogic

// The authorisation request the gateway login hands to the engine: the common
// part, the proxy, the engine auth type each filler writes, the app-id and
// auth-code decisions against the stored result, and refused copies.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_cfg/testing.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"

namespace loginlogic {
namespace {

// Sends gateway login requests through LoginKRO::doStartAuth and reads back the record that the
// test engine received. The request built by baseRequest is stored first, because doStartAuth
// takes only address, port and serial number; everything else comes from that stored request and
// the stored login result. Tests therefore vary these two inputs and compare the resulting engine
// type and texts. LoginKRO is a singleton, so SetUp replaces the stored result before a test
// starts.
constexpr const char* kAuthorize = "qor_login_authorize_and_get_userdata";

// Produces a secret in its protected form, as the request and result expect it. The tests can then
// look for the clear text in the engine record, which shows that it was deciphered on the way.
SecureString protect(const std::string& secret) {
  const std::string text = EncryptUtils::getInst()->EncryptToString(secret);
  return SecureString(text.begin(), text.end());
}

// Fills the common part and leaves credentials empty, so a text found in a credential field must
// come from what the test added or from the stored result.
LoginKroInfo baseRequest(int authType) {
  LoginKroInfo info;
  info.loginFlag = 1;
  info.loginKroAuthType = authType;
  info.loginAddress = "gw.example.test";
  info.loginPort = 443;
  info.loginUserAgent = "agent/1";
  info.softwareType = "soft";
  info.corpId = "corp-7";
  info.regionName = "north";
  info.confMode = "2";
  info.isRefreshToGlobal = true;
  return info;
}

class KroAuthorizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qor_login_testing::Reset();
    qor_cfg::testing::Reset();
    LoginResultInfo empty;
    // A signature, auth code or bind token stored by an earlier test would change which engine
    // type or token is chosen, so an empty result takes its place.
    kro.setLoginResultInfo(&empty);
  }
  void TearDown() override {
    qor_cfg::testing::Reset();
    qor_login_testing::Reset();
  }

  // Sends `info` and returns the record the engine received.
  tagLOGIN_S_AUTHORIZE_PARAM send(const LoginKroInfo& info, int sno = 5) {
    kro.setLoginKroInfo(info);
    EXPECT_EQ(kro.doStartAuth("10.1.2.3", 8443, sno), 0);
    // A test may send several times without a reset in between, so the newest call is the one that
    // belongs to this request.
    const auto call = qor_login_testing::LastCall(kAuthorize);
    EXPECT_TRUE(call.has_value());
    tagLOGIN_S_AUTHORIZE_PARAM record{};
    // EXPECT_TRUE does not leave the function, and a fatal assertion cannot be used where a value
    // is returned. The guard avoids reading an empty optional; the caller then gets a zeroed
    // record.
    if (call) {
      record = call->RecordAs<tagLOGIN_S_AUTHORIZE_PARAM>().value_or(record);
    }
    return record;
  }

  LoginKRO& kro = LoginKRO::getInst();
};

TEST_F(KroAuthorizeTest, AccountLoginCarriesCommonPartProxyAndDecipheredSecrets) {
  commonlib_testing::LogCapture log;
  LoginKroInfo info = baseRequest(LOGINLOGIC_E_AUTH_TYPE_ACCOUNT);
  info.username = "alice";
  info.password = protect("s3cret-pw");
  info.proxy = ProxyInfo("proxy.test", 3128, "pacct", protect("proxy-pw"));
  const auto p = send(info, 17);

  EXPECT_EQ(p.auth_type, 0u);
  EXPECT_STREQ(p.username, "alice");
  EXPECT_STREQ(p.password, "s3cret-pw");
  EXPECT_STREQ(p.server_addr, "10.1.2.3");
  EXPECT_EQ(p.server_port, 8443u);
  EXPECT_EQ(p.sno, 17);
  EXPECT_STREQ(p.userAgent, "agent/1");
  EXPECT_STREQ(p.software_type, "soft");
  EXPECT_STREQ(p.corpId, "corp-7");
  EXPECT_STREQ(p.regionName, "north");
  EXPECT_STREQ(p.confMode, "2");
  EXPECT_EQ(p.isRefreshToGlobal, 1u);
  // The request sets no device guid, so a non-empty field shows that it was filled in while the
  // record was built.
  EXPECT_NE(p.device_guid[0], '\0');

  const auto proxy = qor_login_testing::CurrentSettings().proxy;
  ASSERT_TRUE(proxy.has_value());
  EXPECT_EQ(proxy->port, 3128u);
  EXPECT_STREQ(proxy->server, "proxy.test");
  EXPECT_STREQ(proxy->account, "pacct");
  EXPECT_STREQ(proxy->password, "proxy-pw");

  EXPECT_TRUE(log.contains("doStartAuth, auth type: 0"));
  EXPECT_TRUE(log.contains("qor_login_authorize_and_get_userdata ret = 0"));
  // The length belongs to the proxy password: "proxy-pw" has 8 characters, "s3cret-pw" has 9. The
  // length may appear in the log, but neither clear text may.
  EXPECT_TRUE(log.contains("pwd.len = 8"));
  EXPECT_FALSE(log.contains("s3cret-pw"));
  EXPECT_FALSE(log.contains("proxy-pw"));
}

// The engine type is not the auth type shifted by a fixed amount: 2 stays 2, 7 becomes 5, 23
// becomes 19. Some rows fill a field that must not reach the engine, such as the domain for type
// 10 or the user name for type 22. Type 40 ends as engine type 0 with the common part but without
// the user name.
TEST_F(KroAuthorizeTest, EachAuthTypeGetsItsEngineType) {
  struct Case {
    int authType;
    uint32_t engineType;
    std::function<void(LoginKroInfo&)> fill;
    std::function<bool(const tagLOGIN_S_AUTHORIZE_PARAM&)> check;
  };
  const std::vector<Case> cases = {
      {2, 2,
       [](LoginKroInfo& i) {
         i.username = "u";
         // One input feeds two record fields; the check expects it in both user_ticket and
         // refresh_token.
         i.thirdPartyAuthToken = "tick";
         i.isLargeTicket = 1;
       },
       [](const auto& p) {
         return !std::strcmp(p.user_ticket, "tick") && !std::strcmp(p.refresh_token, "tick") && p.is_large_ticket == 1;
       }},
      {7, 5,
       [](LoginKroInfo& i) {
         i.accessTokenInfo.m_accessToken = "at";
         i.accessTokenInfo.m_domain = "dom";
         i.accessTokenInfo.m_clientType = 4;
       },
       [](const auto& p) { return !std::strcmp(p.access_token, "at") && !std::strcmp(p.domain, "dom") && p.client_type == 4; }},
      {8, 7, [](LoginKroInfo& i) { i.registerToken = "rt"; }, [](const auto& p) { return !std::strcmp(p.refresh_token, "rt"); }},
      {9, 8,
       [](LoginKroInfo& i) {
         i.authCode = AuthCodeAuthorizeInfo("code", "dev");
         i.appIdInfo.m_clienType = 52;
       },
       [](const auto& p) { return !std::strcmp(p.auth_code, "code") && p.m_clienType == 52; }},
      {10, 9, [](LoginKroInfo& i) { i.accessTokenInfo.m_domain = "dom"; }, [](const auto& p) { return p.domain[0] == '\0'; }},
      {11, 10,
       [](LoginKroInfo& i) {
         // With an empty code, the second argument still matters: "dev-9" is expected in
         // refresh_account.
         i.authCode = AuthCodeAuthorizeInfo("", "dev-9");
         i.registerToken = "rt";
       },
       [](const auto& p) { return !std::strcmp(p.refresh_account, "dev-9") && !std::strcmp(p.refresh_token, "rt"); }},
      {13, 11,
       [](LoginKroInfo& i) {
         // The type 16 row fills m_credential as well; credential_type tells the two apart,
         // AuthCode here and RefreshToken there.
         i.zamvelAccountInfo.m_credential = "cred";
         i.zamvelAccountInfo.m_clientType = 3;
         i.zamvelAccountInfo.m_userID = "uid";
       },
       [](const auto& p) {
         return !std::strcmp(p.account_type, "zamvelaccount") && !std::strcmp(p.credential_type, "AuthCode") &&
                !std::strcmp(p.credential, "cred") && p.zamvel_client_type == 3 && !std::strcmp(p.zamvel_text10, "uid");
       }},
      {14, 12,
       [](LoginKroInfo& i) {
         i.zamvelBindingInfo.m_bindToken = "ui-bind";
         i.zamvelBindingInfo.m_name = "extra";
       },
       [](const auto& p) { return !std::strcmp(p.bind_token, "ui-bind") && !std::strcmp(p.bind_extra, "extra"); }},
      {16, 14, [](LoginKroInfo& i) { i.zamvelAccountInfo.m_credential = "c"; },
       [](const auto& p) { return !std::strcmp(p.credential_type, "RefreshToken"); }},
      {17, 15, [](LoginKroInfo& i) { i.registerToken = "rt"; }, [](const auto& p) { return !std::strcmp(p.refresh_token, "rt"); }},
      {18, 16,
       [](LoginKroInfo& i) {
         // The numbering shifts by one, since the token takes the first slot: param4 arrives in
         // wechat_text5.
         i.weChatMessage.token = "w1";
         i.weChatMessage.param4 = "w5";
       },
       [](const auto& p) { return !std::strcmp(p.wechat_text1, "w1") && !std::strcmp(p.wechat_text5, "w5"); }},
      {20, 18,
       [](LoginKroInfo& i) {
         i.bindSsoInfo.code = "c";
         i.bindSsoInfo.isAgreedSignPrivacy = true;
       },
       [](const auto& p) { return !std::strcmp(p.sso_text1, "c") && p.sso_is_agreed_sign_privacy == 1; }},
      {21, 20, [](LoginKroInfo& i) { i.skipNonceInfo.m_skipNonce = "sn"; }, [](const auto& p) { return !std::strcmp(p.skip_nonce, "sn"); }},
      {22, 22, [](LoginKroInfo& i) { i.username = "u"; }, [](const auto& p) { return p.username[0] == '\0'; }},
      {23, 19, [](LoginKroInfo& i) { i.m_ThirdUserInfoKey = "k"; }, [](const auto& p) { return !std::strcmp(p.third_user_info_key, "k"); }},
      {40, 0, [](LoginKroInfo& i) { i.username = "u"; }, [](const auto& p) { return p.username[0] == '\0' && !std::strcmp(p.corpId, "corp-7"); }},
  };
  for (const auto& c : cases) {
    // A new request per row keeps the fields filled for one type out of the next.
    LoginKroInfo info = baseRequest(c.authType);
    c.fill(info);
    const auto p = send(info);
    EXPECT_EQ(p.auth_type, c.engineType) << "auth type " << c.authType;
    EXPECT_TRUE(c.check(p)) << "auth type " << c.authType;
  }
}

TEST_F(KroAuthorizeTest, AppIdIsNewLoginUnlessSignatureAndTokenAreStored) {
  LoginKroInfo info = baseRequest(LOGINLOGIC_E_AUTH_TYPE_APPID);
  info.appIdInfo.m_signature = "sig-a";
  info.appIdInfo.m_appId = "app";
  info.appIdInfo.m_nonce = "nonce";
  info.appIdInfo.m_expireTime = 1234567890123LL;

  auto p = send(info);
  EXPECT_EQ(p.auth_type, 3u);
  EXPECT_STREQ(p.m_signature, "sig-a");
  EXPECT_EQ(p.m_expireTime, 1234567890123LL);
  EXPECT_STREQ(p.appid_auth_header, "HMAC-SHA256 signature=sig-a,access=YXBw");

  // Turns a new login from engine type 3 into 21. The item stays set for the rest of the test, yet
  // the last request gets 6, so a matching stored token takes precedence over it.
  QorSetGlobalInt32Cfg(89, 1);
  EXPECT_EQ(send(info).auth_type, 21u);

  LoginResultInfo stored;
  stored.appSignature = "sig-b";
  stored.refreshToken = "long-token";
  kro.setLoginResultInfo(&stored);
  EXPECT_EQ(send(info).auth_type, 21u) << "another signature is a new login";

  stored.appSignature = "sig-a";
  kro.setLoginResultInfo(&stored);
  p = send(info);
  EXPECT_EQ(p.auth_type, 6u);
  EXPECT_STREQ(p.refresh_token, "long-token");
  // The stored token replaces the signature in the record; the two are not sent together.
  EXPECT_EQ(p.m_signature[0], '\0');
}

TEST_F(KroAuthorizeTest, AuthCodeOfTheStoredResultLogsInWithItsAccount) {
  LoginResultInfo stored;
  stored.extSecret = "code-1";
  stored.ucLoginAccount = "acct";
  stored.ucLoginSecret = protect("acct-pw");
  kro.setLoginResultInfo(&stored);

  LoginKroInfo info = baseRequest(LOGINLOGIC_E_AUTH_TYPE_AUTH_CODE);
  // "code-2" differs from the stored extSecret "code-1", so it goes out as an auth code (4). The
  // matching code further down turns the request into an account login (0) with the stored account
  // and deciphered secret.
  info.authCode = AuthCodeAuthorizeInfo("code-2", "dev");
  auto p = send(info);
  EXPECT_EQ(p.auth_type, 4u);
  EXPECT_STREQ(p.auth_code, "code-2");
  EXPECT_EQ(p.username[0], '\0');

  info.authCode = AuthCodeAuthorizeInfo("code-1", "dev");
  p = send(info);
  EXPECT_EQ(p.auth_type, 0u);
  EXPECT_STREQ(p.username, "acct");
  EXPECT_STREQ(p.password, "acct-pw");
}

TEST_F(KroAuthorizeTest, BindingWithoutTokenUsesTheStoredOne) {
  LoginResultInfo stored;
  stored.bindToken = "sdk-bind";
  kro.setLoginResultInfo(&stored);
  LoginKroInfo info = baseRequest(LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_ACCOUNT_BINDING);
  // m_bindToken stays empty here, which is what brings in the stored token. The table test has a
  // row where the request's own token is sent.
  info.zamvelBindingInfo.m_name = "extra";
  EXPECT_STREQ(send(info).bind_token, "sdk-bind");
}

TEST_F(KroAuthorizeTest, AccessTypeFallsBackToSignalProxy) {
  LoginKroInfo info = baseRequest(0);
  EXPECT_EQ(send(info).access_type, 0u);
  LoginResultInfo stored;
  stored.corpConfigInfo.enableSignalProxy = true;
  kro.setLoginResultInfo(&stored);
  EXPECT_EQ(send(info).access_type, 1u);
  // The signal proxy is still enabled in the stored result, so getting 3 shows that an explicit
  // access type wins over the fallback value 1.
  info.networkMode.accessType = 3;
  EXPECT_EQ(send(info).access_type, 3u);
}

TEST_F(KroAuthorizeTest, OverlongTextsAreLeftEmptyAndTheRequestStillGoes) {
  commonlib_testing::LogCapture log;
  LoginKroInfo info = baseRequest(0);
  info.username = "u";
  info.confMode = "abc";
  // The 128 letters need 129 bytes with the terminator. A copy that does not fit leaves its field
  // empty instead of cut short, and send still expects doStartAuth to return 0.
  info.proxy = ProxyInfo("proxy.test", 80, std::string(128, 'a'), SecureString());
  const auto p = send(info);
  EXPECT_EQ(p.confMode[0], '\0');
  EXPECT_STREQ(p.username, "u");
  EXPECT_EQ(qor_login_testing::CurrentSettings().proxy->account[0], '\0');
  EXPECT_TRUE(log.contains("secure func return err: 2"));
}

TEST_F(KroAuthorizeTest, EngineRefusalIsReturnedAndProxyRefusalOnlyLogged) {
  commonlib_testing::LogCapture log;
  qor_login_testing::ForceResult("qor_login_set_proxy", 9, 1);
  qor_login_testing::ForceResult(kAuthorize, 412100020, 1);
  kro.setLoginKroInfo(baseRequest(0));
  // Called directly because send expects a result of 0. The proxy's 9 is set aside, while the
  // engine's own code is returned unchanged.
  EXPECT_EQ(kro.doStartAuth("h", 1, 3), 412100020);
  EXPECT_TRUE(log.contains("qor_login_set_proxy ret = 9"));
  EXPECT_EQ(qor_login_testing::CallCount(kAuthorize), 1u);
}

}  // namespace
}  // namespace loginlogic

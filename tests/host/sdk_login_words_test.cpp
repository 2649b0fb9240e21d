// The log mask of the host's logins: each login request registers its values
// (server, TLS file, local address, proxy, credentials) with the log, the words
// of the latest requests stay masked, and older ones leave, so the table does
// not grow with every login however many different values the host hands in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LoginSDKInterface.h"
#include "loginlogic_log.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "record_fields.h"

using namespace loginlogic;

namespace {

using record_fields::put;

// The worker may write lines of its own meanwhile: only this line is looked at.
bool Masked(const std::string& word) {
  commonlib_testing::LogCapture capture;
  LOGIC_LOG_INFO << "probed value [" << word << "]";
  for (const std::string& line : capture.lines()) {
    if (line.find("probed value [") != std::string::npos) return line.find("probed value [***]") != std::string::npos;
  }
  return false;
}

class SdkLoginWordsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    g_stServerInfo = ZELSDK::tagServerInfo{};
    put(g_stServerInfo.serverAddr, "gw-words.example.test");
    g_stServerInfo.serverPort = 443;
    g_stProxyInfo = ZELSDK::tagProxyInfo{};
    g_stTlsVerify = DefaultTlsVerify();
    g_strLocalIp = "10.9.8.7";
  }
  void TearDown() override {
    MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
    g_stProxyInfo = ZELSDK::tagProxyInfo{};
    g_strLocalIp.clear();
    ManagerFixture::TearDown();
  }
  ILogin& login() { return *LoginModule::GetLoginService()->GetLogin(); }

  // One account login with values of its own, through a proxy of its own.
  void loginAs(int n) {
    const std::string id = std::to_string(n);
    put(g_stProxyInfo.server, "proxy-" + id + ".words.test");
    put(g_stProxyInfo.account, "proxy-user-" + id);
    g_stProxyInfo.port = 3128;
    ZELSDK::tagAccountAuthInfo account{};
    put(account.account, "user-" + id + "@words.test");
    put(account.password, "password-" + id);
    login().LoginByAccount(&account, 0, false);
  }
};

TEST_F(SdkLoginWordsTest, ManyLoginsWithDifferentValuesKeepTheTableBounded) {
  const size_t before = commonlib_testing::SensitiveWordCount();
  size_t most = 0;
  for (int n = 0; n < 300; ++n) {
    loginAs(n);
    most = std::max(most, commonlib_testing::SensitiveWordCount());
  }
  // Per request three words of its own (account, proxy server and account)
  // and the common ones it shares with every other request.
  EXPECT_LE(most, before + 16 * 3 + 3);

  for (const std::string& word : {std::string("user-299@words.test"), std::string("proxy-299.words.test"),
                                  std::string("proxy-user-299"), std::string("gw-words.example.test"),
                                  std::string("10.9.8.7"), std::string("user-290@words.test")}) {
    EXPECT_TRUE(Masked(word)) << word << " belongs to one of the latest requests";
  }
  for (const std::string& word : {std::string("user-0@words.test"), std::string("proxy-0.words.test"),
                                  std::string("proxy-user-100")}) {
    EXPECT_FALSE(Masked(word)) << word << " was replaced long ago";
  }
}

TEST_F(SdkLoginWordsTest, KeysWithoutARecordJoinTheRequestsWords) {
  const size_t before = commonlib_testing::SensitiveWordCount();
  login().LoginByThirdUserInfo("third-key-words-1", 0, false);
  login().LoginBySkipNonce("skip-nonce-words-1", 10, false);
  EXPECT_TRUE(Masked("third-key-words-1"));
  EXPECT_TRUE(Masked("skip-nonce-words-1"));
  for (int n = 0; n < 40; ++n) loginAs(n);
  EXPECT_FALSE(Masked("third-key-words-1"));
  EXPECT_FALSE(Masked("skip-nonce-words-1"));
  EXPECT_LE(commonlib_testing::SensitiveWordCount(), before + 16 * 3 + 3);
}

}  // namespace

// The SDK interface's entries into the conference module: foreground and
// background notices (the foreground re-login is skipped during a
// conference), the proxy notices of the network service, the DSCP and modem
// slots that pass their arguments through, and the key-log name.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "LoginSDKInterface.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "zel_conf/testing.h"
#include "zel_utils/testing.h"
#include "record_fields.h"

namespace {

using namespace loginlogic;
using Fields = std::map<std::string, std::string>;

using record_fields::put;

// Gives the SDK tests an empty module journal and a zeroed global proxy record, both before and
// after each test. The tests then drive the login and network interfaces and read back from the
// journal what the conference module was asked.
class ConfSettingsSdkTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    g_stProxyInfo = ZELSDK::tagProxyInfo{};
    // Runs after the base set-up, so calls made while the manager starts are dropped from the
    // journal. Tests that look at the first entry or at exact counts depend on this.
    zel_conf_testing::Reset();
  }
  void TearDown() override {
    g_stProxyInfo = ZELSDK::tagProxyInfo{};
    ManagerFixture::TearDown();
    // Comes after the base tear-down, so neither forced results nor calls made during the
    // tear-down reach the next test.
    zel_conf_testing::Reset();
  }
  static ILogin& login() { return *LoginModule::GetLoginService()->GetLogin(); }
  static ILoginNetworkService& net() { return *LoginModule::GetNetService(); }
  // Lists the recorded function names in call order, without their arguments, so that a test can
  // check the order by index.
  static std::vector<std::string> functions() {
    std::vector<std::string> names;
    for (const auto& call : zel_conf_testing::Calls()) {
      names.push_back(call.function);
    }
    return names;
  }
};

// Runs the same entry without and with a conference. In both rounds the module first gets the
// notice and is then asked for its conference state; only the rest differs.
TEST_F(ConfSettingsSdkTest, TheForegroundReLoginIsSkippedWhileTheModuleHasAConference) {
  for (const int inConf : {0, 1}) {
    SCOPED_TRACE(inConf);
    zel_conf_testing::Reset();
    zel_conf_testing::SetIsInConf(inConf);
    // The forced 5 is neither of the conference branch's possible mix-ups with 0: if the entry
    // returned the module's answer, the result check would show it.
    zel_conf_testing::ForceResult("SwitchToForeground", 5, 1);
    commonlib_testing::LogCapture log;
    const int32_t result = login().SwitchToForeground();
    // The empty synchronous command acts as a barrier: work the entry queued on the main thread
    // has run before the journal is read.
    ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));

    const std::vector<std::string> seen = functions();
    // Has to be an assertion that stops the test, because the next lines index the first two
    // entries.
    ASSERT_LE(2u, seen.size());
    EXPECT_EQ("SwitchToForeground", seen[0]);
    EXPECT_EQ("zel_conf_is_inconf", seen[1]);
    EXPECT_EQ(inConf == 1, log.contains("is in conf, return"));
    if (inConf == 1) {
      // Neither the module's answer nor a re-login: the entry answers 0.
      EXPECT_EQ(0, result);
      // Exactly the notice and the question are allowed here; a re-login that touched the module
      // would add a third entry.
      EXPECT_EQ(2u, seen.size());
    } else {
      // The expected value comes from calling the facade a second time, so the journal is copied
      // into seen before this line.
      EXPECT_EQ(LoginLogic::getInst().enterForeground(false), result);
    }
    // Drains what the comparison call may have queued, so that it cannot land in the next round's
    // journal after the reset.
    ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
  }
}

// The forced 5 makes a passed-on module answer visible. The entry's result is compared with a
// second, direct call to the facade, made after the journal was copied.
TEST_F(ConfSettingsSdkTest, TheBackgroundNoticeComesBeforeTheFacadesBackground) {
  zel_conf_testing::ForceResult("SwitchToBackground", 5, 1);
  const int32_t result = login().EnterBackground();
  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
  const std::vector<std::string> seen = functions();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ("SwitchToBackground", seen[0]);
  EXPECT_EQ(LoginLogic::getInst().enterBackground(), result);
}

// Each module function is forced to 77, so a 0 from a slot shows that the module's result is not
// handed on. The arguments are picked to expose a wrong conversion on the way.
TEST_F(ConfSettingsSdkTest, TheDscpAndModemSlotsPassTheirArgumentsThroughAndAnswerZero) {
  for (const char* function : {"zel_conf_get_pri_dscp", "zel_conf_get_modem_threshold",
                               "zel_conf_modem_threshold_event", "zel_conf_notify_get_modem_buf",
                               "zel_conf_response_modem_buf"}) {
    zel_conf_testing::ForceResult(function, 77);
  }
  uint32_t dscp = 0;
  uint32_t low = 0;
  // The zero byte in the middle would cut a text copy to two bytes. The brace list adds no
  // terminator, so sizeof is 4.
  const char buffer[] = {'m', 'o', '\0', 'd'};
  EXPECT_EQ(0, net().GetPriDscp(&dscp));
  // One pointer set and one null shows in the journal whether the two thresholds keep their
  // places.
  EXPECT_EQ(0, net().GetModemThreshold(&low, nullptr));
  // 4000000000 is above the signed 32-bit maximum and would appear as -294967296 if it passed
  // through an int32_t; -4 checks that the event keeps its sign.
  EXPECT_EQ(0, net().ModemThresholdEvent(-4, 4000000000u, 12));
  EXPECT_EQ(0, net().NotifyGetModemBuf());
  EXPECT_EQ(0, net().ResponseModemBuf(buffer, sizeof(buffer), -9));

  const auto calls = zel_conf_testing::Calls();
  ASSERT_EQ(5u, calls.size());
  EXPECT_EQ("zel_conf_get_pri_dscp", calls[0].function);
  EXPECT_EQ((Fields{{"dscp", "set"}}), calls[0].fields);
  EXPECT_EQ((Fields{{"lowThreshold", "set"}, {"highThreshold", "null"}}), calls[1].fields);
  EXPECT_EQ((Fields{{"event", "-4"}, {"value", "4000000000"}, {"threshold", "12"}}), calls[2].fields);
  EXPECT_EQ("zel_conf_notify_get_modem_buf", calls[3].function);
  EXPECT_EQ((Fields{{"buffer", "set"}, {"length", "4"}, {"result", "-9"}}), calls[4].fields);
  // Both strings are built from explicit ranges, so the byte after the embedded zero is compared
  // too.
  EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(calls[4].record.begin(), calls[4].record.end()));
}

// The intranet suffix comes from the common configuration file. With ".corp.example",
// proxy.corp.example is reported as 1 and proxy.other.example as 0, while an empty server name
// gives no intranet notice.
TEST_F(ConfSettingsSdkTest, ACachedProxyTellsTheModuleWhetherItIsSetAndWhetherItIsAnIntranetOne) {
  const std::string path = tempDir() + "/common.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before its path is set.
  std::ofstream(path) << R"({"zel_intranet":".corp.example"})";
  commonutil::testing::SetCommonConfigPath(path);
  struct Case {
    const char* what;
    const char* server;
    const char* hasProxy;
    const char* intranet;  // nullptr: no intranet notice
  };
  const std::vector<Case> cases = {
      {"intranet proxy", "proxy.corp.example", "1", "1"},
      {"other proxy", "proxy.other.example", "1", "0"},
      {"no proxy", "", "0", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the last case would still find the intranet notice of the case before it and
    // fail.
    zel_conf_testing::ClearJournal();
    ZELSDK::tagProxyInfo proxy{};
    put(proxy.server, c.server);
    put(proxy.password, "proxy-secret-1");
    // Password and port are filled in for the empty server as well, so the server name alone
    // decides whether a proxy counts as set.
    proxy.port = 3128;
    ASSERT_EQ(0, net().CacheProxyInfo(&proxy));
    ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
    EXPECT_EQ(1u, zel_conf_testing::CallCount("zel_conf_set_proxy_dot_data"));
    const auto hasProxy = zel_conf_testing::LastCall("zel_conf_set_has_proxy");
    ASSERT_TRUE(hasProxy.has_value());
    EXPECT_EQ(c.hasProxy, hasProxy->fields.at("value"));
    const auto intranet = zel_conf_testing::LastCall("setHasZamvelProxy");
    // Compares presence on both sides, so a missing notice and an unexpected one both fail, and
    // the null expectation is not used below.
    ASSERT_EQ(c.intranet != nullptr, intranet.has_value());
    if (intranet) {
      EXPECT_EQ(c.intranet, intranet->fields.at("value"));
    }
  }
  commonutil::testing::SetCommonConfigPath("");
}

// No zip name is scripted, so the upload takes its path for a null name; the log line proves that
// the module's answer was looked at.
TEST_F(ConfSettingsSdkTest, TheKeyLogUploadAsksTheModuleForItsZipName) {
  commonlib_testing::LogCapture log;
  LoginModule::UploadKeyLog();
  EXPECT_EQ(1u, zel_conf_testing::CallCount("GetKeyLogZipName"));
  EXPECT_TRUE(log.contains("key log zipName is null"));
}

// Follows a logout in two steps: the request leaves a serial number waiting, and the report to the
// module comes only when the success for that number arrives.
TEST_F(ConfSettingsSdkTest, TheSdksLogoutReportsState5OnceItSucceeded) {
  // A logged-in gateway waits for the engine's answer, which this test gives.
  LoginKRO::getInst().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED);
  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, login().Logout());
  uint32_t sn = 0;
  // The manager is read on its main worker. The call has to wait for the lambda, since sn is used
  // right after it.
  manager_testing::RunOnMainWorker([&sn, this] { sn = manager().getWaitedLogoutSn(); });
  ASSERT_NE(0u, sn);
  // Logout already returned 0 here, yet nothing is reported: the return value only says that the
  // request was taken.
  EXPECT_EQ(0u, zel_conf_testing::CallCount("NotifyAnonymousLoginStatus"));

  manager_testing::RunOnMainWorker([sn, this] { manager().onAccessLogoutSuccess(sn); });
  const auto reported = zel_conf_testing::Calls("NotifyAnonymousLoginStatus");
  ASSERT_EQ(1u, reported.size());
  EXPECT_EQ("5", reported[0].fields.at("state"));
  EXPECT_TRUE(log.contains("[UI] UiLogoutCallback success"));
}

}  // namespace

// The server-mode switch and the JWT expiry: which codes count, the automatic
// re-login with the saved request while it is valid (its secrets handed to the
// login in clear, protected once), the report to the host otherwise, and the
// notices held back during a conference. Also the engine's sink-mode notice.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "host_journal.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"
#include "zel_conf/testing.h"

namespace {

using namespace loginlogic;
using Entries = std::vector<std::string>;

// In the deploy-mode call to telemetry the sink code becomes mode 1 and the cloud code mode 0. The
// number just below, 412100047, is the JWT expiry and no mode.
constexpr uint32_t kToSink = 412100048;
constexpr uint32_t kToCloud = 412100049;
// Both constants name the same instant, once in milliseconds for the manual clock and once in
// seconds for m_expireTime. They have to be changed together.
constexpr uint64_t kNowMs = 1700000000000;
constexpr int64_t kNowSec = 1700000000;
constexpr char kPassword[] = "user-password-3141592653";
constexpr char kProxyPassword[] = "proxy-password-2718281828";

// Takes off exactly one layer of protection. A secret protected twice would come out as another
// protected text and not as the password, so an equal result proves a single pass. On failure the
// marker text is returned, which makes the comparison fail with a readable reason.
std::string reveal(const SecureString& protectedText) {
  std::array<char, 256> plain{};
  if (EncryptUtils::getInst()->Base64DecodeThenDecrypt(std::string_view(protectedText.data(), protectedText.size()),
                                                       plain.data(), static_cast<int>(plain.size())) != 0) {
    return "(does not decipher)";
  }
  return std::string(plain.data());
}

class ModeSwitchTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(kNowMs);
    zel_conf_testing::Reset();
    manager().getCallbackManager().setLoginNotifyCallback(&notify_);
  }
  // The callback is removed first because notify_ goes away with this fixture while the manager
  // lives on. The saved request is overwritten for the same reason: a later test would otherwise
  // find it in the manager.
  void TearDown() override {
    manager().getCallbackManager().setLoginNotifyCallback(nullptr);
    manager().saveLoginRequest(AuthorizeInfoEnhance(), ProxyInfo());
    mirt_testing::UseRealClock();
    zel_conf_testing::Reset();
    ManagerFixture::TearDown();
  }
  // PushSyncCmd returns after its command has run, so the first round waits for what was queued
  // before it. The second covers commands which that work itself put into the queue.
  static void drain() {
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
    }
  }
  // A login accepted while a server mode is configured leaves the saved request.
  void saveRequestExpiringAt(int64_t expireTime) {
    // The configured mode stays 0 in the tests that use this helper. Those that expect a report to
    // the host set the current mode to 1, so that the two modes differ.
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, 0);
    AuthorizeInfo request;
    request.authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
    request.username = "alice";
    // Both passwords go in as clear text, the way a host passes them; protecting them is the
    // login's work.
    request.password = SecureString(kPassword);
    request.loginAddress = "gateway.example";
    request.localIp = "10.0.0.9";
    request.appIdAuthInfo.m_appId = "app-1";
    request.appIdAuthInfo.m_expireTime = expireTime;
    ProxyInfo proxy("proxy.example", 3128, "proxy-user", SecureString(kProxyPassword));
    ASSERT_EQ(0, LoginLogic::getInst().login(request, proxy, nullptr));
    drain();
    // The record is changed afterwards: the re-login has to bring the saved request back.
    manager().setLoginManagerInfo(LoginManagerInfo());
    // Cleared only after the worker has finished the login. Its own calls, among them a
    // CleanLoginResult, would otherwise be counted with those of the switch.
    zel_conf_testing::ClearJournal();
    qor_track::testing::ClearJournal();
  }
  static std::vector<Json::Value> deployModeCalls() {
    std::vector<Json::Value> args;
    for (const auto& call : qor_track::testing::CallsOf("track_switch_deploy_mode")) {
      args.push_back(call.args);
    }
    return args;
  }
  // The whole objects are compared, so an additional argument in the recorded telemetry call fails
  // a test just as a wrong mode or reason does.
  static Json::Value deployMode(int mode, int reason) {
    Json::Value args(Json::objectValue);
    args["mode"] = mode;
    args["reason"] = reason;
    return args;
  }
  // Changes one field in the live record and leaves the others as they are, which writing a whole
  // new record would not do.
  void setInConf(int32_t inConf) {
    manager().updateLoginManagerInfo([inConf](LoginManagerInfo& live) {
      live.isInConf = inConf;
      return 0;
    });
  }

  // Must stay declared before notify_, which keeps a reference to it: members are constructed in
  // this order and destroyed in reverse.
  manager_testing::HostJournal journal_;
  manager_testing::RecordingNotify notify_{journal_};
};

TEST_F(ModeSwitchTest, OtherCodesAreIllegalAndChangeNothing) {
  commonlib_testing::LogCapture log;
  // One below the sink code, and with the re-login allowed, so the code alone must stop the call
  // before telemetry or the host hears of it.
  manager().notifySwitchModeNotify(412100047, "not a mode", true, 1);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("illegal mode"));
  EXPECT_TRUE(deployModeCalls().empty());
  EXPECT_TRUE(journal_.entries().empty());
}

TEST_F(ModeSwitchTest, AValidSavedRequestLogsInAgainWithItsSecretsProtectedOnce) {
  // One second after the clock's time is the closest expiry that still counts as valid; the next
  // test uses the same second and gets the opposite result.
  saveRequestExpiringAt(kNowSec + 1);
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CURRENT_SERVER_MODE, -1);
  manager().notifySwitchModeNotify(kToSink, "to sink", true, 2);
  drain();

  EXPECT_EQ((std::vector<Json::Value>{deployMode(1, 2)}), deployModeCalls());
  // Once before the re-login, once more by the login the worker accepts.
  EXPECT_EQ(2u, zel_conf_testing::CallCount("CleanLoginResult"));
  // The item was -1 before the notice, so the 1 comes from the switch itself. The host is not
  // told, because the module carries the switch out alone.
  EXPECT_EQ(1, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CURRENT_SERVER_MODE, -1));
  EXPECT_TRUE(journal_.entries().empty());
  const LoginManagerInfo record = manager().getLoginManagerInfo();
  EXPECT_TRUE(record.loginIntent);
  // The helper emptied the record after the first login, so this name can only have come from the
  // saved request.
  EXPECT_EQ("alice", record.authInfo.username);
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, record.authInfo.authType);
  EXPECT_EQ(kPassword, reveal(record.authInfo.password));
  EXPECT_EQ(kProxyPassword, reveal(record.proxyInfo.m_strProxyAccountPswd));
}

TEST_F(ModeSwitchTest, AnExpiredSavedRequestIsReportedToTheHostInstead) {
  // An expiry equal to the present second already counts as expired: the request has to run out
  // later than now.
  saveRequestExpiringAt(kNowSec);
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CURRENT_SERVER_MODE, 1);
  manager().notifySwitchModeNotify(kToCloud, "to cloud", true, 4);
  drain();
  EXPECT_EQ((std::vector<Json::Value>{deployMode(0, 4)}), deployModeCalls());
  EXPECT_EQ((Entries{"notify OnLoginErrorNotify(412100049, \"to cloud\")"}), journal_.entries());
  // With an expired request the module only reports. It clears no conference result, sets no login
  // intent and leaves the current mode at 1, so the switch is up to the host.
  EXPECT_EQ(0u, zel_conf_testing::CallCount("CleanLoginResult"));
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
  EXPECT_EQ(1, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CURRENT_SERVER_MODE, -1));
}

// Without the automatic re-login the host hears of the switch, unless the
// modes already agree or a conference holds it back.
TEST_F(ModeSwitchTest, WithoutReloginTheSwitchIsReportedOrHeld) {
  struct Case {
    const char* name;
    int32_t configured;  // item 89; -2: not written
    int32_t current;     // item 88; -2: not written
    int32_t inConf;
    bool reported;
    int32_t heldMode;  // item 91 afterwards (-7: untouched)
  };
  const Case cases[] = {
      {"both unset", -2, -2, 0, false, -7},
      {"the same mode", 1, 1, 0, false, -7},
      {"another mode", 1, 0, 0, true, -7},
      {"another mode in a conference", 1, 0, 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The items keep their values from case to case, so "not written" would mean nothing without
    // this reset. It has to come before the writes below.
    qor_cfg::testing::Reset();
    qor_track::testing::ClearJournal();
    journal_.clear();
    if (c.configured != -2) QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, c.configured);
    if (c.current != -2) QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CURRENT_SERVER_MODE, c.current);
    // -7 marks the item as untouched and -9 is the read default further down, so a held mode, an
    // untouched item and a missing one can be told apart.
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_HELD_SERVER_MODE, -7);
    setInConf(c.inConf);
    commonlib_testing::LogCapture log;
    manager().notifySwitchModeNotify(kToSink, "to sink", false, 0);
    commonlib_testing::FlushLog();
    // Telemetry hears of the switch in all four cases, also when the host is not told.
    EXPECT_EQ((std::vector<Json::Value>{deployMode(1, 0)}), deployModeCalls());
    // Holds for both quiet cases outside a conference: -2 equals -2 when neither item is written,
    // and 1 equals 1. The conference case has differing modes, so it must be silent for another
    // reason than this one.
    EXPECT_EQ(c.configured == c.current, log.contains("mode is same, no need to switch mode"));
    EXPECT_EQ(c.reported ? Entries{"notify OnLoginErrorNotify(412100048, \"to sink\")"} : Entries{},
              journal_.entries());
    EXPECT_EQ(c.heldMode, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_HELD_SERVER_MODE, -9));
  }
}

// The engine's notice goes to the worker and never re-logs in by itself.
TEST_F(ModeSwitchTest, TheEnginesSinkNoticeIsReportedWithItsOwnText) {
  // Valid for another hour, so the missing login intent at the end is not due to an expired
  // request.
  saveRequestExpiringAt(kNowSec + 3600);
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CURRENT_SERVER_MODE, 1);
  // No text is passed in, so the words the host receives are supplied by the module. The report
  // arrives only after the drain because the notice is queued for the worker.
  LoginKRO::qorLoginSwitchToSinkModeNotify(kToSink, 0, nullptr);
  drain();
  EXPECT_EQ((Entries{"notify OnLoginErrorNotify(412100048, \"switch to sink mode\")"}), journal_.entries());
  EXPECT_EQ((std::vector<Json::Value>{deployMode(1, 0)}), deployModeCalls());
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
}

TEST_F(ModeSwitchTest, AJwtExpiryWaitsForTheEndOfAConferenceUnlessForced) {
  struct Case {
    const char* name;
    int32_t inConf;
    bool force;
    bool reported;
  };
  const Case cases[] = {
      {"outside a conference", 0, false, true},
      {"in a conference", 1, false, false},
      {"in a conference, forced", 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qor_track::testing::ClearJournal();
    journal_.clear();
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_JWT_EXPIRY_NOTICE, 0);
    setInConf(c.inConf);
    // Called on the manager directly, so the outcome can be read without waiting for the worker.
    // The result is 0 for a held notice too; only the item, 1 when held and 0 otherwise, tells the
    // two apart.
    EXPECT_EQ(0, manager().notifyJwtTokenOutOfDate(412100047, "jwtToken is out of date", c.force));
    EXPECT_EQ(c.reported ? Entries{"notify OnLoginErrorNotify(412100047, \"jwtToken is out of date\")"} : Entries{},
              journal_.entries());
    // A held notice is kept from telemetry as well, unlike a held mode switch, which is still
    // recorded there.
    EXPECT_EQ(c.reported ? std::vector<Json::Value>{deployMode(1, 3)} : std::vector<Json::Value>{},
              deployModeCalls());
    EXPECT_EQ(c.reported ? 0 : 1, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_JWT_EXPIRY_NOTICE, -1));
  }
}

TEST_F(ModeSwitchTest, TheFacadesJwtNoticeRunsOnTheWorkerWithoutText) {
  EXPECT_EQ(0, LoginLogic::getInst().NotifyJwtTokenOutOfDate());
  drain();
  // The host never sees a null text.
  EXPECT_EQ((Entries{"notify OnLoginErrorNotify(412100047, \"\")"}), journal_.entries());
}

}  // namespace

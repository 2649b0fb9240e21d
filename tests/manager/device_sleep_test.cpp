// Sleep and wake of the device on the manual clock: which wakes renew the
// login (long sleep, a conference link down), the 30000 ms delay before the
// device counts as awake, a sleep that cancels it, and a second wake ignored.
#include <gtest/gtest.h>

#include <string>

#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_confctrl/testing.h"
#include "qor_os_adapter/testing.h"
#include "zel_conf/testing.h"
#include "zelsdk_login.h"

namespace {

using namespace loginlogic;

constexpr char kDelayTimer[] = "loginlogic::LoginManager::setDeviceSleepState";
constexpr LOGINLOGIC_E_DEVICE_SLEEP_STATE kAwake = LOGINLOGIC_E_DEVICE_SLEEP_STATE_AWAKE;
constexpr LOGINLOGIC_E_DEVICE_SLEEP_STATE kAsleep = LOGINLOGIC_E_DEVICE_SLEEP_STATE_ASLEEP;

class DeviceSleepTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(9000000);
    qor_confctrl_testing::Reset();
    zel_conf_testing::Reset();
    LoginManagerInfo record;
    record.authInfo.localIp = "10.0.0.9";
    manager().setLoginManagerInfo(record);
  }
  void TearDown() override {
    // Back to awake with no timer for the next test.
    report(kAsleep);
    report(kAwake);
    advance(30000);
    mirt_testing::ClearTimerFailures();
    mirt_testing::UseRealClock();
    zel_conf_testing::Reset();
    ManagerFixture::TearDown();
  }
  static void drain() { ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; })); }
  static void report(LOGINLOGIC_E_DEVICE_SLEEP_STATE state) {
    LoginLogic::getInst().SetDeviceSleepState(state);
    drain();
  }
  // The delay timer's callback only posts: the worker has run it once drained.
  static void advance(uint64_t ms) {
    mirt_testing::AdvanceClock(ms);
    drain();
  }
  int foregroundRenewals() { return manager().getLoginManagerInfo().enterForegroundCount; }
  static size_t delayTimers() { return mirt_testing::ActiveTimers(kDelayTimer).size(); }
};

// The wake rule on the host's thread: a renewal unless both links are up and
// the sleep was short (or none was reported).
TEST_F(DeviceSleepTest, AWakeRenewsAfterALongSleepOrWithALinkDown) {
  struct Case {
    const char* name;
    bool slept;
    uint64_t sleptMs;
    int confCtrlLink;
    int mngLink;
    int renewals;
  };
  const Case cases[] = {
      {"60 s with both links up", true, 60000, 5, 5, 0},
      {"120 s exactly", true, 120000, 6, 5, 0},
      {"150 s with both links up", true, 150000, 5, 5, 1},
      {"no sleep, control link in state 2", false, 0, 2, 5, 1},
      {"no sleep, management link in state 2", false, 0, 5, 2, 1},
      {"no sleep, both up", false, 0, 5, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qor_confctrl_testing::SetLinkStatus(0, c.confCtrlLink);
    qor_confctrl_testing::SetLinkStatus(1, c.mngLink);
    zel_conf_testing::ClearJournal();
    const int before = foregroundRenewals();
    if (c.slept) {
      report(kAsleep);
      advance(c.sleptMs);
    }
    report(kAwake);
    EXPECT_EQ(before + c.renewals, foregroundRenewals());
    // A wake renews as the host's own return to the foreground does.
    EXPECT_EQ(static_cast<size_t>(c.renewals), zel_conf_testing::CallCount("CleanLoginResult"));
    advance(30000);
  }
}

TEST_F(DeviceSleepTest, TheDeviceCountsAsAwakeOnlyThirtySecondsAfterTheWake) {
  report(kAsleep);
  EXPECT_EQ(kAsleep, manager().getDeviceSleepState());
  EXPECT_EQ(0u, delayTimers());

  report(kAwake);
  EXPECT_EQ(kAsleep, manager().getDeviceSleepState());
  EXPECT_EQ(1u, delayTimers());
  advance(29999);
  EXPECT_EQ(kAsleep, manager().getDeviceSleepState());
  advance(1);
  EXPECT_EQ(kAwake, manager().getDeviceSleepState());
  EXPECT_EQ(0u, delayTimers());
}

TEST_F(DeviceSleepTest, ASleepWithinTheDelayCancelsTheWake) {
  report(kAsleep);
  report(kAwake);
  advance(10000);
  report(kAsleep);
  EXPECT_EQ(kAsleep, manager().getDeviceSleepState());
  EXPECT_EQ(0u, delayTimers());
  advance(60000);
  EXPECT_EQ(kAsleep, manager().getDeviceSleepState());
}

TEST_F(DeviceSleepTest, ASecondWakeWithinTheDelayIsIgnoredByTheWorker) {
  report(kAsleep);
  report(kAwake);
  advance(10000);
  commonlib_testing::LogCapture log;
  report(kAwake);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("input state:0, curr state:1"));
  ASSERT_EQ(1u, delayTimers());
  // The first wake's timer, not a new one: it fires 30000 ms after the first.
  EXPECT_EQ(20000u, mirt_testing::ActiveTimers(kDelayTimer)[0].dueInMs);
  advance(20000);
  EXPECT_EQ(kAwake, manager().getDeviceSleepState());
}

// A timer that cannot be made, or made but not started, leaves the device
// asleep, and the next wake report tries again (a kept timer that never fires
// would have every later wake ignored).
TEST_F(DeviceSleepTest, AWakeWhoseTimerFailsLeavesTheDeviceAsleepUntilTheNextWake) {
  struct Case {
    const char* name;
    void (*fail)();
    const char* logged;
  };
  const Case cases[] = {
      {"not created", [] { mirt_testing::FailTimerCreate(kDelayTimer); }, "create timer error."},
      {"not started", [] { mirt_testing::FailTimerStart(9, kDelayTimer); }, "start timer error. ret = 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report(kAsleep);
    c.fail();
    commonlib_testing::LogCapture log;
    report(kAwake);
    commonlib_testing::FlushLog();
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_EQ(0u, delayTimers());
    advance(30000);
    EXPECT_EQ(kAsleep, manager().getDeviceSleepState());
    mirt_testing::ClearTimerFailures();
    report(kAwake);
    advance(30000);
    EXPECT_EQ(kAwake, manager().getDeviceSleepState());
  }
}

// The network service's front: 1 is a sleep, any other value a wake.
TEST_F(DeviceSleepTest, TheNetworkServiceFrontReportsSleepAndWake) {
  LoginModule::GetNetService()->SetDeviceSleepState(1);
  drain();
  EXPECT_EQ(kAsleep, manager().getDeviceSleepState());
  LoginModule::GetNetService()->SetDeviceSleepState(7);
  drain();
  EXPECT_EQ(1u, delayTimers());
  advance(30000);
  EXPECT_EQ(kAwake, manager().getDeviceSleepState());
}

}  // namespace

// Host threads reporting sleep, wake, new addresses and foreground returns at
// once, beside the delay timer firing on the timer thread: the bodies run on
// the main worker one after the other, and once the reports stop the device
// and the record end where the last reports put them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_os_adapter/testing.h"
#include "zel_conf/testing.h"

namespace {

using namespace loginlogic;

constexpr int kRounds = 200;

class NetworkChangeThreadsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(3000000);
    zel_conf_testing::Reset();
    LoginManagerInfo record;
    record.authInfo.localIp = "10.0.0.1";
    manager().setLoginManagerInfo(record);
  }
  void TearDown() override {
    mirt_testing::UseRealClock();
    zel_conf_testing::Reset();
    ManagerFixture::TearDown();
  }
  static void drain() { ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; })); }
};

TEST_F(NetworkChangeThreadsTest, ConcurrentReportsEndWhereTheLastOnesPutThem) {
  std::atomic<bool> stop{false};
  std::thread sleeper([] {
    for (int round = 0; round < kRounds; ++round) {
      LoginLogic::getInst().SetDeviceSleepState(round % 2 == 0 ? LOGINLOGIC_E_DEVICE_SLEEP_STATE_ASLEEP
                                                               : LOGINLOGIC_E_DEVICE_SLEEP_STATE_AWAKE);
    }
  });
  std::thread waker([] {
    for (int round = 0; round < kRounds; ++round) {
      LoginLogic::getInst().SetDeviceSleepState(LOGINLOGIC_E_DEVICE_SLEEP_STATE_AWAKE);
    }
  });
  std::thread network([] {
    for (int round = 0; round < kRounds; ++round) {
      LoginLogic::getInst().networkChange("10.0.1." + std::to_string(round % 50));
    }
  });
  std::thread foreground([] {
    for (int round = 0; round < kRounds; ++round) {
      LoginLogic::getInst().enterForeground(round % 2 == 0);
    }
  });
  std::thread timer([&stop] {
    while (!stop.load()) {
      mirt_testing::AdvanceClock(7000);
    }
  });
  sleeper.join();
  waker.join();
  network.join();
  foreground.join();
  stop.store(true);
  timer.join();
  drain();

  // The last word: one sleep, then a wake that counts 30000 ms later.
  LoginLogic::getInst().networkChange("10.0.2.1");
  LoginLogic::getInst().SetDeviceSleepState(LOGINLOGIC_E_DEVICE_SLEEP_STATE_ASLEEP);
  LoginLogic::getInst().SetDeviceSleepState(LOGINLOGIC_E_DEVICE_SLEEP_STATE_AWAKE);
  drain();
  mirt_testing::AdvanceClock(30000);
  drain();
  EXPECT_EQ(LOGINLOGIC_E_DEVICE_SLEEP_STATE_AWAKE, manager().getDeviceSleepState());
  EXPECT_TRUE(mirt_testing::ActiveTimers("loginlogic::LoginManager::setDeviceSleepState").empty());
  const LoginManagerInfo record = manager().getLoginManagerInfo();
  EXPECT_EQ("10.0.2.1", record.authInfo.localIp);
  EXPECT_EQ(1, record.authInfo.isNetworkChanged);
  EXPECT_GE(record.enterForegroundCount, kRounds);
}

}  // namespace

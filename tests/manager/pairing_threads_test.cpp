// The projection code's refresh under concurrent use: the host starts and
// closes it, the main worker's timer requests read the mode, and the engine's
// thread moves the period with each validity, all at once. The refresh ends
// closed whatever the interleaving, and every request carries a mode some
// caller set.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "loginlogic.h"
#include "loginlogic_manager.h"
#include "loginlogic_maxhub_pair.h"
#include "manager_fixture.h"
#include "qor_login/account_records.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;

constexpr char kTimerName[] = "loginlogic::MaxhubPair::MaxhubPair";
constexpr char kProjection[] = "qor_login_get_projection_code";

class PairingThreadsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(1000000);
  }
  void TearDown() override {
    MaxhubPair::getInst().stopTimer();
    mirt_testing::UseRealClock();
    ManagerFixture::TearDown();
  }
};

TEST_F(PairingThreadsTest, StartCloseRestartAndExpiryFromThreeThreadsLeaveAClosedRefresh) {
  std::atomic<bool> stop{false};
  std::thread engine([&stop] {
    PairCodeResult code;
    code.validTime = 120;
    while (!stop) LoginManager::getInst().onRequestPairCodeNotify(0, code);
  });
  std::thread timer([&stop] {
    while (!stop) mirt_testing::AdvanceClock(60000);
  });
  for (uint32_t i = 0; i < 200; ++i) {
    LoginLogic::getInst().requestPairCode(1 + i % 3);
    LoginLogic::getInst().closePair();
  }
  stop = true;
  engine.join();
  timer.join();
  manager_testing::QuiesceModule();

  // After the last close no result and no expiry restarts the refresh.
  PairCodeResult late;
  late.validTime = 600;
  LoginManager::getInst().onRequestPairCodeNotify(0, late);
  EXPECT_TRUE(mirt_testing::ActiveTimers(kTimerName).empty());
  const std::set<uint32_t> modes = {1, 2, 3};
  for (const auto& call : qor_login_testing::Calls(kProjection)) {
    const auto request = call.RecordAs<tagLOGIN_S_GET_PROJECTION_CODE>();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(1u, modes.count(request->mode)) << request->mode;
  }
  EXPECT_GE(qor_login_testing::CallCount(kProjection), 200u);
}

}  // namespace

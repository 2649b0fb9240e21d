// The conference IM client read from other threads while the main worker
// hands it records, the library fires its callbacks and its timers expire;
// and a process that exits while all of them still run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "confim_fixture.h"

using namespace loginlogic;
using namespace confim_testing;

namespace {

using ConfImRaceTest = ConfImFixture;

TEST_F(ConfImRaceTest, RecordAndStatusReadWhileEveryThreadActs) {
  scriptRefusedThenWorking();
  std::atomic<bool> stop{false};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const int32_t status = LoginConfIm::GetInstance()->GetLoginStatus();
        EXPECT_TRUE(status >= LOGIN_CONFIM_STATUS_IDLE && status <= LOGIN_CONFIM_STATUS_LOGOUTING) << status;
        const LoginConfImInfo info = LoginConfIm::GetInstance()->getLoginInfo();
        reads += static_cast<long>(info.accessToken.size() > 0);
      }
    });
  }
  // A bounded number of rounds: each status change posts a snapshot to the
  // main worker, which must not fall ever further behind.
  std::thread library([&] {
    for (int round = 0; round < 40; ++round) {
      qor_conf_im_testing::FireHeartBeat();
      qor_conf_im_testing::FireTlsError(round, (round % 2) == 0 ? nullptr : "reset by peer");
      qor_conf_im_testing::FireStopHeartBeat();
      qor_conf_im_testing::WaitIdle();
    }
  });

  for (int i = 0; i < 40; ++i) {
    LoginConfImInfo info = UsableInfo("conf-im-token-" + std::to_string(i % 3));
    info.isImDisable = (i % 5) == 4;
    manager_testing::RunOnMainWorker([&info] { LoginConfIm::GetInstance()->OnLoginInfoChanged(info); });
    if (i % 8 == 0) {
      mirt_testing::AdvanceClock(kHeartbeatMs);
    }
  }
  library.join();
  stop = true;
  for (std::thread& reader : readers) {
    reader.join();
  }
  settle();

  // Whatever ran meanwhile, a last record is acted on as usual.
  hand(UsableInfo("conf-im-token-final"));
  EXPECT_EQ(LOGIN_CONFIM_STATUS_LOGINED, LoginConfIm::GetInstance()->GetLoginStatus());
  EXPECT_EQ("conf-im-token-final", LoginConfIm::GetInstance()->getLoginInfo().accessToken);
  EXPECT_GT(reads.load(), 0);
}

// Static objects go while the event thread, the library's callbacks and the
// timers still reach the client: they find it intact, its records wiped.
TEST_F(ConfImRaceTest, ExitWhileCallbacksAndTimersStillRunTouchesNoFreedState) {
  runInFreshProcess([&] {
    mirt_testing::UseManualClock(1700000000000ull);
    LoginConfIm::GetInstance()->Init();
    scriptRefusedThenWorking();
    manager_testing::RunOnMainWorker([] { LoginConfIm::GetInstance()->OnLoginInfoChanged(UsableInfo()); });
    std::thread([] {
      for (int i = 0;; ++i) {
        qor_conf_im_testing::FireHeartBeat();
        qor_conf_im_testing::FireTlsError(i, "exit");
        mirt_testing::AdvanceClock(kHeartbeatMs);
      }
    }).detach();
    qor_conf_im_testing::WaitForCallCount("ConfImLogin", 3);
    std::exit(0);
  });
}

}  // namespace

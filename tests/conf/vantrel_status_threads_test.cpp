// The presence client's status, device list, record and library flag read
// from other threads while the library calls back, the main worker hands new
// records and the host changes the log parameters.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "vantrel_fixture.h"

using namespace loginlogic;
using namespace vantrel_testing;

namespace {

using VantrelStatusThreadsTest = VantrelFixture;

// Two races on the single LoginVantrel instance. In the first, three readers and a host thread run
// beside a loop that fires library callbacks, hands over one new record per round and moves the
// clock; the work is settled and the threads joined before the final checks, so those compare end
// values. In the second, a fresh process exits while a detached thread keeps firing callbacks, so
// static destruction meets live callers.
TEST_F(VantrelStatusThreadsTest, ReadersSeeWholeValuesWhileEverythingElseMoves) {
  logIn(UsableInfo(), {{1, 2, 1, 0}});
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        LoginVantrel& client = LoginVantrel::getInst();
        const LOGINLOGIC_E_IM_STATUS status = client.getStatus();
        EXPECT_TRUE(status >= LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED && status <= LOGINLOGIC_E_IM_STATUS_LOGIN_ED);
        const std::string devices = client.getTerminalStatus();
        EXPECT_TRUE(devices.empty() || devices.rfind("MOBILE", 0) == 0 || devices.rfind("PC", 0) == 0 ||
                    devices.rfind("BUTT", 0) == 0)
            << devices;
        const LoginVantrelInfo info = client.getLoginInfo();
        // Renewals start from UsableInfo() and change only authToken, so the account must stay the
        // same whichever record a reader catches.
        EXPECT_EQ("im-user-7", info.account);
        EXPECT_TRUE(client.hasImLib());
        client.getLogLevel();
        ++reads;
      }
    });
  }
  std::thread host([&] {
    for (int i = 0; i < 50 && !stop.load(); ++i) {
      LoginVantrel::getInst().setLogParams("/var/log/zel", i % 4, 5120, 7);
    }
  });

  for (int round = 0; round < 40; ++round) {
    ASSERT_TRUE(qor_im_json_testing::FireMultiDevice("t", round % 2, round, 0, 1, "app"));
    ASSERT_TRUE(qor_im_json_testing::FireHeartBeat());
    if (round % 10 == 0) {
      ASSERT_TRUE(qor_im_json_testing::FireGeneralNotify("n", 2, "m"));  // a relogin at once
    }
    ASSERT_TRUE(qor_im_json_testing::FireMultiDevice("t", round % 2, round, 0, 2, "app"));
    LoginVantrelInfo renewed = UsableInfo();
    renewed.authToken = "vantrel-token-round-" + std::to_string(round);
    // The lambda holds renewed by reference, so it has to finish before this round's record goes
    // out of scope.
    manager_testing::RunOnMainWorker([&renewed] { LoginVantrel::getInst().doLoginVantrelInfoChange(renewed); });
    if (round % 8 == 0) {
      mirt_testing::AdvanceClock(1000);
    }
  }
  settle();
  host.join();
  while (reads.load() < 30) std::this_thread::yield();
  // The readers are released only after 30 full passes between them; the rounds alone could finish
  // before a reader was ever scheduled.
  stop = true;
  for (std::thread& reader : readers) reader.join();

  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_ED, LoginVantrel::getInst().getStatus());
  EXPECT_EQ("vantrel-token-round-39", std::string(LoginVantrel::getInst().getLoginInfo().authToken.c_str()));
  // Rounds 0, 10, 20 and 30 fire the general notification, which gives the 4; the 40 renewals must
  // add none.
  EXPECT_EQ(4u, qor_im_json_testing::CallCount("ImLogin")) << "only the notifications logged in again";
  EXPECT_EQ(0, qor_im_json_testing::LiveDeviceArrays());
}

// Static objects go while the message thread, the library's callbacks and
// the timers still reach the client: they find it intact, its records wiped.
TEST_F(VantrelStatusThreadsTest, ExitWhileCallbacksAndTimersStillRunTouchesNoFreedState) {
  runInFreshProcess([&] {
    scriptWorking({{1, 2, 0, 0}});
    manager_testing::RunOnMainWorker([] { LoginVantrel::getInst().doLoginVantrelInfoChange(UsableInfo()); });
    // The loop has no end, so a join would hang, and destroying a thread that is still joinable
    // calls std::terminate; hence the detach.
    std::thread([] {
      for (int i = 0;; ++i) {
        qor_im_json_testing::FireHeartBeat();
        qor_im_json_testing::FireMultiDevice("t", i % 2, i, 0, 1 + i % 2, "app");
        qor_im_json_testing::FireGeneralNotify("n", 2, "m");
        mirt_testing::AdvanceClock(kHeartbeatMs);
      }
    }).detach();
    // Exiting before the third login could miss the overlap, with the callbacks not yet under way.
    qor_im_json_testing::WaitForCallCount("ImLogin", 3);
    std::exit(0);
  });
}

}  // namespace

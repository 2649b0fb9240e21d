// Two hosts starting the module at the same moment: each once-only start-up
// operation runs once, whichever thread wins, and the three keep their own flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "manager_fixture.h"

using namespace loginlogic;

namespace {

class CountingHost : public GlobalCallback {
 public:
  void onKickout() override { ++kickouts; }
  // Atomic, so the count stays right whichever thread delivers the kickout.
  std::atomic<int> kickouts{0};
};

class ManagerInitThreadsTest : public manager_testing::ManagerFixture {};

TEST_F(ManagerInitThreadsTest, ConcurrentStartUpCallsRunEachOperationOnce) {
  runInFreshProcess([&] {
    LoginLogic& facade = LoginLogic::getInst();
    CountingHost ui[2];
    CountingHost winui[2];
    // -1 is not among the expected results, so a slot whose call did not run shows up in the
    // comparison.
    int32_t initResults[2] = {-1, -1};
    int32_t nativeResults[2] = {-1, -1};
    int32_t winuiResults[2] = {-1, -1};

    // Starting gate: each of the four threads reports ready and then spins on go. Without it the
    // first thread could be finished before the last one is created, and the calls would not
    // overlap.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> hosts;
    for (int i = 0; i < 2; ++i) {
      // The index is captured by value because the loop variable changes while the thread runs;
      // each thread writes only its own slots.
      hosts.emplace_back([&, i] {
        ++ready;
        while (!go.load()) {
          std::this_thread::yield();
        }
        initResults[i] = facade.init(&ui[i]);
        winuiResults[i] = facade.setWinUICallback(&winui[i]);
      });
      hosts.emplace_back([&, i] {
        ++ready;
        while (!go.load()) {
          std::this_thread::yield();
        }
        nativeResults[i] = facade.initNativeSDK("native");
      });
    }
    while (ready.load() != 4) {
      std::this_thread::yield();
    }
    go = true;
    for (auto& host : hosts) {
      host.join();
    }

    // The winner differs from run to run, so the results are sorted: {412200007, 0} and {0,
    // 412200007} both compare as {0, 412200007}.
    auto sorted = [](const int32_t (&results)[2]) {
      std::vector<int32_t> values(results, results + 2);
      std::sort(values.begin(), values.end());
      return values;
    };
    EXPECT_EQ((std::vector<int32_t>{0, 412200007}), sorted(initResults));
    EXPECT_EQ((std::vector<int32_t>{0, 1}), sorted(nativeResults));
    EXPECT_EQ((std::vector<int32_t>{0, 412200007}), sorted(winuiResults));
    // Both fronts start the components, the engine only once.
    EXPECT_EQ(1, qor_login_testing::InitCount());

    // Exactly the winners' callbacks are registered.
    LoginManager::getInst().getCallbackManager().onKickout(0);
    EXPECT_EQ(1, ui[0].kickouts + ui[1].kickouts);
    // Ties result and registration together: if initResults is {412200007, 0}, ui[0] must have 0
    // kickouts, and the sum above then leaves the one kickout to ui[1].
    EXPECT_EQ(initResults[0] == 0 ? 1 : 0, ui[0].kickouts.load());
    EXPECT_EQ(1, winui[0].kickouts + winui[1].kickouts);
    EXPECT_EQ(winuiResults[0] == 0 ? 1 : 0, winui[0].kickouts.load());
  });
}

}  // namespace

// Logout through the facade: one success report per logout, by the engine's
// completion or the 3000 ms timer, whichever comes first; serial numbers that
// keep an earlier logout's late completion away from a newer one; 0 completes
// any logout; the settings and the record a logout leaves behind.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;

// Looks up the logout timer in the test clock and makes its creation fail on request. It has to
// match the name the manager registers the timer under, or logoutTimers() would count nothing.
constexpr char kTimerName[] = "loginlogic::LoginManager::logoutProc";

// Held through a shared_ptr by both the test and the callback, so the numbers can still be read
// after the callback has deleted itself. The fields are atomic because a completion may run on the
// main worker while the test thread reads.
struct Counts {
  std::atomic<int> successes{0};
  std::atomic<int> failures{0};
  std::atomic<int> destroyed{0};
};

// A completion callback as the module's own ones behave: it destroys itself
// once it fired.
class CountingCallback : public CompletedCallback {
 public:
  explicit CountingCallback(std::shared_ptr<Counts> counts) : counts_(std::move(counts)) {}
  // Counts both ways out: after firing, and when the callback is dropped without firing. A
  // destroyed count of 1 with 0 successes therefore means it was replaced.
  ~CountingCallback() override { ++counts_->destroyed; }
  void onSuccess(const LoginCompletedResult&) override {
    ++counts_->successes;
    // Needs an object made with new, and has to stay last, since counts_ is gone once it returns.
    delete this;
  }
  void onFailure(int32_t, std::string) override {
    ++counts_->failures;
    delete this;
  }

 private:
  std::shared_ptr<Counts> counts_;
};

// Keeps each report as one string, so result 0 with the text success becomes "0 success" and a
// whole history compares with kOneSuccess. The mutex covers reports arriving on another thread
// than the one that reads them.
class LogoutRecorder : public ILoginResultCallback {
 public:
  void OnLogoutResult(uint32_t result, const char* description) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // A null description is replaced first, because appending a null char pointer to a std::string
    // is undefined.
    results_.push_back(std::to_string(result) + " " + (description != nullptr ? description : "(null)"));
  }
  std::vector<std::string> results() {
    std::lock_guard<std::mutex> lock(mutex_);
    return results_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> results_;
};

class LogoutTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // From here timers move only through advance(), so a test can stop one millisecond short of a
    // deadline without really waiting.
    mirt_testing::UseManualClock(1000000);
    // The manager gets a raw pointer to a fixture member, so TearDown has to take it back before
    // the fixture is destroyed.
    manager().getCallbackManager().setLoginResultCallback(&recorder_);
    // A logged-in gateway waits for the engine's answer to its logout, which
    // the stand-in does not give unless a test scripts it.
    LoginKRO::getInst().setKroState(2);
  }
  // The recorder is detached first, so the closing completion with serial 0 has no recorder to
  // report to. That completion runs while the manual clock is still in place; the base fixture is
  // torn down last.
  void TearDown() override {
    manager().getCallbackManager().setLoginResultCallback(nullptr);
    onWorker([this] { manager().onAccessLogoutSuccess(0); });  // stops a timer left running
    mirt_testing::ClearTimerFailures();
    mirt_testing::UseRealClock();
    ManagerFixture::TearDown();
  }

  // Blocks until the body has run on the main worker, which is why capturing it by reference is
  // sound. A failed ASSERT here leaves only this helper, not the calling test.
  static void onWorker(const std::function<void()>& body) {
    ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([&body] {
      body();
      return 0;
    }));
  }
  // Lets the main worker run what was posted before, and what timers posted.
  static void settle() { onWorker([] {}); }
  // Moving the clock alone is not enough: an expired timer posts its work to the main worker, and
  // settle() waits for that before the test checks anything.
  void advance(uint64_t ms) {
    mirt_testing::AdvanceClock(ms);
    settle();
  }
  // Reads on the worker, so a logout posted earlier has already taken its serial. The answer is 0
  // when no logout is waiting.
  uint32_t waitedSn() {
    uint32_t sn = 0;
    onWorker([&sn, this] { sn = manager().getWaitedLogoutSn(); });
    return sn;
  }
  size_t logoutTimers() { return mirt_testing::ActiveTimers(kTimerName).size(); }

  LogoutRecorder recorder_;
};

const std::vector<std::string> kOneSuccess = {"0 success"};

TEST_F(LogoutTest, WithoutAnAnswerTheTimerCompletesOnceAfter3000ms) {
  auto counts = std::make_shared<Counts>();
  EXPECT_EQ(0, LoginLogic::getInst().logout(new CountingCallback(counts)));
  settle();
  ASSERT_EQ(1u, logoutTimers());
  EXPECT_NE(0u, waitedSn());

  // Checks both sides of the limit: nothing at 2999 ms, one report at 3000 ms.
  advance(2999);
  EXPECT_TRUE(recorder_.results().empty());
  advance(1);
  EXPECT_EQ(kOneSuccess, recorder_.results());
  EXPECT_EQ(1, counts->successes.load());
  EXPECT_EQ(0, counts->failures.load());
  EXPECT_EQ(0u, waitedSn());

  // A timer that repeated, or a second completion, would add another report in this time.
  advance(10000);
  EXPECT_EQ(kOneSuccess, recorder_.results());
}

TEST_F(LogoutTest, TheEnginesCompletionFirstStopsTheTimer) {
  auto counts = std::make_shared<Counts>();
  LoginLogic::getInst().logout(new CountingCallback(counts));
  const uint32_t sn = waitedSn();
  onWorker([this, sn] { manager().onAccessLogoutSuccess(sn); });
  EXPECT_EQ(kOneSuccess, recorder_.results());
  EXPECT_EQ(0u, logoutTimers());
  // Goes past the 3000 ms limit, so a timer still running would show up as a second report.
  advance(5000);
  EXPECT_EQ(kOneSuccess, recorder_.results());
  EXPECT_EQ(1, counts->successes.load());
}

// With the first logout at 0 ms, its timer would be due at 3000 ms. The second starts at 2000 ms
// and is due at 5000 ms.
TEST_F(LogoutTest, ASecondLogoutWaitsForItsOwnSerialAndIgnoresTheFirstOnesLateCompletion) {
  auto first = std::make_shared<Counts>();
  auto second = std::make_shared<Counts>();
  LoginLogic::getInst().logout(new CountingCallback(first));
  const uint32_t firstSn = waitedSn();
  advance(2000);
  LoginKRO::getInst().setKroState(2);  // still waiting for the engine
  LoginLogic::getInst().logout(new CountingCallback(second));
  const uint32_t secondSn = waitedSn();
  EXPECT_EQ(firstSn + 1, secondSn);
  EXPECT_EQ(1u, logoutTimers()) << "the first logout's timer is stopped";
  EXPECT_EQ(1, first->destroyed.load()) << "the replaced callback is destroyed unfired";
  EXPECT_EQ(0, first->successes.load());

  // The older serial does not match the waiting one, so there is no report, and the second logout
  // keeps both its serial and its timer.
  onWorker([this, firstSn] { manager().onAccessLogoutSuccess(firstSn); });
  EXPECT_TRUE(recorder_.results().empty());
  EXPECT_EQ(secondSn, waitedSn());
  EXPECT_EQ(1u, logoutTimers());

  // Brings the clock to 2000 + 2999 = 4999 ms, well past the first logout's deadline; the next
  // millisecond reaches the second's.
  advance(2999);
  EXPECT_TRUE(recorder_.results().empty()) << "the second logout times out 3000 ms after its own start";
  advance(1);
  EXPECT_EQ(kOneSuccess, recorder_.results());
  EXPECT_EQ(1, second->successes.load());
}

TEST_F(LogoutTest, SerialZeroCompletesAnyLogoutAndIsReportedEvenWhenNoneWaits) {
  onWorker([this] { manager().onAccessLogoutSuccess(0); });
  EXPECT_EQ(kOneSuccess, recorder_.results());

  LoginLogic::getInst().logout(nullptr);
  settle();
  onWorker([this] { manager().onAccessLogoutSuccess(0); });
  // One report from the call with no logout waiting, and one from the logout just completed. The
  // null completion callback does not hold back the report to the host.
  EXPECT_EQ(2u, recorder_.results().size());
  EXPECT_EQ(0u, logoutTimers());
  EXPECT_EQ(0u, waitedSn());
}

TEST_F(LogoutTest, WithoutATimerOnlyTheEnginesCompletionEndsTheLogout) {
  mirt_testing::FailTimerCreate(kTimerName);
  LoginLogic::getInst().logout(nullptr);
  const uint32_t sn = waitedSn();
  EXPECT_NE(0u, sn);
  // More than three times the normal limit passes without a report, so the logout really depends
  // on the engine here.
  advance(10000);
  EXPECT_TRUE(recorder_.results().empty());
  onWorker([this, sn] { manager().onAccessLogoutSuccess(sn); });
  EXPECT_EQ(kOneSuccess, recorder_.results());
}

TEST_F(LogoutTest, ALogoutLeavesTheRecordAndTheSettingsAsTheNextLoginExpects) {
  struct Case {
    int32_t serverMode;
    int32_t expectedServerMode;
    int32_t faultCheck;
    bool faultCheckStopped;
  };
  // Server mode 1 goes back to 0, while -1 and 0 stay as they were. Only fault check mode 1 is
  // expected to be stopped; modes 0 and 2 are left alone.
  const Case cases[] = {{-1, -1, 0, false}, {1, 0, 1, true}, {0, 0, 2, false}};
  for (const Case& c : cases) {
    // The stop calls are counted per case, so calls recorded in an earlier case must not carry
    // over.
    qor_login_testing::Reset();
    const uint32_t closeFlags[2] = {1, 1};
    ASSERT_EQ(0, QorSetGlobalCfg(QOR_CFG_ITEM_SIGNAL_PROXY_CLOSE_FLAGS, closeFlags, sizeof(closeFlags)));
    ASSERT_EQ(0, QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CURRENT_SERVER_MODE, c.serverMode));
    ASSERT_EQ(0, QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, c.faultCheck));
    LoginManager::setChangedUserName("renamed");
    LoginManagerInfo record;
    record.loginIntent = true;
    record.isInLogininging = true;
    record.isRefreshAccessToken = true;
    manager().setLoginManagerInfo(record);

    LoginKRO::getInst().setKroState(2);
    LoginLogic::getInst().logout(nullptr);
    // Besides giving the serial, this waits for the worker, so the logout has done its changes
    // before the settings are read.
    const uint32_t sn = waitedSn();

    // Filled with 7 so that the zeros below can only come from the read, not from the buffer's
    // starting value.
    uint32_t flags[2] = {7, 7};
    ASSERT_EQ(0, QorGetGlobalCfg(QOR_CFG_ITEM_SIGNAL_PROXY_CLOSE_FLAGS, flags, sizeof(flags)));
    EXPECT_EQ(0u, flags[0]);
    EXPECT_EQ(0u, flags[1]);
    // The default of -7 matches no expected mode, so a missing setting fails instead of passing as
    // -1.
    EXPECT_EQ(c.expectedServerMode, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CURRENT_SERVER_MODE, -7))
        << c.serverMode;
    const auto stops = qor_login_testing::Calls("qor_login_control_global_fault_check_timer");
    // The gateway's own logout may stop the check too: only presence counts.
    EXPECT_EQ(c.faultCheckStopped, !stops.empty()) << c.faultCheck;
    for (const auto& stop : stops) {
      EXPECT_EQ("2", stop.fields.at("code"));
    }
    EXPECT_TRUE(LoginManager::getChangedUserName().empty());
    const LoginManagerInfo after = manager().getLoginManagerInfo();
    EXPECT_FALSE(after.loginIntent);
    EXPECT_FALSE(after.isInLogininging);
    EXPECT_FALSE(after.isRefreshAccessToken);
    EXPECT_EQ(sn, after.logoutSn);
    // Ends this logout so the next case starts with none waiting.
    onWorker([this, sn] { manager().onAccessLogoutSuccess(sn); });
  }
}

// Covers two ways into a logout, the host's call through the facade and doLogout() run directly on
// the worker. Both must drop the refresh token and the login intent but keep the user name.
TEST_F(LogoutTest, ALogoutForgetsTheLastUsersRefreshToken) {
  struct Case {
    const char* title;
    std::function<void()> logout;
  };
  const Case cases[] = {
      {"the host's logout", [] { LoginLogic::getInst().logout(nullptr); }},
      {"the kick-out's logout", [this] { onWorker([this] { manager().doLogout(0); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // As a login success leaves the record: the token later renewals present.
    LoginManagerInfo record;
    record.loginIntent = true;
    record.authInfo.username = "someone";
    record.authInfo.registerToken = "rt-of-the-last-user-5c1e";
    manager().setLoginManagerInfo(record);

    c.logout();
    // Waits for work the host's logout posted to the worker; without it the record could be read
    // before it is changed.
    settle();
    const LoginManagerInfo after = manager().getLoginManagerInfo();
    EXPECT_TRUE(after.authInfo.registerToken.empty());
    EXPECT_EQ("someone", after.authInfo.username);  // the rest of the record stays
    EXPECT_FALSE(after.loginIntent);
    onWorker([this] { manager().onAccessLogoutSuccess(0); });
  }
}

}  // namespace

/*
 * Drives the adapter's relative timers mostly on a manual clock, where time moves only when a test
 * advances it, so exact firing times can be compared. The callbacks run on a timer thread and
 * append to a shared list under a mutex, and the tests read copies of that list. AdvanceClock
 * returns only after the due callbacks have finished, so the list can be checked right behind it.
 * The last tests use the real clock and child processes to cover freeing and exit while timers
 * run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {

// A whole number of seconds, so dividing by 1000 below loses nothing.
constexpr uint64_t kWallStart = 1700000000000ULL;

struct Fire {
  char timer;
  uint32_t param;
  uint64_t atMs;  // monotonic time since the test started
  uint64_t wallMs;
  std::thread::id thread;
  // Leaves out wall time and thread, which is why the expected lists can write 0 and {} for them;
  // one test checks these two on their own.
  bool operator==(const Fire& o) const { return timer == o.timer && param == o.param && atMs == o.atMs; }
};

// Lets a failed comparison print entries such as A(7)@100 in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const Fire& f) {
  return out << f.timer << "(" << f.param << ")@" << f.atMs;
}

std::mutex g_firesMutex;
std::vector<Fire> g_fires;
// Written in SetUp before a timer of the test is armed, then only read, also by the timer thread.
uint64_t g_monoStart = 0;

// Reads the clock inside the callback, so atMs shows where the manual clock stood while the
// callback ran, not where the advance ended.
void Record(char timer, uint32_t param) {
  std::lock_guard<std::mutex> lock(g_firesMutex);
  g_fires.push_back({timer, param, MIRT_GetSysRunTimeEx() - g_monoStart, MIRT_GetSystemTime(),
                     std::this_thread::get_id()});
}
// Returns a copy, so the caller can compare or walk it without holding the lock.
std::vector<Fire> Fires() {
  std::lock_guard<std::mutex> lock(g_firesMutex);
  return g_fires;
}

void CallbackA(uint32_t param) { Record('A', param); }
void CallbackB(uint32_t param) { Record('B', param); }
void CallbackC(uint32_t param) { Record('C', param); }

class ManualClockTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    mirt_testing::UseManualClock(kWallStart);
    // Must follow the switch to the manual clock, since later readings are measured against it.
    g_monoStart = MIRT_GetSysRunTimeEx();
    std::lock_guard<std::mutex> lock(g_firesMutex);
    g_fires.clear();
  }
  void TearDown() override {
    // Frees the test's timers before the real clock returns, so that none of them can come due on
    // it.
    for (uint32_t handle : created_) MIRT_FreeRelTimer(handle);
    mirt_testing::ClearTimerFailures();
    mirt_testing::UseRealClock();
  }
  uint32_t Create(MIRT_TIMER_CALLBACK callback, int kind, const char* name) {
    const uint32_t handle = MIRT_CreateRelTimerM(callback, kind, name);
    // An ASSERT macro returns without a value and so cannot be used in a function that returns the
    // handle.
    EXPECT_NE(handle, 0u);
    created_.push_back(handle);
    return handle;
  }
  uint64_t Now() const { return MIRT_GetSysRunTimeEx() - g_monoStart; }

  // Handles that TearDown frees. A timer that a callback frees itself must not be entered here.
  std::vector<uint32_t> created_;
};

TEST_F(ManualClockTimers, PeriodicFiresAtEachPeriodOnTheTimerThreadWithItsParameter) {
  const uint32_t timer = Create(CallbackA, MIRT_TIMER_PERIODIC, "test::periodic");
  ASSERT_EQ(MIRT_StartRelTimer(timer, 100, 7), 0);

  // With a period of 100 the span of 350 holds the times 100, 200 and 300. The next is 400, which
  // is why 50 ms are still to go below.
  mirt_testing::AdvanceClock(350);
  EXPECT_EQ(Fires(), (std::vector<Fire>{{'A', 7, 100, 0, {}}, {'A', 7, 200, 0, {}}, {'A', 7, 300, 0, {}}}));
  EXPECT_EQ(Now(), 350u);
  for (const Fire& fire : Fires()) {
    // Callbacks must not run on the thread that advances the clock.
    EXPECT_NE(fire.thread, std::this_thread::get_id());
    EXPECT_EQ(fire.wallMs, kWallStart + fire.atMs) << "wall and monotonic time move together";
  }

  const auto active = mirt_testing::ActiveTimers("test::periodic");
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0].handle, timer);
  EXPECT_EQ(active[0].kind, MIRT_TIMER_PERIODIC);
  EXPECT_EQ(active[0].periodMs, 100u);
  EXPECT_EQ(active[0].param, 7u);
  EXPECT_EQ(active[0].dueInMs, 50u);

  // Reaches 400 exactly, so a timer due at the very end of a span still fires within it.
  mirt_testing::AdvanceClock(50);
  EXPECT_EQ(Fires().size(), 4u);
  EXPECT_EQ(Fires().back().atMs, 400u);
}

TEST_F(ManualClockTimers, OneShotFiresOnceAtItsDueTime) {
  const uint32_t timer = Create(CallbackA, MIRT_TIMER_ONCE, "test::once");
  ASSERT_EQ(MIRT_StartRelTimer(timer, 250, 9), 0);

  // One millisecond short of the due time, to show that the timer does not fire early.
  mirt_testing::AdvanceClock(249);
  EXPECT_TRUE(Fires().empty());
  mirt_testing::AdvanceClock(1);
  // Brings the clock to 10250. A one-shot that wrongly repeated would appear in the list.
  mirt_testing::AdvanceClock(10000);
  EXPECT_EQ(Fires(), (std::vector<Fire>{{'A', 9, 250, 0, {}}}));
  EXPECT_TRUE(mirt_testing::ActiveTimers("test::once").empty());

  // Its users re-arm it; a zero delay is due at once.
  ASSERT_EQ(MIRT_StartRelTimer(timer, 0, 10), 0);
  EXPECT_EQ(Fires().size(), 1u) << "the clock stands still until advanced";
  // Advancing by nothing still runs what is due now, so the re-armed timer fires at 10250.
  mirt_testing::AdvanceClock(0);
  EXPECT_EQ(Fires().back(), (Fire{'A', 10, 10250, 0, {}}));
}

TEST_F(ManualClockTimers, RestartReplacesDueTimeAndParameter) {
  const uint32_t once = Create(CallbackA, MIRT_TIMER_ONCE, "test::once");
  const uint32_t periodic = Create(CallbackB, MIRT_TIMER_PERIODIC, "test::periodic");
  ASSERT_EQ(MIRT_StartRelTimer(once, 100, 1), 0);
  ASSERT_EQ(MIRT_StartRelTimer(periodic, 100, 1), 0);

  mirt_testing::AdvanceClock(60);
  // The new start counts from now: 60 + 100 = 160 with parameter 2, in place of 100 with parameter
  // 1.
  ASSERT_EQ(MIRT_StartRelTimer(once, 100, 2), 0);
  ASSERT_EQ(MIRT_StartRelTimer(periodic, 30, 3), 0);
  // Ends at 170. The periodic timer, restarted at 60 with period 30, fires at 90, 120 and 150, and
  // its next time, 180, lies outside.
  mirt_testing::AdvanceClock(110);

  EXPECT_EQ(Fires(), (std::vector<Fire>{{'B', 3, 90, 0, {}}, {'B', 3, 120, 0, {}}, {'B', 3, 150, 0, {}},
                                        {'A', 2, 160, 0, {}}}));
}

TEST_F(ManualClockTimers, StoppedTimersNeverFire) {
  const uint32_t once = Create(CallbackA, MIRT_TIMER_ONCE, "test::once");
  const uint32_t periodic = Create(CallbackB, MIRT_TIMER_PERIODIC, "test::periodic");
  ASSERT_EQ(MIRT_StartRelTimer(once, 100, 1), 0);
  ASSERT_EQ(MIRT_StartRelTimer(periodic, 40, 1), 0);

  // The periodic timer has fired once, at 40, and the one-shot due at 100 is still waiting, so the
  // stops cover both a used and an unused timer.
  mirt_testing::AdvanceClock(50);
  EXPECT_EQ(MIRT_StopRelTimer_Safe(once), 0);
  EXPECT_EQ(MIRT_StopRelTimer_Safe(periodic), 0);
  EXPECT_EQ(MIRT_StopRelTimer_Safe(periodic), 0) << "stopping twice is harmless";
  mirt_testing::AdvanceClock(100000);

  EXPECT_EQ(Fires(), (std::vector<Fire>{{'B', 1, 40, 0, {}}}));
  EXPECT_TRUE(mirt_testing::ActiveTimers().empty());
}

// Callbacks that act on timers, as the module's retry and heartbeat handlers do.
std::atomic<uint32_t> g_selfStopping{0};
// Handles are atomic because the test's thread stores them and callbacks on the timer thread load
// them.
std::atomic<uint32_t> g_chained{0};
std::atomic<uint32_t> g_selfFreeing{0};

// Stops its own timer while it is running. A stop that waited for the running callback here would
// wait for itself and never return.
void StopsItself(uint32_t param) {
  Record('S', param);
  EXPECT_EQ(MIRT_StopRelTimer_Safe(g_selfStopping.load()), 0);
}
// Starts another timer from the timer thread; param + 1 shows that the second timer got its value
// from this call.
void ArmsChained(uint32_t param) {
  Record('A', param);
  EXPECT_EQ(MIRT_StartRelTimer(g_chained.load(), 50, param + 1), 0);
}
// Frees the timer whose callback is running, so the timer code must not re-arm or touch it as a
// live timer afterwards.
void FreesItself(uint32_t param) {
  Record('F', param);
  EXPECT_EQ(MIRT_FreeRelTimer(g_selfFreeing.load()), 0);
}

TEST_F(ManualClockTimers, CallbacksMayStopFreeAndArmTimersWithinTheSpan) {
  g_selfStopping = Create(StopsItself, MIRT_TIMER_PERIODIC, "test::self_stop");
  g_chained = Create(CallbackB, MIRT_TIMER_ONCE, "test::chained");
  // Created without the fixture's helper, because the callback frees it and TearDown would
  // otherwise free the handle a second time.
  g_selfFreeing = MIRT_CreateRelTimerM(FreesItself, MIRT_TIMER_PERIODIC, "test::self_free");
  const uint32_t first = Create(ArmsChained, MIRT_TIMER_ONCE, "test::first");
  const uint32_t other = Create(CallbackC, MIRT_TIMER_ONCE, "test::other");
  ASSERT_EQ(MIRT_StartRelTimer(g_selfStopping, 10, 4), 0);
  ASSERT_EQ(MIRT_StartRelTimer(g_selfFreeing, 20, 5), 0);
  ASSERT_EQ(MIRT_StartRelTimer(first, 100, 1), 0);
  ASSERT_EQ(MIRT_StartRelTimer(other, 120, 8), 0);

  // One advance covers the chain too. The clock stands at 100 while the first timer's callback
  // arms the chained one, so that is due at 100 + 50 = 150 and not 50 after the end of the span.
  mirt_testing::AdvanceClock(200);

  EXPECT_EQ(Fires(), (std::vector<Fire>{{'S', 4, 10, 0, {}}, {'F', 5, 20, 0, {}}, {'A', 1, 100, 0, {}},
                                        {'C', 8, 120, 0, {}}, {'B', 2, 150, 0, {}}}));
  EXPECT_NE(MIRT_StartRelTimer(g_selfFreeing, 10, 0), 0) << "a freed handle is gone";
}

TEST_F(ManualClockTimers, TimersDueAtTheSameTimeFireInTheOrderArmed) {
  const uint32_t c = Create(CallbackC, MIRT_TIMER_ONCE, "test::c");
  const uint32_t a = Create(CallbackA, MIRT_TIMER_ONCE, "test::a");
  ASSERT_EQ(MIRT_StartRelTimer(c, 30, 1), 0);
  ASSERT_EQ(MIRT_StartRelTimer(a, 30, 2), 0);
  mirt_testing::AdvanceClock(30);
  // The comparison includes the order, so the same two entries swapped would fail.
  EXPECT_EQ(Fires(), (std::vector<Fire>{{'C', 1, 30, 0, {}}, {'A', 2, 30, 0, {}}}));
}

std::atomic<bool> g_slowFinished{false};
void SlowCallback(uint32_t) {
  // The flag is set only after this pause, so an advance that returned early would find it still
  // false.
  MIRT_SleepMs(5);
  g_slowFinished = true;
}

TEST_F(ManualClockTimers, AdvanceReturnsOnlyAfterTheCallbacksReturned) {
  g_slowFinished = false;
  const uint32_t timer = Create(SlowCallback, MIRT_TIMER_ONCE, "test::slow");
  ASSERT_EQ(MIRT_StartRelTimer(timer, 1, 0), 0);
  mirt_testing::AdvanceClock(1);
  EXPECT_TRUE(g_slowFinished.load());
}

// A callback that holds the timer thread until the test lets it go.
struct Gate {
  // Guards entered and released, the two conditions waited for through changed.
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  // Atomic because it is set and read without the mutex.
  std::atomic<bool> finished{false};
} g_gate;

void GatedCallback(uint32_t) {
  std::unique_lock<std::mutex> lock(g_gate.mutex);
  g_gate.entered = true;
  g_gate.changed.notify_all();
  g_gate.changed.wait(lock, [] { return g_gate.released; });
  // Lets go of the mutex before the pause; finished is then set as the last step, after the gate
  // has opened.
  lock.unlock();
  // Leaves a gap between the release and the end of the callback, in which a stop that did not
  // wait would return and read finished as false.
  MIRT_SleepMs(2);
  g_gate.finished = true;
}

TEST_F(ManualClockTimers, StopFromAnotherThreadWaitsForTheRunningCallback) {
  const uint32_t timer = Create(GatedCallback, MIRT_TIMER_PERIODIC, "test::gated");
  ASSERT_EQ(MIRT_StartRelTimer(timer, 10, 0), 0);

  // AdvanceClock waits for the callback, and the callback waits for this test to open the gate, so
  // the advance needs a thread of its own.
  std::thread advancer([] { mirt_testing::AdvanceClock(10); });
  {
    std::unique_lock<std::mutex> lock(g_gate.mutex);
    // The condition is checked before waiting, so it does not matter if the callback came in
    // first.
    g_gate.changed.wait(lock, [] { return g_gate.entered; });
  }
  std::atomic<bool> finishedWhenStopReturned{false};
  std::thread stopper([&] {
    EXPECT_EQ(MIRT_StopRelTimer_Safe(timer), 0);
    // Read right after the stop returns, since the flag will be true sooner or later in any case;
    // what counts is its value at this moment.
    finishedWhenStopReturned = g_gate.finished.load();
  });
  MIRT_SleepMs(5);  // lets the stopper reach its wait
  {
    std::lock_guard<std::mutex> lock(g_gate.mutex);
    g_gate.released = true;
  }
  // Releases the callback, after which the stop and the advance can return, so both joins below
  // depend on it.
  g_gate.changed.notify_all();
  stopper.join();
  advancer.join();

  EXPECT_TRUE(finishedWhenStopReturned.load());
  mirt_testing::AdvanceClock(1000);
  EXPECT_TRUE(mirt_testing::ActiveTimers("test::gated").empty());
}

TEST_F(ManualClockTimers, ForcedFailuresApplyByNameUntilCleared) {
  mirt_testing::FailTimerCreate("test::no_create");
  // The number is the result that the start call must hand back, for timers of this name only.
  mirt_testing::FailTimerStart(1234, "test::no_start");
  EXPECT_EQ(MIRT_CreateRelTimerM(CallbackA, MIRT_TIMER_ONCE, "test::no_create"), 0u);
  const uint32_t refused = Create(CallbackA, MIRT_TIMER_ONCE, "test::no_start");
  const uint32_t fine = Create(CallbackB, MIRT_TIMER_ONCE, "test::fine");
  EXPECT_EQ(MIRT_StartRelTimer(refused, 10, 1), 1234);
  EXPECT_EQ(MIRT_StartRelTimer(fine, 10, 2), 0);
  mirt_testing::AdvanceClock(10);
  // The refused start must not have armed its timer, so only the other one fires.
  EXPECT_EQ(Fires(), (std::vector<Fire>{{'B', 2, 10, 0, {}}}));

  mirt_testing::FailTimerStart(5);
  EXPECT_EQ(MIRT_StartRelTimer(fine, 10, 2), 5) << "an empty name matches every timer";

  mirt_testing::ClearTimerFailures();
  // The timer refused before was created properly and starts normally once the failures are
  // cleared.
  EXPECT_EQ(MIRT_StartRelTimer(refused, 10, 3), 0);
  const uint32_t created = Create(CallbackA, MIRT_TIMER_ONCE, "test::no_create");
  EXPECT_NE(created, 0u);
}

TEST_F(ManualClockTimers, InvalidCallsAreRefused) {
  EXPECT_EQ(MIRT_CreateRelTimerM(nullptr, MIRT_TIMER_ONCE, "test::null"), 0u);
  // The kind 2 is neither one-shot nor periodic. Failed creation gives 0, which is why 0 must be
  // refused as a handle below.
  EXPECT_EQ(MIRT_CreateRelTimerM(CallbackA, 2, "test::bad_kind"), 0u);
  EXPECT_NE(MIRT_StartRelTimer(0, 10, 0), 0);
  EXPECT_NE(MIRT_StopRelTimer_Safe(0), 0);
  EXPECT_NE(MIRT_FreeRelTimer(0), 0);
}

TEST_F(ManualClockTimers, ManualClockStandsStillAndRealClockNeverGoesBack) {
  EXPECT_EQ(MIRT_GetSystemTime(), kWallStart);
  EXPECT_EQ(MIRT_GetSysTimeSec(), kWallStart / 1000);
  const uint64_t mono = MIRT_GetSysRunTimeEx();
  // Sleeping passes real time only; neither the monotonic nor the wall reading of the manual clock
  // moves.
  MIRT_SleepMs(2);
  EXPECT_EQ(MIRT_GetSysRunTimeEx(), mono);
  EXPECT_EQ(MIRT_GetSystemTime(), kWallStart);

  mirt_testing::AdvanceClock(3600000);
  EXPECT_EQ(MIRT_GetSysRunTimeEx(), mono + 3600000);
  EXPECT_EQ(MIRT_GetSysTimeSec(), kWallStart / 1000 + 3600);

  mirt_testing::UseRealClock();
  EXPECT_FALSE(mirt_testing::IsManualClock());
  // The manual clock was put an hour ahead, and going back to the real clock must not undo it, or
  // elapsed times computed across the switch would be negative.
  EXPECT_GE(MIRT_GetSysRunTimeEx(), mono + 3600000);
  const uint64_t systemNow = static_cast<uint64_t>(std::time(nullptr));
  // Wall time, in contrast, returns to the system's time. Two seconds of tolerance cover the
  // moment between the two readings.
  EXPECT_NEAR(static_cast<double>(MIRT_GetSysTimeSec()), static_cast<double>(systemNow), 2.0);
}

TEST(RealClockTimers, TimersFireOnTheRealClock) {
  mirt_testing::UseRealClock();
  // Static, because a callback is a plain function pointer and its lambda cannot capture a local.
  static std::atomic<int> fired{0};
  fired = 0;
  const uint32_t timer = MIRT_CreateRelTimerM([](uint32_t param) { fired += static_cast<int>(param); },
                                              MIRT_TIMER_PERIODIC, "test::real");
  ASSERT_NE(timer, 0u);
  ASSERT_EQ(MIRT_StartRelTimer(timer, 1, 1), 0);
  // Limits the wait to five seconds, so a timer that never fires fails the test and does not hang
  // it.
  const uint64_t deadline = MIRT_GetSysRunTimeEx() + 5000;
  while (fired.load() < 3 && MIRT_GetSysRunTimeEx() < deadline) MIRT_SleepMs(1);
  EXPECT_EQ(MIRT_FreeRelTimer(timer), 0);
  // Each call adds its parameter, 1, so this is the number of calls made by the time the free
  // returned; it must not grow during the sleep below.
  const int afterFree = fired.load();
  EXPECT_GE(afterFree, 3);
  MIRT_SleepMs(3);
  EXPECT_EQ(fired.load(), afterFree) << "no callback starts after the timer was freed";
}

// Exit with the timer thread busy must end the process cleanly, whoever calls exit.
TEST(TimerExitDeathTest, ExitWithRunningTimersIsClean) {
  // The block runs in a child process, so its exit leaves the test program alive. A callback of 1
  // ms on a period of 1 ms keeps the timer thread busy when exit begins, and a crash or a signal
  // would not count as code 0.
  EXPECT_EXIT(
      {
        mirt_testing::UseRealClock();
        const uint32_t timer = MIRT_CreateRelTimerM([](uint32_t) { MIRT_SleepMs(1); }, MIRT_TIMER_PERIODIC,
                                                    "test::busy");
        MIRT_StartRelTimer(timer, 1, 0);
        MIRT_SleepMs(5);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Here exit runs on the timer thread itself, so cleanup that joined that thread would wait for
// itself. The parameter 3 becomes the exit code, which tells the callback's exit from the fallback
// with 1 at the end of the block.
TEST(TimerExitDeathTest, ExitFromInsideACallbackIsClean) {
  EXPECT_EXIT(
      {
        mirt_testing::UseManualClock(kWallStart);
        const uint32_t timer =
            MIRT_CreateRelTimerM([](uint32_t code) { std::exit(static_cast<int>(code)); }, MIRT_TIMER_ONCE,
                                 "test::exits");
        MIRT_StartRelTimer(timer, 10, 3);
        mirt_testing::AdvanceClock(10);
        // The callback's exit ends the process long before this (ThreadSanitizer
        // alone holds an exit back for a second).
        MIRT_SleepMs(10000);
        std::exit(1);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace

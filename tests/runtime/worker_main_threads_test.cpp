// The main worker: order and serialisation of commands, the thread they run on,
// synchronous and one-shot posts, escaping exceptions and the per-command log lines.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "loginlogic_message.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"

namespace loginlogic {
namespace {

constexpr auto kPatience = std::chrono::seconds(10);

// A one-way latch: Wait blocks until Open.
class Gate {
 public:
  void Open() {
    // Notified under the lock: a waiter that returns may destroy the gate at once.
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cond_.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cond_.wait_for(lock, kPatience, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool open_ = false;
};

// What ran, in order, as the commands themselves recorded it.
class Journal {
 public:
  void Add(int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(value);
  }
  std::vector<int> Entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int> entries_;
};

std::string CurrentThreadName() {
  char name[32] = {0};
  pthread_getname_np(pthread_self(), name, sizeof(name));
  return name;
}

MsgMainThreadMgr& Worker() { return *MsgMainThreadMgr::getInst(); }

// Returns once every command queued before it has run.
void Drain() { ASSERT_EQ(Worker().PushSyncCmd([] { return 0; }), 0); }

// Holds the worker inside a command until Release; returns once it is inside.
// The gates are shared with the command, which may still be leaving them after
// this object is gone.
class BlockedWorker {
 public:
  explicit BlockedWorker(std::function<void()> onEnter = [] {}) : gates_(std::make_shared<Gates>()) {
    Worker().PushAsyncCmd([gates = gates_, onEnter] {
      onEnter();
      gates->inside.Open();
      gates->release.Wait();
    });
    EXPECT_TRUE(gates_->inside.Wait());
  }
  ~BlockedWorker() { Release(); }
  void Release() { gates_->release.Open(); }

 private:
  struct Gates {
    Gate inside;
    Gate release;
  };
  std::shared_ptr<Gates> gates_;
};

TEST(MainWorkerTest, CommandsFromOneThreadRunOneAtATimeInPostingOrderOnZelLogin) {
  constexpr int kCommands = 60;
  Journal journal;
  std::atomic<int> active{0};
  std::atomic<int> maxActive{0};
  std::mutex namesMutex;
  std::vector<std::string> names;
  std::vector<std::thread::id> ids;

  auto body = [&](int seq) {
    const int now = ++active;
    int seen = maxActive.load();
    while (now > seen && !maxActive.compare_exchange_weak(seen, now)) {
    }
    {
      std::lock_guard<std::mutex> lock(namesMutex);
      names.push_back(CurrentThreadName());
      ids.push_back(std::this_thread::get_id());
    }
    std::this_thread::yield();  // widen the window a second runner would need
    journal.Add(seq);
    --active;
  };
  for (int seq = 0; seq < kCommands; ++seq) {
    switch (seq % 3) {
      case 0:
        EXPECT_EQ(Worker().PushAsyncCmd([&body, seq] {
          body(seq);
          return -7;  // the result of an asynchronous command is dropped
        }),
                  0);
        break;
      case 1:
        Worker().PushAsyncCmd([&body, seq] { body(seq); });
        break;
      default: {
        const std::function<int()> bound = [&body, seq] {
          body(seq);
          return 0;
        };
        EXPECT_EQ(Worker().PushAsyncCmd(bound), 0);
      }
    }
  }
  Drain();

  std::vector<int> expected(kCommands);
  for (int i = 0; i < kCommands; ++i) expected[i] = i;
  EXPECT_EQ(journal.Entries(), expected);
  EXPECT_EQ(maxActive.load(), 1);
  std::lock_guard<std::mutex> lock(namesMutex);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i], "zel_login");
    EXPECT_EQ(ids[i], ids[0]);
  }
  EXPECT_NE(ids[0], std::this_thread::get_id());
}

TEST(MainWorkerTest, ConcurrentPostersEachKeepTheirOwnOrder) {
  constexpr int kPosters = 4;
  constexpr int kPerPoster = 250;
  Journal journal;
  std::vector<std::thread> posters;
  for (int poster = 0; poster < kPosters; ++poster) {
    posters.emplace_back([&journal, poster] {
      for (int i = 0; i < kPerPoster; ++i) {
        Worker().PushAsyncCmd([&journal, poster, i] { journal.Add(poster * 100000 + i); });
      }
    });
  }
  for (auto& t : posters) t.join();
  Drain();

  const std::vector<int> entries = journal.Entries();
  ASSERT_EQ(entries.size(), static_cast<size_t>(kPosters * kPerPoster));
  std::vector<int> next(kPosters, 0);
  for (int entry : entries) {
    const int poster = entry / 100000;
    ASSERT_EQ(entry % 100000, next[poster]) << "poster " << poster << " ran out of order";
    ++next[poster];
  }
}

TEST(MainWorkerTest, PostsHandedFromThreadToThreadRunInTheOrderTheyWereMade) {
  // Each poster waits for its turn, so every append took the mutex after the
  // previous one: the run order must be the turn order, across threads.
  constexpr int kPosters = 3;
  constexpr int kTurns = 30;
  Journal journal;
  std::mutex turnMutex;
  std::condition_variable turnCond;
  int turn = 0;
  std::vector<std::thread> posters;
  for (int poster = 0; poster < kPosters; ++poster) {
    posters.emplace_back([&, poster] {
      for (;;) {
        std::unique_lock<std::mutex> lock(turnMutex);
        turnCond.wait(lock, [&] { return turn >= kTurns || turn % kPosters == poster; });
        if (turn >= kTurns) return;
        const int mine = turn;
        Worker().PushAsyncCmd([&journal, mine] { journal.Add(mine); });
        ++turn;
        turnCond.notify_all();
      }
    });
  }
  for (auto& t : posters) t.join();
  Drain();

  std::vector<int> expected(kTurns);
  for (int i = 0; i < kTurns; ++i) expected[i] = i;
  EXPECT_EQ(journal.Entries(), expected);
}

TEST(MainWorkerTest, CommandPostedFromACommandRunsAfterEverythingQueuedBeforeIt) {
  Journal journal;
  {
    BlockedWorker blocked;
    Worker().PushAsyncCmd([&journal] {
      Worker().PushAsyncCmd([&journal] { journal.Add(3); });
      journal.Add(1);  // still inside the first command: the nested one must wait
    });
    Worker().PushAsyncCmd([&journal] { journal.Add(2); });
  }
  // The first drain may be queued before the nested command is posted (the
  // blocked worker is released while it is being queued), so the nested one can
  // still be behind it; the second drain is queued after the nested post.
  Drain();
  Drain();
  EXPECT_EQ(journal.Entries(), (std::vector<int>{1, 2, 3}));
}

TEST(MainWorkerTest, SyncPostReturnsTheValueOnlyAfterItRanBehindTheQueue) {
  for (int value : {0, -1, 1, 412200002, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(value);
    int queuedBeforeRan = 0;  // plain ints: ThreadSanitizer checks the hand-over
    std::string ranOn;
    for (int i = 0; i < 5; ++i) {
      Worker().PushAsyncCmd([&queuedBeforeRan] { ++queuedBeforeRan; });
    }
    const int result = Worker().PushSyncCmd([&] {
      ranOn = CurrentThreadName();
      return queuedBeforeRan == 5 ? value : INT_MIN + 1;
    });
    EXPECT_EQ(result, value);
    EXPECT_EQ(ranOn, "zel_login");
  }
}

TEST(MainWorkerTest, SyncPostIsAnsweredMinusTwoInsteadOfHangingOrThrowing) {
  // Made on the worker it would wait for itself; a throwing function never answers.
  int fromInside = 0;
  EXPECT_EQ(Worker().PushSyncCmd([&fromInside] {
    fromInside = MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 5; });
    return 1;
  }),
            1);
  EXPECT_EQ(fromInside, -2);

  EXPECT_EQ(Worker().PushSyncCmd([]() -> int { throw std::runtime_error("sync failure"); }), -2);
  EXPECT_EQ(Worker().PushSyncCmd([]() -> int { throw 3; }), -2);
  EXPECT_EQ(Worker().PushSyncCmd(std::function<int()>()), -2);
  EXPECT_EQ(Worker().PushSyncCmd([] { return 6; }), 6);  // the worker carries on
}

TEST(MainWorkerTest, EscapingExceptionIsLoggedAsErrorAndTheNextCommandRuns) {
  commonlib_testing::ScopedLogLevel level(LOG_LEVEL_INFO);
  commonlib_testing::LogCapture capture;
  Journal journal;
  Worker().PushAsyncCmd([]() -> int { throw std::runtime_error("disk on fire"); });
  Worker().PushAsyncCmd([] { throw 42; });
  Worker().PushAsyncCmd([&journal] { journal.Add(1); });
  Drain();

  EXPECT_EQ(journal.Entries(), std::vector<int>{1});
  bool loggedText = false;
  bool loggedUnknown = false;
  for (const std::string& line : capture.lines()) {
    if (line.find("[ERROR]") == std::string::npos) continue;
    loggedText = loggedText || line.find("disk on fire") != std::string::npos;
    loggedUnknown = loggedUnknown || line.find("unknown exception") != std::string::npos;
  }
  EXPECT_TRUE(loggedText);
  EXPECT_TRUE(loggedUnknown);
}

TEST(MainWorkerTest, RunOnceReturnsBeforeItsFunctionRunsOutsideTheQueue) {
  // The main worker stays blocked throughout: a one-shot function does not wait for it.
  BlockedWorker blocked;
  Gate firstStarted;
  Gate secondStarted;
  Gate release;
  std::atomic<int> finished{0};
  EXPECT_EQ(Worker().PushRunOnceCmd([&] {
    firstStarted.Open();
    release.Wait();
    ++finished;
    return 1;
  }),
            0);
  EXPECT_EQ(Worker().PushRunOnceCmd([&] {
    secondStarted.Open();
    release.Wait();
    ++finished;
    return 0;
  }),
            0);
  // Both are inside their functions at the same time, neither has finished.
  EXPECT_TRUE(firstStarted.Wait());
  EXPECT_TRUE(secondStarted.Wait());
  EXPECT_EQ(finished.load(), 0);
  release.Open();
  for (int i = 0; i < 10000 && finished.load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(finished.load(), 2);
}

TEST(MainWorkerTest, EachCommandLogsQueueSizeAndProcessingTimeAndCountsOnce) {
  commonlib_testing::ScopedLogLevel level(LOG_LEVEL_INFO);
  mirt_testing::UseManualClock(1700000000000ULL);
  Drain();
  commonlib_testing::LogCapture capture;
  // Read on the worker itself: the count of a command is reported before the
  // next one is taken, so these readings are exact.
  uint64_t countAtBlocker = 0;
  uint64_t countAtLast = 0;
  std::vector<std::string> linesAtLast;
  Gate lastRan;
  {
    BlockedWorker blocked([&] { countAtBlocker = qor_track::testing::MsgDotCount(); });
    Worker().PushAsyncCmd([] { mirt_testing::AdvanceClock(25); });
    Worker().PushAsyncCmd([] {});
    Worker().PushAsyncCmd([&] {
      countAtLast = qor_track::testing::MsgDotCount();
      linesAtLast = capture.lines();
      lastRan.Open();
    });
  }
  ASSERT_TRUE(lastRan.Wait());
  Drain();
  mirt_testing::UseRealClock();

  std::vector<std::string> workerLines;
  for (const std::string& line : linesAtLast) {
    for (const char* marker : {"----------------------------- queue size = ", "=========================== proc time = "}) {
      const size_t at = line.find(marker);
      if (at != std::string::npos && line.find("[INFO]") != std::string::npos) {
        workerLines.push_back(line.substr(at));
      }
    }
  }
  // A late line of the command before the blocker may lead; start at the blocker.
  while (!workerLines.empty() && workerLines.front().find("queue size") == std::string::npos) {
    workerLines.erase(workerLines.begin());
  }
  const std::vector<std::string> expected = {
      "----------------------------- queue size = 0",   // the blocker, alone
      "=========================== proc time = 0 ms",
      "----------------------------- queue size = 2",   // the clock-advancing command
      "=========================== proc time = 25 ms",
      "----------------------------- queue size = 1",
      "=========================== proc time = 0 ms",
      "----------------------------- queue size = 0",   // the reading command
  };
  EXPECT_EQ(workerLines, expected);
  EXPECT_EQ(countAtLast - countAtBlocker, 3u);
}

}  // namespace
}  // namespace loginlogic

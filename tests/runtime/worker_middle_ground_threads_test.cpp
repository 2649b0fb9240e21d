// The middle-ground worker: order, release of each command after it ran, the
// slow-command warning, escaping exceptions and a command that cannot be allocated.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "loginlogic_message.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_os_adapter/testing.h"

namespace {

// Non-throwing allocations of this thread fail while this is above zero.
thread_local int t_failNothrowAllocations = 0;

}  // namespace

// Forwards to the ordinary form, so sanitizers still pair every allocation.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (t_failNothrowAllocations > 0) {
    --t_failNothrowAllocations;
    return nullptr;
  }
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace loginlogic {
namespace {

class Journal {
 public:
  void Add(std::string entry) {
    // Notified under the lock: a waiter that returns may destroy the journal at once.
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
    cond_.notify_all();
  }
  // Waits until `entry` was added; then returns everything so far.
  std::vector<std::string> WaitFor(const std::string& entry) {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const auto& e : entries_) {
        if (e == entry) return true;
      }
      return false;
    });
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  std::vector<std::string> entries_;
};

// Writes into the journal when the command that holds it is destroyed.
struct ReleaseProbe {
  ReleaseProbe(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
  ReleaseProbe(const ReleaseProbe&) = delete;
  ReleaseProbe& operator=(const ReleaseProbe&) = delete;
  ~ReleaseProbe() { journal.Add("released " + name); }
  Journal& journal;
  std::string name;
};

MsgMiddleGroundThreadMgr& Worker() { return *MsgMiddleGroundThreadMgr::getInst(); }

int Post(Journal& journal, const std::string& name, std::function<void()> body = [] {}) {
  auto probe = std::make_shared<ReleaseProbe>(journal, name);
  return Worker().PushAsyncCmd(std::function<int()>([&journal, name, body, probe = std::move(probe)] {
    journal.Add("ran " + name);
    body();
    return 0;
  }));
}

TEST(MiddleGroundWorkerTest, RunsInOrderAndReleasesEachCommandBeforeTheNext) {
  Journal journal;
  for (const char* name : {"a", "b", "c"}) EXPECT_EQ(Post(journal, name), 0);
  const std::vector<std::string> entries = journal.WaitFor("released c");
  EXPECT_EQ(entries, (std::vector<std::string>{"ran a", "released a", "ran b", "released b", "ran c",
                                               "released c"}));
}

TEST(MiddleGroundWorkerTest, RunsOnAThreadOfItsOwn) {
  Journal journal;
  std::thread::id ranOn;
  Post(journal, "where", [&ranOn] { ranOn = std::this_thread::get_id(); });
  journal.WaitFor("released where");
  EXPECT_NE(ranOn, std::this_thread::get_id());
  std::thread::id mainWorker;
  MsgMainThreadMgr::getInst()->PushSyncCmd([&mainWorker] {
    mainWorker = std::this_thread::get_id();
    return 0;
  });
  EXPECT_NE(ranOn, mainWorker);
}

TEST(MiddleGroundWorkerTest, WarnsOnlyAboutCommandsSlowerThan3000Ms) {
  commonlib_testing::ScopedLogLevel level(LOG_LEVEL_INFO);
  constexpr uint64_t kStart = 1700000000000ULL;
  struct Case {
    const char* name;
    std::function<void()> during;
    uint64_t elapsedMs;
    bool warned;
  };
  const auto advance = [](uint64_t ms) { return [ms] { mirt_testing::AdvanceClock(ms); }; };
  const std::vector<Case> cases = {
      {"2999 ms", advance(2999), 2999, false},
      {"exactly 3000 ms", advance(3000), 3000, false},
      {"3001 ms", advance(3001), 3001, true},
      {"45 s", advance(45000), 45000, true},
      {"wall clock set back", [] { mirt_testing::UseManualClock(kStart - 60000); }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mirt_testing::UseManualClock(kStart);
    commonlib_testing::LogCapture capture;
    Journal journal;
    Post(journal, "slow", c.during);
    // Each later command starts once the one before it has logged everything.
    Post(journal, "after");
    Post(journal, "fence");
    journal.WaitFor("ran after");
    const std::vector<std::string> lines = capture.lines();
    journal.WaitFor("ran fence");  // no command reads the clock while it is switched
    mirt_testing::UseRealClock();

    const std::string warning =
        "begin time: " + std::to_string(kStart) + ", use time: " + std::to_string(c.elapsedMs);
    bool foundWarning = false;
    bool foundProcTime = false;
    for (const std::string& line : lines) {
      if (line.find("begin time: ") != std::string::npos) {
        EXPECT_NE(line.find("[WARN]"), std::string::npos) << line;
        EXPECT_NE(line.find(warning), std::string::npos) << line;
        foundWarning = true;
      }
      foundProcTime = foundProcTime ||
                      line.find("=========================== proc time = " + std::to_string(c.elapsedMs) +
                                " ms") != std::string::npos;
    }
    EXPECT_EQ(foundWarning, c.warned);
    EXPECT_TRUE(foundProcTime);
    journal.WaitFor("released fence");
  }
}

TEST(MiddleGroundWorkerTest, EscapingExceptionIsLoggedAndTheNextCommandRuns) {
  commonlib_testing::LogCapture capture;
  Journal journal;
  Post(journal, "throws", [] { throw std::runtime_error("tls handshake exploded"); });
  Post(journal, "next");
  const std::vector<std::string> entries = journal.WaitFor("released next");
  EXPECT_EQ(entries, (std::vector<std::string>{"ran throws", "released throws", "ran next", "released next"}));
  bool logged = false;
  for (const std::string& line : capture.lines()) {
    logged = logged || (line.find("[ERROR]") != std::string::npos &&
                        line.find("tls handshake exploded") != std::string::npos);
  }
  EXPECT_TRUE(logged);
}

TEST(MiddleGroundWorkerTest, CommandThatCannotBeAllocatedIsReportedWithOne) {
  Worker();  // the manager itself exists before allocations start failing
  commonlib_testing::LogCapture capture;
  bool ran = false;
  t_failNothrowAllocations = 1;
  const int result = Worker().PushAsyncCmd([&ran] {
    ran = true;
    return 0;
  });
  t_failNothrowAllocations = 0;
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(capture.contains("new func failed"));

  Journal journal;  // nothing half-queued: the next command runs normally
  EXPECT_EQ(Post(journal, "next"), 0);
  journal.WaitFor("released next");
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace loginlogic

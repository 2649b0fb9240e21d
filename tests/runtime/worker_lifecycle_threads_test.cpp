// The end of the main worker: a stop is final for the process, so every case runs
// in a child process of its own. Also: the process exits cleanly with both
// workers alive and busy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <sys/syscall.h>

#include "loginlogic_message.h"

namespace loginlogic {
namespace {

using WorkerEvent = MsgMainThreadMgr::WorkerEvent;

// gtest assertions do not reach the parent from inside a death-test statement:
// a failed check names itself on stderr and exits with 1.
[[noreturn]] void Fail(const char* what, int line) {
  std::fprintf(stderr, "check failed at line %d: %s\n", line, what);
  std::fflush(stderr);
  _exit(1);
}
#define REQUIRE(cond)                 \
  do {                                \
    if (!(cond)) Fail(#cond, __LINE__); \
  } while (0)

// What the worker reported. Heap-allocated and never freed, so nothing is
// destroyed under the worker while a child exits.
struct Reports {
  std::mutex mutex;
  std::condition_variable cond;
  int waiting = 0;
  bool ended = false;
};
Reports& TheReports() {
  static Reports* reports = new Reports();
  return *reports;
}

void Observe(WorkerEvent event) {
  Reports& r = TheReports();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (event == WorkerEvent::kWaiting) {
      ++r.waiting;
    } else {
      r.ended = true;
    }
  }
  r.cond.notify_all();
}

void ResetWaiting() {
  std::lock_guard<std::mutex> lock(TheReports().mutex);
  TheReports().waiting = 0;
}

template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds patience) {
  Reports& r = TheReports();
  std::unique_lock<std::mutex> lock(r.mutex);
  return r.cond.wait_for(lock, patience, [&] { return pred(r); });
}

bool WaitEnded(std::chrono::milliseconds patience = std::chrono::seconds(10)) {
  return WaitFor([](const Reports& r) { return r.ended; }, patience);
}

bool WaitWaiting() {
  return WaitFor([](const Reports& r) { return r.waiting > 0; }, std::chrono::seconds(10));
}

int WaitingCount() {
  std::lock_guard<std::mutex> lock(TheReports().mutex);
  return TheReports().waiting;
}

// Posts an asynchronous command whose captured probe tells whether it ran and
// whether the command has been destroyed.
struct Probe {
  std::shared_ptr<std::atomic<bool>> ran = std::make_shared<std::atomic<bool>>(false);
  std::weak_ptr<std::atomic<bool>> alive = ran;

  void Post() {
    MsgMainThreadMgr::getInst()->PushAsyncCmd([ran = std::move(ran)] { ran->store(true); });
  }
  bool Ran() const {
    auto still = alive.lock();
    return still && still->load();
  }
  bool Released() const { return alive.expired(); }
};

int SyncAnswer(bool* ran) {
  return MsgMainThreadMgr::getInst()->PushSyncCmd([ran] {
    *ran = true;
    return 9;
  });
}

// After the end: a waiting caller is answered -2 at once without running, and
// an asynchronous command is released without running.
void RequireEverythingRefused() {
  bool ran = false;
  REQUIRE(SyncAnswer(&ran) == -2);
  REQUIRE(!ran);
  Probe later;
  later.Post();
  REQUIRE(later.Released());
}

bool ThreadIsSleeping(long tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = content.rfind(')');
  return close != std::string::npos && close + 2 < content.size() && content[close + 2] == 'S';
}

TEST(MainWorkerStopDeathTest, StopWhileWaitingDropsTheNextCommandAndEnds) {
  EXPECT_EXIT(
      {
        MsgMainThreadMgr::SetObserverForTest(&Observe);
        MsgMainThreadMgr* worker = MsgMainThreadMgr::getInst();
        REQUIRE(worker->PushSyncCmd([] {
          ResetWaiting();  // on the worker: the next report comes after this command
          return 4;
        }) == 4);
        REQUIRE(WaitWaiting());

        worker->StopThread();
        // Nothing wakes the worker: it still waits, and no waiting caller is taken in.
        REQUIRE(!WaitEnded(std::chrono::milliseconds(20)));
        bool ran = false;
        REQUIRE(SyncAnswer(&ran) == -2);
        REQUIRE(!ran);
        REQUIRE(!WaitEnded(std::chrono::milliseconds(5)));

        Probe next;
        next.Post();  // taken, dropped without running; the worker ends
        REQUIRE(WaitEnded());
        REQUIRE(next.Released());
        REQUIRE(!next.Ran());
        RequireEverythingRefused();
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A command that holds the worker until released.
struct Hold {
  std::mutex mutex;
  std::condition_variable cond;
  bool inside = false;
  bool release = false;
  bool finished = false;

  static std::shared_ptr<Hold> Post() {
    auto hold = std::make_shared<Hold>();
    MsgMainThreadMgr::getInst()->PushAsyncCmd([hold] {
      std::unique_lock<std::mutex> lock(hold->mutex);
      hold->inside = true;
      hold->cond.notify_all();
      hold->cond.wait(lock, [&] { return hold->release; });
      hold->finished = true;
    });
    return hold;
  }
  bool WaitInside() {
    std::unique_lock<std::mutex> lock(mutex);
    return cond.wait_for(lock, std::chrono::seconds(10), [&] { return inside; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
    cond.notify_all();
  }
  bool Finished() {
    std::lock_guard<std::mutex> lock(mutex);
    return finished;
  }
};

TEST(MainWorkerStopDeathTest, StopWhileACommandRunsLetsItFinishAndRunsNothingAfter) {
  EXPECT_EXIT(
      {
        MsgMainThreadMgr::SetObserverForTest(&Observe);
        MsgMainThreadMgr* worker = MsgMainThreadMgr::getInst();
        // The first hold keeps the worker away while the running command and the
        // two behind it are queued together.
        auto first = Hold::Post();
        REQUIRE(first->WaitInside());
        auto running = Hold::Post();

        // Queued behind the running command: a waiting caller and an asynchronous one.
        std::atomic<long> callerTid{0};
        bool syncRan = false;
        std::promise<int> syncResult;
        std::future<int> syncAnswer = syncResult.get_future();
        std::thread caller([&] {
          callerTid = static_cast<long>(syscall(SYS_gettid));
          syncResult.set_value(SyncAnswer(&syncRan));
        });
        while (callerTid.load() == 0 || !ThreadIsSleeping(callerTid.load())) {
          std::this_thread::yield();  // asleep only once it waits on its answer
        }
        Probe queued;
        queued.Post();

        first->Release();
        REQUIRE(running->WaitInside());
        worker->StopThread();
        running->Release();
        REQUIRE(WaitEnded());
        // Answered at the end, not left waiting.
        REQUIRE(syncAnswer.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
        caller.join();
        REQUIRE(running->Finished());
        REQUIRE(syncAnswer.get() == -2);
        REQUIRE(!syncRan);
        REQUIRE(queued.Released());
        REQUIRE(!queued.Ran());
        RequireEverythingRefused();
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MainWorkerStopDeathTest, StopBeforeTheFirstCheckEndsWithoutTakingACommand) {
  EXPECT_EXIT(
      {
        MsgMainThreadMgr::SetObserverForTest(&Observe);
        MsgMainThreadMgr::StopThread();  // the flag is process-wide: no worker yet
        MsgMainThreadMgr::getInst();
        REQUIRE(WaitEnded());
        REQUIRE(WaitingCount() == 0);  // it never waited for a command
        RequireEverythingRefused();
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(WorkerExitDeathTest, ProcessExitsCleanlyWhileBothWorkersAreBusy) {
  EXPECT_EXIT(
      {
        // Static objects are destroyed by exit() while posts and commands go on.
        std::atomic<int>* ran = new std::atomic<int>(0);
        std::thread poster([ran] {
          for (;;) {
            MsgMainThreadMgr::getInst()->PushAsyncCmd([ran] { ++*ran; });
            MsgMiddleGroundThreadMgr::getInst()->PushAsyncCmd([ran] {
              ++*ran;
              return 0;
            });
            std::this_thread::yield();
          }
        });
        poster.detach();
        while (ran->load() < 200) std::this_thread::yield();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace loginlogic

// The thread on which stand-ins call back: order, waiting, re-entry and shutdown.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform_common/call_journal.h"
#include "platform_common/callback_thread.h"
#include "platform_common/wait.h"

namespace {

using namespace std::chrono_literals;
using platform_common::CallbackThread;
using platform_common::Signal;
using platform_common::WaitUntil;

// Appends from any thread; read once the thread is idle.
class Trace {
 public:
  void Add(const std::string& step) {
    std::lock_guard<std::mutex> lock(mutex_);
    steps_.push_back(step);
  }
  std::vector<std::string> Steps() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return steps_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> steps_;
};

// Occupies the thread until released, so that what is posted meanwhile stays queued.
class Blocker {
 public:
  // The posted task holds a pointer to this object, so the Blocker must stay alive until that task
  // has returned. Waiting for `entered_` means the task is already running when the constructor
  // ends, so it no longer counts as pending and later posts queue up behind it.
  explicit Blocker(CallbackThread& thread) {
    thread.Post([this] {
      entered_.Notify();
      release_.WaitFor();
    });
    entered_.WaitFor();
  }
  void Release() { release_.Notify(); }

 private:
  Signal entered_;
  Signal release_;
};

TEST(CallbackThread, RunsTasksInPostingOrderOnItsOwnNamedThread) {
  CallbackThread thread("cb_order");
  Trace trace;
  std::atomic<bool> foreignThread{false};
  std::string name;

  // Hold the thread so that A and B are both queued before A posts C.
  Blocker blocker(thread);
  thread.Post([&] {
    trace.Add("A");
    thread.Post([&] { trace.Add("C"); });
    // Linux limits a thread name to 16 bytes including the terminator, so the eight letters of
    // "cb_order" come back whole.
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
    // A plain string is enough here: this task writes it, and the test reads it after WaitIdle has
    // returned.
    name = buffer;
  });
  thread.Post([&] {
    trace.Add("B");
    foreignThread = std::this_thread::get_id() != thread.ThreadId();
  });
  // The blocking task is running, not queued, and A has not yet posted C, which leaves A and B.
  EXPECT_EQ(thread.Pending(), 2u);
  blocker.Release();

  ASSERT_TRUE(thread.WaitIdle(5s));
  // C comes last although A posts it before B runs, because B already stood in the queue by then.
  EXPECT_EQ(trace.Steps(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_FALSE(foreignThread);
  EXPECT_NE(thread.ThreadId(), std::this_thread::get_id());
  EXPECT_EQ(name, "cb_order");
}

TEST(CallbackThread, PostAndWaitReturnsAfterTheTaskAndRunsInlineFromItsOwnTask) {
  CallbackThread thread("cb_wait");
  Trace trace;
  std::atomic<bool> done{false};

  EXPECT_TRUE(thread.PostAndWait([&] {
    // The pause makes a PostAndWait that returns too early visible, since `done` would then still
    // be false.
    std::this_thread::sleep_for(2ms);
    done = true;
  }));
  EXPECT_TRUE(done);

  // Waiting for its own queue from inside a task could never end; it runs at once instead.
  EXPECT_TRUE(thread.PostAndWait([&] {
    trace.Add("outer");
    EXPECT_TRUE(thread.PostAndWait([&] { trace.Add("inner"); }));
    trace.Add("outer-end");
    EXPECT_FALSE(thread.WaitIdle(1ms));  // it cannot wait for itself either
  }));
  EXPECT_EQ(trace.Steps(), (std::vector<std::string>{"outer", "inner", "outer-end"}));
}

TEST(CallbackThread, KeepsRunningAfterATaskThrows) {
  CallbackThread thread("cb_throw");
  // One exception derives from std::exception and the other is a bare int, so a handler for
  // std::exception alone would not be enough. An exception that escapes a thread's function ends
  // the whole process.
  thread.Post([] { throw std::runtime_error("broken handler"); });
  thread.Post([] { throw 42; });
  std::atomic<bool> ran{false};
  EXPECT_TRUE(thread.PostAndWait([&] { ran = true; }));
  EXPECT_TRUE(ran);
  // True reports that the task was run, not that it succeeded; the exception does not reach the
  // waiting caller.
  EXPECT_TRUE(thread.PostAndWait([] { throw std::runtime_error("waited on"); }));
}

TEST(CallbackThread, WaitIdleCoversTasksThatTasksPost) {
  CallbackThread thread("cb_idle");
  std::atomic<int> count{0};
  // Each task posts its successor before it returns, so chain(5) runs for 5, 4, 3, 2, 1 and 0, six
  // tasks in all. `left` is captured by value because the parameter is gone by the time the posted
  // task runs. During the sleep the queue is empty while a task still runs, so an empty queue
  // alone must not count as idle.
  std::function<void(int)> chain = [&](int left) {
    std::this_thread::sleep_for(100us);
    ++count;
    if (left > 0) {
      thread.Post([&, left] { chain(left - 1); });
    }
  };
  thread.Post([&] { chain(5); });
  ASSERT_TRUE(thread.WaitIdle(5s));
  EXPECT_EQ(count, 6);
}

TEST(CallbackThread, DropPendingReleasesWaitersWithoutRunningTheirTasks) {
  CallbackThread thread("cb_drop");
  std::atomic<bool> droppedRan{false};
  Blocker blocker(thread);

  // -1 means that the waiter has not returned yet, 0 that its task was dropped and 1 that it ran.
  std::atomic<int> waiterResult{-1};
  std::thread waiter([&] { waiterResult = thread.PostAndWait([&] { droppedRan = true; }) ? 1 : 0; });
  // Without this wait DropPending could come before the waiter's post, find an empty queue and
  // return 0.
  ASSERT_TRUE(WaitUntil([&] { return thread.Pending() == 1; }));
  EXPECT_EQ(thread.DropPending(), 1u);
  // The join comes before the release, which shows that dropping alone frees the waiter while the
  // thread is still occupied.
  waiter.join();
  EXPECT_EQ(waiterResult, 0);

  blocker.Release();
  ASSERT_TRUE(thread.WaitIdle(5s));
  EXPECT_FALSE(droppedRan);
  EXPECT_TRUE(thread.Post([] {}));  // dropping is not stopping
}

TEST(CallbackThread, StopLetsTheRunningTaskFinishAndRefusesTheRest) {
  CallbackThread thread("cb_stop");
  std::atomic<bool> runningFinished{false};
  std::atomic<bool> queuedRan{false};
  Signal entered;
  Signal release;
  thread.Post([&] {
    entered.Notify();
    release.WaitFor();
    runningFinished = true;
  });
  // The first task has to be running before the stop; if it were still queued, it would be refused
  // with the rest.
  ASSERT_TRUE(entered.WaitFor());
  std::atomic<int> waiterResult{-1};
  std::thread waiter([&] { waiterResult = thread.PostAndWait([&] { queuedRan = true; }) ? 1 : 0; });
  ASSERT_TRUE(WaitUntil([&] { return thread.Pending() == 1; }));

  // Stop waits for the running task, which itself waits for `release`, so calling it on this
  // thread would block before the notify below. Empty tasks that the polling gets accepted before
  // the stop takes force just queue behind the held task.
  std::thread stopper([&] { thread.Stop(); });
  // Release the running task only once the stop is in force (posts are refused).
  ASSERT_TRUE(WaitUntil([&] { return !thread.Post([] {}); }));
  release.Notify();
  stopper.join();
  waiter.join();

  EXPECT_TRUE(runningFinished);
  EXPECT_FALSE(queuedRan);
  EXPECT_EQ(waiterResult, 0);
  EXPECT_FALSE(thread.PostAndWait([] {}));
  // After a stop nothing runs and nothing is queued, so the thread counts as idle.
  EXPECT_TRUE(thread.WaitIdle(1ms));
  thread.Stop();  // a second stop is harmless
}

TEST(CallbackThread, StopWithinGivesUpOnAStuckTaskAndLetsItFinishAlone) {
  // The stuck task outlives both the inner block and the thread object, so it shares ownership of
  // the signals instead of referring to locals.
  auto release = std::make_shared<Signal>();
  auto finished = std::make_shared<Signal>();
  {
    CallbackThread thread("cb_exit");
    Blocker blocker(thread);  // occupies the thread first
    blocker.Release();
    ASSERT_TRUE(thread.WaitIdle(5s));
    thread.Post([release, finished] {
      release->WaitFor();
      finished->Notify();
    });
    // An empty queue shows that the task has been taken up. Left in the queue, it could be
    // discarded by the stop, and `finished` would not be notified.
    ASSERT_TRUE(WaitUntil([&] { return thread.Pending() == 0; }));
    EXPECT_FALSE(thread.StopWithin(2ms));
  }  // destroying the stopped object does not wait for the stuck task either
  // The task is freed after the CallbackThread is gone, so the notification below proves that it
  // can finish without that object.
  release->Notify();
  EXPECT_TRUE(finished->WaitFor());

  CallbackThread quick("cb_exit2");
  quick.Post([] { std::this_thread::sleep_for(1ms); });
  EXPECT_TRUE(quick.StopWithin(5s));
  EXPECT_FALSE(quick.Post([] {}));
}

TEST(CallbackThread, MayBeDestroyedFromOneOfItsOwnTasks) {
  auto* thread = new CallbackThread("cb_self");
  auto afterDelete = std::make_shared<Signal>();
  // The task deletes the thread it runs on, so the test must not touch `thread` after this post.
  // Reading `afterDelete` after the delete also needs the running task's captures to survive the
  // destruction of the queue.
  thread->Post([thread, afterDelete] {
    delete thread;
    afterDelete->Notify();
  });
  EXPECT_TRUE(afterDelete->WaitFor());
}

TEST(CallJournal, WaitForCountSeesAppendsFromAnotherThreadAndTimesOut) {
  platform_common::CallJournal<> journal;
  EXPECT_FALSE(journal.WaitForCount("f", 1, 2ms));

  std::thread caller([&] {
    for (int i = 0; i < 3; ++i) {
      platform_common::JournalEntry<> entry;
      entry.function = "f";
      journal.Append(std::move(entry));
    }
  });
  EXPECT_TRUE(journal.WaitForCount("f", 3, 5s));
  caller.join();
  // The caller has been joined and the count stays at 3, so a wait for a fourth entry has to run
  // into its timeout.
  EXPECT_FALSE(journal.WaitForCount("f", 4, 2ms));
}

}  // namespace

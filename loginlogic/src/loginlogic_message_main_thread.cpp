// The main worker: one thread named "zel_login" that runs the module's commands
// one at a time, first in, first out.
#include <atomic>
#include <exception>
#include <iterator>
#include <new>
#include <system_error>
#include <thread>

#include "loginlogic_log.h"
#include "loginlogic_message.h"
#include "qor_os_adapter/mirt.h"
#include "qor_track/qor_track.h"

namespace loginlogic {

namespace {

// Process-wide and trivially destructible, so it stays readable by the worker
// while the process exits. Set once, never cleared.
std::atomic<bool> g_stopFlag{false};
std::atomic<void (*)(MsgMainThreadMgr::WorkerEvent)> g_observer{nullptr};

// A synchronous post made on the worker would wait for itself.
thread_local bool t_onMainWorker = false;

// Keeps list nodes for reuse up to this many; beyond that a burst frees them.
constexpr size_t kMaxSpareNodes = 4096;

// The commands were written by the posting threads on other cores: without a
// hint the worker stalls on the first read of each (its vtable, its function)
// where it could have run the one before meanwhile. Also the list node after
// the next one, so the next call finds its command pointer in the cache.
template <class CommandList>
void PrefetchFront(const CommandList& list) {
  if (list.empty()) return;
  const char* next = reinterpret_cast<const char*>(list.front().get());
  __builtin_prefetch(next);
  __builtin_prefetch(next + 64);
  auto after = std::next(list.begin());
  if (after != list.end()) __builtin_prefetch(&*after);
}

}  // namespace

MsgMainThreadMgr* MsgMainThreadMgr::getInst() {
  // Heap object, intentionally never deleted: the detached worker may still use
  // its mutex and condition variable while static objects are destroyed.
  static MsgMainThreadMgr* const instance = [] {
    auto* created = new MsgMainThreadMgr();
    created->Start();
    return created;
  }();
  return instance;
}

void MsgMainThreadMgr::Start() {
  detail::KeepModuleLoaded();
  try {
    std::thread(&MsgMainThreadMgr::ThreadFunc, this).detach();
  } catch (const std::system_error& e) {
    LOGIC_LOG_ERR << "main worker thread start failed: " << e.what();
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;  // no worker will ever answer: refuse every post from now on
  }
}

void MsgMainThreadMgr::StopThread() { g_stopFlag.store(true); }

void MsgMainThreadMgr::SetObserverForTest(void (*observer)(WorkerEvent)) { g_observer.store(observer); }

bool MsgMainThreadMgr::PushCmd(std::shared_ptr<ThreadExecInterface>&& cmd, bool waitingCaller) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A waiting caller is refused once the stop flag is set: nothing may answer
    // it any more. Under the mutex, so the worker's final drain cannot miss it.
    if (ended_ || (waitingCaller && g_stopFlag.load())) {
      return false;
    }
    if (!spareNodes_.empty()) {
      spareNodes_.front() = std::move(cmd);
      queue_.splice(queue_.end(), spareNodes_, spareNodes_.begin());
    } else {
      queue_.push_back(std::move(cmd));
    }
    pending_.fetch_add(1, std::memory_order_relaxed);
    wake = workerWaiting_;
  }
  // Outside the lock, so the woken worker does not block on the mutex at once;
  // the order of appends is already fixed under the lock. A busy worker needs no
  // wake-up: it looks at the queue again before it waits.
  if (wake) {
    cond_.notify_all();
  }
  return true;
}

template <class Exec, class Func>
bool MsgMainThreadMgr::PushNew(Func&& func) {
  std::shared_ptr<ThreadExecInterface> cmd;
  try {
    cmd = std::make_shared<Exec>(std::forward<Func>(func));
    // A refused command dies here, outside the lock; it was never going to run.
    PushCmd(std::move(cmd), false);
  } catch (const std::bad_alloc&) {
    LOGIC_LOG_ERR << "new func failed";
    return false;
  }
  return true;
}

int MsgMainThreadMgr::PushAsyncCmd(const std::function<int()>& func) {
  return PushNew<ThreadAsyncRetExec>(func) ? 0 : 1;
}

int MsgMainThreadMgr::PushAsyncCmd(std::function<int()>&& func) {
  return PushNew<ThreadAsyncRetExec>(std::move(func)) ? 0 : 1;
}

void MsgMainThreadMgr::PushAsyncCmd(const std::function<void()>& func) { PushNew<ThreadNoRetExec>(func); }

void MsgMainThreadMgr::PushAsyncCmd(std::function<void()>&& func) {
  PushNew<ThreadNoRetExec>(std::move(func));
}

bool MsgMainThreadMgr::OnWorkerThread() { return t_onMainWorker; }

int MsgMainThreadMgr::PushSyncCmd(std::function<int()> func) {
  if (t_onMainWorker) {
    LOGIC_LOG_ERR << "PushSyncCmd called on the main worker, refused";
    return ThreadExec::kNotRun;
  }
  std::future<int> result;
  try {
    std::promise<int> promise;
    result = promise.get_future();
    std::shared_ptr<ThreadExecInterface> cmd = std::make_shared<ThreadExec>(std::move(func), std::move(promise));
    if (!PushCmd(std::move(cmd), true)) {
      LOGIC_LOG_ERR << "PushSyncCmd refused: the main worker has stopped";
      return ThreadExec::kNotRun;
    }
  } catch (const std::bad_alloc&) {
    LOGIC_LOG_ERR << "pThreadExec new failed!";
    return ThreadExec::kNotRun;
  }
  try {
    return result.get();
  } catch (...) {
    return ThreadExec::kNotRun;
  }
}

namespace {
std::atomic<bool> g_failRunOnce{false};
}  // namespace

void MsgMainThreadMgr::FailRunOnceForTest(bool fail) { g_failRunOnce.store(fail); }

int MsgMainThreadMgr::PushRunOnceCmd(std::function<int()> func) {
  if (g_failRunOnce.load()) {
    LOGIC_LOG_ERR << "PushRunOnceCmd thread start failed: refused for a test";
    return ThreadExec::kNotRun;
  }
  try {
    std::thread(&MsgMainThreadMgr::ThreadRunOnceFunc, std::move(func)).detach();
  } catch (const std::exception& e) {
    LOGIC_LOG_ERR << "PushRunOnceCmd thread start failed: " << e.what();
    return ThreadExec::kNotRun;
  }
  return 0;
}

void MsgMainThreadMgr::ThreadRunOnceFunc(std::function<int()> func) {
  LOGIC_LOG_INFO << "----------------------------- start once -----------------------------";
  const uint64_t begin = MIRT_GetSystemTime();
  ThreadAsyncRetExec once(std::move(func));
  detail::RunCatching(once);
  const auto elapsed = static_cast<int32_t>(MIRT_GetSystemTime() - begin);
  LOGIC_LOG_INFO << "=========================== end once, proc time = " << elapsed << " ms";
}

std::shared_ptr<ThreadExecInterface> MsgMainThreadMgr::TakeNext(CommandList& spentNodes) {
  if (taken_.empty()) {
    // One lock for everything posted so far: the posters and the worker meet on
    // the mutex once per burst, not once per command.
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (spareNodes_.size() < kMaxSpareNodes) {
        spareNodes_.splice(spareNodes_.end(), spentNodes);
      }
      while (queue_.empty()) {
        if (auto observer = g_observer.load(std::memory_order_relaxed)) {
          observer(WorkerEvent::kWaiting);
        }
        workerWaiting_ = true;
        cond_.wait(lock);  // a spurious wake-up finds the queue empty and waits again
        workerWaiting_ = false;
      }
      taken_.splice(taken_.end(), queue_);
    }
    spentNodes.clear();  // left over only when the pool was full; freed outside the lock
  }
  std::shared_ptr<ThreadExecInterface> cmd = std::move(taken_.front());
  spentNodes.splice(spentNodes.end(), taken_, taken_.begin());
  pending_.fetch_sub(1, std::memory_order_relaxed);
  PrefetchFront(taken_);
  return cmd;
}

void MsgMainThreadMgr::ThreadFunc() {
  t_onMainWorker = true;
  MIRT_PthreadSetName("zel_login");
  CommandList spentNodes;
  if (!g_stopFlag.load()) {
    for (;;) {
      std::shared_ptr<ThreadExecInterface> cmd = TakeNext(spentNodes);
      if (g_stopFlag.load()) {
        break;  // the taken command is dropped without running
      }
      LOGIC_LOG_INFO << "----------------------------- queue size = " << pending_.load(std::memory_order_relaxed);
      const uint64_t begin = MIRT_GetSystemTime();
      detail::RunCatching(*cmd);
      Track_MsgDotCount(1);
      const auto elapsed = static_cast<int32_t>(MIRT_GetSystemTime() - begin);
      LOGIC_LOG_INFO << "=========================== proc time = " << elapsed << " ms";
      cmd.reset();  // a waiting caller's future keeps its own shared state
      if (g_stopFlag.load()) {
        break;
      }
    }
  }
  EndWorker();
}

void MsgMainThreadMgr::EndWorker() {
  CommandList left;
  left.swap(taken_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    left.splice(left.end(), queue_);
  }
  // Destroyed outside the lock: a waiting caller of a dropped command is answered
  // with -2, and a destructor that posts again is simply refused.
  left.clear();
  if (auto observer = g_observer.load()) {
    observer(WorkerEvent::kEnded);
  }
}

}  // namespace loginlogic

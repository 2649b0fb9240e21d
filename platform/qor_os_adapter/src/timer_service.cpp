// The relative timers: one thread over a queue ordered by due time, reading the
// adapter's clock. On the manual clock the thread fires only what an advance
// brings due, moving the clock to each timer's due time before its callback.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <pthread.h>

#include "clock.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {

using mirt_internal::IsManualClock;
using mirt_internal::MonotonicMs;

struct QueueKey {
  uint64_t due;
  uint64_t seq;  // keeps timers with the same due time in the order they were armed
  uint32_t handle;
  bool operator<(const QueueKey& other) const { return due != other.due ? due < other.due : seq < other.seq; }
};

struct Timer {
  MIRT_TIMER_CALLBACK callback = nullptr;
  int kind = MIRT_TIMER_ONCE;
  std::string name;
  uint32_t periodMs = 0;
  uint32_t param = 0;
  bool armed = false;
  QueueKey key{};
};

struct RunningCallback {
  uint32_t handle;
  uint64_t serial;
};

constexpr int kErrUnknownTimer = EINVAL;
constexpr auto kExitWait = std::chrono::seconds(2);

class TimerService {
 public:
  // Never destroyed: a timer thread may outlive every static of the process, so
  // its mutex and condition variables must never be torn down under it.
  static TimerService& Instance() {
    static TimerService* service = new TimerService;
    return *service;
  }

  uint32_t Create(MIRT_TIMER_CALLBACK callback, int kind, const char* name) {
    if (callback == nullptr || (kind != MIRT_TIMER_PERIODIC && kind != MIRT_TIMER_ONCE)) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string timerName = name == nullptr ? std::string() : std::string(name);
    if (failCreateAll_ || failCreateNames_.count(timerName) != 0) return 0;
    uint32_t handle = nextHandle_;
    while (handle == 0 || timers_.count(handle) != 0) ++handle;
    nextHandle_ = handle + 1;
    Timer& timer = timers_[handle];
    timer.callback = callback;
    timer.kind = kind;
    timer.name = timerName;
    return handle;
  }

  int Start(uint32_t handle, uint32_t ms, uint32_t param) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = timers_.find(handle);
    if (it == timers_.end()) return kErrUnknownTimer;
    Timer& timer = it->second;
    if (const int forced = ForcedStartResultLocked(timer.name); forced != 0) return forced;
    if (!EnsureThreadLocked()) return EAGAIN;
    timer.periodMs = ms;
    timer.param = param;
    DisarmLocked(timer);
    ArmLocked(timer, handle, MonotonicMs() + ms);
    wake_.notify_all();
    return 0;
  }

  int Stop(uint32_t handle) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = timers_.find(handle);
    if (it == timers_.end()) return kErrUnknownTimer;
    DisarmLocked(it->second);
    WaitForRunningCallbackLocked(lock, handle);
    return 0;
  }

  int Free(uint32_t handle) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = timers_.find(handle);
    if (it == timers_.end()) return kErrUnknownTimer;
    DisarmLocked(it->second);
    timers_.erase(it);
    WaitForRunningCallbackLocked(lock, handle);
    return 0;
  }

  void UseManualClock(uint64_t wallStartMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    mirt_internal::SetManualClock(wallStartMs);
    wake_.notify_all();
  }

  void UseRealClock() {
    std::lock_guard<std::mutex> lock(mutex_);
    mirt_internal::SetRealClock();
    wake_.notify_all();
  }

  void Advance(uint64_t ms) {
    if (OnTimerThread()) {
      // A callback advancing time: we are the timer thread, so run the span here.
      std::unique_lock<std::mutex> lock(mutex_);
      if (!IsManualClock()) return;
      const uint64_t target = MonotonicMs() + ms;
      RunDueUntilLocked(lock, target);
      mirt_internal::MoveManualClockTo(target);
      return;
    }
    std::lock_guard<std::mutex> serial(advanceMutex_);
    std::unique_lock<std::mutex> lock(mutex_);
    if (!IsManualClock()) return;
    const uint64_t target = MonotonicMs() + ms;
    if (stopping_ || !EnsureThreadLocked()) {
      mirt_internal::MoveManualClockTo(target);
      return;
    }
    advanceTarget_ = target;
    advancePending_ = true;
    const uint64_t round = advanceRound_;
    wake_.notify_all();
    advanceDone_.wait(lock, [&] { return advanceRound_ != round || stopping_; });
  }

  std::vector<mirt_testing::TimerInfo> Active(const std::string* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t now = MonotonicMs();
    std::vector<mirt_testing::TimerInfo> result;
    for (const QueueKey& key : queue_) {
      const Timer& timer = timers_.at(key.handle);
      if (name != nullptr && timer.name != *name) continue;
      result.push_back({key.handle, timer.name, timer.kind, timer.periodMs, timer.param,
                        key.due > now ? key.due - now : 0});
    }
    return result;
  }

  void FailCreate(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (name.empty()) failCreateAll_ = true;
    else failCreateNames_.insert(name);
  }

  void FailStart(int code, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (name.empty()) failStartAllCode_ = code;
    else failStartCodes_[name] = code;
  }

  void ClearFailures() {
    std::lock_guard<std::mutex> lock(mutex_);
    failCreateAll_ = false;
    failCreateNames_.clear();
    failStartAllCode_ = 0;
    failStartCodes_.clear();
  }

 private:
  TimerService() = default;

  bool OnTimerThread() const {
    // Written once under the mutex before the thread runs; read by that thread or
    // compared against the caller's own id, which can never match by accident.
    return threadStarted_.load() && std::this_thread::get_id() == threadId_;
  }

  int ForcedStartResultLocked(const std::string& name) const {
    auto it = failStartCodes_.find(name);
    if (it != failStartCodes_.end() && it->second != 0) return it->second;
    return failStartAllCode_;
  }

  bool EnsureThreadLocked() {
    if (threadStarted_.load()) return !stopping_;
    try {
      thread_ = std::thread([this] { ThreadMain(); });
    } catch (const std::exception& error) {
      std::fprintf(stderr, "MIRT timer thread could not start: %s\n", error.what());
      return false;
    }
    threadId_ = thread_.get_id();
    threadStarted_.store(true);
    // Registered once the thread exists, so it runs before the statics made
    // earlier are destroyed: after it, no callback runs during teardown.
    std::atexit([] { Instance().ShutdownAtExit(); });
    return true;
  }

  void ArmLocked(Timer& timer, uint32_t handle, uint64_t due) {
    timer.key = QueueKey{due, nextSeq_++, handle};
    timer.armed = true;
    queue_.insert(timer.key);
  }

  void DisarmLocked(Timer& timer) {
    if (!timer.armed) return;
    queue_.erase(timer.key);
    timer.armed = false;
  }

  // Once Stop or Free returns, a callback of that timer that had already begun
  // on the timer thread has finished too. From inside a callback (the timer
  // thread itself) there is nothing to wait for, and waiting would deadlock.
  void WaitForRunningCallbackLocked(std::unique_lock<std::mutex>& lock, uint32_t handle) {
    if (OnTimerThread()) return;
    const uint64_t begunBefore = nextSerial_;
    callbackDone_.wait(lock, [&] {
      for (const RunningCallback& running : running_) {
        if (running.handle == handle && running.serial < begunBefore) return false;
      }
      return true;
    });
  }

  void ThreadMain() {
    MIRT_PthreadSetName("mirt_timer");
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      if (advancePending_) {
        if (IsManualClock()) {
          RunDueUntilLocked(lock, advanceTarget_);
          mirt_internal::MoveManualClockTo(advanceTarget_);
        }
        advancePending_ = false;
        ++advanceRound_;
        advanceDone_.notify_all();
        continue;
      }
      if (IsManualClock() || queue_.empty()) {
        wake_.wait(lock);
        continue;
      }
      const QueueKey next = *queue_.begin();
      const uint64_t now = MonotonicMs();
      if (next.due > now) {
        wake_.wait_for(lock, std::chrono::milliseconds(next.due - now));
        continue;
      }
      FireLocked(lock, next);
    }
    exited_ = true;
    exitedCv_.notify_all();
  }

  void RunDueUntilLocked(std::unique_lock<std::mutex>& lock, uint64_t target) {
    while (!stopping_ && !queue_.empty() && queue_.begin()->due <= target) {
      const QueueKey next = *queue_.begin();
      mirt_internal::MoveManualClockTo(next.due);
      FireLocked(lock, next);
    }
  }

  void FireLocked(std::unique_lock<std::mutex>& lock, const QueueKey& key) {
    Timer& timer = timers_.at(key.handle);
    DisarmLocked(timer);
    if (timer.kind == MIRT_TIMER_PERIODIC) {
      // A zero period would fire forever within one instant.
      const uint64_t period = timer.periodMs == 0 ? 1 : timer.periodMs;
      uint64_t nextDue = key.due + period;
      const uint64_t now = MonotonicMs();
      // On the real clock a late thread skips the periods it missed.
      if (nextDue <= now) nextDue = now + period;
      ArmLocked(timer, key.handle, nextDue);
    }
    const MIRT_TIMER_CALLBACK callback = timer.callback;
    const uint32_t param = timer.param;
    const uint64_t serial = nextSerial_++;
    running_.push_back({key.handle, serial});
    lock.unlock();
    try {
      callback(param);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "MIRT timer %u callback threw: %s\n", key.handle, error.what());
    } catch (...) {
      std::fprintf(stderr, "MIRT timer %u callback threw\n", key.handle);
    }
    lock.lock();
    for (auto it = running_.begin(); it != running_.end(); ++it) {
      if (it->serial == serial) {
        running_.erase(it);
        break;
      }
    }
    callbackDone_.notify_all();
  }

  void ShutdownAtExit() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    advanceDone_.notify_all();
    if (OnTimerThread()) {
      // exit() from inside a callback: the thread cannot wait for itself.
      lock.unlock();
      thread_.detach();
      return;
    }
    // A callback blocked forever must not hang the exit; the thread is then left
    // behind rather than joined.
    const bool exited = exitedCv_.wait_for(lock, kExitWait, [&] { return exited_; });
    lock.unlock();
    if (exited) thread_.join();
    else thread_.detach();
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable callbackDone_;
  std::condition_variable advanceDone_;
  std::condition_variable exitedCv_;
  std::mutex advanceMutex_;

  std::unordered_map<uint32_t, Timer> timers_;
  std::set<QueueKey> queue_;
  std::vector<RunningCallback> running_;
  uint32_t nextHandle_ = 1;
  uint64_t nextSeq_ = 1;
  uint64_t nextSerial_ = 1;

  bool advancePending_ = false;
  uint64_t advanceTarget_ = 0;
  uint64_t advanceRound_ = 0;

  std::thread thread_;
  std::thread::id threadId_;
  std::atomic<bool> threadStarted_{false};
  bool stopping_ = false;
  bool exited_ = false;

  bool failCreateAll_ = false;
  std::set<std::string> failCreateNames_;
  int failStartAllCode_ = 0;
  std::map<std::string, int> failStartCodes_;
};

}  // namespace

uint32_t MIRT_CreateRelTimerM(MIRT_TIMER_CALLBACK callback, int kind, const char* name) {
  return TimerService::Instance().Create(callback, kind, name);
}

int MIRT_StartRelTimer(uint32_t handle, uint32_t ms, uint32_t param) {
  return TimerService::Instance().Start(handle, ms, param);
}

int MIRT_StopRelTimer_Safe(uint32_t handle) { return TimerService::Instance().Stop(handle); }

int MIRT_FreeRelTimer(uint32_t handle) { return TimerService::Instance().Free(handle); }

namespace mirt_testing {

void UseManualClock(uint64_t wallStartMs) { TimerService::Instance().UseManualClock(wallStartMs); }
void AdvanceClock(uint64_t ms) { TimerService::Instance().Advance(ms); }
void UseRealClock() { TimerService::Instance().UseRealClock(); }
bool IsManualClock() { return mirt_internal::IsManualClock(); }

std::vector<TimerInfo> ActiveTimers() { return TimerService::Instance().Active(nullptr); }
std::vector<TimerInfo> ActiveTimers(const std::string& name) { return TimerService::Instance().Active(&name); }

void FailTimerCreate(const std::string& name) { TimerService::Instance().FailCreate(name); }
void FailTimerStart(int code, const std::string& name) { TimerService::Instance().FailStart(code, name); }
void ClearTimerFailures() { TimerService::Instance().ClearFailures(); }

}  // namespace mirt_testing

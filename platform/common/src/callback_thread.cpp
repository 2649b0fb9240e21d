/*
 * Runs posted tasks one after another on a named worker thread. Post and PostAndWait append to a
 * queue in a State block that the thread co-owns, and Run takes tasks off it and executes them
 * with the mutex released, so a task may itself post more. Stopping is a flag: the task in
 * progress finishes, while those still queued are dropped and their waiters get false. Stop then
 * joins the thread, whereas StopWithin detaches it once its time has passed.
 */
#include "platform_common/callback_thread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <utility>

#include "qor_commonlib/log_stream.h"
#include "qor_os_adapter/mirt.h"

namespace platform_common {

namespace {

struct QueuedTask {
  CallbackThread::Task task;
  // Set only for PostAndWait: true once the task ran, false when it was dropped.
  std::shared_ptr<std::promise<bool>> done;
};

// A promise accepts one value only. Each item leaves the queue by a single path (run, dropped at
// the end of Run, or dropped by DropPending), so this is reached once per item.
void Resolve(QueuedTask& item, bool ran) {
  if (item.done) {
    item.done->set_value(ran);
  }
}

}  // namespace

// Shared with the thread so that a Stop() from inside a task can let the thread
// finish without touching the CallbackThread object, which may be gone by then.
struct CallbackThread::State {
  std::string name;
  mutable std::mutex mutex;
  std::condition_variable wake;
  mutable std::condition_variable idle;
  std::deque<QueuedTask> queue;
  // True while a task executes. Its item has already left the queue by then, so an empty queue
  // alone does not mean idle.
  bool running = false;
  bool stopping = false;
  bool finished = false;
};

CallbackThread::CallbackThread(std::string name) : state_(std::make_shared<State>()) {
  state_->name = std::move(name);
  thread_ = std::thread(&CallbackThread::Run, state_);
  // Kept as a copy because thread_ reports an empty id after a join or detach.
  threadId_ = thread_.get_id();
}

CallbackThread::~CallbackThread() { Stop(); }

void CallbackThread::Run(std::shared_ptr<State> state) {
  MIRT_PthreadSetName(state->name.c_str());
  std::unique_lock<std::mutex> lock(state->mutex);
  for (;;) {
    state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
    // Tested before the queue is touched, so a stop wins over tasks that are still waiting.
    if (state->stopping) {
      break;
    }
    QueuedTask item = std::move(state->queue.front());
    state->queue.pop_front();
    state->running = true;
    lock.unlock();
    try {
      item.task();
    } catch (const std::exception& e) {
      QOR_LOG("platform_common", LOG_LEVEL_ERROR) << "callback task of " << state->name << " threw: " << e.what();
    } catch (...) {
      QOR_LOG("platform_common", LOG_LEVEL_ERROR) << "callback task of " << state->name << " threw";
    }
    // Drop the task's captures before telling anyone it is done, so that a waiter
    // sees their destructors' effects too.
    item.task = nullptr;
    Resolve(item, true);
    lock.lock();
    state->running = false;
    if (state->queue.empty()) {
      state->idle.notify_all();
    }
  }
  std::deque<QueuedTask> dropped;
  // Emptied under the lock but resolved after it, so waiters and the captures' destructors run
  // without the mutex held. Post refuses once stopping is set, so nothing can be queued behind
  // this swap.
  dropped.swap(state->queue);
  state->running = false;
  state->finished = true;
  state->idle.notify_all();
  lock.unlock();
  for (QueuedTask& item : dropped) {
    Resolve(item, false);
  }
}

bool CallbackThread::Post(Task task) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->stopping) {
    return false;
  }
  state_->queue.push_back(QueuedTask{std::move(task), nullptr});
  state_->wake.notify_one();
  return true;
}

bool CallbackThread::PostAndWait(Task task) {
  // Waiting for the queue from the worker itself would deadlock, so the task runs right here,
  // ahead of queued ones and even after a stop was requested.
  if (IsCurrentThread()) {
    try {
      task();
    } catch (const std::exception& e) {
      QOR_LOG("platform_common", LOG_LEVEL_ERROR) << "callback task of " << state_->name << " threw: " << e.what();
    } catch (...) {
      QOR_LOG("platform_common", LOG_LEVEL_ERROR) << "callback task of " << state_->name << " threw";
    }
    return true;
  }
  auto done = std::make_shared<std::promise<bool>>();
  std::future<bool> ran = done->get_future();
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->stopping) {
      return false;
    }
    state_->queue.push_back(QueuedTask{std::move(task), std::move(done)});
    state_->wake.notify_one();
  }
  // Blocks without a time limit. A task that threw still yields true; false means it was dropped.
  return ran.get();
}

bool CallbackThread::WaitIdle(std::chrono::milliseconds timeout) const {
  // The calling task is itself running, so idleness could not come before the time-out.
  if (IsCurrentThread()) {
    return false;
  }
  std::unique_lock<std::mutex> lock(state_->mutex);
  return state_->idle.wait_for(lock, timeout, [&] { return state_->queue.empty() && !state_->running; });
}

std::size_t CallbackThread::DropPending() {
  std::deque<QueuedTask> dropped;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    dropped.swap(state_->queue);
    // With a task in progress, Run sends this notice when the task ends; otherwise nobody else
    // would wake WaitIdle.
    if (!state_->running) {
      state_->idle.notify_all();
    }
  }
  for (QueuedTask& item : dropped) {
    Resolve(item, false);
  }
  return dropped.size();
}

std::size_t CallbackThread::Pending() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->queue.size();
}

bool CallbackThread::IsCurrentThread() const { return std::this_thread::get_id() == threadId_; }

std::thread::id CallbackThread::ThreadId() const { return threadId_; }

void CallbackThread::Stop() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
    state_->wake.notify_one();
  }
  if (!thread_.joinable()) {
    return;
  }
  // A thread cannot join itself. A later Stop finds thread_ no longer joinable and returns.
  if (IsCurrentThread()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

bool CallbackThread::StopWithin(std::chrono::milliseconds timeout) {
  bool finished = false;
  {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->stopping = true;
    state_->wake.notify_one();
    // From inside a task the wait is skipped, so the result is false and the thread is detached at
    // once.
    if (!IsCurrentThread()) {
      finished = state_->idle.wait_for(lock, timeout, [&] { return state_->finished; });
    }
  }
  if (!thread_.joinable()) {
    return finished;
  }
  if (finished) {
    thread_.join();
  } else {
    // The thread keeps only its shared state, so it may go on after this object.
    thread_.detach();
  }
  return finished;
}

}  // namespace platform_common

// The thread on which a stand-in delivers its callbacks.
//
// Outside engines never call back on the caller's stack: the module holds locks
// across requests and waits for answers, so an answer given inside the request
// would deadlock or arrive before the caller is ready. Every answer therefore
// goes through this FIFO queue and runs on one thread of its own.
//
// Tasks may post further tasks, wait for them, or call back into the stand-in:
// the queue's lock is never held while a task runs.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform_common {

class CallbackThread {
 public:
  using Task = std::function<void()>;

  // Starts the thread at once; `name` is what a debugger shows (15 characters kept).
  explicit CallbackThread(std::string name);
  // Stops as Stop() does.
  ~CallbackThread();

  CallbackThread(const CallbackThread&) = delete;
  CallbackThread& operator=(const CallbackThread&) = delete;

  // Queues the task behind everything queued before it. False once stopped.
  bool Post(Task task);

  // Queues the task and returns after it ran: true when it ran, false when it was
  // dropped (DropPending, Stop) before it started. Called on this thread itself it
  // runs the task at once, since waiting for its own queue could never end.
  bool PostAndWait(Task task);

  // Waits until the queue is empty and no task runs, including tasks that running
  // tasks posted. False on time-out, and at once when called on this thread.
  bool WaitIdle(std::chrono::milliseconds timeout) const;

  // Forgets every queued task that has not started (a running one finishes);
  // their PostAndWait callers return false. Returns how many were dropped.
  std::size_t DropPending();

  // Tasks queued and not yet started.
  std::size_t Pending() const;

  bool IsCurrentThread() const;
  std::thread::id ThreadId() const;

  // Drops what is queued, lets a running task finish and ends the thread. Called
  // from one of its own tasks, it returns at once and the thread ends after that
  // task; nothing of this object is touched by the thread afterwards.
  void Stop();

  // As Stop, but waits at most `timeout` for a running task; a task that takes
  // longer is left to finish on its own (the thread is detached). For process
  // exit, where a callback stuck elsewhere must not hold the exit up for ever.
  // True when the thread has ended.
  bool StopWithin(std::chrono::milliseconds timeout);

 private:
  struct State;
  static void Run(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
  std::thread thread_;
  std::thread::id threadId_;
};

}  // namespace platform_common

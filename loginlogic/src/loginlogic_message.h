// The two worker threads of the module and the objects that cross threads.
//
// Every change of login state runs on the main worker ("zel_login"), one command
// at a time in posting order, so the components on it need no locks of their own.
// The middle-ground worker runs only the slow HTTPS requests of the middle-ground
// login. Work that must not wait behind the queue runs on a one-shot thread.
//
// Ownership of a MessageObject handed to a command: the poster keeps its own
// object and binds a Clone into the command; the command treats a null clone as
// nothing to do and otherwise deletes it when it is done with it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

namespace loginlogic {

// Base of every parameter bag handed to a command.
class MessageObject {
 public:
  MessageObject() = default;
  MessageObject(const MessageObject&) = default;
  MessageObject& operator=(const MessageObject&) = default;
  // A new object of the same class with the same contents, allocated without
  // throwing; null when memory runs out.
  virtual MessageObject* Clone() const = 0;
  virtual ~MessageObject() = default;
};

// One raw event copied off a foreign callback thread: the event number, two
// parameters and an owned copy of the payload.
class BuffMessageObject : public MessageObject {
 public:
  BuffMessageObject();
  // Copies the payload when it is non-null and size >= 1. When the copy cannot
  // be allocated the object is still complete, only without payload.
  BuffMessageObject(uint32_t firstParam, uint32_t secondParam, const void* payload, int32_t size,
                    uint32_t messageId);
  BuffMessageObject(const BuffMessageObject& other);
  BuffMessageObject& operator=(const BuffMessageObject& other);
  ~BuffMessageObject() override;

  BuffMessageObject* Clone() const override;

  uint32_t type;         // event number of the source
  uint32_t p1;           // first parameter
  uint32_t p2;           // second parameter
  std::string text;      // carried by copies only; empty after the other constructors
  unsigned char* data;   // owned payload copy, or null: readers check it
  int32_t length;        // payload size, 0 without payload

 private:
  void CopyPayloadFrom(const void* payload, int32_t size);
  void FreePayload();
};

// One command on a worker's queue.
class ThreadExecInterface {
 public:
  virtual void Exec() = 0;
  virtual ~ThreadExecInterface() = default;
};

// Runs a function and drops its result.
class ThreadAsyncRetExec final : public ThreadExecInterface {
 public:
  explicit ThreadAsyncRetExec(const std::function<int()>& func) : func_(func) {}
  explicit ThreadAsyncRetExec(std::function<int()>&& func) : func_(std::move(func)) {}
  void Exec() override;

 private:
  std::function<int()> func_;
};

// Runs a function without a result.
class ThreadNoRetExec final : public ThreadExecInterface {
 public:
  explicit ThreadNoRetExec(const std::function<void()>& func) : func_(func) {}
  explicit ThreadNoRetExec(std::function<void()>&& func) : func_(std::move(func)) {}
  void Exec() override;

 private:
  std::function<void()> func_;
};

// Runs a function for a caller that waits on the promise's future. The caller is
// always answered: with the function's result, or with -2 when the function
// throws or when the command is destroyed without having run (worker stopped).
class ThreadExec final : public ThreadExecInterface {
 public:
  static constexpr int kNotRun = -2;

  ThreadExec(std::function<int()> func, std::promise<int> promise)
      : func_(std::move(func)), promise_(std::move(promise)) {}
  ~ThreadExec() override;
  ThreadExec(const ThreadExec&) = delete;
  ThreadExec& operator=(const ThreadExec&) = delete;

  void Exec() override;

 private:
  void Answer(int value) noexcept;

  std::function<int()> func_;
  std::promise<int> promise_;
  bool answered_ = false;
};

namespace detail {
template <class F>
constexpr bool kIsPlainCallable =
    !std::is_same_v<std::decay_t<F>, std::function<int()>> &&
    !std::is_same_v<std::decay_t<F>, std::function<void()>> && std::is_invocable_v<std::decay_t<F>&>;

// Keeps the module mapped once a detached worker runs its code: unloading it
// under a live thread would pull the code and the queues away from it.
void KeepModuleLoaded();

// Runs the command; an exception that escapes it is logged at error level with
// its text and goes no further, so the worker carries on with the next command.
void RunCatching(ThreadExecInterface& cmd) noexcept;
}  // namespace detail

// The main worker's manager, one per process, never destroyed: a worker may
// still wait on its mutex and condition variable while the process exits.
class MsgMainThreadMgr {
 public:
  // The process-wide instance; the first call starts the worker thread.
  static MsgMainThreadMgr* getInst();

  // Appends the command and returns 0 at once (1 when it cannot be allocated).
  // Once the worker has ended, the command is released without running.
  int PushAsyncCmd(const std::function<int()>& func);
  int PushAsyncCmd(std::function<int()>&& func);
  void PushAsyncCmd(const std::function<void()>& func);
  void PushAsyncCmd(std::function<void()>&& func);
  // Lambdas and bind expressions: picks the form by the callable's result, since
  // a callable returning int converts to both std::function types.
  template <class F, std::enable_if_t<detail::kIsPlainCallable<F>, int> = 0>
  auto PushAsyncCmd(F&& func) {
    if constexpr (std::is_void_v<std::invoke_result_t<std::decay_t<F>&>>) {
      PushAsyncCmd(std::function<void()>(std::forward<F>(func)));
    } else {
      return PushAsyncCmd(std::function<int()>(std::forward<F>(func)));
    }
  }

  // Runs the function on the worker and returns its result once it has run.
  // -2 when the command cannot be created, the worker has stopped (or stops
  // before running it), the function throws, or the caller is the worker itself.
  int PushSyncCmd(std::function<int()> func);
  // True on the main worker itself, where PushSyncCmd would refuse to wait.
  static bool OnWorkerThread();

  // Runs the function on a new detached thread, outside the queue; returns 0
  // before it starts (-2 when no thread can be started).
  int PushRunOnceCmd(std::function<int()> func);
  // Test seam: while set, PushRunOnceCmd starts nothing and returns -2, as when
  // the system has no thread to give.
  static void FailRunOnceForTest(bool fail);

  // Sets the process-wide stop flag; takes no lock and wakes nobody. The worker
  // ends at its next check and never restarts.
  static void StopThread();

  // Test seam: told on the worker thread when it is about to wait on an empty
  // queue (under the queue's mutex, after its stop check) and when it has ended
  // and answered every command left in the queue.
  enum class WorkerEvent { kWaiting, kEnded };
  static void SetObserverForTest(void (*observer)(WorkerEvent));

  MsgMainThreadMgr(const MsgMainThreadMgr&) = delete;
  MsgMainThreadMgr& operator=(const MsgMainThreadMgr&) = delete;

 private:
  using CommandList = std::list<std::shared_ptr<ThreadExecInterface>>;

  MsgMainThreadMgr() = default;
  ~MsgMainThreadMgr() = default;

  void Start();
  // Appends unless the worker has ended (or, for a waiting caller, the stop flag
  // is set); false when the command was not appended.
  bool PushCmd(std::shared_ptr<ThreadExecInterface>&& cmd, bool waitingCaller);
  template <class Exec, class Func>
  bool PushNew(Func&& func);
  void ThreadFunc();
  // The next command in posting order; waits while there is none.
  std::shared_ptr<ThreadExecInterface> TakeNext(CommandList& spentNodes);
  void EndWorker();
  static void ThreadRunOnceFunc(std::function<int()> func);

  std::mutex mutex_;
  CommandList queue_;
  // Emptied list nodes kept for the next appends, so a post allocates only its command.
  CommandList spareNodes_;
  std::condition_variable cond_;
  bool ended_ = false;          // guarded by mutex_
  bool workerWaiting_ = false;  // guarded by mutex_
  // Commands taken off queue_ in one go and not yet run; the worker's own.
  CommandList taken_;
  // Commands posted and not yet taken for running: queue_ plus taken_.
  std::atomic<size_t> pending_{0};
};

// The middle-ground worker's manager, one per process, never destroyed; its
// worker runs until the process ends.
class MsgMiddleGroundThreadMgr {
 public:
  static MsgMiddleGroundThreadMgr* getInst();

  // 0 when appended; 1 ("new func failed") when the command cannot be allocated.
  int PushAsyncCmd(const std::function<int()>& func);
  int PushAsyncCmd(std::function<int()>&& func);

  MsgMiddleGroundThreadMgr(const MsgMiddleGroundThreadMgr&) = delete;
  MsgMiddleGroundThreadMgr& operator=(const MsgMiddleGroundThreadMgr&) = delete;

 private:
  MsgMiddleGroundThreadMgr() = default;
  ~MsgMiddleGroundThreadMgr() = default;

  void Start();
  int PushOwned(ThreadExecInterface* cmd);
  void PushCmd(ThreadExecInterface* cmd);
  void ThreadFunc();

  std::mutex mutex_;
  std::list<std::unique_ptr<ThreadExecInterface>> queue_;
  std::condition_variable cond_;
};

}  // namespace loginlogic

// The middle-ground worker: runs the slow HTTPS requests of the middle-ground
// login in order, so they never hold up the main worker.
#include <new>
#include <system_error>
#include <thread>

#include "loginlogic_log.h"
#include "loginlogic_message.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

namespace {

constexpr uint64_t kSlowCommandMs = 3000;

}  // namespace

MsgMiddleGroundThreadMgr* MsgMiddleGroundThreadMgr::getInst() {
  // Never deleted, for the same reason as the main worker's manager.
  static MsgMiddleGroundThreadMgr* const instance = [] {
    auto* created = new MsgMiddleGroundThreadMgr();
    created->Start();
    return created;
  }();
  return instance;
}

void MsgMiddleGroundThreadMgr::Start() {
  detail::KeepModuleLoaded();
  try {
    std::thread(&MsgMiddleGroundThreadMgr::ThreadFunc, this).detach();
  } catch (const std::system_error& e) {
    LOGIC_LOG_ERR << "middle-ground worker thread start failed: " << e.what();
  }
}

int MsgMiddleGroundThreadMgr::PushAsyncCmd(const std::function<int()>& func) {
  return PushOwned(new (std::nothrow) ThreadAsyncRetExec(func));
}

int MsgMiddleGroundThreadMgr::PushAsyncCmd(std::function<int()>&& func) {
  return PushOwned(new (std::nothrow) ThreadAsyncRetExec(std::move(func)));
}

int MsgMiddleGroundThreadMgr::PushOwned(ThreadExecInterface* cmd) {
  if (cmd == nullptr) {
    LOGIC_LOG_ERR << "new func failed";
    return 1;
  }
  try {
    PushCmd(cmd);
  } catch (const std::bad_alloc&) {
    LOGIC_LOG_ERR << "new func failed";
    return 1;
  }
  return 0;
}

void MsgMiddleGroundThreadMgr::PushCmd(ThreadExecInterface* cmd) {
  std::unique_ptr<ThreadExecInterface> owned(cmd);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(owned));
  }
  cond_.notify_all();
}

void MsgMiddleGroundThreadMgr::ThreadFunc() {
  for (;;) {
    std::unique_ptr<ThreadExecInterface> cmd;
    size_t stillQueued = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      cond_.wait(lock, [this] { return !queue_.empty(); });
      cmd = std::move(queue_.front());
      queue_.pop_front();
      stillQueued = queue_.size();
    }
    LOGIC_LOG_INFO << "----------------------------- queue size = " << stillQueued;
    const uint64_t begin = MIRT_GetSystemTime();
    detail::RunCatching(*cmd);
    cmd.reset();
    // The wall clock may be set back while a request runs: that is no slow request.
    const uint64_t end = MIRT_GetSystemTime();
    const uint64_t elapsed = end > begin ? end - begin : 0;
    LOGIC_LOG_INFO << "=========================== proc time = " << static_cast<int32_t>(elapsed) << " ms";
    if (elapsed > kSlowCommandMs) {
      LOGIC_LOG_WARN << "begin time: " << static_cast<unsigned long long>(begin)
                     << ", use time: " << static_cast<unsigned long long>(elapsed);
    }
  }
}

}  // namespace loginlogic

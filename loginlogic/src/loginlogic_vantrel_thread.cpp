// The presence client's message queue and thread, its timers and its status.
#include <utility>

#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_vantrel.h"

namespace loginlogic {

namespace {

// Runs the presence work one message at a time on a single thread. SendMsgToProcess queues under
// mutex_ and posts the semaphore, runMessageLoop takes one message per wake-up, and process hands
// it to its handler. Timer callbacks only queue messages, and status changes are posted to the
// main thread, so logins and logouts do not overlap. A queued quit closes the queue for good and
// ends the loop.
constexpr uint32_t kHeartBeatTimeoutMs = 90000;

}  // namespace

void LoginVantrel::SendMsgToProcess(VantrelMsg msg, bool front) {
  if (msg.kind != VANTREL_MSG_HEARTBEAT) {
    LOGIC_LOG_INFO << "send Msg to process msgType = " << msg.kind;
  }
  {
    std::lock_guard<VantrelMutex> lock(mutex_);
    if (quitQueued_) {
      // The thread is ending or gone: nothing would ever run or free what came now
      // (a heartbeat of a connection left open, a timer armed by the last pass).
      return;
    }
    // Set under the same lock as the push, so no message can be accepted after a quit. A quit put
    // at the front leaves older messages behind it, and the loop discards those.
    quitQueued_ = msg.kind == VANTREL_MSG_QUIT;
    if (front) {
      messages_.push_front(std::move(msg));
    } else {
      messages_.push_back(std::move(msg));
    }
  }
  // Posted once for each accepted message and outside the lock, so the woken thread does not run
  // straight into a held mutex_.
  MIRT_SemPost(&semaphore_);
}

void* LoginVantrel::messageThreadMain(void* arg) {
  auto* self = static_cast<LoginVantrel*>(arg);
  MIRT_PthreadSetName("vantrel_msg");
  self->runMessageLoop();
  {
    // Changing the flag under the mutex means that a waiter testing it under the same mutex cannot
    // miss the notification that follows.
    std::lock_guard<std::mutex> lock(self->threadEndMutex_);
    self->threadRunning_ = false;
  }
  self->threadEnded_.notify_all();
  return nullptr;
}

void LoginVantrel::runMessageLoop() {
  for (;;) {
    MIRT_SemWait(&semaphore_);
    VantrelMsg msg;
    {
      std::lock_guard<VantrelMutex> lock(mutex_);
      if (messages_.empty()) {
        continue;
      }
      msg = std::move(messages_.front());
      messages_.pop_front();
      // Set in the same locked step as the pop: whoever holds mutex_ sees the message either in
      // the queue or as being processed, with no gap between.
      processing_ = true;
    }
    const bool quit = msg.kind == VANTREL_MSG_QUIT;
    if (!quit) {
      // Called without the lock, since the handlers take mutex_ themselves and other threads must
      // be able to queue while a login waits on the network.
      process(msg);
    }
    std::lock_guard<VantrelMutex> lock(mutex_);
    processing_ = false;
    if (quit) {
      // What was queued behind the quit never runs: freed here with its records,
      // also when unInit stopped waiting for this thread.
      messages_.clear();
      return;
    }
  }
}

void LoginVantrel::process(VantrelMsg& msg) {
  switch (msg.kind) {
    case VANTREL_MSG_LOGIN:
      Login(msg.info, false);
      break;
    case VANTREL_MSG_RELOGIN:
      Login(msg.info, true);
      break;
    case VANTREL_MSG_LOGOUT:
      doLogout();
      break;
    case VANTREL_MSG_KICKOUT:
      if (ImKickOutFn kickOut = entryPoints().imKickOut) {
        kickOut();
      }
      break;
    case VANTREL_MSG_HEARTBEAT:
      restartHeartBeatTimer();
      break;
    case VANTREL_MSG_HEARTBEAT_TIMEOUT:
      doHeartBeatTimeout();
      break;
    case VANTREL_MSG_SERVER_LOGOUT:
      doServerLogout();
      break;
    case VANTREL_MSG_MULTI_DEVICE:
      OnMulitDeviceOpt(msg.device.get());
      break;
    case VANTREL_MSG_GENERAL_NOTIFY:
      doGeneralNotify(msg.notice.get());
      break;
    default:
      // Kind 6 and the TLS-connection notification need nothing; unknown kinds are dropped.
      break;
  }
}

void LoginVantrel::doLogout() {
  LOGIC_LOG_INFO << "vantrel logout";
  // Stopped first, so the timer does not expire later and queue a relogin for a session that was
  // ended on purpose.
  stopTimer(heartBeatTimer_.load());
  if (ImLogoutFn logout = entryPoints().imLogout) {
    logout();
  }
  setStatus(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED);
  clearTerminalStatus();
  NotifyStatusChange();
}

// Same end state as doLogout, but the library's logout is not called because the server has
// already ended the session.
void LoginVantrel::doServerLogout() {
  LOGIC_LOG_INFO << "OnLogOut";
  stopTimer(heartBeatTimer_.load());
  setStatus(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED);
  clearTerminalStatus();
  NotifyStatusChange();
}

void LoginVantrel::doHeartBeatTimeout() {
  LOGIC_LOG_INFO << "OnHeartBeatTimeOut";
  clearTerminalStatus();
  LoginVantrelInfo info = currentInfo();
  if (info.isSupportLogin()) {
    LOGIC_LOG_INFO << "heartbeat timeout, try to relogin, not change vantrel status";
    // The status may still be logged in here; the retry gets past doLoginCheck because it is
    // queued as a relogin.
    queueRelogin(std::move(info));
  } else {
    LOGIC_LOG_INFO << "heartbeat timeout, vantrelInfo not support login, set status as login failed";
    setStatus(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED);
  }
  NotifyStatusChange();
}

void LoginVantrel::doGeneralNotify(const VantrelGeneralNotifyInfo* notice) {
  if (notice == nullptr) {
    return;
  }
  if (notice->type == 2 || notice->type == 3) {
    LOGIC_LOG_INFO << "General notify type = " << notice->type << " try to re login";
    // Called directly instead of being queued, as this already runs on the message thread.
    Login(currentInfo(), true);
  }
}

void LoginVantrel::stopTimer(uint32_t handle) {
  if (handle != 0) {
    MIRT_StopRelTimer_Safe(handle);
  }
}

void LoginVantrel::restartHeartBeatTimer() {
  const uint32_t handle = heartBeatTimer_.load();
  if (handle == 0) {
    return;
  }
  // Stopping and starting again moves the expiry to 90 seconds from now: armed at 0 s with a
  // heartbeat at 60 s, it expires at 150 s.
  MIRT_StopRelTimer_Safe(handle);
  MIRT_StartRelTimer(handle, kHeartBeatTimeoutMs, 0);
}

void LoginVantrel::PlanToDelayRelogin(uint32_t seconds) {
  const uint32_t handle = delayReloginTimer_.load();
  if (handle == 0) {
    return;
  }
  LOGIC_LOG_INFO << "plan to relogin after " << seconds;
  // There is one delay timer, so a new plan replaces a pending one. The timer takes milliseconds:
  // 20 seconds become 20000.
  MIRT_StopRelTimer_Safe(handle);
  MIRT_StartRelTimer(handle, seconds * 1000, 0);
}

void LoginVantrel::OnHeartBeatTimer(uint32_t /*param*/) {
  VantrelMsg msg;
  msg.kind = VANTREL_MSG_HEARTBEAT_TIMEOUT;
  getInst().SendMsgToProcess(std::move(msg), false);
}

void LoginVantrel::OnDelayRelogin(uint32_t /*param*/) {
  LoginVantrel& self = getInst();
  // Read at expiry, so the relogin uses the data valid now and is given up if login was switched
  // off during the wait.
  LoginVantrelInfo info = self.currentInfo();
  if (!info.isSupportLogin()) {
    return;
  }
  LOGIC_LOG_INFO << "delay relogin, try to relogin";
  self.queueRelogin(std::move(info));
}

void LoginVantrel::queueRelogin(LoginVantrelInfo info) {
  VantrelMsg msg;
  msg.kind = VANTREL_MSG_RELOGIN;
  msg.info = std::move(info);
  SendMsgToProcess(std::move(msg), false);
}

// The posted command carries no status; the manager is only told that something changed, so
// callers must store the new state before calling this.
void LoginVantrel::NotifyStatusChange() {
  // Nothing of the login manager runs on this thread.
  MsgMainThreadMgr::getInst()->PushAsyncCmd([] { LoginManager::getInst().onVantrelStatusChange(); });
}

// Does not notify; callers do that themselves once the device list is right too. The search for a
// PC serves only the log line.
void LoginVantrel::setStatus(LOGINLOGIC_E_IM_STATUS status) {
  std::lock_guard<VantrelMutex> lock(mutex_);
  bool pcOnline = false;
  for (const VantrelDevice& device : devices_) {
    pcOnline = pcOnline || device.clientType == 0;
  }
  LOGIC_LOG_INFO << "doRunStateMachine vantrelStatusChange from " << status_ << " >>to>>  " << status
                 << (pcOnline ? " pc online" : "");
  status_ = status;
}

}  // namespace loginlogic

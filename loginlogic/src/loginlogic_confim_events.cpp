// The conference IM client's reactions: heartbeats and their absence, TLS
// errors, the delayed login, and the entry points the platform calls back.
#include <string>

#include "loginlogic_confim.h"
#include "loginlogic_log.h"
#include "qor_conf_im/qor_conf_im.h"

using loginlogic::ConfImEvent;
using loginlogic::LoginConfImInfo;

namespace {
constexpr uint32_t kHeartbeatTimeoutMs = 90000;
}  // namespace

void LoginConfIm::OnHeartbeat() {
  if (const uint32_t timer = heartbeatTimer_.load()) {
    MIRT_StopRelTimer_Safe(timer);
    MIRT_StartRelTimer(timer, kHeartbeatTimeoutMs, 0);
  }
}

void LoginConfIm::OnHeartbeatTimeOut() {
  LOGIC_LOG_ERR << "timeout to recv heartbeat";
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  SetLoginStatus(loginlogic::LOGIN_CONFIM_STATUS_IDLE);
  if (info_.isSupportLogin()) {
    LOGIC_LOG_INFO << "try to relogin";
    ReLogin();
  } else {
    LOGIC_LOG_INFO << "current info not support login";
  }
}

void LoginConfIm::OnTlsError(int errorNo, const char* desc) {
  LOGIC_LOG_ERR << "tls error, errorNo = " << errorNo << ", desc = " << (desc != nullptr ? desc : "");
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int32_t before = status_;
  SetLoginStatus(loginlogic::LOGIN_CONFIM_STATUS_IDLE);
  // Only a client that was logged in logs in again: a failure while logging in
  // is the pass's own, which plans its retry itself.
  if (info_.isSupportLogin() && before == loginlogic::LOGIN_CONFIM_STATUS_LOGINED) {
    LOGIC_LOG_INFO << "try to relogin";
    ReLogin();
  } else {
    LOGIC_LOG_INFO << "current info not support login";
  }
}

void LoginConfIm::ReLogin() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  PostLogin(info_);
}

void LoginConfIm::PlanToDelayLogin(int32_t seconds) {
  if (seconds < 1) {
    ReLogin();
    return;
  }
  const uint32_t timer = delayLoginTimer_.load();
  if (timer == 0) {
    return;
  }
  LOGIC_LOG_INFO << "plan to relogin after " << seconds;
  MIRT_StopRelTimer_Safe(timer);
  MIRT_StartRelTimer(timer, static_cast<uint32_t>(seconds) * 1000u, 0);
}

void LoginConfIm::CancelDelayLogin() {
  LOGIC_LOG_INFO << "cancel delay login ";
  if (const uint32_t timer = delayLoginTimer_.load()) {
    MIRT_StopRelTimer_Safe(timer);
  }
}

// --- Entry points of the platform ---------------------------------------------------------

void LoginConfIm::OnHeartbeatTimer(uint32_t /*param*/) {
  GetInstance()->PostEvent(ConfImEvent{loginlogic::CONFIM_EVT_HEARTBEAT_TIMEOUT, LoginConfImInfo()}, true);
}

// The login runs with the record stored when the timer fires, not with the one
// of the failed pass.
void LoginConfIm::OnDelayLoginTimer(uint32_t /*param*/) { GetInstance()->ReLogin(); }

int LoginConfIm::OnHeartBeatCallback() {
  GetInstance()->PostEvent(ConfImEvent{loginlogic::CONFIM_EVT_HEARTBEAT, LoginConfImInfo()}, true);
  return 0;
}

// The library is called from the event thread only: the stop is queued there.
int LoginConfIm::OnStopHeartBeatCallback() {
  GetInstance()->PostEvent(ConfImEvent{loginlogic::CONFIM_EVT_STOP_HEARTBEAT, LoginConfImInfo()}, true);
  return 0;
}

int LoginConfIm::OnTlsErrorCallback(int errorNo, const char* desc) {
  GetInstance()->OnTlsError(errorNo, desc);
  return 0;
}

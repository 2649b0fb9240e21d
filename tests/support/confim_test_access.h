// The conference IM client's test door: its state read and set directly, and
// put back between tests. The client acts on every change (it queues logins,
// starts timers), so handing it a default record would not put it back.
//
// Header only: the module's internal classes are seen by the test programs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "loginlogic_confim.h"
#include "platform_common/wait.h"
#include "qor_conf_im/testing.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

struct ConfImTestAccess {
  static LoginConfIm& client() { return *LoginConfIm::GetInstance(); }

  static void setStatus(int32_t status) {
    std::lock_guard<std::recursive_mutex> lock(client().mutex_);
    client().status_ = status;
  }
  // The stored record replaced as it is, without the reactions of a change.
  static void setInfo(const LoginConfImInfo& info) {
    std::lock_guard<std::recursive_mutex> lock(client().mutex_);
    client().info_ = info;
  }
  // A login queued with this record, as a retry queues one.
  static void queueLogin(const LoginConfImInfo& info) { client().PostLogin(info); }
  static std::size_t pendingEvents() {
    std::lock_guard<std::recursive_mutex> lock(client().mutex_);
    return client().events_.size();
  }
  // The kinds of the queued events, front first.
  static std::vector<ConfImEventType> pendingKinds() {
    std::lock_guard<std::recursive_mutex> lock(client().mutex_);
    std::vector<ConfImEventType> kinds;
    for (const ConfImEvent& event : client().events_) {
      kinds.push_back(event.type);
    }
    return kinds;
  }
  // Nothing queued and no event running.
  static bool idle() {
    std::lock_guard<std::recursive_mutex> lock(client().mutex_);
    return client().events_.empty() && !client().eventRunning_;
  }
  static bool waitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return platform_common::WaitUntil([] { return idle(); }, timeout);
  }
  static uint32_t heartbeatTimer() { return client().heartbeatTimer_.load(); }
  static uint32_t delayLoginTimer() { return client().delayLoginTimer_.load(); }

  // Drains the queue (a running event finishes, queued ones are dropped), stops
  // both timers and puts back the record and the status, without telling the
  // login manager. Held connects are let go first, so a running pass can end.
  static void reset() {
    qor_conf_im_testing::ReleaseConnects();
    qor_conf_im_testing::WaitIdle();
    LoginConfIm& c = client();
    for (int round = 0; round < 2; ++round) {
      // A pass that ends while the timers are stopped may start one again: twice.
      stopTimers();
      platform_common::WaitUntil(
          [&c] {
            std::lock_guard<std::recursive_mutex> lock(c.mutex_);
            c.events_.clear();
            return !c.eventRunning_;
          },
          std::chrono::seconds(10));
    }
    stopTimers();
    std::lock_guard<std::recursive_mutex> lock(c.mutex_);
    c.events_.clear();
    c.info_ = LoginConfImInfo();
    c.status_ = LOGIN_CONFIM_STATUS_IDLE;
  }

 private:
  static void stopTimers() {
    if (const uint32_t timer = heartbeatTimer()) MIRT_StopRelTimer_Safe(timer);
    if (const uint32_t timer = delayLoginTimer()) MIRT_StopRelTimer_Safe(timer);
  }
};

}  // namespace loginlogic

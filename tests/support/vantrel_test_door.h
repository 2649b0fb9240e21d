// The presence client's test door: puts the process-wide client back to its
// start values between tests and shows its queue.
//
// Header only: it reaches the client's private state, which the test programs see.
#pragma once

#include <chrono>
#include <utility>
#include <vector>

#include "loginlogic_vantrel.h"
#include "platform_common/wait.h"

namespace loginlogic {

struct VantrelTestDoor {
  // Stops both timers, drops what is queued, waits for a message in progress,
  // drops what that one queued, and puts back the record, the record that last
  // passed the login check, the status and the device list.
  static void reset() {
    LoginVantrel& client = LoginVantrel::getInst();
    client.stopTimer(client.heartBeatTimer_.load());
    client.stopTimer(client.delayReloginTimer_.load());
    dropQueue(client);
    platform_common::WaitUntil([&client] { return !busy(client); }, std::chrono::seconds(10));
    client.stopTimer(client.heartBeatTimer_.load());
    client.stopTimer(client.delayReloginTimer_.load());
    std::lock_guard<VantrelMutex> lock(client.mutex_);
    client.messages_.clear();
    client.info_ = LoginVantrelInfo();
    client.lastCheckedInfo_ = LoginVantrelInfo();
    client.status_ = LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED;
    client.devices_.clear();
  }

  // True while a message runs on the message thread or waits in the queue.
  static bool busy(LoginVantrel& client = LoginVantrel::getInst()) {
    std::lock_guard<VantrelMutex> lock(client.mutex_);
    return client.processing_ || (!client.messages_.empty() && client.hasImLib_.load());
  }

  // Waits until the message thread has run everything queued.
  static bool waitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return platform_common::WaitUntil([] { return !busy(); }, timeout);
  }

  // The kinds waiting in the queue, front first.
  static std::vector<int32_t> queuedKinds() {
    LoginVantrel& client = LoginVantrel::getInst();
    std::lock_guard<VantrelMutex> lock(client.mutex_);
    std::vector<int32_t> kinds;
    for (const VantrelMsg& msg : client.messages_) {
      kinds.push_back(msg.kind);
    }
    return kinds;
  }

  static void setStatus(LOGINLOGIC_E_IM_STATUS status) {
    LoginVantrel& client = LoginVantrel::getInst();
    std::lock_guard<VantrelMutex> lock(client.mutex_);
    client.status_ = status;
  }

  static void setDevices(std::vector<VantrelDevice> devices) {
    LoginVantrel& client = LoginVantrel::getInst();
    std::lock_guard<VantrelMutex> lock(client.mutex_);
    client.devices_ = std::move(devices);
  }

  // Sets the stored record without deciding anything.
  static void setInfo(const LoginVantrelInfo& info) {
    LoginVantrel& client = LoginVantrel::getInst();
    std::lock_guard<VantrelMutex> lock(client.mutex_);
    client.info_ = info;
  }

  // Queues messages of these kinds, each with `info`, at the back in one step,
  // so that the message thread finds them all queued when it takes the first.
  static void queue(std::vector<int32_t> kinds, const LoginVantrelInfo& info = LoginVantrelInfo()) {
    std::vector<std::pair<int32_t, LoginVantrelInfo>> messages;
    for (int32_t kind : kinds) {
      messages.emplace_back(kind, info);
    }
    queue(messages);
  }
  static void queue(const std::vector<std::pair<int32_t, LoginVantrelInfo>>& messages) {
    LoginVantrel& client = LoginVantrel::getInst();
    {
      std::lock_guard<VantrelMutex> lock(client.mutex_);
      for (const auto& [kind, info] : messages) {
        VantrelMsg msg;
        msg.kind = kind;
        msg.info = info;
        client.messages_.push_back(std::move(msg));
      }
    }
    for (size_t i = 0; i < messages.size(); ++i) {
      MIRT_SemPost(&client.semaphore_);
    }
  }

  // How long unInit waits for the message thread to end.
  static void setThreadEndWait(std::chrono::milliseconds wait) {
    std::lock_guard<std::mutex> lock(LoginVantrel::getInst().threadEndMutex_);
    LoginVantrel::getInst().threadEndWait_ = wait;
  }

  static uint32_t heartBeatTimer() { return LoginVantrel::getInst().heartBeatTimer_.load(); }
  static uint32_t delayReloginTimer() { return LoginVantrel::getInst().delayReloginTimer_.load(); }

 private:
  static void dropQueue(LoginVantrel& client) {
    std::lock_guard<VantrelMutex> lock(client.mutex_);
    client.messages_.clear();
  }
};

}  // namespace loginlogic

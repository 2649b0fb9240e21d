// A test door into the middle-ground login: puts the process-wide object back
// to its start values, reads what the tests check, and holds the middle-ground
// worker so that no request of a test goes out while the test plays the
// replies itself.
//
// Header only: the module's internal classes are seen by the test programs.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logiclogic_middle_ground.h"
#include "logiclogic_middle_ground_request.h"
#include "loginlogic_callbacks.h"
#include "loginlogic_sdk_callbacks.h"
#include "loginlogic_message.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

struct MiddleGroundTestAccess {
  static LoginMiddleGround& mg() { return LoginMiddleGround::getInst(); }

  // Start values: both timers stopped, idle, default input and result, the
  // three numbers 0, no failed login kept, no first login waiting, no refresh
  // yet. Replies still on their way carry numbers above 0 and are dropped as
  // stale.
  static void reset() {
    LoginMiddleGround& object = mg();
    MIRT_StopRelTimer_Safe(object.refreshTimer_);
    MIRT_StopRelTimer_Safe(object.reconnectTimer_);
    {
      std::lock_guard<std::mutex> lock(object.mutex_);
      object.middleGroundState_ = MIDDLEGROUND_STATE_IDLE;
      object.info_ = LoginMiddleGroundInfo();
      object.result_ = MiddleGroundLoginResult();
      object.failedLoginInfo_ = LoginMiddleGroundInfo();
    }
    object.lastLoginSno_ = 0;
    object.lastRefreshtokenSno_ = 0;
    object.lastReconnectSno_ = 0;
    object.firstLoginOutcomePending_ = false;
    LoginMiddleGround::lastRefreshTime_ = 0;
    LoginMiddleGround::inStateMachine_ = false;
  }

  // An input that can log in with an auth code at "mg.test.local".
  static LoginMiddleGroundInfo authCodeInput(uint32_t port) {
    LoginMiddleGroundInfo info;
    info.needLogin = 1;
    info.authType = 5;
    info.middleGroundAuthCode = "auth-code-1";
    info.tenantid = "tenant-1";
    info.middleGroundAddress = "mg.test.local";
    info.middleGroundPort = port;
    info.middleGroundUserAgent = "agent/1";
    info.localIp = "10.0.0.5";
    return info;
  }

  static uint32_t refreshTimer() { return mg().refreshTimer_; }
  // What the refresh timer's expiry does, as if it had just fired.
  static void fireRefreshTimer() { LoginMiddleGround::onRefreshTimer(0); }
  static uint32_t reconnectTimer() { return mg().reconnectTimer_; }

  static void setLastSnos(uint32_t login, uint32_t refresh, uint32_t reconnect) {
    mg().lastLoginSno_ = login;
    mg().lastRefreshtokenSno_ = refresh;
    mg().lastReconnectSno_ = reconnect;
  }

  static uint32_t lastSno(int32_t connectType) {
    switch (connectType) {
      case MIDDLEGROUND_CONNECT_LOGIN:
        return mg().lastLoginSno_;
      case MIDDLEGROUND_CONNECT_REFRESH_TOKEN:
        return mg().lastRefreshtokenSno_;
      default:
        return mg().lastReconnectSno_;
    }
  }
  static bool firstLoginOutcomePending() { return mg().firstLoginOutcomePending_; }
  static uint32_t lastRefreshTime() { return LoginMiddleGround::lastRefreshTime_; }

  static void setState(uint32_t state) {
    std::lock_guard<std::mutex> lock(mg().mutex_);
    mg().middleGroundState_ = state;
  }
  static void setInfo(const LoginMiddleGroundInfo& info) {
    std::lock_guard<std::mutex> lock(mg().mutex_);
    mg().info_ = info;
  }
  static void setFailedLoginInfo(const LoginMiddleGroundInfo& info) {
    std::lock_guard<std::mutex> lock(mg().mutex_);
    mg().failedLoginInfo_ = info;
  }
  static void setResult(const MiddleGroundLoginResult& result) {
    std::lock_guard<std::mutex> lock(mg().mutex_);
    mg().result_ = result;
  }

  // A reply to the latest request of that kind.
  static HttpRsp reply(int32_t connectType, int32_t httpStatusCode, const std::string& body, int32_t enCode = 0) {
    HttpRsp rsp;
    rsp.connectType = connectType;
    rsp.sno = static_cast<int32_t>(lastSno(connectType));
    rsp.enCode = enCode;
    rsp.httpStatusCode = enCode == 0 ? httpStatusCode : 0;
    rsp.body = enCode == 0 ? body : std::string();
    return rsp;
  }

  // Keeps the middle-ground worker busy until release (or destruction): the
  // requests posted meanwhile wait behind it.
  class WorkerHold {
   public:
    WorkerHold() : gate_(std::make_shared<std::promise<void>>()) {
      std::shared_future<void> opened = gate_->get_future().share();
      std::promise<void> holding;
      std::future<void> held = holding.get_future();
      auto holdingShared = std::make_shared<std::promise<void>>(std::move(holding));
      MsgMiddleGroundThreadMgr::getInst()->PushAsyncCmd([opened, holdingShared]() {
        holdingShared->set_value();
        opened.wait();
        return 0;
      });
      held.wait();
    }
    ~WorkerHold() { release(); }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

    void release() {
      if (!released_) {
        released_ = true;
        gate_->set_value();
      }
    }

   private:
    std::shared_ptr<std::promise<void>> gate_;
    bool released_ = false;
  };

  // Waits until the middle-ground worker has run every command posted so far.
  static void drainWorker() {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    MsgMiddleGroundThreadMgr::getInst()->PushAsyncCmd([done]() {
      done->set_value();
      return 0;
    });
    finished.wait();
  }
};

// What the host is told of the login's outcomes and errors, from any thread;
// `onLogin` runs inside the login report when set.
struct MiddleGroundHostRecorder : ILoginResultCallback, GlobalCallback {
  void OnLoginResultExt(uint32_t result, const char* /*description*/, const LoginCompletedResult* /*login*/) override {
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> lock(mutex);
      logins.push_back(static_cast<int64_t>(result));
      hook = onLogin;
    }
    if (hook) {
      hook();
    }
  }
  void onError(int32_t result, std::string /*message*/) override {
    std::lock_guard<std::mutex> lock(mutex);
    errors.push_back(result);
  }
  std::vector<int64_t> loginResults() {
    std::lock_guard<std::mutex> lock(mutex);
    return logins;
  }
  std::vector<int64_t> errorResults() {
    std::lock_guard<std::mutex> lock(mutex);
    return errors;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex);
    logins.clear();
    errors.clear();
  }

  std::mutex mutex;
  std::vector<int64_t> logins;
  std::vector<int64_t> errors;
  std::function<void()> onLogin;
};

}  // namespace loginlogic

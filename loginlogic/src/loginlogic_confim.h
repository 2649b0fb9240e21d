// The conference IM client: keeps the user logged in to the conference IM
// server while a login lasts. Reached as `LoginConfImInterface`.
//
// The main worker hands it each new login record; the client decides from the
// old and the new record and queues logins and logouts for its own event
// thread, which alone talks to the IM library (qor_conf_im): it tries every
// address the address-resolution cache gives for the server, supervises the
// heartbeats, logs in again after a missing heartbeat, a TLS error or a failed
// pass, and tells the login manager of every status change.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "qor_os_adapter/mirt.h"

#include "loginlogic_login_records.h"

namespace loginlogic {

// The client's login record, filled by the login manager.
class LoginConfImInfo {
 public:
  LoginConfImInfo();
  LoginConfImInfo(const LoginConfImInfo& other);
  LoginConfImInfo& operator=(const LoginConfImInfo& other);
  // Wipes the token before its storage is released.
  ~LoginConfImInfo();

  // The IM is allowed and the server address, the user id and the token are given.
  bool isSupportLogin() const;
  // Equal in everything that makes a logged-in client log in again.
  bool equal(const LoginConfImInfo& other) const;

  std::string localIp;
  std::string maaAddr;  // host and port joined by a colon
  std::string uuid;
  std::string accessToken;  // secret
  std::string caPath;
  bool isVerify = true;
  bool isGrayUser = false;
  ProxyInfo proxyInfo;  // password in protected form
  bool useSignalProxy = false;  // connect through the IM signal proxy, without the proxy record
  int32_t isInConf = 0;
  bool isImDisable = false;
};

enum LoginConfImStatus : int32_t {
  LOGIN_CONFIM_STATUS_IDLE = 0,
  LOGIN_CONFIM_STATUS_LOGINING = 1,
  LOGIN_CONFIM_STATUS_LOGINED = 2,
  LOGIN_CONFIM_STATUS_LOGOUTING = 3,
};

// The slots are part of the interface: keep their order.
class LoginConfImInterface {
 public:
  static LoginConfImInterface* GetInstance();

  virtual void Init() = 0;
  virtual int32_t UnInit() = 0;
  virtual int32_t SetLogParams(const std::string& logPath, int32_t level, int32_t fileSizeKb,
                               int32_t fileCount) = 0;
  virtual void OnLoginInfoChanged(const LoginConfImInfo& info) = 0;
  virtual int32_t GetLoginStatus() = 0;

 protected:
  ~LoginConfImInterface() = default;
};

// Test doors: the component tests put the client into chosen states, and the
// fixtures put it back between tests.
struct ComponentTestAccess;
struct ConfImTestAccess;

enum ConfImEventType : int32_t {
  CONFIM_EVT_QUIT = 0,
  CONFIM_EVT_LOGIN = 1,
  CONFIM_EVT_LOGOUT = 2,
  CONFIM_EVT_HEARTBEAT = 3,
  CONFIM_EVT_HEARTBEAT_TIMEOUT = 4,
  CONFIM_EVT_STOP_HEARTBEAT = 5,
};

// One entry of the event list: a kind and the record a login runs with (the
// record of the moment the event was queued).
struct ConfImEvent {
  ConfImEventType type = CONFIM_EVT_QUIT;
  LoginConfImInfo info;
};

}  // namespace loginlogic

class LoginConfIm final : public loginlogic::LoginConfImInterface {
 public:
  static LoginConfIm* GetInstance();

  LoginConfIm(const LoginConfIm&) = delete;
  LoginConfIm& operator=(const LoginConfIm&) = delete;

  void Init() override;
  int32_t UnInit() override;
  int32_t SetLogParams(const std::string& logPath, int32_t level, int32_t fileSizeKb, int32_t fileCount) override;
  void OnLoginInfoChanged(const loginlogic::LoginConfImInfo& info) override;
  int32_t GetLoginStatus() override;

  bool isInitialised() const;
  // A copy of the stored login record.
  loginlogic::LoginConfImInfo getLoginInfo() const;

  // Run once at exit by the file's static wiper (loginlogic_exit_wiper.h): the
  // record and the queued records back to their defaults, their tokens wiped.
  // The object stays usable.
  void wipeSecretsAtExit() noexcept;

  // Entry points handed to the platform.
  static void* ThreadEntry(void* arg);
  static void OnHeartbeatTimer(uint32_t param);
  static void OnDelayLoginTimer(uint32_t param);
  static int OnHeartBeatCallback();
  static int OnStopHeartBeatCallback();
  static int OnTlsErrorCallback(int errorNo, const char* desc);

 private:
  friend struct loginlogic::ComponentTestAccess;
  friend struct loginlogic::ConfImTestAccess;
  LoginConfIm() = default;
  ~LoginConfIm() = default;

  // Event thread (loginlogic_confim_login.cpp).
  void Login(loginlogic::LoginConfImInfo info);
  void Logout();
  // Reactions (loginlogic_confim_events.cpp).
  void PlanToDelayLogin(int32_t seconds);
  void CancelDelayLogin();
  void OnHeartbeat();
  void OnHeartbeatTimeOut();
  void OnTlsError(int errorNo, const char* desc);
  void ReLogin();
  // Queue and status (loginlogic_confim.cpp).
  void SetLoginStatus(int32_t status);
  void PostEvent(loginlogic::ConfImEvent event, bool atBack);
  void PostLogin(const loginlogic::LoginConfImInfo& info);
  void ProcessThread();
  void RunEvent(loginlogic::ConfImEvent& event);

  // Guards the stored record, the status and the event list. Recursive: the
  // reactions read the record under it, then change the status and queue a
  // login, which take it again.
  mutable std::recursive_mutex mutex_;
  loginlogic::LoginConfImInfo info_;
  int32_t status_ = loginlogic::LOGIN_CONFIM_STATUS_IDLE;
  MIRT_THREAD_HANDLE thread_ = 0;
  // Written once by Init; read by the main worker, the event thread and the callbacks.
  std::atomic<uint32_t> heartbeatTimer_{0};
  std::atomic<uint32_t> delayLoginTimer_{0};
  std::atomic<bool> initialised_{false};
  std::list<loginlogic::ConfImEvent> events_;
  // Set while the event thread runs an event taken from the list.
  bool eventRunning_ = false;
  // Set once UnInit queued the quit: later events are dropped.
  bool quitQueued_ = false;
  MIRT_SEM semaphore_{};
};

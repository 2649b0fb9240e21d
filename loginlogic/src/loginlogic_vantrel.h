// The presence IM client of the collaboration product. It keeps the user's
// presence connection while a login lasts, through a separate IM library that
// is loaded by name ("qor_im_json.dll", win32compat/dynlib.h).
//
// All work runs on the client's own message thread: the main worker, the host,
// the library's callbacks and the timers only queue messages. The thread alone
// calls the library's connect, login, logout and kick-out entry points and
// changes the status and the device list; the login manager is told of every
// change on the main worker. Without the library the client stays inactive:
// `init` reports 1 and `hasImLib` stays false.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loginlogic_login_records.h"
#include "loginlogic_types.h"
#include "qor_im_json/qor_im_json.h"
#include "qor_os_adapter/mirt.h"
#include "win32compat/dynlib.h"

namespace loginlogic {

// The client's login record, filled by the login manager.
class LoginVantrelInfo {
 public:
  LoginVantrelInfo();
  LoginVantrelInfo(const LoginVantrelInfo& other);
  LoginVantrelInfo& operator=(const LoginVantrelInfo& other);
  // Wipes the token before its storage is released.
  ~LoginVantrelInfo();

  // Wanted (loginFlag 1) with a token, an account and a server address.
  bool isSupportLogin() const;
  // One information line; personal values masked, the token as its length.
  void toInfoLog() const;

  int32_t loginFlag = 0;  // 1 log in; 2 (or 0) do not
  int32_t clientType = 0;
  std::string account;
  SecureString authToken;
  int32_t isSupportNuvletSSO = 0;
  std::string maaAddr;
  std::string localIp;
  int32_t isVerify = 0;
  std::string caPath;
  int32_t enterForegroundCount = 0;
  std::string clientVersion;
  ProxyInfo proxyInfo;
};

// What the library's multi-device and general-notification callbacks report,
// copied for the message thread.
struct VantrelMulitDeviceOptInfo {
  std::string text;
  int32_t clientType = 0;
  uint32_t value1 = 0;
  uint32_t value2 = 0;
  int32_t optType = 0;  // 1 login, 2 logout
  std::string appId;
};

struct VantrelGeneralNotifyInfo {
  std::string text;
  int32_t type = 0;
  std::string text2;
};

enum VantrelMsgKind : int32_t {
  VANTREL_MSG_LOGIN = 0,
  VANTREL_MSG_RELOGIN = 1,
  VANTREL_MSG_LOGOUT = 2,
  VANTREL_MSG_KICKOUT = 3,
  VANTREL_MSG_HEARTBEAT = 4,
  VANTREL_MSG_HEARTBEAT_TIMEOUT = 5,
  VANTREL_MSG_NONE = 6,
  VANTREL_MSG_SERVER_LOGOUT = 7,
  VANTREL_MSG_TLS_CONNECT = 8,
  VANTREL_MSG_MULTI_DEVICE = 9,
  VANTREL_MSG_GENERAL_NOTIFY = 10,
  VANTREL_MSG_QUIT = 11,
};

// One unit of work on the message queue; move-only, it owns its callback record.
struct VantrelMsg {
  int32_t kind = VANTREL_MSG_NONE;
  LoginVantrelInfo info;
  int32_t param = 0;  // the TLS callback's value
  std::unique_ptr<VantrelMulitDeviceOptInfo> device;
  std::unique_ptr<VantrelGeneralNotifyInfo> notice;
};

// The platform's recursive mutex, usable with std::lock_guard.
class VantrelMutex {
 public:
  VantrelMutex();
  VantrelMutex(const VantrelMutex&) = delete;
  VantrelMutex& operator=(const VantrelMutex&) = delete;
  void lock();
  void unlock();

 private:
  alignas(8) unsigned char block_[MIRT_MUTEX_BLOCK_SIZE] = {};
};

// The fourteen entry points, resolved in this order.
struct VantrelEntryPoints {
  ImInitFn imInit = nullptr;
  ImSetLogParamsFn imSetLogParams = nullptr;
  ImUnInitFn imUnInit = nullptr;
  ImConnectToServerFn imConnectToServer = nullptr;
  ImLoginFn imLogin = nullptr;
  ImFreeAckFn imFreeAck = nullptr;
  ImLogoutFn imLogout = nullptr;
  ImKickOutFn imKickOut = nullptr;
  RegisterKickOutCallbackFn registerKickOut = nullptr;
  RegisterHeartBeatCallbackFn registerHeartBeat = nullptr;
  RegisterLogoutCallbackFn registerLogout = nullptr;
  RegisterTlsConnectCallbackFn registerTlsConnect = nullptr;
  RegisterMulitDeviceOptCallbackFn registerMulitDeviceOpt = nullptr;
  RegisterGeneralNotifyCallbackFn registerGeneralNotify = nullptr;
};

// The log parameters as the library takes them (level already mapped).
struct VantrelLogParams {
  std::string path;
  int level = 1;
  int fileSizeKb = 0;
  int fileCount = 0;
};

// The three records of one login attempt; they hold the clear proxy password
// and the token: an attempt keeps them in a WipedRecord, wiped however it ends.
struct VantrelLoginRecords {
  VantrelTlsParam tls;
  VantrelProxyParam proxy;
  VantrelLoginParam login;
};

// Test doors: put the component back to its start values between tests.
struct ComponentTestAccess;
struct VantrelTestDoor;
struct VantrelCallbacks;

class LoginVantrel {
 public:
  static LoginVantrel& getInst();

  LoginVantrel(const LoginVantrel&) = delete;
  LoginVantrel& operator=(const LoginVantrel&) = delete;

  // 0 started or started before; 1 when the IM library is not available (may
  // be called again). Safe from any thread: callers are served one at a time.
  int init();
  // Stops the message thread (waiting for it a bounded time) and releases the library.
  void unInit();
  bool hasImLib() const;
  // Stores the log parameters with the level mapped to the library's scale and
  // hands them to the library once it is loaded.
  void setLogParams(const std::string& logPath, int logLevel, int fileSizeKb, int fileCount);
  // Keeps a copy of `info`, decides from the previous and the new record and
  // queues a logout and/or a login. 0.
  int doLoginVantrelInfoChange(const LoginVantrelInfo& info);
  void kickout();
  LOGINLOGIC_E_IM_STATUS getStatus() const;
  // The ";"-separated client types of the user's logged-in devices.
  std::string getTerminalStatus() const;

  // The record last handed in.
  LoginVantrelInfo getLoginInfo() const;
  // The log parameters last stored (level already mapped).
  std::string getLogPath() const;
  int getLogLevel() const;

  // Run once at exit by the file's static wiper (loginlogic_exit_wiper.h): the
  // records back to their defaults, their tokens wiped, the queue emptied. The
  // object stays usable.
  void wipeSecretsAtExit() noexcept;

  // Records that differ in what makes a logged-in client log in again.
  static bool checkNeedReLogin(const LoginVantrelInfo& newInfo, const LoginVantrelInfo& oldInfo);

 private:
  friend struct ComponentTestAccess;
  friend struct VantrelTestDoor;
  friend struct VantrelCallbacks;
  LoginVantrel();
  ~LoginVantrel() = default;

  // --- loading (loginlogic_vantrel.cpp) ---
  bool loginLoadImLib();
  void startModule();
  VantrelLogParams logParams() const;

  // --- queue and message thread (loginlogic_vantrel_thread.cpp) ---
  void SendMsgToProcess(VantrelMsg msg, bool front);
  // Kind 1 with `info` at the back.
  void queueRelogin(LoginVantrelInfo info);
  static void* messageThreadMain(void* arg);
  void runMessageLoop();
  void process(VantrelMsg& msg);
  void doLogout();
  void doServerLogout();
  void doHeartBeatTimeout();
  void doGeneralNotify(const VantrelGeneralNotifyInfo* notice);
  void restartHeartBeatTimer();
  void stopTimer(uint32_t handle);
  void PlanToDelayRelogin(uint32_t seconds);
  static void OnHeartBeatTimer(uint32_t param);
  static void OnDelayRelogin(uint32_t param);
  void NotifyStatusChange();
  void setStatus(LOGINLOGIC_E_IM_STATUS status);
  LoginVantrelInfo currentInfo() const;
  VantrelEntryPoints entryPoints() const;

  // --- devices (loginlogic_vantrel_devices.cpp) ---
  void OnMulitDeviceOpt(const VantrelMulitDeviceOptInfo* record);
  void setTerminalStatus(const VantrelDevice* devices, int32_t count);
  void clearTerminalStatus();

  // --- the login pass (loginlogic_vantrel_login.cpp) ---
  void Login(const LoginVantrelInfo& info, bool relogin);
  bool doLoginCheck(const LoginVantrelInfo& info, bool relogin);
  bool fillLoginRecords(const LoginVantrelInfo& info, VantrelLoginRecords& records);
  void doRealLogin(bool relogin, const std::string& host, int32_t port, const LoginVantrelInfo& info,
                   VantrelLoginRecords& records, VantrelLoginAck& ack);
  void onLoginAck(VantrelLoginAck& ack);

  // Guards the queue, `info_`, the device list, the status, the record that
  // last passed the login check, the library handle, its entry points and the
  // log parameters. Recursive: a timer callback reads the record under it and
  // then queues, which takes it again.
  mutable VantrelMutex mutex_;
  std::deque<VantrelMsg> messages_;
  LoginVantrelInfo info_;
  std::vector<VantrelDevice> devices_;
  LOGINLOGIC_E_IM_STATUS status_ = LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED;
  LoginVantrelInfo lastCheckedInfo_;
  HMODULE library_ = nullptr;
  VantrelEntryPoints entries_;
  std::string logPath_;
  int logLevel_ = 1;
  int logFileSizeKb_ = 0;
  int logFileCount_ = 0;
  bool processing_ = false;  // the message thread runs a message
  bool quitQueued_ = false;  // unInit queued the quit: later messages are dropped

  MIRT_SEM semaphore_{};
  MIRT_THREAD_HANDLE thread_ = 0;
  // Timer handles are written once by init and read by the message and timer threads.
  std::atomic<uint32_t> heartBeatTimer_{0};
  std::atomic<uint32_t> delayReloginTimer_{0};
  // True only once the message thread and both timers exist.
  std::atomic<bool> hasImLib_{false};

  // Serialises init and unInit: the host's init and initNativeSDK may both start it.
  std::mutex initMutex_;
  bool inited_ = false;

  // Set by the message thread as it ends; unInit waits on it a bounded time.
  std::mutex threadEndMutex_;
  std::condition_variable threadEnded_;
  bool threadRunning_ = false;
  // How long unInit waits for the thread, which may be inside a library call.
  std::chrono::milliseconds threadEndWait_{std::chrono::seconds(5)};
};

}  // namespace loginlogic

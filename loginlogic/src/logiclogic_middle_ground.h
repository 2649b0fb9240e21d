// The middle-ground gateway login: the second access path of a login, reached
// directly over HTTPS. The login manager hands it a fresh input record at every
// change of the login record; it keeps its own copy, decides from the previous
// and the new input what to do, and answers the readers of its state and of its
// last successful reply.
//
// A table-driven state machine of three states (idle, logging in, logged in)
// turns each decision into requests of three kinds (login, token refresh,
// reconnect), numbered per kind so that a reply that is no longer the latest
// of its kind is dropped. The requests run on the middle-ground worker; their
// replies come back to the main worker.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "loginlogic_login_records.h"
#include "loginlogic_utils_telemetry.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

// The input of a middle-ground login.
class LoginMiddleGroundInfo {
 public:
  LoginMiddleGroundInfo();
  LoginMiddleGroundInfo(const LoginMiddleGroundInfo& other);
  LoginMiddleGroundInfo& operator=(const LoginMiddleGroundInfo& other);
  // Wipes the secrets before their storage is released.
  ~LoginMiddleGroundInfo();

  // All of needLogin, address, port, user agent and local address are given,
  // and the credentials that the auth type needs.
  bool canLogin() const;
  // One information line; personal values masked, secrets as lengths only.
  void toInfoLog() const;

  int32_t needLogin = 0;
  int32_t authType = 0;
  std::string username;
  SecureString password;  // protected form
  std::string tenantid;
  std::string middleGroundAddress;
  uint32_t middleGroundPort = 0;
  std::string middleGroundLang;
  std::string middleGroundUserAgent;
  int32_t middleGroundAuthMode = 1;
  std::string middleGroundAuthCode;  // secret
  int32_t isVerify = 1;  // verification stays on unless the host turned it off
  std::string caPath;
  std::string localIp;
  uint32_t enterForegroundCount = 0;
  int32_t autoReTryWhenLoginTimeout = 0;
  ProxyInfo proxyInfo;  // password in protected form

 private:
  void wipeSecrets() noexcept;
};

// The values of the "ut_event_sdk_login_middleground" telemetry of a login
// attempt with this input.
UtLoginMiddleGroundValues middleGroundTelemetryValues(const LoginMiddleGroundInfo& info, int32_t isSuccess,
                                                      const std::string& delayTime,
                                                      const std::string& lossPacketRate);

// The values of the last successful middle-ground reply.
class MiddleGroundLoginResult {
 public:
  MiddleGroundLoginResult();
  MiddleGroundLoginResult(const MiddleGroundLoginResult& other);
  MiddleGroundLoginResult& operator=(const MiddleGroundLoginResult& other);
  ~MiddleGroundLoginResult();

  std::string uid;
  std::string desktopMaa;
  std::string druvelUrl;
  std::string crypt_token;  // secret
  std::string meetingurl;
  int32_t expires_in = 0;
  std::string tavrol;
  std::string ssoLoginUrl;
  std::string tenantAdminPortal;
  std::string phoneNumber;
  std::string authCode;       // secret
  std::string refresh_token;  // secret
  int32_t refresh_expires_in = 0;

 private:
  void wipeSecrets() noexcept;
};

enum MiddleGroundState : uint32_t {
  MIDDLEGROUND_STATE_IDLE = 0,
  MIDDLEGROUND_STATE_LOGINING = 1,
  MIDDLEGROUND_STATE_LOGINED = 2,
};

enum MiddleGroundEvent : int {
  MIDDLEGROUND_EVENT_START_LOGIN = 0,
  MIDDLEGROUND_EVENT_START_LOGOUT = 1,
  MIDDLEGROUND_EVENT_LOGIN_SUCCESS = 2,
  MIDDLEGROUND_EVENT_LOGIN_FAIL = 3,
  MIDDLEGROUND_EVENT_QOR_RETURN_ERROR = 4,
  MIDDLEGROUND_EVENT_START_REFRESH_TOKEN = 5,
  MIDDLEGROUND_EVENT_REFRESH_TOKEN_SUCCESS = 6,
  MIDDLEGROUND_EVENT_REFRESH_TOKEN_FAIL = 7,
  MIDDLEGROUND_EVENT_START_RECONNECT = 8,
  MIDDLEGROUND_EVENT_RECONNECT_SUCCESS = 9,
  MIDDLEGROUND_EVENT_RECONNECT_FAIL = 10,
  MIDDLEGROUND_EVENT_RECONNECT_WHEN_LOGINING = 11,
  MIDDLEGROUND_EVENT_BUTT = 12,
};

class HttpRsp;
struct MiddleGroundTestAccess;

// Kinds of middle-ground request (`connectType`).
enum MiddleGroundConnectType : int32_t {
  MIDDLEGROUND_CONNECT_LOGIN = 0,
  MIDDLEGROUND_CONNECT_REFRESH_TOKEN = 1,
  MIDDLEGROUND_CONNECT_RECONNECT = 2,
};

// Result codes of a middle-ground reply.
constexpr int32_t kMiddleGroundReplySuccess = 412200000;
constexpr int32_t kMiddleGroundReplyNotUnderstood = 412200001;
constexpr int32_t kMiddleGroundNetworkFailure = 412200003;
constexpr int32_t kMiddleGroundRequestFailure = 412200004;

// The one process-wide middle-ground login. Everything but the getters and
// checkIsLastSno runs on the main worker; the getters may be called anywhere.
class LoginMiddleGround {
 public:
  static LoginMiddleGround& getInst();

  LoginMiddleGround(const LoginMiddleGround&) = delete;
  LoginMiddleGround& operator=(const LoginMiddleGround&) = delete;

  // Keeps a copy of `info` and decides from the previous and the new input;
  // `isLogin`: a login the host asked for is in progress. Returns 0.
  int doMiddleGroundLoginInfoChange(const LoginMiddleGroundInfo& info, bool isLogin);
  // A reply posted back by the middle-ground worker; stale ones are dropped.
  int loginResultProc(HttpRsp& rsp);
  // Runs one event of the state machine; 0 when it was handled. An event raised
  // while another is handled is refused with 1.
  int runStateMachine(int event, void* data);

  // --- Requests and replies --------------------------------------------------------
  // Posts one request of `connectType` to the middle-ground worker; 0 when
  // queued, 1 when not (no reply follows then).
  int request(const LoginMiddleGroundInfo& info, int32_t connectType, uint32_t sno);
  // The result code of a reply, and the server's message when it gave one.
  static int parseRequestResult(const HttpRsp& rsp, std::string& message, bool withLog);
  // Stores a successful reply (an HttpRsp*); 1 for a null reply, else 0.
  int loginOrRefreshtokenSuccessProc(void* data);
  // Whether `sno` is still the latest request of its kind (any thread).
  bool checkIsLastSno(int32_t connectType, uint32_t sno) const;

  // --- Readers (any thread) ------------------------------------------------------------
  uint32_t getMiddleGroundState() const;
  LoginMiddleGroundInfo getMiddleGroundInfo() const;
  // The input of the last first login that failed: the ping that completes its
  // telemetry reads it after the stored input may have been reset.
  LoginMiddleGroundInfo getFailedLoginInfo() const;
  MiddleGroundLoginResult getMiddleGroundLoginResult() const;
  std::string getUid() const;
  std::string getCryptToken() const;
  std::string getMeetingUrl() const;
  std::string getMaaUri() const;
  std::string getDruvelUrl() const;
  std::string getMenus() const;
  std::string getSsoLoginUrl() const;
  std::string getTenantAdminPortal() const;
  std::string getPhoneNumber() const;

 private:
  friend struct ComponentTestAccess;
  friend struct MiddleGroundTestAccess;
  LoginMiddleGround();
  ~LoginMiddleGround();

  // Shapes of the state machine's callables; `data` is the event's data.
  using Guard = bool (LoginMiddleGround::*)(void* data);
  using Action = int (LoginMiddleGround::*)(void* data);
  using StateAction = int (LoginMiddleGround::*)(void* data, bool changed);
  static constexpr uint32_t kStayInState = 0xFFFFFFFFu;
  struct MiddleGroundTransition {
    int event;
    Guard guard;        // may be null
    Action beforeJump;  // may be null; non-zero stops the transition
    uint32_t nextState; // kStayInState keeps the current state
    Action afterStep;   // may be null
  };
  struct MiddleGroundStateTable {
    uint32_t state;
    StateAction entry;
    const MiddleGroundTransition* transitions;
    size_t transitionCount;
    StateAction exit;  // may be null
  };
  static const MiddleGroundStateTable* stateTable(uint32_t state);
  static const char* eventName(int event);
  int doRunStateMachine(int event, void* data);

  int startLogin(const LoginMiddleGroundInfo& info);
  int startLogout(const LoginMiddleGroundInfo& info);
  int startReconnect(const LoginMiddleGroundInfo& info);
  // The fields whose change makes a logged-in login reconnect.
  static bool infoChanged(const LoginMiddleGroundInfo& oldInfo, const LoginMiddleGroundInfo& newInfo);

  // Guards.
  bool isInErrorCodeSetGuard(void* data);
  bool needLoginReTryGuard(void* data);
  // Row actions.
  int startAuth(void* data);
  int startRefreshToken(void* data);
  int startReconnectAction(void* data);
  int refreshTokenFail(void* data);
  int loginFailReTry(void* data);
  int reconnectFailReTry(void* data);
  int loginSuccessProc(void* data);
  int reconnectSuccessProc(void* data);
  int loginFail(void* data);
  int failToLogout(void* data);
  int startLogoutProc(void* data);
  // After-steps.
  int loginStartAfterProc(void* data);
  int loginSuccessAfterProc(void* data);
  // Entries and exits.
  int idleEnter(void* data, bool changed);
  int loginingEnter(void* data, bool changed);
  int loginingExit(void* data, bool changed);
  int loginedEnter(void* data, bool changed);
  int loginedExit(void* data, bool changed);

  // Posts the reconnect request of the stored input.
  int sendReconnect();
  // The telemetry of a finished login attempt.
  void finishLoginEvent(const std::string& code, int32_t success) const;

  static void onRefreshTimer(uint32_t param);
  static void onReconnectTimer(uint32_t param);
  // Runs the event of an expired timer; when it is refused while the machine
  // still waits in `armedInState`, starts `timer` again for `retryMs`.
  int runTimerEvent(int event, uint32_t armedInState, uint32_t timer, uint32_t retryMs);

  // The state, the input and the result are written on the main worker and
  // read by the login manager's status and hand-overs on other threads.
  mutable std::mutex mutex_;
  uint32_t middleGroundState_ = MIDDLEGROUND_STATE_IDLE;
  LoginMiddleGroundInfo info_;
  MiddleGroundLoginResult result_;
  LoginMiddleGroundInfo failedLoginInfo_;
  std::atomic<uint32_t> lastLoginSno_{0};
  std::atomic<uint32_t> lastRefreshtokenSno_{0};
  std::atomic<uint32_t> lastReconnectSno_{0};
  uint32_t refreshTimer_ = 0;
  uint32_t reconnectTimer_ = 0;
  // A first login whose outcome the login manager has not heard yet: it may
  // have turned into reconnects, whose end then reports it.
  bool firstLoginOutcomePending_ = false;

  // Main worker only.
  static bool inStateMachine_;
  static uint32_t lastRefreshTime_;
};

}  // namespace loginlogic

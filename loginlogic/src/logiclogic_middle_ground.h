// The middle-ground gateway login: the second access path of a login, reached
// directly over HTTPS. The login manager hands it a fresh input record at every
// change of the login record; it keeps its own copy, decides from the previous
// and the new input what to do, and answers the readers of its state and of its
// last successful reply.
//
// The request side and the state machine's actions are not built yet: a change
// that calls for a login, a reconnect or a logout is logged and nothing is sent,
// so the state stays idle and no result is ever stored.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "loginlogic_login_records.h"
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
  int32_t isVerify = 0;
  std::string caPath;
  std::string localIp;
  uint32_t enterForegroundCount = 0;
  int32_t autoReTryWhenLoginTimeout = 0;
  ProxyInfo proxyInfo;  // password in protected form

 private:
  void wipeSecrets() noexcept;
};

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

// Test door: lets tests put the component into the states the status reads.
struct ComponentTestAccess;

class LoginMiddleGround {
 public:
  static LoginMiddleGround& getInst();

  LoginMiddleGround(const LoginMiddleGround&) = delete;
  LoginMiddleGround& operator=(const LoginMiddleGround&) = delete;

  // Keeps a copy of `info` and decides from the previous and the new input;
  // `isLogin`: a login the host asked for is in progress. Returns 0.
  int doMiddleGroundLoginInfoChange(const LoginMiddleGroundInfo& info, bool isLogin);
  // Runs one event of the state machine; 0 when it was handled.
  int runStateMachine(int event, void* data);

  uint32_t getMiddleGroundState() const;
  LoginMiddleGroundInfo getMiddleGroundInfo() const;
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
  LoginMiddleGround();
  ~LoginMiddleGround();

  int startLogin(const LoginMiddleGroundInfo& info);
  int startLogout(const LoginMiddleGroundInfo& info);
  int startReconnect(const LoginMiddleGroundInfo& info);
  // The fields whose change makes a logged-in login reconnect.
  static bool infoChanged(const LoginMiddleGroundInfo& oldInfo, const LoginMiddleGroundInfo& newInfo);

  // The state, the input and the result are written on the main worker and
  // read by the login manager's status and hand-overs.
  mutable std::mutex mutex_;
  uint32_t middleGroundState_ = MIDDLEGROUND_STATE_IDLE;
  LoginMiddleGroundInfo info_;
  MiddleGroundLoginResult result_;
};

}  // namespace loginlogic

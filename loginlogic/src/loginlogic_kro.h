// The gateway login: the one object that logs the user in through the access
// gateway by driving the platform login engine. It is also the store of its
// current request and result (`LoginKroData`), which every other component reads.
//
// Built so far: the object, the engine's initialisation with the event router's
// registration and the gateway's timers, and the keeping of each request the
// login manager hands over. The state machine, its actions and the event router
// come with the login road: until then a hand-over is kept and logged and no
// login is started, and engine events and timer expiries are logged and dropped.
#pragma once

#include <cstdint>
#include <string>

#include "loginlogic_kro_data.h"
#include "loginlogic_kro_info.h"

namespace loginlogic {

class LoginKRO : public LoginKroData {
 public:
  static LoginKRO& getInst();

  LoginKRO(const LoginKRO&) = delete;
  LoginKRO& operator=(const LoginKRO&) = delete;

  // Initialises the login engine with `engineInitText`, registers the event
  // router and creates the token, user-data and site-detect timers. 0, or 1
  // when a timer cannot be created (the ones after it are not created).
  int init(const std::string& engineInitText);

  // Keeps a copy of the request the login manager built; `isLogin`: a login the
  // host asked for is in progress. 1 when no previous request is stored, else 0.
  int doKroLoginInfoChange(const LoginKroInfo& info, bool isLogin);

  uint32_t getRetryTimer() const { return retryTimer_; }
  uint32_t getTokenTimer() const { return tokenTimer_; }
  uint32_t getUserDataTimer() const { return userDataTimer_; }
  uint32_t getSiteDetectTimer() const { return siteDetectTimer_; }

  // The engine's event callback: every engine event enters the module here.
  static void qorLoginCallBack(unsigned int eventId, unsigned int param1, unsigned int param2, const void* data);

 private:
  LoginKRO();
  ~LoginKRO();

  static void onRetryTimer(uint32_t param);
  static void onTokenRefreshTimer(uint32_t param);
  static void onUserDataRefreshTimer(uint32_t param);
  static void onSiteDetectTimer(uint32_t param);

  // Handles are written once, by the constructor and by init on the caller's
  // thread during start-up, before any login.
  uint32_t retryTimer_ = 0;
  uint32_t tokenTimer_ = 0;
  uint32_t userDataTimer_ = 0;
  uint32_t siteDetectTimer_ = 0;
};

}  // namespace loginlogic

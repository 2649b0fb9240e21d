// The gateway login object: its lifetime and the login engine's initialisation.
#include "loginlogic_kro.h"

#include <memory>
#include <mutex>

#include "loginlogic_log.h"
#include "qor_login/qor_login.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

namespace {

constexpr const char* kConstructorTimerName = "loginlogic::LoginKRO::LoginKRO";
constexpr const char* kInitTimerName = "loginlogic::LoginKRO::init";

void dropEventAtExit(unsigned int /*eventId*/, unsigned int /*param1*/, unsigned int /*param2*/,
                     const void* /*data*/) {}

}  // namespace

LoginKRO& LoginKRO::getInst() {
  static LoginKRO instance;
  return instance;
}

LoginKRO::LoginKRO() {
  retryTimer_ = MIRT_CreateRelTimerM(&LoginKRO::onRetryTimer, MIRT_TIMER_ONCE, kConstructorTimerName);
  if (retryTimer_ == 0) {
    LOGIC_LOG_ERR << "create retry timer failed";
  }
}

LoginKRO::~LoginKRO() { shutdown(); }

int LoginKRO::init(const std::string& engineInitText) {
  const int initResult = qor_login_init("", 0, engineInitText.c_str());
  LOGIC_LOG_INFO << "qor_login_init ret = " << initResult;
  const int registerResult = qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack);
  LOGIC_LOG_INFO << "qor_login_register_process_notifiy ret = " << registerResult;

  tokenTimer_ = MIRT_CreateRelTimerM(&LoginKRO::onTokenRefreshTimer, MIRT_TIMER_ONCE, kInitTimerName);
  if (tokenTimer_ == 0) {
    LOGIC_LOG_ERR << "create token refresh timer failed";
    return 1;
  }
  userDataTimer_ = MIRT_CreateRelTimerM(&LoginKRO::onUserDataRefreshTimer, MIRT_TIMER_PERIODIC, kInitTimerName);
  if (userDataTimer_ == 0) {
    LOGIC_LOG_ERR << "create user data refresh timer failed";
    return 1;
  }
  siteDetectTimer_ = MIRT_CreateRelTimerM(&LoginKRO::onSiteDetectTimer, MIRT_TIMER_PERIODIC, kInitTimerName);
  if (siteDetectTimer_ == 0) {
    LOGIC_LOG_ERR << "create site detect timer failed";
    return 1;
  }
  return 0;
}

void LoginKRO::shutdown() {
  if (shutDown_) {
    return;
  }
  shutDown_ = true;
  // The engine must not call into the module while it is torn down, and no
  // timer may fire into it: the engine and the timer service outlive every
  // static, so hand the engine a callback that drops events, then release
  // every timer.
  qor_login_register_process_notifiy_ex(&dropEventAtExit);
  for (uint32_t* timer : {&retryTimer_, &tokenTimer_, &userDataTimer_, &siteDetectTimer_}) {
    if (*timer != 0) {
      MIRT_FreeRelTimer(*timer);
      *timer = 0;
    }
  }
}

}  // namespace loginlogic

// The gateway login object: its lifetime, the login engine's initialisation,
// and the keeping of the requests the login manager hands over.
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

// Members only: the timers and the engine are left as they are, since the
// process is ending.
LoginKRO::~LoginKRO() = default;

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

int LoginKRO::doKroLoginInfoChange(const LoginKroInfo& info, bool isLogin) {
  info.toInfoLog();
  std::shared_ptr<LoginKroInfo> oldInfo;
  {
    std::lock_guard<std::mutex> lock(kroInfoMutex);
    oldInfo.reset(loginKroInfo.Clone());
    loginKroInfo = info;
  }
  if (!oldInfo) {
    LOGIC_LOG_ERR << "ptrOldInfo is null";
    return 1;
  }
  // Whether the previous and the new request can log in, and what follows from
  // it, is the state machine's road, which is not built yet: nothing is started.
  LOGIC_LOG_WARN << "gateway login reaction not available yet, isLogin = " << isLogin << ", nothing started";
  return 0;
}

// The event router is not built yet: every engine event is logged and dropped.
void LoginKRO::qorLoginCallBack(unsigned int eventId, unsigned int param1, unsigned int param2,
                                const void* /*data*/) {
  LOGIC_LOG_WARN << "engine event router not available yet, event " << eventId << " (" << param1 << ", " << param2
                 << ") dropped";
}

// The reactions to the gateway's timers come with the login road.
void LoginKRO::onRetryTimer(uint32_t param) {
  LOGIC_LOG_WARN << "login retry not available yet, param " << param;
}

void LoginKRO::onTokenRefreshTimer(uint32_t param) {
  LOGIC_LOG_WARN << "token refresh not available yet, param " << param;
}

void LoginKRO::onUserDataRefreshTimer(uint32_t param) {
  LOGIC_LOG_WARN << "user data refresh not available yet, param " << param;
}

void LoginKRO::onSiteDetectTimer(uint32_t param) {
  LOGIC_LOG_WARN << "site detection refresh not available yet, param " << param;
}

}  // namespace loginlogic

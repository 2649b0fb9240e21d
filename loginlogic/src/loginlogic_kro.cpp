// The gateway login object: its lifetime and the login engine's initialisation.
#include "loginlogic_kro.h"

#include <memory>
#include <mutex>

#include "loginlogic_exit_wiper.h"
#include "loginlogic_log.h"
#include "qor_login/qor_login.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

namespace {

constexpr const char* kConstructorTimerName = "loginlogic::LoginKRO::LoginKRO";
constexpr const char* kInitTimerName = "loginlogic::LoginKRO::init";

ExitWiper<LoginKRO> g_exitWiper;

void dropEventAtExit(unsigned int /*eventId*/, unsigned int /*param1*/, unsigned int /*param2*/,
                     const void* /*data*/) {}

// Creates the timer unless an earlier init did: a handle that exists may be
// armed, and replacing it would leave that timer running unseen. False (and
// logged) when the timer is still missing.
bool ensureInitTimer(std::atomic<uint32_t>& handle, MIRT_TIMER_CALLBACK callback, int kind, const char* what) {
  if (handle.load() != 0) {
    return true;
  }
  handle.store(MIRT_CreateRelTimerM(callback, kind, kInitTimerName));
  if (handle.load() == 0) {
    LOGIC_LOG_ERR << "create " << what << " timer failed";
    return false;
  }
  return true;
}

}  // namespace

LoginKRO& LoginKRO::getInst() {
  // Never destroyed: the main worker, the engine's thread and the timer threads
  // reach the gateway until the process is gone. Its secrets are wiped at exit.
  static LoginKRO* const instance = g_exitWiper.watch(new LoginKRO());
  return *instance;
}

LoginKRO::LoginKRO() {
  retryTimer_ = MIRT_CreateRelTimerM(&LoginKRO::onRetryTimer, MIRT_TIMER_ONCE, kConstructorTimerName);
  if (retryTimer_ == 0) {
    LOGIC_LOG_ERR << "create retry timer failed";
  }
}

// Never runs for the one instance (see getInst).
LoginKRO::~LoginKRO() { shutdown(); }

int LoginKRO::init(const std::string& engineInitText) {
  std::lock_guard<std::mutex> lock(initMutex_);
  if (engineStarted_) {
    // The engine is initialised once per process: a second start would reset
    // it under a login that may already run.
    LOGIC_LOG_WARN << "login engine already initialised, init text not applied (length "
                   << engineInitText.size() << ")";
  } else {
    engineStarted_ = true;
    const int initResult = qor_login_init("", 0, engineInitText.c_str());
    LOGIC_LOG_INFO << "qor_login_init ret = " << initResult;
    const int registerResult = qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack);
    LOGIC_LOG_INFO << "qor_login_register_process_notifiy ret = " << registerResult;
  }

  if (!ensureInitTimer(tokenTimer_, &LoginKRO::onTokenRefreshTimer, MIRT_TIMER_ONCE, "token refresh") ||
      !ensureInitTimer(userDataTimer_, &LoginKRO::onUserDataRefreshTimer, MIRT_TIMER_PERIODIC, "user data refresh") ||
      !ensureInitTimer(siteDetectTimer_, &LoginKRO::onSiteDetectTimer, MIRT_TIMER_PERIODIC, "site detect")) {
    return 1;
  }
  return 0;
}

void LoginKRO::shutdown() {
  if (shutDown_.exchange(true)) {
    return;
  }
  // The engine must not call into the module once it is shut down, and no
  // timer may fire into it: the engine and the timer service outlive every
  // static, so hand the engine a callback that drops events, then release
  // every timer.
  qor_login_register_process_notifiy_ex(&dropEventAtExit);
  for (std::atomic<uint32_t>* timer : {&retryTimer_, &tokenTimer_, &userDataTimer_, &siteDetectTimer_}) {
    const uint32_t handle = timer->exchange(0);
    if (handle != 0) {
      MIRT_FreeRelTimer(handle);
    }
  }
}

void LoginKRO::wipeSecretsAtExit() noexcept {
  shutdown();
  // The records' assignments wipe the secrets they overwrite.
  {
    std::lock_guard<std::mutex> lock(kroInfoMutex);
    loginKroInfo = LoginKroInfo();
  }
  {
    std::lock_guard<std::mutex> lock(resultMutex);
    loginResultInfo = LoginResultInfo();
  }
}

}  // namespace loginlogic

// Start-up of the login manager: the one-time initialisation of the components,
// the registration of the host's callbacks, and the stop.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

#include "loginlogic_callconf.h"
#include "loginlogic_confim.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_vantrel.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_login/qor_login.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

constexpr int32_t kResultInvalidParam = 412200002;
constexpr int32_t kResultAlreadyDone = 412200007;
constexpr const char* kWebsocketTimeoutKey = "confctrlWebsocketConnectTimeout";

// The once-flags: each start-up step runs once per process whatever the others
// did, also when two threads start the module at the same moment.
std::atomic<bool> g_initDone{false};
std::atomic<bool> g_initNativeSdkDone{false};
std::atomic<bool> g_winUiCallbackDone{false};
// init and initNativeSDK each start the components once; when both run at the
// same moment their two starts follow one another instead of interleaving.
std::mutex g_componentsInitMutex;
// The leading decimal number of a stored text, as the standard conversion reads
// it (leading blanks, an optional sign, digits; anything may follow). False when
// there is no number or it does not fit 32 bits.
bool parseLeadingInt32(const std::string& text, int32_t& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(begin, &end, 10);
  if (end == begin || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) {
    return false;
  }
  value = static_cast<int32_t>(parsed);
  return true;
}

}  // namespace

// --- One-time initialisation ------------------------------------------------------------

void LoginManager::initComponents(const std::string& engineInitText) {
  std::lock_guard<std::mutex> lock(g_componentsInitMutex);
  LoginKRO::getInst().init(engineInitText);  // failures are logged there
  LoginVantrel::getInst().init();            // absent IM library: logged there
  const int32_t confImDisabledValue = QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONF_IM_DISABLED, 0);
  LOGIC_LOG_INFO << "init imnbr. disable imnbr:" << confImDisabledValue;
  if (confImDisabledValue == 0) {
    LoginConfImInterface::GetInstance()->Init();
  }
  CallConfManager::getInst().initAndSetCallback();
}

int32_t LoginManager::initProc(GlobalCallback* callback) {
  if (callback == nullptr) {
    LOGIC_LOG_ERR << "global call back is null";
    return kResultInvalidParam;
  }
  LOGIC_LOG_INFO << "input from ui. init callback = " << static_cast<const void*>(callback);
  if (g_initDone.exchange(true)) {
    return kResultAlreadyDone;
  }
  m_callbackManager.setGlobalCallback(callback);
  initComponents(std::string());
  return 0;
}

void LoginManager::restoreWebsocketConnectTimeout() {
  commonutil::ZelConfigCache cache;
  int count = 1;
  const int queryResult = commonutil::CommonUtilPrivateManager::QueryConfigCacheByKey(kWebsocketTimeoutKey, cache,
                                                                                      &count);
  if (queryResult != 0) {
    LOGIC_LOG_ERR << "query " << kWebsocketTimeoutKey << " failed, ret = " << queryResult;
  }
  if (cache.strvalue.empty()) {
    return;
  }
  LOGIC_LOG_INFO << kWebsocketTimeoutKey << ": " << cache.strvalue;
  int32_t timeout = 0;
  if (!parseLeadingInt32(cache.strvalue, timeout)) {
    // A damaged entry must not stop start-up: item 131 keeps its value.
    LOGIC_LOG_WARN << kWebsocketTimeoutKey << " is not a 32-bit decimal number, ignored";
    return;
  }
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFCTRL_WS_CONNECT_TIMEOUT, timeout);
}

int32_t LoginManager::initNativeSDKProc(const std::string& engineInitText) {
  LOGIC_LOG_INFO << "input from ui. init native sdk";
  if (g_initNativeSdkDone.exchange(true)) {
    return 1;
  }
  initComponents(engineInitText);
  restoreWebsocketConnectTimeout();
  return 0;
}

int32_t LoginManager::setWinUICallbackProc(GlobalCallback* callback) {
  if (callback == nullptr) {
    LOGIC_LOG_ERR << "winui call back is null";
    return kResultInvalidParam;
  }
  LOGIC_LOG_INFO << "input from winui. set callback = " << static_cast<const void*>(callback);
  if (g_winUiCallbackDone.exchange(true)) {
    return kResultAlreadyDone;
  }
  m_callbackManager.setUICallback(callback);
  return 0;
}

// --- Facade ------------------------------------------------------------------------------

int32_t LoginLogic::init(GlobalCallback* callback) { return LoginManager::getInst().initProc(callback); }

int32_t LoginLogic::initNativeSDK(const std::string& engineInitText) {
  return LoginManager::getInst().initNativeSDKProc(engineInitText);
}

int32_t LoginLogic::setWinUICallback(GlobalCallback* callback) {
  return LoginManager::getInst().setWinUICallbackProc(callback);
}

void LoginLogic::setLoginResultCallbackImpl(ILoginResultCallback* callback) {
  LoginManager::getInst().getCallbackManager().setLoginResultCallback(callback);
}

void LoginLogic::setLoginNotifyCallbackImpl(ILoginNotifyCallback* callback) {
  LoginManager::getInst().getCallbackManager().setLoginNotifyCallback(callback);
}

void LoginLogic::stopMsgThread() {
  MsgMainThreadMgr::StopThread();
  qor_login_uninit();
}

int32_t LoginLogic::sipDeregister() {
  return MsgMainThreadMgr::getInst()->PushAsyncCmd(
      std::function<int()>([] { return CallConfManager::getInst().sipDeregister(); }));
}

}  // namespace loginlogic

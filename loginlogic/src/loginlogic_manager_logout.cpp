// Logout: the login intent is cleared and propagated, every component logs
// out, and the host is told once that the logout completed, by the login
// engine's answer or at the latest by a 3000 ms timer. Each logout carries a
// serial number so that a late completion of an earlier logout cannot complete
// a newer one; serial 0 (the kick-out) completes any.
#include <atomic>
#include <cstdint>

#include "loginlogic_callconf.h"
#include "loginlogic_log.h"
#include "loginlogic_logout_wait.h"
#include "loginlogic_manager.h"
#include "loginlogic_maxhub_pair.h"
#include "loginlogic_message.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_login/qor_login.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

namespace {

constexpr uint32_t kLogoutTimeoutMs = 3000;
constexpr int kTimerKindOneShot = 1;
constexpr char kLogoutTimerName[] = "loginlogic::LoginManager::logoutProc";
constexpr int32_t kServerModeUnset = -1;
constexpr int kStopGlobalFaultCheck = 2;

// Process-wide, never reset: every logout that reaches the main worker takes
// the next number.
std::atomic<uint32_t> g_logoutSerial{0};

// Set while the kick-out's logout (serial 0, no timer) propagates: a gateway
// that is logged out already completes it at once, inside the propagation.
// Main worker only.
bool g_kickoutLogoutPropagating = false;

}  // namespace

bool isLogoutCompletionAwaited() {
  return g_kickoutLogoutPropagating || LoginManager::getInst().getWaitedLogoutSn() != 0;
}

int32_t LoginLogic::logout(CompletedCallback* callback) {
  const uint32_t closeFlags[2] = {0, 0};
  QorSetGlobalCfg(QOR_CFG_ITEM_SIGNAL_PROXY_CLOSE_FLAGS, closeFlags, sizeof(closeFlags));
  if (QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CURRENT_SERVER_MODE, kServerModeUnset) != kServerModeUnset) {
    LOGIC_LOG_INFO << "recover temporary mode to cloud mode";
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CURRENT_SERVER_MODE, 0);
  }
  LoginManager& manager = LoginManager::getInst();
  LoginDataGroup group(callback);
  return MsgMainThreadMgr::getInst()->PushAsyncCmd([&manager, group]() { return manager.logoutProc(group); });
}

int LoginManager::logoutProc(const LoginDataGroup& group) {
  LOGIC_LOG_INFO << "input from ui. logout";
  m_callbackManager.setLogoutCallback(group.callback);
  stopLogoutTimer();
  m_logoutTimeoutTimer = MIRT_CreateRelTimerM(&LoginManager::LogoutTimeout, kTimerKindOneShot, kLogoutTimerName);
  const uint32_t sn = ++g_logoutSerial;
  if (m_logoutTimeoutTimer != 0) {
    const int started = MIRT_StartRelTimer(m_logoutTimeoutTimer, kLogoutTimeoutMs, sn);
    if (started != 0) {
      // Only the engine's answer can complete this logout now.
      LOGIC_LOG_ERR << "logout timer not started, ret = " << started;
    }
  } else {
    LOGIC_LOG_ERR << "logout timer not created";
  }
  m_logoutSn = sn;
  if (QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0) == 1) {
    qor_login_control_global_fault_check_timer(kStopGlobalFaultCheck);
  }
  doLogout(sn);
  MaxhubPair::getInst().stopTimer();
  return 0;
}

void LoginManager::doLogout(uint32_t sn) {
  LoginManagerInfo next = getLoginManagerInfo();
  next.logoutSn = sn;
  next.loginIntent = false;
  next.isInLogininging = false;
  next.isRefreshAccessToken = false;
  LOGIC_LOG_INFO << "setLoginIntent false, set isInLogininging false";
  const bool outerKickout = g_kickoutLogoutPropagating;
  g_kickoutLogoutPropagating = outerKickout || sn == 0;
  doLoginManagerInfoChange(next, false);
  g_kickoutLogoutPropagating = outerKickout;
  // The refresh token is presented only by a login, and every login brings a
  // record of its own; a hand-over without it asks the gateway for the one it
  // holds. So the last user's token goes now instead of at the next login.
  updateLoginManagerInfo([](LoginManagerInfo& live) { SecureWipe(live.authInfo.registerToken); });
  CallConfManager::getInst().notifyCleanChangeName();
  setChangedUserName(std::string());
  CallConfManager::getInst().SetSelfAccountInfo(tagZelAccountInfo{});
}

void LoginManager::LogoutTimeout(uint32_t sn) {
  LOGIC_LOG_INFO << "LogoutTimeout in. sn: " << sn;
  LoginManager& manager = getInst();
  MsgMainThreadMgr::getInst()->PushAsyncCmd([&manager, sn]() { manager.onAccessLogoutSuccess(sn); });
}

void LoginManager::onAccessLogoutSuccess(uint32_t sn) {
  LOGIC_LOG_INFO << "sn: " << sn;
  if (sn != 0 && sn != m_logoutSn) {
    return;  // an earlier logout's completion; the one waited for goes on
  }
  stopLogoutTimer();
  m_logoutSn = 0;
  m_callbackManager.onLogoutSuccess(LoginCompletedResult());
}

void LoginManager::stopLogoutTimer() {
  LOGIC_LOG_INFO << "m_logoutTimeoutTimer: " << m_logoutTimeoutTimer;
  if (m_logoutTimeoutTimer != 0) {
    MIRT_StopRelTimer_Safe(m_logoutTimeoutTimer);
    MIRT_FreeRelTimer(m_logoutTimeoutTimer);
    m_logoutTimeoutTimer = 0;
  }
}

}  // namespace loginlogic

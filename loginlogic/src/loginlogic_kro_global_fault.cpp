// When the meeting service as a whole is down, an authorisation fails with one
// of a few codes. Such a failure is not reported at once: a management server
// that can take over locally is probed first (by the conference module, or by
// the engine itself while it checks for a global fault). A good probe logs in
// again at the local address in local-takeover mode; a failed one fails the
// attempt. When the engine reports the service back, the login returns to the
// global service by refreshing its access token there.
//
// Everything here runs on the main worker except the two engine handlers,
// which only copy and post, and SaveMrcTimeoutSecs, which any thread may call.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "loginlogic_callconf.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_events_support.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_types.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_login/qor_login.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

constexpr std::array<int32_t, 11> kGlobalFaultCodes = {412100003, 412100006, 412100009, 412100013,
                                                       412100017, 412100018, 412100019, 412100024,
                                                       412100025, 412100026, 412100027};
// The management probe failed, or the local takeover cannot be done.
constexpr int32_t kMngProbeFailed = 412100044;
// The code of a default result: nothing held.
constexpr int32_t kNoResult = 412100000;
// Global-fault mode in which the recovery applies (item 115).
constexpr int32_t kLocalTakeoverFaultMode = 1;
constexpr int32_t kDefaultMrcTimeoutSecs = 10;
constexpr char kMrcTimeoutKey[] = "MRC_CONNECT_TIMEOUT_INTERVAL";
// The engine's check timer: 0 resumes the global checking after a recovery.
constexpr int kFaultCheckAfterRecovery = 0;

// Takeover modes handed to the conference module.
constexpr uint32_t kTakeoverOff = 0;
constexpr uint32_t kTakeoverLocal = 1;

bool isRecoverableAuthType(int type) {
  return type == LOGINLOGIC_E_AUTH_TYPE_ACCOUNT || type == LOGINLOGIC_E_AUTH_TYPE_APPID ||
         type == LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE || type == LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN ||
         type == LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN;
}

// The local takeover also takes type 12, which like 11 logs in there as 17.
bool isTakeoverAuthType(int type) {
  return isRecoverableAuthType(type) || type == LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN_BY_USER;
}

}  // namespace

bool LoginKRO::isGlobalFaultCode(int32_t code) {
  return std::find(kGlobalFaultCodes.begin(), kGlobalFaultCodes.end(), code) != kGlobalFaultCodes.end();
}

bool LoginKRO::waitForGlobalFaultProbe(const LoginResultInfo& result, const LoginKroInfo* info) {
  // A mobile login never waits for a probe, whatever the engine is checking.
  if (info != nullptr && info->isMobileSLogin) {
    return false;
  }
  if (isGlobalFaultCode(result.result)) {
    setLoginResultInfo(&result);
    if (info == nullptr || !result.checkingGlobalFault) {
      CallConfManager::getInst().startConfMngDetect(static_cast<uint32_t>(result.sno));
    } else {
      LOGIC_LOG_INFO << "is checking global fault for mng fault";
      heldFaultResult_ = result;
    }
    return true;
  }
  if (info != nullptr && result.checkingGlobalFault) {
    LOGIC_LOG_INFO << "is checking global fault";
    heldFaultResult_ = result;
    return true;
  }
  return false;
}

bool LoginKRO::takeHeldFaultResult(LoginResultInfo& held) {
  const int32_t code = heldFaultResult_.result;
  const int sno = heldFaultResult_.sno;
  if (code == 0 || code == kNoResult || !isCurrentAttempt(sno)) {
    LOGIC_LOG_WARN << "has log out or invalid sno. result: " << code << ", sno: " << sno;
    return false;
  }
  held = heldFaultResult_;
  heldFaultResult_ = LoginResultInfo();
  return true;
}

void LoginKRO::runStateMachineAfterMngDetect(bool probeOk, int sno) {
  if (!isCurrentAttempt(sno)) {
    return;
  }
  const std::shared_ptr<LoginResultInfo> stored = getLoginResultInfo();
  if (!stored) {
    LOGIC_LOG_ERR << "ptrResultInfo is null!";
    return;
  }
  LoginResultInfo result(*stored);
  if (!probeOk) {
    result.result = kMngProbeFailed;
  }
  // With a good probe the stored failure decides: a retry or the final failure.
  runStateMachine(sno < 0 ? KRO_EVENT_RECONNECT_FAIL : KRO_EVENT_LOGIN_FAIL, &result);
}

void LoginKRO::qorLoginMcsProbeResultNotify(unsigned int param1, unsigned int /*param2*/, const void* data) {
  if (param1 == 1 && data != nullptr) {
    const std::string address = recordText(data);
    MsgMainThreadMgr::getInst()->PushAsyncCmd([address]() { LoginKRO::getInst().ProcessMcsDetectResult(address); });
    return;
  }
  MsgMainThreadMgr::getInst()->PushAsyncCmd([]() { LoginKRO::getInst().ProcessMcsDetectResultFailed(); });
}

void LoginKRO::ProcessMcsDetectResult(const std::string& address) {
  if (address.empty()) {
    LOGIC_LOG_ERR << "param error";
    return;
  }
  LOGIC_LOG_INFO << "addr:" << address;
  // Only an attempt that still waits for this probe moves to the local
  // address: a healthy login, or a later attempt, stays where it is.
  LoginResultInfo held;
  if (!takeHeldFaultResult(held)) {
    return;
  }
  CallConfManager& conf = CallConfManager::getInst();
  const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  if (!info) {
    LOGIC_LOG_ERR << "authInfo is null";
    conf.setLoginResult(kMngProbeFailed);
    return;
  }
  LOGIC_LOG_INFO << "authType:" << info->loginKroAuthType;
  if (!isTakeoverAuthType(info->loginKroAuthType)) {
    conf.setLoginResult(kMngProbeFailed);
    return;
  }
  LoginKroInfo local(*info);
  local.loginAddress = address;
  if (local.loginKroAuthType == LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN || local.loginKroAuthType == LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN_BY_USER) {
    local.loginKroAuthType = LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN;
  }
  doKroLoginInfoChange(local, true);
  conf.SetLocalTakeoverModeChange(kTakeoverLocal);
}

void LoginKRO::ProcessMcsDetectResultFailed() {
  LoginResultInfo held;
  if (!takeHeldFaultResult(held)) {
    return;
  }
  CallConfManager& conf = CallConfManager::getInst();
  const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  const bool mobile = info && info->isMobileSLogin;
  if (!mobile && isGlobalFaultCode(held.result)) {
    // The conference module's probe is tried next; the stored result waits for it.
    conf.startConfMngDetect(static_cast<uint32_t>(held.sno));
    return;
  }
  conf.setLoginResult(held.result);
  runStateMachine(held.sno < 0 ? KRO_EVENT_RECONNECT_FAIL : KRO_EVENT_LOGIN_FAIL, &held);
  LOGIC_LOG_INFO << "global is no fault. sno: " << held.sno;
}

void LoginKRO::qorLoginGlobalRecoverNotify(unsigned int param1, unsigned int /*param2*/, const void* /*data*/) {
  if (param1 != 1) {
    LOGIC_LOG_INFO << "global is no fault";
    return;
  }
  MsgMainThreadMgr::getInst()->PushAsyncCmd([]() {
    const int32_t mode = QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0);
    // A running conference keeps its local server; outside takeover mode
    // there is nothing to switch back from.
    if (mode != kLocalTakeoverFaultMode || CallConfManager::getInst().isInConf()) {
      LOGIC_LOG_INFO << "not in mode: " << mode;
      return;
    }
    LoginKRO::getInst().ProcessGlobalRecover();
    qor_login_control_global_fault_check_timer(kFaultCheckAfterRecovery);
    CallConfManager::getInst().SetLocalTakeoverModeChange(kTakeoverOff);
  });
}

void LoginKRO::ProcessGlobalRecover() {
  const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  if (!info) {
    LOGIC_LOG_ERR << "authInfo is null";
    return;
  }
  LOGIC_LOG_INFO << "authType: " << info->loginKroAuthType;
  if (!isRecoverableAuthType(info->loginKroAuthType)) {
    LOGIC_LOG_WARN << "invalid type";
    return;
  }
  LoginManager::getInst().refreshAccessTokenToGlobal();
}

void LoginKRO::SaveMrcTimeoutSecs() {
  const int32_t timeOutSecs =
      QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_MRC_CONNECT_TIMEOUT_SEC, kDefaultMrcTimeoutSecs);
  LOGIC_LOG_INFO << "save db, timeOutSecs:" << timeOutSecs;
  if (!commonutil::CommonUtilPrivateManager::addConfigInfo(kMrcTimeoutKey, std::to_string(timeOutSecs))) {
    LOGIC_LOG_ERR << "error to save db, timeOutSecs:" << timeOutSecs;
  }
}

}  // namespace loginlogic

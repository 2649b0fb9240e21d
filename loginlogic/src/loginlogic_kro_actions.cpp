// The actions, guards and after-jump steps of the gateway state machine: one
// authorisation request per attempt, retries on the back-off timer, and the
// reports of failures and logouts to the login manager.
#include <memory>
#include <mutex>
#include <string>

#include "loginlogic_callconf.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_telemetry.h"
#include "loginlogic_log.h"
#include "loginlogic_logout_wait.h"
#include "loginlogic_manager.h"
#include "loginlogic_utils.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_confctrl/qor_confctrl.h"
#include "qor_login/qor_login_kro.h"
#include "qor_os_adapter/mirt.h"
#include "zel_utils/public_util.h"

namespace loginlogic {

namespace {

// The same value as kErrNoLoginRequest in the request builder: there is no stored request to work
// from. tivrane302Proc also returns it when it gets no result.
constexpr int kNoStoredRequest = 412100038;
constexpr int kRetryTimerNotStarted = 412200009;
constexpr int kNeedNewPassword = 412200010;
constexpr int kBindFirst = 412200005;
constexpr int kBindFirstBound = 412200006;
constexpr int kRedirect = 412100014;
constexpr int kSwitchLoginType = 206020001;
constexpr int kSipDeregisterAfterReconnect = 206020002;
constexpr int kFailureWithServerMessage = 206010090;
constexpr int kNoNetwork = 412200003;
constexpr int kReconnectNotLoggedIn = 412200000;
constexpr int kDefaultRedirectPort = 443;
constexpr int kAnonymousRegisterAuthType = 19;
constexpr int kGlobalFaultTakeoverMode = 2;

constexpr const char* kUtLoginKro = "ut_event_index_login_kro";
constexpr const char* kUtReconnectKro = "ut_event_index_reconnect_kro";
constexpr const char* kUtAnonymousRegister = "ut_event_index_anonymous_register";
constexpr const char* kUtLogout = "ut_event_index_logout";

// Actions receive an untyped pointer, so this may only be used where the event carries a
// LoginResultInfo. Null stays null, which leaves the check to the caller.
const LoginResultInfo* asResult(void* param) { return static_cast<const LoginResultInfo*>(param); }

// The types that needReTry may leave for nextAuthType. It does not switch from one of these three
// to another.
bool isSwitchableAuthType(int type) { return type == 11 || type == 12 || type == 17; }

// Makes the configured mode the current one, or stores -1 when none is configured. It runs before
// a redirected request goes out and when a login has failed.
void copyServerMode() {
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CURRENT_SERVER_MODE,
                       QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, -1));
}

constexpr const char* kCloudDomainKey = "kdy_domain";
constexpr uint32_t kPingCallIdGateway = 1;

}  // namespace

int LoginKRO::startAuth(void* param) { return startAttempt(param, false); }

int LoginKRO::startReconnect(void* param) { return startAttempt(param, true); }

// Shared start of login and reconnect. A non-null param replaces the stored request, while null
// reuses it, so an attempt can be repeated without passing its data again.
int LoginKRO::startAttempt(void* param, bool reconnect) {
  if (param != nullptr) {
    setLoginKroInfo(*static_cast<const LoginKroInfo*>(param));
  }
  const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  if (!info) {
    LOGIC_LOG_ERR << "authInfo is null!";
    return kNoStoredRequest;
  }
  int sno = 0;
  {
    // Both numbers move on every attempt, so every earlier result turns stale.
    std::lock_guard<std::mutex> lock(stateMutex);
    // Login numbers count up and reconnect numbers count down. From 4 and -4, say, the next
    // attempt moves them to 5 and -5; a login then sends 5 and a reconnect sends -5.
    ++loginSno;
    --reconnectSno;
    sno = reconnect ? reconnectSno : loginSno;
  }
  // stateMutex is already released here, so the engine is not called with it held.
  return doStartAuth(info->loginAddress, info->loginPort, sno);
}

// Sends the stored request to the host named in the redirect. The stored address is left as it
// was, so a later startAttempt with a null param begins at the original address again.
int LoginKRO::tivrane302Proc(void* param) {
  const LoginResultInfo* result = asResult(param);
  if (result == nullptr) {
    return kNoStoredRequest;
  }
  LOGIC_LOG_INFO << "redirect_url = " << result->redirectUrl << ", sno = " << result->sno;
  // A redirect without a port still names its host: it goes to the standard port.
  std::string host;
  int port = kDefaultRedirectPort;
  LoginUtils::parseUrl(result->redirectUrl, host, port);
  copyServerMode();
  // The redirected request answers the same attempt, so it keeps its number.
  return doStartAuth(host, port, result->sno);
}

int LoginKRO::loginSuccessProc(void* param) { return refreshAfterLoginOrReconnectSuccess(asResult(param)); }

int LoginKRO::reconnectSuccessProc(void* param) {
  CallConfManager::getInst().notifyReconnectStatus(ZEL_RECONNECT_STATUS_SUCCESS);
  return refreshAfterLoginOrReconnectSuccess(asResult(param));
}

int LoginKRO::loginSuccessAfterProc(void* param) { return successAfterProc(asResult(param), false); }

int LoginKRO::reconnectSuccessAfterProc(void* param) { return successAfterProc(asResult(param), true); }

// Works from the stored result, as the one passed in is unused. Firewall detection comes before
// the null check, so it is started even when the stored data is missing and telemetry is skipped.
int LoginKRO::successAfterProc(const LoginResultInfo* /*result*/, bool reconnect) {
  FireWallDetectManager::getInst().doDetectSBC(getSipTlsUriList());
  const std::shared_ptr<LoginResultInfo> stored = getLoginResultInfo();
  const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  if (!stored || !info) {
    LOGIC_LOG_ERR << "resultInfo or kroInfo is null!";
    return 0;
  }
  if (reconnect) {
    finishKroLoginTelemetry(kUtReconnectKro, "0", *info, stored.get(), 1);
  } else {
    // Must choose by the same auth type as utLoginBegin, so that the event finished here is the
    // one that was started.
    if (info->loginKroAuthType == kAnonymousRegisterAuthType) {
      finishKroAnonymousRegisterTelemetry("0", *info, stored.get(), 1);
    } else {
      finishKroLoginTelemetry(kUtLoginKro, "0", *info, stored.get(), 1);
    }
    // Reached after a login but not after a reconnect. A missing setting counts as 0 and leaves
    // the takeover mode alone.
    if (QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0) == kGlobalFaultTakeoverMode) {
      CallConfManager::getInst().SetLocalTakeoverModeChange(kGlobalFaultTakeoverMode);
    }
  }
  return 0;
}

// Decides whether a failed attempt goes to the back-off timer. It is a guard with a side effect,
// because it can also change the stored auth type, so evaluating it twice is not neutral.
bool LoginKRO::needReTry(void* param) {
  const LoginResultInfo* result = asResult(param);
  std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  if (!info) {
    LOGIC_LOG_ERR << "authInfo is null!";
    return false;
  }
  if (info->autoReTryWhenLoginTimeout == 0 || result == nullptr) {
    return false;
  }
  LOGIC_LOG_INFO << "try login type " << info->loginKroAuthType << "next login type " << info->nextAuthType;
  const int next = info->nextAuthType;
  // With type 12 stored, nextAuthType 4 and result 206020001, the stored type becomes 4 and no
  // timer retry is asked for. If nextAuthType were 0 or 17, the type would stay 12 and the error
  // code would decide below.
  if (isSwitchableAuthType(info->loginKroAuthType) && !isSwitchableAuthType(next) && next != 0 &&
      result->result == kSwitchLoginType) {
    LOGIC_LOG_INFO << "try login type " << next;
    info->loginKroAuthType = next;
    setLoginKroInfo(*info);
    return false;
  }
  // A wire success that cannot be used (the password must be changed first)
  // would fail again the same way: it ends the attempt.
  if (result->result == 0) {
    return false;
  }
  // needLogout tests the same set the other way round, so one result code cannot ask for both a
  // retry and a logout.
  return !LoginUtils::isInErrorCodeSet(result->result);
}

// Arms the one back-off timer shared by login and reconnect. A timer still running is stopped
// first, so the new delay replaces the old one.
int LoginKRO::startRetryTimer(const LoginResultInfo* result, uint32_t timerParam) {
  const uint32_t delay = getRetryIntervalMs(result);
  // Raised before the timer is armed, so the flag is already set if the timer expires at once.
  retryPending_ = true;
  const int stopResult = MIRT_StopRelTimer_Safe(retryTimer_);
  const int startResult = MIRT_StartRelTimer(retryTimer_, delay, timerParam);
  LOGIC_LOG_INFO << "MIRT_StopRelTimer ret = " << stopResult << ", MIRT_StartRelTimer ret = " << startResult
                 << ",time=" << delay;
  // The stop result is only logged; the start result alone decides what the caller gets.
  return startResult != 0 ? kRetryTimerNotStarted : 0;
}

// The timer parameter is 1 for a login and 0 for a reconnect, which is how the two retries differ
// on the shared timer.
int LoginKRO::loginFailReTry(void* param) { return startRetryTimer(asResult(param), 1); }

// Reports a login that ends without a usable session. It also handles result code 0, where the
// server accepted the request but the user must still act.
int LoginKRO::loginFail(void* param) {
  const LoginResultInfo* result = asResult(param);
  const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  if (!info || result == nullptr) {
    LOGIC_LOG_ERR << "resultInfo or kroInfo is null!";
    return 1;
  }
  qor_confctrl_destroy_websocket();
  copyServerMode();
  const int code = result->result;
  // This finishes the anonymous event only. The login event is still handled further down, so type
  // 19 passes through both.
  if (info->loginKroAuthType == kAnonymousRegisterAuthType) {
    finishKroAnonymousRegisterTelemetry(std::to_string(code), *info, result, 0);
  }
  LoginManager& manager = LoginManager::getInst();
  if (code == 0) {
    // Only an account login (type 0) can demand a new password, and only when the result marks a
    // first login and the request has isNeedModifyPwd set.
    if (info->loginKroAuthType == 0 && result->isFirstLogin != 0 && info->isNeedModifyPwd != 0) {
      manager.onAccessLoginFailure(kNeedNewPassword);
    } else if (result->kroToken.empty() && !result->bindToken.empty()) {
      // A bind token without a kroToken means that an account must be bound first. isBindPhone 0
      // gives 412200005 and other values give 412200006, with the token passed as the message so
      // that the host can continue.
      manager.onAccessLoginFailureWithMessage(result->isBindPhone == 0 ? kBindFirst : kBindFirstBound,
                                              result->bindToken);
    }
    const UtLoginKroValues values = kroTelemetryValues(*info, result, 0, kKroTelemetryNotMeasured,
                                                       kKroTelemetryNotMeasured, kKroTelemetryNotMeasured);
    // Finished as "0" because the request itself succeeded, although the login manager may have
    // been told of a failure above.
    LoginUtils::utFinishEventLoginKro(kUtLoginKro, "0", std::string(), values);
    return 0;
  }
  if (code == kFailureWithServerMessage) {
    manager.onAccessLoginFailureWithMessage(code, result->thirdUserInfoKey);
  } else {
    manager.onAccessLoginFailure(code);
  }
  // A redirect is also announced as a site switch, except in takeover mode 2. The failure report
  // above is made in either case.
  if (code == kRedirect &&
      QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0) != kGlobalFaultTakeoverMode) {
    manager.OnSiteSwitchNotify(result->redirectUrl);
  }
  if (code == kNoNetwork) {
    // The ping's measurement completes the event (PingResultCallBack).
    LoginUtils::StartPingAddr({{0, commonutil::PublicUtil::GetUrlFromCommonConfig(kCloudDomainKey)}},
                              kPingCallIdGateway);
  } else {
    finishKroLoginTelemetry(kUtLoginKro, std::to_string(code), *info, result, 0);
  }
  return 0;
}

// Runs after loginFail and reports telemetry only; the login manager is not called again here.
int LoginKRO::loginFailAfterProc(void* param) {
  const LoginResultInfo* result = asResult(param);
  const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  if (!info || result == nullptr) {
    LOGIC_LOG_ERR << "resultInfo or kroInfo is null!";
    return 0;
  }
  const bool passwordChange = result->result == 0 && info->loginKroAuthType == 0 && result->isFirstLogin != 0;
  // Finished once more after loginFail, the no-network case included, before
  // the ping's own finish arrives.
  finishKroLoginTelemetry(kUtLoginKro, passwordChange ? "0" : std::to_string(result->result), *info, result, 0);
  return 0;
}

bool LoginKRO::needLogout(void* param) {
  const LoginResultInfo* result = asResult(param);
  const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  if (result == nullptr || !info) {
    LOGIC_LOG_ERR << "pResultInfo or authInfo is null!";
    return false;
  }
  LOGIC_LOG_INFO << "try login type " << info->loginKroAuthType << "next login type " << info->nextAuthType;
  return LoginUtils::isInErrorCodeSet(result->result);
}

// Ends a reconnect that will not be retried. Code 206020002 first deregisters SIP and is then
// reported as a logout as well, while 412200000 gives telemetry only.
int LoginKRO::reconnectFailProc(void* param) {
  const LoginResultInfo* result = asResult(param);
  if (result == nullptr) {
    return 412200002;
  }
  if (result->result == kSipDeregisterAfterReconnect) {
    CallConfManager::getInst().sipDeregister();
  }
  if (result->result != kReconnectNotLoggedIn) {
    LoginManager::getInst().onKroFailToLogout(result->result);
  }
  reconnectFailUtProc(result);
  return 0;
}

// The return value is that of the timer, so a telemetry step without data does not hide whether
// the retry was scheduled.
int LoginKRO::reconnectFailReTry(void* param) {
  const int result = startRetryTimer(asResult(param), 0);
  reconnectFailUtProc(asResult(param));
  return result;
}

void LoginKRO::reconnectFailUtProc(const LoginResultInfo* result) {
  if (result == nullptr) {
    return;
  }
  const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  if (!info) {
    LOGIC_LOG_ERR << "kroInfo is null!";
    return;
  }
  finishKroLoginTelemetry(kUtReconnectKro, std::to_string(result->result), *info, result, 0);
}

// Here param points to a bare 32-bit error code, not to a LoginResultInfo. Without one, code 1 is
// reported.
int LoginKRO::qorReturnErrorProc(void* param) {
  const int code = param != nullptr ? *static_cast<const int32_t*>(param) : 1;
  LoginManager::getInst().onAccessLoginFailure(code);
  return 0;
}

int LoginKRO::startLogout(void* param) {
  const int32_t sn = param != nullptr ? *static_cast<const int32_t*>(param) : 0;
  LOGIC_LOG_INFO << "startLogout start. sn: " << sn;
  LoginUtils::utStartEvent(kUtLogout);
  // With a login intent set, the event is started but the session is not torn down. Otherwise the
  // steps below run regardless of what the engine's logout returns.
  if (!LoginManager::getInst().getLoginIntent()) {
    const int logoutResult = qor_login_logout(sn);
    LOGIC_LOG_INFO << "qor_login_logout ret = " << logoutResult;
    (void)CallConfManager::getInst().logOut();
    qor_confctrl_unsubscribe_conf_list();
    qor_confctrl_clean_token();
    // Drops a fault result held from the session being closed, so that it does not carry over into
    // the next login.
    heldFaultResult_ = LoginResultInfo();
  }
  return 0;
}

int LoginKRO::logoutProcess(void* param) {
  const int32_t sn = param != nullptr ? *static_cast<const int32_t*>(param) : 0;
  LOGIC_LOG_INFO << "in. sn: " << sn;
  // Logged out already: a serial of its own completes its logout (or is
  // stale); serial 0 only a logout that is waited for or the kick-out's. A
  // change of the record that merely reaches a logged-out gateway carries
  // serial 0 and must not tell the host of a logout it never asked for.
  LoginManager& manager = LoginManager::getInst();
  // Serial 7, for instance, always goes on to the login manager; serial 0 does so only while a
  // completion is awaited.
  if (sn == 0 && !isLogoutCompletionAwaited()) {
    LOGIC_LOG_INFO << "no logout in progress, nothing to complete";
    return 0;
  }
  manager.onAccessLogoutSuccess(static_cast<uint32_t>(sn));
  return 0;
}

// The event depends on the stored auth type, so the request must be stored before this step runs.
int LoginKRO::utLoginBegin(void* /*param*/) {
  LoginUtils::utStartEvent(getLoginKroAuthType() == kAnonymousRegisterAuthType ? kUtAnonymousRegister : kUtLoginKro);
  return 0;
}

int LoginKRO::utReconnectBegin(void* /*param*/) {
  LoginUtils::utStartEvent(kUtReconnectKro);
  return 0;
}

}  // namespace loginlogic

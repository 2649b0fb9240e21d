// The end of every authorisation attempt: stale results are dropped, the rest
// turn into one event of the state machine; a success stores the result, tells
// the login manager and starts the timers that keep the login fresh.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "loginlogic.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_callconf.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_site_fragment.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/log_stream.h"
#include "qor_login/qor_login.h"
#include "qor_login/qor_login_kro.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

constexpr int kRedirect = 412100014;
constexpr int kPlatformWithoutFirstLogin = 4;
constexpr int kResultTypeWithoutRefresh = 22;
constexpr uint32_t kUserDataPeriodMs = 3600000;
constexpr uint32_t kSiteDetectPeriodMs = 1800000;
constexpr int32_t kUserDataMinExpiresSec = 7200;
constexpr uint64_t kDeprecatedCheckIntervalMs = 43200000;
// The engine's field for the secret holds 256 bytes: a secret of up to 255
// characters must fit, or a usable account would be judged unusable.
constexpr std::size_t kUcSecretBufferSize = 256;

// Token validity and retry times come from the server: out-of-range values are
// clamped so that no timer period wraps around.
constexpr int32_t kMaxExpiresSec = 30 * 24 * 3600;
constexpr int32_t kMaxRetryTimeSec = 24 * 3600;

struct BackoffStep {
  uint32_t minSec;
  uint32_t maxSec;
};
constexpr BackoffStep kBackoff[] = {{10, 10}, {10, 20}, {20, 40}, {40, 80}, {80, 160}, {160, 320}, {320, 600}};
constexpr int kBackoffSteps = static_cast<int>(sizeof(kBackoff) / sizeof(kBackoff[0]));

// Cleared by the first successful authorisation of the process.
bool firstAuthResult = true;

int32_t clampExpires(int32_t expires) { return std::clamp(expires, 0, kMaxExpiresSec); }

// Once per process, after the first successful authorisation; not for logins to
// the international site.
void startFirstNetworkDiagnosis(const LoginResultInfo& result) {
  LoginKRO& kro = LoginKRO::getInst();
  LoginKRO::FwDetectInput input;
  kro.getFwDetectInfo(result, input);
  const std::shared_ptr<LoginKroInfo> info = kro.getLoginKroInfo();
  if (info && info->loginAddress.find(kIntlSiteFragment) == std::string::npos) {
    FireWallDetectManager::getInst().detectFwStart(input);
  }
}

}  // namespace

void LoginKRO::loginResultProc(const LoginResultInfo& resultIn) {
  LoginResultInfo result(resultIn);
  result.toInfoLog();
  SaveMrcTimeoutSecs();
  if (!isCurrentAttempt(result.sno)) {
    return;
  }
  if (LoginManager::getInst().getPlatform() == kPlatformWithoutFirstLogin) {
    result.isFirstLogin = 0;
  }

  if (result.result == 0) {
    CallConfManager::getInst().setLoginResult(0);
    if (result.sno < 0) {
      runStateMachine(KRO_EVENT_RECONNECT_SUCCESS, &result);
    } else {
      const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
      const bool mustChangePassword =
          info && info->loginKroAuthType == 0 && result.isFirstLogin != 0 && info->isNeedModifyPwd != 0;
      runStateMachine(mustChangePassword ? KRO_EVENT_LOGIN_FAIL : KRO_EVENT_LOGIN_SUCCESS, &result);
    }
    if (firstAuthResult) {
      firstAuthResult = false;
      startFirstNetworkDiagnosis(result);
    }
    return;
  }

  if (result.result == kRedirect && result.resultType != 0) {
    const int redirectResult = runStateMachine(KRO_EVENT_TIVRANE_302, &result);
    if (redirectResult != 0) {
      int32_t code = redirectResult;
      runStateMachine(KRO_EVENT_QOR_RETURN_ERROR, &code);
    }
    return;
  }

  const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  LOGIC_LOG_INFO << "isMobileSLogin: " << (info ? info->isMobileSLogin : false) << " ,result: " << result.result
                 << ", sno:" << result.sno << " ,responseCode:" << result.responseCode;
  if (waitForGlobalFaultProbe(result, info.get())) {
    return;
  }
  CallConfManager::getInst().setLoginResult(result.result);
  runStateMachine(result.sno < 0 ? KRO_EVENT_RECONNECT_FAIL : KRO_EVENT_LOGIN_FAIL, &result);
}

int LoginKRO::refreshAfterLoginOrReconnectSuccess(const LoginResultInfo* resultIn) {
  if (resultIn == nullptr) {
    return 1;
  }
  LoginResultInfo result(*resultIn);
  (void)LoginLogic::getInst().checkUploadKeyLog();
  LOGIC_LOG_INFO << "start:" << result.resultType << ", corpId:" << result.corpId << ", utcTime:" << result.utcTime;
  result.retryTime = 0;
  setRetryIndex(0);
  const std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  if (!info) {
    LOGIC_LOG_ERR << "authInfo is null!";
    return 1;
  }
  const std::shared_ptr<LoginResultInfo> previous = getLoginResultInfo();
  // The telemetry switches and rates come with the result's corporate configuration.
  CallConfManager& conf = CallConfManager::getInst();
  const CorpConfigInfo& telemetry = result.corpConfigInfo;
  conf.SetAllDotSwitch(telemetry.allDotSwitch);
  conf.SetMeetingSDKDotSwitch(telemetry.meetingSDKDotSwitch);
  setLoginResultInfo(&result);
  conf.SetMediaDotConfig(telemetry.qosDotCap, telemetry.qosDotFeq, telemetry.mediaDotFeq);
  conf.SetDataDotFeq(telemetry.dataDotFeq);
  conf.setAccountCorpID(result.corpId);
  conf.setUserUuid(result.uuid);
  conf.SetEnableSuperResolution(telemetry.enableSuperResolution);
  SetSelfAccountInfo(&result);
  LoginManager::getInst().CheckSaveSignalProxyToDB();
  setKroState(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED);

  if (result.corpConfigInfo.adminType == 0 || result.corpConfigInfo.adminType == 1) {
    const int queryResult = qor_login_query_corp_resource();
    LOGIC_LOG_INFO << "qor_login_query_corp_resource ret = " << queryResult;
  }

  // A result without a usable unified-communication account keeps the one the
  // previous result carried, but only when both name the same user: after a
  // logout the kept account is the last user's, and the next one may be
  // someone else.
  {
    char secret[kUcSecretBufferSize] = {0};
    if (!result.ucLoginSecret.empty()) {
      EncryptUtils::getInst()->Base64DecodeThenDecrypt(
          std::string_view(result.ucLoginSecret.data(), result.ucLoginSecret.size()), secret, sizeof(secret));
    }
    const bool usable = !result.ucLoginAccount.empty() && secret[0] != '\0';
    memset_s(secret, sizeof(secret), 0, sizeof(secret));
    if (!usable && previous && previous->ucLoginAccountOwner == result.uuid) {
      result.ucLoginAccount = previous->ucLoginAccount;
      result.ucLoginSecret = previous->ucLoginSecret;
      setLoginResultInfo(&result);
    }
  }

  LoginManager& manager = LoginManager::getInst();
  manager.onAccessLoginSuccess();
  manager.onVmrConfigChange(result.vmrCfgList);
  LOGIC_LOG_INFO << "vmrPkgCount = " << vmrPkgCount_ << "  ,vmrPkgUsedCount = " << vmrPkgUsedCount_;
  manager.onCorpCfgChange(result.corpConfigInfo);
  manager.onUserCfgChange(result.userConfigInfo);
  manager.onAppCfgChange(result.appConfig);
  manager.UpdateLocalIpAccessType(result.localIp);
  manager.onServerDomainNameStrategyChange(result.serverDomainStrategy);
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CURRENT_SERVER_MODE,
                       QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, -1));

  // From here on the stored request holds no password.
  info->setPassword(SecureString());
  if (info->loginKroAuthType == 3 || info->loginKroAuthType == 24) {
    LoginManager::getInst().distributeAppIdAuthInfo(info->appIdInfo);
  }
  setLoginKroInfo(*info);

  const int32_t expires = clampExpires(result.expires);
  if (result.resultType != kResultTypeWithoutRefresh && expires != 0) {
    LOGIC_LOG_INFO << "expires = " << result.expires;
    if (tokenTimer_ != 0) {
      MIRT_StopRelTimer_Safe(tokenTimer_);
      MIRT_StartRelTimer(tokenTimer_, static_cast<uint32_t>(expires) * 500u, 0);
    }
    if (userDataTimer_ != 0) {
      MIRT_StopRelTimer_Safe(userDataTimer_);
      if (QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, -1) != 1 && isUseGlobalProxy() &&
          expires >= kUserDataMinExpiresSec) {
        MIRT_StartRelTimer(userDataTimer_, kUserDataPeriodMs, 0);
      }
    }
  }
  deprecatedCheck(result.corpId);
  rejoinGuestConference();
  onStartSiteDetect(result);
  return 0;
}

void LoginKRO::deprecatedCheck(const std::string& corpId) {
  const uint64_t now = MIRT_GetSysRunTimeEx();
  const auto found = deprecatedCheckTimes_.find(corpId);
  const bool due = found == deprecatedCheckTimes_.end() || now > found->second + kDeprecatedCheckIntervalMs ||
                   lastDeprecatedCheckCorpId_ != corpId;
  if (!due) {
    return;
  }
  LOGIC_LOG_INFO << "corpId: " << corpId << ", lastCorpId: " << lastDeprecatedCheckCorpId_ << ", timeTmp: " << now
                 << ", lastTime: " << (found == deprecatedCheckTimes_.end() ? 0 : found->second);
  // The engine's answer reaches the host as a notice; its code is only logged there.
  (void)LoginManager::getInst().deprecatedSDKCheck();
  deprecatedCheckTimes_[corpId] = now;
  lastDeprecatedCheckCorpId_ = corpId;
}

int LoginKRO::SetSelfAccountInfo(const LoginResultInfo* result) {
  if (result == nullptr) {
    LOGIC_LOG_ERR << "result is null";
    return 1;
  }
  tagZelAccountInfo account;
  memset_s(&account, sizeof(account), 0, sizeof(account));
  const std::string sipAccount = result->sipImpi.substr(0, result->sipImpi.find('@'));
  const int sum = strcpy_s(account.account, sizeof(account.account), sipAccount.c_str()) +
                  strcpy_s(account.thirdAccount, sizeof(account.thirdAccount), result->thirdAccount.c_str());
  if (sum != 0) {
    LOGIC_LOG_ERR << "security func error " << sum;
  }
  CallConfManager::getInst().SetSelfAccountInfo(account);
  return 0;
}

// An RTC guest conference that was joined by link or entered as a guest is
// joined again with the temporary account once the gateway login is back;
// an MCU conference (server type 0) keeps its own connection.
void LoginKRO::rejoinGuestConference() {
  LoginManager& manager = LoginManager::getInst();
  AnonymousJoinConf& guest = AnonymousJoinConf::getInst();
  if (guest.getConfServerType() == 0 ||
      (manager.getIsJoinConfByLink() != 1 && manager.getIsEnterConfInAnonyConf() != 1)) {
    return;
  }
  LOGIC_LOG_INFO << "RTC conf, reDoJoinConf.";
  CallConfManager::getInst().resetWssDestoryAndStatus();
  if (manager.getIsAnonymousLogin() == 1) {
    (void)guest.notifyAnonymousLoginResult(kAnonymousLoginMayEnter, 0, std::string());
  }
  guest.reDoJoinConfByTempAccount();
  manager.setIsEnterConfInAnonyConf(0);
  manager.setIsJoinConfByLink(0);
}

void LoginKRO::onStartSiteDetect(const LoginResultInfo& result) {
  const int confMode = result.corpConfigInfo.confMode;
  LOGIC_LOG_INFO << "[site_detect] onStartSiteDetect confMode:" << confMode;
  LoginManager& manager = LoginManager::getInst();
  int detectType = 0;
  if (manager.getIsAnonymousLogin() != 0) {
    detectType = 2;
  } else if (manager.getIsNetworkChange() != 0) {
    detectType = 3;
    manager.resetIsNetworkChange();
  }
  if (getDetectConfigInfo().needDetect && confMode == 0 && siteDetectTimer_ != 0) {
    MIRT_StopRelTimer_Safe(siteDetectTimer_);
    MIRT_StartRelTimer(siteDetectTimer_, kSiteDetectPeriodMs, 0);
  }
  if (confMode != 0) {
    // Conferences of another mode reach the service through the best access node.
    manager.StartOptDetectProc(result, getDetectConfigInfo().needDetect, true);
  } else if (manager.isNeedDetect(detectType)) {
    manager.onStartSiteDetectProc();
  }
}

uint32_t LoginKRO::getRetryIntervalMs(const LoginResultInfo* result) {
  if (result != nullptr && result->retryTime != 0) {
    const int32_t seconds = std::clamp(result->retryTime, 0, kMaxRetryTimeSec);
    if (seconds != 0) {
      return static_cast<uint32_t>(seconds) * 1000u;
    }
  }
  int index = getRetryIndex();
  if (index >= kBackoffSteps) {
    index = kBackoffSteps - 1;
  }
  if (index < 0) {
    index = 0;
  }
  const BackoffStep& step = kBackoff[index];
  const uint32_t spread = MIRT_Random() % (step.maxSec - step.minSec + 1);
  setRetryIndex(index + 1);
  return (step.minSec + spread) * 1000u;
}

int LoginKRO::retryTimerProc(bool reconnect) {
  retryPending_ = false;
  std::shared_ptr<LoginKroInfo> info = getLoginKroInfo();
  if (!info) {
    return 1;
  }
  return runStateMachine(reconnect ? KRO_EVENT_RECONNECT_WHEN_LOGINING : KRO_EVENT_RETRY_LOGIN, info.get());
}

// Timer callbacks run on the timer thread: they only post.
void LoginKRO::onRetryTimer(uint32_t param) {
  const bool reconnect = param == 0;
  MsgMainThreadMgr::getInst()->PushAsyncCmd([reconnect]() { return LoginKRO::getInst().retryTimerProc(reconnect); });
}

void LoginKRO::onTokenRefreshTimer(uint32_t /*param*/) {
  if (QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CURRENT_SERVER_MODE, -1) == 1) {
    LoginLogic::getInst().NotifyJwtTokenOutOfDate();
  } else {
    LoginLogic::getInst().refreshAccessToken(1);
  }
}

void LoginKRO::onUserDataRefreshTimer(uint32_t /*param*/) { LoginLogic::getInst().refreshUserDataInfo(); }

void LoginKRO::onSiteDetectTimer(uint32_t /*param*/) {
  MsgMainThreadMgr::getInst()->PushAsyncCmd([]() { return LoginManager::getInst().refreshSiteDetectProc(); });
}

}  // namespace loginlogic

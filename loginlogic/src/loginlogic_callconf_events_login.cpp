// Conference events about the login itself: SIP registration, websocket
// failures, token refreshes, the nonce login the conference side asks for, the
// gateway state it reads and sets, the management probe's answer, and the
// deployment switches.
#include <cstdint>
#include <memory>
#include <string>

#include "loginlogic.h"
#include "loginlogic_callconf.h"
#include "loginlogic_callconf_events.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_utils.h"
#include "zel_conf/zel_conf.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {
namespace conf_events {

namespace {

constexpr const char* kUtIndexLoginSip = "ut_event_index_login_sip";
constexpr const char* kForegroundRefreshLine =
    "input from callconf. websocket fail. handlerAccessTokenProc. refreshKroToken.";

// The gateway states the conference module knows (idle, logging in, logged
// in, logging out); any other state is passed as idle.
constexpr int kHighestKroStateKnownToConf = 3;
constexpr int kKroStateLoggingIn = 1;

// The management probe found the conference-management link unreachable.
constexpr int kMngDetectFailed = 412100044;
constexpr uint32_t kJwtTokenOutOfDate = 412100047;
constexpr uint32_t kSwitchToSinkMode = 412100048;
constexpr uint32_t kSwitchToCloudMode = 412100049;
constexpr int32_t kDeployModeSink = 1;

// Signal-proxy links of CloseSignalProxyByWebsocketFail.
constexpr int kConfManagementLink = 1;
constexpr int kConfControlLink = 0;

// Layout of the nonce login record (event 18).
struct NonceLoginLayout {
  static constexpr size_t kLoginAddress = 0, kLoginAddressWidth = 256;
  static constexpr size_t kLoginPort = 256;
  static constexpr size_t kPlatform = 496;
  static constexpr size_t kNuvletFlag = 500;
  static constexpr size_t kProxyServer = 504, kProxyServerWidth = 256;
  static constexpr size_t kProxyPort = 760;
  static constexpr size_t kProxyAccount = 764, kProxyAccountWidth = 129;
  static constexpr size_t kProxyPassword = 893, kProxyPasswordWidth = 64;
  static constexpr size_t kLocalIp = 957, kLocalIpWidth = 2259;
  static constexpr size_t kNonce = 3216, kNonceWidth = 128;
  static constexpr size_t kClientType = 3344;
  static constexpr size_t kLength = 3348;
};

// Event 53: deployMode, isLeaveConf and switchReason.
constexpr size_t kSwitchModeLength = 12;
// Event 7: the link that failed, as its first word.
constexpr size_t kWebSocketFailLength = 4;

}  // namespace

void callConfNotifyProcSipStatusChange(CallConfManager* bridge, BuffMessageObject* message) {
  bridge->sipStatusChangeProc(static_cast<int>(message->p1));
}

void callConfNotifyProcWebSocketFail(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kWebSocketFailLength);
  if (payload.present()) {
    LOGIC_LOG_INFO << "using signal proxy, websocket fail, close";
    LoginManager::getInst().CloseSignalProxyByWebsocketFail(payload.int32At(0) == 0 ? kConfManagementLink
                                                                                    : kConfControlLink);
  }
  LOGIC_LOG_INFO << kForegroundRefreshLine;
  LoginLogic::getInst().enterForeground(true);
}

void callConfNotifyProcStartSipRegister(CallConfManager* /*bridge*/, BuffMessageObject* /*message*/) {
  LoginUtils::utStartEvent(kUtIndexLoginSip);
}

void callConfNotifyProcFinishSipRegister(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const int32_t code = static_cast<int32_t>(message->p1);
  const bool isQel = FireWallDetectManager::getInst().getSipFireWallType() == LOGINLOGIC_E_FIREWALL_TYPE_QEL;
  LoginManager& manager = LoginManager::getInst();
  const std::string userAgent = manager.getSipUserAgent();
  const ProxyInfo proxy = manager.getProxyInfo();
  manager.setForceFirewallDetect(false);
  LoginUtils::utFinishEventLoginSip(kUtIndexLoginSip, std::to_string(code), "", code == 0 ? 1 : 0, isQel ? 1 : 0,
                                    userAgent, proxy.m_strProxyServer, proxy.m_iProxyPort);
}

void callConfNotifyProcWebSocketUnauthorized(CallConfManager* /*bridge*/, BuffMessageObject* /*message*/) {
  LOGIC_LOG_INFO << kForegroundRefreshLine;
  LoginLogic::getInst().enterForeground(false);
}

void callConfNotifyProcRefreshToken(CallConfManager* /*bridge*/, BuffMessageObject* /*message*/) {
  LOGIC_LOG_INFO << "input from callconf. refresh token.";
  LoginManager::getInst().setForceFirewallDetect(true);
  LoginLogic::getInst().refreshAccessToken(1);
}

// The conference side logs in with a nonce it got itself. The nonce goes where
// the nonce-login check reads it (the skip-nonce part of the zamvel account),
// the proxy password in clear: LoginLogic::login protects it on arrival.
void callConfNotifyProcNonceLogin(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  using L = NonceLoginLayout;
  LOGIC_LOG_INFO << "IN";
  const ConfPayloadReader record = payloadOf(*message, L::kLength);
  if (!record.present()) {
    return;
  }
  const int32_t clientType = record.int32At(L::kClientType);
  AuthorizeInfo authInfo;
  authInfo.zamvelAccountSkipNonceInfo.m_skipNonce = record.textAt(L::kNonce, L::kNonceWidth);
  authInfo.zamvelAccountSkipNonceInfo.m_clientType = clientType;
  LOGIC_LOG_INFO << "clientType:" << clientType << " nonce:"
                 << commonutil::CommonUtilPrivateManager::FilterWord(authInfo.zamvelAccountSkipNonceInfo.m_skipNonce,
                                                                     commonutil::FILTER_WORD_TYPE_GENERAL);
  authInfo.authType = LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_SKIP_NONCE;
  authInfo.clientType = record.int32At(L::kPlatform);
  authInfo.isNuvlet = record.int32At(L::kNuvletFlag) != 0;
  authInfo.loginAddress = record.textAt(L::kLoginAddress, L::kLoginAddressWidth);
  authInfo.loginPort = record.int32At(L::kLoginPort);
  authInfo.localIp = record.textAt(L::kLocalIp, L::kLocalIpWidth);

  ProxyInfo proxyInfo;
  proxyInfo.m_strProxyServer = record.textAt(L::kProxyServer, L::kProxyServerWidth);
  proxyInfo.m_iProxyPort = record.int32At(L::kProxyPort);
  proxyInfo.m_strProxyAccount = record.textAt(L::kProxyAccount, L::kProxyAccountWidth);
  proxyInfo.m_strProxyAccountPswd = record.textAt<SecureString>(L::kProxyPassword, L::kProxyPasswordWidth);

  LoginLogic::getInst().login(authInfo, proxyInfo, nullptr);
  // The login took its copies; the nonce held here is not left behind.
  SecureWipe(authInfo.zamvelAccountSkipNonceInfo.m_skipNonce);
  SecureWipe(proxyInfo.m_strProxyAccountPswd);
}

void callConfNotifyProcSetKroFlag(CallConfManager* /*bridge*/, BuffMessageObject* /*message*/) {
  LoginKRO::getInst().setKroState(kKroStateLoggingIn);
}

void callConfNotifyProcGetKroLoginStatus(CallConfManager* /*bridge*/, BuffMessageObject* /*message*/) {
  const int state = LoginKRO::getInst().getKroState();
  const int told = (state >= 0 && state <= kHighestKroStateKnownToConf) ? state : 0;
  LOGIC_LOG_INFO << "kro login status:" << told;
  SdkPrivateCallConfManager::setKroLoginStatus(static_cast<Zel_LOGINLOGIC_E_KRO_STATUS>(told));
}

// The conference side reset its login; without a login here it also clears
// its SIP and websocket state.
void callConfNotifyProcLogoutReset(CallConfManager* bridge, BuffMessageObject* /*message*/) {
  if (LoginManager::getInst().getLoginIntent()) {
    return;
  }
  SdkPrivateCallConfManager::ConfigAndRegSip();
  bridge->resetWssDestoryAndStatus();
  bridge->logOut();
  SdkPrivateCallConfManager::resetWssToken();
}

void callConfNotifyProcRefreshUserData(CallConfManager* /*bridge*/, BuffMessageObject* /*message*/) {
  LOGIC_LOG_INFO << "input from callconf. refresh userdata.";
  LoginLogic::getInst().refreshUserDataInfo();
}

void callConfNotifyProcLeaveConfRelogin(CallConfManager* /*bridge*/, BuffMessageObject* /*message*/) {
  LOGIC_LOG_INFO << "leave conf relogin.";
  LoginManager::getInst().doReLogin();
}

// The answer to the management probe of one gateway attempt. p2 is the
// attempt's number as the probe sent it: signed, negative for a reconnection,
// though the message stores it unsigned.
void callConfNotifyProcMngDetectResult(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  if (message == nullptr) {
    LOGIC_LOG_ERR << "param is null ";
    return;
  }
  const int32_t probe = static_cast<int32_t>(message->p1);
  const int32_t sno = static_cast<int32_t>(message->p2);
  LOGIC_LOG_INFO << "mngDeteckResult: " << probe << ", sno : " << sno;
  if (probe == 0) {
    SdkPrivateCallConfManager::SetLoginResult(kMngDetectFailed);
  } else {
    const std::shared_ptr<LoginResultInfo> result = storedLoginResult();
    if (!result) {
      return;
    }
    SdkPrivateCallConfManager::SetLoginResult(result->result);
  }
  LoginKRO::getInst().runStateMachineAfterMngDetect(probe != 0, sno);
}

void callConfNotifyJwtTokenOutOfDate(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  LoginManager::getInst().notifyJwtTokenOutOfDate(kJwtTokenOutOfDate, "jwtToken is out of date", message->p1 != 0);
}

void callConfNotifySwitchMode(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kSwitchModeLength);
  if (!payload.present()) {
    return;
  }
  const int32_t deployMode = payload.int32At(0);
  const int32_t isLeaveConf = payload.int32At(4);
  const int32_t switchReason = payload.int32At(8);
  LOGIC_LOG_INFO << "deploy mode: " << deployMode << ", is leave conf: " << isLeaveConf
                 << ", switch reason: " << switchReason;
  if (deployMode == kDeployModeSink) {
    LoginManager::getInst().notifySwitchModeNotify(kSwitchToSinkMode, "switch to sink mode", isLeaveConf != 0,
                                                   switchReason);
  } else {
    LoginManager::getInst().notifySwitchModeNotify(kSwitchToCloudMode, "switch to cloud mode", isLeaveConf != 0,
                                                   switchReason);
  }
}

}  // namespace conf_events
}  // namespace loginlogic

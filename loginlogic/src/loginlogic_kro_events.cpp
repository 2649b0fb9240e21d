// The gateway login's own engine events. They run on the engine's thread; what
// changes login state is copied into the posted command and runs on the main
// worker, one command per event, in the order the engine delivered them.
#include <cstring>
#include <memory>
#include <string>

#include "loginlogic_callconf.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_events_support.h"
#include "loginlogic_kro_telemetry.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_utils.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_login/qor_login.h"
#include "trelisc/securec.h"
#include "zelsdk_login.h"

namespace loginlogic {

namespace {

// The site-domain text of a slider request's change-site record starts here.
constexpr std::size_t kSliderSiteDomainOffset = 256;

// A change of site ends the interrupted login: nothing was measured and no
// result names the conference mode.
void finishLoginKroTelemetry(const LoginKroInfo& info, const std::string& result) {
  LoginUtils::utFinishEventLoginKro("ut_event_index_login_kro", result, std::string(),
                                    kroTelemetryValues(info, nullptr, 0, kKroTelemetryNotMeasured,
                                                       kKroTelemetryNotMeasured, kKroTelemetryNotMeasured));
}

}  // namespace

// Reading the user data hands its band-width block to the module.
std::shared_ptr<LoginResultInfo> LoginKRO::resultFromEngineUserData(int32_t code, const void* userData) {
  auto* record = const_cast<tagLOGIN_S_KRO_USER_DATA*>(static_cast<const tagLOGIN_S_KRO_USER_DATA*>(userData));
  auto result = std::make_shared<LoginResultInfo>(code, record);
  protectSecret(result->ucLoginSecret);
  protectSecret(result->paidAccountSecret);
  return result;
}

void LoginKRO::qorLoginCBKroAuthorizeUserDataResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  std::shared_ptr<const LoginResultInfo> result = resultFromEngineUserData(static_cast<int32_t>(param1), data);
  MsgMainThreadMgr::getInst()->PushAsyncCmd([result]() { LoginKRO::getInst().loginResultProc(*result); });
}

void LoginKRO::qorLoginCBLogoutResult(unsigned int param1, unsigned int param2, const void* /*data*/) {
  const ZELSDK::tagServerInfo server = LoginModule::GetServerInfo();
  char address[sizeof(server.serverAddr) + 1] = {};
  std::memcpy(address, server.serverAddr, sizeof(server.serverAddr));
  qor_login_register_set_server_info(address, static_cast<int>(server.serverPort));
  LOGIC_LOG_INFO << "param1: " << param1 << ", param2:" << param2;
  MsgMainThreadMgr::getInst()->PushAsyncCmd([param2]() { LoginManager::getInst().onAccessLogoutSuccess(param2); });
  LoginUtilsTelemetry::utFinishEventLogout("ut_event_index_logout", param1 == 0 ? 1 : 0, std::to_string(param1));
}

void LoginKRO::qorLoginCBGetServiceTemplateResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "get service template result:" << param1;
  if (param1 != 0) {
    LOGIC_LOG_ERR << "notify switch template failed";
    CallConfManager::getInst().notifySwitchTemplateFailed();
    return;
  }
  std::shared_ptr<const LoginResultInfo> result = resultFromEngineUserData(0, data);
  MsgMainThreadMgr::getInst()->PushAsyncCmd([result]() {
    LoginKRO& kro = LoginKRO::getInst();
    kro.updateServerTemplate(*result);
    kro.onStartSiteDetect(*result);
    LoginManager::getInst().notifyFireWallDetectInfoChange();
    LoginManager::getInst().notifyCallConfInfoChange(true, false, true);
    LoginKRO::SaveMrcTimeoutSecs();
  });
}

void LoginKRO::qorLoginCBKroQueryCorpResourceResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "query corp resource result:" << param1;
  if (param1 != 0 || data == nullptr) {
    return;
  }
  tagLOGIN_S_CORP_RESOURCE copy{};
  std::memcpy(&copy, data, sizeof(copy));
  MsgMainThreadMgr::getInst()->PushAsyncCmd([copy]() {
    LoginKRO::lastCorpResource() = copy;
    LoginKRO::getInst().corpResourcePreChange(&LoginKRO::lastCorpResource());
  });
}

void LoginKRO::qorLoginCBKroChangeSiteRequestNotify(unsigned int param1, unsigned int param2, const void* data) {
  LOGIC_LOG_INFO << "change site request notify:" << param1;
  if (data == nullptr) {
    return;
  }
  if (param2 == 1) {
    const std::shared_ptr<LoginKroInfo> info = LoginKRO::getInst().getLoginKroInfo();
    if (!info) {
      LOGIC_LOG_ERR << "authInfo is null!";
      return;
    }
    finishLoginKroTelemetry(*info, std::to_string(param1));
  } else if (param2 == 2) {
    // The engine's record ends its text within its own bounds; read up to 256
    // bytes past the start so an unterminated text is cut, not overrun.
    const char* text = static_cast<const char*>(data) + kSliderSiteDomainOffset;
    const std::string siteDomain(text, strnlen(text, 256));
    LoginUtilsTelemetry::utFinishEventRequestSlider("ut_event_index_request_slider", std::to_string(param1), "", 0,
                                                    0, 0, 0, siteDomain);
  }
}

void LoginKRO::qorLoginSwitchToSinkModeNotify(unsigned int param1, unsigned int /*param2*/, const void* /*data*/) {
  LOGIC_LOG_INFO << "result: " << param1;
  MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [param1]() {
        // The engine's notice never re-logs in by itself: the host decides.
        LoginManager::getInst().notifySwitchModeNotify(param1, "switch to sink mode", false, 0);
        return 0;
      });
}

void LoginKRO::qorLoginCBRefreshDetectTokenResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "[site detect] LOGIN_E_EVT_REFRESH_DETECT_TOKEN_RESULT result code:" << param1;
  if (param1 == 0 && data != nullptr) {
    LoginKRO::getInst().updateDetectToken(data);
  }
}

void LoginKRO::qorLoginCBFirewallDetectAnyPortResult(unsigned int param1, unsigned int /*param2*/,
                                                     const void* data) {
  FireWallDetectManager& firewall = FireWallDetectManager::getInst();
  const uint32_t sno = param1;
  const uint32_t sbcSno = firewall.getDetectSBCSno();
  const uint32_t firewallSno = firewall.getDetectFirewallSno();
  LOGIC_LOG_INFO << "retsno :" << sno << ",sbcSno:" << sbcSno << ",firewallSno:" << firewallSno;
  if (sbcSno >= 1 && sbcSno == sno) {
    FireWallDetectManager::dealDetectSBCResult(data);
    return;
  }
  if (firewallSno < 1 || firewallSno != sno) {
    return;
  }
  // The record lives only during the event: converted here, applied on the main
  // worker, which drops it when a newer input got there first.
  LOGINLOGIC_E_FIREWALL_TYPE sipType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
  LOGINLOGIC_E_FIREWALL_TYPE mediaType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
  LOGINLOGIC_E_FIREWALL_TYPE dataType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
  int32_t pvxPort = 0;
  FireWallDetectManager::ConvertQorResultToSdkResult(data, sipType, mediaType, dataType, pvxPort);
  MsgMainThreadMgr::getInst()->PushAsyncCmd([sno, sipType, mediaType, dataType, pvxPort]() {
    FireWallDetectManager::getInst().OnFireWallDetectResultProc(sno, sipType, mediaType, dataType, pvxPort);
  });
}

void LoginKRO::qorLoginCBFirewallDetectResult(unsigned int param1, unsigned int param2, const void* /*data*/) {
  LOGIC_LOG_INFO << "LOGIN_E_EVT_FIREWALL_DETECT_RESULT result code:" << param2;
  LoginManager::getInst().onFirewallDetectResult(param1, param2);
}

}  // namespace loginlogic

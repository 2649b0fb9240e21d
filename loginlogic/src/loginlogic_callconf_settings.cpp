// Notices, account settings and queries the login side hands to the conference
// module. Each is one call; the log lines are the ones the conference side
// traces its state by, so they carry the argument and never a secret.
#include <cstdint>
#include <string>

#include "loginlogic_callconf.h"
#include "loginlogic_log.h"
#include "loginlogic_login_records.h"
#include "zel_conf/zel_conf.h"

namespace loginlogic {

// Forwards each request to SdkPrivateCallConfManager and keeps no state of its own. Arguments pass
// through unchanged apart from a few adaptations: a local copy of the account record, C strings
// for the app authorization, and a fixed 0 for the SIP status. Methods with a return type hand
// back the module's result uninterpreted, while the void ones give the caller no sign of success.
// No method here calls another, so any sequence is up to the caller.
int CallConfManager::logOut() { return SdkPrivateCallConfManager::NotifyLogOut(); }

void CallConfManager::notifyCleanChangeName() { SdkPrivateCallConfManager::notifyCleanChangeName(); }

void CallConfManager::notifyNonceLoginFailed(uint32_t errorCode) {
  LOGIC_LOG_INFO << "errorcode = " << errorCode;
  SdkPrivateCallConfManager::notifyNonceLoginFailed(errorCode);
}

void CallConfManager::notifyReconnectStatus(tagZelReconnectStatusType status) {
  // The cast logs the status as a number, so the line needs no stream operator for the enum type.
  LOGIC_LOG_INFO << "status = " << static_cast<int32_t>(status);
  SdkPrivateCallConfManager::notifyReconnectStatus(status);
}

void CallConfManager::notifySwitchTemplateFailed() { SdkPrivateCallConfManager::notifySwitchTemplateFailed(); }

int CallConfManager::notifySwitchToBackground() { return SdkPrivateCallConfManager::SwitchToBackground(); }

int CallConfManager::notifySwitchToForeground() { return SdkPrivateCallConfManager::SwitchToForeground(); }

void CallConfManager::resetWssDestoryAndStatus() { SdkPrivateCallConfManager::resetWssDestoryAndStatus(); }

// The status value is fixed here, so callers can reset it through this method but not set another
// one.
void CallConfManager::setSipStatusZero() { SdkPrivateCallConfManager::SetSipStatus(0); }

void CallConfManager::startRejoinAbnormityLeavedConf() {
  LOGIC_LOG_INFO << "start:";
  SdkPrivateCallConfManager::startRejoinAbnormityLeavedConf();
}

void CallConfManager::transcodeInfoDotData() { SdkPrivateCallConfManager::transcodeInfoDotData(); }

std::string CallConfManager::GetKeyLogZipName() { return SdkPrivateCallConfManager::GetKeyLogZipName(); }

// The parameter is const, so a local copy supplies a modifiable object. It lives only until this
// method returns, and assignments to its members do not reach the caller's record.
void CallConfManager::SetSelfAccountInfo(const tagZelAccountInfo& info) {
  // The conference module takes the record by reference; it stays ours.
  tagZelAccountInfo account = info;
  SdkPrivateCallConfManager::SetSelfAccountInfo(account);
}

void CallConfManager::setAccountCorpID(const std::string& corpId) { SdkPrivateCallConfManager::setAccountCorpID(corpId); }

void CallConfManager::setUserUuid(const std::string& uuid) { SdkPrivateCallConfManager::setUserUuid(uuid); }

// Taken by value, unlike in setAccountCorpID, so the string passed on is this call's own copy and
// the caller's stays as it was.
void CallConfManager::setConfCorpID(std::string corpId) { SdkPrivateCallConfManager::setConfCorpID(corpId); }

void CallConfManager::setConfRegionName(std::string regionName) {
  SdkPrivateCallConfManager::setConfRegionName(regionName);
}

// The number is forwarded as given, without being reduced to 0 or 1.
void CallConfManager::setHasZamvelProxy(uint32_t hasProxy) { SdkPrivateCallConfManager::setHasZamvelProxy(hasProxy); }

// Neither id is written to the log; the two lines only mark the start and the result, which is
// also returned.
int CallConfManager::distributeAppIdAuthInfo(const AppIdAuthorizeInfo& info) {
  LOGIC_LOG_INFO << "[callconf] [config] start!";
  // Both pointers belong to the strings inside info and stay valid only while those are alive and
  // unmodified. An empty id arrives as a pointer to an empty text, not as null.
  const int result = SdkPrivateCallConfManager::DistributeAppAuthInfo(info.m_appId.c_str(), info.m_userId.c_str());
  LOGIC_LOG_INFO << "[callconf] [config] ret = " << result;
  return result;
}

void CallConfManager::SetAllDotSwitch(bool enable) { SdkPrivateCallConfManager::SetAllDotSwitch(enable); }

void CallConfManager::SetMeetingSDKDotSwitch(bool enable) { SdkPrivateCallConfManager::SetMeetingSDKDotSwitch(enable); }

void CallConfManager::SetEnableSuperResolution(bool enable) {
  SdkPrivateCallConfManager::SetEnableSuperResolution(enable);
}

void CallConfManager::SetDataDotFeq(uint32_t dataDotFeq) { SdkPrivateCallConfManager::SetDataDotFeq(dataDotFeq); }

// All three arguments have the same type, so swapped ones would still compile; the order must stay
// capacity, then the two frequencies as named in the signature.
void CallConfManager::SetMediaDotConfig(uint32_t qosDotCap, uint32_t qosDotFeq, uint32_t mediaDotFeq) {
  SdkPrivateCallConfManager::SetMediaDotConfig(qosDotCap, qosDotFeq, mediaDotFeq);
}

// Separate from logOut: neither method triggers the other here, so a caller that needs both
// notices sends both.
void CallConfManager::notifyLogoutLeaveConf() {
  LOGIC_LOG_INFO << "IN";
  SdkPrivateCallConfManager::notifyLogoutLeaveConf();
}

// Forwards the pointer itself, with no copy made as in SetSelfAccountInfo, so the module works on
// the caller's own object.
void CallConfManager::notifyUploadKeyLog(tagZelUploadKeyLogInfo* info) {
  SdkPrivateCallConfManager::notifyUploadKeyLog(info);
}

void CallConfManager::resetAnonyConfStateSucess() { SdkPrivateCallConfManager::resetAnonyConfStateSucess(); }

int CallConfManager::setIsNuvletApp(uint32_t isNuvlet) {
  LOGIC_LOG_INFO << "isNuvlet: " << isNuvlet;
  return SdkPrivateCallConfManager::SetIsNuvletApp(isNuvlet);
}

}  // namespace loginlogic

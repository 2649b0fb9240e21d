// Login state, account and notices of the conference-module stand-in: each call
// journalled with its arguments as fields; the account record and the key-log
// request are copied during the call, since they stay the caller's.
#include <cstring>
#include <string>

#include "conf_journal.h"
#include "platform_common/wiped_bytes.h"
#include "zel_conf/zel_conf.h"

namespace {

using zel_conf_internal::RecordCall;

// Turns each call into one RecordCall entry: the function name, the bytes of a record if there is
// one, and named text fields that tests read back through Calls or FieldValues. Three small
// recorders take calls with no argument, one number or one text; calls with several arguments, a
// record or a result to hand back go to RecordCall directly. No state is kept here, and the
// scripted answers come from zel_conf_internal. The name strings are what tests look calls up by,
// so each must stay equal to its method's name.
void RecordNotice(const char* function) { RecordCall(function, {}, {}); }

// The long long parameter holds the full range of both int and unsigned int, so an unsigned
// 4294967295 is journalled as that number and not as -1.
void RecordValue(const char* function, long long value) {
  RecordCall(function, {}, {{"value", std::to_string(value)}});
}

// An empty text is still stored as a field, but FieldValues shows it as "", the same as a call
// without the field.
void RecordText(const char* function, const std::string& text) { RecordCall(function, {}, {{"text", text}}); }

// Building a std::string from a null pointer is undefined, so null becomes the marker "(null)",
// which also keeps it apart from an empty text.
std::string TextOrNull(const char* text) { return text != nullptr ? std::string(text) : std::string("(null)"); }

}  // namespace

// Switches of type bool are journalled as "1" or "0", the same form as the numeric switches.
void SdkPrivateCallConfManager::SetAllDotSwitch(bool enable) { RecordValue("SetAllDotSwitch", enable ? 1 : 0); }
void SdkPrivateCallConfManager::SetMeetingSDKDotSwitch(bool enable) {
  RecordValue("SetMeetingSDKDotSwitch", enable ? 1 : 0);
}
void SdkPrivateCallConfManager::SetEnableSuperResolution(bool enable) {
  RecordValue("SetEnableSuperResolution", enable ? 1 : 0);
}
void SdkPrivateCallConfManager::SetDataDotFeq(unsigned int dataDotFeq) { RecordValue("SetDataDotFeq", dataDotFeq); }
void SdkPrivateCallConfManager::SetMediaDotConfig(unsigned int qosDotCap, unsigned int qosDotFeq,
                                                  unsigned int mediaDotFeq) {
  // One field per number lets a test notice swapped arguments: a call with 1, 30 and 5 gives
  // qosDotCap "1", qosDotFeq "30" and mediaDotFeq "5".
  RecordCall("SetMediaDotConfig", {},
             {{"qosDotCap", std::to_string(qosDotCap)},
              {"qosDotFeq", std::to_string(qosDotFeq)},
              {"mediaDotFeq", std::to_string(mediaDotFeq)}});
}

// The enum converts to its number, so the journal holds digits and not a state name.
void SdkPrivateCallConfManager::setKroLoginStatus(Zel_LOGINLOGIC_E_KRO_STATUS status) {
  RecordValue("setKroLoginStatus", status);
}
void SdkPrivateCallConfManager::SetSipStatus(int status) { RecordValue("SetSipStatus", status); }
void SdkPrivateCallConfManager::ConfigAndRegSip() { RecordNotice("ConfigAndRegSip"); }
void SdkPrivateCallConfManager::resetWssDestoryAndStatus() { RecordNotice("resetWssDestoryAndStatus"); }
void SdkPrivateCallConfManager::resetWssToken() { RecordNotice("resetWssToken"); }
// Hands back RecordCall's result, so a code set with ForceResult reaches the caller; the void
// calls drop that result.
int SdkPrivateCallConfManager::NotifyLogOut() { return RecordCall("NotifyLogOut", {}, {}); }
void SdkPrivateCallConfManager::notifyCleanChangeName() { RecordNotice("notifyCleanChangeName"); }
void SdkPrivateCallConfManager::notifyNonceLoginFailed(unsigned int errorCode) {
  RecordValue("notifyNonceLoginFailed", errorCode);
}
void SdkPrivateCallConfManager::notifyReconnectStatus(tagZelReconnectStatusType status) {
  RecordValue("notifyReconnectStatus", status);
}
void SdkPrivateCallConfManager::notifySwitchTemplateFailed() { RecordNotice("notifySwitchTemplateFailed"); }
int SdkPrivateCallConfManager::SwitchToBackground() { return RecordCall("SwitchToBackground", {}, {}); }
int SdkPrivateCallConfManager::SwitchToForeground() { return RecordCall("SwitchToForeground", {}, {}); }
void SdkPrivateCallConfManager::startRejoinAbnormityLeavedConf() { RecordNotice("startRejoinAbnormityLeavedConf"); }
void SdkPrivateCallConfManager::transcodeInfoDotData() { RecordNotice("transcodeInfoDotData"); }
void SdkPrivateCallConfManager::notifyLogoutLeaveConf() { RecordNotice("notifyLogoutLeaveConf"); }

// Null is accepted: the copy length is then 0 and the info field says "null", so the entry differs
// from that of a real request.
void SdkPrivateCallConfManager::notifyUploadKeyLog(tagZelUploadKeyLogInfo* info) {
  RecordCall("notifyUploadKeyLog", platform_common::CopyBytes(info, info != nullptr ? kZelUploadKeyLogInfoSize : 0),
             {{"info", info != nullptr ? "set" : "null"}});
}

void SdkPrivateCallConfManager::resetAnonyConfStateSucess() { RecordNotice("resetAnonyConfStateSucess"); }
int SdkPrivateCallConfManager::SetIsNuvletApp(unsigned int isNuvlet) {
  return RecordCall("SetIsNuvletApp", {}, {{"value", std::to_string(isNuvlet)}});
}

void SdkPrivateCallConfManager::SetSelfAccountInfo(tagZelAccountInfo& info) {
  // Bounded reads: a record whose texts fill their fields has no terminator.
  RecordCall("SetSelfAccountInfo", platform_common::CopyBytes(&info, sizeof(info)),
             {{"account", std::string(info.account, strnlen(info.account, sizeof(info.account)))},
              {"thirdAccount", std::string(info.thirdAccount, strnlen(info.thirdAccount, sizeof(info.thirdAccount)))}});
}
void SdkPrivateCallConfManager::setAccountCorpID(const std::string& corpId) { RecordText("setAccountCorpID", corpId); }
void SdkPrivateCallConfManager::setUserUuid(const std::string& uuid) { RecordText("setUserUuid", uuid); }
void SdkPrivateCallConfManager::setConfCorpID(const std::string& corpId) { RecordText("setConfCorpID", corpId); }
void SdkPrivateCallConfManager::setConfRegionName(const std::string& regionName) {
  RecordText("setConfRegionName", regionName);
}
void SdkPrivateCallConfManager::setHasZamvelProxy(unsigned int hasProxy) { RecordValue("setHasZamvelProxy", hasProxy); }

// Either id may be null; the two are converted separately, so one missing id leaves the other
// readable.
int SdkPrivateCallConfManager::DistributeAppAuthInfo(const char* appId, const char* userId) {
  return RecordCall("DistributeAppAuthInfo", {}, {{"appId", TextOrNull(appId)}, {"userId", TextOrNull(userId)}});
}

// The scripted value goes through RecordCall instead of being returned directly, so a forced
// result can still replace it.
int SdkPrivateCallConfManager::IsJoiningConf() {
  return RecordCall("IsJoiningConf", {}, {}, zel_conf_internal::ScriptedIsJoiningConf());
}

std::string SdkPrivateCallConfManager::GetKeyLogZipName() {
  // Read once into a local, so the journalled answer and the returned name agree even if a test
  // sets another name meanwhile. RecordCall's number is dropped, so ForceResult does not change
  // the name.
  std::string name = zel_conf_internal::ScriptedKeyLogZipName();
  RecordCall("GetKeyLogZipName", {}, {{"answer", name}});
  return name;
}

// Relays of the query results and notices that the event router calls on the
// login engine's thread; the host hears of them on that thread. They change no
// state of the manager: they read the registered targets and write telemetry.
// The static ones reach the manager through getInst, and their telemetry
// follows the hand-over, which a throwing host cannot prevent (the delivery
// catches it).
#include <string>

#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_commonlib/log_stream.h"

namespace loginlogic {

namespace {

// Answers from the login engine go straight through to the callback manager, whatever their
// result; a relay looks at the result only to derive the success flag for telemetry. Records and
// texts come as references or pointers and are not copied here, so the caller must keep them alive
// until the relay returns. Pointers are handed on as received, null included, and are replaced by
// an empty text for the log alone. Some relays write a log line, some write telemetry, and some do
// neither.
constexpr int kRuleToken = 8;

// A C text as a log shows it: a null one as "".
const char* shown(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// The description goes on as the pointer from c_str, which is valid only while the caller's string
// lives unchanged. A receiver that wants to keep the text has to copy it.
void LoginManager::OnCheckControllerSliderResult(uint32_t result, const std::string& description,
                                                 const CheckControllerSliderRes& check) {
  LOGIC_LOG_INFO << "OnCheckControllerSliderResult, result = " << result << ", description = " << description;
  m_callbackManager.OnCheckControllerSliderResult(result, description.c_str(), check);
}

void LoginManager::OnQuerySSOSchemaConfigResult(uint32_t result, const char* message,
                                                const SSOSchemaConfigRes& config) {
  m_callbackManager.OnQuerySSOSchemaConfigResult(result, message, config);
}

void LoginManager::OnRemoveDeviceBindingResult(uint32_t result, const char* message) {
  m_callbackManager.OnRemoveDeviceBindingResult(result, message);
}

// As with the check answer, the log gets the result and the description, while the slider record
// itself is not written to it.
void LoginManager::OnRequestControllerSliderResult(uint32_t result, const std::string& description,
                                                   const RequestControllerSliderRes& slider) {
  LOGIC_LOG_INFO << "OnRequestControllerSliderResult, result = " << result << ", description = " << description;
  m_callbackManager.OnRequestControllerSliderResult(result, description.c_str(), slider);
}

// Telemetry comes before the hand-over here, unlike in the applicant and invitation relays, so the
// event is recorded before host code runs.
void LoginManager::OnUnbindThirdAppResult(uint32_t result, const char* message) {
  LoginUtilsTelemetry::utAddEventUnbindThirdAppResult(static_cast<int32_t>(result));
  m_callbackManager.OnUnbindThirdAppResult(result, message);
}

void LoginManager::notifyChangeRegisterPwdResult(uint32_t result) {
  m_callbackManager.onChangeRegisterPwdResult(result);
}

// This and notifyDealCorpApplicantResult share one telemetry event, and the last argument tells
// them apart: accept-all or reject-all here, accept or reject there.
void LoginManager::notifyDealCorpApplicantAllResult(uint32_t result, const char* message, bool accepted) {
  getInst().m_callbackManager.onDealCorpApplicantAllResult(result, message, accepted);
  // The flag accepted names the decision that was requested, not whether it worked; success comes
  // from result == 0. For result 5 with accepted false, the event carries 5, false and reject-all.
  LoginUtilsTelemetry::utAddEventDealCorpApplicantResult(static_cast<int32_t>(result), result == 0,
                                                         accepted ? "accept-all" : "reject-all");
}

void LoginManager::notifyDealCorpApplicantResult(uint32_t result, const char* message, bool accepted) {
  getInst().m_callbackManager.onDealCorpApplicantResult(result, message, accepted);
  LoginUtilsTelemetry::utAddEventDealCorpApplicantResult(static_cast<int32_t>(result), result == 0,
                                                         accepted ? "accept" : "reject");
}

// The list pointer is not read here, so a null list reaches the callback manager as null.
// Telemetry records the result and its success flag but nothing about the applicants.
void LoginManager::notifyQueryCorpApplicantListResult(uint32_t result, const char* message,
                                                      const CorpApplicantListResult* list) {
  getInst().m_callbackManager.onQueryCorpApplicantListResult(result, message, list);
  LoginUtilsTelemetry::utAddEventQueryResult("ut_event_sdk_query_corp_applicant_result", static_cast<int32_t>(result),
                                             result == 0);
}

// The invitation code goes to the host alone; the event carries just its name, the result and
// whether that result is 0.
void LoginManager::notifyQueryInvitationCodeResult(uint32_t result, const char* message,
                                                   const InvitationCodeResult* code) {
  getInst().m_callbackManager.onQueryInvitationCodeResult(result, message, code);
  LoginUtilsTelemetry::utAddEventQueryResult("ut_event_sdk_query_invitation_code_result", static_cast<int32_t>(result),
                                             result == 0);
}

// Neither the message nor the address is logged, and no telemetry is written.
void LoginManager::notifySSOAuthorizeUrlResult(uint32_t result, const char* message, const char* url) {
  getInst().m_callbackManager.onGetSSOAuthorizeUrlResult(result, message, url);
}

// Only the result is logged, not the progress figures. The outcome of the download has a relay of
// its own, onDownloadUpgradeFileResult.
void LoginManager::onDownloadUpgradeFileProgressNotify(uint32_t result, const DownloadProgressInfoResult& progress) {
  LOGIC_LOG_INFO << "onDownloadUpgradeFileProgressNotify, result = " << result;
  m_callbackManager.onDownloadUpgradeFileProgressNotify(result, progress);
}

void LoginManager::onDownloadUpgradeFileResult(uint32_t result) {
  LOGIC_LOG_INFO << "onDownloadUpgradeFileResult, result = " << result;
  m_callbackManager.onDownloadUpgradeFileResult(result);
}

// The order of the two numbers changes on the way: the value arrives first, but the callback takes
// the result first. A call with (2, 0) reaches the callback manager as (0, 2). Both are uint32_t,
// so the compiler would not catch a mix-up.
void LoginManager::onFirewallDetectResult(uint32_t value, uint32_t result) {
  LOGIC_LOG_INFO << "onFirewallDetectResult, result = " << result << ", value = " << value;
  m_callbackManager.onFirewallDetectResult(result, value);
}

// The device record stays out of the log; the line shows just whether the query worked.
void LoginManager::onGetDeviceInfoResult(uint32_t result, const DeviceInfoResult& info) {
  LOGIC_LOG_INFO << "onGetDeviceInfoResult, result = " << result;
  m_callbackManager.onGetDeviceInfoResult(result, info);
}

void LoginManager::onCaVerifyExpired() { m_callbackManager.onCaVerifyExpired(); }

void LoginManager::onQueryCaCertVersionResult(uint32_t result, const QueryCaCertVersionRes& info) {
  m_callbackManager.onQueryCaCertVersionResult(result, info);
}

void LoginManager::onQueryDeviceResourceResult(uint32_t result, const QueryDeviceResourceResult& info) {
  const VmrResource& vmr = info.vmrResource;
  // The guest password opens the meeting room: only its length is logged.
  LOGIC_LOG_INFO << "onQueryDeviceResourceResult, result = " << result
                 << ", concurrent isValid = " << info.concurrentResource.isValid
                 << ", concurrent expireDate = " << info.concurrentResource.expireDate
                 << ", vmr isValid = " << vmr.isValid << ", vmrId = " << vmr.vmrId << ", vmrConfId = " << vmr.vmrConfId
                 << ", vmr expireDate = " << vmr.expireDate << ", guestPwd length = " << vmr.guestPwd.size()
                 << ", maxParties = " << vmr.maxParties << ", duration = " << vmr.duration
                 << ", vmr status = " << vmr.status << ", access status = " << info.accessAccountResource.status
                 << ", access expireDate = " << info.accessAccountResource.expireDate
                 << ", isResourceExpireNotify = " << info.isResourceExpireNotify
                 << ", isEnableShareVmr = " << info.isEnableShareVmr << ", resourceStatus = " << info.resourceStatus;
  // The shortening above concerns the log alone: the record goes on whole, with the guest password
  // in it.
  m_callbackManager.onQueryDeviceResourceResult(result, info);
}

// A null message is logged as an empty text, but the callback gets the original pointer, so null
// and empty can still be told apart there.
void LoginManager::onQueryNonceInfoByTypeResult(uint32_t result, const char* message, const NonceInfoResult& info) {
  LOGIC_LOG_INFO << "onQueryNonceInfoByTypeResult, result = " << result << ", message = " << shown(message);
  m_callbackManager.onQueryNonceInfoByTypeResult(result, message, info);
}

// Here shown is applied inside FilterWord, so a null text is masked as an empty one and the filter
// never receives a null pointer.
void LoginManager::onQueryNonceResult(uint32_t result, const char* message, const char* text1, const char* text2) {
  // A nonce logs the user in: the two texts are shown as tokens are.
  LOGIC_LOG_INFO << "onQueryNonceResult, result = " << result << ", message = " << shown(message)
                 << ", text1 = " << LogStream::FilterWord(shown(text1), kRuleToken)
                 << ", text2 = " << LogStream::FilterWord(shown(text2), kRuleToken);
  // The original pointers go on, not the masked texts, since the host needs the real values.
  m_callbackManager.onQueryNonceResult(result, message, text1, text2);
}

// The next relay takes the same record type but calls a different callback. Swapping the two calls
// would still compile, and the host would get the answer to the wrong query.
void LoginManager::onQueryRegionControlInfoExResult(uint32_t result, const RegionControlInfo& info) {
  m_callbackManager.onQueryRegionControlInfoExResult(result, info);
}

void LoginManager::onQueryRegionControlInfoResult(uint32_t result, const RegionControlInfo& info) {
  m_callbackManager.onQueryRegionControlInfoResult(result, info);
}

void LoginManager::onQueryRegionInfoResult(uint32_t result, const RegionInfo& info) {
  LOGIC_LOG_INFO << "onQueryRegionInfoResult, result = " << result;
  m_callbackManager.onQueryRegionInfoResult(result, info);
}

// The event's second value ends in the log as param2; the callback takes only the result and the
// version record.
void LoginManager::onQueryVersionInfoResult(uint32_t result, uint32_t eventValue, const QueryVersionResult& info) {
  LOGIC_LOG_INFO << "onQueryVersionInfoResult, result = " << result << ", param2 = " << eventValue;
  m_callbackManager.onQueryVersionInfoResult(result, info);
}

// All three numbers share one type and keep their order through to the callback, so a change of
// order on one side must be made on the other.
void LoginManager::onStunNotify(uint32_t result, uint32_t reserved, uint32_t messageType) {
  LOGIC_LOG_INFO << "onStunNotify, result = " << result << ", reserved = " << reserved << ", type = " << messageType;
  m_callbackManager.onStunNotify(result, reserved, messageType);
}

// As in the nonce relays, shown protects the log line alone, and a null message goes on as null.
void LoginManager::onSubmitNssSurveyResult(uint32_t result, const char* message) {
  LOGIC_LOG_INFO << "onSubmitNssSurveyResult, result = " << result << ", message = " << shown(message);
  m_callbackManager.onSubmitNssSurveyResult(result, message);
}

}  // namespace loginlogic

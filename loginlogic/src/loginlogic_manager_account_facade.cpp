// The facade's own account-service requests: guest joining, sliders,
// applicants, regions, nonces, SSO, devices, service templates and surveys.
// Each fills one engine record on the caller's thread (only the device query
// goes to the main worker), makes one call and returns its code; the answer
// comes back later through the login manager's relays.
//
// Records holding a slider token or the gateway access token are wiped once
// the engine has read them. A null text counts as an empty one.
#include <string>

#include "loginlogic.h"
#include "loginlogic_callconf.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_record_steps.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_login/qor_login_account.h"
#include "qor_login/qor_login_kro.h"
#include "trelisc/securec.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

using record_steps::clearRecord;
using record_steps::logCopyErrors;

// Shares the return value with the engine's own codes. It comes back before a record is built or
// the engine is called, so no answer follows through the relays.
constexpr int32_t kParamError = 1;
// A region switch always asks for the template of conference mode 1.
constexpr uint32_t kSwitchRegionConfMode = 1;

// Returns the caller's own pointer, not a copy, so the text must outlive the use made of it. The
// requests below take raw C strings, and building a std::string from null is undefined, so such
// texts pass through here first.
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// Logs and yields the code in one expression, so a null guard can return it before anything reads
// the parameter.
int32_t paramError() {
  LOGIC_LOG_ERR << "param error";
  return kParamError;
}

// A template because the plain and the Ex query have unrelated parameter types that both offer
// value1 and regionInfoParam with two texts. One body therefore fills the same engine record for
// both, and a field added here reaches both queries.
template <class Param>
void fillRegionControl(tagLOGIN_S_QUERY_REGION_CONTROL& request, const Param& param) {
  // The record arrives uninitialised from the caller's stack, so the clearing has to come before
  // the first assignment; done later it would drop what was filled in.
  clearRecord(request);
  request.value = static_cast<uint32_t>(param.value1);
  // strcpy_s returns 0 on success, so the sum is 0 only when both texts fitted. A failure is
  // merely logged: the caller goes on and sends the record.
  logCopyErrors(strcpy_s(request.text1, sizeof(request.text1), param.regionInfoParam.text1.c_str()) +
                strcpy_s(request.text2, sizeof(request.text2), param.regionInfoParam.text2.c_str()));
}

// Common last step of SwitchRegion and getServiceTemplate. It changes nothing in the login
// manager; whoever wants the new corporation or region recorded must do that before calling.
int32_t sendServiceTemplate(const std::string& corpId, const std::string& regionName, uint32_t confMode) {
  tagLOGIN_S_GET_SERVICE_TEMPLATE request;
  clearRecord(request);
  request.confMode = confMode;
  logCopyErrors(strcpy_s(request.corpId, sizeof(request.corpId), corpId.c_str()) +
                strcpy_s(request.regionName, sizeof(request.regionName), regionName.c_str()));
  return qor_login_get_service_template(&request);
}

}  // namespace

// Passes pointers into param's strings without a record, so they are good only while the caller's
// param lives.
int32_t LoginLogic::AnonymousAuthConf(const LoginAnonymousAuthParam& param) {
  LOGIC_LOG_INFO << "input from ui. AnonymousAuthConf";
  return qor_login_anonymous_auth_conf(param.text1.c_str(), param.text2.c_str());
}

int32_t LoginLogic::AnonymousCheckSlider(const LoginAnonymousCheckSliderParam& param) {
  LOGIC_LOG_INFO << "input from ui. AnonymousCheckSlider";
  tagLOGIN_S_ANONYMOUS_CHECK_SLIDER request;
  clearRecord(request);
  // The casts keep the bit pattern of a negative integer: -1 reaches the engine as 4294967295.
  request.value1 = static_cast<uint32_t>(param.pointX);
  request.value2 = static_cast<uint32_t>(param.slideTime);
  // The names shift by one here: the token goes into text1, and the parameter's text1 goes into
  // text2.
  logCopyErrors(strcpy_s(request.text1, sizeof(request.text1), param.token.c_str()) +
                strcpy_s(request.text2, sizeof(request.text2), param.text1.c_str()));
  // The code is kept in a local so that the record can be cleared between the call and the return;
  // clearing any earlier would send an empty request.
  const int32_t code = qor_login_anonymous_check_slider(&request);
  clearRecord(request);  // the slider token
  return code;
}

int32_t LoginLogic::AnonymousGetConfInfo(const LoginAnonymousGetConfInfoParam& param) {
  LOGIC_LOG_INFO << "input from ui. AnonymousGetConfInfo";
  tagLOGIN_S_ANONYMOUS_GET_CONF_INFO request;
  clearRecord(request);
  request.value2 = static_cast<uint32_t>(param.value2);
  request.value3 = static_cast<uint32_t>(param.value3);
  request.value1 = static_cast<uint32_t>(param.value1);
  // The user agent comes from the login manager, not from the caller. The named copy keeps the
  // text alive while strcpy_s reads it.
  const std::string userAgent = LoginManager::getInst().getSipUserAgent();
  // Each copy writes its own field, so the order in which the operands are evaluated does not
  // matter. With one failing copy the sum is that copy's error code, 0 + 0 + 0 + e + 0 = e, and
  // the request is still sent.
  logCopyErrors(strcpy_s(request.text1, sizeof(request.text1), param.text1.c_str()) +
                strcpy_s(request.text2, sizeof(request.text2), param.text2.c_str()) +
                strcpy_s(request.text3, sizeof(request.text3), param.text3.c_str()) +
                strcpy_s(request.sipUserAgent, sizeof(request.sipUserAgent), userAgent.c_str()) +
                strcpy_s(request.text4, sizeof(request.text4), param.text4.c_str()));
  return qor_login_anonymous_get_conf_info(&request);
}

// Asks for the slider that AnonymousCheckSlider later answers with a token. No token is in this
// record yet, so the engine's code is returned directly.
int32_t LoginLogic::AnonymousGetSlider(const LoginAnonymousGetSliderParam& param) {
  LOGIC_LOG_INFO << "input from ui. AnonymousGetSlider";
  tagLOGIN_S_ANONYMOUS_GET_SLIDER request;
  clearRecord(request);
  logCopyErrors(strcpy_s(request.text1, sizeof(request.text1), param.text1.c_str()) +
                strcpy_s(request.text2, sizeof(request.text2), param.text2.c_str()));
  return qor_login_anonymous_get_slider(&request);
}

int32_t LoginLogic::AnonymousSendSms(const LoginAnonymousSendSmsParam& param) {
  LOGIC_LOG_INFO << "input from ui. AnonymousSendSms";
  tagLOGIN_S_ANONYMOUS_SEND_SMS request;
  clearRecord(request);
  logCopyErrors(strcpy_s(request.text1, sizeof(request.text1), param.text1.c_str()) +
                strcpy_s(request.text2, sizeof(request.text2), param.text2.c_str()) +
                strcpy_s(request.text3, sizeof(request.text3), param.text3.c_str()) +
                strcpy_s(request.text4, sizeof(request.text4), param.text4.c_str()));
  // Held back until the record is cleared, as in AnonymousCheckSlider.
  const int32_t code = qor_login_anonymous_send_sms(&request);
  clearRecord(request);  // the last text carries the slider's token
  return code;
}

int32_t LoginLogic::AnonymousSetServerParam(const LoginAnonymousServerParam& param) {
  LOGIC_LOG_INFO << "input from ui. AnonymousSetServerParam";
  tagLOGIN_S_ANONYMOUS_SERVER_PARAM request;
  clearRecord(request);
  // The port travels as a 32-bit number and is passed on unchanged, 0 included.
  request.port = static_cast<uint32_t>(param.serverPort);
  logCopyErrors(strcpy_s(request.address, sizeof(request.address), param.serverAddress.c_str()));
  return qor_login_anonymous_set_server_param(&request);
}

int32_t LoginLogic::JoinCascadingConf(const JoinCascadingConfParam& param) {
  LOGIC_LOG_INFO << "input from ui. JoinCascadingConf";
  return qor_login_join_cascading_conf(param.text1.c_str(), param.text2.c_str(), param.text3.c_str());
}

int32_t LoginLogic::CheckControllerSlider(const CheckControllerSliderInfoParam* param) {
  // Must stand before the log lines, which already read pointX and slideTime through the pointer.
  if (param == nullptr) {
    return paramError();
  }
  LOGIC_LOG_INFO << "CheckControllerSlider.";
  LOGIC_LOG_INFO << "pointX: " << param->pointX << ", slideTime: " << param->slideTime;
  tagLOGIN_S_CHECK_CONTROLLER_SLIDER request;
  clearRecord(request);
  request.pointX = static_cast<uint32_t>(param->pointX);
  request.slideTime = static_cast<uint32_t>(param->slideTime);
  // The record's plain text field is the one that carries the token, which is why the whole record
  // is cleared after the call.
  logCopyErrors(strcpy_s(request.text, sizeof(request.text), param->token.c_str()));
  const int32_t code = qor_login_check_controller_slider(&request);
  clearRecord(request);  // the slider token
  return code;
}

int32_t LoginLogic::RequestControllerSlider(const RequestControllerSliderParam* param) {
  // Null ends here with code 1; the lines below read param without a further test.
  if (param == nullptr) {
    return paramError();
  }
  LOGIC_LOG_INFO << "RequestControllerSlider.";
  tagLOGIN_S_REQUEST_CONTROLLER_SLIDER request;
  clearRecord(request);
  request.value1 = static_cast<uint32_t>(param->value1);
  request.value2 = static_cast<uint32_t>(param->value2);
  logCopyErrors(strcpy_s(request.text1, sizeof(request.text1), param->text1.c_str()) +
                strcpy_s(request.text2, sizeof(request.text2), param->text2.c_str()));
  return qor_login_request_controller_slider(&request);
}

// A null applicantId does not stop the request: it goes out with an empty id, and the result is
// whatever the engine answers to that.
int32_t LoginLogic::DealCorpApplicant(const char* applicantId, bool agree) {
  LOGIC_LOG_INFO << "input from ui. dealCorpApplicant. ";
  tagLOGIN_S_DEAL_CORP_APPLICANT request;
  clearRecord(request);
  // The engine takes the decision as a number: 1 agrees, 0 refuses. DealCorpApplicantAll uses the
  // same encoding.
  request.agree = agree ? 1u : 0u;
  logCopyErrors(strcpy_s(request.applicantId, sizeof(request.applicantId), orEmpty(applicantId)));
  return qor_login_deal_corp_applicant(&request);
}

int32_t LoginLogic::DealCorpApplicantAll(bool agree) {
  LOGIC_LOG_INFO << "input from ui. dealCorpApplicantAll. ";
  return qor_login_deal_corp_applicant_all(agree ? 1u : 0u);
}

int32_t LoginLogic::QueryCaCertVerion(const QueryCaCertVerionParam* param) {
  LOGIC_LOG_INFO << "input from ui. QueryCaCertVerion";
  tagLOGIN_S_QUERY_CA_CERT_VERSION request;
  clearRecord(request);
  // Null is allowed here, unlike in the slider and applicant queries: the request is then sent
  // with its fields as clearRecord left them.
  if (param != nullptr) {
    request.value = static_cast<uint32_t>(param->value1);
    logCopyErrors(strcpy_s(request.text1, sizeof(request.text1), param->text1.c_str()) +
                  strcpy_s(request.text2, sizeof(request.text2), param->text2.c_str()));
  }
  return qor_login_query_ca_cert_version(&request);
}

int32_t LoginLogic::QueryCorpApplicantList(const QueryCorpApplicantListParam* param) {
  LOGIC_LOG_INFO << "input from ui. queryCorpApplicantList. ";
  // Tested after the input log, so a null call leaves two lines, the input and the parameter
  // error.
  if (param == nullptr) {
    return paramError();
  }
  tagLOGIN_S_QUERY_CORP_APPLICANT request;
  clearRecord(request);
  // This record takes numbers only, so there are no copy results to check.
  request.value1 = static_cast<uint32_t>(param->value1);
  request.value2 = static_cast<uint32_t>(param->value2);
  request.value3 = static_cast<uint32_t>(param->value3);
  return qor_login_query_corp_applicant(&request);
}

int32_t LoginLogic::QueryCorpResource() {
  LOGIC_LOG_INFO << "QueryCorpResource";
  return qor_login_query_corp_resource();
}

int32_t LoginLogic::QueryDeviceResource() {
  LOGIC_LOG_INFO << "input from ui. QueryDeviceResource";
  return qor_login_query_device_resource();
}

int32_t LoginLogic::QueryInvitationCode(const char* code) {
  LOGIC_LOG_INFO << "input from ui. queryInvitationCode. ";
  return qor_login_query_invitation_code(orEmpty(code));
}

int32_t LoginLogic::QueryRegionControl(const QueryRegionControlParam* param) {
  if (param == nullptr) {
    return paramError();
  }
  LOGIC_LOG_INFO << "QueryRegionControl";
  // Picks who answers. While the conference manager reports not ok, the caller's parameter goes to
  // it unchanged and no engine record is built; otherwise the login engine is asked.
  // QueryRegionControlEx makes the same choice and logs the two cases as offline and online.
  if (!CallConfManager::getInst().getConfMngIsOk()) {
    return CallConfManager::getInst().queryRegionControlInfo(*param);
  }
  tagLOGIN_S_QUERY_REGION_CONTROL request;
  fillRegionControl(request, *param);
  return qor_login_query_region_control_info(&request);
}

// Differs from QueryRegionControl in its parameter type and in the two functions it ends in; the
// engine record is filled by the same helper. A change to the routing belongs in both methods.
int32_t LoginLogic::QueryRegionControlEx(const QueryRegionControlParamEx* param) {
  if (param == nullptr) {
    return paramError();
  }
  if (!CallConfManager::getInst().getConfMngIsOk()) {
    LOGIC_LOG_INFO << "query region offline";
    return CallConfManager::getInst().queryRegionControlInfoEx(*param);
  }
  LOGIC_LOG_INFO << "query region online";
  tagLOGIN_S_QUERY_REGION_CONTROL request;
  fillRegionControl(request, *param);
  return qor_login_query_region_control_info_ex(&request);
}

int32_t LoginLogic::QueryRegionInfo(const QueryRegionInfoParam* param) {
  LOGIC_LOG_INFO << "input from ui. QueryRegionInfo";
  tagLOGIN_S_QUERY_REGION_INFO request;
  clearRecord(request);
  // A null parameter sends the cleared record instead of returning code 1.
  if (param != nullptr) {
    logCopyErrors(strcpy_s(request.text1, sizeof(request.text1), param->text1.c_str()) +
                  strcpy_s(request.text2, sizeof(request.text2), param->text2.c_str()));
  }
  // Saved so that the record can be cleared before the method returns.
  const int32_t code = qor_login_query_region_info(&request);
  clearRecord(request);
  return code;
}

int32_t LoginLogic::QuerySSOSchemaConfig(const char* schema) {
  LOGIC_LOG_INFO << "QuerySSOSchemaConfig.";
  return qor_login_query_sso_schema_config(orEmpty(schema));
}

int32_t LoginLogic::SubmitNssSurvey(const NssSurveyInfoParam& param) {
  LOGIC_LOG_INFO << "input from ui. SubmitNssSurvey, confId: " << param.confId;
  tagLOGIN_S_SUBMIT_NSS_SURVEY request;
  clearRecord(request);
  // Only confId keeps its name: the parameter's text1 lands in the record's text2, and its text2
  // in text3.
  logCopyErrors(strcpy_s(request.confId, sizeof(request.confId), param.confId.c_str()) +
                strcpy_s(request.text2, sizeof(request.text2), param.text1.c_str()) +
                strcpy_s(request.text3, sizeof(request.text3), param.text2.c_str()));
  // Started before the engine call, since the answer arrives separately and could otherwise come
  // before the event exists. The start does not depend on the copies or on the returned code.
  LoginUtilsTelemetry::utStartEvent("ut_event_index_submit_nss_survey");
  return qor_login_submit_nss_survey(&request);
}

int32_t LoginLogic::SwitchRegion(const char* regionName) {
  // The corporation is the one in the live login record; only the region comes from the caller.
  // Unlike getServiceTemplate, this method does not write the new region back to the manager.
  const std::string corpId = LoginManager::getInst().getLoginManagerInfo().authInfo.corpId;
  // Null has to be turned into "" here, because a std::string cannot be built from a null pointer.
  const std::string region = orEmpty(regionName);
  LOGIC_LOG_INFO << "switch region, corpId: " << corpId << ", regionName: " << region;
  return sendServiceTemplate(corpId, region, kSwitchRegionConfMode);
}

int32_t LoginLogic::getServiceTemplate(const std::string& corpId, const std::string& regionName, uint32_t confMode) {
  const LoginKRO& gateway = LoginKRO::getInst();
  const std::string selfCorpId = gateway.getSelfCorpId();
  // Reports the gateway's user together with both corporations, the user's own and the one
  // switched to.
  LoginUtilsTelemetry::utAddEventSwitchServiceTemplate(gateway.getUuid(), gateway.getUserName(), selfCorpId, corpId);
  LoginManager& manager = LoginManager::getInst();
  // The manager takes over the new values before the request goes out and keeps them whatever code
  // the engine returns, so code that handles the answer already finds the new corporation and
  // region.
  manager.setCorpId(corpId);
  manager.setRegionName(regionName);
  // The login record keeps the mode as decimal text while the engine gets the number: confMode 2
  // is stored as "2" and sent as 2.
  manager.updateLoginManagerInfo(
      [confMode](LoginManagerInfo& live) { live.authInfo.confMode = std::to_string(confMode); });
  LOGIC_LOG_INFO << "switch template, selfCorpId: " << selfCorpId << ", corpId: " << corpId
                 << ", regionName: " << regionName;
  return sendServiceTemplate(corpId, regionName, confMode);
}

int32_t LoginLogic::UnbindThirdApp(const ThirdAppParam* param) {
  if (param == nullptr) {
    return paramError();
  }
  LOGIC_LOG_INFO << "input from ui. UnbindThirdApp";
  // Telemetry gets the full name from the parameter, before the request is sent and independent of
  // whether the name fits the record's field.
  LoginUtilsTelemetry::setUnbindThirdAppName(param->text1);
  tagLOGIN_S_UNBIND_THIRD_APP request;
  clearRecord(request);
  logCopyErrors(strcpy_s(request.appName, sizeof(request.appName), param->text1.c_str()));
  return qor_login_unbind_third_app(&request);
}

int32_t LoginLogic::queryNonce() {
  LOGIC_LOG_INFO << "queryNonce.";
  // A local copy that is not const, because SecureWipe has to overwrite it. The wipe must follow
  // the engine call, as the engine reads through a pointer into this string.
  std::string token = LoginKRO::getInst().getKroToken();
  const int32_t code = qor_login_get_nonce(token.c_str());
  SecureWipe(token);
  return code;
}

int32_t LoginLogic::queryNonceInfoByType(int32_t clientType) {
  LOGIC_LOG_INFO << "queryNonceInfoByType. clientType:" << clientType;
  tagLOGIN_S_GET_NONCE_INFO_BY_TYPE request;
  clearRecord(request);
  request.clientType = static_cast<uint32_t>(clientType);
  std::string token = LoginKRO::getInst().getKroToken();
  logCopyErrors(strcpy_s(request.token, sizeof(request.token), token.c_str()));
  // The token now sits in two places. This string is finished with once the record holds the text;
  // the record itself can be cleared only after the engine has read it.
  SecureWipe(token);
  const int32_t code = qor_login_get_nonce_info_by_type(&request);
  clearRecord(request);  // the gateway access token
  return code;
}

int32_t LoginLogic::removeDeviceBinding() {
  LOGIC_LOG_INFO << "input from ui. removeDeviceBinding. ";
  return qor_login_remove_device_binding();
}

int32_t LoginLogic::getSSOAuthorizeUrl(const char* domain) {
  LOGIC_LOG_INFO << "getSSOAuthorizeUrl.";
  return qor_login_get_sso_authorize_url(orEmpty(domain));
}

int32_t LoginLogic::getDeviceInfo() {
  LOGIC_LOG_INFO << "get device info.";
  // The lambda captures nothing and looks the manager up when it runs, so nothing of this call
  // needs to stay alive for it. The caller receives what PushAsyncCmd returns.
  return MsgMainThreadMgr::getInst()->PushAsyncCmd([]() { return LoginManager::getInst().getDeviceInfoProc(); });
}

// The part of getDeviceInfo that runs as the queued command; the engine's code goes back to the
// lambda, not straight to the facade's caller.
int LoginManager::getDeviceInfoProc() {
  LOGIC_LOG_INFO << "getDeviceInfoProc";
  return qor_login_get_device_info();
}

// Goes wholly to the conference manager; no engine record is involved.
int32_t LoginLogic::RequestMediaSeparateLog() { return CallConfManager::getInst().requestMediaSeparateLog(); }

}  // namespace loginlogic

// The account requests beside the login. Each is a journalled call with a byte
// copy of its record (and of the array a record points to, as the field "array");
// a test refuses it with ForceResult and answers it only by injecting the result
// event or through an auto-responder, so a refused call never gets an answer.
#include <string>
#include <utility>

#include "engine.h"
#include "qor_login/qor_login_account.h"

using qor_login_engine::Engine;
using qor_login_engine::PlainRequest;
using qor_login_engine::RecordRequest;
using qor_login_engine::RecordWithArrayRequest;
using qor_login_engine::Request;
using qor_login_engine::TextRequest;

namespace {

// Several texts, journalled as the fields "text1", "text2", ...; a null text is refused.
int TextsRequest(const char* function, std::initializer_list<const char*> texts) {
  // Texts land in the journal as string fields, since one record holds a single text. They are
  // read up to their terminator with no length limit, unlike TextRequest, so each must be
  // terminated.
  Request request;
  request.function = function;
  int index = 1;
  for (const char* text : texts) {
    if (text == nullptr) {
      // The loop goes on after a null, so the refused call is still journalled with its other
      // texts. Handle then returns QOR_LOGIN_ERR_INVALID_PARAM, unless a forced code for this
      // function takes precedence.
      request.valid = false;
    } else {
      request.fields["text" + std::to_string(index)] = text;
    }
    // Counted for a null text too, so a field's number stays the argument's position: "a", null,
    // "c" gives text1 = "a" and text3 = "c", with no text2.
    ++index;
  }
  return Engine::Instance().Handle(std::move(request));
}

}  // namespace

// The C name is also the key for the journal, ForceResult and SetAutoResponder. Building the
// string from the macro argument keeps it identical to the exported symbol.
#define QOR_LOGIN_RECORD_REQUEST(function, Record)                      \
  extern "C" int function(const Record* request) {                      \
    return RecordRequest<Record>(#function, request);                   \
  }

// Where two requests share a record type, as the two tagLOGIN_S_DEVICE_ACTIVE_INFO ones do, only
// the function name tells their journal entries apart. A result of 0 means accepted, not
// completed: with no responder set and no event injected, nothing follows.
QOR_LOGIN_RECORD_REQUEST(qor_login_register_request_slider, tagLOGIN_S_REQUEST_SLIDER)
QOR_LOGIN_RECORD_REQUEST(qor_login_register_check_slider, tagLOGIN_S_CHECK_SLIDER)
QOR_LOGIN_RECORD_REQUEST(qor_login_register_request_verify_code, tagLOGIN_S_REQUEST_VERIFY_CODE)
QOR_LOGIN_RECORD_REQUEST(qor_login_member_pre_verify, tagLOGIN_S_MEMBER_PRE_VERIFY)
QOR_LOGIN_RECORD_REQUEST(qor_login_user_register, tagLOGIN_S_USER_REGISTER)
QOR_LOGIN_RECORD_REQUEST(qor_login_pwd_send_verification_code, tagLOGIN_S_PWD_SEND_VERIFY_CODE)
QOR_LOGIN_RECORD_REQUEST(qor_login_check_verification_code, tagLOGIN_S_CHECK_VERIFY_CODE)
QOR_LOGIN_RECORD_REQUEST(qor_login_reset_password, tagLOGIN_S_RESET_PASSWORD)
QOR_LOGIN_RECORD_REQUEST(qor_login_active_by_code, tagLOGIN_S_DEVICE_ACTIVE_INFO)
QOR_LOGIN_RECORD_REQUEST(qor_login_query_active_qr_code, tagLOGIN_S_DEVICE_ACTIVE_INFO)
QOR_LOGIN_RECORD_REQUEST(qor_login_report_sip_register_status, tagLOGIN_S_SIP_REGISTER_STATUS)
QOR_LOGIN_RECORD_REQUEST(qor_login_register_corp, tagLOGIN_S_REGISTER_CORP)
QOR_LOGIN_RECORD_REQUEST(qor_login_download_upgrade_file, tagLOGIN_S_DOWNLOAD_UPGRADE_INFO)
QOR_LOGIN_RECORD_REQUEST(qor_login_query_version_info, tagLOGIN_S_QUERY_VERSION_INFO)
QOR_LOGIN_RECORD_REQUEST(qor_login_anonymous_check_slider, tagLOGIN_S_ANONYMOUS_CHECK_SLIDER)
QOR_LOGIN_RECORD_REQUEST(qor_login_anonymous_get_conf_info, tagLOGIN_S_ANONYMOUS_GET_CONF_INFO)
QOR_LOGIN_RECORD_REQUEST(qor_login_anonymous_get_slider, tagLOGIN_S_ANONYMOUS_GET_SLIDER)
QOR_LOGIN_RECORD_REQUEST(qor_login_anonymous_send_sms, tagLOGIN_S_ANONYMOUS_SEND_SMS)
QOR_LOGIN_RECORD_REQUEST(qor_login_check_controller_slider, tagLOGIN_S_CHECK_CONTROLLER_SLIDER)
QOR_LOGIN_RECORD_REQUEST(qor_login_request_controller_slider, tagLOGIN_S_REQUEST_CONTROLLER_SLIDER)
QOR_LOGIN_RECORD_REQUEST(qor_login_deal_corp_applicant, tagLOGIN_S_DEAL_CORP_APPLICANT)
QOR_LOGIN_RECORD_REQUEST(qor_login_query_ca_cert_version, tagLOGIN_S_QUERY_CA_CERT_VERSION)
QOR_LOGIN_RECORD_REQUEST(qor_login_query_corp_applicant, tagLOGIN_S_QUERY_CORP_APPLICANT)
QOR_LOGIN_RECORD_REQUEST(qor_login_query_region_control_info, tagLOGIN_S_QUERY_REGION_CONTROL)
QOR_LOGIN_RECORD_REQUEST(qor_login_query_region_control_info_ex, tagLOGIN_S_QUERY_REGION_CONTROL)
QOR_LOGIN_RECORD_REQUEST(qor_login_query_region_info, tagLOGIN_S_QUERY_REGION_INFO)
QOR_LOGIN_RECORD_REQUEST(qor_login_submit_nss_survey, tagLOGIN_S_SUBMIT_NSS_SURVEY)
QOR_LOGIN_RECORD_REQUEST(qor_login_get_service_template, tagLOGIN_S_GET_SERVICE_TEMPLATE)
QOR_LOGIN_RECORD_REQUEST(qor_login_unbind_third_app, tagLOGIN_S_UNBIND_THIRD_APP)
QOR_LOGIN_RECORD_REQUEST(qor_login_get_nonce_info_by_type, tagLOGIN_S_GET_NONCE_INFO_BY_TYPE)

#undef QOR_LOGIN_RECORD_REQUEST

extern "C" int qor_login_change_user_info(const tagLOGIN_S_CHANGE_USER_INFO* request) {
  // The count and the array pointer are read before the helper sees the request, so a null request
  // has to be caught here and becomes 0 and null. The array is copied separately because the
  // record's byte copy holds only its address, and a responder runs later on the engine thread,
  // when the caller's array may be gone.
  return RecordWithArrayRequest("qor_login_change_user_info", request, request ? request->propertyCount : 0,
                                request ? request->properties : nullptr);
}

extern "C" int qor_login_query_user_info(const tagLOGIN_S_QUERY_USER_INFO* request) {
  // Same null guard as in qor_login_change_user_info, here for userCount and reqUserInfo.
  return RecordWithArrayRequest("qor_login_query_user_info", request, request ? request->userCount : 0,
                                request ? request->reqUserInfo : nullptr);
}

extern "C" int qor_login_query_active_qr_code_detail(const char* token) {
  // The text becomes the entry's record, terminator included: "abc" is journalled as 4 bytes. A
  // null text, or one with no terminator within the helper's capacity, is refused and leaves the
  // record empty.
  return TextRequest("qor_login_query_active_qr_code_detail", token);
}

extern "C" int qor_login_cancel_corp(const char* authToken) { return TextRequest("qor_login_cancel_corp", authToken); }

// Does not by itself withdraw an answer already queued for qor_login_download_upgrade_file; a test
// that needs that must script it.
extern "C" int qor_login_cancel_download_upgrade(void) { return PlainRequest("qor_login_cancel_download_upgrade"); }

extern "C" int qor_login_anonymous_auth_conf(const char* text1, const char* text2) {
  // Both texts are required, but an empty one is accepted and journalled as an empty field.
  return TextsRequest("qor_login_anonymous_auth_conf", {text1, text2});
}

extern "C" int qor_login_join_cascading_conf(const char* text1, const char* text2, const char* text3) {
  return TextsRequest("qor_login_join_cascading_conf", {text1, text2, text3});
}

extern "C" int qor_login_deal_corp_applicant_all(uint32_t agree) {
  // The value is journalled in decimal without a range check, so 2 is accepted just like 0 or 1.
  return PlainRequest("qor_login_deal_corp_applicant_all", {{"agree", std::to_string(agree)}});
}

extern "C" int qor_login_query_device_resource(void) { return PlainRequest("qor_login_query_device_resource"); }

extern "C" int qor_login_query_invitation_code(const char* text) {
  return TextRequest("qor_login_query_invitation_code", text);
}

extern "C" int qor_login_query_sso_schema_config(const char* text) {
  return TextRequest("qor_login_query_sso_schema_config", text);
}

extern "C" int qor_login_get_nonce(const char* token) { return TextRequest("qor_login_get_nonce", token); }

// Changes no engine setting, so repeated calls are each accepted and journalled alike.
extern "C" int qor_login_remove_device_binding(void) { return PlainRequest("qor_login_remove_device_binding"); }

extern "C" int qor_login_get_sso_authorize_url(const char* domain) {
  return TextRequest("qor_login_get_sso_authorize_url", domain);
}

// With no argument to check, a refusal can come only from a forced code.
extern "C" int qor_login_get_device_info(void) { return PlainRequest("qor_login_get_device_info"); }

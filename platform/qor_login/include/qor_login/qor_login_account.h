// The login engine's account requests beside the login: registration and
// passwords, user profiles and queries, device activation, enterprises and the
// registration server, the upgrade download and version query, guest joining,
// sliders, applicants, regions, nonces, SSO, devices, service templates, surveys
// and device pairing.
//
// As every engine request, each returns at once with 0 when the engine accepted
// it; the answer arrives later as an event on the engine's own thread, and a
// refused request gets none. The engine reads a record during the call only.
#pragma once

#include <cstdint>

#include "qor_login/account_records.h"
#include "qor_login/qor_login.h"

extern "C" {

// ---- registration and passwords ---------------------------------------------------------------
int qor_login_register_request_slider(const tagLOGIN_S_REQUEST_SLIDER* request);
int qor_login_register_check_slider(const tagLOGIN_S_CHECK_SLIDER* request);
int qor_login_register_request_verify_code(const tagLOGIN_S_REQUEST_VERIFY_CODE* request);
int qor_login_member_pre_verify(const tagLOGIN_S_MEMBER_PRE_VERIFY* request);
int qor_login_user_register(const tagLOGIN_S_USER_REGISTER* request);
int qor_login_pwd_send_verification_code(const tagLOGIN_S_PWD_SEND_VERIFY_CODE* request);
int qor_login_check_verification_code(const tagLOGIN_S_CHECK_VERIFY_CODE* request);
int qor_login_reset_password(const tagLOGIN_S_RESET_PASSWORD* request);
// The property array is read during the call; a count above 0 needs the array.
int qor_login_change_user_info(const tagLOGIN_S_CHANGE_USER_INFO* request);
// The user array is read during the call; a count above 0 needs the array.
int qor_login_query_user_info(const tagLOGIN_S_QUERY_USER_INFO* request);

// ---- device activation, enterprises ----------------------------------------------------------
int qor_login_active_by_code(const tagLOGIN_S_DEVICE_ACTIVE_INFO* request);
int qor_login_query_active_qr_code(const tagLOGIN_S_DEVICE_ACTIVE_INFO* request);
int qor_login_query_active_qr_code_detail(const char* token);
int qor_login_report_sip_register_status(const tagLOGIN_S_SIP_REGISTER_STATUS* request);
int qor_login_register_corp(const tagLOGIN_S_REGISTER_CORP* request);
int qor_login_cancel_corp(const char* authToken);

// ---- upgrade download and version query --------------------------------------------------------
int qor_login_download_upgrade_file(const tagLOGIN_S_DOWNLOAD_UPGRADE_INFO* request);
int qor_login_cancel_download_upgrade(void);
int qor_login_query_version_info(const tagLOGIN_S_QUERY_VERSION_INFO* request);

// ---- guest joining ------------------------------------------------------------------------------
int qor_login_anonymous_auth_conf(const char* text1, const char* text2);
int qor_login_anonymous_check_slider(const tagLOGIN_S_ANONYMOUS_CHECK_SLIDER* request);
int qor_login_anonymous_get_conf_info(const tagLOGIN_S_ANONYMOUS_GET_CONF_INFO* request);
int qor_login_anonymous_get_slider(const tagLOGIN_S_ANONYMOUS_GET_SLIDER* request);
int qor_login_anonymous_send_sms(const tagLOGIN_S_ANONYMOUS_SEND_SMS* request);
int qor_login_join_cascading_conf(const char* text1, const char* text2, const char* text3);

// ---- sliders, applicants, regions, nonces, SSO, devices, templates, surveys --------------------
int qor_login_check_controller_slider(const tagLOGIN_S_CHECK_CONTROLLER_SLIDER* request);
int qor_login_request_controller_slider(const tagLOGIN_S_REQUEST_CONTROLLER_SLIDER* request);
int qor_login_deal_corp_applicant(const tagLOGIN_S_DEAL_CORP_APPLICANT* request);
int qor_login_deal_corp_applicant_all(uint32_t agree);
int qor_login_query_ca_cert_version(const tagLOGIN_S_QUERY_CA_CERT_VERSION* request);
int qor_login_query_corp_applicant(const tagLOGIN_S_QUERY_CORP_APPLICANT* request);
int qor_login_query_device_resource(void);
int qor_login_query_invitation_code(const char* text);
int qor_login_query_region_control_info(const tagLOGIN_S_QUERY_REGION_CONTROL* request);
int qor_login_query_region_control_info_ex(const tagLOGIN_S_QUERY_REGION_CONTROL* request);
int qor_login_query_region_info(const tagLOGIN_S_QUERY_REGION_INFO* request);
int qor_login_query_sso_schema_config(const char* text);
int qor_login_submit_nss_survey(const tagLOGIN_S_SUBMIT_NSS_SURVEY* request);
int qor_login_get_service_template(const tagLOGIN_S_GET_SERVICE_TEMPLATE* request);
int qor_login_unbind_third_app(const tagLOGIN_S_UNBIND_THIRD_APP* request);
// The gateway access token as text.
int qor_login_get_nonce(const char* token);
int qor_login_get_nonce_info_by_type(const tagLOGIN_S_GET_NONCE_INFO_BY_TYPE* request);
int qor_login_remove_device_binding(void);
int qor_login_get_sso_authorize_url(const char* domain);
int qor_login_get_device_info(void);

// ---- device pairing ---------------------------------------------------------------------------------
// Answered by QOR_LOGIN_EVT_GET_PROJECTION_CODE_RESULT.
int qor_login_get_projection_code(const tagLOGIN_S_GET_PROJECTION_CODE* request);
int qor_login_request_offline_pair(const tagLOGIN_S_REQUEST_OFFLINE_PAIR* request);
// The cached pairing token as text.
int qor_login_offline_pair_auth(const char* pairToken);
int qor_login_request_credential(const tagLOGIN_S_REQUEST_CREDENTIAL* request);
int qor_login_scan_join(const tagLOGIN_S_SCAN_JOIN* request);
int qor_login_unbind_pair_link(const tagLOGIN_S_UNBIND_PAIR_LINK* request);
// After an accepted call the engine owns the entries and frees them with
// MIRT_MemFreeD; after a refusal they stay the caller's.
int qor_login_report_link_info(const tagLOGIN_S_REPORT_LINK_INFO* report);

}  // extern "C"

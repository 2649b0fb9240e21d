// Identifiers of the login engine's events and the records of the gateway
// login's own events that are not user data.
//
// Every event reaches the registered callback with (id, param1, param2, record);
// the record is valid during the call only. Where the engine's event-name table
// names an event, the identifier keeps that name (spelling included); the others
// are named after what they answer. The records of the account, device, upload,
// query and guest-join results are in qor_login/event_records.h.
#pragma once

#include <cstdint>

// ---- gateway state -------------------------------------------------------------------
#define QOR_LOGIN_EVT_FIREWALL_DETECT_RESULT 0x8f00000fu
#define QOR_LOGIN_EVT_LOGOUT_RESULT 0x8f00002au
#define QOR_LOGIN_EVT_STUN_MSG_REPORT 0x8f000034u
#define QOR_LOGIN_EVT_FIREWALL_DETECT_ANY_PORT_RESULT 0x8f000036u
#define QOR_LOGIN_EVT_KRO_AUTHORIZE_USERDATA_RESULT 0x8f000037u
#define QOR_LOGIN_EVT_REFRESH_DETECT_TOKEN_RESULT 0x8f000044u
#define QOR_LOGIN_EVT_GET_SERVICE_TEMPLATE_RESULT 0x8f000047u
#define QOR_LOGIN_EVT_KRO_QUERY_CORP_RESOURCE_RESULT 0x8f00004bu
#define QOR_LOGIN_EVT_KRO_CHANGE_SITE_REQUEST_NOTIFY 0x8f00004cu
#define QOR_LOGIN_EVT_SWITCH_TO_SINK_MODE_NOTIFY 0x8f000075u
#define QOR_LOGIN_EVT_GLOBAL_FAULT_RECOVERED_NOTIFY 0x8f000076u
#define QOR_LOGIN_EVT_GLOBAL_MCS_PROBE_RESULT 0x8f000077u

// ---- configuration and certificate notices --------------------------------------------
#define QOR_LOGIN_EVT_DOWNLOAD_VEK_CONFIG_RESULT 0x8f000032u  // the configuration JSON as one text
#define QOR_LOGIN_EVT_SERVER_DATA_JSON_NOTIFY 0x8f00005au     // tagLOGIN_S_SERVER_DATA_JSON_NOTIFY
#define QOR_LOGIN_EVT_DEPRECATED_SDK_CHECK_RESULT 0x8f000067u  // tagLOGIN_S_DEPRECATED_SDK_CHECK_RESULT
#define QOR_LOGIN_EVT_CA_VERIFY_EXPIRED_NOTIFY 0x8f000071u     // no record
#define QOR_LOGIN_EVT_QUERY_CA_CERT_VERSION_RESULT 0x8f000072u  // tagLOGIN_S_CA_CERT_VERSION_RESULT
#define QOR_LOGIN_EVT_TEMPLATE_ADDR_NOTIFY 0x8f000078u         // the template-address JSON as one text

// ---- registration, password, verification code and sliders ----------------------------
#define QOR_LOGIN_EVT_PASSWORD_CHANGEED_RESULT 0x8f000001u
#define QOR_LOGIN_EVT_REG_REQUEST_VERIFY_CODE_RESULT 0x8f000038u  // param2 expire; one text
#define QOR_LOGIN_EVT_REG_REQUEST_SLIDER_RESULT 0x8f000039u       // tagLOGIN_S_REQUEST_SLIDER_RESULT
#define QOR_LOGIN_EVT_REG_CHECK_SLIDER_RESULT 0x8f00003au         // param2 expire; the token as one text
#define QOR_LOGIN_EVT_MEMBER_PRE_VERIFY_RESULT 0x8f00003bu        // param2 return code; the token as one text
#define QOR_LOGIN_EVT_USER_REGISTER_RESULT 0x8f00003cu            // tagLOGIN_S_USER_REGISTER_RESULT
#define QOR_LOGIN_EVT_KRO_RESET_PASS_WORD_RESULT 0x8f00003du
#define QOR_LOGIN_EVT_PWD_SEND_VERIFY_CODE_RESULT 0x8f00003eu  // tagLOGIN_S_PWD_SEND_VERIFY_CODE_RESULT
#define QOR_LOGIN_EVT_PWD_CHECK_VERIFY_CODE_RESULT 0x8f00003fu  // param2 expire; the token as one text
#define QOR_LOGIN_EVT_KRO_REGISTER_CORP_RESULT 0x8f000040u     // tagLOGIN_S_REGISTER_CORP_RESULT
#define QOR_LOGIN_EVT_KRO_CANCLE_CORP_RESULT 0x8f000041u       // param2 passed on
#define QOR_LOGIN_EVT_KRO_BINDACCOUNT_BY_WECHAT_RESULT 0x8f000045u  // tagLOGIN_S_BIND_WECHAT_RESULT
// param2 items of tagLOGIN_S_USER_CONFIG_ITEM (0 for a user-information change).
#define QOR_LOGIN_EVT_KRO_CHANGE_USER_INFO_RESULT 0x8f000054u
#define QOR_LOGIN_EVT_REQUEST_CONTROLLER_SLIDER_RESULT 0x8f00005du  // tagLOGIN_S_CONTROLLER_SLIDER_RESULT
#define QOR_LOGIN_EVT_CHECK_CONTROLLER_SLIDER_RESULT 0x8f00005eu    // one text
#define QOR_LOGIN_EVT_UNBIND_THIRD_APP_RESULT 0x8f000066u

// ---- device activation, QR codes and pairing -------------------------------------------
#define QOR_LOGIN_EVT_GET_PROJECTION_CODE_RESULT 0x8f000016u  // tagLOGIN_S_GET_PROJECTION_CODE_RESULT
#define QOR_LOGIN_EVT_GET_DEVICE_INFO_RESULT 0x8f000033u      // tagLOGIN_S_DEVICE_INFO_RESULT
#define QOR_LOGIN_EVT_REMOVE_DEVICE_BINDING_RESULT 0x8f000048u
#define QOR_LOGIN_EVT_ACTIVE_BY_CODE_RESULT 0x8f000051u         // tagLOGIN_S_ACTIVE_BY_CODE_RESULT
#define QOR_LOGIN_EVT_QUERYQR_CODE_RESULT 0x8f000052u           // tagLOGIN_S_QUERY_QR_CODE_RESULT
#define QOR_LOGIN_EVT_QUERYQR_CODE_DETAIL_RESULT 0x8f000053u    // tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT
#define QOR_LOGIN_EVT_QUERY_DEVICE_RESOURCE_RESULT 0x8f000056u  // tagLOGIN_S_DEVICE_RESOURCE_RESULT
#define QOR_LOGIN_EVT_REPORT_SIP_REGISTER_STATUS_RESULT 0x8f000058u  // tagLOGIN_S_SIP_REGISTER_STATUS_RESULT
#define QOR_LOGIN_EVT_SCAN_FOR_JOIN_RESULT 0x8f00005cu
#define QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT 0x8f00005fu  // tagLOGIN_S_OFFLINE_PAIR_RESULT
#define QOR_LOGIN_EVT_REPORT_PAIR_LINK_INFO_RESULT 0x8f000060u
#define QOR_LOGIN_EVT_UNBIND_PAIR_LINK_RESULT 0x8f000061u
#define QOR_LOGIN_EVT_REQUEST_CREDENTIAL_RESULT 0x8f000062u   // the credential as one text
#define QOR_LOGIN_EVT_QUERY_NONCE_TICKET_RESULT 0x8f000064u  // tagLOGIN_S_NONCE_TICKET_RESULT

// ---- upgrade, upload addresses and image audits ----------------------------------------
#define QOR_LOGIN_EVT_QUERY_VERSION_RESULT 0x8f000027u           // param2 passed on; tagLOGIN_S_VERSION_INFO_RESULT
#define QOR_LOGIN_EVT_DOWNLOAD_PROGRESS 0x8f000028u              // tagLOGIN_S_DOWNLOAD_PROGRESS
#define QOR_LOGIN_EVT_DOWNLOAD_UPGRADE_RESULT 0x8f000029u        // no record read
#define QOR_LOGIN_EVT_REQUEST_UPLOAD_INFO_RESULT 0x8f00002bu     // tagLOGIN_S_UPLOAD_INFO_RESULT
#define QOR_LOGIN_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT 0x8f000046u  // tagLOGIN_S_UPLOAD_INFO_RESULT
#define QOR_LOGIN_EVT_REQUEST_VEK_URL_RESULT 0x8f000055u         // tagLOGIN_S_UPLOAD_INFO_RESULT
// param2 an HTTP status (200 upload the file, 201, another); tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO
#define QOR_LOGIN_EVT_GENERATE_IMAGE_AUDIT_JOB_RESULT 0x8f000068u
#define QOR_LOGIN_EVT_START_IMAGE_AUDIT_JOB_RESULT 0x8f000069u   // tagLOGIN_S_IMAGE_AUDIT_JOB_RESULT
#define QOR_LOGIN_EVT_LIST_IMAGE_AUDIT_STATUS_RESULT 0x8f00006au  // tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST

// ---- account and enterprise queries ----------------------------------------------------
#define QOR_LOGIN_EVT_GET_NONCE_RESULT 0x8f00000cu  // tagLOGIN_S_NONCE_INFO (its type not read)
// param2 entries of tagLOGIN_S_USER_INFO_ENTRY.
#define QOR_LOGIN_EVT_QUERY_USER_INFO_RESULT 0x8f000043u
#define QOR_LOGIN_EVT_KRO_GET_SSO_AUTHORIZE_URL_RESULT 0x8f000049u    // the address as one text
#define QOR_LOGIN_EVT_KRO_QUERY_INVITATION_CODE_RESULT 0x8f00004au    // tagLOGIN_S_INVITATION_CODE_RESULT
#define QOR_LOGIN_EVT_KRO_QUERY_CORP_APPLICANT_LIST_RESULT 0x8f00004du  // tagLOGIN_S_CORP_APPLICANT_LIST
#define QOR_LOGIN_EVT_KRO_DEAL_CORP_APPLICANT_RESULT 0x8f00004eu      // param2 accepted (not 0) or rejected
#define QOR_LOGIN_EVT_KRO_DEAL_CORP_APPLICANT_ALL_RESULT 0x8f00004fu  // param2 accepted (not 0) or rejected
#define QOR_LOGIN_EVT_QUERY_REGION_INFO_RESULT 0x8f000057u            // tagLOGIN_S_REGION_INFO
#define QOR_LOGIN_EVT_GET_NONCE_BY_TYPE_RESULT 0x8f000059u            // param2 the type; tagLOGIN_S_NONCE_INFO
// param2 the nonce value unless the record fills it; tagLOGIN_S_REGION_CONTROL_RESULT
#define QOR_LOGIN_EVT_QUERY_REGION_CONTROL_RESULT 0x8f00005bu
#define QOR_LOGIN_EVT_QUERY_REGION_CONTROL_EX_RESULT 0x8f000074u
#define QOR_LOGIN_EVT_SUBMIT_NSS_SURVEY_RESULT 0x8f000063u           // param2 return code
#define QOR_LOGIN_EVT_QUERY_SSO_SCHEMA_CONFIG_RESULT 0x8f000065u     // tagLOGIN_S_SSO_SCHEMA_CONFIG_RESULT

// ---- guest joins and conference links ---------------------------------------------------
#define QOR_LOGIN_EVT_GET_TEMPUSER_RESULT 0x8f00001au           // tagLOGIN_S_TEMP_USER_RESULT
#define QOR_LOGIN_EVT_QUICK_ANONYMOUS_JOIN_CONF_RESULT 0x8f000050u  // tagLOGIN_S_QUICK_JOIN_RESULT
#define QOR_LOGIN_EVT_JOIN_CONF_ACTION_NOTIFY 0x8f00006bu       // one text; param1 not read
// Handed whole to the conference bridge, which lays them out (conference module records).
#define QOR_LOGIN_EVT_ANONYMOUS_AUTH_CONF_RESULT 0x8f00006cu
#define QOR_LOGIN_EVT_ANONYMOUS_SEND_SMS_RESULT 0x8f00006du  // no record read
#define QOR_LOGIN_EVT_ANONYMOUS_CHECK_SLIDER_RESULT 0x8f00006eu
#define QOR_LOGIN_EVT_ANONYMOUS_GET_SLIDER_RESULT 0x8f00006fu
#define QOR_LOGIN_EVT_ANONYMOUS_GET_CONF_INFO_RESULT 0x8f000070u
#define QOR_LOGIN_EVT_JOIN_CASCADING_CONF_RESULT 0x8f000073u

// The answer to qor_login_query_corp_resource: nine 32-bit values in this order.
typedef struct tagLOGIN_S_CORP_RESOURCE {
  int32_t vmrPkgCount;
  int32_t vmrPkgUsedCount;
  int32_t allowGuestStartConf;
  int32_t joinBeforeHostTime;
  int32_t enableShiMoDocsApplication;
  int32_t isDisplayShiMoDocument;
  int32_t messageDisplayTime;
  int32_t rendermode;
  int32_t corpEnableDataconfRTN;
} tagLOGIN_S_CORP_RESOURCE;

static_assert(sizeof(tagLOGIN_S_CORP_RESOURCE) == 36, "corporate-resource record is 36 bytes");

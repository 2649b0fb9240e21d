// Identifiers of the login engine's events and the records of the gateway
// login's own events that are not user data.
//
// Every event reaches the registered callback with (id, param1, param2, record);
// the record is valid during the call only.
#pragma once

#include <cstdint>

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

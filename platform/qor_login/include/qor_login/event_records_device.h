// Records of the engine's device-activation, QR-code, device and pairing results.
//
// Layout rules as in kro_records.h. Members named text1, value1, flag1 ... carry
// the value of the result member of that name (ActiveByCodeRspInfo,
// QueryQrCodeRspInfo, QueryQrCodeDetailRspInfo, RequestOfflinePairRes), so a
// member's name says where it goes even where the result takes them out of
// offset order. Bytes the engine leaves unnamed are reserved. The credential
// result carries one text; the scan-join, pair-link, unbinding and
// binding-removal results carry none.
#pragma once

#include <cstddef>
#include <cstdint>

#define QOR_LOGIN_AT(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field)

// QOR_LOGIN_EVT_ACTIVE_BY_CODE_RESULT.
typedef struct tagLOGIN_S_ACTIVE_BY_CODE_RESULT {
  char text1[128];
  char text2[128];
  char text3[128];
  char reserved1[128];
  uint32_t value1;
  char text4[289];
  char message[12];  // read for every result code
  char text5[128];
  char text6[128];
  char text7[128];
  char reserved2[128];
  char text8[128];  // the last field: its end is the engine's
} tagLOGIN_S_ACTIVE_BY_CODE_RESULT;

// QOR_LOGIN_EVT_QUERYQR_CODE_RESULT.
typedef struct tagLOGIN_S_QUERY_QR_CODE_RESULT {
  char text1[256];
  char text2[512];
  uint32_t value1;
  char reserved[33];
  char message[15];  // read for every result code
  uint32_t flag1;    // true when not 0
} tagLOGIN_S_QUERY_QR_CODE_RESULT;

// QOR_LOGIN_EVT_QUERYQR_CODE_DETAIL_RESULT. The detail's five texts come from 0,
// 128, 512, 256 and 384 in this order, hence text3 after text5.
typedef struct tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT {
  char text1[128];
  char text2[128];
  char text4[128];
  char text5[128];
  char text3[256];
  uint32_t value1;
  char text6[256];
  char text7[256];
  char text8[289];
  char message[128];  // read for every result code; the last field: its end is the engine's
} tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT;

// QOR_LOGIN_EVT_GET_PROJECTION_CODE_RESULT: a new pair code (PairCodeResult).
typedef struct tagLOGIN_S_GET_PROJECTION_CODE_RESULT {
  char projectCode[32];
  char tmpKey[128];
  uint32_t validTime;  // seconds; 0 for none
} tagLOGIN_S_GET_PROJECTION_CODE_RESULT;

// QOR_LOGIN_EVT_GET_DEVICE_INFO_RESULT. `list` points to `count` texts of the
// engine (DeviceInfoBuilder builds them); a count of 0 or below means none.
typedef struct tagLOGIN_S_DEVICE_INFO_RESULT {
  uint32_t value1;
  uint32_t reserved;
  int32_t count;
  char** list;
} tagLOGIN_S_DEVICE_INFO_RESULT;

// QOR_LOGIN_EVT_QUERY_DEVICE_RESOURCE_RESULT, named after the members of
// QueryDeviceResourceResult that it fills in this order. The guest password is a
// secret.
typedef struct tagLOGIN_S_DEVICE_RESOURCE_RESULT {
  uint32_t concurrentIsValid;
  char concurrentExpireDate[64];
  uint32_t vmrIsValid;
  char vmrId[128];
  char vmrConfId[32];
  char vmrExpireDate[64];
  char vmrGuestPwd[256];
  uint32_t vmrMaxParties;
  uint32_t vmrDuration;
  uint32_t vmrStatus;
  uint32_t accessAccountStatus;
  char accessAccountExpireDate[64];
  uint32_t isResourceExpireNotify;
  uint32_t isEnableShareVmr;
  uint32_t resourceStatus;
} tagLOGIN_S_DEVICE_RESOURCE_RESULT;

// QOR_LOGIN_EVT_REPORT_SIP_REGISTER_STATUS_RESULT: only the message is read.
typedef struct tagLOGIN_S_SIP_REGISTER_STATUS_RESULT {
  char reserved[33];
  char message[256];  // the last field: its end is the engine's
} tagLOGIN_S_SIP_REGISTER_STATUS_RESULT;

// QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT. The pairing token uses at most 512
// bytes of its area; the pairing data is a text of the engine, possibly null
// (OfflinePairBuilder builds it), which the module stores as the cached pairing token.
typedef struct tagLOGIN_S_OFFLINE_PAIR_RESULT {
  char pairToken[1024];
  char* pairData;
} tagLOGIN_S_OFFLINE_PAIR_RESULT;

// QOR_LOGIN_EVT_QUERY_NONCE_TICKET_RESULT: RequestOfflinePairRes's two texts.
typedef struct tagLOGIN_S_NONCE_TICKET_RESULT {
  char text1[128];
  char text2[512];  // the last field: its end is the engine's
} tagLOGIN_S_NONCE_TICKET_RESULT;

QOR_LOGIN_AT(tagLOGIN_S_ACTIVE_BY_CODE_RESULT, text2, 128);
QOR_LOGIN_AT(tagLOGIN_S_ACTIVE_BY_CODE_RESULT, text3, 256);
QOR_LOGIN_AT(tagLOGIN_S_ACTIVE_BY_CODE_RESULT, value1, 512);
QOR_LOGIN_AT(tagLOGIN_S_ACTIVE_BY_CODE_RESULT, text4, 516);
QOR_LOGIN_AT(tagLOGIN_S_ACTIVE_BY_CODE_RESULT, message, 805);
QOR_LOGIN_AT(tagLOGIN_S_ACTIVE_BY_CODE_RESULT, text5, 817);
QOR_LOGIN_AT(tagLOGIN_S_ACTIVE_BY_CODE_RESULT, text6, 945);
QOR_LOGIN_AT(tagLOGIN_S_ACTIVE_BY_CODE_RESULT, text7, 1073);
QOR_LOGIN_AT(tagLOGIN_S_ACTIVE_BY_CODE_RESULT, text8, 1329);

QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_RESULT, text2, 256);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_RESULT, value1, 768);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_RESULT, message, 805);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_RESULT, flag1, 820);

QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT, text1, 0);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT, text2, 128);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT, text3, 512);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT, text4, 256);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT, text5, 384);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT, value1, 768);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT, text6, 772);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT, text7, 1028);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT, text8, 1284);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT, message, 1573);

static_assert(sizeof(tagLOGIN_S_GET_PROJECTION_CODE_RESULT) == 164, "projection-code result");
QOR_LOGIN_AT(tagLOGIN_S_GET_PROJECTION_CODE_RESULT, tmpKey, 32);
QOR_LOGIN_AT(tagLOGIN_S_GET_PROJECTION_CODE_RESULT, validTime, 160);

QOR_LOGIN_AT(tagLOGIN_S_DEVICE_INFO_RESULT, count, 8);

static_assert(sizeof(tagLOGIN_S_DEVICE_RESOURCE_RESULT) == 644, "device-resource result");
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_RESOURCE_RESULT, concurrentExpireDate, 4);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_RESOURCE_RESULT, vmrIsValid, 68);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_RESOURCE_RESULT, vmrId, 72);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_RESOURCE_RESULT, vmrConfId, 200);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_RESOURCE_RESULT, vmrExpireDate, 232);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_RESOURCE_RESULT, vmrGuestPwd, 296);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_RESOURCE_RESULT, vmrMaxParties, 552);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_RESOURCE_RESULT, accessAccountStatus, 564);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_RESOURCE_RESULT, accessAccountExpireDate, 568);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_RESOURCE_RESULT, isResourceExpireNotify, 632);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_RESOURCE_RESULT, isEnableShareVmr, 636);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_RESOURCE_RESULT, resourceStatus, 640);

QOR_LOGIN_AT(tagLOGIN_S_SIP_REGISTER_STATUS_RESULT, message, 33);

QOR_LOGIN_AT(tagLOGIN_S_OFFLINE_PAIR_RESULT, pairData, 1024);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(tagLOGIN_S_OFFLINE_PAIR_RESULT) == 1028, "offline-pair result");
#endif

QOR_LOGIN_AT(tagLOGIN_S_NONCE_TICKET_RESULT, text2, 128);

#if UINTPTR_MAX == 0xFFFFFFFFu
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_INFO_RESULT, list, 12);
static_assert(sizeof(tagLOGIN_S_DEVICE_INFO_RESULT) == 16, "device-information result");
#endif

#undef QOR_LOGIN_AT

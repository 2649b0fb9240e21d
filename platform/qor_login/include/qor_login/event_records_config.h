// Records of the engine's configuration and certificate notices.
//
// Layout rules as in kro_records.h: texts are NUL-terminated in fixed arrays that
// reach to the next known field, integers are 32-bit; a record that holds a
// pointer has its offsets checked in the engine's 32-bit build only. The
// configuration download and the template address carry one text each and have
// no record of their own.
#pragma once

#include <cstddef>
#include <cstdint>

#define QOR_LOGIN_AT(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field)

// QOR_LOGIN_EVT_SERVER_DATA_JSON_NOTIFY. The JSON text comes from the shared
// allocator (MIRT_MemMallocS) and belongs to the module from the moment the event
// arrives: it frees the text with MIRT_MemFreeSetNullD on this pointer, whatever
// the result code, which leaves the pointer null. The stand-in reports a record
// whose pointer is still set once the callback has returned.
typedef struct tagLOGIN_S_SERVER_DATA_JSON_NOTIFY {
  char reserved[256];
  char* jsonText;  // may be null
} tagLOGIN_S_SERVER_DATA_JSON_NOTIFY;

// QOR_LOGIN_EVT_DEPRECATED_SDK_CHECK_RESULT: DeprecatedSDKCheckRes's first text,
// two values, second and third texts, in that order.
typedef struct tagLOGIN_S_DEPRECATED_SDK_CHECK_RESULT {
  char text1[32];
  uint32_t value1;
  uint32_t value2;
  char text2[512];
  char text3[256];  // the last field: its end is the engine's
} tagLOGIN_S_DEPRECATED_SDK_CHECK_RESULT;

// QOR_LOGIN_EVT_QUERY_CA_CERT_VERSION_RESULT: QueryCaCertVersionRes's two texts and flag.
typedef struct tagLOGIN_S_CA_CERT_VERSION_RESULT {
  char text1[256];
  char text2[128];
  uint32_t flag1;  // true when not 0
} tagLOGIN_S_CA_CERT_VERSION_RESULT;

QOR_LOGIN_AT(tagLOGIN_S_SERVER_DATA_JSON_NOTIFY, jsonText, 256);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(tagLOGIN_S_SERVER_DATA_JSON_NOTIFY) == 260, "server-data notice");
#endif

QOR_LOGIN_AT(tagLOGIN_S_DEPRECATED_SDK_CHECK_RESULT, value1, 32);
QOR_LOGIN_AT(tagLOGIN_S_DEPRECATED_SDK_CHECK_RESULT, value2, 36);
QOR_LOGIN_AT(tagLOGIN_S_DEPRECATED_SDK_CHECK_RESULT, text2, 40);
QOR_LOGIN_AT(tagLOGIN_S_DEPRECATED_SDK_CHECK_RESULT, text3, 552);

QOR_LOGIN_AT(tagLOGIN_S_CA_CERT_VERSION_RESULT, text2, 256);
QOR_LOGIN_AT(tagLOGIN_S_CA_CERT_VERSION_RESULT, flag1, 384);

#undef QOR_LOGIN_AT

// Records of the engine's upgrade, upload-address and image-audit results.
//
// Layout rules as in kro_records.h; a 64-bit value is two 32-bit words, the low
// word first, and starts at the offset given in both builds (explicit reserved
// words keep it there where the 32-bit build would pack it tighter). The
// download result carries no record.
#pragma once

#include <cstddef>
#include <cstdint>

#define QOR_LOGIN_AT(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field)

// One entry of the version information's list.
typedef struct tagLOGIN_S_VERSION_TEXT {
  char text[512];
} tagLOGIN_S_VERSION_TEXT;

// QOR_LOGIN_EVT_QUERY_VERSION_RESULT, named after the members of QueryVersionResult.
// `list` points to `listCount` entries of the engine (VersionInfoBuilder builds them).
typedef struct tagLOGIN_S_VERSION_INFO_RESULT {
  char text1[256];
  char text2[256];
  char text3[128];
  char text4[256];
  char text5[2048];
  uint32_t flag1;
  uint32_t flag2;
  char text6[256];
  char text7[256];
  char text8[256];
  char text9[2048];
  uint32_t flag3;
  char text10[512];
  char text11[512];
  int32_t listCount;
  tagLOGIN_S_VERSION_TEXT* list;
} tagLOGIN_S_VERSION_INFO_RESULT;

// QOR_LOGIN_EVT_DOWNLOAD_PROGRESS: DownloadProgressInfoResult's three numbers.
typedef struct tagLOGIN_S_DOWNLOAD_PROGRESS {
  uint32_t value1;
  uint32_t reserved;
  uint64_t amount1;
  uint64_t amount2;
} tagLOGIN_S_DOWNLOAD_PROGRESS;

// The upload address of QOR_LOGIN_EVT_REQUEST_UPLOAD_INFO_RESULT, of the key-log
// answer QOR_LOGIN_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT (the layout of the SDK's
// key-log record, which echoes the request's folder, zip name and flag) and of the
// audio-frequency answer QOR_LOGIN_EVT_REQUEST_VEK_URL_RESULT. RequestUploadResult
// takes contentType, method and uploadUrl, in this order.
typedef struct tagLOGIN_S_UPLOAD_INFO_RESULT {
  uint32_t value1;
  char folder[512];
  char zipName[256];
  char uploadUrl[2048];
  char contentType[256];
  char method[256];
  uint32_t zipExists;
} tagLOGIN_S_UPLOAD_INFO_RESULT;

// QOR_LOGIN_EVT_GENERATE_IMAGE_AUDIT_JOB_RESULT: one audit file. `userData` is the
// utility module's value, handed back to it unchanged with the record.
typedef struct tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO {
  char fileId[64];
  char url[2048];
  char contentType[256];
  char method[68];
  char filePath[512];
  char taskId[64];
  uint32_t userData;
} tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO;

// QOR_LOGIN_EVT_START_IMAGE_AUDIT_JOB_RESULT.
typedef struct tagLOGIN_S_IMAGE_AUDIT_JOB_RESULT {
  char text[72];
  uint32_t userData;
} tagLOGIN_S_IMAGE_AUDIT_JOB_RESULT;

// One entry of the audit status list.
typedef struct tagLOGIN_S_IMAGE_AUDIT_STATUS {
  uint32_t reserved;
  char text[64];
  int32_t result;
  int32_t value;
} tagLOGIN_S_IMAGE_AUDIT_STATUS;

// QOR_LOGIN_EVT_LIST_IMAGE_AUDIT_STATUS_RESULT. `entries` points to `count` entries
// of the engine (AuditStatusListBuilder builds them); a count of 0 or below means none.
typedef struct tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST {
  int32_t count;
  tagLOGIN_S_IMAGE_AUDIT_STATUS* entries;
  uint32_t userData;
} tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST;

static_assert(sizeof(tagLOGIN_S_VERSION_TEXT) == 512, "version list entry");
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, text2, 256);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, text3, 512);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, text4, 640);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, text5, 896);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, flag1, 2944);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, flag2, 2948);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, text6, 2952);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, text7, 3208);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, text8, 3464);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, text9, 3720);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, flag3, 5768);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, text10, 5772);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, text11, 6284);
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, listCount, 6796);

static_assert(sizeof(tagLOGIN_S_DOWNLOAD_PROGRESS) == 24, "download progress");
QOR_LOGIN_AT(tagLOGIN_S_DOWNLOAD_PROGRESS, amount1, 8);
QOR_LOGIN_AT(tagLOGIN_S_DOWNLOAD_PROGRESS, amount2, 16);

static_assert(sizeof(tagLOGIN_S_UPLOAD_INFO_RESULT) == 3336, "upload-information result");
QOR_LOGIN_AT(tagLOGIN_S_UPLOAD_INFO_RESULT, folder, 4);
QOR_LOGIN_AT(tagLOGIN_S_UPLOAD_INFO_RESULT, zipName, 516);
QOR_LOGIN_AT(tagLOGIN_S_UPLOAD_INFO_RESULT, uploadUrl, 772);
QOR_LOGIN_AT(tagLOGIN_S_UPLOAD_INFO_RESULT, contentType, 2820);
QOR_LOGIN_AT(tagLOGIN_S_UPLOAD_INFO_RESULT, method, 3076);
QOR_LOGIN_AT(tagLOGIN_S_UPLOAD_INFO_RESULT, zipExists, 3332);

static_assert(sizeof(tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO) == 3016, "audit file record");
QOR_LOGIN_AT(tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO, url, 64);
QOR_LOGIN_AT(tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO, contentType, 2112);
QOR_LOGIN_AT(tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO, method, 2368);
QOR_LOGIN_AT(tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO, filePath, 2436);
QOR_LOGIN_AT(tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO, taskId, 2948);
QOR_LOGIN_AT(tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO, userData, 3012);

static_assert(sizeof(tagLOGIN_S_IMAGE_AUDIT_JOB_RESULT) == 76, "audit job result");
QOR_LOGIN_AT(tagLOGIN_S_IMAGE_AUDIT_JOB_RESULT, userData, 72);

static_assert(sizeof(tagLOGIN_S_IMAGE_AUDIT_STATUS) == 76, "audit status entry");
QOR_LOGIN_AT(tagLOGIN_S_IMAGE_AUDIT_STATUS, text, 4);
QOR_LOGIN_AT(tagLOGIN_S_IMAGE_AUDIT_STATUS, result, 68);
QOR_LOGIN_AT(tagLOGIN_S_IMAGE_AUDIT_STATUS, value, 72);

#if UINTPTR_MAX == 0xFFFFFFFFu
QOR_LOGIN_AT(tagLOGIN_S_VERSION_INFO_RESULT, list, 6800);

static_assert(sizeof(tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST) == 12, "audit status list");
QOR_LOGIN_AT(tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST, entries, 4);
QOR_LOGIN_AT(tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST, userData, 8);
#endif

#undef QOR_LOGIN_AT

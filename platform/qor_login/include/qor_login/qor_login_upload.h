// The login engine's upload-address requests of the key logs and of the
// audio-frequency archives.
//
// Each returns at once: 0 when the engine accepted the request, whose answer
// arrives later on the engine's thread as QOR_LOGIN_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT
// or QOR_LOGIN_EVT_REQUEST_VEK_URL_RESULT with a tagLOGIN_S_UPLOAD_INFO_RESULT.
// The engine reads the record during the call only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qor_login/qor_login.h"

// One key-log zip whose upload address is wanted. The answer echoes the folder,
// the name and the flag.
typedef struct tagLOGIN_S_KEYLOG_URL_REQUEST {
  uint32_t value1;   // 0
  char folder[512];
  char zipName[256];
  uint32_t zipExists;  // 1: the zip exists; 0: it is zipped once the address came
} tagLOGIN_S_KEYLOG_URL_REQUEST;

// One audio-frequency archive whose upload address is wanted.
typedef struct tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST {
  uint32_t kind;        // 1
  uint8_t useProxy;     // 1 when the login has a proxy configured
  char uploadKind[512]; // "audio_frequency"
  char fileName[256];
  uint8_t reserved[3];
} tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST;

static_assert(sizeof(tagLOGIN_S_KEYLOG_URL_REQUEST) == 776, "key-log address request");
static_assert(offsetof(tagLOGIN_S_KEYLOG_URL_REQUEST, folder) == 4, "key-log request folder");
static_assert(offsetof(tagLOGIN_S_KEYLOG_URL_REQUEST, zipName) == 516, "key-log request zip name");
static_assert(offsetof(tagLOGIN_S_KEYLOG_URL_REQUEST, zipExists) == 772, "key-log request flag");
static_assert(sizeof(tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST) == 776, "audio address request");
static_assert(offsetof(tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST, useProxy) == 4, "audio request proxy flag");
static_assert(offsetof(tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST, uploadKind) == 5, "audio request kind text");
static_assert(offsetof(tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST, fileName) == 517, "audio request file name");

extern "C" {

int qor_login_request_upload_keylog_url(const tagLOGIN_S_KEYLOG_URL_REQUEST* request);
int qor_login_request_audio_frequency_upload_info(const tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST* request);

}  // extern "C"

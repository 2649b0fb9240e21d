// The login engine's client-configuration download: the module asks once per
// gateway login; the engine answers later with QOR_LOGIN_EVT_DOWNLOAD_VEK_CONFIG_RESULT
// (result code, the configuration JSON as one NUL-terminated text or null).
#pragma once

#include <stdint.h>

#include "qor_login/qor_login.h"

#ifdef __cplusplus
extern "C" {
#endif

// The request record: the first word is 1, every other byte 0. The engine reads
// it during the call only.
typedef struct tagLOGIN_S_GET_VEK_CONFIG_INFO {
  uint32_t requestType;
  unsigned char reserved[392];
} tagLOGIN_S_GET_VEK_CONFIG_INFO;

// 0 when the engine accepted the request; the answer is an event.
int qor_login_get_vek_config_info(const tagLOGIN_S_GET_VEK_CONFIG_INFO* request);

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(tagLOGIN_S_GET_VEK_CONFIG_INFO) == 396, "configuration download request");
#endif

// The login engine's refresh of the sites' detection tokens: the module names
// the sites by id; the new tokens come later as the refresh-detect-token event
// (0x8f000044) on the engine's thread. A refused request gets no event.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qor_login/qor_login.h"

#define QOR_LOGIN_DETECT_TOKEN_SITE_MAX 10
#define QOR_LOGIN_DETECT_TOKEN_SITE_ID_SIZE 65

// A count and up to ten NUL-terminated site ids; unused slots are all zero. The
// engine reads 654 bytes with no tail padding, so the record is packed.
#pragma pack(push, 1)
typedef struct tagLOGIN_S_REFRESH_DETECT_TOKEN {
  uint32_t count;
  char siteIds[QOR_LOGIN_DETECT_TOKEN_SITE_MAX][QOR_LOGIN_DETECT_TOKEN_SITE_ID_SIZE];
} tagLOGIN_S_REFRESH_DETECT_TOKEN;
#pragma pack(pop)

static_assert(sizeof(tagLOGIN_S_REFRESH_DETECT_TOKEN) == 654, "detection-token refresh request");
static_assert(offsetof(tagLOGIN_S_REFRESH_DETECT_TOKEN, siteIds) == 4, "site ids");

extern "C" {
// 0 when the request was sent.
int qor_login_refresh_detect_token(const tagLOGIN_S_REFRESH_DETECT_TOKEN* request);
}

// The login engine's temporary-user requests of a guest join. Each is answered
// later by the event QOR_LOGIN_EVT_GET_TEMPUSER_RESULT (0x8f00001a) or, for the
// quick form, QOR_LOGIN_EVT_QUICK_ANONYMOUS_JOIN_CONF_RESULT (0x8f000050). The
// records carry the conference password in clear: the caller wipes them after
// the call, and the engine keeps nothing of them.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
typedef struct tagLOGIN_S_TEMP_USER_CONF_REQUEST {
  int32_t sitePort;
  char siteUrl[256];
  char confId[16];
  char confPwd[256];
  char confRandom[128];
  int32_t clientFlag;
  int32_t alwaysOne;
  int32_t accessType;
  char signalProxy[256];
  // The application part: filled by the quick request only.
  char appId[128];
  char userId[256];
  char corpId[64];
  uint64_t expireTime;
  char nonce[128];
  char signature[256];
} tagLOGIN_S_TEMP_USER_CONF_REQUEST;

typedef struct tagLOGIN_S_TEMP_USER_RANDOM_REQUEST {
  char siteUrl[256];
  char linkRandom[128];
  char confIdPrefix[16];
  int32_t clientFlag;
  uint32_t isRegiste;
  char reserved[132];
} tagLOGIN_S_TEMP_USER_RANDOM_REQUEST;
#pragma pack(pop)

static_assert(sizeof(tagLOGIN_S_TEMP_USER_CONF_REQUEST) == 1768, "temporary-user request");
static_assert(offsetof(tagLOGIN_S_TEMP_USER_CONF_REQUEST, confPwd) == 276, "confPwd");
static_assert(offsetof(tagLOGIN_S_TEMP_USER_CONF_REQUEST, clientFlag) == 660, "client flag");
static_assert(offsetof(tagLOGIN_S_TEMP_USER_CONF_REQUEST, signalProxy) == 672, "signal proxy");
static_assert(offsetof(tagLOGIN_S_TEMP_USER_CONF_REQUEST, appId) == 928, "application part");
static_assert(offsetof(tagLOGIN_S_TEMP_USER_CONF_REQUEST, expireTime) == 1376, "expireTime");
static_assert(offsetof(tagLOGIN_S_TEMP_USER_CONF_REQUEST, signature) == 1512, "signature");
static_assert(sizeof(tagLOGIN_S_TEMP_USER_RANDOM_REQUEST) == 540, "temporary user by random");
static_assert(offsetof(tagLOGIN_S_TEMP_USER_RANDOM_REQUEST, clientFlag) == 400, "client flag");
static_assert(offsetof(tagLOGIN_S_TEMP_USER_RANDOM_REQUEST, isRegiste) == 404, "isRegiste");

extern "C" {
int qor_login_get_tempuserinfo_from_confinfo(const tagLOGIN_S_TEMP_USER_CONF_REQUEST* request);
int qor_login_quick_get_tempuserinfo_from_confinfo(const tagLOGIN_S_TEMP_USER_CONF_REQUEST* request);
int qor_login_get_tempuserinfo_from_random(const tagLOGIN_S_TEMP_USER_RANDOM_REQUEST* request);
}  // extern "C"

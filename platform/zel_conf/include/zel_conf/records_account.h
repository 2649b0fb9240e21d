// The own account, the gateway's state and reconnection status as the
// conference module takes them.
#pragma once

#include <cstddef>
#include <cstdint>

// The gateway login's state (0 idle, 1 logging in, 2 logged in, 3 logging out).
enum Zel_LOGINLOGIC_E_KRO_STATUS : int32_t {
  Zel_LOGINLOGIC_E_KRO_STATUS_IDLE = 0,
  Zel_LOGINLOGIC_E_KRO_STATUS_LOGINING = 1,
  Zel_LOGINLOGIC_E_KRO_STATUS_LOGINED = 2,
  Zel_LOGINLOGIC_E_KRO_STATUS_LOGOUTING = 3,
};

// The gateway's reconnection status; 2 after a reconnection succeeded.
enum tagZelReconnectStatusType : int32_t {
  ZEL_RECONNECT_STATUS_NONE = 0,
  ZEL_RECONNECT_STATUS_RECONNECTING = 1,
  ZEL_RECONNECT_STATUS_SUCCESS = 2,
};

// The own account: the SIP account name (before its "@") and the third-party
// account; all zero after a logout.
typedef struct tagZelAccountInfo {
  char account[256];
  char thirdAccount[129];
} tagZelAccountInfo;

static_assert(sizeof(tagZelAccountInfo) == 385, "tagZelAccountInfo");
static_assert(offsetof(tagZelAccountInfo, thirdAccount) == 256, "tagZelAccountInfo.thirdAccount");

// The key-log upload request is the login module's record (3336 bytes); the
// conference module only passes its address on.
struct tagZelUploadKeyLogInfo;
constexpr std::size_t kZelUploadKeyLogInfoSize = 3336;

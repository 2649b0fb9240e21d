// The presence IM library "qor_im_json.dll": its records and the types of its
// fourteen entry points, which the presence client resolves by name
// (win32compat/dynlib.h) rather than linking them.
//
// Records are little-endian byte layouts; the caller zero-fills them. The
// offsets are those of the 32-bit target; the ack holds a pointer, so its later
// offsets are checked in the -m32 build only.
#pragma once

#include <cstddef>
#include <cstdint>

#define QOR_IM_JSON_LIBRARY_NAME "qor_im_json.dll"

#pragma pack(push, 4)

typedef struct VantrelTlsParam {
  uint32_t fixedFour;   // always 4
  uint32_t verifyMode;  // 2 verify the server, 1 do not
  char caPath[2048];    // NUL-terminated, at most 511 characters
} VantrelTlsParam;

typedef struct VantrelProxyParam {
  char address[1024];
  uint16_t port;
  uint8_t hasAccount;  // 1 when `account` is not empty
  uint8_t reserved;
  char account[32];
  char password[32];  // in clear: the record is wiped after the call
} VantrelProxyParam;

typedef struct VantrelLoginParam {
  char account[129];
  char reserved0[512];
  char clientVersion[100];
  char reserved1[3];
  uint32_t fixedFour;  // always 4
  char language[32];
  char clientName[32];
  char reserved2[1024];
  char token[1024];
  uint32_t isMobile;
  char emptyText[1024];
  uint32_t fixedZero;
  char reserved3[1024];
  uint32_t fixedOne;  // always 1
  int32_t isSupportSso;
  uint32_t reserved4;
  char tokenKind[512];  // "1" base64 SSO token, "2" plain token
} VantrelLoginParam;

typedef struct VantrelDevice {
  uint32_t value1;
  uint32_t value2;
  int32_t clientType;  // 0 PC, 1 mobile
  uint32_t reserved;   // 0
} VantrelDevice;

typedef struct VantrelLoginAck {
  uint32_t result;  // 1 success, 0 failure
  int32_t reason;   // -100 time-out, 1 try later
  char reserved0[2236];
  VantrelDevice* devices;  // owned by the library until ImFreeAck
  int32_t deviceCount;
  char reserved1[2052];
} VantrelLoginAck;

#pragma pack(pop)

static_assert(sizeof(VantrelTlsParam) == 2056, "VantrelTlsParam size");
static_assert(offsetof(VantrelTlsParam, verifyMode) == 4, "verify mode at 4");
static_assert(offsetof(VantrelTlsParam, caPath) == 8, "CA path at 8");
static_assert(sizeof(VantrelProxyParam) == 1092, "VantrelProxyParam size");
static_assert(offsetof(VantrelProxyParam, port) == 1024, "proxy port at 1024");
static_assert(offsetof(VantrelProxyParam, hasAccount) == 1026, "account flag at 1026");
static_assert(offsetof(VantrelProxyParam, account) == 1028, "proxy account at 1028");
static_assert(offsetof(VantrelProxyParam, password) == 1060, "proxy password at 1060");
static_assert(sizeof(VantrelLoginParam) == 5440, "VantrelLoginParam size");
static_assert(offsetof(VantrelLoginParam, clientVersion) == 641, "client version at 641");
static_assert(offsetof(VantrelLoginParam, fixedFour) == 744, "4 at 744");
static_assert(offsetof(VantrelLoginParam, language) == 748, "language at 748");
static_assert(offsetof(VantrelLoginParam, clientName) == 780, "client name at 780");
static_assert(offsetof(VantrelLoginParam, token) == 1836, "token at 1836");
static_assert(offsetof(VantrelLoginParam, isMobile) == 2860, "mobile flag at 2860");
static_assert(offsetof(VantrelLoginParam, emptyText) == 2864, "empty text at 2864");
static_assert(offsetof(VantrelLoginParam, fixedZero) == 3888, "0 at 3888");
static_assert(offsetof(VantrelLoginParam, fixedOne) == 4916, "1 at 4916");
static_assert(offsetof(VantrelLoginParam, isSupportSso) == 4920, "SSO flag at 4920");
static_assert(offsetof(VantrelLoginParam, tokenKind) == 4928, "token kind at 4928");
static_assert(sizeof(VantrelDevice) == 16, "VantrelDevice size");
static_assert(offsetof(VantrelLoginAck, reason) == 4, "reason at 4");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(VantrelLoginAck, devices) == 2244, "device pointer at 2244");
static_assert(offsetof(VantrelLoginAck, deviceCount) == 2248, "device count at 2248");
static_assert(sizeof(VantrelLoginAck) == 4304, "VantrelLoginAck size");
#endif

// ---- the callbacks the library calls, on a thread of its own ----------------------------
typedef int (*VantrelKickOutCallback)(void);
typedef int (*VantrelHeartBeatCallback)(void);
typedef int (*VantrelLogoutCallback)(void);
typedef int (*VantrelTlsConnectCallback)(uint32_t value);
typedef int (*VantrelMulitDeviceOptCallback)(const char* text, int32_t clientType, uint32_t value1, uint32_t value2,
                                             int32_t optType, const char* appId);
typedef int (*VantrelGeneralNotifyCallback)(const char* text, int32_t type, const char* text2);

// ---- the entry points, by the names the client resolves ----------------------------------
typedef int (*ImInitFn)(void);
typedef int (*ImSetLogParamsFn)(const char* logPath, int32_t level, int32_t value1, int32_t value2);
typedef int (*ImUnInitFn)(void);
// 0 when connected.
typedef int (*ImConnectToServerFn)(const char* address, int32_t port, int32_t mode, VantrelProxyParam* proxy,
                                   VantrelTlsParam* tls, int32_t reserved1, int32_t reserved2);
typedef int (*ImLoginFn)(VantrelLoginParam* param, VantrelLoginAck* ack);
typedef int (*ImFreeAckFn)(VantrelLoginAck* ack);
typedef int (*ImLogoutFn)(void);
typedef int (*ImKickOutFn)(void);
typedef int (*RegisterKickOutCallbackFn)(VantrelKickOutCallback callback);
typedef int (*RegisterHeartBeatCallbackFn)(VantrelHeartBeatCallback callback);
typedef int (*RegisterLogoutCallbackFn)(VantrelLogoutCallback callback);
typedef int (*RegisterTlsConnectCallbackFn)(VantrelTlsConnectCallback callback);
typedef int (*RegisterMulitDeviceOptCallbackFn)(VantrelMulitDeviceOptCallback callback);
typedef int (*RegisterGeneralNotifyCallbackFn)(VantrelGeneralNotifyCallback callback);

// The conference IM library as the login module sees it: one connection to the
// IM server, a login on it, and three callbacks the library calls on threads of
// its own (a heartbeat arrived, the heartbeat should stop, a TLS failure).
//
// Records passed in stay the caller's: the library reads them during the call
// and keeps no reference. Pointers and integers are 32-bit on the Windows
// target, where the sizes below are fixed; elsewhere only the order holds.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The proxy to connect through; every member zero when none is used.
typedef struct ConfImProxyParam {
  const char* server;
  uint16_t port;
  uint16_t reserved;  // always 0
  const char* account;
  const char* password;  // clear text, valid during the call only
} ConfImProxyParam;

// TLS settings of the connection. Only the first member is the module's: the
// pattern of the CA certificate files ("<folder>/*.pem"), or an empty text.
typedef struct ConfImTlsParam {
  const char* caFilePattern;
} ConfImTlsParam;

typedef struct ConfImLoginParam {
  const char* uuid;
  const char* accessToken;
  uint32_t reserved[4];  // always 0
} ConfImLoginParam;

#if defined(__cplusplus) && UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ConfImProxyParam) == 16, "ConfImProxyParam is 16 bytes");
static_assert(offsetof(ConfImProxyParam, port) == 4, "port at 4");
static_assert(offsetof(ConfImProxyParam, account) == 8, "account at 8");
static_assert(offsetof(ConfImProxyParam, password) == 12, "password at 12");
static_assert(offsetof(ConfImTlsParam, caFilePattern) == 0, "pattern first");
static_assert(sizeof(ConfImLoginParam) == 24, "ConfImLoginParam is 24 bytes");
static_assert(offsetof(ConfImLoginParam, accessToken) == 4, "accessToken at 4");
static_assert(offsetof(ConfImLoginParam, reserved) == 8, "reserved words at 8");
#endif

// Login failures that mean the credentials were refused: no other server will
// take them either.
#define CONF_IM_ERR_AUTH_FAILED 4354
#define CONF_IM_ERR_AUTH_EXPIRED 4357

typedef int (*ConfImHeartBeatCallback)(void);
typedef int (*ConfImStopHeartBeatCallback)(void);
// desc may be null.
typedef int (*ConfImTlsErrorCallback)(int errorNo, const char* desc);

int ConfImRegisterHeartBeatCallback(ConfImHeartBeatCallback callback);
int ConfImRegisterTlsErrorCallback(ConfImTlsErrorCallback callback);
int ConfImRegisterStopHeartBeatCallBack(ConfImStopHeartBeatCallback callback);

int ConfImInit(void);
int ConfImUnInit(void);
// level 0 to 3; the two integers are the library's own (file size and count).
int ConfImSetLogParams(const char* path, int level, int fileSizeKb, int fileCount);

// 0 once connected to addr:port.
int ConfImConnectToServer(const char* addr, int port, const ConfImProxyParam* proxy, const ConfImTlsParam* tls,
                          int isGrayUser);
// 0 once logged in on the connection; otherwise *errorCode says why.
int ConfImLogin(const ConfImLoginParam* param, int32_t* errorCode);
int ConfImLogout(void);
int ConfImStopHeartBeat(void);

#ifdef __cplusplus
}
#endif

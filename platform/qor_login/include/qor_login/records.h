// Records handed to the login engine. Every record is zero-filled by the caller
// before it is filled; texts are NUL-terminated in their fixed arrays; integers
// are 32-bit. The engine copies what it keeps during the call.
#pragma once

#include <cstddef>
#include <cstdint>

// Connection proxy for the engine's requests (also the inner HTTP proxy block).
typedef struct tagLOGIN_S_PROXY_PARAM {
  uint32_t port;
  char server[256];
  char account[129];
  char password[129];  // in clear: the engine must log in to the proxy
  char reserved[2];
} tagLOGIN_S_PROXY_PARAM;

// TLS settings of the engine's connections.
typedef struct tagLOGIN_S_TLS_PARAM {
  char caPath[512];
  char reserved[1280];
  // Filled by some callers with a TLS mode (below 3) and by others with a verify
  // flag (1 verify, 0 do not): the engine keeps the value as given.
  uint32_t tlsMode;
  uint32_t reserved2;
} tagLOGIN_S_TLS_PARAM;

// Client description the engine puts into its gateway HTTP requests.
typedef struct tagLOGIN_S_KRO_HTTP_HEADER {
  char version[128];
  char appId[128];
  char osName[192];
  char deviceModel[128];
  char userAgent[256];
} tagLOGIN_S_KRO_HTTP_HEADER;

// Server of the anonymous-join requests.
typedef struct tagLOGIN_S_ANONYMOUS_SERVER_PARAM {
  char address[256];
  uint32_t port;
} tagLOGIN_S_ANONYMOUS_SERVER_PARAM;

// The client-capability block is a plain array of this many unsigned 32-bit values.
#define QOR_LOGIN_CLIENT_CAPABILITY_COUNT 21

// Longest server address text the engine takes, terminator included.
#define QOR_LOGIN_SERVER_ADDRESS_SIZE 256

static_assert(sizeof(tagLOGIN_S_PROXY_PARAM) == 520, "proxy block");
static_assert(offsetof(tagLOGIN_S_PROXY_PARAM, server) == 4, "proxy server");
static_assert(offsetof(tagLOGIN_S_PROXY_PARAM, account) == 260, "proxy account");
static_assert(offsetof(tagLOGIN_S_PROXY_PARAM, password) == 389, "proxy password");
static_assert(offsetof(tagLOGIN_S_PROXY_PARAM, reserved) == 518, "proxy tail");

static_assert(sizeof(tagLOGIN_S_TLS_PARAM) == 1800, "TLS block");
static_assert(offsetof(tagLOGIN_S_TLS_PARAM, tlsMode) == 1792, "TLS mode");
static_assert(offsetof(tagLOGIN_S_TLS_PARAM, reserved2) == 1796, "TLS tail word");

static_assert(sizeof(tagLOGIN_S_KRO_HTTP_HEADER) == 832, "HTTP header block");
static_assert(offsetof(tagLOGIN_S_KRO_HTTP_HEADER, appId) == 128, "header appId");
static_assert(offsetof(tagLOGIN_S_KRO_HTTP_HEADER, osName) == 256, "header osName");
static_assert(offsetof(tagLOGIN_S_KRO_HTTP_HEADER, deviceModel) == 448, "header deviceModel");
static_assert(offsetof(tagLOGIN_S_KRO_HTTP_HEADER, userAgent) == 576, "header user agent");

static_assert(sizeof(tagLOGIN_S_ANONYMOUS_SERVER_PARAM) == 260, "anonymous server");
static_assert(offsetof(tagLOGIN_S_ANONYMOUS_SERVER_PARAM, port) == 256, "anonymous server port");

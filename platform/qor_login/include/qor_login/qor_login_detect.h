// The login engine's detection requests that the host asks for: a firewall
// detection over the servers the host names, and the check whether this build
// of the SDK is deprecated.
//
// As every engine request, each returns at once with 0 when the engine accepted
// it; the outcome arrives later as an event on the engine's own thread (the
// firewall-detection result, the deprecated-SDK-check result). A refused request
// gets no event. The engine reads the record during the call only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qor_login/qor_login.h"

#define QOR_LOGIN_DETECT_SERVER_MAX 4
#define QOR_LOGIN_DETECT_SERVER_ADDRESS_SIZE 256

// One server of a firewall-detection list.
typedef struct tagLOGIN_S_DETECT_SERVER_ADDR {
  uint32_t value;
  char address[QOR_LOGIN_DETECT_SERVER_ADDRESS_SIZE];
} tagLOGIN_S_DETECT_SERVER_ADDR;

// The firewall-detection request: a count and two lists of servers, the first
// `count` entries of each filled, every other byte zero.
typedef struct tagLOGIN_S_DETECT_SERVER {
  uint32_t count;
  tagLOGIN_S_DETECT_SERVER_ADDR firstList[QOR_LOGIN_DETECT_SERVER_MAX];
  tagLOGIN_S_DETECT_SERVER_ADDR secondList[QOR_LOGIN_DETECT_SERVER_MAX];
} tagLOGIN_S_DETECT_SERVER;

// The deprecated-SDK check: the build's publish time stamp, its version text and
// the client's software type.
typedef struct tagLOGIN_S_DEPRECATED_SDK_CHECK {
  uint64_t timestamp;
  char version[64];
  char softwareType[32];
} tagLOGIN_S_DEPRECATED_SDK_CHECK;

static_assert(sizeof(tagLOGIN_S_DETECT_SERVER_ADDR) == 260, "detection server entry");
static_assert(sizeof(tagLOGIN_S_DETECT_SERVER) == 2084, "firewall-detection request");
static_assert(offsetof(tagLOGIN_S_DETECT_SERVER, firstList) == 4, "first list");
static_assert(offsetof(tagLOGIN_S_DETECT_SERVER, secondList) == 1044, "second list");
static_assert(sizeof(tagLOGIN_S_DEPRECATED_SDK_CHECK) == 104, "deprecated-SDK check");
static_assert(offsetof(tagLOGIN_S_DEPRECATED_SDK_CHECK, version) == 8, "check version");
static_assert(offsetof(tagLOGIN_S_DEPRECATED_SDK_CHECK, softwareType) == 72, "check software type");

extern "C" {

// Answered by the firewall-detection result event; `value` is passed through.
int qor_login_firewall_detect(uint32_t value, const tagLOGIN_S_DETECT_SERVER* request);
// Answered by the deprecated-SDK-check result event.
int qor_login_deprecated_sdk_check(const tagLOGIN_S_DEPRECATED_SDK_CHECK* request);

}  // extern "C"

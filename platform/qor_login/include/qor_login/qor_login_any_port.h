// The login engine's any-port reachability probe: the module asks whether given
// addresses answer on given ports (UDP or TCP), site by site. The firewall
// detection and the SBC probe both use it and tell their answers apart by the
// serial number they send.
//
// The call returns at once with 0 when the engine accepted it; the answer comes
// later as event 0x8f000036 with the serial number as its first parameter and a
// result record, on the engine's own thread. A refused request gets no event.
// The engine reads the request during the call only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qor_login/qor_login.h"

#define QOR_LOGIN_ANY_PORT_SITE_MAX 10
#define QOR_LOGIN_ANY_PORT_ACCESS_MAX 4
#define QOR_LOGIN_ANY_PORT_ADDRESS_SIZE 256
// An answer's site entry has room for this many access results.
#define QOR_LOGIN_ANY_PORT_RESULT_ACCESS_MAX 6

#define QOR_LOGIN_ANY_PORT_PROTOCOL_TCP 1
#define QOR_LOGIN_ANY_PORT_PROTOCOL_UDP 2
// An access result of 1 means reachable; any other value unreachable.
#define QOR_LOGIN_ANY_PORT_REACHABLE 1

// One address and port to probe.
typedef struct tagLOGIN_S_ANY_PORT_ACCESS {
  uint16_t port;
  uint8_t protocol;  // QOR_LOGIN_ANY_PORT_PROTOCOL_*
  char address[QOR_LOGIN_ANY_PORT_ADDRESS_SIZE];
  uint8_t reserved;  // zero
} tagLOGIN_S_ANY_PORT_ACCESS;

typedef struct tagLOGIN_S_ANY_PORT_SITE {
  uint32_t accessCount;  // 0 to QOR_LOGIN_ANY_PORT_ACCESS_MAX
  tagLOGIN_S_ANY_PORT_ACCESS accesses[QOR_LOGIN_ANY_PORT_ACCESS_MAX];
} tagLOGIN_S_ANY_PORT_SITE;

// The request: the first `siteCount` site entries filled, every other byte zero.
typedef struct tagLOGIN_S_FIREWALL_DETECT_ANY_PORT {
  uint32_t siteCount;  // 0 to QOR_LOGIN_ANY_PORT_SITE_MAX
  tagLOGIN_S_ANY_PORT_SITE sites[QOR_LOGIN_ANY_PORT_SITE_MAX];
} tagLOGIN_S_FIREWALL_DETECT_ANY_PORT;

// One site of the answer, in request order: a result per access in request order.
typedef struct tagLOGIN_S_ANY_PORT_SITE_RESULT {
  int32_t accessCount;
  int32_t results[QOR_LOGIN_ANY_PORT_RESULT_ACCESS_MAX];
} tagLOGIN_S_ANY_PORT_SITE_RESULT;

// The answer that comes with event 0x8f000036. The module reads only the site
// count and the site entries; the other fields are the engine's.
typedef struct tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT {
  uint32_t sno;
  int32_t result;
  int32_t siteCount;
  uint32_t reserved[2];
  tagLOGIN_S_ANY_PORT_SITE_RESULT sites[QOR_LOGIN_ANY_PORT_SITE_MAX];
} tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT;

static_assert(sizeof(tagLOGIN_S_ANY_PORT_ACCESS) == 260, "any-port access entry");
static_assert(offsetof(tagLOGIN_S_ANY_PORT_ACCESS, protocol) == 2, "access protocol");
static_assert(offsetof(tagLOGIN_S_ANY_PORT_ACCESS, address) == 3, "access address");
static_assert(sizeof(tagLOGIN_S_ANY_PORT_SITE) == 1044, "any-port site entry");
static_assert(offsetof(tagLOGIN_S_ANY_PORT_SITE, accesses) == 4, "site accesses");
static_assert(sizeof(tagLOGIN_S_FIREWALL_DETECT_ANY_PORT) == 10444, "any-port request");
static_assert(offsetof(tagLOGIN_S_FIREWALL_DETECT_ANY_PORT, sites) == 4, "request sites");
static_assert(sizeof(tagLOGIN_S_ANY_PORT_SITE_RESULT) == 28, "any-port site result");
static_assert(sizeof(tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT) == 300, "any-port result");
static_assert(offsetof(tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT, siteCount) == 8, "result site count");
static_assert(offsetof(tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT, sites) == 20, "result sites");

extern "C" {

// Answered by event 0x8f000036 carrying `sno`.
int qor_login_firewall_detect_any_port(uint32_t sno, const tagLOGIN_S_FIREWALL_DETECT_ANY_PORT* request);

}  // extern "C"

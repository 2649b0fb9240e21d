// The network tools' single-target probes of the network dial test: a
// connectivity probe (ICMP, TCP or UDP) and a server-state probe (one HTTPS
// request). Each request is read during the call only; its outcome comes back
// later through the request's callback, on the tools' own thread, never inside
// the call. The 40- and 68-byte target sizes are the Windows target's: here the
// texts are std::string members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#define QOR_PORT_DETECT_PROTOCOL_TCP 1
#define QOR_PORT_DETECT_PROTOCOL_UDP 2
#define QOR_PORT_DETECT_PROTOCOL_ICMP 11

// ---- connectivity ------------------------------------------------------------------

struct tagANY_PORT_DETECT_TARGET {
  uint16_t port = 0;
  uint8_t protocol = 0;   // QOR_PORT_DETECT_PROTOCOL_*
  uint8_t isPrivate = 0;  // the address lies in a private range
  uint8_t mode = 0;       // the caller sends 2
  uint8_t reachable = 0;  // 0 when sent; set by the tools, 1 when the target answered
  uint32_t delay = 0;     // 0 when sent; the measured delay, set by the tools
  std::string domain;
  uint32_t reserved = 0;
};

// Called with the request, filled (a tagANY_PORT_DETECT_REQUEST*).
using QorAnyPortDetectCallback = void (*)(void* record);

struct tagANY_PORT_DETECT_REQUEST {
  uint32_t probeId = 0;
  uint32_t targetCount = 0;
  QorAnyPortDetectCallback callback = nullptr;
  std::vector<tagANY_PORT_DETECT_TARGET> targets;
};

// 0 when started; the callback then runs once.
int qor_any_port_detect_new(tagANY_PORT_DETECT_REQUEST* request);

// ---- server state -----------------------------------------------------------------

#define QOR_SERVER_STATE_TLS_SIZE 1804
#define QOR_SERVER_STATE_REPLY_ID_SIZE 292

struct tagSERVER_STATE_TARGET {
  std::string domain;
  uint32_t port = 0;  // the caller sends 443
  uint32_t isPrivate = 0;
  uint32_t kind = 0;  // the caller sends 1
  std::string uri;    // the request's address, taken as it is
  uint32_t reserved = 0;
  uint32_t timeoutSec = 0;  // the caller sends 20
};

// Called with a tagSERVER_STATE_REPLY*.
using QorServerStateCallback = void (*)(void* reply);

struct tagSERVER_STATE_REQUEST {
  int32_t retries = 0;  // the caller sends 3
  int32_t interval = 0; // the caller sends 3
  int32_t flags = 0;    // the caller sends 0
  std::vector<tagSERVER_STATE_TARGET> targets;
  QorServerStateCallback callback = nullptr;
  std::string probeId;  // handed back at the start of the reply
  // The TLS settings of the HTTPS request: an HttpTlsParam of the HTTP library.
  uint8_t tls[QOR_SERVER_STATE_TLS_SIZE] = {};
  uint32_t reserved = 0;
};

// The reply: the probe id text, NUL-terminated, and the server's state.
struct tagSERVER_STATE_REPLY {
  char probeId[QOR_SERVER_STATE_REPLY_ID_SIZE];
  uint32_t state;  // non-zero when the server answered
  uint32_t reserved;
};

static_assert(offsetof(tagSERVER_STATE_REPLY, state) == 292, "server state");

// 0 when started; the callback then runs once.
int qor_server_state_detect(tagSERVER_STATE_REQUEST* request);

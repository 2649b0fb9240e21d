// The utility module's ping of a few addresses, whose delay and loss complete
// the telemetry of a failed login. The measurement is delivered later, on a
// thread of the utility module, never on the caller's stack.
//
// This layer is a stand-in: an ICMP ping needs privileges that a host test
// does not have, so the result of every request is the one that the test
// controls (zel_utils/testing.h) script.
#pragma once

#include <cstddef>
#include <cstdint>

namespace commonutil {

// The most addresses one request pings.
constexpr int kZelPingMaxAddresses = 3;
// The delay of an address that never answered.
constexpr uint32_t kZelPingNoDelay = 0xFFFFFFFFu;

// One address to ping. The caller zero-fills the record.
struct tagZelPingParam {
  int32_t id;          // handed back in the result
  char address[256];   // NUL-terminated host name or IP literal
  uint32_t packetCount;
  uint32_t timeoutMs;
  uint32_t packetSize;
  uint32_t flags;
};

// The measurement of one address.
struct tagZelPingResult {
  int32_t id;
  char address[256];
  uint32_t sentCount;
  uint32_t lostCount;
  uint32_t minDelayMs;
  uint32_t maxDelayMs;
  uint32_t delayMs;  // average; kZelPingNoDelay when no packet came back
};

static_assert(sizeof(tagZelPingParam) == 276, "ping request layout");
static_assert(offsetof(tagZelPingParam, address) == 4, "ping request layout");
static_assert(offsetof(tagZelPingParam, packetCount) == 260, "ping request layout");
static_assert(offsetof(tagZelPingParam, flags) == 272, "ping request layout");
static_assert(sizeof(tagZelPingResult) == 280, "ping result layout");
static_assert(offsetof(tagZelPingResult, sentCount) == 260, "ping result layout");
static_assert(offsetof(tagZelPingResult, lostCount) == 264, "ping result layout");
static_assert(offsetof(tagZelPingResult, delayMs) == 276, "ping result layout");

// Receives the measurements of one request. The records are valid only during
// the call.
class ZelPingCallBack {
 public:
  virtual ~ZelPingCallBack() = default;
  virtual void OnPingResult(uint32_t callId, const tagZelPingResult* results, int count) = 0;
};

}  // namespace commonutil

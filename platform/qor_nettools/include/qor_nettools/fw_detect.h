// The network tools' diagnosis probes: an ordered list of address, port and
// protocol probes, each filled with whether the address answered. The list goes
// in by reference and is read during the call only; the filled copy comes back
// later through the callback, on the tools' own thread, never inside the call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define QOR_FW_DETECT_PROTOCOL_TCP 1
#define QOR_FW_DETECT_PROTOCOL_UDP 2

// One probe. The 8-bit, 16-bit and 32-bit members are the platform's; the
// address is a text of its own.
struct FwDetectItem {
  uint8_t result = 0;    // 0 when sent; non-zero when the address answered
  uint8_t protocol = 0;  // QOR_FW_DETECT_PROTOCOL_*
  uint16_t port = 0;
  int32_t ipType = 0;   // the probe's index in the caller's list
  int32_t isProxy = 0;  // 0 when sent; the tools report whether a proxy was in use
  std::string address;
};

// `id` is the caller's identifier; the two values after it are the tools' own.
using QorFwDetectCallback = void (*)(uint32_t id, uint32_t value1, uint32_t value2, std::vector<FwDetectItem>& filled);

// 0 when the probes were started; the callback then runs once.
int qor_fw_detect_start(uint32_t id, std::vector<FwDetectItem>& probes, QorFwDetectCallback callback);

// Test controls of the utility module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zel_utils/ping.h"

namespace commonutil::testing {

// Names the configuration database file, closing the open one.
void SetConfigDbPath(const std::string& path);
// Closes the database file as a process end would; the next operation reopens it.
void CloseConfigDb();

// Names the common configuration file.
void SetCommonConfigPath(const std::string& path);

// The file whose text the device GUID is derived from ("" restores the system's).
void SetMachineIdPath(const std::string& path);
// A fixed GUID text in place of the derived one ("" restores derivation).
void SetDeviceGuid(const std::string& guid);

// ---- ping (zel_utils/ping.h) ----
// The measurement that every pinged address of the following requests gets.
// The default: every packet lost, no delay.
struct PingScript {
  bool deliver = true;     // false: the callback is never called
  bool noRecords = false;  // true: the callback gets a null array and count 0
  uint32_t sentCount = 5;
  uint32_t lostCount = 5;
  uint32_t delayMs = kZelPingNoDelay;
};
void SetPingScript(const PingScript& script);

// One accepted request as the caller handed it.
struct PingRequest {
  uint32_t callId = 0;
  std::vector<tagZelPingParam> params;
};
std::vector<PingRequest> PingRequests();

// Waits until every accepted request has been delivered (its callback has
// returned) or dropped; false when that takes longer than `timeoutMs`.
bool WaitPingIdle(uint32_t timeoutMs = 5000);

// The script and the journal back to their start (waits for deliveries first).
void ResetPing();

// All of the above back to their state at start (the database file is closed,
// not deleted).
void Reset();

}  // namespace commonutil::testing

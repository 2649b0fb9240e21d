// Test controls of the utility module.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "zel_utils/ping.h"

namespace commonutil::testing {

// Names the configuration database file, closing the open one.
void SetConfigDbPath(const std::string& path);
// Closes the database file as a process end would; the next operation reopens it.
void CloseConfigDb();
// While true, every write to the database fails as a full disk or a locked file
// would (SingleAddConfigCache gives CONFIG_CACHE_DB_ERROR, addConfigInfo and
// addSecretConfigInfo false) and nothing is stored; reads go on.
void RefuseConfigWrites(bool refused);
// While not 0, QueryConfigCacheByKey answers `code` (a CONFIG_CACHE_* code) without
// reading, as a damaged or locked database would; 0 ends it.
void ForceConfigCacheQueryResult(int code);
// The installation key file of the secret entries for the database named now
// ("" when none is).
std::string SecretKeyFilePath();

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

// ---- log clean-up (zel_utils/log_business.h) ----
// While held, a started clean-up waits before it reads the folder (so a second
// DoAsyncDelete meets a running one).
void HoldLogCleanUp(bool held);
// Waits until no clean-up runs; false after `timeoutMs`.
bool WaitLogCleanUpIdle(uint32_t timeoutMs = 5000);

// ---- audit callbacks (zel_utils/common_util.h) ----
// One call of an audit callback with a copy of what it was handed.
struct AuditCall {
  std::string function;  // "OnUploadAuditFileCallback", "OnReportAuditTaskCallback", "OnQueryAuditTaskCallback"
  std::thread::id thread;
  uint32_t code = 0;     // the upload's result code, or the engine's result of the other two
  int32_t status = 0;    // OnUploadAuditFileCallback only
  uint32_t userData = 0;
  bool hadRecord = false;
  // The record as it was during the call: the audit file, the job result or the
  // list record (whose entry pointer is stale afterwards).
  std::vector<unsigned char> record;
  // The list's entries, copied from behind its pointer (none for a count <= 0).
  std::vector<unsigned char> entries;

  // The record read back as T; nothing when it does not hold exactly one T.
  template <class T>
  std::optional<T> RecordAs() const {
    static_assert(std::is_trivially_copyable_v<T>, "records are plain byte layouts");
    if (record.size() != sizeof(T)) {
      return std::nullopt;
    }
    T value;
    std::memcpy(&value, record.data(), sizeof(T));
    return value;
  }
  // Entry `index` of a list read back as T.
  template <class T>
  std::optional<T> EntryAs(std::size_t index) const {
    static_assert(std::is_trivially_copyable_v<T>, "records are plain byte layouts");
    if ((index + 1) * sizeof(T) > entries.size()) {
      return std::nullopt;
    }
    T value;
    std::memcpy(&value, entries.data() + index * sizeof(T), sizeof(T));
    return value;
  }
};
// Every call so far, oldest first.
std::vector<AuditCall> AuditCalls();
void ClearAuditCalls();

// All of the above back to their state at start (the database file is closed,
// not deleted).
void Reset();

}  // namespace commonutil::testing

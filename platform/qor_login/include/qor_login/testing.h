// Test controls of the login engine stand-in.
//
// The stand-in journals every call with a byte copy of its record and the
// settings in force, returns forced codes, and delivers events on its own thread:
// injected by a test, or by an auto-responder that answers a request. It never
// calls back inside a request call, never holds its lock while calling back, and
// accepts requests and injections made from inside its callback.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform_common/call_journal.h"
#include "platform_common/wiped_bytes.h"
#include "qor_login/qor_login.h"

namespace qor_login_testing {

struct ServerInfo {
  std::string address;
  int port = 0;
};

struct LogSettings {
  int level = 0;
  int fileSizeKb = 0;
  int fileCount = 0;
  std::string path;
};

// What the accepted setting calls left in force; unset until first set.
struct EngineSettings {
  std::optional<tagLOGIN_S_PROXY_PARAM> proxy;
  std::optional<tagLOGIN_S_PROXY_PARAM> innerHttpProxy;
  std::optional<tagLOGIN_S_TLS_PARAM> tls;
  std::optional<tagLOGIN_S_KRO_HTTP_HEADER> kroHttpHeader;
  std::optional<std::array<uint32_t, QOR_LOGIN_CLIENT_CAPABILITY_COUNT>> clientCapability;
  std::optional<std::string> guaranteedIpAddresses;
  std::optional<std::string> globalGuaranteedIpAddresses;
  std::optional<ServerInfo> serverInfo;
  std::optional<ServerInfo> sinkServerInfo;
  std::optional<tagLOGIN_S_ANONYMOUS_SERVER_PARAM> anonymousServer;
  std::optional<LogSettings> log;
  std::optional<int> globalFaultCheckCode;

  EngineSettings() = default;
  EngineSettings(const EngineSettings&) = default;
  EngineSettings& operator=(const EngineSettings&) = default;
  // Proxy passwords are wiped wherever a copy of the settings dies.
  ~EngineSettings();
};

// One journaled call: function name, calling thread, sequence, time, result, the
// record's bytes (RecordAs<tagLOGIN_S_PROXY_PARAM>(), RecordText()), scalar
// arguments as fields ("port", "code", ...) and, as context, the settings in
// force once the call was handled.
using EngineCall = platform_common::JournalEntry<EngineSettings>;

// Runs on the engine thread after an accepted request, with its journal entry;
// it answers by injecting or delivering events (or not at all, or twice).
using Responder = std::function<void(const EngineCall& request)>;

// Forgets everything: journal, forced codes, responders, settings, counts and
// the callback. Queued events are dropped and a running callback is waited for.
void Reset();

// ---- the journal ------------------------------------------------------------------
std::vector<EngineCall> Calls();
std::vector<EngineCall> Calls(const std::string& function);
std::optional<EngineCall> LastCall(const std::string& function);
std::size_t CallCount(const std::string& function);
// Waits until `function` has been called `count` times in all.
bool WaitForCall(const std::string& function, std::size_t count = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));
EngineSettings CurrentSettings();

// ---- forced codes -------------------------------------------------------------------
// The next `times` calls of `function` (by its C name) return `code`; -1: every
// call. A refused call changes no setting and gets no auto-response.
void ForceResult(const std::string& function, int code, int times = -1);
void ClearForcedResults();

// ---- events ---------------------------------------------------------------------------
// Queues the event (with a copy of `size` bytes of `data`) and returns at once;
// it reaches the callback on the engine thread, after everything queued before.
void InjectEvent(unsigned int eventId, unsigned int param1, unsigned int param2, const void* data = nullptr,
                 std::size_t size = 0);
void InjectEvent(unsigned int eventId, unsigned int param1, unsigned int param2,
                 const platform_common::Bytes& data);
// As InjectEvent, and returns after the callback returned: true when it was
// called. On the engine thread itself the event is delivered at once.
bool DeliverEvent(unsigned int eventId, unsigned int param1, unsigned int param2, const void* data = nullptr,
                  std::size_t size = 0);
bool DeliverEvent(unsigned int eventId, unsigned int param1, unsigned int param2,
                  const platform_common::Bytes& data);

template <class Record, std::enable_if_t<std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record> &&
                                             !std::is_null_pointer_v<Record>,
                                         int> = 0>
void InjectEvent(unsigned int eventId, unsigned int param1, unsigned int param2, const Record& record) {
  InjectEvent(eventId, param1, param2, &record, sizeof(Record));
}

template <class Record, std::enable_if_t<std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record> &&
                                             !std::is_null_pointer_v<Record>,
                                         int> = 0>
bool DeliverEvent(unsigned int eventId, unsigned int param1, unsigned int param2, const Record& record) {
  return DeliverEvent(eventId, param1, param2, &record, sizeof(Record));
}

// ---- records handed over with an event ----------------------------------------------------
// Once the callback has returned, the engine checks every record that hands the module a
// buffer the module must free, nulling the record's pointer as it does (the server-data
// JSON): a pointer still set is reported here and logged, and the buffer is left alone.
// Then the engine wipes and frees its copy of the record, so a module that kept the
// record's address reads freed memory.
struct KeptHandOver {
  unsigned int eventId = 0;
  std::size_t offset = 0;  // of the pointer within the record
};
// Every report since the last Reset, in delivery order.
std::vector<KeptHandOver> KeptHandOvers();

// Waits until no event or response is queued or running, including those that
// callbacks queued meanwhile. False on time-out or when called on the engine thread.
bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));

// ---- auto-responders -------------------------------------------------------------------
// Answers every accepted call of `function`; an empty responder removes it.
void SetAutoResponder(const std::string& function, Responder responder);
void ClearAutoResponders();

// ---- lifecycle -------------------------------------------------------------------------
// Accepted calls of qor_login_init and qor_login_uninit (the journal has them all).
int InitCount();
int UninitCount();
// The callback last registered (kept after qor_login_uninit, cleared by Reset).
QorLoginEventCb RegisteredCallback();
// False from qor_login_uninit until the engine is initialised or a callback is
// registered again: events reaching the engine meanwhile are dropped.
bool Delivering();

std::thread::id EngineThreadId();
bool OnEngineThread();

}  // namespace qor_login_testing

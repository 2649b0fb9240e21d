// Test controls of the in-process presence IM library: installing it in the
// loader, scripting connects and login acks per address, firing its callbacks
// from its own thread and reading the journal of every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform_common/call_journal.h"
#include "qor_im_json/qor_im_json.h"

namespace qor_im_json_testing {

// The records of one call, copied while it ran: ImConnectToServer keeps the
// proxy record in `record` and the TLS record here; ImLogin keeps its login
// record in `record` and nothing here.
struct ImCallContext {
  platform_common::Bytes tls;
};

// Fields: ImConnectToServer "address", "port", "mode", "reserved1",
// "reserved2"; ImSetLogParams "path", "level", "value1", "value2"; the
// registrations "callback" ("set" or "null"); ImFreeAck "devices" (the array
// handed back, as a number).
using ImCall = platform_common::JournalEntry<ImCallContext>;

// Serves the library under QOR_IM_JSON_LIBRARY_NAME in win32compat's loader,
// with all fourteen entry points, or without the one named.
void Install();
void InstallWithout(const std::string& entryPoint);
// Takes it out of the loader; handles given out keep working.
void Uninstall();

// One scripted attempt at an address: the connect's result (0 connects) and,
// once connected, the ack that ImLogin fills.
struct AckScript {
  uint32_t result = 1;
  int32_t reason = 0;
  // Copied into an array the library allocates; ImFreeAck releases it.
  std::vector<VantrelDevice> devices;
};
// Until scripted again, connecting to `address` returns `connectResult` and a
// login after that connect fills `ack`. An address never scripted refuses the
// connect (result 1).
void ScriptAddress(const std::string& address, int connectResult, AckScript ack = AckScript());
// As ScriptAddress, with one ack per login in turn; the last stays for the later ones.
void ScriptAddressAcks(const std::string& address, int connectResult, std::vector<AckScript> acks);

// While held, every ImConnectToServer waits inside the call until released
// (Reset releases it too).
void HoldConnects(bool hold);
// True once a connect waits in the hold (false after 10 s).
bool WaitForHeldConnect();

// Journal, scripts and the live arrays' count back to the start; the installation
// in the loader is taken out; registered callbacks stay (the client registers
// them once per process).
void Reset();

std::vector<ImCall> Calls();
std::vector<ImCall> Calls(const std::string& function);
std::optional<ImCall> LastCall(const std::string& function);
std::size_t CallCount(const std::string& function);
bool WaitForCallCount(const std::string& function, std::size_t count);
void ClearJournal();
// The TLS record of an ImConnectToServer call, the proxy and login records of
// ImConnectToServer and ImLogin.
std::optional<VantrelTlsParam> TlsOf(const ImCall& call);
std::optional<VantrelProxyParam> ProxyOf(const ImCall& call);
std::optional<VantrelLoginParam> LoginOf(const ImCall& call);

// Device arrays handed out in acks and not yet given back through ImFreeAck.
int LiveDeviceArrays();

// Each call runs the registered callback on the library's own thread and
// returns once it returned; false when nothing is registered.
bool FireHeartBeat();
bool FireKickOut();
bool FireLogout();
bool FireTlsConnect(uint32_t value);
// Null texts are passed as null.
bool FireMultiDevice(const char* text, int32_t clientType, uint32_t value1, uint32_t value2, int32_t optType,
                     const char* appId);
bool FireGeneralNotify(const char* text, int32_t type, const char* text2);

}  // namespace qor_im_json_testing

// The in-process presence IM library: the fourteen entry points with C linkage,
// answering from per-address scripts, journalling every call with copies of
// its records, and calling back on a thread of its own.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform_common/callback_thread.h"
#include "qor_im_json/qor_im_json.h"
#include "qor_im_json/testing.h"
#include "win32compat/dynlib.h"
#include "win32compat/testing.h"

namespace {

using qor_im_json_testing::AckScript;
using qor_im_json_testing::ImCall;

// Answers the C entry points from one process-wide state that tests fill in beforehand. A
// successful connect remembers its address, and the following login takes its ack from that
// address's script, so scripting comes first, then connect, then login. A login may hand out a
// heap array of devices, which comes back through ImFreeAck and is counted until then. Callbacks
// are kept in the same state, copied out under the mutex and run without it.
struct AddressScript {
  int connectResult = 1;
  // Each login takes the first; the last one stays for every later login.
  std::deque<AckScript> acks;
};

// One slot per registration function, null while nothing is registered. The struct is plain
// pointers, so firing works on a cheap copy.
struct Callbacks {
  VantrelKickOutCallback kickOut = nullptr;
  VantrelHeartBeatCallback heartBeat = nullptr;
  VantrelLogoutCallback logout = nullptr;
  VantrelTlsConnectCallback tlsConnect = nullptr;
  VantrelMulitDeviceOptCallback multiDevice = nullptr;
  VantrelGeneralNotifyCallback generalNotify = nullptr;
};

// The mutex guards the scripts, the connected address, the callbacks and the counters. The entry
// points append to the journal after letting go of it.
struct LibraryState {
  std::mutex mutex;
  platform_common::CallJournal<qor_im_json_testing::ImCallContext> journal;
  std::map<std::string, AddressScript> scripts;
  // One address for the whole process: the latest connect decides which script every later login
  // uses.
  std::string connectedAddress;
  Callbacks callbacks;
  int liveDeviceArrays = 0;
  bool holdConnects = false;
  // Connects now inside the gate. Each one adds and removes itself, so nothing else may reset this
  // number.
  int heldConnects = 0;
  // Serves both directions: connects announce their arrival on it and the release of the hold is
  // announced on it, hence notify_all throughout.
  std::condition_variable connectGate;
  // Callbacks run here, never on the caller's stack.
  platform_common::CallbackThread thread{"im_json_cb"};
};

// Never destroyed: the client's message thread may still call in at exit.
LibraryState& library() {
  // A function-local static is built once even when several threads make the first call together.
  static LibraryState* const instance = new LibraryState();
  return *instance;
}

// Takes the id of the running thread, so it has to be called on the entry point's own thread, not
// from a posted task.
ImCall makeCall(const char* function, int result) {
  ImCall call;
  call.function = function;
  call.thread = std::this_thread::get_id();
  call.result = result;
  return call;
}

int journalPlain(const char* function, int result = 0) {
  library().journal.Append(makeCall(function, result));
  return result;
}

template <class Callback>
int registerCallback(const char* function, Callback Callbacks::*slot, Callback callback) {
  // The member pointer picks the slot, so one body serves all six registrations. A new callback
  // replaces the old one, and null empties the slot.
  LibraryState& lib = library();
  {
    std::lock_guard<std::mutex> lock(lib.mutex);
    lib.callbacks.*slot = callback;
  }
  ImCall call = makeCall(function, 0);
  call.fields["callback"] = callback != nullptr ? "set" : "null";
  lib.journal.Append(std::move(call));
  return 0;
}

// Returns a copy so that the lock is gone before a callback runs; a callback that registers again
// would otherwise block on the mutex its own thread holds.
Callbacks registeredCallbacks() {
  LibraryState& lib = library();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return lib.callbacks;
}

// Runs `fire` with the callbacks on the library's thread; false when the one
// it needs is not registered.
template <class Fire>
bool fireOnLibraryThread(Fire fire) {
  bool fired = false;
  // The task writes to a local by reference, which holds only because this call waits for it. The
  // slots are read when the task runs, not when it is posted.
  library().thread.PostAndWait([&] { fired = fire(registeredCallbacks()); });
  return fired;
}

}  // namespace

extern "C" {

int ImInit(void) { return journalPlain("ImInit"); }

int ImSetLogParams(const char* logPath, int32_t level, int32_t value1, int32_t value2) {
  ImCall call = makeCall("ImSetLogParams", 0);
  // A std::string must not be built from a null pointer, so a null path is journalled as empty
  // text.
  call.fields["path"] = logPath != nullptr ? logPath : "";
  call.fields["level"] = std::to_string(level);
  call.fields["value1"] = std::to_string(value1);
  call.fields["value2"] = std::to_string(value2);
  library().journal.Append(std::move(call));
  return 0;
}

int ImUnInit(void) { return journalPlain("ImUnInit"); }

// Waits at the gate, looks up the script, then journals copies of both records. The call therefore
// appears in the journal only once it is past the gate.
int ImConnectToServer(const char* address, int32_t port, int32_t mode, VantrelProxyParam* proxy,
                      VantrelTlsParam* tls, int32_t reserved1, int32_t reserved2) {
  LibraryState& lib = library();
  const std::string text = address != nullptr ? address : "";
  int result = 1;
  {
    std::unique_lock<std::mutex> lock(lib.mutex);
    // Without a hold, the count rises and falls under one unbroken lock, so WaitForHeldConnect
    // never sees a connect that merely passes through.
    ++lib.heldConnects;
    lib.connectGate.notify_all();
    // Waiting gives up the mutex, so a test can still script addresses while a connect is held.
    lib.connectGate.wait(lock, [&lib] { return !lib.holdConnects; });
    --lib.heldConnects;
    // Looked up after the gate, so a script set during the hold decides this connect.
    auto it = lib.scripts.find(text);
    result = it != lib.scripts.end() ? it->second.connectResult : 1;
    // A refused connect also forgets the earlier address: after A connects and B is refused, a
    // login is no longer answered from A's script.
    lib.connectedAddress = result == 0 ? text : std::string();
  }
  ImCall call = makeCall("ImConnectToServer", result);
  call.fields["address"] = text;
  call.fields["port"] = std::to_string(port);
  call.fields["mode"] = std::to_string(mode);
  call.fields["reserved1"] = std::to_string(reserved1);
  call.fields["reserved2"] = std::to_string(reserved2);
  // Copied during the call because the caller wipes the proxy record, with its clear password,
  // afterwards. A null record is copied with length 0.
  call.record = platform_common::CopyBytes(proxy, proxy != nullptr ? sizeof(*proxy) : 0);
  call.context.tls = platform_common::CopyBytes(tls, tls != nullptr ? sizeof(*tls) : 0);
  lib.journal.Append(std::move(call));
  return result;
}

// The return value is 0 in every case; the outcome is in ack->result. With a null ack the call is
// only journalled and no scripted ack is used up.
int ImLogin(VantrelLoginParam* param, VantrelLoginAck* ack) {
  LibraryState& lib = library();
  ImCall call = makeCall("ImLogin", 0);
  call.record = platform_common::CopyBytes(param, param != nullptr ? sizeof(*param) : 0);
  if (ack != nullptr) {
    std::lock_guard<std::mutex> lock(lib.mutex);
    auto it = lib.scripts.find(lib.connectedAddress);
    // Stays at its defaults, result 1 with no devices, when the address has no script or its list
    // of acks is empty.
    AckScript script;
    if (it != lib.scripts.end() && !it->second.acks.empty()) {
      script = it->second.acks.front();
      // With acks A and B, the first login takes A and drops it, the second takes B, and the third
      // gets B again because the last is kept.
      if (it->second.acks.size() > 1) {
        it->second.acks.pop_front();
      }
    }
    ack->result = script.result;
    ack->reason = script.reason;
    ack->devices = nullptr;
    ack->deviceCount = static_cast<int32_t>(script.devices.size());
    if (!script.devices.empty()) {
      // Must come from the malloc family, since ImFreeAck releases it with std::free. Three
      // devices take 3 * 16 = 48 bytes.
      ack->devices = static_cast<VantrelDevice*>(std::calloc(script.devices.size(), sizeof(VantrelDevice)));
      if (ack->devices != nullptr) {
        std::memcpy(ack->devices, script.devices.data(), script.devices.size() * sizeof(VantrelDevice));
        ++lib.liveDeviceArrays;
      } else {
        // Keeps count and pointer in step, so a reader looping up to deviceCount never follows a
        // null array.
        ack->deviceCount = 0;
      }
    }
    call.fields["address"] = lib.connectedAddress;
    // Journals the scripted result, so the journal can show 0 for a login whose call returned 0
    // but whose ack reports failure, and 1 for a success.
    call.result = static_cast<int>(script.result);
  }
  lib.journal.Append(std::move(call));
  return 0;
}

int ImFreeAck(VantrelLoginAck* ack) {
  LibraryState& lib = library();
  ImCall call = makeCall("ImFreeAck", 0);
  if (ack != nullptr) {
    // Noted before the pointer is cleared, so a test can match the array with the one the login
    // handed out.
    call.fields["devices"] = std::to_string(reinterpret_cast<uintptr_t>(ack->devices));
    if (ack->devices != nullptr) {
      std::free(ack->devices);
      // Clearing the pointer makes a second ImFreeAck on the same ack release nothing and leave
      // the live count alone, though it is still journalled.
      ack->devices = nullptr;
      ack->deviceCount = 0;
      std::lock_guard<std::mutex> lock(lib.mutex);
      --lib.liveDeviceArrays;
    }
  }
  lib.journal.Append(std::move(call));
  return 0;
}

int ImLogout(void) { return journalPlain("ImLogout"); }
int ImKickOut(void) { return journalPlain("ImKickOut"); }

int RegisterKickOutCallback(VantrelKickOutCallback callback) {
  return registerCallback("RegisterKickOutCallback", &Callbacks::kickOut, callback);
}
int RegisterHeartBeatCallback(VantrelHeartBeatCallback callback) {
  return registerCallback("RegisterHeartBeatCallback", &Callbacks::heartBeat, callback);
}
int RegisterLogoutCallback(VantrelLogoutCallback callback) {
  return registerCallback("RegisterLogoutCallback", &Callbacks::logout, callback);
}
int RegisterTlsConnectCallback(VantrelTlsConnectCallback callback) {
  return registerCallback("RegisterTlsConnectCallback", &Callbacks::tlsConnect, callback);
}
int RegisterMulitDeviceOptCallback(VantrelMulitDeviceOptCallback callback) {
  return registerCallback("RegisterMulitDeviceOptCallback", &Callbacks::multiDevice, callback);
}
int RegisterGeneralNotifyCallback(VantrelGeneralNotifyCallback callback) {
  return registerCallback("RegisterGeneralNotifyCallback", &Callbacks::generalNotify, callback);
}

}  // extern "C"

namespace qor_im_json_testing {

namespace {

// FARPROC is only a common type for the table. A caller casts back to the typedefs of
// qor_im_json.h, so each signature here has to match its typedef there.
std::map<std::string, FARPROC> entryPoints() {
  return {
      {"ImInit", reinterpret_cast<FARPROC>(&ImInit)},
      {"ImSetLogParams", reinterpret_cast<FARPROC>(&ImSetLogParams)},
      {"ImUnInit", reinterpret_cast<FARPROC>(&ImUnInit)},
      {"ImConnectToServer", reinterpret_cast<FARPROC>(&ImConnectToServer)},
      {"ImLogin", reinterpret_cast<FARPROC>(&ImLogin)},
      {"ImFreeAck", reinterpret_cast<FARPROC>(&ImFreeAck)},
      {"ImLogout", reinterpret_cast<FARPROC>(&ImLogout)},
      {"ImKickOut", reinterpret_cast<FARPROC>(&ImKickOut)},
      {"RegisterKickOutCallback", reinterpret_cast<FARPROC>(&RegisterKickOutCallback)},
      {"RegisterHeartBeatCallback", reinterpret_cast<FARPROC>(&RegisterHeartBeatCallback)},
      {"RegisterLogoutCallback", reinterpret_cast<FARPROC>(&RegisterLogoutCallback)},
      {"RegisterTlsConnectCallback", reinterpret_cast<FARPROC>(&RegisterTlsConnectCallback)},
      {"RegisterMulitDeviceOptCallback", reinterpret_cast<FARPROC>(&RegisterMulitDeviceOptCallback)},
      {"RegisterGeneralNotifyCallback", reinterpret_cast<FARPROC>(&RegisterGeneralNotifyCallback)},
  };
}

template <class Record>
std::optional<Record> readRecord(const platform_common::Bytes& bytes) {
  // An exact size match tells records apart: ProxyOf on a login call finds 5440 bytes instead of
  // 1092 and returns nothing.
  if (bytes.size() != sizeof(Record)) {
    return std::nullopt;
  }
  Record record;
  // Copying avoids reading a struct through a byte buffer that may not be aligned for it.
  std::memcpy(&record, bytes.data(), sizeof(Record));
  return record;
}

}  // namespace

void Install() { win32compat_testing::InstallInProcessLibrary(QOR_IM_JSON_LIBRARY_NAME, entryPoints()); }

void InstallWithout(const std::string& entryPoint) {
  std::map<std::string, FARPROC> table = entryPoints();
  // Erasing a name that is not in the table does nothing, so a misspelt name installs all the
  // entry points.
  table.erase(entryPoint);
  win32compat_testing::InstallInProcessLibrary(QOR_IM_JSON_LIBRARY_NAME, std::move(table));
}

void Uninstall() { win32compat_testing::RemoveInProcessLibrary(QOR_IM_JSON_LIBRARY_NAME); }

void ScriptAddress(const std::string& address, int connectResult, AckScript ack) {
  // A list of one is never used up, because ImLogin keeps the last ack.
  ScriptAddressAcks(address, connectResult, {std::move(ack)});
}

void ScriptAddressAcks(const std::string& address, int connectResult, std::vector<AckScript> acks) {
  LibraryState& lib = library();
  std::lock_guard<std::mutex> lock(lib.mutex);
  // Creates the address or replaces its earlier script, including acks not yet used.
  AddressScript& script = lib.scripts[address];
  script.connectResult = connectResult;
  script.acks.assign(acks.begin(), acks.end());
}

void HoldConnects(bool hold) {
  LibraryState& lib = library();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.holdConnects = hold;
  lib.connectGate.notify_all();
}

bool WaitForHeldConnect() {
  LibraryState& lib = library();
  std::unique_lock<std::mutex> lock(lib.mutex);
  // The predicate is checked before waiting, so a connect that reached the gate earlier is found
  // at once.
  return lib.connectGate.wait_for(lock, std::chrono::seconds(10), [&lib] { return lib.heldConnects > 0; });
}

void Reset() {
  Uninstall();
  LibraryState& lib = library();
  // Done before taking the mutex: a task on the library's thread needs that mutex to read the
  // callbacks and could not finish while it is held here.
  lib.thread.WaitIdle(std::chrono::seconds(5));
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.scripts.clear();
  lib.connectedAddress.clear();
  lib.holdConnects = false;
  // Released connects run on after this lock ends and find the scripts cleared, so they are
  // refused unless the address is scripted again by then.
  lib.connectGate.notify_all();
  lib.liveDeviceArrays = 0;
  lib.journal.Clear();
}

std::vector<ImCall> Calls() { return library().journal.All(); }
std::vector<ImCall> Calls(const std::string& function) { return library().journal.Calls(function); }
std::optional<ImCall> LastCall(const std::string& function) { return library().journal.Last(function); }
std::size_t CallCount(const std::string& function) { return library().journal.Count(function); }
bool WaitForCallCount(const std::string& function, std::size_t count) {
  return library().journal.WaitForCount(function, count, std::chrono::seconds(10));
}
void ClearJournal() { library().journal.Clear(); }

std::optional<VantrelTlsParam> TlsOf(const ImCall& call) { return readRecord<VantrelTlsParam>(call.context.tls); }
std::optional<VantrelProxyParam> ProxyOf(const ImCall& call) { return readRecord<VantrelProxyParam>(call.record); }
std::optional<VantrelLoginParam> LoginOf(const ImCall& call) { return readRecord<VantrelLoginParam>(call.record); }

int LiveDeviceArrays() {
  LibraryState& lib = library();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return lib.liveDeviceArrays;
}

bool FireHeartBeat() {
  // The comma expression drops the callback's own return value: the result says that a callback
  // was registered and called, not what it answered.
  return fireOnLibraryThread([](const Callbacks& c) { return c.heartBeat != nullptr && (c.heartBeat(), true); });
}
bool FireKickOut() {
  return fireOnLibraryThread([](const Callbacks& c) { return c.kickOut != nullptr && (c.kickOut(), true); });
}
bool FireLogout() {
  return fireOnLibraryThread([](const Callbacks& c) { return c.logout != nullptr && (c.logout(), true); });
}
bool FireTlsConnect(uint32_t value) {
  return fireOnLibraryThread(
      [value](const Callbacks& c) { return c.tlsConnect != nullptr && (c.tlsConnect(value), true); });
}
bool FireMultiDevice(const char* text, int32_t clientType, uint32_t value1, uint32_t value2, int32_t optType,
                     const char* appId) {
  // Capturing by reference is enough because the call waits, so the texts need to live only until
  // it returns.
  return fireOnLibraryThread([&](const Callbacks& c) {
    return c.multiDevice != nullptr && (c.multiDevice(text, clientType, value1, value2, optType, appId), true);
  });
}
bool FireGeneralNotify(const char* text, int32_t type, const char* text2) {
  return fireOnLibraryThread([&](const Callbacks& c) {
    return c.generalNotify != nullptr && (c.generalNotify(text, type, text2), true);
  });
}

}  // namespace qor_im_json_testing

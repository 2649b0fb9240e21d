/*
 * Gives tests a free-function front to the one shared engine: each control forwards to
 * Engine::Instance(), so whatever one test sets stays visible to later callers until it is reset
 * or cleared. Calls are read back from the engine's journal, result codes are forced through its
 * code table, and events are built here from an id, two parameters and a byte copy before the
 * engine gets them. The proxy records inside a settings copy are wiped when that copy is
 * destroyed.
 */
#include "qor_login/testing.h"

#include "engine.h"
#include "trelisc/securec.h"

namespace qor_login_testing {

using qor_login_engine::Engine;
using qor_login_engine::Event;

namespace {

// An empty optional is skipped because dereferencing it would be undefined. The wipe clears the
// bytes in place and leaves the optional engaged.
void WipeProxy(std::optional<tagLOGIN_S_PROXY_PARAM>& proxy) {
  if (proxy) {
    memset_s(&*proxy, sizeof(*proxy), 0, sizeof(*proxy));
  }
}

// The data comes in by value, so the event owns its bytes whichever overload built them.
Event MakeEvent(unsigned int eventId, unsigned int param1, unsigned int param2, platform_common::Bytes data) {
  Event event;
  event.id = eventId;
  event.param1 = param1;
  event.param2 = param2;
  event.data = std::move(data);
  return event;
}

}  // namespace

// CurrentSettings returns by value, so this runs for each copy a test takes, not only for the
// engine's own settings.
EngineSettings::~EngineSettings() {
  WipeProxy(proxy);
  WipeProxy(innerHttpProxy);
}

void Reset() { Engine::Instance().Reset(); }

std::vector<EngineCall> Calls() { return Engine::Instance().Journal().All(); }

std::vector<EngineCall> Calls(const std::string& function) { return Engine::Instance().Journal().Calls(function); }

std::optional<EngineCall> LastCall(const std::string& function) {
  return Engine::Instance().Journal().Last(function);
}

std::size_t CallCount(const std::string& function) { return Engine::Instance().Journal().Count(function); }

bool WaitForCall(const std::string& function, std::size_t count, std::chrono::milliseconds timeout) {
  return Engine::Instance().Journal().WaitForCount(function, count, timeout);
}

EngineSettings CurrentSettings() { return Engine::Instance().State().settings; }

void ForceResult(const std::string& function, int code, int times) {
  Engine::Instance().Codes().Force(function, code, times);
}

void ClearForcedResults() { Engine::Instance().Codes().ClearAll(); }

// The bytes are copied before the engine sees the event, so the caller's buffer need not outlive
// this call.
void InjectEvent(unsigned int eventId, unsigned int param1, unsigned int param2, const void* data,
                 std::size_t size) {
  Engine::Instance().Inject(MakeEvent(eventId, param1, param2, platform_common::CopyBytes(data, size)));
}

void InjectEvent(unsigned int eventId, unsigned int param1, unsigned int param2,
                 const platform_common::Bytes& data) {
  Engine::Instance().Inject(MakeEvent(eventId, param1, param2, data));
}

bool DeliverEvent(unsigned int eventId, unsigned int param1, unsigned int param2, const void* data,
                  std::size_t size) {
  return Engine::Instance().Deliver(MakeEvent(eventId, param1, param2, platform_common::CopyBytes(data, size)));
}

bool DeliverEvent(unsigned int eventId, unsigned int param1, unsigned int param2,
                  const platform_common::Bytes& data) {
  return Engine::Instance().Deliver(MakeEvent(eventId, param1, param2, data));
}

std::vector<KeptHandOver> KeptHandOvers() { return Engine::Instance().KeptHandOvers(); }

bool WaitIdle(std::chrono::milliseconds timeout) { return Engine::Instance().WaitIdle(timeout); }

void SetAutoResponder(const std::string& function, Responder responder) {
  Engine::Instance().SetResponder(function, std::move(responder));
}

void ClearAutoResponders() { Engine::Instance().ClearResponders(); }

// This getter and the ones below read the state in separate calls, so values taken from two of
// them need not belong to the same moment.
int InitCount() { return Engine::Instance().State().initCount; }

int UninitCount() { return Engine::Instance().State().uninitCount; }

QorLoginEventCb RegisteredCallback() { return Engine::Instance().State().callback; }

bool Delivering() { return Engine::Instance().State().delivering; }

std::thread::id EngineThreadId() { return Engine::Instance().ThreadId(); }

bool OnEngineThread() { return Engine::Instance().OnEngineThread(); }

}  // namespace qor_login_testing

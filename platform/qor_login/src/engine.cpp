#include "engine.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "qor_commonlib/log_stream.h"
#include "qor_login/event_records_config.h"
#include "qor_login/events.h"
#include "qor_os_adapter/mirt.h"

namespace qor_login_engine {

namespace {
constexpr const char* kLogModule = "qor_login";
constexpr auto kResetWait = std::chrono::seconds(5);
// How long process exit waits for a callback that is still running.
constexpr auto kExitWait = std::chrono::milliseconds(100);

// Records that hand the module a buffer it frees and whose pointer it clears in the
// record while it does (MIRT_MemFreeSetNullD): where the pointer lies.
struct ClearedHandOver {
  unsigned int eventId;
  std::size_t offset;
};
constexpr ClearedHandOver kClearedHandOvers[] = {
    {QOR_LOGIN_EVT_SERVER_DATA_JSON_NOTIFY, offsetof(tagLOGIN_S_SERVER_DATA_JSON_NOTIFY, jsonText)},
};
}  // namespace

Engine& Engine::Instance() {
  static Engine* engine = new Engine();
  return *engine;
}

Engine::Engine() : thread_("qor_login_evt") {
  // Ends the engine thread before the statics that callbacks may use are
  // destroyed; the engine object itself is never destroyed.
  std::atexit([] { Instance().thread_.StopWithin(kExitWait); });
}

int Engine::Handle(Request request) {
  int code = 0;
  if (std::optional<int> forced = codes_.Take(request.function)) {
    code = *forced;
  } else if (!request.valid) {
    code = QOR_LOGIN_ERR_INVALID_PARAM;
  }

  EngineCall entry;
  entry.function = request.function;
  entry.thread = std::this_thread::get_id();
  entry.timeMs = MIRT_GetSysRunTimeEx();
  entry.result = code;
  entry.record = std::move(request.record);
  entry.fields = std::move(request.fields);

  Responder responder;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (code == 0) {
      if (request.apply) {
        request.apply(state_);
      }
      auto it = responders_.find(entry.function);
      if (it != responders_.end()) {
        responder = it->second;
      }
    }
    entry.context = state_.settings;
    // Appended under the engine lock so that sequence order and settings agree.
    if (responder) {
      journal_.Append(entry);
    } else {
      journal_.Append(std::move(entry));
    }
  }

  if (responder) {
    // The answer must never run on the caller's stack: the module may hold locks
    // across the call and waits for the answer afterwards.
    thread_.Post([responder, request = std::move(entry)] { responder(request); });
  }
  if (code == 0) {
    QOR_LOG(kLogModule, LOG_LEVEL_DEBUG) << request.function << " accepted";
  } else {
    QOR_LOG(kLogModule, LOG_LEVEL_INFO) << request.function << " refused, ret = " << code;
  }
  return code;
}

bool Engine::DeliverNow(Event& event) {
  QorLoginEventCb callback = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_.delivering) {
      callback = state_.callback;
    }
  }
  if (callback == nullptr) {
    QOR_LOG(kLogModule, LOG_LEVEL_INFO) << "event " << event.id << " dropped: no callback in force";
    return false;
  }
  callback(event.id, event.param1, event.param2, event.data.empty() ? nullptr : event.data.data());
  CheckHandOvers(event);
  // The record was valid during the call only: its copy is wiped and freed now, so
  // that a module that kept its address reads freed memory (and fails under ASan).
  platform_common::Bytes().swap(event.data);
  return true;
}

void Engine::CheckHandOvers(const Event& event) {
  for (const ClearedHandOver& handOver : kClearedHandOvers) {
    if (handOver.eventId != event.id || event.data.size() < handOver.offset + sizeof(void*)) {
      continue;
    }
    void* pointer = nullptr;
    std::memcpy(&pointer, event.data.data() + handOver.offset, sizeof(pointer));
    if (pointer == nullptr) {
      continue;
    }
    // The module left the pointer set: it kept the buffer, or freed it through a
    // copy of the pointer. The engine cannot tell which, so it leaves the buffer
    // alone and reports the record.
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "event " << event.id << ": the buffer at byte "
                                         << static_cast<unsigned long>(handOver.offset)
                                         << " is still referenced after the callback";
    std::lock_guard<std::mutex> lock(keptMutex_);
    kept_.push_back({event.id, handOver.offset});
  }
}

std::vector<qor_login_testing::KeptHandOver> Engine::KeptHandOvers() const {
  std::lock_guard<std::mutex> lock(keptMutex_);
  return kept_;
}

void Engine::Inject(Event event) {
  const unsigned int id = event.id;
  if (!thread_.Post([this, event = std::move(event)]() mutable { DeliverNow(event); })) {
    QOR_LOG(kLogModule, LOG_LEVEL_INFO) << "event " << id << " dropped: the engine thread has ended";
  }
}

bool Engine::Deliver(Event event) {
  bool called = false;
  const bool ran = thread_.PostAndWait([this, &event, &called] { called = DeliverNow(event); });
  return ran && called;
}

bool Engine::WaitIdle(std::chrono::milliseconds timeout) const { return thread_.WaitIdle(timeout); }

void Engine::DropQueued() {
  const std::size_t dropped = thread_.DropPending();
  if (dropped != 0) {
    QOR_LOG(kLogModule, LOG_LEVEL_INFO) << "dropped " << static_cast<unsigned long>(dropped) << " queued events";
  }
}

void Engine::Reset() {
  // First stop new deliveries and answers, then let a running callback finish, so
  // that nothing it does lands in the fresh state.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.callback = nullptr;
    state_.delivering = false;
    responders_.clear();
  }
  thread_.DropPending();
  if (!thread_.IsCurrentThread()) {
    thread_.WaitIdle(kResetWait);
  }
  thread_.DropPending();
  codes_.ClearAll();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = EngineState();
  }
  journal_.Clear();
  std::lock_guard<std::mutex> lock(keptMutex_);
  kept_.clear();
}

void Engine::SetResponder(const std::string& function, Responder responder) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (responder) {
    responders_[function] = std::move(responder);
  } else {
    responders_.erase(function);
  }
}

void Engine::ClearResponders() {
  std::lock_guard<std::mutex> lock(mutex_);
  responders_.clear();
}

EngineState Engine::State() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

std::optional<platform_common::Bytes> TextRecord(const char* text, std::size_t capacity) {
  if (text == nullptr) {
    return std::nullopt;
  }
  const std::size_t length = strnlen(text, capacity);
  if (length == capacity) {
    return std::nullopt;
  }
  return platform_common::CopyBytes(text, length + 1);
}

int PlainRequest(const char* function, std::map<std::string, std::string> fields,
                 std::function<void(EngineState&)> apply) {
  Request request;
  request.function = function;
  request.fields = std::move(fields);
  request.apply = std::move(apply);
  return Engine::Instance().Handle(std::move(request));
}

int TextRequest(const char* function, const char* text, std::function<void(EngineState&, const char*)> apply,
                std::size_t capacity) {
  Request request;
  request.function = function;
  std::optional<platform_common::Bytes> record = TextRecord(text, capacity);
  request.valid = record.has_value();
  if (record) {
    request.record = std::move(*record);
    if (apply) {
      request.apply = [apply, text](EngineState& state) { apply(state, text); };
    }
  }
  return Engine::Instance().Handle(std::move(request));
}

}  // namespace qor_login_engine

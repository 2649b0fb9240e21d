// The in-process login engine behind the C functions.
//
// Every function goes through Engine::Handle: the call is journaled with a copy
// of its record, its code is decided (forced, refused for a bad argument, or 0),
// an accepted call takes effect, and an auto-responder, if any, is queued on the
// engine thread. A later request function is one line: RecordRequest,
// TextRequest or PlainRequest.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform_common/call_journal.h"
#include "platform_common/callback_thread.h"
#include "platform_common/result_codes.h"
#include "platform_common/wiped_bytes.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"

namespace qor_login_engine {

using qor_login_testing::EngineCall;
using qor_login_testing::EngineSettings;
using qor_login_testing::Responder;

struct EngineState {
  EngineSettings settings;
  int initCount = 0;
  int uninitCount = 0;
  QorLoginEventCb callback = nullptr;
  bool delivering = true;
};

struct Request {
  const char* function = "";
  platform_common::Bytes record;
  std::map<std::string, std::string> fields;
  // False when an argument cannot be used: the call is refused with QOR_LOGIN_ERR_INVALID_PARAM.
  bool valid = true;
  // The call's effect; runs under the engine's lock, only when the call is accepted.
  std::function<void(EngineState&)> apply;
};

struct Event {
  unsigned int id = 0;
  unsigned int param1 = 0;
  unsigned int param2 = 0;
  platform_common::Bytes data;
};

class Engine {
 public:
  // Never destroyed: the engine thread may outlive every static of the process.
  static Engine& Instance();

  int Handle(Request request);

  void Inject(Event event);
  bool Deliver(Event event);
  bool WaitIdle(std::chrono::milliseconds timeout) const;
  // Forgets queued events and responses (after qor_login_uninit).
  void DropQueued();

  // ---- test controls ----
  void Reset();
  platform_common::CallJournal<EngineSettings>& Journal() { return journal_; }
  platform_common::ResultCodes& Codes() { return codes_; }
  void SetResponder(const std::string& function, Responder responder);
  void ClearResponders();
  std::vector<qor_login_testing::KeptHandOver> KeptHandOvers() const;
  EngineState State() const;
  bool OnEngineThread() const { return thread_.IsCurrentThread(); }
  std::thread::id ThreadId() const { return thread_.ThreadId(); }

 private:
  Engine();
  // Calls back, then checks the hand-overs and frees the record's copy.
  bool DeliverNow(Event& event);
  void CheckHandOvers(const Event& event);

  mutable std::mutex mutex_;  // guards state_ and responders_; never held while calling out
  EngineState state_;
  std::map<std::string, Responder> responders_;
  platform_common::ResultCodes codes_;
  platform_common::CallJournal<EngineSettings> journal_;
  platform_common::CallbackThread thread_;
  mutable std::mutex keptMutex_;  // guards kept_
  std::vector<qor_login_testing::KeptHandOver> kept_;
};

// The record as the bytes of the call: a text with its terminator, or nothing
// when the text is null or finds no terminator within `capacity` bytes.
std::optional<platform_common::Bytes> TextRecord(const char* text, std::size_t capacity);

// A request that takes one fixed-size record, which it must not be without.
template <class Record>
int RecordRequest(const char* function, const Record* record,
                  std::function<void(EngineState&, const Record&)> apply = {}) {
  Request request;
  request.function = function;
  request.valid = record != nullptr;
  if (record != nullptr) {
    request.record = platform_common::CopyBytes(record, sizeof(Record));
    if (apply) {
      // Applied during the call, while the caller's record is still alive.
      request.apply = [apply, record](EngineState& state) { apply(state, *record); };
    }
  }
  return Engine::Instance().Handle(std::move(request));
}

// A record that points to `count` entries of Entry: the record and the entries
// are copied during the call (the entries as the field "array"); a count
// without entries is an unusable argument.
template <class Record, class Entry>
int RecordWithArrayRequest(const char* function, const Record* record, uint32_t count, const Entry* entries) {
  Request request;
  request.function = function;
  request.valid = record != nullptr && (count == 0 || entries != nullptr);
  if (record != nullptr) {
    request.record = platform_common::CopyBytes(record, sizeof(Record));
    request.fields["count"] = std::to_string(count);
    if (count != 0 && entries != nullptr) {
      request.fields["array"] = std::string(reinterpret_cast<const char*>(entries), sizeof(Entry) * count);
    }
  }
  return Engine::Instance().Handle(std::move(request));
}

// A request that takes a record and scalars beside it (journaled as fields).
template <class Record>
int RecordRequestWithFields(const char* function, const Record* record, std::map<std::string, std::string> fields) {
  Request request;
  request.function = function;
  request.valid = record != nullptr;
  request.fields = std::move(fields);
  if (record != nullptr) {
    request.record = platform_common::CopyBytes(record, sizeof(Record));
  }
  return Engine::Instance().Handle(std::move(request));
}

// A request that takes no record, only scalars (journaled as fields) or nothing.
int PlainRequest(const char* function, std::map<std::string, std::string> fields = {},
                 std::function<void(EngineState&)> apply = {});

// A request that takes one NUL-terminated text of at most `capacity` bytes with its
// terminator (unbounded by default); a null text is refused.
int TextRequest(const char* function, const char* text, std::function<void(EngineState&, const char*)> apply = {},
                std::size_t capacity = static_cast<std::size_t>(-1));

}  // namespace qor_login_engine

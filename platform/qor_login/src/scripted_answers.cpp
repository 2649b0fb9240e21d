// Scripted answers: a responder per function that walks its script.
#include "qor_login/scripted_answers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "qor_login/events.h"

namespace qor_login_testing {

namespace {

// next counts the calls answered so far and may run past the end of answers; it is limited only
// when it is used as an index.
struct Script {
  std::vector<ScriptedAnswer> answers;
  std::size_t next = 0;
};

// The mutex guards the map, the held events and the position in each Script.
struct ScriptState {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Script>> scripts;
  std::vector<ScriptedEvent> held;
};

ScriptState& State() {
  static ScriptState* state = new ScriptState();  // outlives every engine callback at exit
  return *state;
}

void Send(const ScriptedEvent& event) {
  InjectEvent(event.eventId, event.param1, event.param2, event.record);
}

// Picks the answer under the lock, but builds and sends it without the lock. The builder is the
// caller's code and may use functions here that take the same non-recursive mutex.
void Answer(const std::shared_ptr<Script>& script, const EngineCall& request) {
  ScriptedAnswer answer;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (script->answers.empty()) {
      return;
    }
    // The last answer repeats once the script is used up: with two answers, calls one to four use
    // indexes 0, 1, 1, 1.
    const std::size_t index = std::min(script->next, script->answers.size() - 1);
    answer = script->answers[index];
    ++script->next;
  }
  // The position has already moved on, so a dropped answer uses up its step. Calling an empty
  // builder would throw, so it counts as a drop.
  if (answer.fate == AnswerFate::kDrop || !answer.build) {
    return;
  }
  ScriptedEvent event = answer.build(request);
  switch (answer.fate) {
    // The event is built now, from this request, and only its sending waits for
    // ReleaseHeldAnswers.
    case AnswerFate::kHold: {
      std::lock_guard<std::mutex> lock(State().mutex);
      State().held.push_back(std::move(event));
      return;
    }
    case AnswerFate::kDuplicate:
      Send(event);
      Send(event);
      return;
    default:
      Send(event);
  }
}

}  // namespace

// Replaces the function's script and starts at its first answer; an empty list removes script and
// responder. The responder is set outside the lock, so this mutex is not held during the call into
// the engine.
void ScriptAnswers(const std::string& function, std::vector<ScriptedAnswer> answers) {
  if (answers.empty()) {
    {
      std::lock_guard<std::mutex> lock(State().mutex);
      State().scripts.erase(function);
    }
    SetAutoResponder(function, Responder());
    return;
  }
  auto script = std::make_shared<Script>();
  script->answers = std::move(answers);
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().scripts[function] = script;
  }
  // The responder shares ownership of its script, so one still running after a replacement walks
  // its own old script.
  SetAutoResponder(function, [script](const EngineCall& request) { Answer(script, request); });
}

// Held events are discarded unsent. Only functions scripted through ScriptAnswers lose their
// responder.
void ClearScriptedAnswers() {
  std::map<std::string, std::shared_ptr<Script>> scripts;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    scripts.swap(State().scripts);
    State().held.clear();
  }
  for (const auto& entry : scripts) {
    SetAutoResponder(entry.first, Responder());
  }
}

std::size_t HeldAnswerCount() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().held.size();
}

// Sends in the order of holding. The list is emptied first, so an answer held during the sending
// waits for the next release.
std::size_t ReleaseHeldAnswers() {
  std::vector<ScriptedEvent> held;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    held.swap(State().held);
  }
  for (const ScriptedEvent& event : held) {
    Send(event);
  }
  return held.size();
}

AnswerBuilder AuthorizeAnswer(int code, std::function<void(tagLOGIN_S_KRO_USER_DATA&)> fill) {
  return [code, fill](const EngineCall& request) {
    // The user data is large: built on the heap, and wiped with the event's bytes.
    auto data = std::make_unique<tagLOGIN_S_KRO_USER_DATA>();
    data->sno = static_cast<int32_t>(std::strtol(request.Field("sno").c_str(), nullptr, 10));
    // fill runs after the serial number is set and can therefore override it.
    if (fill) {
      fill(*data);
    }
    ScriptedEvent event;
    event.eventId = QOR_LOGIN_EVT_KRO_AUTHORIZE_USERDATA_RESULT;
    event.param1 = static_cast<unsigned int>(code);
    event.record = platform_common::CopyBytes(data.get(), sizeof(*data));
    std::memset(data.get(), 0, sizeof(*data));
    return event;
  };
}

AnswerBuilder LogoutAnswer(int code) {
  return [code](const EngineCall& request) {
    ScriptedEvent event;
    event.eventId = QOR_LOGIN_EVT_LOGOUT_RESULT;
    event.param1 = static_cast<unsigned int>(code);
    // The serial number travels as unsigned: -1 arrives as 4294967295 where unsigned int has 32
    // bits.
    event.param2 = static_cast<unsigned int>(std::strtol(request.Field("sno").c_str(), nullptr, 10));
    return event;
  };
}

AnswerBuilder EventAnswer(unsigned int eventId, int code, unsigned int param2, platform_common::Bytes record) {
  return [eventId, code, param2, record = std::move(record)](const EngineCall& /*request*/) {
    ScriptedEvent event;
    event.eventId = eventId;
    event.param1 = static_cast<unsigned int>(code);
    event.param2 = param2;
    // Copied rather than moved, because a repeating script calls the builder again and needs the
    // record each time.
    event.record = record;
    return event;
  };
}

// A null text gives an event without a record, while an empty text gives a record of one byte. The
// text is copied at once, so the pointer need not outlive this call.
AnswerBuilder VekConfigAnswer(int code, const char* text) {
  platform_common::Bytes record;
  if (text != nullptr) {
    record = platform_common::CopyBytes(text, std::strlen(text) + 1);
  }
  return EventAnswer(QOR_LOGIN_EVT_DOWNLOAD_VEK_CONFIG_RESULT, code, 0, std::move(record));
}

}  // namespace qor_login_testing

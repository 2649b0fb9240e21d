// Scripted answers of the login engine stand-in: each accepted call of a request
// takes the next answer of its script, which is delivered, dropped, held back
// until released, or delivered twice, always on the engine's own thread.
//
// Held answers make a late answer deterministic: a test releases them when it
// has moved the module's clock past the time-out it wants to beat.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform_common/wiped_bytes.h"
#include "qor_login/kro_records.h"
#include "qor_login/testing.h"

namespace qor_login_testing {

// One event as an answer sends it.
struct ScriptedEvent {
  unsigned int eventId = 0;
  unsigned int param1 = 0;
  unsigned int param2 = 0;
  platform_common::Bytes record;  // empty: a null record
};

// Builds the answer's event from the request it answers.
using AnswerBuilder = std::function<ScriptedEvent(const EngineCall& request)>;

enum class AnswerFate {
  kDeliver,    // once, right after the request
  kDrop,       // never
  kHold,       // kept until ReleaseHeldAnswers
  kDuplicate,  // twice, one right after the other
};

struct ScriptedAnswer {
  AnswerFate fate = AnswerFate::kDeliver;
  AnswerBuilder build;
};

// Answers the accepted calls of `function` in order; once the script is used up
// its last answer repeats. An empty script removes the function's answers.
// Replaces an auto-responder of the same function.
void ScriptAnswers(const std::string& function, std::vector<ScriptedAnswer> answers);
void ClearScriptedAnswers();
// Answers kept back by kHold, in the order they were held.
std::size_t HeldAnswerCount();
// Queues every held answer for delivery, oldest first; returns how many.
std::size_t ReleaseHeldAnswers();

// ---- answers of the gateway login's requests ---------------------------------------------
// The authorisation (or user-data) event with `code` as its result and user data
// that echoes the request's serial number; `fill` may set more of the user data
// (its pointer members must stay null or point to storage that outlives the event).
AnswerBuilder AuthorizeAnswer(int code, std::function<void(tagLOGIN_S_KRO_USER_DATA&)> fill = {});
// The logout-result event with `code` and the request's logout serial number.
AnswerBuilder LogoutAnswer(int code);
// Any fixed event, whatever the request held: `eventId` with `code` as param1, `param2`
// and a copy of `record` (empty: a null record). For the results that answer a request
// by their own id (the nonce ticket that an offline pairing asks for, ...). Buffers the
// record points to must outlive every answer; a buffer the module frees goes with one
// answer only.
AnswerBuilder EventAnswer(unsigned int eventId, int code, unsigned int param2 = 0,
                          platform_common::Bytes record = platform_common::Bytes());
// The configuration-download event (QOR_LOGIN_EVT_DOWNLOAD_VEK_CONFIG_RESULT) with
// `code` and the configuration text with its zero; a null record when `text` is null.
// For the script of qor_login_get_vek_config_info.
AnswerBuilder VekConfigAnswer(int code, const char* text);

}  // namespace qor_login_testing

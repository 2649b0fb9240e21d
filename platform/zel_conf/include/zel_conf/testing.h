// Test controls of the conference-module stand-in: the journal of every call,
// the login parameters as the conference module received them, scripted answers
// to its queries, forced results and the callback the login module registered.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform_common/call_journal.h"
#include "zel_conf/records.h"
#include "zel_conf/zel_conf.h"

namespace zel_conf_testing {

// One call: function name, thread, sequence and result; ConfigAndRegisterSip
// keeps the record's bytes (see LoginParamCalls for a typed copy).
using ConfCall = platform_common::JournalEntry<>;

// One ConfigAndRegisterSip, copied during the call: the record, and the texts
// behind its two heap pointers (nothing when a pointer was null).
struct LoginParamCall {
  uint64_t sequence = 0;
  std::thread::id thread;
  int result = 0;
  std::shared_ptr<const tagZelLoginParam> param;
  std::optional<std::string> jwtToken;
  std::optional<std::string> qpaVqeParam;
};

// Journal, answers and forced results back to their start. The registered
// callback stays: the login module registers it once per process.
void Reset();

std::vector<ConfCall> Calls();
std::vector<ConfCall> Calls(const std::string& function);
// The text of `field` in each call to `function`, in call order ("" where a call
// has no such field).
std::vector<std::string> FieldValues(const std::string& function, const std::string& field);
std::optional<ConfCall> LastCall(const std::string& function);
std::size_t CallCount(const std::string& function);
void ClearJournal();

// Every ConfigAndRegisterSip since the last Reset or ClearJournal, in order.
std::vector<LoginParamCall> LoginParamCalls();
std::optional<LoginParamCall> LastLoginParam();

// What GetSipRegisteredIP answers (start: empty) and IsInConf answers (start: 0).
void SetSipRegisteredIP(const std::string& address);
void SetIsInConf(int inConf);
// What zel_conf_get_is_workspace_device answers (start: 0, the preset kept).
void SetIsWorkspaceDevice(int isWorkspaceDevice);
// What IsJoiningConf, GetConfMngIsOk (start: 0; a forced result still wins)
// and GetKeyLogZipName (start: empty) answer. zel_conf_is_inconf answers as IsInConf.
void SetIsJoiningConf(int joining);
void SetConfMngIsOk(int ok);
void SetKeyLogZipName(const std::string& name);

// The next `times` calls of `function` return `code` (-1: every call until
// cleared); the calls are still journalled.
void ForceResult(const std::string& function, int code, int times = -1);
void ClearForcedResults();

// The callback last given to InitAndSetSipCallback; null before the first.
ZelConfNotifyCallback RegisteredCallback();
void ClearRegisteredCallback();

}  // namespace zel_conf_testing

// ---- event injector (conf_injector.cpp) ----
namespace zel_conf_testing {

// One event as the conference module sends it. The payload handed to the
// callback is `bytes`, or null when `nullPayload` is set; its length is
// `length` when that is not negative, else the size of `bytes`.
struct InjectedEvent {
  unsigned int id = 0;
  int p1 = 0;
  int p2 = 0;
  std::vector<unsigned char> bytes;
  bool nullPayload = false;
  int length = -1;
};

// The byte every payload is overwritten with once the callback returned: the
// conference module reuses its buffer, so a reader of it after the return sees this.
constexpr unsigned char kInjectorOverwrite = 0xEE;

// Calls the registered callback with the event on a new thread of the stand-in
// and overwrites the payload once the callback returned. Returns at once;
// false (and no thread) when no callback is registered.
bool InjectEvent(const InjectedEvent& event);
// The same, and returns only after the callback has returned.
bool InjectEventAndWait(const InjectedEvent& event);
// Waits for every injector thread started so far, the probe's answers too.
void JoinInjectors();

// How ConfMngDetect is answered: never (the start, as a probe whose answer is
// lost), or with event 39 (p1 1 reachable or 0 unreachable, p2 the probe's
// sno) injected from a thread of the stand-in after the call returned.
enum class MngDetectAnswer { Never, Reachable, Unreachable };
void SetMngDetectAnswer(MngDetectAnswer answer);
MngDetectAnswer GetMngDetectAnswer();

}  // namespace zel_conf_testing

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

// The next `times` calls of `function` return `code` (-1: every call until
// cleared); the calls are still journalled.
void ForceResult(const std::string& function, int code, int times = -1);
void ClearForcedResults();

// The callback last given to InitAndSetSipCallback; null before the first.
ZelConfNotifyCallback RegisteredCallback();
void ClearRegisteredCallback();

}  // namespace zel_conf_testing

// Test controls of the conference-control stand-in: the journal of every call,
// the link states that qor_confctrl_get_link_status reports, forced results.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform_common/call_journal.h"

namespace qor_confctrl_testing {

// One call: function name, thread, sequence, result, the record's bytes
// (RecordAs<tagCONFCTRL_S_...>(), RecordText() for text arguments) and scalar
// arguments as fields ("value", "enable", "link").
using ConfctrlCall = platform_common::JournalEntry<>;

// Journal, link states and forced results back to their state at start.
void Reset();

std::vector<ConfctrlCall> Calls();
std::vector<ConfctrlCall> Calls(const std::string& function);
std::optional<ConfctrlCall> LastCall(const std::string& function);
std::size_t CallCount(const std::string& function);
void ClearJournal();

// The state qor_confctrl_get_link_status reports for a link (0 or 1); both
// start at 5, "up".
void SetLinkStatus(int link, int status);

// The next `times` calls of `function` return `code` (-1: every call until
// cleared); the calls are still journalled.
void ForceResult(const std::string& function, int code, int times = -1);
void ClearForcedResults();

}  // namespace qor_confctrl_testing

// Test controls of the diagnosis probes (qor_fw_detect_start): every call is
// journalled with a copy of its list, a forced code refuses it, and the answer
// is given on the tools' own thread as the test chose: each probe's result set
// by a filler, or never.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "qor_nettools/fw_detect.h"

namespace qor_nettools_testing {

struct FwDetectCall {
  uint32_t id = 0;
  std::vector<FwDetectItem> probes;  // as handed in
  std::thread::id thread;
};

// Fills the answer from the probes as handed in; the default leaves every result 0.
using FwDetectFiller = std::function<void(std::vector<FwDetectItem>& probes)>;

std::vector<FwDetectCall> FwDetectCalls();
// The next calls return `code` (0 accepts again); a refused call gets no answer.
void ForceFwDetectResult(int code);
void SetFwDetectFiller(FwDetectFiller filler);
// Accepted calls get no answer at all.
void SetFwDetectNeverAnswers(bool never);
// Each probe really probed on the tools' thread (TCP by connect, UDP by one
// datagram and its echo; ports through platform_common::ProbePort), its result
// 1 when the address answered; a filler then still runs.
void SetFwDetectProbed(bool probed);
// Waits until every answer queued so far has run.
bool WaitFwDetectIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
std::thread::id FwDetectThreadId();
// Journal, forced code, filler and the "never" mode back to their start.
void ResetFwDetect();

}  // namespace qor_nettools_testing

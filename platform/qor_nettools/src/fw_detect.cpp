// The diagnosis probes as a scriptable stand-in: journalled, refused with a
// forced code, answered on a thread of their own with results a test chose.
#include <mutex>
#include <utility>

#include "platform_common/callback_thread.h"
#include "platform_common/reachability_probe.h"
#include "qor_nettools/fw_detect_testing.h"

namespace qor_nettools_testing {
namespace {

// Records every start call with its id, probes and calling thread, then decides under one mutex
// whether to refuse it, leave it unanswered or answer it. An answered call copies the probe list,
// the filler and the probed flag into a job for the answer thread, which hands its copy to the
// callback with no lock held. The setters therefore affect only calls that start later. A reset
// waits up to five seconds for pending jobs before it clears the shared state.
struct FwDetectState {
  std::mutex mutex;  // guards everything below; never held while answering
  std::vector<FwDetectCall> calls;
  int forcedCode = 0;
  FwDetectFiller filler;
  bool never = false;
  bool probed = false;
};

// Overwrites the result of each probe in place with 1 or 0. Any protocol other than TCP goes
// through the single UDP probe.
void probeAll(std::vector<FwDetectItem>& probes) {
  const int waitMs = platform_common::ProbeWaitMs();
  for (FwDetectItem& probe : probes) {
    const uint16_t port = platform_common::ProbePort(probe.port);
    const platform_common::ProbeOutcome outcome = probe.protocol == QOR_FW_DETECT_PROTOCOL_TCP
                                                      ? platform_common::ProbeTcpConnect(probe.address, port, waitMs)
                                                      : platform_common::ProbeUdpOnce(probe.address, port, waitMs);
    probe.result = outcome.reachable ? 1 : 0;
  }
}

FwDetectState& state() {
  // Never destroyed: the answer thread may run while statics go at exit.
  static FwDetectState* const instance = new FwDetectState();
  return *instance;
}

platform_common::CallbackThread& answerThread() {
  static platform_common::CallbackThread* const thread = new platform_common::CallbackThread("qor_fw_detect");
  return *thread;
}

}  // namespace

std::vector<FwDetectCall> FwDetectCalls() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().calls;
}

void ForceFwDetectResult(int code) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().forcedCode = code;
}

void SetFwDetectFiller(FwDetectFiller filler) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().filler = std::move(filler);
}

void SetFwDetectNeverAnswers(bool never) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().never = never;
}

void SetFwDetectProbed(bool probed) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().probed = probed;
}

bool WaitFwDetectIdle(std::chrono::milliseconds timeout) { return answerThread().WaitIdle(timeout); }

std::thread::id FwDetectThreadId() { return answerThread().ThreadId(); }

void ResetFwDetect() {
  // The wait comes before the lock because a callback still running may itself start a detection,
  // which needs the mutex.
  answerThread().WaitIdle(std::chrono::seconds(5));
  std::lock_guard<std::mutex> lock(state().mutex);
  state().calls.clear();
  state().forcedCode = 0;
  state().filler = nullptr;
  state().never = false;
  state().probed = false;
}

}  // namespace qor_nettools_testing

int qor_fw_detect_start(uint32_t id, std::vector<FwDetectItem>& probes, QorFwDetectCallback callback) {
  using namespace qor_nettools_testing;
  FwDetectFiller filler;
  bool probed = false;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    // Recorded before the checks below, so refused and unanswered calls appear in the journal too.
    state().calls.push_back(FwDetectCall{id, probes, std::this_thread::get_id()});
    if (state().forcedCode != 0) {
      return state().forcedCode;
    }
    if (state().never || callback == nullptr) {
      return 0;
    }
    filler = state().filler;
    probed = state().probed;
  }
  std::vector<FwDetectItem> answer = probes;
  answerThread().Post([id, callback, filler, probed, answer]() mutable {
    // Real probing runs first, so a filler sees the measured results and can still overwrite them.
    if (probed) {
      probeAll(answer);
    }
    if (filler) {
      filler(answer);
    }
    callback(id, 0, 0, answer);
  });
  return 0;
}

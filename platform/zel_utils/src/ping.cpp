// The ping stand-in: every accepted request is answered on a thread of its own
// with the scripted measurement, after the caller has returned.
#include "zel_utils/ping.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "trelisc/securec.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"
#include "zel_utils_log.h"

namespace commonutil {

namespace {

// The mutex guards the script, the journal and the count, which callers and delivery threads
// share.
struct PingState {
  std::mutex mutex;
  std::condition_variable idle;
  testing::PingScript script;
  std::vector<testing::PingRequest> journal;
  // Raised when a request is accepted and lowered once its delivery has ended; WaitPingIdle waits
  // for zero.
  int inFlight = 0;
};

// Never destroyed: a delivery thread may still finish while the process exits.
PingState& State() {
  static PingState* state = new PingState();
  return *state;
}

// Gives one result per address in request order, each with the scripted numbers. The single
// scripted delay fills minimum, maximum and average alike, so a delay of 20 reads as 20 in all
// three fields.
std::vector<tagZelPingResult> Measure(const std::vector<tagZelPingParam>& params,
                                      const testing::PingScript& script) {
  std::vector<tagZelPingResult> results(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    tagZelPingResult& result = results[i];
    std::memset(&result, 0, sizeof(result));
    result.id = params[i].id;
    // The request's field is NUL-terminated within the same size.
    (void)strcpy_s(result.address, sizeof(result.address), params[i].address);
    result.sentCount = script.sentCount;
    result.lostCount = script.lostCount;
    result.minDelayMs = script.delayMs;
    result.maxDelayMs = script.delayMs;
    result.delayMs = script.delayMs;
  }
  return results;
}

// Runs on the detached thread with its own copies of the addresses and the script. The callback is
// called without the mutex held, so it may start another ping; it is a raw pointer and must stay
// valid until the delivery is over.
void Deliver(uint32_t callId, std::vector<tagZelPingParam> params, testing::PingScript script,
             ZelPingCallBack* callback) {
  if (script.deliver) {
    if (script.noRecords) {
      callback->OnPingResult(callId, nullptr, 0);
    } else {
      const std::vector<tagZelPingResult> results = Measure(params, script);
      callback->OnPingResult(callId, results.data(), static_cast<int>(results.size()));
    }
  }
  PingState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Lowered after the callback has returned, and also when the script delivers nothing. A
  // successful WaitPingIdle therefore means that no callback is still running, while a callback
  // that waits for idle itself would wait on its own request until the timeout.
  --state.inFlight;
  state.idle.notify_all();
}

}  // namespace

int CommonUtilPrivateManager::StartPingAddr(tagZelPingParam* params, int count, uint32_t callId,
                                            ZelPingCallBack* callback) {
  // A refused request leaves no trace in the journal or the count, and its callback is never
  // called.
  if (params == nullptr || callback == nullptr || count < 1 || count > kZelPingMaxAddresses) {
    ZEL_UTILS_LOG_ERROR << "StartPingAddr refused, count " << count;
    return -1;
  }
  // The thread may run after the caller's array is gone, so it works on copies. The last byte of
  // each address is forced to zero because strcpy_s in Measure needs a terminator.
  std::vector<tagZelPingParam> copies(params, params + count);
  for (tagZelPingParam& copy : copies) {
    copy.address[sizeof(copy.address) - 1] = '\0';
  }
  PingState& state = State();
  testing::PingScript script;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // The script is taken as it stands now; a later SetPingScript does not change a request
    // already accepted.
    script = state.script;
    state.journal.push_back(testing::PingRequest{callId, copies});
    // Counted before the thread exists. If the thread did it, a waiter could see zero between the
    // return of this call and the start of the delivery.
    ++state.inFlight;
  }
  ZEL_UTILS_LOG_INFO << "StartPingAddr callId " << callId << ", count " << count;
  try {
    std::thread(Deliver, callId, std::move(copies), script, callback).detach();
  } catch (...) {
    ZEL_UTILS_LOG_ERROR << "StartPingAddr: no thread for the measurement";
    // No Deliver will run for this request, so the count is taken back here; otherwise
    // WaitPingIdle could never succeed again.
    std::lock_guard<std::mutex> lock(state.mutex);
    --state.inFlight;
    state.idle.notify_all();
    return -1;
  }
  return 0;
}

namespace testing {

void SetPingScript(const PingScript& script) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().script = script;
}

std::vector<PingRequest> PingRequests() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().journal;
}

bool WaitPingIdle(uint32_t timeoutMs) {
  PingState& state = State();
  std::unique_lock<std::mutex> lock(state.mutex);
  return state.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&state] { return state.inFlight == 0; });
}

void ResetPing() {
  (void)WaitPingIdle();
  // Waiting first lets earlier deliveries finish; if the wait times out, the reset goes ahead
  // anyway. The count is left alone because a thread still running will lower it itself.
  std::lock_guard<std::mutex> lock(State().mutex);
  State().script = PingScript();
  State().journal.clear();
}

}  // namespace testing

}  // namespace commonutil

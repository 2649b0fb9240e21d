// The dial test's probes as a scriptable stand-in: journalled, refused with a
// forced code, answered on a thread of their own by target domain.
#include <algorithm>
#include <cstring>
#include <memory>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "platform_common/callback_thread.h"
#include "platform_common/reachability_probe.h"
#include "qor_dns/qor_dns.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/records.h"
#include "qor_os_adapter/mirt.h"
#include "qor_nettools/port_detect_testing.h"

namespace qor_nettools_testing {
namespace {

// Serves two kinds of detection, connectivity of a target list and the state of a server, from one
// shared state and one answer thread. Each entry point journals the request, looks up a forced
// code and builds the answer under the mutex, then passes it to the common routine that queues,
// holds or drops it. Scripted values are fixed when the call is made, while real probes run later
// on the answer thread. Held answers wait until they are released, and a reset discards them.
struct ConnectivityScript {
  uint8_t reachable = 0;
  uint32_t delay = 0;
};

struct PortDetectState {
  std::mutex mutex;  // guards everything below; never held while answering
  std::vector<tagANY_PORT_DETECT_REQUEST> connectivity;
  std::vector<tagSERVER_STATE_REQUEST> serverState;
  std::vector<std::thread::id> callers;
  std::map<std::string, int> forced;
  std::map<std::string, ConnectivityScript> connectivityScripts;
  std::map<std::string, uint32_t> stateScripts;
  PortAnswerMode mode = PortAnswerMode::kScripted;
  std::vector<std::function<void()>> held;
  std::function<void(const tagSERVER_STATE_REQUEST&)> serverStateHook;
};

PortDetectState& state() {
  // Never destroyed: the answer thread may run while statics go at exit.
  static PortDetectState* const instance = new PortDetectState();
  return *instance;
}

platform_common::CallbackThread& answerThread() {
  static platform_common::CallbackThread* const thread = new platform_common::CallbackThread("qor_port_detect");
  return *thread;
}

// Under the lock: journals the call and tells whether it is accepted.
int accept(const char* function) {
  state().callers.push_back(std::this_thread::get_id());
  // A forced code stays in force for every later call of that function until it is removed. The
  // caller's thread was recorded above, so refused calls count there too.
  auto it = state().forced.find(function);
  return it == state().forced.end() ? 0 : it->second;
}

// Replaces reachable and delay of every target with measured values, one target after another, so
// the waits can add up. A protocol that is neither ICMP nor UDP is tried as a TCP connect.
void probeConnectivity(tagANY_PORT_DETECT_REQUEST& request) {
  const int waitMs = platform_common::ProbeWaitMs();
  for (tagANY_PORT_DETECT_TARGET& target : request.targets) {
    const uint16_t port = platform_common::ProbePort(target.port);
    platform_common::ProbeOutcome outcome;
    if (target.protocol == QOR_PORT_DETECT_PROTOCOL_ICMP) {
      outcome = platform_common::ProbeIcmpEcho(target.domain, waitMs);
    } else if (target.protocol == QOR_PORT_DETECT_PROTOCOL_UDP) {
      outcome = platform_common::ProbeUdpOnce(target.domain, port, waitMs);
    } else {
      outcome = platform_common::ProbeTcpConnect(target.domain, port, waitMs);
    }
    target.reachable = outcome.reachable ? 1 : 0;
    // An unreachable target reports delay 0, so the delay means something only when reachable is
    // 1.
    target.delay = outcome.reachable ? static_cast<uint32_t>(outcome.delayMs) : 0;
  }
}

// "https://domain:port/path" with the path of `uri` ("/" when it has none).
std::string stateUrl(const tagSERVER_STATE_TARGET& target) {
  std::string path = "/";
  const size_t scheme = target.uri.find("://");
  const size_t slash = target.uri.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (slash != std::string::npos) {
    path = target.uri.substr(slash);
  }
  return "https://" + target.domain + ":" +
         std::to_string(platform_common::ProbePort(static_cast<uint16_t>(target.port))) + path;
}

// Returns 1 when the first target answers an HTTPS GET with a response code, else 0. Further
// targets are not looked at, and an empty list or a failed name lookup gives 0. It blocks, so it
// runs inside the delivery on the answer thread.
uint32_t probeServerState(const tagSERVER_STATE_REQUEST& request) {
  if (request.targets.empty()) {
    return 0;
  }
  const tagSERVER_STATE_TARGET& target = request.targets.front();
  VKD_NETB_IP_ADDR address{};
  if (VKD_NETB_DnsGetIpBySynResolve(target.domain.c_str(), VKD_NETB_FAMILY_ANY_IPV4_FIRST, 1, &address) !=
      VKD_NETB_OK) {
    return 0;
  }
  HttpTlsParam tls;
  // Works on a copy so that the certificate path can be filled in without changing the request.
  // The source must hold at least sizeof(HttpTlsParam) bytes.
  std::memcpy(&tls, request.tls, sizeof(tls));
  // A certificate path given by the caller wins; the probe setting only fills an empty one.
  if (tls.caCertPath[0] == '\0') {
    const std::string caFile = platform_common::ProbeCaFile();
    std::strncpy(tls.caCertPath, caFile.c_str(), sizeof(tls.caCertPath) - 1);
  }
  auto send = std::make_unique<HttpSynSendParam>();
  std::memset(send.get(), 0, sizeof(HttpSynSendParam));
  // The block was zeroed above and the copy stops one byte short, so the URL stays terminated even
  // when it is cut.
  std::strncpy(send->url, stateUrl(target).c_str(), sizeof(send->url) - 1);
  send->type = QOR_HTTP_METHOD_GET;
  // Points at a local, which is enough because the send is synchronous and ends before this
  // function returns.
  send->tlsParam = &tls;
  // The timeouts are whole seconds and must not become 0: 2500 ms gives 2, and 400 ms gives 0,
  // which is raised to 1.
  const int waitSec = std::max(1, platform_common::ProbeWaitMs() / 1000);
  send->tcp_timeout = waitSec;
  send->req_timeout = waitSec;
  const int ret = qor_http_syn_send_pinned(send.get(), address.text);
  // Any positive response code counts as answered, so a 404 or 500 also gives 1.
  const uint32_t answered = ret == 0 && send->resp_code > 0 ? 1 : 0;
  if (ret == 0) {
    // The body and headers go back through the shared allocator, as buffers handed between
    // libraries must.
    MIRT_MemFreeD(send->recv_body, __LINE__, __FILE__);
    MIRT_MemFreeD(send->out_header, __LINE__, __FILE__);
  }
  return answered;
}

// Under the lock: queues, holds or drops the answer as the mode says.
void answer(std::function<void()> delivery) {
  switch (state().mode) {
    case PortAnswerMode::kScripted:
    // Probed answers are queued like scripted ones, since the probing is part of the delivery
    // itself.
    case PortAnswerMode::kProbed:
      answerThread().Post(std::move(delivery));
      break;
    case PortAnswerMode::kHeld:
      state().held.push_back(std::move(delivery));
      break;
    case PortAnswerMode::kNever:
      break;
  }
}

}  // namespace

std::vector<tagANY_PORT_DETECT_REQUEST> ConnectivityRequests() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().connectivity;
}

std::vector<tagSERVER_STATE_REQUEST> ServerStateRequests() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().serverState;
}

std::vector<std::thread::id> PortDetectCallerThreads() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().callers;
}

void ForcePortDetectResult(const std::string& function, int code) {
  std::lock_guard<std::mutex> lock(state().mutex);
  // Code 0 means accepted, so it removes the entry instead of storing it.
  if (code == 0) {
    state().forced.erase(function);
  } else {
    state().forced[function] = code;
  }
}

void ScriptConnectivity(const std::string& domain, uint8_t reachable, uint32_t delay) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().connectivityScripts[domain] = ConnectivityScript{reachable, delay};
}

void ScriptServerState(const std::string& domain, uint32_t serverState) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().stateScripts[domain] = serverState;
}

void SetPortAnswerMode(PortAnswerMode mode) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().mode = mode;
}

std::size_t ReleaseHeldPortDetects() {
  std::vector<std::function<void()>> held;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    // Takes the whole list under the lock and posts it after the lock is released, in the order
    // the requests came. The mode is unchanged, so new requests are still held if it is kHeld.
    held.swap(state().held);
  }
  for (auto& delivery : held) {
    answerThread().Post(std::move(delivery));
  }
  return held.size();
}

void SetServerStateCallHook(std::function<void(const tagSERVER_STATE_REQUEST&)> hook) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().serverStateHook = std::move(hook);
}

bool WaitPortDetectIdle(std::chrono::milliseconds timeout) { return answerThread().WaitIdle(timeout); }

std::thread::id PortDetectThreadId() { return answerThread().ThreadId(); }

void ResetPortDetect() {
  // Waits without the mutex, since a callback that is still running may need it to call back into
  // these functions.
  answerThread().WaitIdle(std::chrono::seconds(5));
  std::lock_guard<std::mutex> lock(state().mutex);
  state().connectivity.clear();
  state().serverState.clear();
  state().callers.clear();
  state().forced.clear();
  state().connectivityScripts.clear();
  state().stateScripts.clear();
  state().mode = PortAnswerMode::kScripted;
  state().held.clear();
  state().serverStateHook = nullptr;
}

}  // namespace qor_nettools_testing

int qor_any_port_detect_new(tagANY_PORT_DETECT_REQUEST* request) {
  using namespace qor_nettools_testing;
  // A null request is refused with 1 and leaves no trace in the journals.
  if (request == nullptr) {
    return 1;
  }
  std::lock_guard<std::mutex> lock(state().mutex);
  state().connectivity.push_back(*request);
  const int code = accept("qor_any_port_detect_new");
  // A missing callback is no error here: the call is journalled and accepted, but nothing is
  // answered.
  if (code != 0 || request->callback == nullptr) {
    return code;
  }
  // The answer is built in a copy, so the caller's request stays untouched and need not outlive
  // the call. The callback gets a pointer to this copy, which is valid only while the callback
  // runs.
  tagANY_PORT_DETECT_REQUEST filled = *request;
  for (tagANY_PORT_DETECT_TARGET& target : filled.targets) {
    const auto it = state().connectivityScripts.find(target.domain);
    // A target without a script keeps the values it came with in the request.
    if (it != state().connectivityScripts.end()) {
      target.reachable = it->second.reachable;
      target.delay = it->second.delay;
    }
  }
  const bool probed = state().mode == PortAnswerMode::kProbed;
  answer([filled, probed]() mutable {
    if (probed) {
      probeConnectivity(filled);
    }
    filled.callback(&filled);
  });
  return 0;
}

int qor_server_state_detect(tagSERVER_STATE_REQUEST* request) {
  using namespace qor_nettools_testing;
  if (request == nullptr) {
    return 1;
  }
  std::function<void(const tagSERVER_STATE_REQUEST&)> hook;
  int code = 0;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().serverState.push_back(*request);
    hook = state().serverStateHook;
    code = accept("qor_server_state_detect");
    if (code == 0 && request->callback != nullptr) {
      // Zero-filled, so the shortened copy of the probe id below stays terminated.
      tagSERVER_STATE_REPLY reply{};
      std::strncpy(reply.probeId, request->probeId.c_str(), sizeof(reply.probeId) - 1);
      if (!request->targets.empty()) {
        // Only the first target's domain selects the script; without a script or a target the
        // state is 0.
        const auto it = state().stateScripts.find(request->targets.front().domain);
        reply.state = it == state().stateScripts.end() ? 0 : it->second;
      }
      const QorServerStateCallback callback = request->callback;
      if (state().mode == PortAnswerMode::kProbed) {
        // Copied because the probe runs after this call may have returned and the caller's request
        // may be gone.
        const tagSERVER_STATE_REQUEST copy = *request;
        answer([callback, reply, copy]() mutable {
          reply.state = probeServerState(copy);
          callback(&reply);
        });
      } else {
        answer([callback, reply]() mutable { callback(&reply); });
      }
    }
  }
  // The hook runs on the caller's thread after the mutex is released, so it may use the functions
  // above. It also runs for refused calls, and a queued answer may arrive before it finishes.
  if (hook) {
    hook(*request);
  }
  return code;
}

// Test controls of the dial test's probes (qor_any_port_detect_new,
// qor_server_state_detect): copies of every request, forced result codes, and
// the answer each accepted probe gets on the tools' own thread, by target
// domain: scripted at once, held until released, or never.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qor_nettools/port_detect.h"

namespace qor_nettools_testing {

enum class PortAnswerMode {
  kScripted,  // at once, on the tools' thread
  kHeld,      // kept until ReleaseHeldPortDetects()
  kNever,     // the callback does not come
  // Each target really probed on the tools' thread (platform_common's
  // reachability probes; ports through platform_common::ProbePort): ICMP, TCP
  // or UDP, the delay the round trip in ms; a server state by one HTTPS GET of
  // "https://<domain>:<port>/<path of uri>" to the domain's address as qor_dns
  // resolves it, with the request's TLS settings (an empty CA path taking
  // platform_common::ProbeCaFile). State 1 for any HTTP answer; a failed
  // connection or certificate is no answer.
  kProbed,
};

// Requests as handed in, in call order, refused ones included.
std::vector<tagANY_PORT_DETECT_REQUEST> ConnectivityRequests();
std::vector<tagSERVER_STATE_REQUEST> ServerStateRequests();
std::vector<std::thread::id> PortDetectCallerThreads();

// `function`: "qor_any_port_detect_new" or "qor_server_state_detect"; 0 accepts again.
void ForcePortDetectResult(const std::string& function, int code);

// What a target of `domain` answers (default: flag 0, delay 0 / state 0).
void ScriptConnectivity(const std::string& domain, uint8_t reachable, uint32_t delay);
void ScriptServerState(const std::string& domain, uint32_t state);
void SetPortAnswerMode(PortAnswerMode mode);
// Delivers the held answers in request order on the tools' thread; returns their count.
std::size_t ReleaseHeldPortDetects();

// Runs inside every later qor_server_state_detect call, on the caller's thread,
// after the request was journalled and its answer queued or held (null: none).
// Lets a test make an answer arrive while the caller is still starting probes.
void SetServerStateCallHook(std::function<void(const tagSERVER_STATE_REQUEST&)> hook);

bool WaitPortDetectIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
std::thread::id PortDetectThreadId();
// Requests, codes, scripts, mode and held answers back to the start.
void ResetPortDetect();

}  // namespace qor_nettools_testing

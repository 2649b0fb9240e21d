// Test controls of the site and optimal-access detection of the network-tools
// stand-in: copies of every request, forced result codes, and the answer each
// accepted detection gets on the tools' own thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qor_nettools/records.h"

namespace qor_nettools_testing {

// How the stand-in answers an accepted detection.
enum class AnswerMode {
  kScripted,  // at once, on the tools' thread, with the scripted answer
  kHeld,      // kept until ReleaseHeld()
  kNever,     // never: the callback does not come
  // Each target really probed with a few UDP datagrams waiting for their echo,
  // on the tools' thread. Sites: score = 1000 - (delay weight x mean round
  // trip + jitter weight x mean jitter + loss weight x loss percent), in
  // milliseconds and percent, never below -999; no echo at all scores -1000;
  // the best score is selected and listed first. Access nodes: delay = mean
  // round trip + the node's base delay, discard = loss percent; no echo gives
  // delay 65535 and discard 100; listed by discard, then delay.
  kProbed,
};

struct SiteAnswer {
  uint32_t msgId = 0;
  uint32_t errorCode = 0;
  uint32_t selectedIndex = 0;
  std::vector<tagBW_MULTI_SITE_DETECT_RESULT> results;
};

struct OptAnswer {
  uint32_t msgId = 0;
  uint32_t errorCode = 0;
  uint32_t param2 = 0;
  std::vector<tagOPT_MULTI_DETECT_INFO> results;
};

// Requests as they were during the call, in call order.
std::vector<tagQOS_WEIGHT> QosWeights();
std::vector<std::vector<tagQOS_ROLE>> QosRoles();
std::vector<std::vector<tagMULTI_SITE_DETECT_PARAM>> SiteRequests();
std::vector<std::vector<tagOPT_MULTI_DETECT_INFO>> OptRequests();
// Calls of one function ("qor_detect_start_mult_site_client", ...), refused ones included.
std::size_t CallCount(const std::string& function);

// The next `times` calls of `function` return `code` (-1: until cleared).
void ForceResult(const std::string& function, int code, int times = -1);

// The answer of every later accepted detection of that kind (default: error 0,
// selected index 0, no records).
void ScriptSiteAnswer(const SiteAnswer& answer);
void ScriptOptAnswer(const OptAnswer& answer);
void SetAnswerMode(AnswerMode mode);
// Delivers the held answers, in request order, on the tools' thread.
void ReleaseHeld();
std::size_t HeldCount();

// Probed mode: datagrams meant for `fixedPort` (10002, ...) go to
// `loopbackPort` instead (platform_common::MapProbePort, shared by every probed
// stand-in); each echo waits platform_common::ProbeWaitMs().
void MapPort(uint16_t fixedPort, uint16_t loopbackPort);

// Waits until every queued answer has been delivered.
bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// Requests, forced codes, scripts and held answers back to the start, and the
// shared probe settings with them (platform_common::ResetProbeSettings).
void Reset();

}  // namespace qor_nettools_testing

// The stand-in of the tools' site and optimal-access detection. Requests are
// copied during the call; an accepted detection is answered with the scripted
// answer on the stand-in's own thread, never inside the call, or held, or never.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include <algorithm>

#include "platform_common/callback_thread.h"
#include "platform_common/reachability_probe.h"
#include "platform_common/udp_echo_probe.h"
#include "platform_common/result_codes.h"
#include "qor_nettools/site_detect.h"
#include "qor_nettools/site_detect_testing.h"

namespace {

// Keeps one long-lived object that journals weights, roles and detection requests and answers the
// two kinds of detection. A call first counts itself and picks up any forced code, then records
// its arguments, and only then queues, holds or drops an answer according to the mode. In probed
// mode the answer thread sends UDP echoes to copies of the targets and ranks them, sites by a
// weighted score and nodes by loss and then delay. The free functions below forward to this
// object, and those that touch its journals or scripts take its mutex first.
constexpr int kProbeCount = 3;
// One below the lowest score of a site that answered, so a silent site sorts behind every measured
// one.
constexpr int32_t kNoMeasurement = -1000;
constexpr int32_t kLowestScore = -999;
// The largest 16-bit value marks a node that did not answer; measured delays are capped one below
// it.
constexpr uint16_t kNoDelay = 65535;

using qor_nettools_testing::AnswerMode;
using qor_nettools_testing::OptAnswer;
using qor_nettools_testing::SiteAnswer;

class SiteDetectTools {
 public:
  // Never destroyed: the answer thread may still run while statics go at exit.
  static SiteDetectTools& Instance() {
    static SiteDetectTools* instance = new SiteDetectTools;
    return *instance;
  }

  int Count(const char* function) {
    // The forced code is taken before the mutex is locked, and the call is counted whether or not
    // it will be refused.
    const std::optional<int> forced = codes_.Take(function);
    std::lock_guard<std::mutex> lock(mutex_);
    ++calls_[function];
    return forced ? *forced : 0;
  }

  int SetWeight(const tagQOS_WEIGHT* weight) {
    // Count locks the mutex itself and std::mutex is not recursive, so it has to finish before the
    // lock below. The other entry points keep the same order.
    const int result = Count("qor_detect_set_qos_weight");
    std::lock_guard<std::mutex> lock(mutex_);
    // A null pointer is journalled as a default record, so the journal has one entry per call. The
    // last entry is also the weight that probed site detections use.
    weights_.push_back(weight != nullptr ? *weight : tagQOS_WEIGHT{});
    return result;
  }

  int SetRoles(const std::vector<tagQOS_ROLE>* roles) {
    const int result = Count("qor_detect_set_qos_roles");
    std::lock_guard<std::mutex> lock(mutex_);
    // Null roles are journalled as an empty list, which keeps one entry per call.
    roles_.push_back(roles != nullptr ? *roles : std::vector<tagQOS_ROLE>());
    return result;
  }

  int StartSites(std::vector<tagMULTI_SITE_DETECT_PARAM>* sites, DetectCallBack callback) {
    const int result = Count("qor_detect_start_mult_site_client");
    std::lock_guard<std::mutex> lock(mutex_);
    siteRequests_.push_back(sites != nullptr ? *sites : std::vector<tagMULTI_SITE_DETECT_PARAM>());
    if (result != 0 || callback == nullptr) {
      // A forced code takes priority; without one, a missing callback is refused with -1. Either
      // way the request is already in the journal.
      return result == 0 ? -1 : result;
    }
    if (mode_ == AnswerMode::kProbed) {
      const std::vector<tagMULTI_SITE_DETECT_PARAM> targets = siteRequests_.back();
      // The weight is copied at call time, so a later change does not affect a probe already
      // queued. The values 2, 2 and 3 apply until a weight has been set.
      const tagQOS_WEIGHT weight = weights_.empty() ? tagQOS_WEIGHT{2, 2, 3} : weights_.back();
      thread_.Post([this, callback, targets, weight]() {
        SiteAnswer answer = ProbeSites(targets, weight);
        callback(answer.msgId, answer.errorCode, answer.selectedIndex, answer.results);
      });
      return 0;
    }
    // Copies the script as it stands now, so an answer that is held and released later still
    // carries the values from the time of the call.
    const SiteAnswer answer = siteAnswer_;
    Answer([callback, answer]() { callback(answer.msgId, answer.errorCode, answer.selectedIndex, answer.results); });
    return 0;
  }

  int StartOpt(std::vector<tagOPT_MULTI_DETECT_INFO>* nodes, OptDetectCallBack callback) {
    const int result = Count("qor_detect_start_opt_mult_site");
    std::lock_guard<std::mutex> lock(mutex_);
    optRequests_.push_back(nodes != nullptr ? *nodes : std::vector<tagOPT_MULTI_DETECT_INFO>());
    if (result != 0 || callback == nullptr) {
      return result == 0 ? -1 : result;
    }
    if (mode_ == AnswerMode::kProbed) {
      const std::vector<tagOPT_MULTI_DETECT_INFO> targets = optRequests_.back();
      thread_.Post([this, callback, targets]() {
        // Probing blocks, so it runs on the answer thread with the mutex free and other calls can
        // go on meanwhile.
        std::vector<tagOPT_MULTI_DETECT_INFO> results = ProbeNodes(targets);
        callback(0, 0, 0, results);
      });
      return 0;
    }
    const OptAnswer answer = optAnswer_;
    Answer([callback, answer]() {
      // The captured answer is const inside this lambda, so the callback is handed a local copy
      // that can be modified.
      std::vector<tagOPT_MULTI_DETECT_INFO> results = answer.results;
      callback(answer.msgId, answer.errorCode, answer.param2, results);
    });
    return 0;
  }

  void ReleaseHeld() {
    std::vector<std::function<void()>> held;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Emptying the list under the lock means that each held answer is posted once, even if two
      // threads release at the same time.
      held.swap(held_);
    }
    for (auto& task : held) {
      thread_.Post(std::move(task));
    }
  }

  void Reset() {
    // The wait must come before the lock, because a running callback may start another detection
    // and need the mutex. It gives up after five seconds.
    thread_.WaitIdle(std::chrono::milliseconds(5000));
    codes_.ClearAll();
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    weights_.clear();
    roles_.clear();
    siteRequests_.clear();
    optRequests_.clear();
    // Held answers are dropped here without ever reaching their callbacks.
    held_.clear();
    siteAnswer_ = SiteAnswer{};
    optAnswer_ = OptAnswer{};
    mode_ = AnswerMode::kScripted;
  }

  platform_common::ResultCodes& Codes() { return codes_; }
  platform_common::CallbackThread& Thread() { return thread_; }
  std::mutex& Mutex() { return mutex_; }

  // These members are public for the testing functions below, which must hold the mutex from
  // Mutex() while they read or write them.
  std::map<std::string, std::size_t> calls_;
  std::vector<tagQOS_WEIGHT> weights_;
  std::vector<std::vector<tagQOS_ROLE>> roles_;
  std::vector<std::vector<tagMULTI_SITE_DETECT_PARAM>> siteRequests_;
  std::vector<std::vector<tagOPT_MULTI_DETECT_INFO>> optRequests_;
  std::vector<std::function<void()>> held_;
  SiteAnswer siteAnswer_;
  OptAnswer optAnswer_;
  AnswerMode mode_ = AnswerMode::kScripted;

 private:
  SiteDetectTools() : thread_("nettools-site") {}

  // Ports and wait come from the probe settings every probed stand-in shares.
  platform_common::EchoMeasurement Probe(const std::string& host, uint16_t port) {
    return platform_common::ProbeUdpEcho(host, platform_common::ProbePort(port), kProbeCount,
                                         platform_common::ProbeWaitMs());
  }

  SiteAnswer ProbeSites(const std::vector<tagMULTI_SITE_DETECT_PARAM>& targets, const tagQOS_WEIGHT& weight) {
    SiteAnswer answer;
    for (const tagMULTI_SITE_DETECT_PARAM& target : targets) {
      const platform_common::EchoMeasurement m = Probe(target.ip, target.port);
      tagBW_MULTI_SITE_DETECT_RESULT r{};
      r.index = target.index;
      // Assume no answer first: a silent site keeps this score and the initial values of its other
      // fields, so its loss rates do not show the failure.
      r.score = kNoMeasurement;
      if (m.answered()) {
        // The base delay from the request is added to the measured one, so it also lowers the
        // score below.
        r.avg_delay_time = m.averageMs() + target.delay_base;
        r.max_delay_time = m.maximumMs() + target.delay_base;
        // The echo gives one jitter and one loss figure, so the send and receive fields get the
        // same values.
        r.avg_send_jitter_time = r.avg_recv_jitter_time = m.averageJitterMs();
        r.max_send_jitter_time = r.max_recv_jitter_time = m.maximumJitterMs();
        r.avg_send_loss_rate = r.max_send_loss_rate = m.lossPercent();
        r.avg_recv_loss_rate = r.max_recv_loss_rate = m.lossPercent();
        // With weights of 2 for delay, 2 for jitter and 3 for loss, a delay of 40, a jitter of 5
        // and no loss cost 80 + 10 + 0 = 90, which scores 910.
        const int32_t cost = weight.delay * r.avg_delay_time + weight.jitter * r.avg_send_jitter_time +
                             weight.lossRatio * m.lossPercent();
        // The floor keeps a very slow site above a silent one: a cost of 2500 would give -1500 and
        // is raised to -999.
        r.score = std::max(kLowestScore, 1000 - cost);
      }
      answer.results.push_back(r);
    }
    // Best score first; the stable sort leaves sites with equal scores in the order of the
    // request.
    std::stable_sort(answer.results.begin(), answer.results.end(),
                     [](const tagBW_MULTI_SITE_DETECT_RESULT& a, const tagBW_MULTI_SITE_DETECT_RESULT& b) {
                       return a.score > b.score;
                     });
    if (!answer.results.empty()) {
      // The first entry is marked even if no site answered, which is then the first one requested.
      // The selected index is the site's own index from the request, not its position in the
      // sorted results.
      answer.results.front().is_preferred = 1;
      answer.selectedIndex = static_cast<uint32_t>(answer.results.front().index);
    }
    return answer;
  }

  std::vector<tagOPT_MULTI_DETECT_INFO> ProbeNodes(std::vector<tagOPT_MULTI_DETECT_INFO> nodes) {
    for (tagOPT_MULTI_DETECT_INFO& node : nodes) {
      const platform_common::EchoMeasurement m = Probe(node.addr, node.port);
      // The sum is capped before it is narrowed to 16 bits. A sum of 65540 becomes 65534 instead
      // of wrapping to 4, and it stays distinct from the no-answer mark.
      node.delay = m.answered() ? static_cast<uint16_t>(std::min<int>(kNoDelay - 1, m.averageMs() + node.delayBase))
                                : kNoDelay;
      node.discard = static_cast<uint16_t>(m.lossPercent());
    }
    // Less loss beats a shorter delay: a node with loss 0 and delay 200 comes before one with loss
    // 10 and delay 20. Full ties keep the request order.
    std::stable_sort(nodes.begin(), nodes.end(), [](const tagOPT_MULTI_DETECT_INFO& a, const tagOPT_MULTI_DETECT_INFO& b) {
      return a.discard != b.discard ? a.discard < b.discard : a.delay < b.delay;
    });
    return nodes;
  }

  // Called with mutex_ held; the thread's own queue lock is separate.
  void Answer(std::function<void()> task) {
    switch (mode_) {
      case AnswerMode::kScripted:
        thread_.Post(std::move(task));
        break;
      case AnswerMode::kHeld:
        held_.push_back(std::move(task));
        break;
      case AnswerMode::kNever:
      case AnswerMode::kProbed:  // probed requests never reach here
        break;
    }
  }

  // Not covered by the mutex below: Count and Reset use it before they lock.
  platform_common::ResultCodes codes_;
  std::mutex mutex_;
  platform_common::CallbackThread thread_;
};

// Takes a reference so that the copy is made under the lock; passing by value would copy the
// member before the mutex is held. The caller then owns a snapshot that later calls cannot change.
template <class T>
T Locked(const T& value) {
  std::lock_guard<std::mutex> lock(SiteDetectTools::Instance().Mutex());
  return value;
}

}  // namespace

int qor_detect_set_qos_weight(const tagQOS_WEIGHT* weight) { return SiteDetectTools::Instance().SetWeight(weight); }

int qor_detect_start_mult_site_client(std::vector<tagMULTI_SITE_DETECT_PARAM>* sites, DetectCallBack callback) {
  return SiteDetectTools::Instance().StartSites(sites, callback);
}

int qor_detect_start_opt_mult_site(std::vector<tagOPT_MULTI_DETECT_INFO>* nodes, OptDetectCallBack callback) {
  return SiteDetectTools::Instance().StartOpt(nodes, callback);
}

int qor_detect_set_qos_roles(const std::vector<tagQOS_ROLE>* roles) {
  return SiteDetectTools::Instance().SetRoles(roles);
}

namespace qor_nettools_testing {

std::vector<tagQOS_WEIGHT> QosWeights() { return Locked(SiteDetectTools::Instance().weights_); }
std::vector<std::vector<tagQOS_ROLE>> QosRoles() { return Locked(SiteDetectTools::Instance().roles_); }
std::vector<std::vector<tagMULTI_SITE_DETECT_PARAM>> SiteRequests() {
  return Locked(SiteDetectTools::Instance().siteRequests_);
}
std::vector<std::vector<tagOPT_MULTI_DETECT_INFO>> OptRequests() {
  return Locked(SiteDetectTools::Instance().optRequests_);
}

std::size_t CallCount(const std::string& function) {
  const auto calls = Locked(SiteDetectTools::Instance().calls_);
  // Looks the name up with find, so a function that was never called gives 0. Refused calls are
  // included in the count.
  const auto it = calls.find(function);
  return it == calls.end() ? 0 : it->second;
}

void ForceResult(const std::string& function, int code, int times) {
  SiteDetectTools::Instance().Codes().Force(function, code, times);
}

void ScriptSiteAnswer(const SiteAnswer& answer) {
  std::lock_guard<std::mutex> lock(SiteDetectTools::Instance().Mutex());
  SiteDetectTools::Instance().siteAnswer_ = answer;
}

void ScriptOptAnswer(const OptAnswer& answer) {
  std::lock_guard<std::mutex> lock(SiteDetectTools::Instance().Mutex());
  SiteDetectTools::Instance().optAnswer_ = answer;
}

void SetAnswerMode(AnswerMode mode) {
  std::lock_guard<std::mutex> lock(SiteDetectTools::Instance().Mutex());
  SiteDetectTools::Instance().mode_ = mode;
}

void ReleaseHeld() { SiteDetectTools::Instance().ReleaseHeld(); }

void MapPort(uint16_t fixedPort, uint16_t loopbackPort) { platform_common::MapProbePort(fixedPort, loopbackPort); }

std::size_t HeldCount() { return Locked(SiteDetectTools::Instance().held_).size(); }

bool WaitIdle(std::chrono::milliseconds timeout) { return SiteDetectTools::Instance().Thread().WaitIdle(timeout); }

void Reset() {
  SiteDetectTools::Instance().Reset();
  platform_common::ResetProbeSettings();
}

}  // namespace qor_nettools_testing

// The stand-in's side of the conference module's callback: events injected by
// tests arrive on threads of the stand-in, as the real module's do, and their
// payload is overwritten once the callback returned, so a handler that kept
// the address instead of a copy reads the overwrite.
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "conf_journal.h"
#include "zel_conf/testing.h"
#include "zel_conf/zel_conf.h"

namespace {

class Injectors {
 public:
  // Deliberately leaked: an injector thread may outlive the statics.
  static Injectors& Instance() {
    static Injectors* instance = new Injectors;
    return *instance;
  }

  void Start(std::thread thread) {
    std::lock_guard<std::mutex> lock(mutex_);
    threads_.push_back(std::move(thread));
  }

  void JoinAll() {
    // Threads started while we join (a probe answered from a handler) are
    // taken in the next round.
    for (;;) {
      std::vector<std::thread> taken;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        taken.swap(threads_);
      }
      if (taken.empty()) {
        return;
      }
      for (std::thread& thread : taken) {
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
          thread.join();
        } else if (thread.joinable()) {
          thread.detach();
        }
      }
    }
  }

  std::atomic<zel_conf_testing::MngDetectAnswer> mngDetectAnswer{zel_conf_testing::MngDetectAnswer::Never};

 private:
  Injectors() = default;
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

// Runs one event through the callback on the calling thread, then overwrites
// the payload the callback was handed.
void Deliver(ZelConfNotifyCallback callback, zel_conf_testing::InjectedEvent event) {
  void* payload = event.nullPayload ? nullptr : static_cast<void*>(event.bytes.data());
  if (!event.nullPayload && event.bytes.empty()) {
    payload = nullptr;
  }
  const int length = event.length >= 0 ? event.length : static_cast<int>(event.bytes.size());
  callback(event.id, event.p1, event.p2, payload, length);
  // An empty vector's data() may be null, and memset on null is undefined even
  // for zero bytes.
  if (!event.bytes.empty()) {
    std::memset(event.bytes.data(), zel_conf_testing::kInjectorOverwrite, event.bytes.size());
  }
}

}  // namespace

namespace zel_conf_internal {

// Called by ConfMngDetect after it journalled the probe.
void AnswerMngDetect(unsigned int gatewaySno) {
  using zel_conf_testing::MngDetectAnswer;
  const MngDetectAnswer answer = Injectors::Instance().mngDetectAnswer.load();
  if (answer == MngDetectAnswer::Never) {
    return;
  }
  zel_conf_testing::InjectedEvent event;
  event.id = 39;
  event.p1 = answer == MngDetectAnswer::Reachable ? 1 : 0;
  event.p2 = static_cast<int>(gatewaySno);
  zel_conf_testing::InjectEvent(event);
}

}  // namespace zel_conf_internal

namespace zel_conf_testing {

bool InjectEvent(const InjectedEvent& event) {
  const ZelConfNotifyCallback callback = RegisteredCallback();
  if (callback == nullptr) {
    return false;
  }
  Injectors::Instance().Start(std::thread(Deliver, callback, event));
  return true;
}

bool InjectEventAndWait(const InjectedEvent& event) {
  const ZelConfNotifyCallback callback = RegisteredCallback();
  if (callback == nullptr) {
    return false;
  }
  std::thread(Deliver, callback, event).join();
  return true;
}

void JoinInjectors() { Injectors::Instance().JoinAll(); }

void SetMngDetectAnswer(MngDetectAnswer answer) { Injectors::Instance().mngDetectAnswer.store(answer); }
MngDetectAnswer GetMngDetectAnswer() { return Injectors::Instance().mngDetectAnswer.load(); }

}  // namespace zel_conf_testing

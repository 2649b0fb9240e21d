// Wiping the secrets of a never-destroyed instance at exit.
//
// The two workers, the engine's callback thread and the platform's timer
// threads are detached and run on while the process exits, so a reply or an
// expiry may still call into a component after static objects have begun to
// go. Such a component's one instance is built on the heap on first use and
// never destroyed; what it holds of a user's secrets is wiped instead by a
// static `ExitWiper` of the component's file, whose destruction (at exit or
// unload, with the file's other static objects) calls the instance's
// `wipeSecretsAtExit`. That call takes the locks the readers take and leaves
// the instance usable: a late caller finds the records at their defaults
// instead of freed memory. It must not log, since the logging library may be
// gone by then.
#pragma once

#include <atomic>

namespace loginlogic {

// T provides a public `void wipeSecretsAtExit() noexcept`.
template <class T>
class ExitWiper {
 public:
  constexpr ExitWiper() = default;
  ExitWiper(const ExitWiper&) = delete;
  ExitWiper& operator=(const ExitWiper&) = delete;

  ~ExitWiper() {
    if (T* instance = instance_.load(std::memory_order_acquire)) {
      instance->wipeSecretsAtExit();
    }
  }

  // Takes note of the instance just built and returns it.
  T* watch(T* instance) {
    instance_.store(instance, std::memory_order_release);
    return instance;
  }

 private:
  std::atomic<T*> instance_{nullptr};
};

}  // namespace loginlogic

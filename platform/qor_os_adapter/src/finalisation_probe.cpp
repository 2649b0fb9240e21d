// The test probe that runs when this layer is finalised at exit.
#include <atomic>

#include "qor_os_adapter/testing.h"

namespace {

std::atomic<void (*)()> g_finalisationProbe{nullptr};

// A finaliser rather than a static object's destructor: it runs after the
// static objects of every library that depends on this one.
__attribute__((destructor)) void RunFinalisationProbe() {
  void (*probe)() = g_finalisationProbe.exchange(nullptr);
  if (probe != nullptr) {
    probe();
  }
}

}  // namespace

namespace mirt_testing {

void SetFinalisationProbe(void (*probe)()) { g_finalisationProbe.store(probe); }

}  // namespace mirt_testing

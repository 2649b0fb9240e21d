// The command counter: bumped once per command by the module's worker, so it is
// a bare relaxed atomic with no lock and no allocation.
#include <atomic>
#include <cstdint>

#include "qor_track/qor_track.h"
#include "qor_track/testing.h"

namespace {
std::atomic<uint64_t> g_msgDotCount{0};
}

extern "C" void Track_MsgDotCount(int count) {
  if (count > 0) {
    g_msgDotCount.fetch_add(static_cast<uint64_t>(count), std::memory_order_relaxed);
  }
}

namespace qor_track::testing {

uint64_t MsgDotCount() { return g_msgDotCount.load(std::memory_order_relaxed); }

void ResetMsgDotCount() { g_msgDotCount.store(0, std::memory_order_relaxed); }

}  // namespace qor_track::testing

#include <atomic>
#include <cstdlib>

#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {
// Trivially destructible, so it stays valid while other statics are torn down.
std::atomic<long long> g_liveAllocations{0};
std::atomic<int> g_failingAllocations{0};

// Takes one of the failures a test asked for, if any is left.
bool takeFailure() {
  int left = g_failingAllocations.load(std::memory_order_relaxed);
  while (left > 0) {
    if (g_failingAllocations.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
      return true;
    }
  }
  return false;
}
}  // namespace

void* MIRT_MemMallocS(size_t size) {
  if (takeFailure()) return nullptr;
  // A zero-size request still yields a distinct block, so null always means failure.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) g_liveAllocations.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void MIRT_MemFreeD(void* p, int /*line*/, const char* /*file*/) {
  if (p == nullptr) return;
  g_liveAllocations.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

void MIRT_MemFreeSetNullD(void** pp, int line, const char* file) {
  if (pp == nullptr) return;
  MIRT_MemFreeD(*pp, line, file);
  *pp = nullptr;
}

namespace mirt_testing {
long long LiveAllocations() { return g_liveAllocations.load(std::memory_order_relaxed); }
void FailNextAllocations(int count) { g_failingAllocations.store(count > 0 ? count : 0, std::memory_order_relaxed); }
}  // namespace mirt_testing

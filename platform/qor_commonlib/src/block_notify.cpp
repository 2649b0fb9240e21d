// Keeps the last notice limit for tests and logs each change of it.
#include <atomic>

#include "qor_commonlib/block_notify.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

namespace {
// Trivially destructible: callable while statics go.
std::atomic<int> g_lastCount{0};
std::atomic<unsigned long> g_calls{0};
}  // namespace

namespace qor_commonlib {

void UpdateBlockNotifyMaxCount(int count) {
  g_lastCount.store(count, std::memory_order_relaxed);
  g_calls.fetch_add(1, std::memory_order_relaxed);
  QOR_LOG("qor_commonlib", LOG_LEVEL_INFO) << "block notify max count: " << count;
}

}  // namespace qor_commonlib

namespace commonlib_testing {
int LastBlockNotifyMaxCount() { return g_lastCount.load(std::memory_order_relaxed); }
unsigned long BlockNotifyMaxCountCalls() { return g_calls.load(std::memory_order_relaxed); }
void ResetBlockNotifyMaxCount() {
  g_lastCount.store(0, std::memory_order_relaxed);
  g_calls.store(0, std::memory_order_relaxed);
}
}  // namespace commonlib_testing

// The websocket block settings are kept for the library's websocket service;
// no websocket connection of this library uses them yet.
#include "qor_httptrans/websocket_adapt.h"

#include <atomic>

#include "qor_commonlib/log_stream.h"
#include "qor_httptrans/testing.h"

namespace {
// Process-wide record of the websocket block time and timer interval last handed in, plus how
// often each setter ran. The setters store, count and log; the testing functions read the same
// four atomics back or zero them. Each atomic stands alone, so a value and its counter read
// together are not one snapshot.
std::atomic<uint64_t> g_blockTime{0};
std::atomic<uint32_t> g_blockTimerInterval{0};
std::atomic<int> g_blockTimeUpdates{0};
std::atomic<int> g_blockTimerStarts{0};
}  // namespace

void WebsocketAdapt::qor_update_block_time(uint64_t blockTime) {
  g_blockTime.store(blockTime);
  // Counts calls, not changes: passing 5 twice leaves the time at 5 and the count at 2.
  g_blockTimeUpdates.fetch_add(1);
  QOR_LOG("qor_httptrans", LOG_LEVEL_INFO) << "websocket block time = " << static_cast<unsigned long long>(blockTime);
}

void WebsocketAdapt::qor_start_lws_service_block_timer(uint32_t intervalMs) {
  g_blockTimerInterval.store(intervalMs);
  g_blockTimerStarts.fetch_add(1);
  QOR_LOG("qor_httptrans", LOG_LEVEL_INFO) << "websocket block timer interval = " << intervalMs;
}

namespace qor_http_testing {
uint64_t WebsocketBlockTime() { return g_blockTime.load(); }
uint32_t WebsocketBlockTimerInterval() { return g_blockTimerInterval.load(); }
int WebsocketBlockTimeUpdates() { return g_blockTimeUpdates.load(); }
int WebsocketBlockTimerStarts() { return g_blockTimerStarts.load(); }
void ResetWebsocketSettings() {
  g_blockTime.store(0);
  g_blockTimerInterval.store(0);
  g_blockTimeUpdates.store(0);
  g_blockTimerStarts.store(0);
}
}  // namespace qor_http_testing

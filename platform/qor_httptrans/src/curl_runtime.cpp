// Process-wide libcurl state: one global initialisation, handle counts, request
// ids and the time-out unit.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "qor_httptrans/testing.h"
#include "transfer_settings.h"

namespace qor_http {
namespace {
std::atomic<int> g_liveEasyHandles{0};
std::atomic<uint32_t> g_requestCounter{0};
std::atomic<long> g_timeoutUnitMs{1000};
}  // namespace

void EnsureCurlReady() {
  // Threads that arrive during the first call wait inside call_once, so no easy or multi handle is
  // created before the global setup has ended.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* NewEasyHandle() {
  EnsureCurlReady();
  CURL* easy = curl_easy_init();
  // Only a handle that exists is counted, and FreeEasyHandle ignores null, so the count returns to
  // 0 once each handle is freed.
  if (easy != nullptr) g_liveEasyHandles.fetch_add(1, std::memory_order_relaxed);
  return easy;
}

void FreeEasyHandle(CURL* easy) {
  if (easy == nullptr) return;
  curl_easy_cleanup(easy);
  g_liveEasyHandles.fetch_sub(1, std::memory_order_relaxed);
}

std::string NextRequestId() {
  char text[40];
  // fetch_add returns the old value, so the first id ends in 1: process 4660 gives "qh-1234-1".
  // The longest id has 22 characters and fits.
  std::snprintf(text, sizeof(text), "qh-%x-%u", static_cast<unsigned>(::getpid()),
                g_requestCounter.fetch_add(1, std::memory_order_relaxed) + 1);
  return text;
}

long TimeoutUnitMs() { return g_timeoutUnitMs.load(std::memory_order_relaxed); }

}  // namespace qor_http

namespace qor_http_testing {
int LiveTransfers() { return qor_http::g_liveEasyHandles.load(std::memory_order_relaxed); }
void SetTimeoutUnitMs(uint32_t ms) { qor_http::g_timeoutUnitMs.store(ms == 0 ? 1 : ms); }
void ResetTimeoutUnit() { qor_http::g_timeoutUnitMs.store(1000); }
}  // namespace qor_http_testing

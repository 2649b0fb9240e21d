// The journal of requests that tests switch on to see what libcurl was told.
#include <atomic>
#include <map>
#include <mutex>

#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/testing.h"
#include "transfer_settings.h"

namespace qor_http {
namespace {
std::atomic<bool> g_recording{false};
// Guards both the journal and the resolve overrides.
std::mutex g_journalMutex;
std::vector<qor_http_testing::RecordedRequest>& Journal() {
  static auto* journal = new std::vector<qor_http_testing::RecordedRequest>();  // outlives exit-time users
  return *journal;
}
std::map<std::string, std::string>& ResolveOverrides() {
  static auto* overrides = new std::map<std::string, std::string>();
  return *overrides;
}
// Lets a lookup skip the mutex while no override is set.
std::atomic<bool> g_haveOverrides{false};
}  // namespace

// True with an empty address means that the name must fail to resolve; false means that the host
// has no override. The host must match exactly, including case.
bool FindResolveOverride(const std::string& host, std::string* address) {
  if (!g_haveOverrides.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(g_journalMutex);
  auto found = ResolveOverrides().find(host);
  if (found == ResolveOverrides().end()) return false;
  *address = found->second;
  return true;
}

void TransferSettings::Record(const char* kind, const std::string& requestId, const std::string& filePath) const {
  // Costs one atomic read while recording is off. The entry is then built without the lock, which
  // is held only to add it.
  if (!g_recording.load(std::memory_order_acquire)) return;
  qor_http_testing::RecordedRequest entry;
  entry.kind = kind;
  entry.requestId = requestId;
  entry.url = url_;
  entry.method = methodName();
  entry.headers = headers_;
  // For other methods the entry's body stays empty, even if one was given.
  if (method_ == QOR_HTTP_METHOD_POST || method_ == QOR_HTTP_METHOD_PUT) entry.body.assign(body_, bodyLength_);
  entry.pinnedAddress = pinnedAddress_;
  entry.connectTo = connectTo_;
  entry.connectTimeoutMs = connectTimeoutMs_;
  entry.totalTimeoutMs = totalTimeoutMs_;
  entry.verifyPeer = verify_;
  entry.verifyHost = verify_;
  // At most one of the two CA fields is filled, and with verification off both stay empty.
  if (verify_ && caSource_ == CaSource::kFile) entry.caFile = caPath_;
  if (verify_ && caSource_ == CaSource::kFolder) entry.caPath = caPath_;
  entry.proxy = proxyAddress_;
  entry.proxyPort = proxyAddress_.empty() ? 0 : proxyPort_;
  entry.proxyAccount = proxyAccount_;
  entry.proxyPasswordLength = proxyPassword_.size();
  entry.filePath = filePath;
  std::lock_guard<std::mutex> lock(g_journalMutex);
  Journal().push_back(std::move(entry));
}

}  // namespace qor_http

namespace qor_http_testing {

void RecordRequests(bool on) {
  std::lock_guard<std::mutex> lock(qor_http::g_journalMutex);
  // Clears on stopping too, so a test must read the entries before it switches recording off.
  qor_http::Journal().clear();
  qor_http::g_recording.store(on, std::memory_order_release);
}

std::vector<RecordedRequest> RecordedRequests() {
  std::lock_guard<std::mutex> lock(qor_http::g_journalMutex);
  // The copy is made under the lock, so the caller can walk through it while transfers go on
  // recording.
  return qor_http::Journal();
}

void SetResolveOverride(const std::string& host, const std::string& address) {
  std::lock_guard<std::mutex> lock(qor_http::g_journalMutex);
  qor_http::ResolveOverrides()[host] = address;
  // Raised after the map was filled, so a lookup that sees the flag also finds the entry. A second
  // call for the same host replaces its address.
  qor_http::g_haveOverrides.store(true, std::memory_order_release);
}

void ClearResolveOverrides() {
  std::lock_guard<std::mutex> lock(qor_http::g_journalMutex);
  qor_http::ResolveOverrides().clear();
  qor_http::g_haveOverrides.store(false, std::memory_order_release);
}

void ClearRecordedRequests() {
  std::lock_guard<std::mutex> lock(qor_http::g_journalMutex);
  qor_http::Journal().clear();
}

}  // namespace qor_http_testing

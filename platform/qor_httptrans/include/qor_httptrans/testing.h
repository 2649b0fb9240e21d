// Test controls of the HTTP transport: live counts, a journal of every request
// as libcurl was told to send it, a time-out unit, and the websocket settings.
// Production code never calls these.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qor_http_testing {

// One request as configured on libcurl, recorded while recording is on.
struct RecordedRequest {
  std::string kind;     // "sync", "download" or "upload"
  std::string requestId;
  std::string url;
  std::string method;   // "POST", "PUT", "GET", "DELETE"
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, caller's order
  std::string body;
  std::string pinnedAddress;  // "" when not pinned
  std::string connectTo;      // the libcurl connect-to entry, "" when not pinned
  long connectTimeoutMs = 0;
  long totalTimeoutMs = 0;
  bool verifyPeer = false;
  bool verifyHost = false;
  std::string caFile;   // CA file handed to libcurl, "" for none
  std::string caPath;   // CA folder handed to libcurl, "" for none
  std::string proxy;    // "" when no proxy
  uint32_t proxyPort = 0;
  std::string proxyAccount;
  size_t proxyPasswordLength = 0;  // the password itself is never recorded
  std::string filePath;            // downloads
};

// Starts (clearing earlier entries) or stops recording.
void RecordRequests(bool on);
std::vector<RecordedRequest> RecordedRequests();
void ClearRecordedRequests();

// Download handles not yet released.
int LiveDownloadHandles();
// Upload handles not yet released (LiveDownloadHandles counts both kinds).
int LiveUploadHandles();
// Every upload accepted from now on gets this handle, as a library that reuses
// handles would (0 ends it): a second upload under a live handle replaces the
// first one's entry, whose completion then never runs.
void RepeatUploadHandle(uint32_t handle);
// While on, qor_http_upload_file returns only once its upload's response (or
// failure) is in and its completion is starting on the library's thread: the
// completion races the caller's use of the returned handle.
void CompleteUploadsAsCallReturns(bool on);

// libcurl easy handles alive now (exchanges and downloads in flight).
int LiveTransfers();
// Blocks until no download is running on the library's thread (released or not),
// at most timeoutMs; true when idle.
bool WaitDownloadsIdle(int timeoutMs);

// Host names that the transport resolves without asking any name server: a
// request to `host` connects to `address` (a loopback literal in tests); an empty
// address makes the name fail to resolve (QOR_HTTP_ERR_NETWORK). Tests use it so
// that a URL with an origin name never leads to a real DNS query.
void SetResolveOverride(const std::string& host, const std::string& address);
void ClearResolveOverrides();

// Milliseconds per time-out unit of the records (1000 by default, the records
// being in seconds). Tests lower it to exercise time-outs in milliseconds.
void SetTimeoutUnitMs(uint32_t ms);
void ResetTimeoutUnit();

// What WebsocketAdapt was last given (0 before any call) and how often.
uint64_t WebsocketBlockTime();
uint32_t WebsocketBlockTimerInterval();
int WebsocketBlockTimeUpdates();
int WebsocketBlockTimerStarts();
void ResetWebsocketSettings();

}  // namespace qor_http_testing

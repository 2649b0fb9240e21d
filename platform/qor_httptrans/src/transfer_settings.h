// Everything one transfer needs, copied out of the caller's record and checked,
// and the code that hands it to a libcurl easy handle. Shared by the synchronous
// exchange and the downloads, so both treat TLS, proxies, headers and time-outs
// the same way.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qor_httptrans/records.h"

namespace qor_http {

// Which CA material verifies the server when verification is on.
enum class CaSource { kSystemStore, kFile, kFolder };

struct TransferInput {
  const char* url = nullptr;
  size_t urlCapacity = 0;        // bytes of the URL field, 0 for a plain pointer
  int method = 0;                // QOR_HTTP_METHOD_*
  const char* body = nullptr;
  uint32_t bodyLength = 0;
  const HttpHeaderItem* headers = nullptr;
  uint32_t headerCount = 0;
  const HttpTlsParam* tls = nullptr;
  const HttpProxyParam* proxy = nullptr;
  long connectTimeoutUnits = 0;  // record units (seconds); <= 0 for the default
  long totalTimeoutUnits = 0;
  const char* pinnedAddress = nullptr;
  bool copyBody = false;         // downloads outlive the record
};

class TransferSettings {
 public:
  TransferSettings() = default;
  TransferSettings(const TransferSettings&) = delete;
  TransferSettings& operator=(const TransferSettings&) = delete;
  // Wipes the copies that may hold secrets (body, proxy password, headers).
  ~TransferSettings();

  // Copies and checks the input; QOR_HTTP_OK or QOR_HTTP_ERR_PARAM.
  int Load(const TransferInput& input);

  // Configures the easy handle; the header list it builds is owned by `this`
  // and must outlive the transfer. QOR_HTTP_OK or an error code.
  int Apply(CURL* easy);

  // Adds this transfer to the test journal when recording is on.
  void Record(const char* kind, const std::string& requestId, const std::string& filePath) const;

  const std::string& url() const { return url_; }
  const std::string& pinnedAddress() const { return pinnedAddress_; }
  long totalTimeoutMs() const { return totalTimeoutMs_; }
  const char* methodName() const;
  // A test override says the URL's host does not resolve: do not perform.
  bool resolveRefused() const { return resolveRefused_; }

 private:
  int BuildConnectTo();
  int ApplyResolveOverride(CURL* easy);

  std::string url_;
  int method_ = 0;
  std::string bodyCopy_;
  const char* body_ = nullptr;
  size_t bodyLength_ = 0;
  std::vector<std::pair<std::string, std::string>> headers_;
  curl_slist* headerList_ = nullptr;
  bool verify_ = true;
  CaSource caSource_ = CaSource::kSystemStore;
  std::string caPath_;
  std::string proxyAddress_;
  uint32_t proxyPort_ = 0;
  std::string proxyAccount_;
  std::string proxyPassword_;
  long connectTimeoutMs_ = 0;
  long totalTimeoutMs_ = 0;
  std::string pinnedAddress_;
  std::string connectTo_;
  curl_slist* connectToList_ = nullptr;
  curl_slist* resolveList_ = nullptr;
  bool resolveRefused_ = false;
};

// The test override for a host: true with the address ("" = fails) when set.
bool FindResolveOverride(const std::string& host, std::string* address);

// libcurl's result as the library's code (see qor_http.h).
int MapCurlCode(CURLcode code);

// A fresh id for a request's log lines and requestId field.
std::string NextRequestId();

// curl_global_init exactly once, before any handle exists.
void EnsureCurlReady();

// Easy handles counted for qor_http_testing::LiveTransfers.
CURL* NewEasyHandle();
void FreeEasyHandle(CURL* easy);

// Milliseconds per record time-out unit (1000 unless a test changed it).
long TimeoutUnitMs();

}  // namespace qor_http

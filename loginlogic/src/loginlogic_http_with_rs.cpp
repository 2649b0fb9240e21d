// Requests with address fail-over over the transport library.
//
// An attempt on a resolved IP address is pinned: the record keeps the URL the
// caller gave while the transport connects to the address, so the Host header,
// the TLS server name and the certificate check all follow the origin host name
// and a refused address costs one refused connect. The record then gets the
// URL with the address in it, so the caller (and the log) sees where the
// attempt went.
#include "loginlogic_http_with_rs.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#include "loginlogic_log.h"
#include "loginlogic_rs_cache.h"
#include "loginlogic_utils.h"
#include "qor_commonlib/intelligent_analyse.h"
#include "qor_httptrans/qor_http.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "win32compat/guid.h"

namespace loginlogic {

namespace {

constexpr int kFilterUrl = 14;
constexpr const char* kTraceIdHeader = "traceid";
// No caller sends anywhere near this many headers; a larger count is a broken
// record, and refusing it keeps the size of the temporary array from wrapping.
constexpr uint32_t kMaxCallerHeaders = 4096;

std::string maskUrl(const std::string& url) { return LogStream::FilterWord(url, kFilterUrl); }

// A fixed text field of a record, which the transport may have filled to the brim.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

std::string hostOf(const std::string& url) {
  std::string host;
  int port = 0;
  LoginUtils::parseUrl(url, host, port);
  return host;
}

// The entries that a pinned connect can go to: the RS server hands out IPv4
// literals; an IPv6 literal is accepted as well since the transport handles it.
bool isIpLiteral(const std::string& text) {
  if (LoginUtils::isIPv4(text)) return true;
  in6_addr v6;
  return inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

// The caller's headers followed by one "traceid" item; null when it cannot be
// allocated. `copyCode` receives the sum of the copy codes.
HttpHeaderItem* buildHeaders(const HttpHeaderItem* callerHeaders, uint32_t callerCount, const std::string& traceId,
                             int& copyCode) {
  copyCode = 0;
  if (callerCount > kMaxCallerHeaders) return nullptr;
  const size_t count = static_cast<size_t>(callerCount) + 1;
  auto* items = new (std::nothrow) HttpHeaderItem[count];
  if (items == nullptr) return nullptr;
  const size_t bytes = count * sizeof(HttpHeaderItem);
  memset_s(items, bytes, 0, bytes);
  if (callerCount > 0) {
    // A null array with a count fails this copy, leaving the items empty, and
    // the transport skips items without a name.
    copyCode += memcpy_s(items, bytes, callerHeaders, callerCount * sizeof(HttpHeaderItem));
  }
  HttpHeaderItem& last = items[callerCount];
  copyCode += strcpy_s(last.header_name, sizeof(last.header_name), kTraceIdHeader);
  copyCode += strcpy_s(last.header_value, sizeof(last.header_value), traceId.c_str());
  return items;
}

// A fresh trace id and the header array that carries it after the caller's
// items; null (logged) when the array cannot be allocated. A failed copy is
// reported through `copyCode` and the request still goes out.
HttpHeaderItem* headersWithTraceId(const HttpHeaderItem* callerHeaders, uint32_t callerCount, std::string& traceId,
                                   int& copyCode) {
  traceId = HttpWithRs::createTraceId();
  HttpHeaderItem* headers = buildHeaders(callerHeaders, callerCount, traceId, copyCode);
  if (headers == nullptr) LOGIC_LOG_ERR << "qor_http_syn_send malloc error.";
  return headers;
}

void freeHeaders(HttpHeaderItem* items, uint32_t callerCount) {
  if (items == nullptr) return;
  // The caller's headers may carry credentials.
  const size_t bytes = (static_cast<size_t>(callerCount) + 1) * sizeof(HttpHeaderItem);
  memset_s(items, bytes, 0, bytes);
  delete[] items;
}

// What a previous attempt left in the response fields is released, so each
// attempt starts from the state the transport expects. A reply that no caller
// will read may still carry a session cookie or a token, so it is wiped first.
void resetResponse(HttpSynSendParam* param) {
  param->resp_code = 700;
  memset_s(param->redirect_url, sizeof(param->redirect_url), 0, sizeof(param->redirect_url));
  memset_s(param->out_real_auth_name, sizeof(param->out_real_auth_name), 0, sizeof(param->out_real_auth_name));
  if (param->out_header != nullptr) {
    const size_t bytes = static_cast<size_t>(param->out_header_num) * sizeof(HttpHeaderItem);
    memset_s(param->out_header, bytes, 0, bytes);
    MIRT_MemFreeD(param->out_header, __LINE__, __FILE__);
    param->out_header = nullptr;
  }
  param->out_header_num = 0;
  if (param->recv_body != nullptr) {
    const size_t length = std::strlen(param->recv_body);
    memset_s(param->recv_body, length, 0, length);
    MIRT_MemFreeD(param->recv_body, __LINE__, __FILE__);
    param->recv_body = nullptr;
  }
}

void writeAnalysis(const char* function, const char* requestId, const std::string& url, int32_t respCode) {
  IntelligentAnalyseDoStubToLog("native_sdk", "HTTP", LOG_LEVEL_INFO, function, "[reqid:%s][resp:%s] status = %d.",
                                requestId, maskUrl(url).c_str(), respCode);
}

// One attempt on one candidate; the record's url holds the attempt's URL after it.
int32_t sendToCandidate(HttpSynSendParam* param, const std::string& originUrl, const std::string& host,
                        const std::string& entry) {
  const std::string attemptUrl = LoginUtils::replaceUrlHost(originUrl, host, entry);
  const bool pinned = entry != host && isIpLiteral(entry);
  int32_t ret = 0;
  if (pinned) {
    strcpy_s(param->url, sizeof(param->url), originUrl.c_str());
    ret = qor_http_syn_send_pinned(param, entry.c_str());
  } else {
    if (strcpy_s(param->url, sizeof(param->url), attemptUrl.c_str()) != TRELISC_EOK) {
      LOGIC_LOG_ERR << "secure func return err: url does not fit, length = " << attemptUrl.size();
    }
    ret = qor_http_syn_send_ex(param, 0);
  }
  if (pinned && strcpy_s(param->url, sizeof(param->url), attemptUrl.c_str()) != TRELISC_EOK) {
    LOGIC_LOG_ERR << "secure func return err: url does not fit, length = " << attemptUrl.size();
  }
  return ret;
}

// The GUID text of the last successful call, which stands in when none can be
// made. Never destroyed, as the address cache: a detached worker may make an id
// while the process exits.
struct FallbackGuid {
  std::mutex mutex;
  std::string text;
};

FallbackGuid& fallbackGuid() {
  static FallbackGuid* const fallback = new FallbackGuid();
  return *fallback;
}

}  // namespace

std::string HttpWithRs::createTraceId() {
  FallbackGuid& fallback = fallbackGuid();
  GUID guid{};
  if (CoCreateGuid(&guid) != WIN32COMPAT_S_OK) {
    LOGIC_LOG_WARN << "CoCreateGuid failed, the trace id repeats the last one";
    std::lock_guard<std::mutex> lock(fallback.mutex);
    return "pc-" + fallback.text;
  }
  char text[64] = {0};
  std::snprintf(text, sizeof(text), "{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(guid.Data1), static_cast<unsigned>(guid.Data2),
                static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  {
    std::lock_guard<std::mutex> lock(fallback.mutex);
    fallback.text = text;
  }
  return std::string("pc-") + text;
}

int32_t HttpWithRs::httpSynSend(HttpSynSendParam* param, HttpWithRsCheckFunc check, void* userData) {
  if (param == nullptr) {
    LOGIC_LOG_ERR << "httpSynSendParam == nullptr";
    return 1;
  }
  const std::string originUrl = fieldText(param->url);
  const std::string host = hostOf(originUrl);
  LOGIC_LOG_INFO << "request originUrl = " << maskUrl(originUrl);
  if (host.empty()) return 1;

  const std::vector<std::string> candidates = RSCache::getInst().getAddressList(host);
  HttpHeaderItem* const callerHeaders = param->header;
  const uint32_t callerCount = param->header_num;

  int32_t result = 1;
  for (size_t position = 0; position < candidates.size(); ++position) {
    const std::string& entry = candidates[position];
    if (entry.empty()) continue;

    resetResponse(param);
    std::string traceId;
    int copyCode = 0;
    HttpHeaderItem* headers = headersWithTraceId(callerHeaders, callerCount, traceId, copyCode);
    if (headers == nullptr) return 1;
    if (copyCode != 0) LOGIC_LOG_ERR << "secure func return err:" << copyCode;

    param->header = headers;
    param->header_num = callerCount + 1;
    const int32_t ret = sendToCandidate(param, originUrl, host, entry);
    const std::string attemptUrl = fieldText(param->url);
    const std::string requestId = fieldText(param->requestId);
    writeAnalysis(__PRETTY_FUNCTION__, requestId.c_str(), attemptUrl, param->resp_code);
    LOGIC_LOG_INFO << position << ". qor_http_syn_send ret = " << ret << ", resp_code = " << param->resp_code
                   << ", url = " << maskUrl(attemptUrl) << ", redirect_url = "
                   << maskUrl(fieldText(param->redirect_url))
                   << ", traceid = " << traceId << ", requestId = " << requestId;
    param->header = callerHeaders;
    param->header_num = callerCount;
    freeHeaders(headers, callerCount);

    result = ret;
    if (check != nullptr) {
      bool remember = false;
      if (!check(ret, param, &remember, userData)) continue;
      if (remember) RSCache::getInst().setLastSuccessIp(host, entry);
      return ret;
    }
    if (ret == 0 && param->resp_code == 200) {
      RSCache::getInst().setLastSuccessIp(host, entry);
      return 0;
    }
  }
  return result;
}

int32_t HttpWithRs::httpDownload(HttpDownloadParam* param, uint32_t* handle) {
  if (param == nullptr || handle == nullptr) {
    LOGIC_LOG_ERR << "httpDownloadParam == nullptr or pHandle == nullptr";
    return 1;
  }
  const char* const callerUrl = param->url;
  HttpHeaderItem* const callerHeaders = param->header;
  const uint32_t callerCount = param->header_num;
  const std::string originUrl = callerUrl != nullptr ? callerUrl : "";
  const std::string host = hostOf(originUrl);

  // Only the access address is used: a download is never failed over, and a
  // started download says nothing about whether the address works.
  std::string accessAddress;
  if (!host.empty()) {
    const std::vector<std::string> candidates = RSCache::getInst().getAddressList(host);
    if (!candidates.empty()) accessAddress = candidates.front();
  }
  const bool replace = callerUrl != nullptr && !accessAddress.empty();
  const std::string replacedUrl = replace ? LoginUtils::replaceUrlHost(originUrl, host, accessAddress) : originUrl;
  const bool pinned = replace && accessAddress != host && isIpLiteral(accessAddress);

  std::string traceId;
  int copyCode = 0;
  HttpHeaderItem* headers = headersWithTraceId(callerHeaders, callerCount, traceId, copyCode);
  if (headers == nullptr) return 1;

  param->header = headers;
  param->header_num = callerCount + 1;
  int32_t ret = 0;
  if (pinned) {
    ret = qor_http_download_file_pinned(param, handle, accessAddress.c_str());
  } else {
    if (callerUrl != nullptr) param->url = replacedUrl.c_str();
    ret = qor_http_download_file(param, handle);
  }
  param->url = callerUrl;
  param->header = callerHeaders;
  param->header_num = callerCount;
  freeHeaders(headers, callerCount);

  LOGIC_LOG_INFO << "handle = " << *handle << ", ret = " << ret << ", traceid = " << traceId
                 << ", requestId = " << fieldText(param->requestId)
                 << ", requestUrl originUrl = " << maskUrl(originUrl) << ", replacedUrl = " << maskUrl(replacedUrl);
  if (copyCode != 0) LOGIC_LOG_ERR << "secure func return err: " << copyCode;
  return ret;
}

}  // namespace loginlogic

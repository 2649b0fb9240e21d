// The synchronous exchange: one easy handle on the caller's thread, the response
// handed over in buffers of the shared allocator.
#include <cstring>
#include <string>

#include "qor_commonlib/log_stream.h"
#include "qor_httptrans/qor_http.h"
#include "qor_os_adapter/mirt.h"
#include "response_headers.h"
#include "transfer_settings.h"
#include "trelisc/securec.h"

namespace {

constexpr const char* kLogModule = "qor_httptrans";
// A synchronous exchange carries API replies, not files.
constexpr size_t kMaxBodyBytes = 16u * 1024u * 1024u;

// tooLarge tells an abort at the size limit apart from other write errors, since libcurl reports
// both with the same code.
struct BodySink {
  std::string data;
  bool tooLarge = false;
};

// libcurl calls this once per received piece. The limit is tested before the append, so a body of
// exactly 16777216 bytes passes and one more byte stops the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* userdata) {
  auto* sink = static_cast<BodySink*>(userdata);
  size_t length = size * count;
  if (sink->data.size() + length > kMaxBodyBytes) {
    sink->tooLarge = true;
    return 0;  // aborts the transfer with CURLE_WRITE_ERROR
  }
  sink->data.append(data, length);
  return length;
}

// Runs before the request is checked, so a refused or failed exchange leaves null pointers and not
// those of an earlier one. The old buffers are not freed here: a caller that reuses a record must
// release them first.
void ClearResponseFields(HttpSynSendParam* rec) {
  rec->recv_body = nullptr;
  rec->out_header = nullptr;
  rec->out_header_num = 0;
  std::memset(rec->out_real_auth_name, 0, sizeof(rec->out_real_auth_name));
  std::memset(rec->redirect_url, 0, sizeof(rec->redirect_url));
}

// Moves the response into the record; QOR_HTTP_ERR_NO_MEMORY leaves nothing allocated.
int HandOver(HttpSynSendParam* rec, CURL* easy, const BodySink& body, const qor_http::ResponseHeaders& headers) {
  char* bodyBuffer = nullptr;
  HttpHeaderItem* headerArray = nullptr;
  if (!body.data.empty()) {
    // The extra byte holds the terminating zero, so a body of 5 bytes takes 6. An empty body
    // allocates nothing and recv_body stays null.
    bodyBuffer = static_cast<char*>(MIRT_MemMallocS(body.data.size() + 1));
    if (bodyBuffer == nullptr) return QOR_HTTP_ERR_NO_MEMORY;
    std::memcpy(bodyBuffer, body.data.data(), body.data.size());
    bodyBuffer[body.data.size()] = '\0';
  }
  const auto& items = headers.items();
  if (!items.empty()) {
    headerArray = static_cast<HttpHeaderItem*>(MIRT_MemMallocS(items.size() * sizeof(HttpHeaderItem)));
    if (headerArray == nullptr) {
      // The record does not point to the body buffer yet, so nobody else could free it after this
      // return.
      MIRT_MemFreeD(bodyBuffer, __LINE__, __FILE__);
      return QOR_HTTP_ERR_NO_MEMORY;
    }
    std::memset(headerArray, 0, items.size() * sizeof(HttpHeaderItem));
    for (size_t i = 0; i < items.size(); ++i) {
      // A text that does not fit stays empty, as every bounded copy leaves it.
      strcpy_s(headerArray[i].header_name, sizeof(headerArray[i].header_name), items[i].first.c_str());
      strcpy_s(headerArray[i].header_value, sizeof(headerArray[i].header_value), items[i].second.c_str());
    }
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  char* redirect = nullptr;
  // The text belongs to the easy handle and is therefore copied while the handle lives. It is null
  // when the response is no redirect.
  curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirect);
  if (redirect != nullptr) strcpy_s(rec->redirect_url, sizeof(rec->redirect_url), redirect);
  // Nothing can fail from here on, so the record receives both buffers together and the caller
  // owns them.
  rec->resp_code = static_cast<int32_t>(status);
  rec->recv_body = bodyBuffer;
  rec->out_header = headerArray;
  rec->out_header_num = static_cast<uint32_t>(items.size());
  return QOR_HTTP_OK;
}

// Checks the record, loads the settings, performs the transfer and hands over the response. Once
// the handle exists there is no early return, so every outcome passes the result log, the release
// of the handle and the wipe.
int SendOnce(HttpSynSendParam* rec, const char* pinnedAddress) {
  if (rec == nullptr) {
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "synchronous send without a record";
    return QOR_HTTP_ERR_PARAM;
  }
  std::string requestId = qor_http::NextRequestId();
  // The id is stored before the settings are checked, so a refused request can still be matched to
  // its log line.
  strcpy_s(rec->requestId, sizeof(rec->requestId), requestId.c_str());
  ClearResponseFields(rec);

  qor_http::TransferInput input;
  input.url = rec->url;
  // With the field's size, Load can refuse a URL that has no terminating zero and does not read
  // past the field.
  input.urlCapacity = sizeof(rec->url);
  input.method = rec->type;
  // copyBody stays false, so libcurl reads the body straight from the record, which must stay
  // unchanged until this call returns.
  input.body = rec->body;
  input.bodyLength = rec->body_len;
  input.headers = rec->header;
  input.headerCount = rec->header_num;
  input.tls = rec->tlsParam;
  input.proxy = rec->proxyInfo;
  input.connectTimeoutUnits = rec->tcp_timeout;
  input.totalTimeoutUnits = rec->req_timeout;
  input.pinnedAddress = pinnedAddress;

  qor_http::TransferSettings settings;
  int code = settings.Load(input);
  if (code != QOR_HTTP_OK) {
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "[reqid:" << requestId << "] request refused, code = " << code;
    return code;
  }
  CURL* easy = qor_http::NewEasyHandle();
  if (easy == nullptr) return QOR_HTTP_ERR_NO_MEMORY;

  BodySink body;
  qor_http::ResponseHeaders headers;
  char errorText[CURL_ERROR_SIZE] = {0};
  // A failure is kept in code and not returned at once: the perform step below is skipped, but the
  // handle is still freed.
  code = settings.Apply(easy);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, qor_http::CollectHeaderLine);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &headers);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  settings.Record("sync", requestId, std::string());

  QOR_LOG(kLogModule, LOG_LEVEL_INFO) << "[reqid:" << requestId << "] " << settings.methodName() << " "
                                      << LogStream::FilterWord(settings.url(), 14)
                                      << (settings.pinnedAddress().empty() ? "" : " via ")
                                      << LogStream::FilterWord(settings.pinnedAddress(), 3);
  CURLcode curlCode = CURLE_OK;
  // No transfer is started here; the result imitates a failed host lookup, with the same code that
  // MapCurlCode gives for it.
  if (code == QOR_HTTP_OK && settings.resolveRefused()) {
    curlCode = CURLE_COULDNT_RESOLVE_HOST;
    code = QOR_HTTP_ERR_NETWORK;
  } else if (code == QOR_HTTP_OK) {
    curlCode = curl_easy_perform(easy);
    code = qor_http::MapCurlCode(curlCode);
    if (curlCode == CURLE_WRITE_ERROR && body.tooLarge) code = QOR_HTTP_ERR_GENERAL;
    // The record is filled after a completed exchange. The HTTP status is not judged here, it just
    // goes to resp_code.
    if (code == QOR_HTTP_OK) code = HandOver(rec, easy, body, headers);
  }
  QOR_LOG(kLogModule, code == QOR_HTTP_OK ? LOG_LEVEL_INFO : LOG_LEVEL_ERROR)
      << "[reqid:" << requestId << "] result = " << code << ", status = "
      << (code == QOR_HTTP_OK ? rec->resp_code : 0) << ", curl = " << static_cast<int>(curlCode)
      << (errorText[0] != '\0' ? ", " : "") << errorText << (body.tooLarge ? ", body too large" : "");
  // The handle holds pointers to body, headers, errorText and the settings' lists, so it goes
  // before they leave scope.
  qor_http::FreeEasyHandle(easy);
  if (!body.data.empty()) memset_s(&body.data[0], body.data.size(), 0, body.data.size());
  return code;
}

}  // namespace

int qor_http_syn_send_ex(HttpSynSendParam* rec, int /*flags*/) { return SendOnce(rec, nullptr); }

// A null or empty address behaves like the unpinned call; a text that is not an IP literal is
// refused with QOR_HTTP_ERR_PARAM.
int qor_http_syn_send_pinned(HttpSynSendParam* rec, const char* address) { return SendOnce(rec, address); }

/*
 * Copies a request's parameters into members, checks them and turns them into libcurl options.
 * Load comes first and Apply once after it, on a fresh object, because both append to lists that
 * are not reset. libcurl keeps pointers to the body and to the three lists, so the object has to
 * outlive the transfer. A pinned address is prepared in Load and set in Apply, whereas a test
 * override is looked up in Apply and may set resolveRefused_, which the caller has to check before
 * performing. MapCurlCode afterwards reduces libcurl's result to the library's codes.
 */
#include "transfer_settings.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <cstring>

#include "qor_commonlib/log_stream.h"
#include "qor_httptrans/qor_http.h"
#include "trelisc/securec.h"

namespace qor_http {
namespace {

constexpr const char* kLogModule = "qor_httptrans";
constexpr long kDefaultConnectUnits = 10;
constexpr long kDefaultTotalUnits = 30;

// memset_s is used because a compiler may drop a plain memset on memory that is about to be
// released. The size test keeps empty strings away from it.
void Wipe(std::string& text) {
  if (!text.empty()) memset_s(&text[0], text.size(), 0, text.size());
  text.clear();
}

// Frees a libcurl header list after wiping its texts: headers carry tokens.
void FreeWipedList(curl_slist* list) {
  // The texts are wiped while the links are still intact, since freeing the list releases both. A
  // null list is fine: the loop does not run and curl_slist_free_all accepts null.
  for (curl_slist* item = list; item != nullptr; item = item->next) {
    if (item->data != nullptr) {
      size_t length = std::strlen(item->data);
      memset_s(item->data, length, 0, length);
    }
  }
  curl_slist_free_all(list);
}

// The text of a fixed field, or false when it has no terminating zero.
bool FieldText(const char* field, size_t capacity, std::string* out) {
  // strnlen returns the capacity when it finds no zero. In a field of 4 bytes "abc" gives 3 and
  // passes, while "abcd" gives 4 and is refused, with *out left as it was.
  size_t length = strnlen(field, capacity);
  if (length == capacity) return false;
  out->assign(field, length);
  return true;
}

// The unsigned type matters: as signed values, bytes above 127 would be negative and fail the
// comparison with the space. An empty name passes, so Load sorts those out beforehand.
bool IsHeaderNameValid(const std::string& name) {
  for (unsigned char c : name) {
    if (c <= ' ' || c == ':' || c == 0x7f) return false;
  }
  return true;
}

// A CR or LF would begin another header line in the request, and a zero would cut the text short
// when it is passed to libcurl as a C string.
bool IsHeaderValueValid(const std::string& value) {
  return value.find_first_of("\r\n", 0) == std::string::npos && value.find('\0') == std::string::npos;
}

// The parsed bytes are thrown away, as just the success counts; 16 bytes are enough for IPv6, the
// longer form. *isV6 is written on success alone. Host names and bracketed addresses fail.
bool IsIpLiteral(const std::string& text, bool* isV6) {
  unsigned char buffer[16];
  if (inet_pton(AF_INET, text.c_str(), buffer) == 1) {
    *isV6 = false;
    return true;
  }
  if (inet_pton(AF_INET6, text.c_str(), buffer) == 1) {
    *isV6 = true;
    return true;
  }
  return false;
}

// Zero and negative values take the fallback, so a record cannot ask for an unlimited transfer,
// which is what 0 means to libcurl's total time-out. With 1000 ms per unit, a connect value of 0
// gives 10 * 1000 = 10000 ms.
long UnitsToMs(long units, long fallback) {
  long value = units > 0 ? units : fallback;
  return value * TimeoutUnitMs();
}

}  // namespace

// The header list has its own copies of the header texts and is wiped like headers_. The other two
// lists hold hosts, ports and addresses and are just freed.
TransferSettings::~TransferSettings() {
  FreeWipedList(headerList_);
  curl_slist_free_all(connectToList_);
  curl_slist_free_all(resolveList_);
  Wipe(bodyCopy_);
  Wipe(proxyPassword_);
  Wipe(proxyAccount_);
  for (auto& header : headers_) Wipe(header.second);
}

// The "?" also serves Load as the sign of an unknown code. A new method needs a case here to be
// accepted and one in Apply, where the default branch sends a GET.
const char* TransferSettings::methodName() const {
  switch (method_) {
    case QOR_HTTP_METHOD_POST: return "POST";
    case QOR_HTTP_METHOD_PUT: return "PUT";
    case QOR_HTTP_METHOD_GET: return "GET";
    case QOR_HTTP_METHOD_DELETE: return "DELETE";
    default: return "?";
  }
}

// Stops at the first error with some members already filled, so the settings must not be applied
// after a failure.
int TransferSettings::Load(const TransferInput& input) {
  if (input.url == nullptr) return QOR_HTTP_ERR_PARAM;
  if (input.urlCapacity > 0) {
    if (!FieldText(input.url, input.urlCapacity, &url_)) return QOR_HTTP_ERR_PARAM;
  } else {
    url_ = input.url;
  }
  method_ = input.method;
  if (std::strcmp(methodName(), "?") == 0) {
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "unknown method code " << input.method;
    return QOR_HTTP_ERR_PARAM;
  }
  // A null pointer is accepted with a count of zero, but not with a positive one, as the code
  // below would read through it.
  if (input.body == nullptr && input.bodyLength > 0) return QOR_HTTP_ERR_PARAM;
  if (input.headers == nullptr && input.headerCount > 0) return QOR_HTTP_ERR_PARAM;

  if (input.copyBody && input.body != nullptr) {
    bodyCopy_.assign(input.body, input.bodyLength);
    body_ = bodyCopy_.data();
  } else {
    // Without a copy the caller's buffer has to stay valid until the transfer ends. A missing body
    // becomes "" because a null CURLOPT_POSTFIELDS would make libcurl ask the read callback for
    // the body of a POST.
    body_ = input.body != nullptr ? input.body : "";
  }
  bodyLength_ = input.bodyLength;

  for (uint32_t i = 0; i < input.headerCount; ++i) {
    std::string name;
    std::string value;
    const HttpHeaderItem& item = input.headers[i];
    if (!FieldText(item.header_name, sizeof(item.header_name), &name) ||
        !FieldText(item.header_value, sizeof(item.header_value), &value)) {
      QOR_LOG(kLogModule, LOG_LEVEL_WARNING) << "header item " << i << " is not terminated; skipped";
      continue;
    }
    if (name.empty()) continue;  // zeroed items are padding
    // A bad header is left out and the request goes on without it, unlike a bad URL or proxy
    // field, which refuses the whole request.
    if (!IsHeaderNameValid(name) || !IsHeaderValueValid(value)) {
      QOR_LOG(kLogModule, LOG_LEVEL_WARNING) << "header item " << i << " holds forbidden characters; skipped";
      Wipe(value);
      continue;
    }
    headers_.emplace_back(std::move(name), std::move(value));
  }

  verify_ = true;
  caSource_ = CaSource::kSystemStore;
  if (input.tls != nullptr) {
    verify_ = input.tls->tlsMode != 0;
    // An unterminated path counts as empty: the system's store is used and verification keeps the
    // state set by tlsMode.
    if (!FieldText(input.tls->caCertPath, sizeof(input.tls->caCertPath), &caPath_)) caPath_.clear();
    if (verify_ && !caPath_.empty()) {
      struct stat info;
      // A path that stat cannot examine is treated as a file. A missing CA path thus reaches
      // libcurl as given and is not quietly replaced by the system's store.
      bool isFolder = ::stat(caPath_.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
      caSource_ = isFolder ? CaSource::kFolder : CaSource::kFile;
    }
  }

  if (input.proxy != nullptr) {
    if (!FieldText(input.proxy->proxyAddress, sizeof(input.proxy->proxyAddress), &proxyAddress_)) {
      return QOR_HTTP_ERR_PARAM;
    }
    proxyPort_ = input.proxy->proxyPort;
    if (!FieldText(input.proxy->proxyAccount, sizeof(input.proxy->proxyAccount), &proxyAccount_) ||
        !FieldText(input.proxy->proxyPassword, sizeof(input.proxy->proxyPassword), &proxyPassword_)) {
      return QOR_HTTP_ERR_PARAM;
    }
  }

  connectTimeoutMs_ = UnitsToMs(input.connectTimeoutUnits, kDefaultConnectUnits);
  totalTimeoutMs_ = UnitsToMs(input.totalTimeoutUnits, kDefaultTotalUnits);

  if (input.pinnedAddress != nullptr && input.pinnedAddress[0] != '\0') {
    pinnedAddress_ = input.pinnedAddress;
    // Needs url_ from above, since the entry begins with the URL's host and port.
    int code = BuildConnectTo();
    if (code != QOR_HTTP_OK) return code;
  }
  return QOR_HTTP_OK;
}

// The connect-to entry "host:port:address:port": libcurl then connects to the
// address alone while the URL, the Host header, SNI and the certificate check
// keep the URL's host.
int TransferSettings::BuildConnectTo() {
  bool isV6 = false;
  if (!IsIpLiteral(pinnedAddress_, &isV6)) {
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "pinned address is not an IP literal";
    return QOR_HTTP_ERR_PARAM;
  }
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return QOR_HTTP_ERR_NO_MEMORY;
  char* host = nullptr;
  char* port = nullptr;
  int code = QOR_HTTP_OK;
  // CURLU_DEFAULT_PORT supplies the scheme's port when the URL names none, for example 443 for
  // https. If a step fails, the later ones are skipped and their pointers stay null, which
  // curl_free accepts.
  if (curl_url_set(parsed, CURLUPART_URL, url_.c_str(), 0) != CURLUE_OK ||
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK ||
      curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) != CURLUE_OK) {
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "cannot take host and port of the URL "
                                          << LogStream::FilterWord(url_, 14);
    code = QOR_HTTP_ERR_GENERAL;
  } else {
    // The brackets keep the colons of an IPv6 address apart from the separators: host h, port 443
    // and address ::1 give "h:443:[::1]:443".
    std::string target = isV6 ? "[" + pinnedAddress_ + "]" : pinnedAddress_;
    connectTo_ = std::string(host) + ":" + port + ":" + target + ":" + port;
  }
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(parsed);
  return code;
}

// Refused options are gathered in failed and reported at the end, while a lack of memory returns
// at once. What was built until then sits in members, so the destructor frees it.
int TransferSettings::Apply(CURL* easy) {
  bool failed = false;
  auto set = [&failed](CURLcode result) { failed = failed || result != CURLE_OK; };

  set(curl_easy_setopt(easy, CURLOPT_URL, url_.c_str()));
  set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
  set(curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L));
  set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs_));
  set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalTimeoutMs_));

  switch (method_) {
    case QOR_HTTP_METHOD_POST:
    case QOR_HTTP_METHOD_PUT:
      set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength_)));
      set(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body_));
      // CURLOPT_POSTFIELDS makes the request a POST, and CURLOPT_CUSTOMREQUEST changes just the
      // verb, so a PUT sends the same in-memory body.
      if (method_ == QOR_HTTP_METHOD_PUT) set(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT"));
      break;
    // No body option is set here, so a body given with DELETE is not sent.
    case QOR_HTTP_METHOD_DELETE:
      set(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE"));
      break;
    default:
      set(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
      break;
  }

  for (const auto& header : headers_) {
    // "Name;" is libcurl's way to send a header with an empty value.
    std::string line = header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
    // libcurl copies the text, which allows the wipe right after. On failure it returns null and
    // leaves the old list alone, so headerList_ is replaced after the null test and stays owned.
    curl_slist* grown = curl_slist_append(headerList_, line.c_str());
    Wipe(line);
    if (grown == nullptr) return QOR_HTTP_ERR_NO_MEMORY;
    headerList_ = grown;
  }
  // A body never waits for "100 Continue": servers that ignore it would cost a second.
  curl_slist* grown = curl_slist_append(headerList_, "Expect:");
  if (grown == nullptr) return QOR_HTTP_ERR_NO_MEMORY;
  headerList_ = grown;
  set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList_));

  if (verify_) {
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    // For kSystemStore neither branch runs and the handle keeps the CA settings it came with.
    if (caSource_ == CaSource::kFile) {
      set(curl_easy_setopt(easy, CURLOPT_CAINFO, caPath_.c_str()));
    } else if (caSource_ == CaSource::kFolder) {
      // The folder alone decides, as a file does: no built-in bundle besides it.
      set(curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr));
      set(curl_easy_setopt(easy, CURLOPT_CAPATH, caPath_.c_str()));
    }
  } else {
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L));
  }

  // An empty proxy text also keeps libcurl away from the *_proxy environment.
  set(curl_easy_setopt(easy, CURLOPT_PROXY, proxyAddress_.c_str()));
  if (!proxyAddress_.empty()) {
    // With port 0 the port comes from the proxy text or from libcurl's default.
    if (proxyPort_ != 0) set(curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(proxyPort_)));
    if (!proxyAccount_.empty()) {
      set(curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxyAccount_.c_str()));
      set(curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxyPassword_.c_str()));
      // The strongest scheme the proxy offers, rather than Basic up front.
      set(curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY)));
    }
  }

  int code = ApplyResolveOverride(easy);
  if (code != QOR_HTTP_OK) return code;
  if (!connectTo_.empty()) {
    // libcurl does not copy this list, so a member keeps it until the destructor.
    connectToList_ = curl_slist_append(nullptr, connectTo_.c_str());
    if (connectToList_ == nullptr) return QOR_HTTP_ERR_NO_MEMORY;
    set(curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectToList_));
  }
  return failed ? QOR_HTTP_ERR_GENERAL : QOR_HTTP_OK;
}

// Without an override nothing changes. An empty address sets resolveRefused_, and any other
// becomes a "host:port:address" entry that libcurl uses in place of a lookup. A URL that cannot be
// parsed is no error here; it is left to libcurl.
int TransferSettings::ApplyResolveOverride(CURL* easy) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return QOR_HTTP_ERR_NO_MEMORY;
  char* host = nullptr;
  char* port = nullptr;
  std::string address;
  if (curl_url_set(parsed, CURLUPART_URL, url_.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK &&
      FindResolveOverride(host, &address)) {
    if (address.empty()) {
      resolveRefused_ = true;
    } else {
      std::string entry = std::string(host) + ":" + port + ":" + address;
      resolveList_ = curl_slist_append(nullptr, entry.c_str());
      if (resolveList_ != nullptr) curl_easy_setopt(easy, CURLOPT_RESOLVE, resolveList_);
    }
  }
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(parsed);
  return QOR_HTTP_OK;
}

// A failed handshake counts as a network error, whereas QOR_HTTP_ERR_TLS_VERIFY stands for
// certificate checks and unusable CA or CRL files. Local aborts such as CURLE_WRITE_ERROR fall to
// the default.
int MapCurlCode(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return QOR_HTTP_OK;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_PROXY:
      return QOR_HTTP_ERR_NETWORK;
    case CURLE_OPERATION_TIMEDOUT:
      return QOR_HTTP_ERR_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return QOR_HTTP_ERR_TLS_VERIFY;
    case CURLE_OUT_OF_MEMORY:
      return QOR_HTTP_ERR_NO_MEMORY;
    default:
      return QOR_HTTP_ERR_GENERAL;
  }
}

}  // namespace qor_http

// The upload record of the HTTP library: building it from an upload address
// and releasing it, and the turn towards the object-storage signal proxy.
#include "upload/loginlogic_upload_utils.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "qor_commonlib/string_helper.h"
#include "qor_track/qor_track.h"
#include "trelisc/securec.h"

namespace loginlogic {

const char* const kUploadPathSeparator = "/";
const char* const kUploadWindowsPrefix = "windows_";

namespace {

// The size counts the terminating zero, so the longest URL that still fits has 2047 characters.
constexpr size_t kUrlBufferSize = 2048;
constexpr uint32_t kTcpTimeoutSeconds = 10;
constexpr uint32_t kRequestTimeoutSeconds = 300;
// Network access type that sends uploads through the signal proxy.
constexpr int kAccessTypeSignalProxy = 1;
constexpr uint32_t kHttpOk = 200;

// The comparison is exact and case-sensitive: "PUT" gives 2, while "put" or an empty method falls
// through to 5. An unknown method is not counted as an error by the caller.
int MethodCode(const std::string& method) {
  if (method == "PUT") return 2;
  if (method == "POST") return 0;
  if (method == "GET") return 3;
  return 5;
}

// A heap copy of the text; counts a failed allocation or copy in *errors.
char* HeapCopy(const std::string& text, int* errors) {
  // One byte more than the text for the terminator, so an empty text still yields a valid one-byte
  // string rather than null.
  size_t size = text.size() + 1;
  char* copy = static_cast<char*>(std::calloc(size, 1));
  if (copy == nullptr) {
    LOGIC_LOG_ERR << "malloc memory error.";
    *errors += 1;
    return nullptr;
  }
  *errors += strcpy_s(copy, size, text.c_str());
  return copy;
}

// The block comes from calloc, so fields a builder leaves unset read as zero or null. It belongs
// to the upload record once attached there, and ClearParam frees it with the matching sizeof.
template <typename T>
T* ZeroedRecord(const char* failureText, int* errors) {
  T* record = static_cast<T*>(std::calloc(1, sizeof(T)));
  if (record == nullptr) {
    LOGIC_LOG_ERR << failureText;
    *errors += 1;
  }
  return record;
}

// Wipes `size` bytes of a builder's block and frees it.
int WipeAndFree(void* block, size_t size) {
  // Null counts as success, which lets ClearParam run over a record whose building stopped
  // halfway.
  if (block == nullptr) return 0;
  // The wipe must come before the free, and memset_s is used because a plain memset right before
  // free may be optimised away.
  int code = memset_s(block, size, 0, size);
  std::free(block);
  return code;
}

void FreeText(char** text) {
  if (*text == nullptr) return;
  // The length is taken before the wipe, since afterwards the text would measure as empty.
  size_t length = std::strlen(*text);
  memset_s(*text, length + 1, 0, length + 1);
  std::free(*text);
  *text = nullptr;
}

// Returns the sum of the failure codes, zero when all went well. The sub-record is attached even
// if a copy failed, so that ClearParam can wipe and free it.
int FillProxy(httpUploadParam* param) {
  int errors = 0;
  auto* proxy = ZeroedRecord<HttpProxyParam>("malloc error", &errors);
  if (proxy == nullptr) return errors;
  ProxyInfo info = LoginManager::getInst().getProxyInfo();
  errors += strcpy_s(proxy->proxyAddress, sizeof(proxy->proxyAddress), info.m_strProxyServer.c_str());
  // A zero or negative port from the login settings becomes 0 instead of wrapping to a huge
  // unsigned number.
  proxy->proxyPort = info.m_iProxyPort > 0 ? static_cast<uint32_t>(info.m_iProxyPort) : 0;
  errors += strcpy_s(proxy->proxyAccount, sizeof(proxy->proxyAccount), info.m_strProxyAccount.c_str());
  // With no stored password the field keeps its zeros from calloc, which is an empty string.
  if (!info.m_strProxyAccountPswd.empty()) {
    const std::string_view protectedText(info.m_strProxyAccountPswd.data(), info.m_strProxyAccountPswd.size());
    if (EncryptUtils::getInst()->Base64DecodeThenDecrypt(protectedText, proxy->proxyPassword,
                                                         static_cast<int>(sizeof(proxy->proxyPassword))) != 0) {
      LOGIC_LOG_ERR << "proxy password cannot be decrypted, sent without it";
      // Removes whatever a failed decryption may have left in the buffer. The failure is not added
      // to the errors, so the upload still goes ahead.
      memset_s(proxy->proxyPassword, sizeof(proxy->proxyPassword), 0, sizeof(proxy->proxyPassword));
    }
  }
  param->proxySetting = proxy;
  return errors;
}

int FillTls(httpUploadParam* param) {
  int errors = 0;
  auto* tls = ZeroedRecord<HttpTlsParam>("malloc memory error.", &errors);
  if (tls == nullptr) return errors;
  TrackCertInfo cert;
  // Zeroed first, so settings the call does not fill read as TLS mode 0 and an empty path.
  std::memset(&cert, 0, sizeof(cert));
  Track_GetCertInfo(&cert);
  // Guarantees a terminator inside the array, so the copy below cannot read past its end.
  cert.caPath[sizeof(cert.caPath) - 1] = '\0';
  // Any non-zero mode is reduced to 1.
  tls->tlsMode = cert.tlsMode != 0 ? 1 : 0;
  errors += strcpy_s(tls->caCertPath, sizeof(tls->caCertPath), cert.caPath);
  param->tlsInfo = tls;
  return errors;
}

int FillHeaders(httpUploadParam* param, const UploadUrlInfo& info) {
  int errors = 0;
  // Ordered by name, so "Content-Type" leads "X-Auth-Token".
  std::map<std::string, std::string> headers;
  // The map holds its own copy of the token, which is why each value is overwritten once it has
  // been copied into the list.
  headers["X-Auth-Token"] = LoginKRO::getInst().getKroToken();
  headers["Content-Type"] = info.contentType;
  auto* list = static_cast<HttpHeaderEntry*>(std::calloc(headers.size(), sizeof(HttpHeaderEntry)));
  if (list == nullptr) {
    LOGIC_LOG_ERR << "malloc memory error.";
    for (auto& header : headers) memset_s(&header.second[0], header.second.size(), 0, header.second.size());
    return 1;
  }
  size_t index = 0;
  for (auto& header : headers) {
    errors += strcpy_s(list[index].header_name, sizeof(list[index].header_name), header.first.c_str());
    errors += strcpy_s(list[index].header_value, sizeof(list[index].header_value), header.second.c_str());
    // An empty value has no bytes to wipe, so the call is skipped.
    if (!header.second.empty()) memset_s(&header.second[0], header.second.size(), 0, header.second.size());
    ++index;
  }
  // The list and its count are set together, because ClearParam computes the size to wipe from the
  // count.
  param->headerList = list;
  param->headerCount = static_cast<uint32_t>(headers.size());
  return errors;
}

}  // namespace

// A failing step does not end the building: the later ones still run and their codes add up. The
// result therefore only tells zero from non-zero and is no count of failures. Whatever was
// allocated is already attached to the record, so the caller has to pass it to ClearParam after a
// failure too.
int UploadUtils::ConstructHTTPParams(httpUploadParam* param, const std::string& filePath, const UploadUrlInfo& info,
                                     HttpUploadCompletionCallback callback, bool useProxy) {
  if (param == nullptr) return 1;
  int errors = 0;
  if (useProxy) errors += FillProxy(param);
  errors += FillTls(param);
  param->localFile = HeapCopy(filePath, &errors);

  char url[kUrlBufferSize] = {0};
  // The bounded copy enforces the length limit: a URL that does not fit makes the sum non-zero,
  // and the heap copy below is taken from this buffer, not from the original text.
  errors += strcpy_s(url, sizeof(url), info.url.c_str());
  LOGIC_LOG_INFO << "ops url len: " << info.url.size() << " method: " << info.method;
  param->method = MethodCode(info.method);
  param->url = HeapCopy(url, &errors);
  // A null callback leaves the field as the caller had it.
  if (callback != nullptr) param->completionCallback = callback;

  errors += FillHeaders(param, info);

  auto* ext = ZeroedRecord<HttpUploadExtInfo>("malloc memory error.", &errors);
  if (ext != nullptr) {
    errors += strcpy_s(ext->text1, sizeof(ext->text1), "");
    errors += strcpy_s(ext->text2, sizeof(ext->text2), "");
    ext->value = 0;
    param->extInfo = ext;
  }
  param->tcp_timeout = kTcpTimeoutSeconds;
  param->req_timeout = kRequestTimeoutSeconds;
  if (errors != 0) LOGIC_LOG_ERR << "secure func return err: " << errors;
  return errors;
}

// Each pointer is set to null after its block is freed, so a second call on the same record finds
// nothing to free. The record itself stays with the caller.
void UploadUtils::ClearParam(httpUploadParam* param) {
  if (param == nullptr) return;
  FreeText(&param->url);
  FreeText(&param->localFile);
  int errors = 0;
  // Widened to size_t before multiplying, so the product is computed in that type.
  errors += WipeAndFree(param->headerList, static_cast<size_t>(param->headerCount) * sizeof(HttpHeaderEntry));
  param->headerList = nullptr;
  errors += WipeAndFree(param->extInfo, sizeof(HttpUploadExtInfo));
  param->extInfo = nullptr;
  errors += WipeAndFree(param->tlsInfo, sizeof(HttpTlsParam));
  param->tlsInfo = nullptr;
  errors += WipeAndFree(param->proxySetting, sizeof(HttpProxyParam));
  param->proxySetting = nullptr;
  // ConstructHTTPParams does not set form options, so for a record it built from zeros this does
  // nothing.
  errors += WipeAndFree(param->pstFormOptions, static_cast<size_t>(param->formOptionCount) * sizeof(FormOption));
  param->pstFormOptions = nullptr;
  if (errors != 0) LOGIC_LOG_ERR << "secure func return err: " << errors;
}

UploadCompletion UploadUtils::ReadCompletion(const char* logPrefix, int32_t error, const HttpUploadResponse* response) {
  UploadCompletion completion;
  // A missing response without a transport error ends here as well, with code 0 and succeeded
  // false. Callers must therefore judge the outcome by succeeded, not by a zero code.
  if (error != 0 || response == nullptr) {
    LOGIC_LOG_ERR << logPrefix << "upload failed, request error, status code: " << error;
    completion.code = error;
    return completion;
  }
  LOGIC_LOG_INFO << logPrefix << "upload info success, status code: " << error
                 << ", ulStatusCode = " << response->ulStatusCode;
  completion.code = static_cast<int32_t>(response->ulStatusCode);
  // Only 200 counts: a 201 or 204 is reported as not succeeded, with that status as the code.
  completion.succeeded = response->ulStatusCode == kHttpOk;
  if (!completion.succeeded && response->stHttpBody != nullptr && response->bodyLen > 0) {
    // The body is read by its stated length, so it needs no terminating zero.
    LOGIC_LOG_ERR << "stHttpBody = " << std::string(response->stHttpBody, static_cast<size_t>(response->bodyLen));
  }
  return completion;
}

bool UploadUtils::ReplaceSignalProxyAddr(std::string& url) {
  // For other access types the URL is not touched and the signal-proxy URI is not even fetched.
  if (LoginManager::getInst().getAccessType() != kAccessTypeSignalProxy) return false;
  const std::string uri = LoginKRO::getInst().getVekSignalProxyUri();
  // A URI that could not be put in place leaves the URL as it was, so it does
  // not count as turned: the caller then keeps the login's proxy.
  const bool replaced = StringHelper::ReplaceDomain(url, uri);
  LOGIC_LOG_INFO << "vekSignaProxylUri: " << LogStream::FilterWord(uri, 14);
  // An empty URI gives false whatever the replacement reported.
  return !uri.empty() && replaced;
}

}  // namespace loginlogic

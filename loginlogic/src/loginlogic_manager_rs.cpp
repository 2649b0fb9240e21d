// The facade's HTTP operations over the address-resolution service. They run on
// the caller's thread and touch none of the login's state, so a host request
// never waits for the main worker.
#include <cstring>

#include "loginlogic.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_http_with_rs.h"
#include "loginlogic_log.h"
#include "loginlogic_rs_cache.h"
#include "qor_httptrans/records.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

// Returned by httpDownloadWithRs when either of its pointers is null; httpSynSendWithRs answers 1
// for a null request instead.
constexpr int32_t kNullDownloadArgument = 412200002;

// The scan stops after capacity bytes, so text without a terminator inside that length is not read
// past it.
std::string maskUrl(const char* url, size_t capacity) {
  if (url == nullptr) return std::string();
  return LogStream::FilterWord(std::string(url, strnlen(url, capacity)), 14);
}

// For text that comes as a bare pointer with no known length: it has to be terminated, and null
// becomes empty text because a string must not be built from a null pointer.
std::string maskText(const char* text, int rule) {
  return text != nullptr ? LogStream::FilterWord(text, rule) : std::string();
}

// There is no null check here, so the caller passes a field inside a block it has already checked,
// together with that field's size.
std::string maskField(const char* text, size_t capacity, int rule) {
  return LogStream::FilterWord(std::string(text, strnlen(text, capacity)), rule);
}

// A request without a TLS block is logged as mode 0, so the log line cannot tell it from a block
// whose mode is 0.
int32_t tlsModeOf(const HttpTlsParam* tls) { return tls != nullptr ? tls->tlsMode : 0; }

std::string caPathOf(const HttpTlsParam* tls) {
  return tls != nullptr ? maskField(tls->caCertPath, sizeof(tls->caCertPath), 4) : std::string();
}

std::string proxyOf(const HttpProxyParam* proxy) {
  return proxy != nullptr ? maskField(proxy->proxyAddress, sizeof(proxy->proxyAddress), 6) : std::string();
}

}  // namespace

// The untyped param must really point to an HttpSynSendParam, since the cast checks nothing. The
// log line carries the body's length but not the body.
int32_t LoginLogicPrivate::httpSynSendWithRs(void* param, int32_t sno) {
  if (param == nullptr) return 1;
  auto* request = static_cast<HttpSynSendParam*>(param);
  LOGIC_LOG_INFO << "input from-ui. httpSynSendWithRs sno = " << sno
                 << ", url = " << maskUrl(request->url, sizeof(request->url)) << ", type = " << request->type
                 << ", tcp_timeout = " << request->tcp_timeout << ", req_timeout = " << request->req_timeout
                 << ", body_len = " << request->body_len << ", out_header_num = " << request->out_header_num
                 << ", tls_mode = " << tlsModeOf(request->tlsParam) << ", ca_path = " << caPathOf(request->tlsParam)
                 << ", proxyAddr = " << proxyOf(request->proxyInfo);
  return HttpWithRs::httpSynSend(request, nullptr, nullptr);
}

// Both pointers are checked before the cast, so a refused call leaves no log line and does not
// touch the handle.
int32_t LoginLogicPrivate::httpDownloadWithRs(void* param, uint32_t* handle, int32_t sno) {
  if (param == nullptr || handle == nullptr) return kNullDownloadArgument;
  auto* request = static_cast<HttpDownloadParam*>(param);
  LOGIC_LOG_INFO << "input from-ui. httpDownloadWithRs sno = " << sno
                 << ", url = " << maskText(request->url, 14) << ", file_path = " << maskText(request->file_path, 4)
                 << ", tcp_timeout = " << request->tcp_timeout << ", req_timeout = " << request->req_timeout
                 << ", body_len = " << request->body_len << ", out_header_num = " << request->header_num
                 << ", tls_mode = " << tlsModeOf(request->tlsParam) << ", ca_path = " << caPathOf(request->tlsParam)
                 << ", proxyAddr = " << proxyOf(request->proxyInfo);
  return HttpWithRs::httpDownload(request, handle);
}

RsAddressNode LoginLogicPrivate::queryFromRs(std::string reqUrl) {
  LOGIC_LOG_INFO << "input from ui. queryFromRs rsUrl = " << LogStream::FilterWord(reqUrl, 14);
  return RSCache::getInst().query(reqUrl);
}

// info is this method's own copy, so replacing the password below leaves the caller's record as it
// was.
void LoginLogicPrivate::setRsRequestInfo(RSRequestInfo info) {
  // This is a reference into info: what is written through it is what RSCache receives at the end.
  SecureString& password = info.proxyInfo.m_strProxyAccountPswd;
  std::string protectedPassword;
  // An empty password skips the encryption without an error line, and the cache then gets an empty
  // password.
  if (!password.empty()) {
    protectedPassword = EncryptUtils::getInst()->EncryptToString(std::string_view(password.data(), password.size()));
    // Storing the clear password instead would keep it in memory for the
    // process's life; without a protected form the proxy gets no password.
    if (protectedPassword.empty()) LOGIC_LOG_ERR << "setRsRequestInfo: the proxy password could not be protected";
  }
  // Logged before the swap below, so the length shown is that of the password as given, not of its
  // protected form.
  LOGIC_LOG_INFO << "input from ui. setRsRequestInfo rsUrl = " << LogStream::FilterWord(info.rsUrl, 14)
                 << ", m_strProxyServer = " << LogStream::FilterWord(info.proxyInfo.m_strProxyServer, 6)
                 << ", m_iProxyPort = " << info.proxyInfo.m_iProxyPort
                 << ", m_strProxyAccount = " << LogStream::FilterWord(info.proxyInfo.m_strProxyAccount, 1)
                 << ", m_strProxyAccountPswd.len = " << password.size() << ", isVerify = " << info.isVerify
                 << ", caPath = " << LogStream::FilterWord(info.caPath, 4);
  // The clear text is wiped before the assignment, which on its own might overwrite just part of
  // the old characters.
  SecureWipe(password);
  password.assign(protectedPassword.data(), protectedPassword.size());
  SecureWipe(protectedPassword);
  RSCache::getInst().setRsRequestInfo(info);
  // The wipe has to follow the call above, because password is still part of the info handed over
  // there.
  SecureWipe(password);
}

}  // namespace loginlogic

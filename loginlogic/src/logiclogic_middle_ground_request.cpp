// The middle-ground requests on the middle-ground worker: building one request
// of a login, refresh or reconnect, sending it over the resolved addresses,
// handing the reply back to the main worker, and the logout request.
//
// Secrets (the clear password, auth codes, tokens, the proxy password) exist in
// clear only in the records of one send and in the serialized body; all of them
// are wiped before they are released. The JSON body gets a placeholder where
// the secret goes and the secret is spliced into the serialized text, so the
// JSON objects and the writer's own buffers never hold it.
#include "logiclogic_middle_ground_request.h"

#include <json/writer.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_http_with_rs.h"
#include "loginlogic_log.h"
#include "loginlogic_types.h"
#include "loginlogic_utils.h"
#include "qor_httptrans/qor_http.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "zel_utils/public_util.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

constexpr int kLoginTcpTimeoutSeconds = 10;
constexpr int kLoginRequestTimeoutSeconds = 30;
constexpr int kLogoutTimeoutSeconds = 5;
constexpr size_t kClearPasswordBuffer = 512;
constexpr int kFilterUrl = 14;

constexpr const char* kPathAccountLogin = "/pwenda/mag/v3/LoginPReg";
constexpr const char* kPathCallbackLogin = "/pwenda/mag/callback/LoginPReg";
constexpr const char* kPathRefreshLogin = "/pwenda/mag/refresh/LoginPReg";
constexpr const char* kPathCodeLogin = "/pwenda/mag/pc/v3/code/LoginPReg";
constexpr const char* kPathLogout = "/pwenda/mag/v1/sso/logout";

// Stands where the secret member goes until the text is serialized. Only its
// appearance as the value of the secret's own key is replaced, and a value
// cannot contain that key-and-quote sequence, so no other text can be hit.
constexpr const char* kSecretSlot = "zel-secret-slot-5d1c";

// The records of one send. Everything is zero-filled when made and wiped when
// the send is over; the response buffers go back to the shared allocator.
struct SendRecords {
  static constexpr uint32_t kMaxHeaders = 5;

  SendRecords(int tcpTimeout, int requestTimeout) {
    memset_s(&send, sizeof(send), 0, sizeof(send));
    memset_s(headers, sizeof(headers), 0, sizeof(headers));
    memset_s(&proxy, sizeof(proxy), 0, sizeof(proxy));
    memset_s(&tls, sizeof(tls), 0, sizeof(tls));
    send.type = QOR_HTTP_METHOD_POST;
    send.tcp_timeout = tcpTimeout;
    send.req_timeout = requestTimeout;
    send.header = headers;
    send.proxyInfo = &proxy;
    send.tlsParam = &tls;
  }
  // The reply carries the granted tokens and its headers may carry a session
  // cookie, so both are wiped before they go back to the allocator.
  ~SendRecords() {
    if (send.recv_body != nullptr) {
      const size_t length = std::strlen(send.recv_body);
      memset_s(send.recv_body, length, 0, length);
      MIRT_MemFreeD(send.recv_body, __LINE__, __FILE__);
    }
    if (send.out_header != nullptr) {
      const size_t bytes = static_cast<size_t>(send.out_header_num) * sizeof(HttpHeaderItem);
      memset_s(send.out_header, bytes, 0, bytes);
      MIRT_MemFreeD(send.out_header, __LINE__, __FILE__);
    }
    memset_s(&proxy, sizeof(proxy), 0, sizeof(proxy));
    memset_s(headers, sizeof(headers), 0, sizeof(headers));
    memset_s(&tls, sizeof(tls), 0, sizeof(tls));
    memset_s(&send, sizeof(send), 0, sizeof(send));
    SecureWipe(body);
  }
  SendRecords(const SendRecords&) = delete;
  SendRecords& operator=(const SendRecords&) = delete;

  void addHeader(const char* name, const std::string& value) {
    if (send.header_num >= kMaxHeaders) return;
    HttpHeaderItem& item = headers[send.header_num++];
    copyCode += strcpy_s(item.header_name, sizeof(item.header_name), name);
    copyCode += strcpy_s(item.header_value, sizeof(item.header_value), value.c_str());
  }

  void setUrl(const std::string& url) { copyCode += strcpy_s(send.url, sizeof(send.url), url.c_str()); }

  // Takes the body over; it is wiped with the records.
  void setBody(std::string&& text) {
    body = std::move(text);
    send.body = body.data();
    send.body_len = static_cast<uint32_t>(body.size());
  }

  // The proxy is always handed over (an empty address means none). The
  // certificate check is on unless the host turned it off: a record with
  // tlsMode 0 is the only way to switch it off, an empty CA path verifies
  // against the system store.
  void setProxyAndTls(const LoginMiddleGroundInfo& info) {
    const ProxyInfo& proxyInfo = info.proxyInfo;
    copyCode += strcpy_s(proxy.proxyAddress, sizeof(proxy.proxyAddress), proxyInfo.m_strProxyServer.c_str());
    proxy.proxyPort = proxyInfo.m_iProxyPort > 0 ? static_cast<uint32_t>(proxyInfo.m_iProxyPort) : 0;
    copyCode += strcpy_s(proxy.proxyAccount, sizeof(proxy.proxyAccount), proxyInfo.m_strProxyAccount.c_str());
    if (!proxyInfo.m_strProxyAccountPswd.empty()) {
      const std::string_view protectedText(proxyInfo.m_strProxyAccountPswd.data(),
                                           proxyInfo.m_strProxyAccountPswd.size());
      if (EncryptUtils::getInst()->Base64DecodeThenDecrypt(protectedText, proxy.proxyPassword,
                                                           static_cast<int>(sizeof(proxy.proxyPassword))) != 0) {
        LOGIC_LOG_ERR << "proxy password cannot be decrypted, sent without it";
        memset_s(proxy.proxyPassword, sizeof(proxy.proxyPassword), 0, sizeof(proxy.proxyPassword));
      }
    }
    tls.tlsMode = info.isVerify != 0 ? 1 : 0;
    tls.reserved2 = 0;
    copyCode += strcpy_s(tls.caCertPath, sizeof(tls.caCertPath), info.caPath.c_str());
  }

  void logCopyFailures() const {
    if (copyCode != 0) LOGIC_LOG_ERR << "secure function return error";
  }

  std::string responseBody() const { return send.recv_body != nullptr ? std::string(send.recv_body) : std::string(); }

  HttpSynSendParam send;
  HttpHeaderItem headers[kMaxHeaders];
  HttpProxyParam proxy;
  HttpTlsParam tls;
  std::string body;
  int copyCode = 0;
};

std::string baseUrl(const LoginMiddleGroundInfo& info) {
  return "https://" + info.middleGroundAddress + ":" + std::to_string(info.middleGroundPort);
}

// Appends `secret` as a JSON string (quotes included) without any temporary copy.
void appendJsonString(std::string& out, const char* secret, size_t length) {
  static const char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(secret[i]);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      out.append("\\u00");
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
}

// The serialized text with the slot of `key` replaced by the secret. The
// result is reserved in one go so that no reallocation leaves a copy behind.
std::string spliceSecret(const std::string& text, const char* key, const char* secret, size_t length) {
  const std::string slot = std::string("\"") + key + "\" : \"" + kSecretSlot + "\"";
  const size_t found = text.find(slot);
  if (found == std::string::npos) {
    LOGIC_LOG_ERR << "secret slot of " << key << " not found, body sent without it";
    return text;
  }
  const size_t valueStart = found + std::strlen(key) + 5;  // after "key" :
  const size_t slotLength = std::strlen(kSecretSlot) + 2;
  std::string out;
  out.reserve(text.size() - slotLength + 6 * length + 2);
  out.append(text, 0, valueStart);
  appendJsonString(out, secret, length);
  out.append(text, valueStart + slotLength, std::string::npos);
  return out;
}

// The body of a login, refresh or reconnect and the path it goes to.
struct RequestBody {
  std::string path;
  std::string text;  // serialized, secret included: wiped by its taker
};

RequestBody buildRequestBody(const LoginMiddleGroundDataGroup& group) {
  const LoginMiddleGroundInfo& info = group.info;
  RequestBody built;
  Json::Value body(Json::objectValue);
  const char* secretKey = nullptr;
  const std::string* secretText = nullptr;
  bool withPassword = false;

  switch (info.authType) {
    case LOGINLOGIC_E_AUTH_TYPE_ACCOUNT:
      // A refresh and a reconnect of an account login log in again.
      built.path = kPathAccountLogin;
      body["loginName"] = info.username;
      body["password"] = kSecretSlot;
      body["publicKeyFlag"] = "df";
      secretKey = "password";
      withPassword = true;
      break;
    case LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE:
    case LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE_EX:
      if (!group.authCode.empty()) {
        built.path = info.authType == LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE ? kPathCallbackLogin : kPathCodeLogin;
        secretKey = "code";
        secretText = &group.authCode;
      } else {
        built.path = kPathRefreshLogin;
        secretKey = "refresh_token";
        secretText = &group.refreshToken;
      }
      body[secretKey] = kSecretSlot;
      break;
    default:
      LOGIC_LOG_WARN << "authType = " << info.authType << " has no middle-ground request, url stays empty";
      break;
  }
  body["tenantid"] = info.tenantid;
  body["thirdAuthType"] = std::to_string(info.middleGroundAuthMode);
  LoginMiddleGroundRequest::getDeviceInfo(body);

  const std::string serialized = Json::StyledWriter().write(body);
  if (withPassword) {
    char clear[kClearPasswordBuffer];
    memset_s(clear, sizeof(clear), 0, sizeof(clear));
    const std::string_view protectedText(info.password.data(), info.password.size());
    if (!info.password.empty() &&
        EncryptUtils::getInst()->Base64DecodeThenDecrypt(protectedText, clear, static_cast<int>(sizeof(clear))) != 0) {
      LOGIC_LOG_ERR << "password cannot be decrypted, password.len = " << info.password.size();
      memset_s(clear, sizeof(clear), 0, sizeof(clear));
    }
    built.text = spliceSecret(serialized, secretKey, clear, strnlen(clear, sizeof(clear)));
    memset_s(clear, sizeof(clear), 0, sizeof(clear));
  } else if (secretKey != nullptr) {
    built.text = spliceSecret(serialized, secretKey, secretText->data(), secretText->size());
  } else {
    built.text = serialized;
  }
  return built;
}

// Unreserved characters stay, every other byte becomes %XX, so a value can
// never add a field to the form.
std::string formEncode(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  for (const char ch : value) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

bool isCredentialKey(const std::string& key) {
  std::string lower;
  lower.reserve(key.size());
  for (const char ch : key) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  return lower == "code" || lower == "authcode" || lower.find("password") != std::string::npos ||
         lower.find("token") != std::string::npos || lower.find("secret") != std::string::npos;
}

void maskCredentials(Json::Value& value) {
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) {
      if (isCredentialKey(name)) {
        // The replaced value is freed by the assignment: wiped first.
        LoginMiddleGroundRequest::wipeJson(value[name]);
        value[name] = "***";
      } else {
        maskCredentials(value[name]);
      }
    }
  } else if (value.isArray()) {
    for (Json::Value& element : value) maskCredentials(element);
  }
}

void wipe(std::string& text) noexcept { SecureWipe(text); }

// A heap copy, or null when memory runs out: nothrow new covers the object, the
// catch a member's copy (the object itself is gone again then). No exception
// leaves the module.
template <class T>
T* cloneOrNull(const T& original) {
  try {
    return new (std::nothrow) T(original);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// --- Message objects ---------------------------------------------------------------------

LoginMiddleGroundDataGroup& LoginMiddleGroundDataGroup::operator=(const LoginMiddleGroundDataGroup& other) {
  if (this != &other) {
    wipe(authCode);
    wipe(refreshToken);
    info = other.info;
    connectType = other.connectType;
    sno = other.sno;
    middleGround = other.middleGround;
    authCode = other.authCode;
    refreshToken = other.refreshToken;
  }
  return *this;
}

LoginMiddleGroundDataGroup::~LoginMiddleGroundDataGroup() {
  wipe(authCode);
  wipe(refreshToken);
}

LoginMiddleGroundDataGroup* LoginMiddleGroundDataGroup::Clone() const { return cloneOrNull(*this); }

HttpRsp& HttpRsp::operator=(const HttpRsp& other) {
  if (this != &other) {
    wipe(body);
    wipe(authCode);
    sno = other.sno;
    enCode = other.enCode;
    httpStatusCode = other.httpStatusCode;
    body = other.body;
    authCode = other.authCode;
    connectType = other.connectType;
  }
  return *this;
}

HttpRsp::~HttpRsp() {
  wipe(body);
  wipe(authCode);
}

HttpRsp* HttpRsp::Clone() const { return cloneOrNull(*this); }

// --- Server error codes -------------------------------------------------------------------

const std::map<int32_t, int32_t>& ServerCodeErrorMap() {
  // Never destroyed: the middle-ground worker may read it while the process exits.
  static const std::map<int32_t, int32_t>* const codes = new std::map<int32_t, int32_t>{
      {401, 10008},    {1031, 10018},   {1000, 10006},   {1030, 10006},   {1100, 10006},  {1101, 10006},
      {1102, 10006},   {1103, 10006},   {1200, 10006},   {1201, 10006},   {1202, 10006},  {1145, 10012},
      {1146, 10007},   {4003, 10016},   {4006, 10017},   {4004, 10013},   {4005, 10013},  {41566, 10013},
      {41567, 10013},  {41516, 10013},  {41568, 10014},  {41524, 10015},  {412000, 10012},
  };
  return *codes;
}

namespace {
// Built while the library loads, before any worker can read it, so the readers
// need no lock.
[[maybe_unused]] const bool kServerCodesBuilt = !ServerCodeErrorMap().empty();
}  // namespace

// --- Helpers shared with the reply side ----------------------------------------------------

bool LoginMiddleGroundRequest::parseBody(const std::string& body, Json::Value& out) {
  SecureString text(body.begin(), body.end());
  const bool parsed = commonutil::PublicUtil::SafeParseJson(text, out);
  SecureWipe(text);
  return parsed;
}

void LoginMiddleGroundRequest::wipeJson(Json::Value& value) noexcept {
  if (value.isString()) {
    const char* begin = nullptr;
    const char* end = nullptr;
    // A parsed or assigned string is the value's own heap copy.
    if (value.getString(&begin, &end) && end > begin) {
      const size_t length = static_cast<size_t>(end - begin);
      memset_s(const_cast<char*>(begin), length, 0, length);
    }
  } else if (value.isObject() || value.isArray()) {
    for (Json::Value& child : value) wipeJson(child);
  }
}

std::string LoginMiddleGroundRequest::maskedBody(const std::string& body) {
  Json::Value root;
  if (!parseBody(body, root)) {
    wipeJson(root);
    return "(not JSON, length " + std::to_string(body.size()) + ")";
  }
  maskCredentials(root);
  std::string masked = LoginUtils::jsonToString(root);
  wipeJson(root);
  return masked;
}

// --- Requests -------------------------------------------------------------------------------

HttpRsp LoginMiddleGroundRequest::sendRequest(LoginMiddleGroundDataGroup& group) {
  const LoginMiddleGroundInfo& info = group.info;
  SendRecords records(kLoginTcpTimeoutSeconds, kLoginRequestTimeoutSeconds);
  records.addHeader("Content-Type", "application/json");
  records.addHeader("User-Agent", info.middleGroundUserAgent);
  records.addHeader("host", info.middleGroundAddress);
  records.addHeader("lang", info.middleGroundLang);

  RequestBody body = buildRequestBody(group);
  const std::string url = body.path.empty() ? std::string() : baseUrl(info) + body.path;
  records.setUrl(url);
  records.setBody(std::move(body.text));
  SecureWipe(body.text);
  records.setProxyAndTls(info);
  LOGIC_LOG_INFO << "send sno = " << group.sno << ", connectType = " << group.connectType
                 << ", url = " << LogStream::FilterWord(url, kFilterUrl) << ", body.len = " << records.body.size();

  const int32_t result = HttpWithRs::httpSynSend(&records.send, &LoginMiddleGroundRequest::checkNeedStop, &group);

  HttpRsp rsp;
  rsp.sno = static_cast<int32_t>(group.sno);
  rsp.connectType = group.connectType;
  rsp.enCode = result;
  if (result == 0) {
    rsp.httpStatusCode = records.send.resp_code;
    rsp.body = records.responseBody();
    rsp.authCode = group.authCode;
  } else {
    LOGIC_LOG_ERR << "enCode = " << result << ", or pstHttpRsp == nullptr";
  }
  records.logCopyFailures();
  return rsp;
}

int LoginMiddleGroundRequest::requestProc(LoginMiddleGroundDataGroup& group) {
  HttpRsp rsp = sendRequest(group);
  std::shared_ptr<HttpRsp> owned(rsp.Clone());
  if (owned == nullptr) {
    LOGIC_LOG_ERR << "reply of sno = " << rsp.sno << " cannot be copied, it is lost";
    return 0;
  }
  const int posted =
      MsgMainThreadMgr::getInst()->PushAsyncCmd([owned]() { return LoginMiddleGround::getInst().loginResultProc(*owned); });
  if (posted != 0) LOGIC_LOG_ERR << "reply of sno = " << rsp.sno << " cannot be posted, ret = " << posted;
  return 0;
}

bool LoginMiddleGroundRequest::checkNeedStop(int32_t result, HttpSynSendParam* param, bool* remember,
                                             void* userData) {
  const auto* group = static_cast<const LoginMiddleGroundDataGroup*>(userData);
  if (group != nullptr && group->middleGround != nullptr &&
      !group->middleGround->checkIsLastSno(group->connectType, group->sno)) {
    // An outdated request must not hold up the next one on the single worker.
    LOGIC_LOG_INFO << "sno = " << group->sno << ", connectType = " << group->connectType
                   << " is no longer the last, stop trying further addresses";
    return true;
  }
  if (result == 0 && param != nullptr && param->resp_code == 200) {
    if (remember != nullptr) *remember = true;
    return true;
  }
  return false;
}

int LoginMiddleGroundRequest::logoutProc(LoginMiddleGroundInfo& info, MiddleGroundLoginResult& result) {
  SendRecords records(kLogoutTimeoutSeconds, kLogoutTimeoutSeconds);
  records.addHeader("Content-Type", "application/x-www-form-urlencoded");
  records.addHeader("x-qzt-Authorization", result.crypt_token);
  records.addHeader("host", info.middleGroundAddress);
  records.addHeader("User-Agent", info.middleGroundUserAgent);
  records.addHeader("lang", info.middleGroundLang);
  const std::string url = baseUrl(info) + kPathLogout;
  records.setUrl(url);

  std::string form = formEncode(result.refresh_token);
  std::string text;
  text.reserve(form.size() + info.tenantid.size() * 3 + 96);
  text.append("refresh_token=").append(form);
  SecureWipe(form);
  text.append("&thirdAuthType=").append(formEncode(std::to_string(info.middleGroundAuthMode)));
  text.append("&tenantid=").append(formEncode(info.tenantid));
  text.append("&publicKeyFlag=1");
  records.setBody(std::move(text));
  SecureWipe(text);
  records.setProxyAndTls(info);

  const int32_t ret = HttpWithRs::httpSynSend(&records.send, nullptr, nullptr);
  LOGIC_LOG_INFO << "middleground logout, ret = " << ret << " , statuscode = " << records.send.resp_code;
  records.logCopyFailures();
  return 0;
}

}  // namespace loginlogic

// Commands 9 to 12: the module's HTTP machinery with address resolution, for
// the host. 9 (one exchange), 10 (a download) and 11 (a lookup) can take as
// long as the network does, so their handlers only serialise the request and
// start a one-shot thread, which builds the records, calls the facade and
// queues the reply itself; 12 stores the resolution service's settings at once.
#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "LoginLogicService.h"
#include "LoginLogicService_http_records.h"
#include "LoginLogicService_reads.h"
#include "loginlogic.h"
#include "loginlogic_config_records.h"
#include "loginlogic_log.h"
#include "loginlogic_message.h"
#include "loginlogic_record_steps.h"
#include "loginlogic_wiped_record.h"
#include "qor_httptrans/records.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "zel_utils/public_util.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

using namespace service_reads;
using record_steps::logCopyErrors;

namespace {

constexpr int32_t kDefaultConnectTimeout = 10;
constexpr int32_t kDefaultRequestTimeout = 30;
constexpr const char* kDownloadDescription = "DownloadFromMiddleGroundProc";

void OverwriteText(Json::Value& member);

// The parsed request of a one-shot thread: its credentials and its body (which
// can carry anything) wiped before the value goes, also when a lookup threw.
struct ParsedRequest {
  Json::Value value;
  ~ParsedRequest() {
    LoginLogicQorService::WipeSecrets(value);
    if (value.isObject() && value.isMember("param") && value["param"].isObject()) {
      OverwriteText(value["param"]["body"]);
    }
  }
};

bool ParseOwnCopy(const SecureString& text, Json::Value& request) {
  const bool parsed = commonutil::PublicUtil::SafeParseJson(text, request);
  if (!parsed) {
    LOGIC_LOG_ERR << "Json::Reader error.";
  }
  return parsed;
}

// Zeroes the characters of a string member in place, before it is replaced.
void OverwriteText(Json::Value& member) {
  const char* begin = nullptr;
  const char* end = nullptr;
  if (member.isString() && member.getString(&begin, &end) && begin != nullptr && end > begin) {
    memset_s(const_cast<char*>(begin), static_cast<size_t>(end - begin), 0, static_cast<size_t>(end - begin));
  }
}

// The log serial number handed to the facade: "sno" when it is a 32-bit integer.
int32_t LogSerialNumber(Json::Value& request) { return ReadInt(request, "sno", 0); }

// A text of the response up to its first zero byte.
std::string ResponseText(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

}  // namespace

namespace service_http {

bool FillHeaders(Json::Value& param, bool warnOnSkipped, const char* allocationFailure, HeaderArray& items,
                 uint32_t& count, int& copyErrors) {
  Json::Value& header = param["header"];
  count = 0;
  if (header.isNull()) {
    return true;
  }
  const Json::Value headers = header;  // a copy, as the members are walked
  const Json::ArrayIndex members = headers.isObject() ? headers.size() : 0;
  if (members == 0) {
    return true;
  }
  items = HeaderArray(static_cast<HttpHeaderItem*>(std::calloc(members, sizeof(HttpHeaderItem))),
                      HeaderArrayDeleter{members});
  if (!items) {
    LOGIC_LOG_ERR << allocationFailure;
    return false;
  }
  count = members;
  // getMemberNames gives the names in the map's order, ascending by bytes.
  uint32_t next = 0;
  for (const std::string& name : headers.getMemberNames()) {
    const Json::Value& value = headers[name];
    if (!value.isString()) {
      if (warnOnSkipped) {
        LOGIC_LOG_WARN << "header value is not string.";
      }
      continue;
    }
    HttpHeaderItem& item = items.get()[next++];
    copyErrors += strcpy_s(item.header_name, sizeof(item.header_name), name.c_str());
    copyErrors += strcpy_s(item.header_value, sizeof(item.header_value), value.asCString());
  }
  return true;
}

HttpTlsParam* FillTls(Json::Value& param, HttpTlsParam& tls, int& copyErrors) {
  Json::Value& member = param["tlsParam"];
  if (member.isNull()) {
    return nullptr;
  }
  copyErrors += strcpy_s(tls.caCertPath, sizeof(tls.caCertPath), ReadString(member, "caCertPath").c_str());
  tls.tlsMode = ReadInt(member, "tlsMode", 1);
  return &tls;
}

HttpProxyParam* FillProxy(Json::Value& param, HttpProxyParam& proxy, int& copyErrors) {
  Json::Value& member = param["proxyInfo"];
  if (member.isNull()) {
    return nullptr;
  }
  proxy.proxyPort = static_cast<uint32_t>(ReadInt(member, "proxyPort", 0));
  copyErrors += strcpy_s(proxy.proxyAddress, sizeof(proxy.proxyAddress), ReadString(member, "proxyAddress").c_str());
  copyErrors += strcpy_s(proxy.proxyAccount, sizeof(proxy.proxyAccount), ReadString(member, "proxyAccount").c_str());
  {
    SecureString password = ReadSecure(member, "proxyPassword");
    copyErrors += strcpy_s(proxy.proxyPassword, sizeof(proxy.proxyPassword), password.c_str());
    SecureWipe(password);
  }
  OverwriteText(member["proxyPassword"]);
  member["proxyPassword"] = 0;
  return &proxy;
}

Json::Value ExchangeAnswer(const HttpSynSendParam& record) {
  Json::Value answer(Json::objectValue);
  if (record.recv_body != nullptr) {
    answer["recv_body"] = std::string(record.recv_body);
  }
  answer["resp_code"] = record.resp_code;
  answer["out_header_num"] = record.out_header_num;
  if (record.out_header != nullptr) {
    if (record.out_header_num == 0) {
      answer["out_header"] = Json::Value(Json::nullValue);
    } else {
      Json::Value list(Json::arrayValue);
      for (uint32_t i = 0; i < record.out_header_num; ++i) {
        const HttpHeaderItem& item = record.out_header[i];
        Json::Value entry(Json::objectValue);
        entry["header_name"] = ResponseText(item.header_name, sizeof(item.header_name));
        entry["header_value"] = ResponseText(item.header_value, sizeof(item.header_value));
        list.append(entry);
      }
      answer["out_header"] = list;
    }
  }
  answer["out_real_auth_name"] = ResponseText(record.out_real_auth_name, sizeof(record.out_real_auth_name));
  return answer;
}

ResponseBuffers::~ResponseBuffers() {
  if (record_.recv_body != nullptr) {
    const size_t length = std::strlen(record_.recv_body);
    memset_s(record_.recv_body, length, 0, length);
  }
  if (record_.out_header != nullptr) {
    const size_t bytes = static_cast<size_t>(record_.out_header_num) * sizeof(HttpHeaderItem);
    memset_s(record_.out_header, bytes, 0, bytes);
  }
  MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&record_.recv_body), __LINE__, __FILE__);
  MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&record_.out_header), __LINE__, __FILE__);
}

}  // namespace service_http

using namespace service_http;

namespace {

// The header array, TLS and proxy records of one request of command 9 or 10,
// which the request record points into; the array is released and the proxy
// record (a clear password) wiped however the procedure leaves.
class RequestParts {
 public:
  // False when the header array cannot be allocated: nothing is sent then.
  template <class Record>
  bool fill(Json::Value& param, bool warnOnSkipped, const char* allocationFailure, int& copyErrors, Record& record) {
    if (!FillHeaders(param, warnOnSkipped, allocationFailure, headers_, record.header_num, copyErrors)) {
      return false;
    }
    record.header = headers_.get();
    record.tlsParam = FillTls(param, tls_.record, copyErrors);
    record.proxyInfo = FillProxy(param, *proxy_, copyErrors);
    logCopyErrors(copyErrors, "err_no = ");
    return true;
  }
  // Right after the call: the record no longer points at them.
  template <class Record>
  void release(Record& record) {
    headers_.reset();
    record.header = nullptr;
    proxy_.reset();
    record.proxyInfo = nullptr;
  }

 private:
  HeaderArray headers_;
  WipedRecord<HttpTlsParam> tls_;
  WipedBlock<HttpProxyParam> proxy_{new HttpProxyParam()};
};

}  // namespace

// ---- handing a request to a one-shot thread -------------------------------------

void LoginLogicService::StartOneShot(Json::Value& request, int (*procedure)(const SecureString&, LoginLogicService*),
                                     bool logRequest) {
  std::string styled = StyledText(request);
  if (logRequest) {
    LOGIC_LOG_INFO << "QueryRs request: " << MaskedRequest(request).toStyledString();
  }
  SecureString text(styled.data(), styled.size());
  SecureWipe(styled);
  LoginLogicService* service = this;
  const int started = MsgMainThreadMgr::getInst()->PushRunOnceCmd(
      [text, procedure, service]() { return procedure(text, service); });
  if (started != 0) {
    // Nobody else will answer: the host hears at once that its request did not run.
    LOGIC_LOG_ERR << "one-shot thread not started, code " << started;
    SendOneShotErrorRsp(
        std::runtime_error("the request could not be started (one-shot thread failed, code " +
                           std::to_string(started) + ")"),
        request);
  }
}

// The error reply of a request a one-shot thread could not carry out. Its echo
// leaves out the credentials and, since a body can carry anything, the body.
void LoginLogicService::SendOneShotErrorRsp(const std::exception& error, Json::Value& request) {
  Json::Value echo = request;
  if (echo.isObject()) {
    Json::Value& param = echo["param"];
    if (param.isObject() && param.isMember("body")) {
      OverwriteText(param["body"]);
      param["body"] = "***";
    } else if (param.isNull()) {
      echo.removeMember("param");
    }
  }
  MakeParamErrorRsp(error, echo);
  WipeSecrets(echo);
}

int LoginLogicService::RunOneShot(const SecureString& text, LoginLogicService* service,
                                  int (*body)(Json::Value&, LoginLogicService*)) {
  ParsedRequest request;
  if (!ParseOwnCopy(text, request.value)) {
    return 1;
  }
  try {
    return body(request.value, service);
  } catch (const std::exception& error) {
    service->SendOneShotErrorRsp(error, request.value);
  } catch (...) {
    service->SendOneShotErrorRsp(std::runtime_error("unexpected failure"), request.value);
  }
  return 0;
}

// ---- command 9 ---------------------------------------------------------------------

void LoginLogicService::RequestMiddleGround(Json::Value& request) {
  StartOneShot(request, &LoginLogicService::RequestMiddleGroundProc, false);
}

int LoginLogicService::RequestMiddleGroundProc(const SecureString& text, LoginLogicService* service) {
  return RunOneShot(text, service, [](Json::Value& request, LoginLogicService* self) -> int {
    Json::Value& param = request["param"];
    WipedBlock<HttpSynSendParam> exchange(new HttpSynSendParam());
    HttpSynSendParam& record = *exchange;
    int copyErrors = 0;
    copyErrors += strcpy_s(record.url, sizeof(record.url), ReadString(param, "url").c_str());
    record.type = ReadInt(param, "type", 0);
    record.tcp_timeout = ReadInt(param, "tcp_timeout", kDefaultConnectTimeout);
    record.req_timeout = ReadInt(param, "req_timeout", kDefaultRequestTimeout);
    const SecureString body = ReadSecure(param, "body");
    record.body = body.c_str();
    record.body_len = static_cast<uint32_t>(std::strlen(body.c_str()));

    RequestParts parts;
    if (!parts.fill(param, true, "malloc memory error.", copyErrors, record)) {
      return 1;
    }

    ResponseBuffers response(record);
    const int32_t result = LoginLogicPrivate::getInst().httpSynSendWithRs(&record, LogSerialNumber(request));
    parts.release(record);

    // Built in place rather than through MakeRspWithParam: that would copy the
    // response body (which can carry a token) once more.
    Json::Value reply(Json::objectValue);
    EchoRequest(reply, request, nullptr);
    reply["result"] = result;
    reply["param"] = ExchangeAnswer(record);
    self->QueueReply(reply);
    return 0;
  });
}

// ---- command 10 --------------------------------------------------------------------

void LoginLogicService::DownloadFromMiddleGround(Json::Value& request) {
  StartOneShot(request, &LoginLogicService::DownloadFromMiddleGroundProc, false);
}

int LoginLogicService::DownloadFromMiddleGroundProc(const SecureString& text, LoginLogicService* service) {
  return RunOneShot(text, service, [](Json::Value& request, LoginLogicService* self) -> int {
    Json::Value& param = request["param"];
    WipedRecord<HttpDownloadParam> download;
    HttpDownloadParam& record = download.record;
    int copyErrors = 0;
    const std::string url = ReadString(param, "url");
    record.url = url.c_str();
    record.tcp_timeout = ReadUInt(param, "tcp_timeout", kDefaultConnectTimeout);
    const std::string filePath = ReadString(param, "file_path");
    record.req_timeout = ReadUInt(param, "req_timeout", kDefaultRequestTimeout);
    record.file_path = filePath.c_str();
    const SecureString body = ReadSecure(param, "body");
    record.body = body.c_str();
    record.body_len = static_cast<uint32_t>(std::strlen(body.c_str()));

    RequestParts parts;
    if (!parts.fill(param, false, "stParam.header is nullptr", copyErrors, record)) {
      return 1;
    }

    record.rspCallback = &LoginLogicService::DownloadResultInOrder;
    record.progressCallback = &LoginLogicService::DownloadProgressInOrder;
    uint32_t handle = 0;
    const int32_t result =
        LoginLogicPrivate::getInst().httpDownloadWithRs(&record, &handle, LogSerialNumber(request));
    parts.release(record);

    Json::Value answer(Json::objectValue);
    answer["handle"] = handle;
    self->MakeRspWithParam(result, answer, request, kDownloadDescription);
    // Whatever the download reported before its handle reached the host follows the reply.
    ReleaseParkedDownloadNotices(handle);
    return 0;
  });
}

// ---- command 11 --------------------------------------------------------------------

void LoginLogicService::QueryRs(Json::Value& request) {
  StartOneShot(request, &LoginLogicService::QueryRsProc, true);
}

int LoginLogicService::QueryRsProc(const SecureString& text, LoginLogicService* service) {
  return RunOneShot(text, service, [](Json::Value& request, LoginLogicService* self) -> int {
    Json::Value& param = request["param"];
    const std::string url = ReadString(param, "url");
    const RsAddressNode node = LoginLogicPrivate::getInst().queryFromRs(url);

    Json::Value answer(Json::objectValue);
    answer["access_addr_ipv4"] = node.accessAddrIpv4;
    answer["last_success_addr"] = node.lastSuccessAddress;
    answer["active_region_ipv4"] = node.activeRegionIpv4;
    answer["standby_region_ipv4"] = node.standbyRegionIpv4;
    answer["url"] = node.reqUrl;
    self->MakeRspWithParam(0, answer, request, nullptr);
    return 0;
  });
}

// ---- command 12 --------------------------------------------------------------------

void LoginLogicService::SetRsRequestInfo(Json::Value& request) {
  Json::Value& param = request["param"];
  RSRequestInfo info;
  info.rsUrl = ReadString(param, "rs_url");
  info.caPath = ReadString(param, "ca_cert_path");
  // Verified unless the host turns it off with an explicit 0.
  info.isVerify = ReadInt(param, "verify_mode", 1);
  info.proxyInfo.m_strProxyServer = ReadString(param, "proxy_addr");
  info.proxyInfo.m_iProxyPort = ReadInt(param, "proxy_port", 0);
  info.proxyInfo.m_strProxyAccount = ReadString(param, "proxy_account");
  info.proxyInfo.m_strProxyAccountPswd = ReadSecure(param, "proxy_pwd");
  LoginLogicPrivate::getInst().setRsRequestInfo(info);
  SendPlainRsp(request);
}

}  // namespace loginlogic

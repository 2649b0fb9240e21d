#include "loginlogic_rs_cache.h"

#include <json/value.h>
#include <json/writer.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_log.h"
#include "loginlogic_utils.h"
#include "qor_commonlib/intelligent_analyse.h"
#include "qor_commonlib/log_stream.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/records.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/public_util.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

using commonutil::CommonUtilPrivateManager;

constexpr const char* kRsPath = "/compass/api/v1/avenues";
constexpr const char* kAppIdConfigKey = "rs_app_id";
constexpr const char* kFallbackAppId = "00000000";
constexpr const char* kDqeDomainKey = "dqe_domain";
constexpr int kReqTypeAvenues = 2;
constexpr int kConnectTimeoutSec = 10;
constexpr int kRequestTimeoutSec = 30;
constexpr int kStatusOk = 200;

constexpr int kFilterProxy = 6;
constexpr int kFilterPath = 4;
constexpr int kFilterUrl = 14;

std::string maskAddress(const std::string& address) {
  return CommonUtilPrivateManager::FilterWord(address, commonutil::FILTER_WORD_TYPE_IP);
}

// The node's log text with its addresses masked: they name the servers this
// client talks to, which the log has no need to spell out.
std::string maskedInfo(const RsAddressNode& node) {
  RsAddressNode masked(node);
  masked.accessAddrIpv4 = maskAddress(node.accessAddrIpv4);
  masked.lastSuccessAddress = maskAddress(node.lastSuccessAddress);
  masked.activeRegionIpv4 = maskAddress(node.activeRegionIpv4);
  masked.standbyRegionIpv4 = maskAddress(node.standbyRegionIpv4);
  return masked.infoToString();
}

// A reply body for the log: every IPv4 literal in it masked, the rest (host
// names, TTLs, flags) kept so that the reply stays readable.
std::string maskedBody(const std::string& body) {
  std::string out;
  out.reserve(body.size());
  size_t pos = 0;
  while (pos < body.size()) {
    const unsigned char c = static_cast<unsigned char>(body[pos]);
    if (!std::isdigit(c)) {
      out.push_back(body[pos++]);
      continue;
    }
    size_t end = pos;
    while (end < body.size() && (std::isdigit(static_cast<unsigned char>(body[end])) || body[end] == '.')) {
      ++end;
    }
    const std::string run = body.substr(pos, end - pos);
    out.append(LoginUtils::isIPv4(run) ? maskAddress(run) : run);
    pos = end;
  }
  return out;
}

// Both TTLs must cover now. A TTL of 0 is one the reply did not give (the
// host was listed under one kind of address only): such a node is never
// valid, not even within the second it was stored. The spans are compared as
// differences so that a TTL close to the 32-bit limit stays valid instead of
// wrapping into the past.
bool isValid(const RsAddressNode& node, uint32_t now) {
  if (node.updatetime > now || node.accessAddrTTL == 0 || node.regionAddrTTL == 0) {
    return false;
  }
  const uint32_t age = now - node.updatetime;
  return age <= node.accessAddrTTL && age <= node.regionAddrTTL;
}

// The leading decimal digits of the text, 0 when there are none; values past
// the 32-bit range saturate.
uint32_t parseTtl(const std::string& text) {
  uint64_t value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      break;
    }
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) {
      return UINT32_MAX;
    }
  }
  return static_cast<uint32_t>(value);
}

// The member, or a null value when the object lacks it (or is no object). The
// null value is never destroyed, as the cache itself.
const Json::Value& member(const Json::Value& object, const char* key) {
  static const Json::Value* const kNull = new Json::Value();
  if (!object.isObject()) {
    return *kNull;
  }
  const Json::Value* found = object.find(key, key + std::strlen(key));
  return found != nullptr ? *found : *kNull;
}

// A dotted quad and nothing else. LoginUtils::isIPv4 reads with sscanf, which
// skips blanks, takes a sign and stops at a zero byte; callers connect to the
// text as it stands, so " 10.0.0.1", "+10.0.0.1" or "10.0.0.1" with a zero
// byte and more behind it must not pass, nor "010.0.0.1", which some resolvers
// read as octal.
bool isAddressLiteral(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos || !LoginUtils::isIPv4(text)) {
    return false;
  }
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const bool partStart = i == 0 || text[i - 1] == '.';
    if (partStart && text[i] == '0' && text[i + 1] != '.') {
      return false;
    }
  }
  return true;
}

// One entry of a reply list, drawn at random so that clients spread over the
// servers. Only an IPv4 literal is kept: callers connect to it directly.
std::string pickAddress(const Json::Value& list, const char* what, const std::string& reqUrl) {
  if (!list.isArray() || list.empty()) {
    return std::string();
  }
  const uint32_t index = LoginUtils::getRandom(0, list.size() - 1);
  const Json::Value& entry = list[static_cast<Json::ArrayIndex>(index)];
  if (!entry.isString()) {
    return std::string();
  }
  std::string address = entry.asString();
  if (!isAddressLiteral(address)) {
    LOGIC_LOG_WARN << what << " of reqUrl = " << reqUrl << " is not an IPv4 address, length = " << address.size();
    return std::string();
  }
  return address;
}

// Calls `visit` for each element of a reply list that names a host; a missing
// or empty list names none.
void forEachNamedHost(const Json::Value& list,
                      const std::function<void(const Json::Value& element, const std::string& reqUrl)>& visit) {
  if (!list.isArray() || list.empty()) {
    return;
  }
  for (const Json::Value& element : list) {
    const std::string reqUrl = RSCache::getJsonString(member(element, "reqUrl"), "");
    if (!reqUrl.empty()) {
      visit(element, reqUrl);
    }
  }
}

// "host" or "host:port" only: anything else (a scheme, a path, user
// information) would send the request somewhere else than the host meant.
bool isHostAndPort(const std::string& text) {
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']' && c != '_') {
      return false;
    }
  }
  return true;
}

std::string appIdFromConfig() {
  const std::string appId = commonutil::PublicUtil::GetUrlFromCommonConfig(kAppIdConfigKey);
  bool digits = appId.size() == 8;
  for (char c : appId) {
    digits = digits && std::isdigit(static_cast<unsigned char>(c));
  }
  if (!digits) {
    LOGIC_LOG_WARN << "common config " << kAppIdConfigKey << " is not 8 decimal digits (length = " << appId.size()
                   << "), send " << kFallbackAppId;
    return kFallbackAppId;
  }
  return appId;
}

std::string requestBody(const std::vector<std::string>& reqUrls) {
  Json::Value body(Json::objectValue);
  body["appId"] = appIdFromConfig();
  body["reqType"] = kReqTypeAvenues;
  Json::Value urls(Json::arrayValue);
  for (const std::string& url : reqUrls) {
    urls.append(url);
  }
  body["reqUrls"] = urls;
  return Json::StyledWriter().write(body);
}

// The records of one RS exchange. Every record is zeroed when made and wiped
// when released, since the proxy record holds the clear proxy password while
// the request runs; the response buffers go back to the shared allocator.
class RsExchange {
 public:
  RsExchange()
      : param_(new (std::nothrow) HttpSynSendParam()),
        header_(new (std::nothrow) HttpHeaderItem()),
        proxy_(new (std::nothrow) HttpProxyParam()),
        tls_(new (std::nothrow) HttpTlsParam()) {}

  ~RsExchange() {
    if (param_ != nullptr) {
      if (param_->recv_body != nullptr) {
        MIRT_MemFreeD(param_->recv_body, __LINE__, __FILE__);
      }
      if (param_->out_header != nullptr) {
        MIRT_MemFreeD(param_->out_header, __LINE__, __FILE__);
      }
    }
    release(param_);
    release(header_);
    release(proxy_);
    release(tls_);
  }

  RsExchange(const RsExchange&) = delete;
  RsExchange& operator=(const RsExchange&) = delete;

  bool ready() const { return param_ != nullptr && header_ != nullptr && proxy_ != nullptr && tls_ != nullptr; }
  HttpSynSendParam& param() { return *param_; }
  HttpHeaderItem& header() { return *header_; }
  HttpProxyParam& proxy() { return *proxy_; }
  HttpTlsParam& tls() { return *tls_; }

 private:
  template <class Record>
  static void release(Record*& record) {
    if (record != nullptr) {
      memset_s(record, sizeof(Record), 0, sizeof(Record));
      delete record;
      record = nullptr;
    }
  }

  HttpSynSendParam* param_;
  HttpHeaderItem* header_;
  HttpProxyParam* proxy_;
  HttpTlsParam* tls_;
};

// Fills the proxy record, the clear password decrypted straight into its
// field; returns the sum of the copy codes. The password length goes to *pwdLength.
int fillProxy(HttpProxyParam& proxy, const ProxyInfo& info, size_t* pwdLength) {
  int codes = strcpy_s(proxy.proxyAddress, sizeof(proxy.proxyAddress), info.m_strProxyServer.c_str());
  proxy.proxyPort = static_cast<uint32_t>(info.m_iProxyPort);
  codes += strcpy_s(proxy.proxyAccount, sizeof(proxy.proxyAccount), info.m_strProxyAccount.c_str());
  if (!info.m_strProxyAccountPswd.empty()) {
    const std::string_view protectedText(info.m_strProxyAccountPswd.data(), info.m_strProxyAccountPswd.size());
    if (EncryptUtils::getInst()->Base64DecodeThenDecrypt(protectedText, proxy.proxyPassword,
                                                         static_cast<int>(sizeof(proxy.proxyPassword))) != 0) {
      LOGIC_LOG_ERR << "proxy password cannot be decrypted, protected length = " << info.m_strProxyAccountPswd.size();
      memset_s(proxy.proxyPassword, sizeof(proxy.proxyPassword), 0, sizeof(proxy.proxyPassword));
    }
  }
  *pwdLength = strnlen(proxy.proxyPassword, sizeof(proxy.proxyPassword));
  return codes;
}

}  // namespace

RSCache& RSCache::getInst() {
  // Never destroyed: the login's workers are detached, and a request still in
  // flight while the process exits resolves and records addresses after the
  // static objects have begun to go.
  static RSCache* const instance = new RSCache();
  return *instance;
}

void RSCache::setRsRequestInfo(const RSRequestInfo& info) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  requestInfo_ = info;
}

RsAddressNode RSCache::query(const std::string& reqUrl) {
  RsAddressNode node;
  node.reqUrl = reqUrl;
  if (reqUrl.empty()) {
    LOGIC_LOG_WARN << "reqUrl is empty, nothing to resolve";
    return node;
  }
  if (LoginUtils::isIPv4(reqUrl)) {
    LOGIC_LOG_INFO << "reqUrl is IPv4. " << maskedInfo(node);
    return node;
  }
  if (getRsAddressNode(reqUrl, node) && isValid(node, MIRT_GetSysTimeSec())) {
    LOGIC_LOG_INFO << "find in local. " << maskedInfo(node);
    return node;
  }

  // The second entry asks for the detection domain too, so that its node is
  // ready when the detection needs it; it is sent even when not configured.
  const std::vector<std::string> reqUrls{reqUrl, commonutil::PublicUtil::GetUrlFromCommonConfig(kDqeDomainKey)};
  const std::string body = queryRs(reqUrls);
  if (body.empty()) {
    LOGIC_LOG_INFO << "queryRs from server empty. " << maskedInfo(node);
    return node;
  }
  updateRsResult(body);
  getRsAddressNode(reqUrl, node);
  LOGIC_LOG_INFO << "at last. " << maskedInfo(node);
  return node;
}

std::vector<std::string> RSCache::getAddressList(const std::string& host) {
  RsAddressNode node = query(host);
  node.deduplicate();
  std::vector<std::string> list{node.accessAddrIpv4, node.lastSuccessAddress, node.activeRegionIpv4,
                                node.standbyRegionIpv4};
  bool listed = false;
  for (const std::string& address : list) {
    listed = listed || address == host;
  }
  if (!listed) {
    list.push_back(host);
  }
  return list;
}

void RSCache::setLastSuccessIp(const std::string& reqUrl, const std::string& address) {
  if (LoginUtils::isIPv4(reqUrl) || !LoginUtils::isIPv4(address)) {
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  RsAddressNode node;
  if (!getRsAddressNode(reqUrl, node)) {
    LOGIC_LOG_INFO << "getRsAddressNode fail.reqUrl= " << reqUrl << "ip=" << maskAddress(address);
  }
  node.reqUrl = reqUrl;
  node.lastSuccessAddress = address;
  setRsAddressNode(reqUrl, node);
}

bool RSCache::getRsAddressNode(const std::string& reqUrl, RsAddressNode& node) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto found = nodes_.find(reqUrl);
  if (found == nodes_.end()) {
    return false;
  }
  node = found->second;
  return true;
}

void RSCache::setRsAddressNode(const std::string& reqUrl, const RsAddressNode& node) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  nodes_[reqUrl] = node;
}

std::string RSCache::queryRs(const std::vector<std::string>& reqUrls) {
  RSRequestInfo info;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    info = requestInfo_;
  }
  if (info.rsUrl.empty()) {
    LOGIC_LOG_ERR << "queryRs error. rsUrl is empty";
    return std::string();
  }
  if (!isHostAndPort(info.rsUrl)) {
    LOGIC_LOG_ERR << "queryRs error. rsUrl is not a host and port, rsUrl = "
                  << LogStream::FilterWord(info.rsUrl, kFilterProxy);
    return std::string();
  }

  RsExchange exchange;
  if (!exchange.ready()) {
    LOGIC_LOG_ERR << "queryRs error. no memory for the request";
    return std::string();
  }
  HttpSynSendParam& param = exchange.param();
  param.type = QOR_HTTP_METHOD_POST;
  param.tcp_timeout = kConnectTimeoutSec;
  param.req_timeout = kRequestTimeoutSec;
  const std::string url = "https://" + info.rsUrl + kRsPath;
  const int urlCode = strcpy_s(param.url, sizeof(param.url), url.c_str());
  if (urlCode != 0) {
    LOGIC_LOG_ERR << "security func error " << urlCode;
    return std::string();
  }

  int copyCodes = strcpy_s(exchange.header().header_name, sizeof(exchange.header().header_name), "Content-Type");
  copyCodes +=
      strcpy_s(exchange.header().header_value, sizeof(exchange.header().header_value), "application/json");
  param.header = &exchange.header();
  param.header_num = 1;

  const std::string body = requestBody(reqUrls);
  param.body = body.c_str();
  param.body_len = static_cast<uint32_t>(body.size());

  size_t pwdLength = 0;
  copyCodes += fillProxy(exchange.proxy(), info.proxyInfo, &pwdLength);
  param.proxyInfo = &exchange.proxy();

  // Verification stays on unless the host turned it off: an absent TLS record
  // would not mean "off" to the transport, so the record is always given.
  HttpTlsParam& tls = exchange.tls();
  copyCodes += strcpy_s(tls.caCertPath, sizeof(tls.caCertPath), info.caPath.c_str());
  tls.tlsMode = info.isVerify != 0 ? 1 : 0;
  tls.reserved2 = 0;
  param.tlsParam = &tls;

  if (copyCodes != 0) {
    LOGIC_LOG_ERR << "security func error " << copyCodes;
  }

  LOGIC_LOG_INFO << "queryRs rsUrl = " << LogStream::FilterWord(url, kFilterUrl)
                 << ", m_strProxyServer = " << LogStream::FilterWord(info.proxyInfo.m_strProxyServer, kFilterProxy)
                 << ", m_iProxyPort = " << info.proxyInfo.m_iProxyPort << ", m_strProxyAccount = "
                 << CommonUtilPrivateManager::FilterWord(info.proxyInfo.m_strProxyAccount,
                                                         commonutil::FILTER_WORD_TYPE_ACCOUNT)
                 << ", pwd.len = " << pwdLength << ", isVerify = " << info.isVerify
                 << ", caPath = " << LogStream::FilterWord(info.caPath, kFilterPath)
                 << ", reqUrls.size = " << reqUrls.size();

  const int ret = qor_http_syn_send_ex(&param, 0);
  const std::string requestId(param.requestId, strnlen(param.requestId, sizeof(param.requestId)));
  const std::string maskedUrl = LogStream::FilterWord(url, kFilterUrl);
  IntelligentAnalyseDoStubToLog("native_sdk", "HTTP", LOG_LEVEL_INFO, __PRETTY_FUNCTION__,
                                "[reqid:%s][resp:%s] status = %d.", requestId.c_str(), maskedUrl.c_str(),
                                param.resp_code);
  std::string reply = param.recv_body != nullptr ? std::string(param.recv_body) : std::string();
  const int respCode = param.resp_code;

  if (ret == 0 && respCode == kStatusOk) {
    LOGIC_LOG_INFO << "queryRs qor_http_syn_send ret = " << ret << ", resp_code = " << respCode
                   << ", recv_body = " << maskedBody(reply);
    return reply;
  }
  LOGIC_LOG_ERR << "queryRs qor_http_syn_send ret = " << ret << ", resp_code = " << respCode
                << ", recv_body.len = " << reply.size();
  return std::string();
}

void RSCache::updateRsResult(const std::string& body) {
  Json::Value root;
  SecureString text(body.begin(), body.end());
  const bool parsed = commonutil::PublicUtil::SafeParseJson(text, root);
  SecureWipe(text);
  if (!parsed || !root.isObject()) {
    if (!body.empty()) {
      LOGIC_LOG_ERR << "result from rs error. result = " << maskedBody(body);
    }
    return;
  }

  const bool enabled = getJsonString(member(root, "enabled"), "0") == "1";
  const uint32_t now = MIRT_GetSysTimeSec();
  const std::string accessTtl = getJsonString(member(root, "accessAddrTTL"), "300");
  const std::string regionTtl = getJsonString(member(root, "regionAddrTTL"), "86400");
  parseAccessAddr(member(root, "accessAddr"), now, accessTtl, enabled);
  parseRegionAddr(member(root, "regionAddr"), now, regionTtl, enabled);
}

void RSCache::storeReplyNode(const std::string& reqUrl, uint32_t now,
                             const std::function<void(RsAddressNode&)>& change) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  RsAddressNode node;
  getRsAddressNode(reqUrl, node);
  node.reqUrl = reqUrl;
  node.updatetime = now;
  change(node);
  setRsAddressNode(reqUrl, node);
}

void RSCache::parseAccessAddr(const Json::Value& accessAddr, uint32_t now, const std::string& ttl, bool enabled) {
  const uint32_t ttlSec = parseTtl(ttl);
  forEachNamedHost(accessAddr, [&](const Json::Value& element, const std::string& reqUrl) {
    const std::string access = enabled ? pickAddress(member(element, "ipv4"), "ipv4", reqUrl) : std::string();
    storeReplyNode(reqUrl, now, [&](RsAddressNode& node) {
      node.accessAddrTTL = ttlSec;
      node.accessAddrIpv4 = access;
    });
  });
}

void RSCache::parseRegionAddr(const Json::Value& regionAddr, uint32_t now, const std::string& ttl, bool enabled) {
  const uint32_t ttlSec = parseTtl(ttl);
  forEachNamedHost(regionAddr, [&](const Json::Value& element, const std::string& reqUrl) {
    std::string active;
    std::string standby;
    if (enabled) {
      active = pickAddress(member(element, "activeRegionIpv4"), "activeRegionIpv4", reqUrl);
      standby = pickAddress(member(element, "standbyRegionIpv4"), "standbyRegionIpv4", reqUrl);
    }
    storeReplyNode(reqUrl, now, [&](RsAddressNode& node) {
      node.regionAddrTTL = ttlSec;
      node.activeRegionIpv4 = active;
      node.standbyRegionIpv4 = standby;
    });
  });
}

std::string RSCache::getJsonString(const Json::Value& value, const std::string& defaultValue) {
  return value.isString() ? value.asString() : defaultValue;
}

}  // namespace loginlogic

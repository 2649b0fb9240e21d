// Network service: server addresses with their domain-suffix rewrite, the
// domain strategy, TLS, network mode, URL queries and plain forwarders.
#include <cstring>

#include "LoginSDKInterface.h"
#include "loginlogic.h"
#include "loginlogic_log.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/log_stream.h"
#include "qor_login/qor_login.h"
#include "qor_track/qor_track.h"
#include "trelisc/securec.h"
#include "zel_utils/public_util.h"
#include "zel_utils/server_domain.h"

namespace loginlogic {

namespace {

constexpr int32_t kBadParameter = 412200002;
constexpr uint32_t kMaxDomainMode = 1;
constexpr int kLastAccessAddrType = 4;
// Host names of the international site carry this fragment; they take the
// international DNS backup addresses.
constexpr const char* kIntlSiteFragment = "intl";

ZELSDK::tagServerInfo serverWithPort(uint32_t port) {
  ZELSDK::tagServerInfo server{};
  server.serverPort = port;
  return server;
}

ZELSDK::tagServerDomainStrategy initialStrategy() {
  ZELSDK::tagServerDomainStrategy strategy{};
  (void)strcpy_s(strategy.suffix, sizeof(strategy.suffix), "com");
  return strategy;
}

std::string textOf(const char* field, std::size_t capacity) {
  return std::string(field, strnlen(field, capacity));
}

std::string addressOf(const ZELSDK::tagServerInfo& server) {
  return textOf(server.serverAddr, sizeof(server.serverAddr));
}

// A replaced address drops the telemetry gathered for the previous server; the
// first address ever set and the same address again keep it.
void dropTelemetryOnChange(bool firstSet, const ZELSDK::tagServerInfo& stored, const char* newAddress) {
  const std::string old = addressOf(stored);
  if (!firstSet && !old.empty() && old != newAddress) {
    (void)Track_DelDotData();
  }
}

// Rewrites "<identity>.com" in the address as set into the suffix in force and
// stores it as the address in use. False when nothing was derived.
bool deriveAddressInUse(const ZELSDK::tagServerInfo& asSet, ZELSDK::tagServerInfo& inUse, const char* logText,
                        std::string& host) {
  const std::string identity = commonutil::ServerDomain::GetServerDomainIdentity();
  if (identity.empty()) {
    return false;
  }
  const std::string from = identity + ".com";
  const std::string to = identity + "." + textOf(g_stDomainStrategy.suffix, sizeof(g_stDomainStrategy.suffix));
  host = addressOf(asSet);
  if (host.empty()) {
    return false;
  }
  const std::size_t at = host.find(from);
  if (at != std::string::npos) {
    host.replace(at, from.size(), to);
  }
  LOGIC_LOG_INFO << logText << host;
  const int copyResult = strcpy_s(inUse.serverAddr, sizeof(inUse.serverAddr), host.c_str());
  if (copyResult != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResult;
  }
  return true;
}

void writeTextItem(int item, const std::string& value) {
  (void)QorSetGlobalCfg(item, value.c_str(), static_cast<uint32_t>(value.size() + 1));
}

}  // namespace

ZELSDK::tagServerInfo g_stSinkServerAddr = serverWithPort(443);
ZELSDK::tagServerInfo g_stSinkServerInfo = serverWithPort(443);
ZELSDK::tagServerInfo g_stMiddleGroundServerAddr = serverWithPort(0);
ZELSDK::tagServerInfo g_stMiddleGroundServerInfo = serverWithPort(0);
bool g_bServerAddrFirstSet = true;
bool g_bSinkServerAddrFirstSet = true;
ZELSDK::tagServerDomainStrategy g_stDomainStrategy = initialStrategy();
ZELSDK::tagTlsVerifyInfo g_stTlsVerify = DefaultTlsVerify();

ZELSDK::tagTlsVerifyInfo DefaultTlsVerify() {
  ZELSDK::tagTlsVerifyInfo tls{};
  tls.tlsMode = 1;
  return tls;
}

int32_t ILoginNetworkServiceImpl::SetServerAddress(const ZELSDK::tagServerInfo* server,
                                                   const ZELSDK::tagServerInfo* middleGroundServer) {
  if (server == nullptr) {
    LOGIC_LOG_INFO << "clear serverInfo ";
    g_stServerAddr = ZELSDK::tagServerInfo{};
    g_stServerInfo = ZELSDK::tagServerInfo{};
  } else {
    dropTelemetryOnChange(g_bServerAddrFirstSet, g_stServerAddr,
                          textOf(server->serverAddr, sizeof(server->serverAddr)).c_str());
    g_stServerAddr = *server;
    g_stServerInfo = *server;
    LogStream::AddSensitiveWord(addressOf(g_stServerAddr), 0);
    UpdateLocalServerAddress();
  }
  if (middleGroundServer == nullptr) {
    g_stMiddleGroundServerAddr = ZELSDK::tagServerInfo{};
    g_stMiddleGroundServerInfo = ZELSDK::tagServerInfo{};
  } else {
    dropTelemetryOnChange(g_bServerAddrFirstSet, g_stMiddleGroundServerAddr,
                          textOf(middleGroundServer->serverAddr, sizeof(middleGroundServer->serverAddr)).c_str());
    g_stMiddleGroundServerAddr = *middleGroundServer;
    g_stMiddleGroundServerInfo = *middleGroundServer;
    LogStream::AddSensitiveWord(addressOf(g_stMiddleGroundServerAddr), 0);
    UpdateLocalMiddleServerAddress();
  }
  g_bServerAddrFirstSet = false;
  return 0;
}

int32_t ILoginNetworkServiceImpl::SetSinkServerAddress(const ZELSDK::tagServerInfo* server) {
  if (server == nullptr) {
    LOGIC_LOG_ERR << "param is null";
    return kBadParameter;
  }
  const std::string address = textOf(server->serverAddr, sizeof(server->serverAddr));
  if (address.empty()) {
    LOGIC_LOG_INFO << "clear serverInfo ";
    g_stSinkServerAddr = ZELSDK::tagServerInfo{};
    g_stSinkServerInfo = ZELSDK::tagServerInfo{};
  } else {
    dropTelemetryOnChange(g_bSinkServerAddrFirstSet, g_stSinkServerAddr, address.c_str());
    const int first = strcpy_s(g_stSinkServerAddr.serverAddr, sizeof(g_stSinkServerAddr.serverAddr), address.c_str());
    const int second = strcpy_s(g_stSinkServerInfo.serverAddr, sizeof(g_stSinkServerInfo.serverAddr), address.c_str());
    if (first != 0 || second != 0) {
      LOGIC_LOG_ERR << "trelisc func return failed: " << (first + second);
    }
    g_stSinkServerAddr.serverPort = server->serverPort;
    g_stSinkServerInfo.serverPort = server->serverPort;
    UpdateLocalSinkServerAddress();
  }
  g_bSinkServerAddrFirstSet = false;
  return 0;
}

void ILoginNetworkServiceImpl::UpdateLocalServerAddress() {
  std::string host;
  if (!deriveAddressInUse(g_stServerAddr, g_stServerInfo, "update server address to ", host)) {
    return;
  }
  (void)qor_login_register_set_server_info(g_stServerInfo.serverAddr, static_cast<int>(g_stServerInfo.serverPort));
  LoginLogic::getInst().SetOriginServerInfo(addressOf(g_stServerInfo));

  const bool international = host.find(kIntlSiteFragment) != std::string::npos;
  const std::string ipv4 =
      commonutil::PublicUtil::GetUrlFromCommonConfig(international ? "intl_dns_backup_ip" : "dns_backup_ip");
  const std::string ipv6 = commonutil::PublicUtil::GetUrlFromCommonConfig(international ? "intl_dns_backup_ip_ipv6"
                                                                                        : "dns_backup_ip_ipv6");
  writeTextItem(QOR_CFG_ITEM_DNS_BACKUP_IPV4, ipv4);
  writeTextItem(QOR_CFG_ITEM_DNS_BACKUP_IPV6, ipv6);
}

void ILoginNetworkServiceImpl::UpdateLocalSinkServerAddress() {
  std::string host;
  if (!deriveAddressInUse(g_stSinkServerAddr, g_stSinkServerInfo, "update server address to ", host)) {
    return;
  }
  (void)qor_login_register_set_sink_server_info(g_stSinkServerInfo.serverAddr,
                                                static_cast<int>(g_stSinkServerInfo.serverPort));
  LoginLogic::getInst().SetSinkServerInfo(addressOf(g_stSinkServerInfo));
}

void ILoginNetworkServiceImpl::UpdateLocalMiddleServerAddress() {
  std::string host;
  (void)deriveAddressInUse(g_stMiddleGroundServerAddr, g_stMiddleGroundServerInfo,
                           "update middle ground server address to ", host);
}

int32_t ILoginNetworkServiceImpl::SetServerDomainStrategy(const ZELSDK::tagServerDomainStrategy* strategy) {
  if (strategy == nullptr) {
    g_stDomainStrategy = ZELSDK::tagServerDomainStrategy{};
    return 0;
  }
  if (strategy->mode > kMaxDomainMode) {
    LOGIC_LOG_INFO << "set server domain strategy mode failed with mode" << strategy->mode;
    return 1;
  }
  if (strategy->mode == g_stDomainStrategy.mode) {
    return 0;
  }
  g_stDomainStrategy = *strategy;
  (void)memset_s(g_stDomainStrategy.suffix, sizeof(g_stDomainStrategy.suffix), 0, sizeof(g_stDomainStrategy.suffix));
  (void)strcpy_s(g_stDomainStrategy.suffix, sizeof(g_stDomainStrategy.suffix),
                 g_stDomainStrategy.mode == 1 ? "cn" : "com");
  const std::string suffix = g_stDomainStrategy.suffix;
  const bool modeNonZero = g_stDomainStrategy.mode != 0;
  LogStream::AddSensitiveWord(suffix, 0);
  (void)LoginLogic::getInst().SetServerDomainStrategyMode(static_cast<int32_t>(g_stDomainStrategy.mode));
  commonutil::ServerDomain::SetServerDomainStrategy(suffix, modeNonZero);
  (void)Qor_SetServerDomainStrategy(suffix.c_str(), modeNonZero);
  UpdateLocalServerAddress();
  UpdateLocalSinkServerAddress();
  UpdateLocalMiddleServerAddress();
  return 0;
}

int32_t ILoginNetworkServiceImpl::SetTlsVerify(const ZELSDK::tagTlsVerifyInfo* tls) {
  if (tls == nullptr) {
    // Clearing returns to the default, which verifies: a host that drops its
    // setting must not end up trusting every peer.
    g_stTlsVerify = DefaultTlsVerify();
  } else {
    g_stTlsVerify = *tls;
    g_stTlsVerify.caPath[sizeof(g_stTlsVerify.caPath) - 1] = '\0';
    LogStream::AddSensitiveWord(g_stTlsVerify.caPath, 0);
  }
  CertInfoParam cert;
  cert.tlsMode = static_cast<int32_t>(g_stTlsVerify.tlsMode);
  cert.caCertPath = g_stTlsVerify.caPath;
  LoginLogic::getInst().SetCertInfo(cert);
  LOGIC_LOG_INFO << "capath: " << cert.caCertPath;
  return 0;
}

int32_t ILoginNetworkServiceImpl::SetNetworkMode(const ZELSDK::tagNetworkModeInfo* mode) {
  if (mode == nullptr) {
    LOGIC_LOG_ERR << "param is null";
    return 1;
  }
  LOGIC_LOG_INFO << "accessType: " << mode->accessType << ", netConnectType: " << mode->netConnectType;
  NetworkModeParam param(mode->accessType, mode->netConnectType);
  param.accessAddress = textOf(mode->address, sizeof(mode->address));
  (void)LoginLogic::getInst().SetNetworkMode(&param);
  return 0;
}

void ILoginNetworkServiceImpl::GetNetworkModeInfo(int32_t type, ZELSDK::tagNetworkModeInfo* mode) {
  if (mode == nullptr) {
    LOGIC_LOG_ERR << "param is null";
    return;
  }
  if (type < 0 || type > kLastAccessAddrType) {
    LOGIC_LOG_WARN << "unknow type. accessType: " << type;
    return;
  }
  NetworkModeParam param;
  LoginLogic::getInst().GetNetworkModeInfo(static_cast<LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE>(type), param);
  mode->accessType = param.accessType;
  const int copyResult = strcpy_s(mode->address, sizeof(mode->address), param.accessAddress.c_str());
  if (copyResult != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResult;
  }
}

void ILoginNetworkServiceImpl::SetDeviceSleepState(int32_t state) {
  const int32_t mapped = state == 1 ? 1 : 0;
  LOGIC_LOG_INFO << "deviceSleepState: " << mapped << ", input state: " << state;
  LoginLogic::getInst().SetDeviceSleepState(static_cast<LOGINLOGIC_E_DEVICE_SLEEP_STATE>(mapped));
}

void ILoginNetworkServiceImpl::GetPvxUrl(char* buffer, uint32_t size) {
  const std::string url = LoginLogic::getInst().getPvxUrl();
  const int copyResult = strcpy_s(buffer, size, url.c_str());
  if (copyResult != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResult;
  }
}

void ILoginNetworkServiceImpl::GetMsUrl(char* buffer, uint32_t size) {
  const std::string url = LoginLogic::getInst().getMsUrl();
  const int copyResult = strcpy_s(buffer, size, url.c_str());
  if (copyResult != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResult;
  }
}

void ILoginNetworkServiceImpl::TrackSetDeployMode(int32_t mode) { LoginLogic::getInst().trackSetDeployMode(mode); }

int32_t ILoginNetworkServiceImpl::SetGuaranteedIpAddresses(const char* addresses) {
  return LoginLogic::getInst().SetGuaranteedIpAddresses(addresses);
}

int32_t ILoginNetworkServiceImpl::SetGlobalGuaranteedIpAddresses(const unsigned char* addresses) {
  return LoginLogic::getInst().SetGlobalGuaranteedIpAddresses(addresses);
}

// The conference module's DSCP and modem functions are not built yet: the
// arguments are not forwarded and the slots answer 0 as they always do.
int32_t ILoginNetworkServiceImpl::GetPriDscp(uint32_t* /*dscp*/) {
  sdk_pending::ConfForward("zel_conf_get_pri_dscp");
  return 0;
}

int32_t ILoginNetworkServiceImpl::GetModemThreshold(uint32_t* /*lowThreshold*/, uint32_t* /*highThreshold*/) {
  sdk_pending::ConfForward("zel_conf_get_modem_threshold");
  return 0;
}

int32_t ILoginNetworkServiceImpl::ModemThresholdEvent(int32_t /*event*/, uint32_t /*value*/, uint32_t /*threshold*/) {
  sdk_pending::ConfForward("zel_conf_modem_threshold_event");
  return 0;
}

int32_t ILoginNetworkServiceImpl::NotifyGetModemBuf() {
  sdk_pending::ConfForward("zel_conf_notify_get_modem_buf");
  return 0;
}

int32_t ILoginNetworkServiceImpl::ResponseModemBuf(const char* /*buffer*/, uint32_t /*length*/, int32_t /*result*/) {
  sdk_pending::ConfForward("zel_conf_response_modem_buf");
  return 0;
}

}  // namespace loginlogic

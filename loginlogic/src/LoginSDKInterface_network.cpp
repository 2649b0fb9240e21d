// Network service: server addresses with their domain-suffix rewrite, the
// domain strategy, TLS, network mode, URL queries and plain forwarders.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "LoginSDKInterface.h"
#include "LoginSDKInterface_network_settings.h"
#include "loginlogic.h"
#include "loginlogic_log.h"
#include "loginlogic_site_fragment.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/log_stream.h"
#include "qor_login/qor_login.h"
#include "qor_track/qor_track.h"
#include "trelisc/securec.h"
#include "zel_conf/zel_conf.h"
#include "zel_utils/public_util.h"
#include "zel_utils/server_domain.h"

namespace loginlogic {

namespace {

using network_settings::Server;

constexpr int32_t kBadParameter = 412200002;
// Accepted domain modes are 0 and 1.
constexpr uint32_t kMaxDomainMode = 1;
// GetNetworkModeInfo accepts the types 0 to 4.
constexpr int kLastAccessAddrType = 4;
// Reads a fixed-size field that may be filled to its last byte with no terminator. A 4-byte field
// holding a, b, c, d gives a string of four characters, where a plain conversion would read past
// the array.
std::string textOf(const char* field, std::size_t capacity) {
  return std::string(field, strnlen(field, capacity));
}

std::string addressOf(const ZELSDK::tagServerInfo& server) {
  return textOf(server.serverAddr, sizeof(server.serverAddr));
}

std::string domainIdentity() { return commonutil::ServerDomain::GetServerDomainIdentity(); }

// A replaced address drops the telemetry gathered for the previous server; the
// first address ever set and the same address again keep it.
void publishServer(Server server, const ZELSDK::tagServerInfo& record) {
  if (network_settings::Publish(server, record, domainIdentity())) {
    (void)Track_DelDotData();
  }
}

// Rewrites "<identity>.com" in the address as set into the suffix in force and
// stores it as the address in use; nothing when nothing was derived.
std::optional<network_settings::Derived> deriveAddressInUse(Server server, const char* logText) {
  // Each derivation starts from the address as set and not from the previous result, so the suffix
  // can go from com to cn and back to com without the rewrites piling up.
  std::optional<network_settings::Derived> derived = network_settings::DeriveInUse(server, domainIdentity());
  if (!derived) {
    return std::nullopt;
  }
  LOGIC_LOG_INFO << logText << derived->host;
  if (derived->copyResult != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << derived->copyResult;
  }
  return derived;
}

// The length includes the terminating NUL: "abc" is written as 4 bytes. An empty value is still
// written, as 1 byte, so it replaces an older entry.
void writeTextItem(int item, const std::string& value) {
  (void)QorSetGlobalCfg(item, value.c_str(), static_cast<uint32_t>(value.size() + 1));
}

}  // namespace

// The two servers are handled independently, and a null pointer clears the one it stands for. A
// host that wants to change only the main server must therefore pass the middle-ground server
// again, or it is cleared.
int32_t ILoginNetworkServiceImpl::SetServerAddress(const ZELSDK::tagServerInfo* server,
                                                   const ZELSDK::tagServerInfo* middleGroundServer) {
  if (server == nullptr) {
    LOGIC_LOG_INFO << "clear serverInfo ";
    network_settings::Clear(Server::kMain);
    LogStream::SetSensitiveWords("server address", {});
  } else {
    // Publishing comes before UpdateLocalServerAddress, which takes its input from the published
    // record.
    publishServer(Server::kMain, *server);
    LogStream::SetSensitiveWords("server address", {addressOf(*server)});
    UpdateLocalServerAddress();
  }
  if (middleGroundServer == nullptr) {
    network_settings::Clear(Server::kMiddleGround);
    LogStream::SetSensitiveWords("middle-ground server address", {});
  } else {
    publishServer(Server::kMiddleGround, *middleGroundServer);
    LogStream::SetSensitiveWords("middle-ground server address", {addressOf(*middleGroundServer)});
    UpdateLocalMiddleServerAddress();
  }
  // Runs after publishServer, so that call still sees the very first address as the first and
  // keeps the telemetry. It also runs when the main server was cleared.
  network_settings::EndFirstSet(Server::kMain);
  return 0;
}

// Null is an error here, unlike in SetServerAddress. To clear the sink server, the host passes a
// record with an empty address.
int32_t ILoginNetworkServiceImpl::SetSinkServerAddress(const ZELSDK::tagServerInfo* server) {
  if (server == nullptr) {
    LOGIC_LOG_ERR << "param is null";
    return kBadParameter;
  }
  const std::string address = addressOf(*server);
  if (address.empty()) {
    LOGIC_LOG_INFO << "clear serverInfo ";
    network_settings::Clear(Server::kSink);
  } else {
    // A fresh zeroed record takes just the address and the port, so anything else in the host's
    // record is not stored. The address was read with a bound before, so strcpy_s gets a
    // terminated string.
    ZELSDK::tagServerInfo record{};
    const int copyResult = strcpy_s(record.serverAddr, sizeof(record.serverAddr), address.c_str());
    if (copyResult != 0) {
      // Both records take this copy: the line reports the two copies' sum.
      LOGIC_LOG_ERR << "trelisc func return failed: " << (copyResult + copyResult);
    }
    record.serverPort = server->serverPort;
    publishServer(Server::kSink, record);
    UpdateLocalSinkServerAddress();
  }
  // Reached after clearing as well as after publishing, and skipped only for the null argument.
  network_settings::EndFirstSet(Server::kSink);
  return 0;
}

// Derives the main address in use and spreads it to the native login, LoginLogic and the DNS
// backup settings. It has to run after each change of the address or the domain strategy. When
// nothing can be derived, all of these keep their earlier values.
void ILoginNetworkServiceImpl::UpdateLocalServerAddress() {
  const std::optional<network_settings::Derived> derived =
      deriveAddressInUse(Server::kMain, "update server address to ");
  if (!derived) {
    return;
  }
  (void)qor_login_register_set_server_info(derived->inUse.serverAddr, static_cast<int>(derived->inUse.serverPort));
  LoginLogic::getInst().SetOriginServerInfo(addressOf(derived->inUse));

  // Tests the host after the rewrite, so a change of the domain strategy can also change which
  // backup list is chosen.
  const bool international = derived->host.find(kIntlSiteFragment) != std::string::npos;
  const std::string ipv4 =
      commonutil::PublicUtil::GetUrlFromCommonConfig(international ? "intl_dns_backup_ip" : "dns_backup_ip");
  const std::string ipv6 = commonutil::PublicUtil::GetUrlFromCommonConfig(international ? "intl_dns_backup_ip_ipv6"
                                                                                        : "dns_backup_ip_ipv6");
  // Both items are written every time, even when a lookup gave an empty text. Otherwise a switch
  // between the sites could leave one address family with the backup of the previous site.
  writeTextItem(QOR_CFG_ITEM_DNS_BACKUP_IPV4, ipv4);
  writeTextItem(QOR_CFG_ITEM_DNS_BACKUP_IPV6, ipv6);
}

// Same steps as for the main server, but without the DNS backup settings, which follow the main
// server alone.
void ILoginNetworkServiceImpl::UpdateLocalSinkServerAddress() {
  const std::optional<network_settings::Derived> derived =
      deriveAddressInUse(Server::kSink, "update server address to ");
  if (!derived) {
    return;
  }
  (void)qor_login_register_set_sink_server_info(derived->inUse.serverAddr,
                                                static_cast<int>(derived->inUse.serverPort));
  LoginLogic::getInst().SetSinkServerInfo(addressOf(derived->inUse));
}

// The middle-ground address is only derived and stored. Neither the native login nor LoginLogic is
// told about it here.
void ILoginNetworkServiceImpl::UpdateLocalMiddleServerAddress() {
  (void)deriveAddressInUse(Server::kMiddleGround, "update middle ground server address to ");
}

int32_t ILoginNetworkServiceImpl::SetServerDomainStrategy(const ZELSDK::tagServerDomainStrategy* strategy) {
  if (strategy == nullptr) {
    network_settings::ClearDomainStrategy();
    return 0;
  }
  // A mode of 2 or more is refused with 1 before anything is stored, so the earlier strategy stays
  // in force.
  if (strategy->mode > kMaxDomainMode) {
    LOGIC_LOG_INFO << "set server domain strategy mode failed with mode" << strategy->mode;
    return 1;
  }
  // An empty result means there is nothing to apply. It counts as success, and the addresses are
  // not derived again.
  const std::optional<ZELSDK::tagServerDomainStrategy> stored = network_settings::ReplaceDomainStrategy(*strategy);
  if (!stored) {
    return 0;
  }
  // Suffix and mode are read from the stored record and not from the argument, so everything below
  // works with the values that were kept.
  const std::string suffix = textOf(stored->suffix, sizeof(stored->suffix));
  const bool modeNonZero = stored->mode != 0;
  // The suffix is one of two public constants ("com", "cn"), no secret: as a
  // sensitive word it would mask every "com" and "cn" of every later line.
  // The host set the strategy itself: the gateway's store takes it over without
  // the host being told of its own setting.
  (void)LoginLogic::getInst().SyncServerDomainStrategyMode(static_cast<tagServerDomainStrategyMode>(stored->mode));
  // The suffix has to be in force before the three updates below, because each of them rewrites
  // its address with it. Moved after them, the addresses in use would still carry the old suffix.
  commonutil::ServerDomain::SetServerDomainStrategy(suffix, modeNonZero);
  (void)Qor_SetServerDomainStrategy(suffix.c_str(), modeNonZero);
  UpdateLocalServerAddress();
  UpdateLocalSinkServerAddress();
  UpdateLocalMiddleServerAddress();
  return 0;
}

int32_t ILoginNetworkServiceImpl::SetTlsVerify(const ZELSDK::tagTlsVerifyInfo* tls) {
  // Clearing returns to the default, which verifies: a host that drops its
  // setting must not end up trusting every peer.
  ZELSDK::tagTlsVerifyInfo next = tls == nullptr ? DefaultTlsVerify() : *tls;
  // The path is used as a C string several times below, so the last byte is forced to NUL on the
  // local copy. An array of N bytes thus keeps at most N - 1 characters, and the host's record is
  // not touched.
  next.caPath[sizeof(next.caPath) - 1] = '\0';
  network_settings::PublishTlsVerify(next);
  // Registered before the path is logged at the end of the method, so the order of these steps
  // matters. A null tls registers an empty list under the same label.
  LogStream::SetSensitiveWords("tls ca path", tls != nullptr ? std::vector<std::string>{next.caPath}
                                                                : std::vector<std::string>{});
  // Filled from next and not from tls, so a cleared setting passes the default mode on to
  // LoginLogic.
  CertInfoParam cert;
  cert.tlsMode = static_cast<int32_t>(next.tlsMode);
  cert.caCertPath = next.caPath;
  LoginLogic::getInst().SetCertInfo(cert);
  LOGIC_LOG_INFO << "capath: " << cert.caCertPath;
  return 0;
}

// A null mode returns 1 and not kBadParameter. Otherwise the answer is 0, whatever LoginLogic
// returns.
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

// With a null mode or a type outside 0 to 4, the method returns without writing to the caller's
// record. The range test also keeps the cast to the enum below within the accepted types.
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
  // Only accessType and address are filled in. netConnectType keeps whatever the caller had in it.
  mode->accessType = param.accessType;
  const int copyResult = strcpy_s(mode->address, sizeof(mode->address), param.accessAddress.c_str());
  if (copyResult != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResult;
  }
}

void ILoginNetworkServiceImpl::SetDeviceSleepState(int32_t state) {
  // Every state other than 1 becomes 0, so both 2 and -1 are passed on as 0. The log line shows
  // the input next to the mapped value.
  const int32_t mapped = state == 1 ? 1 : 0;
  LOGIC_LOG_INFO << "deviceSleepState: " << mapped << ", input state: " << state;
  LoginLogic::getInst().SetDeviceSleepState(static_cast<LOGINLOGIC_E_DEVICE_SLEEP_STATE>(mapped));
}

// The size has to count the terminating NUL: a URL of 20 characters needs a buffer of at least 21.
// If the buffer is too small, the error is only logged, since the method returns nothing.
void ILoginNetworkServiceImpl::GetPvxUrl(char* buffer, uint32_t size) {
  const std::string url = LoginLogic::getInst().getPvxUrl();
  const int copyResult = strcpy_s(buffer, size, url.c_str());
  if (copyResult != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResult;
  }
}

void ILoginNetworkServiceImpl::GetMsUrl(char* buffer, uint32_t size) {
  // Copied under the same size rule as in GetPvxUrl: a failure shows up in the log and nowhere
  // else.
  const std::string url = LoginLogic::getInst().getMsUrl();
  const int copyResult = strcpy_s(buffer, size, url.c_str());
  if (copyResult != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResult;
  }
}

void ILoginNetworkServiceImpl::TrackSetDeployMode(int32_t mode) { LoginLogic::getInst().trackSetDeployMode(mode); }

// Unlike the modem methods below, this one and its global variant return the result of LoginLogic
// to the host.
int32_t ILoginNetworkServiceImpl::SetGuaranteedIpAddresses(const char* addresses) {
  return LoginLogic::getInst().SetGuaranteedIpAddresses(addresses);
}

int32_t ILoginNetworkServiceImpl::SetGlobalGuaranteedIpAddresses(const unsigned char* addresses) {
  return LoginLogic::getInst().SetGlobalGuaranteedIpAddresses(addresses);
}

// The DSCP and modem slots belong to the conference module: the arguments go
// to it unchanged and in order, and the slots answer 0 whatever it returns.
int32_t ILoginNetworkServiceImpl::GetPriDscp(uint32_t* dscp) {
  (void)zel_conf_get_pri_dscp(dscp);
  return 0;
}

int32_t ILoginNetworkServiceImpl::GetModemThreshold(uint32_t* lowThreshold, uint32_t* highThreshold) {
  (void)zel_conf_get_modem_threshold(lowThreshold, highThreshold);
  return 0;
}

int32_t ILoginNetworkServiceImpl::ModemThresholdEvent(int32_t event, uint32_t value, uint32_t threshold) {
  (void)zel_conf_modem_threshold_event(event, value, threshold);
  return 0;
}

int32_t ILoginNetworkServiceImpl::NotifyGetModemBuf() {
  (void)zel_conf_notify_get_modem_buf();
  return 0;
}

// The buffer travels with its explicit length, and this method neither reads nor copies its
// contents.
int32_t ILoginNetworkServiceImpl::ResponseModemBuf(const char* buffer, uint32_t length, int32_t result) {
  (void)zel_conf_response_modem_buf(buffer, length, result);
  return 0;
}

}  // namespace loginlogic

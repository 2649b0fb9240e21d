// Network settings of the facade: the signal proxy kept in the configuration
// database, the close flags of the signal proxy after a websocket failure, the
// network mode, the signal-proxy address lookup, the guaranteed addresses, the
// inner HTTP proxy, the origin and sink server texts and the domain strategy.
// All but the network mode act on the caller's thread; the network mode changes
// the login record and therefore runs on the main worker.
#include <cstdint>
#include <string>
#include <string_view>

#include "loginlogic_callconf.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/string_helper.h"
#include "qor_login/qor_login.h"
#include "qor_os_adapter/mirt.h"
#include "qor_track/qor_track.h"
#include "trelisc/securec.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

// One database entry shared by setSignalProxy, CheckSaveSignalProxyToDB and
// QuerySignalProxyFromDB.
constexpr char kSignalProxyKey[] = "LOGIN_MANAGER_SIGNAL_PROXY_GLOBAL_DB_KEY";
constexpr char kDefaultSignalProxyPort[] = ":443";
constexpr char kLoopback[] = "127.0.0.1";
// Link values that CloseSignalProxyByWebsocketFail understands; a link with another value sets
// neither flag.
constexpr int kLinkConfCtrl = 0;
constexpr int kLinkConfMng = 1;
constexpr int32_t kAccessTypeDefault = 2;
// Compared with the access type of the login record and also passed to the tracking module along
// with the address.
constexpr int32_t kAccessTypeHttpSignalProxy = 1;

// Item 103: whether the signal proxy of each conference websocket is to be closed.
struct SignalProxyCloseFlags {
  // CloseSignalProxyByWebsocketFail sets these to 1 and does not put them back to 0.
  uint32_t isConfCtrlSignalProxyClose;
  uint32_t isConfMngSignalProxyClose;
};
// The struct is read and written as raw bytes with its own size, so a new field or padding would
// change the size of the configuration item.
static_assert(sizeof(SignalProxyCloseFlags) == 8, "item 103 is two 32-bit flags");

// Turns null into empty text, so the host's input can be logged before it has been checked.
const char* shown(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// --- Signal proxy -------------------------------------------------------------------------

int32_t LoginLogic::SetSignalProxy(const char* address) {
  LOGIC_LOG_INFO << "input from ui. SetSignalProxy: " << shown(address);
  // setSignalProxy returns nothing, so the answer below is 0 for a refused address too; the
  // refusal shows in the log.
  LoginManager::getInst().setSignalProxy(address);
  return 0;
}

// An address with a usable port is stored exactly as given, so "host:8443" stays "host:8443".
// Otherwise the text is rebuilt from the parsed host, and "host" becomes "host:443".
void LoginManager::setSignalProxy(const char* address) {
  // This test has to come before the string is built from the address below.
  if (MIRT_StrLen(address) == 0) {
    LOGIC_LOG_ERR << "param error";
    return;
  }
  std::string stored(address);
  std::string host;
  // Starts at 0, so a parse that finds no port leads to the default port below.
  int port = 0;
  StringHelper::ParseIpAndPort(stored, host, port);
  if (port == 0) {
    // No usable port: the host part alone (not a port that is out of range)
    // goes to the default port.
    stored = StringHelper::Ipv6AddrCheckAndAddBrackets(host) + kDefaultSignalProxyPort;
  }
  LOGIC_LOG_INFO << "save signal proxy to db:" << stored;
  (void)addConfigInfo(kSignalProxyKey, stored);
}

// Takes two independent steps: the first stores the conference address if the global proxy is in
// use, the second reports the HTTP signal proxy to the tracking module, depending on the access
// type alone.
void LoginManager::CheckSaveSignalProxyToDB() {
  LoginKRO& kro = LoginKRO::getInst();
  if (kro.isUseGlobalProxy()) {
    const std::string confUri = kro.getConfUri();
    LOGIC_LOG_INFO << "signal proxy is true. save to db:" << confUri;
    (void)addConfigInfo(kSignalProxyKey, confUri);
  } else {
    // The stored entry is not cleared here, so a proxy saved earlier can still be found by
    // QuerySignalProxyFromDB.
    LOGIC_LOG_INFO << "signal proxy is false";
  }
  const int32_t accessType =
      readLoginManagerInfo([](const LoginManagerInfo& record) { return record.authInfo.networkMode.accessType; });
  if (accessType == kAccessTypeHttpSignalProxy) {
    const std::string httpSignalProxy = kro.getHttpSignalProxyUri();
    // An empty address is not passed on, so it cannot replace the one the tracking module already
    // has.
    if (!httpSignalProxy.empty()) {
      (void)Track_UpdateOpsAddress(httpSignalProxy.c_str(), kAccessTypeHttpSignalProxy);
    }
  }
}

// The buffer is not written when nothing is stored, so the caller must initialise it to recognise
// that case. size has to include the terminator: a value of 20 characters needs at least 21 bytes.
void LoginManager::QuerySignalProxyFromDB(char* buffer, std::size_t size) {
  std::string value;
  if (queryConfigInfoByKey(kSignalProxyKey, value) && !value.empty()) {
    LOGIC_LOG_INFO << "get signal proxy from db:" << value;
    const int copyResult = strcpy_s(buffer, size, value.c_str());
    if (copyResult != 0) {
      LOGIC_LOG_ERR << "secure func return err:" << copyResult;
    }
    return;
  }
  LOGIC_LOG_INFO << "get signal proxy from db empty";
}

// A flag is set only when the failed link matches the proxy in use: the region proxy goes with the
// conference control link, the global proxy with the conference management link. Link 0 with just
// the global proxy in use therefore changes neither flag.
void LoginManager::CloseSignalProxyByWebsocketFail(int link) {
  // Loaded once, so the logged state is the one the decision below uses.
  const int sleepState = m_deviceSleepState.load();
  LOGIC_LOG_INFO << "close signal proxy cause websockt failed, sleep state:" << sleepState;
  const std::string localIp =
      readLoginManagerInfo([](const LoginManagerInfo& record) { return record.authInfo.localIp; });
  // Asleep or without a network the websocket fails for reasons of its own.
  if (sleepState != 0 || localIp.empty() || localIp == kLoopback) {
    return;
  }
  // The current flags are read first because both are written back together. If the management
  // flag is already 1 and now the control link fails, the item ends up with both at 1. When
  // neither condition below holds, the values just read are written back unchanged.
  SignalProxyCloseFlags flags{0, 0};
  (void)QorGetGlobalCfg(QOR_CFG_ITEM_SIGNAL_PROXY_CLOSE_FLAGS, &flags, sizeof(flags));
  LoginKRO& kro = LoginKRO::getInst();
  const bool useRegionProxy = kro.isUseRegionProxy();
  const bool useGlobalProxy = kro.isUseGlobalProxy();
  if (useRegionProxy && link == kLinkConfCtrl) {
    flags.isConfCtrlSignalProxyClose = 1;
  }
  if (useGlobalProxy && link == kLinkConfMng) {
    flags.isConfMngSignalProxyClose = 1;
  }
  LOGIC_LOG_INFO << "isConfMngSignalProxyClose:" << flags.isConfMngSignalProxyClose
                 << ", isConfCtrlSignalProxyClose:" << flags.isConfCtrlSignalProxyClose
                 << ", bUseRegionProxy:" << useRegionProxy << ", bUseGlobalProxy:" << useGlobalProxy;
  (void)QorSetGlobalCfg(QOR_CFG_ITEM_SIGNAL_PROXY_CLOSE_FLAGS, &flags, sizeof(flags));
}

// --- Network mode ---------------------------------------------------------------------------

int32_t LoginLogic::SetNetworkMode(const NetworkModeParam* mode) {
  // Checked before posting, because the copy below dereferences the pointer on the caller's
  // thread.
  if (mode == nullptr) {
    LOGIC_LOG_ERR << "networkInfo is null";
    return 1;
  }
  LOGIC_LOG_INFO << "input from ui. SetNetworkMode. accessType: " << mode->accessType
                 << ", netConnectType:" << mode->netConnectType;
  LoginManager& manager = LoginManager::getInst();
  // The worker may run after the host's struct is gone, so the closure takes a copy. The value
  // returned below is the answer to the post, not the result of SetNetworkModeProc.
  const NetworkModeParam copy(*mode);
  return MsgMainThreadMgr::getInst()->PushAsyncCmd([&manager, copy]() { return manager.SetNetworkModeProc(copy); });
}

// Changes just these two fields of the record's network mode and then gives the same pair to the
// conference side, so both hold equal values.
int LoginManager::SetNetworkModeProc(const NetworkModeParam& mode) {
  updateLoginManagerInfo([&mode](LoginManagerInfo& record) {
    record.authInfo.networkMode.accessType = mode.accessType;
    record.authInfo.networkMode.netConnectType = mode.netConnectType;
  });
  CallConfManager::getInst().setNetworkMode(mode.accessType, mode.netConnectType);
  return 0;
}

// The type picks the address, while the access type is filled in for every type, even an unknown
// one. netConnectType stays as the caller passed it.
void LoginLogic::GetNetworkModeInfo(LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE type, NetworkModeParam& mode) {
  LoginKRO& kro = LoginKRO::getInst();
  switch (type) {
    case LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE_GLOBAL:
      mode.accessAddress = kro.getGlobalSignalProxyUri();
      break;
    case LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE_REGION:
      mode.accessAddress = kro.getRegionSignalProxyUri();
      break;
    case LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE_IM:
      mode.accessAddress = kro.getImSignalProxyUri();
      break;
    case LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE_HTTP:
      mode.accessAddress = kro.getHttpSignalProxyUri();
      break;
    case LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE_VEK:
      mode.accessAddress = kro.getVekSignalProxyUri();
      break;
    default:
      // mode.accessAddress keeps the caller's value here, and since nothing is returned, the
      // caller has to look at the address itself.
      LOGIC_LOG_INFO << "Unknow type. accessAddrType: " << static_cast<int32_t>(type);
      break;
  }
  // The record's access type counts only while the global proxy is in use. With 1 in the record
  // the caller gets 1 if that proxy is in use and 2 if it is not.
  mode.accessType = kAccessTypeDefault;
  if (kro.isUseGlobalProxy()) {
    mode.accessType = LoginManager::getInst().readLoginManagerInfo(
        [](const LoginManagerInfo& record) { return record.authInfo.networkMode.accessType; });
  }
  LOGIC_LOG_INFO << "accessAddrType: " << static_cast<int32_t>(type) << " adr:" << mode.accessAddress;
}

// --- Addresses --------------------------------------------------------------------------------

std::string LoginLogic::GetLocalTakeoverAddr() { return LoginManager::getInst().getLocalTakeoverAddr(); }

int32_t LoginLogic::SetGuaranteedIpAddresses(const char* addresses) {
  if (addresses == nullptr) {
    LOGIC_LOG_ERR << "input from ui. SetGuaranteedIpAddresses, addrs is null";
    return 1;
  }
  LOGIC_LOG_INFO << "input from ui. SetGuaranteedIpAddresses: " << addresses;
  // The conference side gets the addresses first; the returned code is that of the login engine
  // alone.
  CallConfManager::getInst().SetGuaranteedIpAddresses(addresses);
  return qor_login_set_guaranteed_ip_addresses(addresses);
}

int32_t LoginLogic::SetGlobalGuaranteedIpAddresses(const unsigned char* addresses) {
  if (addresses == nullptr) {
    LOGIC_LOG_ERR << "input from ui. SetGlobalGuaranteedIpAddresses, addrs is null";
    return 1;
  }
  // Unlike SetGuaranteedIpAddresses, this passes the addresses to the login engine alone and not
  // to the conference side.
  return qor_login_set_global_guaranteed_ip_addresses(addresses);
}

int32_t LoginLogic::setDomainIpPair(LoginDomainIpPair& /*pair*/) { return 0; }

// --- Inner HTTP proxy ---------------------------------------------------------------------------

void LoginLogic::SetInnerHttpProxy(const ProxyInfo& proxyInfo) { LoginManager::getInst().SetInnerHttpProxy(proxyInfo); }

// Builds the block on the stack, hands it to setInnerHttpProxy, a different method whose name
// differs only in its first letter, and then clears the local copy.
void LoginManager::SetInnerHttpProxy(const ProxyInfo& proxyInfo) {
  InnerHttpProxy block{};
  // strcpy_s answers 0 on success, so a nonzero sum says that some step failed but not which one.
  int errors = strcpy_s(block.server, sizeof(block.server), proxyInfo.m_strProxyServer.c_str());
  errors += strcpy_s(block.account, sizeof(block.account), proxyInfo.m_strProxyAccount.c_str());
  block.port = proxyInfo.m_iProxyPort;
  // The block is read on other threads and lives on: it holds the password
  // only in its protected form.
  std::string protectedPassword;
  // An empty password is not encrypted; the block then carries an empty password field.
  if (!proxyInfo.m_strProxyAccountPswd.empty()) {
    protectedPassword = EncryptUtils::getInst()->EncryptToString(
        std::string_view(proxyInfo.m_strProxyAccountPswd.data(), proxyInfo.m_strProxyAccountPswd.size()));
  }
  errors += memset_s(block.password, sizeof(block.password), 0, sizeof(block.password));
  // Copied as a C string, so the protected form must contain no zero byte and must fit the field
  // together with its terminator.
  errors += strcpy_s(block.password, sizeof(block.password), protectedPassword.c_str());
  if (errors != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << errors;
  }
  SecureWipe(protectedPassword);
  // The callee has to keep its own copy, because the block is cleared right after the call and
  // ends with this method.
  setInnerHttpProxy(block);
  (void)memset_s(&block, sizeof(block), 0, sizeof(block));
}

// --- Origin and sink servers ------------------------------------------------------------------

void LoginLogic::SetOriginServerInfo(const std::string& serverInfo) {
  // The closure holds its own copy of the text, so it stays valid whenever it is run. The origin
  // server is kept in reservedText1 of the login record.
  LoginManager::getInst().storeFromHost(
      LoginManager::HostStoreField::kOriginServer,
      [serverInfo](LoginManagerInfo& record) { record.authInfo.reservedText1 = serverInfo; });
  // The conference side gets the text directly on this thread, not through the closure above.
  CallConfManager::getInst().setKroServerAddr(serverInfo);
}

void LoginLogic::SetSinkServerInfo(const std::string& serverInfo) {
  // The sink server is kept in reservedText2 and, unlike the origin server, is not passed to the
  // conference side.
  LoginManager::getInst().storeFromHost(
      LoginManager::HostStoreField::kSinkServer,
      [serverInfo](LoginManagerInfo& record) { record.authInfo.reservedText2 = serverInfo; });
}

// --- Server domain strategy ---------------------------------------------------------------------

int32_t LoginLogic::SetServerDomainStrategyMode(int32_t mode) {
  LOGIC_LOG_INFO << "set server domain strategy mode:" << mode;
  ServerDomainStrategyInfo strategy;
  // Every mode other than the CN one, including a value that is not a known mode, gives "com"; the
  // mode number itself is passed on unchanged.
  strategy.serverDomainNameStrategy = mode == SERVER_DOMAIN_STRATEGY_MODE_CN ? "cn" : "com";
  strategy.mode = mode;
  LoginManager::getInst().onServerDomainNameStrategyChange(strategy);
  return 0;
}

int32_t LoginLogic::SyncServerDomainStrategyMode(tagServerDomainStrategyMode mode) {
  LOGIC_LOG_INFO << "sync server domain strategy mode:" << static_cast<int32_t>(mode);
  // Puts the mode straight into LoginKRO, without building the domain text or calling
  // onServerDomainNameStrategyChange as SetServerDomainStrategyMode does.
  LoginKRO::getInst().setServerDomainStrategy(static_cast<int>(mode));
  return 0;
}

}  // namespace loginlogic

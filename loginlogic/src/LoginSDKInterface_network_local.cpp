// Network service: the local address, the proxies, the signal proxy and the
// access descriptions of local addresses. Proxy passwords are kept only in the
// module's protected form; the clear text lives in temporary buffers that are
// wiped as soon as the call that needs it returns.
#include <arpa/inet.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "LoginSDKInterface.h"
#include "LoginSDKInterface_network_settings.h"
#include "loginlogic.h"
#include "loginlogic_callconf.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_log.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/string_helper.h"
#include "qor_login/qor_login.h"
#include "qor_track/qor_track.h"
#include "trelisc/securec.h"
#include "zel_conf/zel_conf.h"
#include "zel_utils/public_util.h"

namespace loginlogic {

namespace {

constexpr int kRuleLocalIp = 3;
constexpr std::size_t kProxyBlockSize = 384;
constexpr std::size_t kProxyBlockPasswordOffset = 256;
constexpr std::size_t kSignalProxyCapacity = 256;

std::string textOf(const char* field, std::size_t capacity) {
  return std::string(field, strnlen(field, capacity));
}

bool isIpv6(const std::string& address) {
  in6_addr parsed{};
  return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

// Builds the record to cache: the host's record with its password replaced by
// the protected form. Returns the sum of the copy results.
int cacheProxy(const ZELSDK::tagProxyInfo* proxy, ZELSDK::tagProxyInfo& cache) {
  if (proxy == nullptr) {
    LOGIC_LOG_INFO << "clear proxyInfo ";
    return memset_s(&cache, sizeof(cache), 0, sizeof(cache));
  }
  int sum = memcpy_s(&cache, sizeof(cache), proxy, sizeof(*proxy));
  sum += memset_s(cache.password, sizeof(cache.password), 0, sizeof(cache.password));
  std::string clear = textOf(proxy->password, sizeof(proxy->password));
  std::string protectedText = clear.empty() ? std::string() : EncryptUtils::getInst()->EncryptToString(clear);
  sum += strcpy_s(cache.password, sizeof(cache.password), protectedText.c_str());
  SecureWipe(clear);
  SecureWipe(protectedText);
  return sum;
}

// The module's proxy record: server, port and account of the cache, the clear
// password that the host handed in (empty for none). Its server and account
// replace what `owner` registered for the log before: the record they came
// from is replaced too.
ProxyInfo proxyInfoOf(const char* owner, const ZELSDK::tagProxyInfo& cache, const ZELSDK::tagProxyInfo* given) {
  ProxyInfo info;
  info.m_strProxyServer = textOf(cache.server, sizeof(cache.server));
  info.m_iProxyPort = static_cast<int32_t>(cache.port);
  info.m_strProxyAccount = textOf(cache.account, sizeof(cache.account));
  if (given != nullptr) {
    info.m_strProxyAccountPswd.assign(given->password, strnlen(given->password, sizeof(given->password)));
  }
  LogStream::SetSensitiveWords(owner, {info.m_strProxyServer, info.m_strProxyAccount});
  return info;
}

int fillEngineProxy(tagLOGIN_S_PROXY_PARAM& block, const ZELSDK::tagProxyInfo& cache,
                    const ZELSDK::tagProxyInfo* given) {
  int sum = memset_s(&block, sizeof(block), 0, sizeof(block));
  block.port = cache.port;
  sum += strcpy_s(block.server, sizeof(block.server), textOf(cache.server, sizeof(cache.server)).c_str());
  sum += strcpy_s(block.account, 128, textOf(cache.account, sizeof(cache.account)).c_str());
  if (given != nullptr) {
    std::string clear = textOf(given->password, sizeof(given->password));
    sum += strcpy_s(block.password, 128, clear.c_str());
    SecureWipe(clear);
  }
  return sum;
}

}  // namespace

// Never destroyed: the engine's thread may look an address up while the process exits.
std::map<std::string, std::string>& g_mapAccessDesc = *new std::map<std::string, std::string>;
std::mutex g_accessDescMutex;

int32_t ILoginNetworkServiceImpl::SetLocalIp(const char* localIp) {
  const std::string stored = localIp != nullptr ? std::string(localIp) : std::string();
  if (localIp == nullptr) {
    network_settings::ClearLocalIp();
  } else if (!network_settings::ReplaceLocalIp(stored)) {
    LOGIC_LOG_INFO << "The IP address is the same. ip: " << LogStream::FilterWord(stored, kRuleLocalIp);
    return 0;
  } else {
    int32_t hasIpv6 = 0;
    for (const std::string& piece : StringHelper::Split(stored, ";")) {
      if (isIpv6(piece)) {
        LOGIC_LOG_INFO << "support ipv6.";
        hasIpv6 = 1;
        break;
      }
    }
    (void)QorSetGlobalInt32Cfg(QOR_CFG_ITEM_HAS_IPV6_LOCAL_ADDRESS, hasIpv6);
  }
  LogStream::SetSensitiveWords("local ip", {stored});
  (void)LoginLogic::getInst().networkChange(stored);
  return 0;
}

int32_t ILoginNetworkServiceImpl::CacheProxyInfo(const ZELSDK::tagProxyInfo* proxy) {
  // The proxy block of the global configuration carries the password protected.
  unsigned char globalBlock[kProxyBlockSize] = {};
  if (proxy != nullptr) {
    std::string clear = textOf(proxy->password, sizeof(proxy->password));
    char protectedPassword[kProxyBlockSize - kProxyBlockPasswordOffset] = {};
    int sum = 0;
    if (!clear.empty()) {
      sum += EncryptUtils::getInst()->EncryptThenBase64Encode(clear, protectedPassword, sizeof(protectedPassword));
    }
    SecureWipe(clear);
    sum += strcpy_s(reinterpret_cast<char*>(globalBlock) + kProxyBlockPasswordOffset,
                    kProxyBlockSize - kProxyBlockPasswordOffset, protectedPassword);
    sum += strcpy_s(reinterpret_cast<char*>(globalBlock), kProxyBlockPasswordOffset,
                    textOf(proxy->account, sizeof(proxy->account)).c_str());
    if (sum != 0) {
      LOGIC_LOG_INFO << "secure func return err: " << sum;
    }
  }
  (void)QorSetGlobalCfg(QOR_CFG_ITEM_PROXY_CREDENTIALS, globalBlock, sizeof(globalBlock));
  zel_conf_set_proxy_dot_data();

  // Built whole before it is published: a login or GetProxy on another
  // thread takes the old record or this one.
  ZELSDK::tagProxyInfo cached{};
  int sum = cacheProxy(proxy, cached);
  network_settings::PublishProxy(cached);
  ProxyInfo info = proxyInfoOf("proxy", cached, proxy);
  zel_conf_set_has_proxy(cached.server[0] != '\0' ? 1 : 0);

  tagLOGIN_S_PROXY_PARAM engineBlock;
  sum += fillEngineProxy(engineBlock, cached, proxy);
  sum += memset_s(&cached, sizeof(cached), 0, sizeof(cached));
  sum += qor_login_set_proxy(&engineBlock);
  (void)LoginLogic::getInst().networkChange(network_settings::LocalIp(), info);

  const std::string intranet = commonutil::PublicUtil::GetUrlFromCommonConfig("zel_intranet");
  const std::string server = proxy != nullptr ? textOf(proxy->server, sizeof(proxy->server)) : std::string();
  if (intranet.empty()) {
    LOGIC_LOG_ERR << "the sdkCommonConfig sdk config file not font key the zel_intranet .";
  } else if (!server.empty()) {
    CallConfManager::getInst().setHasZamvelProxy(server.find(intranet) != std::string::npos ? 1u : 0u);
  }

  sum += memset_s(&engineBlock, sizeof(engineBlock), 0, sizeof(engineBlock));
  if (sum != 0) {
    LOGIC_LOG_INFO << "secure func return err: " << sum;
  }
  return 0;
}

void ILoginNetworkServiceImpl::GetProxy(ZELSDK::tagProxyInfo* proxy) {
  if (proxy == nullptr) {
    return;
  }
  // One copy of the cache, taken whole; the decryption runs outside the lock.
  ZELSDK::tagProxyInfo cached = network_settings::Proxy();
  int sum = strcpy_s(proxy->account, sizeof(proxy->account), textOf(cached.account, sizeof(cached.account)).c_str());
  sum += strcpy_s(proxy->server, sizeof(proxy->server), textOf(cached.server, sizeof(cached.server)).c_str());
  proxy->port = cached.port;
  char clear[sizeof(cached.password)] = {};
  std::string protectedText = textOf(cached.password, sizeof(cached.password));
  if (!protectedText.empty()) {
    (void)EncryptUtils::getInst()->Base64DecodeThenDecrypt(protectedText, clear, sizeof(clear));
  }
  sum += strcpy_s(proxy->password, sizeof(proxy->password), clear);
  sum += memset_s(clear, sizeof(clear), 0, sizeof(clear));
  SecureWipe(protectedText);
  (void)memset_s(&cached, sizeof(cached), 0, sizeof(cached));
  if (sum != 0) {
    LOGIC_LOG_INFO << "secure func return err: " << sum;
  }
}

int32_t ILoginNetworkServiceImpl::SetInnerHttpProxy(const ZELSDK::tagProxyInfo* proxy) {
  ZELSDK::tagProxyInfo cached{};
  int sum = cacheProxy(proxy, cached);
  network_settings::PublishInnerHttpProxy(cached);
  ProxyInfo info = proxyInfoOf("inner http proxy", cached, proxy);
  tagLOGIN_S_PROXY_PARAM engineBlock;
  sum += fillEngineProxy(engineBlock, cached, proxy);
  sum += memset_s(&cached, sizeof(cached), 0, sizeof(cached));
  sum += qor_login_set_inner_http_proxy(&engineBlock);
  LoginLogic::getInst().SetInnerHttpProxy(info);
  sum += memset_s(&engineBlock, sizeof(engineBlock), 0, sizeof(engineBlock));
  if (sum != 0) {
    LOGIC_LOG_INFO << "secure func return err: " << sum;
  }
  return 0;
}

int32_t ILoginNetworkServiceImpl::SetSignalProxy(const char* signalProxy) {
  if (signalProxy == nullptr) {
    return 1;
  }
  char buffer[kSignalProxyCapacity] = {};
  const int copyResult = strcpy_s(buffer, sizeof(buffer), signalProxy);
  if (copyResult != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResult;
  }
  return LoginLogic::getInst().SetSignalProxy(buffer);
}

int32_t ILoginNetworkServiceImpl::UpdateAccessDesc(ZELSDK::IAccessInfoList* list) {
  // The login manager reads the map on its worker while the host rebuilds it
  // here: the new map is built outside the lock (the host's list is called
  // meanwhile) and swapped in whole.
  std::map<std::string, std::string> rebuilt;
  if (list == nullptr) {
    LOGIC_LOG_INFO << "clear accessInfo ";
    std::lock_guard<std::mutex> lock(g_accessDescMutex);
    g_mapAccessDesc.swap(rebuilt);
    LogStream::SetSensitiveWords("access descriptions", {});
    return 0;
  }
  std::vector<std::pair<std::string, std::string>> items;
  for (uint32_t index = 0; index < list->GetCount(); ++index) {
    ZELSDK::tagAccessInfo item{};
    list->GetItem(index, &item);
    items.emplace_back(textOf(item.ip, sizeof(item.ip)), textOf(item.access, sizeof(item.access)));
  }
  // The addresses are registered before they are logged, so the lines below
  // already mask them; the last list's addresses leave with it.
  std::vector<std::string> addresses;
  for (const auto& item : items) addresses.push_back(item.first);
  LogStream::SetSensitiveWords("access descriptions", std::move(addresses));
  for (const auto& item : items) {
    rebuilt[item.first] = item.second;
    LOGIC_LOG_INFO << "ip=" << item.first << "access=" << item.second;
  }
  {
    std::lock_guard<std::mutex> lock(g_accessDescMutex);
    g_mapAccessDesc.swap(rebuilt);
  }
  if (list->GetCount() == 0) {
    (void)Track_UpdateAccessDesc("No Connection");
  } else {
    ZELSDK::tagAccessInfo first{};
    list->GetItem(0, &first);
    (void)Track_UpdateAccessDesc(textOf(first.access, sizeof(first.access)).c_str());
  }
  return 0;
}

int32_t ILoginNetworkServiceImpl::GetAccessByIp(const std::string& ip, char* buffer, uint32_t size) {
  std::string access;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(g_accessDescMutex);
    const auto entry = g_mapAccessDesc.find(ip);
    if (entry != g_mapAccessDesc.end()) {
      access = entry->second;
      found = true;
    }
  }
  if (found) {
    const int copyResult = strcpy_s(buffer, size, access.c_str());
    if (copyResult == 0) {
      LOGIC_LOG_INFO << "find access: " << access << ", localIp: " << ip;
      return 1;
    }
    LOGIC_LOG_ERR << "secure func return err: " << copyResult;
  }
  LOGIC_LOG_ERR << "not find access, localIp: " << ip;
  return 0;
}

}  // namespace loginlogic

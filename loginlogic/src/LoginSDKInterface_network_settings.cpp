// The network statics of the SDK interface and the one lock over them.
#include "LoginSDKInterface_network_settings.h"

#include <cstring>
#include <mutex>

#include "LoginSDKInterface.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

// Value-initialisation zeroes the whole record, so only the port is set and the address starts
// empty, which deriveLocked treats as nothing to derive from.
ZELSDK::tagServerInfo serverWithPort(uint32_t port) {
  ZELSDK::tagServerInfo server{};
  server.serverPort = port;
  return server;
}

// The zeroed record leaves the mode at 0, and "com" is the suffix ReplaceDomainStrategy builds for
// that mode, so a first request for mode 0 returns nothing.
ZELSDK::tagServerDomainStrategy initialStrategy() {
  ZELSDK::tagServerDomainStrategy strategy{};
  (void)strcpy_s(strategy.suffix, sizeof(strategy.suffix), "com");
  return strategy;
}

}  // namespace

ZELSDK::tagServerInfo g_stServerAddr = serverWithPort(443);
ZELSDK::tagServerInfo g_stServerInfo = serverWithPort(443);
ZELSDK::tagServerInfo g_stSinkServerAddr = serverWithPort(443);
ZELSDK::tagServerInfo g_stSinkServerInfo = serverWithPort(443);
ZELSDK::tagServerInfo g_stMiddleGroundServerAddr = serverWithPort(0);
ZELSDK::tagServerInfo g_stMiddleGroundServerInfo = serverWithPort(0);
// Both flags start true, which makes Publish return false until EndFirstSet has run for that
// server; no function here sets them back to true.
bool g_bServerAddrFirstSet = true;
bool g_bSinkServerAddrFirstSet = true;
ZELSDK::tagServerDomainStrategy g_stDomainStrategy = initialStrategy();
ZELSDK::tagTlsVerifyInfo g_stTlsVerify = DefaultTlsVerify();
// Never destroyed: a host may still change the network while the process exits.
std::string& g_strLocalIp = *new std::string;
ZELSDK::tagProxyInfo g_stProxyInfo{};
ZELSDK::tagProxyInfo g_stInnerHttpProxy{};

ZELSDK::tagTlsVerifyInfo DefaultTlsVerify() {
  ZELSDK::tagTlsVerifyInfo tls{};
  tls.tlsMode = 1;
  return tls;
}

namespace network_settings {

namespace {

// Constant-initialised, so it is usable from the first static constructor on.
std::mutex g_settingsMutex;

using Lock = std::lock_guard<std::mutex>;

// References into the statics, not copies: a write through either member changes the shared
// record, so a Records value may be used only while the lock is held.
struct Records {
  ZELSDK::tagServerInfo& asSet;
  ZELSDK::tagServerInfo& inUse;
};

// The main pair is returned after the switch, so a value outside the enumerators also lands on the
// main server and every path returns.
Records recordsOf(Server server) {
  switch (server) {
    case Server::kSink:
      return {g_stSinkServerAddr, g_stSinkServerInfo};
    case Server::kMiddleGround:
      return {g_stMiddleGroundServerAddr, g_stMiddleGroundServerInfo};
    case Server::kMain:
      break;
  }
  return {g_stServerAddr, g_stServerInfo};
}

bool& firstSetOf(Server server) { return server == Server::kSink ? g_bSinkServerAddrFirstSet : g_bServerAddrFirstSet; }

std::string textOf(const char* field, std::size_t capacity) { return std::string(field, strnlen(field, capacity)); }

std::string addressOf(const ZELSDK::tagServerInfo& server) {
  return textOf(server.serverAddr, sizeof(server.serverAddr));
}

// Caller holds the lock.
std::optional<Derived> deriveLocked(Server server, const std::string& domainIdentity) {
  if (domainIdentity.empty()) {
    return std::nullopt;
  }
  const Records records = recordsOf(server);
  Derived derived;
  // Derivation starts from the address as set, because the one in use may already be rewritten:
  // after a change to "cn" it no longer contains "<identity>.com", and a change back would find
  // nothing to replace.
  derived.host = addressOf(records.asSet);
  if (derived.host.empty()) {
    return std::nullopt;
  }
  const std::string from = domainIdentity + ".com";
  const std::string to = domainIdentity + "." + textOf(g_stDomainStrategy.suffix, sizeof(g_stDomainStrategy.suffix));
  const std::size_t at = derived.host.find(from);
  // With identity "abc" and suffix "cn", "login.abc.com" becomes "login.abc.cn". An address
  // without "abc.com" is stored unchanged and still counts as derived.
  if (at != std::string::npos) {
    derived.host.replace(at, from.size(), to);
  }
  // Only the address is overwritten, so the port in use stays. If the copy fails, derived.host
  // still holds the full text while the stored address does not, so callers have to look at
  // copyResult.
  derived.copyResult = strcpy_s(records.inUse.serverAddr, sizeof(records.inUse.serverAddr), derived.host.c_str());
  derived.inUse = records.inUse;
  return derived;
}

}  // namespace

ZELSDK::tagServerInfo InUse(Server server) {
  Lock lock(g_settingsMutex);
  // The returned copy is made before the lock is released, so the caller owns a complete record
  // and needs no lock to read it.
  return recordsOf(server).inUse;
}

std::string LocalIp() {
  Lock lock(g_settingsMutex);
  return g_strLocalIp;
}

ZELSDK::tagProxyInfo Proxy() {
  Lock lock(g_settingsMutex);
  return g_stProxyInfo;
}

// One lock spans the three copies, so the server, TLS and local address of a login belong to the
// same moment; separate getters could mix old and new values.
LoginSettings ForLogin() {
  LoginSettings settings;
  Lock lock(g_settingsMutex);
  settings.server = g_stServerInfo;
  settings.tls = g_stTlsVerify;
  settings.localIp = g_strLocalIp;
  return settings;
}

bool Publish(Server server, const ZELSDK::tagServerInfo& record, const std::string& domainIdentity) {
  Lock lock(g_settingsMutex);
  const Records records = recordsOf(server);
  // Taken as a copy before the record is overwritten below, since records.asSet refers to the
  // static itself.
  const std::string previous = addressOf(records.asSet);
  // Compares the addresses as set, so neither a new suffix nor a new port alone counts as another
  // server. After Clear the previous address is empty and the result is false.
  const bool dropTelemetry = !firstSetOf(server) && !previous.empty() && previous != addressOf(record);
  records.asSet = record;
  // Brings over the port and the other fields, and is what remains in use when deriveLocked
  // derives nothing, for example with an empty identity.
  records.inUse = record;
  // The caller rederives right after and reports that copy's result.
  (void)deriveLocked(server, domainIdentity);
  return dropTelemetry;
}

// The first-set flag is left alone; the next Publish returns false anyway because the previous
// address is then empty.
void Clear(Server server) {
  Lock lock(g_settingsMutex);
  const Records records = recordsOf(server);
  records.asSet = ZELSDK::tagServerInfo{};
  records.inUse = ZELSDK::tagServerInfo{};
}

void EndFirstSet(Server server) {
  Lock lock(g_settingsMutex);
  firstSetOf(server) = false;
}

std::optional<Derived> DeriveInUse(Server server, const std::string& domainIdentity) {
  Lock lock(g_settingsMutex);
  return deriveLocked(server, domainIdentity);
}

int ReplaceMainAddress(const std::string& address) {
  Lock lock(g_settingsMutex);
  // Both copies are attempted even if the first fails. The address goes into use exactly as given,
  // with no suffix applied until the next derivation.
  const int first = strcpy_s(g_stServerAddr.serverAddr, sizeof(g_stServerAddr.serverAddr), address.c_str());
  const int second = strcpy_s(g_stServerInfo.serverAddr, sizeof(g_stServerInfo.serverAddr), address.c_str());
  return first + second;
}

std::optional<ZELSDK::tagServerDomainStrategy> ReplaceDomainStrategy(const ZELSDK::tagServerDomainStrategy& strategy) {
  // The copy keeps the caller's other fields, but its suffix is discarded and rebuilt from the
  // mode.
  ZELSDK::tagServerDomainStrategy next = strategy;
  (void)memset_s(next.suffix, sizeof(next.suffix), 0, sizeof(next.suffix));
  (void)strcpy_s(next.suffix, sizeof(next.suffix), next.mode == 1 ? "cn" : "com");
  Lock lock(g_settingsMutex);
  // Only the mode decides; differences in other fields do not cause a store.
  if (strategy.mode == g_stDomainStrategy.mode) {
    return std::nullopt;
  }
  g_stDomainStrategy = next;
  return next;
}

void ClearDomainStrategy() {
  Lock lock(g_settingsMutex);
  g_stDomainStrategy = ZELSDK::tagServerDomainStrategy{};
}

void PublishTlsVerify(const ZELSDK::tagTlsVerifyInfo& tls) {
  Lock lock(g_settingsMutex);
  g_stTlsVerify = tls;
}

// Comparing and storing under one lock means that of two threads bringing the same new text, only
// one gets true and goes on to announce the change.
bool ReplaceLocalIp(const std::string& localIp) {
  Lock lock(g_settingsMutex);
  if (g_strLocalIp == localIp) {
    return false;
  }
  g_strLocalIp = localIp;
  return true;
}

void ClearLocalIp() {
  Lock lock(g_settingsMutex);
  g_strLocalIp.clear();
}

// Stored as given, so the password must already be in the protected form: Proxy hands out the same
// bytes and GetProxy decrypts them.
void PublishProxy(const ZELSDK::tagProxyInfo& proxy) {
  Lock lock(g_settingsMutex);
  g_stProxyInfo = proxy;
}

void PublishInnerHttpProxy(const ZELSDK::tagProxyInfo& proxy) {
  Lock lock(g_settingsMutex);
  g_stInnerHttpProxy = proxy;
}

}  // namespace network_settings
}  // namespace loginlogic

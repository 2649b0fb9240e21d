// The network settings of the SDK interface: the three servers (as the host set
// them and as in use), the domain strategy, TLS, the local address and the two
// proxies, kept in the module statics of LoginSDKInterface.h.
//
// A host sets them on its network thread while its UI thread logs in, so the
// module reaches them only through these functions. One lock covers them all;
// it is held for each write and for the copy a reader takes, and never while
// the module calls the facade, the engine or the conference module (they post
// to workers, block on them, or call back). A writer builds its record first
// and publishes it whole: a reader gets the old record or the new one, never a
// record being rewritten.
#pragma once

#include <optional>
#include <string>

#include "zelsdk_login.h"

namespace loginlogic {
namespace network_settings {

enum class Server { kMain, kSink, kMiddleGround };

// ---- copies for readers -----------------------------------------------------------
ZELSDK::tagServerInfo InUse(Server server);
std::string LocalIp();
// The cached proxy, its password in the protected form.
ZELSDK::tagProxyInfo Proxy();

// What every login request takes from the settings, copied at one moment.
struct LoginSettings {
  ZELSDK::tagServerInfo server{};  // the main server in use
  ZELSDK::tagTlsVerifyInfo tls{};
  std::string localIp;
};
LoginSettings ForLogin();

// ---- servers ----------------------------------------------------------------------
// Makes `record` the server as set and, with the domain suffix in force applied
// (see DeriveInUse), the server in use, in one step: no login takes the new
// address before its suffix is applied. True when the telemetry gathered for
// the previous server must go: one was set before, under another address.
bool Publish(Server server, const ZELSDK::tagServerInfo& record, const std::string& domainIdentity);
// Both records of the server all zero, the ports as well.
void Clear(Server server);
// Later sets are not the first any more; the middle-ground server shares the
// main server's flag.
void EndFirstSet(Server server);

// The in-use address rederived from the address as set: the first
// "<identity>.com" in it becomes "<identity>.<suffix in force>".
struct Derived {
  std::string host;             // the address now in use
  int copyResult = 0;           // of storing it (a failed copy leaves it empty)
  ZELSDK::tagServerInfo inUse;  // the record in use, as stored
};
// Nothing is derived, and nothing changes, when the identity or the address as
// set is empty.
std::optional<Derived> DeriveInUse(Server server, const std::string& domainIdentity);

// Replaces the main server's address, as set and in use, keeping its ports.
// Returns the sum of the two copy results.
int ReplaceMainAddress(const std::string& address);

// ---- domain strategy, TLS, local address, proxies ---------------------------------
// Stores the strategy with the suffix of its mode ("cn" for 1, "com" for 0) and
// returns the stored record; nothing when that mode is already in force.
std::optional<ZELSDK::tagServerDomainStrategy> ReplaceDomainStrategy(const ZELSDK::tagServerDomainStrategy& strategy);
// Mode 0 and an empty suffix.
void ClearDomainStrategy();

void PublishTlsVerify(const ZELSDK::tagTlsVerifyInfo& tls);

// Stores the text; false, and nothing stored, when it is the text stored already.
bool ReplaceLocalIp(const std::string& localIp);
void ClearLocalIp();

void PublishProxy(const ZELSDK::tagProxyInfo& proxy);
void PublishInnerHttpProxy(const ZELSDK::tagProxyInfo& proxy);

}  // namespace network_settings
}  // namespace loginlogic

// The machine's network facts that the dial test reports on: the default
// gateway, the system proxy's host, and whether an address is public.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The IPv4 default gateway of /proc/net/route as dotted text into `buffer`
// (NUL-terminated, "" when there is none). 0, or -1 when nothing fits.
int qor_get_local_gw_addr_str(char* buffer, int size);
// The host of https_proxy, else of http_proxy (scheme, credentials and port
// left out) into `buffer`; "" when neither is set. 0, or -1 when nothing fits.
int qor_get_proxy_domain(char* buffer, int size);
// False for private, loopback, link-local, carrier-grade NAT, unspecified,
// IPv6 unique-local and link-local addresses, and for a text that is no address.
bool qor_is_public_ip(const char* address);
// As qor_is_public_ip, for a resolved address given by its platform family
// (qor_dns: 0 IPv4, 2 IPv6) and text.
bool qor_is_public_ip_ex(int32_t family, const char* address);

namespace commonlib_testing {

// What the two readers answer instead of the system (std::nullopt: the system's).
void SetLocalGatewayAddress(std::optional<std::string> address);
void SetProxyDomain(std::optional<std::string> host);
// Addresses that qor_is_public_ip and qor_is_public_ip_ex take as public or not.
void SetPublicIpOverride(const std::string& address, bool isPublic);
void ResetNetInfo();

}  // namespace commonlib_testing

// Synchronous name resolution over the system resolver (getaddrinfo).
#pragma once

#include <cstdint>

// Address families of the platform (not AF_*): any family with IPv4 addresses
// first, or IPv6 only.
#define VKD_NETB_FAMILY_ANY_IPV4_FIRST 0
#define VKD_NETB_FAMILY_IPV6 2

#define VKD_NETB_OK 0
#define VKD_NETB_ERR_PARAM 1      // null host or output, count 0, unknown family
#define VKD_NETB_ERR_RESOLVE 2    // the name did not resolve, or not to the family asked

// One resolved address: its platform family and its text ("192.0.2.1", "2001:db8::1").
struct VKD_NETB_IP_ADDR {
  int32_t family;
  char text[64];
};

// Resolves `host` (a name or an address literal) on the calling thread, which
// blocks for as long as the system resolver takes. Fills at most `count` entries
// of `out`, in the resolver's order within each family (IPv4 before IPv6 for
// family 0), without duplicates; entries past the last address found are zeroed.
// VKD_NETB_OK when at least one address was found.
int VKD_NETB_DnsGetIpBySynResolve(const char* host, int family, int count, VKD_NETB_IP_ADDR* out);

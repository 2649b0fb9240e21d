// Gateway, proxy and public-address facts from the system, with test overrides.
#include "qor_commonlib/net_info.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace {

struct Overrides {
  std::mutex mutex;
  std::optional<std::string> gateway;
  std::optional<std::string> proxy;
  std::map<std::string, bool> publicIps;
};

Overrides& overrides() {
  // Never destroyed: probes on other threads may read it during exit.
  static Overrides* const instance = new Overrides();
  return *instance;
}

int copyOut(const std::string& text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0 || text.size() >= static_cast<size_t>(size)) {
    if (buffer != nullptr && size > 0) {
      buffer[0] = '\0';
    }
    return -1;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

// The gateway column of the first default route (destination 0, flag RTF_GATEWAY).
std::string defaultGateway() {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // the header
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string iface;
    unsigned long destination = 1;
    unsigned long gateway = 0;
    unsigned long flags = 0;
    fields >> iface >> std::hex >> destination >> gateway >> flags;
    if (fields && destination == 0 && (flags & 0x2) != 0 && gateway != 0) {
      in_addr address{};
      address.s_addr = static_cast<in_addr_t>(gateway);  // the kernel's byte order
      char text[INET_ADDRSTRLEN] = {};
      if (inet_ntop(AF_INET, &address, text, sizeof(text)) != nullptr) {
        return text;
      }
    }
  }
  return std::string();
}

// "scheme://user:pass@host:port/..." gives "host"; "[v6]:port" gives "v6".
std::string hostOfProxy(std::string value) {
  const size_t scheme = value.find("://");
  if (scheme != std::string::npos) {
    value = value.substr(scheme + 3);
  }
  value = value.substr(0, value.find('/'));
  const size_t at = value.rfind('@');
  if (at != std::string::npos) {
    value = value.substr(at + 1);
  }
  if (!value.empty() && value.front() == '[') {
    const size_t close = value.find(']');
    return close == std::string::npos ? std::string() : value.substr(1, close - 1);
  }
  return value.substr(0, value.find(':'));
}

bool isPublicV4(const in_addr& address) {
  const uint32_t a = ntohl(address.s_addr);
  const auto in = [a](uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
  return !(in(0x00000000u, 8) || in(0x0A000000u, 8) || in(0x7F000000u, 8) || in(0xA9FE0000u, 16) ||
           in(0xAC100000u, 12) || in(0xC0A80000u, 16) || in(0x64400000u, 10));
}

bool isPublicV6(const in6_addr& address) {
  const uint8_t* b = address.s6_addr;
  static const uint8_t zero[16] = {};
  static const uint8_t loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  if (std::memcmp(b, zero, 16) == 0 || std::memcmp(b, loopback, 16) == 0) {
    return false;
  }
  if ((b[0] & 0xFE) == 0xFC) {  // fc00::/7 unique local
    return false;
  }
  if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) {  // fe80::/10 link-local
    return false;
  }
  return true;
}

bool isPublicText(const char* text) {
  if (text == nullptr) {
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(overrides().mutex);
    const auto it = overrides().publicIps.find(text);
    if (it != overrides().publicIps.end()) {
      return it->second;
    }
  }
  in_addr v4{};
  if (inet_pton(AF_INET, text, &v4) == 1) {
    return isPublicV4(v4);
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, text, &v6) == 1) {
    return isPublicV6(v6);
  }
  return false;
}

}  // namespace

int qor_get_local_gw_addr_str(char* buffer, int size) {
  std::optional<std::string> fixed;
  {
    std::lock_guard<std::mutex> lock(overrides().mutex);
    fixed = overrides().gateway;
  }
  return copyOut(fixed ? *fixed : defaultGateway(), buffer, size);
}

int qor_get_proxy_domain(char* buffer, int size) {
  std::optional<std::string> fixed;
  {
    std::lock_guard<std::mutex> lock(overrides().mutex);
    fixed = overrides().proxy;
  }
  if (fixed) {
    return copyOut(*fixed, buffer, size);
  }
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      return copyOut(hostOfProxy(value), buffer, size);
    }
  }
  return copyOut(std::string(), buffer, size);
}

bool qor_is_public_ip(const char* address) { return isPublicText(address); }

bool qor_is_public_ip_ex(int32_t /*family*/, const char* address) { return isPublicText(address); }

namespace commonlib_testing {

void SetLocalGatewayAddress(std::optional<std::string> address) {
  std::lock_guard<std::mutex> lock(overrides().mutex);
  overrides().gateway = std::move(address);
}

void SetProxyDomain(std::optional<std::string> host) {
  std::lock_guard<std::mutex> lock(overrides().mutex);
  overrides().proxy = std::move(host);
}

void SetPublicIpOverride(const std::string& address, bool isPublic) {
  std::lock_guard<std::mutex> lock(overrides().mutex);
  overrides().publicIps[address] = isPublic;
}

void ResetNetInfo() {
  std::lock_guard<std::mutex> lock(overrides().mutex);
  overrides().gateway.reset();
  overrides().proxy.reset();
  overrides().publicIps.clear();
}

}  // namespace commonlib_testing

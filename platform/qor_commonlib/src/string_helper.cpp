#include "qor_commonlib/string_helper.h"

#include <algorithm>

namespace {

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// 1..65535 in decimal digits only, else 0.
int ParsePort(const std::string& text) {
  if (text.empty() || text.size() > 5) return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return (value >= 1 && value <= 65535) ? value : 0;
}

struct Authority {
  size_t begin = std::string::npos;  // of the host, brackets included
  size_t hostEnd = std::string::npos;
  size_t end = std::string::npos;    // of host and port
};

// The host[:port] part of a URL ("scheme://user@host:port/path"), or of a text
// without scheme up to its first '/', '?' or '#'.
Authority FindAuthority(const std::string& url) {
  Authority a;
  size_t scheme = url.find("://");
  size_t start = (scheme == std::string::npos) ? 0 : scheme + 3;
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string::npos) end = url.size();
  size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
  if (at != std::string::npos && at >= start && at < end) start = at + 1;
  if (start >= end) return a;
  a.begin = start;
  a.end = end;
  if (url[start] == '[') {
    size_t close = url.find(']', start);
    a.hostEnd = (close == std::string::npos || close >= end) ? end : close + 1;
  } else {
    size_t colon = url.find(':', start);
    // More than one colon without brackets: a bare IPv6 literal, all host.
    bool bareIpv6 = colon != std::string::npos && colon < end && url.find(':', colon + 1) < end;
    a.hostEnd = (colon == std::string::npos || colon >= end || bareIpv6) ? end : colon;
  }
  return a;
}

}  // namespace

void StringHelper::ParseIpAndPortV2(const std::string& text, std::string& ip, int& port) {
  std::string s = Trim(text);
  port = 0;
  if (!s.empty() && s.front() == '[') {
    size_t close = s.find(']');
    if (close == std::string::npos) {
      ip = s.substr(1);
      return;
    }
    ip = s.substr(1, close - 1);
    if (close + 1 < s.size() && s[close + 1] == ':') port = ParsePort(s.substr(close + 2));
    return;
  }
  size_t colon = s.find(':');
  if (colon == std::string::npos || s.find(':', colon + 1) != std::string::npos) {
    ip = s;  // no port, or a bare IPv6 literal
    return;
  }
  ip = s.substr(0, colon);
  port = ParsePort(s.substr(colon + 1));
}

void StringHelper::ParseIpAndPort(const std::string& text, std::string& ip, int& port) {
  ParseIpAndPortV2(text, ip, port);
}

std::string StringHelper::Ipv6AddrCheckAndAddBrackets(const std::string& addr) {
  if (std::count(addr.begin(), addr.end(), ':') < 2) return addr;
  if (!addr.empty() && addr.front() == '[') return addr;
  return "[" + addr + "]";
}

std::vector<std::string> StringHelper::Split(const std::string& text, const std::string& sep) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (sep.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t hit = text.find(sep, start);
    if (hit == std::string::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, hit - start));
    start = hit + sep.size();
  }
  return pieces;
}

bool StringHelper::ReplaceDomain(std::string& url, const std::string& host) {
  std::string replacement = Trim(host);
  if (replacement.find("://") != std::string::npos) {
    Authority own = FindAuthority(replacement);
    if (own.begin == std::string::npos) return false;
    replacement = replacement.substr(own.begin, own.end - own.begin);
  }
  if (replacement.empty()) return false;
  Authority target = FindAuthority(url);
  if (target.begin == std::string::npos) return false;
  // Does the replacement bring a port of its own?
  std::string newHost;
  int newPort = 0;
  ParseIpAndPortV2(replacement, newHost, newPort);
  if (newHost.empty()) return false;
  std::string hostText = Ipv6AddrCheckAndAddBrackets(newHost);
  size_t replaceEnd = target.hostEnd;
  if (newPort != 0) {
    hostText += ":" + std::to_string(newPort);
    replaceEnd = target.end;
  }
  url.replace(target.begin, replaceEnd - target.begin, hostText);
  return true;
}

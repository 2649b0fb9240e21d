// Address, URL and list helpers.
#pragma once

#include <string>
#include <vector>

class StringHelper {
 public:
  // Splits "host[:port]". IPv6 literals in brackets keep their port
  // ("[::1]:443" -> "::1", 443); a bare IPv6 literal ("::1", "fe80::1") has no
  // port. Surrounding blanks are dropped. `port` is 0 when no port is given or
  // when it is not a number in 1..65535, so that the caller's default applies;
  // `ip` then still receives the host.
  static void ParseIpAndPortV2(const std::string& text, std::string& ip, int& port);
  // The same split.
  static void ParseIpAndPort(const std::string& text, std::string& ip, int& port);

  // "[addr]" for an IPv6 literal without brackets; anything else unchanged.
  static std::string Ipv6AddrCheckAndAddBrackets(const std::string& addr);

  // The pieces between the separators, left to right, empty pieces included,
  // none after a trailing separator; no piece for an empty text; the whole text
  // for an empty separator.
  static std::vector<std::string> Split(const std::string& text, const std::string& sep);

  // Replaces the host of `url` in place by `host` and tells whether it did. `host`
  // may be "name", "name:port" or a URL of its own (its host and port are taken).
  // Scheme, path and query stay; the port of `url` stays unless `host` brings one.
  // An empty host or a URL without a host leaves `url` unchanged (false).
  static bool ReplaceDomain(std::string& url, const std::string& host);
};

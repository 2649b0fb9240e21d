// The dial test's protocol names: the texts that validate a node's `proto`
// and the numbers the connectivity probe takes, by exact, case-sensitive match.
#pragma once

#include <cstdint>
#include <string>

namespace loginlogic {

// "SOCK_STREAM", "SOCK_DGRAM", "SOCK_ICMP" or "http"; empty for anything else.
inline std::string GetProtoFromStr(const std::string& proto) {
  if (proto == "tcp") return "SOCK_STREAM";
  if (proto == "udp") return "SOCK_DGRAM";
  if (proto == "icmp") return "SOCK_ICMP";
  if (proto == "http") return "http";
  return std::string();
}

// 1 TCP, 2 UDP, 11 ICMP; 1 for anything else.
inline uint8_t GetEnumProtoFromStr(const std::string& proto) {
  if (proto == "udp") return 2;
  if (proto == "icmp") return 11;
  return 1;
}

}  // namespace loginlogic

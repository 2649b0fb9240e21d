// Detection addresses and nodes that the telemetry library keeps for the other
// modules: the addresses of the network diagnosis, one per probe index, and the
// nodes of the network dial test, read from the configuration JSON or from the
// library's node file.
//
// Where the nodes sit in the configuration JSON: the top-level member
// "netDetectNodes", an array of objects with the members "serviceType", "proto",
// "domain", "uri" (texts) and "port" (a number from 1 to 65535). Members that are
// missing or of another type give an empty text or port 0; entries that are not
// objects are skipped. Any other JSON, or none, gives no node.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One detection node: its role ("gateway", "proxy", "mrc", ...), the protocol
// ("tcp", "udp", "icmp" or "http"), the host, the address handed unchanged to a
// server-state probe, and the port.
struct tagDETECT_NODE_INFO {
  std::string serviceType;
  std::string proto;
  std::string domain;
  std::string uri;
  uint16_t port = 0;
};

// Appends the diagnosis addresses to `list`; 0.
int GetFwDetectIps(std::vector<std::string>& list);
// Appends the nodes the JSON text lists (see above); 0, or -1 for a text that is no JSON object.
int GetNetDetectFromStr(std::vector<tagDETECT_NODE_INFO>& nodes, const std::string& json, int flag);
// Appends the nodes of the library's node file; 0.
int GetNetDetectFromFile(std::vector<tagDETECT_NODE_INFO>& nodes);

namespace qor_track::testing {

// What GetFwDetectIps and GetNetDetectFromFile hand out (nothing at start).
void SetFwDetectIps(const std::vector<std::string>& list);
void SetNetDetectFileNodes(const std::vector<tagDETECT_NODE_INFO>& nodes);
// How often each of the two was called since the last reset.
int FwDetectIpsCalls();
int NetDetectFromFileCalls();
// Part of Reset().
void ResetDetectNodes();

}  // namespace qor_track::testing

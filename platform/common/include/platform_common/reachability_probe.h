// Real reachability probes for the stand-ins' probed modes: a TCP connect, one
// UDP datagram and its echo, an ICMP echo through an unprivileged ICMP socket
// (unreachable where the system allows none). Each waits a bounded time and
// measures on the steady clock; nothing here arms a timer.
//
// The service's fixed ports (443, 1124, 5061, 5188, 10002) are mapped to
// loopback test ports here, once for every stand-in; the CA file to trust for
// HTTPS probes that ask for the system's store is named here as well.
#pragma once

#include <cstdint>
#include <string>

namespace platform_common {

struct ProbeOutcome {
  bool reachable = false;
  int delayMs = 0;  // the round trip; 0 when unreachable
};

ProbeOutcome ProbeTcpConnect(const std::string& host, uint16_t port, int waitMs);
ProbeOutcome ProbeUdpOnce(const std::string& host, uint16_t port, int waitMs);
ProbeOutcome ProbeIcmpEcho(const std::string& host, int waitMs);

// ---- settings of the probed modes ------------------------------------------------
// Probes meant for `fixedPort` go to `loopbackPort` instead (0 removes the mapping).
void MapProbePort(uint16_t fixedPort, uint16_t loopbackPort);
// The port a probe for `port` really uses.
uint16_t ProbePort(uint16_t port);
// Each probe waits at most this long (default 200 ms).
void SetProbeWaitMs(int waitMs);
int ProbeWaitMs();
// The CA file that stands for the system's store in HTTPS probes ("" : the system's).
void SetProbeCaFile(const std::string& path);
std::string ProbeCaFile();
// Mappings, wait and CA file back to their defaults.
void ResetProbeSettings();

}  // namespace platform_common

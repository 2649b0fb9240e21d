// A real reachability probe for the stand-ins' probed mode: a few UDP datagrams
// to one address, each waiting a bounded time for its echo. Round trips are
// measured on the steady clock; nothing here arms a timer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform_common {

struct EchoMeasurement {
  int sent = 0;
  std::vector<int> roundTripsMs;  // one per answered datagram, in order

  bool answered() const { return !roundTripsMs.empty(); }
  int lossPercent() const;
  int averageMs() const;  // 0 without answers
  int maximumMs() const;
  // Mean and largest change between successive round trips.
  int averageJitterMs() const;
  int maximumJitterMs() const;
};

// Sends `count` datagrams to host:port (a numeric address or a name), waiting
// at most `waitMs` for each echo. A refused port (ICMP unreachable on loopback)
// ends the probe at once; an unresolvable host sends nothing.
EchoMeasurement ProbeUdpEcho(const std::string& host, uint16_t port, int count, int waitMs);

}  // namespace platform_common

// TCP, UDP and ICMP reachability over plain sockets, with one wait each.
#include "platform_common/reachability_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

#include "platform_common/udp_echo_probe.h"

namespace platform_common {

namespace {

// Process-wide values behind one mutex. The probe functions here do not consult them: a caller
// passes in the results of ProbePort and ProbeWaitMs itself.
struct ProbeSettings {
  std::mutex mutex;
  std::map<uint16_t, uint16_t> ports;
  int waitMs = 200;
  std::string caFile;
};

ProbeSettings& settings() {
  // Never destroyed: stand-in threads probe while statics go at exit.
  static ProbeSettings* const instance = new ProbeSettings();
  return *instance;
}

using Clock = std::chrono::steady_clock;

int elapsedMs(Clock::time_point since) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Gives a list that the caller must release with freeaddrinfo, or nullptr for an empty host or a
// failed lookup. The lookup blocks and is not covered by a probe's waitMs.
addrinfo* resolve(const std::string& host, uint16_t port, int socketType) {
  addrinfo hints{};
  hints.ai_socktype = socketType;
  hints.ai_family = AF_UNSPEC;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
    return nullptr;
  }
  return found;
}

}  // namespace

// Tries the resolved addresses in turn until one connects. The wait applies per address, so two
// silent ones at 200 ms take about 400 ms; the reported delay includes earlier failed addresses
// but not the name lookup.
ProbeOutcome ProbeTcpConnect(const std::string& host, uint16_t port, int waitMs) {
  ProbeOutcome outcome;
  addrinfo* found = resolve(host, port, SOCK_STREAM);
  const Clock::time_point start = Clock::now();
  for (addrinfo* a = found; a != nullptr && !outcome.reachable; a = a->ai_next) {
    // Non-blocking, so that connect returns at once and poll sets the limit on the wait.
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      continue;
    }
    int ret = connect(fd, a->ai_addr, a->ai_addrlen);
    if (ret != 0 && errno == EINPROGRESS) {
      pollfd watch{fd, POLLOUT, 0};
      // On a time-out ret keeps connect's failure value, and the address counts as unreachable.
      if (poll(&watch, 1, waitMs) == 1) {
        int error = 0;
        socklen_t length = sizeof(error);
        // A socket also becomes writable when the connection failed; only SO_ERROR tells the two
        // apart.
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        ret = error == 0 ? 0 : -1;
      }
    }
    if (ret == 0) {
      outcome.reachable = true;
      outcome.delayMs = elapsedMs(start);
    }
    close(fd);
  }
  if (found != nullptr) {
    freeaddrinfo(found);
  }
  return outcome;
}

// With a single datagram the average is simply that one round trip.
ProbeOutcome ProbeUdpOnce(const std::string& host, uint16_t port, int waitMs) {
  const EchoMeasurement measured = ProbeUdpEcho(host, port, 1, waitMs);
  ProbeOutcome outcome;
  outcome.reachable = measured.answered();
  outcome.delayMs = measured.answered() ? measured.averageMs() : 0;
  return outcome;
}

// Works over IPv4 only: the first IPv4 address of the host is used, and a host without one gets no
// request.
ProbeOutcome ProbeIcmpEcho(const std::string& host, int waitMs) {
  ProbeOutcome outcome;
  addrinfo* found = resolve(host, 0, SOCK_DGRAM);
  addrinfo* v4 = found;
  while (v4 != nullptr && v4->ai_family != AF_INET) {
    v4 = v4->ai_next;
  }
  // Unprivileged ICMP sockets exist only where net.ipv4.ping_group_range allows.
  const int fd = v4 != nullptr ? socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP) : -1;
  if (fd >= 0) {
    icmphdr request{};
    // The id and checksum stay zero because Linux fills them in for datagram ICMP sockets.
    request.type = ICMP_ECHO;
    request.un.echo.sequence = htons(1);
    const Clock::time_point start = Clock::now();
    if (sendto(fd, &request, sizeof(request), 0, v4->ai_addr, v4->ai_addrlen) == sizeof(request)) {
      pollfd watch{fd, POLLIN, 0};
      char reply[256];
      // Such a socket delivers the reply without its IP header, so the ICMP header stands at the
      // start of the buffer. Shorter replies are ignored.
      if (poll(&watch, 1, waitMs) == 1 && recv(fd, reply, sizeof(reply), 0) >= static_cast<ssize_t>(sizeof(icmphdr))) {
        icmphdr answer{};
        std::memcpy(&answer, reply, sizeof(answer));
        outcome.reachable = answer.type == ICMP_ECHOREPLY;
        outcome.delayMs = outcome.reachable ? elapsedMs(start) : 0;
      }
    }
    close(fd);
  }
  if (found != nullptr) {
    freeaddrinfo(found);
  }
  return outcome;
}

// After MapProbePort(443, 18443), ProbePort(443) gives 18443; mapping 443 to 0 removes the entry,
// and ProbePort(443) gives 443 again.
void MapProbePort(uint16_t fixedPort, uint16_t loopbackPort) {
  std::lock_guard<std::mutex> lock(settings().mutex);
  if (loopbackPort == 0) {
    settings().ports.erase(fixedPort);
  } else {
    settings().ports[fixedPort] = loopbackPort;
  }
}

uint16_t ProbePort(uint16_t port) {
  std::lock_guard<std::mutex> lock(settings().mutex);
  const auto it = settings().ports.find(port);
  return it == settings().ports.end() ? port : it->second;
}

void SetProbeWaitMs(int waitMs) {
  std::lock_guard<std::mutex> lock(settings().mutex);
  settings().waitMs = waitMs;
}

int ProbeWaitMs() {
  std::lock_guard<std::mutex> lock(settings().mutex);
  return settings().waitMs;
}

void SetProbeCaFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(settings().mutex);
  settings().caFile = path;
}

std::string ProbeCaFile() {
  std::lock_guard<std::mutex> lock(settings().mutex);
  return settings().caFile;
}

void ResetProbeSettings() {
  std::lock_guard<std::mutex> lock(settings().mutex);
  settings().ports.clear();
  // Repeats the initial value in ProbeSettings; the two must change together.
  settings().waitMs = 200;
  settings().caFile.clear();
}

}  // namespace platform_common

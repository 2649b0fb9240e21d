// UDP echo probing over a connected datagram socket.
#include "platform_common/udp_echo_probe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <numeric>

namespace platform_common {

namespace {

// Returns a socket the caller must close, or -1. Connecting UDP sends nothing, so the first
// address the system accepts is taken even if nobody listens there. It does limit received
// datagrams to that peer and lets an ICMP refusal surface as a socket error.
int openConnected(const std::string& host, uint16_t port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_family = AF_UNSPEC;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

}  // namespace

int EchoMeasurement::lossPercent() const {
  // Three sent and two answered give 1 * 100 / 3 = 33. Nothing sent counts as full loss, which
  // also avoids dividing by zero.
  return sent == 0 ? 100 : (sent - static_cast<int>(roundTripsMs.size())) * 100 / sent;
}

int EchoMeasurement::averageMs() const {
  return roundTripsMs.empty() ? 0
                              : std::accumulate(roundTripsMs.begin(), roundTripsMs.end(), 0) /
                                    static_cast<int>(roundTripsMs.size());
}

int EchoMeasurement::maximumMs() const {
  return roundTripsMs.empty() ? 0 : *std::max_element(roundTripsMs.begin(), roundTripsMs.end());
}

// Round trips of 10, 14 and 11 ms change by 4 and 3, so the mean is 7 / 2 = 3 in whole
// milliseconds and the maximum is 4.
int EchoMeasurement::averageJitterMs() const {
  if (roundTripsMs.size() < 2) {
    return 0;
  }
  int sum = 0;
  for (std::size_t i = 1; i < roundTripsMs.size(); ++i) {
    sum += std::abs(roundTripsMs[i] - roundTripsMs[i - 1]);
  }
  return sum / static_cast<int>(roundTripsMs.size() - 1);
}

int EchoMeasurement::maximumJitterMs() const {
  int largest = 0;
  for (std::size_t i = 1; i < roundTripsMs.size(); ++i) {
    largest = std::max(largest, std::abs(roundTripsMs[i] - roundTripsMs[i - 1]));
  }
  return largest;
}

// Each datagram waits for its answer before the next goes out, so silence costs up to count *
// waitMs.
EchoMeasurement ProbeUdpEcho(const std::string& host, uint16_t port, int count, int waitMs) {
  EchoMeasurement out;
  const int fd = openConnected(host, port);
  if (fd < 0) {
    return out;
  }
  for (int i = 0; i < count; ++i) {
    const std::string payload = "zel-probe-" + std::to_string(i);
    const auto sentAt = std::chrono::steady_clock::now();
    // Counted before sending, so a failed send shows as loss. A refusal on the first of five
    // leaves sent at 1 and the loss at 100 percent.
    ++out.sent;
    if (send(fd, payload.data(), payload.size(), 0) < 0) {
      break;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) {
      continue;  // this datagram is lost
    }
    char buffer[64];
    // A refusal also wakes poll, and this call is what reports it.
    const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
    if (got < 0) {
      break;  // refused: nobody listens there
    }
    const auto spent = std::chrono::steady_clock::now() - sentAt;
    out.roundTripsMs.push_back(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()));
  }
  close(fd);
  return out;
}

}  // namespace platform_common

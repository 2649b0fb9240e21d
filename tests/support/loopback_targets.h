// Loopback targets for the stand-ins' probed modes: a UDP echo, a TCP listener
// that accepts and closes, and a port nobody listens on. Each binds 127.0.0.1
// on a port of its own; nothing here reaches beyond loopback.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace zel_test {

inline uint16_t BoundPort(int fd) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// Takes `port` on loopback for `type` without ever answering on it: a TCP
// socket that never listens (a connect is refused), a UDP socket connected to
// itself (a datagram from anywhere else finds no socket and is refused). The
// descriptor, or -1 when the number is taken for `type` already.
inline int TakeUnanswered(int type, uint16_t port) {
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const sockaddr* const self = reinterpret_cast<const sockaddr*>(&address);
  if (fd >= 0 && port != 0 && bind(fd, self, sizeof(address)) == 0 &&
      (type != SOCK_DGRAM || connect(fd, self, sizeof(address)) == 0)) {
    return fd;
  }
  if (fd >= 0) close(fd);
  return -1;
}

inline int OtherType(int type) { return type == SOCK_STREAM ? SOCK_DGRAM : SOCK_STREAM; }

// Runs `serve` on the socket whenever it is readable, until destroyed. The same
// number is held for the other protocol, unanswered: a port merely free there
// could be bound by another test process meanwhile and answer a probe meant to
// find it closed (a UDP probe of a TCP listener, say).
class LoopbackTarget {
 public:
  LoopbackTarget(const LoopbackTarget&) = delete;
  LoopbackTarget& operator=(const LoopbackTarget&) = delete;
  uint16_t port() const { return port_; }

 protected:
  int fd() const { return fd_; }
  explicit LoopbackTarget(int type) {
    for (int attempt = 0; attempt < 64 && twin_ < 0; ++attempt) {
      if (fd_ >= 0) close(fd_);
      fd_ = socket(AF_INET, type | SOCK_CLOEXEC, 0);
      port_ = BoundPort(fd_);
      twin_ = TakeUnanswered(OtherType(type), port_);
    }
  }
  ~LoopbackTarget() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    close(fd_);
    if (twin_ >= 0) close(twin_);
  }
  template <class Serve>
  void start(Serve serve) {
    thread_ = std::thread([this, serve] {
      while (!stop_.load()) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) serve(fd_);
      }
    });
  }

 private:
  int fd_ = -1;
  int twin_ = -1;  // the same number, held unanswered for the other protocol
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Echoes every datagram back.
class UdpEchoTarget : public LoopbackTarget {
 public:
  UdpEchoTarget() : LoopbackTarget(SOCK_DGRAM) {
    start([](int fd) {
      char buffer[512];
      sockaddr_in from{};
      socklen_t length = sizeof(from);
      const ssize_t got = recvfrom(fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (got > 0) sendto(fd, buffer, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), length);
    });
  }
};

// Accepts every connection and closes it at once.
class TcpListenerTarget : public LoopbackTarget {
 public:
  TcpListenerTarget() : LoopbackTarget(SOCK_STREAM) {
    listen(fd(), 16);
    start([](int fd) {
      const int client = accept(fd, nullptr, nullptr);
      if (client >= 0) close(client);
    });
  }
};

// A loopback port taken for TCP and UDP alike, answered on neither. Its
// descriptors stay open until the process ends.
inline uint16_t ReserveUnansweredLoopbackPort() {
  uint16_t port = 0;
  for (int attempt = 0; attempt < 64; ++attempt) {
    const int tcp = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    port = BoundPort(tcp);  // bound, never listening
    if (TakeUnanswered(SOCK_DGRAM, port) >= 0) {
      return port;
    }
    // The number is taken for UDP already (an echo of ours or of another process).
    close(tcp);
  }
  return port;  // out of descriptors: merely a freed port, as good as it gets
}

// A loopback port that nobody listens on, for TCP and UDP alike, the same one
// for the whole process. It is held, not merely freed again: a freed port is
// handed out anew at once, and another test process's echo bound on it
// meanwhile would answer the probes meant to find it closed.
inline uint16_t ClosedLoopbackPort() {
  static const uint16_t port = ReserveUnansweredLoopbackPort();
  return port;
}

}  // namespace zel_test

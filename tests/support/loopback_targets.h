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

// Runs `serve` on the socket whenever it is readable, until destroyed.
class LoopbackTarget {
 public:
  LoopbackTarget(const LoopbackTarget&) = delete;
  LoopbackTarget& operator=(const LoopbackTarget&) = delete;
  uint16_t port() const { return port_; }

 protected:
  int fd() const { return fd_; }
  LoopbackTarget(int type) : fd_(socket(AF_INET, type | SOCK_CLOEXEC, 0)), port_(BoundPort(fd_)) {}
  ~LoopbackTarget() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    close(fd_);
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
  int fd_;
  uint16_t port_;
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

// A loopback port that nobody listens on, for TCP and UDP alike.
inline uint16_t ClosedLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const uint16_t port = BoundPort(fd);
  close(fd);
  return port;
}

}  // namespace zel_test

// The network-tools stand-in in probed mode: sites and access nodes are probed
// with UDP datagrams on loopback, where a test echo answers on the port that
// the fixed detection port is mapped to and a closed port refuses at once.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "loopback_targets.h"
#include "platform_common/wait.h"
#include "qor_nettools/site_detect.h"
#include "qor_nettools/site_detect_testing.h"

namespace {

namespace nt = qor_nettools_testing;

// Echoes every datagram back on a loopback port of its own until destroyed.
class UdpEcho {
 public:
  // The port is left at 0 in the bind, so the system picks a free one and getsockname reads back
  // which. The thread starts last because run() uses fd_ at once.
  UdpEcho() {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  // The order matters: the flag ends the loop, the join waits for the thread, and only then is the
  // socket closed, so run() never polls a closed descriptor.
  ~UdpEcho() {
    stop_.store(true);
    thread_.join();
    close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  void run() {
    while (!stop_.load()) {
      pollfd p{fd_, POLLIN, 0};
      // The 20 ms limit lets the loop look at stop_ again when no datagram arrives, which bounds
      // how long the destructor waits.
      if (poll(&p, 1, 20) <= 0) {
        continue;
      }
      char buffer[128];
      sockaddr_in from{};
      socklen_t length = sizeof(from);
      const ssize_t got = recvfrom(fd_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
      // Errors and empty datagrams get no answer; the loop simply polls again.
      if (got > 0) {
        sendto(fd_, buffer, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), length);
      }
    }
  }

  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A loopback port that nobody answers on, held for the whole process so that
// no other test's echo can take its number meanwhile.
uint16_t closedPort() { return zel_test::ClosedLoopbackPort(); }

// Guards the stored results and the selected index, which the callbacks write and the test bodies
// read.
std::mutex g_mutex;
std::vector<tagBW_MULTI_SITE_DETECT_RESULT> g_sites;
// Starts at a value that is no index in these tests, so the expected 1 can only come from the
// callback.
uint32_t g_selected = 99;
std::vector<tagOPT_MULTI_DETECT_INFO> g_nodes;
// Atomic because the tests poll it without holding g_mutex.
std::atomic<int> g_answers{0};

// The counter goes up last and under the lock. A test that sees 1 and then takes the lock
// therefore finds the results and the selection complete.
void onSites(uint32_t, uint32_t, uint32_t selected, std::vector<tagBW_MULTI_SITE_DETECT_RESULT> results) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_sites = std::move(results);
  g_selected = selected;
  ++g_answers;
}

int onNodes(uint32_t, uint32_t, uint32_t, std::vector<tagOPT_MULTI_DETECT_INFO>& results) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Copied, not moved, because the list is handed over by reference and belongs to the caller.
  g_nodes = results;
  ++g_answers;
  return 0;
}

class SiteProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nt::Reset();
    nt::SetAnswerMode(nt::AnswerMode::kProbed);
    // The tests wait for exactly one answer. A count left from the test before would end the wait
    // at once and let it read old results.
    g_answers = 0;
  }
  void TearDown() override { nt::Reset(); }
};

// The silent site is passed first, with index 0, and the echoing one second, so finding index 1 in
// front shows that the answer was sorted and not returned in the order given.
TEST_F(SiteProbeTest, AnsweringSitesScoreAboveSilentOnesAndTheBestIsSelectedFirst) {
  UdpEcho echo;
  // The site below asks for port 10002, and the mapping sends its probes to the echo's own port.
  nt::MapPort(10002, echo.port());
  std::vector<tagMULTI_SITE_DETECT_PARAM> sites(2);
  sites[0].index = 0;
  sites[0].ip = "127.0.0.1";
  sites[0].port = closedPort();
  sites[1].index = 1;
  sites[1].ip = "127.0.0.1";
  sites[1].port = 10002;
  sites[1].delay_base = 5;
  ASSERT_EQ(0, qor_detect_start_mult_site_client(&sites, &onSites));
  ASSERT_TRUE(platform_common::WaitUntil([] { return g_answers.load() == 1; }));

  std::lock_guard<std::mutex> lock(g_mutex);
  ASSERT_EQ(2u, g_sites.size());
  EXPECT_EQ(1u, g_selected);
  EXPECT_EQ(1, g_sites[0].index);
  EXPECT_GT(g_sites[0].score, -1000);
  EXPECT_GE(g_sites[0].avg_delay_time, 5) << "the base delay is added";
  EXPECT_EQ(0, g_sites[0].avg_send_loss_rate);
  EXPECT_EQ(0, g_sites[1].index);
  EXPECT_EQ(-1000, g_sites[1].score) << "no echo, no usable measurement";
}

// Again the silent node goes in first and must come out last. The echo's port is given directly
// here, so no mapping is needed.
TEST_F(SiteProbeTest, AccessNodesAreListedByLossThenDelay) {
  UdpEcho echo;
  std::vector<tagOPT_MULTI_DETECT_INFO> nodes(2);
  nodes[0].nodeName = "silent";
  nodes[0].addr = "127.0.0.1";
  nodes[0].port = closedPort();
  nodes[1].nodeName = "echo";
  nodes[1].addr = "127.0.0.1";
  nodes[1].port = echo.port();
  nodes[1].delayBase = 7;
  ASSERT_EQ(0, qor_detect_start_opt_mult_site(&nodes, &onNodes));
  ASSERT_TRUE(platform_common::WaitUntil([] { return g_answers.load() == 1; }));

  std::lock_guard<std::mutex> lock(g_mutex);
  ASSERT_EQ(2u, g_nodes.size());
  EXPECT_EQ("echo", g_nodes[0].nodeName);
  // The delay base of 7 is added to the measured time, so 7 is the floor even when loopback
  // answers within a millisecond.
  EXPECT_GE(g_nodes[0].delay, 7);
  EXPECT_EQ(0, g_nodes[0].discard);
  EXPECT_EQ("silent", g_nodes[1].nodeName);
  // A node that gave no echo is still listed, with the delay 65535 and the discard value 100,
  // which puts it behind the node that answered.
  EXPECT_EQ(65535, g_nodes[1].delay);
  EXPECT_EQ(100, g_nodes[1].discard);
}

}  // namespace

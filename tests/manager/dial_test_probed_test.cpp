// The dial test against real loopback targets: the network tools in probed
// mode, TCP and UDP nodes on a listener, an echo and a closed port, the
// gateway by ICMP where the system allows unprivileged ICMP, and an HTTP node
// on the loopback HTTPS server, whose certificate is trusted only when its CA
// stands for the system's store.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>

#include "https_test_server.h"
#include "loginlogic_callbacks.h"
#include "loginlogic_net_dial_test.h"
#include "loginlogic_pairing_records.h"
#include "loopback_targets.h"
#include "manager_fixture.h"
#include "platform_common/reachability_probe.h"
#include "qor_commonlib/net_info.h"
#include "qor_dns/testing.h"
#include "qor_nettools/port_detect_testing.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {
namespace {

// The result of each node's notification, by domain and port.
class ResultsByNode : public ILoginNotifyCallback {
 public:
  // The key is the node's domain and configured port, so a second run over the same nodes
  // overwrites the first run's results and the map does not grow.
  void OnNetDialTestProgressNotify(uint32_t result, const NetDialProgressInfoResult& progress) override {
    std::lock_guard<std::mutex> lock(mutex_);
    results_[progress.domain + ":" + std::to_string(progress.port)] = result;
  }
  // Returns a copy made under the lock, so the test can examine it while further notifications
  // arrive.
  std::map<std::string, uint32_t> results() {
    std::lock_guard<std::mutex> lock(mutex_);
    return results_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, uint32_t> results_;
};

// Opens an ICMP datagram socket and closes it at once. Whether that succeeds depends on the
// system's settings for this user, so the gateway's expected result is taken from here and not
// fixed in the test.
bool unprivilegedIcmpAllowed() {
  const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  if (fd < 0) {
    return false;
  }
  close(fd);
  return true;
}

// The strings are joined without JSON escaping, so arguments must hold no quotes or backslashes.
std::string node(const std::string& serviceType, const std::string& proto, const std::string& domain, int port,
                 const std::string& uri = "") {
  return "{\"serviceType\":\"" + serviceType + "\",\"proto\":\"" + proto + "\",\"domain\":\"" + domain +
         "\",\"uri\":\"" + uri + "\",\"port\":" + std::to_string(port) + "}";
}

class DialTestProbedTest : public manager_testing::ManagerFixture {
 protected:
  // The reset comes before the answer mode is chosen, so it cannot undo kProbed. The callback is
  // registered last, once the settings are in place.
  void SetUp() override {
    ManagerFixture::SetUp();
    qor_nettools_testing::ResetPortDetect();
    qor_nettools_testing::SetPortAnswerMode(qor_nettools_testing::PortAnswerMode::kProbed);
    platform_common::ResetProbeSettings();
    commonlib_testing::ResetNetInfo();
    commonlib_testing::SetProxyDomain(std::string());
    manager().getCallbackManager().setLoginNotifyCallback(&results_);
  }
  void TearDown() override {
    // The manager holds a plain pointer to results_, a member of this fixture, so it is detached
    // before the fixture is destroyed.
    manager().getCallbackManager().setLoginNotifyCallback(nullptr);
    qor_nettools_testing::ResetPortDetect();
    platform_common::ResetProbeSettings();
    commonlib_testing::ResetNetInfo();
    qor_dns_testing::ClearAnswers();
    ManagerFixture::TearDown();
  }
  ResultsByNode results_;
};

TEST_F(DialTestProbedTest, EachNodeIsReallyProbed) {
  zel_test::TcpListenerTarget listener;
  zel_test::UdpEchoTarget echo;
  // Nothing listens on this port, so the TCP connection fails and the node must report 1.
  const uint16_t closed = zel_test::ClosedLoopbackPort();
  zel_test::HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.Reply("GET", "/state", zel_test::MakeReply(200, "{}"));
  // The URL has to carry the name in the server's certificate for verification to succeed, so that
  // name is resolved to loopback.
  qor_dns_testing::SetAnswer(server.certificates().hostName(), {"127.0.0.1"});
  // The HTTP probe connects to 443, while the test server listens on a port of its own; the
  // mapping joins the two.
  platform_common::MapProbePort(443, static_cast<uint16_t>(server.port()));
  commonlib_testing::SetLocalGatewayAddress(std::string("127.0.0.1"));
  const std::string host = server.certificates().hostName();
  ASSERT_TRUE(commonutil::CommonUtilPrivateManager::addConfigInfo(
      "vekJsonCfgKey", "{\"netDetectNodes\":[" + node("relay", "tcp", "127.0.0.1", listener.port()) + "," +
                           node("relay", "udp", "127.0.0.1", echo.port()) + "," +
                           node("relay", "tcp", "127.0.0.1", closed) + "," +
                           node("web", "http", host, 8443, "https://" + host + "/state") + "]}"));

  // The nodes stay the same for both cases; the CA file and the HTTP result it leads to are what
  // differ.
  struct Case {
    const char* name;
    std::string caFile;
    uint32_t httpResult;
  };
  for (const Case& c : std::vector<Case>{{"CA trusted", server.certificates().caFile(), 0},
                                         {"certificate not trusted: no answer", "", 1}}) {
    SCOPED_TRACE(c.name);
    platform_common::SetProbeCaFile(c.caFile);
    LoginNetDialTest::getInst()->NetDialTest(11);
    ASSERT_TRUE(qor_nettools_testing::WaitPortDetectIdle(std::chrono::seconds(20)));
    const std::map<std::string, uint32_t> seen = results_.results();
    // Four configured nodes and the gateway, with the proxy domain left blank in SetUp.
    ASSERT_EQ(5u, seen.size());
    EXPECT_EQ(0u, seen.at("127.0.0.1:" + std::to_string(listener.port())));
    EXPECT_EQ(0u, seen.at("127.0.0.1:" + std::to_string(echo.port())));
    EXPECT_EQ(1u, seen.at("127.0.0.1:" + std::to_string(closed)));
    EXPECT_EQ(unprivilegedIcmpAllowed() ? 0u : 1u, seen.at("127.0.0.1:443"));
    // The notification carries the configured 8443, although the connection went to 443 and was
    // mapped from there.
    EXPECT_EQ(c.httpResult, seen.at(host + ":8443"));
  }
  // Counted over both cases: the trusted one sent a single GET, and the untrusted one ended in the
  // TLS handshake, before a request could be sent.
  EXPECT_EQ(1u, server.requestCount());
}

}  // namespace
}  // namespace loginlogic

// Firewall detection, the SBC probe and the network diagnosis against real
// loopback targets: the engine and the network tools in probed mode, the
// service's fixed ports mapped to a UDP echo, a TCP listener or a closed port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kro_events_fixture.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_kro.h"
#include "loginlogic_message.h"
#include "loopback_targets.h"
#include "platform_common/reachability_probe.h"
#include "qor_commonlib/testing.h"
#include "qor_login/any_port_testing.h"
#include "qor_nettools/fw_detect_testing.h"

namespace loginlogic {
namespace {

// The two numbers stand for ports in the service's configuration. No target listens on them:
// MapProbePort redirects each to a loopback port picked at run time, while the expected result
// still names the configured number.
constexpr int kFirstPort = 5000;
constexpr int kSecondPort = 6000;

class FirewallProbedTest : public kro_events_testing::KroEventsFixture {
 protected:
  void SetUp() override {
    KroEventsFixture::SetUp();
    LoginResultInfo result;
    result.networkMode = 2;
    result.corpConfigInfo.firstPriorityPort = kFirstPort;
    result.corpConfigInfo.secondPriorityPort = kSecondPort;
    LoginKRO::getInst().setLoginResultInfo(&result);
    platform_common::ResetProbeSettings();
    qor_login_testing::SetAutoResponder("qor_login_firewall_detect_any_port",
                                        qor_login_testing::AnyPortProbingResponder());
  }
  void TearDown() override {
    platform_common::ResetProbeSettings();
    // The diagnosis test installs a filler that writes into a vector local to its body, which is
    // gone by now, so it has to be dropped before another detection runs.
    qor_nettools_testing::ResetFwDetect();
    KroEventsFixture::TearDown();
  }
  // Both URIs name loopback ports that the priority-port test leaves unmapped. Its expected
  // results are 5000, 6000 or -1, so the ports in the URIs never count as an answer.
  static FireWallDetectInfo loopbackInput() {
    FireWallDetectInfo info;
    info.m_loginFlag = 1;
    info.m_localIP = "127.0.0.1";
    info.m_uuid = "user-1";
    SiteInfo site;
    MediaAccessNode node;
    node.pvxUri = "127.0.0.1:443";
    node.msUri = "127.0.0.1:1124";
    site.mediaAccessNodes.push_back(node);
    info.m_sites.push_back(site);
    return info;
  }
};

TEST_F(FirewallProbedTest, TheFirstPriorityPortThatEchoesIsChosen) {
  zel_test::UdpEchoTarget echo;
  const uint16_t closed = zel_test::ClosedLoopbackPort();
  struct Case {
    const char* name;
    uint16_t first;
    uint16_t second;
    int32_t port;
  };
  // In the second row 5000 leads to the closed port and 6000 to the echo, so 6000 is expected and
  // not the echo's real port.
  for (const Case& c : std::vector<Case>{{"first echoes", echo.port(), closed, kFirstPort},
                                         {"only the second echoes", closed, echo.port(), kSecondPort},
                                         {"neither", closed, closed, -1}}) {
    SCOPED_TRACE(c.name);
    platform_common::MapProbePort(kFirstPort, c.first);
    platform_common::MapProbePort(kSecondPort, c.second);
    // loopbackInput() returns the same values for each row, so an empty input goes in between.
    // Without it, consecutive rows would hand over equal records.
    MsgMainThreadMgr::getInst()->PushSyncCmd(
        [] { return FireWallDetectManager::getInst().doDetectFireWall(FireWallDetectInfo()); });
    const FireWallDetectInfo info = loopbackInput();
    MsgMainThreadMgr::getInst()->PushSyncCmd(
        [&info] { return FireWallDetectManager::getInst().doDetectFireWall(info); });
    // Status and port are read only once the module has gone quiet, because probing may still run
    // after the command returns.
    manager_testing::QuiesceModule();
    // The status is DONE in the "neither" row too: a detection that finds no port still completes,
    // and only the port value -1 tells it apart.
    EXPECT_EQ(FIREWALL_DETECT_STATUS_DONE, FireWallDetectManager::getInst().getFireWallStatus());
    EXPECT_EQ(c.port, FireWallDetectManager::getInst().getPvxPort());
  }
}

TEST_F(FirewallProbedTest, SbcProbeReportsTcpAndUdpReachability) {
  // The test opens only a TCP listener on this port and no UDP target, hence the expected 1 for
  // TCP and 0 for UDP.
  zel_test::TcpListenerTarget listener;
  commonlib_testing::LogCapture log;
  FireWallDetectManager::getInst().doDetectSBC("127.0.0.1:" + std::to_string(listener.port()) + ",");
  manager_testing::QuiesceModule();
  EXPECT_TRUE(log.contains("bTcpResult:1 bUdpResult:0"));
}

TEST_F(FirewallProbedTest, DiagnosisProbesEachAddressAndPort) {
  zel_test::TcpListenerTarget listener;
  zel_test::UdpEchoTarget echo;
  platform_common::MapProbePort(443, listener.port());  // probes 0 to 2 answer
  platform_common::MapProbePort(10002, echo.port());    // probes 4 and 6 answer
  platform_common::MapProbePort(5188, zel_test::ClosedLoopbackPort());
  platform_common::MapProbePort(5061, zel_test::ClosedLoopbackPort());
  qor_nettools_testing::SetFwDetectProbed(true);
  std::vector<FwDetectItem> filled;
  qor_nettools_testing::SetFwDetectFiller([&filled](std::vector<FwDetectItem>& probes) { filled = probes; });
  FwDetectAddrInfo info;
  // With one address for all three, the results can differ only by port and protocol.
  info.address1 = info.address2 = info.address3 = "127.0.0.1";
  FireWallDetectManager::getInst().detectFwStart(info);
  ASSERT_TRUE(qor_nettools_testing::WaitFwDetectIdle());
  // This must stop the test on a mismatch, since the loop below indexes the seven expected values
  // by the size of filled.
  ASSERT_EQ(7u, filled.size());
  const std::vector<int> expected = {1, 1, 1, 0, 1, 0, 1};
  for (size_t i = 0; i < filled.size(); ++i) {
    EXPECT_EQ(expected[i], filled[i].result) << "probe " << i;
  }
}

}  // namespace
}  // namespace loginlogic

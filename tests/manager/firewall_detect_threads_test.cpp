// Firewall detection across threads: the main worker advances the serial number
// and stores decisions while the engine's thread matches answers against the
// serial and the conference bridge's threads read the getters.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kro_events_fixture.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_kro.h"
#include "loginlogic_message.h"
#include "qor_login/qor_login_any_port.h"
#include "qor_login/testing.h"

namespace loginlogic {
namespace {

constexpr unsigned int kAnyPortEvent = 0x8f000036u;

FireWallDetectInfo input(int siteTag) {
  FireWallDetectInfo info;
  info.m_loginFlag = 1;
  info.m_localIP = "10.0.0.5";
  info.m_uuid = "user-1";
  SiteInfo site;
  MediaAccessNode node;
  node.pvxUri = "pvx-" + std::to_string(siteTag) + ".example:443";
  node.msUri = "ms.example:1124";
  site.mediaAccessNodes.push_back(node);
  info.m_sites.push_back(site);
  return info;
}

class FirewallDetectThreadsTest : public kro_events_testing::KroEventsFixture {};

TEST_F(FirewallDetectThreadsTest, AnswersMatchedOnTheEngineThreadWhileRequestsAdvanceTheSerial) {
  LoginResultInfo result;
  result.networkMode = 2;
  LoginKRO::getInst().setLoginResultInfo(&result);
  FireWallDetectManager& firewall = FireWallDetectManager::getInst();
  // Every request is answered at once, on the engine thread, with the serial it
  // carried; the handler reads the current serial there.
  tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT reachable{};
  reachable.siteCount = 1;
  reachable.sites[0].accessCount = 3;
  reachable.sites[0].results[0] = 1;
  qor_login_testing::SetAutoResponder("qor_login_firewall_detect_any_port",
                                      [reachable](const qor_login_testing::EngineCall& call) {
                                        const auto sno = static_cast<unsigned int>(std::stoul(call.Field("sno")));
                                        qor_login_testing::InjectEvent(kAnyPortEvent, sno, 0, reachable);
                                      });
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done.load()) {
      (void)firewall.getFireWallStatus();
      (void)firewall.getPvxPort();
      (void)firewall.getSipFireWallType();
    }
  });
  for (int round = 0; round < 50; ++round) {
    const FireWallDetectInfo info = input(round);
    MsgMainThreadMgr::getInst()->PushAsyncCmd([info]() { FireWallDetectManager::getInst().doDetectFireWall(info); });
  }
  manager_testing::QuiesceModule();
  done.store(true);
  reader.join();
  // The last request's answer completed the detection.
  EXPECT_EQ(FIREWALL_DETECT_STATUS_DONE, firewall.getFireWallStatus());
  EXPECT_EQ(LoginKRO::getInst().getFirstPriorityPort(), firewall.getPvxPort());
}

}  // namespace
}  // namespace loginlogic

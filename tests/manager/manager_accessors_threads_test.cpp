// The login record is replaced on the main worker while uploads, the conference
// module's callbacks and the host read it on their own threads: every read sees
// one whole record, and no read races with a write.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "manager_fixture.h"

using namespace loginlogic;

namespace {

class ManagerAccessorsThreadsTest : public manager_testing::ManagerFixture {};

// Every field that a reader checks carries the same generation number.
LoginManagerInfo Generation(int n) {
  LoginManagerInfo info;
  const std::string tag = "gen-" + std::to_string(n);
  info.authInfo.localIp = tag;
  info.authInfo.corpId = tag;
  info.authInfo.caPath = "/ca/" + tag;
  info.authInfo.reservedText1 = tag;
  info.proxyInfo.m_strProxyServer = tag;
  info.proxyInfo.m_iProxyPort = n + 1;
  info.loginIntent = (n % 2) == 0;
  return info;
}

TEST_F(ManagerAccessorsThreadsTest, ReadersOnOtherThreadsSeeWholeRecordsWhileTheWorkerReplacesThem) {
  LoginManager& mgr = manager();
  mgr.setLoginManagerInfo(Generation(0));
  constexpr int kGenerations = 300;
  std::atomic<bool> writing{true};
  std::atomic<int> torn{0};

  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (writing.load()) {
        const LoginManagerInfo copy = mgr.getLoginManagerInfo();
        const std::string& tag = copy.authInfo.localIp;
        if (copy.authInfo.corpId != tag || copy.authInfo.reservedText1 != tag ||
            copy.proxyInfo.m_strProxyServer != tag || copy.authInfo.caPath != "/ca/" + tag) {
          ++torn;
        }
        // The single-value accessors that other threads call.
        (void)mgr.getLocalIp();
        (void)mgr.getProxyInfo();
        (void)mgr.getIsConfigProxy();
        (void)mgr.getLoginIntent();
        (void)mgr.getOriginServerInfo();
        LoginManagerCertInfo cert;
        mgr.getCertInfo(cert);
      }
    });
  }
  // The host's thread writes single fields in between.
  std::thread host([&] {
    for (int i = 0; writing.load(); ++i) {
      mgr.setIsJoinConfByLink(i % 2);
    }
  });

  for (int n = 1; n <= kGenerations; ++n) {
    MsgMainThreadMgr::getInst()->PushAsyncCmd([&mgr, n] { mgr.setLoginManagerInfo(Generation(n)); });
  }
  // Waits until every replacement before it has run.
  EXPECT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
  writing = false;
  for (auto& reader : readers) {
    reader.join();
  }
  host.join();

  EXPECT_EQ(0, torn.load());
  EXPECT_EQ("gen-" + std::to_string(kGenerations), mgr.getLocalIp());
}

}  // namespace

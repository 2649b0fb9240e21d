// The dial test across threads: answers checked and read on the network tools'
// thread while the host's thread starts new runs that replace the node list.
// Runs whose serial numbers agree in the low 16 bits are not told apart, so a
// late answer's index is checked against the newer, shorter list: the check and
// the read of the node must be one hold of the mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "loginlogic_callbacks.h"
#include "loginlogic_net_dial_test.h"
#include "loginlogic_pairing_records.h"
#include "manager_fixture.h"
#include "qor_commonlib/net_info.h"
#include "qor_nettools/port_detect_testing.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {
namespace {

class CountingNotify : public ILoginNotifyCallback {
 public:
  void OnNetDialTestProgressNotify(uint32_t /*result*/, const NetDialProgressInfoResult& progress) override {
    // Every reported node belongs to the list of the run it names.
    if (progress.index >= progress.total || progress.domain.empty()) {
      bad.fetch_add(1);
    }
    seen.fetch_add(1);
  }
  std::atomic<int> seen{0};
  std::atomic<int> bad{0};
};

std::string config(int nodes) {
  std::string list;
  for (int i = 0; i < nodes; ++i) {
    list += std::string(i == 0 ? "" : ",") + "{\"serviceType\":\"relay\",\"proto\":\"tcp\",\"domain\":\"n" +
            std::to_string(i) + ".example\",\"uri\":\"\",\"port\":80}";
  }
  return "{\"netDetectNodes\":[" + list + "]}";
}

class DialTestThreadsTest : public manager_testing::ManagerFixture {};

TEST_F(DialTestThreadsTest, RunsReplaceTheNodesWhileAnswersAreRead) {
  qor_nettools_testing::ResetPortDetect();
  commonlib_testing::SetLocalGatewayAddress(std::string());
  commonlib_testing::SetProxyDomain(std::string());
  CountingNotify notify;
  manager().getCallbackManager().setLoginNotifyCallback(&notify);
  for (int round = 0; round < 40; ++round) {
    ASSERT_TRUE(commonutil::CommonUtilPrivateManager::addConfigInfo("vekJsonCfgKey", config(round % 2 == 0 ? 6 : 1)));
    // 0x10001 and 1 share their low 16 bits.
    LoginNetDialTest::getInst()->NetDialTest(round % 2 == 0 ? 1u : 0x10001u);
  }
  ASSERT_TRUE(qor_nettools_testing::WaitPortDetectIdle());
  manager().getCallbackManager().setLoginNotifyCallback(nullptr);
  EXPECT_GT(notify.seen.load(), 0);
  EXPECT_EQ(0, notify.bad.load());
  qor_nettools_testing::ResetPortDetect();
  commonlib_testing::ResetNetInfo();
}

}  // namespace
}  // namespace loginlogic

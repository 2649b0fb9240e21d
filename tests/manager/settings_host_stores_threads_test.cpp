// The host's setters store into the login record on the host's thread while
// the main worker propagates copies of that record: every store is kept, and
// the two threads never touch the record unguarded.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"

namespace loginlogic {
namespace {

class HostStoresThreadsTest : public manager_testing::ManagerFixture {};

TEST_F(HostStoresThreadsTest, TheLastStoreOfEachFieldOutlivesConcurrentRenewals) {
  constexpr int kRounds = 200;
  LoginManager& manager = LoginManager::getInst();
  for (int i = 0; i < kRounds; ++i) {
    MsgMainThreadMgr::getInst()->PushAsyncCmd([&manager]() { return manager.doReLogin(); });
  }
  std::thread host([] {
    LoginLogic& logic = LoginLogic::getInst();
    for (int i = 0; i < kRounds; ++i) {
      logic.setClientType(i % 2 == 0 ? 1 : 8);
      logic.setCfgClientType("kit-" + std::to_string(i));
      logic.setPublishTimestamp(static_cast<uint64_t>(i));
      logic.SetOriginServerInfo("origin-" + std::to_string(i));
      logic.setIsSupportMultiAppLogin(i % 2 == 0);
      (void)logic.getLoginStateInfo();
    }
  });
  host.join();
  manager_testing::QuiesceModule();
  const LoginManagerInfo record = manager.getLoginManagerInfo();
  EXPECT_EQ(8, record.authInfo.clientType);
  EXPECT_EQ("kit-" + std::to_string(kRounds - 1), record.authInfo.cfgClientType);
  EXPECT_EQ(static_cast<uint64_t>(kRounds - 1), record.authInfo.publishTimestamp);
  EXPECT_EQ("origin-" + std::to_string(kRounds - 1), record.authInfo.reservedText1);
  EXPECT_FALSE(record.isSupportMultiAppLogin);
}

}  // namespace
}  // namespace loginlogic

// The domain strategy reported from the host's thread and from the main worker
// at once: the remembered mode is updated under one lock (ThreadSanitizer
// watches), every report reaches the host, and a change is recorded once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host_journal.h"
#include "loginlogic.h"
#include "loginlogic_kro_result.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_track/testing.h"

namespace loginlogic {
namespace {

class ConfigApplyStrategyThreadsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    manager().getCallbackManager().setLoginNotifyCallback(&notify_);
  }
  void TearDown() override {
    manager().getCallbackManager().setLoginNotifyCallback(nullptr);
    ManagerFixture::TearDown();
  }
  static std::size_t strategyEvents() {
    std::size_t count = 0;
    for (const auto& call : qor_track::testing::CallsOf("Track_AddUserTrack")) {
      count += call.args["eventName"].asString() == "ut_event_sdk_server_domain_strategy_change" ? 1 : 0;
    }
    return count;
  }

  manager_testing::HostJournal journal_;
  manager_testing::RecordingNotify notify_{journal_};
};

TEST_F(ConfigApplyStrategyThreadsTest, HostAndWorkerReportsNeverRace) {
  constexpr int kRounds = 200;
  std::thread host([] {
    for (int i = 0; i < kRounds; ++i) {
      LoginLogic::getInst().SetServerDomainStrategyMode(i % 2);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    MsgMainThreadMgr::getInst()->PushAsyncCmd([i] {
      ServerDomainStrategyInfo strategy(i % 2 == 0 ? "cn" : "com");
      LoginManager::getInst().onServerDomainNameStrategyChange(strategy);
    });
  }
  host.join();
  manager_testing::QuiesceModule();

  EXPECT_EQ(static_cast<std::size_t>(2 * kRounds), journal_.entries().size());
  const std::size_t events = strategyEvents();
  EXPECT_GE(events, 1u);
  EXPECT_LE(events, static_cast<std::size_t>(2 * kRounds));
  // The remembered mode is whole: a new mode is one event, its repeat none.
  LoginLogic::getInst().SetServerDomainStrategyMode(5);
  LoginLogic::getInst().SetServerDomainStrategyMode(5);
  EXPECT_EQ(events + 1, strategyEvents());
}

}  // namespace
}  // namespace loginlogic

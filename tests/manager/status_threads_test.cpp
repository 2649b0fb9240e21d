// Snapshots are built on the main worker while the host reads the last one on
// its own thread: every read is one whole snapshot.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"

namespace {

using namespace loginlogic;

TEST(StatusThreads, HostReadsWholeSnapshotsWhileTheWorkerBuildsThem) {
  LoginResultInfo result;
  result.uuid = "threads-user";
  result.kroToken = "threads-token";
  LoginKRO::getInst().setLoginResultInfo(&result);

  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread host([&] {
    while (!done.load()) {
      const LoginStatusInfo status = LoginLogic::getInst().getLoginStateInfo();
      // The gateway flag and the access status come from one gateway state.
      EXPECT_EQ(status.accessStatus == 2 ? 1 : 0, status.isKroEnable);
      EXPECT_TRUE(status.uuid.empty() || status.uuid == "threads-user");
      LoginManager::getInst().getAccessStatus();
      reads.fetch_add(1);
    }
  });

  for (int round = 0; round < 200; ++round) {
    const int state = round % 4;
    MsgMainThreadMgr::getInst()->PushAsyncCmd(std::function<int()>([state] {
      LoginKRO::getInst().setKroState(state);
      LoginManagerInfo record;
      record.loginIntent = state != 0;
      LoginManager::getInst().setLoginManagerInfo(record);
      return LoginManager::getInst().notifyUIInfoChange();
    }));
  }
  EXPECT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return LoginManager::getInst().notifyUIInfoChange(); }));
  while (reads.load() == 0) {
    std::this_thread::yield();
  }
  done.store(true);
  host.join();
  EXPECT_EQ(3, LoginLogic::getInst().getLoginStateInfo().accessStatus);
}

}  // namespace

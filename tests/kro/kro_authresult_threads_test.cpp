// Results and retries on the threads they really run on: results posted to the
// main worker as the event router does, the retry timer firing on the timer
// thread and posting the next attempt, and readers on the test thread going
// through the locked store.
#include <gtest/gtest.h>

#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_types.h"
#include "manager_fixture.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;

constexpr int kRetryableCode = 412100001;

class KroResultThreadsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(1000000);
    mirt_testing::SetRandomSequence({0});
    qor_login_testing::ForceResult("qor_login_authorize_and_get_userdata", 412100001);
  }
  void TearDown() override {
    onWorker([] { MIRT_StopRelTimer_Safe(LoginKRO::getInst().getRetryTimer()); });
    mirt_testing::SetRandomSequence({});
    mirt_testing::UseRealClock();
    ManagerFixture::TearDown();
  }
  template <class F>
  static void onWorker(F&& work) {
    MsgMainThreadMgr::getInst()->PushSyncCmd([&work] {
      work();
      return 0;
    });
  }
};

TEST_F(KroResultThreadsTest, PostedFailuresRetryThroughTheTimerThreadAndTheWorker) {
  onWorker([] {
    LoginKRO& kro = LoginKRO::getInst();
    LoginKroInfo info;
    info.loginFlag = 1;
    info.autoReTryWhenLoginTimeout = 1;
    kro.setLoginKroInfo(info);
    kro.setRetryIndex(0);
    kro.setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
  });
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    LoginResultInfo failed;
    failed.result = kRetryableCode;
    failed.sno = LoginKRO::getInst().getLoginSno();
    MsgMainThreadMgr::getInst()->PushAsyncCmd([failed] { LoginKRO::getInst().loginResultProc(failed); });
    onWorker([] {});
    const int loginSno = LoginKRO::getInst().getLoginSno();
    // 10 s, then 10 s, then 20 s with the lowest spread.
    mirt_testing::AdvanceClock(round < 2 ? 10000 : 20000);
    onWorker([] {});
    EXPECT_EQ(loginSno + 1, LoginKRO::getInst().getLoginSno());
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGINING, LoginKRO::getInst().getKroState());
  }
}

}  // namespace

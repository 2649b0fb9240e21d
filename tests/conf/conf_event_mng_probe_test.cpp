// The management probe's road through the conference module: a login attempt
// that failed with a global fault asks for the probe with its number, the
// conference module answers with event 39, and the bridge continues that
// attempt; a probe whose answer never comes leaves the attempt waiting until
// the logout ends it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "conf_events_fixture.h"
#include "host_journal.h"
#include "loginlogic_callbacks.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_result.h"
#include "loginlogic_types.h"
#include "qor_os_adapter/testing.h"
#include "zel_conf/testing.h"

namespace {

using namespace loginlogic;
using zel_conf_testing::MngDetectAnswer;

constexpr int32_t kGlobalFault = 412100026;
constexpr int32_t kProbeFailed = 412100044;

class ConfEventMngProbeTest : public conf_events_testing::ConfEventsFixture {
 protected:
  void SetUp() override {
    ConfEventsFixture::SetUp();
    mirt_testing::UseManualClock(1000000);
  }
  void TearDown() override {
    zel_conf_testing::JoinInjectors();
    manager_testing::QuiesceModule();
    manager_testing::RunOnMainWorker([] {
      LoginKRO& kro = LoginKRO::getInst();
      if (kro.getKroState() == LOGINLOGIC_E_KRO_STATUS_LOGINING) {
        int32_t logoutSn = 0;
        kro.runStateMachine(KRO_EVENT_START_LOGOUT, &logoutSn);
      }
      LoginManager::getInst().getCallbackManager().setLoginCallback(nullptr);
      manager_testing::StopGatewayTimers();
    });
    mirt_testing::UseRealClock();
    ConfEventsFixture::TearDown();
  }

  // A login attempt that failed with a global fault the engine does not check
  // itself: it waits for the conference module's probe. Its number.
  int failWithGlobalFault() {
    int sno = 0;
    manager_testing::RunOnMainWorker([this, &sno] {
      LoginKRO& kro = LoginKRO::getInst();
      LoginManager::getInst().getCallbackManager().setLoginCallback(
          new manager_testing::JournalCallback(outcomes_, "login"));
      LoginKroInfo info;
      info.loginFlag = 1;
      info.loginKroAuthType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
      info.username = "alice";
      info.password = SecureString("protected");
      info.loginAddress = "gateway.example";
      info.loginPort = 443;
      info.autoReTryWhenLoginTimeout = 0;
      kro.setLoginKroInfo(info);
      kro.setKroState(LOGINLOGIC_E_KRO_STATUS_UNLOGIN);
      LoginKroInfo copy(info);
      ASSERT_EQ(0, kro.runStateMachine(KRO_EVENT_START_LOGIN, &copy));
      sno = kro.getLoginSno();
      LoginResultInfo failure;
      failure.result = kGlobalFault;
      failure.sno = sno;
      failure.checkingGlobalFault = false;
      kro.loginResultProc(failure);
    });
    return sno;
  }

  // The stand-in answers from a thread of its own; the answer's handler runs
  // on the main worker.
  static void settle() {
    zel_conf_testing::JoinInjectors();
    manager_testing::QuiesceModule();
  }

  // What the pending login callback was told.
  manager_testing::HostJournal outcomes_;
};

TEST_F(ConfEventMngProbeTest, TheAnswerContinuesTheAttemptItWasAskedFor) {
  struct Case {
    const char* name;
    MngDetectAnswer answer;
    const char* loginResult;  // what the conference module is told
    int32_t failure;          // what the host is told
  };
  for (const Case& probeCase : {Case{"unreachable", MngDetectAnswer::Unreachable, "412100044", kProbeFailed},
                                Case{"reachable", MngDetectAnswer::Reachable, "412100026", kGlobalFault}}) {
    SCOPED_TRACE(probeCase.name);
    zel_conf_testing::ClearJournal();
    outcomes_.clear();
    zel_conf_testing::SetMngDetectAnswer(probeCase.answer);
    const int sno = failWithGlobalFault();
    settle();

    EXPECT_EQ(std::vector<std::string>{std::to_string(sno)}, zel_conf_testing::FieldValues("ConfMngDetect", "sno"));
    EXPECT_TRUE(logsInOrder({"[callconf] msgID = 39", "sno : " + std::to_string(sno)}));
    EXPECT_EQ(std::vector<std::string>{probeCase.loginResult}, zel_conf_testing::FieldValues("SetLoginResult", "code"));
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, LoginKRO::getInst().getKroState());
    EXPECT_EQ(std::vector<std::string>{"login onFailure " + std::to_string(probeCase.failure)}, outcomes_.entries());
  }
}

TEST_F(ConfEventMngProbeTest, AProbeNeverAnsweredWaitsUntilTheLogout) {
  zel_conf_testing::SetMngDetectAnswer(MngDetectAnswer::Never);
  const int sno = failWithGlobalFault();
  settle();
  EXPECT_EQ(std::vector<std::string>{std::to_string(sno)}, zel_conf_testing::FieldValues("ConfMngDetect", "sno"));
  EXPECT_FALSE(log_.contains("[callconf] msgID = 39"));
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGINING, LoginKRO::getInst().getKroState());
  EXPECT_TRUE(outcomes_.entries().empty());
  EXPECT_TRUE(zel_conf_testing::Calls("SetLoginResult").empty());

  // However long it waits: no timer ends it.
  mirt_testing::AdvanceClock(600000);
  manager_testing::QuiesceModule();
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGINING, LoginKRO::getInst().getKroState());

  manager_testing::RunOnMainWorker([] {
    int32_t logoutSn = 0;
    LoginKRO::getInst().runStateMachine(KRO_EVENT_START_LOGOUT, &logoutSn);
  });
  manager_testing::QuiesceModule();
  EXPECT_NE(LOGINLOGIC_E_KRO_STATUS_LOGINING, LoginKRO::getInst().getKroState());

  // A late answer for the ended attempt changes nothing.
  zel_conf_testing::InjectedEvent late;
  late.id = 39;
  late.p1 = 1;
  late.p2 = sno;
  const int stateBefore = LoginKRO::getInst().getKroState();
  ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(late));
  manager_testing::QuiesceModule();
  EXPECT_EQ(stateBefore, LoginKRO::getInst().getKroState());
  EXPECT_TRUE(outcomes_.entries().empty());
}

}  // namespace

// The conference IM client's start and stop, its log parameters, and the
// manager's calls into it. Init works once per process: its cases run in a
// fresh one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "confim_fixture.h"
#include "qor_cfg/qor_cfg.h"

using namespace loginlogic;
using namespace confim_testing;

namespace {

using ConfImLifecycleTest = manager_testing::ManagerFixture;

// Tests compare the whole list, so an added, missing or reordered library call fails them.
std::vector<std::string> LibraryCallNames() {
  std::vector<std::string> names;
  for (const auto& call : qor_conf_im_testing::Calls()) {
    names.push_back(call.function);
  }
  return names;
}

// Makes both timers fail at creation and checks that the start still runs to its end, that the
// event thread works without them, and that a second Init does nothing.
TEST_F(ConfImLifecycleTest, InitStartsInOrderOnceAndGoesOnPastEveryFailure) {
  runInFreshProcess([&] {
    commonlib_testing::ScopedLogLevel level(LOG_LEVEL_INFO);
    commonlib_testing::LogCapture log;
    mirt_testing::UseManualClock(1700000000000ull);
    // Both timers are created under this one name, so a single entry makes the heartbeat timer and
    // the retry timer fail.
    mirt_testing::FailTimerCreate(kTimerName);
    LoginConfIm* client = LoginConfIm::GetInstance();
    client->Init();
    // From here on a timer could be created again. That none is active at the end shows that the
    // client does not make up for the failed ones.
    mirt_testing::ClearTimerFailures();

    EXPECT_TRUE(log.contains("init confIm module"));
    EXPECT_TRUE(log.contains("create heartbeat timer error"));
    EXPECT_TRUE(log.contains("create delay login timer error"));
    // The three callbacks are registered before ConfImInit, so the library has them from the
    // moment it starts.
    EXPECT_EQ((std::vector<std::string>{"ConfImRegisterHeartBeatCallback", "ConfImRegisterTlsErrorCallback",
                                        "ConfImRegisterStopHeartBeatCallBack", "ConfImInit"}),
              LibraryCallNames());
    EXPECT_EQ(&LoginConfIm::OnHeartBeatCallback, qor_conf_im_testing::RegisteredHeartBeat());
    EXPECT_EQ(&LoginConfIm::OnTlsErrorCallback, qor_conf_im_testing::RegisteredTlsError());
    EXPECT_EQ(&LoginConfIm::OnStopHeartBeatCallback, qor_conf_im_testing::RegisteredStopHeartBeat());

    // The thread runs events all the same; without timers nothing is supervised or retried.
    rs_testing::SetResolvedAddresses(kImHost, "10.60.0.1", "");
    manager_testing::RunOnMainWorker([] { LoginConfIm::GetInstance()->OnLoginInfoChanged(UsableInfo()); });
    // The one resolved address and then the host name are tried. Neither is scripted to accept, so
    // the pass ends after two connects.
    EXPECT_TRUE(qor_conf_im_testing::WaitForCallCount("ConfImConnectToServer", 2));
    EXPECT_TRUE(ConfImTestAccess::waitIdle());
    // The failed pass still announces its plan, but the line about the relogin delay is missing
    // because there is no timer to arm.
    EXPECT_TRUE(log.contains("login to confIm failed, plan to login 20 seconds later."));
    EXPECT_FALSE(log.contains("plan to relogin after "));
    EXPECT_TRUE(mirt_testing::ActiveTimers(kTimerName).empty());

    log.clear();
    qor_conf_im_testing::ClearJournal();
    // The second call must neither register the callbacks again nor start the library again, so
    // the journal stays empty.
    client->Init();
    EXPECT_TRUE(log.contains("confIm init already"));
    EXPECT_FALSE(log.contains("init confIm module"));
    EXPECT_TRUE(LibraryCallNames().empty());
  });
}

// Switched off in the configuration, the client is never started: record
// changes and the library's callbacks queue nothing that no thread would take.
TEST_F(ConfImLifecycleTest, ANeverStartedClientQueuesNothing) {
  // Needs a process in which nobody has called Init yet, because the client is one shared instance
  // and stays started.
  runInFreshProcess([&] {
    LoginConfIm* client = LoginConfIm::GetInstance();
    ASSERT_FALSE(client->isInitialised());
    manager_testing::RunOnMainWorker([] { LoginConfIm::GetInstance()->OnLoginInfoChanged(UsableInfo()); });
    // Goes past the check for new records straight to the queue, so the queue itself has to refuse
    // the event.
    ConfImTestAccess::queueLogin(UsableInfo());
    qor_conf_im_testing::FireHeartBeat();
    qor_conf_im_testing::FireStopHeartBeat();
    // With no thread taking events out, anything accepted would still be here; zero therefore
    // means refused, not already handled.
    EXPECT_EQ(0u, ConfImTestAccess::pendingEvents());
    EXPECT_TRUE(qor_conf_im_testing::Calls().empty());
  });
}

// Holds the event thread inside a connect, queues two events behind it and then shuts down. The
// quit has to overtake both, while the login already running is allowed to finish.
TEST_F(ConfImLifecycleTest, UnInitQuitsBeforeEverythingQueuedAndPassesTheLibrarysResult) {
  runInFreshProcess([&] {
    commonlib_testing::ScopedLogLevel level(LOG_LEVEL_INFO);
    commonlib_testing::LogCapture log;
    mirt_testing::UseManualClock(1700000000000ull);
    LoginConfIm* client = LoginConfIm::GetInstance();
    client->Init();
    rs_testing::SetResolvedAddresses(kImHost, "10.61.0.1", "");
    qor_conf_im_testing::ScriptAddress("10.61.0.1", 0);
    // Without the hold the thread would work through the events at once and there would be no
    // queue to look at.
    qor_conf_im_testing::HoldConnects();
    manager_testing::RunOnMainWorker([] { LoginConfIm::GetInstance()->OnLoginInfoChanged(UsableInfo()); });
    ASSERT_TRUE(qor_conf_im_testing::WaitForHeldConnect());

    // Queued behind the running login: a heartbeat and a stop of the heartbeat.
    qor_conf_im_testing::FireHeartBeat();
    qor_conf_im_testing::FireStopHeartBeat();
    // The callbacks come from the library's thread, so their events are counted only after it is
    // idle.
    ASSERT_TRUE(qor_conf_im_testing::WaitIdle());
    ASSERT_EQ(2u, ConfImTestAccess::pendingEvents());

    qor_conf_im_testing::ForceResult("ConfImUnInit", 42);
    // Returns while the connect is still held, so UnInit does not wait for the event thread to
    // end. The 42 is the library's own result.
    EXPECT_EQ(42, client->UnInit());
    const std::vector<ConfImEventType> kinds = ConfImTestAccess::pendingKinds();
    // The two waiting events plus the quit, which is put in front of them and not at the end.
    ASSERT_EQ(3u, kinds.size());
    EXPECT_EQ(CONFIM_EVT_QUIT, kinds.front());

    qor_conf_im_testing::ReleaseConnects();
    ASSERT_TRUE(platform_common::WaitUntil([&] { return log.contains("confIm process thread quit"); }));
    // Three events less the quit that was taken out leaves the heartbeat and the stop, both
    // untouched.
    EXPECT_EQ(2u, ConfImTestAccess::pendingEvents()) << "the events behind the quit never run";
    EXPECT_EQ(0u, qor_conf_im_testing::CallCount("ConfImStopHeartBeat"));
    EXPECT_EQ(LOGIN_CONFIM_STATUS_LOGINED, client->GetLoginStatus()) << "the running login finished";

    // The library and the heartbeat timer the login armed go on calling back:
    // with no thread to run them, their events are not kept.
    qor_conf_im_testing::FireHeartBeat();
    ASSERT_TRUE(qor_conf_im_testing::WaitIdle());
    mirt_testing::AdvanceClock(kHeartbeatMs);
    // Both the library's heartbeat and the expired timer would each add an event; the count
    // staying at 2 shows that both were dropped.
    EXPECT_EQ(2u, ConfImTestAccess::pendingEvents());
  });
}

// Levels 0 to 3 pass unchanged and everything outside becomes 2, for example 4, 7 and -1.
TEST_F(ConfImLifecycleTest, LogParamsReachTheLibraryWithTheLevelItKnows) {
  struct Case {
    int32_t level;
    int32_t passed;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 2}, {-1, 2}, {4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    qor_conf_im_testing::ClearJournal();
    // The forced result differs for each case, for example 37 for level 7 and 29 for -1, so a
    // returned value can only belong to this call.
    qor_conf_im_testing::ForceResult("ConfImSetLogParams", 30 + c.level, 1);
    EXPECT_EQ(30 + c.level, LoginConfIm::GetInstance()->SetLogParams("/var/log/zel", c.level, 5120, 7));
    const auto call = qor_conf_im_testing::LastCall("ConfImSetLogParams");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ("/var/log/zel", call->Field("path"));
    EXPECT_EQ(std::to_string(c.passed), call->Field("level"));
    EXPECT_EQ("5120", call->Field("fileSizeKb"));
    EXPECT_EQ("7", call->Field("fileCount"));
  }
}

TEST_F(ConfImLifecycleTest, ManagerStartsTheClientAndGivesItsLogUnlessItemDisablesIt) {
  struct Case {
    int32_t disabled;
    bool started;
  };
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.disabled);
    // Each case gets its own process, because a client started in the first would still count as
    // started in the second.
    runInFreshProcess([&] {
      // Has to be set before initNativeSDK, which decides whether to start the client.
      QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONF_IM_DISABLED, c.disabled);
      LoginLogic& facade = LoginLogic::getInst();
      // The path and level 1 given here reach the client's library, but the size 100 and the count
      // 3 do not: it gets 5120 and 7 whatever the host chose.
      facade.setLogPath(tempDir(), 1, 100, 3);
      EXPECT_EQ(0, facade.initNativeSDK("engine"));
      EXPECT_EQ(c.started, LoginConfIm::GetInstance()->isInitialised());
      EXPECT_EQ(c.started ? 1u : 0u, qor_conf_im_testing::CallCount("ConfImInit"));
      const auto logCall = qor_conf_im_testing::LastCall("ConfImSetLogParams");
      // A disabled client gets no log parameters either, so no call may be recorded.
      ASSERT_EQ(c.started, logCall.has_value());
      if (logCall) {
        EXPECT_EQ(tempDir(), logCall->Field("path"));
        EXPECT_EQ("1", logCall->Field("level"));
        EXPECT_EQ("5120", logCall->Field("fileSizeKb"));
        EXPECT_EQ("7", logCall->Field("fileCount"));
      }
    });
  }
}

}  // namespace

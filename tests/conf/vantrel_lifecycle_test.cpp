// Starting and stopping the presence client: loading the IM library by name,
// the start-up order, once per process and from two threads, the client that
// stays inactive, and the stop that releases the library only after its thread.
//
// A start succeeds once per process: every case that starts the client runs
// in a fresh process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "loginlogic_vantrel.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_im_json/testing.h"
#include "qor_os_adapter/testing.h"
#include "rs_test_support.h"
#include "vantrel_fixture.h"
#include "vantrel_test_door.h"
#include "win32compat/testing.h"

using namespace loginlogic;

namespace {

namespace fs = std::filesystem;

class VantrelLifecycleTest : public manager_testing::ManagerFixture {
 protected:
  // The folder override is process-wide state, so it is withdrawn here before the base class tears
  // down; otherwise the next case would look for the library in this one's folder.
  void TearDown() override {
    win32compat_testing::SetModuleFolder(std::nullopt);
    ManagerFixture::TearDown();
  }
  static void drainMainWorker() { MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }); }
  // Started on the manual clock, with a login held in its connect to `address`
  // and a kick-out queued behind it; `openHandles` the loader's count meanwhile.
  static void startWithALoginHeldInItsConnect(const std::string& address, int& openHandles) {
    // The order matters. The manual clock comes before init creates the timers, the library is
    // installed before init loads it, and the address and the hold are in place before the login
    // is handed over. The asserts only leave this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE and why the count comes back through a reference.
    mirt_testing::UseManualClock(1700000000000ull);
    LoginVantrel& client = LoginVantrel::getInst();
    qor_im_json_testing::Install();
    ASSERT_EQ(0, client.init());
    // Taken after init, so the count includes the client's own handle. A full release later shows
    // as one less.
    openHandles = win32compat_testing::OpenLibraryHandles();
    rs_testing::SetResolvedAddresses(vantrel_testing::kHost, address, "");
    qor_im_json_testing::ScriptAddress(address, 0);
    qor_im_json_testing::HoldConnects(true);
    ASSERT_EQ(0, client.doLoginVantrelInfoChange(vantrel_testing::UsableInfo()));
    // The thread must be inside the connect before the kick-out is queued. Only then is the
    // kick-out sure to stay in the queue until the connect is released.
    ASSERT_TRUE(qor_im_json_testing::WaitForHeldConnect());
    client.kickout();
  }

  commonlib_testing::ScopedLogLevel level_{LOG_LEVEL_INFO};
  commonlib_testing::LogCapture log_;
};

// The folder is empty and no library is installed in the process, so init returns 1. The loop runs
// it twice to show that a failure is not remembered: the second attempt loads again and does not
// report an earlier start.
TEST_F(VantrelLifecycleTest, WithoutTheLibraryTheClientStaysInactiveAndMayStartLater) {
  win32compat_testing::SetModuleFolder(tempDir());
  LoginVantrel& client = LoginVantrel::getInst();
  for (int attempt = 0; attempt < 2; ++attempt) {
    log_.clear();
    EXPECT_EQ(1, client.init());
    EXPECT_FALSE(client.hasImLib());
    EXPECT_TRUE(log_.contains("begin load IM lib")) << "tried again";
    EXPECT_TRUE(log_.contains("LoadLibrary im failed, ***/libqor_im_json.so"));
    EXPECT_TRUE(log_.contains("load IM library failed, no need start IM"));
    EXPECT_FALSE(log_.contains(tempDir())) << "the folder names the user's machine";
    EXPECT_FALSE(log_.contains("vantrel init already"));
  }
  runInFreshProcess([&] {
    EXPECT_EQ(1, LoginVantrel::getInst().init());
    // Installing the library between the two calls is the only change, so the second init succeeds
    // because it really looks again.
    qor_im_json_testing::Install();
    EXPECT_EQ(0, LoginVantrel::getInst().init()) << "a failed start may be retried";
    EXPECT_TRUE(LoginVantrel::getInst().hasImLib());
  });
}

// All entry points must be found before any is called. Leaving out one name at a time, even the
// one for the last callback registered, has to fail the whole load. The failing starts can share
// this process because none of them counts as the start.
TEST_F(VantrelLifecycleTest, OneMissingEntryPointFailsTheLoadAndReleasesTheLibrary) {
  const int openBefore = win32compat_testing::OpenLibraryHandles();
  for (const char* missing : {"ImInit", "ImUnInit", "ImFreeAck", "RegisterGeneralNotifyCallback"}) {
    SCOPED_TRACE(missing);
    log_.clear();
    qor_im_json_testing::InstallWithout(missing);
    EXPECT_EQ(1, LoginVantrel::getInst().init());
    EXPECT_TRUE(log_.contains("Load Im library failed"));
    EXPECT_TRUE(log_.contains("load IM library failed, no need start IM"));
    EXPECT_FALSE(LoginVantrel::getInst().hasImLib());
    // Compared with the count from before the loop, so a handle left open by any round would show
    // in that round and in the ones after it.
    EXPECT_EQ(openBefore, win32compat_testing::OpenLibraryHandles()) << "released";
  }
  EXPECT_EQ(0u, qor_im_json_testing::Calls().size()) << "nothing of an incomplete library is called";
}

// The copied file is a valid shared library, so opening it works and only the lookup of the entry
// points fails. The two failures have different log lines: the one for opening must be absent, the
// one for an incomplete library present.
TEST_F(VantrelLifecycleTest, AFileBesideTheBinaryWithoutTheEntryPointsIsReleased) {
  const fs::path someLibrary = "/usr/lib/x86_64-linux-gnu/libz.so.1";
  if (!fs::exists(someLibrary)) {
    GTEST_SKIP() << "no shared library at hand to copy";
  }
  // The copy gets the name the loader looks for beside the binary; under its own name it would not
  // be found.
  fs::copy_file(someLibrary, fs::path(tempDir()) / "libqor_im_json.so");
  win32compat_testing::SetModuleFolder(tempDir());
  const int openBefore = win32compat_testing::OpenLibraryHandles();
  EXPECT_EQ(1, LoginVantrel::getInst().init());
  EXPECT_FALSE(log_.contains("LoadLibrary im failed")) << "the file was opened";
  EXPECT_TRUE(log_.contains("Load Im library failed"));
  EXPECT_EQ(openBefore, win32compat_testing::OpenLibraryHandles());
}

TEST_F(VantrelLifecycleTest, AStartHandsOverTheLogRegistersInOrderAndStartsThreadAndTimers) {
  runInFreshProcess([&] {
    LoginVantrel& client = LoginVantrel::getInst();
    // Set before a library is loaded, so the client has to keep the values and hand them over
    // during init.
    client.setLogParams("/var/log/zel", 0, 5120, 7);
    qor_im_json_testing::Install();
    log_.clear();
    EXPECT_EQ(0, client.init());
    EXPECT_TRUE(log_.contains("init vantrel module"));
    std::vector<std::string> order;
    for (const auto& call : qor_im_json_testing::Calls()) {
      order.push_back(call.function);
      // Searching backwards from position 0 can match only at the start, so this tests for the
      // prefix.
      if (call.function.rfind("Register", 0) == 0) {
        EXPECT_EQ("set", call.Field("callback")) << call.function;
      }
    }
    // The log parameters go first so that they are in force when ImInit runs, and the callbacks
    // are registered only after ImInit.
    EXPECT_EQ((std::vector<std::string>{"ImSetLogParams", "ImInit", "RegisterHeartBeatCallback",
                                        "RegisterKickOutCallback", "RegisterLogoutCallback",
                                        "RegisterTlsConnectCallback", "RegisterMulitDeviceOptCallback",
                                        "RegisterGeneralNotifyCallback"}),
              order);
    const auto logParams = qor_im_json_testing::LastCall("ImSetLogParams");
    ASSERT_TRUE(logParams.has_value());
    EXPECT_EQ("/var/log/zel", logParams->Field("path"));
    // The level is turned round on its way to the library: 0 arrives as 3 here, and the 2 set
    // further down arrives as 1.
    EXPECT_EQ("3", logParams->Field("level"));
    EXPECT_EQ("5120", logParams->Field("value1"));
    EXPECT_EQ("7", logParams->Field("value2"));
    EXPECT_TRUE(client.hasImLib());
    EXPECT_NE(0u, VantrelTestDoor::heartBeatTimer());
    EXPECT_NE(0u, VantrelTestDoor::delayReloginTimer());
    // The supervision and the delayed relogin need separate timers, because starting one must not
    // replace the period of the other.
    EXPECT_NE(VantrelTestDoor::heartBeatTimer(), VantrelTestDoor::delayReloginTimer());

    // Both records are emptied so that the checks below see only the second init, which returns 0
    // without a single call into the library.
    qor_im_json_testing::ClearJournal();
    log_.clear();
    EXPECT_EQ(0, client.init());
    EXPECT_TRUE(log_.contains("vantrel init already"));
    EXPECT_TRUE(qor_im_json_testing::Calls().empty());

    // Later log parameters reach the loaded library at once.
    client.setLogParams("/var/log/other", 2, 1024, 3);
    const auto later = qor_im_json_testing::LastCall("ImSetLogParams");
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ("1", later->Field("level"));
    EXPECT_EQ("/var/log/other", later->Field("path"));

    // The message thread runs what is queued.
    client.kickout();
    EXPECT_TRUE(qor_im_json_testing::WaitForCallCount("ImKickOut", 1));
    // The kick-out was requested on this thread but must arrive on another one, which shows that
    // the queue's thread is running.
    EXPECT_NE(std::this_thread::get_id(), qor_im_json_testing::LastCall("ImKickOut")->thread);
  });
}

// Whichever thread comes second must find the start finished: it returns 0 and logs that init was
// done already. So ImInit is called once and that line appears once, whatever the order of the
// threads.
TEST_F(VantrelLifecycleTest, TwoThreadsStartingAtOnceStartTheClientOnce) {
  runInFreshProcess([&] {
    qor_im_json_testing::Install();
    // Both start at -1, a value the checks reject, so a thread that stored nothing could not pass
    // for a success.
    int results[2] = {-1, -1};
    std::thread first([&] { results[0] = LoginVantrel::getInst().init(); });
    std::thread second([&] { results[1] = LoginVantrel::getInst().init(); });
    first.join();
    second.join();
    EXPECT_EQ(0, results[0]);
    EXPECT_EQ(0, results[1]);
    EXPECT_EQ(1u, qor_im_json_testing::CallCount("ImInit"));
    EXPECT_EQ(1u, log_.count("vantrel init already"));
    EXPECT_TRUE(LoginVantrel::getInst().hasImLib());
  });
}

TEST_F(VantrelLifecycleTest, WithoutItsTimersTheStartedClientStaysInactive) {
  runInFreshProcess([&] {
    qor_im_json_testing::Install();
    // Creation fails only for timers of this name. The library is complete here, so the missing
    // timers alone keep the client inactive.
    mirt_testing::FailTimerCreate(vantrel_testing::kTimerName);
    LoginVantrel::getInst().init();
    EXPECT_FALSE(LoginVantrel::getInst().hasImLib()) << "a login would never be retried";
    EXPECT_TRUE(log_.contains("vantrel thread or timers not created, IM stays inactive"));
    mirt_testing::ClearTimerFailures();
  });
}

// The message thread is held in a connect while another thread stops the client. That leaves time
// to check the state in between: the client already counts as inactive and its timers are off, but
// the library is still open. Releasing the connect lets the thread end, and only then does the
// handle go.
TEST_F(VantrelLifecycleTest, StopEndsTheThreadFirstThenReleasesTheLibrary) {
  runInFreshProcess([&] {
    LoginVantrel& client = LoginVantrel::getInst();
    int openWhileStarted = 0;
    ASSERT_NO_FATAL_FAILURE(startWithALoginHeldInItsConnect("10.40.6.1", openWhileStarted));

    // unInit waits for the message thread, which is held until this test releases it. Called on
    // the test's own thread it would stand in the way of that release.
    std::thread stopper([&client] { client.unInit(); });
    // The kick-out was queued earlier, yet the quit must appear at the front. It goes ahead of
    // what is waiting, which is why the kick-out never runs.
    ASSERT_TRUE(platform_common::WaitUntil([] {
      const auto kinds = VantrelTestDoor::queuedKinds();
      return !kinds.empty() && kinds.front() == VANTREL_MSG_QUIT;
    }));
    EXPECT_FALSE(client.hasImLib()) << "cleared at once";
    EXPECT_EQ(openWhileStarted, win32compat_testing::OpenLibraryHandles()) << "kept while the thread is inside it";
    EXPECT_TRUE(mirt_testing::ActiveTimers(vantrel_testing::kTimerName).empty());
    // Released only after the checks on the state in between; from here on the thread may end at
    // any moment.
    qor_im_json_testing::HoldConnects(false);
    stopper.join();

    EXPECT_TRUE(log_.contains("vantrel uninit"));
    EXPECT_EQ(openWhileStarted - 1, win32compat_testing::OpenLibraryHandles()) << "released after the thread ended";
    EXPECT_EQ(0u, qor_im_json_testing::CallCount("ImKickOut")) << "nothing behind the quit runs";
    EXPECT_TRUE(VantrelTestDoor::queuedKinds().empty()) << "what was queued is freed";
    EXPECT_TRUE(mirt_testing::ActiveTimers(vantrel_testing::kTimerName).empty())
        << "the login that ended meanwhile armed no supervision";

    // With no thread to run it, nothing queued after the stop is kept; the
    // start stays done once per process.
    client.kickout();
    EXPECT_TRUE(VantrelTestDoor::queuedKinds().empty());
    log_.clear();
    // A return of 0 does not mean that the client is usable after a stop. The start is still on
    // record, but the library is gone, so hasImLib is what tells.
    EXPECT_EQ(0, client.init());
    EXPECT_TRUE(log_.contains("vantrel init already"));
    EXPECT_FALSE(client.hasImLib());
    drainMainWorker();
    mirt_testing::UseRealClock();
  });
}

// The counterpart of the stop above: the wait runs out while the thread is still held in its
// connect. Unloading the library then would take away the code the thread returns into, so the
// handle stays open for good, even after the thread has ended.
TEST_F(VantrelLifecycleTest, AStopThatOutwaitsItsLimitKeepsTheLibraryTheThreadIsIn) {
  runInFreshProcess([&] {
    LoginVantrel& client = LoginVantrel::getInst();
    int openWhileStarted = 0;
    ASSERT_NO_FATAL_FAILURE(startWithALoginHeldInItsConnect("10.40.7.1", openWhileStarted));

    // The limit is not waited out for real: it is set to nothing.
    VantrelTestDoor::setThreadEndWait(std::chrono::milliseconds(0));
    // With a limit of 0 ms the stop returns although the connect is still held, so it needs no
    // second thread here.
    client.unInit();
    EXPECT_TRUE(log_.contains("vantrel message thread still running, IM library kept"));
    EXPECT_FALSE(client.hasImLib());
    EXPECT_EQ(openWhileStarted, win32compat_testing::OpenLibraryHandles());

    // The thread comes back out of the library into code that is still there.
    qor_im_json_testing::HoldConnects(false);
    // After the release the pass goes on to ImLogin, so the library is still called after unInit
    // has returned.
    EXPECT_TRUE(qor_im_json_testing::WaitForCallCount("ImLogin", 1));
    EXPECT_TRUE(platform_common::WaitUntil([] { return VantrelTestDoor::queuedKinds().empty(); }))
        << "the thread took the quit and freed what was queued behind it";
    EXPECT_EQ(0u, qor_im_json_testing::CallCount("ImKickOut"));
    EXPECT_EQ(openWhileStarted, win32compat_testing::OpenLibraryHandles());

    // The login that ended after the stop armed the supervision: its expiry finds no thread and is not kept.
    mirt_testing::AdvanceClock(vantrel_testing::kHeartbeatMs);
    EXPECT_TRUE(VantrelTestDoor::queuedKinds().empty());
    // The command is pushed and the clock put back only at the end, when the manual clock is no
    // longer needed by the timers.
    drainMainWorker();
    mirt_testing::UseRealClock();
  });
}

}  // namespace

// Start-up of the login manager: the one object behind both facade views, the
// once-only initialisations with their separate flags, the host's general
// callbacks, the logging start, the restored websocket time-out, and the stop.
// Everything that a once-flag guards runs in a fresh process.
#include <gtest/gtest.h>
#include <pthread.h>

#include <climits>
#include <filesystem>
#include <string>

#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "qor_track/testing.h"
#include "zel_utils/common_util_private_manager.h"

using namespace loginlogic;

namespace {

// These codes are written out as numbers rather than taken from the module, so a changed value
// there makes the tests fail instead of following along. The second one answers a repeated init or
// setWinUICallback; a repeated initNativeSDK answers 1 instead.
constexpr int32_t kInvalidParam = 412200002;
constexpr int32_t kAlreadyDone = 412200007;

// Probe for finding out which registered object the callback manager reaches: the tests fire
// onKickout there and read the counter straight afterwards, so they rely on the call being
// delivered before it returns.
class CountingHost : public GlobalCallback {
 public:
  void onKickout() override { ++kickouts; }
  int kickouts = 0;
};

class ManagerInitTest : public manager_testing::ManagerFixture {
 protected:
  // As a fixture member this is in force before SetUp and until the fixture object is destroyed,
  // so the log expectations of each test see the same level.
  commonlib_testing::ScopedLogLevel level_{LOG_LEVEL_INFO};
};

TEST_F(ManagerInitTest, BothFacadeViewsAreTheOneManager) {
  LoginLogic* plain = &LoginLogic::getInst();
  LoginLogic* extended = &LoginLogicPrivate::getInst();
  EXPECT_EQ(plain, extended);
  // The cast brings both sides to the same base type first, so a pointer adjustment made by the
  // upcast cannot pass for a second object.
  EXPECT_EQ(static_cast<LoginLogic*>(&LoginManager::getInst()), plain);
}

TEST_F(ManagerInitTest, InitRefusesANullCallbackThenTakesTheFirstOneOnly) {
  runInFreshProcess([&] {
    commonlib_testing::LogCapture log;
    LoginLogic& facade = LoginLogic::getInst();
    // The refusal has to come before the once-flag is used up: init(&first) below can return 0
    // only if this call left the flag unset.
    EXPECT_EQ(kInvalidParam, facade.init(nullptr));
    EXPECT_TRUE(log.contains("global call back is null"));
    EXPECT_EQ(0, qor_login_testing::InitCount()) << "a refused call initialises nothing";

    CountingHost first;
    CountingHost second;
    EXPECT_EQ(0, facade.init(&first));
    EXPECT_EQ(1, qor_login_testing::InitCount());
    const auto engineInit = qor_login_testing::LastCall("qor_login_init");
    // ASSERT leaves the lambda here when no call was recorded, which keeps the dereference on the
    // next line from touching an empty optional.
    ASSERT_TRUE(engineInit.has_value());
    EXPECT_EQ("", engineInit->RecordText());
    // The engine is given LoginKRO's function and not the host's object; the host is reached
    // through the callback manager.
    EXPECT_EQ(&LoginKRO::qorLoginCallBack, qor_login_testing::RegisteredCallback());
    EXPECT_TRUE(LoginConfIm::GetInstance()->isInitialised());
    EXPECT_TRUE(log.contains("init imnbr. disable imnbr:0"));

    // The code alone would not show which host was kept. The kickout below does: first counts 1
    // and second stays at 0, so the refused call did not replace the registered callback.
    EXPECT_EQ(kAlreadyDone, facade.init(&second));
    EXPECT_EQ(1, qor_login_testing::InitCount());
    LoginManager::getInst().getCallbackManager().onKickout(0);
    EXPECT_EQ(1, first.kickouts);
    EXPECT_EQ(0, second.kickouts);
  });
}

TEST_F(ManagerInitTest, NativeInitRunsOnceWithTheHostsText) {
  runInFreshProcess([&] {
    LoginLogic& facade = LoginLogic::getInst();
    EXPECT_EQ(0, facade.initNativeSDK("engine-init-text"));
    // A repeat is answered with 1 and its text is dropped: the count stays at 1 and the last
    // recorded engine call still carries the first text.
    EXPECT_EQ(1, facade.initNativeSDK("second text"));
    EXPECT_EQ(1, qor_login_testing::InitCount());
    const auto engineInit = qor_login_testing::LastCall("qor_login_init");
    ASSERT_TRUE(engineInit.has_value());
    EXPECT_EQ("engine-init-text", engineInit->RecordText());
    EXPECT_TRUE(LoginConfIm::GetInstance()->isInitialised());
  });
}

TEST_F(ManagerInitTest, InitAndNativeInitKeepTheirOwnOnceFlags) {
  runInFreshProcess([&] {
    LoginLogic& facade = LoginLogic::getInst();
    CountingHost host;
    // The order matters for the check: the native start initialises the engine, and the later init
    // must still return 0 although there is no engine work left. Only then are both repeats
    // refused, each with its own code.
    EXPECT_EQ(0, facade.initNativeSDK("native"));
    EXPECT_EQ(0, facade.init(&host)) << "a native start does not use up init";
    EXPECT_EQ(1, qor_login_testing::InitCount()) << "the engine is initialised by the first front only";
    EXPECT_EQ(kAlreadyDone, facade.init(&host));
    EXPECT_EQ(1, facade.initNativeSDK("native"));
    EXPECT_EQ(1, qor_login_testing::InitCount());
    // Shows that init did its own part even though the engine was already running: the host given
    // to it is registered and receives the kickout.
    LoginManager::getInst().getCallbackManager().onKickout(0);
    EXPECT_EQ(1, host.kickouts);
  });
}

TEST_F(ManagerInitTest, WinUiCallbackIsTakenOnceApartFromInit) {
  runInFreshProcess([&] {
    commonlib_testing::LogCapture log;
    LoginLogic& facade = LoginLogic::getInst();
    CountingHost first;
    CountingHost second;
    // As with init, a null callback is refused without using up the flag, which is why the next
    // call with a real object still returns 0.
    EXPECT_EQ(kInvalidParam, facade.setWinUICallback(nullptr));
    EXPECT_TRUE(log.contains("winui call back is null"));
    EXPECT_EQ(0, facade.setWinUICallback(&first));
    EXPECT_EQ(kAlreadyDone, facade.setWinUICallback(&second));
    EXPECT_EQ(0, qor_login_testing::InitCount()) << "registering a callback initialises nothing";
    // The callback manager delivers to an object registered through setWinUICallback even though
    // init has not been called yet in this process.
    LoginManager::getInst().getCallbackManager().onKickout(0);
    EXPECT_EQ(1, first.kickouts);
    EXPECT_EQ(0, second.kickouts);

    // By now the flag of setWinUICallback is used up, so a shared flag would make this call return
    // the already-done code instead of 0.
    CountingHost ui;
    EXPECT_EQ(0, facade.init(&ui)) << "init keeps its own flag";
  });
}

TEST_F(ManagerInitTest, ConferenceImDisabledIsNeitherStartedNorGivenItsLog) {
  runInFreshProcess([&] {
    // Has to be written before both setLogPath and init. Each of them reaches the conference IM
    // part when it is enabled: setLogPath with the log parameters, init with the start itself.
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONF_IM_DISABLED, 1);
    commonlib_testing::LogCapture log;
    CountingHost host;
    LoginLogic& facade = LoginLogic::getInst();
    facade.setLogPath(tempDir(), 2, 5120, 7);
    EXPECT_EQ(0, facade.init(&host));
    EXPECT_TRUE(log.contains("init imnbr. disable imnbr:1"));
    EXPECT_FALSE(LoginConfIm::GetInstance()->isInitialised());
    EXPECT_EQ(0u, qor_conf_im_testing::CallCount("ConfImSetLogParams"));
    EXPECT_EQ(tempDir(), LoginVantrel::getInst().getLogPath()) << "the presence client still gets its log";
  });
}

// The buffer is zero-filled, so a failing call gives an empty name instead of stray bytes. Linux
// limits a thread name to 16 bytes with its terminator, so 32 leaves room.
std::string CurrentThreadName() {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof(name));
  return name;
}

TEST_F(ManagerInitTest, FirstLogPathStartsTelemetryLaterOnesMoveItAndBothStartTheEngineLog) {
  runInFreshProcess([&] {
    commonlib_testing::LogCapture log;
    LoginManagerInfo record;
    record.authInfo.appIdAuthInfo.m_appId = "app-7";
    // The record must hold the app id before the first setLogPath, because the telemetry start
    // takes it from there: "app-7" comes back below in CheckAppIdAndSetDotData.
    LoginManager::getInst().setLoginManagerInfo(record);
    LoginLogic& facade = LoginLogic::getInst();
    const std::string second = tempDir() + "/second";

    // The host's size and count are not used: 5120 and 7 go everywhere.
    EXPECT_EQ(0, facade.setLogPath(tempDir(), 2, 100, 3));
    // Checked on the thread that made the call, since it is the calling thread that carries this
    // name after setLogPath.
    EXPECT_EQ("ui", CurrentThreadName());
    // Forced only after the first call, so the results are 0 and then 77. The failing code does
    // not cut the second call short: telemetry, the presence client and the conference IM log
    // still receive the second folder.
    qor_login_testing::ForceResult("qor_login_log_start", 77);
    EXPECT_EQ(77, facade.setLogPath(second, 1, 100, 3)) << "the engine's code is the result";
    EXPECT_TRUE(log.contains("qor_login_log_start ret = 77"));

    // The level is the one value of the three that the host decides: 2 from the first call appears
    // in the start, 1 from the second call in the move, while 100 and 3 show up in neither.
    const auto inits = qor_track::testing::CallsOf("InitUnifiedTrack");
    ASSERT_EQ(1u, inits.size());
    EXPECT_EQ(2, inits[0].args["level"].asInt());
    EXPECT_EQ(5120, inits[0].args["maxSizeKb"].asInt());
    EXPECT_EQ(7, inits[0].args["fileCount"].asInt());
    EXPECT_EQ(tempDir(), inits[0].args["logPath"].asString());
    EXPECT_EQ(tempDir(), inits[0].args["dataPath"].asString());
    // One call for two log paths: the app id goes to telemetry with its start and not again when
    // the folder moves.
    const auto appIds = qor_track::testing::CallsOf("CheckAppIdAndSetDotData");
    ASSERT_EQ(1u, appIds.size());
    EXPECT_EQ("app-7", appIds[0].args["appId"].asString());
    const auto moves = qor_track::testing::CallsOf("Track_UpdateLogPath");
    ASSERT_EQ(1u, moves.size());
    EXPECT_EQ(1, moves[0].args["level"].asInt());
    EXPECT_EQ(5120, moves[0].args["maxSizeKb"].asInt());
    EXPECT_EQ(7, moves[0].args["fileCount"].asInt());
    EXPECT_EQ(second, moves[0].args["logPath"].asString());

    // Unlike telemetry, the engine log is started by each setLogPath, so two calls give two
    // starts, each with its own folder.
    const auto starts = qor_login_testing::Calls("qor_login_log_start");
    ASSERT_EQ(2u, starts.size());
    for (const auto& start : starts) {
      EXPECT_EQ("5120", start.Field("fileSizeKb"));
      EXPECT_EQ("7", start.Field("fileCount"));
    }
    EXPECT_EQ(tempDir(), starts[0].RecordText());
    EXPECT_EQ(second, starts[1].RecordText());
    EXPECT_EQ(second, LoginVantrel::getInst().getLogPath());
    const auto confImLog = qor_conf_im_testing::LastCall("ConfImSetLogParams");
    ASSERT_TRUE(confImLog.has_value());
    EXPECT_EQ(second, confImLog->Field("path"));

    // The module's log file sits in the folder, joined with this platform's separator.
    commonlib_testing::FlushLog();
    // This folder was named only in the second call, so the file shows that the module's own log
    // moved as well. The flush comes first because lines may still wait to be written.
    EXPECT_TRUE(std::filesystem::exists(second + "/native_sdk.txt"));
    EXPECT_TRUE(log.contains("input from ui. loginlogic build in "));
  });
}

// The stored time-out is restored into item 131 when its text starts with a
// 32-bit decimal number; anything else leaves the item as it was.
TEST_F(ManagerInitTest, NativeInitRestoresTheWebsocketTimeoutOnlyFromAUsableNumber) {
  struct Case {
    const char* stored;  // null: nothing stored
    int32_t expected;
  };
  // Written into the item before the start and equal to none of the stored numbers, so an item
  // left alone can be told from a restored one.
  constexpr int32_t kBefore = 9999;
  // Leading blanks and trailing text are accepted, so "  42 ms" gives 42, but "ms 42" has no
  // number at its start. 2147483647 is the largest 32-bit value and passes; 2147483648 and
  // -2147483649 lie one outside the range on either side. The row of twenty nines does not fit
  // into 64 bits either, so a parser that only narrows a wider result would be caught too.
  const Case cases[] = {{"15", 15},
                        {"  42 ms", 42},
                        {"-7", -7},
                        {"2147483647", INT_MAX},
                        {nullptr, kBefore},
                        {"", kBefore},
                        {"abc", kBefore},
                        {"ms 42", kBefore},
                        {"2147483648", kBefore},
                        {"-2147483649", kBefore},
                        {"99999999999999999999", kBefore}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored != nullptr ? c.stored : "(nothing stored)");
    // Each case needs its own process: the restore belongs to the native start, which runs once,
    // and a second one would return 1 without reading the stored text.
    runInFreshProcess([&] {
      commonlib_testing::LogCapture log;
      QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFCTRL_WS_CONNECT_TIMEOUT, kBefore);
      if (c.stored != nullptr) {
        ASSERT_TRUE(commonutil::CommonUtilPrivateManager::addConfigInfo("confctrlWebsocketConnectTimeout", c.stored));
      }
      EXPECT_EQ(0, LoginLogic::getInst().initNativeSDK(""));
      EXPECT_EQ(c.expected, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONFCTRL_WS_CONNECT_TIMEOUT, 0));
      // The null test must come first, because the next operand reads the first character. The log
      // line is demanded only for text that is there and refused, such as "abc"; nothing is said
      // about it for the other cases.
      if (c.stored != nullptr && c.stored[0] != '\0' && c.expected == kBefore) {
        EXPECT_TRUE(log.contains("is not a 32-bit decimal number, ignored"));
      }
    });
  }
}

TEST_F(ManagerInitTest, AFailingDatabaseLeavesTheTimeoutAndStartsAllTheSame) {
  runInFreshProcess([&] {
    // The folder is not created, so the database file cannot be opened and the query for the
    // time-out fails.
    commonutil::testing::SetConfigDbPath(tempDir() + "/missing-folder/config.db");
    commonlib_testing::LogCapture log;
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFCTRL_WS_CONNECT_TIMEOUT, 5);
    EXPECT_EQ(0, LoginLogic::getInst().initNativeSDK(""));
    EXPECT_EQ(5, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONFCTRL_WS_CONNECT_TIMEOUT, 0));
    EXPECT_TRUE(log.contains("query confctrlWebsocketConnectTimeout failed, ret = "));
    // The failed query is logged and passed over: the start still returns 0 and goes on to
    // initialise the engine.
    EXPECT_EQ(1, qor_login_testing::InitCount());
  });
}

TEST_F(ManagerInitTest, StopEndsTheEngineAndNoLaterCommandRuns) {
  // A stopped worker stays stopped for the rest of the process, so other tests could not use it
  // afterwards.
  runInFreshProcess([&] {
    EXPECT_EQ(0, LoginLogic::getInst().sipDeregister());
    EXPECT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; })) << "the worker runs before the stop";
    LoginLogic::getInst().stopMsgThread();
    EXPECT_EQ(1, qor_login_testing::UninitCount());
    // The same command returned 0 above. Now its own result is replaced by kNotRun, so a caller
    // can tell a command that was not run from one that succeeded, and the call returns instead of
    // waiting for a worker that has ended.
    EXPECT_EQ(ThreadExec::kNotRun, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
  });
}

TEST_F(ManagerInitTest, ParameterBagClonesEverythingItCarries) {
  // Only the address of this object matters here; its methods are empty because the test logs in
  // nowhere.
  class NoopCompletion : public CompletedCallback {
   public:
    void onSuccess(const LoginCompletedResult&) override {}
    void onFailure(int32_t, std::string) override {}
  } completion;
  AuthorizeInfoEnhance request;
  request.username = "carried-user";
  LoginDataGroup bag(request, ProxyInfo("proxy", 8080, "account", SecureString("protected")), &completion);
  bag.localIp = "10.2.2.2";
  bag.nuvletMobileVantrelStatus.isPadOnline = 1;

  // Clone returns a raw pointer that the caller owns, hence the unique_ptr.
  std::unique_ptr<LoginDataGroup> clone(bag.Clone());
  ASSERT_TRUE(clone);
  EXPECT_NE(&bag, clone.get());
  EXPECT_EQ("carried-user", clone->authInfo.username);
  EXPECT_TRUE(clone->proxyInfo.equal(bag.proxyInfo));
  // Both bags point at one completion object, so it has to outlive the use of either.
  EXPECT_EQ(&completion, clone->callback) << "the callback is carried, not copied";
  EXPECT_EQ("10.2.2.2", clone->localIp);
  EXPECT_EQ(1, clone->nuvletMobileVantrelStatus.isPadOnline);

  // Each constructor sets its own members and leaves the rest at their defaults.
  const LoginDataGroup network("10.3.3.3");
  EXPECT_EQ("10.3.3.3", network.localIp);
  EXPECT_EQ(nullptr, network.callback);
  EXPECT_EQ("", network.proxyInfo.m_strProxyServer);
  // The argument's type selects the constructor: text fills localIp and a completion pointer fills
  // callback, and each leaves the other's member empty.
  const LoginDataGroup logout(&completion);
  EXPECT_EQ(&completion, logout.callback);
  EXPECT_EQ("", logout.localIp);
  EXPECT_EQ("", logout.domainIpPair.domain);
}

}  // namespace

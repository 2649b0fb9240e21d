// Stored-result queries of the facade: the URL getters wait for the commands
// queued before them (and read at once on the main worker itself), the
// exported corporate and user configuration, the configuration text, the
// changed user name and the re-application of the cached configuration.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"

namespace loginlogic {
namespace {

class QueriesTest : public manager_testing::ManagerFixture {
 protected:
  // The first site's only node has no msUri, while the second site's node has both addresses. A
  // search for the ms address must therefore go on to the second site and give "ms-2.example",
  // whereas the pvx search stops at "pvx-1:443".
  static LoginResultInfo resultWithMsNodes() {
    MediaAccessNode withoutMs;
    withoutMs.pvxUri = "pvx-1:443";
    MediaAccessNode withMs;
    withMs.msUri = "ms-2.example";
    withMs.pvxUri = "pvx-2:443";
    SiteInfo first;
    first.mediaAccessNodes = {withoutMs};
    SiteInfo second;
    second.mediaAccessNodes = {withMs};
    LoginResultInfo result;
    result.result = 0;
    result.siteInfoList = {first, second};
    return result;
  }
};

TEST_F(QueriesTest, TheUrlGettersSeeWhatTheCommandsQueuedBeforeThemStored) {
  // The worker is held while the result is queued behind it: a getter that
  // read the store at once would find it empty.
  std::promise<void> release;
  // A shared future can be copied into the command, which a plain future cannot.
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> entered;
  MsgMainThreadMgr::getInst()->PushAsyncCmd([&entered, released]() {
    entered.set_value();
    released.wait();
  });
  // From here on the worker is known to sit in the blocking command, so the result pushed next
  // cannot be stored before `release` is set.
  entered.get_future().wait();
  const LoginResultInfo result = resultWithMsNodes();
  // The command captures its own copy of the result, and the pointer it passes on refers to that
  // copy.
  MsgMainThreadMgr::getInst()->PushAsyncCmd([result]() { LoginKRO::getInst().setLoginResultInfo(&result); });
  // The launch policy matters: a deferred task would not start by itself, and `wait_for` would
  // then report `deferred` instead of `timeout`.
  std::future<std::string> ms = std::async(std::launch::async, [] { return LoginLogic::getInst().getMsUrl(); });
  EXPECT_EQ(std::future_status::timeout, ms.wait_for(std::chrono::milliseconds(20)));
  // This has to come before `ms.get()`. The getter waits for the worker and the worker waits for
  // this promise, so the other order would never end.
  release.set_value();
  EXPECT_EQ("ms-2.example", ms.get());
  EXPECT_EQ("pvx-1:443", LoginLogic::getInst().getPvxUrl());  // the first node that has one
}

TEST_F(QueriesTest, OnTheMainWorkerTheUrlIsReadAtOnce) {
  const LoginResultInfo result = resultWithMsNodes();
  LoginKRO::getInst().setLoginResultInfo(&result);
  std::string ms;
  std::string pvx;
  // The getters run inside a command here. If they queued another command and waited for it, the
  // worker would wait for itself and this call would not return.
  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([&ms, &pvx] {
    ms = LoginLogic::getInst().getMsUrl();
    pvx = LoginLogic::getInst().getPvxUrl();
    return 0;
  }));
  EXPECT_EQ("ms-2.example", ms);
  EXPECT_EQ("pvx-1:443", pvx);
}

TEST_F(QueriesTest, AfterTheWorkerStoppedTheUrlIsEmpty) {
  // Stopping the worker outlasts the test, and other tests need it running, so this happens in a
  // process of its own.
  runInFreshProcess([] {
    const LoginResultInfo result = resultWithMsNodes();
    // The store does hold an address. The empty answer below therefore comes from the stopped
    // worker, which the log shows as -2, and not from an empty store.
    LoginKRO::getInst().setLoginResultInfo(&result);
    MsgMainThreadMgr::StopThread();
    commonlib_testing::LogCapture log;
    EXPECT_EQ("", LoginLogic::getInst().getMsUrl());
    EXPECT_TRUE(log.contains("ret = -2 , msUrl = "));
  });
}

TEST_F(QueriesTest, TheCorporateConfigurationIsExportedByPlace) {
  EXPECT_EQ(1, LoginLogic::getInst().getCorpConfigInfo().value1) << "before any login";
  LoginResultInfo result;
  result.result = 0;
  // The numbers and texts differ from each other, so two swapped members would be noticed. The
  // flags are all true and cannot show a swap; the next test sets its flags one at a time for that
  // reason.
  CorpConfigInfo& corp = result.corpConfigInfo;
  corp.sensitiveWords = "[\"w\"]";
  corp.confMode = 2;
  corp.appId = "app-1";
  corp.pstnNumber = "+100";
  corp.corpName = "Corp A";
  corp.userType = 4;
  corp.enableDetectMaxBWE = true;
  corp.maxBitrateValue = 2048;
  corp.corpFlag1 = true;
  corp.corpEnableForbidScreenShots = true;
  corp.configServerCodecType = 3;
  corp.qosDotCap = 9;
  corp.enableSuperResolution = true;
  LoginKRO::getInst().setLoginResultInfo(&result);
  const LoginCorpConfigInfo out = LoginLogic::getInst().getCorpConfigInfo();
  EXPECT_EQ("[\"w\"]", out.sensitiveWord);
  EXPECT_EQ(2, out.confMode);
  EXPECT_EQ("app-1", out.appId);
  EXPECT_EQ("+100", out.pstnNumber);
  EXPECT_EQ("Corp A", out.corpName);
  EXPECT_EQ(4, out.userType);
  EXPECT_TRUE(out.enableDetectMaxBWE);
  EXPECT_EQ(2048, out.maxBitrateValue);
  // The source of this member is `corpFlag1`; the two structures name it differently.
  EXPECT_TRUE(out.corpExtFlag);
  EXPECT_TRUE(out.corpEnableForbidScreenShots);
  EXPECT_EQ(3, out.configServerCodecType);
  EXPECT_EQ(9, out.qosDotCap);
  EXPECT_TRUE(out.enableSuperResolution);
  EXPECT_EQ(1, out.value1) << "member 31 is never copied";
}

// The four flags after supportCollaborateCapability arrive in members 47-50 as
// the first, third, fourth and second of them.
TEST_F(QueriesTest, TheFourFlagsAfterCollaborationAreTakenFirstThirdFourthSecond) {
  struct Case {
    const char* source;
    bool CorpConfigInfo::*flag;
    int member;  // 47 to 50
  };
  // Setting only `forceWatermark`, the second source flag, must turn on member 50 and leave 47, 48
  // and 49 off. A copy in plain order would turn on 48 instead.
  const Case cases[] = {{"first", &CorpConfigInfo::corpEnableWatermark, 47},
                        {"second", &CorpConfigInfo::forceWatermark, 50},
                        {"third", &CorpConfigInfo::corpEnableDataGuardAudio, 48},
                        {"fourth", &CorpConfigInfo::corpEnableDataGuardVideo, 49}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    LoginResultInfo result;
    result.result = 0;
    result.corpConfigInfo.*c.flag = true;
    LoginKRO::getInst().setLoginResultInfo(&result);
    const LoginCorpConfigInfo out = LoginLogic::getInst().getCorpConfigInfo();
    // The order here follows the exported members, so member 47 is at index 0 and member 50 at
    // index 3.
    const std::vector<bool> members = {out.corpEnableWatermark, out.corpEnableDataGuardAudio,
                                       out.corpEnableDataGuardVideo, out.forceWatermark};
    for (int member = 47; member <= 50; ++member) {
      EXPECT_EQ(member == c.member, members[member - 47]) << "member " << member;
    }
  }
}

TEST_F(QueriesTest, TheUserConfigurationPassesTwoOfItsThreeFlags) {
  struct Case {
    bool online;
    bool serverCodec;
    bool basicCall;
  };
  // The last two cases set the online and codec flags to opposite values, so mixing them up fails.
  // The basic-call flag is true in the first and third case, yet `flag1` and `flag2` stay false:
  // it is the one not passed on.
  for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, true}}) {
    LoginResultInfo result;
    result.result = 0;
    result.userConfigInfo = UserConfigInfo(c.online, c.serverCodec, c.basicCall);
    LoginKRO::getInst().setLoginResultInfo(&result);
    const LoginUserConfigInfo out = LoginLogic::getInst().getUserConfigInfo();
    EXPECT_FALSE(out.flag1);
    EXPECT_FALSE(out.flag2);
    EXPECT_EQ(c.online, out.onlineLinkageNotification);
    // The codec flag is exported as a number, 1 for true and 0 for false.
    EXPECT_EQ(c.serverCodec ? 1 : 0, out.serverCodec);
  }
}

TEST_F(QueriesTest, TheConfigurationTextIsACopyPerThread) {
  commonlib_testing::LogCapture log;
  const char* text = LoginLogic::getInst().getConfigInfo();
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ("", text) << "before any download";
  EXPECT_TRUE(log.contains("getDownloadConfigInfo."));
  const char* other = nullptr;
  // Only the address is compared, because text that belongs to a thread may be gone once that
  // thread has ended. The first text belongs to the running test thread, so its storage cannot
  // have been reused.
  std::thread([&other] { other = LoginLogic::getInst().getConfigInfo(); }).join();
  EXPECT_NE(text, other);
}

TEST_F(QueriesTest, TheChangedUserNameAndTheCachedConfiguration) {
  LoginLogic::getInst().changedUserName("New Name");
  EXPECT_EQ("New Name", LoginManager::getChangedUserName());
  commonlib_testing::LogCapture log;
  EXPECT_EQ(0, LoginLogic::getInst().applyVekJsonConfigFromDB());
  // The call above returns before the cached configuration has been read. This barrier lets the
  // worker finish, so that its log line is there to be checked.
  MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
  EXPECT_TRUE(log.contains("input from ui. applyVekJsonConfigFromDB"));
  // Nothing cached in a fresh database: the worker reads and applies nothing.
  EXPECT_TRUE(log.contains("m_strJson.length:0"));
}

}  // namespace
}  // namespace loginlogic

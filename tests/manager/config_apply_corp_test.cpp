// The enterprise's, the user's and the meeting-room configuration of a login
// result and the domain strategy: the records the host is given, the
// resource records the conference module receives (layouts asserted by
// offset), the order after a gateway success and the strategy's telemetry.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host_journal.h"
#include "loginlogic.h"
#include "loginlogic_callconf.h"
#include "loginlogic_config_records.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_result.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"
#include "qor_track/testing.h"
#include "zel_conf/testing.h"

namespace loginlogic {
namespace {

using Entries = std::vector<std::string>;

// The host's view when the enterprise configuration arrives: whether the
// conference module already had it.
class OrderCheckingGlobal : public manager_testing::RecordingGlobal {
 public:
  using RecordingGlobal::RecordingGlobal;
  // The count is taken before the call is recorded, so it tells how many times the conference
  // module had been given an enterprise configuration when the host was told. Zero means that the
  // host came first.
  void onCorpConfigChange(const LoginCorpConfig& config) override {
    corpResourcesBefore = zel_conf_testing::CallCount("DistributeCorpResource");
    RecordingGlobal::onCorpConfigChange(config);
  }
  // The count covers the whole test, so after several deliveries it grows by one with each: 0,
  // then 1, then 2.
  void onUserConfigChange(const LoginUserConfig& config) override {
    userResourcesBefore = zel_conf_testing::CallCount("DistributeUserResource");
    RecordingGlobal::onUserConfigChange(config);
  }
  // The start value 99 matches none of the expected counts, so a callback that did not arrive
  // fails the order check instead of passing as 0.
  std::size_t corpResourcesBefore = 99;
  std::size_t userResourcesBefore = 99;
};

// The fixture registers two recording listeners, the UI host and the login notifier, which write
// to one shared journal. A single entry list therefore shows the order across both of them.
class ConfigApplyCorpTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    zel_conf_testing::Reset();
    manager().getCallbackManager().setUICallback(&ui_);
    manager().getCallbackManager().setLoginNotifyCallback(&notify_);
  }
  void TearDown() override {
    // Both callbacks point at fixture members and are cleared before those members are destroyed.
    manager().getCallbackManager().setUICallback(nullptr);
    manager().getCallbackManager().setLoginNotifyCallback(nullptr);
    zel_conf_testing::Reset();
    ManagerFixture::TearDown();
  }
  // The work is captured by reference and may itself refer to the test's locals, so this relies on
  // PushSyncCmd returning only after the work has run. The wrapper supplies the 0 result that the
  // command needs, so tests can pass plain void work.
  void onMainWorker(std::function<void()> work) {
    MsgMainThreadMgr::getInst()->PushSyncCmd([&work] {
      work();
      return 0;
    });
  }
  // Only the client type is filled in; the rest of the information passed to the manager keeps its
  // default values.
  void setClientType(int32_t clientType) {
    LoginManagerInfo info;
    info.authInfo.clientType = clientType;
    manager().setLoginManagerInfo(info);
  }
  // An ASSERT cannot be used in a function that returns a value. A missing call is therefore
  // recorded as a failure, and a zeroed record is returned so that the caller can go on reading.
  static tagZelCorpResourceParam lastCorpResource() {
    const auto call = zel_conf_testing::LastCall("DistributeCorpResource");
    EXPECT_TRUE(call);
    return call ? call->RecordAs<tagZelCorpResourceParam>().value_or(tagZelCorpResourceParam{})
                : tagZelCorpResourceParam{};
  }
  // A 32-bit value of the record at a byte offset, as the conference module reads it.
  static uint32_t at(const tagZelCorpResourceParam& record, std::size_t offset) {
    uint32_t value = 0;
    // The bytes are copied instead of read through a cast pointer, which avoids alignment and
    // aliasing trouble. The offset must leave four bytes inside the record.
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof(value));
    return value;
  }
  // Other telemetry may be recorded during a test, so only calls with the strategy event's name
  // are counted.
  static std::size_t strategyEvents() {
    std::size_t count = 0;
    for (const auto& call : qor_track::testing::CallsOf("Track_AddUserTrack")) {
      count += call.args["eventName"].asString() == "ut_event_sdk_server_domain_strategy_change" ? 1 : 0;
    }
    return count;
  }

  // The journal has to come first, because both recorders below are constructed from it.
  manager_testing::HostJournal journal_;
  OrderCheckingGlobal ui_{journal_, "ui"};
  manager_testing::RecordingNotify notify_{journal_};
};

TEST_F(ConfigApplyCorpTest, TheCorpResourceRecordCarriesEachValueAtItsOffset) {
  // The numeric fields get distinct values, so two fields swapped during the copy would show up at
  // the wrong offset.
  LoginCorpConfig config;
  config.hasRecordPerm = 1;
  config.enablePstn = 2;
  config.enableAiConfRecord = 3;
  config.isSMSEnable = 4;
  config.sensitiveWord = "[\"w1\",\"w2\"]";
  config.supportWaitingRoom = 5;
  config.supportVad = 6;
  config.shareProgrameType = 7;
  config.barrageSwitch = 8;
  config.videoQuality = 9;
  // The levels are out of order, with 720p given twice and an unknown name among them, to show
  // that the name and not the list position picks the slot.
  for (const auto& [name, value] : std::vector<std::pair<std::string, int32_t>>{
           {"720p", 3}, {"1080p", 4000}, {"4k", 77}, {"720p", 5}, {"180p", 180}}) {
    LoginVideoQualityBandWidth level;
    level.videoQuality = name;
    level.bandWidth = value;
    config.videoQualityBandWidth.push_back(level);
  }
  for (int i = 0; i < 7; ++i) config.resourceParams[i] = 100 + i;
  config.enableShiMoDocsApplication = true;
  config.confMode = 11;
  config.corpExtFlag = true;
  config.enableRequestAnnotation = true;
  config.enableArAssist = 12;
  config.rendermode = 13;
  config.corpEnableDataconfRTN = true;
  config.supportCollaborateCapability = true;
  config.corpDisableRoomsRecord = true;
  ASSERT_EQ(0, CallConfManager::getInst().distributeCorpResource(config));

  const tagZelCorpResourceParam record = lastCorpResource();
  // The offsets are written as numbers on purpose: adding, removing or resizing a field of the
  // record shifts what follows it and fails here, even if the code still compiles.
  EXPECT_EQ(1u, at(record, 0));
  EXPECT_EQ(3u, at(record, 8));
  EXPECT_EQ(4u, at(record, 12));
  // The text starts at offset 16 and its field holds 512 bytes including the terminator, which is
  // why the next value stands at 528.
  EXPECT_STREQ("[\"w1\",\"w2\"]", reinterpret_cast<const char*>(&record) + 16);
  EXPECT_EQ(5u, at(record, 528));
  EXPECT_EQ(9u, at(record, 544));
  // Slots 90p to 1080p: the later 720p wins, no 90p leaves 0, "4k" lands nowhere.
  const uint32_t slots[] = {0, 180, 0, 5, 4000};
  // Slot i stands at 548 + 4 * i, so 720p, slot 3, is read at 560. The five slots end at 568,
  // where the resource values begin.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(slots[i], at(record, 548 + 4 * i)) << "slot " << i;
  // The seven values 100 to 106 take up offsets 568 to 595, so the first flag after them stands at
  // 596.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(100u + i, at(record, 568 + 4 * i));
  EXPECT_EQ(1u, at(record, 596));
  EXPECT_EQ(11u, at(record, 604));
  EXPECT_EQ(1u, at(record, 608));
  EXPECT_EQ(1u, at(record, 612));
  EXPECT_EQ(12u, at(record, 624));
  EXPECT_EQ(13u, at(record, 628));
  EXPECT_EQ(1u, at(record, 636));
  EXPECT_EQ(1u, at(record, 668));
  EXPECT_EQ(1u, at(record, 672));
  // No setting of this configuration feeds these four places, so they must be zero and not
  // leftover memory.
  for (std::size_t zero : {600u, 616u, 620u, 632u}) EXPECT_EQ(0u, at(record, zero)) << "offset " << zero;
}

TEST_F(ConfigApplyCorpTest, ASensitiveWordListTooLongForItsFieldIsSentEmpty) {
  LoginCorpConfig config;
  // 512 characters need 513 bytes with the terminator, one more than the field has. The text is
  // then dropped as a whole and not cut, so the receiver does not get a broken JSON list.
  config.sensitiveWord = std::string(512, 'w');
  commonlib_testing::LogCapture log;
  CallConfManager::getInst().distributeCorpResource(config);
  const tagZelCorpResourceParam record = lastCorpResource();
  EXPECT_STREQ("", reinterpret_cast<const char*>(&record) + 16);
  EXPECT_TRUE(log.contains("secure func return err: "));

  // 511 characters and the terminator fill the field exactly, so this is the longest text that
  // arrives.
  config.sensitiveWord = std::string(511, 'w');
  CallConfManager::getInst().distributeCorpResource(config);
  EXPECT_EQ(511u, std::strlen(lastCorpResource().sensitiveWord));
}

// Only a smart-rooms device (raw client type 8) follows the smart-room flag;
// the coarse class of getClientType never says 8.
TEST_F(ConfigApplyCorpTest, TheServerCodecFollowsTheFlagOfTheClientType) {
  struct Case {
    int32_t clientType;
    bool inApp;
    bool inSmartRoom;
    int32_t expected;
  };
  // For type 8 the smart-room flag alone gives 1 and the app flag alone gives 0. For types 0 and 1
  // the smart-room flag alone gives 0, and type 0 follows the app flag. Type 7 has both flags set
  // and gives 1.
  const Case cases[] = {{8, false, true, 1}, {8, true, false, 0}, {0, true, false, 1},
                        {0, false, true, 0}, {1, false, true, 0}, {7, true, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "client type " << c.clientType);
    setClientType(c.clientType);
    CorpConfigInfo corp;
    corp.enableServerCodecInApp = c.inApp;
    corp.enableServerCodecInSmartRoom = c.inSmartRoom;
    onMainWorker([&] { manager().onCorpCfgChange(corp); });
    // The journal is not cleared between the cases, so the check depends on getting the latest
    // delivery and not the first.
    const auto delivered = journal_.record<LoginCorpConfig>("ui onCorpConfigChange");
    ASSERT_TRUE(delivered);
    EXPECT_EQ(c.expected, delivered->serverCodec);
  }
}

TEST_F(ConfigApplyCorpTest, TheHostGetsTheCorpConfigurationBeforeTheConferenceModule) {
  // Several values change their name on the way to the host: enableAiMinutes arrives as
  // enableAiConfRecord, configItems as configInfoList with the key in text1 and the value in
  // text2, and corpFlag1 as corpExtFlag.
  CorpConfigInfo corp;
  corp.enableAiMinutes = 1;
  corp.sensitiveWords = "[\"secretword\"]";
  corp.corpName = "Acme Widgets Ltd";
  corp.pstnNumber = "+12025550143";
  corp.configItems = {{"specialSbcPort", "5061"}, {"other", "x"}};
  corp.videoQualityBandWidths = {{"360p", 600}};
  corp.corpValue3 = 42;
  corp.corpFlag1 = true;
  corp.vmrPkgCount = 3;
  commonlib_testing::LogCapture log;
  onMainWorker([&] { manager().onCorpCfgChange(corp); });

  // Zero calls when the host was told and one call by the end together prove the order: host
  // first, conference module second.
  EXPECT_EQ(0u, ui_.corpResourcesBefore);
  EXPECT_EQ(1u, zel_conf_testing::CallCount("DistributeCorpResource"));
  EXPECT_EQ((Entries{"ui onCorpConfigChange({LoginCorpConfig})", "notify OnCorpConfigInfoChanged({LoginCorpConfig})"}),
            journal_.entries());
  const auto delivered = journal_.record<LoginCorpConfig>("ui onCorpConfigChange");
  ASSERT_TRUE(delivered);
  EXPECT_EQ(1, delivered->enableAiConfRecord);
  EXPECT_EQ("[\"secretword\"]", delivered->sensitiveWord);
  ASSERT_EQ(2u, delivered->configInfoList.size());
  EXPECT_EQ("specialSbcPort", delivered->configInfoList[0].text1);
  EXPECT_EQ("5061", delivered->configInfoList[0].text2);
  EXPECT_EQ("other", delivered->configInfoList[1].text1);
  ASSERT_EQ(1u, delivered->videoQualityBandWidth.size());
  EXPECT_EQ("360p", delivered->videoQualityBandWidth[0].videoQuality);
  EXPECT_EQ(600, delivered->videoQualityBandWidth[0].bandWidth);
  // The source name counts from one and the array from zero, so corpValue3 lands at index 2.
  EXPECT_EQ(42, delivered->resourceParams[2]);
  EXPECT_TRUE(delivered->corpExtFlag);
  EXPECT_EQ(3, delivered->vmrPkgCount);
  // 360p is the third of the levels that start with 90p, so its bandwidth is at index 2 of the
  // record.
  EXPECT_EQ(600u, lastCorpResource().videoQualityBandWidth[2]);
  // Personal texts are logged masked.
  EXPECT_TRUE(log.contains("vmrPkgCount = 3"));
  // The count line checked above shows that the configuration was logged, so the missing name
  // means masking and not silence. The phone number is searched without its +1 prefix, so that
  // masking only the front would still fail.
  EXPECT_FALSE(log.contains("Acme Widgets Ltd"));
  EXPECT_FALSE(log.contains("2025550143"));
}

TEST_F(ConfigApplyCorpTest, TheUserFlagsArriveInOrderAndTheConferenceModuleGetsTheBasicCallAbility) {
  // The three flags are passed by position. The cases use patterns in which swapping two
  // neighbouring flags would change at least one expected value.
  struct Case {
    bool linkage;
    bool serverCodec;
    bool basicCall;
  };
  // This is the number of user deliveries the conference module had before the current case: 0, 1
  // and 2. The host must see exactly this number when it is called.
  std::size_t earlier = 0;
  for (const Case& c : {Case{true, false, false}, Case{false, true, true}, Case{false, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.linkage << c.serverCodec << c.basicCall);
    onMainWorker([&] { manager().onUserCfgChange(UserConfigInfo(c.linkage, c.serverCodec, c.basicCall)); });
    const auto delivered = journal_.record<LoginUserConfig>("ui onUserConfigChange");
    ASSERT_TRUE(delivered);
    EXPECT_EQ(c.linkage, delivered->onlineLinkageNotification);
    EXPECT_EQ(c.serverCodec, delivered->serverCodec);
    EXPECT_EQ(c.basicCall, delivered->basicCallAbility);
    const auto call = zel_conf_testing::LastCall("DistributeUserResource");
    ASSERT_TRUE(call);
    EXPECT_EQ(c.basicCall ? 1u : 0u, call->RecordAs<tagZelUserResourceParam>()->basicCallAbility);
    // The host heard it before the conference module got it.
    EXPECT_EQ(earlier++, ui_.userResourcesBefore);
  }
}

TEST_F(ConfigApplyCorpTest, AnEmptyRoomListStillReachesTheHost) {
  commonlib_testing::LogCapture log;
  // An empty list is still news, as it tells the listener that there are no rooms now. The whole
  // journal is compared below, so the UI host must not be called for it.
  onMainWorker([&] { manager().onVmrConfigChange({}); });
  EXPECT_EQ(Entries{"notify OnUserVmrConfigInfoChanged({list})"}, journal_.entries());
  EXPECT_TRUE(log.contains("vmrCfgInfoVector size : 0"));
}

TEST_F(ConfigApplyCorpTest, TheFirstStrategyReportRecordsTelemetryEvenForModeZero) {
  // A default strategy is "com" with mode 0. Were the remembered mode simply to start at 0, this
  // first report would look like no change and its event would be lost.
  ServerDomainStrategyInfo com;
  onMainWorker([&] { manager().onServerDomainNameStrategyChange(com); });
  // Repeating the same strategy notifies the host again but adds no event: two journal entries
  // against one telemetry call.
  onMainWorker([&] { manager().onServerDomainNameStrategyChange(com); });
  EXPECT_EQ(1u, strategyEvents());
  EXPECT_EQ(2u, journal_.entries().size());
  const auto tracks = qor_track::testing::CallsOf("Track_AddUserTrack");
  ASSERT_EQ(1u, tracks.size());
  EXPECT_EQ("1", tracks[0].args["type"].asString());
  EXPECT_EQ("{\"strategy\":\"com\"}", tracks[0].args["bodyText"].asString());
  const auto delivered = journal_.record<LoginServerDomainStrategy>("OnServerDomainNameStrategyChanged");
  ASSERT_TRUE(delivered);
  EXPECT_EQ("com", delivered->strategy);
  EXPECT_EQ(0, delivered->mode);
}

TEST_F(ConfigApplyCorpTest, AHostModeThenALoginOfTheSameModeGiveTwoNoticesAndOneEvent) {
  // Setting the mode through the public interface counts as the first report, so it gives both a
  // notice and an event. The "cn" login that follows has the same mode 1 and adds only a notice.
  EXPECT_EQ(0, LoginLogic::getInst().SetServerDomainStrategyMode(1));
  ServerDomainStrategyInfo cn("cn");
  onMainWorker([&] { manager().onServerDomainNameStrategyChange(cn); });
  EXPECT_EQ((Entries{"notify OnServerDomainNameStrategyChanged({LoginServerDomainStrategy})",
                     "notify OnServerDomainNameStrategyChanged({LoginServerDomainStrategy})"}),
            journal_.entries());
  EXPECT_EQ(1u, strategyEvents());
  // Going back to the default strategy changes the mode from 1 to 0, which is a real change and
  // gives the second event.
  onMainWorker([&] { manager().onServerDomainNameStrategyChange(ServerDomainStrategyInfo()); });
  EXPECT_EQ(2u, strategyEvents());
}

TEST_F(ConfigApplyCorpTest, TheStatusRefreshersOnlyRefreshTheStatus) {
  onMainWorker([&] { manager().onConfImStatusChange(); });
  onMainWorker([&] { manager().onCurrentProxyChange(); });
  EXPECT_TRUE(zel_conf_testing::Calls().empty());
  // Only the kind of entry is checked here, not how many there are.
  for (const std::string& entry : journal_.entries()) {
    EXPECT_NE(std::string::npos, entry.find("LoginStatusInfo")) << entry;
  }
}

// After a gateway success the host hears the rooms, the enterprise, the user,
// the application configuration and the strategy, in this order.
TEST_F(ConfigApplyCorpTest, AGatewaySuccessAppliesEachConfigurationInItsOrder) {
  // LoginKRO is one shared instance, so what this test stores in it has to be reset at the end.
  LoginKRO& kro = LoginKRO::getInst();
  LoginKroInfo request;
  request.loginFlag = 1;
  request.loginAddress = "gateway.example";
  kro.setLoginKroInfo(request);
  // The result is handed over as the answer to a login in progress, so the request and the
  // logging-in state are set before it.
  kro.setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
  LoginResultInfo success;
  success.result = 0;
  // Each part gets a value that can be recognised later: two rooms, a package count of 4, the
  // server codec flag, a gain of 7 and the strategy "cn".
  success.vmrCfgList.resize(2);
  success.corpConfigInfo.vmrPkgCount = 4;
  success.userConfigInfo = UserConfigInfo(false, true, false);
  success.appConfig = R"({"configuration":{"switchConfig":{"originalRoomGain":7}}})";
  success.serverDomainStrategy = ServerDomainStrategyInfo("cn");
  commonlib_testing::LogCapture log;
  onMainWorker([&] { kro.loginResultProc(success); });
  // The journal is read only after the module has settled, so that entries from any follow-up work
  // are included.
  manager_testing::QuiesceModule();

  // A successful login may give the host other calls too, so only the five configuration callbacks
  // are kept, in the order they arrived. One delivered twice would appear twice and fail the
  // comparison.
  Entries configuration;
  for (const std::string& entry : journal_.entries()) {
    for (const char* name : {"OnUserVmrConfigInfoChanged", "ui onCorpConfigChange", "ui onUserConfigChange",
                             "ui onAppCfgChange", "OnServerDomainNameStrategyChanged"}) {
      if (entry.find(name) != std::string::npos) configuration.push_back(name);
    }
  }
  EXPECT_EQ((Entries{"OnUserVmrConfigInfoChanged", "ui onCorpConfigChange", "ui onUserConfigChange",
                     "ui onAppCfgChange", "OnServerDomainNameStrategyChanged"}),
            configuration);
  EXPECT_TRUE(log.contains("vmrCfgInfoVector size : 2"));
  EXPECT_EQ(4, journal_.record<LoginCorpConfig>("ui onCorpConfigChange")->vmrPkgCount);
  EXPECT_TRUE(journal_.record<LoginUserConfig>("ui onUserConfigChange")->serverCodec);
  // Item 33 holds originalRoomGain. The fallback 0 differs from both the configured 7 and the
  // default 30, so an item that was not stored cannot pass.
  EXPECT_EQ(7, QorGetGlobalInt32CfgWithDefVal(33, 0));
  EXPECT_EQ("cn", journal_.record<LoginServerDomainStrategy>("OnServerDomainNameStrategyChanged")->strategy);
  EXPECT_FALSE(log.contains("not available yet, 2 rooms"));
  kro.resetLoginResult();
}

// The engine's corporate-resource answer updates the stored configuration and
// hands the whole of it to the host and the conference module.
TEST_F(ConfigApplyCorpTest, ACorpResourceAnswerReachesTheHostAndTheConferenceModule) {
  LoginKRO& kro = LoginKRO::getInst();
  LoginResultInfo stored;
  // The name is put only into the stored result. Finding it in the delivered record shows that the
  // answer was merged into the stored configuration and did not replace it.
  stored.corpConfigInfo.corpName = "kept";
  kro.setLoginResultInfo(&stored);
  // The braces zero the record, so the fields this test does not set hold no random values.
  tagLOGIN_S_CORP_RESOURCE resource{};
  resource.vmrPkgCount = 6;
  resource.vmrPkgUsedCount = 2;
  resource.rendermode = 3;
  // The address of a local record is passed, which works because onMainWorker returns only after
  // the call is done.
  onMainWorker([&] { kro.corpResourcePreChange(&resource); });
  const auto delivered = journal_.record<LoginCorpConfig>("ui onCorpConfigChange");
  ASSERT_TRUE(delivered);
  EXPECT_EQ(6, delivered->vmrPkgCount);
  EXPECT_EQ(2, delivered->vmrPkgUsedCount);
  EXPECT_EQ(3, delivered->rendermode);
  EXPECT_EQ("kept", delivered->corpName);
  // The same answer must reach the conference module as well, where the value stands in the
  // resource record and not in the host's configuration type.
  EXPECT_EQ(3u, lastCorpResource().rendermode);
  // The shared instance would otherwise carry the name "kept" into later tests.
  kro.resetLoginResult();
}

}  // namespace
}  // namespace loginlogic

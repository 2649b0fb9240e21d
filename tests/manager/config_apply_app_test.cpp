// The application configuration of a login result: the host is told first,
// then the numbered global items, the conference bridge's setters and
// conference control get each key's value or its default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_apply_support.h"
#include "host_journal.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_cfg/testing.h"
#include "qor_commonlib/testing.h"
#include "qor_confctrl/testing.h"
#include "qor_os_adapter/testing.h"
#include "zel_conf/testing.h"

namespace loginlogic {
namespace {

using manager_testing::item;
using manager_testing::lastConfField;

// The fixture registers a recording host as the UI callback and resets the conference module's and
// conference control's journals before and after each test, so calls left by one test cannot
// satisfy the expectations of the next.
class ConfigApplyAppTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    zel_conf_testing::Reset();
    qor_confctrl_testing::Reset();
    // The manager is handed the address of a fixture member, so the registration must not outlast
    // the fixture; TearDown clears it first.
    manager().getCallbackManager().setUICallback(&ui_);
  }
  void TearDown() override {
    manager().getCallbackManager().setUICallback(nullptr);
    zel_conf_testing::Reset();
    qor_confctrl_testing::Reset();
    // The capture test sets a build and a system version. Both go back to 0 here so that later
    // tests do not inherit its values.
    mirt_testing::SetWindowsOsBuildNum(0);
    mirt_testing::SetWindowsSystemVersion(0);
    ManagerFixture::TearDown();
  }
  // Applies on the main worker, where both callers run it.
  void apply(const std::string& text) {
    // The lambda captures the text by reference, and the tests read the results as soon as apply
    // returns. Both depend on the push being synchronous.
    MsgMainThreadMgr::getInst()->PushSyncCmd([&] {
      manager().onAppCfgChange(text);
      return 0;
    });
  }
  // The argument is a comma-separated run of JSON members without braces around it. For example
  // "certRevoked":1 becomes {"configuration":{"switchConfig":{"certRevoked":1}}}; the three
  // closing braces match the three that the literal opens.
  static std::string withSwitch(const std::string& members) {
    return R"({"configuration":{"switchConfig":{)" + members + "}}}";
  }
  static std::string confctrlField(const char* function, const char* field) {
    const auto call = qor_confctrl_testing::LastCall(function);
    return call ? call->Field(field) : std::string("<none>");
  }

  // The journal is declared before the host because the host is constructed from it, and members
  // are built in declaration order and destroyed in reverse.
  manager_testing::HostJournal journal_;
  manager_testing::RecordingGlobal ui_{journal_, "ui"};
};

// No text, an object without "configuration" and one whose sections have the
// wrong types all apply every default; the host still gets the text as it came.
TEST_F(ConfigApplyAppTest, WithoutSettingsEveryDefaultIsApplied) {
  const std::vector<std::string> texts = {
      "", "{}", R"({"other":1})", R"({"configuration":[1]})",
      R"({"configuration":{"switchConfig":"x","bizConfig":{"media":3},"addressConfig":null}})"};
  // Each pair is an item number and the value expected when no setting is given; item 95 ends at
  // 6, for instance, and item 106 at 500.
  const std::vector<std::pair<int, int32_t>> defaults = {
      {95, 6},  {0, 1},   {28, 1},    {36, 0},  {1, 1},   {6, 0},  {5, 0},   {4, 0},    {3, 1},  {10000, 1},
      {81, 0},  {84, 1},  {25, 0},    {86, 0},  {87, 0},  {106, 500}, {128, 1}, {19, 0},  {23, 0}, {26, 0},
      {33, 30}, {41, 0},  {44, 5000}, {45, 100}, {46, 5}, {63, 0}, {59, 0},  {71, 20},  {72, 10}, {99, 60},
      {123, 1}};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // The items and both journals are emptied for each text. Otherwise the defaults written by the
    // previous text would still be there, and a text that applied nothing would pass.
    qor_cfg::testing::Reset();
    zel_conf_testing::ClearJournal();
    journal_.clear();
    apply(text);
    // The whole journal is compared, so the host must get exactly one call. For the empty text the
    // expected entry is ui onAppCfgChange("").
    EXPECT_EQ(std::vector<std::string>{"ui onAppCfgChange(\"" + text + "\")"}, journal_.entries());
    for (const auto& [number, value] : defaults) {
      EXPECT_EQ(value, item(number)) << "item " << number;
    }
    // The conference module's setters in the order of the keys.
    EXPECT_EQ((std::vector<std::string>{"setEnableWin7FfmpegH264", "setDisableVrbk", "setVqaMode",
                                        "setEchoDetectConfig", "setAnomalySoundDetectConfig",
                                        "setDisableAudioForceForwording", "EnableLumvestQpaAdvancedAbility",
                                        "setDisableReconnectWhenParsePacketError", "setDisablePortAttackDefense",
                                        "SetMediaWatchMinBandWidth", "setRecordQualityParam", "setEnableH264Hardware",
                                        "setEnableMagCapture", "setEnableBGMCaptureExcludeApp",
                                        "setRejoinAbnormityLeavedConf", "setSupportMusicDetectLevel"}),
              manager_testing::confCallNames());
    // The journal gives fields as text, hence the string comparisons. A setter with two parameters
    // gets both defaults in a single call, as setEchoDetectConfig does with 1 and 5000.
    EXPECT_EQ("1", lastConfField("setVqaMode", "value"));
    EXPECT_EQ("1", lastConfField("setEchoDetectConfig", "enable"));
    EXPECT_EQ("5000", lastConfField("setEchoDetectConfig", "timeInterval"));
    EXPECT_EQ("1", lastConfField("setAnomalySoundDetectConfig", "enable"));
    EXPECT_EQ("4000", lastConfField("setAnomalySoundDetectConfig", "timeInterval"));
    EXPECT_EQ("1", lastConfField("setEnableBGMCaptureExcludeApp", "value"));
    // Conference control keeps its own journal, so its setters are not in the name list above. By
    // default voting is on and closing the automatic hang-up is off.
    EXPECT_EQ("1", confctrlField("qor_confctrl_set_enable_vote", "enable"));
    EXPECT_EQ("0", confctrlField("qor_confctrl_close_auto_hangup", "value"));
  }
}

// Non-empty text that gives no object is treated differently from empty text: the empty text
// applies the defaults, while here no item is written and no setter runs, so the previous settings
// stay in force.
TEST_F(ConfigApplyAppTest, TextThatIsNoObjectReachesOnlyTheHost) {
  struct Case {
    const char* text;
    // True where the text parses as JSON but its root is not an object, as with [1,2] and 7; only
    // then is the root message logged. Text that does not parse at all leaves that message out.
    bool rootLine;
  };
  for (const Case& c : {Case{"not json", false}, Case{"{\"a\":", false}, Case{"[1,2]", true}, Case{"7", true}}) {
    SCOPED_TRACE(c.text);
    qor_cfg::testing::Reset();
    zel_conf_testing::ClearJournal();
    journal_.clear();
    commonlib_testing::LogCapture log;
    apply(c.text);
    EXPECT_EQ(std::vector<std::string>{"ui onAppCfgChange(\"" + std::string(c.text) + "\")"}, journal_.entries());
    // An empty snapshot is a stronger check than looking for defaults, since writing even one
    // default would fail it.
    EXPECT_TRUE(qor_cfg::testing::Snapshot().empty());
    EXPECT_TRUE(zel_conf_testing::Calls().empty());
    EXPECT_EQ(c.rootLine, log.contains("json root failed!"));
  }
}

// Each key's reading and conversion: text of jsoncpp, integers only as JSON
// integers, exact "1" and "0", decimal prefixes and the allowed capture types.
TEST_F(ConfigApplyAppTest, EachReadingAndConversionGivesItsValue) {
  // The switches fall into two kinds. Item 0 stays 1 unless the value reads as exactly "0", so
  // "false" leaves it on. Item 36 stays 0 unless the value reads as exactly "1", so " 1", "01" and
  // true leave it off, while the integer 1 turns it on.
  struct Case {
    std::string members;
    int itemNumber;
    int32_t expected;
  };
  // For the numbers, " -40ms" gives -40 because leading space is skipped and trailing text
  // ignored, and "99999999999" is clamped to 2147483647 for item 106. The integer 3000000000 does
  // not fit 32 bits, so item 84 takes its default 1, which the text "3" also gives. 12.0 counts as
  // an integer but 12.5 does not and gives 30. Capture type 5 is not an allowed one and becomes 0.
  const Case cases[] = {
      {R"("enableFfmpegH264":"false")", 0, 1},
      {R"("enableFfmpegH264":"0")", 0, 0},
      {R"("enableFfmpegH264":0)", 0, 0},
      {R"("certRevoked":"1")", 36, 1},
      {R"("certRevoked":" 1")", 36, 0},
      {R"("certRevoked":"01")", 36, 0},
      {R"("certRevoked":true)", 36, 0},
      {R"("certRevoked":1)", 36, 1},
      {R"("enableShowAnnotatorName":"")", 1, 1},
      {R"("enableAuxChannelV2":[0])", 3, 1},
      {R"("enableAuxChannelV2":"0")", 3, 0},
      {R"("multiStreamPacketSendFrequency":"3")", 84, 1},
      {R"("multiStreamPacketSendFrequency":3)", 84, 3},
      {R"("multiStreamPacketSendFrequency":3000000000)", 84, 1},
      {R"("shareScreenCaptureType":10)", 86, 10},
      {R"("shareScreenCaptureType":"7")", 86, 7},
      {R"("shareScreenCaptureType":5)", 86, 0},
      {R"("shareScreenCaptureType":"abc")", 86, 0},
      {R"("shareAPPCaptureType":11)", 87, 11},
      {R"("shareAPPSleepTime":" -40ms")", 106, -40},
      {R"("shareAPPSleepTime":"99999999999")", 106, 2147483647},
      {R"("renderCacheCount":"12ab")", 95, 12},
      {R"("originalRoomGain":12.0)", 33, 12},
      {R"("originalRoomGain":12.5)", 33, 30},
      {R"("mouseMaxFrameRate":{})", 99, 60},
      {R"("enableDnsResolve":"0")", 123, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    // Nothing is reset between the cases, because an application also writes the default of a key
    // its text lacks, which wipes out the previous case.
    apply(withSwitch(c.members));
    EXPECT_EQ(c.expected, item(c.itemNumber));
  }
}

TEST_F(ConfigApplyAppTest, ARenderCacheCountWithoutANumberWarnsAndTakesSix) {
  // The values are raw JSON: no digits, a no-break space written as a JSON escape, a number above
  // the 32-bit range and one just below it. Item 106 clamps the same "99999999999", whereas this
  // key rejects it.
  for (const char* value : {"\"abc\"", "\"\\u00a0\"", "\"99999999999\"", "\"-2147483649\""}) {
    SCOPED_TRACE(value);
    commonlib_testing::LogCapture log;
    apply(withSwitch(std::string("\"renderCacheCount\":") + value));
    EXPECT_EQ(6, item(95));
    EXPECT_TRUE(log.contains("config error! renderCacheCount:["));
  }
  // The smallest 32-bit value is still in range, so it must be stored as it is and without the
  // warning. One less, in the loop above, is refused.
  commonlib_testing::LogCapture log;
  apply(withSwitch(R"("renderCacheCount":"-2147483648")"));
  // The literal 2147483648 does not fit a 32-bit int, so it is made a long long before the minus
  // sign is applied.
  EXPECT_EQ(-2147483648LL, item(95));
  EXPECT_FALSE(log.contains("config error! renderCacheCount:["));
}

TEST_F(ConfigApplyAppTest, TheVoteFollowsTheExactTextOne) {
  struct Case {
    const char* value;
    const char* expected;
  };
  // The value is compared as text, so true and 1.0 do not count as "1" although 1.0 is numerically
  // one. A null counts as a missing setting and takes the default 1.
  for (const Case& c : {Case{"true", "0"}, Case{"1", "1"}, Case{"1.0", "0"}, Case{"\"1\"", "1"}, Case{"null", "1"}}) {
    SCOPED_TRACE(c.value);
    apply(withSwitch(std::string("\"enableVote\":") + c.value));
    EXPECT_EQ(c.expected, confctrlField("qor_confctrl_set_enable_vote", "enable"));
  }
}

// Graphics capture needs a build at or above the configured one, never below
// 19041; magnifier capture needs system version 8 or 9.
TEST_F(ConfigApplyAppTest, CaptureSupportFollowsTheBuildAndTheSystemVersion) {
  // The last two fields are the expected results: wgc is compared with item 19 and mag with item
  // 23.
  struct Case {
    const char* minVersion;
    int build;
    int systemVersion;
    int32_t wgc;
    int32_t mag;
  };
  // A configured minimum of 10000 is raised to 19041, so build 19041 passes and 19040 fails. A
  // minimum of 22000 is used as given: 21999 fails and 22000 passes. With null the default minimum
  // is 22621, so 22620 fails and 22621 passes.
  const Case cases[] = {
      {"\"10000\"", 19041, 8, 1, 1}, {"\"10000\"", 19040, 9, 0, 1}, {"\"22000\"", 21999, 10, 0, 0},
      {"\"22000\"", 22000, 7, 1, 0}, {"null", 22620, 0, 0, 0},      {"null", 22621, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minVersion << " " << c.build << " " << c.systemVersion);
    // Both system values must be in place before the text is applied, because the application
    // turns them into the stored item values.
    mirt_testing::SetWindowsOsBuildNum(c.build);
    mirt_testing::SetWindowsSystemVersion(c.systemVersion);
    commonlib_testing::LogCapture log;
    apply(withSwitch(std::string("\"minVerSupportsWGC\":") + c.minVersion));
    EXPECT_EQ(c.wgc, item(19));
    EXPECT_EQ(c.mag, item(23));
    EXPECT_TRUE(log.contains("systemVersion: " + std::to_string(c.systemVersion)));
    EXPECT_TRUE(log.contains("osBuildNum:" + std::to_string(c.build)));
  }
}

TEST_F(ConfigApplyAppTest, MediaRecordAndAddressKeysReachTheirSetters) {
  // Numbers are accepted both as text and as JSON integers: the two bandwidths arrive as "800" and
  // 1500, and the record quality as 23 and "7". The empty echoDetectTimeInterval is there to show
  // that it counts as no number.
  apply(R"({"configuration":{"switchConfig":{"vqaMode":"3","closeAutoHangUp":"1","disableQPAVrbk":"1",
            "enableLumvestQpaAdvancedAbility":"1","minSupportMusicDetectLevel":"L2"},
          "bizConfig":{"media":{"echoAcceptabilityThreshold":"0.25","echoDetectNotifyInterval":"300",
                                "minBandWidth720p":"800","minBandWidth1080p":1500,"echoDetectTimeInterval":""},
                       "recordQuality":{"crf":23,"preset":"7"}},
          "addressConfig":{"middleGatawayUrlPath":"/mg/path"}}})");
  EXPECT_EQ("3", lastConfField("setVqaMode", "value"));
  EXPECT_EQ("1", lastConfField("setDisableVrbk", "disableQPAVrbk"));
  // This key is missing from the text but shares a call with disableQPAVrbk, so it is sent with
  // its default 0.
  EXPECT_EQ("0", lastConfField("setDisableVrbk", "disable360Vrbk"));
  EXPECT_EQ("1", lastConfField("EnableLumvestQpaAdvancedAbility", "value"));
  EXPECT_EQ("L2", lastConfField("setSupportMusicDetectLevel", "text"));
  EXPECT_EQ("5000", lastConfField("setEchoDetectConfig", "timeInterval"));
  // This setter and SetEchoDetectNotifyInterval are missing from the call list of the defaults
  // test: they run only when their key is given, so the call has to be checked before it is read.
  const auto threshold = zel_conf_testing::LastCall("SetEchoAcceptabilityThreshold");
  ASSERT_TRUE(threshold);
  // 0.25 is exact in binary, so plain equality is enough. The fallback -1 makes an unreadable
  // record fail the comparison.
  EXPECT_EQ(0.25f, threshold->RecordAs<float>().value_or(-1.0f));
  EXPECT_EQ("300", lastConfField("SetEchoDetectNotifyInterval", "value"));
  EXPECT_EQ("800", lastConfField("SetMediaWatchMinBandWidth", "minBandWidth720p"));
  EXPECT_EQ("1500", lastConfField("SetMediaWatchMinBandWidth", "minBandWidth1080p"));
  const auto quality = zel_conf_testing::LastCall("setRecordQualityParam");
  ASSERT_TRUE(quality);
  const auto record = quality->RecordAs<tagZelRecordQualityParam>();
  ASSERT_TRUE(record);
  EXPECT_EQ(23, record->crfParam);
  EXPECT_EQ(7, record->presetParam);
  EXPECT_EQ("1", confctrlField("qor_confctrl_close_auto_hangup", "value"));
  const auto path = qor_confctrl_testing::LastCall("qor_confctrl_set_mid_gateway_path");
  ASSERT_TRUE(path);
  EXPECT_EQ("/mg/path", path->RecordText());
}

// The last application wins: a key the next text lacks goes back to its default.
TEST_F(ConfigApplyAppTest, AKeyTheNextTextLacksReturnsToItsDefault) {
  // Both values differ from their defaults, 5 against 30 and 0 against 1, so the return to the
  // default can be seen. The item store is deliberately not reset between the two applications.
  apply(withSwitch(R"("originalRoomGain":5,"enableCursorRegionRender":"0")"));
  EXPECT_EQ(5, item(33));
  EXPECT_EQ(0, item(128));
  apply("{}");
  EXPECT_EQ(30, item(33));
  EXPECT_EQ(1, item(128));
}

}  // namespace
}  // namespace loginlogic

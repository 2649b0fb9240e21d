// The enterprise configuration read from the engine's corporate record: fields,
// the recording, invitation and server-codec rules, the sensitive-word text, and
// the band-width array that the module owns once read and frees exactly once.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "loginlogic_kro_result.h"
#include "loginlogic_manager.h"
#include "qor_commonlib/testing.h"
#include "qor_login/userdata_builder.h"
#include "qor_os_adapter/testing.h"

namespace loginlogic {
namespace {

using qor_login_testing::PutText;
using qor_login_testing::UserDataBuilder;

// The client type decides which server-codec flag counts. In the cases below, 8 selects the
// smart-room flag, while 0 and also 2 select the app flag.
constexpr int32_t kAppClient = 0;
constexpr int32_t kSmartRoomsClient = 8;

// Fills the record with values that can be told apart from the defaults used without a record. The
// ports are 20002 and 8443 instead of 10002 and 443, for example, and the bit rate is 4096 instead
// of 3072, so a field that was never read shows up.
void FillCorp(tagLOGIN_S_CORP_CONFIG& c) {
  c.hasRecordPerm = 1;
  c.isSMSEnable = 1;
  c.enablePstn = 1;
  c.enableAiMinutes = 2;
  // This function supplies no words, so the count has to stay zero to match.
  c.sensitiveWordNum = 0;
  c.videoType = 3;
  // Any mode but 5 would do here. Mode 5 makes the constructor clear hasRecordPerm, and the
  // expected value "1" for that field would no longer hold.
  c.confMode = 2;
  PutText(c.appId, "corp-app");
  c.firstPriorityPort = 20002;
  c.secondPriorityPort = 8443;
  PutText(c.pstnNumber, "+1-555-0100");
  c.supportWaitingRoom = 1;
  // Zero is the telling value here, because supportVad is 1 without a record. The same goes for
  // allowGuestStartConf, rendermode and meetingSDKDotSwitch further down.
  c.supportVad = 0;
  PutText(c.corpName, "Example Corp");
  c.shareProgrameType = 4;
  c.enableDetectMaxBWE = 1;
  c.pncTypeDataConf = 5;
  c.maxBitrateValue = 4096;
  c.barrageSwitch = 1;
  c.videoQuality = 2;
  // Each of the seven gets its own number, so reading a neighbour by mistake gives a wrong result.
  c.corpValue1 = 1;
  c.corpValue2 = 2;
  c.corpValue3 = 3;
  c.corpValue4 = 4;
  c.corpValue5 = 5;
  c.corpValue6 = 6;
  c.corpValue7 = 7;
  c.allowGuestStartConf = 0;
  c.joinBeforeHostTime = 15;
  c.corpEnableGuide = 1;
  c.enableShiMoDocsApplication = 1;
  c.isDisplayShiMoDocument = 1;
  c.corpFlag1 = 1;
  c.enableRequestAnnotation = 1;
  c.enableShowAddressBookStructure = 1;
  c.enableArAssist = 6;
  c.messageDisplayTime = 9;
  c.rendermode = 0;
  // The two codec flags differ, so configServerCodecType shows which of them was used: 1 for the
  // app client.
  c.enableServerCodecInApp = 1;
  c.enableServerCodecInSmartRoom = 0;
  c.corpEnableDataconfRTN = 1;
  c.corpEnableForbidScreenShots = 1;
  c.enableNewP2P = 1;
  c.supportMultiShare = 1;
  c.enableConfNss = 1;
  c.enableClientRecordInLumvest = 1;
  c.supportController = 1;
  c.enableSignalProxy = 1;
  c.enableProjection = 1;
  c.corpEnableSummary = 1;
  c.corpDisableConfSchedule = 1;
  c.corpDisableAddressBook = 1;
  c.supportCollaborateCapability = 1;
  c.corpEnableWatermark = 1;
  c.forceWatermark = 1;
  c.corpEnableDataGuardAudio = 1;
  c.corpEnableDataGuardVideo = 1;
  PutText(c.managePortalAddr, "https://portal.example.com");
  PutText(c.customDomainList, "a.example.com,b.example.com");
  c.allDotSwitch = 0;
  c.qosDotCap = 7;
  c.qosDotFeq = 8;
  c.mediaDotFeq = 9;
  c.meetingSDKDotSwitch = 0;
  c.dataDotFeq = 10;
  c.enableSuperResolution = 1;
  c.corpEnableIntelligentAssistant = 1;
  c.enableKelvMeetingSpecial = 1;
  c.corpDisableRoomsRecord = 1;
}

// One row of the field table: the name for the failure message, a function that reads the field as
// text, and the expected text. Comparing text lets integers, flags and strings share one table.
struct FieldCase {
  const char* field;
  std::function<std::string(const CorpConfigInfo&)> actual;
  std::string expected;
};

// The overloads keep the kind of a field visible. A bool prints as "true" and an integer as "1",
// so changing a field from one to the other breaks its row. A 64-bit integer field would match
// several overloads equally well and not compile.
std::string Str(int32_t value) { return std::to_string(value); }
std::string Str(uint32_t value) { return std::to_string(value); }
std::string Str(bool value) { return value ? "true" : "false"; }
std::string Str(const std::string& value) { return value; }

// Uses the one name both as the label and as the member to read, so the two cannot drift apart.
// The lambda captures nothing, and a new field needs just one more row.
#define FIELD(name, expected) \
  FieldCase { #name, [](const CorpConfigInfo& c) { return Str(c.name); }, expected }

// Not every row comes straight from the record. adminType and userType are the constructor
// arguments 1 and 4, configServerCodecType is chosen from the codec flags, and
// isCorpEnableInvitation depends on configuration items, which are not set here, so it is false.
TEST(CorpConfigFromRecord, EveryFieldComesFromItsPlace) {
  UserDataBuilder builder;
  tagLOGIN_S_CORP_CONFIG& record = builder.Data().corpConfig;
  FillCorp(record);
  const CorpConfigInfo corp(&record, 1, 4, kAppClient);
  const std::vector<FieldCase> cases = {
      FIELD(hasRecordPerm, "1"),
      FIELD(sensitiveWordNum, "0"),
      FIELD(enablePstn, "1"),
      FIELD(enableAiMinutes, "2"),
      FIELD(confMode, "2"),
      FIELD(isSMSEnable, "1"),
      FIELD(appId, "corp-app"),
      FIELD(videoType, "3"),
      FIELD(firstPriorityPort, "20002"),
      FIELD(secondPriorityPort, "8443"),
      FIELD(pstnNumber, "+1-555-0100"),
      FIELD(supportWaitingRoom, "1"),
      FIELD(supportVad, "0"),
      FIELD(barrageSwitch, "1"),
      FIELD(adminType, "1"),
      FIELD(userType, "4"),
      FIELD(isCorpEnableInvitation, "false"),
      FIELD(shareProgrameType, "4"),
      FIELD(vmrPkgCount, "0"),
      FIELD(vmrPkgUsedCount, "0"),
      FIELD(corpName, "Example Corp"),
      FIELD(enableDetectMaxBWE, "true"),
      FIELD(pncTypeDataConf, "5"),
      FIELD(maxBitrateValue, "4096"),
      FIELD(videoQuality, "2"),
      FIELD(corpValue1, "1"),
      FIELD(corpValue2, "2"),
      FIELD(corpValue3, "3"),
      FIELD(corpValue4, "4"),
      FIELD(corpValue5, "5"),
      FIELD(corpValue6, "6"),
      FIELD(corpValue7, "7"),
      FIELD(allowGuestStartConf, "false"),
      FIELD(joinBeforeHostTime, "15"),
      FIELD(corpEnableGuide, "true"),
      FIELD(enableShiMoDocsApplication, "true"),
      FIELD(isDisplayShiMoDocument, "true"),
      FIELD(corpFlag1, "true"),
      FIELD(enableRequestAnnotation, "true"),
      FIELD(enableShowAddressBookStructure, "true"),
      FIELD(enableArAssist, "6"),
      FIELD(messageDisplayTime, "9"),
      FIELD(rendermode, "0"),
      FIELD(configServerCodecType, "1"),
      FIELD(enableServerCodecInApp, "true"),
      FIELD(enableServerCodecInSmartRoom, "false"),
      FIELD(corpEnableDataconfRTN, "true"),
      FIELD(corpEnableForbidScreenShots, "true"),
      FIELD(enableNewP2P, "true"),
      FIELD(supportMultiShare, "true"),
      FIELD(enableConfNss, "true"),
      FIELD(enableClientRecordInLumvest, "true"),
      FIELD(supportController, "true"),
      FIELD(enableSignalProxy, "true"),
      FIELD(enableProjection, "true"),
      FIELD(corpEnableSummary, "true"),
      FIELD(corpDisableConfSchedule, "true"),
      FIELD(corpDisableAddressBook, "true"),
      FIELD(supportCollaborateCapability, "true"),
      FIELD(corpEnableWatermark, "true"),
      FIELD(forceWatermark, "true"),
      FIELD(corpEnableDataGuardAudio, "true"),
      FIELD(corpEnableDataGuardVideo, "true"),
      FIELD(managePortalAddr, "https://portal.example.com"),
      FIELD(customDomainList, "a.example.com,b.example.com"),
      FIELD(allDotSwitch, "false"),
      FIELD(qosDotCap, "7"),
      FIELD(qosDotFeq, "8"),
      FIELD(mediaDotFeq, "9"),
      FIELD(meetingSDKDotSwitch, "false"),
      FIELD(dataDotFeq, "10"),
      FIELD(enableSuperResolution, "true"),
      FIELD(corpEnableIntelligentAssistant, "true"),
      FIELD(enableKelvMeetingSpecial, "true"),
      FIELD(corpDisableRoomsRecord, "true"),
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(c.actual(corp), c.expected) << c.field;
  }
}

// A null record is accepted and leaves the member defaults in place, while the two type arguments
// are still taken over: 0 and 2 here. An object built without arguments has -1 for both, so the
// two cases remain distinguishable.
TEST(CorpConfigFromRecord, DefaultsWithoutARecord) {
  const CorpConfigInfo fromNull(nullptr, 0, 2, kAppClient);
  EXPECT_EQ(fromNull.adminType, 0);
  EXPECT_EQ(fromNull.userType, 2);
  EXPECT_EQ(fromNull.firstPriorityPort, 10002);
  EXPECT_EQ(fromNull.secondPriorityPort, 443);
  EXPECT_EQ(fromNull.supportVad, 1);
  EXPECT_EQ(fromNull.maxBitrateValue, 3072);
  EXPECT_EQ(fromNull.corpValue3, 8192);
  EXPECT_TRUE(fromNull.allowGuestStartConf);
  EXPECT_EQ(fromNull.rendermode, 1);
  EXPECT_EQ(fromNull.qosDotCap, 2u);
  EXPECT_TRUE(fromNull.meetingSDKDotSwitch);
  const CorpConfigInfo defaults;
  EXPECT_EQ(defaults.adminType, -1);
  EXPECT_EQ(defaults.userType, -1);
  // The detection settings follow the same rule: a null record gives usable defaults instead of a
  // crash.
  const DetectConfigInfo detect(nullptr);
  EXPECT_FALSE(detect.needDetect);
  EXPECT_EQ(detect.delay, 2);
  EXPECT_EQ(detect.jitter, 2);
  EXPECT_EQ(detect.lossRatio, 3);
}

// In mode 5 a non-zero permission is cleared, and the message is logged only when something
// changed. The pair 5/7 becomes 0 with a message, 5/0 stays 0 in silence, and 3/1 keeps its
// permission.
TEST(CorpConfigFromRecord, RtcConferencesCannotBeRecorded) {
  struct Case {
    int32_t confMode;
    int32_t hasRecordPerm;
    int32_t expected;
    bool logged;
  };
  const Case cases[] = {{5, 1, 0, true}, {5, 0, 0, false}, {3, 1, 1, false}, {5, 7, 0, true}};
  // The lowest level needed is opened for the whole loop. If the message were filtered out, the
  // cases that expect it would fail although the permission was handled correctly.
  commonlib_testing::ScopedLogLevel everything(LOG_LEVEL_DEBUG);
  for (const Case& c : cases) {
    UserDataBuilder builder;
    builder.Data().corpConfig.confMode = c.confMode;
    builder.Data().corpConfig.hasRecordPerm = c.hasRecordPerm;
    // A new capture for each case keeps the message of an earlier case from counting for this one.
    // It has to exist before the constructor runs, because the message is written there.
    commonlib_testing::LogCapture capture;
    const CorpConfigInfo corp(&builder.Data().corpConfig, 0, 0, kAppClient);
    EXPECT_EQ(corp.hasRecordPerm, c.expected) << c.confMode << "/" << c.hasRecordPerm;
    EXPECT_EQ(capture.contains("rtc not support record, change hasRecordPerm to false!"), c.logged);
  }
}

// Two conditions must hold: the switch is exactly "true" in lower case, and the rule admits the
// admin type. In the cases, rule 0 admits -1 and 5, rule 1 admits 0 and 1 but neither -1 nor 2,
// and rule 2 turns 1 away. The text "abc" reads as 0 and therefore admits type 5.
TEST(CorpConfigFromRecord, InvitationNeedsTheExactTrueAndARuleThatAdmitsTheUser) {
  struct Case {
    std::optional<std::string> enable;
    std::optional<std::string> rule;
    int32_t adminType;
    bool expected;
  };
  const Case cases[] = {
      {"True", "0", 0, false},
      {"true", std::nullopt, -1, true},  // a missing rule reads 0
      {"true", "0", -1, true},
      {"true", "1", -1, false},
      {"true", "1", 0, true},
      {"true", "1", 1, true},
      {"true", "1", 2, false},
      {"true", "2", 1, false},
      {"true", "abc", 5, true},  // not a number: 0
      {"false", "0", 0, false},
      {std::nullopt, "0", 0, false},
  };
  for (const Case& c : cases) {
    // The unrelated item comes first, so the lookup has to go by name and not by position. An
    // empty optional leaves its item out completely, which is a different case from an item with
    // an empty value.
    std::vector<std::pair<std::string, std::string>> items = {{"other", "x"}};
    if (c.enable) {
      items.emplace_back("corpEnableInvitation", *c.enable);
    }
    if (c.rule) {
      items.emplace_back("corpInvitationPermissionRule", *c.rule);
    }
    UserDataBuilder builder;
    builder.SetConfigItems(items);
    const CorpConfigInfo corp(&builder.Data().corpConfig, c.adminType, 0, kAppClient);
    EXPECT_EQ(corp.isCorpEnableInvitation, c.expected)
        << c.enable.value_or("<none>") << " " << c.rule.value_or("<none>") << " " << c.adminType;
    // Feeds the same inputs to the static rule directly, so the rule and the constructor that
    // applies it cannot drift apart. A missing switch compares unequal to "true", and a missing
    // rule becomes an empty text, which atoi turns into 0.
    EXPECT_EQ(CorpConfigInfo::invitationEnabled(c.enable == std::string("true"),
                                                std::atoi(c.rule.value_or("").c_str()), c.adminType),
              c.expected);
  }
}

// The list keeps duplicates in their original order, and only the lookup by name settles on the
// first one.
TEST(CorpConfigFromRecord, ConfigItemsKeepTheirOrderAndTheFirstOfANameCounts) {
  UserDataBuilder builder;
  builder.SetConfigItems({{"key", "first"}, {"other", "o"}, {"key", "second"}});
  const CorpConfigInfo corp(&builder.Data().corpConfig, 0, 0, kAppClient);
  ASSERT_EQ(corp.configItems.size(), 3u);
  EXPECT_EQ(corp.configItems[2].value, "second");
  EXPECT_EQ(corp.getConfigItemValue("key"), "first");
  // Names are case-sensitive. An unknown name gives an empty text, so a caller cannot tell a
  // missing item from one whose value is empty.
  EXPECT_EQ(corp.getConfigItemValue("Key"), "");
  EXPECT_EQ(corp.getConfigItemValue("missing"), "");

  // A negative count reads nothing; a null array with a count reads nothing.
  builder.Data().corpConfig.configItemNum = -2;
  EXPECT_TRUE(CorpConfigInfo(&builder.Data().corpConfig, 0, 0, kAppClient).configItems.empty());
  // The count is made positive again, so that in the next check only the null pointer can be the
  // reason for the empty list.
  builder.Data().corpConfig.configItemNum = 3;
  builder.Data().corpConfig.configItems = nullptr;
  EXPECT_TRUE(CorpConfigInfo(&builder.Data().corpConfig, 0, 0, kAppClient).configItems.empty());
}

// The words are handed on as JSON text. The count is the one from the record, while absent entries
// are left out of the array, so the two numbers may differ.
TEST(CorpConfigFromRecord, SensitiveWordsBecomeAJsonArrayOfThePresentWords) {
  UserDataBuilder none;
  const CorpConfigInfo withoutWords(&none.Data().corpConfig, 0, 0, kAppClient);
  EXPECT_EQ(withoutWords.sensitiveWordNum, 0);
  // Without words the text is that of a JSON null value, neither an empty string nor an empty
  // array. Code that parses it must be ready for a null.
  EXPECT_EQ(withoutWords.sensitiveWords, Json::Value().toStyledString());

  UserDataBuilder builder;
  // The middle entry is absent. The count remains 3, but the array has two elements and the third
  // word moves to index 1. Its quotation marks show that the text is escaped properly.
  builder.SetSensitiveWords({std::string("alpha"), std::nullopt, std::string("gamma \"quoted\"")});
  const CorpConfigInfo corp(&builder.Data().corpConfig, 0, 0, kAppClient);
  EXPECT_EQ(corp.sensitiveWordNum, 3);
  Json::Value parsed;
  // Parsed back instead of compared as text, so the test does not depend on the spacing or line
  // breaks of the JSON writer.
  std::istringstream text(corp.sensitiveWords);
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &parsed, nullptr));
  ASSERT_TRUE(parsed.isArray());
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0].asString(), "alpha");
  EXPECT_EQ(parsed[1].asString(), "gamma \"quoted\"");
}

// The module owns the engine's band-width array once it has read it: it frees it
// through the shared allocator and clears the record's pointer, so a second
// reading of the same record frees nothing.
TEST(CorpConfigFromRecord, TheBandWidthArrayIsFreedExactlyOnce) {
  // Taken before the builder exists. The later checks are relative to this number, so allocations
  // still alive from elsewhere do not matter.
  const long long before = mirt_testing::LiveAllocations();
  UserDataBuilder builder;
  ASSERT_TRUE(builder.SetBandWidths({{"360p", 512}, {"720p", 1536}, {"1080p", 3072}}));
  // The array is a single block of the shared allocator, whatever the number of its entries.
  EXPECT_EQ(mirt_testing::LiveAllocations(), before + 1);

  // Reading happens in the constructor: when it returns, the live count is back at its start and
  // the record no longer points to the array.
  const LoginResultInfo first(0, builder.Record());
  EXPECT_EQ(mirt_testing::LiveAllocations(), before);
  EXPECT_EQ(builder.Data().corpConfig.videoQualityBandWidths, nullptr);
  // The entries are read after the engine's array has been freed, so the result must hold copies
  // and not pointers into that array.
  const std::vector<VideoQualityBandWidth>& widths = first.corpConfigInfo.videoQualityBandWidths;
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_EQ(widths[0].name, "360p");
  EXPECT_EQ(widths[0].value, 512);
  EXPECT_EQ(widths[2].name, "1080p");
  EXPECT_EQ(widths[2].value, 3072);

  // The pointer is now null, so this reading finds no widths. A second release would push the live
  // count below its starting value.
  const LoginResultInfo second(0, builder.Record());
  EXPECT_TRUE(second.corpConfigInfo.videoQualityBandWidths.empty());
  EXPECT_EQ(mirt_testing::LiveAllocations(), before);
}

// Ownership does not depend on the count: with 0 or -4 nothing is read from the array, yet it
// still has to be released, or each such record would leak it.
TEST(CorpConfigFromRecord, ABandWidthArrayWithoutAPositiveCountIsStillReleased) {
  const long long before = mirt_testing::LiveAllocations();
  for (int32_t count : {0, -4}) {
    UserDataBuilder builder;
    ASSERT_TRUE(builder.SetBandWidths({{"360p", 512}}));
    // The builder has just supplied a real array with one entry. Only the count is overwritten, so
    // pointer and count contradict each other.
    builder.Data().corpConfig.videoQualityBandWidthNum = count;
    const CorpConfigInfo corp(&builder.Data().corpConfig, 0, 0, kAppClient);
    EXPECT_TRUE(corp.videoQualityBandWidths.empty()) << count;
    EXPECT_EQ(mirt_testing::LiveAllocations(), before) << count;
  }
  // The opposite contradiction: a count of 5 with no array. Nothing may be read through the null
  // pointer and nothing is freed.
  UserDataBuilder withoutArray;
  withoutArray.Data().corpConfig.videoQualityBandWidthNum = 5;
  EXPECT_TRUE(CorpConfigInfo(&withoutArray.Data().corpConfig, 0, 0, kAppClient).videoQualityBandWidths.empty());
  EXPECT_EQ(mirt_testing::LiveAllocations(), before);
}

// In the cases only client type 8 uses the smart-room flag, and types 0 and 2 use the app flag.
// The last case has an app flag of 3 and expects 1, so any non-zero flag is reduced to 1.
TEST(CorpConfigFromRecord, TheServerCodecFollowsTheFlagOfThisKindOfClient) {
  struct Case {
    int32_t clientType;
    uint32_t appFlag;
    uint32_t smartRoomFlag;
    uint32_t expected;
  };
  // In each case exactly one of the two flags is set, so taking the wrong one always gives the
  // wrong number.
  const Case cases[] = {{kSmartRoomsClient, 0, 1, 1},
                        {kAppClient, 0, 1, 0},
                        {kAppClient, 1, 0, 1},
                        {kSmartRoomsClient, 1, 0, 0},
                        {2, 3, 0, 1}};
  for (const Case& c : cases) {
    UserDataBuilder builder;
    builder.Data().corpConfig.enableServerCodecInApp = c.appFlag;
    builder.Data().corpConfig.enableServerCodecInSmartRoom = c.smartRoomFlag;
    const CorpConfigInfo corp(&builder.Data().corpConfig, 0, 0, c.clientType);
    EXPECT_EQ(corp.configServerCodecType, c.expected) << c.clientType << " " << c.appFlag << c.smartRoomFlag;
    // Both flags are also kept in their own fields, whatever the client type. The type affects
    // only configServerCodecType.
    EXPECT_EQ(corp.enableServerCodecInApp, c.appFlag != 0);
    EXPECT_EQ(corp.enableServerCodecInSmartRoom, c.smartRoomFlag != 0);
  }
}

// LoginResultInfo has no parameter for the client type and takes it from the shared login manager.
// The same record therefore gives 1 or 0, depending on what the manager holds when the result is
// built.
TEST(CorpConfigFromRecord, TheResultAsksTheLoginRecordForTheClientType) {
  // The manager is a single object that outlives the test, so a type set here stays in force until
  // it is set again. The last call leaves the app client behind.
  auto setClientType = [](int32_t type) {
    LoginManager::getInst().updateLoginManagerInfo([type](LoginManagerInfo& info) { info.authInfo.clientType = type; });
  };
  UserDataBuilder builder;
  // Only the smart-room flag is switched on, so the result changes with the client type and with
  // nothing else.
  builder.Data().corpConfig.enableServerCodecInSmartRoom = 1;
  setClientType(kSmartRoomsClient);
  // The result must be built after the type has been set. One built earlier would keep the codec
  // choice made in its constructor.
  EXPECT_EQ(LoginResultInfo(0, builder.Record()).corpConfigInfo.configServerCodecType, 1u);
  setClientType(kAppClient);
  EXPECT_EQ(LoginResultInfo(0, builder.Record()).corpConfigInfo.configServerCodecType, 0u);
}

TEST(CorpConfigFromRecord, TheDumpsNameEveryValueByItsField) {
  commonlib_testing::ScopedLogLevel everything(LOG_LEVEL_DEBUG);
  UserDataBuilder builder;
  FillCorp(builder.Data().corpConfig);
  // Built before the capture starts, so a message from the constructor cannot add to the number of
  // lines checked below.
  const CorpConfigInfo corp(&builder.Data().corpConfig, 1, 4, kAppClient);
  commonlib_testing::LogCapture capture;
  corp.toInfoLog();
  // The middle flag differs from both neighbours, so printing it under an adjacent label would be
  // noticed. The expected values are 0, 1, 0 in that order.
  UserConfigInfo(false, true, false).toInfoLog();
  const std::vector<std::string> lines = capture.lines();
  // Each dump must be exactly one log line. The check is fatal because the following ones index
  // both lines.
  ASSERT_EQ(lines.size(), 2u);
  // Matching several labels with their values in one piece also fixes their order and the
  // separators between them.
  EXPECT_NE(lines[0].find(", hasRecordPerm = 1, enablePstn = 1, enableAiMinutes = 2, sensitiveWordNum = 0, "),
            std::string::npos);
  EXPECT_NE(lines[0].find(", appId = corp-app, "), std::string::npos);
  // Flags appear in the dump as 1 or 0, not as the words true and false.
  EXPECT_NE(lines[0].find(", corpEnableIntelligentAssistant = 1, corpDisableRoomsRecord = 1"), std::string::npos);
  EXPECT_NE(lines[1].find(", onlineLinkageNotification = 0, enableServerCodec = 1, basicCallAbility = 0"),
            std::string::npos);
}

}  // namespace
}  // namespace loginlogic

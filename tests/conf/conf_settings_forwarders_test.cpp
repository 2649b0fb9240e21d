// The conference bridge's outbound operations: each makes its one call of the
// conference module with its arguments unchanged, writes only its own log line
// (or none), and returns the module's result where it has one. Also the
// conversions of the corporate resources and the region-control queries with
// their edge cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine_records.h"
#include "loginlogic_callconf.h"
#include "loginlogic_config_records.h"
#include "loginlogic_login_records.h"
#include "loginlogic_query_records.h"
#include "qor_commonlib/testing.h"
#include "zel_conf/testing.h"
#include "zel_conf/zel_conf.h"
#include "zelsdk_login.h"

namespace {

using loginlogic::CallConfManager;
using manager_testing::FieldText;

using Fields = std::map<std::string, std::string>;

CallConfManager& bridge() { return CallConfManager::getInst(); }

// The module's journal, scripted answers and forced results are global. Resetting them on both
// sides keeps a test independent of what ran before it and leaves nothing for the next.
class ConfSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { zel_conf_testing::Reset(); }
  void TearDown() override { zel_conf_testing::Reset(); }
};

// One row of the forwarding table. The call is wrapped in a function without arguments, so
// operations with different parameters and return types can run through the same loop.
struct ForwardCase {
  const char* what;
  std::function<int()> call;  // the operation's result, 0 for those without one
  const char* function;       // the conference module's operation reached
  Fields fields;
  const char* logLine;        // nullptr: the operation logs nothing
  // Tells the loop whether to force a result and expect it back. For operations without a result
  // the wrapper returns a plain 0, which says nothing about the module.
  bool returnsResult;
};

// The bridge's name and the module's name can differ: logOut reaches NotifyLogOut,
// notifySwitchToBackground reaches SwitchToBackground, and setSipStatusZero reaches SetSipStatus
// with a fixed 0. A new forwarding operation needs a row here with all its fields, because the
// loop compares the field map as a whole.
std::vector<ForwardCase> forwardCases() {
  return {
      {"logOut", [] { return bridge().logOut(); }, "NotifyLogOut", {}, nullptr, true},
      {"notifyCleanChangeName", [] { bridge().notifyCleanChangeName(); return 0; }, "notifyCleanChangeName", {},
       nullptr, false},
      {"notifyNonceLoginFailed", [] { bridge().notifyNonceLoginFailed(412100031u); return 0; },
       "notifyNonceLoginFailed", {{"value", "412100031"}}, "errorcode = 412100031", false},
      {"notifyReconnectStatus", [] { bridge().notifyReconnectStatus(ZEL_RECONNECT_STATUS_SUCCESS); return 0; },
       "notifyReconnectStatus", {{"value", "2"}}, "status = 2", false},
      {"notifySwitchTemplateFailed", [] { bridge().notifySwitchTemplateFailed(); return 0; },
       "notifySwitchTemplateFailed", {}, nullptr, false},
      {"notifySwitchToBackground", [] { return bridge().notifySwitchToBackground(); }, "SwitchToBackground", {},
       nullptr, true},
      {"notifySwitchToForeground", [] { return bridge().notifySwitchToForeground(); }, "SwitchToForeground", {},
       nullptr, true},
      {"resetWssDestoryAndStatus", [] { bridge().resetWssDestoryAndStatus(); return 0; }, "resetWssDestoryAndStatus",
       {}, nullptr, false},
      {"setSipStatusZero", [] { bridge().setSipStatusZero(); return 0; }, "SetSipStatus", {{"value", "0"}}, nullptr,
       false},
      {"startRejoinAbnormityLeavedConf", [] { bridge().startRejoinAbnormityLeavedConf(); return 0; },
       "startRejoinAbnormityLeavedConf", {}, "start:", false},
      {"transcodeInfoDotData", [] { bridge().transcodeInfoDotData(); return 0; }, "transcodeInfoDotData", {},
       nullptr, false},
      {"setAccountCorpID", [] { bridge().setAccountCorpID("corp-31"); return 0; }, "setAccountCorpID",
       {{"text", "corp-31"}}, nullptr, false},
      {"setUserUuid", [] { bridge().setUserUuid("uuid-8"); return 0; }, "setUserUuid", {{"text", "uuid-8"}}, nullptr,
       false},
      {"setConfCorpID", [] { bridge().setConfCorpID("guest-corp"); return 0; }, "setConfCorpID",
       {{"text", "guest-corp"}}, nullptr, false},
      {"setConfRegionName", [] { bridge().setConfRegionName("region-east"); return 0; }, "setConfRegionName",
       {{"text", "region-east"}}, nullptr, false},
      {"setHasZamvelProxy", [] { bridge().setHasZamvelProxy(1u); return 0; }, "setHasZamvelProxy", {{"value", "1"}},
       nullptr, false},
      {"SetAllDotSwitch", [] { bridge().SetAllDotSwitch(false); return 0; }, "SetAllDotSwitch", {{"value", "0"}},
       nullptr, false},
      {"SetMeetingSDKDotSwitch", [] { bridge().SetMeetingSDKDotSwitch(true); return 0; }, "SetMeetingSDKDotSwitch",
       {{"value", "1"}}, nullptr, false},
      {"SetEnableSuperResolution", [] { bridge().SetEnableSuperResolution(true); return 0; },
       "SetEnableSuperResolution", {{"value", "1"}}, nullptr, false},
      {"SetDataDotFeq", [] { bridge().SetDataDotFeq(17u); return 0; }, "SetDataDotFeq", {{"value", "17"}}, nullptr,
       false},
      {"SetMediaDotConfig", [] { bridge().SetMediaDotConfig(3u, 4u, 9u); return 0; }, "SetMediaDotConfig",
       {{"qosDotCap", "3"}, {"qosDotFeq", "4"}, {"mediaDotFeq", "9"}}, nullptr, false},
      {"notifyLogoutLeaveConf", [] { bridge().notifyLogoutLeaveConf(); return 0; }, "notifyLogoutLeaveConf", {},
       "IN", false},
      {"resetAnonyConfStateSucess", [] { bridge().resetAnonyConfStateSucess(); return 0; },
       "resetAnonyConfStateSucess", {}, nullptr, false},
      {"setIsNuvletApp", [] { return bridge().setIsNuvletApp(1u); }, "SetIsNuvletApp", {{"value", "1"}},
       "isNuvlet: 1", true},
      {"notifyUploadKeyLog without a record", [] { bridge().notifyUploadKeyLog(nullptr); return 0; },
       "notifyUploadKeyLog", {{"info", "null"}}, nullptr, false},
  };
}

TEST_F(ConfSettingsTest, EachOperationMakesItsOneCallWithItsLogLineAndResult) {
  // Any non-zero value would do: it differs from the 0 of the wrappers, so an operation that
  // swallowed the module's result would be noticed.
  constexpr int kForced = 23;
  for (const ForwardCase& c : forwardCases()) {
    SCOPED_TRACE(c.what);
    // Resets for each row, so that exactly one call can be demanded below and no forced result is
    // left over from the row before.
    zel_conf_testing::Reset();
    if (c.returnsResult) {
      zel_conf_testing::ForceResult(c.function, kForced, 1);
    }
    commonlib_testing::LogCapture log;
    const int result = c.call();

    const auto calls = zel_conf_testing::Calls();
    // Must be an ASSERT, since the lines below read the first entry. It also fails if an operation
    // makes a second call to the module.
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(c.function, calls[0].function);
    EXPECT_EQ(c.fields, calls[0].fields);
    EXPECT_EQ(c.returnsResult ? kForced : 0, result);
    // Only lines of this thread count, so log output from elsewhere in the process cannot upset a
    // row that expects none.
    const std::vector<std::string> lines = log.linesFromThisThread();
    if (c.logLine == nullptr) {
      // The front() is evaluated only when the expectation fails, and then there is at least one
      // line, so it is never called on an empty list.
      EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
      ASSERT_EQ(1u, lines.size());
      // A search for part of the line, so prefixes may change without breaking the row; the number
      // of lines is exact.
      EXPECT_NE(std::string::npos, lines[0].find(c.logLine)) << lines[0];
    }
  }
}

TEST_F(ConfSettingsTest, TheOwnAccountAndTheKeyLogRequestReachTheModuleAsTheyWere) {
  tagZelAccountInfo account{};
  // Copies the 8 characters without a terminator; the zero-initialised record supplies it.
  std::memcpy(account.account, "sip-4711", 8);
  // A third account that fills its field: the module reads it bounded.
  std::memset(account.thirdAccount, 'x', sizeof(account.thirdAccount));
  bridge().SetSelfAccountInfo(account);
  const auto sent = zel_conf_testing::LastCall("SetSelfAccountInfo");
  ASSERT_TRUE(sent.has_value());
  const auto record = sent->RecordAs<tagZelAccountInfo>();
  ASSERT_TRUE(record.has_value());
  // The whole record must arrive byte for byte, including the field that has no terminator.
  EXPECT_EQ(0, std::memcmp(&account, &*record, sizeof(account)));
  // A read that ran past the field would give a longer text than its size, so this checks the
  // bound too.
  EXPECT_EQ(std::string(sizeof(account.thirdAccount), 'x'), sent->fields.at("thirdAccount"));

  tagZelUploadKeyLogInfo keyLog{};
  std::strcpy(keyLog.zipName, "key_20260101.zip");
  keyLog.uploadFlag = 1;
  bridge().notifyUploadKeyLog(&keyLog);
  const auto upload = zel_conf_testing::LastCall("notifyUploadKeyLog");
  ASSERT_TRUE(upload.has_value());
  const auto copied = upload->RecordAs<tagZelUploadKeyLogInfo>();
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ("key_20260101.zip", FieldText(copied->zipName));
  // The record is read back from the journal, not from keyLog, so it shows what the bridge handed
  // over.
  EXPECT_EQ(1u, copied->uploadFlag);
}

TEST_F(ConfSettingsTest, TheAppIdAuthorisationSendsItsIdAndUserIdAndReturnsTheResult) {
  loginlogic::AppIdAuthorizeInfo info;
  info.m_signature = "signature-secret";
  info.m_appId = "app-12";
  info.m_corpId = "corp-12";
  info.m_userId = "user-12";
  info.m_nonce = "nonce-secret";
  // Forced for one call. The same 6 must come back from the bridge and appear in its second log
  // line.
  zel_conf_testing::ForceResult("DistributeAppAuthInfo", 6, 1);
  commonlib_testing::LogCapture log;
  EXPECT_EQ(6, bridge().distributeAppIdAuthInfo(info));

  const auto calls = zel_conf_testing::Calls();
  ASSERT_EQ(1u, calls.size());
  // The complete map is compared, so a signature, nonce or corporation id among the recorded
  // fields would fail the test.
  EXPECT_EQ((Fields{{"appId", "app-12"}, {"userId", "user-12"}}), calls[0].fields);
  const std::vector<std::string> lines = log.linesFromThisThread();
  // One line before the call and one with the result after it; neither may contain the signature
  // or the nonce.
  ASSERT_EQ(2u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("[callconf] [config] start!"));
  EXPECT_NE(std::string::npos, lines[1].find("[callconf] [config] ret = 6"));
  EXPECT_FALSE(log.contains("signature-secret"));
  EXPECT_FALSE(log.contains("nonce-secret"));
}

TEST_F(ConfSettingsTest, QueriesPassTheModulesAnswersOn) {
  // Without a scripted name the answer is an empty text.
  EXPECT_EQ("", bridge().GetKeyLogZipName());
  zel_conf_testing::SetKeyLogZipName("key_log_7.zip");
  EXPECT_EQ("key_log_7.zip", bridge().GetKeyLogZipName());
  // Both queries reached the module, so the bridge keeps no copy of the first answer; otherwise
  // the new name would have been missed.
  EXPECT_EQ(2u, zel_conf_testing::CallCount("GetKeyLogZipName"));

  // Any non-zero answer is true.
  for (const int answer : {0, 1, -3, 7}) {
    // The -3 matters: a test for "greater than 0" would turn it into false.
    SCOPED_TRACE(answer);
    zel_conf_testing::SetConfMngIsOk(answer);
    zel_conf_testing::SetIsInConf(answer);
    EXPECT_EQ(answer != 0, bridge().getConfMngIsOk());
    EXPECT_EQ(answer != 0, bridge().isInConf());
  }
  // The deregistration has nothing to undo on this side.
  zel_conf_testing::ClearJournal();
  // Returns 0 without calling the module, which the emptied journal confirms.
  EXPECT_EQ(0, bridge().sipDeregister());
  EXPECT_TRUE(zel_conf_testing::Calls().empty());
}

TEST_F(ConfSettingsTest, ScriptedAnswersHoldUntilTheResetAndAForcedResultStillWins) {
  zel_conf_testing::SetIsJoiningConf(1);
  zel_conf_testing::SetConfMngIsOk(1);
  zel_conf_testing::SetIsInConf(1);
  zel_conf_testing::SetKeyLogZipName("kept.zip");
  // Asks the module directly, without the bridge, to check the test double itself.
  EXPECT_EQ(1, SdkPrivateCallConfManager::IsJoiningConf());
  EXPECT_EQ(1, zel_conf_is_inconf());
  // Lasts for one call: the first query sees the forced 0 and gives false, the second falls back
  // to the scripted 1 and gives true.
  zel_conf_testing::ForceResult("GetConfMngIsOk", 0, 1);
  EXPECT_FALSE(bridge().getConfMngIsOk());
  EXPECT_TRUE(bridge().getConfMngIsOk());

  // The reset takes back the scripted answers as well as the journal, so all four queries return
  // to 0, false or an empty text.
  zel_conf_testing::Reset();
  EXPECT_EQ(0, SdkPrivateCallConfManager::IsJoiningConf());
  EXPECT_EQ(0, zel_conf_is_inconf());
  EXPECT_FALSE(bridge().getConfMngIsOk());
  EXPECT_EQ("", bridge().GetKeyLogZipName());
}

// Builds one entry of the corporate list, which pairs a quality name with its bandwidth.
loginlogic::LoginVideoQualityBandWidth level(const char* name, int32_t bandWidth) {
  loginlogic::LoginVideoQualityBandWidth entry;
  entry.videoQuality = name;
  entry.bandWidth = bandWidth;
  return entry;
}

TEST_F(ConfSettingsTest, TheCorporateLevelListFillsItsSlotsLaterEntriesWinAndUnknownNamesAreIgnored) {
  loginlogic::LoginCorpConfig config;
  // The slot follows from the name, not from the position in the list: "180p" goes to slot 1,
  // "720p" to slot 3 and "1080p" to slot 4. The two "720p" entries write 3 and then 5 to the same
  // slot, so 5 remains. Slot 2 is named by no entry and stays 0.
  config.videoQualityBandWidth = {level("720p", 3), level("180p", 2), level("4k", 99), level("720p", 5),
                                  level("1080p", 8)};
  commonlib_testing::LogCapture log;
  bridge().distributeCorpResource(config);
  const auto sent = zel_conf_testing::LastCall("DistributeCorpResource");
  ASSERT_TRUE(sent.has_value());
  const auto record = sent->RecordAs<tagZelCorpResourceParam>();
  ASSERT_TRUE(record.has_value());
  // No "90p" entry and the unknown "4k" leave slot 0 at 0.
  const std::vector<uint32_t> slots(record->videoQualityBandWidth, record->videoQualityBandWidth + 5);
  EXPECT_EQ((std::vector<uint32_t>{0, 2, 0, 5, 8}), slots);
  EXPECT_TRUE(log.contains("[callconf] [config] start!"));
  // The module's result was not forced here, so the logged 0 is the test double's default answer.
  EXPECT_TRUE(log.contains("[callconf] [config] ret = 0"));
}

TEST_F(ConfSettingsTest, RegionQueriesLeaveATooLongConferenceIdEmptyAndLogATooLongSecondText) {
  loginlogic::QueryRegionControlParam param;
  param.value1 = 9;
  // 40 characters do not fit the conference id. The query is sent all the same, with an empty id,
  // and its result 31 is returned.
  param.regionInfoParam.text1 = std::string(40, 'c');
  param.regionInfoParam.text2 = "fits";
  zel_conf_testing::ForceResult("QueryRegionControlInfo", 31, 1);
  {
    commonlib_testing::LogCapture log;
    EXPECT_EQ(31, bridge().queryRegionControlInfo(param));
    // A conference id that is too long is dropped without this log line, unlike the second text
    // below. The capture has its own block, so it ends before the next one starts.
    EXPECT_FALSE(log.contains("secure func return err: "));
  }
  auto sent = zel_conf_testing::LastCall("QueryRegionControlInfo")->RecordAs<tagZelQueryRegionControlParam>();
  ASSERT_TRUE(sent.has_value());
  // The first text becomes the module's confId, the second its text2, and value1 its value. The
  // failed id does not affect the other two.
  EXPECT_EQ("", FieldText(sent->confId));
  EXPECT_EQ("fits", FieldText(sent->text2));
  EXPECT_EQ(9, sent->value);

  loginlogic::QueryRegionControlParamEx paramEx;
  paramEx.regionInfoParam.text1 = "conf-1";
  // 32 characters are already too many for the second text, while the short id beside it fits.
  paramEx.regionInfoParam.text2 = std::string(32, 't');
  commonlib_testing::LogCapture log;
  bridge().queryRegionControlInfoEx(paramEx);
  // Here the failed copy is logged, and the query still goes out with an empty text2 and the id
  // "conf-1" intact.
  EXPECT_TRUE(log.contains("secure func return err: "));
  const auto sentEx =
      zel_conf_testing::LastCall("QueryRegionControlInfoEx")->RecordAs<tagZelQueryRegionControlExParam>();
  ASSERT_TRUE(sentEx.has_value());
  EXPECT_EQ("conf-1", FieldText(sentEx->confId));
  EXPECT_EQ("", FieldText(sentEx->text2));
}

}  // namespace

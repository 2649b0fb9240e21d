// The downloaded configuration applied: the host first, the whole list to the
// conference module, the block timers only on change, the single keys with
// their conversions and the four global items; every key is read from the
// configuration held, so before any successful download every default applies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config_apply_support.h"
#include "host_journal.h"
#include "loginlogic.h"
#include "loginlogic_configures.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "qor_confctrl/testing.h"
#include "qor_httptrans/testing.h"
#include "upload/loginlogic_upload_feedback.h"
#include "zel_conf/testing.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {
namespace {

using manager_testing::applyDownloaded;
using manager_testing::ConfigPairs;
using manager_testing::item;
using manager_testing::lastConfField;

// Four values that all convert and all differ, so a value landing at the wrong target shows up.
// The tests apply the list whole, or copy it with one pair dropped or replaced.
const ConfigPairs kBlockKeys = {{"blockConfigStr.detectTimerIntv", "300"},
                                {"blockConfigStr.blockTime", "60000"},
                                {"blockConfigStr.blockedNotifyCount", "4"},
                                {"blockConfigStr.delayTime", "2000"}};

class ConfigApplyDownloadTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    resetStandIns();
    manager().getCallbackManager().setUICallback(&ui_);
  }
  // The manager was given the address of ui_, a member of this fixture, so the callback is
  // withdrawn before the fixture and its members are destroyed.
  void TearDown() override {
    manager().getCallbackManager().setUICallback(nullptr);
    resetStandIns();
    ManagerFixture::TearDown();
  }
  // Clears the conference journal, the conference control journal and the websocket settings. The
  // block notice count is not among them; a test that needs it at zero resets it separately.
  static void resetStandIns() {
    zel_conf_testing::Reset();
    qor_confctrl_testing::Reset();
    qor_http_testing::ResetWebsocketSettings();
  }
  // The held configuration applied again, as after a failed download.
  static void applyHeld() {
    // The command is pushed synchronously, so the configuration has been applied on the module's
    // main thread by the time the caller reads the journals.
    MsgMainThreadMgr::getInst()->PushSyncCmd([] {
      LoginManager::getInst().onConfigChange(LoginConfig::getInst().getHeldConfig());
      return 0;
    });
  }
  // Flattens the recorded calls to "key=value" in call order, so that a position in the result
  // checks the order of the thresholds as well as their values.
  static std::vector<std::string> thresholdsOf(const char* function) {
    std::vector<std::string> shown;
    for (const auto& call : zel_conf_testing::Calls(function)) {
      shown.push_back(call.Field("key") + "=" + call.Field("value"));
    }
    return shown;
  }
  // Joins the model calls in call order as "model:type", each followed by a space, so one string
  // comparison also proves that no further model was set. Expected strings therefore end in a
  // space.
  static std::string audioModels() {
    std::string shown;
    for (const auto& call : zel_conf_testing::Calls("zel_conf_enable_audio_model")) {
      shown += call.Field("model") + ":" + call.Field("type") + " ";
    }
    return shown;
  }
  // Gives the position of the first occurrence, or names.size() when the name was not recorded.
  static std::size_t indexOf(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  }

  // Declared before ui_, which keeps a reference to it: members are built in this order and
  // destroyed in reverse, so the journal outlives its writer.
  manager_testing::HostJournal journal_;
  manager_testing::RecordingGlobal ui_{journal_, "ui"};
};

TEST_F(ConfigApplyDownloadTest, BeforeAnySuccessfulDownloadEveryDefaultApplies) {
  commonlib_testing::LogCapture log;
  applyHeld();

  EXPECT_EQ(std::vector<std::string>{"ui onConfigChange(\"\")"}, journal_.entries());
  const std::vector<std::string> names = manager_testing::confCallNames();
  // Stops the test here if fewer than three calls were made, since begin() + 3 below would
  // otherwise run past the end.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ((std::vector<std::string>{"SetCapbilityJudgeConfig", "OnConfigChanged", "DistributeConfigures"}),
            std::vector<std::string>(names.begin(), names.begin() + 3));
  EXPECT_EQ("", lastConfField("SetCapbilityJudgeConfig", "text"));
  EXPECT_EQ("0", lastConfField("DistributeConfigures", "count"));
  // With nothing held, the list is still distributed, as a count of 0 and a null item pointer.
  EXPECT_EQ("null", lastConfField("DistributeConfigures", "items"));

  // The block settings stop at the first empty value.
  EXPECT_TRUE(log.contains("stoul error!"));
  EXPECT_EQ(0u, zel_conf_testing::CallCount("zel_conf_update_block_time"));
  EXPECT_EQ(0u, zel_conf_testing::CallCount("zel_start_block_timer"));
  EXPECT_EQ(0u, commonlib_testing::BlockNotifyMaxCountCalls());

  // Absent keys are treated in two ways: these two settings are not called at all, while others,
  // such as SetEnableCHRParam below, are called with a default.
  EXPECT_EQ(0u, zel_conf_testing::CallCount("EnableCpuAutoControl"));
  EXPECT_EQ(0u, qor_confctrl_testing::CallCount("qor_confctrl_config_switch_region_duration"));
  EXPECT_EQ(1u, zel_conf_testing::CallCount("SetDefaultLumvestVideoConfig"));
  EXPECT_EQ(0u, zel_conf_testing::CallCount("SetLumvestConfig"));
  // Three models are set to 2 when their switch is absent. The models down_agc and rawplay make no
  // call here; they appear only once their keys are given.
  EXPECT_EQ("aires:2 mos:2 down_anr:2 ", audioModels());
  EXPECT_EQ("0", lastConfField("SetEnableCHRParam", "value"));
  // The whole text is compared, so layout counts too: tab indents, members in alphabetical order,
  // and the string "-1" for each absent key.
  EXPECT_EQ("{\n\t\"basicNetwork.audioDscp\" : \"-1\",\n\t\"basicNetwork.modemBufAlarmLimit\" : \"-1\",\n"
            "\t\"basicNetwork.modemBufAlarmRestore\" : \"-1\",\n\t\"basicNetwork.shareDscp\" : \"-1\",\n"
            "\t\"basicNetwork.videoDscp\" : \"-1\"\n}",
            lastConfField("SetBasicNetwork", "text"));

  // Nine audio thresholds level by level, then the thirty-two network ones.
  const std::vector<std::string> audio = thresholdsOf("SetAudioQualityThreshold");
  // Three levels of three values each: index = level * 3 + value, so audio[3] is the first value
  // of the second level, "bad". The size is asserted first because the lines below index into the
  // list.
  ASSERT_EQ(9u, audio.size());
  EXPECT_EQ("notGood.packetLoss=0", audio.front());
  EXPECT_EQ("bad.packetLoss=0", audio[3]);
  EXPECT_EQ("veryBad.jitter=0", audio.back());
  const std::vector<std::string> network = thresholdsOf("SetPoorNetworkQualityThreshold");
  // Three media with three levels of three values fill indexes 0 to 26, which makes
  // share.veryBad.jitter the last of them. Five single keys follow at 27 to 31.
  ASSERT_EQ(32u, network.size());
  EXPECT_EQ("audio.notGood.packetLoss=0", network.front());
  EXPECT_EQ("share.veryBad.jitter=0", network[26]);
  EXPECT_EQ("qualityPromptEnable=0", network[27]);
  EXPECT_EQ("maxParticipantNums=0", network.back());

  EXPECT_EQ(5, item(116));
  EXPECT_EQ(110, item(126));
  EXPECT_EQ(110, item(127));
  EXPECT_EQ(15, item(131));
  std::string stored;
  // The default is stored under its key as text too, not only set as a global item.
  ASSERT_TRUE(LoginManager::queryConfigInfoByKey("confctrlWebsocketConnectTimeout", stored));
  EXPECT_EQ("15", stored);
}

// The detection settings come between the audio-frequency setter and the
// CHR switch; the thresholds close the keys.
TEST_F(ConfigApplyDownloadTest, TheKeysAreAppliedInTheirOrder) {
  commonlib_testing::LogCapture log;
  applyHeld();
  const std::vector<std::string> names = manager_testing::confCallNames();
  // Only the relative order of these names is checked, by neighbouring pairs and first
  // occurrences; other calls may come in between.
  const std::vector<std::string> ordered = {
      "SetMicEarphoneFilterList",      "SetMicBlueToothFilterList",    "SetMicExternalFilterList",
      "SetSpeakerEarphoneFilterList",  "SetSpeakerBlueToothFilterList", "SetSpeakerExternalFilterList",
      "SetAudioDeviceFilterList",      "EnableH264Hard",               "SetSpecialCapbilityConfig",
      "SetQpaMediaConfig",             "SetBasicNetwork",              "SetDefaultLumvestVideoConfig",
      "zel_conf_enable_audio_model",   "zel_conf_set_upload_key_log",  "setUploadAudioFrequencyParam",
      "SetEnableCHRParam",             "SetShiMoHost",                 "SetAudioQualityThreshold",
      "SetPoorNetworkQualityThreshold"};
  for (std::size_t i = 1; i < ordered.size(); ++i) {
    EXPECT_LT(indexOf(names, ordered[i - 1]), indexOf(names, ordered[i])) << ordered[i - 1] << " before " << ordered[i];
  }
  const std::vector<std::string> lines = log.lines();
  // The same search over log lines: the position of the first line containing the text, or the
  // number of lines when there is none. The detection settings are placed through their log line
  // rather than the call journal.
  const auto lineOf = [&lines](const std::string& text) {
    return std::find_if(lines.begin(), lines.end(),
                        [&text](const std::string& line) { return line.find(text) != std::string::npos; }) -
           lines.begin();
  };
  EXPECT_LT(lineOf("isUpload: 0,period: 0"), lineOf("onSetDetectModel"));
  EXPECT_LT(lineOf("onSetDetectModel"), lineOf("enabled: 0"));
}

TEST_F(ConfigApplyDownloadTest, EachKeyReachesItsTargetConverted) {
  commonlib_testing::LogCapture log;
  // Mostly distinctive values in a single download, so that a key wired to another key's setter is
  // noticed. Some keys are left out on purpose to show their defaults beside the given ones.
  applyDownloaded({{"micIdentify.earphone", "e1|e2"},
                   {"audioDeviceIdentify", "dev"},
                   {"videoH264Hard", "1"},
                   {"switchRegionDuration", "12s"},
                   {"specialCapbilityConfig", "{\"a\":1}"},
                   {"bizConfig.media", "{\"m\":2}"},
                   {"media.pnrDetectSimilarity", "80"},
                   {"media.pnrDetectEnable", "1"},
                   {"media.enableNoMark", "0"},
                   {"basicNetwork.videoDscp", "34"},
                   {"cloudDesktop", "{\"desk\":1}"},
                   {"enableVqeAiRes", "1"},
                   {"enableVqmMos", "true"},
                   {"enableDownAgc", "1"},
                   {"enableRawPlayV2", "0"},
                   {"feedbackToOpsAddress", "https://ops.example/feedback"},
                   {"uploadKeyLogSwitch", "1"},
                   {"audioFrequencySwitch", "1"},
                   {"audioFrequencyPeriod", "3600"},
                   {"shiMoHost", "docs.example"},
                   {"bad.delay", "250"},
                   {"video.veryBad.jitter", "90"},
                   {"reportOfQosCount", "7"}});
  EXPECT_EQ("e1|e2", lastConfField("SetMicEarphoneFilterList", "text"));
  // The Bluetooth list was not given, yet its setter is still called, with empty text.
  EXPECT_EQ("", lastConfField("SetMicBlueToothFilterList", "text"));
  EXPECT_EQ("dev", lastConfField("SetAudioDeviceFilterList", "text"));
  EXPECT_EQ("1", lastConfField("EnableH264Hard", "value"));
  const auto region = qor_confctrl_testing::LastCall("qor_confctrl_config_switch_region_duration");
  ASSERT_TRUE(region);
  // "12s" becomes 12: the number is read from the front and the unit after it is dropped.
  EXPECT_EQ("12", region->Field("value"));
  EXPECT_EQ("{\"a\":1}", lastConfField("SetSpecialCapbilityConfig", "text"));
  EXPECT_EQ("{\"m\":2}", lastConfField("SetQpaMediaConfig", "text"));
  EXPECT_EQ("80", lastConfField("SetQpaPNRDetectICosSim", "value"));
  EXPECT_EQ("1", lastConfField("SetQpaPNRDetectEnable", "value"));
  EXPECT_EQ("0", lastConfField("SetEnableNoMark", "value"));
  // Only a part of the text is searched for, because the other four members keep their "-1".
  EXPECT_NE(std::string::npos, lastConfField("SetBasicNetwork", "text").find("\"basicNetwork.videoDscp\" : \"34\""));
  EXPECT_EQ("{\"desk\":1}", lastConfField("SetLumvestConfig", "text"));
  // The given cloudDesktop text replaces the default: one of the two calls is made, not both.
  EXPECT_EQ(0u, zel_conf_testing::CallCount("SetDefaultLumvestVideoConfig"));
  // Only "1" switches a model on here: "1" gives 1, while "true" gives 0 for mos. The absent
  // down_anr stays at 2, and down_agc and rawplay now appear because their keys were given.
  EXPECT_EQ("aires:1 mos:0 down_anr:2 down_agc:1 rawplay:0 ", audioModels());
  EXPECT_EQ("https://ops.example/feedback", FeedbackLog::getInst().getOpsServerAddr());
  EXPECT_TRUE(log.contains("[FeedbackLog] opsAddr: "));
  // The log line is written, but without the address in clear.
  EXPECT_FALSE(log.contains("[FeedbackLog] opsAddr: https://ops.example/feedback"));
  EXPECT_EQ("1", lastConfField("zel_conf_set_upload_key_log", "isUpload"));
  EXPECT_EQ("0", lastConfField("zel_conf_set_upload_key_log", "reserved"));
  EXPECT_EQ("3600", lastConfField("setUploadAudioFrequencyParam", "period"));
  EXPECT_EQ("docs.example", lastConfField("SetShiMoHost", "text"));
  const std::vector<std::string> audio = thresholdsOf("SetAudioQualityThreshold");
  ASSERT_EQ(9u, audio.size());
  // Level "bad" is 1 and delay is the second value, so the index is 1 * 3 + 1 = 4.
  EXPECT_EQ("bad.delay=250", audio[4]);
  const std::vector<std::string> network = thresholdsOf("SetPoorNetworkQualityThreshold");
  ASSERT_EQ(32u, network.size());
  // Video is the second medium, veryBad the third level and jitter the third value: 1 * 9 + 2 * 3
  // + 2 = 17.
  EXPECT_EQ("video.veryBad.jitter=90", network[17]);
  EXPECT_EQ("reportOfQosCount=7", network[28]);
}

TEST_F(ConfigApplyDownloadTest, SwitchesFollowTheirOwnComparison) {
  struct Case {
    const char* key;
    const char* value;  // null: the key is absent
    const char* function;
    const char* expected;  // null: no call
  };
  // Three rules that must not be merged: enableCHR accepts "true" in any letter case but not "1";
  // enableCpuAutoControl is on for "false" and off for "0", and makes no call when absent;
  // videoH264Hard does not accept "true".
  const Case cases[] = {
      {"enableCHR", "true", "SetEnableCHRParam", "1"},       {"enableCHR", "TrUe", "SetEnableCHRParam", "1"},
      {"enableCHR", "1", "SetEnableCHRParam", "0"},          {"enableCpuAutoControl", "false", "EnableCpuAutoControl", "1"},
      {"enableCpuAutoControl", "0", "EnableCpuAutoControl", "0"},
      {"enableCpuAutoControl", nullptr, "EnableCpuAutoControl", nullptr},
      {"videoH264Hard", "true", "EnableH264Hard", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << "=" << (c.value != nullptr ? c.value : "(absent)"));
    // Clears the calls of the previous case, so that the count and the last call belong to this
    // one.
    zel_conf_testing::ClearJournal();
    // For an absent key an unrelated pair is sent, so the download still carries a list.
    applyDownloaded(c.value != nullptr ? ConfigPairs{{c.key, c.value}} : ConfigPairs{{"other", "1"}});
    if (c.expected == nullptr) {
      EXPECT_EQ(0u, zel_conf_testing::CallCount(c.function));
    } else {
      EXPECT_EQ(c.expected, lastConfField(c.function, "value"));
    }
  }
}

// Each block value is passed on only when it changed; 0, the start, never.
TEST_F(ConfigApplyDownloadTest, BlockValuesArePassedOnlyOnChange) {
  applyDownloaded(kBlockKeys);
  EXPECT_EQ("60000", lastConfField("zel_conf_update_block_time", "value"));
  EXPECT_EQ("2000", lastConfField("zel_conf_update_delay_time", "value"));
  EXPECT_EQ("300", lastConfField("zel_start_block_timer", "value"));
  // The block time and the timer interval go to the websocket side as well as to the conference
  // module.
  EXPECT_EQ(60000u, qor_http_testing::WebsocketBlockTime());
  EXPECT_EQ(300u, qor_http_testing::WebsocketBlockTimerInterval());
  EXPECT_EQ(4, commonlib_testing::LastBlockNotifyMaxCount());

  // The second application repeats the first exactly; the third changes only the notice count and
  // the delay.
  applyDownloaded(kBlockKeys);
  applyDownloaded({{"blockConfigStr.detectTimerIntv", "300"},
                   {"blockConfigStr.blockTime", "60000"},
                   {"blockConfigStr.blockedNotifyCount", "6"},
                   {"blockConfigStr.delayTime", "2500"}});
  // Totals over all three applications: block time and timer once, from the first; delay twice,
  // for 2000 and then 2500.
  EXPECT_EQ(1u, zel_conf_testing::CallCount("zel_conf_update_block_time"));
  EXPECT_EQ(1, qor_http_testing::WebsocketBlockTimeUpdates());
  EXPECT_EQ(2u, zel_conf_testing::CallCount("zel_conf_update_delay_time"));
  EXPECT_EQ(1u, zel_conf_testing::CallCount("zel_start_block_timer"));
  EXPECT_EQ(1, qor_http_testing::WebsocketBlockTimerStarts());
  // The notice limit is passed on every application.
  EXPECT_EQ(3u, commonlib_testing::BlockNotifyMaxCountCalls());
  EXPECT_EQ(6, commonlib_testing::LastBlockNotifyMaxCount());

  // From the start values, zeros change nothing.
  ConfigApplyTestDoor::reset();
  resetStandIns();
  applyDownloaded({{"blockConfigStr.detectTimerIntv", "0"},
                   {"blockConfigStr.blockTime", "0"},
                   {"blockConfigStr.blockedNotifyCount", "1"},
                   {"blockConfigStr.delayTime", "0"}});
  EXPECT_EQ(0u, zel_conf_testing::CallCount("zel_conf_update_block_time"));
  EXPECT_EQ(0u, zel_conf_testing::CallCount("zel_conf_update_delay_time"));
  EXPECT_EQ(0u, zel_conf_testing::CallCount("zel_start_block_timer"));
}

// A value that does not convert ends the block; what was called stands.
TEST_F(ConfigApplyDownloadTest, ABlockValueThatDoesNotConvertEndsTheBlock) {
  struct Case {
    const char* key;
    const char* value;  // null: the key is absent
    std::size_t timers;  // calls of the three timer functions
  };
  // The three timer values are converted before the first timer function is called, so a bad one
  // leaves 0 calls; the notice count comes after them, so its failure leaves 3. The limits are
  // exact: 2147483648 is one above the largest 32-bit int, 4294967296 one above the largest 32-bit
  // unsigned. "-5" is refused although std::stoul itself accepts a minus sign.
  const Case cases[] = {
      {"blockConfigStr.blockedNotifyCount", nullptr, 3}, {"blockConfigStr.blockedNotifyCount", "x", 3},
      {"blockConfigStr.blockedNotifyCount", "2147483648", 3}, {"blockConfigStr.blockTime", "-5", 0},
      {"blockConfigStr.detectTimerIntv", "4294967296", 0},    {"blockConfigStr.delayTime", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << "=" << (c.value != nullptr ? c.value : "(absent)"));
    // Back to the start values for each case; otherwise the good values would count as unchanged
    // from the second case on and the expected 3 calls would not come.
    ConfigApplyTestDoor::reset();
    resetStandIns();
    // Needed in addition to resetStandIns(), which leaves this count alone.
    commonlib_testing::ResetBlockNotifyMaxCount();
    ConfigPairs pairs;
    // Copies the good list with the case's key left out when its value is null, or replaced
    // otherwise; the other three pairs stay valid, so only this key can end the block.
    for (const auto& pair : kBlockKeys) {
      if (pair.first != c.key) {
        pairs.push_back(pair);
      } else if (c.value != nullptr) {
        pairs.emplace_back(pair.first, c.value);
      }
    }
    // Opened anew for each case, so an error line from an earlier case cannot satisfy the check
    // below.
    commonlib_testing::LogCapture log;
    applyDownloaded(pairs);
    EXPECT_TRUE(log.contains("stoul error!"));
    EXPECT_EQ(0u, commonlib_testing::BlockNotifyMaxCountCalls());
    EXPECT_EQ(c.timers, zel_conf_testing::CallCount("zel_conf_update_block_time") +
                            zel_conf_testing::CallCount("zel_conf_update_delay_time") +
                            zel_conf_testing::CallCount("zel_start_block_timer"));
    // The keys after the block are still applied.
    EXPECT_EQ(1u, zel_conf_testing::CallCount("SetShiMoHost"));
  }
}

TEST_F(ConfigApplyDownloadTest, GlobalItemsTakeTheirValuesOrTheirDefaults) {
  // " 80%" shows that a leading blank and a trailing percent sign do not disturb the conversion to
  // 80.
  applyDownloaded({{"recoveryGlobalDetectInterval", "9"},
                   {"CpuAlertValue", "90"},
                   {"RamAlertValue", " 80%"},
                   {"confctrlWebsocketConnectTimeout", "25"}});
  EXPECT_EQ(9, item(116));
  EXPECT_EQ(90, item(126));
  EXPECT_EQ(80, item(127));
  EXPECT_EQ(25, item(131));

  commonlib_testing::LogCapture log;
  // Neither text starts with a number, so both items fall back to their defaults, 5 and 15,
  // replacing the 9 and 25 set above.
  applyDownloaded({{"recoveryGlobalDetectInterval", "soon"}, {"confctrlWebsocketConnectTimeout", "abc"}});
  EXPECT_EQ(5, item(116));
  EXPECT_EQ(15, item(131));
  EXPECT_TRUE(log.contains("config error! confctrlWebsocketConnectTimeout:[abc]"));
  // The text is stored as given.
  std::string stored;
  ASSERT_TRUE(LoginManager::queryConfigInfoByKey("confctrlWebsocketConnectTimeout", stored));
  EXPECT_EQ("abc", stored);
}

// The stored time-out is in force at the next start-up, before any download.
TEST_F(ConfigApplyDownloadTest, TheNextStartUpRestoresTheStoredTimeout) {
  // Start-up is run in a process of its own, apart from the state the other tests build up in this
  // one.
  runInFreshProcess([] {
    applyDownloaded({{"confctrlWebsocketConnectTimeout", "33"}});
    ASSERT_EQ(33, item(QOR_CFG_ITEM_CONFCTRL_WS_CONNECT_TIMEOUT));
    // Overwrites the item in memory, so that the 33 read after initNativeSDK can only have come
    // from the stored text.
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFCTRL_WS_CONNECT_TIMEOUT, 1);
    EXPECT_EQ(0, LoginLogic::getInst().initNativeSDK(""));
    EXPECT_EQ(33, item(QOR_CFG_ITEM_CONFCTRL_WS_CONNECT_TIMEOUT));
  });
}

// A failed download applies the held configuration, not the failed text's pairs.
TEST_F(ConfigApplyDownloadTest, AFailedDownloadAppliesTheHeldConfigurationAgain) {
  applyDownloaded({{"shiMoHost", "held.example"}}, "{\"held\":1}");
  // Drops everything recorded by the successful download, so the checks below see only what the
  // failed one causes.
  resetStandIns();
  journal_.clear();
  LoginConfigResult failed;
  // A result other than 0 marks the failure. Text and pairs both differ from the held ones, so
  // taking either from the failed result would show.
  failed.result = 1;
  failed.m_strJson = "{\"failed\":1}";
  failed.configPairs = {{"shiMoHost", "failed.example"}};
  // The result is captured by reference; this is sound because the synchronous push does not
  // return before the command has run.
  MsgMainThreadMgr::getInst()->PushSyncCmd([&failed] { return LoginConfig::getInst().downloadConfigResultProc(failed); });
  EXPECT_EQ("held.example", lastConfField("SetShiMoHost", "text"));
  EXPECT_EQ(std::vector<std::string>{"ui onConfigChange(\"{\"held\":1}\")"}, journal_.entries());
  // The conference module copied the held pair during the call.
  const auto distributed = zel_conf_testing::LastCall("DistributeConfigures");
  // Ends the test when no such call was recorded, before the result is dereferenced.
  ASSERT_TRUE(distributed);
  EXPECT_EQ("1", distributed->Field("count"));
  // From here on this local hides the item() helper used in the other tests.
  const auto item = distributed->RecordAs<tagCK_CONF_S_VEK_CONFIG_ITEM>();
  ASSERT_TRUE(item);
  EXPECT_STREQ("shiMoHost", item->key);
  EXPECT_STREQ("held.example", item->value);
}

}  // namespace
}  // namespace loginlogic

// The downloaded client configuration applied: the host first, then the whole
// key/value list to the conference module, the block timers of the websocket
// services, about seventy single keys to the conference bridge and four global
// items. Every single key is read from the configuration LoginConfig holds:
// after a failed download the previous one is applied again, and before any
// successful download every key reads empty and its default applies.
#include <cstdint>
#include <optional>
#include <string>

#include <json/json.h>

#include "loginlogic_callconf.h"
#include "loginlogic_configures.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_manager_config_apply.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/block_notify.h"
#include "qor_confctrl/qor_confctrl.h"
#include "qor_httptrans/websocket_adapt.h"
#include "upload/loginlogic_upload_feedback.h"
#include "zel_conf/zel_conf.h"

namespace loginlogic {

namespace {

using config_text::decimal;
using config_text::one;

// The block values last passed on, for the life of the process: a value is
// passed only when it changed, so 0 (the start) is never passed. Main worker.
struct RememberedBlockValues {
  // The types match the strict conversions in applyBlockSettings, so the comparisons there need no
  // cast.
  uint64_t blockTime = 0;
  uint32_t delayTime = 0;
  uint32_t detectTimerIntv = 0;
};
// Read and written without a lock, so applyBlockSettings has to stay on a single thread. The test
// door puts the zeros back.
RememberedBlockValues g_blockValues;

// Each text serves twice, as the key looked up and as the member name in the JSON that
// BuildBasicNetworkJson writes.
const char* const kBasicNetworkKeys[] = {"basicNetwork.audioDscp", "basicNetwork.videoDscp",
                                         "basicNetwork.shareDscp", "basicNetwork.modemBufAlarmLimit",
                                         "basicNetwork.modemBufAlarmRestore"};

// Level by level, each with its three measures.
const char* const kAudioQualityKeys[] = {"notGood.packetLoss", "notGood.delay",   "notGood.jitter",
                                         "bad.packetLoss",     "bad.delay",       "bad.jitter",
                                         "veryBad.packetLoss", "veryBad.delay",   "veryBad.jitter"};
// Each prefix is joined with each of the nine quality keys, for example "video." and "bad.delay"
// to "video.bad.delay", which makes 27 keys. The tail keys below are used without a prefix.
const char* const kMediaPrefixes[] = {"audio.", "video.", "share."};
const char* const kNetworkQualityTailKeys[] = {"qualityPromptEnable", "reportOfQosCount", "repeatReportOfDuration",
                                               "qualityBroadcastToCMS", "maxParticipantNums"};

constexpr char kWebsocketTimeoutKey[] = "confctrlWebsocketConnectTimeout";

std::string valueOf(const std::string& key) { return LoginConfig::getInst().getConfigValue(key); }

void distributeAllPairs(const LoginConfigResult& config) {
  // The record starts zeroed, so a member the conversion does not fill holds no stray value when
  // it is distributed and released. The result code is only logged; distribution goes ahead
  // whatever it is.
  tagCK_CONF_S_VEK_CONFIG_RESULT record{};
  const int ret = LoginConfig::convertLoginConfigResultToVekConfigResult(config, record);
  LOGIC_LOG_INFO << "[config] configResultProc, ret = " << ret;
  // A value too long for its item arrives empty; its own setter below gets it whole.
  CallConfManager::getInst().distributeConfigures(record);
  // The release comes last because distributeConfigures still reads the record.
  LoginConfig::releaseVekConfigResult(record);
}

// Every conversion before the first call; a failure ends the block, calls
// already made stand.
void applyBlockSettings() {
  const std::string detectTimerIntv = valueOf("blockConfigStr.detectTimerIntv");
  const std::string blockTime = valueOf("blockConfigStr.blockTime");
  const std::string blockedNotifyCount = valueOf("blockConfigStr.blockedNotifyCount");
  const std::string delayTime = valueOf("blockConfigStr.delayTime");
  LOGIC_LOG_INFO << "detectTimerIntv: " << detectTimerIntv << ", blockTime: " << blockTime
                 << ", blockedNotifyCount: " << blockedNotifyCount;
  const std::optional<uint64_t> blockTimeValue = config_text::strictUint64(blockTime);
  const std::optional<uint32_t> intervalValue = config_text::strictUint32(detectTimerIntv);
  const std::optional<uint32_t> delayValue = config_text::strictUint32(delayTime);
  // The three values apply together or not at all. An empty text has no strict value, so a valid
  // blockTime with a missing delayTime changes nothing, and neither does any configuration before
  // the first successful download.
  if (!blockTimeValue || !intervalValue || !delayValue) {
    LOGIC_LOG_ERR << "stoul error!";
    return;
  }
  // Both the conference library and the websocket adapter get the new time, and it is remembered
  // only after the calls. Texts "20", "20" and "30" in a row lead to two updates, with 20 and 30.
  // A 0 that follows another value differs from it and is passed on as well.
  if (*blockTimeValue != g_blockValues.blockTime) {
    zel_conf_update_block_time(*blockTimeValue);
    WebsocketAdapt::qor_update_block_time(*blockTimeValue);
    g_blockValues.blockTime = *blockTimeValue;
  }
  if (*delayValue != g_blockValues.delayTime) {
    zel_conf_update_delay_time(static_cast<uint64_t>(*delayValue));
    g_blockValues.delayTime = *delayValue;
  }
  // The timers come after the two updates, so a new block time and delay are already in place when
  // they start. An unchanged interval starts nothing again.
  if (*intervalValue != g_blockValues.detectTimerIntv) {
    zel_start_block_timer(*intervalValue);
    WebsocketAdapt::qor_start_lws_service_block_timer(*intervalValue);
    g_blockValues.detectTimerIntv = *intervalValue;
  }
  // This count is converted only now, so a malformed one ends the function with the three settings
  // above already applied. It is not remembered either: a valid count is passed on at every
  // application.
  const std::optional<int32_t> countValue = config_text::strictInt32(blockedNotifyCount);
  if (!countValue) {
    LOGIC_LOG_ERR << "stoul error!";
    return;
  }
  UpdateBlockNotifyMaxCount(*countValue);
}

void applyDeviceAndMediaKeys(CallConfManager& conf) {
  // The filter lists are handed over even when empty, in contrast to the keys further down that
  // are tested first and lead to no call when absent.
  conf.setMicEarphoneFilterList(valueOf("micIdentify.earphone"));
  conf.setMicBlueToothFilterList(valueOf("micIdentify.bluetooth"));
  conf.setMicExternalFilterList(valueOf("micIdentify.external"));
  conf.setSpeakerEarphoneFilterList(valueOf("speakerIdentify.earphone"));
  conf.setSpeakerBlueToothFilterList(valueOf("speakerIdentify.bluetooth"));
  conf.setSpeakerExternalFilterList(valueOf("speakerIdentify.external"));
  conf.setAudioDeviceFilterList(valueOf("audioDeviceIdentify"));
  conf.enableH264Hard(one(valueOf("videoH264Hard")));
  const std::string cpuAutoControl = valueOf("enableCpuAutoControl");
  // notZero gives 1 for an empty text, so without this test a missing key would switch the control
  // on.
  if (!cpuAutoControl.empty()) {
    conf.enableCpuAutoControl(config_text::notZero(cpuAutoControl));
  }
  const std::string switchRegionDuration = valueOf("switchRegionDuration");
  // decimal turns an empty text into 0; the test keeps a missing key from being passed on as a
  // real 0. The three media keys below are tested for the same reason.
  if (!switchRegionDuration.empty()) {
    qor_confctrl_config_switch_region_duration(decimal(switchRegionDuration));
  }
  conf.setSpecialCapbilityConfig(valueOf("specialCapbilityConfig"));
  conf.setQpaMediaConfig(valueOf("bizConfig.media"));
  const std::string similarity = valueOf("media.pnrDetectSimilarity");
  if (!similarity.empty()) {
    conf.setQpaPNRDetectICosSim(decimal(similarity));
  }
  const std::string pnrDetect = valueOf("media.pnrDetectEnable");
  if (!pnrDetect.empty()) {
    conf.setQpaPNRDetectEnable(decimal(pnrDetect));
  }
  const std::string noMark = valueOf("media.enableNoMark");
  if (!noMark.empty()) {
    conf.SetEnableNoMark(decimal(noMark));
  }
}

// 2 tells the conference module that the configuration leaves the model alone.
void applyAudioModel(CallConfManager& conf, const char* key, const char* model, bool onlyWhenSet) {
  const std::string value = valueOf(key);
  // With onlyWhenSet an absent key makes no call at all; without it the model is reported with 2.
  // A key that is set gives 1 for exactly "1" and 0 for anything else.
  if (value.empty()) {
    if (!onlyWhenSet) {
      conf.enableAudioModel(model, 2);
    }
    return;
  }
  conf.enableAudioModel(model, one(value));
}

// Signed 32-bit strict decimal of the key's text (its default when empty);
// a text that does not convert takes the default too, with a warning.
int32_t itemValueOf(const std::string& text, const char* key, int32_t def) {
  // Callers fill in the default text first, so the warning means a malformed value and not a
  // missing one. "12x" gives 12, while "x" and "3000000000" give def; the second is out of range
  // and is not saturated as decimal would do.
  const std::optional<int32_t> value = config_text::strictInt32(text);
  if (!value) {
    LOGIC_LOG_WARN << "config error! " << key << ":[" << text << "], default " << def;
    return def;
  }
  return *value;
}

std::string textOrDefault(const char* key, const char* def) {
  std::string text = valueOf(key);
  return text.empty() ? std::string(def) : text;
}

void applyGlobalItems() {
  // Each default is written twice, as the text for a missing key and as the number for a malformed
  // one. The two must be changed together.
  const int32_t recovery =
      itemValueOf(textOrDefault("recoveryGlobalDetectInterval", "5"), "recoveryGlobalDetectInterval", 5);
  QorSetGlobalInt32Cfg(116, recovery);
  LOGIC_LOG_INFO << "intRecoveryGlobalDetectInterval: " << recovery;
  const int32_t cpuAlert = itemValueOf(textOrDefault("CpuAlertValue", "110"), "CpuAlertValue", 110);
  QorSetGlobalInt32Cfg(126, cpuAlert);
  const int32_t ramAlert = itemValueOf(textOrDefault("RamAlertValue", "110"), "RamAlertValue", 110);
  QorSetGlobalInt32Cfg(127, ramAlert);
  LOGIC_LOG_INFO << "intCpuAlertValue: " << cpuAlert << ", intRamAlertValue: " << ramAlert;
  // Stored as given: the next start-up restores item 131 from it before any download.
  const std::string timeoutText = textOrDefault(kWebsocketTimeoutKey, "15");
  // The text is stored before it is converted: a missing key stores "15", and a malformed text is
  // stored unchanged although the global item then gets 15.
  LoginManager::addConfigInfo(kWebsocketTimeoutKey, timeoutText);
  const int32_t timeout = itemValueOf(timeoutText, kWebsocketTimeoutKey, 15);
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFCTRL_WS_CONNECT_TIMEOUT, timeout);
  LOGIC_LOG_INFO << "intwebsocketConnectTimeout: " << timeout;
}

}  // namespace

// Afterwards the next block values other than 0 are passed on again and the next strategy report
// counts as the first. The strategy state is changed under the same mutex that the reporting
// method takes.
void ConfigApplyTestDoor::reset() {
  g_blockValues = RememberedBlockValues();
  LoginManager& manager = LoginManager::getInst();
  std::lock_guard<std::mutex> lock(manager.m_strategyMutex);
  manager.m_lastStrategyMode = 0;
  manager.m_firstStrategyChange = true;
}

void LoginManager::onConfigChange(const LoginConfigResult& config) {
  CallConfManager& conf = CallConfManager::getInst();
  // The judge configuration is handed over first, so the conference module has been given it
  // before the host's callback runs.
  conf.setCapbilityJudgeConfig(LoginConfig::getInst().getCapbilityJudgeConfig());
  m_callbackManager.onConfigChange(config.m_strJson);
  conf.OnConfigChanged();
  distributeAllPairs(config);
  // An early return in there ends only the block settings; the steps below still run.
  applyBlockSettings();

  applyDeviceAndMediaKeys(conf);
  conf.SetBasicNetwork(BuildBasicNetworkJson());
  const std::string cloudDesktop = valueOf("cloudDesktop");
  // Exactly one of the two calls is made at each application, so dropping the key brings the
  // default video configuration back.
  if (!cloudDesktop.empty()) {
    conf.setLumvestConfig(cloudDesktop);
  } else {
    conf.setDefaultLumvestVideoConfig();
  }
  // The first three models are reported with 2 when their key is absent; the last two are then not
  // mentioned to the conference module at all.
  applyAudioModel(conf, "enableVqeAiRes", "aires", false);
  applyAudioModel(conf, "enableVqmMos", "mos", false);
  applyAudioModel(conf, "enableDownAnr", "down_anr", false);
  applyAudioModel(conf, "enableDownAgc", "down_agc", true);
  applyAudioModel(conf, "enableRawPlayV2", "rawplay", true);
  FeedbackLog::getInst().onOpsServerAddrChange(valueOf("feedbackToOpsAddress"));
  conf.setUploadKeyLogSwitch(decimal(valueOf("uploadKeyLogSwitch")));
  const int32_t frequencySwitch = decimal(valueOf("audioFrequencySwitch"));
  const int32_t frequencyPeriod = decimal(valueOf("audioFrequencyPeriod"));
  // The casts keep the bit pattern, so a text of "-1" would be passed on as 4294967295.
  conf.setUploadAudioFrequencyParam(static_cast<uint32_t>(frequencySwitch), static_cast<uint32_t>(frequencyPeriod));
  onSetDetectModel();
  // This key is compared with the word TRUE, in any letter case; "1" gives 0 here, unlike the
  // switches read with one.
  conf.setEnableCHRParam(config_text::isTrue(valueOf("enableCHR")));
  conf.setShiMoHost(valueOf("shiMoHost"));
  for (const char* key : kAudioQualityKeys) {
    setAudioQualityThreshold(key);
  }
  for (const char* prefix : kMediaPrefixes) {
    for (const char* key : kAudioQualityKeys) {
      setPoorNetworkQualityThreshold(std::string(prefix) + key);
    }
  }
  for (const char* key : kNetworkQualityTailKeys) {
    setPoorNetworkQualityThreshold(key);
  }

  applyGlobalItems();
}

void LoginManager::AddBasicNetworkItem(Json::Value& object, const std::string& key) {
  const std::string value = valueOf(key);
  // A missing value becomes the text "-1", so all five members are present in every JSON built.
  // The dots do not nest: jsoncpp takes the whole key as one member name, and the value stays a
  // string.
  object[key] = value.empty() ? std::string("-1") : value;
}

std::string LoginManager::BuildBasicNetworkJson() {
  Json::Value object(Json::objectValue);
  for (const char* key : kBasicNetworkKeys) {
    AddBasicNetworkItem(object, key);
  }
  // The builder keeps jsoncpp's default settings, so the result is indented text over several
  // lines.
  Json::StreamWriterBuilder builder;
  return Json::writeString(builder, object);
}

void LoginManager::setAudioQualityThreshold(const std::string& key) {
  const std::string value = valueOf(key);
  // The call goes to the conference bridge's method of the same name, not back to this one. A
  // missing threshold is sent as 0 and not skipped, so each application sends every key again. The
  // method below does the same for the network quality keys.
  CallConfManager::getInst().setAudioQualityThreshold(key, value.empty() ? 0u : static_cast<uint32_t>(decimal(value)));
}

void LoginManager::setPoorNetworkQualityThreshold(const std::string& key) {
  const std::string value = valueOf(key);
  CallConfManager::getInst().setPoorNetworkQualityThreshold(
      key, value.empty() ? 0u : static_cast<uint32_t>(decimal(value)));
}

}  // namespace loginlogic

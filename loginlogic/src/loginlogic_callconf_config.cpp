// Configuration setters of the conference bridge. The login manager decides
// every value (from the login result and the downloaded configuration); the
// bridge only logs what the conference side wants traced and passes it on, so
// a value the conference module received can always be found in the log.
#include <cstdint>
#include <map>
#include <string>

#include "loginlogic_callconf.h"
#include "loginlogic_config_records.h"
#include "loginlogic_log.h"
#include "qor_confctrl/qor_confctrl.h"
#include "trelisc/securec.h"
#include "zel_conf/zel_conf.h"

namespace loginlogic {

namespace {

// Slot of each video level in the resource record's band-width array.
const std::map<std::string, std::size_t>& videoLevelSlots() {
  // Never destroyed: a worker may still distribute while statics go.
  static const auto* slots = new std::map<std::string, std::size_t>{
      {"90p", 0}, {"180p", 1}, {"360p", 2}, {"720p", 3}, {"1080p", 4}};
  // The map is built on the first call, which C++ guards against two threads arriving together.
  // Later calls only read it, so no lock is needed as long as nobody adds entries at run time.
  return *slots;
}

// The two overloads let one call fit both the switches and the numbers of the configuration: a
// bool becomes exactly 1 or 0, an int32_t goes to the overload below. A field of type uint32_t or
// int64_t would fit both equally well and would not compile, so a new field of such a type needs
// its own overload.
uint32_t widen(bool flag) { return flag ? 1u : 0u; }
// A negative number is not clamped but wraps modulo 2^32: -1 arrives at the conference module as
// 4294967295.
uint32_t widen(int32_t value) { return static_cast<uint32_t>(value); }

}  // namespace

// The record goes on by reference without a copy, so the module works on the caller's own object.
// The two log lines bracket the call: a start without a ret line means the module has not
// returned.
int CallConfManager::distributeConfigures(tagCK_CONF_S_VEK_CONFIG_RESULT& configures) {
  LOGIC_LOG_INFO << "[callconf] [config] start!";
  const int result = SdkPrivateCallConfManager::DistributeConfigures(configures);
  LOGIC_LOG_INFO << "[callconf] [config] ret = " << result;
  return result;
}

// Builds the record in a local: zero fill, then the single settings, the parameter array, the band
// widths looked up by level name and last the text. Nothing on the way ends the function early; an
// unknown level or a failed text copy costs only that one item, and the rest is still handed over.
int CallConfManager::distributeCorpResource(const LoginCorpConfig& config) {
  LOGIC_LOG_INFO << "[callconf] [config] start!";
  tagZelCorpResourceParam resource;
  // The zero fill has to come before the first assignment. Band-width slots are written only for
  // levels the configuration names, so without it the others would carry stack contents to the
  // conference module.
  memset_s(&resource, sizeof(resource), 0, sizeof(resource));
  resource.hasRecordPerm = widen(config.hasRecordPerm);
  resource.enablePstn = widen(config.enablePstn);
  resource.enableAiConfRecord = widen(config.enableAiConfRecord);
  resource.isSMSEnable = widen(config.isSMSEnable);
  resource.supportWaitingRoom = widen(config.supportWaitingRoom);
  resource.supportVad = widen(config.supportVad);
  resource.shareProgrameType = widen(config.shareProgrameType);
  resource.barrageSwitch = widen(config.barrageSwitch);
  resource.videoQuality = widen(config.videoQuality);
  // The bound is the record's constant, not the length of the configuration's array, so the two
  // arrays must be kept the same size. The values are copied by position, and their order is
  // therefore part of the contract.
  for (std::size_t i = 0; i < ZEL_CORP_RESOURCE_PARAM_COUNT; ++i) {
    resource.resourceParams[i] = config.resourceParams[i];
  }
  resource.enableShiMoDocsApplication = widen(config.enableShiMoDocsApplication);
  resource.confMode = widen(config.confMode);
  resource.corpExtFlag = widen(config.corpExtFlag);
  resource.enableRequestAnnotation = widen(config.enableRequestAnnotation);
  resource.enableArAssist = widen(config.enableArAssist);
  resource.rendermode = widen(config.rendermode);
  resource.corpEnableDataconfRTN = widen(config.corpEnableDataconfRTN);
  resource.enableNewP2P = widen(config.enableNewP2P);
  resource.supportMultiShare = widen(config.supportMultiShare);
  resource.supportController = widen(config.supportController);
  resource.enableProjection = widen(config.enableProjection);
  resource.corpEnableSummary = widen(config.corpEnableSummary);
  resource.corpDisableConfSchedule = widen(config.corpDisableConfSchedule);
  resource.corpDisableAddressBook = widen(config.corpDisableAddressBook);
  resource.supportCollaborateCapability = widen(config.supportCollaborateCapability);
  resource.corpDisableRoomsRecord = widen(config.corpDisableRoomsRecord);

  // A later entry of the same level wins. A name that is none of the five is
  // skipped: looking it up as a new level would land its value in the 90p slot.
  const auto& slots = videoLevelSlots();
  // For example, the entries 720p = 1500, 4k = 9000, 720p = 2000 leave the array as {0, 0, 0,
  // 2000, 0}: the second 720p overwrites the first, and 4k is logged and skipped. An empty list
  // leaves all five slots at 0.
  for (const LoginVideoQualityBandWidth& level : config.videoQualityBandWidth) {
    // The match is exact, including case: "720P" or "720" counts as unknown.
    const auto slot = slots.find(level.videoQuality);
    if (slot == slots.end()) {
      LOGIC_LOG_WARN << "unknown video level ignored: " << level.videoQuality;
      continue;
    }
    // The index comes from the fixed table, never from the configuration, so it stays within 0 to
    // 4. A sixth level needs a larger array in the record as well as a new table entry.
    resource.videoQualityBandWidth[slot->second] = widen(level.bandWidth);
  }

  // The text must fit together with its terminating zero, so a field of N bytes takes at most N -
  // 1. A longer one is not shortened: strcpy_s reports an error and leaves the field an empty
  // string. Only the code is logged, not the text.
  const int copied = strcpy_s(resource.sensitiveWord, sizeof(resource.sensitiveWord), config.sensitiveWord.c_str());
  if (copied != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copied;
  }
  // The record lives in this function's stack frame, so its address means nothing once the
  // function has returned.
  const int result = SdkPrivateCallConfManager::DistributeCorpResource(resource);
  LOGIC_LOG_INFO << "[callconf] [config] ret = " << result;
  return result;
}

int CallConfManager::distributeUserResource(const LoginUserConfig& config) {
  tagZelUserResourceParam resource;
  // One assignment fills the whole record, which is why there is no zero fill as for the corporate
  // record. A second member would make one necessary.
  resource.basicCallAbility = widen(config.basicCallAbility);
  const int result = SdkPrivateCallConfManager::DistributeUserResource(resource);
  LOGIC_LOG_INFO << "[callconf] [config] ret = " << result;
  // The module's own result is found only in the log line above; callers get 0 whatever it was.
  return 0;
}

void CallConfManager::OnConfigChanged() { SdkPrivateCallConfManager::OnConfigChanged(); }

void CallConfManager::setDefaultLumvestVideoConfig() { SdkPrivateCallConfManager::SetDefaultLumvestVideoConfig(); }

// The traced label is shorter than the method's name: search the log for setEnableWin7H264.
void CallConfManager::setEnableWin7FfmpegH264(uint32_t enable) {
  LOGIC_LOG_INFO << "setEnableWin7H264:" << enable;
  SdkPrivateCallConfManager::setEnableWin7FfmpegH264(enable);
}

// Both flags have the same type, so swapped arguments compile without a warning: QPA comes first,
// 360 second.
void CallConfManager::setDisableVrbk(uint32_t disableQpaVrbk, uint32_t disable360Vrbk) {
  LOGIC_LOG_INFO << "bDisableQPAVrbk: " << disableQpaVrbk << " bDisable360Vrbk: " << disable360Vrbk;
  SdkPrivateCallConfManager::setDisableVrbk(disableQpaVrbk, disable360Vrbk);
}

void CallConfManager::setVqaMode(uint32_t mode) {
  LOGIC_LOG_INFO << "vqaStatus: " << mode;
  SdkPrivateCallConfManager::setVqaMode(mode);
}

void CallConfManager::setEchoDetectConfig(uint32_t enable, uint32_t timeInterval) {
  LOGIC_LOG_INFO << "enable: " << enable << ",timeInterval: " << timeInterval;
  SdkPrivateCallConfManager::setEchoDetectConfig(enable, timeInterval);
}

// The traced text is the same as that of setEchoDetectConfig, so the words alone do not tell the
// two settings apart in the log.
void CallConfManager::setAnomalySoundDetectConfig(uint32_t enable, uint32_t timeInterval) {
  LOGIC_LOG_INFO << "enable: " << enable << ",timeInterval: " << timeInterval;
  SdkPrivateCallConfManager::setAnomalySoundDetectConfig(enable, timeInterval);
}

void CallConfManager::setDisableAudioForceForwording(uint32_t disable) {
  LOGIC_LOG_INFO << "disable:" << disable;
  SdkPrivateCallConfManager::setDisableAudioForceForwording(disable);
}

void CallConfManager::enableLumvestQpaAdvancedAbility(uint32_t enable) {
  LOGIC_LOG_INFO << "enableLumvestQpaAdvancedAbility: " << enable;
  SdkPrivateCallConfManager::EnableLumvestQpaAdvancedAbility(enable);
}

void CallConfManager::setDisableReconnectWhenParsePacketError(uint32_t disable) {
  LOGIC_LOG_INFO << "disable:" << disable;
  SdkPrivateCallConfManager::setDisableReconnectWhenParsePacketError(disable);
}

void CallConfManager::setDisablePortAttackDefense(uint32_t disable) {
  LOGIC_LOG_INFO << "disable:" << disable;
  SdkPrivateCallConfManager::setDisablePortAttackDefense(disable);
}

void CallConfManager::setEchoAcceptabilityThreshold(float threshold) {
  LOGIC_LOG_INFO << "threshold: " << threshold;
  SdkPrivateCallConfManager::SetEchoAcceptabilityThreshold(threshold);
}

void CallConfManager::setEchoDetectionNotifyInterval(int interval) {
  LOGIC_LOG_INFO << "interval: " << interval;
  SdkPrivateCallConfManager::SetEchoDetectNotifyInterval(interval);
}

// Two plain ints again: the 720p minimum goes first, the 1080p one second.
void CallConfManager::setMediaWatchMinBandWidth(int minBandWidth720p, int minBandWidth1080p) {
  LOGIC_LOG_INFO << "minBandWidth720p: " << minBandWidth720p << ",minBandWidth1080p: " << minBandWidth1080p;
  SdkPrivateCallConfManager::SetMediaWatchMinBandWidth(minBandWidth720p, minBandWidth1080p);
}

void CallConfManager::setRecordQualityParam(const tagZelRecordQualityParam& quality) {
  LOGIC_LOG_INFO << "crfParam:" << quality.crfParam << " presetParam:" << quality.presetParam;
  SdkPrivateCallConfManager::setRecordQualityParam(quality);
}

// Goes through the C interface of the conference control, which gets a pointer into the caller's
// string, valid only while that string lives unchanged. The log shows that the call happened, not
// the path.
void CallConfManager::setMidGatewayPath(const std::string& path) {
  LOGIC_LOG_INFO << "IN";
  qor_confctrl_set_mid_gateway_path(path.c_str());
}

void CallConfManager::setEnableVote(bool enable) {
  LOGIC_LOG_INFO << "enable:" << enable;
  qor_confctrl_set_enable_vote(enable);
}

// A different operation of the module from the one enableH264Hard calls further down; changing one
// does not touch the other.
void CallConfManager::setEnableH264Hardware(uint32_t enable) {
  LOGIC_LOG_INFO << "bH264:" << enable;
  SdkPrivateCallConfManager::setEnableH264Hardware(enable);
}

void CallConfManager::setEnableMagCapture(uint32_t enable) {
  LOGIC_LOG_INFO << "bMag:" << enable;
  SdkPrivateCallConfManager::setEnableMagCapture(enable);
}

void CallConfManager::setEnableBGMCaptureExcludeApp(uint32_t enable) {
  LOGIC_LOG_INFO << "bEnabled:" << enable;
  SdkPrivateCallConfManager::setEnableBGMCaptureExcludeApp(enable);
}

void CallConfManager::setRejoinAbnormityLeavedConf(uint32_t enable) {
  LOGIC_LOG_INFO << "bEnabled:" << enable;
  SdkPrivateCallConfManager::setRejoinAbnormityLeavedConf(enable);
}

void CallConfManager::setSupportMusicDetectLevel(const std::string& level) {
  LOGIC_LOG_INFO << "start:" << level;
  SdkPrivateCallConfManager::setSupportMusicDetectLevel(level);
}

// Only the call is traced, whereas setSpecialCapbilityConfig and setQpaMediaConfig write their
// whole text to the log.
void CallConfManager::setCapbilityJudgeConfig(const std::string& config) {
  LOGIC_LOG_INFO << "IN";
  SdkPrivateCallConfManager::SetCapbilityJudgeConfig(config);
}

// The seven filter-list setters from here on share one log label, so the list's text alone does
// not show which device group it was for.
void CallConfManager::setMicEarphoneFilterList(const std::string& filterList) {
  LOGIC_LOG_INFO << "filterListString: " << filterList;
  SdkPrivateCallConfManager::SetMicEarphoneFilterList(filterList);
}

void CallConfManager::setMicBlueToothFilterList(const std::string& filterList) {
  LOGIC_LOG_INFO << "filterListString: " << filterList;
  SdkPrivateCallConfManager::SetMicBlueToothFilterList(filterList);
}

void CallConfManager::setMicExternalFilterList(const std::string& filterList) {
  LOGIC_LOG_INFO << "filterListString: " << filterList;
  SdkPrivateCallConfManager::SetMicExternalFilterList(filterList);
}

void CallConfManager::setSpeakerEarphoneFilterList(const std::string& filterList) {
  LOGIC_LOG_INFO << "filterListString: " << filterList;
  SdkPrivateCallConfManager::SetSpeakerEarphoneFilterList(filterList);
}

void CallConfManager::setSpeakerBlueToothFilterList(const std::string& filterList) {
  LOGIC_LOG_INFO << "filterListString: " << filterList;
  SdkPrivateCallConfManager::SetSpeakerBlueToothFilterList(filterList);
}

void CallConfManager::setSpeakerExternalFilterList(const std::string& filterList) {
  LOGIC_LOG_INFO << "filterListString: " << filterList;
  SdkPrivateCallConfManager::SetSpeakerExternalFilterList(filterList);
}

void CallConfManager::setAudioDeviceFilterList(const std::string& filterList) {
  LOGIC_LOG_INFO << "filterListString: " << filterList;
  SdkPrivateCallConfManager::SetAudioDeviceFilterList(filterList);
}

void CallConfManager::enableH264Hard(uint32_t enable) { SdkPrivateCallConfManager::EnableH264Hard(enable); }

void CallConfManager::enableCpuAutoControl(uint32_t enable) { SdkPrivateCallConfManager::EnableCpuAutoControl(enable); }

void CallConfManager::setSpecialCapbilityConfig(const std::string& config) {
  LOGIC_LOG_INFO << "config: " << config;
  SdkPrivateCallConfManager::SetSpecialCapbilityConfig(config);
}

void CallConfManager::setQpaMediaConfig(const std::string& config) {
  LOGIC_LOG_INFO << "config: " << config;
  SdkPrivateCallConfManager::SetQpaMediaConfig(config);
}

void CallConfManager::setQpaPNRDetectICosSim(int similarity) {
  LOGIC_LOG_INFO << "setQpaPNRDetectICosSim: " << similarity;
  SdkPrivateCallConfManager::SetQpaPNRDetectICosSim(similarity);
}

void CallConfManager::setQpaPNRDetectEnable(int enable) {
  LOGIC_LOG_INFO << "setQpaPNRDetectEnable: " << enable;
  SdkPrivateCallConfManager::SetQpaPNRDetectEnable(enable);
}

void CallConfManager::SetEnableNoMark(uint32_t enable) { SdkPrivateCallConfManager::SetEnableNoMark(enable); }

// The text is taken by value and moved on. After the call basicNetwork no longer has a dependable
// content, so anything that needs it must come before.
void CallConfManager::SetBasicNetwork(std::string basicNetwork) {
  SdkPrivateCallConfManager::SetBasicNetwork(std::move(basicNetwork));
}

void CallConfManager::setLumvestConfig(const std::string& config) { SdkPrivateCallConfManager::SetLumvestConfig(config); }

// The log line carries the type but not the model, so several calls in a row differ there only by
// their number. Type 2, meaning not configured, is passed on like 0 and 1 and not filtered here.
void CallConfManager::enableAudioModel(const std::string& model, int type) {
  LOGIC_LOG_INFO << "type: " << type;
  zel_conf_enable_audio_model(model.c_str(), type);
}

// Callers choose only the switch; the second argument is fixed at 0.
void CallConfManager::setUploadKeyLogSwitch(int isUpload) {
  LOGIC_LOG_INFO << "isUpload: " << isUpload;
  zel_conf_set_upload_key_log(isUpload, 0);
}

void CallConfManager::setUploadAudioFrequencyParam(uint32_t isUpload, uint32_t period) {
  LOGIC_LOG_INFO << "isUpload: " << isUpload << ",period: " << period;
  SdkPrivateCallConfManager::setUploadAudioFrequencyParam(isUpload, period);
}

void CallConfManager::setEnableCHRParam(uint32_t enable) {
  LOGIC_LOG_INFO << "enabled: " << enable;
  SdkPrivateCallConfManager::SetEnableCHRParam(enable);
}

void CallConfManager::setShiMoHost(const std::string& host) { SdkPrivateCallConfManager::SetShiMoHost(host); }

// Each call carries one key and its value, and neither is checked here: an unknown key goes to the
// module as it is.
void CallConfManager::setAudioQualityThreshold(const std::string& key, uint32_t value) {
  LOGIC_LOG_INFO << "key: " << key << " value: " << value;
  SdkPrivateCallConfManager::SetAudioQualityThreshold(key, value);
}

// Same parameters and same log text as setAudioQualityThreshold, but a separate operation of the
// module; a mix-up of the two would compile and look right in the log.
void CallConfManager::setPoorNetworkQualityThreshold(const std::string& key, uint32_t value) {
  LOGIC_LOG_INFO << "key: " << key << " value: " << value;
  SdkPrivateCallConfManager::SetPoorNetworkQualityThreshold(key, value);
}

}  // namespace loginlogic

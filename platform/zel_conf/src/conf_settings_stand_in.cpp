// The configuration settings of the conference-module stand-in: each call is
// journalled with its arguments as fields ("value", "enable", "key", ...). The
// three Distribute calls keep a copy of their record's bytes, taken during the
// call; DistributeConfigures keeps the item array behind the record's pointer,
// since the pointer is freed once the call returns.
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "conf_journal.h"
#include "platform_common/wiped_bytes.h"
#include "zel_conf/zel_conf.h"

namespace {

using zel_conf_internal::RecordCall;

// Widening to long long lets signed and unsigned settings share this helper: 4294967295 from an
// unsigned int is journalled as "4294967295", and -1 from an int as "-1". RecordCall's result is
// dropped because the setters that come through here return void.
void RecordValue(const char* function, long long value) {
  RecordCall(function, {}, {{"value", std::to_string(value)}});
}

// The two names become map keys, so they must differ; with equal names the map would keep just one
// of the values. The map orders the fields by name, not by argument position.
void RecordPair(const char* function, const char* first, long long firstValue, const char* second,
                long long secondValue) {
  RecordCall(function, {}, {{first, std::to_string(firstValue)}, {second, std::to_string(secondValue)}});
}

// The text is neither parsed nor checked, so an empty string still gives an entry, with "text"
// present and empty.
void RecordText(const char* function, const std::string& text) { RecordCall(function, {}, {{"text", text}}); }

}  // namespace

// The record holds the items themselves, not the struct with its count and pointer as in the other
// two Distribute calls.
int SdkPrivateCallConfManager::DistributeConfigures(tagCK_CONF_S_VEK_CONFIG_RESULT& configures) {
  platform_common::Bytes items;
  // Both checks must come before the copy: a null array has nothing to read, and a negative count
  // cast to std::size_t would become a huge length. In either case the record stays empty.
  if (configures.items != nullptr && configures.count > 0) {
    // The size is worked out in std::size_t, so 3 items give 3 * sizeof(item) bytes, back to back
    // in array order. The caller's array must really hold that many items.
    items = platform_common::CopyBytes(configures.items,
                                       static_cast<std::size_t>(configures.count) * sizeof(tagCK_CONF_S_VEK_CONFIG_ITEM));
  }
  // The count is journalled as received even when no bytes were copied: count 2 with a null array
  // shows "2" and "null" beside an empty record.
  return RecordCall("DistributeConfigures", std::move(items),
                    {{"count", std::to_string(configures.count)},
                     {"items", configures.items != nullptr ? "set" : "null"}});
}

// This is a flat copy of the struct: any pointer in it would be kept as an address, without the
// data behind it.
int SdkPrivateCallConfManager::DistributeCorpResource(tagZelCorpResourceParam& resource) {
  return RecordCall("DistributeCorpResource", platform_common::CopyBytes(&resource, sizeof(resource)), {});
}

// basicCallAbility is also given as a field, so a test can check it without turning the record
// bytes back into the struct.
int SdkPrivateCallConfManager::DistributeUserResource(tagZelUserResourceParam& resource) {
  return RecordCall("DistributeUserResource", platform_common::CopyBytes(&resource, sizeof(resource)),
                    {{"basicCallAbility", std::to_string(resource.basicCallAbility)}});
}

void SdkPrivateCallConfManager::OnConfigChanged() { RecordCall("OnConfigChanged", {}, {}); }
void SdkPrivateCallConfManager::SetDefaultLumvestVideoConfig() { RecordCall("SetDefaultLumvestVideoConfig", {}, {}); }

// Switches are journalled as numbers, not reduced to true or false, so a value of 2 stays "2".
void SdkPrivateCallConfManager::setEnableWin7FfmpegH264(unsigned int enable) {
  RecordValue("setEnableWin7FfmpegH264", enable);
}
void SdkPrivateCallConfManager::setVqaMode(unsigned int mode) { RecordValue("setVqaMode", mode); }
// The value is not inverted for the setters that disable something: a 1 passed here is journalled
// as "1".
void SdkPrivateCallConfManager::setDisableAudioForceForwording(unsigned int disable) {
  RecordValue("setDisableAudioForceForwording", disable);
}
void SdkPrivateCallConfManager::EnableLumvestQpaAdvancedAbility(unsigned int enable) {
  RecordValue("EnableLumvestQpaAdvancedAbility", enable);
}
void SdkPrivateCallConfManager::setDisableReconnectWhenParsePacketError(unsigned int disable) {
  RecordValue("setDisableReconnectWhenParsePacketError", disable);
}
void SdkPrivateCallConfManager::setDisablePortAttackDefense(unsigned int disable) {
  RecordValue("setDisablePortAttackDefense", disable);
}
// No range is enforced, so 0 or a negative interval is journalled like any other value.
void SdkPrivateCallConfManager::SetEchoDetectNotifyInterval(int interval) {
  RecordValue("SetEchoDetectNotifyInterval", interval);
}
void SdkPrivateCallConfManager::setEnableH264Hardware(unsigned int enable) {
  RecordValue("setEnableH264Hardware", enable);
}
void SdkPrivateCallConfManager::setEnableMagCapture(unsigned int enable) { RecordValue("setEnableMagCapture", enable); }
void SdkPrivateCallConfManager::setEnableBGMCaptureExcludeApp(unsigned int enable) {
  RecordValue("setEnableBGMCaptureExcludeApp", enable);
}
void SdkPrivateCallConfManager::setRejoinAbnormityLeavedConf(unsigned int enable) {
  RecordValue("setRejoinAbnormityLeavedConf", enable);
}
void SdkPrivateCallConfManager::SetEnableCHRParam(unsigned int enable) { RecordValue("SetEnableCHRParam", enable); }
void SdkPrivateCallConfManager::SetQpaPNRDetectICosSim(int similarity) {
  RecordValue("SetQpaPNRDetectICosSim", similarity);
}
void SdkPrivateCallConfManager::SetQpaPNRDetectEnable(int enable) { RecordValue("SetQpaPNRDetectEnable", enable); }
// This and setEnableH264Hardware are journalled under separate names, so a lookup of one does not
// find calls to the other.
void SdkPrivateCallConfManager::EnableH264Hard(unsigned int enable) { RecordValue("EnableH264Hard", enable); }
void SdkPrivateCallConfManager::EnableCpuAutoControl(unsigned int enable) {
  RecordValue("EnableCpuAutoControl", enable);
}
void SdkPrivateCallConfManager::SetEnableNoMark(unsigned int enable) { RecordValue("SetEnableNoMark", enable); }

// The field is spelled "disableQPAVrbk", unlike the parameter. Field lookups compare exact text,
// so a test must use the journalled spelling.
void SdkPrivateCallConfManager::setDisableVrbk(unsigned int disableQpaVrbk, unsigned int disable360Vrbk) {
  RecordPair("setDisableVrbk", "disableQPAVrbk", disableQpaVrbk, "disable360Vrbk", disable360Vrbk);
}
void SdkPrivateCallConfManager::setEchoDetectConfig(unsigned int enable, unsigned int timeInterval) {
  RecordPair("setEchoDetectConfig", "enable", enable, "timeInterval", timeInterval);
}
// The field names equal those of setEchoDetectConfig; the function name alone tells the two kinds
// of entry apart.
void SdkPrivateCallConfManager::setAnomalySoundDetectConfig(unsigned int enable, unsigned int timeInterval) {
  RecordPair("setAnomalySoundDetectConfig", "enable", enable, "timeInterval", timeInterval);
}
// Both arguments are plain ints, so the compiler would accept them swapped; the named fields make
// such a swap visible in the journal.
void SdkPrivateCallConfManager::SetMediaWatchMinBandWidth(int minBandWidth720p, int minBandWidth1080p) {
  RecordPair("SetMediaWatchMinBandWidth", "minBandWidth720p", minBandWidth720p, "minBandWidth1080p",
             minBandWidth1080p);
}
void SdkPrivateCallConfManager::setUploadAudioFrequencyParam(unsigned int isUpload, unsigned int period) {
  RecordPair("setUploadAudioFrequencyParam", "isUpload", isUpload, "period", period);
}
// The key is stored as the value of a field named "key", not as a field name of its own, so an
// arbitrary key cannot collide with "value".
void SdkPrivateCallConfManager::SetAudioQualityThreshold(const std::string& key, unsigned int value) {
  RecordCall("SetAudioQualityThreshold", {}, {{"key", key}, {"value", std::to_string(value)}});
}
void SdkPrivateCallConfManager::SetPoorNetworkQualityThreshold(const std::string& key, unsigned int value) {
  RecordCall("SetPoorNetworkQualityThreshold", {}, {{"key", key}, {"value", std::to_string(value)}});
}
// The threshold is kept twice: as text for reading and as the float's own bytes for an exact
// comparison.
void SdkPrivateCallConfManager::SetEchoAcceptabilityThreshold(float threshold) {
  std::ostringstream shown;
  // Default stream formatting gives up to six significant digits: 0.35f is shown as "0.35", where
  // std::to_string would give "0.350000". Values that differ only beyond those digits look the
  // same here.
  shown << threshold;
  RecordCall("SetEchoAcceptabilityThreshold", platform_common::CopyBytes(&threshold, sizeof(threshold)),
             {{"value", shown.str()}});
}
// The bytes cover the whole struct, including any padding, so the two fields are the steadier
// thing to compare.
void SdkPrivateCallConfManager::setRecordQualityParam(const tagZelRecordQualityParam& quality) {
  RecordCall("setRecordQualityParam", platform_common::CopyBytes(&quality, sizeof(quality)),
             {{"crfParam", std::to_string(quality.crfParam)}, {"presetParam", std::to_string(quality.presetParam)}});
}

// This and the other filter list setters put the whole list into one "text" field without
// splitting it; the function name says which list was set.
void SdkPrivateCallConfManager::SetMicEarphoneFilterList(const std::string& filterList) {
  RecordText("SetMicEarphoneFilterList", filterList);
}
void SdkPrivateCallConfManager::SetMicBlueToothFilterList(const std::string& filterList) {
  RecordText("SetMicBlueToothFilterList", filterList);
}
void SdkPrivateCallConfManager::SetMicExternalFilterList(const std::string& filterList) {
  RecordText("SetMicExternalFilterList", filterList);
}
void SdkPrivateCallConfManager::SetSpeakerEarphoneFilterList(const std::string& filterList) {
  RecordText("SetSpeakerEarphoneFilterList", filterList);
}
void SdkPrivateCallConfManager::SetSpeakerBlueToothFilterList(const std::string& filterList) {
  RecordText("SetSpeakerBlueToothFilterList", filterList);
}
void SdkPrivateCallConfManager::SetSpeakerExternalFilterList(const std::string& filterList) {
  RecordText("SetSpeakerExternalFilterList", filterList);
}
void SdkPrivateCallConfManager::SetAudioDeviceFilterList(const std::string& filterList) {
  RecordText("SetAudioDeviceFilterList", filterList);
}
// The configuration strings are taken as opaque text, so a malformed one is journalled just like a
// valid one.
void SdkPrivateCallConfManager::SetSpecialCapbilityConfig(const std::string& config) {
  RecordText("SetSpecialCapbilityConfig", config);
}
void SdkPrivateCallConfManager::SetQpaMediaConfig(const std::string& config) { RecordText("SetQpaMediaConfig", config); }
void SdkPrivateCallConfManager::SetCapbilityJudgeConfig(const std::string& config) {
  RecordText("SetCapbilityJudgeConfig", config);
}
void SdkPrivateCallConfManager::setSupportMusicDetectLevel(const std::string& level) {
  RecordText("setSupportMusicDetectLevel", level);
}
void SdkPrivateCallConfManager::SetShiMoHost(const std::string& host) { RecordText("SetShiMoHost", host); }
void SdkPrivateCallConfManager::SetLumvestConfig(const std::string& config) { RecordText("SetLumvestConfig", config); }
// The by-value parameter is this call's own copy; RecordText reads it by reference and puts
// another copy into the field map.
void SdkPrivateCallConfManager::SetBasicNetwork(std::string basicNetwork) { RecordText("SetBasicNetwork", basicNetwork); }

// Building a std::string from a null pointer is undefined, so a null model is journalled as the
// text "(null)".
extern "C" void zel_conf_enable_audio_model(const char* model, int type) {
  RecordCall("zel_conf_enable_audio_model", {},
             {{"model", model != nullptr ? model : "(null)"}, {"type", std::to_string(type)}});
}

// The reserved argument is journalled too, so a test can see what the caller passed for it.
extern "C" void zel_conf_set_upload_key_log(int isUpload, int reserved) {
  RecordPair("zel_conf_set_upload_key_log", "isUpload", isUpload, "reserved", reserved);
}

// This goes to RecordCall directly because RecordValue takes a long long: 18446744073709551615
// would come out there as "-1".
extern "C" void zel_conf_update_block_time(uint64_t blockTime) {
  RecordCall("zel_conf_update_block_time", {}, {{"value", std::to_string(blockTime)}});
}

// Converted straight from uint64_t for the same reason as the block time.
extern "C" void zel_conf_update_delay_time(uint64_t delayTime) {
  RecordCall("zel_conf_update_delay_time", {}, {{"value", std::to_string(delayTime)}});
}

// No timer is started here; the interval is only journalled. A uint32_t fits a long long in full,
// so RecordValue can take it.
extern "C" void zel_start_block_timer(uint32_t intervalMs) { RecordValue("zel_start_block_timer", intervalMs); }

// The application configuration of a login result: the host is given the text
// as it came, then about fifty settings are written to numbered global items,
// to the conference bridge and to conference control. The text is read afresh
// at every application and nothing of it is kept, so the last one applied wins
// and a key it lacks falls back to its default.
#include <cstdint>
#include <optional>
#include <string>

#include <json/json.h>

#include "loginlogic_callconf.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_manager_config_apply.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_confctrl/qor_confctrl.h"
#include "qor_os_adapter/mirt.h"
#include "zel_utils/public_util.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

using config_json::integer;
using config_text::decimal;
using config_text::notZero;
using config_text::one;

// The oldest Windows build whose graphics capture the client trusts.
constexpr int kOldestWgcBuild = 19041;

// The four sections a key can lie in, each an object (empty when absent).
struct AppSections {
  Json::Value switchConfig;
  // media and recordQuality lie one level deeper than the other two, under
  // configuration.bizConfig, while switchConfig and addressConfig are direct members of
  // configuration. A key looked up in the wrong section simply reads as absent and takes its
  // default.
  Json::Value media;
  Json::Value recordQuality;
  Json::Value addressConfig;
};

// The text of a key; an empty text takes `def` when one is given.
std::string textOf(const Json::Value& section, const char* key, const char* def = nullptr) {
  // An absent key, a null, an array, an object and a present but empty string all arrive here as
  // the empty text, so def replaces each of them. Without def the caller passes the empty text to
  // its converter: one and decimal make 0 of it, notZero makes 1.
  std::string value = config_json::text(section, key);
  if (value.empty() && def != nullptr) {
    value = def;
  }
  return value;
}

void setItem(int item, int32_t value) { QorSetGlobalInt32Cfg(item, value); }

// The label is put straight before the value, so it has to bring its own separator.
void setLoggedItem(int item, int32_t value, const char* label) {
  QorSetGlobalInt32Cfg(item, value);
  LOGIC_LOG_INFO << label << value;
}

// The capture types the client can run; any other server value means 0.
int32_t captureType(const std::string& text) {
  // decimal stops at the first character that is no digit, so "10" and "10x" both give 10, while
  // "9" is read as 9, is not in the list and becomes 0. An empty text gives 0 as well.
  const int32_t type = decimal(text);
  return (type == 0 || type == 2 || type == 7 || type == 10 || type == 11) ? type : 0;
}

void applyAudioAndCodecKeys(const AppSections& s, CallConfManager& conf) {
  // The default is a text, so an absent key converts like a server value and gives no warning.
  // Only a text without a usable number, such as "abc" or one beyond 32 bits, is logged and
  // replaced by 6 below.
  const std::string renderCacheCount = textOf(s.switchConfig, "renderCacheCount", "6");
  const std::optional<int32_t> cacheCount = config_text::strictInt32(renderCacheCount);
  if (!cacheCount) {
    LOGIC_LOG_WARN << "config error! renderCacheCount:[" << renderCacheCount << "]";
  }
  setItem(95, cacheCount.value_or(6));
  // notZero makes this switch on unless the server sends exactly "0"; an absent key gives 1. The
  // keys read with one work the other way round: without a default of "1" they stay 0 until
  // exactly "1" arrives.
  setLoggedItem(0, notZero(textOf(s.switchConfig, "enableFfmpegH264")), "GLOBAL_CFG_ENUM_ENABLE_FFPEG_H264: ");
  setItem(28, notZero(textOf(s.switchConfig, "enableCamera2V2")));
  setItem(36, one(textOf(s.switchConfig, "certRevoked")));
  conf.setEnableWin7FfmpegH264(one(textOf(s.switchConfig, "enableWin7FfmpegH264")));
  const int32_t disableQpaVrbk = one(textOf(s.switchConfig, "disableQPAVrbk"));
  const int32_t disable360Vrbk = one(textOf(s.switchConfig, "disable360Vrbk"));
  conf.setDisableVrbk(disableQpaVrbk, disable360Vrbk);
  // The default "1" covers only an absent or empty key. A present text other than "1", for
  // instance "true", gives 0.
  setItem(1, one(textOf(s.switchConfig, "enableShowAnnotatorName", "1")));
  conf.setVqaMode(decimal(textOf(s.switchConfig, "vqaMode", "1")));
  const int32_t echoEnable = decimal(textOf(s.switchConfig, "enableEchoDetect", "1"));
  // The switch comes from switchConfig but its interval from media, so either can be absent alone.
  // A text without digits gives 0 and not 5000, because the default replaces only an empty text.
  // The anomaly pair below follows the same pattern.
  const int32_t echoInterval = decimal(textOf(s.media, "echoDetectTimeInterval", "5000"));
  conf.setEchoDetectConfig(echoEnable, echoInterval);
  const int32_t anomalyEnable = decimal(textOf(s.switchConfig, "enableAnomalySoundDetect", "1"));
  const int32_t anomalyInterval = decimal(textOf(s.media, "anomalySoundDetectTimeInterval", "4000"));
  conf.setAnomalySoundDetectConfig(anomalyEnable, anomalyInterval);
  conf.setDisableAudioForceForwording(one(textOf(s.switchConfig, "disableAudioForceForwording")));
  qor_confctrl_close_auto_hangup(decimal(textOf(s.switchConfig, "closeAutoHangUp")));
  const std::string advanced = textOf(s.switchConfig, "enableLumvestQpaAdvancedAbility");
  LOGIC_LOG_INFO << "enableLumvestQpaAdvancedAbility: " << advanced;
  conf.enableLumvestQpaAdvancedAbility(one(advanced));
  conf.setDisableReconnectWhenParsePacketError(one(textOf(s.switchConfig, "disableReconnectWhenParsePacketError")));
  conf.setDisablePortAttackDefense(one(textOf(s.switchConfig, "disablePortAttackDefense")));
  const std::string threshold = textOf(s.media, "echoAcceptabilityThreshold");
  // No call is made for an absent threshold, since real would turn the empty text into a number
  // and hand that over. The notify interval below is tested for the same reason.
  if (!threshold.empty()) {
    conf.setEchoAcceptabilityThreshold(config_text::real(threshold));
  }
  const std::string notifyInterval = textOf(s.media, "echoDetectNotifyInterval");
  if (!notifyInterval.empty()) {
    conf.setEchoDetectionNotifyInterval(decimal(notifyInterval));
  }
  // There is no default here: an absent bandwidth is passed on as 0.
  const int32_t minBandWidth720p = decimal(textOf(s.media, "minBandWidth720p"));
  const int32_t minBandWidth1080p = decimal(textOf(s.media, "minBandWidth1080p"));
  conf.setMediaWatchMinBandWidth(minBandWidth720p, minBandWidth1080p);
  tagZelRecordQualityParam quality;
  quality.crfParam = decimal(textOf(s.recordQuality, "crf"));
  quality.presetParam = decimal(textOf(s.recordQuality, "preset"));
  conf.setRecordQualityParam(quality);
  // The key is looked up by exactly this spelling; a respelled name would read another member and
  // hand on an empty path.
  conf.setMidGatewayPath(textOf(s.addressConfig, "middleGatawayUrlPath"));
}

// The manager is passed in only for its check of the system version; the other values come from
// the sections and the operating system's build number.
void applyCaptureAndChannelKeys(const AppSections& s, CallConfManager& conf, LoginManager& manager) {
  conf.setEnableVote(one(textOf(s.switchConfig, "enableVote", "1")) != 0);
  // One conversion feeds both global item 6 and the conference bridge, so the two cannot disagree.
  // The magnifier switch below is shared with item 5 in the same way.
  const int32_t h264Hardware = one(textOf(s.switchConfig, "enableH264Hardware"));
  setItem(6, h264Hardware);
  conf.setEnableH264Hardware(h264Hardware);
  const int32_t magCapture = one(textOf(s.switchConfig, "enableMagCapture_v2"));
  setItem(5, magCapture);
  conf.setEnableMagCapture(magCapture);
  setItem(4, one(textOf(s.switchConfig, "enableAnnoChannel")));
  setItem(3, one(textOf(s.switchConfig, "enableAuxChannelV2", "1")));
  // The second auxiliary channel is always on, whatever the server says.
  setItem(10000, 1);
  setItem(81, one(textOf(s.switchConfig, "disableIceHmacSha256")));
  // This is read as an integer and not through text: a member that jsoncpp does not read as a
  // signed 32-bit integer gives 1.
  setItem(84, integer(s.switchConfig, "multiStreamPacketSendFrequency", 1));
  conf.setEnableBGMCaptureExcludeApp(one(textOf(s.switchConfig, "enableBGMCaptureExcludeApp", "1")));
  conf.setRejoinAbnormityLeavedConf(one(textOf(s.switchConfig, "enableRejoinAbnormityLeavedConf")));
  // Handed on as text without conversion; an absent key passes the empty text.
  conf.setSupportMusicDetectLevel(textOf(s.switchConfig, "minSupportMusicDetectLevel"));
  setItem(25, integer(s.switchConfig, "disableTransparent", 0));
  setLoggedItem(86, captureType(textOf(s.switchConfig, "shareScreenCaptureType", "0")),
                "GLOBAL_CFG_ENUM_SHARE_SCREEN_CAPTURE_TYPE_SERVER: ");
  setLoggedItem(87, captureType(textOf(s.switchConfig, "shareAPPCaptureType", "0")),
                "GLOBAL_CFG_ENUM_SHARE_APP_CAPTURE_TYPE_SERVER: ");
  setLoggedItem(106, decimal(textOf(s.switchConfig, "shareAPPSleepTime", "500")),
                "GLOBAL_CFG_ENUM_SHARE_APP_COVERED_CHANGE_SLEEP_TIME_SERVER: ");
  setLoggedItem(128, one(textOf(s.switchConfig, "enableCursorRegionRender", "1")),
                "GLOBAL_CFG_ENUM_ENABLE_CURSOR_REGEION_RENDER: ");

  const std::string minVerSupportsWgc = textOf(s.switchConfig, "minVerSupportsWGC", "22621");
  // A text without digits gives 0 and is lifted to 19041 by the next step, so the server can raise
  // the limit but never lower it below that build. With the default 22621, build 19045 stores 0 in
  // item 19; with "17000" the limit becomes 19041 and the same build stores 1.
  int32_t minWgcBuild = decimal(minVerSupportsWgc);
  if (minWgcBuild < kOldestWgcBuild) {
    minWgcBuild = kOldestWgcBuild;
  }
  const int osBuildNum = MIRT_GetWindowsOsBuildNum();
  const int32_t supportsWgc = osBuildNum >= minWgcBuild ? 1 : 0;
  setItem(19, supportsWgc);
  const bool supportsMag = manager.checkSupportMagCapture();
  // Item 23 tells whether the system version fits, independently of item 5, which holds the
  // server's wish.
  setItem(23, supportsMag ? 1 : 0);
  // The log shows the server's text for the limit, not the value after it was lifted to the oldest
  // accepted build.
  LOGIC_LOG_INFO << "osBuildNum:" << osBuildNum << ", strMinVerSupportsWGC:" << minVerSupportsWgc
                 << ",isSupportWgc:" << supportsWgc << ",isSupportMAG: " << supportsMag;
}

// Every value here goes to a global item, so neither the bridge nor the manager is needed.
void applyAudioLevelKeys(const AppSections& s) {
  setItem(26, integer(s.switchConfig, "gdiCapTwice", 0));
  setLoggedItem(33, integer(s.switchConfig, "originalRoomGain", 30), "originalRoomGain: ");
  setLoggedItem(41, integer(s.switchConfig, "disableRaiseRecvF", 0), "disableRaiseRecvF: ");
  setItem(44, decimal(textOf(s.switchConfig, "digitalSilenceTime", "5000")));
  setLoggedItem(45, decimal(textOf(s.switchConfig, "speakerSilenceFrame", "100")), "GLOBAL_CFG_ENUM_SILENCE_FRAME_CNT: ");
  setLoggedItem(46, decimal(textOf(s.switchConfig, "speakerNotSilenceFrame", "5")),
                "GLOBAL_CFG_ENUM_NOT_SILENCE_FRAME_CNT: ");
  setLoggedItem(63, one(textOf(s.switchConfig, "enableExpectFrameRate", "0")),
                "GLOBAL_CFG_ENUM_ENABLE_EXPECT_FRAME_RATE: ");
  setLoggedItem(59, integer(s.switchConfig, "transCodeByFfmpegExe", 0), "transCodeByFfmpegExe: ");
  setLoggedItem(71, decimal(textOf(s.switchConfig, "interpreterSpeakVolumeThreshold", "20")),
                "GLOBAL_CFG_ENUM_INTERPRETER_SPEAK_VOLUME_THRESHOLD: ");
  setLoggedItem(72, decimal(textOf(s.switchConfig, "mainRoomRecoveryTime", "10")),
                "GLOBAL_CFG_ENUM_MAIN_ROOM_VOLUME_RECOVERY_TIME: ");
  setLoggedItem(99, decimal(textOf(s.switchConfig, "mouseMaxFrameRate", "60")),
                "GLOBAL_CFG_ENUM_SHARE_MOUSE_MAX_FRAME_RATE: ");
  setLoggedItem(123, one(textOf(s.switchConfig, "enableDnsResolve", "1")), "enableDnsResolve: ");
}

}  // namespace

void LoginManager::onAppCfgChange(const std::string& appConfig) {
  LOGIC_LOG_INFO << "onAppCfgChange:" << appConfig;
  // The host hears the text as it came, also when it is no JSON.
  m_callbackManager.onAppCfgChange(appConfig);

  Json::Value root;
  {
    // The parser refuses an empty text; an empty configuration means defaults.
    SecureString text = appConfig.empty() ? SecureString("{}") : SecureString(appConfig.begin(), appConfig.end());
    // The parser works on a separate copy of the text, which is wiped before the result is looked
    // at, so the failure path leaves no unwiped copy in this variable either.
    const bool parsed = commonutil::PublicUtil::SafeParseJson(text, root);
    SecureWipe(text);
    if (!parsed) {
      return;
    }
  }
  // A text such as [1] can be valid JSON and still have no members to read. It ends here, with the
  // host already informed and no setting changed.
  if (!root.isObject()) {
    LOGIC_LOG_ERR << "json root failed!";
    return;
  }
  // Settings are written as they are read and nothing is rolled back: after an exception the calls
  // already made stand and the remaining keys are skipped.
  try {
    const Json::Value configuration = config_json::section(root, "configuration");
    AppSections sections;
    sections.switchConfig = config_json::section(configuration, "switchConfig");
    // bizConfig is only a step on the way; if it is absent, both sections below come out empty.
    const Json::Value bizConfig = config_json::section(configuration, "bizConfig");
    sections.media = config_json::section(bizConfig, "media");
    sections.recordQuality = config_json::section(bizConfig, "recordQuality");
    sections.addressConfig = config_json::section(configuration, "addressConfig");

    CallConfManager& conf = CallConfManager::getInst();
    applyAudioAndCodecKeys(sections, conf);
    applyCaptureAndChannelKeys(sections, conf, *this);
    applyAudioLevelKeys(sections);
  } catch (const Json::Exception& error) {
    // The reads check every type first; this only keeps a missed case from
    // ending the main worker.
    LOGIC_LOG_ERR << "onAppCfgChange json error: " << error.what();
  }
}

// Exactly 8 and 9 pass; 10, like any other number, gives false. The result ends up in global item
// 23.
bool LoginManager::checkSupportMagCapture() {
  const int systemVersion = MIRT_GetWindowsSystemVersion();
  LOGIC_LOG_INFO << "systemVersion: " << systemVersion;
  return systemVersion == 8 || systemVersion == 9;
}

}  // namespace loginlogic

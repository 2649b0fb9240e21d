// Flattening of the server configuration: a fixed set of JSON paths under
// "configuration" becomes an ordered list of key/value texts for the login
// manager and the conference module, four global items for the SDK's other
// modules, and the capability rules kept whole.
//
// Rule T is the JSON library's own text of a value (numbers are never
// formatted here), rule L joins an array's texts each behind a "|", rule S is
// the styled writer's text of a whole member, rule D is rule T with a default.
// A member of a type the row does not expect counts as absent: the flattening
// runs on the engine's thread and must never throw.
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "loginlogic_configures.h"
#include "loginlogic_log.h"
#include "loginlogic_utils.h"
#include "qor_cfg/qor_cfg.h"
#include "zel_utils/public_util.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

constexpr std::size_t kLogPieceLength = 10240;
constexpr int32_t kDefaultCaptureFrameCheckInterval = 5000;
constexpr int32_t kDefaultCaptureExceptResetCount = 2;

// The member at `path` below `from`; null when a step is missing or is not an object.
const Json::Value* at(const Json::Value* from, std::initializer_list<const char*> path) {
  const Json::Value* value = from;
  for (const char* name : path) {
    if (value == nullptr || !value->isObject()) {
      return nullptr;
    }
    value = value->find(name, name + std::strlen(name));
  }
  return value;
}

// Rule T; an object or an array has no text and reads as absent.
std::string textOf(const Json::Value* value) {
  if (value == nullptr || value->isNull() || value->isObject() || value->isArray()) {
    return std::string();
  }
  try {
    return value->asString();
  } catch (const Json::Exception&) {
    return std::string();
  }
}

// Rule S: the styled stream writer's own text, with its tab indentation and
// its single final newline.
std::string styledText(const Json::Value& value) {
  std::ostringstream out;
  Json::StyledStreamWriter writer;
  writer.write(out, value);
  return out.str();
}

int32_t int32Or(const Json::Value* value, int32_t def) {
  return (value != nullptr && value->isInt()) ? value->asInt() : def;
}

void logInPieces(const std::string& text) {
  LOGIC_LOG_INFO << "=====>> config json begin. <<=====";
  for (std::size_t start = 0; start < text.size(); start += kLogPieceLength) {
    LOGIC_LOG_INFO << text.substr(start, kLogPieceLength);
  }
  LOGIC_LOG_INFO << "=====>> config json end. <<=====";
}

class Flattener {
 public:
  Flattener(LoginConfigResult& out, const Json::Value& configuration) : out_(out), cfg_(configuration) {}

  void text(const std::string& key, std::initializer_list<const char*> path) {
    out_.configPairs.emplace_back(key, textOf(at(&cfg_, path)));
  }
  // Rule T for each name under one object, the key being prefix + name.
  void texts(const std::string& prefix, std::initializer_list<const char*> objectPath,
             std::initializer_list<const char*> names) {
    const Json::Value* object = at(&cfg_, objectPath);
    for (const char* name : names) {
      out_.configPairs.emplace_back(prefix + name, textOf(at(object, {name})));
    }
  }
  // Rule L: only for an array.
  void list(const std::string& key, const Json::Value* value) {
    if (value == nullptr || !value->isArray()) {
      return;
    }
    std::string joined;
    for (const Json::Value& element : *value) {
      joined += "|";
      joined += textOf(&element);
    }
    out_.configPairs.emplace_back(key, joined);
  }
  // Rule S: only when the member has the expected type.
  void styled(const std::string& key, const Json::Value* value, Json::ValueType expected) {
    if (value != nullptr && value->type() == expected) {
      out_.configPairs.emplace_back(key, styledText(*value));
    }
  }

 private:
  LoginConfigResult& out_;
  const Json::Value& cfg_;
};

void writeBlacklist(const Json::Value& configuration) {
  LOGIC_LOG_INFO << "parse share mag black list json";
  const Json::Value* blacklist = at(&configuration, {"bizConfig", "share", "magBlackListConfig"});
  if (blacklist != nullptr && blacklist->isArray()) {
    LOGIC_LOG_INFO << "parse mag blacklist config json";
    LoginConfigResult::ParseMagBlacklistConfig(*blacklist);
    return;
  }
  std::vector<unsigned char> zeroes(sizeof(MagBlacklistRecord), 0);
  QorSetGlobalCfg(QOR_CFG_ITEM_CAPTURE_DEVICE_BLACKLIST, zeroes.data(), static_cast<uint32_t>(zeroes.size()));
}

void writeCaptureChecks(const Json::Value& configuration) {
  const Json::Value* share = at(&configuration, {"bizConfig", "share"});
  const int32_t interval = int32Or(at(share, {"captureFrameCheckInterval"}), kDefaultCaptureFrameCheckInterval);
  LOGIC_LOG_INFO << "captureFrameCheckInterval = " << interval;
  QorSetGlobalCfg(QOR_CFG_ITEM_CAPTURE_FRAME_CHECK_INTERVAL, &interval, sizeof(interval));
  const int32_t resets = int32Or(at(share, {"captureExceptResetCount"}), kDefaultCaptureExceptResetCount);
  LOGIC_LOG_INFO << "captureExceptResetCount = " << resets;
  QorSetGlobalCfg(QOR_CFG_ITEM_CAPTURE_EXCEPT_RESET_COUNT, &resets, sizeof(resets));
}

const std::initializer_list<const char*> kQualityLevels = {"notGood", "bad", "veryBad"};
const std::initializer_list<const char*> kQualityMeasures = {"packetLoss", "delay", "jitter"};

}  // namespace

void LoginConfigResult::analysisJson2KeyValue() {
  logInPieces(m_strJson);
  if (m_strJson.empty()) {
    return;
  }
  Json::Value root;
  {
    SecureString secure(m_strJson.data(), m_strJson.size());
    const bool parsed = commonutil::PublicUtil::SafeParseJson(secure, root);
    SecureWipe(secure);
    if (!parsed) {
      return;
    }
  }
  if (!root.isObject()) {
    LOGIC_LOG_ERR << "json root failed!";
    return;
  }
  try {
    // A local, not a static: the engine's thread may flatten while statics go.
    const Json::Value emptyObject(Json::objectValue);
    const Json::Value* found = at(&root, {"configuration"});
    const Json::Value& cfg = (found != nullptr) ? *found : emptyObject;
    Flattener f(*this, cfg);

    f.texts("blockConfigStr.", {"switchConfig", "blockConfig"},
            {"detectTimerIntv", "blockTime", "blockedNotifyCount", "delayTime"});
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_AUX_MONITOR_INTERVAL,
                         int32Or(at(&cfg, {"switchConfig", "blockConfig", "auxMonitorInterval"}), 0));
    f.texts("", {"switchConfig"},
            {"uploadKeyLogSwitch", "enableCHR", "enableVqeAiRes", "enableVqmMos", "enableDownAnr", "enableDownAgc",
             "enableRawPlayV2", "videoH264Hard", "enableCpuAutoControl", "recoveryGlobalDetectInterval",
             "confctrlWebsocketConnectTimeout"});
    f.texts("", {"addressConfig"}, {"feedbackToOpsAddress", "shiMoHost"});
    writeBlacklist(cfg);
    writeCaptureChecks(cfg);

    f.texts("", {"bizConfig", "media"},
            {"encryptCalloutUseMKI", "streamAutomaticallyHangUp", "videoArq", "videoHArq", "ecPktInRtp", "videoNetRat",
             "videoKeyFrameIntervalNetRat", "tmmbrControl", "bfcpKeepaliveTime", "vqeVersion"});
    f.texts("media.", {"bizConfig", "media"}, {"pnrDetectSimilarity", "pnrDetectEnable", "enableNoMark"});
    f.texts("", {"bizConfig", "sip"}, {"enableSessionTimer", "sessionTime", "sipKeepaliveTime"});
    f.text("switchRegionDuration", {"bizConfig", "wss", "switchRegionDuration"});
    for (int level = 0; level <= 6; ++level) {
      const std::string n = std::to_string(level);
      const std::string object = "level_" + n;
      f.texts("level" + n + ".", {"bizConfig", "qos", object.c_str()}, {"delay", "jitter", "lossRatio", "weighting"});
    }
    f.text("audioFrequencySwitch", {"switchConfig", "audioFrequencySwitch"});
    f.text("audioFrequencyPeriod", {"bizConfig", "media", "audioFrequencyPeriod"});

    const Json::Value* mic = at(&cfg, {"bizConfig", "micIdentify"});
    if (mic != nullptr && mic->isObject()) {
      for (const char* x : {"earphone", "bluetooth", "external"}) {
        f.list(std::string("micIdentify.") + x, at(mic, {x}));
      }
    }
    const Json::Value* speaker = at(&cfg, {"bizConfig", "speakerIdentify"});
    if (speaker != nullptr && speaker->isObject()) {
      for (const char* x : {"earphone", "bluetooth", "external"}) {
        f.list(std::string("speakerIdentify.") + x, at(speaker, {x}));
      }
    }
    f.list("audioDeviceIdentify", at(&cfg, {"bizConfig", "audioDeviceIdentify"}));

    for (const char* level : kQualityLevels) {
      f.texts(std::string(level) + ".", {"bizConfig", "audioQualityBadLevel", level}, kQualityMeasures);
    }
    f.text("CpuAlertValue", {"bizConfig", "ResourceUsageTip", "CPU"});
    f.text("RamAlertValue", {"bizConfig", "ResourceUsageTip", "RAM"});

    const Json::Value* capability = at(&cfg, {"capbilityJudgeConfig"});
    capbilityJudgeConfig = LoginUtils::jsonToString(capability != nullptr ? *capability : Json::Value());

    analysisMediaQualityPrompt(cfg);
    f.styled("bizConfig.media", at(&cfg, {"bizConfig", "media"}), Json::objectValue);
    f.styled("cloudDesktop", at(&cfg, {"cloudDesktop"}), Json::objectValue);
    f.styled("specialCapbilityConfig", at(&cfg, {"specialCapbilityConfig"}), Json::arrayValue);
    analysisBasicNetwork(cfg);
  } catch (const std::exception& e) {
    // Every lookup above is guarded; this only keeps a library surprise off the
    // engine's thread.
    LOGIC_LOG_ERR << "config flattening stopped: " << e.what();
  }
}

void LoginConfigResult::analysisMediaQualityPrompt(const Json::Value& configuration) {
  Flattener f(*this, configuration);
  f.texts("", {"mediaQualityPrompt"},
          {"qualityBroadcastToCMS", "qualityPromptEnable", "reportOfQosCount", "repeatReportOfDuration",
           "maxParticipantNums"});
  for (const char* kind : {"audio", "video", "share"}) {
    const std::string object = std::string(kind) + "QualityBadLevel";
    for (const char* level : kQualityLevels) {
      f.texts(std::string(kind) + "." + level + ".", {"mediaQualityPrompt", object.c_str(), level}, kQualityMeasures);
    }
  }
}

void LoginConfigResult::analysisBasicNetwork(const Json::Value& configuration) {
  const Json::Value* basic = at(&configuration, {"basicNetwork"});
  static const struct {
    const char* name;
    const char* def;
  } kRows[] = {{"audioDscp", "EF"},
               {"videoDscp", "AF41"},
               {"shareDscp", "AF41"},
               {"modemBufAlarmLimit", "500"},
               {"modemBufAlarmRestore", "100"}};
  for (const auto& row : kRows) {
    const Json::Value* value = at(basic, {row.name});
    appendValueWithDefault(std::string("basicNetwork.") + row.name, value != nullptr ? *value : Json::Value(), row.def);
  }
}

void LoginConfigResult::appendValueWithDefault(const std::string& key, const Json::Value& value,
                                               const std::string& def) {
  std::string text = textOf(&value);
  configPairs.emplace_back(key, text.empty() ? def : text);
}

}  // namespace loginlogic

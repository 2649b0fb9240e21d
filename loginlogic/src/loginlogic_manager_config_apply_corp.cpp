// The enterprise's, the user's and the meeting-room configuration of a login
// result, and the server domain strategy: each is turned into the exported
// record the host is given and, for the first two, then handed to the
// conference module. The manager keeps none of the records.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <json/json.h>

#include "loginlogic_callconf.h"
#include "loginlogic_config_records.h"
#include "loginlogic_kro_result.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_utils.h"
#include "loginlogic_utils_telemetry.h"

namespace loginlogic {

namespace {

// The client type of a smart-rooms device, as the host sets it in the request.
constexpr int32_t kSmartRoomsClientType = 8;
// Masking rule of personal texts in the log.
constexpr int kMaskGeneral = 0;

// The number and the company name go through the masking filter and the lists are logged by size
// only; sensitiveWords does not appear at all. A new field with personal text belongs behind
// FilterWord too.
void logCorpConfig(const CorpConfigInfo& config) {
  LOGIC_LOG_INFO << "onCorpCfgChange hasRecordPerm = " << config.hasRecordPerm
                 << ", enablePstn = " << config.enablePstn << ", enableAiMinutes = " << config.enableAiMinutes
                 << ", isSMSEnable = " << config.isSMSEnable << ", videoType = " << config.videoType
                 << ", pstnNumber = " << LogStream::FilterWord(config.pstnNumber, kMaskGeneral)
                 << ", supportWaitingRoom = " << config.supportWaitingRoom << ", adminType = " << config.adminType
                 << ", userType = " << config.userType << ", vmrPkgCount = " << config.vmrPkgCount
                 << ", vmrPkgUsedCount = " << config.vmrPkgUsedCount
                 << ", corpName = " << LogStream::FilterWord(config.corpName, kMaskGeneral)
                 << ", configItems size = " << config.configItems.size()
                 << ", videoQualityBandWidth size = " << config.videoQualityBandWidths.size()
                 << ", confMode = " << config.confMode << ", enableServerCodecInApp = " << config.enableServerCodecInApp
                 << ", enableServerCodecInSmartRoom = " << config.enableServerCodecInSmartRoom
                 << ", managePortalAddr = " << config.managePortalAddr
                 << ", customDomainList = " << config.customDomainList << ", allDotSwitch = " << config.allDotSwitch
                 << ", qosDotCap = " << config.qosDotCap << ", qosDotFeq = " << config.qosDotFeq
                 << ", mediaDotFeq = " << config.mediaDotFeq << ", meetingSDKDotSwitch = " << config.meetingSDKDotSwitch
                 << ", dataDotFeq = " << config.dataDotFeq;
}

// The record is filled field by field from a default-constructed one, so a field added to both
// structures but not copied here reaches the host and the conference module with its default. Most
// fields are plain copies; the exceptions are the lists, the resource array, the codec choice and
// the explicit conversions.
LoginCorpConfig toLoginCorpConfig(const CorpConfigInfo& config, bool isSmartRooms) {
  LoginCorpConfig corp;
  corp.hasRecordPerm = config.hasRecordPerm;
  corp.enablePstn = config.enablePstn;
  // The names differ on the two sides: enableAiMinutes fills enableAiConfRecord, and
  // sensitiveWords below fills sensitiveWord.
  corp.enableAiConfRecord = config.enableAiMinutes;
  corp.sensitiveWord = config.sensitiveWords;
  corp.isSMSEnable = config.isSMSEnable;
  corp.videoType = config.videoType;
  corp.pstnNumber = config.pstnNumber;
  corp.supportWaitingRoom = config.supportWaitingRoom;
  corp.shareProgrameType = config.shareProgrameType;
  corp.adminType = config.adminType;
  corp.userType = config.userType;
  corp.isCorpEnableInvitation = config.isCorpEnableInvitation;
  corp.supportVad = config.supportVad;
  corp.barrageSwitch = config.barrageSwitch;
  corp.vmrPkgCount = config.vmrPkgCount;
  corp.vmrPkgUsedCount = config.vmrPkgUsedCount;
  corp.corpName = config.corpName;
  // Items are copied in the order received, duplicates included; an empty list leaves
  // configInfoList empty.
  for (const CorpConfigItem& item : config.configItems) {
    ConfigInfo info;
    info.text1 = item.name;
    info.text2 = item.value;
    corp.configInfoList.push_back(info);
  }
  corp.enableDetectMaxBWE = config.enableDetectMaxBWE;
  corp.pncTypeDataConf = config.pncTypeDataConf;
  corp.maxBitrateValue = config.maxBitrateValue;
  corp.videoQuality = config.videoQuality;
  // Each level's name becomes videoQuality and its value becomes bandWidth, again in the order
  // received.
  for (const VideoQualityBandWidth& level : config.videoQualityBandWidths) {
    LoginVideoQualityBandWidth bandWidth;
    bandWidth.videoQuality = level.name;
    bandWidth.bandWidth = level.value;
    corp.videoQualityBandWidth.push_back(bandWidth);
  }
  // Seven separately named values become one array: corpValue1 lands at index 0 and corpValue7 at
  // index 6. The order of this list is therefore part of what the receivers see.
  const int32_t resourceParams[] = {config.corpValue1, config.corpValue2, config.corpValue3, config.corpValue4,
                                    config.corpValue5, config.corpValue6, config.corpValue7};
  // The loop below counts by the local array but writes into the record's array. Comparing both
  // sizes at compile time stops the build when only one of them grows or shrinks, which would
  // otherwise leave entries unset or write past the end.
  static_assert(sizeof(resourceParams) == sizeof(corp.resourceParams), "seven resource values");
  for (std::size_t i = 0; i < sizeof(resourceParams) / sizeof(resourceParams[0]); ++i) {
    corp.resourceParams[i] = resourceParams[i];
  }
  corp.allowGuestStartConf = config.allowGuestStartConf;
  corp.joinBeforeHostTime = config.joinBeforeHostTime;
  corp.corpEnableGuide = config.corpEnableGuide;
  corp.confMode = config.confMode;
  corp.enableShiMoDocsApplication = config.enableShiMoDocsApplication;
  corp.isDisplayShiMoDocument = config.isDisplayShiMoDocument;
  // Another change of name: corpFlag1 arrives as corpExtFlag.
  corp.corpExtFlag = config.corpFlag1;
  corp.enableRequestAnnotation = config.enableRequestAnnotation;
  corp.enableShowAddressBookStructure = config.enableShowAddressBookStructure;
  corp.enableArAssist = config.enableArAssist;
  corp.messageDisplayTime = config.messageDisplayTime;
  corp.rendermode = config.rendermode;
  // The server sends one flag for each kind of client and only the one that fits this device is
  // delivered. With the room flag false and the app flag true, client type 8 gets 0 and every
  // other type gets 1.
  const bool serverCodec = isSmartRooms ? config.enableServerCodecInSmartRoom : config.enableServerCodecInApp;
  corp.serverCodec = serverCodec ? 1 : 0;
  corp.corpEnableDataconfRTN = config.corpEnableDataconfRTN;
  corp.corpEnableForbidScreenShots = config.corpEnableForbidScreenShots;
  corp.enableNewP2P = config.enableNewP2P;
  corp.supportMultiShare = config.supportMultiShare;
  corp.enableConfNss = config.enableConfNss;
  corp.enableClientRecordInLumvest = config.enableClientRecordInLumvest;
  corp.supportController = config.supportController;
  corp.enableSignalProxy = config.enableSignalProxy;
  corp.enableProjection = config.enableProjection;
  corp.corpEnableSummary = config.corpEnableSummary;
  corp.corpDisableConfSchedule = config.corpDisableConfSchedule;
  corp.corpDisableAddressBook = config.corpDisableAddressBook;
  corp.supportCollaborateCapability = config.supportCollaborateCapability;
  corp.corpEnableWatermark = config.corpEnableWatermark;
  corp.corpEnableDataGuardAudio = config.corpEnableDataGuardAudio;
  corp.corpEnableDataGuardVideo = config.corpEnableDataGuardVideo;
  corp.forceWatermark = config.forceWatermark;
  corp.managePortalAddr = config.managePortalAddr;
  corp.customDomainList = config.customDomainList;
  corp.allDotSwitch = config.allDotSwitch;
  // The casts make the conversion to signed 32 bits explicit for the cap and the three
  // frequencies; a value above 2147483647 would not arrive unchanged. The two switches among them
  // are copied without a cast.
  corp.qosDotCap = static_cast<int32_t>(config.qosDotCap);
  corp.qosDotFeq = static_cast<int32_t>(config.qosDotFeq);
  corp.mediaDotFeq = static_cast<int32_t>(config.mediaDotFeq);
  corp.meetingSDKDotSwitch = config.meetingSDKDotSwitch;
  corp.dataDotFeq = static_cast<int32_t>(config.dataDotFeq);
  corp.enableSuperResolution = config.enableSuperResolution;
  corp.corpEnableIntelligentAssistant = config.corpEnableIntelligentAssistant;
  corp.enableKelvMeetingSpecial = config.enableKelvMeetingSpecial;
  corp.corpDisableRoomsRecord = config.corpDisableRoomsRecord;
  return corp;
}

}  // namespace

void LoginManager::onCorpCfgChange(const CorpConfigInfo& config) {
  logCorpConfig(config);
  // The raw client type: the coarse class getClientType derives never says 8.
  const bool isSmartRooms = readLoginManagerInfo(
      [](const LoginManagerInfo& info) { return info.authInfo.clientType == kSmartRoomsClientType; });
  // Only the yes or no about the client type is taken out of the login information, so the
  // conversion runs after that access has ended and depends on nothing else in it.
  const LoginCorpConfig corp = toLoginCorpConfig(config, isSmartRooms);
  // The host and the conference module are given the same record, the host first. A change made to
  // it between the two calls would let them see different settings.
  m_callbackManager.onCorpConfigChange(corp);
  CallConfManager::getInst().distributeCorpResource(corp);
}

void LoginManager::onUserCfgChange(const UserConfigInfo& config) {
  LOGIC_LOG_INFO << "onUserCfgChange onlineLinkageNotification = " << config.onlineLinkageNotification
                 << ", enableServerCodec = " << config.enableServerCodec;
  // Unlike the enterprise record, this one takes the server codec flag directly, without a choice
  // by client type.
  LoginUserConfig user;
  user.onlineLinkageNotification = config.onlineLinkageNotification;
  user.serverCodec = config.enableServerCodec;
  user.basicCallAbility = config.basicCallAbility;
  // The same order as for the enterprise: the host is called before the conference module.
  m_callbackManager.onUserConfigChange(user);
  CallConfManager::getInst().distributeUserResource(user);
}

// The list goes to the host unconverted and an empty one is delivered too; the conference module
// gets no call here. The log names only the size.
void LoginManager::onVmrConfigChange(const std::vector<UserVmrCfgInfo>& rooms) {
  LOGIC_LOG_INFO << "vmrCfgInfoVector size : " << rooms.size();
  m_callbackManager.onVmrConfigChange(rooms);
}

void LoginManager::onServerDomainNameStrategyChange(const ServerDomainStrategyInfo& strategy) {
  LOGIC_LOG_INFO << "serverDomainNameStrategy:" << strategy.serverDomainNameStrategy << " mode:" << strategy.mode;
  // The decision is carried out of the locked block in this local, so that the tracking and the
  // host's callback run without the mutex. A callback that reported a strategy again on the same
  // thread would otherwise try to take a std::mutex it already holds.
  bool changed = false;
  {
    // The host's thread and the main worker both report; the check and the
    // update are one step so that one change is recorded once.
    std::lock_guard<std::mutex> lock(m_strategyMutex);
    // Only the mode is compared; a different strategy under the same mode records nothing. The
    // flag makes the first report count even when its mode equals the stored one. After a reset,
    // which stores mode 0 and sets the flag, reports with modes 0, 0 and 1 record the first and
    // the third.
    if (m_firstStrategyChange || strategy.mode != m_lastStrategyMode) {
      m_lastStrategyMode = strategy.mode;
      m_firstStrategyChange = false;
      changed = true;
    }
  }
  if (changed) {
    // The tracked body carries the strategy alone; the mode that triggered the event is not part
    // of it.
    Json::Value body(Json::objectValue);
    body["strategy"] = strategy.serverDomainNameStrategy;
    LoginUtils::utAddUserTrack("1", "ut_event_sdk_server_domain_strategy_change", "", "",
                               LoginUtils::jsonToString(body).c_str());
  }
  // Delivery does not depend on changed: the host receives each report, also one that repeats the
  // last mode.
  LoginServerDomainStrategy delivered;
  delivered.strategy = strategy.serverDomainNameStrategy;
  delivered.mode = strategy.mode;
  m_callbackManager.onServerDomainNameStrategyChange(delivered);
}

// Nothing about the change is passed along. This and the proxy change below end in the same
// notification, so its receiver cannot tell from the call which of the two happened.
void LoginManager::onConfImStatusChange() { notifyUIInfoChange(); }

void LoginManager::onCurrentProxyChange() { notifyUIInfoChange(); }

}  // namespace loginlogic

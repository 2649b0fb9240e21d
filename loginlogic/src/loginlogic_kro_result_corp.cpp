// The corporate, user, detection and domain-strategy parts of a login result.
#include <json/value.h>

#include <cstdlib>
#include <string>

#include "loginlogic_kro_result.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

namespace {

// The client type of a smart-rooms device, whose server codec has a switch of its own.
constexpr int32_t kSmartRoomsClientType = 8;
// Conferences of this mode cannot be recorded.
constexpr int32_t kRtcConfMode = 5;

// Builds the sensitive words as JSON text for the constructor below. Null entries are skipped, so
// the array can hold fewer words than sensitiveWordNum says. JsonCpp turns the null value into an
// array at the first append. With no word at all the text is "null" and a line break, neither an
// empty array nor an empty string, so whoever parses it must accept that.
std::string sensitiveWordsJson(const tagLOGIN_S_CORP_CONFIG& corp) {
  Json::Value words;  // stays null when there is no word
  const int32_t count = kro_record::pointedCount(corp.sensitiveWordNum);
  // The pointer is tested apart from the count, since a record with a number but no array would
  // otherwise be indexed through null.
  if (corp.sensitiveWords != nullptr) {
    for (int32_t i = 0; i < count; ++i) {
      if (corp.sensitiveWords[i] != nullptr) {
        words.append(Json::Value(corp.sensitiveWords[i]));
      }
    }
  }
  return words.toStyledString();
}

// The client type the host set, as the login manager's current login record keeps it.
int32_t hostClientType() {
  // The lambda returns the one field by value, so no reference into the manager's record outlives
  // this call.
  return LoginManager::getInst().readLoginManagerInfo(
      [](const LoginManagerInfo& info) { return info.authInfo.clientType; });
}

}  // namespace

// Rule 0 lets everybody invite, rule 1 only admin types 0 and 1, and any other rule nobody. With
// enable true, rule 1 and adminType 1 give true, rule 1 and adminType 2 give false, and rule 2
// gives false whatever the admin type. With enable false the rule does not matter.
bool CorpConfigInfo::invitationEnabled(bool enable, int32_t rule, int32_t adminType) {
  return enable && (rule == 0 || (rule == 1 && (adminType == 0 || adminType == 1)));
}

// Fills in the host's client type and delegates to the constructor below. The login manager is
// read even when corp is null, because the argument is evaluated before the null test runs.
CorpConfigInfo::CorpConfigInfo(tagLOGIN_S_CORP_CONFIG* corp, int32_t adminType, int32_t userType)
    : CorpConfigInfo(corp, adminType, userType, hostClientType()) {}

// Copies the record into members and works out a few of them: the record permission, the codec
// type and the invitation switch. It takes clientType as an argument, so it does not ask the login
// manager itself. The record is not const because its bandwidth array is freed and cleared here; a
// second object built from the same record therefore gets no bandwidths.
CorpConfigInfo::CorpConfigInfo(tagLOGIN_S_CORP_CONFIG* corp, int32_t adminType, int32_t userType,
                               int32_t clientType)
    : adminType(adminType), userType(userType) {
  // Without a record only adminType and userType are set; the other members keep the values they
  // were declared with.
  if (corp == nullptr) {
    return;
  }
  using kro_record::flag;
  using kro_record::text;

  hasRecordPerm = corp->hasRecordPerm;
  // Only the member is corrected, the record keeps its number. With confMode 5 and a record
  // permission of 1, hasRecordPerm ends as 0; with another confMode it stays 1.
  if (corp->confMode == kRtcConfMode && hasRecordPerm != 0) {
    LOGIC_LOG_INFO << "rtc not support record, change hasRecordPerm to false!";
    hasRecordPerm = 0;
  }

  enablePstn = corp->enablePstn;
  enableAiMinutes = corp->enableAiMinutes;
  enableShiMoDocsApplication = flag(corp->enableShiMoDocsApplication);
  isDisplayShiMoDocument = flag(corp->isDisplayShiMoDocument);
  // This is the record's number as sent, not the count of words that end up in sensitiveWords.
  sensitiveWordNum = corp->sensitiveWordNum;
  isSMSEnable = corp->isSMSEnable;
  confMode = corp->confMode;
  appId = text(corp->appId);
  videoType = corp->videoType;
  firstPriorityPort = corp->firstPriorityPort;
  secondPriorityPort = corp->secondPriorityPort;
  supportWaitingRoom = corp->supportWaitingRoom;
  supportVad = corp->supportVad;
  shareProgrameType = corp->shareProgrameType;
  barrageSwitch = corp->barrageSwitch;
  corpName = text(corp->corpName);
  enableDetectMaxBWE = flag(corp->enableDetectMaxBWE);
  pncTypeDataConf = corp->pncTypeDataConf;
  maxBitrateValue = corp->maxBitrateValue;
  enableRequestAnnotation = flag(corp->enableRequestAnnotation);
  enableShowAddressBookStructure = flag(corp->enableShowAddressBookStructure);
  enableArAssist = corp->enableArAssist;

  // One of two switches decides, depending on the device. Client type 8 takes
  // enableServerCodecInSmartRoom, and any other type, say 3, takes enableServerCodecInApp. The
  // result is reduced to 1 or 0, while both switches are also kept on their own below, so a reader
  // can still tell them apart.
  const uint32_t ownCodecFlag =
      clientType == kSmartRoomsClientType ? corp->enableServerCodecInSmartRoom : corp->enableServerCodecInApp;
  configServerCodecType = flag(ownCodecFlag) ? 1u : 0u;
  enableServerCodecInApp = flag(corp->enableServerCodecInApp);
  enableServerCodecInSmartRoom = flag(corp->enableServerCodecInSmartRoom);
  enableNewP2P = flag(corp->enableNewP2P);
  supportMultiShare = flag(corp->supportMultiShare);
  enableConfNss = flag(corp->enableConfNss);
  enableClientRecordInLumvest = flag(corp->enableClientRecordInLumvest);
  supportController = flag(corp->supportController);
  enableSignalProxy = flag(corp->enableSignalProxy);
  enableProjection = flag(corp->enableProjection);
  corpEnableSummary = flag(corp->corpEnableSummary);
  corpDisableConfSchedule = flag(corp->corpDisableConfSchedule);
  corpDisableAddressBook = flag(corp->corpDisableAddressBook);
  supportCollaborateCapability = flag(corp->supportCollaborateCapability);
  corpDisableRoomsRecord = flag(corp->corpDisableRoomsRecord);

  // The styled text may itself list words that the host filters out: wipe the
  // temporary copy rather than leave it in freed memory.
  std::string styledWords = sensitiveWordsJson(*corp);
  // This has to be a copy made before the wipe: after SecureWipe the source no longer holds the
  // text.
  sensitiveWords = styledWords;
  SecureWipe(styledWords);

  pstnNumber = text(corp->pstnNumber);

  // The items must be loaded before the invitation settings further down, because
  // getConfigItemValue searches configItems and would find nothing in an empty list.
  const int32_t itemCount = kro_record::pointedCount(corp->configItemNum);
  if (corp->configItems != nullptr && itemCount != 0) {
    configItems.reserve(static_cast<std::size_t>(itemCount));
    for (int32_t i = 0; i < itemCount; ++i) {
      configItems.push_back({text(corp->configItems[i].name), text(corp->configItems[i].value)});
    }
  }

  // The comparison is exact, so "True" or "1" leaves invitations off, as does a missing item,
  // which reads as an empty string.
  const bool invitationOn = getConfigItemValue("corpEnableInvitation") == "true";
  // For an empty string atoi gives 0, so a missing rule item counts as rule 0, and the decision
  // then rests on invitationOn alone.
  const int32_t invitationRule = std::atoi(getConfigItemValue("corpInvitationPermissionRule").c_str());
  isCorpEnableInvitation = invitationEnabled(invitationOn, invitationRule, adminType);

  videoQuality = corp->videoQuality;
  // The free below depends on the pointer and not on the count: an array that comes with a count
  // of 0 adds no entries but is still released.
  if (corp->videoQualityBandWidths != nullptr) {
    const int32_t widthCount = kro_record::pointedCount(corp->videoQualityBandWidthNum);
    videoQualityBandWidths.reserve(static_cast<std::size_t>(widthCount));
    for (int32_t i = 0; i < widthCount; ++i) {
      videoQualityBandWidths.push_back(
          {text(corp->videoQualityBandWidths[i].name), corp->videoQualityBandWidths[i].value});
    }
    // The array is the module's once read: freed here, and the record forgets it
    // so that nobody frees it twice.
    void* block = corp->videoQualityBandWidths;
    // The call gets the address of the local copy, so nothing it does to that pointer reaches the
    // record. The record's own field needs the separate assignment that follows.
    MIRT_MemFreeSetNullD(&block, __LINE__, __FILE__);
    corp->videoQualityBandWidths = nullptr;
  }

  // The remaining fields do not depend on one another, so their order is free.
  corpValue1 = corp->corpValue1;
  corpValue2 = corp->corpValue2;
  corpValue3 = corp->corpValue3;
  corpValue4 = corp->corpValue4;
  corpValue5 = corp->corpValue5;
  corpValue6 = corp->corpValue6;
  corpValue7 = corp->corpValue7;
  allowGuestStartConf = flag(corp->allowGuestStartConf);
  joinBeforeHostTime = corp->joinBeforeHostTime;
  corpEnableGuide = flag(corp->corpEnableGuide);
  corpFlag1 = flag(corp->corpFlag1);
  messageDisplayTime = corp->messageDisplayTime;
  rendermode = corp->rendermode;
  corpEnableDataconfRTN = flag(corp->corpEnableDataconfRTN);
  corpEnableForbidScreenShots = flag(corp->corpEnableForbidScreenShots);
  corpEnableWatermark = flag(corp->corpEnableWatermark);
  forceWatermark = flag(corp->forceWatermark);
  corpEnableDataGuardAudio = flag(corp->corpEnableDataGuardAudio);
  corpEnableDataGuardVideo = flag(corp->corpEnableDataGuardVideo);
  managePortalAddr = text(corp->managePortalAddr);
  customDomainList = text(corp->customDomainList);
  allDotSwitch = flag(corp->allDotSwitch);
  qosDotCap = corp->qosDotCap;
  qosDotFeq = corp->qosDotFeq;
  mediaDotFeq = corp->mediaDotFeq;
  meetingSDKDotSwitch = flag(corp->meetingSDKDotSwitch);
  dataDotFeq = corp->dataDotFeq;
  enableSuperResolution = flag(corp->enableSuperResolution);
  corpEnableIntelligentAssistant = flag(corp->corpEnableIntelligentAssistant);
  enableKelvMeetingSpecial = flag(corp->enableKelvMeetingSpecial);
}

// Searches from the front, so the first of several items with the same name wins. A missing item
// and an item with an empty value both give an empty string, and callers cannot tell them apart.
std::string CorpConfigInfo::getConfigItemValue(const std::string& name) const {
  for (const CorpConfigItem& item : configItems) {
    if (item.name == name) {
      return item.value;
    }
  }
  return std::string();
}

// Writes a selection of the settings. The sensitive words appear only as their number, and the
// corporation name and PSTN number are not written here. confMode stands beside hasRecordPerm,
// which helps to explain a permission that the constructor set to 0.
void CorpConfigInfo::toInfoLog() const {
  LOGIC_LOG_INFO_DETAIL << ", hasRecordPerm = " << hasRecordPerm << ", enablePstn = " << enablePstn
                        << ", enableAiMinutes = " << enableAiMinutes << ", sensitiveWordNum = " << sensitiveWordNum
                        << ", isSMSEnable = " << isSMSEnable << ", confMode = " << confMode << ", appId = " << appId
                        << ", supportWaitingRoom = " << supportWaitingRoom << ", supportVad = " << supportVad
                        << ", shareProgrameType = " << shareProgrameType << ", barrageSwitch = " << barrageSwitch
                        << ", adminType = " << adminType << ", isCorpEnableInvitation = " << isCorpEnableInvitation
                        << ", corpEnableGuide = " << corpEnableGuide
                        << ", enableShowAddressBookStructure = " << enableShowAddressBookStructure
                        << ", enableShiMoDocsApplication = " << enableShiMoDocsApplication
                        << ", isDisplayShiMoDocument = " << isDisplayShiMoDocument
                        << ", enableRequestAnnotation = " << enableRequestAnnotation
                        << ", enableArAssist = " << enableArAssist
                        << ", configServerCodecType = " << configServerCodecType
                        << ", enableServerCodecInApp = " << enableServerCodecInApp
                        << ", enableServerCodecInSmartRoom = " << enableServerCodecInSmartRoom
                        << ", enableNewP2P = " << enableNewP2P << ", supportMultiShare = " << supportMultiShare
                        << ", enableConfNss = " << enableConfNss
                        << ", enableClientRecordInLumvest = " << enableClientRecordInLumvest
                        << ", supportController = " << supportController
                        << ", enableSignalProxy = " << enableSignalProxy << ", enableProjection = " << enableProjection
                        << ", corpEnableSummary = " << corpEnableSummary
                        << ", corpDisableConfSchedule = " << corpDisableConfSchedule
                        << ", corpDisableAddressBook = " << corpDisableAddressBook
                        << ", supportCollaborateCapability = " << supportCollaborateCapability
                        << ", corpEnableIntelligentAssistant = " << corpEnableIntelligentAssistant
                        << ", corpDisableRoomsRecord = " << corpDisableRoomsRecord;
}

void UserConfigInfo::toInfoLog() const {
  LOGIC_LOG_INFO_DETAIL << ", onlineLinkageNotification = " << onlineLinkageNotification
                        << ", enableServerCodec = " << enableServerCodec << ", basicCallAbility = " << basicCallAbility;
}

// A null block leaves the declared values in place. The delay, jitter and loss figures are taken
// over without a range check.
DetectConfigInfo::DetectConfigInfo(const tagLOGIN_S_DETECT_CONFIG* block) {
  if (block == nullptr) {
    return;
  }
  needDetect = kro_record::flag(block->needDetect);
  delay = block->delay;
  jitter = block->jitter;
  lossRatio = block->lossRatio;
  mmrProbeLinkage = kro_record::flag(block->mmrProbeLinkage);
}

ServerDomainStrategyInfo::ServerDomainStrategyInfo(const std::string& suffix) {
  LOGIC_LOG_INFO << "ServerDomainStrategyInfo init with = " << suffix;
  // The match is exact and case-sensitive: "cn" sets both the name and mode 1, while "CN", ".cn"
  // or an empty suffix changes neither.
  if (suffix == "cn") {
    serverDomainNameStrategy = "cn";
    mode = 1;
  }
}

}  // namespace loginlogic

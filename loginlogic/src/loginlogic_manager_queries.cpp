// Stored-result queries of the facade: the downloaded configuration text, the
// corporate and user configuration in their exported forms, the media-server
// and pvx URLs, the re-application of the cached configuration and the user
// name the conference module reports. They read the stores of the gateway
// login and of the configuration download; only the URL getters and the
// re-application run their work on the main worker.
#include <string>

#include "loginlogic_configures.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"

namespace loginlogic {

namespace {

using UrlGetter = int (LoginKroData::*)(std::string&) const;

// The URL getters see the store as it is once every command queued before them
// has run. A host callback runs on the main worker itself, where waiting for
// the worker would never end: there the store is read at once.
std::string urlAfterQueuedCommands(UrlGetter getter, const char* label) {
  std::string url;
  int ret = 0;
  if (MsgMainThreadMgr::OnWorkerThread()) {
    ret = (LoginKRO::getInst().*getter)(url);
  } else {
    ret = MsgMainThreadMgr::getInst()->PushSyncCmd([&url, getter]() { return (LoginKRO::getInst().*getter)(url); });
  }
  LOGIC_LOG_INFO << "ret = " << ret << label << url;
  return url;
}

LoginCorpConfigInfo exportedCorpConfig(const CorpConfigInfo& corp) {
  LoginCorpConfigInfo out;
  out.hasRecordPerm = corp.hasRecordPerm;
  out.sensitiveWordNum = corp.sensitiveWordNum;
  out.enablePstn = corp.enablePstn;
  out.enableAiMinutes = corp.enableAiMinutes;
  out.sensitiveWord = corp.sensitiveWords;
  out.confMode = corp.confMode;
  out.isSMSEnable = corp.isSMSEnable;
  out.appId = corp.appId;
  out.videoType = corp.videoType;
  out.firstPriorityPort = corp.firstPriorityPort;
  out.secondPriorityPort = corp.secondPriorityPort;
  out.pstnNumber = corp.pstnNumber;
  out.supportWaitingRoom = corp.supportWaitingRoom;
  out.supportVad = corp.supportVad;
  out.corpName = corp.corpName;
  out.adminType = corp.adminType;
  out.userType = corp.userType;
  out.isCorpEnableInvitation = corp.isCorpEnableInvitation;
  out.shareProgrameType = corp.shareProgrameType;
  out.barrageSwitch = corp.barrageSwitch;
  out.enableDetectMaxBWE = corp.enableDetectMaxBWE;
  out.pncTypeDataConf = corp.pncTypeDataConf;
  out.maxBitrateValue = corp.maxBitrateValue;
  out.corpEnableGuide = corp.corpEnableGuide;
  out.enableShiMoDocsApplication = corp.enableShiMoDocsApplication;
  out.isDisplayShiMoDocument = corp.isDisplayShiMoDocument;
  out.corpExtFlag = corp.corpFlag1;
  out.enableRequestAnnotation = corp.enableRequestAnnotation;
  out.enableShowAddressBookStructure = corp.enableShowAddressBookStructure;
  out.enableArAssist = corp.enableArAssist;
  // value1 keeps its 1: the host always reads 1 there.
  out.configServerCodecType = static_cast<int32_t>(corp.configServerCodecType);
  out.enableServerCodecInApp = corp.enableServerCodecInApp;
  out.enableServerCodecInSmartRoom = corp.enableServerCodecInSmartRoom;
  out.corpEnableForbidScreenShots = corp.corpEnableForbidScreenShots;
  out.enableNewP2P = corp.enableNewP2P;
  out.supportMultiShare = corp.supportMultiShare;
  out.enableConfNss = corp.enableConfNss;
  out.enableClientRecordInLumvest = corp.enableClientRecordInLumvest;
  out.supportController = corp.supportController;
  out.enableSignalProxy = corp.enableSignalProxy;
  out.enableProjection = corp.enableProjection;
  out.corpEnableSummary = corp.corpEnableSummary;
  out.corpDisableConfSchedule = corp.corpDisableConfSchedule;
  out.corpDisableAddressBook = corp.corpDisableAddressBook;
  out.supportCollaborateCapability = corp.supportCollaborateCapability;
  // The exported record orders these four flags its own way.
  out.corpEnableWatermark = corp.corpEnableWatermark;
  out.corpEnableDataGuardAudio = corp.corpEnableDataGuardAudio;
  out.corpEnableDataGuardVideo = corp.corpEnableDataGuardVideo;
  out.forceWatermark = corp.forceWatermark;
  out.managePortalAddr = corp.managePortalAddr;
  out.customDomainList = corp.customDomainList;
  out.allDotSwitch = corp.allDotSwitch;
  out.qosDotCap = static_cast<int32_t>(corp.qosDotCap);
  out.qosDotFeq = static_cast<int32_t>(corp.qosDotFeq);
  out.mediaDotFeq = static_cast<int32_t>(corp.mediaDotFeq);
  out.meetingSDKDotSwitch = corp.meetingSDKDotSwitch;
  out.dataDotFeq = static_cast<int32_t>(corp.dataDotFeq);
  out.enableSuperResolution = corp.enableSuperResolution;
  out.corpEnableIntelligentAssistant = corp.corpEnableIntelligentAssistant;
  out.corpDisableRoomsRecord = corp.corpDisableRoomsRecord;
  return out;
}

}  // namespace

const char* LoginLogic::getConfigInfo() {
  LOGIC_LOG_INFO << "getDownloadConfigInfo.";
  // The configuration download replaces its text on the main worker at any
  // time: each calling thread gets a copy of its own, taken under the
  // download's lock, valid until that thread asks again.
  thread_local std::string configInfo;
  configInfo = LoginConfig::getInst().getDownloadConfigInfo();
  return configInfo.c_str();
}

LoginCorpConfigInfo LoginLogic::getCorpConfigInfo() {
  return exportedCorpConfig(LoginKRO::getInst().getCorpConfigInfo());
}

LoginUserConfigInfo LoginLogic::getUserConfigInfo() {
  const UserConfigInfo user = LoginKRO::getInst().getUserConfigInfo();
  LoginUserConfigInfo out;
  out.flag1 = false;
  out.flag2 = false;
  out.onlineLinkageNotification = user.onlineLinkageNotification;
  out.serverCodec = user.enableServerCodec ? 1 : 0;
  return out;
}

std::string LoginLogic::getMsUrl() { return urlAfterQueuedCommands(&LoginKroData::getMsUrl, " , msUrl = "); }

std::string LoginLogic::getPvxUrl() { return urlAfterQueuedCommands(&LoginKroData::getPvxUrl, " , pvxUrl = "); }

int32_t LoginLogic::applyVekJsonConfigFromDB() {
  LOGIC_LOG_INFO << "input from ui. applyVekJsonConfigFromDB";
  return MsgMainThreadMgr::getInst()->PushAsyncCmd([]() { return LoginConfig::getInst().applyVekJsonConfigFromDB(); });
}

void LoginLogic::changedUserName(const std::string& name) { LoginManager::setChangedUserName(name); }

}  // namespace loginlogic

// Configuration from the servers to the host and network settings from the host
// into the module: the enterprise and user configuration in the form delivered on
// change and in the form read on demand, the meeting-room (VMR) elements, the
// server domain strategy, the SDK deprecation answer, the settings and cache node
// of the address-resolution service, the firewall-detection request and two
// media records declared for the host.
//
// Every number and flag starts at 0 or false unless a default is written beside
// it. Records of numbers and flags only are copied byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loginlogic_account_records.h"
#include "loginlogic_export.h"
#include "loginlogic_login_records.h"
#include "loginlogic_record_members.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

// --- Enterprise configuration -------------------------------------------------

// One element of LoginCorpConfig::configInfoList, carried in the gateway's order.
class LOGINLOGIC_API ConfigInfo {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(ConfigInfo);

  std::string text1;
  std::string text2;
};

// One element of LoginCorpConfig::videoQualityBandWidth.
class LOGINLOGIC_API LoginVideoQualityBandWidth {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(LoginVideoQualityBandWidth);

  std::string videoQuality;  // "90p", "180p", "360p", "720p" or "1080p"
  int32_t bandWidth = 0;
};

// The enterprise configuration as delivered on change, to the host and to the
// conference module. The members are the server's settings under their own names.
class LOGINLOGIC_API LoginCorpConfig {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(LoginCorpConfig);

  int32_t hasRecordPerm = 0;
  int32_t enablePstn = 0;
  int32_t enableAiConfRecord = 0;
  std::string sensitiveWord;
  int32_t isSMSEnable = 0;
  int32_t videoType = 0;
  std::string pstnNumber;
  int32_t supportWaitingRoom = 0;
  int32_t shareProgrameType = 0;
  int32_t adminType = 0;
  int32_t userType = -1;
  bool isCorpEnableInvitation = false;
  int32_t supportVad = 1;
  int32_t barrageSwitch = 0;
  int32_t vmrPkgCount = 0;
  int32_t vmrPkgUsedCount = 0;
  std::string corpName;
  std::vector<ConfigInfo> configInfoList;
  bool enableDetectMaxBWE = false;
  int32_t pncTypeDataConf = 0;
  int32_t maxBitrateValue = 0;
  int32_t videoQuality = 0;
  std::vector<LoginVideoQualityBandWidth> videoQualityBandWidth;
  int32_t resourceParams[7] = {};  // unnamed block that the conference module reads
  bool allowGuestStartConf = false;
  int32_t joinBeforeHostTime = 0;
  bool corpEnableGuide = false;
  int32_t confMode = 1;
  bool enableShiMoDocsApplication = false;
  bool isDisplayShiMoDocument = false;
  bool corpExtFlag = false;  // for the conference module only
  bool enableRequestAnnotation = false;
  bool enableShowAddressBookStructure = false;
  int32_t enableArAssist = 0;
  int32_t messageDisplayTime = 0;
  int32_t rendermode = 1;
  int32_t serverCodec = 0;  // 0 or 1, derived from the client type
  bool corpEnableDataconfRTN = false;
  bool corpEnableForbidScreenShots = false;
  bool enableNewP2P = false;
  bool supportMultiShare = false;
  bool enableConfNss = false;
  bool enableClientRecordInLumvest = false;
  bool supportController = false;
  bool enableSignalProxy = false;
  bool enableProjection = false;
  bool corpEnableSummary = false;
  bool corpDisableConfSchedule = false;
  bool corpDisableAddressBook = false;
  bool supportCollaborateCapability = false;
  bool corpEnableWatermark = false;
  bool corpEnableDataGuardAudio = false;
  bool corpEnableDataGuardVideo = false;
  bool forceWatermark = false;
  std::string managePortalAddr;
  std::string customDomainList;
  bool allDotSwitch = false;
  int32_t qosDotCap = 0;
  int32_t qosDotFeq = 0;
  int32_t mediaDotFeq = 0;
  bool meetingSDKDotSwitch = false;
  int32_t dataDotFeq = 0;
  bool enableSuperResolution = false;
  bool corpEnableIntelligentAssistant = false;
  bool enableKelvMeetingSpecial = false;
  bool corpDisableRoomsRecord = false;
};

// The enterprise configuration as the host reads it on demand: a second
// arrangement of the same settings. The defaults show only in a record that the
// host builds itself; the module's getter overwrites all members but value1.
class LOGINLOGIC_API LoginCorpConfigInfo {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(LoginCorpConfigInfo);

  int32_t hasRecordPerm = 0;
  int32_t sensitiveWordNum = 0;
  int32_t enablePstn = 0;
  int32_t enableAiMinutes = 0;
  std::string sensitiveWord;
  int32_t confMode = 0;  // placed sixth here, unlike LoginCorpConfig
  int32_t isSMSEnable = 0;
  std::string appId;
  int32_t videoType = 0;
  int32_t firstPriorityPort = 10002;
  int32_t secondPriorityPort = 443;
  std::string pstnNumber;
  int32_t supportWaitingRoom = 0;
  int32_t supportVad = 1;
  std::string corpName;
  int32_t adminType = -1;
  int32_t userType = -1;
  bool isCorpEnableInvitation = false;
  int32_t shareProgrameType = 0;
  int32_t barrageSwitch = 0;
  bool enableDetectMaxBWE = false;
  int32_t pncTypeDataConf = 0;
  int32_t maxBitrateValue = 3072;
  bool corpEnableGuide = false;
  bool enableShiMoDocsApplication = false;
  bool isDisplayShiMoDocument = false;
  bool corpExtFlag = false;
  bool enableRequestAnnotation = false;
  bool enableShowAddressBookStructure = false;
  int32_t enableArAssist = 0;
  int32_t value1 = 1;  // never filled: the host always reads 1
  int32_t configServerCodecType = 0;
  bool enableServerCodecInApp = false;
  bool enableServerCodecInSmartRoom = false;
  bool corpEnableForbidScreenShots = false;
  bool enableNewP2P = false;
  bool supportMultiShare = false;
  bool enableConfNss = false;
  bool enableClientRecordInLumvest = false;
  bool supportController = false;
  bool enableSignalProxy = false;
  bool enableProjection = false;
  bool corpEnableSummary = false;
  bool corpDisableConfSchedule = false;
  bool corpDisableAddressBook = false;
  bool supportCollaborateCapability = false;
  bool corpEnableWatermark = false;
  bool corpEnableDataGuardAudio = false;
  bool corpEnableDataGuardVideo = false;
  bool forceWatermark = false;
  std::string managePortalAddr;
  std::string customDomainList;
  bool allDotSwitch = false;
  int32_t qosDotCap = 0;
  int32_t qosDotFeq = 0;
  int32_t mediaDotFeq = 0;
  bool meetingSDKDotSwitch = false;
  int32_t dataDotFeq = 0;
  bool enableSuperResolution = false;
  bool corpEnableIntelligentAssistant = false;
  bool corpDisableRoomsRecord = false;
};

// --- User configuration ---------------------------------------------------------

// As delivered on change, to the host and to the conference module.
class LOGINLOGIC_API LoginUserConfig {
 public:
  LOGINLOGIC_PLAIN_RECORD_MEMBERS(LoginUserConfig);

  bool onlineLinkageNotification = true;
  bool serverCodec = false;
  bool basicCallAbility = true;
};

// As the host reads it on demand.
class LOGINLOGIC_API LoginUserConfigInfo {
 public:
  LOGINLOGIC_PLAIN_RECORD_MEMBERS(LoginUserConfigInfo);

  bool flag1 = false;  // never filled
  bool flag2 = false;  // never filled
  bool onlineLinkageNotification = true;
  int32_t serverCodec = 0;  // 0 or 1
};

// One meeting room of the user, as the gateway lists it. The two secrets are held
// as the gateway delivers them and wiped wherever their text dies.
class LOGINLOGIC_API UserVmrCfgInfo {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(UserVmrCfgInfo);

  std::string text1;
  std::string text2;
  std::string text3;
  SecureString secret1;
  std::string text4;
  SecureString secret2;
  std::string text5;
  bool flag1 = false;
  bool flag2 = false;
  int32_t value1 = 0;
  int32_t value2 = 0;
};

// --- Server domain strategy and SDK deprecation -------------------------------

class LOGINLOGIC_API LoginServerDomainStrategy {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(LoginServerDomainStrategy);

  std::string strategy;  // domain suffix the servers are reached under: "cn" or "com"
  int32_t mode = 0;
};

// The login engine's answer to the deprecation check; all empty or 0 on failure.
class LOGINLOGIC_API DeprecatedSDKCheckRes {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(DeprecatedSDKCheckRes);

  std::string text1;
  int32_t value1 = 0;
  int32_t value2 = 0;
  std::string text2;
  std::string text3;
};

// --- Address-resolution (RS) service -------------------------------------------

// Settings of the address-resolution service. The server certificate is verified
// unless the host sets isVerify to 0. Copy only.
class LOGINLOGIC_API RSRequestInfo {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(RSRequestInfo);

  std::string rsUrl;  // host of the RS server, optionally ":port", no scheme or path
  int32_t isVerify = 1;
  std::string caPath;
  ProxyInfo proxyInfo;  // its password is a secure string
};

// What the address-resolution cache knows about one host, keyed by reqUrl.
// Copy only.
class LOGINLOGIC_API RsAddressNode {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(RsAddressNode);

  // Both are defined by the address-resolution cache, which owns their rules:
  // empties each address that repeats one declared before it, and renders the
  // node as one log text.
  void deduplicate();
  std::string infoToString() const;

  std::string reqUrl;
  uint32_t updatetime = 0;     // seconds of the platform clock
  uint32_t accessAddrTTL = 0;  // seconds
  uint32_t regionAddrTTL = 0;  // seconds
  std::string accessAddrIpv4;
  std::string lastSuccessAddress;
  std::string activeRegionIpv4;
  std::string standbyRegionIpv4;
};

// --- Firewall detection and media records ----------------------------------------

// The host's firewall-detection request: `count` entries of each list are used.
class LOGINLOGIC_API LoginDetectServerParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(LoginDetectServerParam);

  static constexpr uint32_t kMaxServers = 4;

  uint32_t count = 0;  // at most kMaxServers
  ServerAddrInfoParam firstList[kMaxServers];
  ServerAddrInfoParam secondList[kMaxServers];
};

// Declared for the host; the module never fills or reads it.
class LOGINLOGIC_API LoginH265Config {
 public:
  LOGINLOGIC_PLAIN_RECORD_MEMBERS(LoginH265Config);

  int32_t value1 = 0;
  int32_t value2 = 0;
};

// Declared for the host; the module never fills or reads it.
class LOGINLOGIC_API LoginMaxBandWidthConfig {
 public:
  LOGINLOGIC_PLAIN_RECORD_MEMBERS(LoginMaxBandWidthConfig);

  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
  int32_t value4 = 0;
};

}  // namespace loginlogic

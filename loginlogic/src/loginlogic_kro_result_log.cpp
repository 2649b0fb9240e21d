// The login result in the log: one line of values, one line of sites. Personal
// values pass the platform's word filter; passwords, the refresh token, the web
// token and the secure texts are never written, of the two tokens only lengths.
#include <string>

#include "loginlogic_kro_result.h"

namespace loginlogic {

namespace {

// Regulations of the word filter by kind of value.
constexpr int kMaskPlain = 0;
// masked hands these numbers to the filter unchanged, so they must stay as the filter defines
// them. They are not to be renumbered to close the gaps; 4 and 9 have no name here.
constexpr int kMaskId = 1;
// Used for the login names, username and ucLoginAccount. The account numbers of a result go under
// kMaskAccount instead.
constexpr int kMaskUserName = 2;
constexpr int kMaskLocalAddress = 3;
constexpr int kMaskSipPrivateId = 5;
// Used for the HTTP proxy addresses of a site, the guarantee proxies, the proxy domain and
// detectionUri. The result's own realhttpProxyUrl goes under kMaskHttpProxy.
constexpr int kMaskProxyAddress = 6;
constexpr int kMaskHttpProxy = 7;
constexpr int kMaskToken = 8;
// Used for sipAccount, paidAccount and thirdAccount.
constexpr int kMaskAccount = 10;

// The one place in these log functions that calls the filter. The text and the kind go in, the
// filtered text comes back and the stored value is untouched. A new personal field is added to a
// log line through this call, with the kind that fits it.
std::string masked(const std::string& text, int rule) { return LogStream::FilterWord(text, rule); }

// Joins all sites into one string, so that toInfoLog can write them with a single statement. An
// empty list gives an empty string. siteId, the region name, the relation strategies and the probe
// addresses are not part of the text.
std::string sitesText(const std::vector<SiteInfo>& sites) {
  std::string line;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const SiteInfo& site = sites[i];
    // There is no line break between sites, so this indexed marker is what separates them. The
    // index is the position in the list, not the site's priority, which follows as a value of its
    // own.
    line += "LoginResult siteInfo [" + std::to_string(i) + "] ";
    line += ", priority = " + std::to_string(site.priority);
    line += ", siteName = " + site.siteName;
    line += ", accessStrategyName = " + site.accessStrategyName;
    line += ", confUri = " + site.confUri;
    line += ", confMangDomainUri = " + site.confMangDomainUri;
    line += ", websocketUri = " + site.websocketUri;
    line += ", websocketProxyUri = " + site.websocketProxyUri;
    line += ", confType = " + site.confType;
    line += ", maaUri = " + site.maaUri;
    line += ", maaProxyUri = " + site.maaProxyUri;
    line += ", druvelAddressUri = " + site.druvelAddressUri;
    line += ", pushGwUri = " + site.pushGwUri;
    line += ", httpProxyUri = " + masked(site.httpProxyUri, kMaskProxyAddress);
    line += ", backupHttpProxyUri = " + masked(site.backupHttpProxyUri, kMaskProxyAddress);
    line += ", httpProxyUriIPv6 = " + masked(site.httpProxyUriIPv6, kMaskProxyAddress);
    line += ", backupHttpProxyUriIPv6 = " + masked(site.backupHttpProxyUriIPv6, kMaskProxyAddress);
    line += ", httpProxyDomain = " + masked(site.httpProxyDomain, kMaskProxyAddress);
    line += ", guaranteeHttpProxyIpv4 = " + masked(site.guaranteeHttpProxyIpv4, kMaskProxyAddress);
    line += ", guaranteeHttpProxyIpv6 = " + masked(site.guaranteeHttpProxyIpv6, kMaskProxyAddress);
    // The probe address is filtered with the proxy kind, having no kind of its own.
    line += ", detectionUri = " + masked(site.detectionUri, kMaskProxyAddress);
    // Only the validity period is written. The detectionToken it belongs to is deliberately absent
    // from this text and must stay so, as it is a credential.
    line += ", tokenValidPeriod = " + std::to_string(site.tokenValidPeriod);
    line += ", detectionAuthPara = " + masked(site.detectionAuthPara, kMaskPlain);
    line += ", privateLineLatency = " + std::to_string(site.privateLineLatency);
    line += ", nearByMediaNodeName = " + site.nearByMediaNodeName;
    // The node count comes before the nodes themselves, so a reader can tell a site without nodes
    // from a line that was cut short.
    line += ", num of access = " + std::to_string(site.mediaAccessNodes.size());
    // The three proxy switches are written as 1 or 0, in the same form as the numeric fields
    // around them.
    line += ", siteUseGlobalProxy = " + std::to_string(site.siteUseGlobalProxy ? 1 : 0);
    line += ", siteUseRegionProxy = " + std::to_string(site.siteUseRegionProxy ? 1 : 0);
    line += ", siteUseWebsocketProxy = " + std::to_string(site.siteUseWebsocketProxy ? 1 : 0);
    // The node index starts again at 0 for each site. Two sites with 2 and 1 nodes give siteInfo
    // [0], MediaAccessNode [0], MediaAccessNode [1], siteInfo [1], MediaAccessNode [0], so a node
    // belongs to the nearest site marker before it.
    for (std::size_t j = 0; j < site.mediaAccessNodes.size(); ++j) {
      const MediaAccessNode& node = site.mediaAccessNodes[j];
      line += " MediaAccessNode [" + std::to_string(j) + "] ";
      line += ", sbcName = " + node.sbcName;
      line += ", sbcId = " + node.sbcId;
      line += ", isSipTls = " + std::to_string(node.isSipTls);
      // With isSipTls 0 this label shows the record's plain sipUri, because the MediaAccessNode
      // constructor stores whichever address applies in the same member. Read it together with the
      // isSipTls value just before it.
      line += ", sipTlsUri = " + node.sipTlsUri;
      line += ", msUri = " + node.msUri;
      line += ", sbcType = " + node.sbcType;
      line += ", isSrtp = " + std::to_string(node.isSrtp);
      line += ", pvxUri = " + node.pvxUri;
    }
  }
  return line;
}

}  // namespace

// Writes the result in two entries, first the account, corporate and detection values, then the
// sites. It changes nothing, so it can be called at any point once the result is filled; it shows
// the values as the constructors left them, not as the engine's record held them.
void LoginResultInfo::toInfoLog() const {
  // References, not copies: the corporate block holds strings and lists that need not be
  // duplicated for a log line.
  const CorpConfigInfo& corp = corpConfigInfo;
  const DetectConfigInfo& detect = detectConfigInfo;
  // Sizes are cast because size_t is a different built-in type on different platforms, and the
  // cast gives the stream one known type. Two values need care when reading the entry.
  // hasRecordPerm can be 0 because of confMode 5, which only CorpConfigInfo::toInfoLog writes.
  // configServerCodecType follows one of the two switches printed after it: type 1 with the App
  // switch 0 and the SmartRoom switch 1 means that client type 8 was in force.
  LOGIC_LOG_INFO_DETAIL
      << "LoginResult result = " << result << ", sno = " << sno
      << ", username = " << masked(username, kMaskUserName) << ", hasIm = " << hasIm
      << ", kroToken.len = " << static_cast<unsigned long>(kroToken.size())
      << ", kroToken = " << masked(kroToken, kMaskToken) << ", corpId = " << corpId
      << ", uuid = " << masked(uuid, kMaskId) << ", networkMode = " << networkMode
      << ", isFirstLogin = " << isFirstLogin << ", isFreeUser = " << isFreeUser << ", isBindPhone = " << isBindPhone
      << ", kroServerUriFromQor = " << kroServerUriFromQor << ", kroServerPortFromQor = " << kroServerPortFromQor
      << ", sipAccount = " << masked(sipAccount, kMaskAccount) << ", sipDomain = " << sipDomain
      << ", sipImpi = " << masked(sipImpi, kMaskSipPrivateId) << ", sipPasswordType = " << sipPasswordType
      << ", redirectUrl = " << redirectUrl << ", localIp = " << masked(localIp, kMaskLocalAddress)
      << ", realhttpProxyUrl = " << masked(realhttpProxyUrl, kMaskHttpProxy) << ", realSipAddr = " << realSipAddr
      << ", ucLoginAccount = " << masked(ucLoginAccount, kMaskUserName) << ", ucStatus = " << ucStatus
      << ", paidAccount = " << masked(paidAccount, kMaskAccount)
      << ", num of site = " << static_cast<unsigned long>(siteInfoList.size())
      << ", hasRecordPerm = " << corp.hasRecordPerm << ", sensitiveWordNum = " << corp.sensitiveWordNum
      << ", enablePstn = " << corp.enablePstn << ", enableArAssist = " << corp.enableArAssist
      << ", configServerCodecType = " << corp.configServerCodecType
      << ", enableServerCodecInApp = " << corp.enableServerCodecInApp
      << ", enableServerCodecInSmartRoom = " << corp.enableServerCodecInSmartRoom
      << ", isSMSEnable = " << corp.isSMSEnable << ", enableAiMinutes = " << corp.enableAiMinutes
      << ", firstPriorityPort = " << corp.firstPriorityPort << ", secondPriorityPort = " << corp.secondPriorityPort
      << ", pstnNumber = " << masked(corp.pstnNumber, kMaskPlain) << ", privacyVersion = " << privacyVersion
      << ", grayUser = " << grayUser << ", refreshToken.len = " << static_cast<unsigned long>(refreshToken.size())
      << ", refreshValidPeriod = " << static_cast<unsigned long long>(refreshValidPeriod)
      << ", appSignature = " << masked(appSignature, kMaskPlain) << ", corpType = " << corpType
      << ", isCanCreateWebinar = " << isCanCreateWebinar
      << ", thirdAccount = " << masked(thirdAccount, kMaskAccount) << ", appId = " << masked(appId, kMaskPlain)
      << ", kroRequestId = " << kroRequestId << ", supportWaitingRoom = " << corp.supportWaitingRoom
      << ", supportVad = " << corp.supportVad << ", shareProgrameType = " << corp.shareProgrameType
      << ", barrageSwitch = " << corp.barrageSwitch << ", needDetect = " << detect.needDetect
      << ", delay = " << detect.delay << ", jitter = " << detect.jitter << ", lossRatio = " << detect.lossRatio
      << ", mmrProbeLinkage = " << detect.mmrProbeLinkage << ", opsUri = " << opsUri
      << ", corpName = " << masked(corp.corpName, kMaskPlain) << ", newSiteDomain = " << newSiteDomain
      << ", useGlobalProxy = " << useGlobalProxy << ", useRegionProxy = " << useRegionProxy
      << ", firstSuccessLogin =" << firstSuccessLogin
      << ", enableShiMoDocsApplication =" << corp.enableShiMoDocsApplication
      << ", isDisplayShiMoDocument =" << corp.isDisplayShiMoDocument
      << ", enableRequestAnnotation = " << corp.enableRequestAnnotation
      << ", corpEnableForbidScreenShots = " << corp.corpEnableForbidScreenShots << ", retryTime = " << retryTime
      << ", serverDomainNameStrategy = " << serverDomainStrategy.serverDomainNameStrategy
      << ", utcTime = " << static_cast<unsigned long long>(utcTime)
      << ", pstnMissedCallReminder = " << pstnMissedCallReminder.pstnMissedCallReminder
      << ", enableNewP2P = " << corp.enableNewP2P << ", supportMultiShare = " << corp.supportMultiShare
      << ", enableConfNss = " << corp.enableConfNss
      << ", enableClientRecordInLumvest = " << corp.enableClientRecordInLumvest
      << ", supportController = " << corp.supportController << ", shouldSwitchRegion = " << shouldSwitchRegion
      << ", enableSignalProxy = " << corp.enableSignalProxy << ", enableProjection = " << corp.enableProjection
      << ", corpEnableSummary = " << corp.corpEnableSummary
      << ", corpDisableConfSchedule = " << corp.corpDisableConfSchedule
      << ", corpDisableAddressBook = " << corp.corpDisableAddressBook
      << ", supportCollaborateCapability = " << corp.supportCollaborateCapability
      << ", thirdUserInfoKey = " << masked(thirdUserInfoKey, kMaskToken)
      << ", corpEnableWatermark = " << corp.corpEnableWatermark
      << ", corpEnableDataGuardAudio = " << corp.corpEnableDataGuardAudio
      << ", corpEnableDataGuardVideo = " << corp.corpEnableDataGuardVideo
      << ", forceWatermark = " << corp.forceWatermark << ", managePortalAddr = " << corp.managePortalAddr
      << ", customDomainList = " << corp.customDomainList << ", allDotSwitch = " << corp.allDotSwitch
      << ", qosDotCap = " << corp.qosDotCap << ", qosDotFeq = " << corp.qosDotFeq
      << ", mediaDotFeq = " << corp.mediaDotFeq << ", meetingSDKDotSwitch = " << corp.meetingSDKDotSwitch
      << ", dataDotFeq = " << corp.dataDotFeq << ", enableSuperResolution = " << corp.enableSuperResolution
      << ", corpEnableIntelligentAssistant = " << corp.corpEnableIntelligentAssistant
      << ", enableKelvMeetingSpecial = " << corp.enableKelvMeetingSpecial
      << ", corpDisableRoomsRecord = " << corp.corpDisableRoomsRecord;

  // A separate entry, since the site text grows with the number of sites and nodes. The "num of
  // site" value of the first entry tells how many site markers to expect here; with 0 sites the
  // text is empty.
  LOGIC_LOG_INFO_DETAIL << sitesText(siteInfoList);
}

}  // namespace loginlogic

// The outcome of one authorisation through the access gateway and its parts: the
// sites with their media access nodes and probe addresses, the corporate, user and
// detection configuration and the server-domain strategy.
//
// All of it is built once from the login engine's user data, on the engine's
// thread, and afterwards only copied: the record is handed to the main worker as
// a copy, kept by the gateway login's store and read through it. Engine records
// are read, never kept; every value is taken as the engine gives it (secrets are
// protected later, where the result arrives at the gateway login).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "loginlogic_config_records.h"
#include "loginlogic_message.h"
#include "qor_commonlib/log_stream.h"
#include "qor_login/kro_records.h"
#include "zel_utils/secure_string.h"

// The records' own dumps are information lines of the detail check level.
#define LOGIC_LOG_INFO_DETAIL \
  LogStream::GetLogStream("native_sdk", LOG_LEVEL_INFO, 2, __FILE__, __PRETTY_FUNCTION__, __LINE__)

namespace loginlogic {

// The code of a result that holds no authorisation result.
constexpr int32_t kLoginResultNone = 412100000;

// One media access node (SBC) through which media and SIP reach a site.
class MediaAccessNode {
 public:
  MediaAccessNode() = default;
  // A null record gives the defaults.
  explicit MediaAccessNode(const tagLOGIN_S_MEDIA_ACCESS_NODE* node);

  std::string sbcName;
  std::string sbcId;
  std::string pvxUri;
  std::string sipTlsUri;  // the TLS address when the node runs TLS, else the plain SIP address
  std::string msUri;
  std::string sbcType;  // carries the node's version (isMediaNodeVersionSupported)
  int32_t isSipTls = 1;
  int32_t isSrtp = 1;
};

// One address that the optimal-site probe tries.
class OptDetectAddrInfo {
 public:
  OptDetectAddrInfo() = default;
  explicit OptDetectAddrInfo(const tagLOGIN_S_OPT_DETECT_ADDR& entry);

  std::string nodeName;
  std::string ipv4Addr;
  std::string ipv6Addr;
  uint16_t port = 0;
};

// One site of the service. `priority` is its rank (1 is the best); the store
// renumbers it from detection results and never reorders a site list.
class SiteInfo {
 public:
  SiteInfo() = default;
  // A null record gives the defaults. The fixed areas of the record bound what is
  // read: a count beyond them reads the full area (with a warning), a negative
  // count reads nothing.
  explicit SiteInfo(const tagLOGIN_S_SITE_INFO* site);

  int32_t priority = 1;
  std::string siteId;
  std::string siteName;
  std::string accessStrategyName;
  std::string nearByMediaNodeName;
  std::string confUri;
  std::string confType;
  std::string maaUri;
  std::string maaProxyUri;
  std::string druvelAddressUri;
  std::string pushGwUri;
  std::string httpProxyUri;
  std::string backupHttpProxyUri;
  std::string httpProxyUriIPv6;
  std::string backupHttpProxyUriIPv6;
  std::string guaranteeHttpProxyIpv4;
  std::string guaranteeHttpProxyIpv6;
  std::string httpProxyDomain;
  std::string siteExtUri;
  std::string detectionUri;
  std::string detectionToken;
  int32_t tokenValidPeriod = 0;
  std::string detectionAuthPara;
  int32_t privateLineLatency = 0;
  std::vector<MediaAccessNode> mediaAccessNodes;
  std::string globalSignalProxyUri;
  std::string regionSignalProxyUri;
  std::string imSignalProxyUri;
  std::string httpSignalProxyUri;
  std::string vekSignalProxyUri;
  std::vector<OptDetectAddrInfo> optDetectAddrs;
  std::string regionName;
  std::vector<std::string> relationStrategyNames;
  bool siteUseGlobalProxy = false;
  bool siteUseRegionProxy = false;
  bool siteUseWebsocketProxy = false;
  std::string confMangDomainUri;
  std::string websocketUri;
  std::string websocketProxyUri;
};

// Whether a media node's version (its sbcType) is one the client works with:
// the text after "tx5800_" (or else after "tx5800-") compared bytewise with
// "v100R001C10", equal or greater.
bool isMediaNodeVersionSupported(const std::string& sbcType);

// A named configuration item of the enterprise.
struct CorpConfigItem {
  std::string name;
  std::string value;
};

// One band width of the enterprise's video-quality list.
struct VideoQualityBandWidth {
  std::string name;
  int32_t value = 0;
};

// The enterprise's settings as the server hands them over with a login.
class CorpConfigInfo {
 public:
  CorpConfigInfo() = default;
  // `corp` is written to: its band-width array passes to the module, which frees it
  // once read and nulls the pointer, so reading the same record again frees nothing.
  // The server-codec rule asks for the client type the host set.
  CorpConfigInfo(tagLOGIN_S_CORP_CONFIG* corp, int32_t adminType, int32_t userType);
  // The same with the client type given (8: a smart-rooms device).
  CorpConfigInfo(tagLOGIN_S_CORP_CONFIG* corp, int32_t adminType, int32_t userType, int32_t clientType);

  // The value of the first item named exactly `name`; empty when there is none.
  std::string getConfigItemValue(const std::string& name) const;
  // The invitation rule, also used when the server changes the setting later.
  static bool invitationEnabled(bool enable, int32_t rule, int32_t adminType);

  void toInfoLog() const;

  int32_t hasRecordPerm = 0;
  int32_t sensitiveWordNum = 0;
  int32_t enablePstn = 0;
  int32_t enableAiMinutes = 0;
  std::string sensitiveWords;  // a JSON array text
  int32_t confMode = 0;
  int32_t isSMSEnable = 0;
  std::string appId;
  int32_t videoType = 0;
  int32_t firstPriorityPort = 10002;
  int32_t secondPriorityPort = 443;
  std::string pstnNumber;
  int32_t supportWaitingRoom = 0;
  int32_t supportVad = 1;
  int32_t barrageSwitch = 0;
  int32_t adminType = -1;
  int32_t userType = -1;
  bool isCorpEnableInvitation = false;
  int32_t shareProgrameType = 0;
  int32_t vmrPkgCount = 0;
  int32_t vmrPkgUsedCount = 0;
  std::string corpName;
  std::vector<CorpConfigItem> configItems;
  bool enableDetectMaxBWE = false;
  int32_t pncTypeDataConf = 0;
  int32_t maxBitrateValue = 3072;
  int32_t videoQuality = 1;
  std::vector<VideoQualityBandWidth> videoQualityBandWidths;
  int32_t corpValue1 = 4096;
  int32_t corpValue2 = 4096;
  int32_t corpValue3 = 8192;
  int32_t corpValue4 = 5120;
  int32_t corpValue5 = 0;
  int32_t corpValue6 = 0;
  int32_t corpValue7 = 0;
  bool allowGuestStartConf = true;
  int32_t joinBeforeHostTime = 0;
  bool corpEnableGuide = false;
  bool enableShiMoDocsApplication = false;
  bool isDisplayShiMoDocument = false;
  bool corpFlag1 = false;
  bool enableRequestAnnotation = false;
  bool enableShowAddressBookStructure = false;
  int32_t enableArAssist = 0;
  int32_t messageDisplayTime = 0;
  int32_t rendermode = 1;
  uint32_t configServerCodecType = 0;
  bool enableServerCodecInApp = false;
  bool enableServerCodecInSmartRoom = false;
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
  bool forceWatermark = false;
  bool corpEnableDataGuardAudio = false;
  bool corpEnableDataGuardVideo = false;
  std::string managePortalAddr;
  std::string customDomainList;
  bool allDotSwitch = true;
  uint32_t qosDotCap = 2;
  uint32_t qosDotFeq = 5;
  uint32_t mediaDotFeq = 5;
  bool meetingSDKDotSwitch = true;
  uint32_t dataDotFeq = 5;
  bool enableSuperResolution = false;
  bool corpEnableIntelligentAssistant = false;
  bool enableKelvMeetingSpecial = false;
  bool corpDisableRoomsRecord = false;
};

// Three switches of the user.
class UserConfigInfo {
 public:
  UserConfigInfo() = default;
  UserConfigInfo(bool onlineLinkageNotification, bool enableServerCodec, bool basicCallAbility)
      : onlineLinkageNotification(onlineLinkageNotification),
        enableServerCodec(enableServerCodec),
        basicCallAbility(basicCallAbility) {}

  void toInfoLog() const;

  bool onlineLinkageNotification = true;
  bool enableServerCodec = false;
  bool basicCallAbility = true;
};

// Thresholds of site detection.
class DetectConfigInfo {
 public:
  DetectConfigInfo() = default;
  // A null block gives the defaults.
  explicit DetectConfigInfo(const tagLOGIN_S_DETECT_CONFIG* block);

  bool needDetect = false;
  int32_t delay = 2;
  int32_t jitter = 2;
  int32_t lossRatio = 3;
  bool mmrProbeLinkage = false;
};

// Which of the two domain suffixes the client reaches the servers under.
class ServerDomainStrategyInfo {
 public:
  ServerDomainStrategyInfo() = default;
  // "cn" exactly gives {"cn", 1}; every other text {"com", 0}.
  explicit ServerDomainStrategyInfo(const std::string& suffix);

  std::string serverDomainNameStrategy = "com";
  int32_t mode = 0;
};

// The missed-call reminder flag with the user it belongs to.
struct PstnMissedCallReminderInfo {
  bool pstnMissedCallReminder = false;
  std::string username;
  std::string uuid;
};

// The fields of a login result, apart from the class so that assignment can wipe
// the secrets it is about to overwrite and then copy everything memberwise.
struct LoginResultFields {
  int32_t result = kLoginResultNone;
  int32_t sno = 0;
  int32_t hasIm = 0;  // a LOGINLOGIC_E_HAS_IM value
  std::string kroToken;
  std::string corpId;
  std::string selfCorpId;  // set by the store when it accepts the result
  int32_t loginConfMode = 0;  // set by the store when it accepts the result
  std::string uuid;
  int32_t isFirstLogin = 0;
  bool firstSuccessLogin = false;
  int32_t isFreeUser = 0;
  int32_t isBindPhone = 0;
  std::string username;
  std::string kroServerUriFromQor;
  int32_t kroServerPortFromQor = 0;
  std::string sipAccount;
  std::string sipDomain;
  std::string sipImpi;
  std::string sipPassword;  // never logged
  int32_t sipPasswordType = 1;
  std::string redirectUrl;
  std::string localIp;
  std::vector<SiteInfo> siteInfoList;  // in the engine's order
  std::vector<UserVmrCfgInfo> vmrCfgList;
  std::string realhttpProxyUrl;
  std::string realSipAddr;
  int32_t networkMode = 0;
  std::string ucLoginAccount;
  std::string ucLoginExtra;
  SecureString ucLoginSecret;
  int32_t ucStatus = 0;
  std::string paidAccount;
  SecureString paidAccountSecret;
  SecureString extSecret;
  // The user that the unified-communication account above belongs to
  // (`ucLoginAccount`, `ucLoginSecret`, `extSecret`). The store sets it from
  // `uuid` whenever it accepts a result and keeps it with those three when a
  // logout resets the result, so that the account left over from one user's
  // login is never handed to another's. Not an engine field.
  std::string ucLoginAccountOwner;
  std::string privacyVersion;
  int32_t grayUser = 0;
  std::string refreshToken;  // never logged, only its length
  uint64_t refreshValidPeriod = 0;
  std::string appSignature;
  std::string bindToken;
  std::string userDataText2;
  std::string userDataText3;
  uint64_t userDataValue = 0;
  std::string userDataText4;
  int32_t userDataInt1 = 0;
  bool isCanCreateWebinar = false;
  int32_t corpType = 0;
  std::string thirdAccount;
  std::string appId;
  int32_t expires = 0;
  std::string kroRequestId;
  CorpConfigInfo corpConfigInfo;
  UserConfigInfo userConfigInfo;
  DetectConfigInfo detectConfigInfo;
  std::string opsUri;
  std::string userDataText5;
  std::string newSiteDomain;
  bool useGlobalProxy = false;
  bool useRegionProxy = false;
  bool useWebsocketProxy = false;
  std::string qpaVqeParam;
  int32_t userDataInt2 = 0;
  int32_t userDataInt3 = 0;
  int32_t resultType = 0;
  int32_t userDataInt4 = 0;
  bool userDataFlag1 = false;
  bool userDataFlag2 = false;
  bool userDataFlag3 = false;
  int32_t retryTime = 0;
  std::string regionName;
  ServerDomainStrategyInfo serverDomainStrategy;
  int32_t bestDetectIndex = 0;
  uint64_t utcTime = 0;
  bool statusFlag = true;
  bool isImDisable = false;
  std::string jwtToken;  // never logged
  std::string appConfig;
  PstnMissedCallReminderInfo pstnMissedCallReminder;
  bool shouldSwitchRegion = false;
  std::string userDataText7;
  int32_t userDataInt5 = 1;
  std::string thirdUserInfoKey;
  std::string userDataText8;
  int32_t responseCode = 0;
  bool checkingGlobalFault = false;
  // The conference server type of a quick join's login (1 or 5, else 0),
  // derived from the temporary account; no authorisation result carries one.
  // Not an engine field: the engine's record is never written with it.
  int32_t confServerType = 0;
};

class LoginResultInfo : public MessageObject, public LoginResultFields {
 public:
  LoginResultInfo() = default;
  // With a record: the defaults, `result` = `code`, then the record's values. With
  // a null record: the defaults (`result` stays 412100000 whatever `code` says).
  // The record is written to only to hand over its band-width array.
  LoginResultInfo(int32_t code, tagLOGIN_S_KRO_USER_DATA* userData);
  LoginResultInfo(const LoginResultInfo& other);
  LoginResultInfo& operator=(const LoginResultInfo& other);
  ~LoginResultInfo() override;

  // A new copy, or null when memory is short.
  LoginResultInfo* Clone() const override;

  // Fills the record from the engine's user data; a null record changes nothing.
  void GenerateByUserDataResult(tagLOGIN_S_KRO_USER_DATA* userData);

  // The record in two log lines, secrets left out and personal values masked.
  void toInfoLog() const;

  // True when the unified-communication account held here may be reported for
  // the login of `userUuid`: it belongs to that user and this result is that
  // user's own, not the remainder a logout left behind.
  bool ucLoginAccountBelongsTo(const std::string& userUuid) const;
  // Leaves the unified-communication account out of this copy (its extra text
  // with it), the secrets wiped.
  void dropUcLoginAccount();

  // Site-list queries (no lock: the store takes its own around them).
  // The field of the first site, in list order, whose value is not empty.
  std::string getConfUri() const;
  std::string getMaaProxyUri() const;
  std::string getDruvelAddressUri() const;
  std::string getPushGwUri() const;
  std::string getImSignalProxyUri() const;
  std::string getSiteExtUri() const;
  // As above, falling back to realhttpProxyUrl.
  std::string getHttpProxyUri() const;
  // Of the first node of the first site that has nodes; 1 when no site has one.
  int32_t isSipTls() const;
  int32_t isSrtp() const;
  // False as soon as one node of one site has an empty or unsupported version.
  bool isAllMediaNodeVersionSupported() const;
  // The address of each site's first node that has both a pvx and an ms address,
  // in site order; `count` is set to 0 first and counts the addresses added.
  void getPvxServerIps(int& count, std::vector<std::string>& ips) const;

 private:
  void wipeSecrets() noexcept;
};

// Reading the engine's fixed fields.
namespace kro_record {

// The text of a fixed array: up to its first NUL, and never past its end, so an
// unterminated field cannot run into the next one.
template <std::size_t N>
std::string text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// A text the record points to; empty for a null pointer. (Named apart from text():
// an array would otherwise match this overload first and lose its bound.)
inline std::string pointedText(const char* pointer) { return pointer == nullptr ? std::string() : std::string(pointer); }

inline bool flag(uint32_t value) { return value != 0; }

// How many entries of a fixed area of `capacity` entries a count lets the reader
// take: a negative count none, a count beyond the area the whole area, with a
// warning that names `what`.
int32_t boundedCount(int32_t count, int32_t capacity, const char* what);

// How many entries of an array reached through a pointer a count lets the reader
// take: the count as given, none when it is negative.
inline int32_t pointedCount(int32_t count) { return count < 0 ? 0 : count; }

}  // namespace kro_record

}  // namespace loginlogic

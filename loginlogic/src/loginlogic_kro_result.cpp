// The login result: construction from the engine's user data, copies and clones.
#include <new>
#include <string>

#include "loginlogic_kro_result.h"
#include "loginlogic_log.h"
#include "loginlogic_types.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/string_helper.h"

namespace loginlogic {

namespace {

// The engine's global-fault mode in which a redirect names the gateway to use.
constexpr int32_t kRedirectFaultMode = 2;
// Used when the redirect carries no usable port.
constexpr int kDefaultRedirectPort = 443;
// Capability bit of an account with IM.
constexpr uint32_t kImCapabilityBit = 2;

// Bounded like kro_record::text, but builds the SecureString straight from the field, so no plain
// std::string copy of the secret is left behind. It takes arrays only, because N is the limit of
// the read.
template <std::size_t N>
SecureString secureText(const char (&field)[N]) {
  return SecureString(field, strnlen(field, N));
}

// The account type wins over the capability bits: a "room" account gives OTHER even with no bit
// set.
int32_t hasImOf(const tagLOGIN_S_KRO_USER_DATA& userData) {
  if (kro_record::text(userData.accountType) == "room") {
    return LOGINLOGIC_E_HAS_IM_OTHER;
  }
  if (userData.capabilityBits == 0) {
    return LOGINLOGIC_E_HAS_IM_NONE;
  }
  // Tests one bit, not the whole number: bits 3 give 3 & 2 = 2 and so YES, while bits 1 give 0 and
  // so OTHER.
  return (userData.capabilityBits & kImCapabilityBit) != 0 ? LOGINLOGIC_E_HAS_IM_YES : LOGINLOGIC_E_HAS_IM_OTHER;
}

// Copies one engine record by value, so nothing in the returned entry points back into engine
// memory. A null record gives a default entry.
UserVmrCfgInfo vmrCfgOf(const tagLOGIN_S_VMR_INFO* room) {
  UserVmrCfgInfo info;
  if (room == nullptr) {
    return info;
  }
  info.text1 = kro_record::text(room->text1);
  info.text2 = kro_record::text(room->text2);
  info.text3 = kro_record::text(room->text3);
  info.secret1 = secureText(room->secret1);
  info.text4 = kro_record::text(room->text4);
  info.secret2 = secureText(room->secret2);
  info.text5 = kro_record::text(room->text5);
  info.flag1 = kro_record::flag(room->flag1);
  info.flag2 = kro_record::flag(room->flag2);
  info.value1 = room->value1;
  info.value2 = room->value2;
  return info;
}

}  // namespace

// The code has to be stored here because GenerateByUserDataResult never sets `result`.
LoginResultInfo::LoginResultInfo(int32_t code, tagLOGIN_S_KRO_USER_DATA* userData) {
  if (userData == nullptr) {
    return;
  }
  result = code;
  isCanCreateWebinar = false;
  GenerateByUserDataResult(userData);
}

LoginResultInfo::LoginResultInfo(const LoginResultInfo& other) : MessageObject(other), LoginResultFields(other) {}

// The self-assignment test is essential: without it the wipe would erase the very secrets about to
// be copied.
LoginResultInfo& LoginResultInfo::operator=(const LoginResultInfo& other) {
  if (this != &other) {
    // A shorter secret would otherwise leave the tail of the old one in the buffer.
    wipeSecrets();
    // Both bases are assigned by hand, since a user-written operator= does not do it by itself.
    MessageObject::operator=(other);
    LoginResultFields::operator=(other);
  }
  return *this;
}

// The body runs before the members are destroyed, so the wipe still finds the buffers alive.
LoginResultInfo::~LoginResultInfo() { wipeSecrets(); }

// The caller owns the returned object.
LoginResultInfo* LoginResultInfo::Clone() const {
  try {
    // nothrow covers only the allocation of the object itself; copying its strings and vectors can
    // still throw, hence the catch. The language frees the object's memory when the constructor
    // throws.
    return new (std::nothrow) LoginResultInfo(*this);
  } catch (const std::bad_alloc&) {
    // The object came, one of its texts or lists did not.
    return nullptr;
  }
}

// Both comparisons are needed: with owner "A" kept after a logout but uuid empty, the answer for
// "A" is false.
bool LoginResultInfo::ucLoginAccountBelongsTo(const std::string& userUuid) const {
  return ucLoginAccountOwner == userUuid && uuid == userUuid;
}

// Touches only these four fields; ucLoginAccountOwner, uuid and the paid account stay as they are.
void LoginResultInfo::dropUcLoginAccount() {
  ucLoginAccount.clear();
  ucLoginExtra.clear();
  SecureWipe(ucLoginSecret);
  SecureWipe(extSecret);
}

// The destructor and the assignment both rely on this list, so a new secret field must be added
// here. It must not throw, because the destructor calls it.
void LoginResultInfo::wipeSecrets() noexcept {
  SecureWipe(kroToken);
  SecureWipe(sipPassword);
  SecureWipe(ucLoginSecret);
  SecureWipe(paidAccountSecret);
  SecureWipe(extSecret);
  SecureWipe(refreshToken);
  SecureWipe(bindToken);
  SecureWipe(jwtToken);
}

namespace {

// The gateway of a redirect: the authority after the scheme, without a path. A port
// outside 1..65535 counts as none, so the redirect's default applies.
bool gatewayOfRedirect(const std::string& redirectUrl, std::string& host, int& port) {
  const std::size_t scheme = redirectUrl.find("://");
  if (scheme == std::string::npos) {
    return false;
  }
  // Skips the three characters of "://".
  std::string authority = redirectUrl.substr(scheme + 3);
  // A query or fragment may follow the host without a path, so any of the three characters ends
  // the authority: "host:8443/login" becomes "host:8443".
  const std::size_t pathStart = authority.find_first_of("/?#");
  if (pathStart != std::string::npos) {
    authority.erase(pathStart);
  }
  int parsedPort = 0;
  StringHelper::ParseIpAndPortV2(authority, host, parsedPort);
  // parsedPort starts at 0, so a redirect without a port ends up with 443.
  port = parsedPort > 0 ? parsedPort : kDefaultRedirectPort;
  return true;
}

}  // namespace

// Expects an object whose site and room lists are still empty, as entries are appended, not
// replaced. The order matters in places: the redirect check needs redirectUrl and overwrites the
// gateway fields, and the reminder copies username and uuid set earlier.
void LoginResultInfo::GenerateByUserDataResult(tagLOGIN_S_KRO_USER_DATA* userData) {
  if (userData == nullptr) {
    return;
  }
  using kro_record::flag;
  using kro_record::text;
  const tagLOGIN_S_KRO_USER_DATA& data = *userData;
  const tagLOGIN_S_CORP_CONFIG& corp = data.corpConfig;

  sno = data.sno;
  hasIm = hasImOf(data);

  username = text(data.username);
  kroToken = text(data.kroToken);
  LOGIC_LOG_INFO << "kroToken = " << LogStream::FilterWord(kroToken, 8);

  corpId = text(data.corpId);
  uuid = text(data.uuid);
  isFirstLogin = data.isFirstLogin;
  firstSuccessLogin = flag(data.firstSuccessLogin);
  isFreeUser = data.isFreeUser;
  kroServerUriFromQor = text(data.kroServerUriFromQor);
  kroServerPortFromQor = data.kroServerPortFromQor;
  newSiteDomain = text(data.newSiteDomain);
  sipAccount = text(data.sipAccount);
  sipDomain = text(data.sipDomain);
  sipImpi = text(data.sipImpi);
  sipPassword = text(data.sipPassword);
  sipPasswordType = data.sipPasswordType;
  redirectUrl = text(data.redirectUrl);

  // The mode defaults to 0, so without the setting the engine's own gateway stands. This must
  // follow the plain copies of the gateway address and port, or they would undo the override.
  if (QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0) == kRedirectFaultMode &&
      !redirectUrl.empty()) {
    std::string host;
    int port = 0;
    if (gatewayOfRedirect(redirectUrl, host, port)) {
      kroServerUriFromQor = host;
      kroServerPortFromQor = port;
    } else {
      // The gateway the engine named is kept in this case.
      LOGIC_LOG_ERR << "url is error";
    }
  }

  localIp = text(data.localIp);
  isBindPhone = data.isBindPhone;
  networkMode = corp.networkMode;

  // Goes through userData rather than the const reference, because the constructor takes over the
  // band-width array and nulls its pointer in the record.
  corpConfigInfo = CorpConfigInfo(&userData->corpConfig, data.adminType, data.userType);

  serverDomainStrategy = ServerDomainStrategyInfo(text(data.serverDomainSuffix));

  // Three positional bools: swapping two of them would still compile.
  userConfigInfo = UserConfigInfo(flag(data.onlineLinkageNotification), flag(data.enableServerCodec),
                                  flag(data.basicCallAbility));
  statusFlag = flag(data.basicCallAbility);
  isImDisable = flag(data.isImDisable);

  pstnMissedCallReminder.pstnMissedCallReminder = flag(corp.pstnMissedCallReminder);
  pstnMissedCallReminder.username = username;
  pstnMissedCallReminder.uuid = uuid;

  userDataText8 = text(data.userDataText8);

  // The count is capped at the fixed area and never negative, which also keeps the cast below
  // sound: -1 turned into size_t would ask reserve for a huge size.
  const int32_t siteCount = kro_record::boundedCount(data.siteNum, QOR_LOGIN_MAX_SITE_NUM, "site");
  siteInfoList.reserve(static_cast<std::size_t>(siteCount));
  for (int32_t i = 0; i < siteCount; ++i) {
    siteInfoList.emplace_back(&data.sites[i]);
  }

  // The rooms sit behind a pointer with no known capacity, so the engine's count is trusted once
  // negatives become 0. A count of 3 with a null list reads nothing and only warns; 0 with a null
  // list is silent.
  const int32_t roomCount = kro_record::pointedCount(data.vmrNum);
  if (data.vmrList != nullptr) {
    vmrCfgList.reserve(static_cast<std::size_t>(roomCount));
    for (int32_t i = 0; i < roomCount; ++i) {
      vmrCfgList.push_back(vmrCfgOf(&data.vmrList[i]));
    }
  } else if (roomCount != 0) {
    LOGIC_LOG_WARN << "meeting-room count " << roomCount << " without records, none read";
  }

  ucLoginAccount = text(data.ucLoginAccount);
  ucLoginExtra = text(data.ucLoginExtra);
  ucLoginSecret = secureText(data.ucLoginSecret);
  ucStatus = data.ucStatus;
  paidAccount = text(data.paidAccount);
  paidAccountSecret = secureText(data.paidAccountSecret);
  extSecret = secureText(data.extSecret);
  privacyVersion = text(data.privacyVersion);
  grayUser = data.grayUser;
  refreshToken = text(data.refreshToken);
  refreshValidPeriod = data.refreshValidPeriod;
  appSignature = text(data.appSignature);
  bindToken = text(data.bindToken);
  userDataText2 = text(data.userDataText2);
  userDataText3 = text(data.userDataText3);
  userDataValue = data.userDataValue;
  userDataText4 = text(data.userDataText4);
  userDataInt1 = data.userDataInt1;
  isCanCreateWebinar = flag(data.isCanCreateWebinar);
  corpType = data.corpType;
  thirdAccount = text(data.thirdAccount);
  appId = text(data.appId);
  expires = data.expires;
  kroRequestId = text(data.kroRequestId);
  detectConfigInfo = DetectConfigInfo(&data.detectConfig);
  opsUri = text(data.opsUri);
  userDataText5 = text(data.userDataText5);
  useGlobalProxy = flag(data.useGlobalProxy);
  useRegionProxy = flag(data.useRegionProxy);
  useWebsocketProxy = flag(data.useWebsocketProxy);
  // A pointer field, not an array: null gives an empty text, and the engine must have terminated
  // it, since no bound is known.
  qpaVqeParam = kro_record::pointedText(data.qpaVqeParam);
  // This value and several below come from the corporate block, not from the user data itself.
  userDataInt2 = corp.userDataInt2;
  userDataInt3 = corp.userDataInt3;
  resultType = data.resultType;
  userDataInt4 = corp.userDataInt4;
  userDataFlag1 = flag(corp.userDataFlag1);
  userDataFlag2 = flag(corp.userDataFlag2);
  userDataFlag3 = flag(corp.userDataFlag3);
  retryTime = data.retryTime;
  regionName = text(data.regionName);
  // Not an engine value; it starts at 0 with each fill.
  bestDetectIndex = 0;
  utcTime = data.utcTime;
  jwtToken = kro_record::pointedText(data.jwtToken);
  appConfig = kro_record::pointedText(data.appConfig);
  shouldSwitchRegion = flag(data.shouldSwitchRegion);
  userDataText7 = text(data.userDataText7);
  userDataInt5 = data.userDataInt5;
  thirdUserInfoKey = text(data.thirdUserInfoKey);
  responseCode = data.responseCode;
  checkingGlobalFault = flag(data.checkingGlobalFault);
}

}  // namespace loginlogic

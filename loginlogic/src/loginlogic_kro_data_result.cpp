// The gateway login store: values of the stored result, its partial refreshes
// and its setters. Every operation holds the result lock for its whole run.
#include <utility>

#include "loginlogic_kro_data.h"
#include "loginlogic_log.h"

namespace loginlogic {

namespace {
// Rule numbers for FilterWord, so that addresses go through it before they reach the log.
constexpr int kSipAddressRule = 5;
constexpr int kProxyAddressRule = 6;
}  // namespace

// ---- partial refreshes ------------------------------------------------------------

void LoginKroData::setLoginResultUserData(const LoginResultInfo& info) {
  // One lock covers the whole takeover, so a reader gets either the old user data or the new, not
  // a mixture. Fields not assigned below, such as the tokens, uuid, corpId, userConfigInfo and
  // bestDetectIndex, keep the values of the login.
  std::lock_guard<std::mutex> lock(resultMutex);
  LoginResultInfo& stored = loginResultInfo;
  stored.kroServerUriFromQor = info.kroServerUriFromQor;
  stored.kroServerPortFromQor = info.kroServerPortFromQor;
  stored.sipAccount = info.sipAccount;
  stored.sipImpi = info.sipImpi;
  stored.sipPasswordType = info.sipPasswordType;
  // The old password is wiped before the assignment, because assigning a string may release its
  // buffer or leave old characters behind the new end.
  SecureWipe(stored.sipPassword);
  stored.sipPassword = info.sipPassword;
  stored.sipDomain = info.sipDomain;
  stored.hasIm = info.hasIm;
  stored.siteInfoList = info.siteInfoList;
  stored.vmrCfgList = info.vmrCfgList;
  stored.networkMode = info.networkMode;
  // The user's roles come with the login, not with the user data.
  const int32_t adminType = stored.corpConfigInfo.adminType;
  // Both roles are saved before the enterprise record is replaced as a whole and written back
  // afterwards. Moving the save below the assignment would keep the incoming roles instead.
  const int32_t userType = stored.corpConfigInfo.userType;
  // Replaces every enterprise field, so values written earlier by setters such as setVmrPkgCount
  // or setRenderMode give way to those in info.
  stored.corpConfigInfo = info.corpConfigInfo;
  stored.corpConfigInfo.adminType = adminType;
  stored.corpConfigInfo.userType = userType;
  stored.privacyVersion = info.privacyVersion;
  stored.appSignature = info.appSignature;
  stored.isCanCreateWebinar = info.isCanCreateWebinar;
  stored.detectConfigInfo = info.detectConfigInfo;
  stored.opsUri = info.opsUri;
  // The stored result takes the serial number of the refresh, so it no longer shows the number of
  // the login that created it.
  stored.sno = info.sno;
  stored.useGlobalProxy = info.useGlobalProxy;
  stored.useRegionProxy = info.useRegionProxy;
  stored.useWebsocketProxy = info.useWebsocketProxy;
}

// Close to setLoginResultUserData, but with another set of fields: this one also brings
// userConfigInfo, corpId and bestDetectIndex, and leaves networkMode, appSignature, sno and the
// gateway server address alone. A new field of the result has to be considered for both methods.
void LoginKroData::updateServerTemplate(const LoginResultInfo& info) {
  std::lock_guard<std::mutex> lock(resultMutex);
  LoginResultInfo& stored = loginResultInfo;
  stored.siteInfoList = info.siteInfoList;
  // Only adminType is carried across the switch; userType comes from info with the rest of the
  // enterprise record.
  const int32_t adminType = stored.corpConfigInfo.adminType;
  stored.corpConfigInfo = info.corpConfigInfo;
  stored.corpConfigInfo.adminType = adminType;
  stored.userConfigInfo = info.userConfigInfo;
  stored.opsUri = info.opsUri;
  stored.sipAccount = info.sipAccount;
  stored.sipImpi = info.sipImpi;
  stored.sipPasswordType = info.sipPasswordType;
  // Wiped first for the same reason as in setLoginResultUserData.
  SecureWipe(stored.sipPassword);
  stored.sipPassword = info.sipPassword;
  stored.sipDomain = info.sipDomain;
  stored.hasIm = info.hasIm;
  stored.detectConfigInfo = info.detectConfigInfo;
  stored.vmrCfgList = info.vmrCfgList;
  stored.privacyVersion = info.privacyVersion;
  stored.isCanCreateWebinar = info.isCanCreateWebinar;
  stored.useGlobalProxy = info.useGlobalProxy;
  stored.useRegionProxy = info.useRegionProxy;
  stored.useWebsocketProxy = info.useWebsocketProxy;
  stored.corpId = info.corpId;  // selfCorpId keeps the enterprise of the login
  // The index travels with the site list that was replaced above, so the two come from the same
  // result.
  stored.bestDetectIndex = info.bestDetectIndex;
  LOGIC_LOG_INFO << "switch template, corpId:" << stored.corpId << ", regionName: " << stored.regionName;
}

// ---- values of the result ---------------------------------------------------------

CorpConfigInfo LoginKroData::getCorpConfigInfo() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Copies the whole enterprise record. For a single value such as a priority port, the narrower
  // getters copy less under the lock.
  return loginResultInfo.corpConfigInfo;
}

UserConfigInfo LoginKroData::getUserConfigInfo() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.userConfigInfo;
}

DetectConfigInfo LoginKroData::getDetectConfigInfo() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.detectConfigInfo;
}

std::vector<SiteInfo> LoginKroData::getSiteInfoList() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Copies every site with its nodes. The copy does not follow later priority or token updates, so
  // a caller that wants those asks again.
  return loginResultInfo.siteInfoList;
}

std::string LoginKroData::getKroToken() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.kroToken;
}

std::string LoginKroData::getRefreshToken() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.refreshToken;
}

std::string LoginKroData::getUtUploadParam() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  // The upload parameter is the stored jwtToken, handed out as it is.
  return loginResultInfo.jwtToken;
}

// Follows a template switch: if the login was for enterprise A and the template moves to B, this
// returns B while getSelfCorpId still returns A.
std::string LoginKroData::getCorpId() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.corpId;
}

std::string LoginKroData::getSelfCorpId() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.selfCorpId;
}

std::string LoginKroData::getUuid() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Empty again after resetLoginResult, even when an account is kept; the owner of that account is
  // recorded separately in ucLoginAccountOwner.
  return loginResultInfo.uuid;
}

std::string LoginKroData::getUserName() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.username;
}

std::string LoginKroData::getSipImpi() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.sipImpi;
}

int LoginKroData::getSipPasswordType() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.sipPasswordType;
}

std::string LoginKroData::getKroServerUriFromQor() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Replaced by a user-data refresh but not by a template switch. The port has its own getter and
  // lock, so a refresh between the two calls can give values from different results.
  return loginResultInfo.kroServerUriFromQor;
}

int LoginKroData::getKroServerPortFromQor() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.kroServerPortFromQor;
}

std::string LoginKroData::getLocalIp() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Empty after clearLocalIp, until a later result brings an address.
  return loginResultInfo.localIp;
}

std::string LoginKroData::getOpsUri() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.opsUri;
}

std::string LoginKroData::getAppSignature() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.appSignature;
}

std::string LoginKroData::getBindToken() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.bindToken;
}

std::string LoginKroData::getRealHttpProxyUrl() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  // The address last given to setRealHttpProxyUrl, unless a newly stored result or a reset has
  // replaced the record since.
  return loginResultInfo.realhttpProxyUrl;
}

std::string LoginKroData::getRealSipAddr() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.realSipAddr;
}

int LoginKroData::getNetworkMode() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.networkMode;
}

int LoginKroData::getGrayUser() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.grayUser;
}

int LoginKroData::hasIm() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.hasIm;
}

int LoginKroData::isBindPhone() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.isBindPhone;
}

int LoginKroData::getLoginResultBestDetectIndex() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Written from three sides: the setter, a template switch and a newly stored result. A user-data
  // refresh leaves it alone.
  return loginResultInfo.bestDetectIndex;
}

bool LoginKroData::isImDisable() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.isImDisable;
}

bool LoginKroData::isUseGlobalProxy() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  // The three proxy switches are separate flags, and both partial refreshes replace them together.
  return loginResultInfo.useGlobalProxy;
}

bool LoginKroData::isUseRegionProxy() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.useRegionProxy;
}

bool LoginKroData::isUseWebsocketProxy() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.useWebsocketProxy;
}

int LoginKroData::getFirstPriorityPort() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Lives in the enterprise record, so a user-data refresh or a template switch can change it.
  return loginResultInfo.corpConfigInfo.firstPriorityPort;
}

int LoginKroData::getSecondPriorityPort() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.corpConfigInfo.secondPriorityPort;
}

bool LoginKroData::isEnableSignalProxy() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.corpConfigInfo.enableSignalProxy;
}

// ---- setters of the result ----------------------------------------------------------

void LoginKroData::setLoginResultBestDetectIndex(int index) {
  // The index is stored as given, without a check against the size of the site list.
  std::lock_guard<std::mutex> lock(resultMutex);
  LOGIC_LOG_INFO << "index = " << index;
  loginResultInfo.bestDetectIndex = index;
}

void LoginKroData::setLoginResultUserStatus(int status) {
  std::lock_guard<std::mutex> lock(resultMutex);
  LOGIC_LOG_INFO << "ucStatus = " << status;
  loginResultInfo.ucStatus = status;
}

void LoginKroData::setRealHttpProxyUrl(std::string url) {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Logged before the assignment, while both values still exist: the move below overwrites the old
  // one and leaves url unspecified.
  LOGIC_LOG_INFO << "old httpProxyUrl = " << LogStream::FilterWord(loginResultInfo.realhttpProxyUrl, kProxyAddressRule)
                 << " , new httpProxyUrl = " << LogStream::FilterWord(url, kProxyAddressRule);
  loginResultInfo.realhttpProxyUrl = std::move(url);
}

void LoginKroData::setRealSipAddr(std::string address) {
  std::lock_guard<std::mutex> lock(resultMutex);
  // The same order as in setRealHttpProxyUrl: the old and new addresses must be logged before the
  // move.
  LOGIC_LOG_INFO << "old sipAddr = " << LogStream::FilterWord(loginResultInfo.realSipAddr, kSipAddressRule)
                 << " , new sipAddr = " << LogStream::FilterWord(address, kSipAddressRule);
  loginResultInfo.realSipAddr = std::move(address);
}

void LoginKroData::clearLocalIp() {
  std::lock_guard<std::mutex> lock(resultMutex);
  loginResultInfo.localIp.clear();
}

void LoginKroData::setServerDomainStrategy(int mode) {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Suffix and mode change under one lock, so they stay in step. Mode 1 stores "cn" with 1; mode 0
  // stores "com" with 0.
  loginResultInfo.serverDomainStrategy.serverDomainNameStrategy = mode == 1 ? "cn" : "com";
  loginResultInfo.serverDomainStrategy.mode = mode;
}

bool LoginKroData::setCorpInvitationSetting(bool enable, int rule) {
  std::lock_guard<std::mutex> lock(resultMutex);
  CorpConfigInfo& corp = loginResultInfo.corpConfigInfo;
  // The rule needs the user's adminType, read from the stored record under the same lock. Both
  // partial refreshes preserve that role, so the flag can still be recomputed after them.
  corp.isCorpEnableInvitation = CorpConfigInfo::invitationEnabled(enable, rule, corp.adminType);
  // Returned from under the lock, so the caller gets the value this call computed and not one from
  // a later change.
  return corp.isCorpEnableInvitation;
}

void LoginKroData::setVmrPkgCount(int count, int used) {
  std::lock_guard<std::mutex> lock(resultMutex);
  // The total and the used count are stored together, so a copy of the enterprise record does not
  // pair a new total with an old count. Neither is checked against the other.
  loginResultInfo.corpConfigInfo.vmrPkgCount = count;
  loginResultInfo.corpConfigInfo.vmrPkgUsedCount = used;
}

void LoginKroData::setAllowGuestStartConf(bool allow, int joinBeforeHostTime) {
  std::lock_guard<std::mutex> lock(resultMutex);
  // The flag and the waiting time belong to one setting and change together; the time is stored
  // even when allow is false.
  loginResultInfo.corpConfigInfo.allowGuestStartConf = allow;
  loginResultInfo.corpConfigInfo.joinBeforeHostTime = joinBeforeHostTime;
}

void LoginKroData::setEnableShiMoDocsApplication(int value) {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Any value but 0 turns the flag on. corpResourcePreChange narrows its value to one byte first,
  // so 256 arrives here as 0 and turns it off.
  loginResultInfo.corpConfigInfo.enableShiMoDocsApplication = value != 0;
}

void LoginKroData::setDisplayShiMoDocument(int value) {
  std::lock_guard<std::mutex> lock(resultMutex);
  loginResultInfo.corpConfigInfo.isDisplayShiMoDocument = value != 0;
}

void LoginKroData::setCorpEnableDataconfRTN(int value) {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Follows the same rule as the two document flags: 0 is off, 1 or 255 is on.
  loginResultInfo.corpConfigInfo.corpEnableDataconfRTN = value != 0;
}

void LoginKroData::setMessageDisplayTime(int value) {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Kept as a number, with no range check, so 0 and negative values are stored as they come.
  loginResultInfo.corpConfigInfo.messageDisplayTime = value;
}

void LoginKroData::setRenderMode(int value) {
  std::lock_guard<std::mutex> lock(resultMutex);
  loginResultInfo.corpConfigInfo.rendermode = value;
}

void LoginKroData::setOnlineLinkageNotification(bool value) {
  std::lock_guard<std::mutex> lock(resultMutex);
  // Belongs to the user configuration, which a template switch replaces and a user-data refresh
  // does not, so the value set here lasts through the latter only.
  loginResultInfo.userConfigInfo.onlineLinkageNotification = value;
}

}  // namespace loginlogic

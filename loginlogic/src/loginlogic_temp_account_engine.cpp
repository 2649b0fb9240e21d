// The temporary account from the login engine's two guest-join results.
#include <cstdlib>
#include <cstring>
#include <string>

#include "loginlogic_log.h"
#include "loginlogic_temp_account.h"
#include "qor_login/event_records_join.h"

namespace loginlogic {

namespace {

// Sites past this index are never looked at for the region.
constexpr uint32_t kMaxRegionSites = QOR_LOGIN_MAX_SITE_NUM;

// The text of a fixed array up to its first NUL, never past its end.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

template <std::size_t N>
void CopySecret(SecureString& target, const char (&field)[N]) {
  SecureWipe(target);
  target.assign(field, strnlen(field, N));
}

// A decimal text read by the C library's rule: leading digits, 0 for none.
template <std::size_t N>
int32_t FieldNumber(const char (&field)[N]) {
  return static_cast<int32_t>(std::atoi(FieldText(field).c_str()));
}

// The region of the site whose priority is lowest (unsigned comparison) among
// the first ten; an equal priority keeps the earlier site.
void ChooseQuickJoinRegion(const tagLOGIN_S_KRO_USER_DATA& userData, std::string& regionName) {
  const uint32_t count = static_cast<uint32_t>(userData.siteNum);
  if (count == 0) {
    return;
  }
  const uint32_t examined = count < kMaxRegionSites ? count : kMaxRegionSites;
  uint32_t best = 0;
  uint32_t bestPriority = static_cast<uint32_t>(userData.sites[0].priority);
  for (uint32_t i = 1; i < examined; ++i) {
    const uint32_t priority = static_cast<uint32_t>(userData.sites[i].priority);
    if (priority < bestPriority) {
      best = i;
      bestPriority = priority;
    }
  }
  regionName = FieldText(userData.sites[best].regionName);
  LOGIC_LOG_INFO << "get max priority index: " << best << ", priority: " << bestPriority
                 << ", region name: " << regionName;
}

}  // namespace

TempAccountInfo::TempAccountInfo(uint32_t code, const tagLOGIN_S_TEMP_USER_RESULT* record) {
  result = code;
  allowAudience = true;
  if (record == nullptr) {
    return;
  }
  sipAccount = FieldText(record->sipAccount);
  sipImpi = FieldText(record->sipImpi);
  passwordType = record->passwordType;
  sipDomain = FieldText(record->sipDomain);
  accessCode = FieldText(record->accessCode);
  confId = FieldText(record->confId);
  CopySecret(confPwd, record->confPwd);
  tivraneUri = FieldText(record->tivraneUri);
  mediaType = FieldText(record->mediaType);
  userRole = record->userRole;
  account = FieldText(record->account);
  CopySecret(accountPwd, record->accountPwd);
  pwdType = record->pwdType;
  accessUrl = FieldText(record->accessUrl);
  secondAccessUrl = FieldText(record->secondAccessUrl);
  confServerType = record->confServerType;
  confCorpId = FieldText(record->confCorpId);
  regionName = FieldText(record->regionName);
  returnCode = record->returnCode;
  returnDesc = FieldText(record->returnDesc);
  isLiveWebinarAudience = record->isLiveWebinarAudience != 0;
}

TempAccountInfo::TempAccountInfo(uint32_t code, const tagLOGIN_S_QUICK_JOIN_RESULT* record) {
  result = code;
  allowAudience = true;
  if (record != nullptr) {
    accessCode = FieldText(record->accessCode);
    confId = FieldText(record->confId);
    CopySecret(confPwd, record->confPwd);
    mediaType = FieldText(record->mediaType);
    userRole = FieldNumber(record->userRole);
    confServerType = record->confServerType;
    isLiveWebinarAudience = record->isLiveWebinarAudience != 0;
    account = FieldText(record->account);
    CopySecret(accountPwd, record->accountPwd);
    accessUrl = FieldText(record->accessUrl);
    pwdType = FieldNumber(record->pwdType);

    const tagLOGIN_S_KRO_USER_DATA& userData = record->userData;
    sipAccount = FieldText(userData.sipAccount);
    sipImpi = FieldText(userData.sipImpi);
    sipDomain = FieldText(userData.sipDomain);
    ChooseQuickJoinRegion(userData, regionName);

    // The extension lies in the corporate record's reserved words.
    tagLOGIN_S_QUICK_JOIN_EXTENSION extension;
    std::memcpy(&extension, userData.corpConfig.reserved5, sizeof(extension));
    quickJoinExtension.present = extension.present != 0;
    quickJoinExtension.text = FieldText(extension.text);
    quickJoinExtension.number1 = extension.number1;
    quickJoinExtension.number2 = extension.number2;
  }
  isQuickJoin = true;
}

}  // namespace loginlogic

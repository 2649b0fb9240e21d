// The temporary account from the login engine's two guest-join results.
#include <cstdlib>
#include <cstring>
#include <string>

#include "loginlogic_kro_result.h"
#include "loginlogic_log.h"
#include "loginlogic_temp_account.h"
#include "qor_login/event_records_join.h"

namespace loginlogic {

namespace {

// Sites past this index are never looked at for the region.
constexpr uint32_t kMaxRegionSites = QOR_LOGIN_MAX_SITE_NUM;

// N is deduced from the array, so the bound cannot differ from the field's real size. A 64-byte
// field without a terminator yields 64 characters and no read beyond it. The text goes straight
// into the SecureString, with no clear copy in an ordinary string.
template <std::size_t N>
void CopySecret(SecureString& target, const char (&field)[N]) {
  SecureWipe(target);
  target.assign(field, strnlen(field, N));
}

// A decimal text read by the C library's rule: leading digits, 0 for none.
template <std::size_t N>
int32_t FieldNumber(const char (&field)[N]) {
  // Leading blanks and a sign are accepted too: " -3x" gives -3. An empty field and the text "0"
  // both give 0, so callers cannot tell them apart.
  return static_cast<int32_t>(std::atoi(kro_record::text(field).c_str()));
}

// The region of the site whose priority is lowest (unsigned comparison) among
// the first ten; an equal priority keeps the earlier site.
void ChooseQuickJoinRegion(const tagLOGIN_S_KRO_USER_DATA& userData, std::string& regionName) {
  // Taken as unsigned, a negative count becomes a very large one, which the limit below then cuts
  // down.
  const uint32_t count = static_cast<uint32_t>(userData.siteNum);
  // Without a site, regionName stays as the caller passed it, and sites[0] is not read.
  if (count == 0) {
    return;
  }
  const uint32_t examined = count < kMaxRegionSites ? count : kMaxRegionSites;
  uint32_t best = 0;
  // Site 0 is the first candidate, so the loop starts at 1. With priorities 3, 1, 1 the second
  // site wins and the third, not being lower, does not replace it. A priority of -1 reads as
  // 4294967295 and loses to smaller values.
  uint32_t bestPriority = static_cast<uint32_t>(userData.sites[0].priority);
  for (uint32_t i = 1; i < examined; ++i) {
    const uint32_t priority = static_cast<uint32_t>(userData.sites[i].priority);
    if (priority < bestPriority) {
      best = i;
      bestPriority = priority;
    }
  }
  regionName = kro_record::text(userData.sites[best].regionName);
  // "max priority" in this line means the smallest number.
  LOGIC_LOG_INFO << "get max priority index: " << best << ", priority: " << bestPriority
                 << ", region name: " << regionName;
}

}  // namespace

TempAccountInfo::TempAccountInfo(uint32_t code, const tagLOGIN_S_TEMP_USER_RESULT* record) {
  result = code;
  allowAudience = true;
  // The code and allowAudience are already set, so a failure that arrives without a record still
  // reports its result.
  if (record == nullptr) {
    return;
  }
  sipAccount = kro_record::text(record->sipAccount);
  sipImpi = kro_record::text(record->sipImpi);
  passwordType = record->passwordType;
  sipDomain = kro_record::text(record->sipDomain);
  accessCode = kro_record::text(record->accessCode);
  confId = kro_record::text(record->confId);
  CopySecret(confPwd, record->confPwd);
  tivraneUri = kro_record::text(record->tivraneUri);
  mediaType = kro_record::text(record->mediaType);
  userRole = record->userRole;
  account = kro_record::text(record->account);
  CopySecret(accountPwd, record->accountPwd);
  pwdType = record->pwdType;
  accessUrl = kro_record::text(record->accessUrl);
  secondAccessUrl = kro_record::text(record->secondAccessUrl);
  // Stored as received, without the narrowing by knownConfServerType that the conference module's
  // record goes through.
  confServerType = record->confServerType;
  confCorpId = kro_record::text(record->confCorpId);
  regionName = kro_record::text(record->regionName);
  returnCode = record->returnCode;
  returnDesc = kro_record::text(record->returnDesc);
  isLiveWebinarAudience = record->isLiveWebinarAudience != 0;
}

// Fields that this result does not supply, such as passwordType, secondAccessUrl and returnCode,
// keep their defaults.
TempAccountInfo::TempAccountInfo(uint32_t code, const tagLOGIN_S_QUICK_JOIN_RESULT* record) {
  result = code;
  allowAudience = true;
  if (record != nullptr) {
    accessCode = kro_record::text(record->accessCode);
    confId = kro_record::text(record->confId);
    CopySecret(confPwd, record->confPwd);
    mediaType = kro_record::text(record->mediaType);
    // This record carries the role and pwdType as text, where the temporary-user record has
    // numbers.
    userRole = FieldNumber(record->userRole);
    confServerType = record->confServerType;
    isLiveWebinarAudience = record->isLiveWebinarAudience != 0;
    account = kro_record::text(record->account);
    CopySecret(accountPwd, record->accountPwd);
    accessUrl = kro_record::text(record->accessUrl);
    pwdType = FieldNumber(record->pwdType);

    const tagLOGIN_S_KRO_USER_DATA& userData = record->userData;
    sipAccount = kro_record::text(userData.sipAccount);
    sipImpi = kro_record::text(userData.sipImpi);
    sipDomain = kro_record::text(userData.sipDomain);
    ChooseQuickJoinRegion(userData, regionName);

    // The extension lies in the corporate record's reserved words.
    tagLOGIN_S_QUICK_JOIN_EXTENSION extension;
    // Copying the bytes into a typed local avoids reading the reserved words through a pointer of
    // another type. The reserved area must be at least as large as the extension.
    std::memcpy(&extension, userData.corpConfig.reserved5, sizeof(extension));
    // Text and numbers are copied even when this is false, so readers must test it first.
    quickJoinExtension.present = extension.present != 0;
    quickJoinExtension.text = kro_record::text(extension.text);
    quickJoinExtension.number1 = extension.number1;
    quickJoinExtension.number2 = extension.number2;
  }
  // Set outside the null check, so a quick join that failed without a record can still be told
  // from a temporary-user result.
  isQuickJoin = true;
}

}  // namespace loginlogic

// Copy, clone, destruction and the log line of the temporary account.
#include "loginlogic_temp_account.h"

#include <new>

#include "loginlogic_log.h"
#include "loginlogic_login_records_secret.h"
#include "zel_conf/zel_conf.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

using commonutil::CommonUtilPrivateManager;

// Memberwise; the credentials are wiped first, so a shorter one cannot leave the
// tail of the old one behind in reused storage.
TempAccountInfo& TempAccountInfo::operator=(const TempAccountInfo& other) {
  // Assigning an object to itself would otherwise wipe accountPwd and confPwd while they are also
  // the source of the copy.
  if (this == &other) {
    return *this;
  }
  // The list is written by hand: a member added to the class needs its own line here, whereas the
  // defaulted copy constructor, and so Clone, picks it up unaided.
  accessCode = other.accessCode;
  accessUrl = other.accessUrl;
  account = other.account;
  // Written in place over a 40-character credential, a 10-character one would replace 11 bytes,
  // terminator included, and leave the rest readable.
  secret::Assign(accountPwd, other.accountPwd);
  secondAccessUrl = other.secondAccessUrl;
  confId = other.confId;
  secret::Assign(confPwd, other.confPwd);
  mediaType = other.mediaType;
  inOtherConf = other.inOtherConf;
  sipAccount = other.sipAccount;
  sipDomain = other.sipDomain;
  sipImpi = other.sipImpi;
  tivraneUri = other.tivraneUri;
  returnDesc = other.returnDesc;
  coverPageUri = other.coverPageUri;
  confCorpId = other.confCorpId;
  bindParam = other.bindParam;
  regionName = other.regionName;
  result = other.result;
  pwdType = other.pwdType;
  passwordType = other.passwordType;
  accountType = other.accountType;
  userRole = other.userRole;
  returnCode = other.returnCode;
  confServerType = other.confServerType;
  isWebinar = other.isWebinar;
  role = other.role;
  allowAudience = other.allowAudience;
  confAttribute = other.confAttribute;
  isPause = other.isPause;
  isLiveWebinarAudience = other.isLiveWebinarAudience;
  isQuickJoin = other.isQuickJoin;
  quickJoinExtension = other.quickJoinExtension;
  return *this;
}

// Short credentials live in the string's inline buffer, which the wiping
// allocator never sees.
TempAccountInfo::~TempAccountInfo() {
  // The body runs while both strings are still alive, before their own destructors. Since the
  // class declares its copy operations and this destructor, it has no implicit move: a moved-from
  // object keeps its credentials until they are wiped here.
  SecureWipe(accountPwd);
  SecureWipe(confPwd);
}

// The caller owns the result and must check it for null. Its strings are its own, so copy and
// original can be destroyed in either order, each wiping its own credentials.
TempAccountInfo* TempAccountInfo::Clone() const { return new (std::nothrow) TempAccountInfo(*this); }

// confPwd.len counts the characters as stored, so for a protected password it is the length of the
// protected text. A new personal field belongs behind FilterWord like account, sipAccount and
// sipImpi.
void TempAccountInfo::toInfoLog() const {
  LOGIC_LOG_INFO << "[Anonymous] TempAccountInfo: result = " << result << ", accessCode = " << accessCode
                 << ", accessUrl = " << accessUrl
                 << ", account = " << CommonUtilPrivateManager::FilterWord(account, commonutil::FILTER_WORD_TYPE_USER_NAME)
                 << ", pwdType = " << pwdType << ", secondAccessUrl = " << secondAccessUrl << ", confId = " << confId
                 << ", confPwd.len = " << confPwd.size() << ", mediaType = " << mediaType
                 << ", passwordType = " << passwordType << ", sipAccount = "
                 << CommonUtilPrivateManager::FilterWord(sipAccount, commonutil::FILTER_WORD_TYPE_GENERAL)
                 << ", sipDomain = " << sipDomain << ", sipImpi = "
                 << CommonUtilPrivateManager::FilterWord(sipImpi, commonutil::FILTER_WORD_TYPE_GENERAL)
                 << ", tivraneUri = " << tivraneUri << ", userRole = " << userRole << ", returnCode = " << returnCode
                 << ", returnDesc = " << returnDesc
                 << ", confServerType = " << SdkPrivateCallConfManager::ConfServerTypeToStr(confServerType)
                 << ", confCorpId = " << confCorpId;
}

}  // namespace loginlogic

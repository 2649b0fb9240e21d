// The login-state snapshot for the host: copy, move, destruction and the
// comparison that decides whether a status report is new.
#include <utility>

#include "loginlogic_login_records.h"
#include "loginlogic_login_records_secret.h"

namespace loginlogic {

// Every member in declaration order, once: PLAIN for values that are simply
// copied or moved, TOKEN for the tokens that are wiped where they die. Keeping
// one list keeps copy and move assignment in step with the declaration.
#define LOGIN_STATUS_INFO_MEMBERS(PLAIN, TOKEN) \
  PLAIN(accessStatus)                           \
  PLAIN(isMiddleGroundEnable)                   \
  PLAIN(isKroEnable)                            \
  PLAIN(hasIm)                                  \
  PLAIN(isImEnable)                             \
  PLAIN(isConfImLogin)                          \
  PLAIN(imTerminalStatus)                       \
  PLAIN(isCallEnable)                           \
  PLAIN(serverUri)                              \
  PLAIN(serverPort)                             \
  TOKEN(kroToken)                               \
  PLAIN(corpId)                                 \
  PLAIN(selfCorpId)                             \
  PLAIN(isFreeUser)                             \
  PLAIN(uuid)                                   \
  PLAIN(confUri)                                \
  PLAIN(druvelAddress)                          \
  PLAIN(pushUrl)                                \
  PLAIN(sipNumber)                              \
  TOKEN(middleGroundToken)                      \
  PLAIN(ctdUrl)                                 \
  PLAIN(ctdPort)                                \
  PLAIN(loginIntent)                            \
  PLAIN(menus)                                  \
  PLAIN(middleGroundSsoLoginUrl)                \
  PLAIN(middleGroundTenantAdminPortal)          \
  PLAIN(middleGroundPhoneNumber)                \
  PLAIN(isBindPhone)                            \
  PLAIN(confServerType)                         \
  PLAIN(selfConfServerType)                     \
  PLAIN(privacyVersion)                         \
  PLAIN(maaUri)                                 \
  PLAIN(grayUser)                               \
  PLAIN(corpType)                               \
  PLAIN(isCanCreateWebinar)                     \
  PLAIN(ucLoginAccount)                         \
  PLAIN(extText3)                               \
  PLAIN(extText1)                               \
  PLAIN(extText2)                               \
  PLAIN(extValue1)                              \
  PLAIN(userName)                               \
  PLAIN(thirdAccount)                           \
  PLAIN(appId)                                  \
  TOKEN(refreshToken)                           \
  PLAIN(weChatName)                             \
  PLAIN(isAnonymousConfLogin)                   \
  PLAIN(isNonceConfLogin)                       \
  PLAIN(ucStatus)                               \
  PLAIN(firstSuccessLogin)                      \
  PLAIN(reservedFlag1)                          \
  PLAIN(reservedFlag2)                          \
  PLAIN(reservedFlag3)                          \
  PLAIN(imSignalProxyUri)                       \
  PLAIN(extFlag1)                               \
  PLAIN(isImDisable)                            \
  PLAIN(authDomain)                             \
  PLAIN(utUploadParam)                          \
  PLAIN(accessType)                             \
  PLAIN(isGlobalFaultChecking)

// The move constructor builds on these defaults before taking the source over, so the defaults
// must be valid targets for an assignment.
LoginStatusInfo::LoginStatusInfo() = default;
// Copies what the class declares, without using the list above. A member missing from the list
// would therefore survive copy construction but be dropped by both assignments and by the move
// constructor, which goes through move assignment.
LoginStatusInfo::LoginStatusInfo(const LoginStatusInfo& other) = default;

// Starts from the defaults (empty texts allocate nothing) and takes the source over.
LoginStatusInfo::LoginStatusInfo(LoginStatusInfo&& other) noexcept { *this = std::move(other); }

// A token copy that fails for lack of memory leaves the members before it in the list updated,
// that token wiped and the later members unchanged.
LoginStatusInfo& LoginStatusInfo::operator=(const LoginStatusInfo& other) {
  if (this != &other) {
// The semicolon belongs to the macro, because the list puts no separator between its entries.
#define LOGIN_STATUS_COPY_PLAIN(member) member = other.member;
// Used for kroToken, middleGroundToken and refreshToken, whose old text must be wiped before a new
// one is written over it.
#define LOGIN_STATUS_COPY_TOKEN(member) secret::Assign(member, other.member);
    // Expands into one statement per entry, in list order. PLAIN(serverPort) becomes serverPort =
    // other.serverPort; and TOKEN(kroToken) becomes secret::Assign(kroToken, other.kroToken);
    LOGIN_STATUS_INFO_MEMBERS(LOGIN_STATUS_COPY_PLAIN, LOGIN_STATUS_COPY_TOKEN)
#undef LOGIN_STATUS_COPY_PLAIN
#undef LOGIN_STATUS_COPY_TOKEN
  }
  return *this;
}

// Also does the work of the move constructor, so a change here affects both. As it is noexcept, a
// listed member whose move throws would end the process.
LoginStatusInfo& LoginStatusInfo::operator=(LoginStatusInfo&& other) noexcept {
  // Without this check, moving a snapshot onto itself could empty its plain texts; the tokens have
  // a check of their own in MoveAssign.
  if (this != &other) {
// For numbers and flags std::move is just a copy, so the source keeps them. Texts are left valid
// but unspecified, so a moved-from snapshot should not be reported or compared.
#define LOGIN_STATUS_MOVE_PLAIN(member) member = std::move(other.member);
// Passes the source's token by reference, so that MoveAssign can wipe what the move leaves there.
#define LOGIN_STATUS_MOVE_TOKEN(member) secret::MoveAssign(member, other.member);
    // Runs the same list as the copy, so both assignments cover the same members. The helper
    // macros are removed right after, which keeps their names out of the rest of the code.
    LOGIN_STATUS_INFO_MEMBERS(LOGIN_STATUS_MOVE_PLAIN, LOGIN_STATUS_MOVE_TOKEN)
#undef LOGIN_STATUS_MOVE_PLAIN
#undef LOGIN_STATUS_MOVE_TOKEN
  }
  return *this;
}

// Names the three tokens directly instead of using the list. A new TOKEN entry has to be added
// here as well, or its text would be released without a wipe.
LoginStatusInfo::~LoginStatusInfo() {
  SecureWipe(kroToken);
  SecureWipe(middleGroundToken);
  SecureWipe(refreshToken);
}

// Only what the host reacts to counts; tokens that are merely renewed, the
// enterprise type, server types and the like do not make a status report new.
bool LoginStatusInfo::equal(const LoginStatusInfo& other) {
  // The comparison stops at the first difference. kroToken and middleGroundToken are included, so
  // a change in either makes the report new; refreshToken is not, so two snapshots that differ
  // only there are equal. Ports 5060 and 5061 in serverPort, by contrast, give false. selfCorpId,
  // userName, corpType and both conference server types are also left out. This selection is
  // separate from the member list: a new member does not count until it is added here.
  return accessStatus == other.accessStatus && isMiddleGroundEnable == other.isMiddleGroundEnable &&
         isKroEnable == other.isKroEnable && hasIm == other.hasIm && isImEnable == other.isImEnable &&
         isConfImLogin == other.isConfImLogin && imTerminalStatus == other.imTerminalStatus &&
         isCallEnable == other.isCallEnable && serverUri == other.serverUri &&
         serverPort == other.serverPort && kroToken == other.kroToken && corpId == other.corpId &&
         isFreeUser == other.isFreeUser && uuid == other.uuid && confUri == other.confUri &&
         druvelAddress == other.druvelAddress && pushUrl == other.pushUrl &&
         middleGroundToken == other.middleGroundToken && sipNumber == other.sipNumber &&
         ctdUrl == other.ctdUrl && ctdPort == other.ctdPort && loginIntent == other.loginIntent &&
         menus == other.menus && middleGroundSsoLoginUrl == other.middleGroundSsoLoginUrl &&
         middleGroundTenantAdminPortal == other.middleGroundTenantAdminPortal &&
         middleGroundPhoneNumber == other.middleGroundPhoneNumber && isBindPhone == other.isBindPhone &&
         grayUser == other.grayUser && isCanCreateWebinar == other.isCanCreateWebinar &&
         extFlag1 == other.extFlag1 && isImDisable == other.isImDisable;
}

#undef LOGIN_STATUS_INFO_MEMBERS

}  // namespace loginlogic

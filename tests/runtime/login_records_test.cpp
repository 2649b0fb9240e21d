// Login records: defaults, the copy and move rules, the two comparisons and the
// wiping of secrets where their text dies.
//
// Freed memory is inspected through a replacement of the global operator delete
// that, while a scan is armed, looks for a marker in every block given back.
// A record allocated with new and deleted under the scan therefore shows both
// kinds of residue: a short secret left in the record's own inline string
// buffers, and a long one left in a heap block of an ordinary string.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_login_records.h"

// ---- freed-block scanner ------------------------------------------------------

namespace {

// Arms the scan for the whole process. The release store in FreedBlockScan pairs with the acquire
// load in ScanFreedBlock, so a thread that sees true also sees the marker pointer and length
// written just before it.
std::atomic<bool> g_scanArmed{false};
// Atomic because blocks may be freed on more than one thread while a scan is armed. It counts
// blocks, not occurrences, and keeps its value after disarming until the next scan sets it back to
// zero.
std::atomic<int> g_blocksWithMarker{0};
// Plain, non-atomic globals: they may only be written while the scan is disarmed, since operator
// delete reads them without a lock. Their publication rests entirely on g_scanArmed.
const char* g_marker = nullptr;
std::size_t g_markerLength = 0;

// Runs inside operator delete, so it must not allocate or free through new and delete itself; it
// would re-enter the scanner. Null is filtered first because deleting a null pointer is legal and
// there is no block to look at.
void ScanFreedBlock(void* block) {
  if (block == nullptr || !g_scanArmed.load(std::memory_order_acquire)) {
    return;
  }
  // The usable size can be larger than the size once requested, so the scan covers the full block
  // that malloc set aside, including its slack. A std::string's old text is found wherever in the
  // block it lies, even behind the string's current end.
  std::size_t size = malloc_usable_size(block);
  // memmem is used rather than strstr because a cleared string starts with a zero byte, which
  // would end a C-string search before the leftover text is reached.
  if (memmem(block, size, g_marker, g_markerLength) != nullptr) {
    g_blocksWithMarker.fetch_add(1);
  }
}

// Shared by the two throwing forms of operator new. A request for zero bytes becomes one byte,
// because malloc(0) may return null, which would be mistaken for failure, while operator new must
// return a usable pointer for size zero.
void* AllocateBlock(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

}  // namespace

// These replacements must stand at global scope to take effect. New and delete are replaced
// together so that a block reaching ScanFreedBlock came from malloc, which malloc_usable_size and
// free both require.
void* operator new(std::size_t size) { return AllocateBlock(size); }
void* operator new[](std::size_t size) { return AllocateBlock(size); }
// The nothrow forms report failure by returning null, so they call malloc directly instead of
// AllocateBlock, whose exception would end the program inside a noexcept function.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
// The scan has to come before free: afterwards the block no longer belongs to the program and the
// allocator may have overwritten its first bytes.
void operator delete(void* block) noexcept {
  ScanFreedBlock(block);
  std::free(block);
}
void operator delete[](void* block) noexcept {
  ScanFreedBlock(block);
  std::free(block);
}
// The sized and nothrow forms forward to the plain ones. Compilers often choose the sized form for
// a delete expression, and blocks freed that way would otherwise go past the scanner.
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete[](block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { operator delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { operator delete[](block); }

namespace loginlogic {
namespace {

// Counts the freed blocks that still hold `marker` while it lives.
class FreedBlockScan {
 public:
  // Arms last, after marker, length and counter are in place. The marker is kept as a pointer, not
  // copied, so it must outlive the scan, and it must not be empty, because memmem finds an empty
  // needle in any block. Only one scan may live at a time: a nested one would replace the marker,
  // and its destructor would disarm the outer one too.
  explicit FreedBlockScan(const char* marker) {
    g_marker = marker;
    g_markerLength = std::strlen(marker);
    g_blocksWithMarker.store(0);
    g_scanArmed.store(true, std::memory_order_release);
  }
  // Only disarms. Frees after this point are ignored, so the scope of the object decides exactly
  // which deletions are examined.
  ~FreedBlockScan() { g_scanArmed.store(false, std::memory_order_release); }
  int blocksWithMarker() const { return g_blocksWithMarker.load(); }
};

// Everything a string object may hold: inline buffer or heap block, up to its capacity.
template <class Text>
bool StorageHolds(const Text& text, std::string_view needle) {
  // The view deliberately runs past size() to capacity() plus the terminator, since leftovers sit
  // behind the current end. For an inline libstdc++ string the capacity is 15, so 16 bytes are
  // searched whatever the current length is.
  std::string_view storage(text.data(), text.capacity() + 1);
  return storage.find(needle) != std::string_view::npos;
}

// Seven characters, which fit the 15-character inline buffer of libstdc++. With its terminator it
// covers offsets 0 to 7 of whatever buffer it is written into.
constexpr const char* kShortSecret = "pw#4711";  // kept inline by the string object
// At 46 characters this is well beyond an inline buffer, so the text lives in a heap block and
// moving an ordinary string can hand that block over.
constexpr const char* kLongSecret = "tok-0123456789-abcdefghijklmnopqrstuvwxyz-LONG";
// Starts at offset 15 of kLongSecret. Writing the short secret over the long one in the same
// buffer touches only offsets 0 to 7, so this tail stays readable unless the old text was wiped.
constexpr const char* kLongSecretTail = "abcdefghijklmnopqrstuvwxyz-LONG";
// Differs from both other secrets, so a match in a moved-to or moved-from string can be traced to
// the text the target held before the move.
constexpr const char* kOldSecret = "tok-old-secret-that-is-long-enough-for-the-heap";
// Starts at offset 4, behind the "tok-" that kLongSecret shares. It therefore cannot match the
// moved secret, and it still matches a string in which only the first byte was cleared.
constexpr const char* kOldSecretTail = "old-secret-that-is-long";

// A moved-from string clears only its first byte; the rest is what may linger.
std::string_view TailOf(const char* secret) { return std::string_view(secret).substr(1); }

// One secret member of a record, reached by its path in the record.
template <class Record>
struct SecretSlot {
  // The member path as text, printed in failure messages so that a failing loop names the member
  // concerned.
  const char* name;
  // Takes a C string because this one signature serves ordinary string members and SecureString
  // members alike.
  std::function<void(Record&, const char*)> set;
  // Searches the member's full storage through StorageHolds, not just its current text, so it can
  // find what a shorter value left behind.
  std::function<bool(const Record&, std::string_view)> holds;
};

// Builds one slot from a member path. The path is pasted into both lambdas and also turned into
// text, so nested members work: appIdAuthInfo.m_nonce gives that name, a setter assigning
// r.appIdAuthInfo.m_nonce and a search of the same string. The lambdas capture nothing and can be
// called on any record of the type.
#define SECRET_SLOT(Record, path)                                           \
  SecretSlot<Record> {                                                      \
    #path, [](Record& r, const char* v) { r.path = v; },                    \
        [](const Record& r, std::string_view n) { return StorageHolds(r.path, n); } \
  }

// A template because the request and the login record derived from it share these members, but
// their slots take different record types. The list is kept by hand: a new secret member is not
// tested until it is added here.
template <class Record>
std::vector<SecretSlot<Record>> AuthorizeSecretSlots() {
  return {
      SECRET_SLOT(Record, password),
      SECRET_SLOT(Record, registerToken),
      SECRET_SLOT(Record, thirdUserInfoKey),
      SECRET_SLOT(Record, appIdAuthInfo.m_signature),
      SECRET_SLOT(Record, appIdAuthInfo.m_nonce),
      SECRET_SLOT(Record, authCodeAuthInfo.m_authCode),
      SECRET_SLOT(Record, accessTokenAuthInfo.m_accessToken),
      SECRET_SLOT(Record, zamvelAccountAuthInfo.m_credential),
      SECRET_SLOT(Record, zamvelAccountBindingInfo.m_bindToken),
      SECRET_SLOT(Record, zamvelAccountSkipNonceInfo.m_skipNonce),
      SECRET_SLOT(Record, skipNonceInfo.m_skipNonce),
      SECRET_SLOT(Record, bindWeChatInfo.token),
      SECRET_SLOT(Record, bindAnonymous.token),
      SECRET_SLOT(Record, bindSSOAuthInfo.code),
  };
}

// The shared slots are requested for the derived type, since slots for AuthorizeInfo have another
// type and could not go in the same vector. The two members that only the derived record has are
// then appended.
std::vector<SecretSlot<AuthorizeInfoEnhance>> EnhanceSecretSlots() {
  auto slots = AuthorizeSecretSlots<AuthorizeInfoEnhance>();
  slots.push_back(SECRET_SLOT(AuthorizeInfoEnhance, middleGroundTokenFromNuvletMobile));
  slots.push_back(SECRET_SLOT(AuthorizeInfoEnhance, middleGroundAuthCode));
  return slots;
}

// The proxy's server and account are not in the list, so leftovers of those two would not be
// reported; only the password counts as a secret here.
std::vector<SecretSlot<ProxyInfo>> ProxySecretSlots() { return {SECRET_SLOT(ProxyInfo, m_strProxyAccountPswd)}; }

// This list feeds the destruction, copy assignment and move checks, while the other whole-record
// lists feed only the first two.
std::vector<SecretSlot<LoginStatusInfo>> StatusSecretSlots() {
  return {SECRET_SLOT(LoginStatusInfo, kroToken), SECRET_SLOT(LoginStatusInfo, middleGroundToken),
          SECRET_SLOT(LoginStatusInfo, refreshToken)};
}

std::vector<SecretSlot<LoginCompletedResult>> CompletedSecretSlots() {
  return {SECRET_SLOT(LoginCompletedResult, ucLoginSecret), SECRET_SLOT(LoginCompletedResult, paidAccountSecret),
          SECRET_SLOT(LoginCompletedResult, kroToken), SECRET_SLOT(LoginCompletedResult, refreshToken)};
}

// Destroying a record leaves neither a short nor a long secret in freed memory.
template <class Record>
void ExpectDestructionWipes(const std::vector<SecretSlot<Record>>& slots) {
  // A new record is made for each member and secret length. With a single secret in the record at
  // a time, a marker found in freed memory can only have come from the named member.
  for (const auto& slot : slots) {
    for (const char* secret : {kShortSecret, kLongSecret}) {
      // Allocated with new on purpose: delete then passes the record's own memory to the scanner,
      // including the inline buffers of its strings. A record on the stack would never come by
      // there, and a short secret left in it would go unnoticed.
      auto* record = new Record();
      slot.set(*record, secret);
      // Armed only after the secret is set, so blocks freed while assigning it are not counted.
      // For the short secret the marker is "w#4711".
      FreedBlockScan scan(secret + 1);  // a cleared string keeps all but the first byte
      // Members are destroyed first and their heap blocks scanned as they are freed; the block of
      // the record itself follows. A wipe must be finished before either of these frees to give a
      // count of zero.
      delete record;
      EXPECT_EQ(scan.blocksWithMarker(), 0) << slot.name << " with secret of length " << std::strlen(secret);
    }
  }
}

// Copy assignment of a short secret over a long one leaves no tail of the old one.
template <class Record>
void ExpectCopyAssignmentWipesOld(const std::vector<SecretSlot<Record>>& slots) {
  for (const auto& slot : slots) {
    Record target;
    // The long text has to go in first, so that the later short value is written into a larger
    // buffer with room for leftovers.
    slot.set(target, kLongSecret);
    Record source;
    slot.set(source, kShortSecret);
    target = source;
    // The tail starts at offset 15 and the new text ends at offset 7, so without a wipe it would
    // still be found in a reused buffer. Only the target's present storage is searched here, not
    // blocks that the assignment gave back.
    EXPECT_FALSE(slot.holds(target, kLongSecretTail)) << slot.name;
    // Guards against passing for the wrong reason: an assignment that wiped the target but never
    // copied the new text would satisfy the check above.
    EXPECT_TRUE(slot.holds(target, kShortSecret)) << slot.name;
  }
}

// Moves leave the moved secret in neither the source nor the target's old storage.
template <class Record>
void ExpectMovesWipe(const std::vector<SecretSlot<Record>>& slots) {
  for (const auto& slot : slots) {
    {
      // The short secret is the telling case for move construction. An inline text cannot be
      // handed over, so its bytes are copied and the originals stay in the source's buffer unless
      // they are wiped.
      Record source;
      slot.set(source, kShortSecret);
      Record target(std::move(source));
      // Reading the moved-from source is intended. The search leaves out the first character, as
      // an ordinary move would already have replaced it with a terminator and a search for the
      // full secret would then find nothing.
      EXPECT_FALSE(slot.holds(source, TailOf(kShortSecret))) << slot.name << ": move construction";
      EXPECT_TRUE(slot.holds(target, kShortSecret)) << slot.name << ": move construction";
    }
    // Both lengths are needed because a string moves them differently: the short text is copied
    // between inline buffers, the long one changes owner together with its heap block.
    for (const char* moved : {kShortSecret, kLongSecret}) {
      Record target;
      // Gives the target a heap block of its own before the move, so there is old text that the
      // move assignment has to deal with.
      slot.set(target, kOldSecret);
      Record source;
      slot.set(source, moved);
      target = std::move(source);
      EXPECT_TRUE(slot.holds(target, moved)) << slot.name << ": move assignment";
      // Looks for the target's former text in the storage the target has after the move, behind
      // the end of the new value.
      EXPECT_FALSE(slot.holds(target, kOldSecretTail)) << slot.name << ": old text left in the target";
      EXPECT_FALSE(slot.holds(source, TailOf(moved))) << slot.name << ": moved text left in the source";
      // In libstdc++, move assignment between two heap strings gives the target's former block to
      // the source for reuse. Without a wipe the old secret would merely change places and live on
      // in the source.
      EXPECT_FALSE(slot.holds(source, kOldSecretTail)) << slot.name << ": old text handed to the source";
    }
  }
}

TEST(LoginRecordSecrets, DestructionWipesEverySecretMember) {
  {
    // Control: the scanner does see a secret in a block that nobody wiped.
    auto* plain = new std::string(kLongSecret);
    // Two blocks are freed under this scan: the heap block with the characters and the std::string
    // object. The object holds only a pointer, a size and unused inline space, so exactly one
    // block should match.
    FreedBlockScan scan(kLongSecret + 1);
    delete plain;
    // An assertion rather than an expectation, because the checks below expect zero matches and
    // would pass without meaning anything if the scanner saw nothing. The inner block also ends
    // this scan before the helpers start their own, which the shared globals require.
    ASSERT_EQ(scan.blocksWithMarker(), 1) << "freed blocks are not scanned";
  }
  ExpectDestructionWipes(AuthorizeSecretSlots<AuthorizeInfo>());
  ExpectDestructionWipes(EnhanceSecretSlots());
  ExpectDestructionWipes(ProxySecretSlots());
  ExpectDestructionWipes(StatusSecretSlots());
  ExpectDestructionWipes(CompletedSecretSlots());
}

// Uses the same five slot lists as the destruction test, so a secret member added to one of them
// is covered in both.
TEST(LoginRecordSecrets, CopyAssignmentWipesTheOverwrittenSecret) {
  ExpectCopyAssignmentWipesOld(AuthorizeSecretSlots<AuthorizeInfo>());
  ExpectCopyAssignmentWipesOld(EnhanceSecretSlots());
  ExpectCopyAssignmentWipesOld(ProxySecretSlots());
  ExpectCopyAssignmentWipesOld(StatusSecretSlots());
  ExpectCopyAssignmentWipesOld(CompletedSecretSlots());
}

// The login record and its request are left out: moving a login record only copies it, so the
// source rightly keeps its secrets and these checks would fail. Their movable parts are tested on
// their own instead.
TEST(LoginRecordSecrets, MovesWipeTheMovedFromSecret) {
  ExpectMovesWipe(StatusSecretSlots());
  // The record type is given explicitly because a braced list gives the compiler nothing to deduce
  // it from. The slot paths are relative to the part itself, so they lack the outer member name
  // used in AuthorizeSecretSlots.
  ExpectMovesWipe<AppIdAuthorizeInfo>(
      {SECRET_SLOT(AppIdAuthorizeInfo, m_signature), SECRET_SLOT(AppIdAuthorizeInfo, m_nonce)});
  ExpectMovesWipe<AccessTokenAuthorizeInfo>({SECRET_SLOT(AccessTokenAuthorizeInfo, m_accessToken)});
  ExpectMovesWipe<ZamvelAccountAuthorizeInfo>({SECRET_SLOT(ZamvelAccountAuthorizeInfo, m_credential)});
  ExpectMovesWipe<ZamvelAccountBindingInfo>({SECRET_SLOT(ZamvelAccountBindingInfo, m_bindToken)});
  ExpectMovesWipe<ZamvelAccountSkipNonceInfo>({SECRET_SLOT(ZamvelAccountSkipNonceInfo, m_skipNonce)});
  ExpectMovesWipe<SkipNonceInfo>({SECRET_SLOT(SkipNonceInfo, m_skipNonce)});
  ExpectMovesWipe<bindWeChatMessage>({SECRET_SLOT(bindWeChatMessage, token)});
  ExpectMovesWipe<BindAnonymous>({SECRET_SLOT(BindAnonymous, token)});
  ExpectMovesWipe<BindSSOAuthInfo>({SECRET_SLOT(BindSSOAuthInfo, code)});
}

// ---- member inventories ------------------------------------------------------

// Every member of the login record by kind: NUM(path, default), FLAG(path),
// TEXT(path), SECURE(path). authType is an enumeration and handled apart.
#define ENHANCE_MEMBERS(NUM, FLAG, TEXT, SECURE)                              \
  NUM(loginAuthType, 0)                                                       \
  NUM(clientType, 0)                                                          \
  FLAG(isNuvlet)                                                              \
  TEXT(username)                                                              \
  SECURE(password)                                                            \
  TEXT(appIdAuthInfo.m_signature)                                             \
  TEXT(appIdAuthInfo.m_appId)                                                 \
  TEXT(appIdAuthInfo.m_corpId)                                                \
  TEXT(appIdAuthInfo.m_userId)                                                \
  TEXT(appIdAuthInfo.m_deptCode)                                              \
  NUM(appIdAuthInfo.m_expireTime, 0)                                          \
  TEXT(appIdAuthInfo.m_nonce)                                                 \
  NUM(appIdAuthInfo.m_clienType, 0)                                           \
  TEXT(appIdAuthInfo.m_userName)                                              \
  TEXT(appIdAuthInfo.m_userEmail)                                             \
  TEXT(appIdAuthInfo.m_userPhone)                                             \
  SECURE(authCodeAuthInfo.m_authCode)                                         \
  TEXT(authCodeAuthInfo.m_deviceId)                                           \
  TEXT(accessTokenAuthInfo.m_authServerType)                                  \
  TEXT(accessTokenAuthInfo.m_authType)                                        \
  TEXT(accessTokenAuthInfo.m_accessToken)                                     \
  NUM(accessTokenAuthInfo.m_clientType, 0)                                    \
  TEXT(accessTokenAuthInfo.m_domain)                                          \
  TEXT(accessTokenAuthInfo.m_nickName)                                        \
  TEXT(accessTokenAuthInfo.m_userID)                                          \
  TEXT(zamvelAccountAuthInfo.m_param1)                                        \
  TEXT(zamvelAccountAuthInfo.m_param2)                                        \
  TEXT(zamvelAccountAuthInfo.m_credential)                                    \
  TEXT(zamvelAccountAuthInfo.m_param3)                                        \
  TEXT(zamvelAccountAuthInfo.m_param4)                                        \
  NUM(zamvelAccountAuthInfo.m_clientType, 0)                                  \
  TEXT(zamvelAccountAuthInfo.m_domain)                                        \
  TEXT(zamvelAccountAuthInfo.m_nickName)                                      \
  TEXT(zamvelAccountAuthInfo.m_param5)                                        \
  TEXT(zamvelAccountAuthInfo.m_userID)                                        \
  TEXT(zamvelAccountBindingInfo.m_bindToken)                                  \
  TEXT(zamvelAccountBindingInfo.m_name)                                       \
  TEXT(zamvelAccountSkipNonceInfo.m_skipNonce)                                \
  NUM(zamvelAccountSkipNonceInfo.m_clientType, 0)                             \
  TEXT(bindWeChatInfo.token)                                                  \
  TEXT(bindWeChatInfo.param1)                                                 \
  TEXT(bindWeChatInfo.param2)                                                 \
  TEXT(bindWeChatInfo.param3)                                                 \
  TEXT(bindWeChatInfo.param4)                                                 \
  TEXT(bindAnonymous.token)                                                   \
  TEXT(bindAnonymous.param1)                                                  \
  TEXT(bindAnonymous.param2)                                                  \
  TEXT(bindAnonymous.param3)                                                  \
  TEXT(bindAnonymous.param4)                                                  \
  NUM(bindSSOAuthInfo.m_clientType, 0)                                        \
  TEXT(bindSSOAuthInfo.code)                                                  \
  TEXT(bindSSOAuthInfo.domain)                                                \
  TEXT(bindSSOAuthInfo.authServerType)                                        \
  FLAG(bindSSOAuthInfo.isSupportSignPrivacy)                                  \
  FLAG(bindSSOAuthInfo.isAgreedSignPrivacy)                                   \
  TEXT(skipNonceInfo.m_skipNonce)                                             \
  NUM(skipNonceInfo.m_clientType, 0)                                          \
  NUM(networkMode.accessType, 0)                                              \
  NUM(networkMode.netConnectType, 0)                                          \
  TEXT(reservedText1)                                                         \
  TEXT(reservedText2)                                                         \
  TEXT(thirdUserInfoKey)                                                      \
  NUM(isVerify, 1)                                                            \
  TEXT(caPath)                                                                \
  TEXT(loginAddress)                                                          \
  NUM(loginPort, 443)                                                         \
  NUM(isMobileSLogin, 0)                                                      \
  TEXT(localIp)                                                               \
  NUM(isNeedModifyPwd, 0)                                                     \
  TEXT(registerToken)                                                         \
  TEXT(kroUserAgent)                                                          \
  TEXT(tenantid)                                                              \
  TEXT(middleGroundTokenFromNuvletMobile)                                     \
  TEXT(middleGroundAddr)                                                      \
  NUM(middleGroundPort, 0)                                                    \
  NUM(middleGroundAuthMode, 1)                                                \
  TEXT(middleGroundAuthCode)                                                  \
  TEXT(middleGroundLang)                                                      \
  NUM(isAnonymous, 0)                                                         \
  NUM(isEnterConfInAnonyConf, 0)                                              \
  NUM(isJoinConfByLink, 0)                                                    \
  TEXT(clientVersion)                                                         \
  NUM(isNetworkChanged, 0)                                                    \
  TEXT(corpId)                                                                \
  TEXT(regionName)                                                            \
  TEXT(cfgClientType)                                                         \
  TEXT(confMode)                                                              \
  NUM(publishTimestamp, UINT64_MAX)

// Every member of the status snapshot: NUM(member, default, compared by equal),
// FLAG(member, compared), TEXT(member, compared).
#define STATUS_MEMBERS(NUM, FLAG, TEXT)         \
  NUM(accessStatus, 0, true)                    \
  NUM(isMiddleGroundEnable, 0, true)            \
  NUM(isKroEnable, 0, true)                     \
  NUM(hasIm, 0, true)                           \
  NUM(isImEnable, 0, true)                      \
  NUM(isConfImLogin, 0, true)                   \
  TEXT(imTerminalStatus, true)                  \
  NUM(isCallEnable, 0, true)                    \
  TEXT(serverUri, true)                         \
  NUM(serverPort, 0, true)                      \
  TEXT(kroToken, true)                          \
  TEXT(corpId, true)                            \
  TEXT(selfCorpId, false)                       \
  NUM(isFreeUser, 0, true)                      \
  TEXT(uuid, true)                              \
  TEXT(confUri, true)                           \
  TEXT(druvelAddress, true)                     \
  TEXT(pushUrl, true)                           \
  TEXT(sipNumber, true)                         \
  TEXT(middleGroundToken, true)                 \
  TEXT(ctdUrl, true)                            \
  NUM(ctdPort, 0, true)                         \
  NUM(loginIntent, 0, true)                     \
  TEXT(menus, true)                             \
  TEXT(middleGroundSsoLoginUrl, true)           \
  TEXT(middleGroundTenantAdminPortal, true)     \
  TEXT(middleGroundPhoneNumber, true)           \
  NUM(isBindPhone, 0, true)                     \
  NUM(confServerType, 0, false)                 \
  NUM(selfConfServerType, 0, false)             \
  TEXT(privacyVersion, false)                   \
  TEXT(maaUri, false)                           \
  NUM(grayUser, 0, true)                        \
  NUM(corpType, 5, false)                       \
  FLAG(isCanCreateWebinar, true)                \
  TEXT(ucLoginAccount, false)                   \
  TEXT(extText3, false)                         \
  TEXT(extText1, false)                         \
  TEXT(extText2, false)                         \
  NUM(extValue1, 0, false)                      \
  TEXT(userName, false)                         \
  TEXT(thirdAccount, false)                     \
  TEXT(appId, false)                            \
  TEXT(refreshToken, false)                     \
  TEXT(weChatName, false)                       \
  FLAG(isAnonymousConfLogin, false)             \
  FLAG(isNonceConfLogin, false)                 \
  NUM(ucStatus, 0, false)                       \
  FLAG(firstSuccessLogin, false)                \
  FLAG(reservedFlag1, false)                    \
  FLAG(reservedFlag2, false)                    \
  FLAG(reservedFlag3, false)                    \
  TEXT(imSignalProxyUri, false)                 \
  FLAG(extFlag1, true)                          \
  FLAG(isImDisable, true)                       \
  TEXT(authDomain, false)                       \
  TEXT(utUploadParam, false)                    \
  NUM(accessType, 0, false)                     \
  NUM(isGlobalFaultChecking, 0, false)

// Members of the completed result by kind, in the order used for numbering. There is no column for
// defaults since they are zero, false or empty throughout. The enumeration hasIm is left out and
// handled by name in the tests.
#define COMPLETED_MEMBERS(NUM, FLAG, TEXT) \
  TEXT(uuid)                               \
  NUM(isBindPhone)                         \
  TEXT(ucLoginAccount)                     \
  TEXT(ucLoginSecret)                      \
  NUM(ucStatus)                            \
  FLAG(isFreeUser)                         \
  TEXT(paidAccount)                        \
  TEXT(paidAccountSecret)                  \
  NUM(grayUser)                            \
  NUM(extValue3)                           \
  TEXT(extText4)                           \
  TEXT(extText1)                           \
  TEXT(extText2)                           \
  NUM(extValue1)                           \
  TEXT(extText5)                           \
  TEXT(kroToken)                           \
  TEXT(refreshToken)                       \
  TEXT(weChatName)                         \
  TEXT(newSiteDomain)                      \
  TEXT(thirdAccount)                       \
  NUM(utcTime)                             \
  NUM(extValue4)                           \
  TEXT(authDomain)                         \
  TEXT(extText6)                           \
  NUM(authType)                            \
  FLAG(isFirstLogin)                       \
  FLAG(firstSuccessLogin)

// Long enough that no text fits inline, so a move really hands storage over.
std::string ValueFor(const char* name) { return std::string(name) + "-value-long-enough-to-live-on-the-heap"; }

// Gives the members values that ExpectFilledEnhance can work out again. Texts are built from their
// full path, so equally named members of two parts, such as the two m_nickName, still differ and a
// mix-up between them would show.
void FillEnhance(AuthorizeInfoEnhance& r) {
  // Numbers run upwards in list order: loginAuthType gets 100, clientType 101 and loginPort,
  // thirteenth among them, 112. The range stays clear of the defaults 0, 1, 443 and UINT64_MAX, so
  // a member that was not copied cannot look right by chance.
  int next = 100;
  // Any value other than the default LOGINLOGIC_E_AUTH_TYPE_ACCOUNT serves here; with the default,
  // a forgotten copy would go unnoticed.
  r.authType = LOGINLOGIC_E_AUTH_TYPE_THIRD_USER_INFO_KEY;
// The cast follows the declared type of each member, so one counter can serve integers of
// different widths without narrowing warnings.
#define FILL_NUM(path, def) r.path = static_cast<decltype(r.path)>(next++);
#define FILL_FLAG(path) r.path = true;
#define FILL_TEXT(path) r.path = ValueFor(#path);
// The temporary string lives until the end of the assignment, long enough for its characters to be
// read through the pointer.
#define FILL_SECURE(path) r.path = ValueFor(#path).c_str();
  ENHANCE_MEMBERS(FILL_NUM, FILL_FLAG, FILL_TEXT, FILL_SECURE)
#undef FILL_NUM
#undef FILL_FLAG
#undef FILL_TEXT
#undef FILL_SECURE
  r.networkMode.accessAddress = ValueFor("networkMode.accessAddress");
}

// Repeats the walk of FillEnhance over the same list. It does not check networkMode.accessAddress:
// copy construction takes the address over but assignment keeps the target's, so callers check it
// themselves where it matters.
void ExpectFilledEnhance(const AuthorizeInfoEnhance& r) {
  // Must equal the starting number in FillEnhance. Both functions advance once per NUM entry in
  // list order, so reordering the list is harmless but changing one start alone breaks every
  // number check.
  int next = 100;
  EXPECT_EQ(r.authType, LOGINLOGIC_E_AUTH_TYPE_THIRD_USER_INFO_KEY);
#define CHECK_NUM(path, def) EXPECT_EQ(r.path, static_cast<decltype(r.path)>(next++)) << #path;
#define CHECK_FLAG(path) EXPECT_TRUE(r.path) << #path;
#define CHECK_TEXT(path) EXPECT_EQ(r.path, ValueFor(#path)) << #path;
// Compared as a C string, matching how the value was assigned; the generated values contain no
// zero bytes, so nothing is cut off.
#define CHECK_SECURE(path) EXPECT_EQ(std::string(r.path.c_str()), ValueFor(#path)) << #path;
  ENHANCE_MEMBERS(CHECK_NUM, CHECK_FLAG, CHECK_TEXT, CHECK_SECURE)
#undef CHECK_NUM
#undef CHECK_FLAG
#undef CHECK_TEXT
#undef CHECK_SECURE
}

// The defaults, checked on a record built in memory full of garbage, so that a
// member the constructor forgets shows up instead of reading as zero by luck.
void ExpectEnhanceDefaults(const AuthorizeInfoEnhance& r) {
  EXPECT_EQ(r.authType, LOGINLOGIC_E_AUTH_TYPE_ACCOUNT);
#define DEFAULT_NUM(path, def) EXPECT_EQ(r.path, static_cast<decltype(r.path)>(def)) << #path;
#define DEFAULT_FLAG(path) EXPECT_FALSE(r.path) << #path;
#define DEFAULT_TEXT(path) EXPECT_TRUE(r.path.empty()) << #path;
  // The text check is passed twice, for TEXT and SECURE, because it only needs empty(), which both
  // string types offer.
  ENHANCE_MEMBERS(DEFAULT_NUM, DEFAULT_FLAG, DEFAULT_TEXT, DEFAULT_TEXT)
#undef DEFAULT_NUM
#undef DEFAULT_FLAG
#undef DEFAULT_TEXT
  EXPECT_TRUE(r.networkMode.accessAddress.empty());
}

// Raw memory for one record, filled with a nonzero pattern before construct() builds the record in
// it. It destroys the record itself, must not be copied because the pointer refers to its own
// bytes, and must outlive references to the record.
template <class Record>
struct DirtyStorage {
  // Has to happen before construct(): filling the bytes afterwards would destroy the pointers
  // inside the record's strings.
  DirtyStorage() { std::memset(bytes, 0xAB, sizeof(bytes)); }
  // Call it at most once per storage. A second call would build over the living record, whose
  // destructor would then never run. Arguments are forwarded unchanged, so a const AuthorizeInfo&
  // selects the constructor that takes a request.
  template <class... Args>
  Record* construct(Args&&... args) {
    // Placement new allocates nothing for the record itself and runs the constructor directly on
    // the patterned bytes.
    record = new (bytes) Record(std::forward<Args>(args)...);
    return record;
  }
  ~DirtyStorage() {
    // A record made by placement new is not destroyed on its own, so its strings would leak
    // without the explicit call. The check covers a storage in which nothing was ever constructed,
    // or whose constructor threw.
    if (record != nullptr) {
      record->~Record();
    }
  }
  // A plain byte array may start at any address; alignas gives it the alignment the record's
  // members need.
  alignas(Record) unsigned char bytes[sizeof(Record)];
  Record* record = nullptr;
};

// Numbers count up from 1 in list order, so accessStatus gets 1, serverPort 8 and corpType 16,
// which keeps even corpType away from its unusual default of 5. The default and comparison columns
// are not used here.
void FillStatus(LoginStatusInfo& r) {
  int next = 1;
#define FILL_NUM(m, def, cmp) r.m = static_cast<decltype(r.m)>(next++);
#define FILL_FLAG(m, cmp) r.m = true;
#define FILL_TEXT(m, cmp) r.m = ValueFor(#m);
  STATUS_MEMBERS(FILL_NUM, FILL_FLAG, FILL_TEXT)
#undef FILL_NUM
#undef FILL_FLAG
#undef FILL_TEXT
}

// Counts from 1 over the same list as FillStatus, so both must change together. It serves copies
// and move targets alike, since either must end up with the complete set of values.
void ExpectFilledStatus(const LoginStatusInfo& r) {
  int next = 1;
#define CHECK_NUM(m, def, cmp) EXPECT_EQ(r.m, static_cast<decltype(r.m)>(next++)) << #m;
#define CHECK_FLAG(m, cmp) EXPECT_TRUE(r.m) << #m;
#define CHECK_TEXT(m, cmp) EXPECT_EQ(r.m, ValueFor(#m)) << #m;
  STATUS_MEMBERS(CHECK_NUM, CHECK_FLAG, CHECK_TEXT)
#undef CHECK_NUM
#undef CHECK_FLAG
#undef CHECK_TEXT
}

// Starts at 1 so that no number equals its zero default: isBindPhone gets 1, ucStatus 2 and so on
// in list order. The enumeration hasIm gets a value other than its default by name.
void FillCompleted(LoginCompletedResult& r) {
  int next = 1;
  r.hasIm = LOGINLOGIC_E_HAS_IM_OTHER;
#define FILL_NUM(m) r.m = static_cast<decltype(r.m)>(next++);
#define FILL_FLAG(m) r.m = true;
#define FILL_TEXT(m) r.m = ValueFor(#m);
  COMPLETED_MEMBERS(FILL_NUM, FILL_FLAG, FILL_TEXT)
#undef FILL_NUM
#undef FILL_FLAG
#undef FILL_TEXT
}

void ExpectFilledCompleted(const LoginCompletedResult& r) {
  int next = 1;
  EXPECT_EQ(r.hasIm, LOGINLOGIC_E_HAS_IM_OTHER);
#define CHECK_NUM(m) EXPECT_EQ(r.m, static_cast<decltype(r.m)>(next++)) << #m;
#define CHECK_FLAG(m) EXPECT_TRUE(r.m) << #m;
#define CHECK_TEXT(m) EXPECT_EQ(r.m, ValueFor(#m)) << #m;
  COMPLETED_MEMBERS(CHECK_NUM, CHECK_FLAG, CHECK_TEXT)
#undef CHECK_NUM
#undef CHECK_FLAG
#undef CHECK_TEXT
}

// ---- defaults ----------------------------------------------------------------

TEST(LoginRecordDefaults, LoginRecordStartsFromItsDefaultsEvenInDirtyMemory) {
  // The storage is declared first and lives to the end of the test, because construct() returns a
  // pointer into it.
  DirtyStorage<AuthorizeInfoEnhance> storage;
  ExpectEnhanceDefaults(*storage.construct());
}

TEST(LoginRecordDefaults, RequestVerifiesPeersUnlessTheHostSaysZero) {
  AuthorizeInfo request;
  EXPECT_EQ(request.isVerify, 1);
  EXPECT_EQ(request.loginPort, 443);
  // Zero is the value at risk: code that treats it as "not set" would put the default of 1 back.
  // It has to survive construction from the request and then copy assignment.
  request.isVerify = 0;
  AuthorizeInfoEnhance record(request);
  EXPECT_EQ(record.isVerify, 0);
  // The copy starts with isVerify at 1, so reading 0 afterwards proves that the assignment carried
  // the host's choice over.
  AuthorizeInfoEnhance copy;
  copy = record;
  EXPECT_EQ(copy.isVerify, 0);
}

TEST(LoginRecordDefaults, RecordBuiltFromRequestCopiesItAndDefaultsItsOwnMembers) {
  AuthorizeInfoEnhance filled;
  FillEnhance(filled);
  // Viewing the filled record as its base type matters. Passing it directly would choose the copy
  // constructor, which also copies the derived members, and the default checks below would fail.
  const AuthorizeInfo& request = filled;

  DirtyStorage<AuthorizeInfoEnhance> storage;
  AuthorizeInfoEnhance& record = *storage.construct(request);
  EXPECT_EQ(record.registerToken, ValueFor("registerToken"));
  EXPECT_EQ(std::string(record.password.c_str()), ValueFor("password"));
  EXPECT_EQ(record.networkMode.accessAddress, ValueFor("networkMode.accessAddress"));
  // The filled port is 112, not the default 443, so equality shows that it was really taken from
  // the request.
  EXPECT_EQ(record.loginPort, filled.loginPort);
  // The filled source holds 116 here and 115 in middleGroundPort. Finding the defaults 1 and 0
  // shows that the derived part was initialised on its own and not copied from the object behind
  // the reference.
  EXPECT_EQ(record.middleGroundAuthMode, 1);
  EXPECT_EQ(record.getPublishTimestamp(), UINT64_MAX);
  EXPECT_TRUE(record.kroUserAgent.empty());
  EXPECT_TRUE(record.middleGroundAuthCode.empty());
  EXPECT_EQ(record.middleGroundPort, 0);
  EXPECT_EQ(record.isNetworkChanged, 0);
}

TEST(LoginRecordDefaults, StatusSnapshotStartsFromItsDefaultsEvenInDirtyMemory) {
  DirtyStorage<LoginStatusInfo> storage;
  const LoginStatusInfo& r = *storage.construct();
// The default column is converted to the member's own type before comparing. Most entries expect
// 0, corpType expects 5; the comparison column plays no part in this test.
#define DEFAULT_NUM(m, def, cmp) EXPECT_EQ(r.m, static_cast<decltype(r.m)>(def)) << #m;
#define DEFAULT_FLAG(m, cmp) EXPECT_FALSE(r.m) << #m;
#define DEFAULT_TEXT(m, cmp) EXPECT_TRUE(r.m.empty()) << #m;
  STATUS_MEMBERS(DEFAULT_NUM, DEFAULT_FLAG, DEFAULT_TEXT)
#undef DEFAULT_NUM
#undef DEFAULT_FLAG
#undef DEFAULT_TEXT
}

TEST(LoginRecordDefaults, CompletedResultStartsFromItsDefaultsEvenInDirtyMemory) {
  DirtyStorage<LoginCompletedResult> storage;
  const LoginCompletedResult& r = *storage.construct();
  // Checked apart from the list because its expected value is a named enumerator and not a
  // converted zero.
  EXPECT_EQ(r.hasIm, LOGINLOGIC_E_HAS_IM_NONE);
#define DEFAULT_NUM(m) EXPECT_EQ(r.m, static_cast<decltype(r.m)>(0)) << #m;
#define DEFAULT_FLAG(m) EXPECT_FALSE(r.m) << #m;
#define DEFAULT_TEXT(m) EXPECT_TRUE(r.m.empty()) << #m;
  COMPLETED_MEMBERS(DEFAULT_NUM, DEFAULT_FLAG, DEFAULT_TEXT)
#undef DEFAULT_NUM
#undef DEFAULT_FLAG
#undef DEFAULT_TEXT
}

TEST(LoginRecordDefaults, SmallRecordsStartEmptyEvenInDirtyMemory) {
  DirtyStorage<ProxyInfo> proxy;
  // The returned pointer is not needed, as the storage also keeps it in its record member, which
  // the checks read.
  proxy.construct();
  EXPECT_TRUE(proxy.record->m_strProxyServer.empty());
  EXPECT_EQ(proxy.record->m_iProxyPort, 0);
  EXPECT_TRUE(proxy.record->m_strProxyAccount.empty());
  EXPECT_TRUE(proxy.record->m_strProxyAccountPswd.empty());

  DirtyStorage<NetworkModeParam> mode;
  mode.construct();
  EXPECT_EQ(mode.record->accessType, 0);
  EXPECT_EQ(mode.record->netConnectType, 0);
  EXPECT_TRUE(mode.record->accessAddress.empty());
}

TEST(LoginRecordConstructors, ValueConstructorsStoreTheirArgumentsInOrder) {
  // Neighbouring arguments of the same type get different values throughout this test, so a
  // constructor that stores two of them in swapped members is caught.
  ProxyInfo proxy("proxy.example", 3128, "alice", SecureString("pw"));
  EXPECT_EQ(proxy.m_strProxyServer, "proxy.example");
  EXPECT_EQ(proxy.m_iProxyPort, 3128);
  EXPECT_EQ(proxy.m_strProxyAccount, "alice");
  EXPECT_EQ(proxy.m_strProxyAccountPswd, "pw");

  AuthCodeAuthorizeInfo code(SecureString("123456"), "device-9");
  EXPECT_EQ(code.m_authCode, "123456");
  EXPECT_EQ(code.m_deviceId, "device-9");

  NetworkModeParam mode(2, 3);
  EXPECT_EQ(mode.accessType, 2);
  EXPECT_EQ(mode.netConnectType, 3);
  // This constructor takes only the two numbers, so the address has to start empty.
  EXPECT_TRUE(mode.accessAddress.empty());

  LoginCompletedResult two("uuid-1", LOGINLOGIC_E_HAS_IM_YES);
  EXPECT_EQ(two.uuid, "uuid-1");
  EXPECT_EQ(two.hasIm, LOGINLOGIC_E_HAS_IM_YES);
  // The two-argument form has no binding flag to store, so the member must fall back to zero; the
  // three-argument form below sets it to 1.
  EXPECT_EQ(two.isBindPhone, 0);
  LoginCompletedResult three("uuid-2", LOGINLOGIC_E_HAS_IM_OTHER, 1);
  EXPECT_EQ(three.hasIm, LOGINLOGIC_E_HAS_IM_OTHER);
  EXPECT_EQ(three.isBindPhone, 1);
  EXPECT_TRUE(three.kroToken.empty());

  LoginDomainIpPair pair("gw.example", "10.0.0.1");
  EXPECT_EQ(pair.domain, "gw.example");
  EXPECT_EQ(pair.ip, "10.0.0.1");

  KroReqHeader header("1.2", "app", "linux", "box");
  EXPECT_EQ(header.version, "1.2");
  EXPECT_EQ(header.appId, "app");
  EXPECT_EQ(header.osName, "linux");
  EXPECT_EQ(header.deviceModel, "box");
}

// ---- copy and move -----------------------------------------------------------

TEST(LoginRecordCopy, LoginRecordCopiesEveryMember) {
  AuthorizeInfoEnhance source;
  FillEnhance(source);

  AuthorizeInfoEnhance constructed(source);
  ExpectFilledEnhance(constructed);
  EXPECT_EQ(constructed.networkMode.accessAddress, ValueFor("networkMode.accessAddress"));

  AuthorizeInfoEnhance assigned;
  // Set before the assignment so that there is something to keep. With an empty address one could
  // not tell "left alone" from "cleared".
  assigned.networkMode.accessAddress = "kept";
  assigned = source;
  ExpectFilledEnhance(assigned);
  // The network mode keeps the address of the record it belongs to.
  EXPECT_EQ(assigned.networkMode.accessAddress, "kept");

  // Self-assignment is the dangerous case for an assignment that wipes the old text first: source
  // and target are one object, so the value would be gone before it could be copied. The cast
  // keeps compilers from warning about the obvious form.
  assigned = static_cast<const AuthorizeInfoEnhance&>(assigned);
  ExpectFilledEnhance(assigned);

  // Copy only: a "move" leaves the source as it was.
  AuthorizeInfoEnhance moved(std::move(source));
  ExpectFilledEnhance(source);
  ExpectFilledEnhance(moved);
}

TEST(LoginRecordCopy, NetworkModeAssignmentTakesOnlyTheTwoNumbers) {
  NetworkModeParam target;
  // Both addresses are set and differ, so the check can tell a kept "x" from a copied "y" or a
  // cleared text.
  target.accessAddress = "x";
  NetworkModeParam source(4, 7);
  source.accessAddress = "y";
  target = source;
  EXPECT_EQ(target.accessType, 4);
  EXPECT_EQ(target.netConnectType, 7);
  EXPECT_EQ(target.accessAddress, "x");
  // Copy construction differs from assignment on purpose: a new object has no address of its own
  // to keep, so it takes the source's "y".
  NetworkModeParam copy(source);
  EXPECT_EQ(copy.accessAddress, "y");
}

TEST(LoginRecordCopy, StatusSnapshotCopiesAndMovesEveryMember) {
  LoginStatusInfo source;
  FillStatus(source);

  // The first record stays untouched as the reference. Its two copies are the ones moved from
  // later, one by construction and one by assignment.
  LoginStatusInfo constructed(source);
  ExpectFilledStatus(constructed);
  LoginStatusInfo assigned;
  assigned = source;
  ExpectFilledStatus(assigned);
  assigned = static_cast<const LoginStatusInfo&>(assigned);
  ExpectFilledStatus(assigned);

  LoginStatusInfo moveConstructed(std::move(constructed));
  ExpectFilledStatus(moveConstructed);
  LoginStatusInfo moveAssigned;
  moveAssigned = std::move(assigned);
  ExpectFilledStatus(moveAssigned);
  // Both forms of move must leave the same state: texts empty, numbers and flags unchanged. Code
  // that reads a moved-from snapshot therefore still sees its old status numbers.
  for (const LoginStatusInfo* movedFrom : {&constructed, &assigned}) {
// Compared with the untouched source instead of a counter, so the loop can walk the list twice
// without restarting the numbering.
#define MOVED_NUM(m, def, cmp) EXPECT_EQ(movedFrom->m, source.m) << #m;
#define MOVED_FLAG(m, cmp) EXPECT_TRUE(movedFrom->m) << #m;
#define MOVED_TEXT(m, cmp) EXPECT_TRUE(movedFrom->m.empty()) << #m;
    STATUS_MEMBERS(MOVED_NUM, MOVED_FLAG, MOVED_TEXT)
#undef MOVED_NUM
#undef MOVED_FLAG
#undef MOVED_TEXT
  }
}

TEST(LoginRecordCopy, CompletedResultCopiesEveryMember) {
  LoginCompletedResult source;
  FillCompleted(source);
  LoginCompletedResult constructed(source);
  ExpectFilledCompleted(constructed);
  LoginCompletedResult assigned;
  assigned = source;
  ExpectFilledCompleted(assigned);
  // Assigning the record to itself must leave its secrets intact, although a normal assignment
  // wipes the text it replaces.
  assigned = static_cast<const LoginCompletedResult&>(assigned);
  ExpectFilledCompleted(assigned);
}

TEST(LoginRecordCopy, ProxyCopiesAndSelfAssignmentKeepsIt) {
  ProxyInfo source("proxy.example", 8080, "bob", SecureString(kLongSecret));
  ProxyInfo copy(source);
  EXPECT_TRUE(copy.equal(source));
  ProxyInfo assigned;
  assigned = source;
  EXPECT_TRUE(assigned.equal(source));
  assigned = static_cast<const ProxyInfo&>(assigned);
  EXPECT_TRUE(assigned.equal(source));
  // Compares the password with the original constant and not only through equal(): two records
  // whose passwords had both been lost would still compare equal.
  EXPECT_EQ(assigned.m_strProxyAccountPswd, kLongSecret);
}

TEST(LoginRecordCopy, SubRecordMovesEmptyTheSourceTextsAndKeepItsNumbers) {
  AppIdAuthorizeInfo appId;
  appId.m_appId = ValueFor("m_appId");
  // A negative number here and 51 below differ from zero, so a move that dropped or reset them
  // would show.
  appId.m_expireTime = -5;
  appId.m_clienType = 51;
  AppIdAuthorizeInfo movedAppId(std::move(appId));
  EXPECT_EQ(movedAppId.m_appId, ValueFor("m_appId"));
  EXPECT_EQ(movedAppId.m_expireTime, -5);
  EXPECT_TRUE(appId.m_appId.empty());
  // Only texts are emptied by a move. The number is still readable in the source, as nothing
  // requires it to be reset.
  EXPECT_EQ(appId.m_clienType, 51);

  BindSSOAuthInfo sso;
  sso.m_clientType = 3;
  sso.domain = ValueFor("domain");
  sso.isAgreedSignPrivacy = true;
  BindSSOAuthInfo movedSso;
  // Move assignment is exercised here, while the first half of the test used move construction,
  // because the two are separate functions that could treat members differently.
  movedSso = std::move(sso);
  EXPECT_EQ(movedSso.domain, ValueFor("domain"));
  EXPECT_TRUE(movedSso.isAgreedSignPrivacy);
  EXPECT_EQ(movedSso.m_clientType, 3);
  EXPECT_TRUE(sso.domain.empty());
}

// ---- comparisons -------------------------------------------------------------

TEST(LoginStatusEqual, OnlyTheStateMembersCount) {
  // A filled record is the starting point, so that texts have a last character to change and
  // numbers are nonzero before one member at a time is altered.
  LoginStatusInfo base;
  FillStatus(base);
// Changes one number in a new copy and expects equal() to react exactly when the list says so.
// serverPort goes from 8 to 1008 and must make the records differ; confServerType goes from 13 to
// 1013 and must not. Adding 1000 also alters an 8-bit member, since 1000 modulo 256 is 232.
#define CHANGE_NUM(m, def, cmp)                                     \
  {                                                                 \
    LoginStatusInfo changed(base);                                  \
    changed.m = static_cast<decltype(changed.m)>(changed.m + 1000); \
    EXPECT_EQ(changed.equal(base), !(cmp)) << #m;                   \
  }
// The flags in the filled record are true, so each one turns false here; the other members stay as
// they were.
#define CHANGE_FLAG(m, cmp)                       \
  {                                               \
    LoginStatusInfo changed(base);                \
    changed.m = !changed.m;                       \
    EXPECT_EQ(changed.equal(base), !(cmp)) << #m; \
  }
// Makes two separate changes. The appended zero byte alters only the length, which a C-string
// comparison would miss. After restoring the text, the last character "p" becomes "#", keeping the
// length, which a comparison of lengths or beginnings would miss.
#define CHANGE_TEXT(m, cmp)                                 \
  {                                                         \
    LoginStatusInfo changed(base);                          \
    changed.m.push_back('\0');                              \
    EXPECT_EQ(changed.equal(base), !(cmp)) << #m << " length"; \
    changed.m = base.m;                                     \
    changed.m.back() = '#';                                 \
    EXPECT_EQ(changed.equal(base), !(cmp)) << #m << " bytes"; \
  }
  // The list is the written agreement on what equal() looks at. A new status member needs a row
  // with the right comparison entry, or this test says nothing about it.
  STATUS_MEMBERS(CHANGE_NUM, CHANGE_FLAG, CHANGE_TEXT)
#undef CHANGE_NUM
#undef CHANGE_FLAG
#undef CHANGE_TEXT
  LoginStatusInfo same(base);
  EXPECT_TRUE(same.equal(base));
  EXPECT_TRUE(LoginStatusInfo().equal(LoginStatusInfo()));
}

TEST(ProxyEqual, ComparesServerPortAccountAndPasswordAsHeld) {
  EncryptUtils* crypto = EncryptUtils::getInst();
  const std::string protectedOnce = crypto->EncryptToString("proxy-pw");
  const std::string protectedTwice = crypto->EncryptToString("proxy-pw");
  // If protection failed and returned empty texts, the last row of the table would compare two
  // empty passwords and pass without showing anything.
  ASSERT_FALSE(protectedOnce.empty());
  // Builds the common proxy in which only the password varies. The length is passed along
  // explicitly, so a password text containing a zero byte would not be shortened.
  auto withPassword = [](const std::string& password) {
    return ProxyInfo("proxy.example", 8080, "bob", SecureString(password.c_str(), password.size()));
  };

  struct Case {
    const char* what;
    ProxyInfo left;
    ProxyInfo right;
    bool equal;
  };
  // Apart from the first, rows differ from the common proxy in one respect only, so a failure
  // points to one member. "bob" against "bobby" and "pw" against "pw2" also catch a comparison
  // that stops at the shorter text. The row with a protected and a plain password shows that texts
  // are compared as held, without being unprotected first.
  const Case cases[] = {
      {"two defaults", ProxyInfo(), ProxyInfo(), true},
      {"same plain values", withPassword("proxy-pw"), withPassword("proxy-pw"), true},
      {"other server", withPassword("pw"), ProxyInfo("proxy2.example", 8080, "bob", SecureString("pw")), false},
      {"other port", withPassword("pw"), ProxyInfo("proxy.example", 8081, "bob", SecureString("pw")), false},
      {"other account", withPassword("pw"), ProxyInfo("proxy.example", 8080, "bobby", SecureString("pw")), false},
      {"other password", withPassword("pw"), withPassword("pw2"), false},
      {"protected against plain", withPassword(protectedOnce), withPassword("proxy-pw"), false},
      // One key and vector per process: protecting a password twice gives one text.
      {"protected twice", withPassword(protectedOnce), withPassword(protectedTwice), true},
  };
  for (const Case& c : cases) {
    // Each pair is compared in both directions, because a comparison that uses only the left
    // side's length could accept "bob" against "bobby" yet reject the reverse.
    EXPECT_EQ(c.left.equal(c.right), c.equal) << c.what;
    EXPECT_EQ(c.right.equal(c.left), c.equal) << c.what;
  }
}

}  // namespace
}  // namespace loginlogic

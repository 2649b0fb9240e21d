// Defaults, copies and moves of the exported request and result records.
//
// Defaults are read from records built in storage filled with a garbage pattern,
// so a member that the constructor leaves uninitialised shows up as a wrong value
// instead of passing by luck of zeroed memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "loginlogic_account_records.h"
#include "loginlogic_config_records.h"
#include "loginlogic_device_records.h"
#include "loginlogic_pairing_records.h"
#include "loginlogic_query_records.h"

namespace loginlogic {
namespace {

// --- Defaults -----------------------------------------------------------------

template <class V>
long long Measure(const V& value) {
  // The branches are picked at compile time and the discarded ones are not instantiated, so a
  // number is not asked for `size()`. An enum is neither arithmetic, pointer nor array, so it
  // would fall through to `size()` and fail to compile.
  if constexpr (std::is_arithmetic_v<V>) {
    return static_cast<long long>(value);
  } else if constexpr (std::is_pointer_v<V>) {
    // Pointers are reduced to null or not null and are not dereferenced, because an uninitialised
    // one would hold garbage. Function pointers such as `progressCallback` also take this branch.
    return value == nullptr ? 0 : 1;
  } else if constexpr (std::is_array_v<V>) {
    // An array counts as default when this tally is 0. A 16-byte text buffer left full of the 0xA5
    // pattern would give 16, and one stray byte would give 1.
    long long nonZero = 0;
    for (const auto& element : value) {
      nonZero += element != 0 ? 1 : 0;
    }
    return nonZero;
  } else {
    // Strings and lists are judged by length alone, so an expected 0 means empty. The cast makes
    // the unsigned size comparable with the signed `expected` column.
    return static_cast<long long>(value.size());
  }
}

// Builds a default T over a garbage pattern and measures one member of it.
template <class T, auto Member>
long long MeasureDefault() {
  // A plain byte array promises no alignment for T, so placement new below depends on `alignas`.
  alignas(T) unsigned char storage[sizeof(T)];
  // The pattern has to be written before construction. A 32-bit integer that the constructor skips
  // then reads as 0xA5A5A5A5, which matches no expected value in the table.
  std::memset(storage, 0xA5, sizeof storage);
  // `new T` without parentheses matters. `new T()` would zero the storage first for a class whose
  // default constructor is not user-provided, and a member without an initialiser would then pass
  // as 0.
  T* record = new (storage) T;
  // The result is a plain number taken while the record is alive, so nothing refers to the storage
  // after the destructor has run.
  const long long measured = Measure(record->*Member);
  // Placement new has no matching delete for local storage, so the destructor is called by hand.
  // Otherwise strings and lists owned by the record would leak.
  record->~T();
  return measured;
}

// One row of the defaults table. The records have unrelated types, so each row hides its type
// behind a function pointer and all rows fit in one array.
struct DefaultCase {
  const char* member;
  long long expected;  // the value; for texts, lists and pointers 0 means empty or null
  // A plain function pointer is enough because the record type and the member are template
  // arguments of `MeasureDefault`, which leaves no state to carry.
  long long (*measure)();
};

// Both the label and the measuring function come from the same two names, so they cannot drift
// apart. `DEFAULT_CASE(ServerParam, isVerify, 1)` yields the label "ServerParam::isVerify" and a
// function that builds a ServerParam and reads that member.
#define DEFAULT_CASE(T, member, expected) \
  DefaultCase { #T "::" #member, expected, &MeasureDefault<T, &T::member> }

// Equal member names do not imply equal defaults, so rows must not be copied from one record to
// another. `maxBitrateValue` starts at 0 in LoginCorpConfig but at 3072 in LoginCorpConfigInfo,
// `adminType` at 0 and -1, and `confMode` at 1 and 0. The zero rows in the first group pin such
// differences.
const DefaultCase kDefaultCases[] = {
    // Values other than zero.
    DEFAULT_CASE(ReqSliderParam, clientType, 5),
    DEFAULT_CASE(ReqSliderParam, checkType, 0),
    DEFAULT_CASE(CheckSliderParam, clientType, 5),
    DEFAULT_CASE(CheckSliderParam, checkType, 0),
    DEFAULT_CASE(PreVerifyParam, clientType, 5),
    DEFAULT_CASE(ServerParam, isVerify, 1),
    DEFAULT_CASE(RSRequestInfo, isVerify, 1),
    DEFAULT_CASE(LoginCorpConfig, userType, -1),
    DEFAULT_CASE(LoginCorpConfig, supportVad, 1),
    DEFAULT_CASE(LoginCorpConfig, confMode, 1),
    DEFAULT_CASE(LoginCorpConfig, rendermode, 1),
    DEFAULT_CASE(LoginCorpConfig, adminType, 0),
    DEFAULT_CASE(LoginCorpConfig, maxBitrateValue, 0),
    DEFAULT_CASE(LoginCorpConfigInfo, firstPriorityPort, 10002),
    DEFAULT_CASE(LoginCorpConfigInfo, secondPriorityPort, 443),
    DEFAULT_CASE(LoginCorpConfigInfo, adminType, -1),
    DEFAULT_CASE(LoginCorpConfigInfo, userType, -1),
    DEFAULT_CASE(LoginCorpConfigInfo, supportVad, 1),
    DEFAULT_CASE(LoginCorpConfigInfo, maxBitrateValue, 3072),
    DEFAULT_CASE(LoginCorpConfigInfo, value1, 1),
    DEFAULT_CASE(LoginCorpConfigInfo, confMode, 0),
    DEFAULT_CASE(LoginUserConfig, onlineLinkageNotification, 1),
    DEFAULT_CASE(LoginUserConfig, serverCodec, 0),
    DEFAULT_CASE(LoginUserConfig, basicCallAbility, 1),
    DEFAULT_CASE(LoginUserConfigInfo, flag1, 0),
    DEFAULT_CASE(LoginUserConfigInfo, flag2, 0),
    DEFAULT_CASE(LoginUserConfigInfo, onlineLinkageNotification, 1),
    DEFAULT_CASE(LoginUserConfigInfo, serverCodec, 0),
    DEFAULT_CASE(RequestPairParam, value1, 5),
    DEFAULT_CASE(PairCodeResult, validTime, 0),
    DEFAULT_CASE(CertInfoParam, tlsMode, 0),
    DEFAULT_CASE(CertInfoParam, caCertPath, 0),
    DEFAULT_CASE(SipRegisterStatus, isRegisterSucceed, 0),
    DEFAULT_CASE(AnonymousConfResult, flag1, 0),

    // Members that a careless default constructor would leave uninitialised.
    DEFAULT_CASE(RequestControllerSliderParam, value1, 0),
    DEFAULT_CASE(RequestControllerSliderParam, value2, 0),
    DEFAULT_CASE(RequestControllerSliderRes, value3, 0),
    DEFAULT_CASE(CheckControllerSliderInfoParam, pointX, 0),
    DEFAULT_CASE(CheckControllerSliderInfoParam, slideTime, 0),
    DEFAULT_CASE(UserRegParam, isJoinUserExperienceImprovementPlan, 0),
    DEFAULT_CASE(LoginAnonymousGetConfInfoParam, value1, 0),
    DEFAULT_CASE(LoginAnonymousGetConfInfoParam, value3, 0),
    DEFAULT_CASE(LoginAnonymousCheckSliderParam, pointX, 0),
    DEFAULT_CASE(LoginAnonymousCheckSliderParam, slideTime, 0),
    DEFAULT_CASE(LoginAnonymousServerParam, serverPort, 0),
    DEFAULT_CASE(DeviceInfoForActive, deviceSize, 0),
    DEFAULT_CASE(DeviceInfoForActive, isQueryTwoPlatformQrCode, 0),
    DEFAULT_CASE(DeviceInfoForActive, isSmartRoom, 0),
    DEFAULT_CASE(ActiveByCodeRspInfo, value1, 0),
    DEFAULT_CASE(QueryQrCodeRspInfo, value1, 0),
    DEFAULT_CASE(QueryQrCodeRspInfo, flag1, 0),
    DEFAULT_CASE(StatusInfoForSipRegister, flag1, 0),
    DEFAULT_CASE(QueryCaCertVersionRes, flag1, 0),
    DEFAULT_CASE(QueryCorpApplicantListParam, value1, 0),
    DEFAULT_CASE(QueryCorpApplicantListParam, value2, 0),
    DEFAULT_CASE(QueryCorpApplicantListParam, value3, 0),
    DEFAULT_CASE(QueryDeviceResourceResult, isResourceExpireNotify, 0),
    DEFAULT_CASE(QueryDeviceResourceResult, isEnableShareVmr, 0),
    DEFAULT_CASE(QueryDeviceResourceResult, resourceStatus, 0),
    DEFAULT_CASE(ConcurrentResource, isValid, 0),
    DEFAULT_CASE(VmrResource, isValid, 0),
    DEFAULT_CASE(VmrResource, maxParties, 0),
    DEFAULT_CASE(VmrResource, duration, 0),
    DEFAULT_CASE(VmrResource, status, 0),
    DEFAULT_CASE(AccessAccountResource, status, 0),
    DEFAULT_CASE(QueryRegionControlParam, value1, 0),
    DEFAULT_CASE(QueryRegionControlParamEx, value1, 0),
    DEFAULT_CASE(NonceInfoResult, type, 0),
    DEFAULT_CASE(LoginCorpConfig, resourceParams, 0),
    DEFAULT_CASE(LoginCorpConfig, allDotSwitch, 0),
    DEFAULT_CASE(LoginCorpConfig, qosDotCap, 0),
    DEFAULT_CASE(LoginCorpConfig, qosDotFeq, 0),
    DEFAULT_CASE(LoginCorpConfig, mediaDotFeq, 0),
    DEFAULT_CASE(LoginCorpConfig, meetingSDKDotSwitch, 0),
    DEFAULT_CASE(LoginCorpConfig, dataDotFeq, 0),
    DEFAULT_CASE(LoginCorpConfig, enableSuperResolution, 0),
    DEFAULT_CASE(LoginCorpConfig, enableKelvMeetingSpecial, 0),
    DEFAULT_CASE(LoginCorpConfigInfo, enableSignalProxy, 0),
    DEFAULT_CASE(LoginCorpConfigInfo, enableProjection, 0),
    DEFAULT_CASE(LoginCorpConfigInfo, corpEnableSummary, 0),
    DEFAULT_CASE(LoginCorpConfigInfo, corpDisableConfSchedule, 0),
    DEFAULT_CASE(LoginCorpConfigInfo, corpDisableAddressBook, 0),
    DEFAULT_CASE(LoginCorpConfigInfo, allDotSwitch, 0),
    DEFAULT_CASE(LoginCorpConfigInfo, dataDotFeq, 0),
    DEFAULT_CASE(LoginCorpConfigInfo, corpEnableIntelligentAssistant, 0),
    DEFAULT_CASE(LoginCorpConfigInfo, corpDisableRoomsRecord, 0),
    DEFAULT_CASE(LoginVideoQualityBandWidth, bandWidth, 0),
    DEFAULT_CASE(LoginServerDomainStrategy, mode, 0),
    DEFAULT_CASE(DeprecatedSDKCheckRes, value1, 0),
    DEFAULT_CASE(DeprecatedSDKCheckRes, value2, 0),
    DEFAULT_CASE(RsAddressNode, updatetime, 0),
    DEFAULT_CASE(RsAddressNode, accessAddrTTL, 0),
    DEFAULT_CASE(RsAddressNode, regionAddrTTL, 0),
    DEFAULT_CASE(LoginDetectServerParam, count, 0),
    DEFAULT_CASE(RequestPairParam, flag1, 0),
    DEFAULT_CASE(PairLinkParam, value1, 0),
    DEFAULT_CASE(PairLinkParam, value2, 0),
    DEFAULT_CASE(PairingAuthRes, flag1, 0),
    DEFAULT_CASE(RequestUploadInfoParam, value1, 0),
    DEFAULT_CASE(RequestUploadInfoParam, flag1, 0),
    DEFAULT_CASE(UserUploadInfo, filePath, 0),
    DEFAULT_CASE(UserUploadInfo, progressCallback, 0),
    DEFAULT_CASE(NetDialProgressInfoResult, sn, 0),
    DEFAULT_CASE(NetDialProgressInfoResult, total, 0),
    DEFAULT_CASE(NetDialProgressInfoResult, index, 0),
    DEFAULT_CASE(NetDialProgressInfoResult, port, 0),
    DEFAULT_CASE(NetDialProgressInfoResult, delay, 0),
    DEFAULT_CASE(DownloadProgressInfoResult, amount2, 0),
    DEFAULT_CASE(NuvletMobileVantrelStatus, isPadOnline, 0),
    DEFAULT_CASE(LoginMaxBandWidthConfig, value4, 0),
};

// Each row builds a fresh record, so rows do not affect one another and their order is free.
// EXPECT lets the loop go on after a mismatch, so one run reports all wrong members by name.
TEST(ExportedRecordDefaults, EveryMemberStartsAtItsDefaultWhateverTheMemoryHeld) {
  for (const DefaultCase& entry : kDefaultCases) {
    EXPECT_EQ(entry.measure(), entry.expected) << entry.member;
  }
}

// `Measure` cannot look inside list elements that are records themselves, so these two lists are
// walked by hand.
TEST(ExportedRecordDefaults, DetectionListsStartEmptyElementByElement) {
  const LoginDetectServerParam request;
  // One index serves both lists, which relies on each having at least `kMaxServers` slots.
  for (uint32_t i = 0; i < LoginDetectServerParam::kMaxServers; ++i) {
    EXPECT_EQ(request.firstList[i].addressType, 0);
    EXPECT_TRUE(request.firstList[i].address.empty());
    EXPECT_EQ(request.secondList[i].addressType, 0);
    EXPECT_TRUE(request.secondList[i].address.empty());
  }
}

// The default of `isVerify` is 1, so a copy that started from defaults and missed this member
// would silently turn an explicit 0 back into 1. Copy construction is tried on one record and copy
// assignment on the other.
TEST(ExportedRecordDefaults, ExplicitZeroStillTurnsCertificateCheckOff) {
  ServerParam server;
  server.isVerify = 0;
  EXPECT_EQ(ServerParam(server).isVerify, 0);
  RSRequestInfo rs;
  rs.isVerify = 0;
  // Declared apart from the assignment on purpose: `RSRequestInfo assigned = rs;` would call the
  // copy constructor instead. The target starts with `isVerify` at 1, so reading 0 afterwards
  // shows that the assignment wrote it.
  RSRequestInfo assigned;
  assigned = rs;
  EXPECT_EQ(assigned.isVerify, 0);
}

// Records that declare only copying, or only assignments, must still be copy
// constructible: declaring a move assignment alone would delete that.
static_assert(std::is_copy_constructible_v<LoginUserConfig>);
static_assert(std::is_copy_constructible_v<LoginUserConfigInfo>);
static_assert(std::is_copy_constructible_v<LoginH265Config>);
static_assert(std::is_copy_constructible_v<LoginMaxBandWidthConfig>);
static_assert(std::is_copy_constructible_v<DownloadProgressInfoResult>);
static_assert(std::is_copy_constructible_v<NuvletMobileVantrelStatus>);
static_assert(std::is_copy_constructible_v<QueryCorpApplicantListParam>);
// This trait asks whether an rvalue can be assigned, and a copy assignment taking a const
// reference satisfies it too. It does not prove that a separate move assignment exists.
static_assert(std::is_move_assignable_v<LoginUserConfig>);
// Element types of lists move on growth instead of copying every string again.
static_assert(std::is_nothrow_move_constructible_v<CorpApplicantListUser>);
// The noexcept part is what counts: when a std::vector reallocates, it copies copyable elements
// whose move constructor might throw, so that it can roll back. Dropping noexcept from the move
// would bring the copies back without any compile error.
static_assert(std::is_nothrow_move_constructible_v<PairLinkParam>);
static_assert(std::is_nothrow_move_constructible_v<UserVmrCfgInfo>);
static_assert(std::is_nothrow_move_constructible_v<ConfigInfo>);

// --- Copies and moves -----------------------------------------------------------

// One record that owns memory: `fill` writes `tag` into every owned part (list
// elements, nested records, secrets), `read` joins what those parts hold now.
struct CopyCase {
  const char* record;
  // std::function erases the record type, so cases for different records can share one vector.
  std::function<void()> check;
};

// Takes one record type through copy construction, copy assignment, self-assignment and, if
// `movesEmpty` is set, both kinds of move. It sees just what `read` returns, so a part left out of
// `read` is not checked. `fill` runs twice on the same source and must replace everything it wrote
// the first time.
template <class T>
void CheckCopiesAndMoves(void (*fill)(T&, const std::string&), std::string (*read)(const T&), bool movesEmpty) {
  T source;
  fill(source, "one");
  const std::string one = read(source);
  // An empty result would make the later comparisons with "" pass without proving anything, so the
  // check stops here.
  ASSERT_FALSE(one.empty());

  T copied(source);
  T assigned;
  // The target gets contents of its own first, so the assignment has to replace old texts and list
  // elements. Anything left of "stale" would show up in `read`.
  fill(assigned, "stale");
  assigned = source;
  // The reference makes this a real self-assignment while avoiding the warning some compilers give
  // for `assigned = assigned`. An operator that released its own memory before copying would lose
  // the text here.
  T& alias = assigned;
  assigned = alias;  // self-assignment keeps the value

  // The source changes after both copies were taken. If a copy still pointed into the source's
  // memory, it would now read as "two" instead of "one".
  fill(source, "two");
  const std::string two = read(source);
  // If both tags gave the same text, the next two expectations would hold even for shared memory.
  ASSERT_NE(one, two);
  EXPECT_EQ(read(copied), one) << "copy shares memory with its source";
  EXPECT_EQ(read(assigned), one) << "assigned copy shares memory with its source";

  // For a copy-only record std::move ends up in the copy constructor, so the source would still
  // read as "two" and the emptiness checks below would fail.
  if (!movesEmpty) {
    return;
  }
  // The source was last filled with "two", so that is the text the new record must take over.
  T moved(std::move(source));
  EXPECT_EQ(read(moved), two);
  // Reading the moved-from record is intended. The standard leaves a moved-from std::string valid
  // but with unspecified contents, while these records are held to the stricter rule that all
  // parts read back empty.
  EXPECT_EQ(read(source), "") << "moved-from record kept texts or list elements";

  T moveAssigned;
  fill(moveAssigned, "stale");
  // `moved` serves as the source now, because the original record was emptied by the move
  // construction above. The target holds "stale" so that old contents have to give way.
  moveAssigned = std::move(moved);
  EXPECT_EQ(read(moveAssigned), two);
  EXPECT_EQ(read(moved), "") << "move-assigned-from record kept texts or list elements";
}

// movesEmpty is false for copy-only records and records holding one: their
// rvalues are copied and keep their value.
template <class T>
CopyCase Case(const char* record, void (*fill)(T&, const std::string&), std::string (*read)(const T&),
              bool movesEmpty = true) {
  // The captures are by value because the lambda outlives this call. Since callers name T
  // explicitly, their captureless lambdas can convert to the two function pointers; T could not be
  // deduced from them.
  return {record, [=] { CheckCopiesAndMoves<T>(fill, read, movesEmpty); }};
}

// No separator is added, so parts that are all empty join to "". The moved-from checks compare
// with exactly that.
std::string Join(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& part : parts) {
    joined += part;
  }
  return joined;
}

// Builds an ordinary std::string from data and length, so secure and ordinary texts can be joined
// and compared alike without a conversion between their types.
template <class Text>
std::string Plain(const Text& text) {
  return std::string(text.data(), text.size());
}

// Accepts vectors as well as fixed-size lists. An empty list and a list whose elements all read as
// empty both give "", so a fixed-size list can pass the moved-from check although its slots
// remain.
template <class List, class Read>
std::string JoinList(const List& list, Read read) {
  std::string joined;
  for (const auto& element : list) {
    joined += read(element);
  }
  return joined;
}

// The table of records that own memory. A new case needs a `fill` that gives different text for
// different tags and a `read` that covers each part `fill` wrote. Pass false for `movesEmpty` if
// any part read back keeps its value after a move.
std::vector<CopyCase> CopyCases() {
  return {
      Case<ChangeUserInfoParam>(
          "ChangeUserInfoParam",
          [](ChangeUserInfoParam& r, const std::string& tag) {
            // Assigning through iterators works for whichever string type the member has, which a
            // direct assignment from std::string might not.
            r.authToken.assign(tag.begin(), tag.end());
            r.name = tag;
            // Two elements are marked in different members, so losing either one changes the
            // result. For the tag "one" the parts are "one", "one", "one" and "one-v", which read
            // back as "oneoneoneone-v".
            r.propertyList.resize(2);
            r.propertyList[0].key = tag;
            r.propertyList[1].value = tag + "-v";
          },
          [](const ChangeUserInfoParam& r) {
            return Plain(r.authToken) + r.name +
                   JoinList(r.propertyList, [](const ReqPropertyParam& p) { return p.key + p.value; });
          },
          false),
      Case<ResetPwdParam>(
          "ResetPwdParam",
          [](ResetPwdParam& r, const std::string& tag) {
            r.authToken.assign(tag.begin(), tag.end());
            r.userName.assign(tag.begin(), tag.end());
            // Just the first letter of the tag is used, so the tags must begin with different
            // letters. "one", "two" and "stale" give runs of o, t and s.
            r.newPassWord.assign(40, tag[0]);  // long enough for the heap
          },
          [](const ResetPwdParam& r) { return Plain(r.authToken) + Plain(r.userName) + Plain(r.newPassWord); }),
      Case<UserRegParam>(
          "UserRegParam",
          [](UserRegParam& r, const std::string& tag) {
            r.account = tag;
            r.password.assign(tag.begin(), tag.end());
            r.channelPartner = tag + "-partner-text-long-enough-for-the-heap";
          },
          [](const UserRegParam& r) { return r.account + Plain(r.password) + r.channelPartner; }),
      Case<RegisterCorpParam>(
          "RegisterCorpParam",
          [](RegisterCorpParam& r, const std::string& tag) {
            r.authToken = tag;
            r.corpName = tag;
            r.channelPartner = tag;
          },
          [](const RegisterCorpParam& r) { return r.authToken + r.corpName + r.channelPartner; }),
      Case<DeviceInfoResult>(
          "DeviceInfoResult",
          [](DeviceInfoResult& r, const std::string& tag) {
            r.list1 = {tag, tag + "-b"};
            r.list2 = {tag + "-c"};
            r.text1 = tag;
          },
          [](const DeviceInfoResult& r) {
            // The template argument has to be spelled out: the bare name `Plain` stands for a
            // whole family of functions, and `Read` could not be deduced from it.
            return JoinList(r.list1, Plain<std::string>) + JoinList(r.list2, Plain<std::string>) + r.text1;
          }),
      Case<CorpApplicantListResult>(
          "CorpApplicantListResult",
          [](CorpApplicantListResult& r, const std::string& tag) {
            r.users.resize(2);
            r.users[0].text1 = tag;
            // A late member of the second element is marked as well as an early one of the first,
            // so a copy or move that misses `text7` is noticed.
            r.users[1].text7 = tag;
          },
          [](const CorpApplicantListResult& r) {
            return JoinList(r.users, [](const CorpApplicantListUser& u) { return u.text1 + u.text7; });
          }),
      Case<QueryUserInfoParam>(
          "QueryUserInfoParam",
          [](QueryUserInfoParam& r, const std::string& tag) {
            r.users.resize(2);
            r.users[0].userId = tag;
            r.users[1].userId = tag + "-2";
          },
          [](const QueryUserInfoParam& r) {
            return JoinList(r.users, [](const ReqUserParam& u) { return u.userId; });
          }),
      Case<QueryDeviceResourceResult>(
          "QueryDeviceResourceResult",
          [](QueryDeviceResourceResult& r, const std::string& tag) {
            // Texts go into three nested records, so the outer copy and move must pass through
            // each of them.
            r.concurrentResource.expireDate = tag;
            r.vmrResource.vmrId = tag;
            r.vmrResource.guestPwd = tag;
            r.accessAccountResource.expireDate = tag;
          },
          [](const QueryDeviceResourceResult& r) {
            return Join({r.concurrentResource.expireDate, r.vmrResource.vmrId, r.vmrResource.guestPwd,
                         r.accessAccountResource.expireDate});
          }),
      // RegionInfo is copy only, so moving the whole record copies that part.
      Case<RegionControlInfo>(
          "RegionControlInfo",
          [](RegionControlInfo& r, const std::string& tag) {
            // After a move this text would still be in the source, which is why the case passes
            // false.
            r.regionInfo.text1 = tag;
            r.nonceInfo.nonce = tag;
            r.offlineInfo.text3 = tag;
          },
          [](const RegionControlInfo& r) {
            return Join({r.regionInfo.text1, r.nonceInfo.nonce, r.offlineInfo.text3});
          },
          false),
      Case<LoginCorpConfig>(
          "LoginCorpConfig",
          [](LoginCorpConfig& r, const std::string& tag) {
            r.configInfoList.resize(2);
            r.configInfoList[0].text1 = tag;
            r.configInfoList[1].text2 = tag;
            // The record has two lists with different element types, and both are filled so that
            // handling one and forgetting the other is noticed.
            r.videoQualityBandWidth.resize(1);
            r.videoQualityBandWidth[0].videoQuality = tag;
          },
          [](const LoginCorpConfig& r) {
            return JoinList(r.configInfoList, [](const ConfigInfo& c) { return c.text1 + c.text2; }) +
                   JoinList(r.videoQualityBandWidth,
                            [](const LoginVideoQualityBandWidth& v) { return v.videoQuality; });
          }),
      Case<UserVmrCfgInfo>(
          "UserVmrCfgInfo",
          [](UserVmrCfgInfo& r, const std::string& tag) {
            r.text1 = tag;
            r.secret1.assign(tag.begin(), tag.end());
            r.secret2.assign(32, tag[0]);
            r.text5 = tag;
          },
          [](const UserVmrCfgInfo& r) { return r.text1 + Plain(r.secret1) + Plain(r.secret2) + r.text5; }),
      Case<RSRequestInfo>(
          "RSRequestInfo",
          [](RSRequestInfo& r, const std::string& tag) {
            r.rsUrl = tag;
            r.caPath = tag;
            r.proxyInfo.m_strProxyServer = tag;
            r.proxyInfo.m_strProxyAccountPswd.assign(tag.begin(), tag.end());
          },
          [](const RSRequestInfo& r) {
            return r.rsUrl + r.caPath + r.proxyInfo.m_strProxyServer + Plain(r.proxyInfo.m_strProxyAccountPswd);
          },
          false),
      Case<LoginDetectServerParam>(
          "LoginDetectServerParam",
          [](LoginDetectServerParam& r, const std::string& tag) {
            r.firstList[0].address = tag;
            // The first slot of one list and the last slot of the other are marked, so a copy loop
            // that starts late in the first or ends one slot early in the second loses a text.
            r.secondList[LoginDetectServerParam::kMaxServers - 1].address = tag;
          },
          [](const LoginDetectServerParam& r) {
            return JoinList(r.firstList, [](const ServerAddrInfoParam& s) { return s.address; }) +
                   JoinList(r.secondList, [](const ServerAddrInfoParam& s) { return s.address; });
          }),
      Case<ReportPairLinkParam>(
          "ReportPairLinkParam",
          [](ReportPairLinkParam& r, const std::string& tag) {
            // The middle element stays empty on purpose. For "one" the list reads as "one", "" and
            // "one", joined to "oneone".
            r.pairLinkList.resize(3);
            r.pairLinkList[0].text1 = tag;
            r.pairLinkList[2].text3 = tag;
          },
          [](const ReportPairLinkParam& r) {
            return JoinList(r.pairLinkList, [](const PairLinkParam& p) { return p.text1 + p.text3; });
          }),
      Case<QueryVersionResult>(
          "QueryVersionResult",
          [](QueryVersionResult& r, const std::string& tag) {
            r.text11 = tag;
            r.textList = {tag, tag};
          },
          [](const QueryVersionResult& r) { return r.text11 + JoinList(r.textList, Plain<std::string>); }),
      Case<CompressAndUploadInfoParam>(
          "CompressAndUploadInfoParam",
          [](CompressAndUploadInfoParam& r, const std::string& tag) {
            r.filePath = {tag + "/a.log", tag + "/b.log"};
            r.detailContent = tag;
          },
          [](const CompressAndUploadInfoParam& r) {
            return JoinList(r.filePath, Plain<std::string>) + r.detailContent;
          }),
      Case<UserUploadInfo>(
          "UserUploadInfo (texts)",
          [](UserUploadInfo& r, const std::string& tag) {
            // Just the owned texts are compared here. The `filePath` pointer is shared between
            // copies by design and has its own test below.
            r.destPath = tag;
            r.feedBack.userName = tag;
            r.feedBack.detailContent = tag;
          },
          [](const UserUploadInfo& r) { return r.destPath + r.feedBack.userName + r.feedBack.detailContent; }),
  };
}

// A failed ASSERT leaves `CheckCopiesAndMoves` but not this loop, so the remaining records are
// still checked. The trace adds the record's name to each failure.
TEST(ExportedRecordCopies, CopiesOwnTheirMemoryAndMovesLeaveTheSourceEmpty) {
  for (const CopyCase& entry : CopyCases()) {
    SCOPED_TRACE(entry.record);
    entry.check();
  }
}

// Used for its address alone, so the body is empty. The parameter list has to match the type of
// `progressCallback`.
void CountProgress(uint32_t, uint64_t, uint64_t) {}

// The opposite rule to the test above: copies of this record point at the same path block instead
// of duplicating it. The vector owns the block here and is declared first, so it is destroyed
// after the records that point into it.
TEST(ExportedRecordCopies, UploadRecordSharesThePathBlockOfItsProducer) {
  // Two slots of the fixed size, matching the `fileCount` of 2 set below.
  std::vector<char> block(2 * UserUploadInfo::kFilePathSlotSize, '\0');
  UserUploadInfo source;
  source.filePath = block.data();
  source.fileCount = 2;
  source.progressCallback = &CountProgress;

  const UserUploadInfo copied(source);
  UserUploadInfo assigned;
  assigned = source;
  EXPECT_EQ(copied.filePath, block.data());
  EXPECT_EQ(assigned.filePath, block.data());
  // The count has to travel with the pointer, since the pointer alone does not tell how many slots
  // the block holds.
  EXPECT_EQ(assigned.fileCount, 2);
  EXPECT_EQ(assigned.progressCallback, &CountProgress);

  UserUploadInfo moved(std::move(source));
  // What the moved-from source holds in `filePath` is left open here; the new record must still
  // point at the block.
  EXPECT_EQ(moved.filePath, block.data());
}

TEST(ExportedRecordCopies, QueryPageKeepsTheThreeNumbersInOrder) {
  // Three different non-zero numbers, so a swap in the constructor or a member missed by the
  // assignment shows. If the last two were exchanged, `value2` would be 7 instead of 20; a
  // forgotten one would stay at its default 0.
  const QueryCorpApplicantListParam page(3, 20, 7);
  QueryCorpApplicantListParam assigned;
  assigned = page;
  EXPECT_EQ(assigned.value1, 3);
  EXPECT_EQ(assigned.value2, 20);
  EXPECT_EQ(assigned.value3, 7);
}

}  // namespace
}  // namespace loginlogic

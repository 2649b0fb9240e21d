// The guest join's temporary account: the two login-engine results read into it
// (with the quick join's choice of region), copies and clones that carry every
// member, and a log line that shows no credential.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "loginlogic_temp_account.h"
#include "qor_login/event_records_join.h"
#include "qor_commonlib/testing.h"
#include "zel_conf/zel_conf.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {
namespace {

using commonutil::CommonUtilPrivateManager;

// Every member set to a value unlike its default and unlike the other members.
TempAccountInfo Filled() {
  TempAccountInfo a;
  a.accessCode = "9001234";
  a.accessUrl = "https://access.example.test/a";
  a.account = "guest.account.4711";
  // At 41 characters this is longer than the in-place buffer of the usual std::string
  // implementations, so the copy tests also cover text held on the heap.
  a.accountPwd = "protected-account-credential-that-is-long";
  a.secondAccessUrl = "https://access2.example.test/b";
  a.confId = "886512";
  // The log test relies on this length: it expects "confPwd.len = 9".
  a.confPwd = "prot-conf";
  a.mediaType = "HDVideo";
  a.inOtherConf = "1";
  a.sipAccount = "sip-account-9917";
  a.sipDomain = "sip.example.test";
  a.sipImpi = "impi-77315@sip";
  a.tivraneUri = "https://portal.example.test";
  a.returnDesc = "ok";
  a.coverPageUri = "https://cover.example.test/p.png";
  a.confCorpId = "corp-5";
  a.bindParam = "bind-3";
  a.regionName = "eu-west";
  a.result = 7;
  a.pwdType = 2;
  a.passwordType = 3;
  a.accountType = 2;
  a.userRole = 4;
  a.returnCode = 5;
  a.confServerType = 1;
  a.isWebinar = true;
  a.role = 6;
  a.allowAudience = true;
  a.confAttribute = 8;
  a.isPause = true;
  a.isLiveWebinarAudience = true;
  a.isQuickJoin = true;
  a.quickJoinExtension.present = true;
  a.quickJoinExtension.text = "ext-15-chars-ok";
  a.quickJoinExtension.number1 = 11;
  a.quickJoinExtension.number2 = 12;
  return a;
}

// Comparing member by member makes a failure name the member that was lost. A new member of
// TempAccountInfo has to be added both here and in Filled(), or a copy that drops it still passes.
void ExpectSameAccount(const TempAccountInfo& expected, const TempAccountInfo& actual) {
  EXPECT_EQ(expected.accessCode, actual.accessCode);
  EXPECT_EQ(expected.accessUrl, actual.accessUrl);
  EXPECT_EQ(expected.account, actual.account);
  EXPECT_EQ(expected.accountPwd, actual.accountPwd);
  EXPECT_EQ(expected.secondAccessUrl, actual.secondAccessUrl);
  EXPECT_EQ(expected.confId, actual.confId);
  EXPECT_EQ(expected.confPwd, actual.confPwd);
  EXPECT_EQ(expected.mediaType, actual.mediaType);
  EXPECT_EQ(expected.inOtherConf, actual.inOtherConf);
  EXPECT_EQ(expected.sipAccount, actual.sipAccount);
  EXPECT_EQ(expected.sipDomain, actual.sipDomain);
  EXPECT_EQ(expected.sipImpi, actual.sipImpi);
  EXPECT_EQ(expected.tivraneUri, actual.tivraneUri);
  EXPECT_EQ(expected.returnDesc, actual.returnDesc);
  EXPECT_EQ(expected.coverPageUri, actual.coverPageUri);
  EXPECT_EQ(expected.confCorpId, actual.confCorpId);
  EXPECT_EQ(expected.bindParam, actual.bindParam);
  EXPECT_EQ(expected.regionName, actual.regionName);
  EXPECT_EQ(expected.result, actual.result);
  EXPECT_EQ(expected.pwdType, actual.pwdType);
  EXPECT_EQ(expected.passwordType, actual.passwordType);
  EXPECT_EQ(expected.accountType, actual.accountType);
  EXPECT_EQ(expected.userRole, actual.userRole);
  EXPECT_EQ(expected.returnCode, actual.returnCode);
  EXPECT_EQ(expected.confServerType, actual.confServerType);
  EXPECT_EQ(expected.isWebinar, actual.isWebinar);
  EXPECT_EQ(expected.role, actual.role);
  EXPECT_EQ(expected.allowAudience, actual.allowAudience);
  EXPECT_EQ(expected.confAttribute, actual.confAttribute);
  EXPECT_EQ(expected.isPause, actual.isPause);
  EXPECT_EQ(expected.isLiveWebinarAudience, actual.isLiveWebinarAudience);
  EXPECT_EQ(expected.isQuickJoin, actual.isQuickJoin);
  EXPECT_EQ(expected.quickJoinExtension.present, actual.quickJoinExtension.present);
  EXPECT_EQ(expected.quickJoinExtension.text, actual.quickJoinExtension.text);
  EXPECT_EQ(expected.quickJoinExtension.number1, actual.quickJoinExtension.number1);
  EXPECT_EQ(expected.quickJoinExtension.number2, actual.quickJoinExtension.number2);
}

TEST(TempAccountInfoTest, CopyAssignmentAndCloneCarryEveryMemberAndStayIndependent) {
  const TempAccountInfo original = Filled();

  const TempAccountInfo copied(original);
  ExpectSameAccount(original, copied);

  TempAccountInfo assigned;
  // The target already holds other values, so assignment has to replace them and not merely fill
  // empty members. The old credential is longer than the new one, so a leftover tail would show as
  // well.
  assigned.accountPwd = "an older, longer credential of another account";
  assigned.regionName = "old region";
  assigned = original;
  ExpectSameAccount(original, assigned);

  TempAccountInfo source = Filled();
  // Clone() hands back a raw pointer that the caller owns; the unique_ptr takes it over at once.
  std::unique_ptr<TempAccountInfo> clone(source.Clone());
  ASSERT_NE(nullptr, clone);
  ExpectSameAccount(original, *clone);
  // Calling through the base reference shows that Clone() is virtual: a base version would return
  // a plain MessageObject and the dynamic_cast would give null. The copy is also deleted through
  // the base pointer, which needs a virtual destructor there.
  std::unique_ptr<MessageObject> viaBase(static_cast<const MessageObject&>(source).Clone());
  ASSERT_NE(nullptr, dynamic_cast<TempAccountInfo*>(viaBase.get())) << "the posted copy keeps its class";

  // Resetting the source after cloning shows that the clone shares no state with it; the clone
  // must still equal the untouched original.
  source = TempAccountInfo();
  ExpectSameAccount(original, *clone);
  EXPECT_EQ("", source.accountPwd);
  EXPECT_FALSE(source.allowAudience) << "a default account does not allow audience";
}

TEST(TempAccountInfoTest, LogLineMasksPersonalValuesAndShowsNoCredential) {
  // The level and the capture must both be in place before toInfoLog() writes its line.
  commonlib_testing::ScopedLogLevel level(2);
  commonlib_testing::LogCapture log;
  const TempAccountInfo account = Filled();
  account.toInfoLog();

  // This stops the test if the line is missing or doubled, because the checks below look at a
  // single line; the loop would keep the last match.
  ASSERT_EQ(1u, log.count("[Anonymous] TempAccountInfo: result = 7, accessCode = 9001234"));
  std::string line;
  for (const std::string& l : log.lines()) {
    if (l.find("[Anonymous] TempAccountInfo") != std::string::npos) line = l;
  }
  // The expected text comes from the same FilterWord call, so the test fixes which filter type
  // belongs to which member, not what the masked text looks like. The account uses the user name
  // type, the two SIP values the general one.
  const auto masked = [](const std::string& text, commonutil::FILTER_WORD_TYPE type) {
    return CommonUtilPrivateManager::FilterWord(text, type);
  };
  EXPECT_NE(std::string::npos,
            line.find(", account = " + masked(account.account, commonutil::FILTER_WORD_TYPE_USER_NAME) +
                      ", pwdType = 2"));
  EXPECT_NE(std::string::npos,
            line.find(", sipAccount = " + masked(account.sipAccount, commonutil::FILTER_WORD_TYPE_GENERAL)));
  EXPECT_NE(std::string::npos,
            line.find(", sipImpi = " + masked(account.sipImpi, commonutil::FILTER_WORD_TYPE_GENERAL)));
  // Of the conference password only the length may appear.
  EXPECT_NE(std::string::npos, line.find(", confPwd.len = 9, mediaType = HDVideo"));
  EXPECT_NE(std::string::npos,
            line.find(", confServerType = " + SdkPrivateCallConfManager::ConfServerTypeToStr(1) +
                      ", confCorpId = corp-5"));
  // Some entries are only the start of a value, so that partly printed text is caught too:
  // "impi-77315" leaves out the domain, and the last entry is a prefix of accountPwd that would
  // still be found if the log cut the credential short.
  for (const char* secret : {"guest.account.4711", "sip-account-9917", "impi-77315", "prot-conf",
                             "protected-account-credential"}) {
    EXPECT_EQ(std::string::npos, line.find(secret)) << secret << " in: " << line;
  }
}

// N is deduced from the array, so the limit always fits the field, and passing a plain pointer
// doesn't compile. At most N - 1 characters are copied and the last byte is never written. The
// terminator of a text that fills the field therefore comes from the record having been zeroed by
// make_unique.
template <std::size_t N>
void Put(char (&field)[N], const char* text) {
  std::strncpy(field, text, N - 1);
}

TEST(TempAccountInfoTest, TemporaryUserResultFillsTheAccount) {
  // make_unique value-initialises the record, so fields the test doesn't set are zero or empty.
  // The texts all differ, so two members filled from each other's fields would be noticed.
  auto record = std::make_unique<tagLOGIN_S_TEMP_USER_RESULT>();
  Put(record->sipAccount, "sip-acc");
  Put(record->sipImpi, "impi");
  record->passwordType = 3;
  Put(record->sipDomain, "sip.example.test");
  Put(record->accessCode, "9001");
  Put(record->confId, "886512");
  Put(record->confPwd, "clear-conf-pwd");
  Put(record->tivraneUri, "https://portal.example.test");
  Put(record->mediaType, "Video");
  record->userRole = 4;
  Put(record->account, "tmp-user");
  Put(record->accountPwd, "clear-account-pwd");
  record->pwdType = 2;
  Put(record->accessUrl, "https://a.example.test");
  Put(record->secondAccessUrl, "https://b.example.test");
  record->confServerType = 5;
  Put(record->confCorpId, "corp-1");
  Put(record->regionName, "ap-south");
  record->returnCode = 6;
  Put(record->returnDesc, "fine");
  // The record carries a number and the account a bool: 7 must become true, so a test for exactly
  // 1 would fail.
  record->isLiveWebinarAudience = 7;

  // The first argument becomes result as it is and stays apart from the record's own returnCode,
  // which is 6 here.
  const TempAccountInfo a(412, record.get());
  EXPECT_EQ(412u, a.result);
  EXPECT_EQ("sip-acc", a.sipAccount);
  EXPECT_EQ("impi", a.sipImpi);
  EXPECT_EQ(3, a.passwordType);
  EXPECT_EQ("sip.example.test", a.sipDomain);
  EXPECT_EQ("9001", a.accessCode);
  EXPECT_EQ("886512", a.confId);
  EXPECT_EQ("clear-conf-pwd", a.confPwd);
  EXPECT_EQ("https://portal.example.test", a.tivraneUri);
  EXPECT_EQ("Video", a.mediaType);
  EXPECT_EQ(4, a.userRole);
  EXPECT_EQ("tmp-user", a.account);
  EXPECT_EQ("clear-account-pwd", a.accountPwd);
  EXPECT_EQ(2, a.pwdType);
  EXPECT_EQ("https://a.example.test", a.accessUrl);
  EXPECT_EQ("https://b.example.test", a.secondAccessUrl);
  EXPECT_EQ(5, a.confServerType);
  EXPECT_EQ("corp-1", a.confCorpId);
  EXPECT_EQ("ap-south", a.regionName);
  EXPECT_EQ(6, a.returnCode);
  EXPECT_EQ("fine", a.returnDesc);
  EXPECT_TRUE(a.isLiveWebinarAudience);
  // No field set above asks for this: building an account from a login result turns allowAudience
  // on, whereas a default account has it off.
  EXPECT_TRUE(a.allowAudience);
  EXPECT_EQ(0, a.accountType);
  EXPECT_FALSE(a.isQuickJoin);
  EXPECT_FALSE(a.quickJoinExtension.present);

  // The cast picks the constructor, since a bare nullptr would fit both record types and be
  // ambiguous. Without a record the account still keeps the result code and allows audience;
  // everything else stays at its default.
  const TempAccountInfo none(412100000, static_cast<const tagLOGIN_S_TEMP_USER_RESULT*>(nullptr));
  TempAccountInfo expected;
  expected.result = 412100000;
  expected.allowAudience = true;
  ExpectSameAccount(expected, none);
}

TEST(TempAccountInfoTest, QuickJoinResultFillsTheAccountFromItsRecordAndUserData) {
  auto record = std::make_unique<tagLOGIN_S_QUICK_JOIN_RESULT>();
  Put(record->accessCode, "9002");
  Put(record->confId, "551234");
  Put(record->confPwd, "clear-quick-conf");
  Put(record->mediaType, "audio");
  Put(record->userRole, "12abc");  // the C library's rule: the leading digits
  record->confServerType = 1;
  record->isLiveWebinarAudience = 1;
  Put(record->account, "quick-user");
  Put(record->accountPwd, "clear-quick-pwd");
  Put(record->accessUrl, "https://q.example.test");
  // Here pwdType arrives as text and has to be converted, whereas the temporary user record holds
  // it as a number.
  Put(record->pwdType, "3");
  // The SIP values lie in the nested user data, not in the record itself as they do for the
  // temporary user.
  Put(record->userData.sipAccount, "quick-sip");
  Put(record->userData.sipImpi, "quick-impi");
  Put(record->userData.sipDomain, "quick.sip.test");
  // The extension travels as raw bytes at the start of reserved5. Copying it with memcpy avoids
  // relying on the alignment of that byte area, and the reader must use the same struct layout.
  // The leading 1 becomes present == true.
  tagLOGIN_S_QUICK_JOIN_EXTENSION extension{1, "ext-text", 21, 22};
  std::memcpy(record->userData.corpConfig.reserved5, &extension, sizeof(extension));

  const TempAccountInfo a(0, record.get());
  EXPECT_EQ(0u, a.result);
  EXPECT_EQ("9002", a.accessCode);
  EXPECT_EQ("551234", a.confId);
  EXPECT_EQ("clear-quick-conf", a.confPwd);
  EXPECT_EQ("audio", a.mediaType);
  EXPECT_EQ(12, a.userRole);
  EXPECT_EQ(1, a.confServerType);
  EXPECT_TRUE(a.isLiveWebinarAudience);
  EXPECT_EQ("quick-user", a.account);
  EXPECT_EQ("clear-quick-pwd", a.accountPwd);
  EXPECT_EQ("https://q.example.test", a.accessUrl);
  EXPECT_EQ(3, a.pwdType);
  EXPECT_EQ("quick-sip", a.sipAccount);
  EXPECT_EQ("quick-impi", a.sipImpi);
  EXPECT_EQ("quick.sip.test", a.sipDomain);
  EXPECT_TRUE(a.quickJoinExtension.present);
  EXPECT_EQ("ext-text", a.quickJoinExtension.text);
  EXPECT_EQ(21u, a.quickJoinExtension.number1);
  EXPECT_EQ(22u, a.quickJoinExtension.number2);
  EXPECT_TRUE(a.isQuickJoin);
  EXPECT_TRUE(a.allowAudience);
  EXPECT_EQ(0, a.accountType);
  EXPECT_EQ("", a.regionName) << "no sites, no region";

  const TempAccountInfo none(412100000, static_cast<const tagLOGIN_S_QUICK_JOIN_RESULT*>(nullptr));
  TempAccountInfo expected;
  expected.result = 412100000;
  expected.allowAudience = true;
  // A missing record still leaves the account marked as a quick join, because the mark depends on
  // the constructor chosen and not on the data. This is the one difference from the null case of
  // the temporary user.
  expected.isQuickJoin = true;
  ExpectSameAccount(expected, none);
}

// siteCount is kept apart from the number of priorities, so a row can claim more sites than it
// fills, or fewer.
struct RegionCase {
  const char* name;
  int32_t siteCount;
  std::vector<int32_t> priorities;  // of sites 0, 1, ...; the region of site i is "region-i"
  int32_t eleventhSitePriority;     // planted where an eleventh site would lie
  std::string expectedRegion;
  std::string expectedLog;
};

// The numerically lowest priority wins, although the log text says "max". In the first row the
// count of 12 is cut to ten and site 8 wins with 1. For {5, 2, 2} site 1 wins, as an equal value
// doesn't replace it. Read as unsigned, -1 is 4294967295 and loses to 7. With a count of 2, the 1
// at site 2 is ignored.
TEST(TempAccountInfoTest, QuickJoinTakesTheRegionOfTheBestOfTheFirstTenSites) {
  const RegionCase cases[] = {
      {"only the first ten count", 12, {9, 8, 7, 6, 5, 4, 3, 2, 1, 4}, 0, "region-8",
       "get max priority index: 8, priority: 1, region name: region-8"},
      {"a tie keeps the earlier site", 3, {5, 2, 2}, 0, "region-1", "index: 1, priority: 2"},
      {"unsigned: a negative priority is the worst", 2, {-1, 7}, 0, "region-1", "index: 1, priority: 7"},
      {"the count bounds the sites", 2, {5, 6, 1}, 0, "region-0", "index: 0, priority: 5"},
      {"one site", 1, {3}, 0, "region-0", "index: 0, priority: 3"},
      {"no sites", 0, {1, 0}, 0, "", ""},
  };
  for (const RegionCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = std::make_unique<tagLOGIN_S_QUICK_JOIN_RESULT>();
    tagLOGIN_S_KRO_USER_DATA& userData = record->userData;
    userData.siteNum = c.siteCount;
    for (std::size_t i = 0; i < c.priorities.size(); ++i) {
      userData.sites[i].priority = c.priorities[i];
      Put(userData.sites[i].regionName, ("region-" + std::to_string(i)).c_str());
    }
    // A reader that went past the tenth site would find this lowest priority.
    const std::size_t eleventh = offsetof(tagLOGIN_S_KRO_USER_DATA, sites) + 10 * sizeof(tagLOGIN_S_SITE_INFO) +
                                 offsetof(tagLOGIN_S_SITE_INFO, priority);
    std::memcpy(reinterpret_cast<char*>(&userData) + eleventh, &c.eleventhSitePriority, sizeof(int32_t));

    // Level and capture are created anew in each pass, so a line logged for one row can't satisfy
    // the check of the next.
    commonlib_testing::ScopedLogLevel level(2);
    commonlib_testing::LogCapture log;
    const TempAccountInfo a(0, record.get());
    EXPECT_EQ(c.expectedRegion, a.regionName);
    // An empty expectation needs its own branch: every string contains the empty text, so
    // searching for it would prove nothing.
    if (c.expectedLog.empty()) {
      EXPECT_FALSE(log.contains("get max priority index")) << "nothing is logged without sites";
    } else {
      EXPECT_TRUE(log.contains(c.expectedLog));
    }
  }
}

}  // namespace
}  // namespace loginlogic

// The guest join's records: the temporary account the conference module
// supplies with its conference information, the join request and link record
// read by offset into a group, the video rule and the real-site rule.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "guest_join_fixture.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_anonymous_conf_records.h"
#include "loginlogic_callconf_payload.h"
#include "loginlogic_temp_account.h"
#include "qor_os_adapter/testing.h"

namespace {

using guest_join_testing::ConfInfoRecord;
using guest_join_testing::JoinRequest;
using guest_join_testing::LinkRecord;
using guest_join_testing::PayloadBuilder;
using guest_join_testing::Reveal;
using loginlogic::AnonymousLoginDataGroup;
using loginlogic::ConfPayloadReader;
using loginlogic::TempAccountInfo;

// The tests that parse a record share one path: a builder lays texts and integers at byte offsets,
// bytes() yields the vector, and the reader gets only its address and length. The length bounds
// the reads of a record cut short, so it has to be the vector's real size. Callers keep the vector
// in a named local, so the address stays valid while the reader is in use.
ConfPayloadReader readerOf(const std::vector<unsigned char>& bytes) {
  return ConfPayloadReader(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TEST(GuestRecords, ConferenceInformationGivesAProtectedAccount) {
  const std::vector<unsigned char> bytes = ConfInfoRecord().bytes();
  const TempAccountInfo account(readerOf(bytes));
  EXPECT_EQ(account.accessCode, "access-10");
  EXPECT_EQ(account.confId, "conf-10");
  EXPECT_EQ(account.mediaType, "HDVideo");
  EXPECT_EQ(account.userRole, 3);
  EXPECT_EQ(account.account, "account-10");
  EXPECT_EQ(account.accessUrl, "https://access.example");
  EXPECT_EQ(account.coverPageUri, "https://cover.example");
  EXPECT_EQ(account.bindParam, "bind-10");
  EXPECT_EQ(account.confCorpId, "corp-10");
  EXPECT_EQ(account.regionName, "region-10");
  EXPECT_TRUE(account.isWebinar);
  EXPECT_EQ(account.role, 2);
  EXPECT_TRUE(account.allowAudience);
  EXPECT_EQ(account.confAttribute, 9);
  EXPECT_TRUE(account.isPause);
  EXPECT_TRUE(account.isLiveWebinarAudience);
  // No engine answer takes part in this constructor, so there is no code to store and result stays
  // 0. The constructors that take an engine result keep the code they are given instead.
  EXPECT_EQ(account.result, 0u);
  EXPECT_FALSE(account.isQuickJoin);
  // The constructor protects both credentials itself.
  EXPECT_EQ(std::string(account.confPwd.c_str()).find("conf10-secret"), std::string::npos);
  // Not finding the clear text would also hold for a lost or empty password. Turning the protected
  // form back proves that the credential survived.
  EXPECT_EQ(Reveal(account.confPwd), "conf10-secret");
  EXPECT_EQ(Reveal(account.accountPwd), "account10-secret");
}

// Server types 1 and 5 are kept, while 2, 7 and -1 fall back to 0. The audience flag follows the
// record's own integer, whatever the type is.
TEST(GuestRecords, ConferenceInformationKeepsOnlyTheKnownServerTypesAndItsOwnAudienceFlag) {
  const struct {
    int32_t recordType;
    int32_t allowAudience;
    int32_t expectedType;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 0, 0}, {5, 1, 5}, {7, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recordType);
    // Only the two integers at 3332 and 3344 are replaced. The rest of the record keeps the
    // builder's defaults, so a difference between cases comes from these two.
    const std::vector<unsigned char> bytes =
        ConfInfoRecord().int32(3332, c.recordType).int32(3344, c.allowAudience).bytes();
    const TempAccountInfo account(readerOf(bytes));
    EXPECT_EQ(account.confServerType, c.expectedType);
    EXPECT_EQ(account.allowAudience, c.allowAudience != 0);
  }
  // The starting value of allowAudience depends on the constructor: false for an empty account,
  // true for both engine results even when their record is null.
  EXPECT_FALSE(TempAccountInfo().allowAudience);
  // The cast selects the overload, because a bare nullptr would fit both pointer types. The code 7
  // is kept although there is no record to read.
  const TempAccountInfo fromQuickJoin(7u, static_cast<const tagLOGIN_S_QUICK_JOIN_RESULT*>(nullptr));
  EXPECT_TRUE(fromQuickJoin.allowAudience);
  EXPECT_TRUE(fromQuickJoin.isQuickJoin);
  EXPECT_EQ(fromQuickJoin.result, 7u);
  const TempAccountInfo fromTempUser(8u, static_cast<const tagLOGIN_S_TEMP_USER_RESULT*>(nullptr));
  EXPECT_TRUE(fromTempUser.allowAudience);
  EXPECT_FALSE(fromTempUser.isQuickJoin);
}

// The word may stand anywhere in the text but must match in full and in case: "xxVideoyy" counts,
// while "Vide" is one letter short and "video" differs in its first letter.
TEST(GuestRecords, VideoConferenceIsACaseSensitiveContainsRule) {
  const struct {
    const char* mediaType;
    bool video;
  } cases[] = {{"Video", true}, {"HDVideo", true}, {"xxVideoyy", true}, {"video", false},
               {"Vide", false}, {"", false},       {"VIDEO", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mediaType);
    TempAccountInfo account;
    account.mediaType = c.mediaType;
    EXPECT_EQ(account.isVideoConf(), c.video);
  }
}

TEST(GuestRecords, RealSiteIsTheTextAfterTheFirstColonAndSpace) {
  const struct {
    const char* text;
    const char* site;
  } cases[] = {{"moved: https://real.example", "https://real.example"},
               {"a: b: c", "b: c"},
               {"https://no-space:443", ""},
               {"", ""},
               {"trailing: ", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(loginlogic::AnonymousJoinConf::getRealSiteUrl(c.text), c.site);
  }
}

// Reading and protecting are separate steps. The factory leaves both passwords as they came, and
// each protect call replaces one of them in place, so a group has to go through both before it is
// kept.
TEST(GuestRecords, JoinRequestIsReadByOffsetWithItsPasswordsInClearUntilProtected) {
  const std::vector<unsigned char> bytes = JoinRequest().bytes();
  AnonymousLoginDataGroup group = AnonymousLoginDataGroup::fromJoinRequest(readerOf(bytes));
  const loginlogic::AnonymousConfInfo& info = group.confInfo;
  EXPECT_EQ(info.siteUrl, "site.example");
  EXPECT_EQ(info.sitePort, 443);
  EXPECT_EQ(info.confId, "9001");
  EXPECT_EQ(info.confRandom, "rand-1");
  EXPECT_EQ(info.isOpenCam, 0);
  EXPECT_EQ(info.isOpenMic, 1);
  EXPECT_EQ(info.isOpenSpk, 0);
  EXPECT_EQ(info.clientType, 3);
  EXPECT_TRUE(info.isNuvlet);
  EXPECT_EQ(info.localIp, "10.1.2.3");
  EXPECT_EQ(info.nickName, "Guest Nick");
  EXPECT_EQ(info.appId, "app-1");
  EXPECT_EQ(info.userId, "user-1");
  EXPECT_EQ(info.corpId, "corp-1");
  // The value needs more than 32 bits. A read of the low half alone would give 0x01020304 and lose
  // the leading 5.
  EXPECT_EQ(info.expireTime, 0x0000000501020304ull);
  EXPECT_EQ(info.nonce, "nonce-1");
  EXPECT_EQ(info.signature, "signature-1");
  EXPECT_EQ(info.linkSiteUrl, "") << "not a field of the join request";
  EXPECT_EQ(group.proxyInfo.m_strProxyServer, "proxy.example");
  EXPECT_EQ(group.proxyInfo.m_iProxyPort, 8080);
  EXPECT_EQ(group.proxyInfo.m_strProxyAccount, "proxy-user");
  EXPECT_EQ(std::string(info.confPwd.c_str()), "conf-secret");

  group.protectConfPassword();
  group.protectProxyPassword();
  EXPECT_EQ(std::string(group.confInfo.confPwd.c_str()).find("conf-secret"), std::string::npos);
  EXPECT_EQ(Reveal(group.confInfo.confPwd), "conf-secret");
  EXPECT_EQ(Reveal(group.proxyInfo.m_strProxyAccountPswd), "proxy-secret");
}

// Both factories fill the same group type from different layouts. What the link record doesn't
// carry, such as confId, confPwd, appId and expireTime, must stay empty or zero instead of picking
// up bytes from a join request's offsets.
TEST(GuestRecords, LinkRecordLeavesTheJoinRequestsOwnFieldsAtTheirDefaults) {
  const std::vector<unsigned char> bytes = LinkRecord(0).bytes();
  const AnonymousLoginDataGroup group = AnonymousLoginDataGroup::fromLinkRecord(readerOf(bytes));
  const loginlogic::AnonymousConfInfo& info = group.confInfo;
  EXPECT_EQ(info.siteUrl, "link-site.example");
  EXPECT_EQ(info.sitePort, 444);
  EXPECT_EQ(info.clientType, 5);
  EXPECT_FALSE(info.isNuvlet);
  EXPECT_EQ(info.localIp, "10.9.8.7");
  EXPECT_EQ(info.linkSiteUrl, "https://link.example");
  EXPECT_EQ(info.linkRandom, "link-random");
  EXPECT_EQ(info.isOpenCam, 1);
  EXPECT_EQ(info.isOpenMic, 0);
  EXPECT_EQ(info.nickName, "Link Nick");
  EXPECT_EQ(info.confIdPrefix, "prefix-7");
  EXPECT_EQ(group.proxyInfo.m_iProxyPort, 3128);
  // The link factory leaves the proxy password in clear too, so the caller has to protect it here
  // as well.
  EXPECT_EQ(std::string(group.proxyInfo.m_strProxyAccountPswd.c_str()), "link-proxy-secret");
  EXPECT_EQ(info.confId, "");
  EXPECT_TRUE(info.confPwd.empty());
  EXPECT_EQ(info.appId, "");
  EXPECT_EQ(info.expireTime, 0u);
}

// A text that fills its width without a terminator ends at the width, and the
// last text of the record ends where the payload ends.
TEST(GuestRecords, UnterminatedTextsEndAtTheirWidthOrThePayloadsEnd) {
  PayloadBuilder builder = JoinRequest();
  // The fill covers bytes 1981 to 2236 and leaves no terminator before appId at 2237. A read that
  // ignored the width would run on and append "app-1" to the name.
  builder.fill(1981, 256, 'N');  // nickName, up to appId
  std::vector<unsigned char> bytes = builder.bytes();
  // The payload is cut to 2700 bytes, so the signature that starts at 2696 has exactly four bytes
  // and no terminator. Its read has to stop at the payload's length.
  bytes.resize(2697 + 3);
  bytes[2696] = 'S';
  bytes[2697] = 'I';
  bytes[2698] = 'G';
  bytes[2699] = 'N';
  const AnonymousLoginDataGroup group = AnonymousLoginDataGroup::fromJoinRequest(readerOf(bytes));
  EXPECT_EQ(group.confInfo.nickName, std::string(256, 'N'));
  EXPECT_EQ(group.confInfo.appId, "app-1");
  EXPECT_EQ(group.confInfo.signature, "SIGN");
}

// The guest join object is never destroyed; the join request it stores holds
// the application nonce and signature in clear. Checked once every static
// object of the module is gone: the readers take the object's lock, so a wipe
// that left it held hangs (and the alarm fails the test).
void CheckStoredRequestWipedAfterStatics() {
  const loginlogic::AnonymousJoinConf& join = loginlogic::AnonymousJoinConf::getInst();
  const loginlogic::AnonymousConfInfo info = join.getConfInfo();
  const bool wiped = info.nonce.empty() && info.signature.empty() && info.confPwd.empty() &&
                     join.getProxyInfo().m_strProxyAccountPswd.empty();
  // _exit ends the process at once without running further exit handlers, so the status reports
  // what the probe saw. Code 3 means that something was left unwiped.
  _exit(wiped ? 0 : 3);
}

// The statement runs in a child process, since it has to go through std::exit to destroy the
// static objects. Only exit code 0 passes; a child killed by the alarm's signal has no exit code
// and fails.
TEST(GuestRecordsDeathTest, StoredJoinRequestIsWipedWhenTheStaticsGo) {
  EXPECT_EXIT(
      {
        alarm(20);
        const std::vector<unsigned char> bytes = JoinRequest().bytes();
        AnonymousLoginDataGroup group = AnonymousLoginDataGroup::fromJoinRequest(readerOf(bytes));
        group.protectConfPassword();
        group.protectProxyPassword();
        loginlogic::AnonymousJoinConf& join = loginlogic::AnonymousJoinConf::getInst();
        join.setAnonymousConfInfo(group);
        if (join.getConfInfo().nonce != "nonce-1" || join.getProxyInfo().m_strProxyAccountPswd.empty()) {
          // Without this check a request that was never stored would look like one that was wiped,
          // and the test would pass for nothing. Code 4 keeps that case apart from the probe's 3.
          _exit(4);
        }
        mirt_testing::SetFinalisationProbe(CheckStoredRequestWipedAfterStatics);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

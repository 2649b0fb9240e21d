// The engine's answers to the account and enterprise queries: each event with
// a full record, a null record and a failure code against what the host's
// result interface receives, and on which thread. Only the user information is
// posted to the main worker; the applicant array is freed once whatever the
// answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_journal.h"
#include "kro_events_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"

namespace {

using kro_events_testing::BytesOf;
using kro_events_testing::KroEventsFixture;
using manager_testing::HostJournal;
using manager_testing::RecordingHost;
using qor_login_testing::PutText;

// Each test delivers one engine event at a time, and RecordingHost notes in the journal what the
// host hears: a text entry with its thread and, for structured answers, the object under its
// operation name. The entry shows an object only as {Type} or null, so its fields are read back
// with journal.record. expectResult serves answers given on the engine's thread; the user
// information tests settle the main worker first and do their own comparison.
class KroEventsQueryTest : public KroEventsFixture {
 protected:
  void SetUp() override {
    KroEventsFixture::SetUp();
    host.registerAll();
    manager_testing::NameModuleThreads(journal);
  }
  void TearDown() override {
    // Posted work may still call the host, so the module is quiesced before the host is
    // unregistered and before journal and host are destroyed with the fixture. Teardown then
    // undoes SetUp in reverse order.
    manager_testing::QuiesceModule();
    host.unregisterAll();
    KroEventsFixture::TearDown();
  }
  // The result interface's entries since the last clear, with their threads.
  std::vector<std::string> results() {
    std::vector<std::string> found;
    for (const std::string& entry : journal.entries()) {
      // rfind with position 0 can match only at the start, so this is a prefix test. Entries of
      // other interfaces are left out and do not disturb the exact comparisons.
      if (entry.rfind("result ", 0) == 0) found.push_back(entry);
    }
    return found;
  }
  // Delivers the event and expects exactly `entry` on the result interface, on
  // the engine's thread.
  void expectResult(unsigned int eventId, unsigned int param1, unsigned int param2,
                    const platform_common::Bytes& record, const std::string& entry) {
    // Clearing first makes the one-element comparison below mean exactly one call for this event,
    // even when a test delivers many events in a row. It also drops earlier records, so a record
    // must be read before the next call of this helper.
    journal.clear();
    deliver(eventId, param1, param2, record);
    // There is no wait after deliver, so the host's entry must already be in the journal when
    // deliver returns. An answer posted to the main worker would not fit this helper.
    EXPECT_EQ(results(), std::vector<std::string>{entry});
    EXPECT_EQ(journal.threadOf(entry), "engine");
  }

  // The host keeps working with this journal, so the journal is declared first: members are built
  // in declaration order and destroyed in reverse, which lets it outlive the host.
  HostJournal journal;
  RecordingHost host{journal, manager().getCallbackManager()};
};

TEST_F(KroEventsQueryTest, RegionInformationIsFilledOnlyForASuccessWithRecord) {
  tagLOGIN_S_REGION_INFO record{};
  // The two fields get different texts, so a conversion that swapped text1 and text2 would fail
  // the comparison.
  PutText(record.text2, "at-0");
  PutText(record.text1, "at-256");
  const struct {
    unsigned int param1;
    bool withRecord;
    const char* text1;
    // Code 5 comes with the same full record as the success, which shows that the code alone is
    // enough to leave both texts empty. The last case shows that a success code without a record
    // does the same.
    const char* text2;
  } cases[] = {{0, true, "at-256", "at-0"}, {5, true, "", ""}, {0, false, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.param1) + (c.withRecord ? " with record" : " without record"));
    // The expected entry differs only in the code: the host gets a RegionInfo object in all three
    // cases, an empty one rather than null when there is nothing to fill in.
    expectResult(QOR_LOGIN_EVT_QUERY_REGION_INFO_RESULT, c.param1, 0,
                 c.withRecord ? BytesOf(record) : platform_common::Bytes(),
                 "result OnQueryRegionInfoResult(" + std::to_string(c.param1) + ", \"\", {RegionInfo})");
    const auto info = journal.record<loginlogic::RegionInfo>("OnQueryRegionInfoResult");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->text1, c.text1);
    EXPECT_EQ(info->text2, c.text2);
  }
}

// Both region control events take the same record and follow the same rules, so one table of cases
// runs against each. The operation name serves twice, in the expected entry and as the key for
// reading the object back.
TEST_F(KroEventsQueryTest, RegionControlTakesParam2AsNonceValueUnlessFilled) {
  tagLOGIN_S_REGION_CONTROL_RESULT record{};
  PutText(record.nonceInfo.nonce, "nonce-0");
  PutText(record.nonceInfo.text1, "nonce-512");
  record.nonceInfo.type = 33;
  PutText(record.regionInfo.text2, "region-772");
  PutText(record.regionInfo.text1, "region-1028");
  const struct {
    unsigned int eventId;
    const char* operation;
  } events[] = {{QOR_LOGIN_EVT_QUERY_REGION_CONTROL_RESULT, "OnQueryRegionControlInfoResult"},
                {QOR_LOGIN_EVT_QUERY_REGION_CONTROL_EX_RESULT, "OnQueryRegionControlInfoExResult"}};
  const struct {
    unsigned int param1;
    bool withRecord;
    bool filled;
  } cases[] = {{0, true, true}, {412, true, false}, {0, false, false}};
  for (const auto& event : events) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(event.operation) + " " + std::to_string(c.param1) +
                   (c.withRecord ? " with record" : " without record"));
      expectResult(event.eventId, c.param1, 9, c.withRecord ? BytesOf(record) : platform_common::Bytes(),
                   "result " + std::string(event.operation) + "(" + std::to_string(c.param1) +
                       ", \"\", {RegionControlInfo})");
      const auto info = journal.record<loginlogic::RegionControlInfo>(event.operation);
      ASSERT_TRUE(info.has_value());
      EXPECT_EQ(info->regionInfo.text1, c.filled ? "region-1028" : "");
      EXPECT_EQ(info->regionInfo.text2, c.filled ? "region-772" : "");
      EXPECT_EQ(info->nonceInfo.nonce, c.filled ? "nonce-0" : "");
      EXPECT_EQ(info->nonceInfo.text1, c.filled ? "nonce-512" : "");
      // The record says 33 and param2 is 9. A success with the record gives 33; code 412 with the
      // same record, or code 0 without one, falls back to 9 while all the texts stay empty.
      EXPECT_EQ(info->nonceInfo.type, c.filled ? 33 : 9);
      // Joining the three texts checks them at once, since the sum is empty only if each part is.
      // Nothing in the test record is meant for offlineInfo, so it stays empty even in the filled
      // case.
      EXPECT_EQ(info->offlineInfo.text1 + info->offlineInfo.text2 + info->offlineInfo.text3, "");
    }
  }
}

// The first argument the host receives is not the engine's code: it is 0 when a record came and 1
// when none did. Codes 0 and 7 with a record therefore produce the same entry, while code 0
// without a record is reported as 1.
TEST_F(KroEventsQueryTest, NonceIsReportedAsFoundOrNotWhateverTheCode) {
  tagLOGIN_S_NONCE_INFO record{};
  PutText(record.nonce, "nonce-text");
  PutText(record.text1, "second-text");
  for (unsigned int code : {0u, 7u}) {
    SCOPED_TRACE(code);
    expectResult(QOR_LOGIN_EVT_GET_NONCE_RESULT, code, 0, BytesOf(record),
                 "result OnQueryNonceResult(0, \"\", \"nonce-text\", \"second-text\")");
  }
  expectResult(QOR_LOGIN_EVT_GET_NONCE_RESULT, 0, 0, platform_common::Bytes(),
               "result OnQueryNonceResult(1, \"\", \"\", \"\")");
}

TEST_F(KroEventsQueryTest, NonceByTypeTakesTextsFromAnyRecordAndTheValueOnlyOnSuccess) {
  tagLOGIN_S_NONCE_INFO record{};
  PutText(record.nonce, "typed-nonce");
  PutText(record.text1, "typed-text");
  record.type = 21;
  const struct {
    unsigned int param1;
    bool withRecord;
    const char* nonce;
    // The middle case separates the two rules: code 3 still hands over the record's texts, but its
    // type 21 is ignored and param2, here 4, is used. Without a record the texts are empty and the
    // type is again 4.
    int32_t type;
  } cases[] = {{0, true, "typed-nonce", 21}, {3, true, "typed-nonce", 4}, {0, false, "", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.param1) + (c.withRecord ? " with record" : " without record"));
    expectResult(QOR_LOGIN_EVT_GET_NONCE_BY_TYPE_RESULT, c.param1, 4,
                 c.withRecord ? BytesOf(record) : platform_common::Bytes(),
                 "result OnQueryNonceInfoByTypeResult(" + std::to_string(c.param1) + ", \"\", {NonceInfoResult})");
    const auto info = journal.record<loginlogic::NonceInfoResult>("OnQueryNonceInfoByTypeResult");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->nonce, c.nonce);
    EXPECT_EQ(info->text1, c.withRecord ? "typed-text" : "");
    EXPECT_EQ(info->type, c.type);
  }
}

TEST_F(KroEventsQueryTest, SsoAnswersCarryTheirTextsOnlyOnSuccess) {
  const platform_common::Bytes url = qor_login_testing::TextEventBytes("https://sso.example.test/authorize");
  expectResult(QOR_LOGIN_EVT_KRO_GET_SSO_AUTHORIZE_URL_RESULT, 0, 0, url,
               "result OnGetSSOAuthorizeUrlResult(0, \"\", \"https://sso.example.test/authorize\")");
  expectResult(QOR_LOGIN_EVT_KRO_GET_SSO_AUTHORIZE_URL_RESULT, 0, 0, platform_common::Bytes(),
               "result OnGetSSOAuthorizeUrlResult(0, \"\", \"\")");
  // The same address bytes as in the first delivery come with code 8, and the host gets the code
  // with an empty text.
  expectResult(QOR_LOGIN_EVT_KRO_GET_SSO_AUTHORIZE_URL_RESULT, 8, 0, url,
               "result OnGetSSOAuthorizeUrlResult(8, \"\", \"\")");

  tagLOGIN_S_SSO_SCHEMA_CONFIG_RESULT schema{};
  PutText(schema.text1, "s1");
  PutText(schema.text2, "s2");
  PutText(schema.text3, "s3");
  PutText(schema.text4, "s4");
  const struct {
    unsigned int code;
    bool withRecord;
    const char* texts;
  } cases[] = {{0, true, "s1s2s3s4"}, {8, true, ""}, {0, false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.withRecord ? " with record" : " without record"));
    expectResult(QOR_LOGIN_EVT_QUERY_SSO_SCHEMA_CONFIG_RESULT, c.code, 0,
                 c.withRecord ? BytesOf(schema) : platform_common::Bytes(),
                 "result OnQuerySSOSchemaConfigResult(" + std::to_string(c.code) + ", \"\", {SSOSchemaConfigRes})");
    const auto config = journal.record<loginlogic::SSOSchemaConfigRes>("OnQuerySSOSchemaConfigResult");
    ASSERT_TRUE(config.has_value());
    // The texts are joined in field order, so "s1s2s3s4" also fails if two of them are exchanged.
    // In the other two cases the host still gets an object, with all four texts empty.
    EXPECT_EQ(config->text1 + config->text2 + config->text3 + config->text4, c.texts);
  }
}

// Unlike the region and schema answers, this one gives the host null instead of an empty object
// when the code is a failure or the record is missing.
TEST_F(KroEventsQueryTest, InvitationCodeIsAbsentUnlessASuccessCarriesIt) {
  tagLOGIN_S_INVITATION_CODE_RESULT record{};
  PutText(record.text1, "invite-1");
  PutText(record.text2, "invite-2");
  record.value1 = 11;
  // A negative number beside a positive one shows that the sign survives the conversion and that
  // the two values are not exchanged.
  record.value2 = -12;
  expectResult(QOR_LOGIN_EVT_KRO_QUERY_INVITATION_CODE_RESULT, 0, 0, BytesOf(record),
               "result OnQueryInvitationCodeResult(0, \"\", {InvitationCodeResult})");
  const auto code = journal.record<loginlogic::InvitationCodeResult>("OnQueryInvitationCodeResult");
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(code->text1, "invite-1");
  EXPECT_EQ(code->text2, "invite-2");
  EXPECT_EQ(code->value1, 11);
  EXPECT_EQ(code->value2, -12);
  expectResult(QOR_LOGIN_EVT_KRO_QUERY_INVITATION_CODE_RESULT, 6, 0, BytesOf(record),
               "result OnQueryInvitationCodeResult(6, \"\", null)");
  expectResult(QOR_LOGIN_EVT_KRO_QUERY_INVITATION_CODE_RESULT, 0, 0, platform_common::Bytes(),
               "result OnQueryInvitationCodeResult(0, \"\", null)");
}

TEST_F(KroEventsQueryTest, ApplicantDecisionsAndSurveyPassTheirCodes) {
  // param2 is the decision and reaches the host as a bool: 1 becomes true here even though the
  // code is a failure, and 0 becomes false in the next delivery.
  expectResult(QOR_LOGIN_EVT_KRO_DEAL_CORP_APPLICANT_RESULT, 3, 1, platform_common::Bytes(),
               "result OnDealCorpApplicantResult(3, \"\", true)");
  expectResult(QOR_LOGIN_EVT_KRO_DEAL_CORP_APPLICANT_ALL_RESULT, 0, 0, platform_common::Bytes(),
               "result OnDealCorpApplicantAllResult(0, \"\", false)");

  // Emptied so that the count below covers only the tracking calls made for this survey answer.
  qor_track::testing::ClearJournal();
  expectResult(QOR_LOGIN_EVT_SUBMIT_NSS_SURVEY_RESULT, 15, 27, platform_common::Bytes(),
               "result OnSubmitNssSurveyResult(15, \"\")");
  const auto finished = qor_track::testing::CallsOf("Track_FinishEvent");
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].args["indexName"].asString(), "ut_event_index_submit_nss_survey");
  EXPECT_EQ(finished[0].args["code"].asString(), "15");
  // The survey's param2 goes only to tracking, as the number 27 in the body, while the code 15
  // goes to both the host and tracking, where it is text.
  EXPECT_EQ(finished[0].args["body"]["returnCode"].asInt(), 27);
}

// The applicant array is the module's from arrival: freed once, whatever the
// code and whether a list reached the host.
TEST_F(KroEventsQueryTest, ApplicantListIsRelayedAndItsArrayFreedInEveryCase) {
  const struct {
    const char* name;
    unsigned int param1;
    std::size_t count;
    bool hostThrows;
    const char* entry;
  } cases[] = {
      {"success", 0, 2, false, "result OnQueryCorpApplicantListResult(0, \"\", {CorpApplicantListResult})"},
      {"success, count 0", 0, 0, false, "result OnQueryCorpApplicantListResult(0, \"\", {CorpApplicantListResult})"},
      {"failure with an array", 412, 2, false, "result OnQueryCorpApplicantListResult(412, \"\", null)"},
      {"the host throws", 0, 1, true, "result OnQueryCorpApplicantListResult(0, \"\", {CorpApplicantListResult})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    if (c.hostThrows) journal.throwIn("result OnQueryCorpApplicantListResult");
    // The baseline is taken before the builder allocates anything, so the later comparison covers
    // the applicant array as well as whatever the builder and the handler used.
    const long long before = mirt_testing::LiveAllocations();
    {
      qor_login_testing::CorpApplicantListBuilder builder;
      builder.Data().value1 = 1;
      builder.Data().value2 = 2;
      builder.Data().value3 = 3;
      tagLOGIN_S_CORP_APPLICANT* applicants = builder.SetApplicants(c.count);
      ASSERT_NE(applicants, nullptr);
      for (std::size_t i = 0; i < c.count; ++i) {
        PutText(applicants[i].text1, "applicant-" + std::to_string(i));
        PutText(applicants[i].text7, "seventh");
        applicants[i].value1 = static_cast<int32_t>(i);
        applicants[i].value4 = -5;
      }
      // Taking the bytes hands the array over to the event, and from here the module has to free
      // it. When the host throws, the entry and the list are still recorded, so that case expects
      // the same content as a success.
      deliver(QOR_LOGIN_EVT_KRO_QUERY_CORP_APPLICANT_LIST_RESULT, c.param1, 0, builder.TakeEventBytes());
      EXPECT_EQ(results(), std::vector<std::string>{c.entry});
      EXPECT_EQ(journal.threadOf(c.entry), "engine");
    }
    // The host hears of the list before the engine's thread has finished the event, so the
    // allocation count is compared only once the engine is idle.
    ASSERT_TRUE(qor_login_testing::WaitIdle());
    EXPECT_EQ(mirt_testing::LiveAllocations(), before) << "the applicant array was not freed";
    if (c.param1 != 0) continue;
    const auto list = journal.record<loginlogic::CorpApplicantListResult>("OnQueryCorpApplicantListResult");
    ASSERT_TRUE(list.has_value());
    // The builder was given 1, 2 and 3, so the three values add up to 6.
    EXPECT_EQ(list->value1 + list->value2 + list->value3, 6);
    ASSERT_EQ(list->users.size(), c.count);
    for (std::size_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(list->users[i].text1, "applicant-" + std::to_string(i));
      EXPECT_EQ(list->users[i].text7, "seventh");
      EXPECT_EQ(list->users[i].value1, static_cast<int32_t>(i));
      EXPECT_EQ(list->users[i].value4, -5);
    }
  }
  expectResult(QOR_LOGIN_EVT_KRO_QUERY_CORP_APPLICANT_LIST_RESULT, 0, 0, platform_common::Bytes(),
               "result OnQueryCorpApplicantListResult(0, \"\", null)");
}

// Builds a user whose fields all hold different texts, so that a field copied to the wrong place
// shows in the comparison. Only the account varies between users.
tagLOGIN_S_USER_INFO_ENTRY userEntry(const std::string& account) {
  tagLOGIN_S_USER_INFO_ENTRY entry{};
  PutText(entry.text1, "t1");
  PutText(entry.account, account);
  PutText(entry.text2, "t2");
  PutText(entry.text3, "t3");
  PutText(entry.text4, "t4");
  PutText(entry.text5, "t5");
  PutText(entry.deptName, "Research Department");
  PutText(entry.number, "13800001111");
  PutText(entry.text6, "t6");
  PutText(entry.text7, "t7");
  PutText(entry.text8, "t8");
  // Two different halves in one 64-bit number, 7 above and 9 below, so that an exchange of the two
  // resulting values would be noticed.
  entry.value = 0x0000000700000009ull;
  PutText(entry.text9, "t9");
  PutText(entry.text10, "t10");
  PutText(entry.text11, "t11");
  return entry;
}

TEST_F(KroEventsQueryTest, UserInformationIsPostedAndItsPersonalValuesMasked) {
  commonlib_testing::LogCapture log;
  const std::vector<tagLOGIN_S_USER_INFO_ENTRY> entries = {userEntry("alice.account@example.test"),
                                                           userEntry("bob.account@example.test")};
  {
    // The gate holds the main worker back until this block ends. The empty result list inside it
    // is therefore certain and not a matter of timing: an entry there could only come from the
    // engine's thread.
    kro_events_testing::WorkerGate gate;
    deliver(QOR_LOGIN_EVT_QUERY_USER_INFO_RESULT, 0, 2, qor_login_testing::ArrayEventBytes(entries));
    EXPECT_TRUE(results().empty()) << "the host hears from the main worker only";
  }
  // This waits for the main worker, so it has to come after the gate is gone.
  manager_testing::QuiesceModule();
  const std::string entry = "result OnQueryUserInfoResult(0, \"\", {list})";
  EXPECT_EQ(results(), std::vector<std::string>{entry});
  EXPECT_EQ(journal.threadOf(entry), "main worker");
  const auto users = journal.record<std::vector<loginlogic::QueryUserInfoResult>>("OnQueryUserInfoResult");
  ASSERT_TRUE(users.has_value());
  ASSERT_EQ(users->size(), 2u);
  const loginlogic::QueryUserInfoResult& first = (*users)[0];
  EXPECT_EQ(first.account, "alice.account@example.test");
  EXPECT_EQ((*users)[1].account, "bob.account@example.test");
  EXPECT_EQ(first.text1 + first.text2 + first.text3 + first.text4 + first.text5, "t1t2t3t4t5");
  EXPECT_EQ(first.deptName, "Research Department");
  EXPECT_EQ(first.number, "13800001111");
  EXPECT_EQ(first.text6 + first.text7 + first.text8 + first.text9 + first.text10 + first.text11, "t6t7t8t9t10t11");
  // The engine's entry has no source for this field, so it stays empty.
  EXPECT_EQ(first.text12, "");
  EXPECT_EQ(first.value1, 9) << "low word of the engine's value";
  EXPECT_EQ(first.value2, 7) << "high word";

  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("LOGIN_E_EVT_QUERY_USER_INFO_RESULT user number:2"));
  // One account line per user is expected in the log, which shows that the line is written and the
  // value in it masked, not that logging was skipped.
  EXPECT_EQ(log.count("userInfo.account:"), 2u);
  for (const char* personal : {"alice.account@example.test", "Research Department", "13800001111"}) {
    EXPECT_FALSE(log.contains(personal)) << personal << " logged in clear";
  }
}

TEST_F(KroEventsQueryTest, UserInformationWithoutUsersPostsAnEmptyList) {
  const std::vector<tagLOGIN_S_USER_INFO_ENTRY> entries = {userEntry("carol@example.test")};
  const struct {
    unsigned int param1;
    unsigned int param2;
    bool withRecord;
  } cases[] = {{0, 0, true}, {206, 1, true}, {0, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.param1) + ", " + std::to_string(c.param2));
    journal.clear();
    // The answer comes from the main worker, so the delivery must be settled before the journal is
    // read; expectResult would look too early.
    deliverAndSettle(QOR_LOGIN_EVT_QUERY_USER_INFO_RESULT, c.param1, c.param2,
                     c.withRecord ? qor_login_testing::ArrayEventBytes(entries) : platform_common::Bytes());
    EXPECT_EQ(results(),
              std::vector<std::string>{"result OnQueryUserInfoResult(" + std::to_string(c.param1) + ", \"\", {list})"});
    const auto users = journal.record<std::vector<loginlogic::QueryUserInfoResult>>("OnQueryUserInfoResult");
    ASSERT_TRUE(users.has_value());
    EXPECT_TRUE(users->empty());
  }
}

}  // namespace

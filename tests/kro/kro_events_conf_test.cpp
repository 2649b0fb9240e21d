// The engine's guest-join answers and conference-link events: the two
// temporary accounts reach the anonymous join on the main worker with their
// secrets protected, the quick join's login result takes the account's
// conference server type and the record's tokens, and the anonymous-login
// answers reach the conference module on the engine's thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host_journal.h"
#include "kro_events_fixture.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager_status.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_login/quick_join_builder.h"
#include "qor_track/testing.h"
#include "zel_conf/testing.h"

namespace {

using kro_events_testing::KroEventsFixture;
using loginlogic::AnonymousJoinConf;
using qor_login_testing::PutText;

// The clear text behind a protected secret; a text that is not one reads as
// "<not protected>".
std::string reveal(const SecureString& secret) {
  // Zero-filled so that the result can be read as a terminated string.
  char clear[512] = {};
  // Undoes the protection in reverse, Base64 first and then the cipher. A non-zero return yields
  // the marker text, which makes a comparison with the expected secret fail visibly.
  if (loginlogic::EncryptUtils::getInst()->Base64DecodeThenDecrypt(std::string_view(secret.data(), secret.size()),
                                                                   clear, sizeof(clear)) != 0) {
    return "<not protected>";
  }
  return clear;
}

// While the gateway login is in progress (state 1) the guest join only keeps
// the account it was handed: what arrived can be read back without a login.
class KroEventsConfTest : public KroEventsFixture {
 protected:
  // The base fixture comes first; the conference journal is then emptied, and the login state is
  // set last so that each test begins with it.
  void SetUp() override {
    KroEventsFixture::SetUp();
    zel_conf_testing::Reset();
    loginlogic::LoginKRO::getInst().setKroState(1);
  }
  void TearDown() override {
    // Lets posted commands finish before the conference module is reset, so that a late one cannot
    // write into the journal of the next test.
    manager_testing::QuiesceModule();
    zel_conf_testing::Reset();
    KroEventsFixture::TearDown();
  }
  // Returns the account by value, so a test can go on checking it after later deliveries have
  // replaced the stored one.
  static loginlogic::TempAccountInfo stored() { return AnonymousJoinConf::getInst().getTempAccountInfo(); }
};

// Three answers in a row act on the same stored account: a good one fills it, a failed one is
// reported to the conference module, and a successful one without a record replaces it with an
// empty account.
TEST_F(KroEventsConfTest, TemporaryUserIsPostedWithItsSecretsProtected) {
  tagLOGIN_S_TEMP_USER_RESULT record{};
  PutText(record.account, "guest-1");
  PutText(record.accountPwd, "guest-password");
  PutText(record.confPwd, "conf-password");
  PutText(record.confId, "998877");
  record.confServerType = 5;
  {
    kro_events_testing::WorkerGate gate;
    deliver(QOR_LOGIN_EVT_GET_TEMPUSER_RESULT, 0, 0, platform_common::CopyBytes(&record, sizeof(record)));
    EXPECT_EQ(stored().account, "") << "nothing runs on the engine's thread";
  }
  manager_testing::QuiesceModule();

  const loginlogic::TempAccountInfo account = stored();
  EXPECT_EQ(account.account, "guest-1");
  EXPECT_EQ(account.confId, "998877");
  EXPECT_EQ(account.confServerType, 5);
  // Both checks are needed: this one shows that the clear text is not stored, the next that the
  // stored text still decrypts to the password. An empty secret would pass this one alone.
  EXPECT_EQ(std::string(account.accountPwd.c_str()).find("guest-password"), std::string::npos);
  EXPECT_EQ(reveal(account.accountPwd), "guest-password");
  EXPECT_EQ(reveal(account.confPwd), "conf-password");

  // A failed account is posted like a good one: it ends as state 1 there.
  deliverAndSettle(QOR_LOGIN_EVT_GET_TEMPUSER_RESULT, 111070009, 0,
                   platform_common::CopyBytes(&record, sizeof(record)));
  // The journal has been collecting since SetUp, so exactly one report also means that the
  // successful account before it caused none.
  const auto reports = zel_conf_testing::Calls("NotifyAnonymousLoginStatus");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].fields.at("state"), "1");
  EXPECT_EQ(reports[0].thread, manager_testing::MainWorkerThreadId());

  // Code 0 with no record: the account kept from the first answer, "guest-1", must not survive it.
  deliverAndSettle(QOR_LOGIN_EVT_GET_TEMPUSER_RESULT, 0, 0);
  EXPECT_EQ(stored().account, "");
  EXPECT_TRUE(stored().accountPwd.empty());
}

// One record feeds two stores: the guest account kept for the anonymous join and the login result
// held by LoginKRO. The access token is given different values in the record and in its nested
// user data, so the result shows which one won.
TEST_F(KroEventsConfTest, QuickJoinPostsTheAccountAndTheLoginResultOfItsRecord) {
  qor_login_testing::QuickJoinBuilder builder;
  // A reference into the builder, so everything has to be filled in before TakeEventBytes is
  // called.
  tagLOGIN_S_QUICK_JOIN_RESULT& record = builder.Data();
  PutText(record.account, "quick-guest");
  PutText(record.accountPwd, "quick-password");
  PutText(record.confPwd, "quick-conf-password");
  PutText(record.kroToken, "record-access-token");
  PutText(record.refreshToken, "record-refresh-token");
  // Uses all eight bytes, so a copy through a 32-bit value would arrive as 0x55667788 and fail the
  // comparison.
  record.refreshValidPeriod = 0x1122334455667788ull;
  record.confServerType = 5;
  PutText(builder.UserData().Data().ucLoginSecret, "uc-secret");
  PutText(builder.UserData().Data().paidAccountSecret, "paid-secret");
  PutText(builder.UserData().Data().kroToken, "user-data-token");
  ASSERT_TRUE(builder.SetExtension(true, "ext", 3, 4));
  // The conference module is joining: an RTC quick join stores its login result.
  zel_conf_testing::SetIsJoiningConf(1);

  {
    kro_events_testing::WorkerGate gate;
    deliver(QOR_LOGIN_EVT_QUICK_ANONYMOUS_JOIN_CONF_RESULT, 0, 0, builder.TakeEventBytes());
    // Telemetry is done on the engine's thread, before the posted join can run.
    const auto steps = qor_track::testing::CallsOf("Track_AddSubEvent");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].args["indexName"].asString(), "ut_index_join_conf_time_statistics");
    EXPECT_EQ(steps[0].args["step"].asString(), "GetTempUser");
    // Whether a conference is being joined is asked by the posted command, so the question must
    // not have been put while the worker is held.
    EXPECT_EQ(zel_conf_testing::CallCount("IsJoiningConf"), 0u);
  }
  manager_testing::QuiesceModule();

  const loginlogic::TempAccountInfo account = stored();
  EXPECT_TRUE(account.isQuickJoin);
  EXPECT_EQ(account.account, "quick-guest");
  EXPECT_EQ(reveal(account.accountPwd), "quick-password");
  EXPECT_EQ(reveal(account.confPwd), "quick-conf-password");
  EXPECT_TRUE(account.quickJoinExtension.present);
  EXPECT_EQ(account.quickJoinExtension.text, "ext");

  // Tested for null before use, because the fields below are read through the pointer.
  const std::shared_ptr<loginlogic::LoginResultInfo> result = loginlogic::LoginKRO::getInst().getLoginResultInfo();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->result, 0);
  EXPECT_EQ(result->kroToken, "record-access-token") << "the record's tokens replace the user data's";
  EXPECT_EQ(result->refreshToken, "record-refresh-token");
  EXPECT_EQ(result->refreshValidPeriod, 0x1122334455667788ull);
  EXPECT_EQ(result->confServerType, 5);
  // The secrets nested in the user data must be protected in the login result too; reveal would
  // give its marker for one stored as clear text.
  EXPECT_EQ(reveal(result->ucLoginSecret), "uc-secret");
  EXPECT_EQ(reveal(result->paidAccountSecret), "paid-secret");
  // Type 5 leads to one service configuration; the default account of type 0 in a later test leads
  // to none.
  EXPECT_EQ(zel_conf_testing::CallCount("ConfigServiceByQuickAnonymousJoinConf"), 1u);
}

// The login result keeps types 1 and 5 and turns 3 and -1 into 0, while the guest account stores
// each number as it came.
TEST_F(KroEventsConfTest, QuickJoinServerTypeIsTheAccountsOneOrZero) {
  zel_conf_testing::SetIsJoiningConf(1);
  const struct {
    int32_t accountType;
    int32_t expected;
  } cases[] = {{1, 1}, {3, 0}, {5, 5}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accountType);
    // The login result outlives a delivery, so it is reset to keep a type stored by one case, such
    // as the 5 before the -1, from standing in for the next.
    loginlogic::LoginKRO::getInst().resetLoginResult();
    qor_login_testing::QuickJoinBuilder builder;
    builder.Data().confServerType = c.accountType;
    deliverAndSettle(QOR_LOGIN_EVT_QUICK_ANONYMOUS_JOIN_CONF_RESULT, 0, 0, builder.TakeEventBytes());
    const std::shared_ptr<loginlogic::LoginResultInfo> result = loginlogic::LoginKRO::getInst().getLoginResultInfo();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->confServerType, c.expected);
    EXPECT_EQ(stored().confServerType, c.accountType) << "the account keeps its own value";
  }
}

// The same empty answer is delivered twice, first with no conference being joined and then with
// one. Only the second may reach the stored account, which then holds default values apart from
// the quick-join mark.
TEST_F(KroEventsConfTest, QuickJoinWithoutRecordPostsADefaultQuickAccount) {
  deliverAndSettle(QOR_LOGIN_EVT_QUICK_ANONYMOUS_JOIN_CONF_RESULT, 0, 0);
  // Not joining: only the site detection starts, nothing reaches the account.
  EXPECT_EQ(zel_conf_testing::CallCount("IsJoiningConf"), 1u);
  // The mark is what tells the two deliveries apart, since the account text is empty either way.
  EXPECT_FALSE(stored().isQuickJoin);

  zel_conf_testing::SetIsJoiningConf(1);
  deliverAndSettle(QOR_LOGIN_EVT_QUICK_ANONYMOUS_JOIN_CONF_RESULT, 0, 0);
  const loginlogic::TempAccountInfo account = stored();
  EXPECT_TRUE(account.isQuickJoin);
  EXPECT_EQ(account.account, "");
  EXPECT_EQ(account.result, 0u);
  EXPECT_EQ(account.confServerType, 0);
  EXPECT_EQ(zel_conf_testing::CallCount("ConfigServiceByQuickAnonymousJoinConf"), 0u) << "an MCU conference";
}

// The login status reads the server type the quick join's result carries.
TEST_F(KroEventsConfTest, StatusCarriesTheResultsConferenceServerType) {
  loginlogic::LoginResultInfo result;
  loginlogic::LoginManagerInfo record;
  loginlogic::LoginStatusSources sources;
  EXPECT_EQ(loginlogic::makeLoginStatusInfo(record, result, sources).confServerType, 0);
  result.confServerType = 5;
  const loginlogic::LoginStatusInfo status = loginlogic::makeLoginStatusInfo(record, result, sources);
  EXPECT_EQ(status.confServerType, 5);
  // Stays 0 beside the 5, so the result's type must not spill into this second field.
  EXPECT_EQ(status.selfConfServerType, 0);
}

TEST_F(KroEventsConfTest, ConferenceAnswersReachTheConferenceModuleOnTheEnginesThread) {
  const struct {
    unsigned int eventId;
    const char* function;
    // Tells whether the handler still calls the conference module when the answer has no record;
    // only the cascading join does not.
    bool callsWithoutRecord;
  } cases[] = {
      {QOR_LOGIN_EVT_ANONYMOUS_AUTH_CONF_RESULT, "OnAnonymousAuthConfResult", true},
      {QOR_LOGIN_EVT_ANONYMOUS_SEND_SMS_RESULT, "OnAnonymousSendSmsResult", true},
      {QOR_LOGIN_EVT_ANONYMOUS_CHECK_SLIDER_RESULT, "OnAnonymousCheckSliderResult", true},
      {QOR_LOGIN_EVT_ANONYMOUS_GET_CONF_INFO_RESULT, "OnAnonymousGetConfInfoResult", true},
      {QOR_LOGIN_EVT_JOIN_CASCADING_CONF_RESULT, "OnJoinCascadingConfResult", false},
  };
  // One zero-filled buffer with a short text at its start serves as the record for all five
  // events; its content is not checked, only that there is one.
  std::vector<unsigned char> record(4096, 0);
  std::memcpy(record.data(), "conference", 10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    // The count below covers a single case, so calls from the previous one are dropped first.
    zel_conf_testing::ClearJournal();
    // The delivery with a record comes first, so calls[0] belongs to it and calls[1], where there
    // is one, to the delivery without. The unusual code 4242 makes a replaced value easy to see.
    deliver(c.eventId, 4242, 0, platform_common::CopyBytes(record.data(), record.size()));
    deliver(c.eventId, 0, 0);
    const auto calls = zel_conf_testing::Calls(c.function);
    ASSERT_EQ(calls.size(), c.callsWithoutRecord ? 2u : 1u);
    EXPECT_EQ(calls[0].fields.at("code"), "4242") << "the code passes unchanged";
    // The calls are read straight after the deliveries, with no settling, which fits handlers that
    // do their work on the engine's thread.
    EXPECT_EQ(calls[0].thread, qor_login_testing::EngineThreadId());
    if (c.callsWithoutRecord) {
      EXPECT_EQ(calls[1].fields.at("code"), "0");
    }
  }
}

// An answer without a record still produces a call, with empty text, so two deliveries must give
// two calls. The 1 and 2 passed with the first are not checked here.
TEST_F(KroEventsConfTest, JoinActionHandsItsTextOnAndAnEmptyOneForNoRecord) {
  deliver(QOR_LOGIN_EVT_JOIN_CONF_ACTION_NOTIFY, 1, 2, qor_login_testing::TextEventBytes("{\"action\":1}"));
  deliver(QOR_LOGIN_EVT_JOIN_CONF_ACTION_NOTIFY, 0, 0);
  const auto calls = zel_conf_testing::Calls("JoinConfActionNotify");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].fields.at("text"), "{\"action\":1}");
  EXPECT_EQ(calls[0].thread, qor_login_testing::EngineThreadId());
  EXPECT_EQ(calls[1].fields.at("text"), "");
}

}  // namespace

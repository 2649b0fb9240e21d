// The engine's guest-join answers and conference-link events: the two
// temporary accounts reach the anonymous join on the main worker with their
// secrets protected, the quick join's login result takes the account's
// conference server type and the record's tokens, and the anonymous-login
// answers reach the conference bridge on the engine's thread.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host_journal.h"
#include "kro_events_fixture.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_guest_join_pending.h"
#include "loginlogic_manager_status.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_login/quick_join_builder.h"
#include "qor_track/testing.h"

namespace {

using kro_events_testing::KroEventsFixture;
using loginlogic::pending_guest_join::HandedOver;
using qor_login_testing::PutText;

// The clear text behind a protected secret; a text that is not one reads as
// "<not protected>".
std::string reveal(const SecureString& secret) {
  char clear[512] = {};
  if (loginlogic::EncryptUtils::getInst()->Base64DecodeThenDecrypt(std::string_view(secret.data(), secret.size()),
                                                                   clear, sizeof(clear)) != 0) {
    return "<not protected>";
  }
  return clear;
}

class KroEventsConfTest : public KroEventsFixture {
 protected:
  void SetUp() override {
    KroEventsFixture::SetUp();
    loginlogic::pending_guest_join::setObserverForTest([this](const HandedOver& handed) {
      std::lock_guard<std::mutex> lock(mutex_);
      handed_.push_back(handed);
    });
  }
  void TearDown() override {
    manager_testing::QuiesceModule();
    loginlogic::pending_guest_join::setObserverForTest(nullptr);
    KroEventsFixture::TearDown();
  }
  std::vector<HandedOver> handed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return handed_;
  }
  std::vector<HandedOver> handedTo(const std::string& operation) {
    std::vector<HandedOver> found;
    for (const HandedOver& h : handed()) {
      if (h.operation == operation) found.push_back(h);
    }
    return found;
  }

 private:
  std::mutex mutex_;
  std::vector<HandedOver> handed_;
};

TEST_F(KroEventsConfTest, TemporaryUserIsPostedWithItsSecretsProtected) {
  tagLOGIN_S_TEMP_USER_RESULT record{};
  PutText(record.account, "guest-1");
  PutText(record.accountPwd, "guest-password");
  PutText(record.confPwd, "conf-password");
  PutText(record.confId, "998877");
  record.confServerType = 5;
  {
    kro_events_testing::WorkerGate gate;
    deliver(QOR_LOGIN_EVT_GET_TEMPUSER_RESULT, 111070009, 0, platform_common::CopyBytes(&record, sizeof(record)));
    EXPECT_TRUE(handed().empty()) << "nothing runs on the engine's thread";
  }
  manager_testing::QuiesceModule();

  const auto posted = handedTo("AnonymousJoinConf::getTempAccountResultProc");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].thread, manager_testing::MainWorkerThreadId());
  const loginlogic::TempAccountInfo& account = *posted[0].account;
  EXPECT_EQ(account.result, 111070009u) << "a failed account is posted like a good one";
  EXPECT_EQ(account.account, "guest-1");
  EXPECT_EQ(account.confId, "998877");
  EXPECT_EQ(std::string(account.accountPwd.c_str()).find("guest-password"), std::string::npos);
  EXPECT_EQ(reveal(account.accountPwd), "guest-password");
  EXPECT_EQ(reveal(account.confPwd), "conf-password");

  deliverAndSettle(QOR_LOGIN_EVT_GET_TEMPUSER_RESULT, 0, 0);
  const auto empty = handedTo("AnonymousJoinConf::getTempAccountResultProc");
  ASSERT_EQ(empty.size(), 2u);
  EXPECT_EQ(empty[1].account->account, "");
  EXPECT_TRUE(empty[1].account->accountPwd.empty());
}

TEST_F(KroEventsConfTest, QuickJoinPostsTheAccountAndTheLoginResultOfItsRecord) {
  qor_login_testing::QuickJoinBuilder builder;
  tagLOGIN_S_QUICK_JOIN_RESULT& record = builder.Data();
  PutText(record.account, "quick-guest");
  PutText(record.accountPwd, "quick-password");
  PutText(record.confPwd, "quick-conf-password");
  PutText(record.kroToken, "record-access-token");
  PutText(record.refreshToken, "record-refresh-token");
  record.refreshValidPeriod = 0x1122334455667788ull;
  record.confServerType = 5;
  PutText(builder.UserData().Data().ucLoginSecret, "uc-secret");
  PutText(builder.UserData().Data().paidAccountSecret, "paid-secret");
  PutText(builder.UserData().Data().kroToken, "user-data-token");
  ASSERT_TRUE(builder.SetExtension(true, "ext", 3, 4));

  {
    kro_events_testing::WorkerGate gate;
    deliver(QOR_LOGIN_EVT_QUICK_ANONYMOUS_JOIN_CONF_RESULT, 0, 0, builder.TakeEventBytes());
    // Telemetry and the time-out are done on the engine's thread, before the
    // posted join can run.
    const auto steps = qor_track::testing::CallsOf("Track_AddSubEvent");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].args["indexName"].asString(), "ut_index_join_conf_time_statistics");
    EXPECT_EQ(steps[0].args["step"].asString(), "GetTempUser");
    const auto saved = handedTo("LoginKRO::SaveMrcTimeoutSecs");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].thread, qor_login_testing::EngineThreadId());
    EXPECT_TRUE(handedTo("AnonymousJoinConf::doQuickAnonymousJoinConf").empty());
  }
  manager_testing::QuiesceModule();

  const auto joins = handedTo("AnonymousJoinConf::doQuickAnonymousJoinConf");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].thread, manager_testing::MainWorkerThreadId());
  const loginlogic::TempAccountInfo& account = *joins[0].account;
  const loginlogic::LoginResultInfo& result = *joins[0].result;
  EXPECT_TRUE(account.isQuickJoin);
  EXPECT_EQ(account.account, "quick-guest");
  EXPECT_EQ(reveal(account.accountPwd), "quick-password");
  EXPECT_EQ(reveal(account.confPwd), "quick-conf-password");
  EXPECT_TRUE(account.quickJoinExtension.present);
  EXPECT_EQ(account.quickJoinExtension.text, "ext");

  EXPECT_EQ(result.result, 0);
  EXPECT_EQ(result.kroToken, "record-access-token") << "the record's tokens replace the user data's";
  EXPECT_EQ(result.refreshToken, "record-refresh-token");
  EXPECT_EQ(result.refreshValidPeriod, 0x1122334455667788ull);
  EXPECT_EQ(result.confServerType, 5);
  EXPECT_EQ(reveal(result.ucLoginSecret), "uc-secret");
  EXPECT_EQ(reveal(result.paidAccountSecret), "paid-secret");
}

TEST_F(KroEventsConfTest, QuickJoinServerTypeIsTheAccountsOneOrZero) {
  const struct {
    int32_t accountType;
    int32_t expected;
  } cases[] = {{0, 0}, {1, 1}, {3, 0}, {5, 5}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accountType);
    qor_login_testing::QuickJoinBuilder builder;
    builder.Data().confServerType = c.accountType;
    const std::size_t before = handedTo("AnonymousJoinConf::doQuickAnonymousJoinConf").size();
    deliverAndSettle(QOR_LOGIN_EVT_QUICK_ANONYMOUS_JOIN_CONF_RESULT, 0, 0, builder.TakeEventBytes());
    const auto joins = handedTo("AnonymousJoinConf::doQuickAnonymousJoinConf");
    ASSERT_EQ(joins.size(), before + 1);
    EXPECT_EQ(joins.back().result->confServerType, c.expected);
    EXPECT_EQ(joins.back().account->confServerType, c.accountType) << "the account keeps its own value";
  }
}

TEST_F(KroEventsConfTest, QuickJoinWithoutRecordPostsDefaultsWith412100000) {
  deliverAndSettle(QOR_LOGIN_EVT_QUICK_ANONYMOUS_JOIN_CONF_RESULT, 0, 0);
  const auto joins = handedTo("AnonymousJoinConf::doQuickAnonymousJoinConf");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].result->result, 412100000);
  EXPECT_EQ(joins[0].result->confServerType, 0);
  EXPECT_TRUE(joins[0].result->kroToken.empty());
  EXPECT_EQ(joins[0].account->account, "");
  EXPECT_TRUE(joins[0].account->isQuickJoin);
  EXPECT_EQ(joins[0].account->result, 0u);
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
  EXPECT_EQ(status.selfConfServerType, 0);
}

TEST_F(KroEventsConfTest, ConferenceAnswersReachTheBridgeOnTheEnginesThread) {
  const struct {
    unsigned int eventId;
    const char* operation;
    bool takesRecord;
  } cases[] = {
      {QOR_LOGIN_EVT_ANONYMOUS_AUTH_CONF_RESULT, "CallConfManager::OnLoginAnonymousAuthConfResult", true},
      {QOR_LOGIN_EVT_ANONYMOUS_SEND_SMS_RESULT, "CallConfManager::OnLoginAnonymousSendSmsResult", false},
      {QOR_LOGIN_EVT_ANONYMOUS_CHECK_SLIDER_RESULT, "CallConfManager::OnLoginAnonymousCheckSliderResult", true},
      {QOR_LOGIN_EVT_ANONYMOUS_GET_SLIDER_RESULT, "CallConfManager::OnLoginAnonymousGetSliderResult", true},
      {QOR_LOGIN_EVT_ANONYMOUS_GET_CONF_INFO_RESULT, "CallConfManager::OnLoginAnonymousGetConfInfoResult", true},
      {QOR_LOGIN_EVT_JOIN_CASCADING_CONF_RESULT, "CallConfManager::OnLoginJoinCascadingConfResult", true},
  };
  const char record[16] = "conference";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    deliver(c.eventId, 4242, 0, platform_common::CopyBytes(record, sizeof(record)));
    deliver(c.eventId, 0, 0);
    const auto calls = handedTo(c.operation);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].code, 4242u) << "the code passes unchanged";
    EXPECT_EQ(calls[0].hadRecord, c.takesRecord);
    EXPECT_EQ(calls[0].thread, qor_login_testing::EngineThreadId());
    EXPECT_EQ(calls[1].code, 0u);
    EXPECT_FALSE(calls[1].hadRecord);
  }
}

TEST_F(KroEventsConfTest, JoinActionHandsItsTextOnAndAnEmptyOneForNoRecord) {
  deliver(QOR_LOGIN_EVT_JOIN_CONF_ACTION_NOTIFY, 1, 2, qor_login_testing::TextEventBytes("{\"action\":1}"));
  deliver(QOR_LOGIN_EVT_JOIN_CONF_ACTION_NOTIFY, 0, 0);
  const auto calls = handedTo("CallConfManager::JoinConfActionNotify");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, "{\"action\":1}");
  EXPECT_EQ(calls[0].thread, qor_login_testing::EngineThreadId());
  EXPECT_EQ(calls[1].text, "");
}

}  // namespace

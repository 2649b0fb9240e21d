// The login engine stand-in's scripted answers (delivered, dropped, held back,
// doubled) and its simulated access gateway with accounts from JSON.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "qor_login/events.h"
#include "qor_login/qor_login_kro.h"
#include "qor_login/scripted_answers.h"
#include "qor_login/simulated_gateway.h"
#include "qor_login/testing.h"

namespace qor_login_testing {
namespace {

// Sends authorize and logout calls through the engine and checks which events come back, first
// with answers scripted per call, then with a simulated gateway that decides from a list of
// accounts. Record is the registered callback and appends a copy of each event to g_seen. Events
// waits until the engine is idle and returns the whole list so far, so later checks in a test use
// indexes past the earlier ones. The fixture empties the list before each test and removes gateway
// and scripts after it.
struct Seen {
  unsigned int id;
  unsigned int param1;
  unsigned int param2;
  int32_t sno;
  std::string kroToken;
  std::string uuid;
  std::string refreshToken;
  int32_t expires;
};

std::mutex g_mutex;
std::vector<Seen> g_seen;

// Texts are copied into strings during the callback, so no entry points into data after it
// returns. Events other than the user-data result keep zeros and empty texts.
void Record(unsigned int id, unsigned int param1, unsigned int param2, const void* data) {
  Seen seen{id, param1, param2, 0, "", "", "", 0};
  if (id == QOR_LOGIN_EVT_KRO_AUTHORIZE_USERDATA_RESULT && data != nullptr) {
    const auto* user = static_cast<const tagLOGIN_S_KRO_USER_DATA*>(data);
    seen.sno = user->sno;
    seen.kroToken = user->kroToken;
    seen.uuid = user->uuid;
    seen.refreshToken = user->refreshToken;
    seen.expires = user->expires;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_seen.push_back(seen);
}

// Waiting comes before locking, because Record needs g_mutex to finish and a wait with the lock
// held could never end.
std::vector<Seen> Events() {
  EXPECT_TRUE(WaitIdle());
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_seen;
}

// The secret goes into the password for type 0 and into the refresh token for other types. The
// struct starts zeroed and copies stop one byte short, so the texts stay terminated. The return
// value tells only whether the call was accepted; the login outcome comes as an event.
int Authorize(uint32_t authType, const std::string& user, const std::string& secret, int sno) {
  tagLOGIN_S_AUTHORIZE_PARAM param{};
  param.auth_type = authType;
  std::strncpy(param.username, user.c_str(), sizeof(param.username) - 1);
  if (authType == 0) {
    std::strncpy(param.password, secret.c_str(), sizeof(param.password) - 1);
  } else {
    std::strncpy(param.refresh_token, secret.c_str(), sizeof(param.refresh_token) - 1);
  }
  std::strncpy(param.server_addr, "gw.test", sizeof(param.server_addr) - 1);
  param.server_port = 443;
  param.sno = sno;
  return qor_login_authorize_and_get_userdata(&param);
}

class QorLoginSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    ClearScriptedAnswers();
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_seen.clear();
    }
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&Record), 0);
  }
  void TearDown() override {
    RemoveSimulatedGateway();
    ClearScriptedAnswers();
    Reset();
  }
};

TEST_F(QorLoginSimTest, ScriptedAnswersDeliverDropHoldAndDouble) {
  // Accepted calls use the entries in order, one each. Call 1 gives no event, call 2 is held, call
  // 3 gives two, call 4 gives one and call 5 repeats the last entry, which makes four events. The
  // argument of LogoutAnswer arrives as param1 and the caller's number as param2.
  ScriptAnswers("qor_login_logout", {{AnswerFate::kDrop, LogoutAnswer(0)},
                                     {AnswerFate::kHold, LogoutAnswer(0)},
                                     {AnswerFate::kDuplicate, LogoutAnswer(0)},
                                     {AnswerFate::kDeliver, LogoutAnswer(7)}});
  ASSERT_EQ(qor_login_logout(1), 0);
  EXPECT_TRUE(Events().empty()) << "dropped";
  ASSERT_EQ(qor_login_logout(2), 0);
  EXPECT_TRUE(Events().empty()) << "held";
  EXPECT_EQ(HeldAnswerCount(), 1u);
  ASSERT_EQ(qor_login_logout(3), 0);
  ASSERT_EQ(qor_login_logout(4), 0);
  ASSERT_EQ(qor_login_logout(5), 0);  // the last answer repeats
  auto events = Events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].param2, 3u);
  EXPECT_EQ(events[1].param2, 3u);
  EXPECT_EQ(events[2].param1, 7u);
  EXPECT_EQ(events[2].param2, 4u);
  EXPECT_EQ(events[3].param2, 5u);

  // The answer to call 2 arrives now, behind those to calls 3, 4 and 5, so a receiver has to match
  // answers by param2 and not by order.
  EXPECT_EQ(ReleaseHeldAnswers(), 1u);
  events = Events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[4].id, QOR_LOGIN_EVT_LOGOUT_RESULT);
  EXPECT_EQ(events[4].param2, 2u);
  EXPECT_EQ(HeldAnswerCount(), 0u);
}

TEST_F(QorLoginSimTest, RefusedCallsGetNoScriptedAnswer) {
  ScriptAnswers("qor_login_authorize_and_get_userdata", {{AnswerFate::kDeliver, AuthorizeAnswer(0)}});
  ForceResult("qor_login_authorize_and_get_userdata", 5, 1);
  EXPECT_EQ(Authorize(0, "u", "p", 1), 5);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(Authorize(0, "u", "p", 2), 0);
  const auto events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].sno, 2);
}

TEST_F(QorLoginSimTest, AccountsFileIsCheckedOnParse) {
  std::vector<SimulatedAccount> accounts;
  std::string error;
  EXPECT_FALSE(ParseSimulatedAccounts("not json", accounts, error));
  EXPECT_FALSE(ParseSimulatedAccounts(R"({"users":[]})", accounts, error));
  EXPECT_FALSE(ParseSimulatedAccounts(R"({"accounts":[{"username":"a"}]})", accounts, error));
  EXPECT_NE(error.find("password"), std::string::npos);
  ASSERT_TRUE(ParseSimulatedAccounts(
      R"({"accounts":[{"username":"a","password":"p"},{"username":"b","password":"q","uuid":"u-b","corp_id":"c","token_validity_s":60}]})",
      accounts, error));
  // Exactly two accounts also shows that the failed parses above left nothing in the shared
  // vector.
  ASSERT_EQ(accounts.size(), 2u);
  // Left-out fields get defaults: the uuid is "sim-uuid-" plus the user name, and the validity is
  // 3600 seconds.
  EXPECT_EQ(accounts[0].uuid, "sim-uuid-a");
  EXPECT_EQ(accounts[0].tokenValiditySeconds, 3600);
  EXPECT_EQ(accounts[1].corpId, "c");
  EXPECT_EQ(accounts[1].tokenValiditySeconds, 60);
}

TEST_F(QorLoginSimTest, GatewayLogsInByPasswordThenByIssuedRefreshToken) {
  std::string error;
  ASSERT_TRUE(InstallSimulatedGatewayFromJson(
      R"({"accounts":[{"username":"demo","password":"pw","uuid":"u-1","token_validity_s":120}]})", error));
  ASSERT_EQ(Authorize(0, "demo", "wrong", 1), 0);
  ASSERT_EQ(Authorize(0, "nobody", "pw", 2), 0);
  ASSERT_EQ(Authorize(0, "demo", "pw", 3), 0);
  auto events = Events();
  ASSERT_EQ(events.size(), 3u);
  // A wrong password and an unknown user give the same code.
  EXPECT_EQ(events[0].param1, 412100011u);
  EXPECT_EQ(events[0].sno, 1);
  EXPECT_EQ(events[1].param1, 412100011u);
  EXPECT_EQ(events[2].param1, 0u);
  EXPECT_EQ(events[2].sno, 3);
  EXPECT_EQ(events[2].uuid, "u-1");
  EXPECT_EQ(events[2].expires, 120);
  EXPECT_FALSE(events[2].kroToken.empty());
  // This must be a copy, since events is assigned anew below.
  const std::string refresh = events[2].refreshToken;
  ASSERT_FALSE(refresh.empty());

  ASSERT_EQ(Authorize(10, "", refresh, -1), 0);          // refresh-token login
  ASSERT_EQ(Authorize(22, "", "not-issued", 4), 0);      // user data with an unknown token
  ASSERT_EQ(Authorize(3, "", "", 5), 0);                 // app id: not simulated
  ASSERT_EQ(qor_login_logout(9), 0);
  events = Events();
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[3].param1, 0u);
  EXPECT_EQ(events[3].sno, -1);
  EXPECT_NE(events[3].kroToken, events[2].kroToken) << "each login gets a new token";
  EXPECT_EQ(events[4].param1, 412100015u);
  EXPECT_EQ(events[5].param1, 412100016u);
  EXPECT_EQ(events[6].id, QOR_LOGIN_EVT_LOGOUT_RESULT);
  EXPECT_EQ(events[6].param2, 9u);
  // The two successes are the password login with number 3 and the refresh-token login with number
  // -1.
  EXPECT_EQ(SimulatedSuccessCount(), 2u);

  RemoveSimulatedGateway();
  ASSERT_EQ(Authorize(0, "demo", "pw", 6), 0);
  EXPECT_EQ(Events().size(), 7u) << "no gateway, no answer";
}

}  // namespace
}  // namespace qor_login_testing

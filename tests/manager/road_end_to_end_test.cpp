// The login road from the host's call to its answers, through the facade, the
// main worker, the gateway login and a scripted login engine: one
// authorisation request per login, one report per outcome (pending callback
// first, then the result interface), logout completed once by the engine or
// the timer.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "host_journal.h"
#include "engine_road_fixture.h"
#include "qor_login/events.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"
#include "qor_login/userdata_builder.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_confctrl/testing.h"
#include "qor_login/kro_records.h"
#include "qor_os_adapter/testing.h"
#include "zel_conf/testing.h"
#include "zelsdk_login.h"

namespace {

using namespace loginlogic;
using manager_testing::HostJournal;
using manager_testing::JournalCallback;
using manager_testing::JournalGlobal;
using manager_testing::JournalResults;

// Sets up scripted engine answers, starts logins, logouts and renewals through LoginLogic or
// directly on the main worker, and compares the journal and the recorded engine calls with the
// expected ones. Where an answer is wanted, its responder is installed before the action starts;
// drain() follows the action, and only then are the journal, the record and the gateway state
// read. Answers come back as injected events and are matched to their request by the serial number
// that the responders take from the recorded call. Where a late timer could add a report or a
// request, the test advances the mirt clock and compares again.
constexpr char kAuthorize[] = "qor_login_authorize_and_get_userdata";
constexpr char kLogout[] = "qor_login_logout";

class RoadEndToEndTest : public manager_testing::EngineRoadFixture {
 protected:
  RoadEndToEndTest() : EngineRoadFixture(JournalResults::kLogout) {}

  // The engine answers every authorisation with user data of `code` echoing
  // the request's serial number.
  // The serial number answered is the request's plus `snoShift`; `copies`
  // answers are sent.
  void answerAuthorisation(unsigned int code, int snoShift = 0, int copies = 1) {
    // The responder stays installed after the first answer, so renewals later in the same test are
    // answered too. It reads answeredLocalIp_ through `this` each time it runs, not when it is
    // installed, and therefore needs the fixture to be alive for every engine call it answers.
    qor_login_testing::SetAutoResponder(kAuthorize, [this, code, snoShift, copies](
                                                        const qor_login_testing::EngineCall& call) {
      // Held for the whole batch, so responders running on different threads cannot grow the
      // vector or mix their copies at the same time.
      std::lock_guard<std::mutex> lock(buildersMutex_);
      for (int copy = 0; copy < copies; ++copy) {
        // Each builder belongs to the fixture, so its data outlives this responder call. The
        // separate heap allocation also keeps the `builder` reference valid when a later push_back
        // moves the vector's storage.
        builders_.push_back(std::make_unique<qor_login_testing::UserDataBuilder>());
        qor_login_testing::UserDataBuilder& builder = *builders_.back();
        // The login accepts only an answer to its own serial number. A request with serial 4 is
        // answered as 4 with shift 0, and as 9 with shift 5, which matches nothing that is
        // pending.
        builder.Data().sno = std::stoi(call.fields.at("sno")) + snoShift;
        qor_login_testing::PutText(builder.Data().uuid, "uuid-e2e");
        qor_login_testing::PutText(builder.Data().kroToken, "kro-token-e2e");
        qor_login_testing::PutText(builder.Data().refreshToken, "refresh-token-e2e");
        qor_login_testing::PutText(builder.Data().localIp, answeredLocalIp_.c_str());
        builder.Data().expires = 3600;
        builder.Data().refreshValidPeriod = 7200;
        // The outcome code is an event parameter while the serial number sits inside the user
        // data. The logout answers in the tests below differ: they carry the serial as the second
        // event parameter and have no data.
        qor_login_testing::InjectEvent(QOR_LOGIN_EVT_KRO_AUTHORIZE_USERDATA_RESULT, code, 0,
                                       builder.TakeEventBytes());
      }
    });
  }
  static AuthorizeInfo accountRequest() {
    AuthorizeInfo request;
    request.authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
    request.username = "alice";
    request.password = SecureString("e2e-password");
    request.loginAddress = "gateway.example";
    request.loginPort = 443;
    request.localIp = "10.0.0.9";
    return request;
  }
  // Logs in with the standard account and drains, so the caller can read the journal straight
  // away. A failed ASSERT here leaves only this helper, not the calling test. The callback is
  // handed over with `new` and not deleted here.
  void login(const std::string& name) {
    AuthorizeInfo request = accountRequest();
    ASSERT_EQ(0, LoginLogic::getInst().login(request, new JournalCallback(journal_, name)));
    drain();
  }

  // Empty unless a test sets it; the answers then carry an empty local address.
  std::string answeredLocalIp_;  // the local address the engine's answers name
  std::mutex buildersMutex_;
  std::vector<std::unique_ptr<qor_login_testing::UserDataBuilder>> builders_;
};

TEST_F(RoadEndToEndTest, AnAccountLoginSucceedsOnceThroughTheEngine) {
  answerAuthorisation(0);
  login("login");
  EXPECT_EQ(1u, qor_login_testing::CallCount(kAuthorize));
  EXPECT_EQ((std::vector<std::string>{"login onSuccess", "OnLoginResultExt 0 success"}), journal_.entries());
  const LoginManagerInfo record = manager().getLoginManagerInfo();
  // The two flags part here: the intent outlasts the success, because later renewals need it,
  // while the in-progress flag drops as soon as the login has its answer.
  EXPECT_TRUE(record.loginIntent);
  EXPECT_FALSE(record.isInLogininging);
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, LoginKRO::getInst().getKroState());
}

// Both copies in the first half carry the right serial number, so it is the already finished
// login, not a mismatch, that keeps the second copy from being reported. The second half turns
// this round: the login is still waiting, but the serial is wrong.
TEST_F(RoadEndToEndTest, ADuplicatedAnswerIsReportedOnceAndAStaleOneNotAtAll) {
  answerAuthorisation(0, 0, 2);
  login("duplicated");
  EXPECT_EQ((std::vector<std::string>{"duplicated onSuccess", "OnLoginResultExt 0 success"}), journal_.entries());

  LoginLogic::getInst().logout(nullptr);
  drain();
  // The baseline is taken after the logout has drained, so whatever the logout itself reported
  // does not count against the stale answer.
  const size_t afterLogout = journal_.entries().size();
  answerAuthorisation(0, 5);
  login("stale");
  EXPECT_EQ(afterLogout, journal_.entries().size()) << "a stale serial number reaches nobody";
  EXPECT_TRUE(manager().getLoginManagerInfo().isInLogininging) << "the login still waits for its own answer";
}

TEST_F(RoadEndToEndTest, AFailedFirstLoginIsReportedAtOnceAndNotRetried) {
  answerAuthorisation(412100001);
  login("login");
  // The entry ends in a space because the code is followed by an empty text, where a success has
  // the word "success".
  EXPECT_EQ((std::vector<std::string>{"login onFailure 412100001", "OnLoginResultExt 412100001 "}),
            journal_.entries());
  // Moves the clock far ahead to give a retry timer, had one been started, the chance to fire; the
  // call count must still be 1 afterwards.
  mirt_testing::AdvanceClock(120000);
  drain();
  EXPECT_EQ(1u, qor_login_testing::CallCount(kAuthorize));
  EXPECT_EQ(2u, journal_.entries().size());
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
}

TEST_F(RoadEndToEndTest, LogoutAfterALoginCompletesOnceByTheEnginesAnswer) {
  answerAuthorisation(0);
  login("login");
  // The responder has to be in place before logout() is called, since the engine's answer is what
  // completes this logout. It echoes the request's serial number so that the answer is taken as
  // belonging to it.
  qor_login_testing::SetAutoResponder(kLogout, [](const qor_login_testing::EngineCall& call) {
    qor_login_testing::InjectEvent(QOR_LOGIN_EVT_LOGOUT_RESULT, 0, static_cast<unsigned>(std::stoul(call.fields.at("sno"))));
  });
  ASSERT_EQ(0, LoginLogic::getInst().logout(new JournalCallback(journal_, "logout")));
  drain();
  EXPECT_EQ(1u, qor_login_testing::CallCount(kLogout));
  std::vector<std::string> expected = {"login onSuccess", "OnLoginResultExt 0 success", "logout onSuccess",
                                       "OnLogoutResult 0 success"};
  EXPECT_EQ(expected, journal_.entries());
  mirt_testing::AdvanceClock(5000);
  drain();
  EXPECT_EQ(expected, journal_.entries()) << "the timer cannot report a second time";
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
}

TEST_F(RoadEndToEndTest, APropagationReachingALoggedOutGatewayReportsNothing) {
  // Before any logout, and after one whose serial number the record still carries.
  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([this] { return manager().doReLogin(); }));
  drain();
  EXPECT_TRUE(journal_.entries().empty());
  // With a null callback there is no pending callback to fire, so the result interface's entry is
  // the only trace the logout leaves in the journal.
  LoginLogic::getInst().logout(nullptr);
  drain();
  ASSERT_EQ(std::vector<std::string>{"OnLogoutResult 0 success"}, journal_.entries());
  // The same propagation as before the logout, now with a used serial in the record. An unchanged
  // journal shows that it is not mistaken for a second logout to complete.
  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([this] { return manager().doReLogin(); }));
  drain();
  EXPECT_EQ(std::vector<std::string>{"OnLogoutResult 0 success"}, journal_.entries());
}

TEST_F(RoadEndToEndTest, LogoutWithoutALoginCompletesOnceAtOnce) {
  // No logout responder is installed and the clock has not moved when the journal is first
  // compared, so the completion seen there comes from neither an engine answer nor the timer.
  ASSERT_EQ(0, LoginLogic::getInst().logout(new JournalCallback(journal_, "logout")));
  drain();
  const std::vector<std::string> expected = {"logout onSuccess", "OnLogoutResult 0 success"};
  EXPECT_EQ(expected, journal_.entries());
  mirt_testing::AdvanceClock(5000);
  drain();
  EXPECT_EQ(expected, journal_.entries());
}

// The kick-out ends a login with the logout steps under serial 0 and without a
// timer: its completion is reported once, by the engine's answer when the
// gateway was logged in, at once when it was logged out already.
TEST_F(RoadEndToEndTest, AKickOutOfALoggedInGatewayCompletesOnceByTheEnginesAnswer) {
  answerAuthorisation(0);
  login("login");
  qor_login_testing::SetAutoResponder(kLogout, [](const qor_login_testing::EngineCall& call) {
    qor_login_testing::InjectEvent(QOR_LOGIN_EVT_LOGOUT_RESULT, 0, static_cast<unsigned>(std::stoul(call.fields.at("sno"))));
  });
  // doLogout() is called on the main worker, past the facade, and takes no callback. That is why
  // the expected journal holds only the result interface's entry for this logout.
  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([this] {
    manager().doLogout(0);
    return 0;
  }));
  drain();
  const auto logouts = qor_login_testing::Calls(kLogout);
  ASSERT_EQ(1u, logouts.size());
  EXPECT_EQ("0", logouts[0].fields.at("sno"));
  const std::vector<std::string> expected = {"login onSuccess", "OnLoginResultExt 0 success",
                                             "OnLogoutResult 0 success"};
  EXPECT_EQ(expected, journal_.entries());
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);

  // Later propagations carry serial 0 too, but nothing waits for them.
  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([this] { return manager().doReLogin(); }));
  mirt_testing::AdvanceClock(5000);
  drain();
  EXPECT_EQ(expected, journal_.entries());
}

TEST_F(RoadEndToEndTest, AKickOutOfALoggedOutGatewayCompletesOnceAtOnce) {
  // Fixes the precondition: this test covers the branch where the gateway has nothing to log out,
  // which the zero count of engine calls below confirms.
  ASSERT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, LoginKRO::getInst().getKroState());
  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([this] {
    manager().doLogout(0);
    return 0;
  }));
  drain();
  EXPECT_EQ(0u, qor_login_testing::CallCount(kLogout));
  const std::vector<std::string> expected = {"OnLogoutResult 0 success"};
  EXPECT_EQ(expected, journal_.entries());

  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([this] { return manager().doReLogin(); }));
  drain();
  EXPECT_EQ(expected, journal_.entries()) << "only the kick-out's own logout is completed";
}

}  // namespace

// Renewals copy the record, remember the asked auth type and go to the engine
// as a changed request of their own renewal type.
TEST_F(RoadEndToEndTest, RenewalsReachTheEngineAsTheirOwnAuthType) {
  // `renew` starts one renewal and returns the facade's result; `renewalType` is the auth type the
  // record must hold afterwards.
  struct Case {
    const char* name;
    std::function<int32_t()> renew;
    LOGINLOGIC_E_AUTH_TYPE renewalType;
  };
  const Case cases[] = {
      {"host refresh", [] { return LoginLogic::getInst().handlerAccessToken(); }, LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN},
      {"timer refresh", [] { return LoginLogic::getInst().refreshAccessToken(1); },
       LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN},
      {"user data", [] { return LoginLogic::getInst().refreshUserDataInfo(); },
       LOGINLOGIC_E_AUTH_TYPE_REFRESH_USER_DATA},
  };
  answerAuthorisation(0);
  login("login");
  // The list starts with the type of the account login, so the renewals are compared with it as
  // well as with each other. LastCall() can be dereferenced because the login above has already
  // reached the engine.
  std::vector<std::string> engineTypes = {qor_login_testing::LastCall(kAuthorize)->fields.at("auth_type")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count is taken anew for each case because calls pile up over the loop: it is 1 after the
    // login, then 2 and 3 after the first two renewals.
    const size_t before = qor_login_testing::CallCount(kAuthorize);
    ASSERT_EQ(0, c.renew());
    drain();
    ASSERT_EQ(before + 1, qor_login_testing::CallCount(kAuthorize)) << "one renewal request";
    const LoginManagerInfo record = manager().getLoginManagerInfo();
    EXPECT_TRUE(record.loginIntent);
    EXPECT_EQ(c.renewalType, record.authInfo.authType);
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, LoginKRO::getInst().getKroState()) << "still logged in";
    engineTypes.push_back(qor_login_testing::LastCall(kAuthorize)->fields.at("auth_type"));
  }
  // Each renewal goes out as a request kind of its own, none as the account login.
  for (size_t i = 0; i < engineTypes.size(); ++i) {
    for (size_t j = i + 1; j < engineTypes.size(); ++j) {
      EXPECT_NE(engineTypes[i], engineTypes[j]) << i << " and " << j;
    }
  }
}

// The renewals that events start reach the engine as one request each, while
// the login stays up; the one after a global fault goes to item 74's address,
// marked as the way back to the global service.
class EventRenewalsEndToEndTest : public RoadEndToEndTest {};

// One access description, as the host registers it.
class OneAccess : public ZELSDK::IAccessInfoList {
 public:
  // Keeps its own copy of the description, so the caller's structure may change or go away
  // afterwards.
  explicit OneAccess(const ZELSDK::tagAccessInfo& item) : item_(item) {}
  uint32_t GetCount() override { return 1; }
  // Returns the same entry for whatever index is asked, in line with the count of 1. The caller
  // has to supply a valid target, since it is written without a check.
  void GetItem(uint32_t /*index*/, ZELSDK::tagAccessInfo* item) override { *item = item_; }

 private:
  ZELSDK::tagAccessInfo item_;
};

TEST_F(EventRenewalsEndToEndTest, EventRenewalsReachTheEngineOnceEach) {
  const std::string globalAddress = "global.gateway.example";
  // std::string::copy() writes no terminator, so the zero-filled array provides it: the 22
  // characters of the address fill positions 0 to 21 and position 22 stays zero.
  char item[256] = {0};
  globalAddress.copy(item, globalAddress.size());
  ASSERT_EQ(0, QorSetGlobalCfg(QOR_CFG_ITEM_FAULT_RENEW_LOGIN_ADDRESS, item, sizeof(item)));
  struct Case {
    const char* name;
    std::function<void()> renew;
    LOGINLOGIC_E_AUTH_TYPE renewalType;
    bool toGlobal;
  };
  // The global case has to come last. It replaces the login address in the record with the global
  // one, while the cases before it expect the request to go to gateway.example.
  const Case cases[] = {
      {"new address", [] { LoginLogic::getInst().networkChange("10.0.0.10"); }, LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN,
       false},
      {"foreground", [] { LoginLogic::getInst().enterForeground(false); }, LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN, false},
      {"after a conference", [] { LoginLogic::getInst().refreshUserDataAfterConf(1); },
       LOGINLOGIC_E_AUTH_TYPE_REFRESH_USER_DATA, false},
      {"global fault over",
       [] {
         // Runs on the main worker through a synchronous command, unlike the other cases, which
         // use the facade. The result is dropped here; a renewal that did not start shows up in
         // the call count.
         MsgMainThreadMgr::getInst()->PushSyncCmd([] { return LoginManager::getInst().refreshAccessTokenToGlobal(); });
       },
       LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN, true},
  };
  answerAuthorisation(0);
  login("login");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = qor_login_testing::CallCount(kAuthorize);
    c.renew();
    drain();
    ASSERT_EQ(before + 1, qor_login_testing::CallCount(kAuthorize)) << "one renewal request";
    EXPECT_EQ(c.renewalType, manager().getLoginManagerInfo().authInfo.authType);
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, LoginKRO::getInst().getKroState()) << "still logged in";
    // Reads the recorded request back as the engine's own parameter structure, so the address and
    // the global mark are checked as the engine received them, not as the record holds them.
    const auto request = qor_login_testing::LastCall(kAuthorize)->RecordAs<tagLOGIN_S_AUTHORIZE_PARAM>();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(c.toGlobal ? 1u : 0u, static_cast<uint32_t>(request->isRefreshToGlobal));
    EXPECT_EQ(c.toGlobal ? globalAddress : std::string("gateway.example"), std::string(request->server_addr));
  }
}

// After a success the gateway hands on the access description registered for
// the result's local address and, in fault mode 2, the local takeover.
TEST_F(EventRenewalsEndToEndTest, ALoginSuccessHandsOnTheLocalAccessAndTheTakeoverMode) {
  struct Case {
    int faultMode;
    size_t takeovers;
  };
  ZELSDK::tagAccessInfo item{};
  std::snprintf(item.ip, sizeof(item.ip), "%s", "10.0.0.42");
  std::snprintf(item.access, sizeof(item.access), "%s", "lte");
  OneAccess list(item);
  ASSERT_EQ(0, LoginModule::GetNetService()->UpdateAccessDesc(&list));
  answeredLocalIp_ = "10.0.0.42";
  for (const Case& c : {Case{0, 0}, Case{2, 1}}) {
    SCOPED_TRACE(testing::Message() << "fault mode " << c.faultMode);
    // Both recorders start afresh in each round, so the expected numbers of takeover calls, 0 for
    // mode 0 and 1 for mode 2, hold for that round alone.
    zel_conf_testing::Reset();
    qor_confctrl_testing::Reset();
    // Set before the login, because the takeover is handed on as part of the login's success.
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, c.faultMode);
    answerAuthorisation(0);
    login("login " + std::to_string(c.faultMode));
    const auto takeovers = zel_conf_testing::Calls("SetLocalTakeoverModeChange");
    ASSERT_EQ(c.takeovers, takeovers.size());
    if (!takeovers.empty()) {
      EXPECT_EQ("2", takeovers[0].fields.at("mode"));
    }
    const auto access = qor_confctrl_testing::LastCall("qor_confctrl_update_global_access");
    ASSERT_TRUE(access.has_value());
    EXPECT_EQ("lte", access->RecordText());
    // Ends this round's login so that the next round starts a new one. No logout answer is
    // scripted in this test, so the clock is moved on to let the logout timer run out.
    LoginLogic::getInst().logout(nullptr);
    drain();
    mirt_testing::AdvanceClock(60000);
    drain();
  }
  // The last round leaves mode 2 behind; it is put back so that later tests do not inherit the
  // takeover. The access list is replaced as well, before the local `list` goes out of scope.
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0);
  LoginModule::GetNetService()->UpdateAccessDesc(nullptr);
}

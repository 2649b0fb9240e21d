// The gateway state machine driven through LoginKRO directly: refused events,
// serial numbers, refused starts reported in every state, logout rows, the exit
// of the logging-in state and the reaction to new login requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loginlogic_callbacks.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_types.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;

// Result of runStateMachine when the table has no row for the pair of current state and event.
constexpr int kNoRow = 412200008;
constexpr const char* kAuthorize = "qor_login_authorize_and_get_userdata";

// LoginKRO is a singleton, so its state, serial numbers and stored request carry over from test to
// test. Tests therefore set the state they need first and compare serial numbers with values read
// beforehand, not with fixed ones.
class KroStateMachineTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // With the clock standing still, a retry timer that a test starts cannot come due while the
    // test is still looking at it.
    mirt_testing::UseManualClock(1000000);
    // Every authorisation the engine receives is refused, so a start fails the
    // same way whether or not request building is linked in.
    qor_login_testing::ForceResult(kAuthorize, 412100001);
  }
  void TearDown() override {
    // The timer belongs to the singleton and would outlive the test, so it is stopped while the
    // manual clock is still in place, before real time runs again.
    MIRT_StopRelTimer_Safe(kro().getRetryTimer());
    mirt_testing::ClearTimerFailures();
    mirt_testing::UseRealClock();
    ManagerFixture::TearDown();
  }
  static LoginKRO& kro() { return LoginKRO::getInst(); }
  // The intent decides two things at a logout: whether the engine's login is ended too, and
  // whether the stored request and result survive.
  void setIntent(bool intent) {
    manager().updateLoginManagerInfo([intent](LoginManagerInfo& info) { info.loginIntent = intent; });
  }
  static LoginKroInfo request() {
    LoginKroInfo info;
    info.loginFlag = 1;
    info.loginAddress = "gateway.example";
    info.loginPort = 443;
    info.username = "alice";
    return info;
  }
  // Also serves as a neutral payload: with code 0 it describes no failure, as in the test of
  // refused events.
  static LoginResultInfo failure(int code, int sno) {
    LoginResultInfo result;
    result.result = code;
    result.sno = sno;
    return result;
  }
};

TEST_F(KroStateMachineTest, EventsWithoutRowAreRefusedAndChangeNothing) {
  struct Case {
    int state;
    unsigned int event;
    const char* loggedName;
  };
  // An event without a name is logged as "unknow" and can be told apart only by its number; that
  // holds for KRO_EVENT_RETRY_LOGIN and for 10.
  const std::vector<Case> cases = {
      {LOGINLOGIC_E_KRO_STATUS_UNLOGIN, KRO_EVENT_LOGIN_SUCCESS, "KRO_EVENT_LOGIN_SUCCESS"},
      {LOGINLOGIC_E_KRO_STATUS_UNLOGIN, KRO_EVENT_RECONNECT_SUCCESS, "KRO_EVENT_RECONNECT_SUCCESS"},
      {LOGINLOGIC_E_KRO_STATUS_UNLOGIN, KRO_EVENT_LOGIN_FAIL, "KRO_EVENT_LOGIN_FAIL"},
      {LOGINLOGIC_E_KRO_STATUS_UNLOGIN, KRO_EVENT_RETRY_LOGIN, "unknow"},
      {LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, KRO_EVENT_LOGIN_SUCCESS, "KRO_EVENT_LOGIN_SUCCESS"},
      {LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, KRO_EVENT_RECONNECT_SUCCESS, "KRO_EVENT_RECONNECT_SUCCESS"},
      {LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, KRO_EVENT_RETRY_LOGIN, "unknow"},
      {LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, KRO_EVENT_TIVRANE_302, "KRO_EVENT_TIVRANE_302"},
      {LOGINLOGIC_E_KRO_STATUS_LOGINING, KRO_EVENT_LOGOUT_SUCCESS, "KRO_EVENT_LOGOUT_SUCCESS"},
      {LOGINLOGIC_E_KRO_STATUS_LOGINING, KRO_EVENT_REFRESH_QEL_TOKEN_SUCCESS, "KRO_EVENT_REFRESH_QEL_TOKEN_SUCCESS"},
      {LOGINLOGIC_E_KRO_STATUS_LOGINING, 10, "unknow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << ", event " << c.event);
    // Sets the state directly instead of reaching it through events, so no case depends on the one
    // before it.
    kro().setKroState(c.state);
    const int loginSno = kro().getLoginSno();
    LoginResultInfo result = failure(0, 0);
    commonlib_testing::LogCapture log;
    EXPECT_EQ(kNoRow, kro().runStateMachine(c.event, &result));
    EXPECT_EQ(c.state, kro().getKroState());
    EXPECT_EQ(loginSno, kro().getLoginSno());
    // The log has to be flushed before it is read, or the expected line might not have reached the
    // capture yet.
    commonlib_testing::FlushLog();
    EXPECT_TRUE(log.contains(std::string("no match event. ulEvent = ") + c.loggedName + " [" +
                             std::to_string(c.event) + "], currenState=" + std::to_string(c.state)));
  }
}

// The login serial counts up and the reconnect serial counts down, and a start of either kind
// moves both. From 5 and -5, one login and one reconnect lead to 7 and -7.
TEST_F(KroStateMachineTest, EveryAttemptMovesBothSerialNumbersAndARefusedStartKeepsTheState) {
  const int loginSno = kro().getLoginSno();
  const int reconnectSno = kro().getReconnectSno();
  LoginKroInfo info = request();
  // Fired directly, a refused start only returns its code and leaves the state alone. The step to
  // logged out comes with startLogin and startReLogin, which the next test covers.
  EXPECT_NE(0, kro().runStateMachine(KRO_EVENT_START_LOGIN, &info));
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, kro().getKroState());
  EXPECT_NE(0, kro().runStateMachine(KRO_EVENT_START_RECONNECT, &info));
  EXPECT_EQ(loginSno + 2, kro().getLoginSno());
  EXPECT_EQ(reconnectSno - 2, kro().getReconnectSno());
  // The request of the attempt is the stored one, even when it was refused.
  ASSERT_TRUE(kro().getLoginKroInfo());
  EXPECT_EQ("gateway.example", kro().getLoginKroInfo()->loginAddress);
}

// A login or reconnect that cannot start is reported as a failure and leaves
// the gateway logged out, whatever state it was in.
TEST_F(KroStateMachineTest, RefusedStartIsReportedAndEndsLoggedOutInEveryState) {
  for (int state : {LOGINLOGIC_E_KRO_STATUS_UNLOGIN, LOGINLOGIC_E_KRO_STATUS_LOGINING,
                    LOGINLOGIC_E_KRO_STATUS_LOGIN_ED}) {
    for (bool reconnect : {false, true}) {
      SCOPED_TRACE(testing::Message() << "state " << state << ", reconnect " << reconnect);
      kro().setKroState(state);
      // A new capture for each of the six combinations, so that the count below belongs to a
      // single start.
      commonlib_testing::LogCapture log;
      const int result = reconnect ? kro().startReLogin(request()) : kro().startLogin(request());
      EXPECT_NE(0, result);
      EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, kro().getKroState());
      commonlib_testing::FlushLog();
      // Exactly one line: none would mean the refusal went unreported, two that the host could
      // hear of it twice.
      EXPECT_EQ(1u, log.count("state change success. ulEvent = KRO_EVENT_QOR_RETURN_ERROR"));
    }
  }
}

TEST_F(KroStateMachineTest, LogoutEndsTheEngineLoginOnlyWhenNobodyWantsToBeLoggedIn) {
  struct Case {
    int state;
    bool intent;
    size_t engineLogouts;
  };
  const std::vector<Case> cases = {
      {LOGINLOGIC_E_KRO_STATUS_UNLOGIN, false, 0},  // nothing to end: the logout is only reported
      {LOGINLOGIC_E_KRO_STATUS_LOGINING, false, 1},
      {LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, false, 1},
      {LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << ", intent " << c.intent);
    // Drops the engine calls recorded so far; otherwise the logout of an earlier case would be
    // counted in this one.
    qor_login_testing::Reset();
    setIntent(c.intent);
    kro().setKroState(c.state);
    // The payload is passed by address and its type goes with the event: a LoginKroInfo for a
    // start, a LoginResultInfo for a login result, an int32_t serial for a logout.
    int32_t sn = 42;
    commonlib_testing::LogCapture log;
    EXPECT_EQ(0, kro().runStateMachine(KRO_EVENT_START_LOGOUT, &sn));
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, kro().getKroState());
    const auto logouts = qor_login_testing::Calls("qor_login_logout");
    // Has to be an ASSERT, because the first call is looked at next and a wrong count must end the
    // test before that.
    ASSERT_EQ(c.engineLogouts, logouts.size());
    if (!logouts.empty()) {
      EXPECT_EQ("42", logouts[0].fields.at("sno"));
    }
    commonlib_testing::FlushLog();
    // Compares two truth values, so the line must appear in the logged-out case and must be
    // missing in the three others.
    EXPECT_EQ(c.state == LOGINLOGIC_E_KRO_STATUS_UNLOGIN, log.contains("in. sn: 42"));
  }
}

TEST_F(KroStateMachineTest, LeavingTheLoggingInStateStopsAScheduledRetry) {
  kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
  LoginKroInfo info = request();
  // With this flag set, the failed login below leaves a retry scheduled, which is what the logout
  // then has to cancel.
  info.autoReTryWhenLoginTimeout = 1;
  kro().setLoginKroInfo(info);
  LoginResultInfo result = failure(412100001, 0);
  ASSERT_EQ(0, kro().runStateMachine(KRO_EVENT_LOGIN_FAIL, &result));
  ASSERT_TRUE(kro().isRetryPending());
  ASSERT_EQ(1u, mirt_testing::ActiveTimers("loginlogic::LoginKRO::LoginKRO").size());

  int32_t sn = 0;
  ASSERT_EQ(0, kro().runStateMachine(KRO_EVENT_START_LOGOUT, &sn));
  EXPECT_FALSE(kro().isRetryPending());
  // Flag and timer are checked separately: a timer still running behind a cleared flag could start
  // a login after the user has logged out.
  EXPECT_TRUE(mirt_testing::ActiveTimers("loginlogic::LoginKRO::LoginKRO").empty());
}

TEST_F(KroStateMachineTest, NoLoginIntentClearsTheStoredRequestAndResultOnEnteringLoggedOut) {
  setIntent(false);
  kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED);
  kro().setLoginKroInfo(request());
  LoginResultInfo stored;
  stored.result = 0;
  stored.corpId = "corp-1";
  kro().setLoginResultInfo(&stored);
  int32_t sn = 0;
  ASSERT_EQ(0, kro().runStateMachine(KRO_EVENT_START_LOGOUT, &sn));
  EXPECT_EQ("", kro().getLoginAddress());
  EXPECT_EQ("", kro().getCorpId());

  // While the user still wants to be logged in, the request and the result stay.
  setIntent(true);
  // The first half emptied both the request and the result and ended logged out, so all three are
  // set up again before the second logout.
  kro().setLoginKroInfo(request());
  kro().setLoginResultInfo(&stored);
  kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED);
  ASSERT_EQ(0, kro().runStateMachine(KRO_EVENT_START_LOGOUT, &sn));
  EXPECT_EQ("gateway.example", kro().getLoginAddress());
  EXPECT_EQ("corp-1", kro().getCorpId());
}

// Counts into the test's variable; the manager destroys it when it is dropped unfired.
struct CountingCallback : CompletedCallback {
  // Keeps a reference, so the counter must live longer than the callback.
  explicit CountingCallback(int& count) : successes(count) {}
  void onSuccess(const LoginCompletedResult& /*result*/) override { ++successes; }
  void onFailure(int32_t /*result*/, std::string /*message*/) override {}
  int& successes;
};

// A change of the record that reaches a logged-out gateway without a logout
// (serial 0, none waited for) tells the host nothing.
TEST_F(KroStateMachineTest, ALogoutEventWithoutALogoutInProgressReportsNothing) {
  setIntent(false);
  int successes = 0;
  manager().getCallbackManager().setLogoutCallback(new CountingCallback(successes));
  kro().setKroState(LOGINLOGIC_E_KRO_STATUS_UNLOGIN);
  int32_t sn = 0;
  commonlib_testing::LogCapture log;
  EXPECT_EQ(0, kro().runStateMachine(KRO_EVENT_START_LOGOUT, &sn));
  commonlib_testing::FlushLog();
  EXPECT_EQ(0, successes);
  EXPECT_TRUE(log.contains("no logout in progress, nothing to complete"));
  // Makes the manager drop the callback now, while the counter it refers to still exists.
  manager().getCallbackManager().setLogoutCallback(nullptr);
}

// The host hears of a failure inside the machine's step; an event it fires
// from there is dropped, not run inside the step.
struct ReenteringCallback : CompletedCallback {
  void onSuccess(const LoginCompletedResult& /*result*/) override {}
  void onFailure(int32_t /*result*/, std::string /*message*/) override {
    LoginKroInfo info;
    // The empty request does no harm, since the event is turned away before it is used; the
    // unchanged serial number read next shows that no attempt began.
    nestedResult = LoginKRO::getInst().runStateMachine(KRO_EVENT_START_LOGIN, &info);
    nestedLoginSno = LoginKRO::getInst().getLoginSno();
  }
  // Stays -1 if the host is never called, which keeps that case apart from the 1 returned for a
  // dropped event.
  int nestedResult = -1;
  int nestedLoginSno = 0;
};

TEST_F(KroStateMachineTest, AnEventFiredWhileAnotherIsHandledIsDropped) {
  setIntent(true);
  ReenteringCallback callback;
  manager().getCallbackManager().setLoginCallback(&callback);
  kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
  const int loginSno = kro().getLoginSno();
  int32_t code = 412100001;
  commonlib_testing::LogCapture log;
  // The outer event still succeeds: dropping the nested one neither fails it nor stops its change
  // to logged out.
  EXPECT_EQ(0, kro().runStateMachine(KRO_EVENT_QOR_RETURN_ERROR, &code));
  // The callback lives on this test's stack, so it is unregistered right after the event and
  // before the checks.
  manager().getCallbackManager().setLoginCallback(nullptr);
  EXPECT_EQ(1, callback.nestedResult);
  EXPECT_EQ(loginSno, callback.nestedLoginSno);
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, kro().getKroState());
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("Recursive is Forbeddon ulEvent = 0"));
  // The machine takes events again afterwards.
  EXPECT_EQ(412200008, kro().runStateMachine(KRO_EVENT_LOGIN_SUCCESS, nullptr));
}

}  // namespace

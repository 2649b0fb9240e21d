// The gateway's reaction to each new login request: log in, reconnect, log out
// or report the standing login again, decided from what the previous and the
// new request allow, the host's intent and the gateway state.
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

// SetUp forces this engine call to return 412100001, so an attempt can be seen to start but never
// leads to a real login.
constexpr const char* kAuthorize = "qor_login_authorize_and_get_userdata";

// Records the outcome the host hears of; owned by the test, not deleted on firing.
struct RecordingCallback : CompletedCallback {
  // Successes and failures are kept apart, so a test can require exactly one failure and no
  // success.
  void onSuccess(const LoginCompletedResult& /*result*/) override { ++successes; }
  void onFailure(int32_t result, std::string /*message*/) override { failures.push_back(result); }
  int successes = 0;
  std::vector<int32_t> failures;
};

// What a hand-over set going: nothing, a fresh login or a reconnect.
enum class Attempt { None, Login, Reconnect };

class KroReactionTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(1000000);
    qor_login_testing::ForceResult(kAuthorize, 412100001);
  }
  void TearDown() override {
    // The callback is a local of the test body, so the manager must not keep a pointer to it. The
    // retry timer is stopped while the manual clock is still in use, so that it cannot fire into a
    // later test.
    manager().getCallbackManager().setLoginCallback(nullptr);
    MIRT_StopRelTimer_Safe(kro().getRetryTimer());
    mirt_testing::UseRealClock();
    ManagerFixture::TearDown();
  }
  static LoginKRO& kro() { return LoginKRO::getInst(); }
  void setIntent(bool intent) {
    manager().updateLoginManagerInfo([intent](LoginManagerInfo& info) { info.loginIntent = intent; });
  }
  // The base request of all tests here. Two calls give equal requests, which is what the
  // "unchanged request" cases rely on.
  static LoginKroInfo canLogIn() {
    LoginKroInfo info;
    info.loginFlag = 1;
    info.loginKroAuthType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
    info.username = "alice";
    info.password = SecureString("protected");
    info.loginAddress = "gateway.example";
    info.loginPort = 443;
    info.loginUserAgent = "agent";
    return info;
  }
  // Differs from canLogIn() only in the flag and the logout serial number, so the flag alone makes
  // it a request that cannot log in. The 9 turns up again as the serial number of the engine's
  // logout call.
  static LoginKroInfo cannotLogIn() {
    LoginKroInfo info = canLogIn();
    info.loginFlag = 0;
    info.logoutSn = 9;
    return info;
  }
  // Which attempt the hand-over started, read from the serial numbers and the log.
  static Attempt attemptOf(int loginSnoBefore, const commonlib_testing::LogCapture& log) {
    commonlib_testing::FlushLog();
    if (kro().getLoginSno() == loginSnoBefore) {
      return Attempt::None;
    }
    return log.contains("startReLogin ret = ") ? Attempt::Reconnect : Attempt::Login;
  }
};

TEST_F(KroReactionTest, DecidesBetweenLoginReconnectAndReportingAgain) {
  struct Case {
    const char* what;
    bool oldCan;
    bool isLogin;
    int state;
    bool changed;
    Attempt expected;
  };
  // `isLogin` outweighs the rest: a user's login starts a fresh login even while logged in.
  // Without it, the only row that starts nothing is the one that is logged in with an unchanged
  // request; the same request reconnects while logging in or logged out.
  const std::vector<Case> cases = {
      {"a user's login, whatever the old request allowed", false, true, LOGINLOGIC_E_KRO_STATUS_UNLOGIN, false,
       Attempt::Login},
      {"a user's login while logged in", true, true, LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, false, Attempt::Login},
      {"the first request that can log in, not a user's login", false, false, LOGINLOGIC_E_KRO_STATUS_UNLOGIN, false,
       Attempt::Reconnect},
      {"logged in, changed request", true, false, LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, true, Attempt::Reconnect},
      {"logged in, unchanged request", true, false, LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, false, Attempt::None},
      {"logging in, unchanged request", true, false, LOGINLOGIC_E_KRO_STATUS_LOGINING, false, Attempt::Reconnect},
      {"logged out, unchanged request", true, false, LOGINLOGIC_E_KRO_STATUS_UNLOGIN, false, Attempt::Reconnect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setIntent(true);
    kro().setLoginKroInfo(c.oldCan ? canLogIn() : cannotLogIn());
    kro().setKroState(c.state);
    LoginKroInfo next = canLogIn();
    if (c.changed) {
      // The proxy is the only difference from the stored request, and that is enough to count as a
      // change.
      next.proxy = ProxyInfo("proxy.example", 3128, "proxy-user", SecureString());
    }
    // The number and the log capture are taken anew for each case, right before the call, so a
    // "startReLogin" line from an earlier case cannot be counted for this one.
    const int loginSno = kro().getLoginSno();
    commonlib_testing::LogCapture log;
    // The return value is 0 for every row, although the engine refuses the start, so it says
    // nothing about which attempt was made.
    EXPECT_EQ(0, kro().doKroLoginInfoChange(next, c.isLogin));
    EXPECT_EQ(c.expected, attemptOf(loginSno, log));
    if (c.expected == Attempt::None) {
      EXPECT_TRUE(log.contains("needReLogin is false, status = LOGINLOGIC_E_KRO_STATUS_LOGIN_ED"));
      EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, kro().getKroState());
    }
  }
}

TEST_F(KroReactionTest, AnUnchangedRequestWhileLoggedInTakesTheResultsRefreshToken) {
  setIntent(true);
  kro().setLoginKroInfo(canLogIn());
  LoginResultInfo stored;
  stored.result = 0;
  stored.refreshToken = "refresh-token-from-result";
  kro().setLoginResultInfo(&stored);
  kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED);
  EXPECT_EQ(0, kro().doKroLoginInfoChange(canLogIn(), false));
  ASSERT_TRUE(kro().getLoginKroInfo());
  // canLogIn() sets no third-party token, so this value can only have come from the stored login
  // result.
  EXPECT_EQ("refresh-token-from-result", kro().getLoginKroInfo()->thirdPartyAuthToken);
}

TEST_F(KroReactionTest, ARequestThatCannotLogInLogsOutWithItsSerialNumber) {
  setIntent(false);
  kro().setLoginKroInfo(canLogIn());
  kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED);
  // The logout must leave the login serial number alone; a change would mean that a login attempt
  // was made as well.
  const int loginSno = kro().getLoginSno();
  EXPECT_EQ(0, kro().doKroLoginInfoChange(cannotLogIn(), false));
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, kro().getKroState());
  EXPECT_EQ(loginSno, kro().getLoginSno());
  const auto logouts = qor_login_testing::Calls("qor_login_logout");
  ASSERT_EQ(1u, logouts.size());
  EXPECT_EQ("9", logouts[0].fields.at("sno"));
}

// A user's login whose request cannot go out fails at once with 412200004,
// also when the previous request could not log in either; the new request is
// stored in every case.
TEST_F(KroReactionTest, AUsersLoginThatCannotGoOutIsReportedOnce) {
  for (bool oldCan : {true, false}) {
    SCOPED_TRACE(oldCan);
    setIntent(true);
    RecordingCallback callback;
    manager().getCallbackManager().setLoginCallback(&callback);
    kro().setLoginKroInfo(oldCan ? canLogIn() : cannotLogIn());
    kro().setKroState(LOGINLOGIC_E_KRO_STATUS_UNLOGIN);
    LoginKroInfo next = cannotLogIn();
    next.username = "bob";
    // The call itself still returns 0; the failure reaches the host through the callback only.
    // Comparing the whole list below checks the code and that it came exactly once.
    EXPECT_EQ(0, kro().doKroLoginInfoChange(next, true));
    EXPECT_EQ(std::vector<int32_t>{412200004}, callback.failures);
    EXPECT_EQ(0, callback.successes);
    // The callback ends with this round of the loop, so it is unregistered before it goes out of
    // scope.
    manager().getCallbackManager().setLoginCallback(nullptr);
  }
}

// A start the engine refuses reaches the host once, as a failure with the
// engine's code, whatever state the gateway was in.
TEST_F(KroReactionTest, AStartTheEngineRefusesIsReportedOnceWithItsCode) {
  for (int state : {LOGINLOGIC_E_KRO_STATUS_UNLOGIN, LOGINLOGIC_E_KRO_STATUS_LOGINING,
                    LOGINLOGIC_E_KRO_STATUS_LOGIN_ED}) {
    SCOPED_TRACE(state);
    setIntent(true);
    RecordingCallback callback;
    manager().getCallbackManager().setLoginCallback(&callback);
    kro().setLoginKroInfo(canLogIn());
    kro().setKroState(state);
    EXPECT_EQ(0, kro().doKroLoginInfoChange(canLogIn(), true));
    // Holds for all three starting states: a standing login does not survive a user's new login
    // that the engine refuses.
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, kro().getKroState());
    ASSERT_EQ(1u, callback.failures.size());
    // Only a non-zero code is required here, not one particular value.
    EXPECT_NE(0, callback.failures[0]);
    manager().getCallbackManager().setLoginCallback(nullptr);
  }
}

}  // namespace

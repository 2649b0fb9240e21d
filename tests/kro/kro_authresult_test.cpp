// Authorisation results on LoginKRO directly: stale serial numbers, the refresh
// timers a success starts (with the server's validity clamped), retries and
// their back-off, the answers that are never retried, and the retry timer's
// round trip through the main worker.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_types.h"
#include "loginlogic_utils.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;

// Hands authorisation results to the shared LoginKRO and checks the state, stored result and
// timers that follow. A result goes through loginResultProc, which needs a stored request and the
// logging-in state, so loggingIn runs before it. A success arms refresh timers; a retryable
// failure arms the retry timer, whose expiry posts the next attempt to the main worker. Time and
// random spread are controlled by the tests, which makes periods exact. As the singleton outlives
// a test, timers and stored values are cleared between tests or cases.
constexpr const char* kAuthorize = "qor_login_authorize_and_get_userdata";
constexpr const char* kRetryTimerName = "loginlogic::LoginKRO::LoginKRO";
constexpr int kRetryableCode = 412100001;

class KroAuthResultTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(1000000);
    // The object under test lives as long as the process, whereas the fixture is rebuilt for each
    // test, so the flag has to be static. It is set after the assertion, so a failed init is tried
    // again by the next test.
    static bool initialised = false;
    if (!initialised) {
      ASSERT_EQ(0, kro().init(""));
      initialised = true;
    }
    qor_login_testing::ForceResult(kAuthorize, 412100001);
    // Many expectations below rely on a retry following this code, which holds as long as it is
    // outside the set of final codes.
    ASSERT_FALSE(LoginUtils::isInErrorCodeSet(kRetryableCode));
  }
  void TearDown() override {
    // The timers belong to the singleton and would stay armed into the next test. They are stopped
    // while the manual clock still applies, before the real one takes over.
    for (uint32_t timer : {kro().getRetryTimer(), kro().getTokenTimer(), kro().getUserDataTimer(),
                           kro().getSiteDetectTimer()}) {
      MIRT_StopRelTimer_Safe(timer);
    }
    mirt_testing::SetRandomSequence({});
    mirt_testing::ClearTimerFailures();
    mirt_testing::UseRealClock();
    ManagerFixture::TearDown();
  }
  static LoginKRO& kro() { return LoginKRO::getInst(); }

  static LoginKroInfo request(int autoRetry = 1) {
    LoginKroInfo info;
    info.loginFlag = 1;
    info.loginAddress = "gateway.example";
    info.loginPort = 443;
    info.autoReTryWhenLoginTimeout = autoRetry;
    return info;
  }
  // Logging in, with the stored request, for the current login attempt.
  void loggingIn(const LoginKroInfo& info = request()) {
    kro().setLoginKroInfo(info);
    kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
  }
  // Passing 0 as the serial number gets the result accepted whichever attempt is current, so a
  // test need not look the number up.
  static LoginResultInfo result(int code, int sno) {
    LoginResultInfo r;
    r.result = code;
    r.sno = sno;
    return r;
  }
  // An empty list means the timer is not running; a size of 1 also rules out that it was armed
  // twice.
  static std::vector<mirt_testing::TimerInfo> armed(uint32_t handle) {
    std::vector<mirt_testing::TimerInfo> found;
    for (const auto& timer : mirt_testing::ActiveTimers()) {
      if (timer.handle == handle) {
        found.push_back(timer);
      }
    }
    return found;
  }
  static void drainWorker() {
    // Waits until the worker has run an empty command, so that commands queued before it, such as
    // the attempt posted by a fired retry timer, are finished when the test reads the state.
    MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
  }
};

TEST_F(KroAuthResultTest, ResultsOfEarlierAttemptsAreDroppedAndSerialZeroAlwaysPasses) {
  struct Case {
    const char* what;
    int sno;
    int stateAfter;
  };
  // Two attempts, so that both earlier numbers are non-zero.
  for (int i = 0; i < 2; ++i) {
    LoginKroInfo info = request();
    kro().runStateMachine(KRO_EVENT_START_LOGIN, &info);
  }
  // Login numbers count up and reconnect numbers count down, so the previous ones are current
  // minus 1 and current plus 1. Counting from 0, a single attempt would make both previous numbers
  // 0, which is accepted for any attempt; hence two attempts.
  const int loginSno = kro().getLoginSno();
  const int reconnectSno = kro().getReconnectSno();
  const std::vector<Case> cases = {
      {"older login", loginSno - 1, LOGINLOGIC_E_KRO_STATUS_LOGINING},
      {"older reconnect", reconnectSno + 1, LOGINLOGIC_E_KRO_STATUS_LOGINING},
      {"current login", loginSno, LOGINLOGIC_E_KRO_STATUS_LOGIN_ED},
      {"current reconnect", reconnectSno, LOGINLOGIC_E_KRO_STATUS_LOGIN_ED},
      {"serial 0", 0, LOGINLOGIC_E_KRO_STATUS_LOGIN_ED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An accepted result leaves the logged-in state behind, so each case has to return to logging
    // in first.
    loggingIn();
    LoginResultInfo success = result(0, c.sno);
    success.corpId = "corp-9";
    kro().loginResultProc(success);
    EXPECT_EQ(c.stateAfter, kro().getKroState());
    EXPECT_EQ(c.stateAfter == LOGINLOGIC_E_KRO_STATUS_LOGIN_ED ? "corp-9" : "", kro().getCorpId());
    // Otherwise "corp-9" from an accepted case would still be stored, and the next case would pass
    // without having stored anything.
    kro().resetLoginResult();
  }
}

TEST_F(KroAuthResultTest, SuccessStoresTheResultDropsThePasswordAndResetsTheBackoff) {
  LoginKroInfo info = request();
  info.setPassword(SecureString("protected-password"));
  loggingIn(info);
  // Starts away from 0 so that the reset is visible. The retry time of 30 below serves the same
  // purpose: it must read 0 in the stored result.
  kro().setRetryIndex(4);
  LoginResultInfo success = result(0, 0);
  success.uuid = "uuid-1";
  success.retryTime = 30;
  kro().loginResultProc(success);
  ASSERT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, kro().getKroState());
  EXPECT_EQ("uuid-1", kro().getUuid());
  EXPECT_EQ(0, kro().getRetryIndex());
  ASSERT_TRUE(kro().getLoginKroInfo());
  EXPECT_TRUE(kro().getLoginKroInfo()->password.empty());
  ASSERT_TRUE(kro().getLoginResultInfo());
  EXPECT_EQ(0, kro().getLoginResultInfo()->retryTime);
}

// Half the token's validity for the token refresh; the hourly user-data refresh
// only through the global proxy with a validity of two hours or more. Values
// out of range never make a period wrap.
TEST_F(KroAuthResultTest, SuccessStartsTheRefreshTimersUnderTheirConditions) {
  struct Case {
    const char* what;
    int32_t expires;
    bool globalProxy;
    int32_t resultType;
    int64_t tokenMs;  // -1: not armed
    bool userData;
  };
  // Half the validity in milliseconds is seconds times 500: 7200 gives 3600000 and 7199 gives
  // 3599500, so the half second is not lost. The largest int32 is first limited to 2592000 s,
  // which gives 1296000000 ms and fits 32 bits; unlimited, the product would not.
  const std::vector<Case> cases = {
      {"two hours through the global proxy", 7200, true, 0, 3600000, true},
      {"just under two hours", 7199, true, 0, 3599500, false},
      {"no global proxy", 7200, false, 0, 3600000, false},
      {"result type without refresh", 7200, true, 22, -1, false},
      {"no validity", 0, true, 0, -1, false},
      {"negative validity", -5, true, 0, -1, false},
      {"huge validity", std::numeric_limits<int32_t>::max(), true, 0, int64_t{2592000} * 500, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A timer left from the previous case would be counted as armed in a case that expects none.
    MIRT_StopRelTimer_Safe(kro().getTokenTimer());
    MIRT_StopRelTimer_Safe(kro().getUserDataTimer());
    loggingIn();
    LoginResultInfo success = result(0, 0);
    success.expires = c.expires;
    success.useGlobalProxy = c.globalProxy;
    success.resultType = c.resultType;
    kro().loginResultProc(success);
    ASSERT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, kro().getKroState());
    const auto token = armed(kro().getTokenTimer());
    if (c.tokenMs < 0) {
      EXPECT_TRUE(token.empty());
    } else {
      ASSERT_EQ(1u, token.size());
      EXPECT_EQ(static_cast<uint32_t>(c.tokenMs), token[0].periodMs);
    }
    const auto userData = armed(kro().getUserDataTimer());
    EXPECT_EQ(c.userData, !userData.empty());
    if (!userData.empty()) {
      EXPECT_EQ(3600000u, userData[0].periodMs);
    }
  }
}

// The last row has result code 0 and still ends logged out: a first login whose password must be
// changed is no success, and it is not retried even though retries were asked for.
TEST_F(KroAuthResultTest, FailuresRetryOnlyWhenAskedAndNotForFinalCodes) {
  struct Case {
    const char* what;
    int autoRetry;
    int code;
    int authType;
    int isFirstLogin;
    int needModifyPwd;
    int stateAfter;
  };
  const std::vector<Case> cases = {
      {"retryable failure", 1, kRetryableCode, 1, 0, 0, LOGINLOGIC_E_KRO_STATUS_LOGINING},
      {"retries not asked for", 0, kRetryableCode, 1, 0, 0, LOGINLOGIC_E_KRO_STATUS_UNLOGIN},
      {"password must be changed", 1, 0, 0, 1, 1, LOGINLOGIC_E_KRO_STATUS_UNLOGIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoginKroInfo info = request(c.autoRetry);
    info.loginKroAuthType = c.authType;
    // The two halves of the password condition come from different places: this flag from the
    // request, isFirstLogin from the result.
    info.isNeedModifyPwd = c.needModifyPwd;
    loggingIn(info);
    LoginResultInfo failed = result(c.code, 0);
    failed.isFirstLogin = c.isFirstLogin;
    kro().loginResultProc(failed);
    EXPECT_EQ(c.stateAfter, kro().getKroState());
    const bool retrying = c.stateAfter == LOGINLOGIC_E_KRO_STATUS_LOGINING;
    // While a retry is waiting, the state stays at logging in; the pending flag and the armed
    // timer must agree with it.
    EXPECT_EQ(retrying, kro().isRetryPending());
    const auto retry = armed(kro().getRetryTimer());
    ASSERT_EQ(retrying ? 1u : 0u, retry.size());
    if (retrying) {
      EXPECT_EQ(1u, retry[0].param);  // a login retry
    }
    MIRT_StopRelTimer_Safe(kro().getRetryTimer());
  }
}

TEST_F(KroAuthResultTest, AFinalCodeIsNotRetriedForLoginsOrReconnects) {
  int finalCode = 0;
  // Asks the lookup itself which candidate is final, so the test does not depend on one particular
  // code. If none is, the assertion stops the test before a 0, which means success, is used as the
  // failure.
  for (int code : {412100002, 412100004, 412100005, 412100007, 412100008, 412100010, 412100011, 412100012,
                   412100015, 412100016, 412100020, 412100021, 412100022, 412100023}) {
    if (LoginUtils::isInErrorCodeSet(code)) {
      finalCode = code;
      break;
    }
  }
  ASSERT_NE(0, finalCode) << "no final code among the candidates";
  loggingIn();
  kro().loginResultProc(result(finalCode, 0));
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, kro().getKroState());
  EXPECT_TRUE(armed(kro().getRetryTimer()).empty());

  loggingIn();
  // Carrying the current reconnect number is what marks a result as the answer to a reconnect; the
  // retry timer's parameter is then 0, where a login retry has 1.
  kro().loginResultProc(result(finalCode, kro().getReconnectSno()));
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, kro().getKroState());

  // Any other reconnect failure retries as a reconnect.
  loggingIn();
  kro().loginResultProc(result(kRetryableCode, kro().getReconnectSno()));
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGINING, kro().getKroState());
  const auto retry = armed(kro().getRetryTimer());
  ASSERT_EQ(1u, retry.size());
  EXPECT_EQ(0u, retry[0].param);
}

TEST_F(KroAuthResultTest, RetryDelayFollowsTheResultOrTheBackoffLadder) {
  mirt_testing::SetRandomSequence({0});
  kro().setRetryIndex(0);
  // With a spread of 0, the steps are 10 s twice and then double up to 320 s, where they stay.
  // Nine calls from index 0 leave the index at 7, so it stops growing once the top is reached.
  const std::vector<uint32_t> ladderMinimums = {10000, 10000, 20000, 40000, 80000, 160000, 320000, 320000, 320000};
  for (size_t i = 0; i < ladderMinimums.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ladderMinimums[i], kro().getRetryIntervalMs(nullptr));
  }
  EXPECT_EQ(7, kro().getRetryIndex());

  // The top step spreads over 320 to 600 s.
  mirt_testing::SetRandomSequence({280, 281});
  EXPECT_EQ(600000u, kro().getRetryIntervalMs(nullptr));
  EXPECT_EQ(320000u, kro().getRetryIntervalMs(nullptr));

  // The server's own retry time wins and leaves the ladder where it is;
  // a negative one falls back to the ladder, a huge one is capped.
  kro().setRetryIndex(2);
  LoginResultInfo failed = result(kRetryableCode, 0);
  failed.retryTime = 30;
  EXPECT_EQ(30000u, kro().getRetryIntervalMs(&failed));
  EXPECT_EQ(2, kro().getRetryIndex());
  failed.retryTime = std::numeric_limits<int32_t>::max();
  // The cap is 86400 s, one day. The largest int32 in seconds would not fit 32 bits once turned
  // into milliseconds.
  EXPECT_EQ(86400000u, kro().getRetryIntervalMs(&failed));
  mirt_testing::SetRandomSequence({0});
  failed.retryTime = -3;
  // Index 2 gives the 20 s step, and using the ladder moves the index on to 3, unlike the
  // server-given times above.
  EXPECT_EQ(20000u, kro().getRetryIntervalMs(&failed));
  EXPECT_EQ(3, kro().getRetryIndex());
}

TEST_F(KroAuthResultTest, RetryTimerStartsTheNextAttemptOnTheMainWorker) {
  mirt_testing::SetRandomSequence({0});
  for (bool reconnect : {false, true}) {
    SCOPED_TRACE(reconnect);
    // Puts the delay back to the first step of 10 s, which the clock steps below depend on: 9999
    // ms must start nothing, and one more millisecond completes the delay.
    kro().setRetryIndex(0);
    loggingIn();
    const int sno = reconnect ? kro().getReconnectSno() : kro().getLoginSno();
    kro().loginResultProc(result(kRetryableCode, sno));
    ASSERT_TRUE(kro().isRetryPending());
    const int loginSno = kro().getLoginSno();
    const int reconnectSno = kro().getReconnectSno();

    mirt_testing::AdvanceClock(9999);
    drainWorker();
    EXPECT_EQ(loginSno, kro().getLoginSno());
    mirt_testing::AdvanceClock(1);
    drainWorker();
    EXPECT_FALSE(kro().isRetryPending());
    // Both numbers move with a new attempt, whether it was a login or a reconnect that failed.
    EXPECT_EQ(loginSno + 1, kro().getLoginSno());
    EXPECT_EQ(reconnectSno - 1, kro().getReconnectSno());
  }
}

TEST_F(KroAuthResultTest, ARetryTimerThatCannotStartIsReported) {
  loggingIn();
  // The failure is tied to the retry timer's name. The start error 7 is not passed on as it is;
  // the caller gets 412200009.
  mirt_testing::FailTimerStart(7, kRetryTimerName);
  LoginResultInfo failed = result(kRetryableCode, 0);
  // The event is raised directly because its return value is what reports the timer error.
  EXPECT_EQ(412200009, kro().runStateMachine(KRO_EVENT_LOGIN_FAIL, &failed));
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGINING, kro().getKroState());
  EXPECT_TRUE(kro().isRetryPending());
}

TEST_F(KroAuthResultTest, RefreshTimersStopWhenTheLoginIntentIsCleared) {
  loggingIn();
  LoginResultInfo success = result(0, 0);
  // 7200 s together with the global proxy meets the conditions of both refresh timers, so there
  // are two to stop.
  success.expires = 7200;
  success.useGlobalProxy = true;
  kro().loginResultProc(success);
  ASSERT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, kro().getKroState());
  ASSERT_FALSE(armed(kro().getTokenTimer()).empty());
  ASSERT_FALSE(armed(kro().getUserDataTimer()).empty());

  manager().updateLoginManagerInfo([](LoginManagerInfo& info) { info.loginIntent = false; });
  // The state machine takes its argument by address, and the type depends on the event: a number
  // for a logout, a LoginKroInfo for a login start, a LoginResultInfo for a failure.
  int32_t sn = 3;
  ASSERT_EQ(0, kro().runStateMachine(KRO_EVENT_START_LOGOUT, &sn));
  EXPECT_TRUE(armed(kro().getTokenTimer()).empty());
  EXPECT_TRUE(armed(kro().getUserDataTimer()).empty());
  EXPECT_TRUE(armed(kro().getSiteDetectTimer()).empty());
}

TEST_F(KroAuthResultTest, ARefusedRedirectIsReportedAndEndsTheAttempt) {
  loggingIn();
  LoginResultInfo redirect = result(412100014, 0);
  redirect.resultType = 1;
  redirect.redirectUrl = "https://other.example/path";
  // SetUp makes the engine refuse authorise requests, so the redirected one fails at once. The
  // attempt ends logged out although the stored request allows retries.
  kro().loginResultProc(redirect);
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, kro().getKroState());
}

}  // namespace

namespace {

using KroShutdownTest = KroAuthResultTest;

// At exit the gateway login releases its timers and leaves the engine with a
// callback that drops events, so nothing calls into a dying object.
TEST_F(KroShutdownTest, ShutdownReleasesEveryTimerAndLeavesTheEngine) {
  // Shutdown gives up the singleton's timers and engine callback, and init runs once per process,
  // so later tests in the same process would find neither.
  runInFreshProcess([this] {
    loggingIn();
    kro().loginResultProc(result(kRetryableCode, 0));
    ASSERT_TRUE(kro().isRetryPending());
    ASSERT_NE(nullptr, qor_login_testing::RegisteredCallback());
    // The token timer's handle exists without a successful login, so the zero expected after
    // shutdown shows a release and not a timer that was never created.
    ASSERT_NE(0u, kro().getTokenTimer());

    kro().shutdown();
    kro().shutdown();  // a second run changes nothing
    EXPECT_TRUE(mirt_testing::ActiveTimers().empty());
    EXPECT_EQ(0u, kro().getRetryTimer());
    EXPECT_EQ(0u, kro().getTokenTimer());
    EXPECT_EQ(0u, kro().getUserDataTimer());
    EXPECT_EQ(0u, kro().getSiteDetectTimer());
    EXPECT_NE(&LoginKRO::qorLoginCallBack, qor_login_testing::RegisteredCallback());
    // 700 s is past the longest ladder delay of 600 s, so a retry timer that had survived the
    // shutdown would fire here.
    mirt_testing::AdvanceClock(700000);
  });
}

}  // namespace

namespace {

// A server that asks for the next login type ends this attempt at once (no
// retry) after switching the request to that type.
TEST_F(KroAuthResultTest, ASwitchToTheNextLoginTypeEndsTheAttempt) {
  LoginKroInfo info = request();
  info.loginKroAuthType = 17;
  // The stored request allows retries, so the missing retry further down is due to the switch from
  // type 17 to 5 and not to the request.
  info.nextAuthType = 5;
  loggingIn(info);
  commonlib_testing::LogCapture log;
  kro().loginResultProc(result(206020001, 0));
  commonlib_testing::FlushLog();
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, kro().getKroState());
  EXPECT_FALSE(kro().isRetryPending());
  EXPECT_TRUE(log.contains("try login type 5"));

  // Another type of the same family is no usable next type: nothing switches.
  info.nextAuthType = 12;
  loggingIn(info);
  log.clear();
  kro().loginResultProc(result(206020001, 0));
  // The check below looks for a line that must be absent, which says something only once pending
  // log output has been written.
  commonlib_testing::FlushLog();
  EXPECT_FALSE(log.contains("try login type 12"));
}

}  // namespace

namespace {

SecureString protectText(const std::string& secret) {
  const std::string text = EncryptUtils::getInst()->EncryptToString(secret);
  return SecureString(text.data(), text.size());
}

// A result without a usable unified-communication account keeps the account
// and secret of the result before it; a usable one replaces them.
TEST_F(KroAuthResultTest, AResultWithoutAUsableUcAccountKeepsThePreviousOne) {
  struct Case {
    const char* what;
    const char* account;
    const char* secret;  // nullptr: none; "" : a protected text that does not decrypt
    const char* kept;
  };
  const std::vector<Case> cases = {
      {"no account", "", "uc-secret-new", "uc-old"},
      {"no secret", "uc-new", nullptr, "uc-old"},
      {"secret that does not decrypt", "uc-new", "", "uc-old"},
      {"usable account", "uc-new", "uc-secret-new", "uc-new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoginResultInfo previous = result(0, 0);
    previous.ucLoginAccount = "uc-old";
    previous.ucLoginSecret = protectText("uc-secret-old");
    // The earlier result has to be stored before the new one is processed, since that is where the
    // kept account and secret come from.
    kro().setLoginResultInfo(&previous);
    loggingIn();
    LoginResultInfo success = result(0, 0);
    success.ucLoginAccount = c.account;
    if (c.secret != nullptr) {
      // The marker is tested by its first character: an empty text in the table selects a secret
      // that is present but cannot be deciphered, unlike nullptr, which leaves it unset.
      success.ucLoginSecret = *c.secret != '\0' ? protectText(c.secret) : SecureString("not-a-protected-text");
    }
    kro().loginResultProc(success);
    const auto stored = kro().getLoginResultInfo();
    ASSERT_TRUE(stored);
    EXPECT_EQ(c.kept, stored->ucLoginAccount);
    char clear[128] = {0};
    ASSERT_EQ(0, EncryptUtils::getInst()->Base64DecodeThenDecrypt(
                     std::string_view(stored->ucLoginSecret.data(), stored->ucLoginSecret.size()), clear,
                     sizeof(clear)));
    // Account and secret have to change as a pair. In the "no account" row the new secret would
    // decipher, yet the old one must remain, or "uc-old" would be stored with a secret that is not
    // its own.
    EXPECT_EQ(std::string(c.kept) == "uc-old" ? "uc-secret-old" : "uc-secret-new", std::string(clear));
  }
}

}  // namespace

// A failure that may come from a global fault of the service: held while a
// management server that can take over is probed, then failed or moved to the
// local address; the engine's probe answers only the attempt still waiting; the
// switch back once the service is up again; and the saved MRC time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kro_events_fixture.h"
#include "loginlogic_callbacks.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_types.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "qor_login/events.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "zel_conf/testing.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"

namespace {

using namespace loginlogic;

constexpr const char* kAuthorize = "qor_login_authorize_and_get_userdata";
constexpr int32_t kGlobalFault = 412100026;
constexpr int32_t kOrdinaryFailure = 412100001;
constexpr int32_t kProbeFailed = 412100044;

// What the host hears of its login.
struct Outcomes {
  int successes = 0;
  std::vector<int32_t> failures;
};

// A pending login callback: it owns itself once fired, the callback manager
// deletes it when it is released unfired.
struct RecordingCallback : CompletedCallback {
  explicit RecordingCallback(Outcomes& outcomes) : outcomes(outcomes) {}
  void onSuccess(const LoginCompletedResult& /*result*/) override {
    ++outcomes.successes;
    delete this;
  }
  void onFailure(int32_t result, std::string /*message*/) override {
    outcomes.failures.push_back(result);
    delete this;
  }
  Outcomes& outcomes;
};

platform_common::Bytes textRecord(const std::string& text) {
  platform_common::Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

class KroGlobalFaultTest : public kro_events_testing::KroEventsFixture {
 protected:
  void SetUp() override {
    KroEventsFixture::SetUp();
    mirt_testing::UseManualClock(1000000);
    static bool initialised = false;
    if (!initialised) {
      ASSERT_EQ(0, kro().init(""));
      initialised = true;
    }
    zel_conf_testing::Reset();
  }
  void TearDown() override {
    manager_testing::QuiesceModule();
    // A logout forgets whatever a test left held, so no later test sees it.
    kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
    int32_t logoutSn = 0;
    kro().runStateMachine(KRO_EVENT_START_LOGOUT, &logoutSn);
    manager().getCallbackManager().setLoginCallback(nullptr);
    for (uint32_t timer : {kro().getRetryTimer(), kro().getTokenTimer(), kro().getUserDataTimer(),
                           kro().getSiteDetectTimer()}) {
      MIRT_StopRelTimer_Safe(timer);
    }
    zel_conf_testing::Reset();
    mirt_testing::UseRealClock();
    KroEventsFixture::TearDown();
  }
  static LoginKRO& kro() { return LoginKRO::getInst(); }

  static LoginKroInfo request(int authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT) {
    LoginKroInfo info;
    info.loginFlag = 1;
    info.loginKroAuthType = authType;
    info.username = "alice";
    info.password = SecureString("protected");
    info.registerToken = "refresh-token";
    info.authCode.m_authCode = "code";
    info.authCode.m_deviceId = "device";
    info.loginAddress = "gateway.example";
    info.loginPort = 443;
    info.loginUserAgent = "agent";
    info.autoReTryWhenLoginTimeout = 0;
    return info;
  }
  // A login attempt on its way: state 1, its request stored; its serial number.
  static int startAttempt(const LoginKroInfo& info = request()) {
    kro().setLoginKroInfo(info);
    kro().setKroState(LOGINLOGIC_E_KRO_STATUS_UNLOGIN);
    LoginKroInfo copy(info);
    EXPECT_EQ(0, kro().runStateMachine(KRO_EVENT_START_LOGIN, &copy));
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGINING, kro().getKroState());
    return kro().getLoginSno();
  }
  static LoginResultInfo failure(int32_t code, int sno, bool engineChecks) {
    LoginResultInfo r;
    r.result = code;
    r.sno = sno;
    r.checkingGlobalFault = engineChecks;
    return r;
  }
  static std::vector<std::string> conf(const std::string& function, const std::string& field) {
    std::vector<std::string> values;
    for (const auto& call : zel_conf_testing::Calls(function)) {
      values.push_back(call.Field(field));
    }
    return values;
  }
  static std::vector<std::string> none() { return {}; }
  // A fresh pending login callback (one fires once) and an empty conference journal.
  void listen() {
    callback = Outcomes();
    manager().getCallbackManager().setLoginCallback(new RecordingCallback(callback));
    zel_conf_testing::ClearJournal();
  }
  static void engineProbe(bool good, const std::string& address = "10.0.0.5") {
    deliverAndSettle(QOR_LOGIN_EVT_GLOBAL_MCS_PROBE_RESULT, good ? 1 : 0, 0, good ? textRecord(address)
                                                                                   : platform_common::Bytes());
  }

  Outcomes callback;
};

TEST_F(KroGlobalFaultTest, ExactlyTheElevenCodesAreGlobalFaults) {
  const std::vector<int32_t> global = {412100003, 412100006, 412100009, 412100013, 412100017, 412100018,
                                       412100019, 412100024, 412100025, 412100026, 412100027};
  for (int32_t code : global) {
    EXPECT_TRUE(LoginKRO::isGlobalFaultCode(code)) << code;
  }
  for (int32_t code : {0, 412100000, 412100001, 412100002, 412100004, 412100014, 412100028, 412100044}) {
    EXPECT_FALSE(LoginKRO::isGlobalFaultCode(code)) << code;
  }
}

// Without the engine's own check, the conference module probes; nothing is
// reported until its answer, which fails the attempt with the probe's code
// (failed probe) or the stored one (good probe); answers for other attempts
// are dropped.
TEST_F(KroGlobalFaultTest, TheConferenceProbeHoldsTheAttemptUntilItsAnswer) {
  for (bool probeOk : {false, true}) {
    SCOPED_TRACE(probeOk);
    listen();
    const int sno = startAttempt();
    kro().loginResultProc(failure(kGlobalFault, sno, false));

    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGINING, kro().getKroState());
    EXPECT_TRUE(callback.failures.empty());
    EXPECT_EQ(std::vector<std::string>{std::to_string(sno)}, conf("ConfMngDetect", "sno"));
    EXPECT_EQ(none(), conf("SetLoginResult", "code"));
    ASSERT_TRUE(kro().getLoginResultInfo());
    EXPECT_EQ(kGlobalFault, kro().getLoginResultInfo()->result);

    commonlib_testing::LogCapture log;
    kro().runStateMachineAfterMngDetect(false, sno + 1);
    kro().runStateMachineAfterMngDetect(false, kro().getReconnectSno() - 5);
    commonlib_testing::FlushLog();
    EXPECT_TRUE(log.contains("resultInfo.sno = " + std::to_string(sno + 1) + ", loginSno = " + std::to_string(sno)));
    EXPECT_TRUE(log.contains(", reconnectSno = " + std::to_string(kro().getReconnectSno())));
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGINING, kro().getKroState());
    EXPECT_TRUE(callback.failures.empty());

    kro().runStateMachineAfterMngDetect(probeOk, sno);
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, kro().getKroState());
    EXPECT_EQ(std::vector<int32_t>{probeOk ? kGlobalFault : kProbeFailed}, callback.failures);
  }
}

// A mobile login never waits: the failure goes through at once, to the
// conference module and the host, whatever the engine is checking.
TEST_F(KroGlobalFaultTest, MobileLoginsNeverWaitForAProbe) {
  struct Case {
    const char* what;
    int32_t code;
    bool engineChecks;
  };
  const Case cases[] = {
      {"global fault", kGlobalFault, false},
      {"global fault while the engine checks", kGlobalFault, true},
      {"ordinary failure while the engine checks", kOrdinaryFailure, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    listen();
    LoginKroInfo info = request();
    info.isMobileSLogin = true;
    kro().loginResultProc(failure(c.code, startAttempt(info), c.engineChecks));
    EXPECT_EQ(std::vector<int32_t>{c.code}, callback.failures);
    EXPECT_EQ(std::vector<std::string>{std::to_string(c.code)}, conf("SetLoginResult", "code"));
    EXPECT_EQ(none(), conf("ConfMngDetect", "sno"));

    commonlib_testing::LogCapture log;
    engineProbe(false);
    commonlib_testing::FlushLog();
    EXPECT_TRUE(log.contains("has log out or invalid sno. result: 412100000"));
  }
}

// While the engine checks, the failure waits for the engine's probe; a good
// one sends a new request to the probed address (11 and 12 as 17) and puts
// the conference module into local takeover; an auth type that cannot take
// over reports 412100044 there and sends nothing.
TEST_F(KroGlobalFaultTest, AGoodEngineProbeLogsInAtTheLocalAddress) {
  struct Case {
    int authType;
    int sentAs;  // -1: nothing sent
  };
  const Case cases[] = {
      {LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN, LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN},
      {LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN_BY_USER, LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN},
      {LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, LOGINLOGIC_E_AUTH_TYPE_ACCOUNT},
      {LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN, LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN},
      {LOGINLOGIC_E_AUTH_TYPE_AUTH_CODE, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.authType);
    listen();
    const int sno = startAttempt(request(c.authType));
    const std::size_t sentBefore = qor_login_testing::CallCount(kAuthorize);
    kro().loginResultProc(failure(kGlobalFault, sno, true));
    EXPECT_EQ(kGlobalFault, kro().getLoginResultInfo()->result);
    EXPECT_EQ(none(), conf("ConfMngDetect", "sno"));
    EXPECT_EQ(none(), conf("SetLoginResult", "code"));
    EXPECT_TRUE(callback.failures.empty());

    engineProbe(true);
    const auto stored = kro().getLoginKroInfo();
    ASSERT_TRUE(stored);
    if (c.sentAs < 0) {
      EXPECT_EQ(sentBefore, qor_login_testing::CallCount(kAuthorize));
      EXPECT_EQ("gateway.example", stored->loginAddress);
      EXPECT_EQ(std::vector<std::string>{std::to_string(kProbeFailed)}, conf("SetLoginResult", "code"));
      EXPECT_EQ(none(), conf("SetLocalTakeoverModeChange", "mode"));
      continue;
    }
    EXPECT_EQ(sentBefore + 1, qor_login_testing::CallCount(kAuthorize));
    const auto sent = qor_login_testing::LastCall(kAuthorize);
    ASSERT_TRUE(sent);
    const auto record = sent->RecordAs<tagLOGIN_S_AUTHORIZE_PARAM>();
    ASSERT_TRUE(record);
    EXPECT_STREQ("10.0.0.5", record->server_addr);
    EXPECT_EQ("10.0.0.5", stored->loginAddress);
    EXPECT_EQ(c.sentAs, stored->loginKroAuthType);
    EXPECT_EQ(sno + 1, kro().getLoginSno());
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGINING, kro().getKroState());
    EXPECT_EQ(std::vector<std::string>{"1"}, conf("SetLocalTakeoverModeChange", "mode"));
    EXPECT_TRUE(callback.failures.empty());
  }
}

// A failed engine probe: a held global fault goes on to the conference probe
// with the held attempt's number; any other held failure is reported now.
TEST_F(KroGlobalFaultTest, AFailedEngineProbeDecidesByTheHeldCode) {
  struct Case {
    int32_t code;
    bool conferenceProbe;
  };
  for (const Case& c : {Case{kGlobalFault, true}, Case{kOrdinaryFailure, false}}) {
    SCOPED_TRACE(c.code);
    listen();
    const int sno = startAttempt();
    kro().loginResultProc(failure(c.code, sno, true));
    EXPECT_TRUE(callback.failures.empty());

    commonlib_testing::LogCapture log;
    engineProbe(false);
    commonlib_testing::FlushLog();
    if (c.conferenceProbe) {
      EXPECT_EQ(std::vector<std::string>{std::to_string(sno)}, conf("ConfMngDetect", "sno"));
      EXPECT_EQ(none(), conf("SetLoginResult", "code"));
      EXPECT_TRUE(callback.failures.empty());
      EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGINING, kro().getKroState());
      kro().runStateMachineAfterMngDetect(false, sno);
      EXPECT_EQ(std::vector<int32_t>{kProbeFailed}, callback.failures);
    } else {
      EXPECT_EQ(none(), conf("ConfMngDetect", "sno"));
      EXPECT_EQ(std::vector<std::string>{std::to_string(c.code)}, conf("SetLoginResult", "code"));
      EXPECT_EQ(std::vector<int32_t>{c.code}, callback.failures);
      EXPECT_TRUE(log.contains("global is no fault. sno: " + std::to_string(sno)));
    }
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, kro().getKroState());
  }
}

// The engine's probe acts only for the attempt that still waits for it: not
// after a logout, not for a replaced attempt, not a second time, and never on
// a login that is up.
TEST_F(KroGlobalFaultTest, AnEngineProbeForNoWaitingAttemptOnlyWarns) {
  struct Case {
    const char* what;
    bool good;
    std::function<void()> arrange;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"after a logout", false,
       [] {
         kro().loginResultProc(failure(kGlobalFault, startAttempt(), true));
         int32_t logoutSn = 0;
         kro().runStateMachine(KRO_EVENT_START_LOGOUT, &logoutSn);
       },
       "has log out or invalid sno. result: 412100000, sno: 0"},
      {"a replaced attempt", true,
       [] {
         const int held = startAttempt();
         kro().loginResultProc(failure(kGlobalFault, held, true));
         startAttempt();
       },
       "has log out or invalid sno. result: 412100026"},
      {"a second answer", true,
       [] {
         kro().loginResultProc(failure(kGlobalFault, startAttempt(), true));
         engineProbe(true);
       },
       "has log out or invalid sno. result: 412100000"},
      {"a login that is up", true,
       [] {
         kro().setLoginKroInfo(request());
         kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED);
       },
       "has log out or invalid sno. result: 412100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    listen();
    const int state = kro().getKroState();
    const int sno = kro().getLoginSno();
    const std::string address = kro().getLoginKroInfo()->loginAddress;
    const std::size_t sent = qor_login_testing::CallCount(kAuthorize);

    commonlib_testing::LogCapture log;
    engineProbe(c.good, "10.9.9.9");
    commonlib_testing::FlushLog();
    EXPECT_TRUE(log.contains(c.warning));
    EXPECT_EQ(state, kro().getKroState());
    EXPECT_EQ(sno, kro().getLoginSno());
    EXPECT_EQ(address, kro().getLoginKroInfo()->loginAddress);
    EXPECT_EQ(sent, qor_login_testing::CallCount(kAuthorize));
    EXPECT_TRUE(zel_conf_testing::Calls().empty());
    EXPECT_TRUE(callback.failures.empty());
  }
}

// The service is back: in takeover mode 1 outside a conference the login
// refreshes its token against the global service (the types that can), then
// the engine's check and the conference module's takeover are turned off.
TEST_F(KroGlobalFaultTest, RecoveryRefreshesToGlobalOnlyInTakeoverModeOutsideAConference) {
  struct Case {
    const char* what;
    unsigned int param1;
    int32_t faultMode;
    int inConf;
    int authType;
    bool switchedBack;
    bool refreshed;
    const char* line;
  };
  const Case cases[] = {
      {"account", 1, 1, 0, LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, true, true, "refreshAccessTokenToGlobal enter"},
      {"app id", 1, 1, 0, LOGINLOGIC_E_AUTH_TYPE_APPID, true, true, "refreshAccessTokenToGlobal enter"},
      {"verify code", 1, 1, 0, LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE, true, true, "refreshAccessTokenToGlobal enter"},
      {"refresh token", 1, 1, 0, LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN, true, true,
       "refreshAccessTokenToGlobal enter"},
      {"access-token renewal", 1, 1, 0, LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN, true, true,
       "refreshAccessTokenToGlobal enter"},
      {"auth code", 1, 1, 0, LOGINLOGIC_E_AUTH_TYPE_AUTH_CODE, true, false, "invalid type"},
      {"mode 0", 1, 0, 0, LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, false, false, "not in mode: 0"},
      {"mode 2", 1, 2, 0, LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, false, false, "not in mode: 2"},
      {"in a conference", 1, 1, 1, LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, false, false, "not in mode: 1"},
      {"not recovered", 0, 1, 0, LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, false, false, "global is no fault"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor_login_testing::Reset();
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack), 0);
    zel_conf_testing::Reset();
    zel_conf_testing::SetIsInConf(c.inConf);
    ASSERT_EQ(0, QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, c.faultMode));
    kro().setLoginKroInfo(request(c.authType));

    commonlib_testing::LogCapture log;
    deliverAndSettle(QOR_LOGIN_EVT_GLOBAL_FAULT_RECOVERED_NOTIFY, c.param1, 0);
    commonlib_testing::FlushLog();
    EXPECT_TRUE(log.contains(c.line));
    EXPECT_EQ(c.refreshed, log.contains("refreshAccessTokenToGlobal enter"));
    // The renewal's own hand-over may stop the check (2) on its way; the
    // recovery turns it back on afterwards.
    std::vector<std::string> checkTimer;
    for (const auto& call : qor_login_testing::Calls("qor_login_control_global_fault_check_timer")) {
      checkTimer.push_back(call.Field("code"));
    }
    const auto takeover = conf("SetLocalTakeoverModeChange", "mode");
    if (c.switchedBack) {
      ASSERT_FALSE(checkTimer.empty());
      EXPECT_EQ("0", checkTimer.back());
      EXPECT_EQ(1, std::count(checkTimer.begin(), checkTimer.end(), "0"));
      EXPECT_EQ(std::vector<std::string>{"0"}, takeover);
    } else {
      EXPECT_EQ(none(), checkTimer);
      EXPECT_EQ(none(), takeover);
    }
  }
}

// Item 133 (default 10) is kept as decimal text; every authorisation result,
// stale ones too, saves it first; a refused database write is logged.
TEST_F(KroGlobalFaultTest, TheMrcTimeOutIsSavedAsDecimalText) {
  const auto saved = [] {
    commonutil::ZelConfigCache entry;
    EXPECT_EQ(0, commonutil::CommonUtilPrivateManager::QueryConfigCacheByKey("MRC_CONNECT_TIMEOUT_INTERVAL", entry));
    return entry.strvalue;
  };
  LoginKRO::SaveMrcTimeoutSecs();
  EXPECT_EQ("10", saved());

  ASSERT_EQ(0, QorSetGlobalInt32Cfg(QOR_CFG_ITEM_MRC_CONNECT_TIMEOUT_SEC, 25));
  const int sno = startAttempt();
  kro().loginResultProc(failure(kOrdinaryFailure, sno + 7, false));  // stale: dropped after the save
  EXPECT_EQ("25", saved());
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGINING, kro().getKroState());

  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, QorSetGlobalInt32Cfg(QOR_CFG_ITEM_MRC_CONNECT_TIMEOUT_SEC, 40));
  commonutil::testing::RefuseConfigWrites(true);
  LoginKRO::SaveMrcTimeoutSecs();
  commonutil::testing::RefuseConfigWrites(false);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("error to save db, timeOutSecs:40"));
  EXPECT_EQ("25", saved());
}

}  // namespace

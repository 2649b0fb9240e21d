// What the gateway login tells the conference module: the telemetry switches,
// account settings and own account of a success in their order, the
// application authorisation of auth types 3 and 24, the reconnection status,
// the rejoin on entering the logged-in state, the logout notice and the failed
// template switch. The login manager's side: the all-zero own account on
// logout and the failed or rejected nonce login.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine_records.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_temp_account.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/testing.h"
#include "zel_conf/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::FieldText;

// Drives the gateway login without a gateway. SetUp forces the authorise call to a fixed code; a
// test then puts the login singleton into the logging-in state, hands it a result on the main
// worker and reads what the conference module's journal recorded. LoginKRO, the login manager and
// the journal are shared by the whole process, so each test has to set up or clear the parts it
// depends on.
class ConfGatewayCallsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(1000000);
    // LoginKRO is a singleton, so one init serves all tests in the process. The flag is set after
    // the assertion: if init fails, SetUp returns early and the next test tries again.
    static bool initialised = false;
    if (!initialised) {
      ASSERT_EQ(0, kro().init(""));
      initialised = true;
    }
    // Attempts stay unanswered: each test hands the gateway its result itself.
    qor_login_testing::ForceResult("qor_login_authorize_and_get_userdata", 412100001);
    zel_conf_testing::Reset();
  }
  void TearDown() override {
    // The timers are stopped first, while the manual clock is still in force, before the real
    // clock returns and the base fixture goes down.
    manager_testing::StopGatewayTimers();
    mirt_testing::UseRealClock();
    ManagerFixture::TearDown();
    zel_conf_testing::Reset();
  }
  static LoginKRO& kro() { return LoginKRO::getInst(); }
  // The gateway login's steps run on the main worker; the work they post there
  // has run too when this returns.
  static void onWorker(const std::function<void()>& body) {
    manager_testing::RunOnMainWorker(body);
    // This empty task queues behind whatever body posted, so waiting for it also waits for that
    // work. One pass covers tasks posted by body itself, not tasks which those post in their turn.
    manager_testing::RunOnMainWorker([] {});
  }

  static LoginKroInfo request(int32_t authType = 0) {
    LoginKroInfo info;
    info.loginFlag = 1;
    info.loginAddress = "gateway.example";
    info.loginPort = 443;
    info.loginKroAuthType = authType;
    return info;
  }
  // Two attempts, so that the login and the reconnection numbers are both in use.
  static void twoAttempts() {
    for (int i = 0; i < 2; ++i) {
      LoginKroInfo info = request();
      // The event takes the address of a local variable. That works because onWorker does not
      // return before the body has run.
      onWorker([&] { kro().runStateMachine(KRO_EVENT_START_LOGIN, &info); });
    }
  }
  // Sets the stored request and the state directly instead of sending a start event, so no new
  // attempt is made and the current numbers stay valid for the result that follows.
  static void loggingIn(const LoginKroInfo& info) {
    kro().setLoginKroInfo(info);
    kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
  }
  // The number has to be one that LoginKRO currently knows, so callers pass getLoginSno() or
  // getReconnectSno(). The four telemetry numbers 3, 7, 11 and 13 all differ, so a mix-up between
  // two fields shows in the expected calls.
  static LoginResultInfo success(int sno) {
    LoginResultInfo r;
    r.result = 0;
    r.sno = sno;
    r.corpId = "corp-55";
    r.uuid = "uuid-55";
    r.sipImpi = "4711@sip.example";
    r.thirdAccount = "third-55";
    r.corpConfigInfo.allDotSwitch = false;
    r.corpConfigInfo.meetingSDKDotSwitch = true;
    r.corpConfigInfo.qosDotCap = 3;
    r.corpConfigInfo.qosDotFeq = 7;
    r.corpConfigInfo.mediaDotFeq = 11;
    r.corpConfigInfo.dataDotFeq = 13;
    r.corpConfigInfo.enableSuperResolution = true;
    return r;
  }
  // The module's calls among `names`, in their order, each with its fields.
  static std::vector<std::string> callsAmong(const std::set<std::string>& names) {
    std::vector<std::string> seen;
    for (const auto& call : zel_conf_testing::Calls()) {
      // Calls outside the set are dropped, so an unrelated call cannot break an order check. A
      // name that is in the set but missing from the expected list is thereby checked as not
      // called.
      if (names.count(call.function) != 0) {
        std::string shown = call.function;
        for (const auto& field : call.fields) {
          // Fields come out sorted by name, not in argument order, which is why the media call is
          // expected as mediaDotFeq, qosDotCap, qosDotFeq.
          shown += " " + field.first + "=" + field.second;
        }
        seen.push_back(shown);
      }
    }
    return seen;
  }
  static tagZelAccountInfo lastAccount() {
    const auto call = zel_conf_testing::LastCall("SetSelfAccountInfo");
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. If the call
    // or its record is missing, the test is marked failed and goes on with a zeroed account.
    EXPECT_TRUE(call.has_value());
    const auto record = call ? call->RecordAs<tagZelAccountInfo>() : std::nullopt;
    EXPECT_TRUE(record.has_value());
    return record.value_or(tagZelAccountInfo{});
  }
};

TEST_F(ConfGatewayCallsTest, ASuccessHandsTheModuleItsSettingsInOrderAndThenAsksForTheRejoin) {
  twoAttempts();
  loggingIn(request());
  // The login number, not the reconnection number, and auth type 0 make this a plain first login.
  onWorker([&] { kro().loginResultProc(success(kro().getLoginSno())); });
  ASSERT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, kro().getKroState());

  const std::vector<std::string> expected = {
      "SetLoginResult code=0",
      "SetAllDotSwitch value=0",
      "SetMeetingSDKDotSwitch value=1",
      "SetMediaDotConfig mediaDotFeq=11 qosDotCap=3 qosDotFeq=7",
      "SetDataDotFeq value=13",
      "setAccountCorpID text=corp-55",
      "setUserUuid text=uuid-55",
      "SetEnableSuperResolution value=1",
      "SetSelfAccountInfo account=4711 thirdAccount=third-55",
      "startRejoinAbnormityLeavedConf",
  };
  EXPECT_EQ(expected, callsAmong({"SetLoginResult", "SetAllDotSwitch", "SetMeetingSDKDotSwitch", "SetMediaDotConfig",
                                  "SetDataDotFeq", "setAccountCorpID", "setUserUuid", "SetEnableSuperResolution",
                                  "SetSelfAccountInfo", "startRejoinAbnormityLeavedConf", "notifyReconnectStatus",
                                  "DistributeAppAuthInfo", "resetWssDestoryAndStatus"}));
}

TEST_F(ConfGatewayCallsTest, AnRtcGuestConferenceIsJoinedAgainAndBothFlagsAreCleared) {
  struct Case {
    const char* what;
    int32_t serverType;
    int32_t byLink;
    int32_t asGuest;
    int32_t anonymous;
    // True where the server type is not 0 and at least one of the two flags byLink and asGuest is
    // set. Being anonymous is not enough, as the last row shows.
    bool rejoins;
  };
  const std::vector<Case> cases = {
      {"MCU conference joined by link", 0, 1, 0, 0, false},
      {"RTC conference joined by link", 1, 1, 0, 0, true},
      {"RTC conference entered as an anonymous guest", 5, 0, 1, 1, true},
      {"RTC conference, neither flag", 1, 0, 0, 1, false},
  };
  twoAttempts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The guest's temporary account, stored while the gateway is logging in.
    TempAccountInfo account;
    account.confServerType = c.serverType;
    // The state must be logging-in before doJoinConf, so that the account is stored for later; the
    // zero result and the server type read back below confirm it.
    kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
    int stored = -1;
    onWorker([&] { stored = AnonymousJoinConf::getInst().doJoinConf(account); });
    ASSERT_EQ(0, stored);
    ASSERT_EQ(c.serverType, AnonymousJoinConf::getInst().getConfServerType());
    LoginManagerInfo record;
    record.authInfo.isJoinConfByLink = c.byLink;
    record.authInfo.isEnterConfInAnonyConf = c.asGuest;
    record.authInfo.isAnonymous = c.anonymous;
    // Replaces the manager's whole record, so nothing of the previous row's flags remains.
    manager().setLoginManagerInfo(record);
    // Cleared after the preparation, so that only calls caused by the login result are counted.
    zel_conf_testing::ClearJournal();
    commonlib_testing::LogCapture log;

    loggingIn(request());
    onWorker([&] { kro().loginResultProc(success(kro().getLoginSno())); });
    ASSERT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, kro().getKroState());

    EXPECT_EQ(c.rejoins, log.contains("RTC conf, reDoJoinConf."));
    EXPECT_EQ(c.rejoins ? 1u : 0u, zel_conf_testing::CallCount("resetWssDestoryAndStatus"));
    const auto reported = zel_conf_testing::Calls("NotifyAnonymousLoginStatus");
    // The anonymous status needs both conditions. The second row rejoins but is not anonymous, the
    // fourth is anonymous but does not rejoin, so only the third row reports, with state 0.
    ASSERT_EQ(c.rejoins && c.anonymous == 1 ? 1u : 0u, reported.size());
    if (!reported.empty()) {
      EXPECT_EQ("0", reported[0].fields.at("state"));
    }
    // A rejoin uses the flags up. Without one they keep what the row set: the MCU row still has
    // byLink 1 afterwards.
    EXPECT_EQ(c.rejoins ? 0 : c.byLink, manager().getIsJoinConfByLink());
    EXPECT_EQ(c.rejoins ? 0 : c.asGuest, manager().getIsEnterConfInAnonyConf());
    // The temporary account and the login result live in singletons and would otherwise carry over
    // into the next row.
    AnonymousJoinConf::getInst().clearTempAccountInfo();
    kro().resetLoginResult();
  }
}

TEST_F(ConfGatewayCallsTest, OnlyAReconnectionReportsItsStatusBeforeTheRefresh) {
  twoAttempts();
  for (const bool reconnect : {false, true}) {
    SCOPED_TRACE(reconnect);
    zel_conf_testing::ClearJournal();
    loggingIn(request());
    // The number in the result alone decides the case; the request and the state are the same in
    // both rounds.
    onWorker([&] { kro().loginResultProc(success(reconnect ? kro().getReconnectSno() : kro().getLoginSno())); });
    ASSERT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, kro().getKroState());
    // SetAllDotSwitch stands for the refresh of the settings, since it is the first setting sent
    // after the login result. The status has to come before it.
    const auto seen = callsAmong({"notifyReconnectStatus", "SetAllDotSwitch"});
    if (reconnect) {
      EXPECT_EQ((std::vector<std::string>{"notifyReconnectStatus value=2", "SetAllDotSwitch value=0"}), seen);
    } else {
      EXPECT_EQ((std::vector<std::string>{"SetAllDotSwitch value=0"}), seen);
    }
    kro().resetLoginResult();
  }
}

TEST_F(ConfGatewayCallsTest, OnlyAppIdLoginsDistributeTheirAuthorisation) {
  twoAttempts();
  for (const int32_t authType : {0, 3, 15, 24}) {
    SCOPED_TRACE(authType);
    zel_conf_testing::ClearJournal();
    LoginKroInfo info = request(authType);
    // The app data is filled in for all four types, so a missing call for 0 and 15 is due to the
    // type and not to empty fields. The type is part of the texts, so values left from an earlier
    // round would not match.
    info.appIdInfo.m_appId = "app-" + std::to_string(authType);
    info.appIdInfo.m_userId = "user-" + std::to_string(authType);
    info.appIdInfo.m_signature = "signature-secret";
    loggingIn(info);
    commonlib_testing::LogCapture log;
    onWorker([&] { kro().loginResultProc(success(kro().getLoginSno())); });
    ASSERT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, kro().getKroState());
    const bool appLogin = authType == 3 || authType == 24;
    const auto sent = zel_conf_testing::Calls("DistributeAppAuthInfo");
    ASSERT_EQ(appLogin ? 1u : 0u, sent.size());
    if (appLogin) {
      EXPECT_EQ(info.appIdInfo.m_appId, sent[0].fields.at("appId"));
      EXPECT_EQ(info.appIdInfo.m_userId, sent[0].fields.at("userId"));
    }
    // The signature must stay out of the log for each type, including those that send nothing.
    EXPECT_FALSE(log.contains("signature-secret"));
    kro().resetLoginResult();
  }
}

TEST_F(ConfGatewayCallsTest, TheOwnAccountIsTheSipNameBeforeTheAtSignAndTheThirdAccount) {
  struct Case {
    const char* what;
    std::string sipImpi;
    std::string thirdAccount;
    const char* account;
    const char* third;
    // True where one text does not fit its field. That field then stays empty and an error is
    // logged, while the other one is still delivered: the 129 character third account leaves
    // "carol" intact.
    bool copyFails;
  };
  const std::vector<Case> cases = {
      {"cut at the first @", "alice@sip.example@other", "third-a", "alice", "third-a", false},
      {"no @: whole", "bob", "", "bob", "", false},
      {"@ first: empty", "@sip.example", "third-c", "", "third-c", false},
      {"account too long", std::string(256, 'a'), "third-d", "", "third-d", true},
      {"third account too long", "carol@x", std::string(129, 't'), "carol", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zel_conf_testing::ClearJournal();
    LoginResultInfo result;
    result.sipImpi = c.sipImpi;
    result.thirdAccount = c.thirdAccount;
    commonlib_testing::LogCapture log;
    // The result is 0 even when a copy fails, so a caller can learn of a text that was too long
    // only from the log.
    EXPECT_EQ(0, kro().SetSelfAccountInfo(&result));
    const tagZelAccountInfo account = lastAccount();
    EXPECT_EQ(c.account, FieldText(account.account));
    EXPECT_EQ(c.third, FieldText(account.thirdAccount));
    EXPECT_EQ(c.copyFails, log.contains("security func error "));
  }
  commonlib_testing::LogCapture log;
  zel_conf_testing::ClearJournal();
  // A null result gives 1 and never reaches the module. The journal was cleared just before, so
  // the count below does not include the last row's call.
  EXPECT_EQ(1, kro().SetSelfAccountInfo(nullptr));
  EXPECT_TRUE(log.contains("result is null"));
  EXPECT_EQ(0u, zel_conf_testing::CallCount("SetSelfAccountInfo"));
}

TEST_F(ConfGatewayCallsTest, TheLogoutNoticeGoesOnlyWithoutALoginIntent) {
  for (const bool intent : {false, true}) {
    SCOPED_TRACE(intent);
    zel_conf_testing::ClearJournal();
    LoginManagerInfo record;
    record.loginIntent = intent;
    // The intent is the only difference between the rounds; both start from the logged-in state.
    manager().setLoginManagerInfo(record);
    kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED);
    int32_t sn = 4;
    onWorker([&] { kro().runStateMachine(KRO_EVENT_START_LOGOUT, &sn); });
    // With a login intent both the module's notice and the logout request to the login library are
    // held back; without one each happens once.
    EXPECT_EQ(intent ? 0u : 1u, zel_conf_testing::CallCount("NotifyLogOut"));
    EXPECT_EQ(intent ? 0u : 1u, qor_login_testing::CallCount("qor_login_logout"));
    // Sets the library's call count back, as the logout of the first round would otherwise be
    // counted in the second.
    qor_login_testing::Reset();
  }
}

TEST_F(ConfGatewayCallsTest, OnlyAFailedTemplateAnswerReachesTheModule) {
  commonlib_testing::LogCapture log;
  // The callback is static and is called directly, with a non-zero code and no data.
  LoginKRO::qorLoginCBGetServiceTemplateResult(412100031u, 0, nullptr);
  EXPECT_EQ(1u, zel_conf_testing::CallCount("notifySwitchTemplateFailed"));
  EXPECT_TRUE(log.contains("notify switch template failed"));
}

TEST_F(ConfGatewayCallsTest, ALogoutClearsTheOwnAccountAndTheChangedName) {
  manager_testing::RunOnMainWorker([this] { manager().doLogout(7); });
  // The set keeps the order of the two calls: the changed name is cleared first, then the account.
  const auto seen = callsAmong({"notifyCleanChangeName", "SetSelfAccountInfo"});
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ("notifyCleanChangeName", seen[0]);
  const tagZelAccountInfo account = lastAccount();
  const tagZelAccountInfo zero{};
  // Compares the complete record and not just its texts, so leftover bytes behind a terminator
  // would fail too.
  EXPECT_EQ(0, std::memcmp(&zero, &account, sizeof(account)));
}

TEST_F(ConfGatewayCallsTest, AFailedOrRejectedNonceLoginReachesTheModule) {
  constexpr int kFailure = 412100031;
  for (const int32_t authType : {0, 15}) {
    SCOPED_TRACE(authType);
    // A failure of the running login.
    zel_conf_testing::ClearJournal();
    LoginManagerInfo record;
    record.loginIntent = true;
    // The manager has to believe a login is running, with the intent still set, for the failure to
    // belong to it.
    record.isInLogininging = true;
    record.authInfo.loginAuthType = authType;
    manager().setLoginManagerInfo(record);
    manager_testing::RunOnMainWorker([this] { manager().onAccessLoginFailure(kFailure); });
    auto reported = zel_conf_testing::Calls("notifyNonceLoginFailed");
    // Only auth type 15 is reported as a nonce login, and it carries the failure code unchanged.
    ASSERT_EQ(authType == 15 ? 1u : 0u, reported.size());
    if (!reported.empty()) {
      EXPECT_EQ(std::to_string(kFailure), reported[0].fields.at("value"));
    }

    // A request the checks refuse: no local address.
    manager().setLoginManagerInfo(LoginManagerInfo());
    // Drops the report of the first half, so that the count below belongs to the refused request
    // alone.
    zel_conf_testing::ClearJournal();
    AuthorizeInfo info;
    info.authType = static_cast<LOGINLOGIC_E_AUTH_TYPE>(authType);
    ProxyInfo proxy;
    LoginDataGroup group(AuthorizeInfoEnhance(info), proxy, nullptr);
    int rejected = 0;
    manager_testing::RunOnMainWorker([&] { rejected = manager().loginExtendProc(group); });
    // Both types are refused, but again only type 15 tells the module.
    EXPECT_NE(0, rejected);
    reported = zel_conf_testing::Calls("notifyNonceLoginFailed");
    ASSERT_EQ(authType == 15 ? 1u : 0u, reported.size());
    if (!reported.empty()) {
      // The code comes from whichever check refused the request, so the test asks only that it is
      // not 0.
      EXPECT_NE("0", reported[0].fields.at("value"));
    }
  }
}

}  // namespace

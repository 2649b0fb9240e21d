// The guest join flow: asking the login engine for a temporary account (by
// conference information, quick, by link), the answers to it, the choice of
// how to join, the three logins, entering and the reports to the conference
// module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guest_join_fixture.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_callconf.h"
#include "loginlogic_callconf_payload.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "qor_track/testing.h"

namespace {

using guest_join_testing::ConfRecord;
using guest_join_testing::EngineRequest;
using guest_join_testing::JoinRequest;
using guest_join_testing::LinkRecord;
using guest_join_testing::Protect;
using guest_join_testing::Reports;
using guest_join_testing::Reveal;
using guest_join_testing::Text;
using loginlogic::AnonymousJoinConf;
using loginlogic::AnonymousLoginDataGroup;
using loginlogic::TempAccountInfo;

// These strings must equal the engine's function names, because the tests use them to force a
// result, count calls and read back the last request record.
constexpr const char* kConfRequest = "qor_login_get_tempuserinfo_from_confinfo";
constexpr const char* kQuickRequest = "qor_login_quick_get_tempuserinfo_from_confinfo";
constexpr const char* kRandomRequest = "qor_login_get_tempuserinfo_from_random";

// Parses raw record bytes into a request group whose two passwords are protected. The flag must
// match the bytes: the two records are laid out differently, the client type lying at byte 496 of
// a join request but at byte 260 of a link record, so the wrong parser would read other fields.
AnonymousLoginDataGroup protectedGroup(const std::vector<unsigned char>& bytes, bool fromLink = false) {
  const loginlogic::ConfPayloadReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
  AnonymousLoginDataGroup group =
      fromLink ? AnonymousLoginDataGroup::fromLinkRecord(reader) : AnonymousLoginDataGroup::fromJoinRequest(reader);
  // Both passwords are protected before the group leaves here, so a clear password seen later in
  // an engine request proves that the flow restored it.
  group.protectConfPassword();
  group.protectProxyPassword();
  return group;
}

// A temporary account as the engine's handler posts it: credentials protected.
TempAccountInfo account(int32_t accountType) {
  // The result, the quick join flag, the server type and the webinar fields keep their defaults
  // here; a test that depends on one sets it on its own copy. The two passwords differ, so a
  // mix-up between the account's login and the conference entry shows up.
  TempAccountInfo account;
  account.accessCode = "access-1";
  account.account = "temp-account";
  account.accountPwd = Protect("account-secret");
  account.confId = "conf-1";
  account.confPwd = Protect("enter-secret");
  account.mediaType = "Video";
  account.accountType = accountType;
  account.confCorpId = "corp-1";
  account.regionName = "region-1";
  account.bindParam = "bind-1";
  return account;
}

// Drives the guest join through the fixture's worker and adds shortcuts for the three inputs that
// decide its path: the stored request, whether a login is wanted, and the user's own gateway
// result.
class GuestFlowTest : public guest_join_testing::GuestJoinFixture {
 protected:
  void SetUp() override {
    // The base fixture is set up first. Clearing the forced results afterwards keeps a failure
    // forced by one test from changing the sums expected by the next.
    GuestJoinFixture::SetUp();
    qor_login_testing::ClearForcedResults();
  }
  // The guest's join request as the relay stores it.
  void storeRequest() {
    // Goes straight to the setter, so the request is in place without an engine call that would
    // disturb the call counts.
    guest().setAnonymousConfInfo(protectedGroup(JoinRequest().bytes()));
  }
  void setLoginIntent(bool intent) {
    // The setter takes the whole record, so it is read first and written back with one field
    // changed; a fresh record would wipe the authorization and proxy data.
    loginlogic::LoginManagerInfo info = manager().getLoginManagerInfo();
    info.loginIntent = intent;
    manager().setLoginManagerInfo(info);
  }
  // Replaces the whole login result with a successful one that holds just the corporation and the
  // SIP account, the two values that vary when a logged-in user joins. An empty SIP account is a
  // meaningful input here, not a missing one.
  void setGatewayResult(const std::string& corpId, const std::string& sipAccount) {
    loginlogic::LoginResultInfo result;
    result.result = 0;
    result.corpId = corpId;
    result.sipAccount = sipAccount;
    loginlogic::LoginKRO::getInst().setLoginResultInfo(&result);
  }
};

// A null request is answered before anything reaches the engine, the proxy call included, in the
// plain, quick and link forms alike.
TEST_F(GuestFlowTest, MissingRequestsAnswer412200002WithoutAskingTheEngine) {
  EXPECT_EQ(onWorker([] { return AnonymousJoinConf::getInst().getTempAccountProc(nullptr, false); }), 412200002);
  EXPECT_EQ(onWorker([] { return AnonymousJoinConf::getInst().getTempAccountProc(nullptr, true); }), 412200002);
  EXPECT_EQ(onWorker([] { return AnonymousJoinConf::getInst().getTempAccountByRandom(nullptr, 1); }), 412200002);
  EXPECT_EQ(qor_login_testing::CallCount("qor_login_set_proxy"), 0u);
  // The counts are unsigned, so a sum of zero means that none of the three requests was made.
  EXPECT_EQ(qor_login_testing::CallCount(kConfRequest) + qor_login_testing::CallCount(kQuickRequest) +
                qor_login_testing::CallCount(kRandomRequest),
            0u);
}

// The forced results occupy different decimal places, so the sum tells which calls took part: 3 +
// 40 = 43, 3 + 500 = 503 and 3 + 6000 = 6003. A failing proxy call therefore does not stop the
// request that follows; if it did, the answer would be 3.
TEST_F(GuestFlowTest, RequestResultIsTheSumOfTheProxyAndTheRequestResults) {
  const AnonymousLoginDataGroup group = protectedGroup(JoinRequest().bytes());
  qor_login_testing::ForceResult("qor_login_set_proxy", 3);
  qor_login_testing::ForceResult(kConfRequest, 40, 1);
  qor_login_testing::ForceResult(kQuickRequest, 500, 1);
  qor_login_testing::ForceResult(kRandomRequest, 6000, 1);
  EXPECT_EQ(onWorker([&] { return guest().getTempAccountProc(&group, false); }), 43);
  EXPECT_EQ(onWorker([&] { return guest().getTempAccountProc(&group, true); }), 503);
  EXPECT_EQ(onWorker([&] { return guest().getTempAccountByRandom(&group, 1); }), 6003);
  // With nothing forced, both parts are 0 and so is the sum, which is why callers can treat 0 as
  // success.
  qor_login_testing::ClearForcedResults();
  EXPECT_EQ(onWorker([&] { return guest().getTempAccountProc(&group, false); }), 0);
}

TEST_F(GuestFlowTest, ConferenceRequestCarriesTheClearPasswordWithTheProxyInForce) {
  const AnonymousLoginDataGroup group = protectedGroup(JoinRequest().bytes());
  // Set to 1 beforehand so that the 0 checked at the end can only come from the request itself.
  guest().setIsJoinConfByLink(1);
  ASSERT_EQ(onWorker([&] { return guest().getTempAccountProc(&group, false); }), 0);

  const auto call = qor_login_testing::LastCall(kConfRequest);
  ASSERT_TRUE(call);
  const auto request = call->RecordAs<tagLOGIN_S_TEMP_USER_CONF_REQUEST>();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->sitePort, 443);
  EXPECT_EQ(Text(request->siteUrl), "site.example");
  EXPECT_EQ(Text(request->confId), "9001");
  EXPECT_EQ(Text(request->confPwd), "conf-secret") << "restored from its protected form";
  EXPECT_EQ(Text(request->confRandom), "rand-1");
  EXPECT_EQ(request->clientFlag, 1);
  EXPECT_EQ(request->alwaysOne, 1);
  // The same default join request yields "app-1" in the quick test, so the empty value here shows
  // that the plain request leaves the application part out, not that the input lacked it.
  EXPECT_EQ(Text(request->appId), "") << "the application part is the quick request's";
  EXPECT_EQ(request->expireTime, 0u);
  // The proxy is taken from the context journaled with this call, which shows it was in force when
  // the request was made and not merely set at some point.
  ASSERT_TRUE(call->context.proxy);
  EXPECT_EQ(Text(call->context.proxy->server), "proxy.example");
  EXPECT_EQ(call->context.proxy->port, 8080u);
  EXPECT_EQ(Text(call->context.proxy->account), "proxy-user");
  EXPECT_EQ(Text(call->context.proxy->password), "proxy-secret");
  EXPECT_EQ(qor_login_testing::CallCount(kQuickRequest), 0u);
  EXPECT_TRUE(qor_track::testing::CallsOf("Track_AddSubEvent").empty());

  // The request is stored protected, and a new request ends a join by link.
  EXPECT_EQ(Reveal(guest().getConfInfo().confPwd), "conf-secret");
  // A flag left at 1 would make getConfPwd answer with the temporary account's password instead of
  // the one in this request.
  EXPECT_EQ(guest().getIsJoinConfByLink(), 0);
  EXPECT_EQ(guest().getNickName(), "Guest Nick");
}

// The quick form sends what the plain form sends plus the application's identity, expiry, nonce
// and signature, and it goes to the quick function alone.
TEST_F(GuestFlowTest, QuickRequestAddsTheApplicationPartAndItsTelemetryStep) {
  const AnonymousLoginDataGroup group = protectedGroup(JoinRequest().bytes());
  ASSERT_EQ(onWorker([&] { return guest().getTempAccountProc(&group, true); }), 0);
  const auto request = EngineRequest<tagLOGIN_S_TEMP_USER_CONF_REQUEST>(kQuickRequest);
  ASSERT_TRUE(request);
  EXPECT_EQ(Text(request->confPwd), "conf-secret");
  EXPECT_EQ(Text(request->appId), "app-1");
  EXPECT_EQ(Text(request->userId), "user-1");
  EXPECT_EQ(Text(request->corpId), "corp-1");
  // The value needs more than 32 bits: the upper half is 5 and the lower half 0x01020304. Cutting
  // it to 32 bits would lose the 5, and swapping the halves would give a different number, so
  // either mistake fails here.
  EXPECT_EQ(request->expireTime, 0x0000000501020304ull);
  EXPECT_EQ(Text(request->nonce), "nonce-1");
  EXPECT_EQ(Text(request->signature), "signature-1");
  EXPECT_EQ(qor_login_testing::CallCount(kConfRequest), 0u);
  const auto steps = qor_track::testing::CallsOf("Track_AddSubEvent");
  // Exactly one step is recorded for a quick request, while the plain request records none.
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].args["indexName"].asString(), "ut_index_join_conf_time_statistics");
  EXPECT_EQ(steps[0].args["step"].asString(), "GetTempUser");
}

// The flag is 0 for a fixed set of client types and not for a range: 7 gives 0 while 2, 3 and 8
// give 1, and the negative type also gives 1, so a "less than" test would not do.
TEST_F(GuestFlowTest, ClientFlagIsZeroOnlyForClientTypesZeroOneAndSeven) {
  const struct {
    int32_t clientType;
    int32_t flag;
  } cases[] = {{0, 0}, {1, 0}, {7, 0}, {2, 1}, {3, 1}, {8, 1}, {-1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clientType);
    // The client type is written into the raw bytes at each record's own offset, so the case
    // covers the parsing as well as the mapping, and the plain and link requests must agree on the
    // flag.
    const AnonymousLoginDataGroup group = protectedGroup(JoinRequest().int32(496, c.clientType).bytes());
    const AnonymousLoginDataGroup link = protectedGroup(LinkRecord(0).int32(260, c.clientType).bytes(), true);
    onWorker([&] { return guest().getTempAccountProc(&group, false); });
    onWorker([&] { return guest().getTempAccountByRandom(&link, 1); });
    EXPECT_EQ(EngineRequest<tagLOGIN_S_TEMP_USER_CONF_REQUEST>(kConfRequest)->clientFlag, c.flag);
    EXPECT_EQ(EngineRequest<tagLOGIN_S_TEMP_USER_RANDOM_REQUEST>(kRandomRequest)->clientFlag, c.flag);
  }
}

TEST_F(GuestFlowTest, LinkRequestAsksTheGatewaysConferencesOnlyWhenNotRegistering) {
  const struct {
    uint32_t isRegiste;
    const char* gateway;
    const char* site;
  } cases[] = {{0, "gw.example", "gw.example:8443/conferences"},
               {1, "gw.example", "https://link.example"},
               {0, "", "https://link.example"},
               {1, "", "https://link.example"}};
  const AnonymousLoginDataGroup link = protectedGroup(LinkRecord(0).bytes(), true);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.isRegiste) + " " + c.gateway);
    // A fresh result in each round replaces the previous gateway, so the rows with an empty
    // address do not inherit "gw.example" from the row before.
    loginlogic::LoginResultInfo result;
    result.kroServerUriFromQor = c.gateway;
    result.kroServerPortFromQor = 8443;
    loginlogic::LoginKRO::getInst().setLoginResultInfo(&result);
    ASSERT_EQ(onWorker([&] { return guest().getTempAccountByRandom(&link, c.isRegiste); }), 0);
    const auto call = qor_login_testing::LastCall(kRandomRequest);
    ASSERT_TRUE(call);
    const auto request = call->RecordAs<tagLOGIN_S_TEMP_USER_RANDOM_REQUEST>();
    EXPECT_EQ(Text(request->siteUrl), c.site);
    EXPECT_EQ(Text(request->linkRandom), "link-random");
    EXPECT_EQ(Text(request->confIdPrefix), "prefix-7");
    EXPECT_EQ(request->isRegiste, c.isRegiste);
    ASSERT_TRUE(call->context.proxy);
    // The link record brings its own proxy password, distinct from the join request's
    // "proxy-secret", so using the wrong record's proxy would show.
    EXPECT_EQ(Text(call->context.proxy->password), "link-proxy-secret");
    EXPECT_EQ(guest().getIsJoinConfByLink(), 1);
  }
}

// A refused temporary account ends in one report and is not stored. A missing password becomes
// state 1, which carries neither code nor text; the other failures become state 2 with the
// engine's code and description unchanged.
TEST_F(GuestFlowTest, TemporaryUserFailuresEndInTheirState) {
  storeRequest();
  // Code 206010064 normally leads to a new request at another site. Neither of the two
  // descriptions given with it here yields a site, so it is reported like an ordinary failure.
  const struct {
    uint32_t code;
    const char* returnDesc;
    int state;
    uint32_t reportedCode;
  } cases[] = {{111070009, "needs a password", 1, 0},
               {206010064, "moved:real.example", 2, 206010064},
               {206010064, "", 2, 206010064},
               {412345678, "rejected", 2, 412345678}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The journal is emptied in each round, so the single report found below belongs to the
    // current case.
    zel_conf_testing::ClearJournal();
    TempAccountInfo answer = account(0);
    answer.result = c.code;
    answer.returnDesc = c.returnDesc;
    // The answer is 1 both when a failure is reported and when the request is sent again to
    // another site, so the return value alone does not tell the two apart.
    EXPECT_EQ(onWorker([&] { return guest().getTempAccountResultProc(answer); }), 1);
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].state, c.state);
    EXPECT_EQ(reports[0].result.errorCode, c.reportedCode);
    EXPECT_EQ(Text(reports[0].result.errorDesc), c.state == 1 ? "" : c.returnDesc);
  }
  EXPECT_EQ(qor_login_testing::CallCount(kConfRequest), 0u) << "no resend without a real site";
  EXPECT_EQ(guest().getConfId(), "") << "a failed account is not stored";
}

// When the description names the real site, the stored request is sent again there instead of
// reporting a failure. The account's quick join flag picks the engine function, so a quick join
// stays quick.
TEST_F(GuestFlowTest, OtherSiteAsksAgainAtTheRealSiteInTheAccountsForm) {
  storeRequest();
  for (const bool quick : {false, true}) {
    SCOPED_TRACE(quick);
    // Emptying the engine's journal in each round keeps the plain request of the first round from
    // counting against the quick one.
    qor_login_testing::Reset();
    TempAccountInfo answer = account(0);
    answer.result = 206010064;
    // The site is cut out of the text with its port: "conference lives at: real.example:9443"
    // gives "real.example:9443".
    answer.returnDesc = "conference lives at: real.example:9443";
    answer.isQuickJoin = quick;
    EXPECT_EQ(onWorker([&] { return guest().getTempAccountResultProc(answer); }), 1);
    const auto request = EngineRequest<tagLOGIN_S_TEMP_USER_CONF_REQUEST>(quick ? kQuickRequest : kConfRequest);
    ASSERT_TRUE(request);
    EXPECT_EQ(Text(request->siteUrl), "real.example:9443");
    EXPECT_EQ(Text(request->confId), "9001") << "the rest of the stored request is kept";
    EXPECT_EQ(Text(request->confPwd), "conf-secret");
    EXPECT_EQ(qor_login_testing::CallCount(quick ? kConfRequest : kQuickRequest), 0u);
    EXPECT_TRUE(Reports().empty());
  }
  // The new site is written into the stored request too, so whatever reads that request later also
  // uses the real site.
  EXPECT_EQ(guest().getConfInfo().siteUrl, "real.example:9443");
}

// State 0 leaves the login manager's flag at 1, while states 1 to 5 set it to 0. The flag is set
// again before each report, because otherwise the first clearing would hide what the later states
// do.
TEST_F(GuestFlowTest, EveryReportButStateZeroEndsTheManagersJoinByLink) {
  for (int state = 0; state <= 5; ++state) {
    SCOPED_TRACE(state);
    manager().setIsJoinConfByLink(1);
    onWorker([state] { return AnonymousJoinConf::getInst().notifyAnonymousLoginResult(state, 7, "why"); });
    EXPECT_EQ(manager().getIsJoinConfByLink(), state == 0 ? 1 : 0);
  }
  const auto reports = Reports();
  // Six calls give six reports: state 0 is delivered as well, although it leaves the flag alone.
  ASSERT_EQ(reports.size(), 6u);
  EXPECT_EQ(reports[5].state, 5);
  EXPECT_EQ(reports[5].result.errorCode, 7u);
  EXPECT_EQ(Text(reports[5].result.errorDesc), "why");
}

// The report's caller passes just a state, a code and a text; the conference flags come from the
// account stored earlier. An account must therefore be stored before the report, or the conference
// module would not learn what kind of conference it was.
TEST_F(GuestFlowTest, ReportCarriesTheStoredAccountsConferenceFlags) {
  loginlogic::LoginKRO::getInst().setKroState(1);  // logging in: the account is only stored
  // The fields get values other than zero, so one that is not copied into the report stands out.
  TempAccountInfo webinar = account(0);
  webinar.mediaType = "AudioVideo";
  webinar.isWebinar = true;
  webinar.role = 3;
  webinar.allowAudience = true;
  webinar.confAttribute = 12;
  webinar.isPause = true;
  webinar.coverPageUri = "https://cover.example";
  ASSERT_EQ(onWorker([&] { return guest().doJoinConf(webinar); }), 0);
  onWorker([] { return AnonymousJoinConf::getInst().notifyAnonymousLoginResult(2, 411000017, "network"); });
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  const tagZelAnonyLoginResult& result = reports[0].result;
  EXPECT_EQ(result.errorCode, 411000017u);
  EXPECT_EQ(Text(result.errorDesc), "network");
  EXPECT_EQ(result.isVideoConf, 1u);
  EXPECT_EQ(result.isWebinar, 1u);
  EXPECT_EQ(result.role, 3);
  EXPECT_EQ(result.allowAudience, 1u);
  EXPECT_EQ(result.confAttribute, 12);
  EXPECT_EQ(result.isPause, 1u);
  EXPECT_EQ(Text(result.coverPageUri), "https://cover.example");
  // Combining the two reserved values with OR gives 0 only when both are 0.
  EXPECT_EQ(result.reserved[0] | result.reserved[1], 0);
}

// Three ways for a join to end without a login, an entry or a report: a login already running
// answers 0, an unknown account type answers 1 and is logged, and a wanted login answers 0 while
// the state is still logged out.
TEST_F(GuestFlowTest, LoggingInOrUnknownAccountTypesDoNothing) {
  storeRequest();
  loginlogic::LoginKRO::getInst().setKroState(1);
  EXPECT_EQ(onWorker([] { return AnonymousJoinConf::getInst().doJoinConf(account(0)); }), 0);
  // The state must go back to 0 first, since in state 1 the join would stop before it looks at the
  // account type.
  loginlogic::LoginKRO::getInst().setKroState(0);
  EXPECT_EQ(onWorker([] { return AnonymousJoinConf::getInst().doJoinConf(account(3)); }), 1);
  EXPECT_TRUE(logsInOrder({"Unknown account type: 3"}));
  setLoginIntent(true);
  EXPECT_EQ(onWorker([] { return AnonymousJoinConf::getInst().doJoinConf(account(0)); }), 0) << "a login is wanted";
  EXPECT_EQ(zel_conf_testing::CallCount("EnterAnonymouseConf"), 0u);
  EXPECT_TRUE(Reports().empty());
  // The manager's user name is what a started temporary login would have changed, so it shows that
  // none began.
  EXPECT_NE(manager().getLoginManagerInfo().authInfo.username, "temp-account");
}

// The account type decides where the one secret goes: type 0 makes it the password of a named
// anonymous login, type 1 the register token, and type 2 the bind token together with the guest's
// nickname and the bind parameter. The fields belonging to the other types must stay empty.
TEST_F(GuestFlowTest, EachAccountTypeLogsInItsOwnWay) {
  storeRequest();
  manager().setRegionName("");
  struct Case {
    int32_t accountType;
    loginlogic::LOGINLOGIC_E_AUTH_TYPE authType;
  } cases[] = {{0, loginlogic::LOGINLOGIC_E_AUTH_TYPE_ACCOUNT},
               {1, loginlogic::LOGINLOGIC_E_AUTH_TYPE_REGISTER_TOKEN},
               {2, loginlogic::LOGINLOGIC_E_AUTH_TYPE_BIND_ANONYMOUS}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accountType);
    // The reset keeps one type's credentials from showing up in the next round's authorization
    // data; the join request is then stored again, because the login takes its address and proxy
    // from it.
    manager_testing::ResetManagerState();
    storeRequest();
    qor_track::testing::ClearJournal();
    onWorker([&] { return AnonymousJoinConf::getInst().doJoinConf(account(c.accountType)); });
    // The login goes on after doJoinConf has returned, so the manager's data is read once the
    // module has come to rest.
    manager_testing::QuiesceModule();
    const loginlogic::LoginManagerInfo info = manager().getLoginManagerInfo();
    const loginlogic::AuthorizeInfoEnhance& auth = info.authInfo;
    EXPECT_EQ(auth.authType, c.authType);
    EXPECT_EQ(auth.clientType, 3);
    EXPECT_TRUE(auth.isNuvlet);
    EXPECT_EQ(auth.loginAddress, "site.example");
    EXPECT_EQ(auth.loginPort, 443);
    EXPECT_EQ(auth.localIp, "10.1.2.3");
    EXPECT_EQ(auth.corpId, "corp-1");
    EXPECT_EQ(auth.regionName, "region-1");
    EXPECT_EQ(manager().getRegionName(), "region-1") << "every path sets the region first";
    EXPECT_EQ(info.proxyInfo.m_strProxyServer, "proxy.example");
    const bool temporary = c.accountType == 0;
    EXPECT_EQ(auth.isAnonymous, temporary ? 1 : 0);
    EXPECT_EQ(auth.isEnterConfInAnonyConf, 1);
    EXPECT_EQ(auth.isMobileSLogin, 0);
    EXPECT_EQ(auth.username, temporary ? "temp-account" : "");
    // The temporary password goes in its stored, protected form: the login
    // manager protects nothing twice.
    EXPECT_EQ(temporary ? Reveal(auth.password) : std::string(auth.password.c_str()),
              temporary ? "account-secret" : "");
    // Here the secret is expected in clear, unlike the temporary password, which stays protected.
    EXPECT_EQ(auth.registerToken, c.accountType == 1 ? "account-secret" : "");
    EXPECT_EQ(auth.bindAnonymous.token, c.accountType == 2 ? "account-secret" : "");
    EXPECT_EQ(auth.bindAnonymous.param1, c.accountType == 2 ? "Guest Nick" : "");
    EXPECT_EQ(auth.bindAnonymous.param2, c.accountType == 2 ? "bind-1" : "");
    const auto telemetry = qor_track::testing::CallsOf("Track_ConfigPublicSdkParam");
    if (temporary) {
      ASSERT_FALSE(telemetry.empty());
      EXPECT_EQ(telemetry.front().args["uuid"].asString(), "temp-account");
    }
    // These joins start with a login; entering the conference has not happened by this point.
    EXPECT_EQ(zel_conf_testing::CallCount("EnterAnonymouseConf"), 0u);
  }
}

TEST_F(GuestFlowTest, TemporaryLoginTakesTheManagersAddressWhenTheRequestHasNone) {
  // Zeroes the 16 bytes from offset 957, where the join request holds the local address, so the
  // login has to fall back to the manager's own.
  guest().setAnonymousConfInfo(protectedGroup(JoinRequest().fill(957, 16, 0).bytes()));
  // The two numbers are the choice to enter after the login and the mobile login flag, in that
  // order; the checks below find them as 0 and 1. The ordinary join yields 1 and 0.
  onWorker([] { return AnonymousJoinConf::getInst().doTempAccountJoinConf(account(0), 0, 1); });
  manager_testing::QuiesceModule();
  const loginlogic::AuthorizeInfoEnhance auth = manager().getLoginManagerInfo().authInfo;
  EXPECT_EQ(auth.localIp, manager().getLocalIp());
  EXPECT_EQ(auth.isMobileSLogin, 1);
  EXPECT_EQ(auth.isEnterConfInAnonyConf, 0);
}

// A quick join to a conference of server type 1 or 5 needs no login first: it is entered directly,
// and both pending flags are cleared so that a later login does not enter it again.
TEST_F(GuestFlowTest, QuickRtcJoinWhileLoggedOutEntersAtOnce) {
  storeRequest();
  manager().setIsJoinConfByLink(1);
  manager().setIsEnterConfInAnonyConf(1);
  for (const int32_t serverType : {1, 5}) {
    SCOPED_TRACE(serverType);
    zel_conf_testing::ClearJournal();
    TempAccountInfo quick = account(0);
    quick.isQuickJoin = true;
    quick.confServerType = serverType;
    EXPECT_EQ(onWorker([&] { return guest().doJoinConf(quick); }), 0);
    EXPECT_EQ(zel_conf_testing::CallCount("EnterAnonymouseConf"), 1u);
    EXPECT_EQ(manager().getIsJoinConfByLink(), 0);
    EXPECT_EQ(manager().getIsEnterConfInAnonyConf(), 0);
  }
  EXPECT_NE(manager().getLoginManagerInfo().authInfo.username, "temp-account") << "no login";
}

// For a logged-in user the conference is entered under the existing login, and a new service
// template is fetched only if that login does not fit.
TEST_F(GuestFlowTest, LoggedInUserEntersAfterATemplateSwitchOnlyWhenNeeded) {
  storeRequest();
  loginlogic::LoginKRO::getInst().setKroState(2);
  setLoginIntent(true);
  // A switch is needed when the conference names a corporation other than the user's own, whatever
  // the server type, or when the server type is 0 and the user has no SIP account. An empty
  // conference corporation does not count as different, so the last row, which has a SIP account,
  // enters without a switch.
  const struct {
    const char* confCorpId;
    const char* ownCorpId;
    const char* sipAccount;
    int32_t serverType;
    bool switches;
  } cases[] = {{"corp-1", "corp-1", "sip-1", 0, false}, {"corp-1", "corp-1", "", 0, true},
               {"corp-1", "corp-1", "", 5, false},
               {"corp-2", "corp-1", "sip-1", 1, true},  {"", "corp-1", "", 0, true},
               {"", "corp-1", "", 1, false},            {"", "corp-1", "sip-1", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.confCorpId) + "/" + c.sipAccount + "/" + std::to_string(c.serverType));
    zel_conf_testing::ClearJournal();
    // Resetting the engine's journal makes the template count 0 or 1 for the current row; the flag
    // set below is likewise renewed because each join clears it.
    qor_login_testing::Reset();
    setGatewayResult(c.ownCorpId, c.sipAccount);
    manager().setIsJoinConfByLink(1);
    TempAccountInfo joining = account(0);
    joining.confCorpId = c.confCorpId;
    joining.confServerType = c.serverType;
    EXPECT_EQ(onWorker([&] { return guest().doJoinConf(joining); }), 0);
    EXPECT_EQ(qor_login_testing::CallCount("qor_login_get_service_template"), c.switches ? 1u : 0u);
    // The whole call list is compared, so order matters: on a switch the old registration is taken
    // down and the new corporation set before the region is handed over and the conference
    // entered.
    std::vector<std::string> expected;
    if (c.switches) {
      expected = {"NotifyLogOut", "SetSipStatus", "resetWssDestoryAndStatus", "setConfCorpID"};
    }
    expected.push_back("setConfRegionName");
    expected.push_back("EnterAnonymouseConf");
    EXPECT_EQ(confCalls(), expected);
    EXPECT_EQ(manager().getIsJoinConfByLink(), 0);
  }
}

// The corporations "corp-9" and "corp-1" differ, so a switch is required, and its forced failure
// ends the join with 1. The empty call list shows that the conference module hears nothing, not
// even the logout, unless the template request succeeds.
TEST_F(GuestFlowTest, FailedTemplateSwitchStopsWithoutEnteringOrReporting) {
  storeRequest();
  loginlogic::LoginKRO::getInst().setKroState(2);
  setLoginIntent(true);
  setGatewayResult("corp-1", "sip-1");
  qor_login_testing::ForceResult("qor_login_get_service_template", 9);
  TempAccountInfo joining = account(0);
  joining.confCorpId = "corp-9";
  joining.regionName = "";
  EXPECT_EQ(onWorker([&] { return guest().doJoinConf(joining); }), 1);
  EXPECT_TRUE(confCalls().empty());
  EXPECT_TRUE(logsInOrder({"get service template failed, error code:9"}));
}

// Entering takes its values from the stored account and request, so doJoinConf has to run first;
// state 1 makes it store the account without starting a login or entering by itself.
TEST_F(GuestFlowTest, EnteringHandsTheClearPasswordAndTheJoinsChoices) {
  guest().setAnonymousConfInfo(protectedGroup(JoinRequest().bytes()));
  loginlogic::LoginKRO::getInst().setKroState(1);
  TempAccountInfo entering = account(0);
  entering.confServerType = 5;
  entering.isLiveWebinarAudience = true;
  entering.quickJoinExtension.present = true;
  entering.quickJoinExtension.text = "ext-text";
  entering.quickJoinExtension.number1 = 11;
  entering.quickJoinExtension.number2 = 22;
  onWorker([&] { return guest().doJoinConf(entering); });
  // onWorker passes back what the callable returns, so a call that yields nothing is wrapped to
  // return 0.
  onWorker([] {
    AnonymousJoinConf::getInst().enterAnonymousConf();
    return 0;
  });
  const auto call = zel_conf_testing::LastCall("EnterAnonymouseConf");
  ASSERT_TRUE(call);
  const auto param = ConfRecord<tagZelOneKeyEnterConfParam>(*call);
  ASSERT_TRUE(param);
  EXPECT_EQ(Text(param->confId), "conf-1");
  EXPECT_EQ(Text(param->confPwd), "enter-secret");
  EXPECT_EQ(Text(param->accessNum), "access-1");
  EXPECT_EQ(param->isVideoConf, 1u);
  // Camera and speaker are off and the microphone is on, so a microphone choice swapped with
  // either neighbour would be noticed.
  EXPECT_EQ(param->isOpenCam, 0u);
  EXPECT_EQ(param->isOpenMic, 1u);
  EXPECT_EQ(param->isOpenSpk, 0u);
  EXPECT_EQ(param->confServerType, 5);
  EXPECT_EQ(param->quickJoinPresent, 1u);
  EXPECT_EQ(Text(param->quickJoinText), "ext-text");
  EXPECT_EQ(param->quickJoinNumber1, 11u);
  EXPECT_EQ(param->quickJoinNumber2, 22u);
  EXPECT_EQ(param->isLiveWebinarAudience, 1u);
  // The reserved bytes must reach the conference module as zeros, not as whatever the memory held
  // before.
  for (unsigned char byte : param->reserved1) EXPECT_EQ(byte, 0);
  EXPECT_TRUE(logsInOrder({"[anonymous] enterAnonymousConf, accessNum = access-1", "[callconf] [anonymous] start!"}));
}

// Four completions give three reports: a logout ends in state 3 or, on failure, state 4 with its
// code, and a failed login in state 2 with its code but without the text "no". A successful login
// reports nothing here.
TEST_F(GuestFlowTest, CompletionCallbacksReportTheirStates) {
  (new loginlogic::AnonymousLogoutCallback())->onSuccess(loginlogic::LoginCompletedResult());
  (new loginlogic::AnonymousLogoutCallback())->onFailure(77, "no");
  (new loginlogic::AnonymousLoginCallback())->onFailure(88, "no");
  (new loginlogic::AnonymousLoginCallback())->onSuccess(loginlogic::LoginCompletedResult());
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].state, 3);
  EXPECT_EQ(reports[0].result.errorCode, 0u);
  EXPECT_EQ(reports[1].state, 4);
  EXPECT_EQ(reports[1].result.errorCode, 77u);
  EXPECT_EQ(reports[2].state, 2);
  EXPECT_EQ(reports[2].result.errorCode, 88u);
  EXPECT_EQ(Text(reports[2].result.errorDesc), "");
}

// The account's values go, while the join request stays: the nickname, which comes from the
// request, is still readable afterwards.
TEST_F(GuestFlowTest, LeavingTheConferenceClearsOnlyTheAccount) {
  storeRequest();
  loginlogic::LoginKRO::getInst().setKroState(1);
  onWorker([] { return AnonymousJoinConf::getInst().doJoinConf(account(0)); });
  ASSERT_EQ(guest().getConfId(), "conf-1");
  guest().clearTempAccountInfo();
  EXPECT_EQ(guest().getConfId(), "");
  EXPECT_EQ(guest().getAccessCode(), "");
  EXPECT_FALSE(guest().isVideoConf());
  EXPECT_EQ(guest().getNickName(), "Guest Nick");
}

// Both the request and the account hold a conference password. In a join by link the one from the
// account counts, otherwise the one the guest gave; both are handed out protected.
TEST_F(GuestFlowTest, ConferencePasswordComesFromTheAccountOnlyDuringAJoinByLink) {
  storeRequest();
  loginlogic::LoginKRO::getInst().setKroState(1);
  onWorker([] { return AnonymousJoinConf::getInst().doJoinConf(account(0)); });
  guest().setIsJoinConfByLink(0);
  EXPECT_EQ(Reveal(guest().getConfPwd()), "conf-secret");
  guest().setIsJoinConfByLink(1);
  EXPECT_EQ(Reveal(guest().getConfPwd()), "enter-secret");
  EXPECT_TRUE(logsInOrder({"IsJoinConfByLink from : 0 to >>>>>>>>>>>>>>>>1"}));
}

// Runs the quick request, which also carries the nonce and signature, then the three kinds of
// login and the entry, and searches the log for the clear secrets used along the way.
TEST_F(GuestFlowTest, NoSecretOfTheFlowReachesTheLog) {
  const AnonymousLoginDataGroup group = protectedGroup(JoinRequest().bytes());
  onWorker([&] { return guest().getTempAccountProc(&group, true); });
  for (int32_t type : {0, 1, 2}) {
    manager_testing::ResetManagerState();
    storeRequest();
    onWorker([type] { return AnonymousJoinConf::getInst().doJoinConf(account(type)); });
    manager_testing::QuiesceModule();
  }
  onWorker([] {
    AnonymousJoinConf::getInst().enterAnonymousConf();
    return 0;
  });
  // These lines must be present first; otherwise an empty log would pass the search below without
  // proving anything.
  EXPECT_TRUE(logsInOrder({"[Anonymous] AnonymousConfInfo", "input from conf. anonymous login.",
                           "input from conf. login.", "input from conf. register.",
                           "[anonymous] enterAnonymousConf"}));
  for (const std::string& line : lines()) {
    for (const char* secret : {"conf-secret", "proxy-secret", "account-secret", "enter-secret", "nonce-1",
                               "signature-1"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

// The position of the first call of `function` among the conference-module
// calls; -1 when it was not called.
int positionOf(const std::vector<std::string>& calls, const std::string& function) {
  // An absent function gives -1, which is less than any real position. An order check such as a <
  // b therefore passes when a was never called, so a caller must also make sure that the first one
  // is present.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == function) return static_cast<int>(i);
  }
  return -1;
}

// A quick result that arrives while the guest is still joining enters the conference first, then
// hands over the service parameters, reports state 0 and finally logs in in the background.
TEST_F(GuestFlowTest, QuickRtcResultEntersReportsAndStartsTheMobileLogin) {
  storeRequest();
  // Without this the quick result is dropped, as the next test shows.
  zel_conf_testing::SetIsJoiningConf(1);
  TempAccountInfo quick = account(0);
  quick.isQuickJoin = true;
  quick.confServerType = 5;
  loginlogic::LoginResultInfo result;
  result.result = 0;
  result.sipAccount = "quick-sip";
  result.appConfig = "{}";
  EXPECT_EQ(onWorker([&] { return guest().doQuickAnonymousJoinConf(quick, result); }), 0);
  manager_testing::QuiesceModule();

  const std::vector<std::string> calls = confCalls();
  const int entered = positionOf(calls, "EnterAnonymouseConf");
  const int configured = positionOf(calls, "ConfigServiceByQuickAnonymousJoinConf");
  const int reported = positionOf(calls, "NotifyAnonymousLoginStatus");
  // With the first position at least 0, the two comparisons that follow also prove that the other
  // two calls took place.
  ASSERT_GE(entered, 0);
  EXPECT_LT(entered, configured) << "doJoinConf enters first";
  EXPECT_LT(configured, reported);
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].state, 0);

  // The quick join's login result is the gateway's now, and its parameters
  // reached the conference module.
  const auto stored = loginlogic::LoginKRO::getInst().getLoginResultInfo();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->sipAccount, "quick-sip");
  const auto handed = zel_conf_testing::LastCall("ConfigServiceByQuickAnonymousJoinConf");
  const auto param = ConfRecord<tagZelLoginParam>(*handed);
  ASSERT_TRUE(param);
  EXPECT_EQ(Text(param->sip_reginfo.sip_account), "quick-sip");

  const loginlogic::AuthorizeInfoEnhance auth = manager().getLoginManagerInfo().authInfo;
  EXPECT_EQ(auth.username, "temp-account");
  EXPECT_EQ(auth.isMobileSLogin, 1);
  // The conference has already been entered, so the login started here must not enter it a second
  // time.
  EXPECT_EQ(auth.isEnterConfInAnonyConf, 0);
  EXPECT_EQ(auth.isAnonymous, 1);
}

// Covers the two early ends of a quick result: the guest is no longer joining, or the conference
// is not one that a quick join can enter directly.
TEST_F(GuestFlowTest, QuickResultWhileNotJoiningOnlyStartsTheSiteDetection) {
  storeRequest();
  TempAccountInfo quick = account(0);
  quick.isQuickJoin = true;
  quick.confServerType = 5;
  loginlogic::LoginResultInfo result;
  EXPECT_EQ(onWorker([&] { return guest().doQuickAnonymousJoinConf(quick, result); }), 0);
  // The question whether a join is still running is the one call made; a negative answer leaves
  // the account unstored and nothing reported.
  EXPECT_EQ(confCalls(), std::vector<std::string>{"IsJoiningConf"});
  EXPECT_EQ(guest().getConfId(), "");
  EXPECT_TRUE(logsInOrder({"start, needDetect: 0", "not joining conf"}));

  // An MCU conference goes no further than the temporary-user result.
  zel_conf_testing::SetIsJoiningConf(1);
  // State 1 keeps doJoinConf from starting a login, so the part under test is what the quick join
  // does after it. Server type 0 stores the account but hands over no service parameters and
  // reports nothing.
  loginlogic::LoginKRO::getInst().setKroState(1);
  quick.confServerType = 0;
  EXPECT_EQ(onWorker([&] { return guest().doQuickAnonymousJoinConf(quick, result); }), 0);
  EXPECT_EQ(zel_conf_testing::CallCount("ConfigServiceByQuickAnonymousJoinConf"), 0u);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(guest().getConfId(), "conf-1");
}

// The nickname comes from the stored join request, and the anonymous flag is set by hand because
// no login has run.
TEST_F(GuestFlowTest, AnonymousSipRegistrationIsLabelledWithTheGuestsNickname) {
  storeRequest();
  loginlogic::LoginManagerInfo info = manager().getLoginManagerInfo();
  info.authInfo.isAnonymous = 1;
  manager().setLoginManagerInfo(info);
  const auto block = loginlogic::CallConfManager::getInst().getSipAccountParam();
  ASSERT_TRUE(block);
  EXPECT_EQ(Text(block->account.account_label_name), "Guest Nick");
}

// The login manager's side of a guest join: a failed guest login reports state
// 2 with its code, and a finished anonymous login reports state 0 and enters.
TEST_F(GuestFlowTest, LoginManagerReportsAndEntersThroughTheGuestJoin) {
  storeRequest();
  loginlogic::LoginKRO::getInst().setKroState(1);
  onWorker([] { return AnonymousJoinConf::getInst().doJoinConf(account(0)); });
  loginlogic::LoginManagerInfo info = manager().getLoginManagerInfo();
  // In state 1 the join stores the account but fills in no login data, so the two flags that mark
  // this as a guest login are set here; the manager's failure is then reported to the conference
  // module.
  info.authInfo.isEnterConfInAnonyConf = 1;
  info.authInfo.isAnonymous = 1;
  manager().setLoginManagerInfo(info);
  onWorker([this] {
    manager().onAccessLoginFailureWithMessage(412100099, "failed");
    return 0;
  });
  auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].state, 2);
  EXPECT_EQ(reports[0].result.errorCode, 412100099u);

  // The failure's report is cleared so that the single report expected next comes from the
  // finished login.
  zel_conf_testing::ClearJournal();
  manager().setIsEnterConfInAnonyConf(1);
  onWorker([this] { return manager().notifyAnonymousConfInfoChange(); });
  reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].state, 0);
  const std::vector<std::string> calls = confCalls();
  // The one report found above shows that the notification was made, so this comparison really
  // means that state 0 is reported before the conference is entered.
  EXPECT_LT(positionOf(calls, "NotifyAnonymousLoginStatus"), positionOf(calls, "EnterAnonymouseConf"));
  // The wish to enter is used up by the entry, so a later notification does not enter again.
  EXPECT_EQ(manager().getIsEnterConfInAnonyConf(), 0);
}

}  // namespace

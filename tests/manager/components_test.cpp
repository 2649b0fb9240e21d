// The components on the receiving side of the login manager's hand-overs: each
// keeps its own copy of the input it is handed and answers the getters from it,
// decides from the previous and the new input, and pretends nothing: no login,
// detection or download is reported as done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logiclogic_middle_ground.h"
#include "loginlogic_configures.h"
#include "loginlogic_confim.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_kro.h"
#include "manager_fixture.h"
#include "middle_ground_access.h"
#include "qor_httptrans/testing.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/testing.h"

using namespace loginlogic;

namespace {

// GoogleTest builds a new fixture object for each test, so each test starts with its own capture
// and level. The components themselves are singletons and keep what an earlier test in the same
// process handed them.
class ComponentsTest : public manager_testing::ManagerFixture {
 protected:
  // Declared ahead of log_, so it is constructed first and destroyed last: the level stays in
  // place for the whole life of the capture.
  commonlib_testing::ScopedLogLevel level_{LOG_LEVEL_INFO};
  commonlib_testing::LogCapture log_;
};

// --- Gateway login ----------------------------------------------------------------

// The gateway initialises the engine and creates its timers once per process:
// each init test runs in a process of its own.
TEST_F(ComponentsTest, GatewayInitStartsTheEngineRegistersTheRouterAndCreatesTimers) {
  // The body is a lambda, so a failing ASSERT_ leaves only the lambda, not the test function
  // around it. Everything to be checked therefore has to be checked inside it.
  runInFreshProcess([&] {
    LoginKRO& kro = LoginKRO::getInst();
    EXPECT_EQ(0, kro.init("host init text"));

    const auto init = qor_login_testing::LastCall("qor_login_init");
    ASSERT_TRUE(init.has_value());
    // The host's text travels in the init record. The separate config text argument stays empty
    // and the flags stay 0, so a text passed through the wrong argument fails here.
    EXPECT_EQ("", init->Field("configText"));
    EXPECT_EQ("0", init->Field("flags"));
    EXPECT_EQ("host init text", init->RecordText());
    EXPECT_EQ(&LoginKRO::qorLoginCallBack, qor_login_testing::RegisteredCallback());
    EXPECT_TRUE(log_.contains("qor_login_init ret = 0"));
    EXPECT_TRUE(log_.contains("qor_login_register_process_notifiy ret = 0"));

    const std::vector<uint32_t> timers{kro.getRetryTimer(), kro.getTokenTimer(), kro.getUserDataTimer(),
                                       kro.getSiteDetectTimer()};
    // Each timer is compared with those before it, so the four ids give six comparisons and no
    // pair is checked twice. An id of 0 is what a getter returns for a timer that was not created,
    // as the next test shows.
    for (size_t i = 0; i < timers.size(); ++i) {
      EXPECT_NE(0u, timers[i]) << "timer " << i;
      for (size_t j = 0; j < i; ++j) {
        EXPECT_NE(timers[j], timers[i]) << "timers " << j << " and " << i;
      }
    }
    // Engine events reach the module through the registered router.
    EXPECT_TRUE(qor_login_testing::DeliverEvent(4660, 1, 2));
    // The logged line repeats the three delivered numbers, which shows that the router received
    // the event code and both parameters in this order. An event code without a handler of its own
    // is enough to prove the wiring.
    EXPECT_TRUE(log_.contains("unknow [4660], param1 = 1, param2 = 2"));
  });
}

TEST_F(ComponentsTest, GatewayInitReportsATimerThatCannotBeCreated) {
  runInFreshProcess([&] {
    // The failure is requested by the name of the function that creates the timers. It is set
    // before init runs and cleared right after, so the checks that follow run without it.
    mirt_testing::FailTimerCreate("loginlogic::LoginKRO::init");
    EXPECT_EQ(1, LoginKRO::getInst().init(""));
    mirt_testing::ClearTimerFailures();
    // A timer that could not be created leaves its id at 0, the value by which callers can tell
    // that there is no such timer.
    EXPECT_EQ(0u, LoginKRO::getInst().getTokenTimer());
    EXPECT_TRUE(log_.contains("create token refresh timer failed"));
    // The engine is initialised all the same: the timers come after it.
    EXPECT_EQ(1u, qor_login_testing::CallCount("qor_login_init"));
  });
}

TEST_F(ComponentsTest, GatewayKeepsACopyOfEachRequest) {
  // A login the user asked for: whatever the attempt makes of it, the request
  // stays stored while the user wants to be logged in.
  manager().updateLoginManagerInfo([](LoginManagerInfo& info) { info.loginIntent = true; });
  LoginKroInfo request;
  request.loginFlag = 1;
  request.SetUserName("alice");
  request.localIp = "10.1.2.3";
  EXPECT_EQ(0, LoginKRO::getInst().doKroLoginInfoChange(request, true));
  // A component that kept a reference to the request instead of a copy would now report this name,
  // while the check below still expects alice.
  request.SetUserName("changed after the hand-over");

  const auto stored = LoginKRO::getInst().getLoginKroInfo();
  // The getter returns a pointer-like value that may be empty, so the dereferences below depend on
  // this ASSERT.
  ASSERT_TRUE(stored);
  EXPECT_EQ("alice", stored->username);
  EXPECT_EQ(1, stored->loginFlag);
}

// --- Middle-ground login -------------------------------------------------------------

LoginMiddleGroundInfo CompleteMiddleGroundInput(int authType) {
  // Fills the account credentials and the one-time code together, so the same record can log in
  // with any of the auth types tested. A test then removes one value and knows that this value
  // alone decided the outcome.
  LoginMiddleGroundInfo info;
  info.needLogin = 1;
  info.authType = authType;
  info.middleGroundAddress = "mg.example.test";
  info.middleGroundPort = 443;
  info.middleGroundUserAgent = "agent";
  info.localIp = "10.0.0.5";
  info.username = "bob";
  info.password = "protected-password";
  info.middleGroundAuthCode = "one-time-code-4711";
  return info;
}

// Auth type 0 needs user name and password, types 5 and 6 need the auth code, and type 2 needs
// neither. The flag, address, port, user agent and local address are checked with complete
// credentials, so each of those rows fails for one reason only.
TEST(MiddleGroundInfoTest, CanLoginNeedsTheAddressAndTheCredentialsOfItsAuthType) {
  struct Case {
    const char* name;
    int authType;
    // A plain function pointer is enough because the lambdas in the table capture nothing. It
    // edits the record in place.
    void (*spoil)(LoginMiddleGroundInfo&);
    bool expected;
  };
  const Case cases[] = {
      {"account complete", 0, [](LoginMiddleGroundInfo&) {}, true},
      {"auth code complete", 5, [](LoginMiddleGroundInfo&) {}, true},
      {"second auth code complete", 6, [](LoginMiddleGroundInfo&) {}, true},
      {"other type needs no credentials", 2,
       [](LoginMiddleGroundInfo& i) {
         // All three credentials are removed at once: type 2 must still pass, so none of them may
         // be looked at for it.
         i.username.clear();
         i.password.clear();
         i.middleGroundAuthCode.clear();
       },
       true},
      {"not wanted", 0, [](LoginMiddleGroundInfo& i) { i.needLogin = 0; }, false},
      {"no address", 0, [](LoginMiddleGroundInfo& i) { i.middleGroundAddress.clear(); }, false},
      {"no port", 0, [](LoginMiddleGroundInfo& i) { i.middleGroundPort = 0; }, false},
      {"no user agent", 0, [](LoginMiddleGroundInfo& i) { i.middleGroundUserAgent.clear(); }, false},
      {"no local address", 0, [](LoginMiddleGroundInfo& i) { i.localIp.clear(); }, false},
      {"account without password", 0, [](LoginMiddleGroundInfo& i) { i.password.clear(); }, false},
      {"account without user name", 0, [](LoginMiddleGroundInfo& i) { i.username.clear(); }, false},
      {"auth code missing", 5, [](LoginMiddleGroundInfo& i) { i.middleGroundAuthCode.clear(); }, false},
      {"auth code login ignores the password", 6, [](LoginMiddleGroundInfo& i) { i.password.clear(); }, true},
  };
  for (const Case& c : cases) {
    // Each row starts from a new complete record, otherwise a value cleared by one row would still
    // be missing in the next.
    LoginMiddleGroundInfo info = CompleteMiddleGroundInput(c.authType);
    c.spoil(info);
    EXPECT_EQ(c.expected, info.canLogin()) << c.name;
  }
}

TEST_F(ComponentsTest, MiddleGroundKeepsItsInputAndActsOnItWithoutLoggingTheAuthCode) {
  // The requests it posts wait behind the hold and then fail to resolve the
  // name locally: nothing leaves the machine.
  qor_http_testing::SetResolveOverride("mg.example.test", "");
  LoginMiddleGround& middleGround = LoginMiddleGround::getInst();
  const LoginMiddleGroundInfo input = CompleteMiddleGroundInput(5);
  {
    // Keeps the posted requests from running until the block ends. Without it a request could fail
    // and move the state before the checks below read it, and the expected LOGINING state would
    // depend on timing.
    MiddleGroundTestAccess::WorkerHold hold;

    // Nothing before -> can log in, wanted: a login starts.
    EXPECT_EQ(0, middleGround.doMiddleGroundLoginInfoChange(input, true));
    // The decision compares two records: the stored one before this call and the one just handed
    // in. The line shows both results, so the test sees the transition and not just the final
    // state.
    EXPECT_TRUE(log_.contains("oldCanLogin = 0, newCanLogin = 1, isLogin = 1"));
    EXPECT_EQ("mg.example.test", middleGround.getMiddleGroundInfo().middleGroundAddress);
    EXPECT_EQ("one-time-code-4711", middleGround.getMiddleGroundInfo().middleGroundAuthCode);
    EXPECT_EQ(static_cast<uint32_t>(MIDDLEGROUND_STATE_LOGINING), middleGround.getMiddleGroundState());

    // Can no longer log in: the login is given up and nothing was stored.
    LoginMiddleGroundInfo stopped = input;
    // Only the wish to log in is withdrawn. Address, port and auth code stay complete, so canLogin
    // turns false through needLogin alone, and the stored record is what makes oldCanLogin 1 in
    // the next line.
    stopped.needLogin = 0;
    middleGround.doMiddleGroundLoginInfoChange(stopped, false);
    EXPECT_TRUE(log_.contains("oldCanLogin = 1, newCanLogin = 0, isLogin = 0"));
    EXPECT_EQ(static_cast<uint32_t>(MIDDLEGROUND_STATE_IDLE), middleGround.getMiddleGroundState());
    // The getters that a finished login would fill must all be empty, because the login was given
    // up before any answer came.
    for (const std::string& value :
         {middleGround.getUid(), middleGround.getCryptToken(), middleGround.getMeetingUrl(), middleGround.getMaaUri(),
          middleGround.getDruvelUrl(), middleGround.getMenus(), middleGround.getSsoLoginUrl(),
          middleGround.getTenantAdminPortal(), middleGround.getPhoneNumber()}) {
      EXPECT_EQ("", value);
    }
  }
  // Called after the hold has ended, so lines written by the released requests are in the capture
  // as well when the auth code is searched for.
  manager_testing::QuiesceModule();
  EXPECT_FALSE(log_.contains("one-time-code-4711")) << "the auth code reached the log in clear";
  // The override is removed last: the released requests must still meet it, or they would look up
  // the name for real.
  qor_http_testing::ClearResolveOverrides();
}

// --- Firewall detection ----------------------------------------------------------------

SiteInfo SiteWith(std::vector<std::pair<std::string, std::string>> pvxAndMs) {
  // Builds one media node per pair, the first text as its pvxUri and the second as its msUri. The
  // other fields keep their defaults, and an empty text stands for a node without that address.
  SiteInfo site;
  for (const auto& [pvx, ms] : pvxAndMs) {
    MediaAccessNode node;
    node.pvxUri = pvx;
    node.msUri = ms;
    site.mediaAccessNodes.push_back(node);
  }
  return site;
}

TEST(FireWallDetectInfoTest, CanDetectNeedsTheLoginFlagALocalAddressAndAUserId) {
  struct Case {
    int loginFlag;
    const char* localIp;
    const char* uuid;
    bool expected;
  };
  // The flag has to be exactly 1. The row with flag 2 has a good address and user id and is still
  // refused, so a test for any non-zero value would fail here.
  const Case cases[] = {{1, "10.0.0.1", "u1", true},
                        {2, "10.0.0.1", "u1", false},
                        {0, "10.0.0.1", "u1", false},
                        {1, "", "u1", false},
                        {1, "10.0.0.1", "", false}};
  for (const Case& c : cases) {
    FireWallDetectInfo info;
    info.m_loginFlag = c.loginFlag;
    info.m_localIP = c.localIp;
    info.m_uuid = c.uuid;
    EXPECT_EQ(c.expected, info.canDetect()) << c.loginFlag << " '" << c.localIp << "' '" << c.uuid << "'";
  }
}

TEST(FireWallDetectInfoTest, SiteListsDifferOnlyInTheirGatewayAndMediaAddresses) {
  const std::vector<SiteInfo> base{SiteWith({{"pvx-a", "ms-a"}}), SiteWith({{"pvx-b", ""}, {"", "ms-b"}})};

  // Both the sites and the nodes inside the second site are swapped. The same addresses in another
  // order are no change, so a server that merely reorders its list does not set off a new
  // detection.
  std::vector<SiteInfo> reordered{SiteWith({{"", "ms-b"}, {"pvx-b", ""}}), SiteWith({{"pvx-a", "ms-a"}})};
  EXPECT_FALSE(FireWallDetectManager::siteInfoIsChanged(reordered, base));

  std::vector<SiteInfo> otherFields = base;
  // The site id and the SIP address differ here, but neither takes part in the comparison.
  otherFields[0].siteId = "renamed";
  otherFields[0].mediaAccessNodes[0].sipTlsUri = "sip-elsewhere";
  EXPECT_FALSE(FireWallDetectManager::siteInfoIsChanged(otherFields, base));

  std::vector<SiteInfo> duplicated = base;
  // The added site only repeats pvx-a, so the gateway addresses go from pvx-a, pvx-b to pvx-a,
  // pvx-b, pvx-a. The expected change shows that repeated addresses count; a comparison of plain
  // sets would miss it.
  duplicated.push_back(SiteWith({{"pvx-a", ""}}));
  EXPECT_TRUE(FireWallDetectManager::siteInfoIsChanged(duplicated, base));

  std::vector<SiteInfo> moved = base;
  moved[0].mediaAccessNodes[0].msUri = "ms-new";
  EXPECT_TRUE(FireWallDetectManager::siteInfoIsChanged(moved, base));
}

// The same input is handed over twice. The first call moves from cannot detect to can detect and
// asks the engine; the second finds a detection under way and an unchanged record.
TEST_F(ComponentsTest, FirewallKeepsItsInputAndAsksTheEngineOnce) {
  FireWallDetectManager& firewall = FireWallDetectManager::getInst();
  FireWallDetectInfo input;
  input.m_loginFlag = 1;
  input.m_localIP = "10.0.0.9";
  input.m_uuid = "user-7";
  input.m_sites = {SiteWith({{"pvx.example.test:443", "ms.example.test"}})};

  EXPECT_EQ(0, firewall.doDetectFireWall(input));
  EXPECT_TRUE(log_.contains("oldCanDetect = 0 , newCanDetect = 1"));
  const FireWallDetectInfo stored = firewall.getDetectInfo();
  EXPECT_EQ("user-7", stored.m_uuid);
  // Guards the index below: an empty site list would otherwise be read past its end.
  ASSERT_EQ(1u, stored.m_sites.size());
  EXPECT_EQ("ms.example.test", stored.m_sites[0].mediaAccessNodes[0].msUri);

  // Detecting now: the same input again is no reason to ask again.
  log_.clear();
  // The log was cleared just before, so the line checked next can only come from this second call.
  firewall.doDetectFireWall(input);
  EXPECT_TRUE(log_.contains("needReDetect is false!"));

  // No detection result is delivered in this test, so the status stays at detecting, while both
  // firewall types and the port keep their starting values.
  EXPECT_EQ(FIREWALL_DETECT_STATUS_DETECTING, firewall.getFireWallStatus());
  EXPECT_EQ(LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE, firewall.getSipFireWallType());
  EXPECT_EQ(LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE, firewall.getMediaFireWallType());
  EXPECT_EQ(0, firewall.getPvxPort());
  // The count covers both calls above, so exactly 1 proves that the repeated input did not reach
  // the engine.
  EXPECT_EQ(1u, qor_login_testing::CallCount("qor_login_firewall_detect_any_port"));
}

// --- Presence client -----------------------------------------------------------------------

LoginVantrelInfo CompleteVantrelInput() {
  // Satisfies isSupportLogin with the fewest fields. The token is a distinctive text, so a search
  // of the log for it cannot match something else.
  LoginVantrelInfo info;
  info.loginFlag = 1;
  info.account = "user-42";
  info.authToken = "vantrel-token-secret";
  info.maaAddr = "maa.example.test:8443";
  info.localIp = "10.0.0.2";
  return info;
}

TEST_F(ComponentsTest, VantrelWithoutItsLibraryStaysInactive) {
  LoginVantrel& vantrel = LoginVantrel::getInst();
  EXPECT_EQ(1, vantrel.init());
  EXPECT_FALSE(vantrel.hasImLib());
  EXPECT_TRUE(log_.contains("LoadLibrary im failed, ")) << "no library beside the test program";
  EXPECT_TRUE(log_.contains("load IM library failed, no need start IM"));
  // A failed start may be retried.
  EXPECT_EQ(1, vantrel.init());
  // This line would mean that the failed first attempt had marked the client as started, and that
  // a library supplied later would never be loaded.
  EXPECT_FALSE(log_.contains("vantrel init already"));
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED, vantrel.getStatus());
  EXPECT_EQ("", vantrel.getTerminalStatus());
}

TEST_F(ComponentsTest, VantrelMapsTheSdkLogLevelToTheLibraryScale) {
  // The two scales run in opposite directions: levels 0 to 3 map to 3 minus the level, so 0 gives
  // 3 and 3 gives 0. Values outside that range do not follow the formula: 7 and -1 both give 1,
  // the same as level 2.
  const std::pair<int, int> levels[] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {7, 1}, {-1, 1}};
  for (const auto& [sdk, library] : levels) {
    LoginVantrel::getInst().setLogParams("/logs", sdk, 5120, 7);
    EXPECT_EQ(library, LoginVantrel::getInst().getLogLevel()) << "sdk level " << sdk;
  }
  EXPECT_EQ("/logs", LoginVantrel::getInst().getLogPath());
}

TEST(VantrelInfoTest, LoginNeedsTheFlagATokenAnAccountAndAnAddress) {
  EXPECT_TRUE(CompleteVantrelInput().isSupportLogin());
  // Each check starts again from the complete record, so only one field is unfit at a time. The
  // flag has to be exactly 1, since 2 is refused.
  LoginVantrelInfo info = CompleteVantrelInput();
  info.loginFlag = 2;
  EXPECT_FALSE(info.isSupportLogin());
  info = CompleteVantrelInput();
  info.authToken.clear();
  EXPECT_FALSE(info.isSupportLogin());
  info = CompleteVantrelInput();
  info.account.clear();
  EXPECT_FALSE(info.isSupportLogin());
  info = CompleteVantrelInput();
  info.maaAddr.clear();
  EXPECT_FALSE(info.isSupportLogin());
}

TEST(VantrelInfoTest, ReLoginFollowsTheConnectionFieldsOnly) {
  struct Case {
    const char* name;
    void (*change)(LoginVantrelInfo&);
    bool expected;
  };
  // A new token, flag, client type, client version or SSO setting does not call for a new login.
  // Account, addresses, certificate settings, proxy and the foreground count do. A field added to
  // the record needs a row here that says which side it belongs to.
  const Case cases[] = {
      {"token", [](LoginVantrelInfo& i) { i.authToken = "other"; }, false},
      {"client type", [](LoginVantrelInfo& i) { i.clientType = 1; }, false},
      {"flag", [](LoginVantrelInfo& i) { i.loginFlag = 2; }, false},
      {"client version", [](LoginVantrelInfo& i) { i.clientVersion = "9.9"; }, false},
      {"sso", [](LoginVantrelInfo& i) { i.isSupportNuvletSSO = 1; }, false},
      {"account", [](LoginVantrelInfo& i) { i.account = "other"; }, true},
      {"address", [](LoginVantrelInfo& i) { i.maaAddr = "other:1"; }, true},
      {"local address", [](LoginVantrelInfo& i) { i.localIp = "10.9.9.9"; }, true},
      {"verify", [](LoginVantrelInfo& i) { i.isVerify = 1; }, true},
      {"ca path", [](LoginVantrelInfo& i) { i.caPath = "/ca"; }, true},
      {"proxy", [](LoginVantrelInfo& i) { i.proxyInfo.m_strProxyServer = "proxy"; }, true},
      {"foreground count", [](LoginVantrelInfo& i) { i.enterForegroundCount = 3; }, true},
  };
  const LoginVantrelInfo base = CompleteVantrelInput();
  for (const Case& c : cases) {
    // Changes a copy, so base stays the unchanged old record for each row. The changed record is
    // passed first, as the new one.
    LoginVantrelInfo changed = base;
    c.change(changed);
    EXPECT_EQ(c.expected, LoginVantrel::checkNeedReLogin(changed, base)) << c.name;
  }
}

TEST_F(ComponentsTest, VantrelKeepsItsRecordAndLogsWhatIsDue) {
  LoginVantrel& vantrel = LoginVantrel::getInst();
  LoginVantrelInfo cannot = CompleteVantrelInput();
  cannot.authToken.clear();
  struct Step {
    LoginVantrelInfo info;
    const char* expected;
  };
  // The order of the steps matters, because each result depends on the record stored by the step
  // before. The third step hands over an unchanged record and still asks for a login, since the
  // second step's login has not come about.
  const Step steps[] = {{cannot, "old and new info not support login, do nothing."},
                        {CompleteVantrelInput(), "need login"},
                        {CompleteVantrelInput(), "need login, status = 0"},
                        {cannot, "need logout"}};
  for (const Step& step : steps) {
    // Cleared for each step, as "need login" is also the beginning of the text expected one step
    // later.
    log_.clear();
    EXPECT_EQ(0, vantrel.doLoginVantrelInfoChange(step.info));
    EXPECT_TRUE(log_.contains(step.expected)) << step.expected;
    // Both records carry the account user-42, so it is the token, empty in one and set in the
    // other, that tells a fresh copy from the previous record.
    EXPECT_EQ(step.info.account, vantrel.getLoginInfo().account);
    EXPECT_EQ(step.info.authToken, vantrel.getLoginInfo().authToken);
  }
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED, vantrel.getStatus());
  EXPECT_FALSE(log_.contains("vantrel-token-secret"));
}

// --- Conference IM client ---------------------------------------------------------------------

LoginConfImInfo CompleteConfImInput() {
  // Enough for isSupportLogin to pass. The tests below change a single aspect of it or compare
  // against a second, untouched instance.
  LoginConfImInfo info;
  info.localIp = "10.0.0.3";
  info.maaAddr = "im.example.test:443";
  info.uuid = "user-1";
  info.accessToken = "conf-im-token";
  return info;
}

// The disable flag counts twice: it forbids the login and it makes two records unequal. The
// conference flag does neither job in equal, so entering a conference does not look like changed
// login data.
TEST(ConfImInfoTest, LoginAndComparisonUseTheirOwnFields) {
  EXPECT_TRUE(CompleteConfImInput().isSupportLogin());
  LoginConfImInfo disabled = CompleteConfImInput();
  disabled.isImDisable = true;
  EXPECT_FALSE(disabled.isSupportLogin());
  LoginConfImInfo noToken = CompleteConfImInput();
  noToken.accessToken.clear();
  EXPECT_FALSE(noToken.isSupportLogin());

  LoginConfImInfo inConf = CompleteConfImInput();
  inConf.isInConf = 1;
  inConf.useSignalProxy = true;
  EXPECT_TRUE(inConf.equal(CompleteConfImInput())) << "conference and signal-proxy flags take no part";
  LoginConfImInfo proxy = CompleteConfImInput();
  proxy.proxyInfo.m_iProxyPort = 8080;
  EXPECT_FALSE(proxy.equal(CompleteConfImInput()));
  EXPECT_FALSE(disabled.equal(CompleteConfImInput()));
}

TEST_F(ComponentsTest, ConfImKeepsItsRecordExceptWhenAConferenceWouldBeDisturbed) {
  LoginConfIm* confIm = LoginConfIm::GetInstance();
  confIm->OnLoginInfoChanged(CompleteConfImInput());
  EXPECT_EQ("conf-im-token", confIm->getLoginInfo().accessToken);

  // Apart from the conference flag this record is empty, so it cannot log in. Because of the flag
  // it is dropped, and the earlier record with user-1 stays in place.
  LoginConfImInfo lostInConf;
  lostInConf.isInConf = 1;
  confIm->OnLoginInfoChanged(lostInConf);
  EXPECT_TRUE(log_.contains("OnLoginInfoChanged nosupport login but in conf, ignore."));
  EXPECT_EQ("user-1", confIm->getLoginInfo().uuid);

  // The same empty record without the conference flag is accepted: it replaces the stored one, and
  // the status is idle afterwards.
  LoginConfImInfo lost;
  confIm->OnLoginInfoChanged(lost);
  EXPECT_EQ("", confIm->getLoginInfo().uuid);
  EXPECT_EQ(LOGIN_CONFIM_STATUS_IDLE, confIm->GetLoginStatus());
}

// --- Configuration download -----------------------------------------------------------------------

TEST_F(ComponentsTest, ConfigKeepsItsTriggerAndLogsWhatIsDue) {
  // The steps run against one object and build on each other. Moving from a record that cannot
  // download to one that can logs "need get cfg", the same user again logs "need get config", and
  // withdrawing the login logs "need clean".
  LoginConfig& config = LoginConfig::getInst();
  struct Step {
    bool needLogin;
    const char* account;
    const char* expected;
  };
  // Nothing answers the download request, so a held result never exists: a
  // second login of the same user asks again.
  const Step steps[] = {{false, "user-1", "new info not support get"},
                        {true, "", "new info not support get"},
                        {true, "user-1", "need get cfg"},
                        {true, "user-1", "need get config"},
                        {false, "user-1", "need clean"}};
  for (const Step& step : steps) {
    // Needed because the first two steps expect the same text: without it the second would pass on
    // the line left by the first.
    log_.clear();
    LoginConfigInfo info;
    info.needLogin = step.needLogin;
    info.account = step.account;
    EXPECT_EQ(0, config.doLoginConfigInfoChange(info));
    EXPECT_TRUE(log_.contains(step.expected)) << step.expected;
    EXPECT_EQ(step.account, config.getLoginConfigInfo().account);
  }
  EXPECT_EQ("", config.getConfigValue("enableCHR"));
  EXPECT_EQ("", config.getCapbilityJudgeConfig());
  EXPECT_EQ("", config.getDownloadConfigInfo());
}

}  // namespace

// Hand-over of the login record to the middle-ground login, firewall
// detection, the IM clients and the configuration download: what each receives
// for a table of login records, and when a step hands nothing over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "logiclogic_middle_ground.h"
#include "loginlogic_confim.h"
#include "loginlogic_configures.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_manager_handover.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_cfg/testing.h"
#include "qor_commonlib/testing.h"

namespace {

using namespace loginlogic;

// Both secrets are long and distinctive, so that the log test can search each line for them
// without chance matches.
constexpr const char* kToken = "gateway-token-9f8e7d6c5b4a3210";
constexpr const char* kProxyPassword = "proxy-secret-31415926";

// Returns the encrypted text of a secret, the form in which proxy() places the password in the
// record.
std::string protect(const std::string& secret) { return EncryptUtils::getInst()->EncryptToString(secret); }

SiteInfo site(const std::string& id, const std::string& maaProxy, const std::string& imSignalProxy) {
  SiteInfo info;
  info.siteId = id;
  info.maaProxyUri = maaProxy;
  info.imSignalProxyUri = imSignalProxy;
  return info;
}

// The first site has no proxy addresses at all and the second has them. An expected
// maa.example:443 therefore also shows that a site with an empty address is passed over.
LoginResultInfo gatewayResult(const std::string& imSignalProxy) {
  LoginResultInfo result;
  result.uuid = "gw-user-1";
  result.kroToken = kToken;
  result.grayUser = 1;
  result.isImDisable = false;
  result.siteInfoList = {site("site-a", "", ""), site("site-b", "maa.example:443", imSignalProxy)};
  return result;
}

ProxyInfo proxy() {
  const std::string protectedPassword = protect(kProxyPassword);
  return ProxyInfo("proxy.example", 8080, "bob", SecureString(protectedPassword.data(), protectedPassword.size()));
}

// A login record with the fields every hand-over copies.
LoginManagerInfo baseRecord(const std::string& localIp) {
  // The local address is the only value that differs between base records, so the tests use it to
  // tell which record a component holds.
  LoginManagerInfo record;
  record.loginIntent = true;
  record.authInfo.authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
  record.authInfo.username = "alice";
  record.authInfo.localIp = localIp;
  record.authInfo.caPath = "/etc/ca.pem";
  record.authInfo.isVerify = 1;
  record.authInfo.clientVersion = "8.2";
  record.enterForegroundCount = 3;
  return record;
}

// The managers are process-wide singletons and this fixture starts no fresh process, so whatever a
// test sets must be put back in TearDown.
class HandoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qor_cfg::testing::Reset();
    LoginManager::getInst().setHasImInConf(true);
  }
  void TearDown() override {
    qor_cfg::testing::Reset();
    LoginManager::getInst().setLoginManagerInfo(LoginManagerInfo());
    LoginKRO::getInst().resetLoginResult();
    LoginKRO::getInst().setKroState(0);
    // The presence test switches this flag off in some rows; true is the value the other tests
    // start from.
    LoginManager::getInst().setHasImInConf(true);
  }

  // Sets the three inputs of a hand-over: the gateway's result, its state and the login record. It
  // hands nothing over itself; the caller runs the steps afterwards.
  static void prepare(const LoginManagerInfo& record, int kroState, const LoginResultInfo& result) {
    LoginKRO::getInst().setLoginResultInfo(&result);
    LoginKRO::getInst().setKroState(kroState);
    LoginManager::getInst().setLoginManagerInfo(record);
  }

  // The hand-over steps of one propagation, in their order.
  static void handOverAll(bool isLogin) {
    // The steps that return a code must return 0 even when they decide to hand nothing over,
    // because the skip cases run through here as well. The firewall step's outcome shows only in
    // the detection's stored input.
    LoginManager& manager = LoginManager::getInst();
    EXPECT_EQ(0, manager.notifyMiddleGroundInfoChange(isLogin));
    manager.notifyFireWallDetectInfoChange();
    EXPECT_EQ(0, manager.notifyVantrelInfoChange());
    EXPECT_EQ(0, manager.notifyConfImInfoChange());
    EXPECT_EQ(0, manager.notifyConfigChange());
  }
};

// The cases fill this struct by position, so a new field or a changed order must be carried into
// every initialiser. Several neighbours are plain ints, and a swap among them would still compile.
struct RecordCase {
  const char* label;
  LoginManagerInfo record;
  int kroState;
  std::string imSignalProxy;
  // What the components must have received.
  int mgNeedLogin;
  int mgAutoRetry;
  // 1 is expected only where the login intent is set and the gateway state is 2; the other rows
  // expect 2.
  int fwLoginFlag;
  std::string uuid;
  std::string confImMaa;
  bool confImUseSignalProxy;
  bool configNeedLogin;
};

std::vector<RecordCase> recordCases() {
  std::vector<RecordCase> cases;

  RecordCase account{"account login through a proxy, gateway logged in", baseRecord("10.0.0.11"), 2, "", 0, 0, 1,
                     "gw-user-1", "maa.example:443", false, true};
  account.record.proxyInfo = proxy();
  cases.push_back(account);

  // The gateway result holds gw-user-1, yet the expected uuid is empty: on this path the identity
  // does not come from the gateway. The conference address and the access token still do.
  RecordCase middleGround{"middle-ground auth with a local address", baseRecord("10.0.0.12"), 0, "", 1, 0, 2, "",
                          "maa.example:443", false, false};
  // isNuvlet together with client type 0 selects the middle-ground path. With client type 2 the
  // same flag gives no middle-ground login, as the skip table shows.
  middleGround.record.authInfo.isNuvlet = true;
  middleGround.record.authInfo.clientType = 0;
  middleGround.record.authInfo.authType = LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE;
  middleGround.record.authInfo.tenantid = "tenant-9";
  middleGround.record.authInfo.middleGroundAddr = "mg.example";
  middleGround.record.authInfo.middleGroundPort = 8443;
  middleGround.record.authInfo.middleGroundLang = "en";
  middleGround.record.authInfo.middleGroundAuthMode = 2;
  cases.push_back(middleGround);

  // A copy of the case above in which only the address and its consequence change, so the drop of
  // mgNeedLogin from 1 to 0 can be put down to the missing local address.
  RecordCase middleGroundNoIp = middleGround;
  middleGroundNoIp.label = "middle-ground auth without a local address";
  middleGroundNoIp.record.authInfo.localIp = "";
  middleGroundNoIp.mgNeedLogin = 0;
  cases.push_back(middleGroundNoIp);

  // The signal proxy replaces the ordinary address here because both conditions hold: a proxy
  // address is known and the access type is 1. It is also the one row that expects automatic
  // retry.
  RecordCase anonymousMobile{"anonymous mobile login in a conference through the IM signal proxy",
                             baseRecord("10.0.0.14"), 2, "im-proxy.example:443", 0, 1, 1, "gw-user-1",
                             "im-proxy.example:443", true, true};
  anonymousMobile.record.authInfo.clientType = 2;
  anonymousMobile.record.authInfo.isAnonymous = 1;
  anonymousMobile.record.authInfo.networkMode.accessType = 1;
  anonymousMobile.record.isInConf = 1;
  anonymousMobile.record.isMobileSLogin = true;
  cases.push_back(anonymousMobile);

  // The address falls back to maa.example:443, but useSignalProxy stays true. The flag follows
  // from the proxy address being known, not from its being used for this login.
  RecordCase signalProxyNotUsed{"IM signal proxy known but access type 0", baseRecord("10.0.0.15"), 2,
                                "im-proxy.example:443", 0, 0, 1, "gw-user-1", "maa.example:443", true, true};
  cases.push_back(signalProxyNotUsed);

  // Clearing the intent turns the firewall flag to 2, while the configuration still needs a login
  // because the gateway state is still 2.
  RecordCase logout{"login intent cleared while the gateway is logged in", baseRecord("10.0.0.16"), 2, "", 0, 0, 2,
                    "gw-user-1", "maa.example:443", false, true};
  logout.record.loginIntent = false;
  cases.push_back(logout);

  // The reverse of the case above: the intent stands but the gateway state is 0, so the firewall
  // flag is 2 and the configuration needs no login.
  RecordCase loggedOut{"gateway logged out", baseRecord("10.0.0.17"), 0, "", 0, 0, 2, "gw-user-1",
                       "maa.example:443", false, false};
  cases.push_back(loggedOut);
  return cases;
}

TEST_F(HandoverTest, EachComponentReceivesItsInputForTheLoginRecord) {
  for (const RecordCase& c : recordCases()) {
    SCOPED_TRACE(c.label);
    // Each row replaces the whole input, so no value of the previous row can satisfy the checks
    // below.
    prepare(c.record, c.kroState, gatewayResult(c.imSignalProxy));
    handOverAll(true);
    const AuthorizeInfoEnhance& auth = c.record.authInfo;

    const LoginMiddleGroundInfo mg = LoginMiddleGround::getInst().getMiddleGroundInfo();
    EXPECT_EQ(c.mgNeedLogin, mg.needLogin);
    EXPECT_EQ(static_cast<int32_t>(auth.authType), mg.authType);
    EXPECT_EQ("alice", mg.username);
    EXPECT_EQ(auth.tenantid, mg.tenantid);
    EXPECT_EQ(auth.middleGroundAddr, mg.middleGroundAddress);
    EXPECT_EQ(static_cast<uint32_t>(auth.middleGroundPort), mg.middleGroundPort);
    EXPECT_EQ(auth.middleGroundLang, mg.middleGroundLang);
    EXPECT_EQ(auth.getMiddleGroundUserAgent(), mg.middleGroundUserAgent);
    EXPECT_EQ(auth.middleGroundAuthMode, mg.middleGroundAuthMode);
    EXPECT_EQ(1, mg.isVerify);
    EXPECT_EQ("/etc/ca.pem", mg.caPath);
    EXPECT_EQ(auth.localIp, mg.localIp);
    EXPECT_EQ(3u, mg.enterForegroundCount);
    EXPECT_EQ(c.mgAutoRetry, mg.autoReTryWhenLoginTimeout);
    EXPECT_TRUE(mg.proxyInfo.equal(c.record.proxyInfo));

    const FireWallDetectInfo fw = FireWallDetectManager::getInst().getDetectInfo();
    EXPECT_EQ(c.fwLoginFlag, fw.m_loginFlag);
    // Guards the access to the second site in the next line.
    ASSERT_EQ(2u, fw.m_sites.size());
    EXPECT_EQ("site-b", fw.m_sites[1].siteId);
    EXPECT_EQ(auth.localIp, fw.m_localIP);
    EXPECT_EQ(c.uuid, fw.m_uuid);
    EXPECT_TRUE(fw.m_proxyInfo.equal(c.record.proxyInfo));

    const LoginConfImInfo im = LoginConfIm::GetInstance()->getLoginInfo();
    EXPECT_EQ(auth.localIp, im.localIp);
    EXPECT_EQ(c.confImMaa, im.maaAddr);
    EXPECT_EQ(c.uuid, im.uuid);
    // The token is the gateway's in every row, including those in which the gateway is logged out.
    EXPECT_EQ(kToken, im.accessToken);
    EXPECT_EQ("/etc/ca.pem", im.caPath);
    EXPECT_TRUE(im.isVerify);
    EXPECT_TRUE(im.isGrayUser);
    EXPECT_TRUE(im.proxyInfo.equal(c.record.proxyInfo));
    EXPECT_EQ(c.confImUseSignalProxy, im.useSignalProxy);
    EXPECT_EQ(c.record.isInConf, im.isInConf);
    EXPECT_FALSE(im.isImDisable);

    const LoginConfigInfo config = LoginConfig::getInst().getLoginConfigInfo();
    // handOverAll gets true in each row, so this value does not follow the argument. It is true in
    // the rows with gateway state 2 and false in those with state 0.
    EXPECT_EQ(c.configNeedLogin, config.needLogin);
    EXPECT_EQ(c.uuid, config.account);
  }
}

// A skipped step leaves no trace of its own. Each row therefore hands over a baseline record first
// and the edited record second, then looks at which of the two each component still holds.
TEST_F(HandoverTest, StepsThatHandNothingOver) {
  // A first hand-over leaves a known record with every component.
  prepare(baseRecord("10.1.1.1"), 2, gatewayResult(""));
  handOverAll(false);

  struct Case {
    const char* label;
    std::function<void(LoginManagerInfo&)> edit;
    int kroState;
    int confImDisabled;  // item 134; -1 not written
    // True means that the component holds the second record afterwards, false that it kept the
    // baseline.
    bool mgHanded, fwHanded, confImHanded, configHanded;
  };
  const Case cases[] = {
      {"access-token refresh without forced detection skips the firewall",
       [](LoginManagerInfo& r) { r.isRefreshAccessToken = true; }, 2, -1, true, false, true, true},
      {"a forced detection during the refresh is handed over",
       [](LoginManagerInfo& r) {
         // The refresh flag alone skips the firewall step, as in the row above; the force flag
         // overrides that.
         r.isRefreshAccessToken = true;
         r.isForceFirewallDetect = true;
       },
       2, -1, true, true, true, true},
      {"gateway still logging in skips the firewall", [](LoginManagerInfo&) {}, 1, -1, true, false, true, true},
      {"conference IM disabled by item 134", [](LoginManagerInfo&) {}, 2, 1, true, true, false, true},
      {"any non-zero item 134 disables it", [](LoginManagerInfo&) {}, 2, 7, true, true, false, true},
      {"renewal with the refresh token keeps the configuration",
       [](LoginManagerInfo& r) { r.authInfo.authType = LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN; }, 2, -1, true, true,
       true, false},
      {"the same renewal for an access-token refresh downloads",
       [](LoginManagerInfo& r) {
         r.authInfo.authType = LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN;
         r.isRefreshAccessToken = true;
         // The refresh flag would make the firewall step skip, so the force flag is set too and
         // the row differs from the one before only in the configuration download.
         r.isForceFirewallDetect = true;
       },
       2, -1, true, true, true, true},
      {"a phone of the collaboration product has no middle-ground login",
       [](LoginManagerInfo& r) {
         r.authInfo.isNuvlet = true;
         r.authInfo.clientType = 2;
       },
       2, -1, false, true, true, true},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh address for the hand-over under test, so that a handed record shows.
    const std::string before = "10.1.1." + std::to_string(++serial * 2);
    const std::string under = "10.1.1." + std::to_string(serial * 2 + 1);
    // Item 134 set by an earlier row would otherwise make this row's baseline skip the conference
    // IM client, and the comparison would start from an older record.
    qor_cfg::testing::Reset();
    prepare(baseRecord(before), 2, gatewayResult(""));
    handOverAll(false);

    LoginManagerInfo record = baseRecord(under);
    c.edit(record);
    prepare(record, c.kroState, gatewayResult(""));
    // With -1 the item stays unwritten, so those rows also cover the behaviour without a
    // configured value.
    if (c.confImDisabled >= 0) {
      QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONF_IM_DISABLED, c.confImDisabled);
    }
    // The configuration trigger holds no address: its account tells the records apart.
    LoginResultInfo result = gatewayResult("");
    result.uuid = "user-" + under;
    LoginKRO::getInst().setLoginResultInfo(&result);
    handOverAll(true);

    // Comparing the expected flag with an equality catches both errors: a step that should have
    // skipped and one that should have handed over.
    EXPECT_EQ(c.mgHanded, LoginMiddleGround::getInst().getMiddleGroundInfo().localIp == under);
    EXPECT_EQ(c.fwHanded, FireWallDetectManager::getInst().getDetectInfo().m_localIP == under);
    EXPECT_EQ(c.confImHanded, LoginConfIm::GetInstance()->getLoginInfo().localIp == under);
    EXPECT_EQ(c.configHanded, LoginConfig::getInst().getLoginConfigInfo().account == "user-" + under);
  }
}

// The flag for IM in conferences decides only for clients outside the collaboration product: the
// collaboration PC client is wanted even with the flag off. An anonymous login is turned away for
// client type 0 but not for type 1.
TEST_F(HandoverTest, PresenceClientIsWantedOnlyWhereItServesTheLogin) {
  struct Case {
    const char* label;
    bool isNuvlet;
    int clientType;
    int isAnonymous;
    bool hasImInConf;
    bool wanted;
    const char* logLine;  // nullptr: nothing logged
  };
  const Case cases[] = {
      {"phone of the collaboration product", true, 2, 0, true, false, nullptr},
      {"pad of the collaboration product", true, 6, 0, true, false, nullptr},
      {"other client with IM in conferences", false, 0, 0, true, true, nullptr},
      {"other client without IM in conferences", false, 0, 0, false, false,
       "not nuvlet and no im in conf. then Vantrel is not required"},
      {"collaboration PC client", true, 0, 0, false, true, nullptr},
      {"anonymous collaboration PC client", true, 0, 1, true, false, "Login to the Vantrel is not required. "},
      {"anonymous collaboration client of another type", true, 1, 1, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LoginManagerInfo record = baseRecord("10.2.0.1");
    record.authInfo.isNuvlet = c.isNuvlet;
    record.authInfo.clientType = c.clientType;
    record.authInfo.isAnonymous = c.isAnonymous;
    LoginManager::getInst().setLoginManagerInfo(record);
    LoginManager::getInst().setHasImInConf(c.hasImInConf);
    // Opened after the setters, so that only lines from the check and the notification count.
    commonlib_testing::LogCapture log;

    EXPECT_EQ(c.wanted, LoginManager::getInst().checkVantrelNotify());
    // The step returns 0 whether or not the client is wanted, so the return value alone cannot
    // tell the two apart; the log checks below do.
    EXPECT_EQ(0, LoginManager::getInst().notifyVantrelInfoChange()) << "the IM library is not present";
    if (c.logLine != nullptr) {
      EXPECT_TRUE(log.contains(c.logLine));
    }
    // The line for a client that is not required starts with the same words as the one for a
    // wanted client, so the second condition rules it out. In the anonymous PC row the first
    // search matches and the second turns the result to false.
    EXPECT_EQ(c.wanted, log.contains("Login to the Vantrel ") && !log.contains("Login to the Vantrel is not"));
  }
}

TEST_F(HandoverTest, PresenceInputFollowsTheLoginPathAndItsState) {
  // Both paths get their token and address at once, with different values, so a value taken from
  // the wrong path shows up in the comparison.
  VantrelSources sources;
  sources.uuid = "user-7";
  sources.middleGroundToken = "mg-crypt-token";
  sources.kroToken = kToken;
  sources.middleGroundMaaUri = "mg-maa.example";
  sources.kroMaaProxyUri = "maa.example:443";

  struct Case {
    const char* label;
    bool middleGround;
    bool loginIntent;
    int middleGroundState;
    int kroState;
    int loginFlag;
  };
  // Flag 1 needs the login intent and state 2 on the record's own path. The other path's state is
  // often 2 where 2 is the expected flag, for example an idle middle ground beside a logged-in
  // gateway, to show that it is ignored.
  const Case cases[] = {
      {"middle ground logged in", true, true, 2, 0, 1},
      {"middle ground logging in", true, true, 1, 2, 2},
      {"middle ground idle", true, true, 0, 2, 2},
      {"middle ground without login intent", true, false, 2, 2, 2},
      {"gateway logged in", false, true, 0, 2, 1},
      {"gateway logging out", false, true, 2, 3, 2},
      {"gateway logging in", false, true, 2, 1, 2},
      {"gateway without login intent", false, false, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LoginManagerInfo record = baseRecord("10.3.0.1");
    record.loginIntent = c.loginIntent;
    record.proxyInfo = proxy();
    record.authInfo.isNuvlet = c.middleGround;
    // isNuvlet is false on the gateway rows, and the client type changes along with it.
    record.authInfo.clientType = c.middleGround ? 0 : 2;
    // The sources object is shared by all rows, so both states are written each time; a state left
    // over from the previous row would change the outcome.
    sources.middleGroundState = c.middleGroundState;
    sources.kroState = c.kroState;

    // The function works on the record and sources passed in, so states such as logging out can be
    // tested without driving a real login there.
    const LoginVantrelInfo info = makeLoginVantrelInfo(record, sources);

    EXPECT_EQ(c.loginFlag, info.loginFlag);
    EXPECT_EQ(static_cast<int32_t>(record.authInfo.getClientType()), info.clientType);
    EXPECT_EQ("user-7", info.account);
    // Converting the token to std::string makes this a comparison of text; two character pointers
    // would be compared by address.
    EXPECT_EQ(c.middleGround ? "mg-crypt-token" : kToken, std::string(info.authToken.c_str()));
    EXPECT_EQ(c.middleGround ? 1 : 0, info.isSupportNuvletSSO);
    EXPECT_EQ(c.middleGround ? "mg-maa.example" : "maa.example:443", info.maaAddr);
    EXPECT_EQ("10.3.0.1", info.localIp);
    EXPECT_EQ(1, info.isVerify);
    EXPECT_EQ("/etc/ca.pem", info.caPath);
    EXPECT_EQ(3, info.enterForegroundCount);
    EXPECT_EQ("8.2", info.clientVersion);
    EXPECT_TRUE(info.proxyInfo.equal(record.proxyInfo));
  }
}

TEST_F(HandoverTest, HandOversLogNeitherTokenNorPassword) {
  LoginManagerInfo record = baseRecord("10.4.0.1");
  record.proxyInfo = proxy();
  // Access type 1 together with the proxy address below sends the conference step down its
  // signal-proxy branch, whose log line is checked first.
  record.authInfo.networkMode.accessType = 1;
  prepare(record, 2, gatewayResult("im-proxy.example:443"));
  commonlib_testing::LogCapture log;

  handOverAll(true);

  // These four lines prove that the steps ran and wrote to the log. Without them the search for
  // secrets would also pass on an empty log.
  EXPECT_TRUE(log.contains("use signal proxy, im uri: im-proxy.example:443"));
  EXPECT_TRUE(log.contains("on login info changed"));
  EXPECT_TRUE(log.contains("isImDisable: 0"));
  EXPECT_TRUE(log.contains("loginIntent = 1, isMiddleGroundAuth = 0, localIp.len = 8"));
  for (const auto& line : log.lines()) {
    EXPECT_EQ(std::string::npos, line.find(kToken)) << line;
    EXPECT_EQ(std::string::npos, line.find(kProxyPassword)) << line;
  }

  record.authInfo.networkMode.accessType = 0;
  // A new address makes this record differ from the one just handed over.
  record.authInfo.localIp = "10.4.0.2";
  prepare(record, 2, gatewayResult(""));
  // Drops the lines of the first part, so that the message expected below can only come from the
  // single call that follows.
  log.clear();
  LoginManager::getInst().notifyConfImInfoChange();
  EXPECT_TRUE(log.contains("signal proxy uri is empty, use native proxy, im uri: maa.example:443"));
}

}  // namespace

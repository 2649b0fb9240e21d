// The conference step of the propagation: the SIP decision for a table of login
// records, the forced secure-gateway rule during a conference, every value of
// the login parameters as the conference module receives them, the limits and
// copy rules of the record, the wait for a site detection, failed allocations,
// and secrets that reach the conference module but never the log.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "loginlogic_callconf.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_manager_conf_handover.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "zel_conf/records.h"
#include "zel_conf/testing.h"
#include "zel_utils/testing.h"

namespace {

// Non-throwing allocations of exactly this size fail on this thread while it is
// not 0: the login parameters and their heap texts are the only allocations of
// their sizes in these tests.
thread_local std::size_t t_failNothrowSize = 0;

// Sets the size on construction and resets it to 0 on destruction, so the failures end with the
// enclosing block even when a test leaves it early. There is one size per thread: a second object
// inside the first would replace its size, and its end would switch the failures off for both.
struct FailNothrowAllocationsOfSize {
  explicit FailNothrowAllocationsOfSize(std::size_t size) { t_failNothrowSize = size; }
  ~FailNothrowAllocationsOfSize() { t_failNothrowSize = 0; }
};

}  // namespace

// Forward to the ordinary forms, so sanitizers still pair every allocation.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The check against 0 keeps the idle state from matching a request for zero bytes.
  if (t_failNothrowSize != 0 && size == t_failNothrowSize) {
    return nullptr;
  }
  // The ordinary form reports exhaustion by throwing. This function is noexcept, so an escaping
  // exception would end the program; it is turned into the null result that callers of the
  // non-throwing form expect.
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

// The array form is a separate function and does not pass through the one above, so it needs the
// same check. Otherwise a size would fail or succeed depending on which form of new the code uses.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (t_failNothrowSize != 0 && size == t_failNothrowSize) {
    return nullptr;
  }
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

namespace loginlogic {

// The manager's site-detection and forced-gateway state, which only its own
// flows move.
class LoginManagerTestAccess {
 public:
  static void setSiteDetectFinished(bool finished) { LoginManager::getInst().m_siteDetectFinished = finished; }
  // Sets the remembered answer that getIsForcePvx falls back on while a conference runs on a
  // broken network. A test that depends on this fallback has to set it or ask once beforehand.
  static void setLastIsForcePvx(bool value) { LoginManager::getInst().m_lastIsForcePvx = value; }
};

namespace {

// These are arrays and not pointers, so sizeof gives the text length plus the closing zero. The
// failed-allocation test relies on this to hit exactly the copy of kJwt. Each text is long and
// distinct, so finding it in the log means that it was really written there.
constexpr char kKroToken[] = "gateway-access-token-7d1f0a9c2b";
constexpr char kJwt[] = "eyJhbGciOiJIUzI1NiJ9.jwt-body-secret.sig";
constexpr char kSipPassword[] = "sip-password-6022140857";
constexpr char kProxyPassword[] = "proxy-password-2997924580";
constexpr char kDeviceGuid[] = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Reads a fixed-size field up to its zero, or up to its end if it has none, so a field filled to
// the last byte is not read beyond its bounds.
std::string text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }
// Takes the field size from the array type, so a caller cannot pass a wrong one. It works for
// arrays only; a pointer to heap text does not match.
template <std::size_t N>
std::string text(const char (&field)[N]) {
  return text(field, N);
}

ProxyInfo proxy() {
  // The record holds the password in encrypted form. The tests expect the plain text at the
  // conference module, so they also prove that the hand-over decrypts it.
  const std::string protectedPassword = EncryptUtils::getInst()->EncryptToString(kProxyPassword);
  return ProxyInfo("proxy.example", 3128, "proxy-user",
                   SecureString(protectedPassword.data(), protectedPassword.size()));
}

// Every node gets the same sbcType text. The full hand-over test expects the value 1 in the
// sbcType field of the parameters.
MediaAccessNode node(const std::string& sipTls, const std::string& ms, const std::string& pvx) {
  MediaAccessNode n;
  n.sipTlsUri = sipTls;
  n.msUri = ms;
  n.pvxUri = pvx;
  n.sbcType = "tx5800_v100R001C10";
  return n;
}

// Two sites in the server's order, the better one second.
std::vector<SiteInfo> twoSites() {
  // The lower number is the better site, so the two must swap places on the way out. Site a fills
  // nearly every field and carries ports in its addresses, while site b leaves most fields at
  // their defaults, so values copied from the wrong site are noticed.
  SiteInfo a;
  a.priority = 2;
  a.confUri = "conf.example:8443";
  a.httpProxyUri = "hp.example:444";
  a.backupHttpProxyUri = "backup.example";
  a.httpProxyDomain = "hp-domain.example";
  a.siteExtUri = "ext.example";
  a.nearByMediaNodeName = "node-a";
  a.regionName = "region-a";
  a.relationStrategyNames = {"rel-1", "rel-2"};
  a.siteUseGlobalProxy = true;
  a.websocketUri = "wss://ws-a.example";
  a.mediaAccessNodes = {node("sbc1.example:5061", "ms1.example", "pvx1.example:443")};
  SiteInfo b;
  b.priority = 1;
  b.httpProxyUri = "hp-b.example";
  b.mediaAccessNodes = {node("sbc2.example:5061", "ms2.example", "pvx2.example")};
  return {a, b};
}

LoginResultInfo gatewayResult() {
  // Neighbouring fields get different values on purpose: 11, 12 and 13 for the numbers, and the
  // second flag left unset between two set ones. A mix-up between them then fails a check instead
  // of passing unseen.
  LoginResultInfo result;
  result.result = 0;
  result.sipAccount = "sip:+4930123@sip.example";
  result.sipImpi = "impi-1@sip.example";
  result.sipPassword = kSipPassword;
  result.sipPasswordType = 3;
  result.sipDomain = "sip.example";
  result.kroToken = kKroToken;
  result.jwtToken = kJwt;
  result.qpaVqeParam = "vqe-params";
  result.username = "Alice Example";
  // Differs from the corpId in phoneRecord. The hand-over must send this one and merely log the
  // difference.
  result.corpId = "corp-result";
  result.uuid = "uuid-123";
  result.localIp = "192.168.1.20";
  result.useGlobalProxy = true;
  result.useWebsocketProxy = true;
  result.userDataInt1 = 11;
  result.userDataInt2 = 12;
  result.userDataInt3 = 13;
  result.userDataFlag1 = true;
  result.userDataFlag3 = true;
  result.shouldSwitchRegion = true;
  result.corpConfigInfo.appId = "app-x";
  result.corpConfigInfo.confMode = 2;
  result.corpConfigInfo.enableDetectMaxBWE = true;
  result.corpConfigInfo.pncTypeDataConf = 5;
  result.corpConfigInfo.maxBitrateValue = 4096;
  result.siteInfoList = twoSites();
  return result;
}

LoginKroInfo gatewayRequest() {
  LoginKroInfo request;
  // User name and certificate path differ from those in phoneRecord, so the checks can tell
  // whether a value came from the gateway request or from the login manager's record.
  request.username = "alice@corp";
  request.loginAddress = "gw.example";
  request.loginPort = 8443;
  request.caPath = "/ca/root.pem";
  return request;
}

// A phone that wants to be logged in: SIP is forced through the secure gateway,
// so it registers whatever the firewall detection says.
LoginManagerInfo phoneRecord() {
  LoginManagerInfo record;
  record.loginIntent = true;
  record.enterForegroundCount = 3;
  record.isSupportMultiAppLogin = true;
  record.proxyInfo = proxy();
  AuthorizeInfoEnhance& auth = record.authInfo;
  auth.clientType = 2;
  auth.username = "alice";
  auth.localIp = "10.0.0.9;fe80::1";
  auth.reservedText1 = "origin.example";
  auth.corpId = "corp-record";
  auth.caPath = "/ca/host.pem";
  auth.isVerify = 1;
  return record;
}

class ConfHandoverTest : public manager_testing::ManagerFixture {
 protected:
  // The base fixture is set up first, then the conference double is cleared and the manager
  // brought to a known state. The detection counts as finished here; otherwise a result that asks
  // for one would hold back the hand-over.
  void SetUp() override {
    ManagerFixture::SetUp();
    zel_conf_testing::Reset();
    commonutil::testing::SetDeviceGuid(kDeviceGuid);
    LoginManagerTestAccess::setSiteDetectFinished(true);
    LoginManagerTestAccess::setLastIsForcePvx(false);
  }
  void TearDown() override {
    zel_conf_testing::Reset();
    // The login manager is a singleton, so a test that left this flag false would hold back
    // hand-overs in later tests.
    LoginManagerTestAccess::setSiteDetectFinished(true);
    ManagerFixture::TearDown();
  }

  // Supplies the three gateway inputs of a hand-over: the result, the request and the state. The
  // state is passed separately, so a test can combine a complete result with a gateway that is not
  // logged in.
  void storeGateway(const LoginResultInfo& result, int kroState) {
    LoginKRO& kro = LoginKRO::getInst();
    kro.setLoginResultInfo(&result);
    kro.setLoginKroInfo(gatewayRequest());
    kro.setKroState(kroState);
  }

  // The record the conference module received from one hand-over.
  zel_conf_testing::LoginParamCall handOver(const LoginManagerInfo& record, bool siteChanged = false,
                                            bool switchTemplate = false) {
    manager().setLoginManagerInfo(record);
    // Taken before the notification, so the check after it demands exactly one new call. Without
    // that, the record read below could be one left over from an earlier hand-over.
    const std::size_t before = zel_conf_testing::CallCount("ConfigAndRegisterSip");
    lastResult_ = manager().notifyCallConfInfoChange(true, siteChanged, switchTemplate);
    EXPECT_EQ(before + 1, zel_conf_testing::CallCount("ConfigAndRegisterSip"));
    // Holds no value when the module received nothing. The default-built call returned in that
    // case keeps this helper from reading an empty optional, and the count check above has already
    // marked the failure.
    std::optional<zel_conf_testing::LoginParamCall> call = zel_conf_testing::LastLoginParam();
    return call ? *call : zel_conf_testing::LoginParamCall();
  }

  // Result of the latest notification, kept here because handOver returns the record. It starts at
  // -1, so a check for 0 cannot pass before a hand-over was made.
  int lastResult_ = -1;
};

TEST(SipDecisionTest, TheFirstRuleThatAppliesDecides) {
  struct Case {
    const char* name;
    bool intent;
    bool refresh;
    bool forcePvx;
    bool ipEmpty;
    int kro;
    int fireWall;
    int expected;
    // Whether the decision gets as far as asking for the forced gateway. The question is passed as
    // a callable, and the two rules ahead of it must decide without calling it.
    bool asksForcePvx;
    const char* line;
  };
  // An expected 1 means register and 2 means do not. Many rows also set values that would lead a
  // later rule to the opposite answer: "no local address" has gateway 2 and firewall 2, which
  // alone would give 1, but the empty address is checked first and gives 2. Changing the order of
  // the rules therefore breaks rows here.
  const Case cases[] = {
      {"no intent beats everything", false, true, true, false, 2, 2, 2, false, "[sip] false user not want to login!"},
      {"token renewal, even without address", true, true, false, true, 0, 0, 1, false, nullptr},
      {"forced secure gateway", true, false, true, true, 0, 0, 1, true, "[sip] true pvx is forced!"},
      {"no local address", true, false, false, true, 2, 2, 2, true, "[sip] false local ip is empty!"},
      {"gateway not logged in", true, false, false, false, 0, 2, 2, true, "[sip] flase kro unlogin"},
      {"gateway logging in", true, false, false, false, 1, 2, 2, true, "[sip] false kro logining"},
      {"gateway logging out", true, false, false, false, 3, 2, 2, true, "[sip] false kro logouting"},
      {"firewall not detected", true, false, false, false, 2, 0, 2, true,
       "[sip] false pc kro logined and firewall not detected"},
      {"firewall detecting", true, false, false, false, 2, 1, 2, true,
       "[sip] false pc kro logined and firewall detecting"},
      {"firewall known", true, false, false, false, 2, 2, 1, true,
       "[sip] true pc kro logined and firewall detected and not need build qel"},
      {"unknown firewall status", true, false, false, false, 2, 7, 2, true, "[sip] false FirWallStatus error!"},
      {"unknown gateway state", true, false, false, false, 9, 2, 2, true, "[sip] kroStatus error!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SipDecisionFacts facts;
    facts.loginIntent = c.intent;
    facts.isRefreshAccessToken = c.refresh;
    facts.localIpEmpty = c.ipEmpty;
    facts.kroState = c.kro;
    facts.fireWallStatus = c.fireWall;
    // Counts the calls of the callable, so the test sees both a question asked too early and one
    // asked more than once.
    int asked = 0;
    commonlib_testing::LogCapture log;
    EXPECT_EQ(c.expected, decideSipLoginFlag(facts, [&] {
                ++asked;
                return c.forcePvx;
              }));
    EXPECT_EQ(c.asksForcePvx ? 1 : 0, asked);
    // The token renewal row has no expected line, so only its result and the number of questions
    // are checked.
    if (c.line != nullptr) {
      EXPECT_EQ(1u, log.count(c.line));
    }
  }
}

// All three states must be 2, and the last three checks lower one of them to 1 at a time. With all
// three at 2, only the tunnel type still forbids calls; a direct line and the secure gateway both
// allow them.
TEST(CallEnableTest, CallsNeedTheGatewayTheFirewallAndSipAndNoTunnel) {
  EXPECT_TRUE(decideCallEnable(2, 2, 2, LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE));
  EXPECT_TRUE(decideCallEnable(2, 2, 2, LOGINLOGIC_E_FIREWALL_TYPE_PVX));
  EXPECT_FALSE(decideCallEnable(2, 2, 2, LOGINLOGIC_E_FIREWALL_TYPE_QEL));
  EXPECT_FALSE(decideCallEnable(1, 2, 2, 0));
  EXPECT_FALSE(decideCallEnable(2, 1, 2, 0));
  EXPECT_FALSE(decideCallEnable(2, 2, 1, 0));
}

// For a table of login records, what the conference module is told about SIP
// and the state around it. Firewall detection has not run, so a desktop client
// waits for it; the forced secure gateway of a mobile client does not.
TEST_F(ConfHandoverTest, TheConferenceModuleReceivesTheSipDecisionOfEachLoginRecord) {
  struct Case {
    const char* name;
    int authType;
    int clientType;
    bool isNuvlet;
    int anonymous;
    bool withProxy;
    int inConf;
    int kroState;
    bool intent;
    bool refresh;
    const char* localIp;
    // expected
    int loginFlag;
    // Checked apart from the login flag, because the two are independent: the phone after a logout
    // expects flag 2, since nobody wants to be logged in, and still reports the forced gateway as
    // 1.
    int forcePvx;
    const char* labelName;
  };
  // The two pad rows differ in the gateway state and the proxy, both inside a conference. With
  // state 0 the network counts as broken and the remembered answer, false, is used: no forced
  // gateway, so flag 2. With state 2 the client type decides again: forced gateway, so flag 1. The
  // guest row is the only anonymous one and expects an empty label name.
  const Case cases[] = {
      {"desktop account, firewall not detected yet", 0, 0, false, 0, false, 0, 2, true, false, "10.0.0.5", 2, 0,
       "Alice Example"},
      {"desktop behind a proxy renewing its token", 17, 0, false, 0, true, 0, 2, true, true, "", 1, 0,
       "Alice Example"},
      {"phone while the gateway is not logged in", 0, 2, false, 0, false, 0, 0, true, false, "10.0.0.6", 1, 1,
       "Alice Example"},
      {"phone after a logout", 0, 3, false, 0, true, 0, 2, false, false, "10.0.0.6", 2, 1, "Alice Example"},
      {"guest on a collaboration desktop", 19, 0, true, 1, false, 0, 1, true, false, "10.0.0.7", 2, 0, ""},
      {"pad in a conference on a broken network", 0, 5, false, 0, true, 1, 0, true, false, "10.0.0.8", 2, 0,
       "Alice Example"},
      {"pad in a conference, gateway logged in", 0, 5, false, 0, false, 1, 2, true, false, "10.0.0.8", 1, 1,
       "Alice Example"},
      {"meeting board logging out", 3, 7, false, 0, false, 0, 3, true, false, "10.0.0.9", 2, 0, "Alice Example"},
      {"desktop without local address", 0, 0, false, 0, false, 0, 2, true, false, "", 2, 0, "Alice Example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one login manager. A phone row sets the remembered answer to true, and the
    // pad on a broken network would then report 1 instead of the expected 0.
    LoginManagerTestAccess::setLastIsForcePvx(false);
    storeGateway(gatewayResult(), c.kroState);
    // Set for each row, 0 included, so the conference state of one row does not reach the next.
    zel_conf_testing::SetIsInConf(c.inConf);
    LoginManagerInfo record;
    record.loginIntent = c.intent;
    record.isRefreshAccessToken = c.refresh;
    record.authInfo.authType = static_cast<LOGINLOGIC_E_AUTH_TYPE>(c.authType);
    record.authInfo.clientType = c.clientType;
    record.authInfo.isNuvlet = c.isNuvlet;
    record.authInfo.isAnonymous = c.anonymous;
    record.authInfo.localIp = c.localIp;
    if (c.withProxy) {
      record.proxyInfo = proxy();
    }

    const zel_conf_testing::LoginParamCall call = handOver(record);
    ASSERT_TRUE(call.param);
    const tagZelLoginParam& p = *call.param;
    EXPECT_EQ(c.loginFlag, p.sip_reginfo.login_flag);
    EXPECT_EQ(c.forcePvx, p.sip_reginfo.isForcePvx);
    EXPECT_EQ(c.intent ? 1 : 0, p.sip_reginfo.recallIntent);
    EXPECT_EQ(c.kroState, p.sip_reginfo.kroStatus);
    EXPECT_EQ(c.anonymous, p.is_annoymous_login);
    EXPECT_EQ(c.labelName, text(p.sip_reginfo.account.account_label_name));
    // Without a proxy in the record both fields must arrive empty. With one, the password is
    // compared in plain text although the record holds it encrypted.
    EXPECT_EQ(c.withProxy ? "proxy.example" : "", text(p.proxy_param.uri));
    EXPECT_EQ(c.withProxy ? kProxyPassword : "", text(p.proxy_param.password));
    EXPECT_EQ(c.localIp, text(p.localIp));
  }
}

TEST_F(ConfHandoverTest, DuringAConferenceOnABrokenNetworkTheForcedGatewayStaysAsItWas) {
  LoginManagerInfo pad;
  pad.authInfo.clientType = 5;
  manager().setLoginManagerInfo(pad);
  LoginKRO::getInst().setKroState(2);
  // More than a check: this call makes the manager remember the answer true, which the broken
  // network below falls back on.
  EXPECT_TRUE(manager().getIsForcePvx());

  // The network breaks in a conference and the record turns into a desktop one.
  zel_conf_testing::SetIsInConf(1);
  // State 1 is enough for the network to count as broken while a conference runs; the pad row of
  // the table above shows the same for state 0.
  LoginKRO::getInst().setKroState(1);
  LoginManagerInfo desktop;
  desktop.authInfo.clientType = 0;
  manager().setLoginManagerInfo(desktop);
  commonlib_testing::LogCapture log;
  // The desktop record by itself would give false, as the check after the return to state 2 shows.
  // True can only be the remembered answer.
  EXPECT_TRUE(manager().getIsForcePvx());
  EXPECT_TRUE(log.contains("in conf and network broken, use last isForcePvx"));

  // Back on the gateway, the record decides again.
  LoginKRO::getInst().setKroState(2);
  EXPECT_FALSE(manager().getIsForcePvx());
  // Outside a conference the gateway state plays no part: with state 0 and false as the latest
  // answer, the pad record alone makes the result true.
  zel_conf_testing::SetIsInConf(0);
  LoginKRO::getInst().setKroState(0);
  manager().setLoginManagerInfo(pad);
  EXPECT_TRUE(manager().getIsForcePvx());
}

TEST_F(ConfHandoverTest, TheConferenceModuleReceivesEveryValueOfTheHandOver) {
  LoginResultInfo result = gatewayResult();
  storeGateway(result, 2);
  // Set apart from the result, so the 3 expected in bestDetectIndex can only come from here.
  LoginKRO::getInst().setLoginResultBestDetectIndex(3);
  commonlib_testing::LogCapture log;

  // The two true arguments have to arrive as isSiteChanged and isSwitchTemplateOrRegion, both
  // checked as 1 below.
  const zel_conf_testing::LoginParamCall call = handOver(phoneRecord(), true, true);
  EXPECT_EQ(0, lastResult_);
  ASSERT_TRUE(call.param);
  const tagZelLoginParam& p = *call.param;
  const tagZelSipRegInfo& reg = p.sip_reginfo;
  const tagZelSipPrivateNetworkParam& net = reg.network;

  // From the gateway result and request, through the bridge.
  EXPECT_EQ("+4930123@sip.example", text(p.bind_number));
  EXPECT_EQ("", text(p.qel_addr));
  EXPECT_EQ(kKroToken, text(p.token));
  // The optional keeps a null pointer apart from an empty text, which matters for the two values
  // that travel as heap texts instead of fixed fields.
  EXPECT_EQ(std::optional<std::string>(kJwt), call.jwtToken);
  EXPECT_EQ(std::optional<std::string>("vqe-params"), call.qpaVqeParam);
  EXPECT_EQ("Alice Example", text(p.userName));
  EXPECT_EQ("corp-result", text(p.corpId));
  EXPECT_EQ(0, p.cfg_firewall_mode);
  EXPECT_EQ(0, p.mediaFirewallMode);
  EXPECT_EQ(0, p.dataFireWallMode);
  // This path comes from the login manager's record, while rootCertPath further down comes from
  // the gateway request. The two differ, so swapping them is noticed.
  EXPECT_EQ("/ca/host.pem", text(p.tls_param.ca_certpath));
  EXPECT_EQ(1, p.tls_param.verify_mode);
  EXPECT_EQ(0, p.tls_param.verify_server_mode);
  // This block is filled from site a, the first in the server's order, and not from the better
  // site b: hp.example is expected, not hp-b.example. The address conf.example:8443 is split into
  // host and port.
  EXPECT_EQ("conf.example", text(p.server_param.confmng_addr.server_addr));
  EXPECT_EQ(8443, p.server_param.confmng_addr.port);
  EXPECT_EQ("hp.example", text(p.server_param.confctrl_addr.server_addr));
  EXPECT_EQ(444, p.server_param.confctrl_addr.port);
  EXPECT_EQ("backup.example", text(p.server_param.backupProxyUri));
  EXPECT_EQ("hp-domain.example", text(p.server_param.confctrlDomain));
  EXPECT_EQ("proxy.example", text(p.proxy_param.uri));
  EXPECT_EQ(3128, p.proxy_param.port);
  EXPECT_EQ("proxy-user", text(p.proxy_param.user_name));
  EXPECT_EQ(kProxyPassword, text(p.proxy_param.password));

  // Sites best first; the stored result keeps the server's order.
  ASSERT_EQ(2, net.num_of_site);
  EXPECT_EQ(1, net.sites[0].priority);
  EXPECT_EQ("hp-b.example", text(net.sites[0].http_proxy_uri));
  const tagZelSipSiteInfo& a = net.sites[1];
  EXPECT_EQ(2, a.priority);
  // Within the site list the address keeps its port as one text, unlike the server block above,
  // where the same value is split into hp.example and 444.
  EXPECT_EQ("hp.example:444", text(a.http_proxy_uri));
  EXPECT_EQ("conf.example:8443", text(a.confUri));
  // Guards the access to the first server entry, just as the check on the number of sites guards
  // the site entries.
  ASSERT_EQ(1, a.num_of_server);
  EXPECT_EQ("sbc1.example:5061", text(a.servers[0].sip_uri));
  EXPECT_EQ("", text(a.servers[0].sip_qel_url));
  EXPECT_EQ("ms1.example", text(a.servers[0].msUri));
  EXPECT_EQ("node-a", text(a.nearByMediaNodeName));
  EXPECT_EQ("region-a", text(a.regionName));
  ASSERT_EQ(2, a.relationNum);
  EXPECT_EQ("rel-2", text(a.relationNames[1]));
  EXPECT_EQ(1, a.siteUseGlobalProxy);
  EXPECT_EQ(0, a.siteUseRegionProxy);
  EXPECT_EQ("wss://ws-a.example", text(a.websocketUri));
  EXPECT_EQ(2, LoginKRO::getInst().getSiteInfoList()[0].priority);
  EXPECT_EQ("sip.example", text(net.sip_domain));
  EXPECT_EQ("192.168.1.20", text(net.register_ip_from_kro));
  EXPECT_EQ(5060, net.local_sip_port);
  EXPECT_EQ(0, net.is_qel);
  EXPECT_EQ("Nuvlet-mobile", text(net.user_agent));
  EXPECT_EQ("/ca/root.pem", text(reg.tls.rootCertPath));
  EXPECT_EQ(3, reg.account.account_pwd_type);
  EXPECT_EQ("Alice Example", text(reg.account.account_label_name));
  EXPECT_EQ("sip:+4930123@sip.example", text(reg.sip_account));
  EXPECT_EQ("impi-1@sip.example", text(reg.sip_impi));
  EXPECT_EQ(kSipPassword, text(reg.sipPassword));

  // The login manager's own values.
  EXPECT_EQ(1, reg.login_flag);
  EXPECT_EQ(3, reg.enterForegroundCount);
  EXPECT_EQ(1, reg.recallIntent);
  EXPECT_EQ(2, reg.kroStatus);
  // The firewall has not been detected, yet the login flag above is 1: the forced gateway decides
  // before the firewall status is looked at.
  EXPECT_EQ(0, reg.firewallStatus);
  EXPECT_EQ(0, reg.pvxPort);
  EXPECT_EQ(1, reg.isForcePvx);
  EXPECT_EQ(0, reg.needDetect);
  EXPECT_EQ(1, reg.siteDetectFinished);
  EXPECT_EQ(1, reg.isSiteChanged);
  EXPECT_EQ(1, p.is_srtp);
  EXPECT_EQ(0, p.is_annoymous_login);
  EXPECT_EQ("alice@corp", text(p.account));
  EXPECT_EQ("gw.example", text(p.serverTivraneAddress));
  EXPECT_EQ(8443, p.serverTivranePort);
  EXPECT_EQ(1, p.is_siptls);
  ASSERT_EQ(2, p.pvxServerNum);
  // The gateways keep the server's order, unlike the sites. Only the host is passed on:
  // pvx1.example:443 arrives as pvx1.example, and the port field stays 0.
  EXPECT_EQ("pvx1.example", text(p.pvxServers[0].ip));
  EXPECT_EQ("pvx2.example", text(p.pvxServers[1].ip));
  EXPECT_EQ(0, p.pvxServers[0].port);
  EXPECT_EQ(0, p.pvxFirewallStatus);
  EXPECT_EQ(0, p.pvxServerPort);
  EXPECT_EQ("uuid-123", text(p.uuid));
  EXPECT_EQ("ext.example", text(p.siteExtUri));
  EXPECT_EQ("app-x", text(p.appId));
  EXPECT_EQ(2, p.confMode);
  EXPECT_EQ(1, p.sbcType);
  EXPECT_EQ(1, p.enableDetectMaxBWE);
  EXPECT_EQ(4096, p.maxBitrateValue);
  EXPECT_EQ(5, p.pncTypeDataConf);
  EXPECT_EQ(1, p.useGlobalProxy);
  EXPECT_EQ(0, p.useRegionProxy);
  EXPECT_EQ(1, p.useWebsocketProxy);
  EXPECT_EQ(kDeviceGuid, text(p.deviceId));
  EXPECT_EQ(11, p.userDataInt1);
  EXPECT_EQ(13, p.userDataInt3);
  EXPECT_EQ(1, p.userDataFlag1);
  EXPECT_EQ(0, p.userDataFlag2);
  EXPECT_EQ(1, p.userDataFlag3);
  EXPECT_EQ("10.0.0.9", text(p.localIp));
  EXPECT_EQ(1, p.isSwitchTemplateOrRegion);
  EXPECT_EQ(3, p.bestDetectIndex);
  EXPECT_EQ(1, p.isSupportMultiAppLogin);
  EXPECT_EQ("open-mobile", text(p.multiAppLoginUserAgent));
  EXPECT_EQ("origin.example", text(p.originKroAddr));
  EXPECT_EQ(1, p.shouldSwitchRegion);

  // An enterprise of the record other than the result's is only noted.
  EXPECT_EQ(1u, log.count("need switch template from corp-result to corp-record"));
  // This line is logged when a text does not fit its field, so its absence means that no value
  // above was dropped for its length.
  EXPECT_FALSE(log.contains("secure func return err"));
  // The secrets went to the conference module, never to the log.
  for (const char* secret : {kKroToken, kJwt, kSipPassword, kProxyPassword}) {
    EXPECT_FALSE(log.contains(secret)) << secret;
  }
  // The log gives the token's length instead of its text, here 31.
  EXPECT_TRUE(log.contains(" , token len = " + std::to_string(std::strlen(kKroToken))));
}

TEST_F(ConfHandoverTest, EachHandOverIsNumberedAndTheModulesResultPassesBack) {
  storeGateway(gatewayResult(), 2);
  // The counter may already have moved in earlier tests, so the first number only has to be at
  // least 1. The fixed expectation is that the next hand-over gets the following number, even when
  // the module answers it with an error.
  const int first = handOver(phoneRecord()).param->sip_reginfo.sno;
  zel_conf_testing::ForceResult("ConfigAndRegisterSip", 4711, 1);
  const int second = handOver(phoneRecord()).param->sip_reginfo.sno;
  EXPECT_EQ(4711, lastResult_);
  EXPECT_GE(first, 1);
  EXPECT_EQ(first + 1, second);
}

TEST_F(ConfHandoverTest, AHandOverWaitsForTheSiteDetectionTheResultAskedFor) {
  LoginResultInfo result = gatewayResult();
  // The wait applies when the result asks for a detection and that detection is unfinished; this
  // sets the first half of the condition.
  result.detectConfigInfo.needDetect = true;
  storeGateway(result, 2);
  manager().setLoginManagerInfo(phoneRecord());
  // The second half of the condition. The notification is then made directly and not through
  // handOver, because handOver demands a call that must not happen here. The result is still 0, so
  // a caller cannot tell from it that nothing was sent.
  LoginManagerTestAccess::setSiteDetectFinished(false);
  commonlib_testing::LogCapture log;
  EXPECT_EQ(0, manager().notifyCallConfInfoChange(true, false, false));
  EXPECT_EQ(0u, zel_conf_testing::CallCount("ConfigAndRegisterSip"));
  EXPECT_TRUE(log.contains("in detecting, do noting..."));

  LoginManagerTestAccess::setSiteDetectFinished(true);
  // Setting the flag alone does not send the earlier hand-over in this test; a new notification
  // does, and it reports the detection as both needed and finished.
  const zel_conf_testing::LoginParamCall call = handOver(phoneRecord());
  EXPECT_EQ(1, call.param->sip_reginfo.needDetect);
  EXPECT_EQ(1, call.param->sip_reginfo.siteDetectFinished);
}

TEST_F(ConfHandoverTest, ARecordThatCannotBeAllocatedIsReportedAndNothingIsSent) {
  storeGateway(gatewayResult(), 2);
  manager().setLoginManagerInfo(phoneRecord());
  commonlib_testing::LogCapture log;
  {
    // The size of the whole parameter record picks out its allocation. The login record was stored
    // before this block, so only the hand-over itself meets the failure.
    FailNothrowAllocationsOfSize failing(sizeof(tagZelLoginParam));
    EXPECT_EQ(413000003, manager().notifyCallConfInfoChange(true, false, false));
  }
  EXPECT_EQ(0u, zel_conf_testing::CallCount("ConfigAndRegisterSip"));
  EXPECT_TRUE(log.contains("malloc memory error."));
}

TEST_F(ConfHandoverTest, AHeapTextThatCannotBeAllocatedLeavesItsPointerNullAndTheRecordGoesOut) {
  storeGateway(gatewayResult(), 2);
  commonlib_testing::LogCapture log;
  // Declared outside the block, so the checks run after the failures have been switched off and
  // their own allocations are unaffected.
  zel_conf_testing::LoginParamCall call;
  {
    // sizeof counts the closing zero, which matches a heap copy of the token with room for its
    // end. The other heap text has a different length and is still copied.
    FailNothrowAllocationsOfSize failing(sizeof(kJwt));
    call = handOver(phoneRecord());
  }
  EXPECT_EQ(std::nullopt, call.jwtToken);
  EXPECT_EQ(std::optional<std::string>("vqe-params"), call.qpaVqeParam);
  EXPECT_TRUE(log.contains("loginParam.jwtToken is nullptr"));
  EXPECT_EQ(1, call.param->sip_reginfo.login_flag);
}

TEST_F(ConfHandoverTest, ListsAreCutToWhatTheRecordHoldsBestSitesFirst) {
  LoginResultInfo result = gatewayResult();
  result.siteInfoList.clear();
  // The numbers 1 to 12 in mixed order. After sorting, the ten places go to 1 to 10, and 11 and 12
  // are dropped.
  const int priorities[] = {5, 1, 3, 12, 7, 2, 11, 4, 9, 6, 10, 8};
  for (int priority : priorities) {
    SiteInfo site;
    site.priority = priority;
    site.confUri = "conf-" + std::to_string(priority) + ".example";
    site.mediaAccessNodes.push_back(node("sbc.example", "ms.example", "pvx-" + std::to_string(priority) + ".example"));
    // Twelve names per site, two more than its entry holds. The site with priority 1 also gets
    // eleven further nodes besides its first, twelve in all, so its server list has to be cut as
    // well.
    for (int i = 0; i < 12; ++i) {
      site.relationStrategyNames.push_back("rel-" + std::to_string(i));
      if (priority == 1 && i > 0) {
        site.mediaAccessNodes.push_back(node("sbc-" + std::to_string(i), "ms", "pvx"));
      }
    }
    result.siteInfoList.push_back(site);
  }
  storeGateway(result, 2);

  const zel_conf_testing::LoginParamCall call = handOver(phoneRecord());
  const tagZelLoginParam& p = *call.param;
  const tagZelSipPrivateNetworkParam& net = p.sip_reginfo.network;
  ASSERT_EQ(10, net.num_of_site);
  for (int i = 0; i < 10; ++i) {
    // Position i holds priority i + 1 only if the list is sorted before it is cut. Cutting first
    // would lose 10 and 8, the last two in the server's order, and keep 12 and 11.
    EXPECT_EQ(i + 1, net.sites[i].priority);
    EXPECT_EQ(10, net.sites[i].relationNum);
  }
  EXPECT_EQ(10, net.sites[0].num_of_server);
  // The first node is sbc.example and the node at index i is sbc-i, so index 9 holds sbc-9, and
  // the last two nodes are gone.
  EXPECT_EQ("sbc-9", text(net.sites[0].servers[9].sip_uri));
  // The secure gateways come in the server's order, one per site.
  ASSERT_EQ(10, p.pvxServerNum);
  EXPECT_EQ("pvx-5.example", text(p.pvxServers[0].ip));
  // Counting in the server's order 5, 1, 3, 12, 7, 2, 11, 4, 9, 6, the tenth site is 6. This list
  // is cut without sorting, so it keeps 12 and 11 and drops 10 and 8. The twelve nodes of site 1
  // still give one entry.
  EXPECT_EQ("pvx-6.example", text(p.pvxServers[9].ip));
}

TEST_F(ConfHandoverTest, TheSipAccountIsBoundWithoutItsScheme) {
  // The scheme is removed only when something follows it: a bare "sip:" stays as it is and does
  // not become empty. An account without a scheme and an empty one pass through unchanged.
  const struct {
    const char* account;
    const char* bound;
  } cases[] = {{"sip:+4930123@sip.example", "+4930123@sip.example"},
               {"+4930123@sip.example", "+4930123@sip.example"},
               {"sip:", "sip:"},
               {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    LoginResultInfo result = gatewayResult();
    result.sipAccount = c.account;
    storeGateway(result, 2);
    EXPECT_EQ(c.bound, text(handOver(phoneRecord()).param->bind_number));
  }
}

TEST_F(ConfHandoverTest, SipRegistersFromTheGatewaysAddressElseTheConferenceModulesElseAnyAddress) {
  const struct {
    const char* gateway;
    const char* conference;
    const char* expected;
  } cases[] = {{"192.168.1.20", "10.9.9.9", "192.168.1.20"},
               {"0.0.0.0", "10.9.9.9", "10.9.9.9"},
               {"", "10.9.9.9", "10.9.9.9"},
               {"", "", "255.255.255.255"},
               {"0.0.0.0", "0.0.0.0", "255.255.255.255"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.gateway) + " / " + c.conference);
    LoginResultInfo result = gatewayResult();
    result.localIp = c.gateway;
    storeGateway(result, 2);
    zel_conf_testing::SetSipRegisteredIP(c.conference);
    EXPECT_EQ(c.expected, text(handOver(phoneRecord()).param->sip_reginfo.network.register_ip_from_kro));
  }
}

TEST_F(ConfHandoverTest, WithoutProxyUriConferenceControlGoesWhereManagementGoesAndNoProxyLeavesItsBlockEmpty) {
  LoginResultInfo result = gatewayResult();
  // Both sites lose their proxy address and domain, so no other site can supply one and the
  // fallback has to be taken.
  for (SiteInfo& site : result.siteInfoList) {
    site.httpProxyUri.clear();
    site.httpProxyDomain.clear();
  }
  storeGateway(result, 2);
  LoginManagerInfo record = phoneRecord();
  record.proxyInfo = ProxyInfo();
  const zel_conf_testing::LoginParamCall call = handOver(record);
  const tagZelLoginParam& p = *call.param;
  // The host and port of confUri, conf.example:8443, are used a second time here. The domain stays
  // empty, as it has no such substitute.
  EXPECT_EQ("conf.example", text(p.server_param.confctrl_addr.server_addr));
  EXPECT_EQ(8443, p.server_param.confctrl_addr.port);
  EXPECT_EQ("", text(p.server_param.confctrlDomain));
  const tagZelProxyParam empty{};
  // Compares the block as a whole, so a leftover port or user name fails as surely as a leftover
  // address.
  EXPECT_EQ(0, std::memcmp(&empty, &p.proxy_param, sizeof(empty)));
}

TEST_F(ConfHandoverTest, ATextThatDoesNotFitLeavesItsFieldEmptyAndTheRecordStillGoesOut) {
  storeGateway(gatewayResult(), 2);
  LoginManagerInfo record = phoneRecord();
  record.authInfo.reservedText1 = std::string(256, 'o');  // one byte short of room for its zero
  commonlib_testing::LogCapture log;
  const zel_conf_testing::LoginParamCall call = handOver(record);
  const tagZelLoginParam& p = *call.param;
  // A text that is too long is not cut to fit: a shortened address would look valid and point
  // elsewhere. The local address and the login flag checked next show that the other values are
  // still filled in.
  EXPECT_EQ("", text(p.originKroAddr));
  EXPECT_EQ("10.0.0.9", text(p.localIp));
  EXPECT_EQ(1, p.sip_reginfo.login_flag);
  EXPECT_TRUE(log.contains("secure func return err:"));
}

}  // namespace
}  // namespace loginlogic

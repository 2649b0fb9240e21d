// Network settings of the facade: the signal proxy in the configuration
// database and its way into the authorisation request, the close flags of the
// signal proxy after a websocket failure, the network mode and the address
// lookup, the guaranteed addresses, the inner proxy block, the origin and sink
// texts and the domain strategy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LoginSDKInterface.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "qor_login/qor_login_kro.h"
#include "qor_login/testing.h"
#include "qor_track/testing.h"
#include "zel_conf/testing.h"
#include "zel_utils/testing.h"

namespace loginlogic {

// The device's sleep state, which only the sleep flow moves.
class LoginManagerTestAccess {
 public:
  // Writes straight into the singleton, so the value outlasts the test that set it. The fixture's
  // teardown puts it back to 0.
  static void setDeviceSleepState(int state) { LoginManager::getInst().m_deviceSleepState.store(state); }
};

namespace {

// Must be the same key that SetSignalProxy writes under, because the tests read and preload the
// database entry directly.
constexpr char kSignalProxyKey[] = "LOGIN_MANAGER_SIGNAL_PROXY_GLOBAL_DB_KEY";

// QorGetGlobalCfg copies the stored item over this struct byte for byte, so the order and width of
// the two fields must match what the manager writes.
struct CloseFlags {
  uint32_t confCtrl;
  uint32_t confMng;
};

// Prepares the record and the stored login result that the network code decides from, calls the
// facade or the manager, then reads the effect from the database, the configuration items or the
// calls the fakes recorded. The record, the result and the sleep state belong to singletons, so
// each test sets the ones it depends on.
class SettingsNetworkTest : public manager_testing::ManagerFixture {
 protected:
  void TearDown() override {
    LoginManagerTestAccess::setDeviceSleepState(0);
    zel_conf_testing::Reset();
    ManagerFixture::TearDown();
  }
  // The preset text remains if the query writes nothing, so a missing entry can't be mistaken for
  // an empty one.
  static std::string storedSignalProxy() {
    std::string value = "<none>";
    LoginManager::queryConfigInfoByKey(kSignalProxyKey, value);
    return value;
  }
  // Waits behind the commands already queued on the worker. Needed before reading anything that a
  // setter leaves to it.
  static void settle() {
    MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
  }
  // Stands in for a finished login. The result is a local handed over by address, so the tests
  // depend on its content having been taken by the time the setter returns.
  static void storeResult(bool useGlobalProxy, bool useRegionProxy, std::vector<SiteInfo> sites = {}) {
    LoginResultInfo result;
    result.result = 0;
    result.useGlobalProxy = useGlobalProxy;
    result.useRegionProxy = useRegionProxy;
    result.siteInfoList = std::move(sites);
    LoginKRO::getInst().setLoginResultInfo(&result);
  }
  // Changes two fields in a copy of the current record and sets it back, so the other fields keep
  // their values.
  void setRecord(const std::string& localIp, int32_t accessType) {
    LoginManagerInfo record = manager().getLoginManagerInfo();
    record.authInfo.localIp = localIp;
    record.authInfo.networkMode.accessType = accessType;
    manager().setLoginManagerInfo(record);
  }
  static CloseFlags closeFlags() {
    // The filler is neither 0 nor 1. A flag that was not read from the item therefore fails either
    // expectation.
    CloseFlags flags{0xEEEEEEEEu, 0xEEEEEEEEu};
    QorGetGlobalCfg(QOR_CFG_ITEM_SIGNAL_PROXY_CLOSE_FLAGS, &flags, sizeof(flags));
    return flags;
  }
};

TEST_F(SettingsNetworkTest, TheSignalProxyIsStoredAsHostAndPort) {
  struct Case {
    const char* given;
    const char* stored;
  };
  // Port 443 is added where none is given. A bare IPv6 address also gets brackets, since its own
  // colons could not be told from the one before the port: fe80::1 becomes [fe80::1]:443.
  const Case cases[] = {
      {"10.1.1.1", "10.1.1.1:443"},
      {"10.1.1.1:8443", "10.1.1.1:8443"},
      {"fe80::1", "[fe80::1]:443"},
      {"[fe80::1]:8443", "[fe80::1]:8443"},
      {"proxy.example", "proxy.example:443"},
      // A port out of range counts as none: the host part goes to 443.
      {"10.1.1.1:99999", "10.1.1.1:443"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(0, LoginLogic::getInst().SetSignalProxy(c.given));
    EXPECT_EQ(c.stored, storedSignalProxy());
  }
  // Nothing to store: the previous address stays.
  commonlib_testing::LogCapture log;
  // Empty and null input return 0 just as a successful store does. Only the log line and the
  // unchanged entry from the last table row tell them apart.
  EXPECT_EQ(0, LoginLogic::getInst().SetSignalProxy(""));
  EXPECT_EQ(0, LoginLogic::getInst().SetSignalProxy(nullptr));
  EXPECT_TRUE(log.contains("param error"));
  EXPECT_EQ("10.1.1.1:443", storedSignalProxy());
}

TEST_F(SettingsNetworkTest, TheNextAuthorisationRequestCarriesTheStoredSignalProxy) {
  ASSERT_EQ(0, LoginLogic::getInst().SetSignalProxy("10.2.2.2"));
  AuthorizeInfo request;
  request.authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
  request.username = "alice";
  request.password = SecureString("Plain-Password-2718");
  request.loginAddress = "gateway.example";
  request.localIp = "10.0.0.9";
  ASSERT_EQ(0, LoginLogic::getInst().login(request, nullptr));
  // The login reaches the engine asynchronously. The recorded call can be fetched only once it has
  // arrived, otherwise there would be nothing to dereference.
  ASSERT_TRUE(qor_login_testing::WaitForCall("qor_login_authorize_and_get_userdata"));
  const auto sent =
      qor_login_testing::LastCall("qor_login_authorize_and_get_userdata")->RecordAs<tagLOGIN_S_AUTHORIZE_PARAM>();
  ASSERT_TRUE(sent.has_value());
  EXPECT_STREQ("10.2.2.2:443", sent->signal_proxy);
}

TEST_F(SettingsNetworkTest, TheLoginResultsSignalProxyIsSavedOnlyWithTheGlobalProxy) {
  // The first site stays without addresses. Both expected values come from the second, so the
  // lookup has to pass over a site that has nothing to offer.
  SiteInfo first;
  SiteInfo second;
  second.confUri = "conf.example:443";
  second.httpSignalProxyUri = "http-proxy.example;backup";
  // An existing entry makes "not saved" visible: without the global proxy this value must survive.
  ASSERT_TRUE(LoginManager::addConfigInfo(kSignalProxyKey, "host-set:443"));

  storeResult(false, true, {first, second});
  setRecord("10.0.0.9", 1);
  manager().CheckSaveSignalProxyToDB();
  EXPECT_EQ("host-set:443", storedSignalProxy());
  // Independently of the global proxy, access type 1 hands the HTTP signal proxy to telemetry.
  auto ops = qor_track::testing::CallsOf("Track_UpdateOpsAddress");
  // Of "http-proxy.example;backup" only the part before the semicolon is passed on, together with
  // the access type.
  ASSERT_EQ(1u, ops.size());
  EXPECT_EQ("http-proxy.example", ops[0].args["uri"].asString());
  EXPECT_EQ(1, ops[0].args["accessType"].asInt());

  // The reverse case: the global proxy is on and the access type is no longer 1. The address is
  // now saved, and the number of telemetry calls stays at the one from before.
  storeResult(true, false, {first, second});
  setRecord("10.0.0.9", 2);
  manager().CheckSaveSignalProxyToDB();
  EXPECT_EQ("conf.example:443", storedSignalProxy());
  EXPECT_EQ(1u, qor_track::testing::CallsOf("Track_UpdateOpsAddress").size());
}

TEST_F(SettingsNetworkTest, AWebsocketFailureClosesOnlyTheProxyItsLinkUses) {
  struct Case {
    const char* name;
    int sleepState;
    const char* localIp;
    bool useGlobal;
    bool useRegion;
    int link;
    bool written;
    CloseFlags after;
  };
  // Link 0 sets the confCtrl flag when the regional proxy is in use, link 1 sets confMng when the
  // global one is. The third case has a link without its proxy: the item is still written, with
  // both flags 0. In the last three nothing is written, so their expected flags are not looked at.
  const Case cases[] = {
      {"control link, regional proxy", 0, "10.0.0.9", false, true, 0, true, {1, 0}},
      {"management link, global proxy", 0, "10.0.0.9", true, false, 1, true, {0, 1}},
      {"management link, regional proxy only", 0, "10.0.0.9", false, true, 1, true, {0, 0}},
      {"asleep", 1, "10.0.0.9", true, true, 0, false, {0, 0}},
      {"no local address", 0, "", true, true, 0, false, {0, 0}},
      {"loopback", 0, "127.0.0.1", true, true, 1, false, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the item of the previous round. Without this its presence would not show that the
    // current call wrote it.
    qor_cfg::testing::Reset();
    LoginManagerTestAccess::setDeviceSleepState(c.sleepState);
    setRecord(c.localIp, 0);
    storeResult(c.useGlobal, c.useRegion);
    manager().CloseSignalProxyByWebsocketFail(c.link);
    const auto items = qor_cfg::testing::Snapshot();
    // Presence is checked separately from content, because an item holding two zeros and no item
    // at all are different outcomes here.
    ASSERT_EQ(c.written, items.count(QOR_CFG_ITEM_SIGNAL_PROXY_CLOSE_FLAGS) == 1);
    if (c.written) {
      const CloseFlags flags = closeFlags();
      EXPECT_EQ(c.after.confCtrl, flags.confCtrl);
      EXPECT_EQ(c.after.confMng, flags.confMng);
    }
  }
  // A flag already set stays set.
  qor_cfg::testing::Reset();
  LoginManagerTestAccess::setDeviceSleepState(0);
  setRecord("10.0.0.9", 0);
  storeResult(true, true);
  // The second call has to start from the stored flags and add its own. A block built afresh would
  // put confCtrl back to 0.
  manager().CloseSignalProxyByWebsocketFail(0);
  manager().CloseSignalProxyByWebsocketFail(1);
  EXPECT_EQ(1u, closeFlags().confCtrl);
  EXPECT_EQ(1u, closeFlags().confMng);
}

TEST_F(SettingsNetworkTest, TheNetworkModeIsStoredOnTheWorkerAndForwarded) {
  commonlib_testing::LogCapture log;
  EXPECT_EQ(1, LoginLogic::getInst().SetNetworkMode(nullptr));
  // Waits even though the call was refused, so that a forward still queued on the worker would be
  // counted below.
  settle();
  EXPECT_TRUE(log.contains("networkInfo is null"));
  EXPECT_EQ(0u, zel_conf_testing::CallCount("setNetworkMode"));

  // The arguments are the access type and the connection type. They differ, so swapping them would
  // be noticed.
  NetworkModeParam mode(1, 3);
  // Filled in to show that only the two numbers are taken over: the stored address must still be
  // empty.
  mode.accessAddress = "not taken";
  EXPECT_EQ(0, LoginLogic::getInst().SetNetworkMode(&mode));
  settle();
  // The reader returns the network mode by value, so the checks work on a copy and not on the live
  // record.
  const NetworkModeParam stored =
      manager().readLoginManagerInfo([](const LoginManagerInfo& record) { return record.authInfo.networkMode; });
  EXPECT_EQ(1, stored.accessType);
  EXPECT_EQ(3, stored.netConnectType);
  EXPECT_EQ("", stored.accessAddress);
  const auto forwarded = zel_conf_testing::LastCall("setNetworkMode");
  ASSERT_TRUE(forwarded.has_value());
  EXPECT_EQ("1", forwarded->Field("accessType"));
  EXPECT_EQ("3", forwarded->Field("netConnectType"));
}

TEST_F(SettingsNetworkTest, TheAddressLookupReadsTheSiteListByType) {
  SiteInfo site;
  site.globalSignalProxyUri = "global-a;global-b";
  site.regionSignalProxyUri = "region-a;region-b";
  site.imSignalProxyUri = "im-a;im-b";
  site.httpSignalProxyUri = "http-a;http-b";
  site.vekSignalProxyUri = "vek-a;vek-b";
  // The record's access type 5 is reported only while the global proxy is in use. Without it the
  // lookup answers 2.
  setRecord("10.0.0.9", 5);
  struct Case {
    int type;
    const char* address;
  };
  // Types 0, 1, 3 and 4 return the first entry of their list. Type 2 returns the whole text,
  // including the semicolon.
  const Case cases[] = {{0, "global-a"}, {1, "region-a"}, {2, "im-a;im-b"}, {3, "http-a"}, {4, "vek-a"}};
  for (bool useGlobal : {false, true}) {
    storeResult(useGlobal, false, {site});
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.type) + (useGlobal ? " global" : ""));
      // Starts with values the lookup would not produce. The 9 must be replaced, while the 8 must
      // survive because the connection type is not part of the answer.
      NetworkModeParam out(9, 8);
      LoginLogic::getInst().GetNetworkModeInfo(static_cast<LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE>(c.type), out);
      EXPECT_EQ(c.address, out.accessAddress);
      EXPECT_EQ(useGlobal ? 5 : 2, out.accessType);
      EXPECT_EQ(8, out.netConnectType);
    }
  }
  commonlib_testing::LogCapture log;
  NetworkModeParam out(9, 8);
  out.accessAddress = "untouched";
  // Type 7 is not in the table above. The address is left alone, but the access type is still
  // filled in, so a caller can't take a changed structure as a sign that an address was found.
  LoginLogic::getInst().GetNetworkModeInfo(static_cast<LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE>(7), out);
  EXPECT_TRUE(log.contains("Unknow type. accessAddrType: 7"));
  EXPECT_EQ("untouched", out.accessAddress);
  EXPECT_EQ(5, out.accessType);  // the global proxy is still in use
}

TEST_F(SettingsNetworkTest, GuaranteedAddressesGoToTheEngineWhoseCodeIsReturned) {
  commonlib_testing::LogCapture log;
  // Null is turned down with 1 before anything is forwarded, which the two call counts below
  // confirm for the engine and the conference part.
  EXPECT_EQ(1, LoginLogic::getInst().SetGuaranteedIpAddresses(nullptr));
  EXPECT_TRUE(log.contains("input from ui. SetGuaranteedIpAddresses, addrs is null"));
  EXPECT_EQ(1, LoginLogic::getInst().SetGlobalGuaranteedIpAddresses(nullptr));
  EXPECT_TRUE(log.contains("input from ui. SetGlobalGuaranteedIpAddresses, addrs is null"));
  EXPECT_EQ(0u, qor_login_testing::CallCount("qor_login_set_guaranteed_ip_addresses"));
  EXPECT_EQ(0u, zel_conf_testing::CallCount("SetGuaranteedIpAddresses"));

  // The engine fails once with 7. Two forwarded calls are expected further down, so the conference
  // part gets the addresses even when the engine refuses them.
  qor_login_testing::ForceResult("qor_login_set_guaranteed_ip_addresses", 7, 1);
  EXPECT_EQ(7, LoginLogic::getInst().SetGuaranteedIpAddresses("10.0.0.1;10.0.0.2"));
  EXPECT_EQ(0, LoginLogic::getInst().SetGuaranteedIpAddresses("10.0.0.3"));
  const auto forwarded = zel_conf_testing::Calls("SetGuaranteedIpAddresses");
  ASSERT_EQ(2u, forwarded.size());
  EXPECT_EQ("10.0.0.1;10.0.0.2", forwarded[0].Field("addresses"));
  EXPECT_EQ("10.0.0.3", qor_login_testing::CurrentSettings().guaranteedIpAddresses.value_or(""));

  // This setter takes unsigned characters, unlike the one above. Again the forced code applies to
  // the first call only, and the second stores the address.
  const unsigned char global[] = "10.9.9.9";
  qor_login_testing::ForceResult("qor_login_set_global_guaranteed_ip_addresses", 5, 1);
  EXPECT_EQ(5, LoginLogic::getInst().SetGlobalGuaranteedIpAddresses(global));
  EXPECT_EQ(0, LoginLogic::getInst().SetGlobalGuaranteedIpAddresses(global));
  EXPECT_EQ("10.9.9.9", qor_login_testing::CurrentSettings().globalGuaranteedIpAddresses.value_or(""));

  LoginDomainIpPair pair("a.example", "10.0.0.1");
  EXPECT_EQ(0, LoginLogic::getInst().setDomainIpPair(pair));
}

TEST_F(SettingsNetworkTest, TheInnerProxyBlockHoldsOnlyTheProtectedPassword) {
  const std::string password = "Inner-Proxy-Secret-1618";
  ProxyInfo proxy("inner.example", 8080, "inner-account", SecureString(password.c_str()));
  commonlib_testing::LogCapture log;
  LoginLogic::getInst().SetInnerHttpProxy(proxy);
  const InnerHttpProxy block = manager().getInnerHttpProxy();
  EXPECT_STREQ("inner.example", block.server);
  EXPECT_STREQ("inner-account", block.account);
  EXPECT_EQ(8080, block.port);
  // Must come before the search for the clear password, which would also succeed on an empty field
  // and prove nothing.
  ASSERT_NE('\0', block.password[0]);
  EXPECT_EQ(std::string::npos, std::string(block.password).find(password));
  char clear[129] = {};
  // Decrypting gives the password back, so the field really holds it in protected form and not
  // some other text.
  ASSERT_EQ(0, EncryptUtils::getInst()->Base64DecodeThenDecrypt(block.password, clear, sizeof(clear)));
  EXPECT_EQ(password, clear);
  // The capture began before the setter was called, so this covers whatever the setter logged.
  EXPECT_FALSE(log.contains(password));

  // Without a password the field stays empty.
  LoginLogic::getInst().SetInnerHttpProxy(ProxyInfo("inner.example", 8080, "", SecureString()));
  EXPECT_STREQ("", manager().getInnerHttpProxy().password);
}

TEST_F(SettingsNetworkTest, OriginAndSinkTextsAreStoredAndTheOriginForwarded) {
  LoginLogic::getInst().SetOriginServerInfo("origin.example:443");
  LoginLogic::getInst().SetSinkServerInfo("sink.example:9443");
  EXPECT_EQ("origin.example:443", manager().getOriginServerInfo());
  EXPECT_EQ("sink.example:9443", manager().getSinkServerInfo());
  const auto forwarded = zel_conf_testing::Calls("SetKroServerAddr");
  // Exactly one forwarded call after two setters: the origin goes to the conference part, the sink
  // text is only stored.
  ASSERT_EQ(1u, forwarded.size());
  EXPECT_EQ("origin.example:443", forwarded[0].Field("serverAddr"));
}

TEST_F(SettingsNetworkTest, TheDomainStrategyModeSelectsItsSuffix) {
  struct Case {
    int32_t mode;
    const char* line;
    const char* stored;
  };
  // Mode 1 selects cn, while 0 and 2 both select com. The mode itself is stored as well, so 0 and
  // 2 remain distinguishable.
  const Case cases[] = {
      {1, "serverDomainNameStrategy:cn mode:1", "cn"},
      {0, "serverDomainNameStrategy:com mode:0", "com"},
      {2, "serverDomainNameStrategy:com mode:2", "com"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    commonlib_testing::LogCapture log;
    EXPECT_EQ(0, LoginLogic::getInst().SetServerDomainStrategyMode(c.mode));
    EXPECT_TRUE(log.contains("set server domain strategy mode:" + std::to_string(c.mode)));
    EXPECT_TRUE(log.contains(c.line));
    // Sets the same mode again through the second entry point. The stored strategy is read only
    // after both calls, so they must agree on suffix and mode.
    EXPECT_EQ(0, LoginLogic::getInst().SyncServerDomainStrategyMode(static_cast<tagServerDomainStrategyMode>(c.mode)));
    const auto result = LoginKRO::getInst().getLoginResultInfo();
    ASSERT_TRUE(result);
    EXPECT_EQ(c.stored, result->serverDomainStrategy.serverDomainNameStrategy);
    EXPECT_EQ(c.mode, result->serverDomainStrategy.mode);
  }
}

TEST_F(SettingsNetworkTest, TheNetworkServicesStrategyIsSyncedNotReportedBack) {
  // Only the mode is filled in. The suffix stays empty, so the "cn" expected at the end must have
  // been derived from mode 1.
  ZELSDK::tagServerDomainStrategy cn{};
  cn.mode = 1;
  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, g_stNetService.SetServerDomainStrategy(&cn));
  EXPECT_TRUE(log.contains("sync server domain strategy mode:1"));
  // The service is the source of this change. Taking the setter's path, or raising the change
  // report, would send the strategy back to where it came from.
  EXPECT_FALSE(log.contains("set server domain strategy mode:"));
  EXPECT_FALSE(log.contains("onServerDomainNameStrategyChange"));
  EXPECT_EQ("cn", LoginKRO::getInst().getLoginResultInfo()->serverDomainStrategy.serverDomainNameStrategy);
  // The service's strategy is a global that outlives this test, so it is put back to a cleared
  // block with the suffix "com" for the tests that follow.
  g_stDomainStrategy = ZELSDK::tagServerDomainStrategy{};
  std::strcpy(g_stDomainStrategy.suffix, "com");
}

}  // namespace
}  // namespace loginlogic

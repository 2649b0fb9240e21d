// The network service of the SDK interface: server addresses and their domain
// suffix, TLS, network mode, the local address, proxies and access descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "LoginSDKInterface.h"
#include "loginlogic_log.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"
#include "qor_track/testing.h"
#include "zel_utils/server_domain.h"
#include "zel_utils/testing.h"
#include "record_fields.h"

using namespace loginlogic;

namespace {

using record_fields::put;

// Drives the SDK's network service through its public calls and then looks where a setting can
// land: the module's global records, the engine's settings, the recorded tracking calls and the
// captured log. Server records come in pairs, the address as the host set it and the one in use;
// domain rewriting changes the second and leaves the first. These globals outlive a test, so the
// fixture resets them before and after the test body, inside the base fixture's own set-up and
// tear-down. Passwords are expected protected where the module keeps them and in clear where the
// engine or the reading host needs them.
ZELSDK::tagServerInfo server(const std::string& address, uint32_t port) {
  ZELSDK::tagServerInfo info{};
  put(info.serverAddr, address);
  info.serverPort = port;
  return info;
}

// An empty address with a port is the load state of a server record: 443 for the main and sink
// servers, 0 for the middle ground.
ZELSDK::tagServerInfo withPort(uint32_t port) { return server("", port); }

// Every static of the SDK interface back to its value at load.
void ResetSdkStatics() {
  // Both records of a pair are reset, the address as set and the address in use, because the tests
  // read the two separately and expect them to differ after a rewrite.
  g_stServerAddr = withPort(443);
  g_stServerInfo = withPort(443);
  g_stSinkServerAddr = withPort(443);
  g_stSinkServerInfo = withPort(443);
  g_stMiddleGroundServerAddr = withPort(0);
  g_stMiddleGroundServerInfo = withPort(0);
  // The flags tell a first address from a replacement, so the drop counts in
  // ReplacedServerAddressDropsTelemetry hold only if both start as true.
  g_bServerAddrFirstSet = true;
  g_bSinkServerAddrFirstSet = true;
  g_stDomainStrategy = ZELSDK::tagServerDomainStrategy{};
  // Value initialisation gives mode 0 but an empty suffix. Mode 0 goes with "com", so the text is
  // filled in to keep the two members in agreement.
  put(g_stDomainStrategy.suffix, "com");
  g_stTlsVerify = DefaultTlsVerify();
  g_strLocalIp.clear();
  g_stProxyInfo = ZELSDK::tagProxyInfo{};
  g_stInnerHttpProxy = ZELSDK::tagProxyInfo{};
  g_mapAccessDesc.clear();
  commonutil::ServerDomain::SetServerDomainIdentity("");
}

// Order matters in both directions: the base fixture is set up before the statics are reset, and
// on the way out the statics are reset while the base fixture still stands. A new static in the
// SDK interface has to be added to ResetSdkStatics, or its value carries over into the next test.
class SdkNetworkTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    ResetSdkStatics();
  }
  void TearDown() override {
    ResetSdkStatics();
    ManagerFixture::TearDown();
  }
  ILoginNetworkServiceImpl& net() { return g_stNetService; }
  // Turns a record's character array into a std::string, so that EXPECT_EQ compares the characters
  // and not two pointers. The field must hold a NUL.
  static std::string text(const char* field) { return field; }
  static size_t trackCalls(const std::string& function) { return qor_track::testing::CallsOf(function).size(); }
  // Reads a text item of the global configuration. The size passed is one less than the buffer, so
  // the last zero byte stays and the result is terminated even if the item fills the space. A
  // failed read gives "<unset>", which keeps an item that was not written apart from one written
  // as empty text.
  static std::string textItem(int item) {
    char buffer[256] = {};
    if (QorGetGlobalCfg(item, buffer, sizeof(buffer) - 1) != 0) return "<unset>";
    return buffer;
  }
};

// The casts bring both sides to the same interface pointer type before comparing, so the check is
// about the identity of the object: what a test changes through the globals is what a host sees
// through LoginModule.
TEST_F(SdkNetworkTest, ServiceObjectsAreTheModuleStatics) {
  EXPECT_EQ(static_cast<ILoginNetworkService*>(&g_stNetService), LoginModule::GetNetService());
  EXPECT_EQ(static_cast<ILoginService*>(&g_stLoginService), LoginModule::GetLoginService());
  EXPECT_EQ(static_cast<ILogin*>(&g_stLoginService.login()), LoginModule::GetLoginService()->GetLogin());
  const ZELSDK::tagServerInfo info = LoginModule::GetServerInfo();
  EXPECT_STREQ("", info.serverAddr);
  EXPECT_EQ(443u, info.serverPort);
}

TEST_F(SdkNetworkTest, DomainStrategyRewritesEveryAddressInUse) {
  commonutil::ServerDomain::SetServerDomainIdentity("zelmeet");
  // The domain appears twice on purpose: with one occurrence, a rewrite of the first match and a
  // rewrite of all matches would give the same text.
  const ZELSDK::tagServerInfo mainServer = server("gw.zelmeet.com.zelmeet.com", 443);
  const ZELSDK::tagServerInfo middle = server("mg.zelmeet.com", 8443);
  ASSERT_EQ(0, net().SetServerAddress(&mainServer, &middle));
  const ZELSDK::tagServerInfo sink = server("sink.zelmeet.com", 9443);
  ASSERT_EQ(0, net().SetSinkServerAddress(&sink));
  // The suffix in use is still "com" here, so the address in use equals the address as set. The
  // change further down is therefore the work of the strategy call alone.
  EXPECT_EQ("gw.zelmeet.com.zelmeet.com", text(g_stServerInfo.serverAddr));

  ZELSDK::tagServerDomainStrategy cn{};
  cn.mode = 1;
  ASSERT_EQ(0, net().SetServerDomainStrategy(&cn));
  EXPECT_EQ("cn", text(g_stDomainStrategy.suffix));
  // Only the first occurrence changes; the address as set stays as it was.
  EXPECT_EQ("gw.zelmeet.cn.zelmeet.com", text(g_stServerInfo.serverAddr));
  // The address as set keeps both ".com" parts while the address in use has become
  // "gw.zelmeet.cn.zelmeet.com". The pair has to stay separate for the host's own text to survive
  // a change of domain.
  EXPECT_EQ("gw.zelmeet.com.zelmeet.com", text(g_stServerAddr.serverAddr));
  EXPECT_EQ("sink.zelmeet.cn", text(g_stSinkServerInfo.serverAddr));
  EXPECT_EQ("mg.zelmeet.cn", text(g_stMiddleGroundServerInfo.serverAddr));
  // The engine has to be told the rewritten addresses too, with their ports unchanged. Each
  // optional is asserted before it is dereferenced, since reading an empty one would be undefined
  // behaviour.
  const auto settings = qor_login_testing::CurrentSettings();
  ASSERT_TRUE(settings.serverInfo.has_value());
  EXPECT_EQ("gw.zelmeet.cn.zelmeet.com", settings.serverInfo->address);
  EXPECT_EQ(443, settings.serverInfo->port);
  ASSERT_TRUE(settings.sinkServerInfo.has_value());
  EXPECT_EQ("sink.zelmeet.cn", settings.sinkServerInfo->address);
  EXPECT_EQ(9443, settings.sinkServerInfo->port);
  const auto strategy = qor_track::testing::CallsOf("Qor_SetServerDomainStrategy");
  ASSERT_EQ(1u, strategy.size());
  EXPECT_EQ("cn", strategy[0].args["suffix"].asString());
  EXPECT_TRUE(strategy[0].args["modeNonZero"].asBool());

  // The same mode again does nothing; mode 0 restores ".com"; 2 is refused.
  const size_t engineCalls = qor_login_testing::CallCount("qor_login_register_set_server_info");
  // Mode 1 is already in force, so the call succeeds without another engine request; the count
  // taken just before must not move.
  EXPECT_EQ(0, net().SetServerDomainStrategy(&cn));
  EXPECT_EQ(engineCalls, qor_login_testing::CallCount("qor_login_register_set_server_info"));
  ZELSDK::tagServerDomainStrategy com{};
  EXPECT_EQ(0, net().SetServerDomainStrategy(&com));
  EXPECT_EQ("gw.zelmeet.com.zelmeet.com", text(g_stServerInfo.serverAddr));
  // The strategy in force at this point is mode 0 with "com". A refused mode 2 returns 1 and
  // leaves both members as they were, so neither half of the bad record is stored.
  ZELSDK::tagServerDomainStrategy bad{};
  bad.mode = 2;
  EXPECT_EQ(1, net().SetServerDomainStrategy(&bad));
  EXPECT_EQ(0u, g_stDomainStrategy.mode);
  EXPECT_EQ("com", text(g_stDomainStrategy.suffix));
}

// The reset in SetUp leaves the identity empty. The address is still stored in the record in use,
// but the engine's set-server-info function is not called.
TEST_F(SdkNetworkTest, WithoutDomainIdentityTheEngineIsNotToldAgain) {
  const ZELSDK::tagServerInfo mainServer = server("gw.zelmeet.com", 443);
  ASSERT_EQ(0, net().SetServerAddress(&mainServer, nullptr));
  EXPECT_EQ("gw.zelmeet.com", text(g_stServerInfo.serverAddr));
  EXPECT_EQ(0u, qor_login_testing::CallCount("qor_login_register_set_server_info"));
}

TEST_F(SdkNetworkTest, ReplacedServerAddressDropsTelemetry) {
  const ZELSDK::tagServerInfo first = server("a.example.test", 443);
  const ZELSDK::tagServerInfo other = server("b.example.test", 443);
  struct Step {
    const ZELSDK::tagServerInfo* record;
    size_t dropsAfter;
  };
  // The drop count per record after each step: the first address gives 0, the same address again
  // 0, a different one 1. Clearing with null adds nothing, and neither does the address set after
  // the clearing, because there is nothing left to replace.
  const Step steps[] = {{&first, 0}, {&first, 0}, {&other, 1}, {nullptr, 1}, {&first, 1}};
  for (const Step& step : steps) {
    // The same record goes in as main and as middle-ground server, which is why the expected total
    // is doubled: the third step takes it from 0 to 2.
    net().SetServerAddress(step.record, step.record);
    // Main and middle-ground records are judged on their own.
    EXPECT_EQ(step.dropsAfter * 2, trackCalls("Track_DelDotData"));
  }
  // The sink has a first-set flag of its own.
  const ZELSDK::tagServerInfo sinkA = server("s1.example.test", 443);
  const ZELSDK::tagServerInfo sinkB = server("s2.example.test", 443);
  // The main and middle-ground calls have already used their first addresses, yet the first sink
  // address counts as new and drops nothing. The second one replaces it, taking the total from 2
  // to 3.
  net().SetSinkServerAddress(&sinkA);
  net().SetSinkServerAddress(&sinkB);
  EXPECT_EQ(3u, trackCalls("Track_DelDotData"));
}

TEST_F(SdkNetworkTest, ClearingAndRefusingServerRecords) {
  const ZELSDK::tagServerInfo mainServer = server("gw.example.test", 8443);
  net().SetServerAddress(&mainServer, &mainServer);
  // Null for both arguments is a request to clear, and succeeds. All four records end with port 0,
  // not with the 443 that the main pair has at load.
  ASSERT_EQ(0, net().SetServerAddress(nullptr, nullptr));
  for (const ZELSDK::tagServerInfo* record :
       {&g_stServerAddr, &g_stServerInfo, &g_stMiddleGroundServerAddr, &g_stMiddleGroundServerInfo}) {
    EXPECT_STREQ("", record->serverAddr);
    EXPECT_EQ(0u, record->serverPort);
  }
  // A null sink record is refused instead of being read.
  EXPECT_EQ(412200002, net().SetSinkServerAddress(nullptr));
  // A refused call must not use up the first-set state, or the first real sink address after it
  // would count as a replacement.
  EXPECT_TRUE(g_bSinkServerAddrFirstSet);
  const ZELSDK::tagServerInfo sink = server("sink.example.test", 9443);
  net().SetSinkServerAddress(&sink);
  // An empty address clears the sink, and its port is not taken over: port 1 goes in and 0 is
  // stored.
  const ZELSDK::tagServerInfo empty = server("", 1);
  EXPECT_EQ(0, net().SetSinkServerAddress(&empty));
  EXPECT_STREQ("", g_stSinkServerInfo.serverAddr);
  EXPECT_EQ(0u, g_stSinkServerInfo.serverPort);
}

TEST_F(SdkNetworkTest, ModuleSetServerAddrKeepsPortsAndRefusesOverlongText) {
  // The two records start with different ports, 8443 in use and 443 as set. SetServerAddr changes
  // the text of both and must leave each port alone; equal ports would not show one being copied
  // over the other.
  g_stServerInfo.serverPort = 8443;
  LoginModule::SetServerAddr("gw.example.test");
  EXPECT_EQ("gw.example.test", text(g_stServerAddr.serverAddr));
  EXPECT_EQ("gw.example.test", text(LoginModule::GetServerInfo().serverAddr));
  EXPECT_EQ(8443u, LoginModule::GetServerInfo().serverPort);
  EXPECT_EQ(443u, g_stServerAddr.serverPort);

  commonlib_testing::LogCapture log;
  // 300 characters do not fit the field. The copy fails, is logged and leaves the address empty,
  // so no cut-off host name remains in use.
  LoginModule::SetServerAddr(std::string(300, 'h'));
  EXPECT_STREQ("", g_stServerInfo.serverAddr);
  EXPECT_TRUE(log.contains("secure func return err: "));
}

TEST_F(SdkNetworkTest, DnsBackupAddressesFollowTheSite) {
  const std::string configPath = tempDir() + "/sdk_common.json";
  // The stream is a temporary, closed at the end of this statement, so the file is completely
  // written before its path is handed to the configuration reader.
  std::ofstream(configPath) << R"({"dns_backup_ip":"1.1.1.1","dns_backup_ip_ipv6":"2001:db8::1",)"
                            << R"("intl_dns_backup_ip":"8.8.8.8"})";
  commonutil::testing::SetCommonConfigPath(configPath);
  commonutil::ServerDomain::SetServerDomainIdentity("zelmeet");

  const ZELSDK::tagServerInfo home = server("gw.zelmeet.com", 443);
  net().SetServerAddress(&home, nullptr);
  EXPECT_EQ("1.1.1.1", textItem(QOR_CFG_ITEM_DNS_BACKUP_IPV4));
  EXPECT_EQ("2001:db8::1", textItem(QOR_CFG_ITEM_DNS_BACKUP_IPV6));

  // The "intl" host switches to the intl_ keys. The file has no IPv6 key for them, so the IPv6
  // item must be overwritten with empty text; otherwise the home site's "2001:db8::1" would stay
  // in force.
  const ZELSDK::tagServerInfo intl = server("gw.intl.zelmeet.com", 443);
  net().SetServerAddress(&intl, nullptr);
  EXPECT_EQ("8.8.8.8", textItem(QOR_CFG_ITEM_DNS_BACKUP_IPV4));
  EXPECT_EQ("", textItem(QOR_CFG_ITEM_DNS_BACKUP_IPV6));  // an absent key writes the single NUL
}

TEST_F(SdkNetworkTest, TlsVerifiesUnlessTurnedOffExplicitly) {
  EXPECT_EQ(1u, g_stTlsVerify.tlsMode);
  // A value-initialised record carries mode 0, which is the explicit way to turn verification off.
  // That differs from passing null, which brings back mode 1 and an empty path.
  ZELSDK::tagTlsVerifyInfo off{};
  put(off.caPath, "/secret/ca-dir/ca.pem");
  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, net().SetTlsVerify(&off));
  EXPECT_EQ(0u, g_stTlsVerify.tlsMode);
  EXPECT_EQ("/secret/ca-dir/ca.pem", text(g_stTlsVerify.caPath));
  // The log line has to be there with its label but without the path, so a missing log line cannot
  // pass for a masked one.
  EXPECT_TRUE(log.contains("capath: "));
  EXPECT_FALSE(log.contains("/secret/ca-dir/ca.pem"));
  // Clearing returns to the verifying default.
  ASSERT_EQ(0, net().SetTlsVerify(nullptr));
  EXPECT_EQ(1u, g_stTlsVerify.tlsMode);
  EXPECT_STREQ("", g_stTlsVerify.caPath);
}

TEST_F(SdkNetworkTest, NetworkModeNullAndUnknownTypes) {
  commonlib_testing::LogCapture log;
  EXPECT_EQ(1, net().SetNetworkMode(nullptr));
  EXPECT_TRUE(log.contains("param is null"));
  ZELSDK::tagNetworkModeInfo mode{};
  mode.accessType = 2;
  mode.netConnectType = 1;
  EXPECT_EQ(0, net().SetNetworkMode(&mode));
  EXPECT_TRUE(log.contains("accessType: 2, netConnectType: 1"));

  // Both calls log the same text for a null argument. Without the clearing, the line from
  // SetNetworkMode would satisfy the check meant for GetNetworkModeInfo.
  log.clear();
  net().GetNetworkModeInfo(1, nullptr);  // ignored, logged
  EXPECT_TRUE(log.contains("param is null"));
  ZELSDK::tagNetworkModeInfo untouched{};
  // A pattern other than zero makes any write visible, including one that merely zeroes the
  // record. For the unknown type 5 the caller's record has to come back byte for byte.
  std::memset(&untouched, 0x5A, sizeof(untouched));
  ZELSDK::tagNetworkModeInfo out = untouched;
  net().GetNetworkModeInfo(5, &out);
  EXPECT_EQ(0, std::memcmp(&untouched, &out, sizeof(out)));
  EXPECT_TRUE(log.contains("unknow type. accessType: 5"));
}

TEST_F(SdkNetworkTest, LocalAddressSetsIpv6ItemAndPostsNetworkChange) {
  struct Case {
    const char* address;
    int32_t ipv6Item;
  };
  for (const Case& c : {Case{"10.0.0.2;fe80::1", 1}, Case{"10.0.0.3", 0}, Case{"10.0.0.4;2001:db8::5;x", 1}}) {
    SCOPED_TRACE(c.address);
    ASSERT_EQ(0, net().SetLocalIp(c.address));
    EXPECT_EQ(c.address, g_strLocalIp);
    EXPECT_EQ(c.ipv6Item, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_HAS_IPV6_LOCAL_ADDRESS, -1));
  }
  // The same text again only logs; null empties it and keeps item 102.
  ASSERT_EQ(0, loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
  // The capture starts after the synchronous command has run, so network changes posted by the
  // three cases above are handled before it and cannot appear in it.
  commonlib_testing::LogCapture log;
  net().SetLocalIp("10.0.0.4;2001:db8::5;x");
  EXPECT_TRUE(log.contains("The IP address is the same. ip: "));
  EXPECT_FALSE(log.contains("networkChange"));
  EXPECT_FALSE(log.contains("10.0.0.4;2001"));
  net().SetLocalIp(nullptr);
  EXPECT_EQ("", g_strLocalIp);
  // The item still holds the 1 from the third case: null empties the stored text without working
  // out the item again.
  EXPECT_EQ(1, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_HAS_IPV6_LOCAL_ADDRESS, -1));
  // The change is logged where it is handled, on the main worker.
  ASSERT_EQ(0, loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
  // Since the capture began, clearing the address is the one real change, so this line comes from
  // it.
  EXPECT_TRUE(log.contains("networkChange"));
}

TEST_F(SdkNetworkTest, ProxyPasswordIsCachedProtectedAndReadBackInClear) {
  const std::string password = "Pr0xy-Passw0rd";
  ZELSDK::tagProxyInfo proxy{};
  put(proxy.account, "proxy-account");
  put(proxy.password, password);
  put(proxy.server, "proxy.example.test");
  proxy.port = 3128;
  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, net().CacheProxyInfo(&proxy));

  EXPECT_EQ("proxy.example.test", text(g_stProxyInfo.server));
  // The two checks belong together: the stored text must differ from the clear password, and it
  // must not be empty, since a lost password would also differ.
  EXPECT_NE(password, text(g_stProxyInfo.password));
  EXPECT_NE(std::string::npos, std::string(g_stProxyInfo.password).find_first_not_of('\0'));
  // The global proxy block holds the account and a protected password.
  unsigned char block[384] = {};
  ASSERT_EQ(0, QorGetGlobalCfg(QOR_CFG_ITEM_PROXY_CREDENTIALS, block, sizeof(block)));
  EXPECT_STREQ("proxy-account", reinterpret_cast<const char*>(block));
  // In the 384-byte block the account starts at offset 0 and the password at offset 256. The
  // offset is part of the item's layout and has to follow it if the layout changes.
  const std::string blockPassword(reinterpret_cast<const char*>(block) + 256);
  EXPECT_FALSE(blockPassword.empty());
  EXPECT_NE(password, blockPassword);
  // The engine needs the clear password to log in to the proxy.
  const auto settings = qor_login_testing::CurrentSettings();
  ASSERT_TRUE(settings.proxy.has_value());
  EXPECT_STREQ("proxy.example.test", settings.proxy->server);
  EXPECT_EQ(3128u, settings.proxy->port);
  EXPECT_STREQ(password.c_str(), settings.proxy->password);

  ZELSDK::tagProxyInfo back{};
  // Reading back undoes the protection, so the host gets the text it passed in and not the stored
  // form.
  net().GetProxy(&back);
  EXPECT_STREQ("proxy-account", back.account);
  EXPECT_STREQ("proxy.example.test", back.server);
  EXPECT_EQ(3128u, back.port);
  EXPECT_EQ(password, text(back.password));
  // A null target must be tolerated. The call sits before the log scan, so that what it logs is
  // searched for the password as well.
  net().GetProxy(nullptr);
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(std::string::npos, line.find(password)) << line;
  }
}

TEST_F(SdkNetworkTest, ClearedProxyEmptiesEverything) {
  ZELSDK::tagProxyInfo proxy{};
  put(proxy.server, "proxy.example.test");
  put(proxy.password, "pw-123");
  proxy.port = 3128;
  net().CacheProxyInfo(&proxy);
  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, net().CacheProxyInfo(nullptr));
  EXPECT_TRUE(log.contains("clear proxyInfo "));
  const ZELSDK::tagProxyInfo zero{};
  EXPECT_EQ(0, std::memcmp(&zero, &g_stProxyInfo, sizeof(zero)));
  unsigned char block[384];
  // Filled with 0xFF so that a read that succeeds without writing all 384 bytes would be noticed;
  // a zeroed buffer would pass unchanged.
  std::memset(block, 0xFF, sizeof(block));
  ASSERT_EQ(0, QorGetGlobalCfg(QOR_CFG_ITEM_PROXY_CREDENTIALS, block, sizeof(block)));
  for (unsigned char byte : block) ASSERT_EQ(0, byte);
  const auto settings = qor_login_testing::CurrentSettings();
  // The engine must hold an empty proxy, not no proxy and not the former one: clearing is itself
  // sent to the engine.
  ASSERT_TRUE(settings.proxy.has_value());
  EXPECT_STREQ("", settings.proxy->server);
  EXPECT_EQ(0u, settings.proxy->port);
  EXPECT_STREQ("", settings.proxy->password);
}

TEST_F(SdkNetworkTest, InnerHttpProxyGoesToTheEngineOnly) {
  ZELSDK::tagProxyInfo proxy{};
  put(proxy.server, "inner.example.test");
  put(proxy.password, "inner-pw");
  proxy.port = 8080;
  ASSERT_EQ(0, net().SetInnerHttpProxy(&proxy));
  EXPECT_NE("inner-pw", text(g_stInnerHttpProxy.password));
  const auto settings = qor_login_testing::CurrentSettings();
  ASSERT_TRUE(settings.innerHttpProxy.has_value());
  EXPECT_STREQ("inner.example.test", settings.innerHttpProxy->server);
  EXPECT_STREQ("inner-pw", settings.innerHttpProxy->password);
  // The inner proxy leaves the ordinary proxy alone on both sides: the engine has no value for it,
  // and the credentials item was not written, so reading it gives -1.
  EXPECT_FALSE(settings.proxy.has_value());
  EXPECT_EQ(-1, QorGetGlobalCfg(QOR_CFG_ITEM_PROXY_CREDENTIALS, nullptr, 0));
}

TEST_F(SdkNetworkTest, SignalProxyNullIsRefused) {
  EXPECT_EQ(1, net().SetSignalProxy(nullptr));
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// Host-side list built from address and description pairs, in the order given and with duplicates
// kept. It owns copies of the entries. An index past the end throws through at() instead of
// reading outside the vector.
class FakeAccessList : public ZELSDK::IAccessInfoList {
 public:
  explicit FakeAccessList(Entries entries) : entries_(std::move(entries)) {}
  uint32_t GetCount() override { return static_cast<uint32_t>(entries_.size()); }
  void GetItem(uint32_t index, ZELSDK::tagAccessInfo* item) override {
    put(item->ip, entries_.at(index).first);
    put(item->access, entries_.at(index).second);
  }

 private:
  Entries entries_;
};

TEST_F(SdkNetworkTest, AccessDescriptionsByLocalAddress) {
  FakeAccessList list(Entries{{"10.0.0.2", "WIFI"}, {"10.0.0.9", "LAN"}, {"10.0.0.2", "4G"}});
  ASSERT_EQ(0, net().UpdateAccessDesc(&list));
  auto updates = qor_track::testing::CallsOf("Track_UpdateAccessDesc");
  ASSERT_EQ(1u, updates.size());
  // The tracker gets the description of the first entry, "WIFI", although a later entry for the
  // same address says "4G"; the lookup below answers with the later one.
  EXPECT_EQ("WIFI", updates[0].args["desc"].asString());

  char buffer[16] = {};
  EXPECT_EQ(1, net().GetAccessByIp("10.0.0.2", buffer, sizeof(buffer)));
  EXPECT_STREQ("4G", buffer);  // the later entry for one address wins
  commonlib_testing::LogCapture log;
  EXPECT_EQ(0, net().GetAccessByIp("10.0.0.7", buffer, sizeof(buffer)));
  EXPECT_TRUE(log.contains("not find access, localIp: "));

  FakeAccessList longer(Entries{{"10.0.0.3", "ETHER"}});
  net().UpdateAccessDesc(&longer);
  // "ETHER" needs six bytes with its NUL and the buffer has four. The failed copy is reported as
  // not found, with result 0, so the caller does not get a cut-off description.
  char tiny[4] = {};
  log.clear();
  EXPECT_EQ(0, net().GetAccessByIp("10.0.0.3", tiny, sizeof(tiny)));
  EXPECT_TRUE(log.contains("secure func return err: "));
  EXPECT_TRUE(log.contains("not find access, localIp: "));

  FakeAccessList empty(Entries{});
  net().UpdateAccessDesc(&empty);
  EXPECT_TRUE(g_mapAccessDesc.empty());
  updates = qor_track::testing::CallsOf("Track_UpdateAccessDesc");
  EXPECT_EQ("No Connection", updates.back().args["desc"].asString());
  net().UpdateAccessDesc(nullptr);
  // The three lists account for three calls: "WIFI", the longer list and "No Connection". The null
  // list adds none.
  EXPECT_EQ(3u, qor_track::testing::CallsOf("Track_UpdateAccessDesc").size());
}

// The network front's values are masked in the log while the module holds them
// and leave the word table when the host replaces them, so a host that changes
// its proxy or address all day does not grow the table; the public domain
// suffix is never a word, or every "com" of every line would be masked.
TEST_F(SdkNetworkTest, ReplacedSettingsLeaveTheLogWordsAndTheSuffixIsNoWord) {
  // Logs the value and looks for it in a capture of its own. The brackets tie the match to the
  // whole value, so a value with even a part of it masked counts as not shown.
  auto probe = [](const std::string& value) {
    commonlib_testing::LogCapture log;
    LOGIC_LOG_INFO << "probed value [" << value << "]";
    return log.contains("[" + value + "]");  // true: shown in clear
  };
  ZELSDK::tagServerDomainStrategy com{};
  ASSERT_EQ(0, net().SetServerDomainStrategy(&com));
  EXPECT_TRUE(probe("command compass .com"));

  // Taken before the first round, so words already in the table do not count. Fifty rounds of four
  // values would add up to 200 words if replaced values stayed; the bound allows 4.
  const size_t before = commonlib_testing::SensitiveWordCount();
  std::string lastServer, lastProxy, lastLocalIp;
  for (int round = 0; round < 50; ++round) {
    lastServer = "gw" + std::to_string(round) + ".zelmeet.test";
    const ZELSDK::tagServerInfo mainServer = server(lastServer.c_str(), 443);
    ASSERT_EQ(0, net().SetServerAddress(&mainServer, nullptr));
    ZELSDK::tagProxyInfo proxy{};
    lastProxy = "proxy" + std::to_string(round) + ".example.test";
    put(proxy.server, lastProxy);
    put(proxy.account, "account-" + std::to_string(round));
    proxy.port = 3128;
    ASSERT_EQ(0, net().CacheProxyInfo(&proxy));
    lastLocalIp = "10.9.8." + std::to_string(round + 1);
    ASSERT_EQ(0, net().SetLocalIp(lastLocalIp.c_str()));
  }
  // One server, one proxy server and account, one local address at most.
  EXPECT_LE(commonlib_testing::SensitiveWordCount(), before + 4);
  EXPECT_FALSE(probe(lastServer));
  EXPECT_FALSE(probe(lastProxy));
  EXPECT_FALSE(probe(lastLocalIp));
  // Values from round 0 were replaced long ago and must show in clear again, while those of the
  // last round are still masked. This proves removal of the old words, which the count alone would
  // not tie to particular values.
  EXPECT_TRUE(probe("gw0.zelmeet.test"));
  EXPECT_TRUE(probe("proxy0.example.test"));
}

}  // namespace

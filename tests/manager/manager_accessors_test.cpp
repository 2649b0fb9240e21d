// The login manager's state accessors: each answers from the right field of
// the login record, or from the gateway's or the middle ground's result where
// the value belongs to them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "manager_fixture.h"
#include "qor_commonlib/testing.h"

using namespace loginlogic;

namespace {

// Stores a login record in the manager, or a result in the gateway, and reads the values back
// through the manager's accessors. Most tests replace the whole record with setLoginManagerInfo()
// first, so what an accessor returns can be traced to one known field. Tests of values that belong
// to the gateway also store a gateway result, then change the result or the record to see the
// source switch. The changed user name is static and needs no record.
class ManagerAccessorsTest : public manager_testing::ManagerFixture {
 protected:
  void storeGatewayResult(const LoginResultInfo& result) { LoginKRO::getInst().setLoginResultInfo(&result); }

  // Keeps the level at INFO for the fixture's lifetime; the certificate test searches the log for
  // the lines written there.
  commonlib_testing::ScopedLogLevel level_{LOG_LEVEL_INFO};
};

// A record whose every field read by an accessor holds a value of its own, so
// that an accessor reading a neighbouring field shows.
LoginManagerInfo DistinctRecord() {
  LoginManagerInfo info;
  info.authInfo.username = "record-user";
  info.authInfo.corpId = "corp-1";
  info.authInfo.regionName = "region-1";
  info.authInfo.localIp = "10.1.1.1";
  info.authInfo.clientType = 3;  // a phone
  // The values from here to the access type run from 2 to 6, so an accessor that reduced its field
  // to 0 or 1 would fail as well.
  info.authInfo.isAnonymous = 2;
  info.authInfo.isEnterConfInAnonyConf = 3;
  info.authInfo.isJoinConfByLink = 4;
  info.authInfo.isNetworkChanged = 5;
  info.authInfo.networkMode.accessType = 6;
  info.authInfo.reservedText1 = "origin-server";
  info.authInfo.reservedText2 = "sink-server";
  info.proxyInfo = ProxyInfo("proxy.example.test", 3128, "proxy-user", SecureString("protected"));
  info.loginIntent = true;
  info.isSupportMultiAppLogin = true;
  return info;
}

TEST_F(ManagerAccessorsTest, EachAccessorReadsItsOwnFieldOfTheRecord) {
  const LoginManagerInfo record = DistinctRecord();
  manager().setLoginManagerInfo(record);

  EXPECT_EQ("corp-1", manager().getCorpId());
  EXPECT_EQ("region-1", manager().getRegionName());
  EXPECT_EQ("10.1.1.1", manager().getLocalIp());
  EXPECT_TRUE(manager().getLoginIntent());
  EXPECT_TRUE(manager().getIsLoginIntent());
  // The single client type 3 feeds three accessors: the raw number, the mobile client type and the
  // mobile flag.
  EXPECT_EQ(3, manager().getPlatform());
  EXPECT_EQ(LOGINLOGIC_E_CLIENTTYPE_MOBILE, manager().getClientType());
  EXPECT_EQ(1, manager().getIsMobile());
  EXPECT_EQ(record.authInfo.getMultiAppLoginUserAgent(), manager().getMultiAppLoginUserAgent());
  EXPECT_TRUE(manager().getIsSupportMultiAppLogin());
  EXPECT_EQ(2, manager().getIsAnonymousLogin());
  EXPECT_EQ(3, manager().getIsEnterConfInAnonyConf());
  EXPECT_EQ(4, manager().getIsJoinConfByLink());
  EXPECT_EQ(5, manager().getIsNetworkChange());
  EXPECT_EQ(6, manager().getAccessType());
  EXPECT_EQ("origin-server", manager().getOriginServerInfo());
  EXPECT_EQ("sink-server", manager().getSinkServerInfo());
  const ProxyInfo proxy = manager().getProxyInfo();
  EXPECT_TRUE(proxy.equal(record.proxyInfo));
  EXPECT_EQ("protected", std::string(proxy.m_strProxyAccountPswd.c_str())) << "handed on in its protected form";
}

// Starts from the distinct record, so each change is visible: 4 becomes 0, 3 becomes 1 and 5
// becomes 0. The anonymous flag and the local address stand for the fields that must stay as they
// were.
TEST_F(ManagerAccessorsTest, SettersChangeTheirFieldOnly) {
  manager().setLoginManagerInfo(DistinctRecord());
  manager().setIsJoinConfByLink(0);
  manager().setIsEnterConfInAnonyConf(1);
  manager().resetIsNetworkChange();

  EXPECT_EQ(0, manager().getIsJoinConfByLink());
  EXPECT_EQ(1, manager().getIsEnterConfInAnonyConf());
  EXPECT_EQ(0, manager().getIsNetworkChange());
  EXPECT_EQ(2, manager().getIsAnonymousLogin());
  EXPECT_EQ("10.1.1.1", manager().getLocalIp());
}

TEST_F(ManagerAccessorsTest, AccountComesFromTheGatewayResultOnceItNamesTheUser) {
  manager().setLoginManagerInfo(DistinctRecord());
  EXPECT_EQ("record-user", manager().getAccount()) << "before any gateway login";

  LoginResultInfo result;
  result.result = 0;
  result.username = "gateway-user";
  result.ucLoginAccount = "uc-account";
  storeGatewayResult(result);
  EXPECT_EQ("gateway-user", manager().getAccount());
  EXPECT_EQ("uc-account", LoginManager::getUcLoginAccount());

  // The gateway result is still there but names no user, so the account falls back to the record
  // instead of coming out empty.
  result.username.clear();
  storeGatewayResult(result);
  EXPECT_EQ("record-user", manager().getAccount()) << "a result without a user name";
}

// The gateway result stays the same throughout; only the record's isNuvlet flag changes, and that
// alone moves both answers to the other source.
TEST_F(ManagerAccessorsTest, UserIdAndImOfAMiddleGroundLoginComeFromTheMiddleGround) {
  LoginResultInfo result;
  result.uuid = "gateway-uuid";
  // Set to 0 so that the 1 expected for the middle-ground login cannot have come from the gateway.
  result.hasIm = 0;
  storeGatewayResult(result);

  LoginManagerInfo ordinary;
  ordinary.authInfo.clientType = 0;
  manager().setLoginManagerInfo(ordinary);
  EXPECT_EQ("gateway-uuid", manager().getUuid());
  EXPECT_EQ(0, manager().hasIm());

  LoginManagerInfo middleGround = ordinary;
  middleGround.authInfo.isNuvlet = true;
  // Makes sure the record really counts as a middle-ground login, since the checks below would
  // otherwise test the ordinary path again.
  ASSERT_EQ(1, middleGround.authInfo.isMiddleGroundAuth());
  manager().setLoginManagerInfo(middleGround);
  EXPECT_EQ(LoginMiddleGround::getInst().getUid(), manager().getUuid());
  // The comparison above would also pass if both sources held the same id; this rules that out.
  EXPECT_NE("gateway-uuid", manager().getUuid());
  EXPECT_EQ(1, manager().hasIm());
}

// Each half is left out in turn, then both: a server with port 0 is no proxy, nor is port 8080
// without a server.
TEST_F(ManagerAccessorsTest, AProxyCountsAsConfiguredWithAServerAndAPort) {
  struct Case {
    const char* server;
    int32_t port;
    bool expected;
  };
  for (const Case& c : {Case{"proxy.example.test", 8080, true}, Case{"proxy.example.test", 0, false},
                        Case{"", 8080, false}, Case{"", 0, false}}) {
    LoginManagerInfo info;
    info.proxyInfo.m_strProxyServer = c.server;
    info.proxyInfo.m_iProxyPort = c.port;
    manager().setLoginManagerInfo(info);
    EXPECT_EQ(c.expected, manager().getIsConfigProxy()) << "'" << c.server << "':" << c.port;
  }
}

TEST_F(ManagerAccessorsTest, AnAddressWithoutAUsablePortGetsTheDefaultPort) {
  struct Case {
    const char* text;
    const char* ip;
    int port;
  };
  // A missing port, port 0 and a port that is not a number all give 10002. For the bracketed IPv6
  // address the brackets are dropped and 8443 is read after them, so the colons inside the address
  // do not count as the separator.
  for (const Case& c : {Case{"10.0.0.1", "10.0.0.1", 10002}, Case{"10.0.0.1:443", "10.0.0.1", 443},
                        Case{"host.example.test:0", "host.example.test", 10002},
                        Case{"host.example.test:port", "host.example.test", 10002},
                        Case{"[2001:db8::1]:8443", "2001:db8::1", 8443}}) {
    // Neither starting value is a valid answer, so a call that returned true without setting both
    // outputs would fail.
    std::string ip = "stale";
    int port = -1;
    EXPECT_TRUE(manager().parseIpAndPort(c.text, ip, port));
    EXPECT_EQ(c.ip, ip) << c.text;
    EXPECT_EQ(c.port, port) << c.text;
  }
}

TEST_F(ManagerAccessorsTest, CertificateBlockCarriesThePathAndTheVerifyMode) {
  commonlib_testing::LogCapture log;
  struct Case {
    size_t pathLength;
    int32_t isVerify;
    bool fits;
  };
  // The lengths 511 and 512 mark the limit: with its terminating zero a path of 511 characters
  // takes 512 bytes, and one character more no longer fits.
  for (const Case& c : {Case{12, 1, true}, Case{12, 0, true}, Case{511, 1, true}, Case{512, 1, false},
                        Case{2000, 0, false}}) {
    // An error line left by an earlier case would otherwise be taken for this one's.
    log.clear();
    LoginManagerInfo info;
    // The slash counts towards the length: for 12 it is followed by 11 letters.
    info.authInfo.caPath = "/" + std::string(c.pathLength - 1, 'c');
    info.authInfo.isVerify = c.isVerify;
    manager().setLoginManagerInfo(info);

    LoginManagerCertInfo block;
    // Fills the block with a non-zero pattern, so a field that getCertInfo() leaves unset cannot
    // pass for 0.
    std::memset(&block, 0x5a, sizeof(block));
    manager().getCertInfo(block);
    // The bounded length keeps the read inside the array even if no terminator was written.
    const std::string path(block.caPath, strnlen(block.caPath, sizeof(block.caPath)));
    // A path that does not fit comes back empty, not cut short, and the logged length is then 0.
    EXPECT_EQ(c.fits ? info.authInfo.caPath : std::string(), path) << c.pathLength;
    EXPECT_EQ(c.isVerify != 0 ? 1 : 0, block.tlsMode);
    EXPECT_EQ(0, block.reserved);
    EXPECT_EQ(!c.fits, log.contains("secure func return err:")) << c.pathLength;
    EXPECT_TRUE(log.contains("certpath Len: " + std::to_string(path.size())));
  }
}

// Both functions are static, so the name does not depend on the login record. The first check
// needs a process where no name is left over from earlier.
TEST_F(ManagerAccessorsTest, ChangedUserNameIsProcessWide) {
  EXPECT_EQ("", LoginManager::getChangedUserName());
  LoginManager::setChangedUserName("conference name");
  EXPECT_EQ("conference name", LoginManager::getChangedUserName());
}

}  // namespace

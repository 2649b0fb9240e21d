// Sites, media access nodes and probe addresses read from the engine's records:
// every field from its place, counts that never read past the fixed areas, and
// the questions the other components ask of a result's site list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "loginlogic_kro_result.h"
#include "qor_commonlib/testing.h"
#include "qor_login/userdata_builder.h"

namespace loginlogic {
namespace {

using qor_login_testing::PutText;
using qor_login_testing::UserDataBuilder;

// Gives each text it writes its own value, so two fields read from each other's place would both
// show up as mismatches. The flags cover zero, one and another nonzero number:
// siteUseWebsocketProxy is 2 and must still come out as true. Nodes, probe addresses and relation
// names are left alone, so the caller can check that those lists stay empty.
void FillSite(tagLOGIN_S_SITE_INFO& s) {
  PutText(s.siteId, "site-id-1");
  PutText(s.siteName, "east");
  s.priority = 3;
  PutText(s.accessStrategyName, "strategy-a");
  PutText(s.nearByMediaNodeName, "nearby-node");
  PutText(s.confUri, "conf.example.com");
  PutText(s.confType, "conf-type");
  PutText(s.maaUri, "maa.example.com");
  PutText(s.maaProxyUri, "maa-proxy.example.com");
  PutText(s.druvelAddressUri, "druvel.example.com");
  PutText(s.pushGwUri, "push.example.com");
  PutText(s.httpProxyUri, "10.0.0.1:443");
  PutText(s.backupHttpProxyUri, "10.0.0.2:443");
  PutText(s.httpProxyUriIPv6, "[2001:db8::1]:443");
  PutText(s.backupHttpProxyUriIPv6, "[2001:db8::2]:443");
  PutText(s.guaranteeHttpProxyIpv4, "10.0.0.3");
  PutText(s.guaranteeHttpProxyIpv6, "2001:db8::3");
  PutText(s.httpProxyDomain, "proxy.example.com");
  PutText(s.siteExtUri, "ext.example.com");
  PutText(s.detectionUri, "detect.example.com:10002");
  PutText(s.detectionToken, "detection-token");
  s.tokenValidPeriod = 600;
  PutText(s.detectionAuthPara, "auth-para");
  s.privateLineLatency = 25;
  PutText(s.globalSignalProxyUri, "global.example.com;global2.example.com");
  PutText(s.regionSignalProxyUri, "region.example.com");
  PutText(s.imSignalProxyUri, "im.example.com");
  PutText(s.httpSignalProxyUri, "http-signal.example.com");
  PutText(s.vekSignalProxyUri, "vek.example.com");
  PutText(s.regionName, "region-east");
  s.siteUseGlobalProxy = 1;
  s.siteUseRegionProxy = 0;
  s.siteUseWebsocketProxy = 2;
  PutText(s.confMangDomainUri, "mang.example.com");
  PutText(s.websocketUri, "wss://ws.example.com");
  PutText(s.websocketProxyUri, "wss://ws-proxy.example.com");
}

struct FieldCase {
  const char* field;
  std::function<std::string(const SiteInfo&)> actual;
  std::string expected;
};

// The overload is picked by the member's exact type, so a flag prints as true or false rather than
// as 1 or 0. A plain char pointer must not be passed here: its built-in conversion to bool wins
// over the one to std::string, and any non-null text would print as true.
std::string Str(int32_t value) { return std::to_string(value); }
std::string Str(bool value) { return value ? "true" : "false"; }
std::string Str(const std::string& value) { return value; }

#define FIELD(name, expected) \
  FieldCase { #name, [](const SiteInfo& s) { return Str(s.name); }, expected }

TEST(SiteInfoFromRecord, EveryFieldComesFromItsPlace) {
  UserDataBuilder builder;
  tagLOGIN_S_SITE_INFO* record = builder.AddSite();
  FillSite(*record);
  const SiteInfo site(record);
  const std::vector<FieldCase> cases = {
      FIELD(priority, "3"),
      FIELD(siteId, "site-id-1"),
      FIELD(siteName, "east"),
      FIELD(accessStrategyName, "strategy-a"),
      FIELD(nearByMediaNodeName, "nearby-node"),
      FIELD(confUri, "conf.example.com"),
      FIELD(confType, "conf-type"),
      FIELD(maaUri, "maa.example.com"),
      FIELD(maaProxyUri, "maa-proxy.example.com"),
      FIELD(druvelAddressUri, "druvel.example.com"),
      FIELD(pushGwUri, "push.example.com"),
      FIELD(httpProxyUri, "10.0.0.1:443"),
      FIELD(backupHttpProxyUri, "10.0.0.2:443"),
      FIELD(httpProxyUriIPv6, "[2001:db8::1]:443"),
      FIELD(backupHttpProxyUriIPv6, "[2001:db8::2]:443"),
      FIELD(guaranteeHttpProxyIpv4, "10.0.0.3"),
      FIELD(guaranteeHttpProxyIpv6, "2001:db8::3"),
      FIELD(httpProxyDomain, "proxy.example.com"),
      FIELD(siteExtUri, "ext.example.com"),
      FIELD(detectionUri, "detect.example.com:10002"),
      FIELD(detectionToken, "detection-token"),
      FIELD(tokenValidPeriod, "600"),
      FIELD(detectionAuthPara, "auth-para"),
      FIELD(privateLineLatency, "25"),
      FIELD(globalSignalProxyUri, "global.example.com;global2.example.com"),
      FIELD(regionSignalProxyUri, "region.example.com"),
      FIELD(imSignalProxyUri, "im.example.com"),
      FIELD(httpSignalProxyUri, "http-signal.example.com"),
      FIELD(vekSignalProxyUri, "vek.example.com"),
      FIELD(regionName, "region-east"),
      FIELD(siteUseGlobalProxy, "true"),
      FIELD(siteUseRegionProxy, "false"),
      FIELD(siteUseWebsocketProxy, "true"),
      FIELD(confMangDomainUri, "mang.example.com"),
      FIELD(websocketUri, "wss://ws.example.com"),
      FIELD(websocketProxyUri, "wss://ws-proxy.example.com"),
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(c.actual(site), c.expected) << c.field;
  }
  EXPECT_TRUE(site.mediaAccessNodes.empty());
  EXPECT_TRUE(site.optDetectAddrs.empty());
  EXPECT_TRUE(site.relationStrategyNames.empty());
}

// A node ends up with one SIP address, in sipTlsUri, whichever transport it uses. With isSipTls at
// 1 the record's sipTlsUri is taken, tls.example.com:5061; with 0 the record's sipUri lands in the
// same member, plain2.example.com:5060. Both nodes fill both addresses, so taking the wrong one
// can't go unnoticed.
TEST(SiteInfoFromRecord, NodesKeepTheirOrderAndTakeTheSipAddressOfTheirTransport) {
  UserDataBuilder builder;
  tagLOGIN_S_SITE_INFO* record = builder.AddSite();
  tagLOGIN_S_MEDIA_ACCESS_NODE* tls = UserDataBuilder::AddNode(*record);
  PutText(tls->sbcName, "sbc-tls");
  PutText(tls->sbcId, "id-1");
  PutText(tls->sipUri, "plain.example.com:5060");
  PutText(tls->sipTlsUri, "tls.example.com:5061");
  PutText(tls->pvxUri, "pvx.example.com:443");
  PutText(tls->msUri, "ms.example.com");
  PutText(tls->sbcType, "tx5800_v100R002C00");
  tls->isSipTls = 1;
  tls->isSrtp = 0;
  tagLOGIN_S_MEDIA_ACCESS_NODE* plain = UserDataBuilder::AddNode(*record);
  PutText(plain->sbcName, "sbc-plain");
  PutText(plain->sipUri, "plain2.example.com:5060");
  PutText(plain->sipTlsUri, "never-used.example.com");
  plain->isSipTls = 0;
  plain->isSrtp = 1;

  const SiteInfo site(record);
  ASSERT_EQ(site.mediaAccessNodes.size(), 2u);
  const MediaAccessNode& first = site.mediaAccessNodes[0];
  EXPECT_EQ(first.sbcName, "sbc-tls");
  EXPECT_EQ(first.sbcId, "id-1");
  EXPECT_EQ(first.sipTlsUri, "tls.example.com:5061");
  EXPECT_EQ(first.pvxUri, "pvx.example.com:443");
  EXPECT_EQ(first.msUri, "ms.example.com");
  EXPECT_EQ(first.sbcType, "tx5800_v100R002C00");
  EXPECT_EQ(first.isSipTls, 1);
  EXPECT_EQ(first.isSrtp, 0);
  EXPECT_EQ(site.mediaAccessNodes[1].sbcName, "sbc-plain");
  EXPECT_EQ(site.mediaAccessNodes[1].sipTlsUri, "plain2.example.com:5060");
  EXPECT_EQ(site.mediaAccessNodes[1].isSipTls, 0);
}

// An entry counts when it has a name and at least one of the two addresses. Slots 0, 9 and 63
// qualify, slot 5 lacks a name and slot 20 lacks both addresses, which leaves three entries. The
// wide gaps matter: an unused slot is skipped and doesn't end the scan.
TEST(SiteInfoFromRecord, ProbeAddressesNeedANameAndAnAddressAndKeepTableOrder) {
  UserDataBuilder builder;
  tagLOGIN_S_SITE_INFO* record = builder.AddSite();
  UserDataBuilder::SetProbeAddress(*record, 0, "node-v4", "10.1.1.1", "", 10002);
  UserDataBuilder::SetProbeAddress(*record, 5, "", "10.1.1.2", "2001:db8::5", 10003);  // no name
  UserDataBuilder::SetProbeAddress(*record, 9, "node-v6", "", "2001:db8::9", 10004);
  UserDataBuilder::SetProbeAddress(*record, 20, "node-none", "", "", 10005);  // no address
  UserDataBuilder::SetProbeAddress(*record, 63, "node-last", "10.1.1.63", "2001:db8::63", 65535);

  const SiteInfo site(record);
  ASSERT_EQ(site.optDetectAddrs.size(), 3u);
  EXPECT_EQ(site.optDetectAddrs[0].nodeName, "node-v4");
  EXPECT_EQ(site.optDetectAddrs[0].ipv4Addr, "10.1.1.1");
  EXPECT_EQ(site.optDetectAddrs[0].ipv6Addr, "");
  EXPECT_EQ(site.optDetectAddrs[0].port, 10002);
  EXPECT_EQ(site.optDetectAddrs[1].nodeName, "node-v6");
  EXPECT_EQ(site.optDetectAddrs[1].ipv6Addr, "2001:db8::9");
  EXPECT_EQ(site.optDetectAddrs[1].port, 10004);
  EXPECT_EQ(site.optDetectAddrs[2].nodeName, "node-last");
  EXPECT_EQ(site.optDetectAddrs[2].port, 65535);
}

// An empty name takes up one of the counted places but yields no entry, so a count of 3 gives two
// names here. The list can therefore be shorter than the record's count.
TEST(SiteInfoFromRecord, RelationStrategiesSkipEmptyNamesWithinTheCount) {
  commonlib_testing::ScopedLogLevel everything(LOG_LEVEL_DEBUG);
  commonlib_testing::LogCapture capture;
  UserDataBuilder builder;
  tagLOGIN_S_SITE_INFO* record = builder.AddSite();
  UserDataBuilder::AddRelationStrategyName(*record, "first");
  UserDataBuilder::AddRelationStrategyName(*record, "");
  UserDataBuilder::AddRelationStrategyName(*record, "third");
  // Written straight into the fourth slot, which leaves the count at 3. The text is there to be
  // read, so only respect for the count keeps it out of the list and the log.
  PutText(record->relationStrategyNames[3], "beyond-the-count");
  const SiteInfo site(record);
  EXPECT_EQ(site.relationStrategyNames, (std::vector<std::string>{"first", "third"}));
  EXPECT_TRUE(capture.contains("relation strategy name: first"));
  EXPECT_FALSE(capture.contains("beyond-the-count"));
}

// A null record is a permitted input and leaves the member defaults in place. They aren't all
// zero: priority is 1 and both transport flags are 1, so a node without data counts as using SIP
// over TLS and SRTP.
TEST(SiteInfoFromRecord, ANullRecordGivesTheDefaults) {
  const SiteInfo site(nullptr);
  EXPECT_EQ(site.priority, 1);
  EXPECT_TRUE(site.siteId.empty());
  EXPECT_TRUE(site.mediaAccessNodes.empty());
  const MediaAccessNode node(nullptr);
  EXPECT_EQ(node.isSipTls, 1);
  EXPECT_EQ(node.isSrtp, 1);
  EXPECT_TRUE(node.sipTlsUri.empty());
  const OptDetectAddrInfo probe;
  EXPECT_EQ(probe.port, 0);
}

// The fixed areas hold 10 sites, 10 nodes per site and 10 relation names: a count
// beyond them reads the whole area and warns, a negative count reads nothing.
TEST(SiteInfoFromRecord, CountsNeverReadPastTheFixedAreas) {
  // The same count is put into the site, node and relation counters; read is the number of entries
  // each list should then hold, and warns tells whether the site counter is reported. Negative
  // counts warn as well as oversized ones.
  struct Case {
    int32_t count;
    std::size_t read;
    bool warns;
  };
  // 10 is the last count taken as it stands and 11 the first one cut back to 10. The negative rows
  // guard against a conversion to an unsigned size, where -1 would become an enormous count.
  const Case cases[] = {{0, 0, false}, {3, 3, false}, {10, 10, false}, {11, 10, true},
                        {1000000, 10, true}, {-1, 0, true}, {INT32_MIN, 0, true}};
  commonlib_testing::ScopedLogLevel everything(LOG_LEVEL_DEBUG);
  for (const Case& c : cases) {
    UserDataBuilder builder;
    // Every slot is filled whatever the case's count, so the entries beyond it hold real names.
    // With a count of 3, sites 3 to 9 are there to be picked up by mistake.
    for (int i = 0; i < QOR_LOGIN_MAX_SITE_NUM; ++i) {
      tagLOGIN_S_SITE_INFO* site = builder.AddSite();
      PutText(site->siteName, "site-" + std::to_string(i));
      for (int j = 0; j < QOR_LOGIN_MAX_MEDIA_NODE_NUM; ++j) {
        PutText(UserDataBuilder::AddNode(*site)->sbcName, "sbc-" + std::to_string(j));
      }
      for (int j = 0; j < QOR_LOGIN_MAX_RELATION_STRATEGY_NUM; ++j) {
        UserDataBuilder::AddRelationStrategyName(*site, "name-" + std::to_string(j));
      }
      // The counters are overwritten only after the adds, which count for themselves; set earlier,
      // the case's value would not survive them.
      site->mediaAccessNodeNum = c.count;
      site->relationStrategyNum = c.count;
    }
    builder.Data().siteNum = c.count;

    commonlib_testing::LogCapture capture;
    const LoginResultInfo result(0, builder.Record());
    ASSERT_EQ(result.siteInfoList.size(), c.read) << c.count;
    for (std::size_t i = 0; i < result.siteInfoList.size(); ++i) {
      const SiteInfo& site = result.siteInfoList[i];
      EXPECT_EQ(site.siteName, "site-" + std::to_string(i));
      EXPECT_EQ(site.mediaAccessNodes.size(), c.read) << c.count;
      EXPECT_EQ(site.relationStrategyNames.size(), c.read) << c.count;
      // back() on an empty list is undefined, and c.read - 1 would wrap around at 0. With a count
      // of 11 the last name has to be sbc-9, the tenth node.
      if (!site.mediaAccessNodes.empty()) {
        EXPECT_EQ(site.mediaAccessNodes.back().sbcName, "sbc-" + std::to_string(c.read - 1));
      }
    }
    EXPECT_EQ(capture.contains("site count"), c.warns) << c.count;
  }
}

// The text behind the marker, tx5800 followed by an underscore or a hyphen, is compared with
// v100R001C10 as bytes and not as numbers. C00 fails because 0 sorts below 1, while C9 passes
// because 9 sorts above the 1 of C10. The marker need not open the text, as the row starting with
// sbc- shows.
TEST(SiteInfoFromRecord, MediaNodeVersionsFromV100R001C10OnAreSupported) {
  struct Case {
    const char* sbcType;
    bool supported;
  };
  const Case cases[] = {
      {"tx5800_v100R001C10", true},
      {"tx5800-v100R002C00", true},
      {"tx5800_v100R001C00", false},
      {"tx5800_v100R001C9", true},  // later as a byte string
      {"v100R001C10", false},       // no marker
      {"", false},
      {"tx5800_", false},            // the marker ends the text
      {"tx5800_-v100R002C00", false},  // "-v100..." sorts below "v100..."
      {"sbc-tx5800_v100R001C10", true},
      {"tx5800-v100R001C10", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isMediaNodeVersionSupported(c.sbcType), c.supported) << "'" << c.sbcType << "'";
  }
}

// Sites built directly, as the queries see them after a copy from the store.
SiteInfo SiteWith(std::function<void(SiteInfo&)> fill) {
  SiteInfo site;
  fill(site);
  return site;
}

MediaAccessNode Node(int32_t isSipTls, int32_t isSrtp, const std::string& sbcType, const std::string& pvxUri = "",
                     const std::string& msUri = "") {
  MediaAccessNode node;
  node.isSipTls = isSipTls;
  node.isSrtp = isSrtp;
  node.sbcType = sbcType;
  node.pvxUri = pvxUri;
  node.msUri = msUri;
  return node;
}

// Each getter searches the list on its own, so one result can mix values from several sites:
// getConfUri answers from the second site, getMaaProxyUri from the first and getPushGwUri from the
// third. Reordering the sites changes the answers.
TEST(LoginResultSiteQueries, AddressesComeFromTheFirstSiteThatHasOne) {
  LoginResultInfo result;
  EXPECT_EQ(result.getConfUri(), "");
  EXPECT_EQ(result.getHttpProxyUri(), "");
  result.siteInfoList.push_back(SiteWith([](SiteInfo& s) { s.maaProxyUri = "maa-1"; }));
  result.siteInfoList.push_back(SiteWith([](SiteInfo& s) {
    s.confUri = "conf-2";
    s.maaProxyUri = "maa-2";
    s.druvelAddressUri = "druvel-2";
    s.imSignalProxyUri = "im-2a;im-2b";
  }));
  result.siteInfoList.push_back(SiteWith([](SiteInfo& s) {
    s.confUri = "conf-3";
    s.pushGwUri = "push-3";
    s.siteExtUri = "ext-3";
  }));
  EXPECT_EQ(result.getConfUri(), "conf-2");
  EXPECT_EQ(result.getMaaProxyUri(), "maa-1");
  EXPECT_EQ(result.getDruvelAddressUri(), "druvel-2");
  EXPECT_EQ(result.getPushGwUri(), "push-3");
  // The list comes back whole, with its semicolon; nothing is split at this level.
  EXPECT_EQ(result.getImSignalProxyUri(), "im-2a;im-2b");
  EXPECT_EQ(result.getSiteExtUri(), "ext-3");

  // The HTTP proxy falls back to the one actually in use, and only then.
  result.realhttpProxyUrl = "real-proxy:8080";
  EXPECT_EQ(result.getHttpProxyUri(), "real-proxy:8080");
  // Set on the last site on purpose: a proxy named by a site goes before the one in use, even when
  // the earlier sites have none.
  result.siteInfoList[2].httpProxyUri = "site-proxy:443";
  EXPECT_EQ(result.getHttpProxyUri(), "site-proxy:443");
}

TEST(LoginResultSiteQueries, TransportFlagsComeFromTheFirstNodeOfTheFirstSiteWithNodes) {
  LoginResultInfo result;
  EXPECT_EQ(result.isSipTls(), 1);
  EXPECT_EQ(result.isSrtp(), 1);
  result.siteInfoList.emplace_back();  // no nodes
  EXPECT_EQ(result.isSipTls(), 1);
  result.siteInfoList.push_back(SiteWith([](SiteInfo& s) {
    // The first node is the one that differs from the default of 1, so the zeros below can only
    // have come from it. The second node and the later site both say 1 and must not decide the
    // answer.
    s.mediaAccessNodes = {Node(0, 0, "tx5800_v100R001C10"), Node(1, 1, "tx5800_v100R001C10")};
  }));
  result.siteInfoList.push_back(SiteWith([](SiteInfo& s) { s.mediaAccessNodes = {Node(1, 1, "")}; }));
  EXPECT_EQ(result.isSipTls(), 0);
  EXPECT_EQ(result.isSrtp(), 0);
}

// The check passes unless a node speaks against it, so no sites, or a site without nodes, counts
// as supported. Callers can't read true as proof that a node exists.
TEST(LoginResultSiteQueries, OneUnsupportedNodeAnywhereFailsTheVersionCheck) {
  LoginResultInfo result;
  EXPECT_TRUE(result.isAllMediaNodeVersionSupported());
  result.siteInfoList.emplace_back();
  EXPECT_TRUE(result.isAllMediaNodeVersionSupported());
  result.siteInfoList.push_back(SiteWith([](SiteInfo& s) {
    s.mediaAccessNodes = {Node(1, 1, "tx5800_v100R001C10"), Node(1, 1, "tx5800-v100R002C00")};
  }));
  EXPECT_TRUE(result.isAllMediaNodeVersionSupported());
  result.siteInfoList.push_back(SiteWith([](SiteInfo& s) {
    s.mediaAccessNodes = {Node(1, 1, "tx5800_v100R002C00"), Node(1, 1, "")};
  }));
  EXPECT_FALSE(result.isAllMediaNodeVersionSupported());
  result.siteInfoList.back().mediaAccessNodes.back().sbcType = "tx5800_v100R001C00";
  EXPECT_FALSE(result.isAllMediaNodeVersionSupported());
}

TEST(LoginResultSiteQueries, PvxServersAreTheFirstNodeWithBothAddressesOfEachSite) {
  LoginResultInfo result;
  result.siteInfoList.push_back(SiteWith([](SiteInfo& s) {
    s.mediaAccessNodes = {Node(1, 1, "", "10.0.0.1:443", ""),          // no media server
                          Node(1, 1, "", "10.0.0.2:443", "ms-2"),      // the one
                          Node(1, 1, "", "10.0.0.3:443", "ms-3")};
  }));
  result.siteInfoList.emplace_back();  // adds nothing
  result.siteInfoList.push_back(SiteWith([](SiteInfo& s) {
    s.mediaAccessNodes = {Node(1, 1, "", "[2001:db8::7]:8443", "ms-7")};
  }));
  // A leftover value, to show that the count is set and not added to.
  int count = 42;
  std::vector<std::string> ips;
  result.getPvxServerIps(count, ips);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ips, (std::vector<std::string>{"10.0.0.2", "2001:db8::7"}));
}

}  // namespace
}  // namespace loginlogic

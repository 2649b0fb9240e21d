// The address-resolution cache against a loopback RS server: the request it
// sends, the candidate order it hands out, validity of nodes on the manual
// clock, the fallbacks when the RS server fails, and what reaches the log.
#include <gtest/gtest.h>

#include <json/value.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "https_test_server.h"
#include "loginlogic_config_records.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_rs_cache.h"
#include "rs_test_support.h"
#include "qor_commonlib/intelligent_analyse.h"
#include "qor_commonlib/testing.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/testing.h"
#include "zel_utils/public_util.h"
#include "zel_utils/testing.h"
#include "qor_commonlib/log_stream.h"

namespace {

using loginlogic::RSCache;
using loginlogic::RSRequestInfo;
using loginlogic::RsAddressNode;
using zel_test::HttpsTestServer;
using zel_test::MakeReply;
using zel_test::TestCertificates;

// The test certificates are issued for this name, so the RS server has to be reached by it and not
// by its loopback address.
constexpr const char* kRsHost = "rs.test.local";
constexpr const char* kRsPath = "/compass/api/v1/avenues";
constexpr const char* kHost = "mg.test.local";
constexpr const char* kDqeDomain = "dqe.test.local";
constexpr uint64_t kStartMs = 1800000000000ULL;  // 1800000000 s on the manual clock
// The same moment as kStartMs divided by 1000, since nodes keep their update time in whole
// seconds.
constexpr uint32_t kStartSec = 1800000000U;

using List = std::vector<std::string>;

// One RS reply: "enabled", both TTLs as texts, and the three lists of one host.
std::string RsReply(const std::string& enabled, const std::string& host, const List& access, const List& active,
                    const List& standby, const std::string& accessTtl = "300",
                    const std::string& regionTtl = "86400") {
  // Starting from an array value makes an empty list come out as [] and not as null.
  auto array = [](const List& items) {
    Json::Value value(Json::arrayValue);
    for (const std::string& item : items) value.append(item);
    return value;
  };
  Json::Value root(Json::objectValue);
  root["enabled"] = enabled;
  // The TTLs are written as JSON strings on purpose: the cache ignores a JSON number here and uses
  // its default, as the TTL test shows.
  root["accessAddrTTL"] = accessTtl;
  root["regionAddrTTL"] = regionTtl;
  Json::Value accessEntry(Json::objectValue);
  accessEntry["reqUrl"] = host;
  accessEntry["ipv4"] = array(access);
  // Appending to a member that does not exist yet turns it into an array, so accessAddr and
  // regionAddr need no setup.
  root["accessAddr"].append(accessEntry);
  Json::Value regionEntry(Json::objectValue);
  regionEntry["reqUrl"] = host;
  regionEntry["activeRegionIpv4"] = array(active);
  regionEntry["standbyRegionIpv4"] = array(standby);
  root["regionAddr"].append(regionEntry);
  return root.toStyledString();
}

// Each test gets its own server and an emptied cache. The cache, clock, random source, resolver
// and configuration path are shared by the whole process, so what SetUp changes there TearDown has
// to put back.
class RsCacheTest : public ::testing::Test {
 protected:
  // The certificates are made once for the suite and shared by the servers of its tests.
  static void SetUpTestSuite() { certificates_ = std::make_shared<TestCertificates>(kRsHost); }
  static void TearDownTestSuite() { certificates_.reset(); }

  // The order matters: the cache is emptied first, and the server must be running before
  // Settings() asks for its port. Recording starts last, so each test begins with no requests or
  // analysis records of its own setup.
  void SetUp() override {
    loginlogic::RsCacheTestAccess::Reset();
    HttpsTestServer::Options options;
    options.certificates = certificates_;
    server_ = std::make_unique<HttpsTestServer>(options);
    ASSERT_TRUE(server_->started());
    qor_http_testing::SetResolveOverride(kRsHost, "127.0.0.1");
    mirt_testing::UseManualClock(kStartMs);
    mirt_testing::SeedRandom(7);
    WriteCommonConfig("{\"dqe_domain\": \"dqe.test.local\", \"rs_app_id\": \"12345678\"}");
    RSCache::getInst().setRsRequestInfo(Settings());
    qor_http_testing::RecordRequests(true);
    commonlib_testing::ClearAnalyseRecords();
  }

  // The cache is a process-wide singleton that still holds this server's port and nodes on the
  // manual clock, so it is emptied before the server and the clock go away.
  void TearDown() override {
    qor_http_testing::RecordRequests(false);
    // An empty sequence drops forced draws that a test left unused.
    mirt_testing::SetRandomSequence({});
    loginlogic::RsCacheTestAccess::Reset();
    server_.reset();
    qor_http_testing::ClearResolveOverrides();
    mirt_testing::SeedRandom(1);
    mirt_testing::UseRealClock();
    commonutil::testing::SetCommonConfigPath("");
    // With an error_code, remove reports a missing file without throwing, so teardown runs to its
    // end.
    std::error_code ignored;
    std::filesystem::remove(configPath_, ignored);
  }

  // Needs a started server for the port. rsUrl has the form host:port without a scheme, which the
  // cache adds itself, and verification is on with the test CA.
  RSRequestInfo Settings() const {
    RSRequestInfo info;
    info.rsUrl = std::string(kRsHost) + ":" + std::to_string(server_->port());
    info.isVerify = 1;
    info.caPath = certificates_->caFile();
    return info;
  }

  // The file name contains the test's name, so a second call in the same test rewrites the same
  // file and TearDown has a single one to remove. The temporary stream closes at the end of its
  // statement, so the text is written before the path is announced.
  void WriteCommonConfig(const std::string& json) {
    configPath_ = certificates_->folder() + "/common_config_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    std::ofstream(configPath_) << json;
    commonutil::testing::SetCommonConfigPath(configPath_);
  }

  // The reply stays in place until another one is set for the same path, also across FreshCache,
  // so a table with one reply can set it before its loop.
  void ServeReply(const std::string& body, int status = 200) { server_->Reply("POST", kRsPath, MakeReply(status, body)); }

  size_t RsRequests() const { return server_->requestCount(); }

  // Forgets every node and sets the RS server again, for one more case of a table.
  void FreshCache() {
    // Reset also drops the RS settings, so they are set again. The clock, the served reply, the
    // address mode and the transport's recorded requests are not touched; a case that depends on
    // them has to restore them itself.
    loginlogic::RsCacheTestAccess::Reset();
    RSCache::getInst().setRsRequestInfo(Settings());
    server_->clearRequests();
  }

  std::string RsUrl() const { return "https://" + Settings().rsUrl + kRsPath; }

  static std::shared_ptr<TestCertificates> certificates_;
  std::unique_ptr<HttpsTestServer> server_;
  std::string configPath_;
};

// A static data member that is not inline needs this one definition outside the class.
std::shared_ptr<TestCertificates> RsCacheTest::certificates_;


// EXPECT is used since ASSERT may only stand in functions returning void. After a parse failure
// the test goes on with whatever the value holds, and the message shows the text.
Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(commonutil::PublicUtil::SafeParseJson(SecureString(text.begin(), text.end()), value)) << text;
  return value;
}

TEST_F(RsCacheTest, RequestGoesOnceToTheRsServerWithTheAppIdAndBothRequestTexts) {
  ServeReply(RsReply("1", kHost, {"10.0.0.1"}, {"10.0.0.2"}, {"10.0.0.3"}));

  // The list has five fixed places: access, last success, active, standby and the host name
  // itself. A missing address leaves an empty text, so the others keep their places; here no
  // address has succeeded yet.
  EXPECT_EQ(RSCache::getInst().getAddressList(kHost), (List{"10.0.0.1", "", "10.0.0.2", "10.0.0.3", kHost}));

  ASSERT_EQ(RsRequests(), 1u);
  const zel_test::TestRequest request = server_->requests()[0];
  EXPECT_EQ(request.serverName, kRsHost);
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  // The RS request is sent without the trace id header that the fail-over sends carry.
  EXPECT_FALSE(request.hasHeader("traceid"));
  const Json::Value body = ParseJson(request.body);
  EXPECT_EQ(body["appId"], Json::Value("12345678"));
  EXPECT_EQ(body["reqType"], Json::Value(2));
  // The order counts: first the host that was asked for, then the domain from the common
  // configuration.
  Json::Value reqUrls(Json::arrayValue);
  reqUrls.append(kHost);
  reqUrls.append(kDqeDomain);
  EXPECT_EQ(body["reqUrls"], reqUrls);

  // The server only sees what arrives, so timeouts and verification flags are checked in the
  // transport's own record of the call.
  const std::vector<qor_http_testing::RecordedRequest> recorded = qor_http_testing::RecordedRequests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].method, "POST");
  EXPECT_EQ(recorded[0].url, RsUrl());
  EXPECT_EQ(recorded[0].connectTimeoutMs, 10000);
  EXPECT_EQ(recorded[0].totalTimeoutMs, 30000);
  EXPECT_TRUE(recorded[0].verifyPeer);
  EXPECT_TRUE(recorded[0].verifyHost);

  // One analysis record per send, its URL masked like every logged URL.
  const std::vector<commonlib_testing::AnalyseRecord> records = commonlib_testing::AnalyseRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].module, "native_sdk");
  EXPECT_EQ(records[0].category, "HTTP");
  EXPECT_EQ(records[0].level, 2);
  EXPECT_EQ(records[0].function, "loginlogic::RSCache::queryRs");
  // The request id differs from run to run, so the expected text takes it from the recorded
  // request.
  EXPECT_EQ(records[0].text, "[reqid:" + recorded[0].requestId + "][resp:" + LogStream::FilterWord(RsUrl(), 14) +
                                 "] status = 200.");
}

// The app id is used only if it has exactly 8 decimal digits, and "00000000" goes out otherwise:
// "1234567", "123456789" and "1234567a" all end there. The domain is judged on its own, so a bad
// app id does not remove it.
TEST_F(RsCacheTest, CommonConfigurationDecidesAppIdAndSecondRequestText) {
  struct Case {
    const char* name;
    const char* config;
    const char* appId;
    const char* second;
  };
  const Case cases[] = {
      {"both set", R"({"dqe_domain": "dqe.test.local", "rs_app_id": "87654321"})", "87654321", kDqeDomain},
      {"nothing set", "{}", "00000000", ""},
      {"app id of 7 digits", R"({"rs_app_id": "1234567"})", "00000000", ""},
      {"app id of 9 digits", R"({"rs_app_id": "123456789"})", "00000000", ""},
      {"app id not decimal", R"({"rs_app_id": "1234567a", "dqe_domain": "dqe.test.local"})", "00000000", kDqeDomain},
  };
  ServeReply(RsReply("1", kHost, {"10.0.0.1"}, {}, {}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshCache();
    // Written after the cache is emptied and before the query, so the request has to show this
    // case's configuration.
    WriteCommonConfig(c.config);
    commonlib_testing::LogCapture log;

    RSCache::getInst().query(kHost);

    ASSERT_EQ(RsRequests(), 1u);
    const Json::Value body = ParseJson(server_->requests()[0].body);
    EXPECT_EQ(body["appId"], Json::Value(c.appId));
    // A missing domain is sent as an empty text, so the array still has two elements.
    ASSERT_EQ(body["reqUrls"].size(), 2u);
    EXPECT_EQ(body["reqUrls"][0], Json::Value(kHost));
    EXPECT_EQ(body["reqUrls"][1], Json::Value(c.second));
    // Checked both ways: the message must appear with the fallback id and must be absent when the
    // configured id is used.
    EXPECT_EQ(log.contains("rs_app_id is not 8 decimal digits"), std::string(c.appId) == "00000000");
  }
}

// Two questions are kept apart here: which addresses a reply yields, and whether the node it
// leaves is valid. A reply that is not enabled or has empty lists gives no address but is still
// remembered, while a host named under only one of accessAddr and regionAddr gives its address and
// is asked for again.
TEST_F(RsCacheTest, ReplyDecidesTheCandidatesAndWhetherTheNextQueryIsServedLocally) {
  struct Case {
    const char* name;
    std::string reply;
    List expected;
    bool servedLocallyAfter;  // the node is valid, so no second RS request
  };
  const std::string host = kHost;
  const Case cases[] = {
      {"distinct addresses", RsReply("1", kHost, {"10.0.0.1"}, {"10.0.0.2"}, {"10.0.0.3"}),
       {"10.0.0.1", "", "10.0.0.2", "10.0.0.3", host}, true},
      {"standby equals access", RsReply("1", kHost, {"10.0.0.1"}, {"10.0.0.2"}, {"10.0.0.1"}),
       {"10.0.0.1", "", "10.0.0.2", "", host}, true},
      {"standby equals active", RsReply("1", kHost, {"10.0.0.1"}, {"10.0.0.2"}, {"10.0.0.2"}),
       {"10.0.0.1", "", "10.0.0.2", "", host}, true},
      {"enabled 0", RsReply("0", kHost, {"10.0.0.1"}, {"10.0.0.2"}, {"10.0.0.3"}), {"", "", "", "", host}, true},
      {"enabled missing",
       R"({"accessAddr": [{"reqUrl": "mg.test.local", "ipv4": ["10.0.0.1"]}],
           "regionAddr": [{"reqUrl": "mg.test.local", "activeRegionIpv4": ["10.0.0.2"]}]})",
       {"", "", "", "", host}, true},
      {"enabled as a number",
       R"({"enabled": 1, "accessAddr": [{"reqUrl": "mg.test.local", "ipv4": ["10.0.0.1"]}],
           "regionAddr": [{"reqUrl": "mg.test.local", "activeRegionIpv4": ["10.0.0.2"]}]})",
       {"", "", "", "", host}, true},
      {"empty lists", RsReply("1", kHost, {}, {}, {}), {"", "", "", "", host}, true},
      {"entries that are no IPv4 literal",
       R"({"enabled": "1", "accessAddr": [{"reqUrl": "mg.test.local", "ipv4": [17]}],
           "regionAddr": [{"reqUrl": "mg.test.local", "activeRegionIpv4": ["evil.example"],
                           "standbyRegionIpv4": ["10.0.0.3"]}]})",
       {"", "", "", "10.0.0.3", host}, true},
      {"elements without reqUrl are skipped",
       R"({"enabled": "1", "accessAddr": [{"ipv4": ["10.0.0.9"]}, {"reqUrl": "mg.test.local", "ipv4": ["10.0.0.1"]}],
           "regionAddr": [{"reqUrl": "", "activeRegionIpv4": ["10.0.0.9"]},
                          {"reqUrl": "mg.test.local", "activeRegionIpv4": ["10.0.0.2"]}]})",
       {"10.0.0.1", "", "10.0.0.2", "", host}, true},
      {"only another host named", RsReply("1", "other.test.local", {"10.0.0.1"}, {"10.0.0.2"}, {"10.0.0.3"}),
       {"", "", "", "", host}, false},
      {"host named only under accessAddr",
       R"({"enabled": "1", "accessAddr": [{"reqUrl": "mg.test.local", "ipv4": ["10.0.0.1"]}]})",
       {"10.0.0.1", "", "", "", host}, false},
      {"host named only under regionAddr",
       R"({"enabled": "1", "regionAddr": [{"reqUrl": "mg.test.local", "activeRegionIpv4": ["10.0.0.2"]}]})",
       {"", "", "10.0.0.2", "", host}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshCache();
    ServeReply(c.reply);

    // The first call fills the cache and the second must give the same list. The request count
    // then tells whether the second was answered locally (1) or by the server again (2).
    EXPECT_EQ(RSCache::getInst().getAddressList(kHost), c.expected);
    EXPECT_EQ(RSCache::getInst().getAddressList(kHost), c.expected);
    EXPECT_EQ(RsRequests(), c.servedLocallyAfter ? 1u : 2u);
  }
}

// A node is served locally up to and including the last second of the shorter TTL: with 60 and 120
// it still holds after 60 seconds and is asked for again after 61. A TTL of 0 does not hold even
// within the same second.
TEST_F(RsCacheTest, BothTtlsMustCoverNowOnTheClock) {
  struct Case {
    const char* name;
    const char* ttls;  // the two TTL members of the reply
    uint32_t accessTtl;
    uint32_t regionTtl;
    uint32_t advanceSec;
    bool asksAgain;
  };
  // Missing TTLs and JSON numbers give the defaults 300 and 86400, while a text that is no number
  // counts as 0. In the last case 1800000000 + 4294967295 does not fit in 32 bits; a wrapped sum
  // would be 1799999999, before the current time, and the node would look expired.
  const Case cases[] = {
      {"at the end of both", R"("accessAddrTTL": "60", "regionAddrTTL": "120")", 60, 120, 60, false},
      {"access run out", R"("accessAddrTTL": "60", "regionAddrTTL": "120")", 60, 120, 61, true},
      {"region run out", R"("accessAddrTTL": "120", "regionAddrTTL": "60")", 120, 60, 61, true},
      {"access 0, same second", R"("accessAddrTTL": "0", "regionAddrTTL": "60")", 0, 60, 0, true},
      {"region 0, same second", R"("accessAddrTTL": "60", "regionAddrTTL": "0")", 60, 0, 0, true},
      {"defaults", "\"x\": 0", 300, 86400, 300, false},
      {"default access run out", "\"x\": 0", 300, 86400, 301, true},
      {"TTL as a JSON number", R"("accessAddrTTL": 60, "regionAddrTTL": 60)", 300, 86400, 61, false},
      {"TTL not a number", R"("accessAddrTTL": "soon", "regionAddrTTL": "600")", 0, 600, 1, true},
      {"TTL near the 32-bit limit", R"("accessAddrTTL": "4294967295", "regionAddrTTL": "4294967295")",
       4294967295u, 4294967295u, 86400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshCache();
    // The previous case moved the clock on, so it is set back for the check of the stored update
    // time.
    mirt_testing::UseManualClock(kStartMs);
    // Put together by hand because RsReply writes both TTLs as texts and could not leave them out
    // or make them numbers.
    ServeReply(std::string(R"({"enabled": "1", )") + c.ttls +
               R"(, "accessAddr": [{"reqUrl": "mg.test.local", "ipv4": ["10.0.0.1"]}],
                   "regionAddr": [{"reqUrl": "mg.test.local", "activeRegionIpv4": ["10.0.0.2"]}]})");

    RSCache::getInst().query(kHost);
    RsAddressNode stored;
    ASSERT_TRUE(RSCache::getInst().getRsAddressNode(kHost, stored));
    // The stored values are checked before the clock moves, which separates a misread TTL from a
    // wrong comparison with the clock.
    EXPECT_EQ(stored.updatetime, kStartSec);
    EXPECT_EQ(stored.accessAddrTTL, c.accessTtl);
    EXPECT_EQ(stored.regionAddrTTL, c.regionTtl);

    mirt_testing::AdvanceClock(uint64_t{c.advanceSec} * 1000);
    // The same reply is served again, so the address is the same whether or not the server was
    // asked.
    const RsAddressNode node = RSCache::getInst().query(kHost);
    EXPECT_EQ(RsRequests(), c.asksAgain ? 2u : 1u);
    EXPECT_EQ(node.accessAddrIpv4, "10.0.0.1");
  }
}

// An old answer is preferred to none: when a refresh fails, the expired node still gives its
// candidates. A host without a node is left with its own name as the only candidate.
TEST_F(RsCacheTest, FailingRsServerLeavesTheExpiredNodeInUse) {
  struct Case {
    const char* name;
    std::function<void(HttpsTestServer&)> fail;
    const char* logged;
  };
  const Case cases[] = {
      {"status 503", [](HttpsTestServer& s) { s.Reply("POST", kRsPath, MakeReply(503, "{}")); },
       "queryRs qor_http_syn_send ret = 0, resp_code = 503"},
      {"connection refused", [](HttpsTestServer& s) { s.SetAddressMode("127.0.0.1", zel_test::AddressMode::kRefuse); },
       "queryRs qor_http_syn_send ret = 128, resp_code = 0"},
      {"empty body", [](HttpsTestServer& s) { s.Reply("POST", kRsPath, MakeReply(200, "")); },
       "queryRs from server empty. reqUrl = mg.test.local"},
      {"body not JSON", [](HttpsTestServer& s) { s.Reply("POST", kRsPath, MakeReply(200, "<html>10.9.8.7</html>")); },
       "result from rs error. result = <html>10.*.*.7</html>"},
      {"body a JSON array", [](HttpsTestServer& s) { s.Reply("POST", kRsPath, MakeReply(200, "[1, 2]")); },
       "result from rs error. result = [1, 2]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshCache();
    // The refusing case leaves the address closed, so it is opened again before the good reply is
    // fetched.
    server_->SetAddressMode("127.0.0.1", zel_test::AddressMode::kServe);
    ServeReply(RsReply("1", kHost, {"10.0.0.1"}, {"10.0.0.2"}, {"10.0.0.3"}, "60", "60"));
    const List expected{"10.0.0.1", "", "10.0.0.2", "10.0.0.3", kHost};
    ASSERT_EQ(RSCache::getInst().getAddressList(kHost), expected);
    // 61 seconds against a TTL of 60 make the node expire. The clock runs on from case to case,
    // which does no harm because each node counts from its own update time.
    mirt_testing::AdvanceClock(61000);
    // The failure starts only after a good node is stored; before that there would be nothing to
    // fall back on.
    c.fail(*server_);
    commonlib_testing::LogCapture log;

    EXPECT_EQ(RSCache::getInst().getAddressList(kHost), expected);
    // This host has never been resolved, so there is no expired node to use for it.
    EXPECT_EQ(RSCache::getInst().getAddressList("fresh.test.local"), (List{"", "", "", "", "fresh.test.local"}));
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_FALSE(log.contains("10.9.8.7"));
  }
}

TEST_F(RsCacheTest, LastSuccessIpIsRememberedOnlyForAHostNameAndAnIpv4Address) {
  commonlib_testing::LogCapture log;
  RSCache& cache = RSCache::getInst();
  RsAddressNode node;

  // A host name as the address that worked is ignored, and no node is made for it.
  cache.setLastSuccessIp(kHost, "worked.test.local");
  EXPECT_FALSE(cache.getRsAddressNode(kHost, node));
  // A host that is itself an IPv4 literal gets no node either, since it has nothing to resolve.
  cache.setLastSuccessIp("10.1.1.1", "10.0.0.9");
  EXPECT_FALSE(cache.getRsAddressNode("10.1.1.1", node));

  cache.setLastSuccessIp(kHost, "10.0.0.9");
  // No node exists for the host yet, so the lookup inside this call logs its failure and a new
  // node is then made.
  EXPECT_TRUE(log.contains("getRsAddressNode fail.reqUrl= mg.test.localip="));
  ASSERT_TRUE(cache.getRsAddressNode(kHost, node));
  EXPECT_EQ(node.lastSuccessAddress, "10.0.0.9");
  // An update time of 0 marks a node that no reply has filled.
  EXPECT_EQ(node.updatetime, 0u);

  // A node made this way is expired from the start, and a reply keeps its address.
  ServeReply(RsReply("1", kHost, {"10.0.0.1"}, {"10.0.0.2"}, {"10.0.0.3"}));
  EXPECT_EQ(cache.getAddressList(kHost), (List{"10.0.0.1", "10.0.0.9", "10.0.0.2", "10.0.0.3", kHost}));
  EXPECT_EQ(RsRequests(), 1u);

  // The address that worked is now the active one as well. The last success place comes earlier
  // and keeps it, the active place is emptied, and the node stays valid, so no new request goes
  // out.
  cache.setLastSuccessIp(kHost, "10.0.0.2");
  EXPECT_EQ(cache.getAddressList(kHost), (List{"10.0.0.1", "10.0.0.2", "", "10.0.0.3", kHost}));
  EXPECT_EQ(RsRequests(), 1u);
}

// A literal needs no resolving, so only the last place is filled and the RS server is not asked.
TEST_F(RsCacheTest, Ipv4LiteralHostIsItsOwnOnlyCandidate) {
  commonlib_testing::LogCapture log;

  EXPECT_EQ(RSCache::getInst().getAddressList("10.20.30.40"), (List{"", "", "", "", "10.20.30.40"}));

  EXPECT_EQ(RsRequests(), 0u);
  EXPECT_TRUE(log.contains("reqUrl is IPv4. reqUrl = 10.20.30.40"));
}

TEST_F(RsCacheTest, UnusableRsServerSettingsSendNothing) {
  struct Case {
    const char* name;
    std::string rsUrl;
    const char* logged;
  };
  const Case cases[] = {
      {"not set", "", "queryRs error. rsUrl is empty"},
      {"too long for the URL field", std::string(2100, 'a'), "security func error "},
      {"with a path", "rs.test.local/evil?", "rsUrl is not a host and port"},
      {"with user information", "user@rs.test.local", "rsUrl is not a host and port"},
      {"with a scheme", "https://rs.test.local", "rsUrl is not a host and port"},
  };
  // A good reply is ready, so an empty candidate list can only come from the settings.
  ServeReply(RsReply("1", kHost, {"10.0.0.1"}, {}, {}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshCache();
    RSRequestInfo info = Settings();
    info.rsUrl = c.rsUrl;
    // Replaces the usable settings that FreshCache has just put in place.
    RSCache::getInst().setRsRequestInfo(info);
    commonlib_testing::LogCapture log;

    EXPECT_EQ(RSCache::getInst().getAddressList(kHost), (List{"", "", "", "", kHost}));
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_EQ(RsRequests(), 0u);
  }
}

// Verification stays on unless the settings turn it off. A setting too long
// for its record field is logged and the request still goes out; a CA path that
// did not fit never turns verification off, and a proxy that did not fit is
// not used.
TEST_F(RsCacheTest, ServerCertificateIsVerifiedUnlessTurnedOffAndOverlongSettingsStillSend) {
  struct Case {
    const char* name;
    std::function<void(RSRequestInfo&)> change;
    bool answered;  // the system store alone does not know the test CA
    bool verifyPeer;
    bool copyFailed;
  };
  const Case cases[] = {
      {"test CA file", [](RSRequestInfo&) {}, true, true, false},
      {"test CA folder", [](RSRequestInfo& info) { info.caPath = certificates_->caFolder(); }, true, true, false},
      {"system store only", [](RSRequestInfo& info) { info.caPath = ""; }, false, true, false},
      {"verification off",
       [](RSRequestInfo& info) {
         // The CA path is emptied as well, so an answer in this case can only be due to
         // verification being off and not to the test CA.
         info.isVerify = 0;
         info.caPath = "";
       },
       true, false, false},
      {"proxy account too long", [](RSRequestInfo& info) { info.proxyInfo.m_strProxyAccount = std::string(300, 'u'); },
       true, true, true},
      {"proxy server too long", [](RSRequestInfo& info) { info.proxyInfo.m_strProxyServer = std::string(2100, 'p'); },
       true, true, true},
      {"CA path too long", [](RSRequestInfo& info) { info.caPath = "/" + std::string(600, 'c'); }, false, true, true},
  };
  ServeReply(RsReply("1", kHost, {"10.0.0.1"}, {}, {}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshCache();
    // FreshCache clears the server's requests but not the transport's records, and exactly one is
    // expected per case.
    qor_http_testing::ClearRecordedRequests();
    RSRequestInfo info = Settings();
    // Each case starts from working settings and changes only what it is about.
    c.change(info);
    RSCache::getInst().setRsRequestInfo(info);
    commonlib_testing::LogCapture log;

    EXPECT_EQ(RSCache::getInst().query(kHost).accessAddrIpv4, c.answered ? "10.0.0.1" : "");
    EXPECT_EQ(log.contains("security func error "), c.copyFailed);
    const std::vector<qor_http_testing::RecordedRequest> recorded = qor_http_testing::RecordedRequests();
    // One send is recorded even where no answer is expected: a failed certificate check comes
    // after the transport has taken the request.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].verifyPeer, c.verifyPeer);
    // Holds for the overlong proxy server too: its name is dropped as a whole, not cut to the
    // field's length, and the request goes out directly.
    EXPECT_EQ(recorded[0].proxy, "");
  }
}

// The settings hold the password in protected form and the cache decrypts it for the transport.
// The log may show its length, but neither the password, its protected form nor the account name.
TEST_F(RsCacheTest, ProxyPasswordReachesOnlyTheProxyRecord) {
  const std::string password = "Pr0xy-S3cret!";
  RSRequestInfo info = Settings();
  info.proxyInfo.m_strProxyServer = "127.0.0.2";  // nothing listens there: the request fails at once
  info.proxyInfo.m_iProxyPort = server_->port();
  info.proxyInfo.m_strProxyAccount = "proxyaccount";
  // The same helper the product code uses protects the text, so the cache can decrypt it again.
  const std::string protectedText = loginlogic::EncryptUtils::getInst()->EncryptToString(password);
  info.proxyInfo.m_strProxyAccountPswd = SecureString(protectedText.begin(), protectedText.end());
  RSCache::getInst().setRsRequestInfo(info);
  commonlib_testing::LogCapture log;

  RSCache::getInst().query(kHost);

  const std::vector<qor_http_testing::RecordedRequest> recorded = qor_http_testing::RecordedRequests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_NE(recorded[0].proxy.find("127.0.0.2"), std::string::npos);
  EXPECT_EQ(recorded[0].proxyAccount, "proxyaccount");
  // The transport records just the length, and 13 is that of the plain password.
  EXPECT_EQ(recorded[0].proxyPasswordLength, password.size());
  EXPECT_TRUE(log.contains("pwd.len = 13"));
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_EQ(line.find(protectedText), std::string::npos) << line;
    EXPECT_EQ(line.find("proxyaccount"), std::string::npos) << line;
  }

  // A protected text that does not decrypt sends no password at all.
  info.proxyInfo.m_strProxyAccountPswd = "bm90IGEgcHJvdGVjdGVkIHRleHQ=";
  RSCache::getInst().setRsRequestInfo(info);
  // The first query failed at the proxy and left no valid node, so the next one is sent again.
  // Clearing the records leaves only that second send to check.
  qor_http_testing::ClearRecordedRequests();
  RSCache::getInst().query(kHost);
  ASSERT_EQ(qor_http_testing::RecordedRequests().size(), 1u);
  EXPECT_EQ(qor_http_testing::RecordedRequests()[0].proxyPasswordLength, 0u);
  EXPECT_TRUE(log.contains("proxy password cannot be decrypted"));
}

TEST_F(RsCacheTest, EachPickDrawsItsOwnIndexFromTheReplyList) {
  struct Case {
    std::vector<uint32_t> randoms;  // access, active, standby draw in this order
    List expected;
  };
  const Case cases[] = {
      {{2, 0, 1}, {"10.0.0.3", "", "10.0.1.1", "10.0.2.2", kHost}},
      {{4, 5, 3}, {"10.0.0.2", "", "10.0.1.3", "10.0.2.1", kHost}},
  };
  ServeReply(RsReply("1", kHost, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}, {"10.0.1.1", "10.0.1.2", "10.0.1.3"},
                     {"10.0.2.1", "10.0.2.2", "10.0.2.3"}));
  for (const Case& c : cases) {
    FreshCache();
    // Set right before the lookup, so that the first number goes to the access list.
    mirt_testing::SetRandomSequence(c.randoms);
    EXPECT_EQ(RSCache::getInst().getAddressList(kHost), c.expected);
  }
}

// Each request also names the configured domain, so one reply can fill two nodes. The domain
// stands under both accessAddr and regionAddr, which makes its node valid and the later lookup
// local; its missing active list leaves that place empty.
TEST_F(RsCacheTest, OneReplyStoresEveryHostItNames) {
  const std::string reply = R"({"enabled": "1",
      "accessAddr": [{"reqUrl": "mg.test.local", "ipv4": ["10.0.0.1"]}, {"reqUrl": "dqe.test.local", "ipv4": ["10.0.3.1"]}],
      "regionAddr": [{"reqUrl": "mg.test.local", "activeRegionIpv4": ["10.0.0.2"]},
                     {"reqUrl": "dqe.test.local", "standbyRegionIpv4": ["10.0.3.3"]}]})";
  ServeReply(reply);

  RSCache::getInst().query(kHost);

  EXPECT_EQ(RSCache::getInst().getAddressList(kDqeDomain), (List{"10.0.3.1", "", "", "10.0.3.3", kDqeDomain}));
  EXPECT_EQ(RsRequests(), 1u);
}

// The function signature is reduced to its qualified name: the return type and the parameter list
// are dropped. The registered word is masked both in the stored record and in the log line.
TEST(IntelligentAnalyseTest, RecordIsOneLogLineOfItsModuleWithRegisteredWordsMasked) {
  LogStream::AddSensitiveWord("analyse-secret-word", 8);
  commonlib_testing::ClearAnalyseRecords();
  commonlib_testing::LogCapture log;

  IntelligentAnalyseDoStubToLog("native_sdk", "HTTP", 2, "int demo::Sender::send(int)",
                                "[reqid:%s][resp:%s] status = %d.", "id-1", "https://h/analyse-secret-word", 503);
  // A null format must leave nothing behind, so one record and one line are expected after two
  // calls.
  IntelligentAnalyseDoStubToLog("native_sdk", "HTTP", 2, "f", nullptr);

  const std::vector<commonlib_testing::AnalyseRecord> records = commonlib_testing::AnalyseRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].function, "demo::Sender::send");
  EXPECT_EQ(records[0].text, "[reqid:id-1][resp:https://h/***] status = 503.");
  // An ASSERT, because reading the first line of an empty log would be out of range.
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string line = log.lines()[0];
  EXPECT_NE(line.find("[native_sdk] [demo::Sender::send]"), std::string::npos) << line;
  EXPECT_NE(line.find("[analyse][HTTP] [reqid:id-1][resp:https://h/***] status = 503."), std::string::npos) << line;
}

// An address is compared with the ones before it in candidate order, and the earliest keeps its
// place. In {a, b, b, a} the active address repeats the last success and the standby repeats the
// access address, which leaves {a, b, "", ""}. Places are emptied, not closed up, and the host
// name is left alone.
TEST(RsAddressNodeTest, DeduplicateEmptiesEachAddressThatRepeatsAnEarlierOne) {
  struct Case {
    List in;  // access, last success, active, standby
    List out;
  };
  const Case cases[] = {
      {{"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {{"a", "a", "a", "a"}, {"a", "", "", ""}},
      {{"a", "b", "b", "a"}, {"a", "b", "", ""}},
      {{"a", "b", "c", "c"}, {"a", "b", "c", ""}},
      {{"", "b", "b", "b"}, {"", "b", "", ""}},
      {{"a", "", "a", ""}, {"a", "", "", ""}},
      {{"a", "b", "a", "b"}, {"a", "b", "", ""}},
  };
  for (const Case& c : cases) {
    RsAddressNode node;
    node.reqUrl = "host";
    node.accessAddrIpv4 = c.in[0];
    node.lastSuccessAddress = c.in[1];
    node.activeRegionIpv4 = c.in[2];
    node.standbyRegionIpv4 = c.in[3];
    node.deduplicate();
    EXPECT_EQ((List{node.accessAddrIpv4, node.lastSuccessAddress, node.activeRegionIpv4, node.standbyRegionIpv4}),
              c.out);
    EXPECT_EQ(node.reqUrl, "host");
  }
}

TEST(RsAddressNodeTest, InfoToStringNamesEveryField) {
  RsAddressNode node;
  node.reqUrl = "mg.test.local";
  // Larger than 2147483647, so printing it as a signed 32-bit number would show a negative value.
  node.updatetime = 4000000000u;
  node.accessAddrTTL = 300;
  node.regionAddrTTL = 86400;
  node.accessAddrIpv4 = "10.0.0.1";
  node.lastSuccessAddress = "10.0.0.4";
  node.activeRegionIpv4 = "10.0.0.2";
  // An empty address is still named in the text, with nothing after the equals sign.
  node.standbyRegionIpv4 = "";

  EXPECT_EQ(node.infoToString(),
            "reqUrl = mg.test.local, updatetime = 4000000000, accessAddrTTL = 300, accessAddrIpv4 = 10.0.0.1, "
            "lastSuccessAddress = 10.0.0.4, regionAddrTTL = 86400, activeRegionIpv4 = 10.0.0.2, "
            "standbyRegionIpv4 = ");
}

}  // namespace

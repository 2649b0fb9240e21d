// Optimal-access detection: what conference control is told before and after
// the probe, the nodes the tools get (address family by item 69, the base delay
// from the access record), the answers by error code and second parameter, and
// the QoS roles from the downloaded configuration.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "loginlogic_configures.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "qor_track/testing.h"
#include "site_detect_fixture.h"

namespace loginlogic {
// Replaces the whole held configuration, not single pairs, and does so under the lock of
// LoginConfig itself. The instance outlives a test, so what is held here stays until reset() is
// called.
void LoginConfigTestAccess::hold(const LoginConfigResult& config) {
  LoginConfig& held = LoginConfig::getInst();
  std::lock_guard<std::mutex> lock(held.mutex_);
  held.config_ = config;
}
}  // namespace loginlogic

namespace {
// An empty list is held with result 1, any other with 0. The result has to be worked out before
// the move, since pairs can no longer be relied on afterwards.
void holdPairs(std::vector<std::pair<std::string, std::string>> pairs) {
  loginlogic::LoginConfigResult config;
  config.result = pairs.empty() ? 1 : 0;
  config.configPairs = std::move(pairs);
  loginlogic::LoginConfigTestAccess::hold(config);
}
}  // namespace

namespace {

using loginlogic::LoginManager;
using loginlogic::OptDetectAddrInfo;
using loginlogic::SiteInfo;
using manager_testing::SiteDetectFixture;
namespace nt = qor_nettools_testing;
namespace tt = qor_track::testing;

constexpr const char* kReport = "qor_confctrl_report_site_detect_result";

OptDetectAddrInfo access(const std::string& name, const std::string& v4, const std::string& v6, uint16_t delayBase) {
  OptDetectAddrInfo a;
  a.nodeName = name;
  a.ipv4Addr = v4;
  a.ipv6Addr = v6;
  a.port = delayBase;
  return a;
}

// Returns everything reported since the last qor_confctrl_testing::Reset(), oldest first, so a
// test that checks several steps must either reset between them or count the earlier reports in.
std::vector<std::string> reports() {
  std::vector<std::string> out;
  for (const auto& call : qor_confctrl_testing::Calls(kReport)) {
    out.push_back(call.RecordText());
  }
  return out;
}

// Sets only what the answer tests look at. The address is the same for all nodes and matches none
// in twoSites(), so results are told apart by site and node name.
tagOPT_MULTI_DETECT_INFO measuredNode(const std::string& siteName, const std::string& node, uint16_t delay) {
  tagOPT_MULTI_DETECT_INFO r;
  r.siteName = siteName;
  r.nodeName = node;
  r.addr = "10.9.9.9";
  r.delay = delay;
  return r;
}

class OptimalAccessTest : public SiteDetectFixture {
 protected:
  // The held configuration and the address family item are global and would carry over into the
  // next test, for instance leaving it on IPv6. They are put back before the base fixture takes
  // down its own part.
  void TearDown() override {
    loginlogic::LoginConfigTestAccess::reset();
    qor_cfg::testing::Reset();
    SiteDetectFixture::TearDown();
  }

  // Site b comes second but has the better priority, 1 against 3, so "first site" and "highest
  // priority site" give different answers. The addresses cover a port, no port, IPv6 with brackets
  // and port, bare IPv6, and no IPv6 at all.
  static std::vector<SiteInfo> twoSites() {
    SiteInfo a = site("a", "", 3);
    a.optDetectAddrs = {access("a1", "10.1.0.1:7000", "[2001:db8::1]:7100", 25), access("a2", "10.1.0.2", "", 30)};
    SiteInfo b = site("b", "", 1);
    b.optDetectAddrs = {access("b1", "10.2.0.1:7200", "2001:db8::2", 40)};
    return {a, b};
  }

  // With useDefault the highest-priority site is reported before probing; needDetect decides
  // whether the probe follows. The result is a local captured by reference, so the call must be
  // finished when onMainWorker returns.
  static void startOpt(const std::vector<SiteInfo>& sites, bool needDetect, bool useDefault) {
    loginlogic::LoginResultInfo result;
    result.siteInfoList = sites;
    onMainWorker([&] { LoginManager::getInst().StartOptDetectProc(result, needDetect, useDefault); });
  }

  // Hands the answer straight to the callback on the main worker, so code, second parameter and
  // records can be combined freely without starting a probe.
  static void answer(uint32_t code, uint32_t param2, std::vector<tagOPT_MULTI_DETECT_INFO> results) {
    onMainWorker([&] { LoginManager::getInst().onOptDetectCallBack(9, code, param2, results); });
  }

  // Other events may pass through the same tracking call, so only those with the detection's event
  // name are kept, in the order they were written.
  static std::vector<tt::Call> optEvents() {
    std::vector<tt::Call> out;
    for (const tt::Call& call : tt::CallsOf("Track_AddUserTrack")) {
      if (call.args["eventName"].asString() == "ut_event_sdk_site_opt_detect") {
        out.push_back(call);
      }
    }
    return out;
  }
};

// A smaller number is a higher priority: 4, 2, 2 gives index 1, the earlier of the two equals. An
// empty list also gives 0, so a caller cannot take the index as proof that a site exists.
TEST_F(OptimalAccessTest, TheHighestPrioritySiteIsReportedTheEarliestOnATie) {
  std::vector<SiteInfo> sites = {site("a", "", 4), site("b", "", 2), site("c", "", 2)};
  EXPECT_EQ(1u, LoginManager::GetHighestPriorityIndex(sites));
  EXPECT_EQ(0u, LoginManager::GetHighestPriorityIndex({}));
  // Read as unsigned, -5 would be a huge number and lose to 2; signed, it wins and the index
  // becomes 0.
  sites[0].priority = -5;  // compared signed
  EXPECT_EQ(0u, LoginManager::GetHighestPriorityIndex(sites));

  startOpt(twoSites(), false, true);
  EXPECT_EQ((std::vector<std::string>{"rtc_detect:near-b"}), reports());
  EXPECT_EQ(0u, nt::CallCount("qor_detect_start_opt_mult_site")) << "needDetect false stops after the report";

  startOpt(twoSites(), true, false);
  // Nothing was reset after the first start, so this one report is still the earlier "near-b" and
  // the second start added none.
  EXPECT_EQ(1u, reports().size()) << "the conference module's request reports nothing first";
  EXPECT_EQ(1u, nt::CallCount("qor_detect_start_opt_mult_site"));
}

TEST_F(OptimalAccessTest, TheNodesAreProbedOnTheAddressItem69Chooses) {
  for (int family : {0, 1}) {
    SCOPED_TRACE(family);
    // The test reads the first request and expects a single start event, so both records must be
    // emptied before the second family.
    nt::Reset();
    tt::Reset();
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_DETECT_ADDRESS_FAMILY, family);
    startOpt(twoSites(), true, true);
    ASSERT_EQ(1u, nt::OptRequests().size());
    const std::vector<tagOPT_MULTI_DETECT_INFO> nodes = nt::OptRequests()[0];
    ASSERT_EQ(3u, nodes.size());
    // All nodes of all sites go into one request, in site order. Family 1 takes the IPv6 address
    // where there is one and marks it with recordType 1; a2 has none and falls back to IPv4 with
    // recordType 0. Brackets are removed, and an address without a port gets 10002.
    const struct {
      const char* site;
      const char* node;
      const char* addr;
      uint16_t port;
      uint16_t delayBase;
      int32_t recordType;
    } v4[] = {{"near-a", "a1", "10.1.0.1", 7000, 25, 0},
              {"near-a", "a2", "10.1.0.2", 10002, 30, 0},
              {"near-b", "b1", "10.2.0.1", 7200, 40, 0}},
      v6[] = {{"near-a", "a1", "2001:db8::1", 7100, 25, 1},
              {"near-a", "a2", "10.1.0.2", 10002, 30, 0},
              {"near-b", "b1", "2001:db8::2", 10002, 40, 1}};
    // Both tables come from one declaration and so share the unnamed struct type and the length;
    // without that the conditional could not yield a reference to either.
    const auto& expected = family == 0 ? v4 : v6;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(expected[i].site, nodes[i].siteName);
      EXPECT_EQ(expected[i].node, nodes[i].nodeName);
      EXPECT_EQ(expected[i].addr, nodes[i].addr);
      EXPECT_EQ(expected[i].port, nodes[i].port);
      EXPECT_EQ(expected[i].delayBase, nodes[i].delayBase);
      EXPECT_EQ(0, nodes[i].delay);
      EXPECT_EQ(0, nodes[i].discard);
      EXPECT_EQ(expected[i].recordType, nodes[i].recordType);
    }
    const auto starts = tt::CallsOf("Track_StartEvent");
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ("ut_event_index_site_opt_detect", starts[0].args["indexName"].asString());
    EXPECT_TRUE(tt::CallsOf("Track_FinishEvent").empty()) << "started, never finished";
  }
}

// The sites are there but have no access nodes, and that is enough to stop before both the probe
// and the tracking event.
TEST_F(OptimalAccessTest, SitesWithoutAccessNodesStartNothing) {
  commonlib_testing::LogCapture log;
  startOpt({site("a", ""), site("b", "")}, true, true);
  EXPECT_TRUE(log.contains("[opt_detect] site is null "));
  EXPECT_EQ(0u, nt::CallCount("qor_detect_start_opt_mult_site"));
  EXPECT_TRUE(tt::CallsOf("Track_StartEvent").empty());
}

TEST_F(OptimalAccessTest, TheToolsAnswerReachesTheMainWorkerAsACopy) {
  // The stored list is needed when the answer arrives, not at the start: with an empty one the
  // answer is dropped without a report.
  storeSites(twoSites());
  nt::ScriptOptAnswer({5, 0, 0, {measuredNode("near-b", "b1", 12)}});
  startOpt(twoSites(), true, false);
  // The scripted answer comes back through the worker, so it has to be drained before the reports
  // are read. As the start itself reports nothing here, the single report comes from the answer,
  // with site and node joined by "::".
  drainDetections();
  EXPECT_EQ((std::vector<std::string>{"rtc_detect:near-b::b1"}), reports());
}

TEST_F(OptimalAccessTest, AnswersByErrorCodeAndSecondParameter) {
  std::vector<SiteInfo> sites = twoSites();
  storeSites(sites);
  commonlib_testing::LogCapture log;

  // On an error the record for near-b is ignored. The report names near-a, the first stored site,
  // although near-b has the better priority, and no event is written.
  answer(3, 0, {measuredNode("near-b", "b1", 1)});
  EXPECT_EQ((std::vector<std::string>{"rtc_detect:near-a"}), reports()) << "an error reports the first site";
  EXPECT_TRUE(optEvents().empty());

  qor_confctrl_testing::Reset();
  // Success without records falls back to the first site too, but writes one event. In it the
  // site's name stands under nodeName, siteName is empty and detect_time is "0" instead of the
  // current time.
  answer(0, 0, {});
  EXPECT_EQ((std::vector<std::string>{"rtc_detect:near-a"}), reports());
  ASSERT_EQ(1u, optEvents().size());
  const Json::Value body = optEvents()[0].args["body"];
  EXPECT_EQ("", body["siteName"].asString());
  EXPECT_EQ("near-a", body["nodeName"].asString());
  EXPECT_EQ("0", body["detect_time"].asString());
  EXPECT_EQ("", body["http_proxy_uri"].asString());
  EXPECT_EQ("0", optEvents()[0].args["code"].asString());

  tt::Reset();
  qor_confctrl_testing::Reset();
  // With a nonzero second parameter each record gets its own event, carrying that parameter as its
  // code, here "6", and the current time.
  answer(0, 6, {measuredNode("near-a", "a1", 10), measuredNode("near-b", "b1", 20)});
  EXPECT_TRUE(reports().empty()) << "a second parameter reports nothing";
  ASSERT_EQ(2u, optEvents().size());
  EXPECT_EQ("6", optEvents()[1].args["code"].asString());
  EXPECT_EQ(std::to_string(nowSec()), optEvents()[1].args["body"]["detect_time"].asString());
  EXPECT_EQ(20, optEvents()[1].args["body"]["delay"].asInt());

  // With no stored sites there is nothing to fall back on, so even a good record leads to neither
  // report nor event.
  storeSites({});
  tt::Reset();
  answer(0, 0, {measuredNode("near-a", "a1", 10)});
  EXPECT_TRUE(log.contains("site list is empty"));
  EXPECT_TRUE(reports().empty());
  EXPECT_TRUE(optEvents().empty());
}

// The report for the best node is the same with and without linkage. Linkage adds three things:
// the best site is remembered, the conference configuration change is announced once, and the
// event gets the proxy address.
TEST_F(OptimalAccessTest, TheBestNodeWithProbeLinkageBecomesTheBestDetectSite) {
  for (bool linkage : {false, true}) {
    SCOPED_TRACE(linkage);
    loginlogic::LoginResultInfo result;
    result.siteInfoList = twoSites();
    result.detectConfigInfo.mmrProbeLinkage = linkage;
    // Must come before the answer, which takes both the sites and the linkage switch from this
    // result.
    loginlogic::LoginKRO::getInst().setLoginResultInfo(&result);
    qor_confctrl_testing::Reset();
    tt::Reset();
    commonlib_testing::LogCapture log;
    answer(0, 0, {measuredNode("near-b", "b1", 10), measuredNode("near-a", "a1", 20)});

    EXPECT_EQ((std::vector<std::string>{"rtc_detect:near-b::b1"}), reports());
    // The index counts from 1: near-b is the second site and gives 2, while 0 means that none was
    // chosen.
    EXPECT_EQ(linkage ? 2 : 0, loginlogic::LoginKRO::getInst().getLoginResultInfo()->bestDetectIndex);
    EXPECT_EQ(linkage ? 1u : 0u, log.count("[callconf] notifyCallConfInfoChange start! isNeedSip:0"));
    ASSERT_EQ(1u, optEvents().size()) << "only the best record is written";
    EXPECT_EQ(linkage ? "proxy-b.example:443" : "", optEvents()[0].args["body"]["http_proxy_uri"].asString());
  }
  EXPECT_EQ("", manager().createWssByBestDetectSiteInfo("NEAR-B")) << "names match exactly";
}

// The first call finds no configuration and must not reach the tools. The second has pairs for
// levels 0, 1 and 3, and reading ends at level 2 because its delay is missing.
TEST_F(OptimalAccessTest, QosRolesRunFromLevelZeroToTheFirstMissingDelay) {
  commonlib_testing::LogCapture log;
  onMainWorker([] { LoginManager::getInst().onSetDetectModel(); });
  EXPECT_TRUE(log.contains("[site detect] empty vector"));
  EXPECT_EQ(0u, nt::CallCount("qor_detect_set_qos_roles"));

  // Only the delay decides whether a level exists. Other values that are missing or not numbers
  // become 0, as with the lossRatio "x" and everything but the delay of level 1.
  holdPairs({{"level0.delay", "100"},
             {"level0.jitter", "20"},
             {"level0.lossRatio", "x"},
             {"level0.weighting", "3"},
             {"level1.delay", "200"},
             {"level3.delay", "400"}});
  // The tools are made to fail with 8 so that the log line can be checked; the roles passed in are
  // recorded all the same.
  nt::ForceResult("qor_detect_set_qos_roles", 8, 1);
  onMainWorker([] { LoginManager::getInst().onSetDetectModel(); });
  ASSERT_EQ(1u, nt::QosRoles().size());
  const std::vector<tagQOS_ROLE> roles = nt::QosRoles()[0];
  ASSERT_EQ(2u, roles.size()) << "level 2 is missing, so level 3 is ignored";
  // Keys count from 0 but the roles from 1, so "level0" becomes level 1.
  EXPECT_EQ(1, roles[0].level);
  EXPECT_EQ(100, roles[0].delay);
  EXPECT_EQ(20, roles[0].jitter);
  EXPECT_EQ(0, roles[0].lossRatio);
  EXPECT_EQ(3, roles[0].weighting);
  EXPECT_EQ(200, roles[1].delay);
  EXPECT_EQ(0, roles[1].weighting);
  EXPECT_TRUE(log.contains("[site detect] qor_detect_set_qos_roles failed, result = 8"));
}

}  // namespace

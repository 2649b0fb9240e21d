// Site detection: the request the tools get for the stored sites, a refused
// start, the outcome (ranking, SIP hand-over, stored history, telemetry per
// record), a failed detection, the conference gate and a detection that the
// tools never answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qor_commonlib/testing.h"
#include "qor_track/testing.h"
#include "site_detect_fixture.h"

namespace {

using loginlogic::LoginManager;
using manager_testing::SiteDetectFixture;
namespace nt = qor_nettools_testing;
namespace tt = qor_track::testing;

// Runs site detection from the stored site list to its outcome against scripted detection tools. A
// test stores sites and scripts an answer first, then start() launches the detection on the main
// worker and waits for it to drain, and only then are the results read. What is checked is the
// request the tools recorded, the manager's flags, the site priorities, the stored history, the
// log lines and the telemetry. The manager is a single shared object, so its state carries over
// between the detections within a test, and some tests build on that.
constexpr const char* kHandOverLine = "[callconf] notifyCallConfInfoChange start! isNeedSip:";

// Makes the delay depend on the index, so a telemetry record can be traced to its measurement:
// index 1 gives 20 + 1 = 21.
tagBW_MULTI_SITE_DETECT_RESULT measured(int16_t index, int32_t score) {
  tagBW_MULTI_SITE_DETECT_RESULT r{};
  r.index = index;
  r.score = score;
  r.avg_delay_time = 20 + index;
  r.max_recv_cont_loss_pkts = 7;
  return r;
}

// Other events finish through the same tracking call, so counting without this filter could
// include finishes that have nothing to do with the detection.
std::vector<tt::Call> siteDetectFinishes() {
  std::vector<tt::Call> out;
  for (const tt::Call& call : tt::CallsOf("Track_FinishEvent")) {
    if (call.args["indexName"].asString() == "ut_event_index_site_detect") {
      out.push_back(call);
    }
  }
  return out;
}

// Only the presence of the key counts; the value read is thrown away.
bool stored(const std::string& key) {
  std::string value;
  return LoginManager::queryConfigInfoByKey(key, value);
}

class SiteDetectTest : public SiteDetectFixture {
 protected:
  // The drain makes the checks after start() valid, because the tools' answer is handled later
  // than the call that starts the detection. When the tools are set not to answer, it returns with
  // the detection still open.
  void start() {
    onMainWorker([] { LoginManager::getInst().onStartSiteDetectProc(); });
    drainDetections();
  }
};

// The three sites cover the forms of an address: host with port, nothing at all, and host without
// port. The last two get port 10002, and the site with no address still gets its record, so
// positions keep matching the stored list.
TEST_F(SiteDetectTest, TheToolsGetTheWeightsAndOneRecordPerSiteInOrder) {
  std::vector<loginlogic::SiteInfo> sites = {site("a", "10.0.0.1:5000"), site("b", ""), site("c", "det.example")};
  sites[0].privateLineLatency = 35;
  sites[0].tokenValidPeriod = 7200;
  sites[1].tokenValidPeriod = 99;  // only the first site's period counts
  storeSites(sites);
  // Created before the start so that the lines written while the request is built are captured
  // too.
  commonlib_testing::LogCapture log;
  start();

  ASSERT_EQ(1u, nt::QosWeights().size());
  EXPECT_EQ(2, nt::QosWeights()[0].delay);
  EXPECT_EQ(2, nt::QosWeights()[0].jitter);
  EXPECT_EQ(3, nt::QosWeights()[0].lossRatio);
  ASSERT_EQ(1u, nt::SiteRequests().size());
  const std::vector<tagMULTI_SITE_DETECT_PARAM> sent = nt::SiteRequests()[0];
  ASSERT_EQ(3u, sent.size());
  struct Expected {
    const char* ip;
    uint16_t port;
    // Filled from the site's privateLineLatency: 35 for the first site, 0 for the two that leave
    // it unset.
    int32_t delayBase;
  } expected[] = {{"10.0.0.1", 5000, 35}, {"", 10002, 0}, {"det.example", 10002, 0}};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0u, sent[i].reserved);
    // The index is the site's position in the stored list, which is how an answer's records find
    // their way back to their sites.
    EXPECT_EQ(static_cast<int16_t>(i), sent[i].index);
    EXPECT_EQ(expected[i].ip, sent[i].ip);
    EXPECT_EQ(expected[i].port, sent[i].port);
    EXPECT_EQ(expected[i].delayBase, sent[i].delay_base);
    EXPECT_EQ(sites[i].detectionToken, sent[i].auth_token);
    EXPECT_EQ(sites[i].detectionAuthPara, sent[i].auth_para);
    EXPECT_FALSE(log.contains(sites[i].detectionToken)) << "tokens are logged only masked";
    EXPECT_FALSE(log.contains(sites[i].detectionAuthPara));
  }
  // Taken from the first site; the 99 of the second one has no effect.
  EXPECT_EQ(7200, manager().getDetectTokenValidPeriod());
  EXPECT_EQ(1u, tt::CallsOf("Track_StartEvent").size());
}

// An empty list is not a reason to skip the detection: the tools still get one request, with no
// records. As there is no first site to read a period from, the manager stays at 86400.
TEST_F(SiteDetectTest, AnEmptySiteListIsSentEmptyAndKeepsTheTokenPeriod) {
  storeSites({});
  start();
  ASSERT_EQ(1u, nt::SiteRequests().size());
  EXPECT_TRUE(nt::SiteRequests()[0].empty());
  EXPECT_EQ(86400, manager().getDetectTokenValidPeriod());
}

// Both calls into the tools are made to fail at once, which shows that only the second failure
// matters to the flow.
TEST_F(SiteDetectTest, RefusedWeightsAreOnlyLoggedARefusedStartEndsTheDetectionOnce) {
  storeSites({site("a", "10.0.0.1")});
  nt::ForceResult("qor_detect_set_qos_weight", 9);
  nt::ForceResult("qor_detect_start_mult_site_client", 17);
  commonlib_testing::LogCapture log;
  start();

  EXPECT_TRUE(log.contains("[site detect] qor_detect_set_qos_weight failed, result = 9"));
  EXPECT_TRUE(log.contains("[site detect] qor_detect_start_mult_site_client failed, result = 17"));
  EXPECT_EQ(1u, nt::CallCount("qor_detect_start_mult_site_client")) << "the start follows refused weights";
  EXPECT_TRUE(manager().getSiteDetectFinished());
  const std::vector<tt::Call> finished = siteDetectFinishes();
  // No answer will come after a refused start, so the refusal itself has to close the detection
  // and send the one finish.
  ASSERT_EQ(1u, finished.size());
  EXPECT_EQ("0", finished[0].args["code"].asString());
  // Telemetry reports -1 for a refused start; the tools' own result, 17, appears only in the log.
  EXPECT_EQ(-1, finished[0].args["body"]["errorCode"].asInt());
  EXPECT_EQ(0, finished[0].args["body"]["score"].asInt());
}

// Three sites are stored but only two are measured, so the test can tell what is done per site
// from what is done per record.
TEST_F(SiteDetectTest, ASuccessRanksHandsOverOnceStoresTheHistoryAndFinishesPerRecord) {
  storeSites({site("a", "10.0.0.1"), site("b", "10.0.0.2"), site("c", "10.0.0.3")});
  // The second value is the error code, here 0, and the third is the selected index, here 1, which
  // is site b.
  nt::ScriptSiteAnswer({3, 0, 1, {measured(0, 10), measured(1, 50)}});
  commonlib_testing::LogCapture log;
  start();

  // Listed in site order: b scored 50 and gets priority 1, a scored 10 and gets 2, and c has no
  // record and gets 3.
  EXPECT_EQ((std::vector<int32_t>{2, 1, 3}), priorities()) << "the best score first, unnamed sites after";
  EXPECT_TRUE(manager().getSiteDetectFinished());
  EXPECT_TRUE(manager().getIsSelectedSiteChanged());
  EXPECT_EQ(1u, log.count(std::string(kHandOverLine) + "1, isSwitchTemplateOrRegion:0"));
  EXPECT_TRUE(log.contains("max_recv_cont_loss_pkts:7"));
  EXPECT_TRUE(stored("detectSitesResult"));
  EXPECT_TRUE(stored("detectSitesOverTime"));
  const std::vector<tt::Call> finished = siteDetectFinishes();
  // One finish for each of the two measured records, not for each of the three sites. Both carry
  // the selected index 1 as their code.
  ASSERT_EQ(2u, finished.size());
  for (const tt::Call& call : finished) {
    EXPECT_EQ("1", call.args["code"].asString());
    EXPECT_EQ(0, call.args["body"]["errorCode"].asInt());
    EXPECT_EQ("b", call.args["body"]["select_site_name"].asString());
  }
  EXPECT_EQ("a", finished[0].args["body"]["site_name"].asString());
  EXPECT_EQ(21, finished[1].args["body"]["avg_delay_time"].asInt());
}

// The steps depend on each other: each answer is compared with the selection left by the step
// before, so they cannot be reordered or run alone. Going 0, 0, 1, 1, 0 gives a change at the
// third and at the fifth step only.
TEST_F(SiteDetectTest, TheSelectedSiteCountsAsChangedOnlyWhenAnotherIndexIsSelected) {
  storeSites({site("a", "10.0.0.1"), site("b", "10.0.0.2")});
  // Index 0 counts as selected before the first detection.
  const struct {
    uint32_t selected;
    bool changed;
  } steps[] = {{0, false}, {0, false}, {1, true}, {1, false}, {0, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.selected);
    // Both scores are equal, so the flag can only follow the selected index and not the ranking.
    nt::ScriptSiteAnswer({1, 0, step.selected, {measured(0, 5), measured(1, 5)}});
    start();
    EXPECT_EQ(step.changed, manager().getIsSelectedSiteChanged());
  }
}

// The answer carries error 42 together with a high score and a new selection, so the test would
// notice if either were used despite the error.
TEST_F(SiteDetectTest, AFailureCountsResumesTheHandOverAndLeavesRankingAndHistory) {
  storeSites({site("a", "10.0.0.1", 2), site("b", "10.0.0.2", 1)});
  nt::ScriptSiteAnswer({4, 42, 1, {measured(0, 90)}});
  commonlib_testing::LogCapture log;
  start();

  EXPECT_EQ(1, manager().getDetectErrorTimes());
  EXPECT_TRUE(manager().getSiteDetectFinished());
  EXPECT_FALSE(manager().getIsSelectedSiteChanged());
  // The log line shows the number of failures before this one, so it says 0 while the getter
  // already returns 1.
  EXPECT_TRUE(log.contains("[site detect] detect callback failed, error code:42  error times:0"));
  EXPECT_EQ(1u, log.count(std::string(kHandOverLine) + "1, isSwitchTemplateOrRegion:0"));
  // These are the priorities the sites were stored with. Ranking by the score of 90 would have put
  // site a first.
  EXPECT_EQ((std::vector<int32_t>{2, 1}), priorities());
  EXPECT_FALSE(stored("detectSitesResult"));
  EXPECT_FALSE(stored("detectSitesOverTime"));
  const std::vector<tt::Call> finished = siteDetectFinishes();
  ASSERT_EQ(1u, finished.size());
  EXPECT_EQ(42, finished[0].args["body"]["errorCode"].asInt());
}

// Detection type 2 is used because outside a conference it asks for a detection even right after
// an earlier one, so the refusal here comes from the conference.
TEST_F(SiteDetectTest, InAConferenceNothingStartsAndSipIsNotHeld) {
  storeSites({site("a", "10.0.0.1")});
  zel_conf_testing::SetIsInConf(1);
  // Opened by hand, so that finding it closed afterwards proves the call closed it; left open, it
  // would hold back the SIP hand-over.
  loginlogic::LoginManagerTestAccess::setSiteDetectFinished(false);
  commonlib_testing::LogCapture log;
  // Starts with the opposite of the expected answer, so a call that did not run would be noticed.
  bool need = true;
  onMainWorker([&need] { need = LoginManager::getInst().isNeedDetect(2); });
  EXPECT_FALSE(need);
  EXPECT_TRUE(manager().getSiteDetectFinished());
  EXPECT_FALSE(stored("refreshDetectTokenTime")) << "the token check does not run in a conference";
  EXPECT_EQ(1u, log.count("[site detect] isNeedDetect enter, detectType:2"));
  EXPECT_FALSE(log.contains("[site detect] first time in"));
}

// A detection time of just now is stored before each round, and types 2 and 3 must ask for a new
// detection all the same.
TEST_F(SiteDetectTest, AnAnonymousLoginOrANetworkChangeAlwaysDetects) {
  for (int type : {2, 3}) {
    SCOPED_TRACE(type);
    LoginManager::addConfigInfo("detectSitesOverTime", std::to_string(nowSec()));  // detected just now
    bool need = false;
    onMainWorker([&need, type] { need = LoginManager::getInst().isNeedDetect(type); });
    EXPECT_TRUE(need);
  }
}

// Without an answer the finished flag stays false, and while it does, the hand-over is turned
// away. A later detection that is answered sets the flag again, so one lost answer does not block
// the hand-over for good.
TEST_F(SiteDetectTest, ADetectionNeverAnsweredHoldsTheHandOverUntilALaterOneEnds) {
  storeSites({site("a", "10.0.0.1")});
  manager().setLoginManagerInfo(loginlogic::LoginManagerInfo());
  nt::SetAnswerMode(nt::AnswerMode::kNever);
  start();
  EXPECT_FALSE(manager().getSiteDetectFinished());
  commonlib_testing::LogCapture log;
  onMainWorker([] { LoginManager::getInst().notifyCallConfInfoChange(true, false, false); });
  EXPECT_TRUE(log.contains("in detecting, do noting..."));

  nt::SetAnswerMode(nt::AnswerMode::kScripted);
  nt::ScriptSiteAnswer({2, 0, 0, {measured(0, 1)}});
  start();
  EXPECT_TRUE(manager().getSiteDetectFinished());
}

// The one site has both an ordinary address and an optimal-access node, so either detection would
// have something to measure and the conference mode alone decides between them.
TEST_F(SiteDetectTest, TheGatewayRunsSiteDetectionForModeZeroAndOptimalAccessOtherwise) {
  std::vector<loginlogic::SiteInfo> sites = {site("a", "10.0.0.1")};
  sites[0].optDetectAddrs.resize(1);
  sites[0].optDetectAddrs[0].nodeName = "n1";
  sites[0].optDetectAddrs[0].ipv4Addr = "10.1.0.1:7000";
  for (int confMode : {0, 2}) {
    SCOPED_TRACE(confMode);
    // Clears the call counts, so the 1 and the 0 expected below belong to this mode alone.
    nt::Reset();
    loginlogic::LoginResultInfo result;
    result.siteInfoList = sites;
    result.detectConfigInfo.needDetect = true;
    result.corpConfigInfo.confMode = confMode;
    loginlogic::LoginKRO::getInst().setLoginResultInfo(&result);
    onMainWorker([&result] { loginlogic::LoginKRO::getInst().onStartSiteDetect(result); });
    drainDetections();
    EXPECT_EQ(confMode == 0 ? 1u : 0u, nt::CallCount("qor_detect_start_mult_site_client"));
    EXPECT_EQ(confMode == 0 ? 0u : 1u, nt::CallCount("qor_detect_start_opt_mult_site"));
  }
}

}  // namespace

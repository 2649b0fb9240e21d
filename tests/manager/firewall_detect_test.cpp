// Firewall detection: the fixed outcomes, the any-port request record, the
// mapping of the engine's answer, which answers are applied, and that every
// stored change re-runs the login manager's SIP hand-over. Answers go in through
// the engine stand-in, so the routing runs on the engine's own thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kro_events_fixture.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_kro.h"
#include "loginlogic_message.h"
#include "qor_commonlib/testing.h"
#include "qor_login/qor_login_any_port.h"
#include "qor_login/testing.h"
#include "qor_track/testing.h"

namespace loginlogic {
namespace {

using kro_events_testing::WorkerGate;

// Runs the process-wide detection manager through whole rounds: the network mode is stored in the
// login state, an input runs on the main worker, the recorded engine request is read back, and an
// answer event is injected under a chosen serial. The outcome is compared as one Decision taken
// from the manager's getters, beside the log's hand-over line and the telemetry journal. The
// manager outlives each step, so loops that need a clean start feed it a default input first. Log
// captures open after that preparation and therefore count only what the step under test causes.
constexpr unsigned int kAnyPortEvent = 0x8f000036u;
constexpr char kAnyPort[] = "qor_login_firewall_detect_any_port";
constexpr char kHandOverLine[] = "[callconf] firewall detect status change!";
// Both ports differ from each other and from the 443 in the gateway addresses, so a port in a
// request or a decision shows where it came from: 5000 is access 0, 6000 is access 1.
constexpr int kFirstPort = 5000;
constexpr int kSecondPort = 6000;

// An empty string stands for an address the node does not have; a node qualifies for a request
// only with both.
struct NodeText {
  std::string pvx;
  std::string ms;
};

SiteInfo site(const std::vector<NodeText>& nodes) {
  SiteInfo result;
  for (const NodeText& text : nodes) {
    MediaAccessNode node;
    node.pvxUri = text.pvx;
    node.msUri = text.ms;
    result.mediaAccessNodes.push_back(node);
  }
  return result;
}

// The index goes into both host names, so a request entry can be traced to its site: 3 gives
// pvx-3.example:443 and ms-3.example:1124.
SiteInfo qualifyingSite(int i) {
  return site({{"pvx-" + std::to_string(i) + ".example:443", "ms-" + std::to_string(i) + ".example:1124"}});
}

// Login flag 1 makes the input detectable; tests pass 2 to get the opposite, which sets the
// manager's decision back to zeros.
FireWallDetectInfo input(std::vector<SiteInfo> sites, int32_t loginFlag = 1) {
  FireWallDetectInfo info;
  info.m_loginFlag = loginFlag;
  info.m_sites = std::move(sites);
  info.m_localIP = "10.0.0.5";
  info.m_uuid = "user-1";
  return info;
}

// Per site, the access results in request order.
tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT answer(const std::vector<std::vector<int32_t>>& sites) {
  // Value-initialised, so every result that is not set below reads 0, which counts as unreachable.
  tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT record{};
  record.siteCount = static_cast<int32_t>(sites.size());
  // The counts keep the sizes asked for, while the copying stops at the array bounds. {{0, 1, 0},
  // {1, 0, 0}} becomes siteCount 2 with accessCount 3 in both sites.
  for (size_t i = 0; i < sites.size() && i < QOR_LOGIN_ANY_PORT_SITE_MAX; ++i) {
    record.sites[i].accessCount = static_cast<int32_t>(sites[i].size());
    for (size_t j = 0; j < sites[i].size() && j < QOR_LOGIN_ANY_PORT_RESULT_ACCESS_MAX; ++j) {
      record.sites[i].results[j] = sites[i][j];
    }
  }
  return record;
}

platform_common::Bytes bytesOf(const tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT& record) {
  return platform_common::CopyBytes(&record, sizeof(record));
}

// Filled by position, so {2, 0, 2, 0, 443} reads as status 2, SIP 0, media 2, data 0, port 443.
// Comparing the five values at once makes a failure show the whole decision.
struct Decision {
  int32_t status;
  int32_t sip;
  int32_t media;
  int32_t data;
  int32_t port;
  bool operator==(const Decision& other) const {
    return status == other.status && sip == other.sip && media == other.media && data == other.data &&
           port == other.port;
  }
};

// GoogleTest prints values through this operator when a comparison fails; it has to sit in the
// type's namespace to be found.
std::ostream& operator<<(std::ostream& out, const Decision& d) {
  return out << "{status " << d.status << ", types " << d.sip << "/" << d.media << "/" << d.data << ", port "
             << d.port << "}";
}

class FirewallDetectTest : public kro_events_testing::KroEventsFixture {
 protected:
  // The base fixture is set up first, then mode 2 is stored, the mode in which a qualifying site
  // leads to an engine request. Mode 1 would decide at once without one.
  void SetUp() override {
    KroEventsFixture::SetUp();
    setNetworkMode(2);
  }

  static FireWallDetectManager& firewall() { return FireWallDetectManager::getInst(); }

  // The manager takes the mode and the two priority ports from the login result, so they are
  // stored together; changing the mode in a loop leaves the ports as they were.
  static void setNetworkMode(int32_t mode) {
    LoginResultInfo result;
    result.networkMode = mode;
    result.corpConfigInfo.firstPriorityPort = kFirstPort;
    result.corpConfigInfo.secondPriorityPort = kSecondPort;
    LoginKRO::getInst().setLoginResultInfo(&result);
  }

  // The reference capture holds because the synchronous push returns only after the command has
  // run. A command pushed asynchronously has to own a copy of the input instead.
  static void onWorker(const FireWallDetectInfo& info) {
    MsgMainThreadMgr::getInst()->PushSyncCmd(
        [&info] { return FireWallDetectManager::getInst().doDetectFireWall(info); });
  }

  // The getters are read one after another, not as one snapshot, so call this only when the worker
  // has nothing left that could store a decision.
  static Decision decision() {
    FireWallDetectManager& f = firewall();
    return {f.getFireWallStatus(), f.getSipFireWallType(), f.getMediaFireWallType(), f.getDataFireWallType(),
            f.getPvxPort()};
  }

  static tagLOGIN_S_FIREWALL_DETECT_ANY_PORT lastRequest() {
    const auto call = qor_login_testing::LastCall(kAnyPort);
    EXPECT_TRUE(call.has_value());
    tagLOGIN_S_FIREWALL_DETECT_ANY_PORT record;
    // Filled with a pattern other than zero, so that a missing or wrongly sized request cannot
    // pass for a zeroed one. The checks in this function are EXPECT because ASSERT needs a
    // function that returns void.
    std::memset(&record, 0xEE, sizeof(record));
    if (call) {
      EXPECT_EQ(sizeof(record), call->record.size());
      record = call->RecordAs<tagLOGIN_S_FIREWALL_DETECT_ANY_PORT>().value_or(record);
    }
    return record;
  }

  // A request with the engine: status 1, the current serial returned.
  uint32_t startRequest(const std::vector<SiteInfo>& sites = {qualifyingSite(0), qualifyingSite(1)}) {
    onWorker(input(sites));
    // A site list that ends in a fixed outcome is caught here, before a test goes on to answer a
    // request that was never made.
    EXPECT_EQ(FIREWALL_DETECT_STATUS_DETECTING, firewall().getFireWallStatus());
    return firewall().getDetectFirewallSno();
  }

  // Filters on the event name, so that other events sent through the same telemetry function do
  // not change the counts.
  static std::vector<qor_track::testing::Call> firewallEvents(const std::string& function) {
    std::vector<qor_track::testing::Call> found;
    for (const auto& call : qor_track::testing::CallsOf(function)) {
      if (call.args["eventName"].asString() == "ut_event_sdk_detect_firewall") {
        found.push_back(call);
      }
    }
    return found;
  }
};

TEST_F(FirewallDetectTest, FixedOutcomesStoreTheirTypesTellTheManagerAndSendNoRequest) {
  struct Case {
    const char* name;
    int32_t networkMode;
    std::vector<SiteInfo> sites;
    int refusal;
    Decision expected;
    const char* code;
    const char* detectReason;
  };
  // The first case spreads the two addresses over two nodes; they do not add up to a qualifying
  // node, so the port falls back to 443. Mode 1 gives 10002 although its site qualifies. The
  // refused case does reach the engine, which returns 7, and ends with the same decision as the
  // first but with code 1 and reason 3.
  const std::vector<Case> cases = {
      {"no node with both addresses", 2, {site({{"pvx.example:443", ""}, {"", "ms.example:1124"}})}, 0,
       {2, 0, 2, 0, 443}, "0", "0"},
      {"network mode 1", 1, {qualifyingSite(0)}, 0, {2, 2, 2, 2, 10002}, "0", "0"},
      {"engine refuses", 2, {qualifyingSite(0)}, 7, {2, 0, 2, 0, 443}, "1", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    onWorker(FireWallDetectInfo());
    setNetworkMode(c.networkMode);
    qor_login_testing::Reset();
    qor_track::testing::ClearJournal();
    if (c.refusal != 0) {
      qor_login_testing::ForceResult(kAnyPort, c.refusal);
    }
    commonlib_testing::LogCapture log;
    onWorker(input(c.sites));
    EXPECT_EQ(c.expected, decision());
    EXPECT_EQ(c.refusal != 0 ? 1u : 0u, qor_login_testing::CallCount(kAnyPort));
    EXPECT_EQ(1u, log.count(kHandOverLine));
    // An outcome fixed without an answer is reported as one complete event; the start and finish
    // pair belongs to requests the engine accepted.
    const auto events = firewallEvents("Track_AddUserTrack");
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(c.code, events[0].args["code"].asString());
    EXPECT_EQ(c.detectReason, events[0].args["body"]["detectReason"].asString());
    EXPECT_EQ(std::to_string(c.expected.port), events[0].args["body"]["pvxPort"].asString());
    EXPECT_TRUE(qor_track::testing::CallsOf("Track_StartEvent").empty());
  }
}

TEST_F(FirewallDetectTest, RequestCarriesTheFirstTenSitesFirstQualifyingNodes) {
  // Thirteen sites go in. The empty one takes no entry, sites 0 to 9 fill the ten entries and
  // sites 10 and 11 are left out, so entry i belongs to site i.
  std::vector<SiteInfo> sites;
  sites.push_back(site({}));  // no node: skipped, takes no entry
  for (int i = 0; i < 12; ++i) {
    SiteInfo s = qualifyingSite(i);
    // A node that names only a secure gateway comes first and is passed over.
    s.mediaAccessNodes.insert(s.mediaAccessNodes.begin(), site({{"only-pvx.example:443", ""}}).mediaAccessNodes[0]);
    sites.push_back(s);
  }
  // The serial keeps counting for the life of the process, so the expected value depends on what
  // ran before: 200000000 after 0, otherwise one more than the last.
  const uint32_t before = firewall().getDetectFirewallSno();
  commonlib_testing::LogCapture log;
  const uint32_t sno = startRequest(sites);
  EXPECT_EQ(before == 0 ? 200000000u : before + 1, sno);
  EXPECT_EQ(std::to_string(sno), qor_login_testing::LastCall(kAnyPort)->Field("sno"));

  const tagLOGIN_S_FIREWALL_DETECT_ANY_PORT request = lastRequest();
  ASSERT_EQ(10u, request.siteCount);
  for (uint32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const tagLOGIN_S_ANY_PORT_SITE& entry = request.sites[i];
    // Accesses 0 and 1 are the same gateway host on the two priority ports; access 2 is the media
    // host. The gateway's own 443 is dropped while the media port is kept, so site 3 gives
    // pvx-3.example at 5000 and 6000, then ms-3.example at 1124.
    EXPECT_EQ(3u, entry.accessCount);
    const std::string pvx = "pvx-" + std::to_string(i) + ".example";
    EXPECT_EQ(pvx, entry.accesses[0].address);
    EXPECT_EQ(pvx, entry.accesses[1].address);
    EXPECT_EQ("ms-" + std::to_string(i) + ".example", std::string(entry.accesses[2].address));
    EXPECT_EQ(kFirstPort, entry.accesses[0].port);
    EXPECT_EQ(kSecondPort, entry.accesses[1].port);
    EXPECT_EQ(1124, entry.accesses[2].port);
    EXPECT_EQ(2, entry.accesses[0].protocol);
    EXPECT_EQ(2, entry.accesses[1].protocol);
    EXPECT_EQ(1, entry.accesses[2].protocol);
    // The entry after the last used one must be all zero, which shows that the record was cleared
    // before it was filled.
    const tagLOGIN_S_ANY_PORT_ACCESS unused{};
    EXPECT_EQ(0, std::memcmp(&unused, &entry.accesses[3], sizeof(unused)));
  }

  // Accepted: the event started, the manager told, but "in detecting" holds SIP.
  const auto started = qor_track::testing::CallsOf("Track_StartEvent");
  ASSERT_EQ(1u, started.size());
  EXPECT_EQ("ut_event_index_detect_firewall", started[0].args["indexName"].asString());
  EXPECT_TRUE(log.contains("in detecting, do noting..."));
  EXPECT_EQ(0u, log.count(kHandOverLine));

  // The next request carries one more.
  onWorker(input({qualifyingSite(40)}));
  EXPECT_EQ(sno + 1, firewall().getDetectFirewallSno());
}

// The scan goes site by site and, within a site, access 0 before access 1. The position of the
// first result equal to 1 picks the port; access 2, the media host, never does. With no hit the
// detection still completes, with port -1.
TEST_F(FirewallDetectTest, AnswerMapsTheFirstReachableGatewayAccessToItsPort) {
  struct Case {
    const char* name;
    std::vector<std::vector<int32_t>> sites;
    Decision expected;
  };
  tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT wide = answer({});
  wide.siteCount = 20;  // beyond the record: only its ten entries are read
  // In the third case site 0 has access 1 and site 1 has access 0. Site 0 comes first, so the port
  // is 6000; looking for access 0 across all sites first would give 5000.
  const std::vector<Case> cases = {
      {"site 0 access 0", {{1, 0, 0}}, {2, 0, 2, 0, kFirstPort}},
      {"site 1 access 1; site 0 media only", {{0, 0, 1}, {0, 1, 0}}, {2, 0, 2, 0, kSecondPort}},
      {"access 1 before a later site's access 0", {{0, 1, 0}, {1, 0, 0}}, {2, 0, 2, 0, kSecondPort}},
      {"a result other than 1 is unreachable", {{2, -1, 1}}, {2, 0, 2, 0, -1}},
      {"none reachable", {{0, 0, 0}, {0, 0, 0}}, {2, 0, 2, 0, -1}},
      {"a result beyond its site's count", {{0}}, {2, 0, 2, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    onWorker(FireWallDetectInfo());
    qor_track::testing::ClearJournal();
    const uint32_t sno = startRequest();
    tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT record = answer(c.sites);
    // The case is picked by its name, so renaming it in the table means renaming it here. Without
    // this extra result the case would still pass with -1 but no longer prove that accessCount is
    // obeyed; ignoring the count would give 6000.
    if (std::string(c.name) == "a result beyond its site's count") {
      record.sites[0].results[1] = 1;  // set, but the site reports one access only
    }
    commonlib_testing::LogCapture log;
    deliverAndSettle(kAnyPortEvent, sno, 0, bytesOf(record));
    EXPECT_EQ(c.expected, decision());
    EXPECT_EQ(1u, log.count(kHandOverLine));
    const auto finished = firewallEvents("Track_FinishEvent");
    ASSERT_EQ(1u, finished.size());
    EXPECT_EQ("ut_event_index_detect_firewall", finished[0].args["indexName"].asString());
    EXPECT_EQ("2", finished[0].args["body"]["detectReason"].asString());
    EXPECT_EQ(std::to_string(c.expected.port), finished[0].args["body"]["pvxPort"].asString());
  }

  SCOPED_TRACE("site count beyond the record");
  onWorker(FireWallDetectInfo());
  const uint32_t sno = startRequest();
  deliverAndSettle(kAnyPortEvent, sno, 0, bytesOf(wide));
  EXPECT_EQ((Decision{2, 0, 2, 0, -1}), decision());

  SCOPED_TRACE("no record");
  onWorker(FireWallDetectInfo());
  const uint32_t bare = startRequest();
  commonlib_testing::LogCapture log;
  deliverAndSettle(kAnyPortEvent, bare, 0);
  EXPECT_TRUE(log.contains("ConvertQorResultToSdkResult, result is nullptr."));
  // An answer without a record completes the detection with everything else at 0, unlike an answer
  // in which nothing is reachable, which gives media type 2 and port -1.
  EXPECT_EQ((Decision{2, 0, 0, 0, 0}), decision());
}

TEST_F(FirewallDetectTest, AnswersOfOtherSerialsAreIgnored) {
  const uint32_t first = startRequest();
  onWorker(input({qualifyingSite(7)}));  // another request replaces the first
  const uint32_t current = firewall().getDetectFirewallSno();
  ASSERT_EQ(first + 1, current);
  const auto reachable = answer({{1, 1, 1}});
  // The replaced serial, zero and one not yet handed out: each must leave the newer request in the
  // detecting state.
  for (uint32_t sno : {first, 0u, current + 1}) {
    SCOPED_TRACE(sno);
    deliverAndSettle(kAnyPortEvent, sno, 0, bytesOf(reachable));
    EXPECT_EQ((Decision{1, 0, 0, 0, 0}), decision());
  }
  // The same record under the current serial is applied, so it was the serial and not the content
  // that stopped the three before.
  deliverAndSettle(kAnyPortEvent, current, 0, bytesOf(reachable));
  EXPECT_EQ((Decision{2, 0, 2, 0, kFirstPort}), decision());
}

// The engine's thread matches the serial and posts; a new input that the main
// worker runs before the posted answer must not be overridden by it.
TEST_F(FirewallDetectTest, ALateAnswerDoesNotOverrideWhatANewerInputDecided) {
  struct Case {
    const char* name;
    FireWallDetectInfo newer;
    Decision expected;
  };
  const std::vector<Case> cases = {
      {"input no longer detectable", input({qualifyingSite(0)}, 2), {0, 0, 0, 0, 0}},
      {"fixed outcome", input({site({{"pvx.example:443", ""}})}), {2, 0, 2, 0, 443}},
      {"new request", input({qualifyingSite(9)}), {1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    onWorker(FireWallDetectInfo());
    const uint32_t sno = startRequest();
    {
      // While the gate holds the worker, the newer input is queued ahead of the posted answer.
      // Applied after it, that answer would give {2, 0, 2, 0, 6000}, which none of the cases
      // expects.
      WorkerGate gate;
      const FireWallDetectInfo newer = c.newer;
      MsgMainThreadMgr::getInst()->PushAsyncCmd(
          [newer]() { FireWallDetectManager::getInst().doDetectFireWall(newer); });
      // Matched on the engine thread against the serial still current.
      deliver(kAnyPortEvent, sno, 0, bytesOf(answer({{0, 1, 0}})));
      gate.open();
    }
    // Both queued commands must have run before the decision is read; otherwise the check could
    // see the state before the late answer's turn.
    manager_testing::QuiesceModule();
    EXPECT_EQ(c.expected, decision());
  }
}

TEST_F(FirewallDetectTest, AnInputThatStopsBeingDetectableResetsAndRunsTheSipHandOver) {
  const uint32_t sno = startRequest();
  deliverAndSettle(kAnyPortEvent, sno, 0, bytesOf(answer({{1, 0, 0}})));
  ASSERT_EQ((Decision{2, 0, 2, 0, kFirstPort}), decision());
  commonlib_testing::LogCapture log;
  onWorker(input({qualifyingSite(0)}, 2));
  EXPECT_EQ((Decision{0, 0, 0, 0, 0}), decision());
  EXPECT_EQ(1u, log.count(kHandOverLine));
  EXPECT_TRUE(log.contains("notifyCallConfInfoChange"));
}

TEST_F(FirewallDetectTest, SbcProbeSendsTheFirstAddressOverTcpAndUdpAndLeavesTheStatus) {
  // An empty address list returns 1 and sends nothing.
  EXPECT_EQ(1, firewall().doDetectSBC(""));
  EXPECT_EQ(0u, qor_login_testing::CallCount(kAnyPort));

  // The probe has a serial of its own that starts at 100000000. Its answers arrive under the same
  // event as the detection's, so the serial tells the two apart.
  const uint32_t before = firewall().getDetectSBCSno();
  EXPECT_EQ(0, firewall().doDetectSBC("sbc-1.example:5061,sbc-2.example:5062,"));
  const uint32_t sno = firewall().getDetectSBCSno();
  EXPECT_EQ(before == 0 ? 100000000u : before + 1, sno);
  const tagLOGIN_S_FIREWALL_DETECT_ANY_PORT request = lastRequest();
  ASSERT_EQ(1u, request.siteCount);
  ASSERT_EQ(2u, request.sites[0].accessCount);
  for (int access = 0; access < 2; ++access) {
    EXPECT_STREQ("sbc-1.example", request.sites[0].accesses[access].address);
    EXPECT_EQ(5061, request.sites[0].accesses[access].port);
  }
  EXPECT_EQ(1, request.sites[0].accesses[0].protocol);
  EXPECT_EQ(2, request.sites[0].accesses[1].protocol);

  // A refusal changes nothing either.
  qor_login_testing::ForceResult(kAnyPort, 9, 1);
  // The return value is 0 even when the engine refuses, and the serial still advances, so a caller
  // cannot learn of the refusal from either.
  EXPECT_EQ(0, firewall().doDetectSBC("sbc-1.example:5061"));
  const uint32_t refused = firewall().getDetectSBCSno();
  EXPECT_EQ(sno + 1, refused);

  commonlib_testing::LogCapture log;
  // Results follow the order of the accesses: {1, 0} is TCP reached and UDP not. The answer is
  // only logged; it neither triggers the hand-over nor touches the firewall decision.
  deliverAndSettle(kAnyPortEvent, refused, 0, bytesOf(answer({{1, 0}})));
  EXPECT_TRUE(log.contains("bTcpResult:1 bUdpResult:0"));
  EXPECT_EQ(0u, log.count(kHandOverLine));
  EXPECT_EQ((Decision{0, 0, 0, 0, 0}), decision());
}

// Needs a fresh process, since an earlier test may already have moved the serials on. Both read 0
// until first used, and the SBC probe must leave the firewall serial alone.
TEST_F(FirewallDetectTest, FirstSerialsOfTheProcess) {
  runInFreshProcess([] {
    FireWallDetectManager& f = FireWallDetectManager::getInst();
    EXPECT_EQ(0u, f.getDetectFirewallSno());
    EXPECT_EQ(0u, f.getDetectSBCSno());
    f.doDetectSBC("sbc.example:5061");
    EXPECT_EQ(100000000u, f.getDetectSBCSno());
    MsgMainThreadMgr::getInst()->PushSyncCmd(
        [] { return FireWallDetectManager::getInst().doDetectFireWall(input({qualifyingSite(0)})); });
    EXPECT_EQ(200000000u, f.getDetectFirewallSno());
  });
}

}  // namespace
}  // namespace loginlogic

// The network dial test: which nodes a run probes and in what order, the
// filter, the two probe records, how each answer becomes the host's progress
// notification (results, delays, the serial of the run), and that the HTTP
// delays are timed from the run's own start. On the manual clock: the
// performance counter follows it, so no test waits.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loginlogic_callbacks.h"
#include "loginlogic_manager.h"
#include "loginlogic_net_dial_test.h"
#include "loginlogic_pairing_records.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/net_info.h"
#include "qor_commonlib/testing.h"
#include "qor_dns/testing.h"
#include "qor_httptrans/records.h"
#include "qor_nettools/port_detect_testing.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/detect_nodes.h"
#include "qor_track/testing.h"
#include "win32compat/testing.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {
namespace {

using qor_nettools_testing::PortAnswerMode;

// One notification as the host receives it, with the thread that delivered it.
struct Progress {
  uint32_t result;
  NetDialProgressInfoResult info;
  std::thread::id thread;
};

// Every progress notification, in order; the shared host journal keeps only
// the last record per operation.
class ProgressRecorder : public ILoginNotifyCallback {
 public:
  // Runs on the network tools' thread while the test thread may be reading, hence the lock. The
  // thread id has to be taken here, inside the call.
  void OnNetDialTestProgressNotify(uint32_t result, const NetDialProgressInfoResult& progress) override {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back({result, progress, std::this_thread::get_id()});
  }
  std::vector<Progress> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::vector<Progress> seen_;
};

// Builds one node object without JSON escaping; the arguments must hold no quotes or backslashes.
std::string nodeJson(const char* serviceType, const char* proto, const char* domain, int port,
                     const char* uri = "") {
  return std::string("{\"serviceType\":\"") + serviceType + "\",\"proto\":\"" + proto + "\",\"domain\":\"" + domain +
         "\",\"uri\":\"" + uri + "\",\"port\":" + std::to_string(port) + "}";
}

// Wraps the nodes in an object with an unrelated key beside netDetectNodes. A comma goes before
// each node but the first, and no nodes at all give an empty array.
std::string configJson(const std::vector<std::string>& nodes) {
  std::string list;
  for (const std::string& node : nodes) {
    list += (list.empty() ? "" : ",") + node;
  }
  return "{\"other\":1,\"netDetectNodes\":[" + list + "]}";
}

// Runs the dial test against scripted or held answers, with the recorder as the host's callback.
// The settings it changes are process-wide, so they are reset both before and after each test.
class DialTestTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(1700000000000ull);
    resetStandIns();
    manager().getCallbackManager().setLoginNotifyCallback(&recorder_);
  }
  void TearDown() override {
    // Detached first: recorder_ belongs to this fixture, and the manager would otherwise keep a
    // pointer to a destroyed object.
    manager().getCallbackManager().setLoginNotifyCallback(nullptr);
    resetStandIns();
    mirt_testing::UseRealClock();
    ManagerFixture::TearDown();
  }
  static void resetStandIns() {
    qor_nettools_testing::ResetPortDetect();
    commonlib_testing::ResetNetInfo();
    qor_dns_testing::ClearAnswers();
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_DETECT_ADDRESS_FAMILY, 0);
    // No gateway or proxy unless a test names one.
    commonlib_testing::SetLocalGatewayAddress(std::string());
    commonlib_testing::SetProxyDomain(std::string());
  }
  static void storeConfig(const std::string& json) {
    // A failed ASSERT returns from this helper, not from the calling test, which would go on
    // without its configuration.
    ASSERT_TRUE(commonutil::CommonUtilPrivateManager::addConfigInfo("vekJsonCfgKey", json));
  }
  // The same instance serves all runs in a process, so the serial and start time of one run are
  // still there when the next begins.
  static LoginNetDialTest& dial() { return *LoginNetDialTest::getInst(); }
  // Waits for the outstanding answers before copying the notifications. In held mode the test
  // releases the answers first.
  std::vector<Progress> settled() {
    EXPECT_TRUE(qor_nettools_testing::WaitPortDetectIdle());
    return recorder_.seen();
  }

  ProgressRecorder recorder_;
};

TEST_F(DialTestTest, GatewayAndProxyFirstThenTheConfiguredNodesThatPassTheFilter) {
  commonlib_testing::SetLocalGatewayAddress(std::string("192.168.1.1"));
  commonlib_testing::SetProxyDomain(std::string("proxy.example"));
  // The first five nodes each break one rule of the filter. The last three pass and follow the
  // gateway (0) and the proxy (1), so they get indexes 2, 3 and 4.
  storeConfig(configJson({
      nodeJson("mrc", "tcp", "tcp-zero.example", 0),       // port 0
      nodeJson("mrc", "TCP", "upper.example", 80),          // protocol not in lower case
      nodeJson("mrc", "icmp", "icmp-zero.example", 0),      // port 0, even for ICMP
      nodeJson("mrc", "tcp", "bad_host.example", 80),       // "_" in a host name
      nodeJson("", "udp", "no-role.example", 53),           // no role
      nodeJson("relay", "tcp", "10.1.2.3", 80),              // an address literal
      nodeJson("web", "http", "web.example", 8443, "https://web.example/state"),
      nodeJson("relay", "udp", "udp.example", 3478),
  }));
  commonlib_testing::LogCapture log;
  // The serial is wider than 16 bits on purpose: 0x12345 is cut to 0x2345, which is what the probe
  // ids and notifications carry.
  EXPECT_EQ(0, dial().NetDialTest(0x12345u));
  // The database supplied nodes, so the node file must not be read.
  EXPECT_EQ(0, qor_track::testing::NetDetectFromFileCalls());
  EXPECT_TRUE(log.contains("net_dial_test get 8 nodes from db"));
  EXPECT_TRUE(log.contains("net_dial_test domain_count=5 m_count=5 nodeSize=5"));

  // A probe id holds the serial in its upper 16 bits and the node's index in the lower 16: node 4
  // of this run is 0x23450004.
  const uint32_t high = 0x2345u << 16;
  const auto connectivity = qor_nettools_testing::ConnectivityRequests();
  struct Expected {
    uint32_t index;
    std::string domain;
    uint16_t port;
    uint8_t protocol;
  };
  // Index 3 is absent because the HTTP node goes out through the server-state record, yet it still
  // takes its place in the numbering.
  const std::vector<Expected> expected = {
      {0, "192.168.1.1", 443, 11}, {1, "proxy.example", 443, 11}, {2, "10.1.2.3", 80, 1}, {4, "udp.example", 3478, 2}};
  ASSERT_EQ(expected.size(), connectivity.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].domain);
    EXPECT_EQ(high | expected[i].index, connectivity[i].probeId);
    // With one target per probe, the index in the id is enough to tell which node an answer
    // belongs to.
    EXPECT_EQ(1u, connectivity[i].targetCount);
    ASSERT_EQ(1u, connectivity[i].targets.size());
    const tagANY_PORT_DETECT_TARGET& target = connectivity[i].targets[0];
    EXPECT_EQ(expected[i].domain, target.domain);
    EXPECT_EQ(expected[i].port, target.port);
    EXPECT_EQ(expected[i].protocol, target.protocol);
    EXPECT_EQ(2, target.mode);
    // Reachability and delay go out as 0; the answer supplies their real values.
    EXPECT_EQ(0, target.reachable);
    EXPECT_EQ(0u, target.delay);
  }
  // Private: the RFC 1918 literals and, as their text is no public address, the host names.
  EXPECT_EQ(1, connectivity[0].targets[0].isPrivate);
  EXPECT_EQ(1, connectivity[2].targets[0].isPrivate);

  const auto http = qor_nettools_testing::ServerStateRequests();
  ASSERT_EQ(1u, http.size());
  // This record carries the id as decimal text of a signed int: 0x23450003 becomes "591724547".
  EXPECT_EQ(std::to_string(static_cast<int>(high | 3)), http[0].probeId);
  EXPECT_EQ(3, http[0].retries);
  EXPECT_EQ(3, http[0].interval);
  EXPECT_EQ(0, http[0].flags);
  ASSERT_EQ(1u, http[0].targets.size());
  EXPECT_EQ("web.example", http[0].targets[0].domain);
  // The probe goes to 443 although the node is configured with 8443; the configured port comes
  // back in the notification checked below.
  EXPECT_EQ(443u, http[0].targets[0].port);
  EXPECT_EQ(1u, http[0].targets[0].kind);
  EXPECT_EQ("https://web.example/state", http[0].targets[0].uri);
  EXPECT_EQ(20u, http[0].targets[0].timeoutSec);
  // The server is verified against the system's store: never mode 0, no host setting.
  HttpTlsParam tls;
  // The record holds the TLS settings as raw bytes, so they are copied into a typed object and not
  // read through a cast pointer.
  std::memcpy(&tls, http[0].tls, sizeof(tls));
  EXPECT_NE(0, tls.tlsMode);
  EXPECT_STREQ("", tls.caCertPath);

  // One notification per probe, on the tools' thread, with the configured port.
  const std::vector<Progress> seen = settled();
  // The four connectivity probes and the one HTTP probe share a single total and a single index
  // range.
  ASSERT_EQ(5u, seen.size());
  for (const Progress& progress : seen) {
    EXPECT_EQ(0x2345u, progress.info.sn);
    EXPECT_EQ(5u, progress.info.total);
    EXPECT_EQ(qor_nettools_testing::PortDetectThreadId(), progress.thread);
    if (progress.info.index == 3) {
      EXPECT_EQ("web", progress.info.serviceType);
      EXPECT_EQ(8443, progress.info.port);
    }
  }
}

TEST_F(DialTestTest, TheNodeFileStandsInForADatabaseWithoutNodes) {
  const std::vector<tagDETECT_NODE_INFO> fileNodes = {{"relay", "tcp", "file.example", "", 80}};
  qor_track::testing::SetNetDetectFileNodes(fileNodes);
  struct Case {
    const char* name;
    std::string stored;  // "" : nothing stored
    const char* logged;
  };
  for (const Case& c : std::vector<Case>{{"no entry", "", "net_dial_test query db error"},
                                         {"no nodes", "{\"netDetectNodes\":[]}", "net_dial_test db hasn't detect data"},
                                         {"not JSON", "not json", "net_dial_test db hasn't detect data"}}) {
    SCOPED_TRACE(c.name);
    // The case without an entry has to come first, since this loop never removes what a later case
    // stores.
    if (!c.stored.empty()) {
      storeConfig(c.stored);
    }
    // Drops the requests of the previous case, so the count of one below belongs to this run
    // alone.
    qor_nettools_testing::ResetPortDetect();
    commonlib_testing::LogCapture log;
    dial().NetDialTest(7);
    EXPECT_TRUE(log.contains(c.logged));
    const auto requests = qor_nettools_testing::ConnectivityRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("file.example", requests[0].targets[0].domain);
  }
}

TEST_F(DialTestTest, ConnectivityAnswersBecomeResultAndDelay) {
  struct Case {
    const char* domain;
    uint8_t reachable;
    uint32_t delay;
    uint32_t result;
    int32_t reported;
  };
  // Success needs a reachable value of exactly 1. A value of 0 turns the delay into -1 whatever
  // was measured, while 2 keeps its 40 but still reports result 1.
  const std::vector<Case> cases = {
      {"answered.example", 1, 30, 0, 30},
      {"silent.example", 0, 99, 1, -1},
      {"flag-two.example", 2, 40, 1, 40},  // its delay, but not a success
  };
  std::vector<std::string> nodes;
  for (const Case& c : cases) {
    // The answers are scripted before the run starts. With neither gateway nor proxy, the
    // configured nodes are numbered from 0, so a node's index is also its position in cases.
    qor_nettools_testing::ScriptConnectivity(c.domain, c.reachable, c.delay);
    nodes.push_back(nodeJson("relay", "tcp", c.domain, 80));
  }
  storeConfig(configJson(nodes));
  dial().NetDialTest(3);
  const std::vector<Progress> seen = settled();
  ASSERT_EQ(cases.size(), seen.size());
  for (const Progress& progress : seen) {
    // Notifications are matched by index, so the test does not depend on the order in which
    // answers arrive.
    const Case& c = cases.at(progress.info.index);
    SCOPED_TRACE(c.domain);
    EXPECT_EQ(c.domain, progress.info.domain);
    EXPECT_EQ(c.result, progress.result);
    EXPECT_EQ(c.reported, progress.info.delay);
  }
}

TEST_F(DialTestTest, HttpDelayIsAFifthOfTheTimeSinceTheRunStarted) {
  struct Case {
    const char* name;
    uint64_t advanceMs;
    uint32_t state;
    uint32_t result;
    int32_t delay;
  };
  // The delay is an integer division by 5: 1000 ms give 200, and a span of 0 is raised to 1, which
  // still gives 0. Without an answer it is -1, however much time has passed.
  for (const Case& c : std::vector<Case>{{"after 1000 ms", 1000, 1, 0, 200},
                                         {"at once: a span of 0 counts as 1", 0, 1, 0, 0},
                                         {"no answer", 1000, 0, 1, -1}}) {
    SCOPED_TRACE(c.name);
    qor_nettools_testing::ResetPortDetect();
    // The answer is held so that the clock can be moved between the start of the run and its
    // arrival; an immediate answer would see no time pass.
    qor_nettools_testing::SetPortAnswerMode(PortAnswerMode::kHeld);
    qor_nettools_testing::ScriptServerState("web.example", c.state);
    storeConfig(configJson({nodeJson("web", "http", "web.example", 443, "https://web.example/")}));
    // The recorder keeps the notifications of earlier cases, so this case is judged by the one it
    // adds.
    const size_t before = recorder_.seen().size();
    dial().NetDialTest(5);
    mirt_testing::AdvanceClock(c.advanceMs);
    ASSERT_EQ(1u, qor_nettools_testing::ReleaseHeldPortDetects());
    const std::vector<Progress> seen = settled();
    ASSERT_EQ(before + 1, seen.size());
    EXPECT_EQ(c.result, seen.back().result);
    EXPECT_EQ(c.delay, seen.back().info.delay);
  }
}

TEST_F(DialTestTest, ResultsOfAnEarlierRunAreDropped) {
  qor_nettools_testing::SetPortAnswerMode(PortAnswerMode::kHeld);
  storeConfig(configJson({nodeJson("relay", "tcp", "a.example", 80), nodeJson("web", "http", "web.example", 443)}));
  // Both runs start before any answer is released, so the answers of run 1 arrive when the current
  // serial is already 2.
  dial().NetDialTest(1);
  dial().NetDialTest(2);
  commonlib_testing::LogCapture log;
  // Two runs of two probes each. The two answers with serial 1 are logged and dropped, whether
  // they came from a TCP or an HTTP probe, and two notifications remain.
  ASSERT_EQ(4u, qor_nettools_testing::ReleaseHeldPortDetects());
  const std::vector<Progress> seen = settled();
  EXPECT_EQ(2u, log.count("sn[1] != m_sn[2]"));
  ASSERT_EQ(2u, seen.size());
  for (const Progress& progress : seen) {
    EXPECT_EQ(2u, progress.info.sn);
  }
}

// The HTTP base is stored before the first server-state probe: an answer that
// arrives while the next probe is still being started is timed from this run.
TEST_F(DialTestTest, AnAnswerDuringTheStartOfLaterProbesIsTimedFromThisRun) {
  storeConfig(configJson({nodeJson("web", "http", "one.example", 443), nodeJson("web", "http", "two.example", 443)}));
  qor_nettools_testing::ScriptServerState("one.example", 1);
  qor_nettools_testing::ScriptServerState("two.example", 1);
  // A complete first run leaves its start time in the shared instance, the stale value that the
  // second run must replace in time.
  dial().NetDialTest(1);
  ASSERT_TRUE(qor_nettools_testing::WaitPortDetectIdle());
  // Sets the two start times apart: measured from run 1, the answer would show 10000 / 5 = 2000
  // and not 0.
  mirt_testing::AdvanceClock(10000);

  qor_nettools_testing::ResetPortDetect();
  qor_nettools_testing::ScriptServerState("one.example", 1);
  qor_nettools_testing::ScriptServerState("two.example", 1);
  qor_nettools_testing::SetPortAnswerMode(PortAnswerMode::kHeld);
  // The hook runs inside NetDialTest, as a server-state probe is being started. On the second node
  // it releases the held answer of the first and waits for its delivery, so the delay is worked
  // out before the run has finished starting.
  qor_nettools_testing::SetServerStateCallHook([](const tagSERVER_STATE_REQUEST& request) {
    if (request.targets.at(0).domain == "two.example") {
      qor_nettools_testing::ReleaseHeldPortDetects();  // the first probe's answer
      qor_nettools_testing::WaitPortDetectIdle();
    }
  });
  dial().NetDialTest(2);
  bool found = false;
  for (const Progress& progress : settled()) {
    // The first run also reported one.example, with serial 1, so the serial is checked as well.
    if (progress.info.sn == 2 && progress.info.domain == "one.example") {
      found = true;
      EXPECT_EQ(0, progress.info.delay);
    }
  }
  // Without this the test would pass if the notification never came, as the loop would have
  // compared nothing.
  EXPECT_TRUE(found);
}

TEST_F(DialTestTest, AMediaRelayNameIsResolvedInTheFamilyItem69Asks) {
  qor_dns_testing::SetAnswer("mrc.example", {"10.9.9.9"});
  storeConfig(configJson({nodeJson("mrc", "tcp", "mrc.example", 80)}));
  struct Case {
    int32_t item69;
    uint8_t isPrivate;  // IPv6 asked: no answer, so not private
  };
  for (const Case& c : std::vector<Case>{{0, 1}, {1, 0}}) {
    SCOPED_TRACE(c.item69);
    qor_nettools_testing::ResetPortDetect();
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_DETECT_ADDRESS_FAMILY, c.item69);
    dial().NetDialTest(9);
    const auto requests = qor_nettools_testing::ConnectivityRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(c.isPrivate, requests[0].targets[0].isPrivate);
  }
  // One lookup per run: the second run asks again and does not reuse the first answer.
  EXPECT_EQ(2u, qor_dns_testing::AskedHosts().size());
}

TEST_F(DialTestTest, WithoutACounterFrequencyTheRunTimeIsAllOnes) {
  // In this process an earlier test may already have built the instance. A fresh process lets the
  // frequency be set to 0 before getInst is first called.
  runInFreshProcess([] {
    win32compat_testing::SetPerformanceFrequency(0);
    commonlib_testing::LogCapture log;
    // All ones marks a run time that cannot be computed, as there is no frequency to divide the
    // counter by.
    EXPECT_EQ(0xFFFFFFFFu, LoginNetDialTest::getInst()->GetRuntime());
    EXPECT_TRUE(log.contains("get_runtime_win: m_freqTime is null"));
  });
}

}  // namespace
}  // namespace loginlogic

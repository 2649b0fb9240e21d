// The network diagnosis: the seven probes, addresses taken from the telemetry
// library's list when the input has none, the refusal to start with a short
// list, the once-per-process start after the first successful authorisation,
// and the proxy white list.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "loginlogic_detect_firewall.h"
#include "loginlogic_kro.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_nettools/fw_detect_testing.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/detect_nodes.h"
#include "qor_track/testing.h"
#include "zel_utils/testing.h"

namespace loginlogic {
namespace {

struct Probe {
  std::string address;
  uint16_t port;
  uint8_t protocol;
};

// Also checks what holds for every probe on its way out: ipType equals the position, and result
// and isProxy are still 0.
std::vector<Probe> probesOf(const qor_nettools_testing::FwDetectCall& call) {
  std::vector<Probe> probes;
  for (size_t i = 0; i < call.probes.size(); ++i) {
    EXPECT_EQ(static_cast<int32_t>(i), call.probes[i].ipType);
    EXPECT_EQ(0, call.probes[i].result);
    EXPECT_EQ(0, call.probes[i].isProxy);
    probes.push_back({call.probes[i].address, call.probes[i].port, call.probes[i].protocol});
  }
  return probes;
}

void expectProbes(const std::vector<Probe>& expected, const std::vector<Probe>& actual) {
  // Guards the indexing below against lists of different length. A failed ASSERT leaves only this
  // helper, so the calling test carries on.
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].address, actual[i].address);
    EXPECT_EQ(expected[i].port, actual[i].port);
    EXPECT_EQ(expected[i].protocol, actual[i].protocol);
  }
}

// One entry per probe, each named after its index, so an address in a request shows which slot it
// was taken from.
const std::vector<std::string> kPlatformList = {"list-0", "list-1", "list-2", "list-3",
                                                 "list-4", "list-5", "list-6"};

class FirewallDiagnosisTest : public manager_testing::ManagerFixture {
 protected:
  // The recorded calls are cleared before and after each test, so that a test counts only its own
  // and leaves none behind.
  void SetUp() override {
    ManagerFixture::SetUp();
    qor_nettools_testing::ResetFwDetect();
  }
  void TearDown() override {
    qor_nettools_testing::ResetFwDetect();
    ManagerFixture::TearDown();
  }
};

TEST_F(FirewallDiagnosisTest, SevenProbesInOrderWithTheDefaultSpecialPort) {
  // The three addresses serve seven probes: the first only probe 0, the second probes 1 and 4, the
  // third probes 2, 3, 5 and 6. With specialPort left unset, probe 3 uses 5188.
  FwDetectAddrInfo info;
  info.address1 = "public.example";
  info.address2 = "normal.example";
  info.address3 = "special.example";
  FireWallDetectManager::getInst().detectFwStart(info);
  const auto calls = qor_nettools_testing::FwDetectCalls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(0x12345678u, calls[0].id);
  expectProbes({{"public.example", 443, 1},
                {"normal.example", 443, 1},
                {"special.example", 443, 1},
                {"special.example", 5188, 2},
                {"normal.example", 10002, 2},
                {"special.example", 5061, 1},
                {"special.example", 10002, 2}},
               probesOf(calls[0]));
  // With all three addresses given, the platform list is not asked for at all.
  EXPECT_EQ(0, qor_track::testing::FwDetectIpsCalls());

  // The filled list comes back on the tools' thread and becomes one telemetry event.
  ASSERT_TRUE(qor_nettools_testing::WaitFwDetectIdle());
  size_t events = 0;
  for (const auto& call : qor_track::testing::CallsOf("Track_AddUserTrack")) {
    events += call.args["eventName"].asString() == "ut_event_sdk_fw_detect" ? 1 : 0;
  }
  EXPECT_EQ(1u, events);
}

// The fallback goes by the probe's index, not by the missing address. The third address is empty
// here, so the four probes that would share it get list-2, list-3, list-5 and list-6. The special
// port 7000 changes probe 3 only.
TEST_F(FirewallDiagnosisTest, EmptyAddressesComeFromThePlatformListByProbeIndex) {
  qor_track::testing::SetFwDetectIps(kPlatformList);
  FwDetectAddrInfo info;
  info.address2 = "normal.example";
  info.specialPort = 7000;
  FireWallDetectManager::getInst().detectFwStart(info);
  const auto calls = qor_nettools_testing::FwDetectCalls();
  ASSERT_EQ(1u, calls.size());
  expectProbes({{"list-0", 443, 1},
                {"normal.example", 443, 1},
                {"list-2", 443, 1},
                {"list-3", 7000, 2},
                {"normal.example", 10002, 2},
                {"list-5", 5061, 1},
                {"list-6", 10002, 2}},
               probesOf(calls[0]));
  // Read once, shared by every probe.
  EXPECT_EQ(1, qor_track::testing::FwDetectIpsCalls());
}

TEST_F(FirewallDiagnosisTest, AShortPlatformListStartsNothing) {
  // Six entries could still serve the first probe, yet nothing is started: the length is checked
  // against the full set, and the log names ipType 0, the first probe that needs the list.
  qor_track::testing::SetFwDetectIps(std::vector<std::string>(kPlatformList.begin(), kPlatformList.end() - 1));
  commonlib_testing::LogCapture log;
  FireWallDetectManager::getInst().detectFwStart(FwDetectAddrInfo());
  EXPECT_TRUE(log.contains("detect ipList is not enough(size=6, ipType=0)"));
  EXPECT_TRUE(qor_nettools_testing::FwDetectCalls().empty());
}

TEST_F(FirewallDiagnosisTest, WhiteListTakesADotAndTheIntranetDomainAtTheEnd) {
  const std::string path = tempDir() + "/sdk_common_config.json";
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before it is read.
  std::ofstream(path) << R"({"zel_intranet":"corp.example"})";
  commonutil::testing::SetCommonConfigPath(path);
  struct Case {
    const char* address;
    bool inList;
  };
  // The address must end in .corp.example. The bare domain lacks the dot, hostcorp.example has the
  // domain without a dot before it, and the .net address has it in the middle.
  for (const Case& c : std::vector<Case>{{"host.corp.example", true},
                                         {"a.b.corp.example", true},
                                         {"corp.example", false},
                                         {"hostcorp.example", false},
                                         {"host.corp.example.net", false},
                                         {"", false}}) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(c.inList, FireWallDetectManager::isInProxyWhiteList(c.address));
  }

  // The host accepted above is refused once the key is gone, so the file is read again for a check
  // and not remembered from the first one.
  std::ofstream(path, std::ios::trunc) << "{}";
  commonlib_testing::LogCapture log;
  EXPECT_FALSE(FireWallDetectManager::isInProxyWhiteList("host.corp.example"));
  EXPECT_TRUE(log.contains("the sdkCommonConfig sdk config file not find key the zel_intranet ."));
}

// The first successful authorisation of the process starts the diagnosis from
// the result; later successes do not, nor a first login to the international site.
class FirstDiagnosisTest : public manager_testing::ManagerFixture {
 protected:
  // The site's gateway address becomes the diagnosis's second address, and the specialSbcPort
  // item, held as text, becomes its special port.
  static LoginResultInfo success() {
    LoginResultInfo result;
    result.result = 0;
    result.sno = 0;
    SiteInfo site;
    MediaAccessNode node;
    node.pvxUri = "pvx.example";
    site.mediaAccessNodes.push_back(node);
    result.siteInfoList.push_back(site);
    CorpConfigItem port;
    port.name = "specialSbcPort";
    port.value = "6100";
    result.corpConfigInfo.configItems.push_back(port);
    return result;
  }
  // Puts the login state back to logging in before the result is handed over, so that a second
  // call does not start from the state the first one left.
  static void authorise(const std::string& address) {
    LoginKroInfo info;
    info.loginFlag = 1;
    info.loginAddress = address;
    info.loginPort = 443;
    LoginKRO::getInst().setLoginKroInfo(info);
    LoginKRO::getInst().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
    LoginKRO::getInst().loginResultProc(success());
  }
};

TEST_F(FirstDiagnosisTest, OnceAfterTheFirstSuccessWithTheResultsAddressAndPort) {
  runInFreshProcess([] {
    mirt_testing::UseManualClock(1000000);
    // Must come before the first authorisation: the login result supplies no address for probe 0,
    // and without a full list the diagnosis would not start.
    qor_track::testing::SetFwDetectIps(kPlatformList);
    ASSERT_EQ(0, LoginKRO::getInst().init(""));
    authorise("gateway.example");
    authorise("gateway.example");
    const auto calls = qor_nettools_testing::FwDetectCalls();
    // Two successes, one call. Being limited to once per process, this can only be tested in a
    // fresh one.
    ASSERT_EQ(1u, calls.size());
    const std::vector<Probe> probes = probesOf(calls[0]);
    ASSERT_EQ(7u, probes.size());
    EXPECT_EQ("list-0", probes[0].address);
    EXPECT_EQ("pvx.example", probes[1].address);
    EXPECT_EQ(6100, probes[3].port);
  });
}

TEST_F(FirstDiagnosisTest, NotForTheInternationalSite) {
  runInFreshProcess([] {
    mirt_testing::UseManualClock(1000000);
    // The list is filled here too, so that the missing call cannot be put down to a short list.
    qor_track::testing::SetFwDetectIps(kPlatformList);
    ASSERT_EQ(0, LoginKRO::getInst().init(""));
    authorise("gateway.intl.example");
    // An ordinary login would start the diagnosis if it were the first. The international one
    // before it has used up that single chance, so still nothing is sent.
    authorise("gateway.example");
    EXPECT_TRUE(qor_nettools_testing::FwDetectCalls().empty());
  });
}

}  // namespace
}  // namespace loginlogic

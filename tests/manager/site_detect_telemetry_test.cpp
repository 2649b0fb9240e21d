// Telemetry of the gateway login and of the detections: the gateway event's
// keys (the app-id part only for auth type 3), the gateway's own records with
// their conference mode and the no-network ping that completes a failed login,
// the firewall probe summary, and the site-detection body's site names.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "loginlogic_kro_telemetry.h"
#include "loginlogic_utils.h"
#include "qor_nettools/fw_detect.h"
#include "qor_track/testing.h"
#include "site_detect_fixture.h"
#include "zel_utils/ping.h"

namespace {

using loginlogic::LoginKRO;
using loginlogic::LoginUtils;
using manager_testing::SiteDetectFixture;
namespace tt = qor_track::testing;

// Fires the telemetry functions, directly or through the login state machine, and reads back the
// recorded Track_FinishEvent and Track_AddUserTrack calls to compare names, codes and bodies. The
// helpers build one filled-in login request and single probe items, so a test changes only the
// value its rule depends on. The recorder keeps collecting until it is reset, so a test that fires
// repeatedly either resets it before each round or counts the calls it expects. Key order is part
// of what is checked, which is why bodies are read both as text and as parsed objects.
constexpr int kNoNetwork = 412200003;

// Takes the names from the parsed object and puts them back in sent order by where each one first
// stands in the raw text. This needs compact JSON with no space before the colon, and a flat body,
// since a nested key of the same name could be found first.
std::vector<std::string> keys(const tt::Call& call) {
  // The text keeps the order; the parsed object does not.
  const std::string text = call.args["bodyText"].asString();
  std::vector<std::string> out = call.args["body"].getMemberNames();
  std::sort(out.begin(), out.end(), [&text](const std::string& a, const std::string& b) {
    // The opening quote matters: without it, searching for site_name would also hit the tail of
    // select_site_name and report the wrong position.
    return text.find("\"" + a + "\":") < text.find("\"" + b + "\":");
  });
  return out;
}

// The proxy and the app-id values are filled in whatever the auth type, so a body that carries or
// lacks the app-id part shows the effect of authType alone. The filled proxy is also why the tests
// below expect isProxy to be 1.
loginlogic::LoginKroInfo request(int authType) {
  loginlogic::LoginKroInfo info;
  info.loginKroAuthType = authType;
  info.loginAddress = "gw.example";
  info.loginPort = 8443;
  info.loginUserAgent = "agent/1";
  info.softwareType = "desk";
  info.isVerify = 1;
  info.isLargeTicket = 1;
  info.proxy.m_strProxyServer = "10.20.30.40";
  info.proxy.m_iProxyPort = 3128;
  info.appIdInfo.m_appId = "app-1";
  info.appIdInfo.m_corpId = "corp-1";
  info.appIdInfo.m_clienType = 4;
  info.appIdInfo.m_userId = "user-7";
  info.appIdInfo.m_userName = "Alice";
  return info;
}

FwDetectItem probe(uint8_t result, int32_t kind, const std::string& address = "10.0.0.1", uint16_t port = 443) {
  FwDetectItem item;
  item.result = result;
  item.ipType = kind;
  item.address = address;
  item.port = port;
  return item;
}

// Adds a ping reset on both sides of each test, so scripted answers and recorded requests do not
// leak into the next one.
class DetectTelemetryTest : public SiteDetectFixture {
 protected:
  void SetUp() override {
    SiteDetectFixture::SetUp();
    commonutil::testing::ResetPing();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the ping state goes first, while the base fixture is
    // still set up.
    commonutil::testing::ResetPing();
    SiteDetectFixture::TearDown();
  }
};

// Compares whole ordered lists, so a missing, additional or moved key fails the test. Types 0 and
// 12 must give the same body, and type 3 the same body with five more keys.
TEST_F(DetectTelemetryTest, TheGatewayEventKeepsItsKeysAndAddsTheAppIdPartOnlyForType3) {
  const std::vector<std::string> common = {
      "isSuccess", "isThirdPartyAuth", "isLargeTicket", "loginAddress", "finalLoginAddress", "loginPort",
      "userAgent", "softwareType",     "isVerify",      "isProxy",      "proxyAddress",      "proxyPort",
      "delayTime", "lossPacketRate",   "confMode",      "isCanCreateWebinar"};
  for (int authType : {0, 3, 12}) {
    SCOPED_TRACE(authType);
    // Without this, at(0) below would keep returning the event of the first auth type.
    tt::Reset();
    loginlogic::UtLoginKroValues values;
    values.isThirdPartyAuth = authType;
    // The user id is set for each auth type, but it is searched for in the text only for type 3,
    // where the userId key is present and its value must not appear in clear.
    values.userId = "user-7";
    LoginUtils::utFinishEventLoginKro("ut_event_index_login_kro", "0", "", values);
    const tt::Call call = tt::CallsOf("Track_FinishEvent").at(0);
    std::vector<std::string> expected = common;
    if (authType == 3) {
      // The five app-id keys stand between the common keys and serverRequestId, so they are
      // appended before that last key is.
      expected.insert(expected.end(), {"appId", "corpId", "clientType", "userId", "userName"});
      EXPECT_EQ(std::string::npos, call.args["bodyText"].asString().find("user-7")) << "filtered";
    }
    expected.push_back("serverRequestId");
    EXPECT_EQ(expected, keys(call));
    // The caller passes an index name and the event name is derived from it:
    // ut_event_index_login_kro becomes ut_event_sdk_login_kro. The reconnect call after the loop
    // shows that the name follows the argument.
    EXPECT_EQ("ut_event_sdk_login_kro", call.args["eventName"].asString());
  }
  tt::Reset();
  LoginUtils::utFinishEventLoginKro("ut_event_index_reconnect_kro", "0", "", {});
  EXPECT_EQ("ut_event_sdk_reconnect_kro", tt::CallsOf("Track_FinishEvent").at(0).args["eventName"].asString());
}

// Runs the same successful login with two conference modes, so that only the confMode text may
// differ: mode 0 is reported as MCU and mode 2 as MMR.
TEST_F(DetectTelemetryTest, TheGatewaysSuccessRecordNamesTheConferenceModeAndTheRequestId) {
  for (int confMode : {0, 2}) {
    SCOPED_TRACE(confMode);
    tt::Reset();
    loginlogic::LoginResultInfo result;
    result.corpConfigInfo.confMode = confMode;
    result.kroRequestId = "req-42";
    result.isCanCreateWebinar = true;
    // The proxy fields checked below come from the request, while the conference mode, request id
    // and webinar flag come from the result.
    loginlogic::finishKroLoginTelemetry("ut_event_index_login_kro", "0", request(0), &result, 1);
    const tt::Call call = tt::CallsOf("Track_FinishEvent").at(0);
    const Json::Value body = call.args["body"];
    EXPECT_EQ("ut_event_index_login_kro", call.args["indexName"].asString());
    EXPECT_EQ(1, body["isSuccess"].asInt());
    EXPECT_EQ(confMode == 0 ? "MCU" : "MMR", body["confMode"].asString());
    // No ping took part in this login, so both measured values are the text NA and not a number.
    EXPECT_EQ("NA", body["delayTime"].asString());
    EXPECT_EQ("NA", body["lossPacketRate"].asString());
    EXPECT_EQ("req-42", body["serverRequestId"].asString());
    EXPECT_TRUE(body["isCanCreateWebinar"].asBool());
    EXPECT_EQ(1, body["isProxy"].asInt());
    EXPECT_EQ(3128, body["proxyPort"].asInt());
  }
}

// Follows a failed login through the state machine: the failure event with the no-network result
// starts a ping, and when the ping is done it finishes the login index a second time with its
// measurements. The two finishes are told apart by their codes.
TEST_F(DetectTelemetryTest, ANoNetworkFailurePingsTheCloudDomainAndThePingFinishesTheEventWithCode3) {
  const std::string configPath = tempDir() + "/common.json";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before its path is handed on.
  std::ofstream(configPath) << R"({"kdy_domain":"cloud.example.net"})";
  commonutil::testing::SetCommonConfigPath(configPath);
  // The 10, 3 and 40 return below as a loss of 30, that is 3 out of 10 in percent, and a delay of
  // 40.
  commonutil::testing::SetPingScript({true, false, 10, 3, 40});
  loginlogic::LoginResultInfo result;
  result.result = kNoNetwork;
  LoginKRO& kro = LoginKRO::getInst();
  loginlogic::LoginKroInfo info = request(0);
  info.autoReTryWhenLoginTimeout = 0;  // the failure ends the login
  kro.setLoginKroInfo(info);
  // The state is set by hand so that the failure event arrives during a running login, without a
  // real login having been started.
  kro.setKroState(loginlogic::LOGINLOGIC_E_KRO_STATUS_LOGINING);
  onMainWorker([&kro, &result] { kro.runStateMachine(loginlogic::KRO_EVENT_LOGIN_FAIL, &result); });
  // The ping ends on its own time, so the recorder may be read only after this wait. A timeout
  // stops the test here, before it judges an incomplete list.
  ASSERT_TRUE(commonutil::testing::WaitPingIdle());
  commonutil::testing::SetCommonConfigPath("");

  const auto pings = commonutil::testing::PingRequests();
  ASSERT_EQ(1u, pings.size());
  EXPECT_EQ(1u, pings[0].callId);
  EXPECT_STREQ("cloud.example.net", pings[0].params.at(0).address);
  // loginFailAfterProc finishes the index once more; the ping's finish may
  // come before or after it (the stand-in measures at once).
  std::vector<tt::Call> finished = tt::CallsOf("Track_FinishEvent");
  // Must be an ASSERT, since the lines below index both entries.
  ASSERT_EQ(2u, finished.size());
  // Puts the pair into a fixed order whatever the timing was: the login failure first, the ping's
  // finish second.
  if (finished[0].args["code"].asString() == "3") {
    std::swap(finished[0], finished[1]);
  }
  EXPECT_EQ(std::to_string(kNoNetwork), finished[0].args["code"].asString());
  EXPECT_EQ("3", finished[1].args["code"].asString());
  const Json::Value body = finished[1].args["body"];
  EXPECT_EQ("ut_event_index_login_kro", finished[1].args["indexName"].asString());
  EXPECT_EQ("40", body["delayTime"].asString());
  EXPECT_EQ("30", body["lossPacketRate"].asString());
  // Unlike the successful record, this one has no conference mode to name, so NA is sent; the
  // final address and the request id stay empty.
  EXPECT_EQ("NA", body["confMode"].asString());
  EXPECT_EQ("", body["finalLoginAddress"].asString());
  EXPECT_EQ("", body["serverRequestId"].asString());
}

// Checks two events that take their data from the login request by different ways: the change of
// site reads the request stored in the gateway login, while the anonymous registration gets it as
// an argument.
TEST_F(DetectTelemetryTest, AChangeOfSiteAndAnAnonymousRegistrationFinishTheirEventsFromTheRequest) {
  loginlogic::LoginKroInfo info = request(3);
  info.bindAnonymous.param1 = "Guest";
  info.bindAnonymous.param2 = "guest-user";
  info.bindAnonymous.param3 = "partner-x";
  // Must come before the notification, which is given no request and so can only report the stored
  // one.
  LoginKRO::getInst().setLoginKroInfo(info);
  const char record[512] = {};
  // The first argument returns unchanged as the code of the finished event.
  LoginKRO::qorLoginCBKroChangeSiteRequestNotify(412100099, 1, record);
  loginlogic::LoginResultInfo result;
  result.kroRequestId = "req-9";
  loginlogic::finishKroAnonymousRegisterTelemetry("0", info, &result, 1);

  const std::vector<tt::Call> finished = tt::CallsOf("Track_FinishEvent");
  ASSERT_EQ(2u, finished.size());
  const Json::Value site = finished[0].args["body"];
  EXPECT_EQ("ut_event_index_login_kro", finished[0].args["indexName"].asString());
  EXPECT_EQ("412100099", finished[0].args["code"].asString());
  for (const char* key : {"delayTime", "lossPacketRate", "confMode"}) {
    EXPECT_EQ("NA", site[key].asString()) << key;
  }
  EXPECT_EQ("app-1", site["appId"].asString()) << "auth type 3 carries the app-id part";
  EXPECT_EQ("gw.example", site["loginAddress"].asString());

  const Json::Value anonymous = finished[1].args["body"];
  EXPECT_EQ("ut_event_index_anonymous_register", finished[1].args["indexName"].asString());
  EXPECT_EQ("ut_event_sdk_anonymous_register", finished[1].args["eventName"].asString());
  // The three numbered parameters become named keys: param1 is name, param2 is user and param3 is
  // channelPartner.
  EXPECT_EQ("Guest", anonymous["name"].asString());
  EXPECT_EQ("guest-user", anonymous["user"].asString());
  EXPECT_EQ("partner-x", anonymous["channelPartner"].asString());
  EXPECT_EQ("req-9", anonymous["serverRequestId"].asString());
  EXPECT_EQ(1, anonymous["isProxy"].asInt());
}

// The cases show what the result is not. With probes 1, 3 and 4 answered it is 2, so it is neither
// the number of answers, which is 3, nor the last probe that answered. With only probes 5 and 6
// answered it is 0, so those two do not raise it.
TEST_F(DetectTelemetryTest, TheFirewallProbeSummaryFollowsTheResultRule) {
  const struct {
    const char* name;
    std::vector<uint8_t> success;  // of the seven probes, kinds 0..6
    const char* result;            // null: nothing sent
  } cases[] = {
      {"all answered", {1, 1, 1, 1, 1, 1, 1}, "4"},
      {"only the first", {1, 0, 0, 0, 0, 0, 0}, "1"},
      {"none", {0, 0, 0, 0, 0, 1, 1}, "0"},
      {"first failed, second answered", {0, 1, 0, 1, 1, 0, 0}, "2"},
      {"a failed fifth still gives 4", {1, 1, 1, 1, 0, 0, 0}, "4"},
      {"six probes", {1, 1, 1, 1, 1, 1}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tt::Reset();
    std::vector<FwDetectItem> probes;
    for (std::size_t i = 0; i < c.success.size(); ++i) {
      // The position doubles as the kind, so entry i of the success list describes kind i.
      probes.push_back(probe(c.success[i], static_cast<int32_t>(i)));
    }
    // Set on the first probe only, and that is enough for the summary to report isProxy as 1.
    probes[0].isProxy = 1;
    LoginUtils::utAddUserFWDetect(0x12345678, 0, 0, probes);
    const auto added = tt::CallsOf("Track_AddUserTrack");
    if (c.result == nullptr) {
      EXPECT_TRUE(added.empty());
      // With six probes nothing was recorded, so the checks below would have no entry to index and
      // no expected text to compare.
      continue;
    }
    ASSERT_EQ(1u, added.size());
    EXPECT_EQ("ut_event_sdk_fw_detect", added[0].args["eventName"].asString());
    EXPECT_EQ("1", added[0].args["code"].asString());
    EXPECT_EQ("0", added[0].args["detail"].asString());
    EXPECT_EQ(c.result, added[0].args["body"]["result"].asString());
    EXPECT_EQ(1u, added[0].args["body"]["isProxy"].asUInt());
    EXPECT_EQ("10.0.0.1:443", added[0].args["body"]["publicIP"].asString());
    EXPECT_EQ(c.success[0], added[0].args["body"]["publicRet"].asInt());
    // Two keys for the whole summary, isProxy and result, and two for each of the seven probes,
    // such as publicIP and publicRet: 2 + 7 * 2 = 16.
    EXPECT_EQ(2u + 7u * 2u, keys(added[0]).size());
  }
  tt::Reset();
  // Seven answered probes satisfy the count, so the single kind of 7 set on the next line is the
  // only reason left for sending nothing.
  std::vector<FwDetectItem> unknownKind(7, probe(1, 0));
  unknownKind[3].ipType = 7;
  LoginUtils::utAddUserFWDetect(0, 0, 0, unknownKind);
  EXPECT_TRUE(tt::CallsOf("Track_AddUserTrack").empty()) << "a kind above 6 sends nothing";
}

// The same measured record, with index 1, is reported against an empty list and then a list of
// two. Each name is looked up in the stored sites and its key is left out when there is no such
// site, so no empty name is sent.
TEST_F(DetectTelemetryTest, TheSiteDetectionBodyNamesOnlySitesThatExist) {
  tagBW_MULTI_SITE_DETECT_RESULT r{};
  r.index = 1;
  r.score = 77;
  storeSites({});
  LoginUtils::utFinishEventSiteDetect("ut_event_index_site_detect", "0", r, 0);
  storeSites({site("a", ""), site("b", "")});
  // The 5 is used twice: as the code of the event, and as the selected index, which a list of two
  // cannot resolve.
  LoginUtils::utFinishEventSiteDetect("ut_event_index_site_detect", "5", r, 0);
  const auto finished = tt::CallsOf("Track_FinishEvent");
  ASSERT_EQ(2u, finished.size());
  const Json::Value empty = finished[0].args["body"];
  EXPECT_FALSE(empty.isMember("select_site_name"));
  EXPECT_FALSE(empty.isMember("site_name"));
  EXPECT_FALSE(empty.isMember("default_site_name"));
  EXPECT_TRUE(empty.isMember("local_ip"));
  const Json::Value two = finished[1].args["body"];
  EXPECT_FALSE(two.isMember("select_site_name")) << "index 5 is outside the list";
  // The record's index 1 picks b, and the default name is that of the first stored site, a.
  EXPECT_EQ("b", two["site_name"].asString());
  EXPECT_EQ("a", two["default_site_name"].asString());
  EXPECT_EQ("5", finished[1].args["code"].asString());
  EXPECT_TRUE(finished[1].args["detail"].isNull());
  EXPECT_EQ("local_ip", keys(finished[1]).back());
  // Positions count from zero, so errorCode is the sixteenth key. This holds for a body without
  // select_site_name, as here.
  EXPECT_EQ("errorCode", keys(finished[1])[15]);
}

}  // namespace

// The ping that completes a failed middle-ground login's telemetry: the
// request records handed to the utility module, the delay and loss texts of
// the measurement delivered on the utility module's thread, and the events
// that are not finished.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "logiclogic_middle_ground.h"
#include "loginlogic_utils.h"
#include "manager_fixture.h"
#include "middle_ground_access.h"
#include "qor_commonlib/testing.h"
#include "qor_track/testing.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"

namespace {

using namespace loginlogic;
namespace ut = commonutil::testing;

// Starts pings through LoginUtils::StartPingAddr, lets the utility module answer from a script and
// reads the finished telemetry events from the journal. The fixture plants the input of a failed
// login, a test sets its PingScript before it starts the ping, and WaitPingIdle blocks until the
// measurement has been delivered, so that journal and log can be read. The call id passed with the
// ping decides whose event is finished: 0 for the middle ground, 1 for the gateway. The last test
// goes below this layer and gives its own callback straight to the utility module.
constexpr const char* kIndex = "ut_event_index_login_middleground";

class MiddleGroundPingTest : public manager_testing::ManagerFixture {
 protected:
  // Runs the base set-up first, then plants the failed login's input. The key-order test expects
  // these values literally in the event text, so a change here, such as another port than 8443,
  // has to be made there as well.
  void SetUp() override {
    ManagerFixture::SetUp();
    LoginMiddleGroundInfo info;
    info.authType = 5;
    info.middleGroundAuthMode = 2;
    info.tenantid = "tenant-7";
    info.middleGroundAddress = "mg.test.local";
    info.middleGroundPort = 8443;
    info.middleGroundUserAgent = "agent/1";
    info.isVerify = 1;
    // With a proxy server set the event carries isProxy 1, and the server's name appears in it
    // only in filtered form.
    info.proxyInfo.m_strProxyServer = "proxy.corp.example";
    info.proxyInfo.m_iProxyPort = 3128;
    MiddleGroundTestAccess::setFailedLoginInfo(info);
  }

  // Pings the cloud domain for a failed middle-ground login and waits for the
  // measurement to be delivered.
  static void pingFailedLogin(uint32_t callId = 0) {
    LoginUtils::StartPingAddr({{0, "cloud.example"}}, callId);
    // A fatal assertion leaves just this helper, not the calling test, which goes on to its own
    // checks with the failure recorded.
    ASSERT_TRUE(ut::WaitPingIdle());
  }

  // Covers everything journaled since the last clear, so a test that loops over cases clears the
  // journal before each ping.
  static std::vector<qor_track::testing::Call> finishedEvents() {
    return qor_track::testing::CallsOf("Track_FinishEvent");
  }
};

// The loss is the whole percentage of lost over sent: 3 of 10 gives 30 and 1 of 3 gives 33. A
// delay of kZelPingNoDelay becomes 5000. Nothing sent counts as a total loss, and its delay reads
// 5000 although the script says 12.
TEST_F(MiddleGroundPingTest, MeasurementBecomesDelayAndLossTexts) {
  struct Case {
    uint32_t sent;
    uint32_t lost;
    uint32_t delay;
    const char* delayTime;
    const char* lossPacketRate;
  };
  // The cap on the loss shows in the last row: 4 lost of 3 sent would otherwise read 133.
  const std::vector<Case> cases = {
      {0, 0, 12, "5000", "100"},
      {10, 3, 40, "40", "30"},
      {5, 0, commonutil::kZelPingNoDelay, "5000", "0"},
      {3, 1, 25, "25", "33"},  // truncated, not rounded
      {5, 5, commonutil::kZelPingNoDelay, "5000", "100"},
      // A record claiming more lost than sent is capped, never overflows.
      {1, 0xFFFFFFFFu, 7, "7", "100"},
      {3, 4, 7, "7", "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sent " << c.sent << ", lost " << c.lost << ", delay " << c.delay);
    qor_track::testing::ClearJournal();
    ut::PingScript script;
    script.sentCount = c.sent;
    script.lostCount = c.lost;
    script.delayMs = c.delay;
    ut::SetPingScript(script);
    pingFailedLogin();

    const auto events = finishedEvents();
    // Stops the test before events[0] is read from an empty list.
    ASSERT_EQ(1u, events.size());
    const Json::Value& args = events[0].args;
    EXPECT_EQ(kIndex, args["indexName"].asString());
    EXPECT_EQ("ut_event_sdk_login_middleground", args["eventName"].asString());
    EXPECT_EQ("10003", args["code"].asString());
    EXPECT_EQ("", args["detail"].asString());
    EXPECT_EQ(c.delayTime, args["body"]["delayTime"].asString());
    EXPECT_EQ(c.lossPacketRate, args["body"]["lossPacketRate"].asString());
  }
}

// Compares the raw text, because a parsed Json::Value sorts its members by name and would no
// longer show the order in which they were written.
TEST_F(MiddleGroundPingTest, EventCarriesTheFailedLoginsInputInItsKeyOrder) {
  ut::PingScript script;
  script.sentCount = 10;
  script.lostCount = 3;
  script.delayMs = 40;
  ut::SetPingScript(script);
  pingFailedLogin();

  const auto events = finishedEvents();
  ASSERT_EQ(1u, events.size());
  // Computed with FilterWord instead of written out, so the expected text follows the filter's own
  // masking. The assertion after it makes sure that the filter changes this name at all.
  const std::string proxy = commonutil::CommonUtilPrivateManager::FilterWord("proxy.corp.example",
                                                                           commonutil::FILTER_WORD_TYPE_GENERAL);
  ASSERT_NE("proxy.corp.example", proxy);
  // The two measured values come last and are JSON strings, while ports and flags are numbers.
  const std::string expected =
      std::string("{\"isSuccess\":0,\"authType\":5,\"authMode\":2,\"tenantId\":\"tenant-7\",") +
      "\"middleGroundAddress\":\"mg.test.local\",\"middleGroundPort\":8443,\"middleGroundUserAgent\":\"agent/1\"," +
      "\"isVerify\":1,\"isProxy\":1,\"proxyAddress\":\"" + proxy + "\",\"proxyPort\":3128," +
      "\"delayTime\":\"40\",\"lossPacketRate\":\"30\"}";
  EXPECT_EQ(expected, events[0].args["bodyText"].asString());
}

// Ids 9, 2, 5 and 7 go in; the request takes them in ascending order and ends after three, so 2, 5
// and 7 are pinged and 9 is dropped. The address that does not fit keeps its record with an empty
// text and leaves a log line.
TEST_F(MiddleGroundPingTest, RequestHoldsTheFirstThreeAddressesInKeyOrder) {
  const std::string tooLong(300, 'a');
  commonlib_testing::LogCapture log;
  LoginUtils::StartPingAddr({{9, "ninth.example"}, {2, "second.example"}, {5, tooLong}, {7, "seventh.example"}}, 0);
  ASSERT_TRUE(ut::WaitPingIdle());

  const auto requests = ut::PingRequests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ(0u, requests[0].callId);
  struct Expected {
    int id;
    std::string address;
  };
  const std::vector<Expected> expected = {{2, "second.example"}, {5, ""}, {7, "seventh.example"}};
  ASSERT_EQ(expected.size(), requests[0].params.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const commonutil::tagZelPingParam& param = requests[0].params[i];
    SCOPED_TRACE(testing::Message() << "record " << i);
    EXPECT_EQ(expected[i].id, param.id);
    EXPECT_EQ(expected[i].address, std::string(param.address));
    EXPECT_EQ(5u, param.packetCount);
    EXPECT_EQ(4000u, param.timeoutMs);
    EXPECT_EQ(1200u, param.packetSize);
    EXPECT_EQ(0u, param.flags);
  }
  // Flushes before the capture is read, so that a line still on its way is not missed.
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("security func error "));
}

// Only the two login call ids finish an event, each its own login's; an empty
// measurement or another call id sends nothing.
TEST_F(MiddleGroundPingTest, OtherCallIdsAndEmptyResultsFinishNothing) {
  {
    // Shows first that call id 1 does finish an event when there are records, so the empty results
    // below cannot come from a ping that finishes nothing at all.
    qor_track::testing::ClearJournal();
    ut::SetPingScript(ut::PingScript());
    pingFailedLogin(1);
    const auto events = finishedEvents();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ("ut_event_index_login_kro", events[0].args["indexName"].asString()) << "the gateway's call id";
  }
  struct Case {
    uint32_t callId;
    bool noRecords;
    const char* logged;
  };
  // Ids 1 and 0 fail here just for want of records; id 7 has records but belongs to neither login.
  const std::vector<Case> cases = {
      {1, true, "ping result error."},
      {7, false, "OnPingResult callId = 7"},
      {0, true, "ping result error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "call id " << c.callId << ", no records " << c.noRecords);
    qor_track::testing::ClearJournal();
    ut::PingScript script;
    script.noRecords = c.noRecords;
    ut::SetPingScript(script);
    commonlib_testing::LogCapture log;
    pingFailedLogin(c.callId);
    EXPECT_TRUE(finishedEvents().empty());
    commonlib_testing::FlushLog();
    EXPECT_TRUE(log.contains(c.logged));
  }
}

TEST_F(MiddleGroundPingTest, MeasurementArrivesOnAnotherThreadAfterTheCall) {
  // The fields are plain, written on the module's thread and read here after WaitPingIdle has
  // returned, so the wait has to stay ahead of the reads. The start value -1 keeps a callback that
  // did not come from looking like one with zero results.
  struct Recorder : commonutil::ZelPingCallBack {
    std::thread::id thread;
    int count = -1;
    void OnPingResult(uint32_t, const commonutil::tagZelPingResult*, int n) override {
      thread = std::this_thread::get_id();
      count = n;
    }
  } recorder;
  commonutil::tagZelPingParam params[2] = {};
  params[0].id = 1;
  params[1].id = 2;
  ASSERT_EQ(0, commonutil::CommonUtilPrivateManager::StartPingAddr(params, 2, 0, &recorder));
  ASSERT_TRUE(ut::WaitPingIdle());
  EXPECT_EQ(2, recorder.count);
  EXPECT_NE(std::this_thread::get_id(), recorder.thread);
  // Nothing to ping, or nobody to tell: refused at once.
  EXPECT_NE(0, commonutil::CommonUtilPrivateManager::StartPingAddr(params, 0, 0, &recorder));
  EXPECT_NE(0, commonutil::CommonUtilPrivateManager::StartPingAddr(params, 4, 0, &recorder));
  EXPECT_NE(0, commonutil::CommonUtilPrivateManager::StartPingAddr(params, 1, 0, nullptr));
}

}  // namespace

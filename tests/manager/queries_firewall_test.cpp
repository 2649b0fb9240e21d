// The firewall detection the host asks for and the SDK deprecation check:
// the engine's 2084-byte and 104-byte request records, the refusals, the
// 12-hour memory per enterprise and where the answers go.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_journal.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/event_records_config.h"
#include "qor_login/events.h"
#include "qor_login/qor_login_detect.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"

namespace loginlogic {
namespace {

constexpr char kFirewallDetect[] = "qor_login_firewall_detect";
constexpr char kDeprecatedCheck[] = "qor_login_deprecated_sdk_check";
constexpr uint64_t kHourMs = 3600000;

// Each test builds a request with `request`, sends it through LoginLogic and lets the main worker
// catch up with `settle`. It then reads what the engine was given from the recorded calls.
class FirewallRequestTest : public manager_testing::ManagerFixture {
 protected:
  // An empty synchronous command acts as a barrier. It returns once the main worker has run it, so
  // a request queued before it has reached the engine by then. Reading the recorded calls without
  // it would race with the worker.
  static void settle() {
    MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
  }
  static LoginDetectServerParam request(uint32_t count) {
    LoginDetectServerParam param;
    param.count = count;
    // Every entry is filled whatever `count` says, so copying too many shows up as non-zero bytes
    // in the record. Bounding the loop by kMaxServers also lets a test ask for a count of 5
    // without writing past the lists.
    for (uint32_t i = 0; i < LoginDetectServerParam::kMaxServers; ++i) {
      param.firstList[i].addressType = static_cast<int32_t>(10 + i);
      param.firstList[i].address = "first-" + std::to_string(i) + ".example";
      param.secondList[i].addressType = static_cast<int32_t>(20 + i);
      param.secondList[i].address = "second-" + std::to_string(i) + ".example";
    }
    return param;
  }
  static tagLOGIN_S_DETECT_SERVER lastRequest() {
    const auto call = qor_login_testing::LastCall(kFirewallDetect);
    EXPECT_TRUE(call.has_value());
    tagLOGIN_S_DETECT_SERVER record;
    // If no call was recorded, or its record cannot be read back, the caller gets this pattern.
    // Neither a comparison with zero nor one with the sent values can then pass by accident.
    std::memset(&record, 0xEE, sizeof(record));
    if (call) {
      EXPECT_EQ(sizeof(record), call->record.size());
      record = call->RecordAs<tagLOGIN_S_DETECT_SERVER>().value_or(record);
    }
    return record;
  }
  static bool zero(const tagLOGIN_S_DETECT_SERVER_ADDR& entry) {
    const tagLOGIN_S_DETECT_SERVER_ADDR empty{};
    // The bytes of the whole entry are compared, so characters left behind a terminator count as
    // non-zero too.
    return std::memcmp(&entry, &empty, sizeof(entry)) == 0;
  }
};

TEST_F(FirewallRequestTest, TheCountFillsThatManyEntriesOfBothLists) {
  // These are the empty, a partial and the largest accepted count. With 2, entries 0 and 1 carry
  // the types 10, 11 and 20, 21, and the later entries of both lists must be all zero.
  for (uint32_t count : {0u, 2u, 4u}) {
    SCOPED_TRACE(count);
    LoginDetectServerParam param = request(count);
    EXPECT_EQ(0, LoginLogic::getInst().firewallDetect(77, param));
    settle();
    // The recorder keeps the first argument as text under `value`, hence the comparison with a
    // string.
    EXPECT_EQ("77", qor_login_testing::LastCall(kFirewallDetect)->Field("value"));
    const tagLOGIN_S_DETECT_SERVER sent = lastRequest();
    EXPECT_EQ(count, sent.count);
    for (uint32_t i = 0; i < QOR_LOGIN_DETECT_SERVER_MAX; ++i) {
      if (i < count) {
        EXPECT_EQ(10 + i, sent.firstList[i].value);
        EXPECT_EQ(param.firstList[i].address, sent.firstList[i].address);
        EXPECT_EQ(20 + i, sent.secondList[i].value);
        EXPECT_EQ(param.secondList[i].address, sent.secondList[i].address);
      } else {
        EXPECT_TRUE(zero(sent.firstList[i])) << i;
        EXPECT_TRUE(zero(sent.secondList[i])) << i;
      }
    }
  }
}

TEST_F(FirewallRequestTest, AnOverlongAddressIsSentEmptyAndACountAboveFourIsRefused) {
  LoginDetectServerParam param = request(1);
  // With its terminator this address takes 257 bytes, more than the record's field holds. It must
  // arrive empty, not cut short, while its type 20 and the neighbouring first list are still sent.
  param.secondList[0].address = std::string(256, 'a');
  commonlib_testing::LogCapture log;
  EXPECT_EQ(0, LoginLogic::getInst().firewallDetect(1, param));
  settle();
  const tagLOGIN_S_DETECT_SERVER sent = lastRequest();
  EXPECT_STREQ("first-0.example", sent.firstList[0].address);
  EXPECT_STREQ("", sent.secondList[0].address);
  EXPECT_EQ(20u, sent.secondList[0].value);
  EXPECT_TRUE(log.contains("secure func return err: "));

  LoginDetectServerParam tooMany = request(5);
  // The refusal comes back from the call itself. The total stays at 1, from the request above, and
  // `settle` runs first so that a wrongly queued second request would be counted.
  EXPECT_EQ(412200002, LoginLogic::getInst().firewallDetect(1, tooMany));
  settle();
  EXPECT_EQ(1u, qor_login_testing::CallCount(kFirewallDetect));
}

TEST_F(FirewallRequestTest, AnEngineRefusalReachesTheHostOnceOnTheMainWorker) {
  manager_testing::HostJournal journal;
  manager_testing::RecordingHost host(journal, manager().getCallbackManager());
  host.registerAll();
  manager_testing::NameModuleThreads(journal);
  // The value 9 is forced for one call only, so the second request in this test is accepted.
  qor_login_testing::ForceResult(kFirewallDetect, 9, 1);
  LoginDetectServerParam param = request(1);
  // The host's call returns 0 even though the engine will refuse, because the engine is asked
  // later on the main worker. The 9 can therefore reach the host only through the callback.
  EXPECT_EQ(0, LoginLogic::getInst().firewallDetect(3, param));
  settle();
  const std::string entry = "result OnFirewallDetectResult(9, \"\", 0)";
  EXPECT_EQ(std::vector<std::string>{entry}, journal.entries());
  EXPECT_EQ("main worker", journal.threadOf(entry));
  // An accepted request is answered by the engine's event alone.
  journal.clear();
  EXPECT_EQ(0, LoginLogic::getInst().firewallDetect(3, param));
  settle();
  EXPECT_TRUE(journal.entries().empty());
}

class DeprecationCheckTest : public FirewallRequestTest {
 protected:
  void SetUp() override {
    FirewallRequestTest::SetUp();
    // Time moves only when a test advances it. The real clock is put back before the base fixture
    // is torn down, in the reverse order of this set-up.
    mirt_testing::UseManualClock(1000000);
  }
  void TearDown() override {
    mirt_testing::UseRealClock();
    FirewallRequestTest::TearDown();
  }
  // A successful login of `corpId` as the gateway handles it.
  static void loginOf(const std::string& corpId) {
    LoginKroInfo info;
    info.loginFlag = 1;
    info.loginAddress = "gateway.example";
    LoginKRO::getInst().setLoginKroInfo(info);
    // The state is set again for every login, so each one is processed as the end of a running
    // attempt whatever the previous one left behind.
    LoginKRO::getInst().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
    LoginResultInfo result;
    result.result = 0;
    result.corpId = corpId;
    LoginKRO::getInst().loginResultProc(result);
  }
};

TEST_F(DeprecationCheckTest, AnEnterpriseIsCheckedOnceInTwelveHoursUnlessAnotherCameBetween) {
  LoginLogic::getInst().setPublishTimestamp(1700000000123ULL);
  LoginLogic::getInst().setCfgClientType("room-kit");
  qor_track::testing::SetVersion("5.2.1");
  // `advanceMs` is added to the clock before the login, and `requests` is the running total after
  // it, not the number sent by that step.
  struct Step {
    const char* corpId;
    uint64_t advanceMs;
    size_t requests;
  };
  // Only the last enterprise is remembered. A is checked at hour 0 and skipped at hour 1, B is
  // checked at hour 2, and A is checked again at hour 3 because B replaced it. A is skipped at
  // hour 4 and checked at hour 16, 13 hours after its last check.
  const Step steps[] = {{"corp-A", 0, 1},       {"corp-A", kHourMs, 1}, {"corp-B", kHourMs, 2},
                        {"corp-A", kHourMs, 3}, {"corp-A", kHourMs, 3}, {"corp-A", 12 * kHourMs, 4}};
  for (const Step& s : steps) {
    mirt_testing::AdvanceClock(s.advanceMs);
    loginOf(s.corpId);
    EXPECT_EQ(s.requests, qor_login_testing::CallCount(kDeprecatedCheck)) << s.corpId;
  }
  const auto sent = qor_login_testing::LastCall(kDeprecatedCheck)->RecordAs<tagLOGIN_S_DEPRECATED_SDK_CHECK>();
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(1700000000123ULL, sent->timestamp);
  EXPECT_STREQ("5.2.1", sent->version);
  EXPECT_STREQ("room-kit", sent->softwareType);
}

TEST_F(DeprecationCheckTest, ASoftwareTypeThatDoesNotFitIsSentEmpty) {
  LoginLogic::getInst().setCfgClientType(std::string(32, 's'));
  commonlib_testing::LogCapture log;
  qor_login_testing::ForceResult(kDeprecatedCheck, 4, 1);
  // The forced 4 comes straight back as the return value. The refused call is recorded all the
  // same, so its record can be examined below.
  EXPECT_EQ(4, manager().deprecatedSDKCheck());
  EXPECT_TRUE(log.contains("secure func return err:"));
  const auto sent = qor_login_testing::LastCall(kDeprecatedCheck)->RecordAs<tagLOGIN_S_DEPRECATED_SDK_CHECK>();
  ASSERT_TRUE(sent.has_value());
  EXPECT_STREQ("", sent->softwareType);
  EXPECT_EQ(UINT64_MAX, sent->timestamp) << "never set: all ones";
}

TEST_F(DeprecationCheckTest, TheAnswerReachesOnlyTheNotificationCallback) {
  ASSERT_EQ(0, qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack));
  manager_testing::HostJournal journal;
  manager_testing::RecordingHost host(journal, manager().getCallbackManager());
  tagLOGIN_S_DEPRECATED_SDK_CHECK_RESULT answer{};
  std::strcpy(answer.text1, "deprecated");
  // The other three targets stay registered in both passes. The second pass thus shows that
  // without a notification callback the answer is dropped and not passed to one of them.
  for (bool withNotify : {true, false}) {
    SCOPED_TRACE(withNotify);
    journal.clear();
    host.registerTargets(true, true, true, withNotify);
    ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_DEPRECATED_SDK_CHECK_RESULT, 0, 5, answer));
    // Pending work must finish before the journal is read, or the empty journal expected in the
    // second pass could merely mean that the answer had not arrived yet.
    manager_testing::QuiesceModule();
    const std::vector<std::string> expected =
        withNotify ? std::vector<std::string>{"notify OnDeprecatedSDKCheckNotify(0, {DeprecatedSDKCheckRes})"}
                   : std::vector<std::string>{};
    EXPECT_EQ(expected, journal.entries());
  }
}

}  // namespace
}  // namespace loginlogic

// Pairing with a meeting-room display, driven through the facade: the
// projection code's refresh (first request on the calling thread, then one per
// period on the main worker, the period moved by each validity while the
// refresh runs, ended by closePair and the logout's stop), pairing by code with
// its four request types, the scan-join, pair-link report and unbind requests.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine_records.h"
#include "host_journal.h"
#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_maxhub_pair.h"
#include "loginlogic_message.h"
#include "loginlogic_utils_telemetry.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/account_records.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_login/events.h"
#include "qor_login/kro_records.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/testing.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::FieldText;
using manager_testing::LastRecord;
using manager_testing::HostJournal;
using manager_testing::RecordingHost;

// Name under which the tests look up the refresh timer and make its creation fail. It has to match
// the name the timer is armed under: with any other, period() would read 0 and each check for an
// empty timer list would pass without proving anything.
constexpr char kTimerName[] = "loginlogic::MaxhubPair::MaxhubPair";
constexpr char kProjection[] = "qor_login_get_projection_code";
// Milliseconds, and the period in force until a validity arrives. A validity of 600 gives the same
// figure, 600 × 1000 / 2 = 300000, so that value alone cannot show that the period moved.
constexpr uint32_t kInitialPeriod = 300000;
// The requests RequestPair chooses between. A new branch with its own engine function has to be
// added here, or pairCalls() would miss it and a doubled request would go unnoticed.
const std::vector<std::string> kPairFunctions = {"qor_login_query_nonce_ticket", "qor_login_offline_pair_auth",
                                                 "qor_login_request_credential", "qor_login_request_offline_pair"};

// Sums over the whole choice, so a total of 1 together with a count of 1 for the expected function
// proves that no second request went out beside it.
std::size_t pairCalls() {
  std::size_t calls = 0;
  for (const std::string& function : kPairFunctions) calls += qor_login_testing::CallCount(function);
  return calls;
}

class PairingTest : public manager_testing::ManagerFixture {
 protected:
  // With the manual clock a refresh falls due only when a test calls AdvanceClock, which is what
  // lets a test check one millisecond before a period ends.
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(1000000);
    host_.registerAll();
    manager_testing::NameModuleThreads(journal_);
  }
  // The pairing object, the login status, the stored pair code and the telemetry type live outside
  // the fixture, so whatever a test leaves in them would steer the next test in the same process.
  // A new test that changes other shared state needs its own undo here.
  void TearDown() override {
    MaxhubPair::getInst().stopTimer();
    host_.unregisterAll();
    manager().getCallbackManager().onLoginStatusInfoChange(LoginStatusInfo());
    manager().UpdatePairCode("");
    LoginUtilsTelemetry::setRequestPairType(0);
    mirt_testing::ClearTimerFailures();
    mirt_testing::UseRealClock();
    ManagerFixture::TearDown();
  }

  // Supplies the values the projection request is built from: address, port, user, SIP identity
  // and token come from the login result, the user agent from the login request. The test of the
  // first request expects these exact values in the engine's record.
  static void setGateway() {
    LoginResultInfo result;
    result.kroServerUriFromQor = "gw.example";
    result.kroServerPortFromQor = 8443;
    result.uuid = "user-7";
    result.sipImpi = "sip:1001@sip.example";
    result.kroToken = "gateway-token";
    LoginKRO::getInst().setLoginResultInfo(&result);
    LoginKroInfo request;
    request.loginUserAgent = "agent/1.0";
    LoginKRO::getInst().setLoginKroInfo(request);
  }
  // Gives 0 when no timer is armed, so a comparison with a nonzero period also proves that the
  // refresh is running.
  static uint32_t period() {
    const auto timers = mirt_testing::ActiveTimers(kTimerName);
    return timers.empty() ? 0 : timers[0].periodMs;
  }
  // Access status 2 is what makes RequestPair take its logged-in branch; the tests use 0 for
  // logged out. The status goes in through the callback manager, so no real login is needed.
  void setLoggedIn(bool loggedIn) {
    LoginStatusInfo status;
    status.accessStatus = loggedIn ? 2 : 0;
    manager().getCallbackManager().onLoginStatusInfoChange(status);
  }
  // A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test
  // runs on.
  static void cacheToken(const std::string& token) {
    ASSERT_TRUE(commonutil::CommonUtilPrivateManager::addSecretConfigInfo(LoginKRO::offlinePairKey(), token.c_str()));
  }
  // The command runs synchronously, so the local captured by reference is still alive when the
  // worker writes it, and it is filled before the return.
  static std::thread::id workerThread() {
    std::thread::id worker;
    MsgMainThreadMgr::getInst()->PushSyncCmd([&worker] {
      worker = std::this_thread::get_id();
      return 0;
    });
    return worker;
  }

  // Has to stay declared before host_, which is built with a reference to it: members are
  // constructed in declaration order and destroyed in reverse.
  HostJournal journal_;
  RecordingHost host_{journal_, manager().getCallbackManager()};
};

// The count is read straight after requestPairCode with no wait in between, so the test fails if
// the first request is merely queued. Later requests belong to the worker, which is why each check
// after a clock step waits for the module first.
TEST_F(PairingTest, TheFirstRequestGoesAtOnceAndEachPeriodSendsAnotherOnTheWorker) {
  setGateway();

  EXPECT_EQ(0, LoginLogic::getInst().requestPairCode(3));

  ASSERT_EQ(1u, qor_login_testing::CallCount(kProjection));
  EXPECT_EQ(std::this_thread::get_id(), qor_login_testing::LastCall(kProjection)->thread);
  const auto request = LastRecord<tagLOGIN_S_GET_PROJECTION_CODE>(kProjection);
  EXPECT_EQ(8443u, request.gatewayPort);
  EXPECT_EQ("gw.example", FieldText(request.gatewayAddress));
  EXPECT_EQ("user-7", FieldText(request.userId));
  EXPECT_EQ("", FieldText(request.reserved1));
  EXPECT_EQ("1001", FieldText(request.sipNumber));
  EXPECT_EQ("0.0.0.0", FieldText(request.localAddress));
  EXPECT_EQ(3u, request.mode);
  EXPECT_EQ("gateway-token", FieldText(request.token));
  EXPECT_EQ("agent/1.0", FieldText(request.userAgent));
  EXPECT_EQ(1u, request.flag);
  const auto timers = mirt_testing::ActiveTimers(kTimerName);
  ASSERT_EQ(1u, timers.size());
  EXPECT_EQ(MIRT_TIMER_PERIODIC, timers[0].kind);
  EXPECT_EQ(kInitialPeriod, timers[0].periodMs);

  // Stops at 299999 ms, where nothing may be sent; the single millisecond that follows completes
  // 300000. Without the wait before the count, a request fired too early could still be on its way
  // to the worker and escape the check.
  mirt_testing::AdvanceClock(kInitialPeriod - 1);
  manager_testing::QuiesceModule();
  EXPECT_EQ(1u, qor_login_testing::CallCount(kProjection));
  mirt_testing::AdvanceClock(1);
  manager_testing::QuiesceModule();
  ASSERT_EQ(2u, qor_login_testing::CallCount(kProjection));
  EXPECT_EQ(workerThread(), qor_login_testing::LastCall(kProjection)->thread);
}

// Without a scheme the number starts at the beginning, and without an at sign it runs to the end.
// In "me@x sip:77" the at sign stands before the scheme and must not cut anything, so the result
// is 77.
TEST_F(PairingTest, TheSipNumberLiesBetweenTheSchemeAndTheAtSign) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sip:1001@sip.example", "1001"}, {"1001", "1001"},        {"1001@sip.example", "1001"},
      {"sip:1001", "1001"},             {"me@x sip:77", "77"},   {"", ""},
  };
  for (const auto& [impi, number] : cases) {
    EXPECT_EQ(number, MaxhubPair::sipNumberOf(impi)) << impi;
  }
}

// The validity counts seconds and the period milliseconds: 120 becomes 120 × 1000 / 2 = 60000. The
// second row carries a failure code and still moves the period.
TEST_F(PairingTest, AValidityMovesThePeriodToItsHalfWhateverTheResult) {
  struct Case {
    int32_t result;
    uint32_t validTime;
    uint32_t period;
  };
  // The rows share one running timer, so their order matters: the row without a validity expects
  // the 60000 left by the row before it. For 4294968 the product is 4294968000, which a 32-bit
  // value would wrap to 704 and halve to 352; the expected period is instead 4294967295 / 2 =
  // 2147483647.
  const std::vector<Case> cases = {
      {0, 600, 300000},
      {412100001, 120, 60000},
      {0, 0, 60000},  // no validity: the period stays
      // v × 1000 passes 2^32: the period is the longest a timer takes, halved,
      // not the short one a 32-bit product would wrap into.
      {0, 4294968, 2147483647},
      {0, 0xFFFFFFFFu, 2147483647},
  };
  LoginLogic::getInst().requestPairCode(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.result << " " << c.validTime);
    PairCodeResult code;
    // The field is signed, so 0xFFFFFFFF is stored as -1. The expected period of 2147483647 holds
    // only if the receiver reads it as unsigned again.
    code.validTime = static_cast<int32_t>(c.validTime);
    manager().onRequestPairCodeNotify(c.result, code);
    EXPECT_EQ(c.period, period());
  }
}

// A result can arrive after the refresh has ended. Its validity may change the period of a running
// timer but must never arm a new one, or the code would go on being requested after the user
// closed pairing or logged out.
TEST_F(PairingTest, ClosePairAndTheLogoutEndTheRefreshAndALateResultDoesNotRestartIt) {
  commonlib_testing::LogCapture log;
  PairCodeResult late;
  late.validTime = 600;

  LoginLogic::getInst().closePair();  // never started: nothing armed, nothing sent
  EXPECT_TRUE(mirt_testing::ActiveTimers(kTimerName).empty());
  EXPECT_EQ(0u, qor_login_testing::CallCount(kProjection));
  EXPECT_TRUE(log.contains("closePair"));

  LoginLogic::getInst().requestPairCode(1);
  LoginLogic::getInst().closePair();
  EXPECT_TRUE(mirt_testing::ActiveTimers(kTimerName).empty());
  // The validity of 600 would give a period of 300000 if a timer were running; here the list has
  // to stay empty.
  manager().onRequestPairCodeNotify(0, late);
  EXPECT_TRUE(mirt_testing::ActiveTimers(kTimerName).empty());

  // A later request starts again at the first period and sends its own mode.
  LoginLogic::getInst().requestPairCode(2);
  EXPECT_EQ(kInitialPeriod, period());
  EXPECT_EQ(2u, LastRecord<tagLOGIN_S_GET_PROJECTION_CODE>(kProjection).mode);
  manager().onRequestPairCodeNotify(0, late);
  EXPECT_EQ(300000u, period());

  // The logout's stop, without closePair's line.
  log.clear();
  // The logout stops the same timer by another way than closePair, so the missing log line is what
  // tells the two apart.
  ASSERT_EQ(0, LoginLogic::getInst().logout(nullptr));
  manager_testing::QuiesceModule();
  EXPECT_TRUE(mirt_testing::ActiveTimers(kTimerName).empty());
  EXPECT_FALSE(log.contains("closePair"));
  manager().onRequestPairCodeNotify(0, late);
  EXPECT_TRUE(mirt_testing::ActiveTimers(kTimerName).empty());
  mirt_testing::AdvanceClock(kInitialPeriod);  // also ends the logout's wait
  manager_testing::QuiesceModule();
  // One request for each of the two requestPairCode calls. The full period that has just passed
  // adds none.
  EXPECT_EQ(2u, qor_login_testing::CallCount(kProjection));
}

// Runs in a fresh process so that the creation failure is in place before the pairing object is
// first used there; in this process an earlier test may already have created the timer. The
// request must not depend on the timer, and a later validity or closePair must cope with there
// being none.
TEST_F(PairingTest, WithoutItsTimerTheFirstRequestIsStillSent) {
  runInFreshProcess([] {
    mirt_testing::FailTimerCreate(kTimerName);
    EXPECT_EQ(0, LoginLogic::getInst().requestPairCode(4));
    EXPECT_EQ(1u, qor_login_testing::CallCount(kProjection));
    EXPECT_TRUE(mirt_testing::ActiveTimers(kTimerName).empty());
    PairCodeResult code;
    code.validTime = 60;
    LoginManager::getInst().onRequestPairCodeNotify(0, code);
    LoginLogic::getInst().closePair();
    EXPECT_TRUE(mirt_testing::ActiveTimers(kTimerName).empty());
  });
}

// RequestPair decides in this order: logged in asks for a nonce ticket; otherwise a cached token
// goes to offline authentication, with or without a code; otherwise a code is required, and the
// second text picks between the credential request and the offline pair request.
TEST_F(PairingTest, RequestPairChoosesItsRequestByLoginStateCodeTokenAndTexts) {
  // Puts a credential in place for the request of type 3, which carries it. It is held by LoginKRO
  // and outlasts the engine Reset in the loop, as the last check of this test shows.
  LoginKRO::qorLoginRequestCredentialResult(0, 0, "pair-credential");
  struct Case {
    const char* label;
    bool loggedIn;
    std::string pairCode;
    std::string token;
    std::string text2;
    int32_t returned;
    const char* function;  // null: nothing sent
    int32_t requestType;
    std::string storedCode;
  };
  // Too long for the code's field. Its row also sets the second text, so if the code were accepted
  // the row would send an offline pair request instead of being refused.
  const std::string code32(32, '7');
  const std::vector<Case> cases = {
      {"logged in, token cached", true, "P-1", "jwt-1", "", 0, "qor_login_query_nonce_ticket", 0, ""},
      {"no code, no token", false, "", "", "", 412200012, nullptr, -1, ""},
      {"a code too long for its field counts as none", false, code32, "", "x", 412200012, nullptr, -1, ""},
      {"no code, token cached", false, "", "jwt-2", "", 0, "qor_login_offline_pair_auth", 1, ""},
      {"code and token", false, "P-2", "jwt-3", "x", 0, "qor_login_offline_pair_auth", 1, "P-2"},
      {"code, no second text", false, "P-3", "", "", 0, "qor_login_request_credential", 2, "P-3"},
      {"code and second text", false, "P-4", "", "x", 0, "qor_login_request_offline_pair", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears the calls of the previous row, so the counts below belong to this row alone.
    qor_login_testing::Reset();
    commonlib_testing::LogCapture log;
    setLoggedIn(c.loggedIn);
    cacheToken(c.token);
    manager().UpdatePairCode("");
    // No request type has the value -1, so finding it afterwards shows that a refused call left
    // the telemetry untouched.
    LoginUtilsTelemetry::setRequestPairType(-1);
    RequestPairParam param;
    param.text1 = c.pairCode;
    param.value1 = 9;
    param.text2 = c.text2;
    param.text3 = "third";
    param.text4 = "fourth";
    param.flag1 = true;

    EXPECT_EQ(c.returned, LoginLogic::getInst().RequestPair(&param));

    EXPECT_EQ(c.function == nullptr ? 0u : 1u, pairCalls());
    if (c.function != nullptr) {
      EXPECT_EQ(1u, qor_login_testing::CallCount(c.function));
    }
    EXPECT_EQ(c.function == nullptr, log.contains("no jwtPairToken, need repair"));
    EXPECT_EQ(c.requestType, LoginUtilsTelemetry::getRequestPairType());
    // Only the rows with a code that go to offline authentication or to the credential request
    // keep the code in the manager; the nonce ticket and offline pair rows leave it empty.
    EXPECT_EQ(c.storedCode, manager().getPairCode());
    // The credential and the tokens are secrets and must not reach the log in any branch.
    EXPECT_FALSE(log.contains("pair-credential"));
    EXPECT_FALSE(log.contains("jwt-"));
  }

  // The records of each branch, in the last state of the table.
  const auto offline = LastRecord<tagLOGIN_S_REQUEST_OFFLINE_PAIR>("qor_login_request_offline_pair");
  EXPECT_EQ("P-4", FieldText(offline.pairCode));
  EXPECT_EQ(9, offline.number);
  EXPECT_EQ("x", FieldText(offline.text2));
  EXPECT_EQ("fourth", FieldText(offline.text4));
  EXPECT_EQ("third", FieldText(offline.text3));
  EXPECT_EQ("pair-credential", FieldText(offline.pairCredential));
}

// The token is still stored but its key file is gone. With a readable token the same call would go
// to offline authentication, as the table above shows for no code with a token cached; here it
// ends in the same refusal as having neither. The assertion on the removal also proves that the
// file was there to be removed.
TEST_F(PairingTest, ACachedTokenThatCannotBeReadCountsAsNone) {
  cacheToken("jwt-unreadable");
  std::error_code ignored;
  ASSERT_TRUE(std::filesystem::remove(commonutil::testing::SecretKeyFilePath(), ignored));
  RequestPairParam param;  // no pair code

  EXPECT_EQ(412200012, LoginLogic::getInst().RequestPair(&param));
  EXPECT_EQ(0u, pairCalls());
}

// One parameter passes through three states: logged in, logged out with a token, and logged out
// without one. The second text stays unset, so the last state ends in the credential request.
TEST_F(PairingTest, EachPairingRecordCarriesItsFields) {
  RequestPairParam param;
  param.text1 = "P-9";
  param.value1 = 11;
  param.text3 = "third";
  param.text4 = "fourth";
  param.flag1 = true;

  setLoggedIn(true);
  cacheToken("jwt-9");
  ASSERT_EQ(0, LoginLogic::getInst().RequestPair(&param));
  const auto nonce = LastRecord<tagLOGIN_S_QUERY_NONCE_TICKET>("qor_login_query_nonce_ticket");
  EXPECT_EQ("P-9", FieldText(nonce.pairCode));
  // Compares the field byte for byte, so anything left behind a leading zero would show as well.
  // The cached token must not travel in this record.
  EXPECT_EQ(std::string(sizeof(nonce.pairToken), '\0'), std::string(nonce.pairToken, sizeof(nonce.pairToken)));
  EXPECT_EQ(0u, nonce.isOfflinePair);

  setLoggedIn(false);
  ASSERT_EQ(0, LoginLogic::getInst().RequestPair(&param));
  // The record is the token alone, although the parameter also holds a pair code.
  EXPECT_EQ("jwt-9", qor_login_testing::LastCall("qor_login_offline_pair_auth")->RecordText());

  cacheToken("");
  ASSERT_EQ(0, LoginLogic::getInst().RequestPair(&param));
  const auto credential = LastRecord<tagLOGIN_S_REQUEST_CREDENTIAL>("qor_login_request_credential");
  EXPECT_EQ("third", FieldText(credential.text3));
  EXPECT_EQ("P-9", FieldText(credential.pairCode));
  EXPECT_EQ("fourth", FieldText(credential.text4));
  EXPECT_EQ(11, credential.number);
  EXPECT_EQ(1u, credential.flag);

  // A refusal returns the engine's code.
  qor_login_testing::ForceResult("qor_login_request_credential", 6);
  EXPECT_EQ(6, LoginLogic::getInst().RequestPair(&param));
}

// Both calls return 1 and log one line each. The scan-join and the pair-link report treat null
// differently: they send an empty request, as the next two tests check.
TEST_F(PairingTest, NullRecordsOfRequestPairAndUnbindAreRefusedWithoutARequest) {
  commonlib_testing::LogCapture log;
  EXPECT_EQ(1, LoginLogic::getInst().RequestPair(nullptr));
  EXPECT_EQ(1, LoginLogic::getInst().UnbindPairLink(nullptr));
  EXPECT_EQ(2u, log.count("param error"));
  EXPECT_EQ(0u, pairCalls());
  EXPECT_EQ(0u, qor_login_testing::CallCount("qor_login_unbind_pair_link"));
}

// A text that does not fit leaves its own field empty and is logged, but the fields after it are
// still filled and the request still goes out. The caller gets the engine's code, not a copy
// error.
TEST_F(PairingTest, ScanJoinAndUnbindFillTheirFieldsAndReportCopyFailures) {
  ScanJoinInfoParam scan;
  scan.text1 = "scan-code";
  scan.text2 = "second";
  scan.text3 = std::string(16, 'x');  // one more than its field holds
  scan.text4 = "fourth";
  // Forces the result for one call only, so the second scan-join below returns 0 again.
  qor_login_testing::ForceResult("qor_login_scan_join", 8, 1);
  commonlib_testing::LogCapture log;

  EXPECT_EQ(8, LoginLogic::getInst().ScanPairCodeForJoin(&scan));
  const auto join = LastRecord<tagLOGIN_S_SCAN_JOIN>("qor_login_scan_join");
  EXPECT_EQ("scan-code", FieldText(join.text1));
  EXPECT_EQ("second", FieldText(join.text2));
  EXPECT_EQ("", FieldText(join.text3));
  EXPECT_EQ("fourth", FieldText(join.text4));
  EXPECT_TRUE(log.contains("secure func return err:"));

  // Null is accepted here: the request is sent with each byte of its record zero.
  EXPECT_EQ(0, LoginLogic::getInst().ScanPairCodeForJoin(nullptr));
  const auto empty = LastRecord<tagLOGIN_S_SCAN_JOIN>("qor_login_scan_join");
  EXPECT_EQ(std::string(sizeof(empty), '\0'), std::string(reinterpret_cast<const char*>(&empty), sizeof(empty)));

  UnbindPairLinkParam unbind;
  unbind.text1 = "one";
  unbind.text2 = "two";
  unbind.text3 = "three";
  EXPECT_EQ(0, LoginLogic::getInst().UnbindPairLink(&unbind));
  const auto link = LastRecord<tagLOGIN_S_UNBIND_PAIR_LINK>("qor_login_unbind_pair_link");
  EXPECT_EQ("one", FieldText(link.text1));
  EXPECT_EQ("two", FieldText(link.text2));
  EXPECT_EQ("three", FieldText(link.text3));
}

// The entries are handed to the engine as one array that the module allocates and must release
// whether the engine accepts or refuses the request.
TEST_F(PairingTest, PairLinkEntriesGoInOrderAndAreFreedExactlyOnce) {
  ReportPairLinkParam report;
  for (int i = 0; i < 3; ++i) {
    PairLinkParam link;
    link.text1 = "a" + std::to_string(i);
    link.text2 = "b" + std::to_string(i);
    link.text3 = "c" + std::to_string(i);
    link.value1 = i;
    link.value2 = 10 + i;
    report.pairLinkList.push_back(link);
  }
  // A forgotten release would leave the live count above this figure and a double release below
  // it, so equality after each call proves exactly one.
  const long long before = mirt_testing::LiveAllocations();

  for (const int forced : {0, 9}) {
    SCOPED_TRACE(forced);
    qor_login_testing::Reset();
    if (forced != 0) qor_login_testing::ForceResult("qor_login_report_link_info", forced, 1);
    EXPECT_EQ(forced, LoginLogic::getInst().ReportPairLink(&report));
    EXPECT_EQ(before, mirt_testing::LiveAllocations());
    const auto call = qor_login_testing::LastCall("qor_login_report_link_info");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ("3", call->Field("count"));
    // The bytes recorded at the time of the call. The module's own array is already released by
    // now and could not be read.
    const std::string array = call->Field("array");
    // Must stop the test on a mismatch, because the loop below copies three entries out of this
    // text by offset.
    ASSERT_EQ(3 * sizeof(tagLOGIN_S_PAIR_LINK_ENTRY), array.size());
    for (int i = 0; i < 3; ++i) {
      tagLOGIN_S_PAIR_LINK_ENTRY entry;
      // Copied out rather than cast, since the text's buffer need not be aligned for an entry.
      std::memcpy(&entry, array.data() + i * sizeof(entry), sizeof(entry));
      EXPECT_EQ("a" + std::to_string(i), FieldText(entry.text1));
      EXPECT_EQ("b" + std::to_string(i), FieldText(entry.text2));
      EXPECT_EQ("c" + std::to_string(i), FieldText(entry.text3));
      EXPECT_EQ(i, entry.number1);
      EXPECT_EQ(10 + i, entry.number2);
    }
  }

  // No parameter: a header with no entries; a failed allocation: nothing sent.
  qor_login_testing::Reset();
  EXPECT_EQ(0, LoginLogic::getInst().ReportPairLink(nullptr));
  EXPECT_EQ("0", qor_login_testing::LastCall("qor_login_report_link_info")->Field("count"));
  commonlib_testing::LogCapture log;
  mirt_testing::FailNextAllocations(1);
  EXPECT_EQ(1, LoginLogic::getInst().ReportPairLink(&report));
  // Withdraws the failure in case it was not used up, so that it cannot strike a later allocation.
  mirt_testing::FailNextAllocations(0);
  EXPECT_TRUE(log.contains("create list failed"));
  // This is the call made with no parameter; the report whose allocation failed added none.
  EXPECT_EQ(1u, qor_login_testing::CallCount("qor_login_report_link_info"));
  EXPECT_EQ(before, mirt_testing::LiveAllocations());
}

// Runs the whole way round: a facade call reaches the engine, a scripted answer comes back as an
// event, and the gateway passes it on to the host. The callback registered first is what receives
// the events.
TEST_F(PairingTest, ScriptedAnswersReachTheHostThroughTheGatewaysRelays) {
  ASSERT_EQ(0, qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack));
  // The inner function captures by value because it is kept and run later, when the arguments of
  // this helper are gone.
  const auto answer = [](unsigned int event, unsigned int result, platform_common::Bytes data = {}) {
    return [event, result, data](const qor_login_testing::EngineCall&) {
      qor_login_testing::InjectEvent(event, result, 0, data);
    };
  };
  tagLOGIN_S_GET_PROJECTION_CODE_RESULT code{};
  qor_login_testing::PutText(code.projectCode, "PC-1");
  qor_login_testing::PutText(code.tmpKey, "temporary-key");
  code.validTime = 120;
  qor_login_testing::SetAutoResponder(
      kProjection, answer(QOR_LOGIN_EVT_GET_PROJECTION_CODE_RESULT, 0, platform_common::CopyBytes(&code, sizeof(code))));
  // Each answer has a result of its own, 3, 4 and 5, so a relay wired to the wrong request would
  // show up in the journal.
  qor_login_testing::SetAutoResponder("qor_login_scan_join", answer(QOR_LOGIN_EVT_SCAN_FOR_JOIN_RESULT, 3));
  qor_login_testing::SetAutoResponder("qor_login_report_link_info",
                                      answer(QOR_LOGIN_EVT_REPORT_PAIR_LINK_INFO_RESULT, 4));
  qor_login_testing::SetAutoResponder("qor_login_unbind_pair_link", answer(QOR_LOGIN_EVT_UNBIND_PAIR_LINK_RESULT, 5));
  qor_login_testing::SetAutoResponder(
      "qor_login_request_credential",
      answer(QOR_LOGIN_EVT_REQUEST_CREDENTIAL_RESULT, 0, qor_login_testing::TextEventBytes("credential-7")));

  ASSERT_EQ(0, LoginLogic::getInst().requestPairCode(1));
  // The answer has to be worked through before the period is read: its validity of 120 halves to
  // 60000 ms, while the timer started at 300000.
  manager_testing::QuiesceModule();
  EXPECT_EQ(60000u, period());
  ScanJoinInfoParam scan;
  ASSERT_EQ(0, LoginLogic::getInst().ScanPairCodeForJoin(&scan));
  ASSERT_EQ(0, LoginLogic::getInst().ReportPairLink(nullptr));
  UnbindPairLinkParam unbind;
  ASSERT_EQ(0, LoginLogic::getInst().UnbindPairLink(&unbind));
  // With no token and no second text this takes the credential branch, type 2. The engine answers
  // with result 0, yet the host is told 412200013.
  RequestPairParam pair;
  pair.text1 = "P-5";
  pair.text3 = "third";
  pair.text4 = "fourth";
  ASSERT_EQ(0, LoginLogic::getInst().RequestPair(&pair));
  manager_testing::QuiesceModule();

  const std::vector<std::string> expected = {
      "notify OnRequestPairCodeNotify({PairCodeResult})",
      "result OnScanPairCodeForJoinResult(3, \"\")",
      "result OnReportPairLinkResult(4, \"\")",
      "result OnUnbindPairLinkResult(5, \"\")",
      "result OnRequestPairResult(412200013, \"\", {RequestOfflinePairRes})",
  };
  std::vector<std::string> relayed;
  // Keeps the notifications and results, whose order is compared as a whole. The screen update is
  // recorded on the main worker and is checked on its own below.
  for (const std::string& entry : journal_.entries()) {
    if (entry.rfind("notify ", 0) == 0 || entry.rfind("result ", 0) == 0) relayed.push_back(entry);
  }
  EXPECT_EQ(expected, relayed);
  for (const std::string& entry : expected) EXPECT_EQ("engine", journal_.threadOf(entry)) << entry;
  const std::string shown = R"(ui onMaxhubPairCodeChange("PC-1", "temporary-key", 120))";
  // The relays run on the engine's thread, but the change shown to the user has to arrive on the
  // main worker.
  EXPECT_EQ("main worker", journal_.threadOf(shown));
  EXPECT_EQ(2, LoginUtilsTelemetry::getRequestPairType());
}

}  // namespace

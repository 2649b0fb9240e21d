// The presence client's login pass: the decisions on each new record, the
// check against the queue and the last record, the records it hands the
// library, the candidate addresses, and the outcome of the ack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qor_track/testing.h"
#include "vantrel_fixture.h"

using namespace loginlogic;
using namespace vantrel_testing;

namespace {

using VantrelLoginTest = VantrelFixture;

// The library's records hold plain character fields. Compared as strings they are checked by
// content, where two character pointers would be compared by address.
std::string text(const char* field) { return std::string(field); }

// Returns one entry for each journalled call that carries the login event's index: the result code
// for Track_FinishEvent, the index itself for other functions. The size of the result is therefore
// the number of such calls.
std::vector<std::string> trackCalls(const std::string& function) {
  std::vector<std::string> indexes;
  for (const auto& call : qor_track::testing::CallsOf(function)) {
    const std::string index = call.args["indexName"].asString();
    if (index == "ut_event_index_login_vantrel") {
      indexes.push_back(function == "Track_FinishEvent" ? call.args["code"].asString() : index);
    }
  }
  return indexes;
}

// The first candidate refuses the connect, the second connects but its ack reports failure, and
// the third logs in. Each accepted connection reports status 1, so the second gives 0>1 and the
// third 1>1 before the success gives 1>2; the refusal reports nothing.
TEST_F(VantrelLoginTest, RefusedFailedAndWorkingCandidatesEndLoggedInOnTheThird) {
  // The ack's devices are of types 1, 0 and 7. The last is neither a mobile nor a PC and does not
  // come first, so the text below is MOBILE;PC.
  scriptThreeCandidates({{11, 12, 1, 99}, {21, 22, 0, 99}, {31, 32, 7, 99}});
  hand(UsableInfo());

  EXPECT_EQ((std::vector<std::string>{"0>1", "1>1", "1>2"}), statusChanges());
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_ED, LoginVantrel::getInst().getStatus());
  // The address that worked is remembered for the host, not the first one tried.
  EXPECT_EQ("10.40.0.3", RsCacheTestAccess::Nodes()[kHost].lastSuccessAddress);
  const auto connects = qor_im_json_testing::Calls("ImConnectToServer");
  ASSERT_EQ(3u, connects.size());
  EXPECT_EQ("10.40.0.1", connects[0].Field("address"));
  EXPECT_EQ("10.40.0.2", connects[1].Field("address"));
  EXPECT_EQ("10.40.0.3", connects[2].Field("address"));
  EXPECT_EQ(2u, qor_im_json_testing::CallCount("ImLogin")) << "no login on a refused connection";
  EXPECT_EQ(1u, qor_im_json_testing::CallCount("ImFreeAck"));
  EXPECT_EQ(0, qor_im_json_testing::LiveDeviceArrays()) << "the ack's devices are given back";
  EXPECT_EQ("MOBILE;PC", LoginVantrel::getInst().getTerminalStatus());
  EXPECT_EQ((std::vector<uint32_t>{kHeartbeatMs}), armedPeriods()) << "heartbeat supervised, no retry planned";
  EXPECT_TRUE(log_.contains("vantrel login scucces"));
  EXPECT_TRUE(log_.contains(">>to>>  2 pc online"));
  EXPECT_FALSE(log_.contains("10.40.0.3")) << "candidate addresses are masked in the log";
  expectNoSecretLogged();
  EXPECT_EQ((std::vector<std::string>{"ut_event_index_login_vantrel"}), trackCalls("Track_StartEvent"));
  // The three candidates belong to one pass, so there is one event with one result, 0. The failed
  // ack in between does not finish it.
  EXPECT_EQ((std::vector<std::string>{"0"}), trackCalls("Track_FinishEvent"));

  const auto shown = lastShown();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(1, shown->isImEnable);
  EXPECT_EQ("MOBILE;PC", shown->imTerminalStatus);
}

TEST_F(VantrelLoginTest, TheLibraryGetsTheRecordsOfTheRecord) {
  struct Case {
    const char* label;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(LoginVantrelInfo&);
    uint32_t verifyMode;
    const char* clientVersion;
    const char* tokenKind;
    uint32_t isMobile;
  };
  const Case cases[] = {
      {"verified PC client", [](LoginVantrelInfo&) {}, 2, "3.2.1", "2", 0},
      {"unverified mobile client without a version",
       [](LoginVantrelInfo& i) {
         i.isVerify = 0;
         i.clientType = 1;
         i.clientVersion.clear();
       },
       1, "0.0.0.0", "2", 1},
      {"SSO token", [](LoginVantrelInfo& i) { i.isSupportNuvletSSO = 1; }, 2, "3.2.1", "1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The case before left the client logged in with a similar record. Without the reset the new
    // one would be judged against it and might not lead to a login.
    VantrelTestDoor::reset();
    qor_im_json_testing::ClearJournal();
    scriptWorking();
    LoginVantrelInfo info = UsableInfo();
    c.change(info);
    hand(info);

    const auto connect = qor_im_json_testing::LastCall("ImConnectToServer");
    ASSERT_TRUE(connect.has_value());
    EXPECT_EQ(std::to_string(kPort), connect->Field("port"));
    EXPECT_EQ("2", connect->Field("mode"));
    EXPECT_EQ("0", connect->Field("reserved1"));
    const auto tls = qor_im_json_testing::TlsOf(*connect);
    const auto proxy = qor_im_json_testing::ProxyOf(*connect);
    // Both are asserted before use, since the checks below read through them.
    ASSERT_TRUE(tls && proxy);
    EXPECT_EQ(4u, tls->fixedFour);
    EXPECT_EQ(c.verifyMode, tls->verifyMode);
    EXPECT_EQ("/etc/zel/ca", text(tls->caPath));
    EXPECT_EQ("10.1.1.9", text(proxy->address));
    EXPECT_EQ(3128, proxy->port);
    EXPECT_EQ(1, proxy->hasAccount);
    EXPECT_EQ("proxy-user", text(proxy->account));
    EXPECT_EQ(kProxyPassword, text(proxy->password)) << "the library gets the clear password";

    const auto loginCall = qor_im_json_testing::LastCall("ImLogin");
    ASSERT_TRUE(loginCall.has_value());
    const auto login = qor_im_json_testing::LoginOf(*loginCall);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ("im-user-7", text(login->account));
    EXPECT_EQ(c.clientVersion, text(login->clientVersion));
    EXPECT_EQ(4u, login->fixedFour);
    EXPECT_EQ("zh-cn", text(login->language));
    EXPECT_EQ("Nuvlet Desktop", text(login->clientName));
    EXPECT_EQ(c.isMobile, login->isMobile);
    EXPECT_EQ("", text(login->emptyText));
    EXPECT_EQ(0u, login->fixedZero);
    EXPECT_EQ(1u, login->fixedOne);
    EXPECT_EQ(info.isSupportNuvletSSO, login->isSupportSso);
    EXPECT_EQ(c.tokenKind, text(login->tokenKind));
    // The SSO case hands over the token Base64-encoded; otherwise the library gets it unchanged.
    const std::string expectedToken = info.isSupportNuvletSSO != 0 ? "dmFudHJlbC10b2tlbi03YzFkOWU=" : kToken;
    EXPECT_EQ(expectedToken, text(login->token));
  }
  expectNoSecretLogged();
}

// The account of 200 characters is too long for its field. The copy fails as a whole, so the
// library gets an empty account and not a shortened one, and the pass does not stop for it.
TEST_F(VantrelLoginTest, AFieldThatDoesNotFitIsLoggedAndTheLoginGoesOn) {
  scriptWorking();
  LoginVantrelInfo info = UsableInfo();
  info.account = std::string(200, 'a');
  hand(info);
  EXPECT_TRUE(log_.contains("secure func return err: 34"));
  const auto loginCall = qor_im_json_testing::LastCall("ImLogin");
  ASSERT_TRUE(loginCall.has_value());
  EXPECT_EQ("", text(qor_im_json_testing::LoginOf(*loginCall)->account)) << "the field is left empty";
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_ED, LoginVantrel::getInst().getStatus());
}

TEST_F(VantrelLoginTest, ATokenThatCannotBeEncodedDropsTheLogin) {
  scriptWorking();
  LoginVantrelInfo info = UsableInfo();
  // Only an SSO token is encoded, so the flag is needed to reach the step that fails on the empty
  // token.
  info.isSupportNuvletSSO = 1;
  info.authToken.clear();  // reaches the pass only through a relogin of the stored record
  VantrelTestDoor::queue({VANTREL_MSG_RELOGIN}, info);
  settle();
  EXPECT_TRUE(log_.contains("VKD_BASE64Encode error."));
  // The token is encoded before any address is tried, so a failure there ends the pass without a
  // connect.
  EXPECT_EQ(0u, qor_im_json_testing::CallCount("ImConnectToServer"));
}

TEST_F(VantrelLoginTest, AMalformedServerAddressStopsAfterTheDevicesWereCleared) {
  // The address must be a host, a colon and a numeric port. The three samples lack the port
  // altogether, have a letter in it, or end right after the colon.
  for (const char* address : {"maa.example.test", "maa.example.test:84x3", "maa.example.test:"}) {
    SCOPED_TRACE(address);
    VantrelTestDoor::reset();
    // An entry is put in first, so the empty text below shows that the list was cleared before the
    // address was parsed.
    VantrelTestDoor::setDevices({{1, 2, 0, 0}});
    log_.clear();
    LoginVantrelInfo info = UsableInfo();
    info.maaAddr = address;
    hand(info);
    EXPECT_TRUE(log_.contains("vantrel maaAddr wrong"));
    EXPECT_EQ("", LoginVantrel::getInst().getTerminalStatus());
    EXPECT_TRUE(statusChanges().empty());
    EXPECT_TRUE(armedPeriods().empty()) << "no retry";
  }
  EXPECT_EQ(0u, qor_im_json_testing::CallCount("ImConnectToServer"));
}

// --- The five decisions on a new record -----------------------------------------------

TEST_F(VantrelLoginTest, EachNewRecordIsDecidedFromTheOldOneAndTheStatus) {
  // The records differ from the usable one in a single field each, so every decision below can be
  // traced to that field and the status.
  LoginVantrelInfo cannot = UsableInfo();
  cannot.authToken.clear();
  LoginVantrelInfo newToken = UsableInfo();
  newToken.authToken = "vantrel-token-renewed-2";
  LoginVantrelInfo foreground = UsableInfo();
  foreground.enterForegroundCount = 4;
  // The last member lists the kinds of the messages the decision queues, in order: 0 for a login
  // and 2 for a logout.
  struct Step {
    const char* label;
    LoginVantrelInfo info;
    bool loggedInBefore;
    const char* decision;
    std::vector<std::string> queued;
  };
  // Each step's record becomes the old one for the next, so the order of the rows is part of the
  // test. The fifth, for example, compares a foreground count of 4 with the record of the fourth:
  // while logged in this queues a logout and then a login. A new token alone queues nothing.
  const Step steps[] = {
      {"neither can", cannot, false, "old and new info not support login, do nothing.", {}},
      {"first complete record", UsableInfo(), false, "need login", {"0"}},
      {"still not logged in", UsableInfo(), false, "need login, status = 0", {"0"}},
      {"logged in, only the token changed", newToken, true, "no need Relogin", {}},
      {"logged in, back from the background", foreground, true, "need ReLogin", {"2", "0"}},
      {"no longer usable", cannot, true, "need logout", {"2"}},
  };
  rs_testing::SetResolvedAddresses(kHost, "10.40.2.1", "");  // every connect refused
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    if (step.loggedInBefore) {
      // The connects are refused, so no step ever becomes logged in by itself; the status the
      // decision needs is set by hand.
      VantrelTestDoor::setStatus(LOGINLOGIC_E_IM_STATUS_LOGIN_ED);
    }
    MIRT_StartRelTimer(VantrelTestDoor::delayReloginTimer(), kConnectRetryMs, 0);
    log_.clear();
    hand(step.info);
    EXPECT_TRUE(log_.contains(step.decision));
    std::vector<std::string> queued;
    for (const std::string& line : log_.lines()) {
      const size_t at = line.find("send Msg to process msgType = ");
      if (at != std::string::npos) queued.push_back(line.substr(at + 30, 1));
    }
    if (step.queued.empty()) {
      EXPECT_TRUE(queued.empty());
    } else {
      // Only the beginning is compared, because the pass that follows may queue more messages. The
      // size is asserted first so that the range below cannot run past the end.
      ASSERT_LE(step.queued.size(), queued.size());
      EXPECT_EQ(step.queued, std::vector<std::string>(queued.begin(), queued.begin() + step.queued.size()));
    }
    // The new record is stored whatever was decided, even when nothing is queued. A renewed token
    // is thus there for the next relogin.
    EXPECT_EQ(step.info.authToken, LoginVantrel::getInst().getLoginInfo().authToken);
    // Puts the status back so that the next step counts as not logged in unless it asks for the
    // opposite.
    VantrelTestDoor::setStatus(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED);
  }
  EXPECT_EQ(2u, qor_im_json_testing::CallCount("ImLogout")) << "one per queued logout";
  expectNoSecretLogged();
}

// The refused connect leaves a relogin planned after kConnectRetryMs. The record that follows
// cannot log in, and taking it over must stop that timer, or a login would still be started later.
TEST_F(VantrelLoginTest, AcceptedRecordsCancelThePlannedRelogin) {
  rs_testing::SetResolvedAddresses(kHost, "10.40.2.1", "");
  hand(UsableInfo());  // refused: a relogin is planned
  ASSERT_EQ((std::vector<uint32_t>{kConnectRetryMs}), armedPeriods());
  LoginVantrelInfo cannot = UsableInfo();
  cannot.loginFlag = 2;
  hand(cannot);
  EXPECT_TRUE(armedPeriods().empty());
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED, LoginVantrel::getInst().getStatus());
}

// --- The check before each pass ------------------------------------------------------------

TEST_F(VantrelLoginTest, OfTwoQueuedLoginsOnlyTheLaterOneRuns) {
  scriptWorking();
  // The first login finds the second behind it and returns, the second finds the relogin and
  // returns too, and the relogin has nothing behind it and runs. That makes two skip lines and one
  // ImLogin for three messages.
  LoginVantrelInfo later = UsableInfo();
  later.enterForegroundCount = 2;
  // Queued in one step, so the thread finds the later ones waiting when it takes the first.
  VantrelTestDoor::queue({{VANTREL_MSG_LOGIN, UsableInfo()}, {VANTREL_MSG_LOGIN, later}, {VANTREL_MSG_RELOGIN, later}});
  settle();
  EXPECT_EQ(2u, log_.count("vantrel login msgQueue hasLoginOrLogout return"));
  EXPECT_EQ(1u, qor_im_json_testing::CallCount("ImLogin"));
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_ED, LoginVantrel::getInst().getStatus());
}

// A pass is skipped only if it is a first login, the client is logged in and the record shows no
// change that calls for a new login. The second half queues the same record as a relogin, which
// fails the first condition and so goes through to the library.
TEST_F(VantrelLoginTest, WhileLoggedInTheSameRecordIsSkippedByAFirstLoginNotByARelogin) {
  logIn();
  VantrelTestDoor::queue({VANTREL_MSG_LOGIN}, UsableInfo());
  settle();
  EXPECT_TRUE(log_.contains("!isReconnect && getStatus() == LOGINLOGIC_E_IM_STATUS_LOGIN_ED && "
                            "!checkNeedReLogin(newInfo, oldInfo). so return."));
  EXPECT_EQ(0u, qor_im_json_testing::CallCount("ImConnectToServer"));

  VantrelTestDoor::queue({VANTREL_MSG_RELOGIN}, UsableInfo());
  settle();
  EXPECT_EQ(1u, qor_im_json_testing::CallCount("ImLogin"));
  // This journal still contains the event of the login made by logIn, so a count of one means that
  // neither the skipped login nor the relogin added another.
  EXPECT_EQ(1u, trackCalls("Track_StartEvent").size()) << "only the first login of logIn started one";
}

// --- Failed passes -----------------------------------------------------------------------------

TEST_F(VantrelLoginTest, AckReasonsDecideTheRetry) {
  // The numbers cover the whole case, including a relogin that runs at once: loginsRightAway is 2
  // when the time-out led to a second login, and the heartbeat period is then armed by that
  // login's success.
  struct Case {
    const char* label;
    int32_t reason;
    const char* logged;
    std::vector<uint32_t> armed;
    size_t loginsRightAway;
    size_t acksGivenBack;  // only a successful ack goes back to the library
  };
  // Reason -100 queues a relogin straight away, which the second scripted ack answers with
  // success. Reason 1 only arms the timer for the delayed relogin, and the failed ack is not given
  // back. Reason 5 arms nothing and leaves the client not logged in.
  const Case cases[] = {
      {"time-out: at once", -100, "login timeout, try to relogin", {kHeartbeatMs}, 2, 1},
      {"try later: in 30 s", 1, "login failed, delay to relogin", {kTryLaterMs}, 1, 0},
      {"other: never", 5, "login failed and server info not support login, do nothing.", {}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    VantrelTestDoor::reset();
    qor_im_json_testing::Reset();
    qor_im_json_testing::Install();
    qor_track::testing::ClearJournal();
    log_.clear();
    // An address for a host is its only candidate, so no refused connect plans a retry.
    LoginVantrelInfo info = UsableInfo();
    info.maaAddr = "10.40.3.1:5061";
    // A relogin at once is answered with success, so the pass ends.
    qor_im_json_testing::ScriptAddressAcks("10.40.3.1", 0, {{0, c.reason, {}}, {1, 0, {}}});
    hand(info);
    EXPECT_TRUE(log_.contains(c.logged));
    EXPECT_TRUE(log_.contains("vantrel login failed, result = 0(1:success,0:fail), reason = " +
                              std::to_string(c.reason)));
    EXPECT_EQ(c.armed, armedPeriods());
    EXPECT_EQ(c.loginsRightAway, qor_im_json_testing::CallCount("ImLogin"));
    EXPECT_EQ(c.acksGivenBack, qor_im_json_testing::CallCount("ImFreeAck"));
    // The event finishes with the reason of the failed ack as its code. Only the first entry is
    // compared, since the time-out case runs a second pass.
    EXPECT_EQ(std::to_string(c.reason), trackCalls("Track_FinishEvent").front());
    // Moving the clock by the full delay fires the timer. The relogin then gets the second
    // scripted ack, so the count rises from 1 to 2.
    if (c.reason == 1) {
      mirt_testing::AdvanceClock(kTryLaterMs);
      settle();
      EXPECT_TRUE(log_.contains("delay relogin, try to relogin"));
      EXPECT_EQ(2u, qor_im_json_testing::CallCount("ImLogin"));
      EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_ED, LoginVantrel::getInst().getStatus());
    }
    if (c.reason == 5) {
      EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED, LoginVantrel::getInst().getStatus());
    }
  }
}

// When the last candidate refuses, a relogin is planned after kConnectRetryMs, and then the reason
// left by the latest ack is judged as well. With reason 1 that changes the delay to kTryLaterMs.
// With -100 a relogin also runs at once. If no connect succeeded there is no ack, the reason is 0
// and the plain retry stays.
TEST_F(VantrelLoginTest, AfterTheLastCandidateRefusesTheAckAsItStandsDecidesToo) {
  struct Case {
    const char* label;
    int connectFirst;  // 0: the first candidate connects and its ack fails with `reason`
    int32_t reason;
    std::vector<uint32_t> armed;
    const char* logged;
  };
  const Case cases[] = {
      {"every connect refused", 7, 0, {kConnectRetryMs}, "login failed and server info not support login, do nothing."},
      {"time-out left by the first", 0, -100, {kConnectRetryMs}, "login timeout, try to relogin"},
      {"try later left by the first", 0, 1, {kTryLaterMs}, "login failed, delay to relogin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    VantrelTestDoor::reset();
    qor_im_json_testing::Reset();
    qor_im_json_testing::Install();
    log_.clear();
    // Only the first address is scripted. The second one and the host name refuse, so the pass
    // ends on a refusal in every case, whatever the first address answered.
    rs_testing::SetResolvedAddresses(kHost, "10.40.4.1", "10.40.4.2");
    // A relogin queued at once is refused for good (reason 5).
    qor_im_json_testing::ScriptAddressAcks("10.40.4.1", c.connectFirst, {{0, c.reason, {}}, {0, 5, {}}});
    hand(UsableInfo());
    EXPECT_TRUE(log_.contains(" connect to maa. addr = ")) << "the last candidate refused";
    EXPECT_TRUE(log_.contains("failed, try to relogin"));
    EXPECT_TRUE(log_.contains(c.logged));
    EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED, LoginVantrel::getInst().getStatus());
    // The first failure is the scripted -100, the second the reason 5 that answers the relogin.
    // That relogin ends in a refusal too, so the period armed at the end is again kConnectRetryMs.
    if (c.reason == -100) {
      EXPECT_EQ(2u, log_.count("vantrel login failed, result = 0")) << "the relogin ran at once";
    }
    EXPECT_EQ(c.armed, armedPeriods());
  }
  // The planned relogin runs the pass again.
  qor_im_json_testing::ClearJournal();
  // The last case left the relogin planned after kTryLaterMs, so moving the clock by that much
  // starts exactly one more pass.
  mirt_testing::AdvanceClock(kTryLaterMs);
  settle();
  EXPECT_EQ(3u, qor_im_json_testing::CallCount("ImConnectToServer")) << "both candidates and the host name";
}

// The pass connects with the record carried by the message, but whether to retry is decided from
// the stored one. As that one cannot log in, the refusal ends in the failed status and no timer is
// armed.
TEST_F(VantrelLoginTest, ARefusedRecordThatCannotLogInEndsWithoutRetry) {
  rs_testing::SetResolvedAddresses(kHost, "10.40.5.1", "");
  // The stored record is the default, which cannot log in; the carried one can.
  VantrelTestDoor::queue({VANTREL_MSG_RELOGIN}, UsableInfo());
  settle();
  EXPECT_TRUE(log_.contains("connect failed and no need login, set LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED"));
  EXPECT_TRUE(armedPeriods().empty());
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED, LoginVantrel::getInst().getStatus());
  EXPECT_TRUE(trackCalls("Track_StartEvent").empty()) << "a relogin starts no telemetry event";
}

}  // namespace

// The middle-ground login's state machine driven on LoginMiddleGround itself:
// every row of its table, the events without a row, the refused recursion,
// stale replies, the decision on a new input, the refresh and reconnect
// timers on the manual clock, the logout, and the outcome of a first login
// that fails over into reconnects, as the host's callbacks see it.
//
// The middle-ground worker is held for the whole test, so no request goes
// out: the test plays each reply itself, numbered as the latest of its kind.
#include <gtest/gtest.h>
#include <json/json.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "logiclogic_middle_ground.h"
#include "logiclogic_middle_ground_request.h"
#include "loginlogic.h"
#include "loginlogic_callbacks.h"
#include "loginlogic_manager.h"
#include "loginlogic_sdk_callbacks.h"
#include "loginlogic_service.h"
#include "manager_fixture.h"
#include "middle_ground_access.h"
#include "qor_commonlib/testing.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"
#include "zel_utils/testing.h"

namespace {

using namespace loginlogic;
using Access = MiddleGroundTestAccess;

// Short names that keep the tables below readable: S0 idle, S1 logging in, S2 logged in.
constexpr uint32_t S0 = MIDDLEGROUND_STATE_IDLE;
constexpr uint32_t S1 = MIDDLEGROUND_STATE_LOGINING;
constexpr uint32_t S2 = MIDDLEGROUND_STATE_LOGINED;
constexpr int kNoRetryCode = 10013;  // the server's "4005"
constexpr const char* kLoginIndex = "ut_event_index_login_middleground";

using HostRecorder = MiddleGroundHostRecorder;

// The four kinds of answer the machine tells apart. reply() below turns them into a 200 with
// tokens, a transport error without an HTTP status, an HTTP 500, and a 200 whose body carries an
// error code that forbids retrying.
enum class Reply { kOk, kNetwork, kRetryable, kNoRetry };

// The latest request number of each kind. Comparing two snapshots shows which requests a step
// issued, even though the worker is held and nothing is sent.
struct Snos {
  uint32_t login;
  uint32_t refresh;
  uint32_t reconnect;
  static Snos now() {
    return {Access::lastSno(MIDDLEGROUND_CONNECT_LOGIN), Access::lastSno(MIDDLEGROUND_CONNECT_REFRESH_TOKEN),
            Access::lastSno(MIDDLEGROUND_CONNECT_RECONNECT)};
  }
};

// Drives the machine from the test thread: a test starts a login or an event, builds a reply
// numbered as the answer to the latest request, feeds it to loginResultProc and looks at the
// state, the request numbers, the timers and what host_ recorded. Work that goes through the main
// worker, such as a timer's, needs drainMain() before it can be checked.
class MiddleGroundStateMachineTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // Time moves only when a test advances it, so timers fire at exact milliseconds. The refused
    // timer refresh test computes its shifted clock from this value.
    mirt_testing::UseManualClock(1'000'000'000);
    // Nothing leaves the machine: the requests wait behind the hold and fail
    // to resolve once it is released at the end.
    qor_http_testing::SetResolveOverride("mg.test.local", "");
    hold_ = std::make_unique<Access::WorkerHold>();
    // One recorder serves both channels: loginResults() holds the answers to a login the host
    // waits for, errorResults() the errors reported outside such a login.
    manager().getCallbackManager().setLoginResultCallback(&host_);
    manager().getCallbackManager().setGlobalCallback(&host_);
  }
  void TearDown() override {
    // Commands still queued on the main worker must finish first, otherwise they could start
    // requests or arm timers after the reset.
    drainMain();
    // Replies of the held requests are stale from here on.
    Access::reset();
    // The resolve override is still in place here and is cleared further down, so the requests
    // that now run fail to resolve instead of reaching the network.
    hold_->release();
    ManagerFixture::TearDown();
    qor_http_testing::ClearResolveOverrides();
    mirt_testing::UseRealClock();
  }

  static LoginMiddleGround& mg() { return LoginMiddleGround::getInst(); }
  // The empty command is queued behind everything posted earlier and is waited for, so all of that
  // has run when this returns.
  static void drainMain() { MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }); }
  void setIntent(bool intent) {
    manager().updateLoginManagerInfo([intent](LoginManagerInfo& info) { info.loginIntent = intent; });
  }

  // A new, equal value on each call, so a test can change one field and have the machine compare
  // it with the unchanged input it stored.
  static LoginMiddleGroundInfo input() { return Access::authCodeInput(443); }

  // The reply takes the number that is the latest of its kind at this moment. Build it after the
  // request it answers; one built earlier is stale as soon as another request of that kind starts.
  static HttpRsp reply(int32_t kind, Reply how, int expiresIn = 7200) {
    switch (how) {
      case Reply::kOk:
        return Access::reply(kind, 200,
                             "{\"crypt_token\":\"crypt-A\",\"uid\":\"uid-1\",\"refresh_token\":\"refresh-A\","
                             "\"expires_in\":" +
                                 std::to_string(expiresIn) + "}");
      case Reply::kNetwork:
        return Access::reply(kind, 0, std::string(), 128);
      case Reply::kRetryable:
        return Access::reply(kind, 500, "busy");
      case Reply::kNoRetry:
        // An HTTP success is not enough to be taken as one: the error code in the body decides,
        // and the server's 4005 reaches the host as kNoRetryCode.
        return Access::reply(kind, 200, "{\"errorCode\":\"4005\",\"errorMessage\":\"locked\"}");
    }
    return HttpRsp();
  }

  // The armed period of one of the machine's timers, none when not armed.
  static std::optional<uint32_t> armedMs(uint32_t handle) {
    for (const mirt_testing::TimerInfo& timer : mirt_testing::ActiveTimers()) {
      if (timer.handle == handle) {
        return timer.periodMs;
      }
    }
    return std::nullopt;
  }

  // From idle through a login request and its successful reply.
  void logIn(int expiresIn = 7200) {
    ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(input(), true));
    ASSERT_EQ(S1, mg().getMiddleGroundState());
    // Built after the login has started, so that it carries that login's number.
    HttpRsp ok = reply(MIDDLEGROUND_CONNECT_LOGIN, Reply::kOk, expiresIn);
    mg().loginResultProc(ok);
    ASSERT_EQ(S2, mg().getMiddleGroundState());
  }

  HostRecorder host_;
  // Created in SetUp, once the manager is running. One test releases it early and TearDown
  // releases it again, so a second release has to be harmless.
  std::unique_ptr<Access::WorkerHold> hold_;
};

// --- The table ------------------------------------------------------------------------------

enum class Data { kInput, kNull, kOk, kNetwork, kRetryable, kNoRetry };

// Puts the machine into each row's state directly, raises the event with matching data and
// compares the next state and the request numbers. The rows are independent of each other because
// each starts from a reset.
TEST_F(MiddleGroundStateMachineTest, EveryRowOfTheTable) {
  struct Row {
    uint32_t state;
    int event;
    Data data;
    bool autoRetry;
    uint32_t next;
    Snos advanced;  // how far each number moved
  };
  // A new login moves all three numbers, which makes outstanding replies of any kind stale, while
  // a reconnect moves only its own. A failed login reconnects only with auto retry on and a code
  // that allows it: the retryable 500 goes on in S1, but the 4005 ends in S0 even with auto retry.
  // A reconnect that fails on the network stays in S1 with no number moved, because the next
  // attempt waits for the timer.
  const std::vector<Row> rows = {
      {S0, MIDDLEGROUND_EVENT_START_LOGIN, Data::kInput, false, S1, {1, 1, 1}},
      {S0, MIDDLEGROUND_EVENT_START_RECONNECT, Data::kInput, false, S1, {0, 0, 1}},
      {S1, MIDDLEGROUND_EVENT_START_LOGIN, Data::kInput, false, S1, {1, 1, 1}},
      {S1, MIDDLEGROUND_EVENT_LOGIN_SUCCESS, Data::kOk, false, S2, {0, 0, 0}},
      {S1, MIDDLEGROUND_EVENT_LOGIN_FAIL, Data::kRetryable, true, S1, {0, 0, 1}},
      {S1, MIDDLEGROUND_EVENT_LOGIN_FAIL, Data::kNoRetry, true, S0, {0, 0, 0}},
      {S1, MIDDLEGROUND_EVENT_LOGIN_FAIL, Data::kRetryable, false, S0, {0, 0, 0}},
      {S1, MIDDLEGROUND_EVENT_RECONNECT_WHEN_LOGINING, Data::kNull, false, S1, {0, 0, 1}},
      {S1, MIDDLEGROUND_EVENT_START_RECONNECT, Data::kInput, false, S1, {0, 0, 1}},
      {S1, MIDDLEGROUND_EVENT_RECONNECT_SUCCESS, Data::kOk, false, S2, {0, 0, 0}},
      {S1, MIDDLEGROUND_EVENT_RECONNECT_FAIL, Data::kNoRetry, false, S0, {0, 0, 0}},
      {S1, MIDDLEGROUND_EVENT_RECONNECT_FAIL, Data::kNetwork, false, S1, {0, 0, 0}},
      {S1, MIDDLEGROUND_EVENT_START_LOGOUT, Data::kInput, false, S0, {0, 0, 0}},
      {S2, MIDDLEGROUND_EVENT_START_LOGIN, Data::kInput, false, S1, {1, 1, 1}},
      {S2, MIDDLEGROUND_EVENT_START_REFRESH_TOKEN, Data::kNull, false, S2, {0, 1, 0}},
      {S2, MIDDLEGROUND_EVENT_REFRESH_TOKEN_SUCCESS, Data::kOk, false, S2, {0, 0, 0}},
      {S2, MIDDLEGROUND_EVENT_REFRESH_TOKEN_FAIL, Data::kNoRetry, false, S0, {0, 0, 0}},
      {S2, MIDDLEGROUND_EVENT_REFRESH_TOKEN_FAIL, Data::kRetryable, false, S1, {0, 0, 1}},
      {S2, MIDDLEGROUND_EVENT_START_RECONNECT, Data::kInput, false, S1, {0, 0, 1}},
      {S2, MIDDLEGROUND_EVENT_START_LOGOUT, Data::kInput, false, S0, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "state " << row.state << ", event " << row.event << ", auto retry "
                                    << row.autoRetry);
    Access::reset();
    LoginMiddleGroundInfo info = input();
    info.autoReTryWhenLoginTimeout = row.autoRetry ? 1 : 0;
    // The failure rows are handed a reply and no input, so the retry setting has to be in the
    // stored input for the machine to find it.
    Access::setInfo(info);
    Access::setState(row.state);
    HttpRsp rsp;
    // The event decides what the untyped pointer must point to: a login input for the start events
    // that take one, an HttpRsp for the results, and nothing for the refresh start and the
    // reconnect while logging in.
    void* data = nullptr;
    switch (row.data) {
      case Data::kInput:
        data = &info;
        break;
      case Data::kNull:
        break;
      case Data::kOk:
        // The login kind serves for refresh and reconnect rows too. The event is given to
        // runStateMachine directly, and the kind matters only where loginResultProc picks the
        // event from it.
        rsp = reply(MIDDLEGROUND_CONNECT_LOGIN, Reply::kOk);
        data = &rsp;
        break;
      case Data::kNetwork:
        rsp = reply(MIDDLEGROUND_CONNECT_LOGIN, Reply::kNetwork);
        data = &rsp;
        break;
      case Data::kRetryable:
        rsp = reply(MIDDLEGROUND_CONNECT_LOGIN, Reply::kRetryable);
        data = &rsp;
        break;
      case Data::kNoRetry:
        rsp = reply(MIDDLEGROUND_CONNECT_LOGIN, Reply::kNoRetry);
        data = &rsp;
        break;
    }
    const Snos before = Snos::now();
    EXPECT_EQ(0, mg().runStateMachine(row.event, data));
    EXPECT_EQ(row.next, mg().getMiddleGroundState());
    const Snos after = Snos::now();
    // Differences rather than absolute values, because the numbers keep counting from row to row.
    EXPECT_EQ(row.advanced.login, after.login - before.login);
    EXPECT_EQ(row.advanced.refresh, after.refresh - before.refresh);
    EXPECT_EQ(row.advanced.reconnect, after.reconnect - before.reconnect);
    // Only the logged-in state keeps the refresh timer armed.
    EXPECT_EQ(row.next == S2, armedMs(Access::refreshTimer()).has_value());
  }
}

// Covers pairs of state and event that have no row: the call returns 1, and neither the state nor
// a request number moves. A logout while idle and a refresh while logging in belong here, so
// callers have to expect the refusal.
TEST_F(MiddleGroundStateMachineTest, EventsWithoutRowAreRefusedAndChangeNothing) {
  struct Case {
    uint32_t state;
    int event;
    const char* name;
  };
  // The last row uses a number outside the named events. Its name is matched against the log text
  // letter by letter, so "unknow" has to stay spelled as the machine writes it.
  const std::vector<Case> cases = {
      {S0, MIDDLEGROUND_EVENT_START_LOGOUT, "MIDDLEGROUND_EVENT_START_LOGOUT"},
      {S0, MIDDLEGROUND_EVENT_START_REFRESH_TOKEN, "MIDDLEGROUND_EVENT_START_REFRESH_TOKEN"},
      {S0, MIDDLEGROUND_EVENT_LOGIN_SUCCESS, "MIDDLEGROUND_EVENT_LOGIN_SUCCESS"},
      {S0, MIDDLEGROUND_EVENT_RECONNECT_FAIL, "MIDDLEGROUND_EVENT_RECONNECT_FAIL"},
      {S0, MIDDLEGROUND_EVENT_RECONNECT_WHEN_LOGINING, "MIDDLEGROUND_EVENT_RECONNECT_WHEN_LOGINING"},
      {S1, MIDDLEGROUND_EVENT_START_REFRESH_TOKEN, "MIDDLEGROUND_EVENT_START_REFRESH_TOKEN"},
      {S1, MIDDLEGROUND_EVENT_REFRESH_TOKEN_SUCCESS, "MIDDLEGROUND_EVENT_REFRESH_TOKEN_SUCCESS"},
      {S1, MIDDLEGROUND_EVENT_REFRESH_TOKEN_FAIL, "MIDDLEGROUND_EVENT_REFRESH_TOKEN_FAIL"},
      {S2, MIDDLEGROUND_EVENT_LOGIN_SUCCESS, "MIDDLEGROUND_EVENT_LOGIN_SUCCESS"},
      {S2, MIDDLEGROUND_EVENT_RECONNECT_FAIL, "MIDDLEGROUND_EVENT_RECONNECT_FAIL"},
      {S2, MIDDLEGROUND_EVENT_RECONNECT_WHEN_LOGINING, "MIDDLEGROUND_EVENT_RECONNECT_WHEN_LOGINING"},
      {S0, MIDDLEGROUND_EVENT_QOR_RETURN_ERROR, "MIDDLEGROUND_EVENT_QOR_RETURN_ERROR"},
      {S1, MIDDLEGROUND_EVENT_QOR_RETURN_ERROR, "MIDDLEGROUND_EVENT_QOR_RETURN_ERROR"},
      {S2, MIDDLEGROUND_EVENT_QOR_RETURN_ERROR, "MIDDLEGROUND_EVENT_QOR_RETURN_ERROR"},
      {S1, MIDDLEGROUND_EVENT_BUTT, "MIDDLEGROUND_EVENT_BUTT"},
      {S2, 13, "unknow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << ", event " << c.event);
    Access::reset();
    Access::setInfo(input());
    Access::setState(c.state);
    // A reply that would end a login and be reported to the host if any handler took it, which
    // gives the empty recorder checks after the loop their meaning.
    HttpRsp rsp = reply(MIDDLEGROUND_CONNECT_LOGIN, Reply::kNoRetry);
    const Snos before = Snos::now();
    // One capture per case, so the expected line must come from this case and not from an earlier
    // one.
    commonlib_testing::LogCapture log;
    EXPECT_EQ(1, mg().runStateMachine(c.event, &rsp));
    EXPECT_EQ(c.state, mg().getMiddleGroundState());
    const Snos after = Snos::now();
    EXPECT_EQ(before.login, after.login);
    EXPECT_EQ(before.refresh, after.refresh);
    EXPECT_EQ(before.reconnect, after.reconnect);
    // The captured text is complete only after the flush, so it comes before each check of the log
    // in these tests.
    commonlib_testing::FlushLog();
    EXPECT_TRUE(log.contains(std::string("state change warn. no match event. ulEvent = ") + c.name + " [" +
                             std::to_string(c.event) + "], currenState=" + std::to_string(c.state)));
  }
  EXPECT_TRUE(host_.loginResults().empty());
  EXPECT_TRUE(host_.errorResults().empty());
}

// An event raised while another one runs (here by the host, from inside the
// success report) is refused, and the running one completes; the host may
// read the machine from inside the report.
TEST_F(MiddleGroundStateMachineTest, EventRaisedInsideAHandlerIsRefused) {
  // Starts at a value the machine does not return here, so a 1 afterwards proves both that the
  // report ran and that the inner event was refused.
  int inner = -1;
  std::string uidSeen;
  // Runs inside logIn(), in the middle of the event that handles the successful reply. If the
  // inner logout were accepted, the machine would be idle at the end instead of logged in.
  host_.onLogin = [&inner, &uidSeen] {
    inner = mg().runStateMachine(MIDDLEGROUND_EVENT_START_LOGOUT, nullptr);
    // The report comes after the reply is stored, with no lock of the machine held.
    uidSeen = mg().getUid();
  };
  commonlib_testing::LogCapture log;
  logIn();
  EXPECT_EQ(1, inner);
  EXPECT_EQ("uid-1", uidSeen);
  EXPECT_EQ(S2, mg().getMiddleGroundState());
  EXPECT_EQ(std::vector<int64_t>{0}, host_.loginResults());
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("Recursive is Forbeddon ulEvent = 1"));
}

// --- Replies ---------------------------------------------------------------------------------

TEST_F(MiddleGroundStateMachineTest, RepliesThatAreNoLongerTheLatestAreDropped) {
  ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(input(), true));
  // Taken between the two logins, so it carries the number of the first. The second login moves
  // the number on, and this otherwise perfect reply becomes stale.
  HttpRsp firstLogin = reply(MIDDLEGROUND_CONNECT_LOGIN, Reply::kOk);
  // The same input asked again: a second login request supersedes the first.
  ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(input(), true));
  {
    commonlib_testing::LogCapture log;
    mg().loginResultProc(firstLogin);
    commonlib_testing::FlushLog();
    EXPECT_TRUE(log.contains("checkIsLastSno false. httpRsp.sno = " + std::to_string(firstLogin.sno)));
  }
  EXPECT_EQ(S1, mg().getMiddleGroundState());
  EXPECT_TRUE(host_.loginResults().empty());
  // A dropped reply must not store anything either; its token would otherwise belong to a login
  // that was given up.
  EXPECT_EQ("", mg().getCryptToken());

  HttpRsp secondLogin = reply(MIDDLEGROUND_CONNECT_LOGIN, Reply::kOk);
  mg().loginResultProc(secondLogin);
  ASSERT_EQ(S2, mg().getMiddleGroundState());

  // A refresh overtaken by a new login: startAuth moves every number.
  ASSERT_EQ(0, mg().runStateMachine(MIDDLEGROUND_EVENT_START_REFRESH_TOKEN, nullptr));
  HttpRsp refresh = reply(MIDDLEGROUND_CONNECT_REFRESH_TOKEN, Reply::kNoRetry);
  // Both replies carry the code that forbids retrying. If either were still accepted after the new
  // login, the machine would go idle and the host would see an error, so the checks below would
  // notice.
  HttpRsp reconnect = reply(MIDDLEGROUND_CONNECT_RECONNECT, Reply::kNoRetry);
  ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(input(), true));
  mg().loginResultProc(refresh);
  mg().loginResultProc(reconnect);
  // A reply of no known kind is never taken.
  HttpRsp unknownKind = reply(MIDDLEGROUND_CONNECT_LOGIN, Reply::kOk);
  // The number is still the latest login's, so the unknown kind is the one thing that can make the
  // machine refuse this reply.
  unknownKind.connectType = 7;
  mg().loginResultProc(unknownKind);
  EXPECT_EQ(S1, mg().getMiddleGroundState());
  EXPECT_TRUE(host_.errorResults().empty());
  EXPECT_EQ(std::vector<int64_t>{0}, host_.loginResults());
}

// Goes through loginResultProc, which checks the number, derives the event from the kind of
// request and the reply's code, and then runs the machine. The table test above enters one step
// later, with the event already chosen.
TEST_F(MiddleGroundStateMachineTest, RepliesBecomeEventsByKindAndCode) {
  struct Case {
    uint32_t state;
    int32_t kind;
    Reply how;
    uint32_t next;
  };
  // The retryable login failure ends idle because input() leaves auto retry off. The same failure
  // of a refresh goes to S1, since a login that already stood is kept alive by reconnecting.
  const std::vector<Case> cases = {
      {S1, MIDDLEGROUND_CONNECT_LOGIN, Reply::kOk, S2},
      {S1, MIDDLEGROUND_CONNECT_LOGIN, Reply::kRetryable, S0},
      {S2, MIDDLEGROUND_CONNECT_REFRESH_TOKEN, Reply::kOk, S2},
      {S2, MIDDLEGROUND_CONNECT_REFRESH_TOKEN, Reply::kRetryable, S1},
      {S1, MIDDLEGROUND_CONNECT_RECONNECT, Reply::kOk, S2},
      {S1, MIDDLEGROUND_CONNECT_RECONNECT, Reply::kNoRetry, S0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", state " << c.state);
    Access::reset();
    Access::setInfo(input());
    Access::setState(c.state);
    HttpRsp rsp = reply(c.kind, c.how);
    EXPECT_EQ(0, mg().loginResultProc(rsp));
    EXPECT_EQ(c.next, mg().getMiddleGroundState());
    if (c.how == Reply::kOk) {
      EXPECT_EQ("crypt-A", mg().getCryptToken());
      EXPECT_EQ("uid-1", mg().getUid());
    }
  }
}

// --- The decision on a new input -------------------------------------------------------------

TEST_F(MiddleGroundStateMachineTest, NewInputOfALoggedInLoginReconnectsOnlyWhenAComparedFieldChanged) {
  // Each case changes one field of an input that is otherwise equal to the stored one, so the
  // result shows whether that field takes part in the comparison.
  struct Case {
    const char* field;
    std::function<void(LoginMiddleGroundInfo&)> change;
    bool reconnects;
  };
  // Language and auto retry are stored but not compared: changing them must not disturb a running
  // login. The foreground count is compared, so a host returning to the foreground forces a
  // reconnect even when nothing else is different.
  const std::vector<Case> cases = {
      {"username", [](LoginMiddleGroundInfo& i) { i.username = "bob"; }, true},
      {"tenantid", [](LoginMiddleGroundInfo& i) { i.tenantid = "tenant-2"; }, true},
      {"address", [](LoginMiddleGroundInfo& i) { i.middleGroundAddress = "mg2.test.local"; }, true},
      {"port", [](LoginMiddleGroundInfo& i) { i.middleGroundPort = 8443; }, true},
      {"authMode", [](LoginMiddleGroundInfo& i) { i.middleGroundAuthMode = 3; }, true},
      {"authCode", [](LoginMiddleGroundInfo& i) { i.middleGroundAuthCode = "auth-code-2"; }, true},
      {"userAgent", [](LoginMiddleGroundInfo& i) { i.middleGroundUserAgent = "agent/2"; }, true},
      {"isVerify", [](LoginMiddleGroundInfo& i) { i.isVerify = 0; }, true},
      {"caPath", [](LoginMiddleGroundInfo& i) { i.caPath = "/etc/ca.pem"; }, true},
      {"localIp", [](LoginMiddleGroundInfo& i) { i.localIp = "10.0.0.6"; }, true},
      {"proxy", [](LoginMiddleGroundInfo& i) { i.proxyInfo.m_strProxyServer = "proxy.example"; }, true},
      {"enterForegroundCount", [](LoginMiddleGroundInfo& i) { i.enterForegroundCount = 1; }, true},
      {"lang", [](LoginMiddleGroundInfo& i) { i.middleGroundLang = "de"; }, false},
      {"autoRetry", [](LoginMiddleGroundInfo& i) { i.autoReTryWhenLoginTimeout = 1; }, false},
      {"nothing", [](LoginMiddleGroundInfo&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Access::reset();
    Access::setInfo(input());
    Access::setState(S2);
    LoginMiddleGroundInfo changed = input();
    c.change(changed);
    const Snos before = Snos::now();
    EXPECT_EQ(0, mg().doMiddleGroundLoginInfoChange(changed, false));
    EXPECT_EQ(c.reconnects ? S1 : S2, mg().getMiddleGroundState());
    EXPECT_EQ(c.reconnects ? 1u : 0u, Snos::now().reconnect - before.reconnect);
    // The change is answered by a reconnect, never by a login request, because the caller did not
    // ask for a login.
    EXPECT_EQ(before.login, Snos::now().login);
    // The new input is kept either way.
    EXPECT_EQ(changed.middleGroundLang, mg().getMiddleGroundInfo().middleGroundLang);
  }
}

// The decision rests on four things: whether the old and the new input can log in, whether the
// host asked for a login, and the current state. needLogin is used here to switch the ability off
// and on.
TEST_F(MiddleGroundStateMachineTest, OldAndNewInputDecideBetweenLoginReconnectLogoutAndNothing) {
  enum class Effect { kLogin, kReconnect, kLogout, kNothing };
  struct Case {
    bool oldCan;
    bool newCan;
    bool isLogin;
    uint32_t state;
    Effect effect;
  };
  // Read by the new input first. If it can log in, an asked login starts a login request even when
  // already logged in, and otherwise a state other than logged in reconnects although no field
  // changed. If it cannot, a login that was possible before is logged out, and with neither able
  // nothing happens.
  const std::vector<Case> cases = {
      {true, true, true, S2, Effect::kLogin},       {true, true, false, S0, Effect::kReconnect},
      {true, true, false, S1, Effect::kReconnect},  {false, true, true, S0, Effect::kLogin},
      {false, true, false, S0, Effect::kReconnect}, {true, false, false, S2, Effect::kLogout},
      {true, false, true, S1, Effect::kLogout},     {false, false, true, S0, Effect::kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "old " << c.oldCan << ", new " << c.newCan << ", isLogin " << c.isLogin
                                    << ", state " << c.state);
    Access::reset();
    // The expected reports are compared for each case alone, so what the previous case reported
    // has to go.
    host_.clear();
    LoginMiddleGroundInfo old = input();
    old.needLogin = c.oldCan ? 1 : 0;
    Access::setInfo(old);
    Access::setState(c.state);
    LoginMiddleGroundInfo next = input();
    next.needLogin = c.newCan ? 1 : 0;
    const Snos before = Snos::now();
    EXPECT_EQ(0, mg().doMiddleGroundLoginInfoChange(next, c.isLogin));
    const Snos after = Snos::now();
    switch (c.effect) {
      case Effect::kLogin:
        EXPECT_EQ(S1, mg().getMiddleGroundState());
        EXPECT_EQ(before.login + 1, after.login);
        break;
      case Effect::kReconnect:
        EXPECT_EQ(S1, mg().getMiddleGroundState());
        EXPECT_EQ(before.login, after.login);
        EXPECT_EQ(before.reconnect + 1, after.reconnect);
        break;
      case Effect::kLogout:
        EXPECT_EQ(S0, mg().getMiddleGroundState());
        break;
      case Effect::kNothing:
        EXPECT_EQ(c.state, mg().getMiddleGroundState());
        EXPECT_EQ(before.reconnect, after.reconnect);
        EXPECT_EQ(before.login, after.login);
        break;
    }
    // A login the host waits for and that can no longer go on is its failure.
    const bool failureReported = c.effect == Effect::kLogout && c.isLogin;
    // The logout case with isLogin false reports nothing, because no host is waiting for its
    // result.
    EXPECT_EQ(failureReported ? std::vector<int64_t>{412200004} : std::vector<int64_t>{}, host_.loginResults());
  }
}

// --- Refresh --------------------------------------------------------------------------------

TEST_F(MiddleGroundStateMachineTest, RefreshTimerRunsForHalfTheValidityButAtLeastThirtySeconds) {
  struct Case {
    int expiresIn;
    uint32_t periodMs;
  };
  // The period is half of expires_in in whole seconds, but at least 30 s. For 7200 that is 3600 s;
  // 62 gives 31 s; 61 gives 30 s because the half is cut off; 50 would give 25 s and is raised to
  // 30. Zero and negative values get the minimum as well, so the timer never runs with an empty
  // period.
  const std::vector<Case> cases = {{7200, 3600000}, {50, 30000}, {0, 30000}, {-5, 30000}, {61, 30000}, {60, 30000},
                                   {62, 31000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "expires_in " << c.expiresIn);
    Access::reset();
    logIn(c.expiresIn);
    // An unarmed timer yields an empty optional, which equals no period, so this also proves that
    // the timer is running.
    EXPECT_EQ(c.periodMs, armedMs(Access::refreshTimer()));
    // A refresh success re-arms the timer from the new validity.
    HttpRsp longer = reply(MIDDLEGROUND_CONNECT_REFRESH_TOKEN, Reply::kOk, 7200);
    ASSERT_EQ(0, mg().runStateMachine(MIDDLEGROUND_EVENT_REFRESH_TOKEN_SUCCESS, &longer));
    EXPECT_EQ(3600000u, armedMs(Access::refreshTimer()));
  }
}

// The host's refresh goes through the main worker; a second one 10 s later
// is refused and leaves the armed timer where it was.
TEST_F(MiddleGroundStateMachineTest, HostRefreshTooSoonAfterTheLastIsRefused) {
  logIn();
  ASSERT_EQ(0, LoginLogicPrivate::getInst().handlerMiddleGroundToken());
  // The host's call only queues the refresh, so the number read next is right only after the main
  // worker has run it.
  drainMain();
  const uint32_t refreshSno = Access::lastSno(MIDDLEGROUND_CONNECT_REFRESH_TOKEN);
  mirt_testing::AdvanceClock(10000);
  // Taken after the clock has moved, so the remaining times in both snapshots are comparable and
  // any restart of a timer would show.
  const std::vector<mirt_testing::TimerInfo> before = mirt_testing::ActiveTimers();

  commonlib_testing::LogCapture log;
  EXPECT_EQ(1, mg().runStateMachine(MIDDLEGROUND_EVENT_START_REFRESH_TOKEN, nullptr));
  EXPECT_EQ(S2, mg().getMiddleGroundState());
  // The refusal happens before a number is taken. Otherwise it would make the reply of the refresh
  // still under way stale.
  EXPECT_EQ(refreshSno, Access::lastSno(MIDDLEGROUND_CONNECT_REFRESH_TOKEN));
  const std::vector<mirt_testing::TimerInfo> after = mirt_testing::ActiveTimers();
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].dueInMs, after[i].dueInMs);
  }
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("startRefreshToken too frequent warn."));
  EXPECT_TRUE(log.contains("now - lasttime = 10"));
  EXPECT_TRUE(log.contains("middleGround change fail. ulEvent = MIDDLEGROUND_EVENT_START_REFRESH_TOKEN [5], "
                           "currenState=2, >> pstNextState=2 beforjump fail."));

  // Twenty seconds after the last one it goes out.
  mirt_testing::AdvanceClock(10000);
  commonlib_testing::LogCapture sent;
  // Exactly 20 s after the accepted refresh is enough. The refused attempt at 10 s did not restart
  // the wait, or this one would be refused too.
  EXPECT_EQ(0, mg().runStateMachine(MIDDLEGROUND_EVENT_START_REFRESH_TOKEN, nullptr));
  EXPECT_EQ(refreshSno + 1, Access::lastSno(MIDDLEGROUND_CONNECT_REFRESH_TOKEN));
  commonlib_testing::FlushLog();
  EXPECT_TRUE(sent.contains("middleGround change success.  ulEvent = MIDDLEGROUND_EVENT_START_REFRESH_TOKEN [5], "
                            "currenState=2, >> pstNextState=2"));
  EXPECT_TRUE(sent.contains("startRefreshToken request ret = 0"));
}

// The timer fires once per start. A timer refresh refused as too soon (the
// wall clock was set back since the last refresh) must not leave the login
// without any further refresh: the timer is started again and the refresh
// goes out then.
TEST_F(MiddleGroundStateMachineTest, RefusedTimerRefreshIsTriedAgainLater) {
  logIn();
  ASSERT_EQ(0, mg().runStateMachine(MIDDLEGROUND_EVENT_START_REFRESH_TOKEN, nullptr));
  ASSERT_EQ(3600000u, armedMs(Access::refreshTimer()));
  const uint32_t refreshSno = Access::lastSno(MIDDLEGROUND_CONNECT_REFRESH_TOKEN);
  // The wall clock goes back by all but 10 s of the coming period.
  mirt_testing::UseManualClock(1'000'000'000 - 3'590'000);
  mirt_testing::AdvanceClock(3600000);
  drainMain();
  EXPECT_EQ(refreshSno, Access::lastSno(MIDDLEGROUND_CONNECT_REFRESH_TOKEN));
  EXPECT_EQ(S2, mg().getMiddleGroundState());
  // Started again with the 30 s minimum instead of the regular hour. When it fires, 40 s have
  // passed since the last refresh and the guard lets the request through.
  EXPECT_EQ(30000u, armedMs(Access::refreshTimer()));
  mirt_testing::AdvanceClock(30000);
  drainMain();
  EXPECT_EQ(refreshSno + 1, Access::lastSno(MIDDLEGROUND_CONNECT_REFRESH_TOKEN));
  // A timer that fires after the login left the logged-in state arms nothing.
  LoginMiddleGroundInfo off = input();
  off.needLogin = 0;
  ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(off, false));
  // Plays a timer that was already on its way when the logout stopped it. Starting the timer again
  // here would leave it running for a login that no longer exists.
  Access::fireRefreshTimer();
  drainMain();
  EXPECT_FALSE(armedMs(Access::refreshTimer()).has_value());
}

// The JSON host's command 7 asks for the same refresh and gets the plain reply.
TEST_F(MiddleGroundStateMachineTest, JsonCommandSevenRefreshesTheToken) {
  // Takes replies until none is left. Each text is owned by the caller until FreeExportMsg, so it
  // is parsed before it is given back.
  const auto drainReplies = [] {
    std::vector<Json::Value> replies;
    char* text = nullptr;
    while (SendMsgExport(&text)) {
      Json::Value value;
      std::istringstream(text) >> value;
      replies.push_back(value);
      FreeExportMsg(text);
    }
    return replies;
  };
  logIn();
  // Throws away whatever the login itself queued for the JSON host, so the single reply expected
  // below is the command's own.
  drainReplies();
  const uint32_t refreshSno = Access::lastSno(MIDDLEGROUND_CONNECT_REFRESH_TOKEN);
  ProcessRecvMsg("{\"cmd\":7,\"sno\":4}");
  drainMain();
  EXPECT_EQ(refreshSno + 1, Access::lastSno(MIDDLEGROUND_CONNECT_REFRESH_TOKEN));
  const std::vector<Json::Value> replies = drainReplies();
  ASSERT_EQ(1u, replies.size());
  // The reply repeats the command number as rsp and the caller's sno, which is how the host
  // matches it to its request. Result 0 means the refresh was taken, not that the gateway has
  // answered.
  EXPECT_EQ(7u, replies[0]["rsp"].asUInt());
  EXPECT_EQ(4u, replies[0]["sno"].asUInt());
  EXPECT_EQ(0, replies[0]["result"].asInt());
}

// --- Reconnect ---------------------------------------------------------------------------------

TEST_F(MiddleGroundStateMachineTest, ReconnectRetriesEveryFiveSecondsUntilADoNotRetryCode) {
  // Set so that the cleared intent at the end can be traced to the refusing code.
  setIntent(true);
  // A login record whose input appears while the host asks nothing: a reconnect.
  ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(input(), false));
  ASSERT_EQ(S1, mg().getMiddleGroundState());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    // Built anew in each round, because the timer has started another reconnect and the previous
    // round's number is stale.
    HttpRsp failed = reply(MIDDLEGROUND_CONNECT_RECONNECT, Reply::kNetwork);
    mg().loginResultProc(failed);
    EXPECT_EQ(S1, mg().getMiddleGroundState());
    EXPECT_EQ(5000u, armedMs(Access::reconnectTimer()));
    const uint32_t sno = Access::lastSno(MIDDLEGROUND_CONNECT_RECONNECT);
    // One millisecond short of the period: no request may have started. The next millisecond then
    // fires the timer, which pins the retry interval to exactly 5 s.
    mirt_testing::AdvanceClock(4999);
    drainMain();
    EXPECT_EQ(sno, Access::lastSno(MIDDLEGROUND_CONNECT_RECONNECT));
    mirt_testing::AdvanceClock(1);
    drainMain();
    EXPECT_EQ(sno + 1, Access::lastSno(MIDDLEGROUND_CONNECT_RECONNECT));
  }
  HttpRsp refused = reply(MIDDLEGROUND_CONNECT_RECONNECT, Reply::kNoRetry);
  mg().loginResultProc(refused);
  EXPECT_EQ(S0, mg().getMiddleGroundState());
  EXPECT_FALSE(armedMs(Access::reconnectTimer()).has_value());
  // No host is waiting for a login in this test, so the refusal goes out on the error channel and
  // the login results stay empty.
  EXPECT_EQ(std::vector<int64_t>{kNoRetryCode}, host_.errorResults());
  EXPECT_TRUE(host_.loginResults().empty());
  // With a code that forbids retrying, the wish to be logged in is withdrawn too, so nothing keeps
  // trying on its behalf.
  EXPECT_FALSE(manager().getLoginIntent());
}

// An input that can no longer log in while logging in: the reconnect timer
// stops, the logout goes out, idle.
TEST_F(MiddleGroundStateMachineTest, InputThatCanNoLongerLogInStopsTheReconnects) {
  ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(input(), false));
  HttpRsp failed = reply(MIDDLEGROUND_CONNECT_RECONNECT, Reply::kNetwork);
  mg().loginResultProc(failed);
  ASSERT_TRUE(armedMs(Access::reconnectTimer()).has_value());
  LoginMiddleGroundInfo gone = input();
  // needLogin is still set here. An input without a local address counts as unable to log in just
  // the same, as when the network has gone.
  gone.localIp.clear();
  ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(gone, false));
  EXPECT_EQ(S0, mg().getMiddleGroundState());
  EXPECT_FALSE(armedMs(Access::reconnectTimer()).has_value());
  // Twelve retry periods pass, so a reconnect timer that had survived the logout would have moved
  // the machine out of idle.
  mirt_testing::AdvanceClock(60000);
  drainMain();
  EXPECT_EQ(S0, mg().getMiddleGroundState());
}

// --- Logout ------------------------------------------------------------------------------------

TEST_F(MiddleGroundStateMachineTest, IdleKeepsWhatRenewsTheNextLoginUnlessTheUserStillWantsIn) {
  // The two rounds differ only in the login intent when idle is entered. Without it, the token,
  // the uid and the input are wiped; with it, they stay. The refresh token and the authorization
  // code survive in both cases.
  for (bool intent : {false, true}) {
    SCOPED_TRACE(testing::Message() << "login intent " << intent);
    Access::reset();
    setIntent(intent);
    logIn();
    MiddleGroundLoginResult stored = mg().getMiddleGroundLoginResult();
    // The reply from logIn() carries no authorization code, so one is put into the stored result
    // to see whether it survives.
    stored.authCode = "auth-code-1";
    Access::setResult(stored);
    LoginMiddleGroundInfo off = input();
    off.needLogin = 0;
    ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(off, false));
    ASSERT_EQ(S0, mg().getMiddleGroundState());
    EXPECT_FALSE(armedMs(Access::refreshTimer()).has_value());

    const MiddleGroundLoginResult kept = mg().getMiddleGroundLoginResult();
    EXPECT_EQ("refresh-A", kept.refresh_token);
    EXPECT_EQ("auth-code-1", kept.authCode);
    EXPECT_EQ(intent ? "crypt-A" : "", kept.crypt_token);
    EXPECT_EQ(intent ? "uid-1" : "", kept.uid);
    EXPECT_EQ(intent ? "mg.test.local" : "", mg().getMiddleGroundInfo().middleGroundAddress);
  }
}

TEST_F(MiddleGroundStateMachineTest, LogoutPostsTheLogoutRequestWithTheDataHeldThen) {
  logIn();
  // Switched on after the login has been queued, but the held login request also runs after the
  // release and may be recorded, so the loop below looks for the logout by its path.
  qor_http_testing::RecordRequests(true);
  LoginMiddleGroundInfo off = input();
  off.needLogin = 0;
  ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(off, false));
  ASSERT_EQ(S0, mg().getMiddleGroundState());
  // The request waits behind the hold; once released it goes out with the
  // refresh token the login had.
  hold_->release();
  // Waits until the middle-ground worker has worked off the released requests; before that the
  // recorded list may still be incomplete.
  Access::drainWorker();
  bool sawLogout = false;
  for (const qor_http_testing::RecordedRequest& request : qor_http_testing::RecordedRequests()) {
    if (request.url.find("/pwenda/mag/v1/sso/logout") != std::string::npos) {
      sawLogout = true;
      EXPECT_NE(std::string::npos, request.body.find("refresh_token=refresh-A"));
    }
  }
  EXPECT_TRUE(sawLogout);
  // Recording is a setting of the whole process, so it is switched off for the tests that follow.
  qor_http_testing::RecordRequests(false);
}

// --- Telemetry of an attempt ----------------------------------------------------------------

TEST_F(MiddleGroundStateMachineTest, FailedLoginFinishesItsEventNowOrAfterThePing) {
  // The ping measures against the domain named in the common configuration, so the test writes a
  // file of its own and points the module at it.
  const std::string configPath = tempDir() + "/common.json";
  {
    FILE* file = std::fopen(configPath.c_str(), "w");
    ASSERT_NE(nullptr, file);
    std::fputs("{\"kdy_domain\":\"cloud.example\"}", file);
    std::fclose(file);
  }
  commonutil::testing::SetCommonConfigPath(configPath);
  struct Case {
    Reply how;
    const char* code;
    bool pinged;
  };
  // A server that answered, even with an error, proves the connection works, so the event is
  // finished at once with the failure's code. With a network failure a ping is measured first and
  // the event waits for it; that branch checks its code separately, hence the null.
  const std::vector<Case> cases = {
      {Reply::kRetryable, "412200004", false},
      {Reply::kNoRetry, "10013", false},
      {Reply::kNetwork, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reply " << static_cast<int>(c.how));
    Access::reset();
    commonutil::testing::ResetPing();
    // Ten packets sent and three lost give the loss rate of 30 expected in the event, next to the
    // delay of 40.
    commonutil::testing::PingScript measured;
    measured.sentCount = 10;
    measured.lostCount = 3;
    measured.delayMs = 40;
    commonutil::testing::SetPingScript(measured);
    qor_track::testing::ClearJournal();
    ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(input(), true));
    HttpRsp failed = reply(MIDDLEGROUND_CONNECT_LOGIN, c.how);
    mg().loginResultProc(failed);
    EXPECT_EQ(S0, mg().getMiddleGroundState());
    // The measurement runs on a thread of its own and finishes the event from there, so the
    // journal may be read only once the ping is idle.
    ASSERT_TRUE(commonutil::testing::WaitPingIdle());

    const auto started = qor_track::testing::CallsOf("Track_StartEvent");
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ(kLoginIndex, started[0].args["indexName"].asString());
    const auto finished = qor_track::testing::CallsOf("Track_FinishEvent");
    const auto pings = commonutil::testing::PingRequests();
    if (c.pinged) {
      ASSERT_EQ(1u, pings.size());
      EXPECT_EQ(0u, pings[0].callId);
      ASSERT_EQ(1u, pings[0].params.size());
      EXPECT_EQ("cloud.example", std::string(pings[0].params[0].address));
      // Finished by the measurement, with the input of the failed login even
      // though entering idle has reset the stored one.
      EXPECT_EQ("", mg().getMiddleGroundInfo().middleGroundAddress);
      ASSERT_EQ(1u, finished.size());
      EXPECT_EQ("10003", finished[0].args["code"].asString());
      EXPECT_EQ("mg.test.local", finished[0].args["body"]["middleGroundAddress"].asString());
      EXPECT_EQ(5, finished[0].args["body"]["authType"].asInt());
      EXPECT_EQ("40", finished[0].args["body"]["delayTime"].asString());
      EXPECT_EQ("30", finished[0].args["body"]["lossPacketRate"].asString());
    } else {
      EXPECT_TRUE(pings.empty());
      ASSERT_EQ(1u, finished.size());
      EXPECT_EQ(kLoginIndex, finished[0].args["indexName"].asString());
      EXPECT_EQ(c.code, finished[0].args["code"].asString());
      EXPECT_EQ(0, finished[0].args["body"]["isSuccess"].asInt());
      // No ping was made for these failures, and the event says "NA" instead of showing a zero
      // that would look like a measurement.
      EXPECT_EQ("NA", finished[0].args["body"]["delayTime"].asString());
      EXPECT_EQ("NA", finished[0].args["body"]["lossPacketRate"].asString());
    }
  }
}

// The success path needs no ping: the event is finished with code 0, and the host gets a single
// result.
TEST_F(MiddleGroundStateMachineTest, SuccessfulLoginFinishesItsEventAsSuccess) {
  qor_track::testing::ClearJournal();
  logIn();
  const auto finished = qor_track::testing::CallsOf("Track_FinishEvent");
  ASSERT_EQ(1u, finished.size());
  EXPECT_EQ("0", finished[0].args["code"].asString());
  EXPECT_EQ(1, finished[0].args["body"]["isSuccess"].asInt());
  EXPECT_EQ("mg.test.local", finished[0].args["body"]["middleGroundAddress"].asString());
  EXPECT_EQ(std::vector<int64_t>{0}, host_.loginResults());
}

// --- A first login that fails over into reconnects ---------------------------------------------

TEST_F(MiddleGroundStateMachineTest, FirstLoginFailingOverIntoReconnectsReportsItsOutcomeOnce) {
  // With auto retry, a failed first login goes on as reconnects while the host still waits for its
  // login. The outcome of those reconnects must then be reported as the login's result, once, and
  // finish the login's telemetry event, once.
  struct Case {
    const char* name;
    Reply end;
    std::vector<int64_t> logins;
    std::vector<int64_t> errors;
    uint32_t state;
    const char* eventCode;  // of the login's telemetry event, finished once
    int eventSuccess;
  };
  const std::vector<Case> cases = {
      {"reconnect succeeds", Reply::kOk, {0}, {}, S2, "0", 1},
      {"reconnect refused", Reply::kNoRetry, {kNoRetryCode}, {}, S0, "10013", 0},
  };
  // The journal is cleared at the start of a case but not between the two calls of this helper, so
  // the second call also proves that the later reconnects finished no further event.
  const auto expectEventFinishedOnce = [](const Case& c) {
    const auto finished = qor_track::testing::CallsOf("Track_FinishEvent");
    ASSERT_EQ(1u, finished.size());
    EXPECT_EQ(kLoginIndex, finished[0].args["indexName"].asString());
    EXPECT_EQ(c.eventCode, finished[0].args["code"].asString());
    EXPECT_EQ(c.eventSuccess, finished[0].args["body"]["isSuccess"].asInt());
    EXPECT_EQ("mg.test.local", finished[0].args["body"]["middleGroundAddress"].asString());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Access::reset();
    host_.clear();
    setIntent(true);
    qor_track::testing::ClearJournal();
    LoginMiddleGroundInfo info = input();
    info.autoReTryWhenLoginTimeout = 1;
    ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(info, true));
    // Auto retry turns this failure into a reconnect at once, so the machine stays in S1 and the
    // host hears nothing yet.
    HttpRsp timedOut = reply(MIDDLEGROUND_CONNECT_LOGIN, Reply::kRetryable);
    mg().loginResultProc(timedOut);
    ASSERT_EQ(S1, mg().getMiddleGroundState());
    // The reconnect fails as well and the next one waits 5 s for the timer. Neither the host nor
    // the telemetry may learn of an end at this point, since the login is still being tried.
    HttpRsp network = reply(MIDDLEGROUND_CONNECT_RECONNECT, Reply::kNetwork);
    mg().loginResultProc(network);
    EXPECT_TRUE(host_.loginResults().empty());
    EXPECT_TRUE(qor_track::testing::CallsOf("Track_FinishEvent").empty());
    mirt_testing::AdvanceClock(5000);
    drainMain();
    // Built after the timer has fired, so it answers the second reconnect. A reply built before
    // the clock advanced would be dropped.
    HttpRsp end = reply(MIDDLEGROUND_CONNECT_RECONNECT, c.end);
    mg().loginResultProc(end);
    EXPECT_EQ(c.state, mg().getMiddleGroundState());
    EXPECT_EQ(c.logins, host_.loginResults());
    // Empty even for the refused case: its code went to the waiting login, and reporting it as an
    // error too would tell the host twice.
    EXPECT_EQ(c.errors, host_.errorResults());
    EXPECT_FALSE(Access::firstLoginOutcomePending());
    expectEventFinishedOnce(c);
    if (c.state != S2) {
      continue;
    }
    // Later reconnects of the running login report no login result.
    ASSERT_EQ(0, mg().runStateMachine(MIDDLEGROUND_EVENT_START_RECONNECT, &info));
    HttpRsp again = reply(MIDDLEGROUND_CONNECT_RECONNECT, Reply::kOk);
    mg().loginResultProc(again);
    EXPECT_EQ(S2, mg().getMiddleGroundState());
    ASSERT_EQ(0, mg().runStateMachine(MIDDLEGROUND_EVENT_START_RECONNECT, &info));
    // The same refusing code as in the second case, but the login's result has been delivered by
    // now, so it arrives on the error channel and the login results stay as they were.
    HttpRsp refused = reply(MIDDLEGROUND_CONNECT_RECONNECT, Reply::kNoRetry);
    mg().loginResultProc(refused);
    EXPECT_EQ(c.logins, host_.loginResults());
    EXPECT_EQ(std::vector<int64_t>{kNoRetryCode}, host_.errorResults());
    // They were no login attempt of their own.
    expectEventFinishedOnce(c);
  }
}

// A logout or a new login ends the wait: the reconnects that follow owe the
// superseded login nothing.
TEST_F(MiddleGroundStateMachineTest, LogoutOrNewLoginEndsTheFirstLoginWait) {
  // The wait is opened in the same way in both rounds, by a login that fails and goes over to
  // reconnecting; only the event that ends it differs.
  for (bool byLogout : {true, false}) {
    SCOPED_TRACE(byLogout ? "logout" : "new login");
    Access::reset();
    host_.clear();
    LoginMiddleGroundInfo info = input();
    info.autoReTryWhenLoginTimeout = 1;
    ASSERT_EQ(0, mg().doMiddleGroundLoginInfoChange(info, true));
    HttpRsp timedOut = reply(MIDDLEGROUND_CONNECT_LOGIN, Reply::kRetryable);
    mg().loginResultProc(timedOut);
    ASSERT_TRUE(Access::firstLoginOutcomePending());
    if (byLogout) {
      ASSERT_EQ(0, mg().runStateMachine(MIDDLEGROUND_EVENT_START_LOGOUT, &info));
      // The logout has brought the machine to idle, and this reconnect takes it back to S1. It
      // succeeds below without owing anyone a login result.
      ASSERT_EQ(0, mg().runStateMachine(MIDDLEGROUND_EVENT_START_RECONNECT, &info));
    } else {
      ASSERT_EQ(0, mg().runStateMachine(MIDDLEGROUND_EVENT_START_LOGIN, &info));
      ASSERT_EQ(0, mg().runStateMachine(MIDDLEGROUND_EVENT_START_RECONNECT, &info));
    }
    EXPECT_FALSE(Access::firstLoginOutcomePending());
    HttpRsp ok = reply(MIDDLEGROUND_CONNECT_RECONNECT, Reply::kOk);
    mg().loginResultProc(ok);
    EXPECT_EQ(S2, mg().getMiddleGroundState());
    EXPECT_TRUE(host_.loginResults().empty());
  }
}

// The workers and the ping's thread are detached, so a reply or a measurement
// may still reach the machine while the process exits. An exit handler
// registered before the machine's first use runs after every static built
// later, which is where such a late reader would be.
void ReadAfterStaticsWent() {
  const bool intact = Access::mg().getCryptToken() == "crypt-A" &&
                      Access::mg().getFailedLoginInfo().middleGroundAddress == "mg.test.local" &&
                      Access::mg().getMiddleGroundState() == MIDDLEGROUND_STATE_LOGINED;
  // Ends the process at once with the verdict as its exit status, without running further
  // handlers. The death test expects 0; a 3 means that one of the three stored values was lost.
  _exit(intact ? 0 : 3);
}

// A plain test without the fixture, so no SetUp touches the machine beforehand. GoogleTest runs
// suites whose name ends in DeathTest before the others, and the statement runs in a child
// process, so neither the exit nor the stored values reach the other tests.
TEST(MiddleGroundExitDeathTest, MachineOutlivesTheStaticsOfTheExit) {
  EXPECT_EXIT(
      {
        std::atexit(ReadAfterStaticsWent);
        MiddleGroundLoginResult result;
        result.crypt_token = "crypt-A";
        Access::setResult(result);
        LoginMiddleGroundInfo failed;
        failed.middleGroundAddress = "mg.test.local";
        Access::setFailedLoginInfo(failed);
        Access::setState(MIDDLEGROUND_STATE_LOGINED);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

// A middle-ground login from the host's call to its answers: the facade, the
// main worker, the middle-ground state machine and worker, a loopback HTTPS
// server playing the middle-ground gateway (its certificate checked against the
// test CA), then the gateway login handed the granted ticket and a scripted
// login engine answering it. Time is the manual clock: refreshes and
// reconnects fire when the test moves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "logiclogic_middle_ground.h"
#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_rs_cache.h"
#include "loginlogic_service.h"
#include "host_journal.h"
#include "manager_fixture.h"
#include "mg_gateway_server.h"
#include "qor_commonlib/testing.h"
#include "rs_test_support.h"
#include "qor_httptrans/testing.h"
#include "qor_login/events.h"
#include "qor_login/kro_records.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"
#include "qor_login/userdata_builder.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"
#include "zel_utils/testing.h"
#include "zelsdk_login.h"

namespace {

using namespace loginlogic;
using manager_testing::HostJournal;
using manager_testing::JournalCallback;
using manager_testing::JournalGlobal;
using manager_testing::JournalResults;
using mg_testing::Grant;
using mg_testing::MgGatewayServer;

// Key under which the engine double files a call: the same string selects the auto responder, the
// call count and the last recorded call, so it must match the engine function's name exactly.
constexpr char kAuthorize[] = "qor_login_authorize_and_get_userdata";
constexpr char kEngineLogout[] = "qor_login_logout";
// The space and the '&' are deliberate test data for the form sent at logout. Left unencoded,
// "tenantid=tenant e2e&1" would split at the '&' into the tenant "tenant e2e" and a stray member
// "1", and the comparison with the parsed form would fail.
constexpr char kTenant[] = "tenant e2e&1";  // as the request builder sets it
constexpr char kPassword[] = "mg-Password-2718";  // as the request builder sets it
// The user id expected from the gateway's grants. It shows up twice on the road: in the host's
// onSuccess entry and as the user name of the gateway login that follows.
constexpr char kGrantedUid[] = "mg-uid-e2e";
constexpr char kMeetingUrl[] = "meeting.e2e.test";
// The manual clock counts milliseconds, so 30 * kSecond is 30000.
constexpr uint64_t kSecond = 1000;

// The engine's records hold text in fixed arrays. strnlen stops at the capacity, so a field filled
// to its last byte without a terminator is read no further than its end.
std::string field(const char* text, size_t capacity) { return std::string(text, strnlen(text, capacity)); }

// The gateway login's last authorisation request as the engine received it.
struct TicketRequest {
  // Values copied out of the engine's record, so that a test can keep them after the recorded call
  // has been replaced by a later one.
  uint32_t authType = 0;
  std::string userName;
  std::string ticket;
  std::string serverAddress;
};

// The fixture joins the real login module to two doubles: the HTTPS gateway, which hands out
// numbered grants, and the engine, whose responders answer each authorise and logout call by
// injecting an event. A test drives one step, drains the module, then compares the host's journal,
// the gateway's requests and the state. The module's objects are process-wide singletons, so
// whatever a test changes in them has to be put back in TearDown.
class MgRoadTest : public manager_testing::ManagerFixture {
 protected:
  // The order matters: clock, name resolution and address cache are set before anything can log
  // in, the engine callback is registered before an event can be injected, and the responders come
  // last because they only serve calls made by the test body.
  void SetUp() override {
    ManagerFixture::SetUp();
    // A fatal failure here ends SetUp and gtest then skips the test body, so no test runs against
    // a gateway that is not listening.
    ASSERT_TRUE(gateway_.started());
    // A wall clock of its own per test: the refresh guard remembers the time
    // of the last refresh across logins.
    static uint64_t wallStartMs = 1800000000000ull;
    // Each test starts 1000000 s after the start of the one before it in this process, the first
    // at 1801000000000 ms. The longest test moves the clock by about three hours, so a later test
    // cannot fall within the 20 s in which a second refresh is held back.
    wallStartMs += 1000000000ull;
    mirt_testing::UseManualClock(wallStartMs);
    qor_http_testing::SetResolveOverride(mg_testing::kGatewayHost, "127.0.0.1");
    RSCache::getInst().setRsAddressNode(mg_testing::kGatewayHost, RsAddressNode());

    ASSERT_STREQ("LOGIN_E_EVT_LOGOUT_RESULT", LoginKRO::engineEventName(QOR_LOGIN_EVT_LOGOUT_RESULT));
    // Without this registration the injected engine events would not reach the gateway login, and
    // no login here would get past the authorise call.
    ASSERT_EQ(0, qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack));
    if (!firstLoginOfTheProcess()) {
      // As after any earlier login of the process: until the gateway stored a
      // result the host is shown no status at all.
      LoginResultInfo earlier;
      LoginKRO::getInst().setLoginResultInfo(&earlier);
    }
    manager().getCallbackManager().setLoginResultCallback(&results_);
    manager().getCallbackManager().setGlobalCallback(&global_);
    // The gateway's own token lives 3600 s by default. A token of 600 s is renewed after 300 s in
    // the renewal test, so by the same half this one would be due after 1800 s, later than the
    // longest middle-ground refresh of 1500 s tested under this default.
    answerGatewayLogins(3600);
    // The logout event carries the serial number as its own argument, while the authorise answer
    // carries it inside the user data. In both cases it is the number taken from the call being
    // answered, so that the module can match the answer to its request.
    qor_login_testing::SetAutoResponder(kEngineLogout, [](const qor_login_testing::EngineCall& call) {
      qor_login_testing::InjectEvent(QOR_LOGIN_EVT_LOGOUT_RESULT, 0,
                                     static_cast<unsigned>(std::stoul(call.fields.at("sno"))));
    });
  }

  // Tears down from the outside in. The login is ended and drained while callbacks, responders and
  // gateway still work, and only then are they taken away; the clock and the name resolution go
  // back last, because the base fixture's reset may still cause traffic.
  void TearDown() override {
    LoginLogic::getInst().logout(nullptr);
    drain();
    // Lets timers that are still pending, such as a reconnect due within 5 s, fire now, while the
    // test's gateway and responders can still answer them.
    mirt_testing::AdvanceClock(60 * kSecond);
    drain();
    // The manager holds plain pointers to results_ and global_, which are members of this fixture.
    // They must be withdrawn before the fixture is destroyed, or a later event would call into a
    // dead object.
    manager().getCallbackManager().setLoginResultCallback(nullptr);
    manager().getCallbackManager().setGlobalCallback(nullptr);
    // The authorise responder captured this fixture, so it must not stay registered beyond the
    // test.
    qor_login_testing::ClearAutoResponders();
    RSCache::getInst().setRsAddressNode(mg_testing::kGatewayHost, RsAddressNode());
    ManagerFixture::TearDown();
    // The fixture's reset may still post a logout to the gateway.
    mg_testing::MiddleGroundBarrier();
    qor_http_testing::ResetTimeoutUnit();
    qor_http_testing::ClearResolveOverrides();
    // Comes after the barrier, so that the module's last work still runs under the manual clock.
    mirt_testing::UseRealClock();
    // The builders are released only after the module was drained and the barrier passed, since an
    // injected event might still be in use until then.
    std::lock_guard<std::mutex> lock(buildersMutex_);
    builders_.clear();
  }

  // SetUp asks this virtual method whether to store an earlier login result. Returning true leaves
  // the gateway login without one, which changes the statuses the host is shown: {2} in place of
  // {1, 2}.
  virtual bool firstLoginOfTheProcess() const { return false; }

  // The module works on its own threads. Each step of a test is therefore followed by a drain, and
  // assertions made before it could see the state of the previous step.
  static void drain() { mg_testing::DrainModule(); }

  // Timers fall due when the clock moves, and their work is drained before the method returns. A
  // timer armed during that drain counts from the new time, so one large step is not the same as
  // several small ones.
  static void advance(uint64_t ms) {
    mirt_testing::AdvanceClock(ms);
    drain();
  }

  // The engine grants every gateway authorisation with user data whose token
  // lives `expires` seconds, echoing the request's serial number.
  void answerGatewayLogins(uint32_t expires, bool useGlobalProxy = false) {
    // Setting a responder replaces the one before, so a test may call this again to change the
    // token's lifetime for the logins that follow; a session already granted keeps what it got.
    qor_login_testing::SetAutoResponder(kAuthorize, [this, expires, useGlobalProxy](
                                                        const qor_login_testing::EngineCall& call) {
      // The responder runs on the thread that calls the engine, not on the test's own, hence the
      // lock around the shared list of builders.
      std::lock_guard<std::mutex> lock(buildersMutex_);
      // The builder is kept in the fixture and not on the stack, so that it outlives this lambda:
      // the event injected below is handled later, when the module gets to it.
      builders_.push_back(std::make_unique<qor_login_testing::UserDataBuilder>());
      qor_login_testing::UserDataBuilder& builder = *builders_.back();
      builder.Data().sno = std::stoi(call.fields.at("sno"));
      qor_login_testing::PutText(builder.Data().uuid, "uuid-of-the-gateway");
      qor_login_testing::PutText(builder.Data().kroToken, "kro-token-e2e");
      qor_login_testing::PutText(builder.Data().refreshToken, "kro-refresh-e2e");
      builder.Data().expires = expires;
      // The refresh token outlives the access token by a factor of two: 600 s of token life give a
      // refresh period of 1200 s, so a renewal at half the token's life always finds it valid.
      builder.Data().refreshValidPeriod = expires * 2;
      builder.Data().useGlobalProxy = useGlobalProxy ? 1 : 0;
      qor_login_testing::InjectEvent(QOR_LOGIN_EVT_KRO_AUTHORIZE_USERDATA_RESULT, 0, 0, builder.TakeEventBytes());
    });
  }

  // A fresh auth code each time: a code that the last success carried goes
  // out as a refresh instead.
  static std::string freshAuthCode() {
    // The counter is static and is not reset between tests, so a code is not repeated within the
    // process: "auth-code-1", then "auth-code-2", and so on.
    static int serial = 0;
    return "auth-code-" + std::to_string(++serial);
  }

  // An empty authCode asks for a fresh one, also for the account login. A test that needs to know
  // the code passes its own or reads middleGroundAuthCode from the returned request.
  AuthorizeInfoEnhance middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE type, const std::string& authCode = "") {
    return mg_testing::MiddleGroundRequest(gateway_, type, authCode.empty() ? freshAuthCode() : authCode);
  }

  // Starts the login through the facade and waits until the module has nothing left to do. The
  // journal then holds entries such as "login onSuccess mg-uid-e2e" or "login onFailure 10008 ",
  // the latter with a trailing blank when the message is empty. A fatal assertion in here only
  // leaves the helper, so callers check the state themselves.
  void login(AuthorizeInfoEnhance request, const std::string& callbackName = "login") {
    ProxyInfo proxy;
    ASSERT_EQ(0, LoginLogicPrivate::getInst().login(request, proxy, new JournalCallback(journal_, callbackName, JournalCallback::kUuid | JournalCallback::kMessage)));
    drain();
  }

  // Also succeeds when nobody is logged in. The tests that loop over cases rely on this: they log
  // out at the top of each round, including the first, to start from the idle state.
  void logout(const std::string& callbackName = "logout") {
    ASSERT_EQ(0, LoginLogic::getInst().logout(new JournalCallback(journal_, callbackName, JournalCallback::kUuid | JournalCallback::kMessage)));
    drain();
  }

  // Runs the body on the main worker, where the module itself handles the login record, so that a
  // change made by a test cannot interleave with the module's own. The body is captured by
  // reference, which holds because the synchronous command returns only once it has run.
  static void onWorker(const std::function<void()>& body) {
    ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([&body] {
      body();
      return 0;
    }));
  }

  static uint32_t middleGroundState() { return LoginMiddleGround::getInst().getMiddleGroundState(); }

  // Reads the engine's record of the newest authorise call and copies its text fields out. The
  // result is empty when there was no such call or when its bytes cannot be read as the authorise
  // structure.
  static std::optional<TicketRequest> lastGatewayRequest() {
    const std::optional<qor_login_testing::EngineCall> call = qor_login_testing::LastCall(kAuthorize);
    if (!call) return std::nullopt;
    const std::optional<tagLOGIN_S_AUTHORIZE_PARAM> record = call->RecordAs<tagLOGIN_S_AUTHORIZE_PARAM>();
    if (!record) return std::nullopt;
    TicketRequest ticket;
    ticket.authType = record->auth_type;
    ticket.userName = field(record->username, sizeof(record->username));
    ticket.ticket = field(record->user_ticket, sizeof(record->user_ticket));
    ticket.serverAddress = field(record->server_addr, sizeof(record->server_addr));
    return ticket;
  }

  // The finished middle-ground login events as "code/isSuccess/authType".
  static std::vector<std::string> finishedLoginEvents() {
    // Events appear in the order they were finished. A login by auth code that was refused with
    // 401 gives "10008/0/5", a successful one "0/1/5"; the last number is the auth type of the
    // request.
    std::vector<std::string> events;
    for (const qor_track::testing::Call& call : qor_track::testing::CallsOf("Track_FinishEvent")) {
      if (call.args["eventName"].asString() == "ut_event_sdk_login_middleground") {
        const Json::Value& body = call.args["body"];
        events.push_back(call.args["code"].asString() + "/" + std::to_string(body["isSuccess"].asInt()) + "/" +
                         std::to_string(body["authType"].asInt()));
      }
    }
    return events;
  }

  // Collects what the host would perceive as a failure: each onFailure or onError entry, and each
  // OnLoginResultExt entry other than the plain success. "OnLoginResultExt 10013 account locked"
  // is taken, "OnLoginResultExt 0 success" is not. Tests about refreshes and reconnects expect
  // this list to be empty, since those should pass unnoticed.
  std::vector<std::string> hostFailures() {
    std::vector<std::string> failures;
    for (const std::string& entry : journal_.entries()) {
      if (entry.find("onFailure") != std::string::npos || entry.find("onError") != std::string::npos ||
          (entry.rfind("OnLoginResultExt ", 0) == 0 && entry != "OnLoginResultExt 0 success")) {
        failures.push_back(entry);
      }
    }
    return failures;
  }

  MgGatewayServer gateway_;
  // Declared before results_ and global_, which write into it: members are built in this order and
  // destroyed in reverse, so the journal outlives both of them.
  HostJournal journal_;
  JournalResults results_{journal_, JournalResults::kLogout};
  JournalGlobal global_{journal_, true};
  std::mutex buildersMutex_;
  std::vector<std::unique_ptr<qor_login_testing::UserDataBuilder>> builders_;
};

// ---- login ----------------------------------------------------------------------------

TEST_F(MgRoadTest, EachMiddleGroundAuthTypeLogsInAndHandsItsTicketToTheGateway) {
  struct Case {
    const char* name;
    LOGINLOGIC_E_AUTH_TYPE type;
    const char* path;
    // Credential members of the body; "" stands for the request's auth code.
    std::vector<std::pair<std::string, std::string>> credentials;
  };
  const Case cases[] = {
      {"account", LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, mg_testing::kAccountPath,
       {{"loginName", "alice"}, {"password", kPassword}, {"publicKeyFlag", "df"}}},
      {"auth code", LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, mg_testing::kAuthCodePath, {{"code", ""}}},
      {"pc auth code", LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE_EX, mg_testing::kPcAuthCodePath,
       {{"code", ""}}},
  };
  // The three types run in one process on purpose, so each round also starts from what the
  // previous login left behind in the singletons.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The logout's own entries, requests and telemetry are wiped by the lines below, so what is
    // compared later belongs to this round's login alone.
    logout();
    journal_.clear();
    gateway_.clearRequests();
    qor_track::testing::ClearJournal();
    const size_t gatewayCallsBefore = qor_login_testing::CallCount(kAuthorize);
    // Grants are numbered across the whole test and not per round, so the number the next login
    // will get is fixed before it starts. NumberedGrant then gives the very ticket the gateway is
    // going to hand out.
    const int grant = gateway_.grantsGiven() + 1;

    AuthorizeInfoEnhance request = middleGroundRequest(c.type);
    // middleGroundRequest made up the code, so it is read back here to be compared with the body's
    // "code" member.
    const std::string authCode = request.middleGroundAuthCode;
    login(request);

    // The one request the gateway saw, over TLS to the origin name.
    const std::vector<zel_test::TestRequest> requests = gateway_.requests();
    // Fatal, because the lines below index the first request.
    ASSERT_EQ(1u, requests.size());
    const zel_test::TestRequest& sent = requests[0];
    EXPECT_EQ(c.path, sent.path);
    EXPECT_EQ(mg_testing::kGatewayHost, sent.serverName);
    EXPECT_EQ("application/json", sent.header("Content-Type"));
    EXPECT_EQ("Nuvlet-meeting", sent.header("User-Agent"));
    EXPECT_EQ("en", sent.header("lang"));
    const Json::Value body = mg_testing::ParseJsonBody(sent.body);
    ASSERT_TRUE(body.isObject()) << sent.body;
    for (const auto& credential : c.credentials) {
      // An empty table entry is replaced by this round's code: {"code", ""} becomes for instance
      // "auth-code-2", while "alice" is compared as it stands.
      const std::string expected = credential.second.empty() ? authCode : credential.second;
      EXPECT_EQ(expected, body[credential.first].asString()) << credential.first;
    }
    // The code is fresh, so the login must present its credentials and not a refresh token left
    // from the round before.
    EXPECT_FALSE(body.isMember("refresh_token"));
    EXPECT_EQ(kTenant, body["tenantid"].asString());
    EXPECT_EQ("1", body["thirdAuthType"].asString());
    ASSERT_TRUE(body["deviceInfo"].isArray());
    bool hasCpuId = false;
    for (const Json::Value& device : body["deviceInfo"]) {
      hasCpuId = hasCpuId || device["deviceType"].asString() == "CPUID";
    }
    EXPECT_TRUE(hasCpuId);

    EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
    // Then the gateway login, with the granted ticket, as that user, at the meeting address.
    EXPECT_EQ(gatewayCallsBefore + 1, qor_login_testing::CallCount(kAuthorize));
    const std::optional<TicketRequest> ticket = lastGatewayRequest();
    ASSERT_TRUE(ticket.has_value());
    EXPECT_EQ(2u, ticket->authType);
    EXPECT_EQ(kGrantedUid, ticket->userName);
    EXPECT_EQ(MgGatewayServer::NumberedGrant(grant).cryptToken, ticket->ticket);
    EXPECT_EQ(kMeetingUrl, ticket->serverAddress);
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, LoginKRO::getInst().getKroState());

    // The middle ground's success reports first, the gateway's own success
    // once more.
    const std::vector<std::string> expected = {"login onSuccess " + std::string(kGrantedUid),
                                               "OnLoginResultExt 0 success", "OnLoginResultExt 0 success"};
    EXPECT_EQ(expected, journal_.entries());
    // The statuses follow the gateway login: 1 while it is logging in, 2 once it is logged in.
    // After a logout the last one is 0, as the logout test shows.
    EXPECT_EQ((std::vector<int>{1, 2}), journal_.statuses());
    const LoginManagerInfo record = manager().getLoginManagerInfo();
    // The two flags differ in duration: the wish to be logged in stays until a logout or a final
    // failure, while the flag for a login in progress is cleared as soon as the login has an
    // answer.
    EXPECT_TRUE(record.loginIntent);
    EXPECT_FALSE(record.isInLogininging);
    EXPECT_EQ(std::vector<std::string>{"0/1/" + std::to_string(c.type)}, finishedLoginEvents());
  }
}

// The first login of a process, before the gateway has ever stored a result.
class MgRoadFirstLoginTest : public MgRoadTest {
 protected:
  // Makes SetUp leave out the stored result of an earlier login.
  bool firstLoginOfTheProcess() const override { return true; }
};

// Needs a process of its own: the gateway login is a singleton, and a test that ran before would
// already have stored a result in it, which is exactly the state this test must not start from.
TEST_F(MgRoadFirstLoginTest, IsReportedByTheMiddleGroundAndAgainByTheGateway) {
  runInFreshProcess([this] {
    login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE));
    EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, LoginKRO::getInst().getKroState());
    // The middle ground's success reports at once with the gateway's default
    // result; the gateway's success reports once more. The host is shown no
    // status until the gateway stored its result: no "logging in" first.
    const std::vector<std::string> expected = {"login onSuccess " + std::string(kGrantedUid),
                                               "OnLoginResultExt 0 success", "OnLoginResultExt 0 success"};
    EXPECT_EQ(expected, journal_.entries());
    EXPECT_EQ(std::vector<int>{2}, journal_.statuses());
    logout();
  });
}

// ---- failures of the first login --------------------------------------------------------

TEST_F(MgRoadTest, AFailedFirstLoginReachesThePendingCallbackOnceWithItsCode) {
  // Each case scripts the gateway for one failure and names the code the host must get. The table
  // covers the kinds of failure apart: a refusal in a well-formed reply, an error code with and
  // without a known meaning, an HTTP status, a refused connection and a time-out. The last one
  // shares its code 412200004 with the HTTP failure, while the refused connection has its own.
  struct Case {
    const char* name;
    std::function<void(MgGatewayServer&)> script;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"unauthorised", [](MgGatewayServer& g) { g.queueOnLoginPaths(mg_testing::JsonReply(200, R"({"code":401})")); },
       10008, ""},
      {"server error code with message",
       [](MgGatewayServer& g) {
         // HTTP 200 with an error code in the body: the transfer succeeded, the login did not.
         // 4005 becomes 10013 for the host, and the server's text is passed on with it.
         g.queueOnLoginPaths(mg_testing::JsonReply(200, R"({"errorCode":"4005","errorMessage":"account locked"})"));
       },
       10013, "account locked"},
      {"unknown server error code",
       [](MgGatewayServer& g) { g.queueOnLoginPaths(mg_testing::JsonReply(200, R"({"errorCode":"9999"})")); },
       412200001, ""},
      {"server failure", [](MgGatewayServer& g) { g.queueOnLoginPaths(mg_testing::JsonReply(503, "{}")); },
       412200004, ""},
      {"refused connection",
       [](MgGatewayServer& g) { g.server().SetAddressMode("127.0.0.1", zel_test::AddressMode::kRefuse); },
       412200003, ""},
      {"time-out",
       [](MgGatewayServer& g) {
         qor_http_testing::SetTimeoutUnitMs(1);  // 30 ms for the whole request
         // The reply holds a perfectly good grant. Only its delay of 200 ms against a limit of 30
         // ms makes the login fail, so the case proves the time-out and nothing else.
         zel_test::TestReply slow = mg_testing::GrantReply(MgGatewayServer::NumberedGrant(99));
         slow.delayMs = 200;
         g.queueOnLoginPaths(slow);
       },
       412200004, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal_.clear();
    // Replies queued by an earlier case and not used up would otherwise be served before this
    // case's own.
    gateway_.clearQueues();
    qor_track::testing::ClearJournal();
    c.script(gateway_);
    const size_t gatewayCallsBefore = qor_login_testing::CallCount(kAuthorize);

    login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE));
    // For the 401 case this gives "login onFailure 10008 " and "OnLoginResultExt 10008 ", both
    // ending in a blank because there is no message. Comparing the whole journal also proves that
    // each is reported once.
    const std::vector<std::string> expected = {
        "login onFailure " + std::to_string(c.code) + " " + c.message,
        "OnLoginResultExt " + std::to_string(c.code) + " " + c.message};
    EXPECT_EQ(expected, journal_.entries());
    EXPECT_EQ(MIDDLEGROUND_STATE_IDLE, middleGroundState());
    // The failure is final, so the wish to be logged in is dropped; as long as it stood, the
    // module would have cause to try again.
    EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
    EXPECT_EQ(gatewayCallsBefore, qor_login_testing::CallCount(kAuthorize)) << "the gateway is never asked";
    // The failure's telemetry: at once, or with the ping's own code once the
    // ping of the cloud domain measured a network failure.
    ASSERT_TRUE(commonutil::testing::WaitPingIdle());
    // Only the refused connection, 412200003, counts as a network failure here. Its event is held
    // back until the ping is done and then carries 10003, which is why the test waits for the ping
    // before it reads the events.
    const std::string eventCode = c.code == 412200003 ? "10003" : std::to_string(c.code);
    EXPECT_EQ(std::vector<std::string>{eventCode + "/0/5"}, finishedLoginEvents());

    // Nothing retries a first login without the retry flag.
    gateway_.server().SetAddressMode("127.0.0.1", zel_test::AddressMode::kServe);
    qor_http_testing::ResetTimeoutUnit();
    const size_t requestsAfter = gateway_.loginRequests().size();
    advance(60 * kSecond);
    EXPECT_EQ(requestsAfter, gateway_.loginRequests().size());
    EXPECT_EQ(expected, journal_.entries());
  }
}

// A first login with the retry flag (a fast mobile login) turns a retryable
// failure into reconnects: at once, then every 5000 ms.
TEST_F(MgRoadTest, ARetryableFirstLoginFailureWithTheRetryFlagReconnectsUntilItSucceeds) {
  // Two failing replies: the first answers the login, the second the reconnect made at once. The
  // third request finds the queue empty and is granted.
  gateway_.queue(mg_testing::kAuthCodePath, mg_testing::JsonReply(503, "{}"));
  gateway_.queue(mg_testing::kAuthCodePath, mg_testing::JsonReply(503, "{}"));
  // The login is started by changing the record directly and not through the facade, so everything
  // the facade would have set is filled in by hand: the request, the wish to log in and the flag
  // for a login in progress.
  LoginManagerInfo record = manager().getLoginManagerInfo();
  record.authInfo = middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE);
  record.authInfo.isMobileSLogin = 1;
  record.authInfo.loginAuthType = LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE;
  record.isMobileSLogin = true;
  record.loginIntent = true;
  record.isInLogininging = true;
  onWorker([this, &record] {
    // Must come before the record is propagated, because the change starts the login at once and
    // its answer goes to the callback set at that time.
    manager().getCallbackManager().setLoginCallback(new JournalCallback(journal_, "login", JournalCallback::kUuid | JournalCallback::kMessage));
    manager().doLoginManagerInfoChange(record, false);
  });
  drain();
  EXPECT_EQ(2u, gateway_.loginRequests().size()) << "the login and, at once, the first reconnect";
  EXPECT_EQ(MIDDLEGROUND_STATE_LOGINING, middleGroundState());
  // While reconnects are running, the pending callback is neither answered nor dropped; it waits
  // for the final outcome.
  EXPECT_TRUE(journal_.entries().empty()) << ::testing::PrintToString(journal_.entries());

  // One millisecond short of the interval nothing may be sent; the next one completes the 5000 ms
  // and brings the third request.
  advance(5000 - 1);
  EXPECT_EQ(2u, gateway_.loginRequests().size());
  advance(1);
  EXPECT_EQ(3u, gateway_.loginRequests().size());
  EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
  const std::vector<std::string> entries = journal_.entries();
  EXPECT_EQ(1, std::count(entries.begin(), entries.end(), "login onSuccess " + std::string(kGrantedUid)))
      << ::testing::PrintToString(entries);
  EXPECT_TRUE(hostFailures().empty()) << ::testing::PrintToString(entries);
  // The gateway login must use the ticket of the newest grant.
  EXPECT_EQ(MgGatewayServer::NumberedGrant(gateway_.grantsGiven()).cryptToken, lastGatewayRequest()->ticket);
}

// ---- refresh and reconnect ----------------------------------------------------------------

TEST_F(MgRoadTest, TheTokenIsRefreshedAtHalfItsValidityButNotBefore30Seconds) {
  struct Case {
    LOGINLOGIC_E_AUTH_TYPE type;
    int expiresIn;
    // Half of expiresIn, but at least 30 s: 3000 gives 1500, 61 gives 30 after integer division,
    // 40 would give 20 and is raised to 30, and so is 0, which would otherwise refresh without a
    // pause.
    uint64_t refreshAfterSeconds;
  };
  // Validities whose refresh comes before any timer of the gateway login.
  const Case cases[] = {{LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, 3000, 1500},
                        {LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, 61, 30},
                        {LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, 0, 30},
                        {LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE_EX, 40, 30},
                        {LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, 40, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " expires in " + std::to_string(c.expiresIn));
    logout();
    // Has to be set before the login, since the validity travels in the grant itself.
    gateway_.setGrantExpiry(c.expiresIn);
    login(middleGroundRequest(c.type));
    ASSERT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
    const Grant granted = MgGatewayServer::NumberedGrant(gateway_.grantsGiven());
    const std::vector<zel_test::TestRequest> logins = gateway_.loginRequests();
    ASSERT_FALSE(logins.empty());
    gateway_.clearRequests();
    const size_t gatewayCallsAfterLogin = qor_login_testing::CallCount(kAuthorize);

    // Stops one millisecond before the refresh is due, then steps over the limit, so that a
    // refresh that comes too early fails the test as surely as one that does not come.
    advance(c.refreshAfterSeconds * kSecond - 1);
    EXPECT_TRUE(gateway_.loginRequests().empty());
    advance(1);
    const std::vector<zel_test::TestRequest> refreshes = gateway_.loginRequests();
    ASSERT_EQ(1u, refreshes.size());
    const Json::Value body = mg_testing::ParseJsonBody(refreshes[0].body);
    // The two kinds of refresh differ on the wire: the auth-code types exchange the granted
    // refresh token at the refresh path, while the account type sends its password to the login
    // path again, in the same form as the first time.
    if (c.type == LOGINLOGIC_E_AUTH_TYPE_ACCOUNT) {
      // The account login has no refresh of its own: it logs in again.
      EXPECT_EQ(mg_testing::kAccountPath, refreshes[0].path);
      EXPECT_EQ(mg_testing::ParseJsonBody(logins.back().body)["password"], body["password"]);
      EXPECT_EQ(kPassword, body["password"].asString());
    } else {
      EXPECT_EQ(mg_testing::kRefreshPath, refreshes[0].path);
      EXPECT_EQ(granted.refreshToken, body["refresh_token"].asString());
      EXPECT_FALSE(body.isMember("code"));
    }
    EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
    // The gateway's session goes on: a new ticket of the same user is no reason
    // to log in there again.
    EXPECT_EQ(gatewayCallsAfterLogin, qor_login_testing::CallCount(kAuthorize));
    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, LoginKRO::getInst().getKroState());
    EXPECT_TRUE(hostFailures().empty()) << ::testing::PrintToString(journal_.entries());
  }
}

// A change of the login record that the propagation hands on, as a return to
// the foreground or a lost network would make it.
TEST_F(MgRoadTest, ARecordChangeWhileLoggedInReconnectsStaysOrLogsOut) {
  // The expected traffic tells the three reactions apart: a new login request for a reconnect, a
  // logout request for a logout, neither for a change that is merely stored.
  struct Case {
    const char* name;
    std::function<void(LoginManagerInfo&)> change;
    size_t loginRequests;
    size_t logoutRequests;
    uint32_t state;
  };
  const Case cases[] = {
      {"back in the foreground", [](LoginManagerInfo& r) { ++r.enterForegroundCount; }, 1, 0,
       MIDDLEGROUND_STATE_LOGINED},
      {"another language only", [](LoginManagerInfo& r) { r.authInfo.middleGroundLang = "de"; }, 0, 0,
       MIDDLEGROUND_STATE_LOGINED},
      {"local address lost", [](LoginManagerInfo& r) { r.authInfo.localIp.clear(); }, 0, 1,
       MIDDLEGROUND_STATE_IDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logout();
    login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE));
    ASSERT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
    // Remembered before the change, because a logout must present the token that was valid until
    // then.
    const std::string grantedToken = MgGatewayServer::NumberedGrant(gateway_.grantsGiven()).cryptToken;
    gateway_.clearRequests();
    journal_.clear();

    onWorker([this, &c] {
      // Reading, changing and propagating the record happen in one command on the worker, so no
      // update by the module can slip in between and be overwritten by an old copy.
      LoginManagerInfo record = manager().getLoginManagerInfo();
      c.change(record);
      manager().doLoginManagerInfoChange(record, false);
    });
    drain();
    EXPECT_EQ(c.loginRequests, gateway_.loginRequests().size());
    const std::vector<zel_test::TestRequest> logouts = gateway_.requests(mg_testing::kLogoutPath);
    // Fatal, since the first logout request is indexed below when one is expected.
    ASSERT_EQ(c.logoutRequests, logouts.size());
    if (!logouts.empty()) {
      EXPECT_EQ(grantedToken, logouts[0].header("x-qzt-Authorization"));
    }
    EXPECT_EQ(c.state, middleGroundState());
    if (c.loginRequests > 0) {
      // The gateway follows the new ticket.
      EXPECT_EQ(MgGatewayServer::NumberedGrant(gateway_.grantsGiven()).cryptToken, lastGatewayRequest()->ticket);
      EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, LoginKRO::getInst().getKroState());
    }
    EXPECT_TRUE(hostFailures().empty()) << ::testing::PrintToString(journal_.entries());
  }
}

// The gateway login renews its token and its user data through the login
// record and the propagation; the middle ground's next refresh must still be
// the one of the login it made (a renewal's auth type has no middle-ground
// request). The gateway's timers exist once the module is started.
TEST_F(MgRoadTest, GatewayRenewalsLeaveTheMiddleGroundRefreshAsItWas) {
  // One case for each of the gateway's two renewals, each with times chosen so that the renewal
  // falls due before the middle ground's refresh: 300 s against 3600 s, and 3600 s against 7200 s.
  struct Case {
    const char* name;
    uint32_t gatewayExpires;
    bool useGlobalProxy;  // the user data are renewed hourly only then
    int middleGroundExpiresIn;
    const char* renewalLog;
  };
  const Case cases[] = {
      {"token renewal after 300 s", 600, false, 7200, "refreshAccessTokenProc enter"},
      {"user-data renewal after 3600 s", 86400, true, 14400, "refreshUserDataInfoProc enter"},
  };
  runInFreshProcess([this, &cases] {
    ASSERT_EQ(0, LoginLogic::getInst().init(&global_));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      logout();
      journal_.clear();
      // The responder is replaced before the login, because the token's lifetime and the proxy
      // flag reach the module with the login's answer.
      answerGatewayLogins(c.gatewayExpires, c.useGlobalProxy);
      gateway_.setGrantExpiry(c.middleGroundExpiresIn);
      login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE));
      ASSERT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
      const Grant granted = MgGatewayServer::NumberedGrant(gateway_.grantsGiven());
      gateway_.clearRequests();

      commonlib_testing::ScopedLogLevel level(2);
      // The renewals leave no trace at the middle-ground server, so the test recognises them by
      // the line they log. Without that check it would also pass if no renewal had run at all.
      commonlib_testing::LogCapture capture;
      const uint64_t refreshAfterMs = static_cast<uint64_t>(c.middleGroundExpiresIn / 2) * kSecond;
      // The steps add up exactly to the refresh time: 7200 / 2 = 3600 s makes 12 steps of 300 s,
      // 14400 / 2 = 7200 s makes 24. Small steps let each renewal run at its own time and arm its
      // next timer from there; a single jump would make everything due at once.
      for (uint64_t elapsed = 0; elapsed < refreshAfterMs; elapsed += 300 * kSecond) {
        advance(300 * kSecond);
      }
      commonlib_testing::FlushLog();
      ASSERT_TRUE(capture.contains(c.renewalLog)) << "the gateway's renewal ran";
      const std::vector<zel_test::TestRequest> refreshes = gateway_.loginRequests();
      ASSERT_FALSE(refreshes.empty());
      EXPECT_EQ(mg_testing::kRefreshPath, refreshes[0].path);
      EXPECT_EQ(granted.refreshToken, mg_testing::ParseJsonBody(refreshes[0].body)["refresh_token"].asString());
      EXPECT_EQ(1u, refreshes.size()) << "one refresh, no reconnects";
      EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
      EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, LoginKRO::getInst().getKroState());
      EXPECT_TRUE(hostFailures().empty()) << ::testing::PrintToString(journal_.entries());
    }
    logout();
  });
}

// A retryable refresh failure reconnects at once; a failed reconnect retries
// every 5000 ms; the gateway follows: not logged in while the middle ground
// reconnects, logged in again with the new ticket.
TEST_F(MgRoadTest, ARefreshFailureReconnectsAndTheGatewayFollowsTheNewTicket) {
  // A validity of 40 s puts the refresh at the lower limit of 30 s.
  gateway_.setGrantExpiry(40);
  login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE));
  ASSERT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
  gateway_.clearRequests();
  journal_.clear();
  // Both replies go to the refresh path, because a reconnect of a login that already holds a
  // refresh token uses that token too. The third request finds nothing queued and is granted.
  gateway_.queue(mg_testing::kRefreshPath, mg_testing::JsonReply(503, "{}"));
  gateway_.queue(mg_testing::kRefreshPath, mg_testing::JsonReply(503, "{}"));
  const size_t engineLogoutsBefore = qor_login_testing::CallCount(kEngineLogout);

  advance(30 * kSecond);
  EXPECT_EQ(2u, gateway_.loginRequests().size()) << "the refresh and, at once, a reconnect";
  EXPECT_EQ(MIDDLEGROUND_STATE_LOGINING, middleGroundState());
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, LoginKRO::getInst().getKroState())
      << "the gateway leaves while the middle ground reconnects";
  EXPECT_EQ(engineLogoutsBefore, qor_login_testing::CallCount(kEngineLogout))
      << "the user still wants to be logged in: the engine is not logged out";

  advance(5000 - 1);
  EXPECT_EQ(2u, gateway_.loginRequests().size());
  advance(1);
  EXPECT_EQ(3u, gateway_.loginRequests().size());
  EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
  EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, LoginKRO::getInst().getKroState());
  EXPECT_EQ(MgGatewayServer::NumberedGrant(gateway_.grantsGiven()).cryptToken, lastGatewayRequest()->ticket);
  // The journal was cleared after the first login, so these are the statuses of the interruption
  // alone: the host sees logging in, then logged in, and no 0 in between.
  EXPECT_EQ((std::vector<int>{1, 2}), journal_.statuses());
  EXPECT_TRUE(hostFailures().empty()) << ::testing::PrintToString(journal_.entries());
  EXPECT_TRUE(manager().getLoginManagerInfo().loginIntent);
}

// Two kinds of failure in a row: the 503 is worth a retry and starts a reconnect, the 4005 is an
// answer from the server and ends the login. Since the login callback has already had its success,
// the host hears of it as an onError.
TEST_F(MgRoadTest, AReconnectRefusedForGoodEndsTheLoginWithTheServersCode) {
  gateway_.setGrantExpiry(40);
  login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE));
  ASSERT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
  gateway_.clearRequests();
  journal_.clear();
  gateway_.queue(mg_testing::kRefreshPath, mg_testing::JsonReply(503, "{}"));
  gateway_.queue(mg_testing::kRefreshPath,
                 mg_testing::JsonReply(200, R"({"errorCode":"4005","errorMessage":"account locked"})"));

  advance(30 * kSecond);
  EXPECT_EQ(2u, gateway_.loginRequests().size());
  // The refresh's start re-enters the logged-in state, and the gateway, still
  // logged in, confirms the login to the host once more; then the refusal.
  EXPECT_EQ((std::vector<std::string>{"OnLoginResultExt 0 success", "onError 10013 account locked"}),
            journal_.entries());
  EXPECT_EQ(MIDDLEGROUND_STATE_IDLE, middleGroundState());
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
  // An empty list yields -1, which fails the comparison; back() on an empty vector would be
  // undefined.
  EXPECT_EQ(0, journal_.statuses().empty() ? -1 : journal_.statuses().back());

  advance(60 * kSecond);
  EXPECT_EQ(2u, gateway_.loginRequests().size()) << "nothing retries a refusal for good";
}

// The host asks for a refresh through each of its fronts: sent only while
// logged in, and not twice within 20 s whoever asks.
TEST_F(MgRoadTest, TheHostsRefreshRequestIsSentOnlyWhenLoggedInAndNotTwiceIn20Seconds) {
  // The three ways in must share one rule and one time of the last refresh, so each goes through
  // the same sequence of asks. Each of them reports 0 even when no request is sent.
  struct Front {
    const char* name;
    std::function<void()> askForRefresh;
  };
  int jsonSerial = 0;
  const Front fronts[] = {
      {"facade", [] { ASSERT_EQ(0, LoginLogicPrivate::getInst().handlerMiddleGroundToken()); }},
      {"ILogin", [] { ASSERT_EQ(0, LoginModule::GetLoginService()->GetLogin()->HandlerMiddleGroundToken()); }},
      {"JSON service",
       [&jsonSerial] {
         // A new number for each ask, so that the reply read below can be told from the replies to
         // earlier asks.
         const int sno = ++jsonSerial;
         ProcessRecvMsg(("{\"cmd\":7,\"sno\":" + std::to_string(sno) + "}").c_str());
         std::vector<Json::Value> replies;
         char* text = nullptr;
         // Empties the queue of outgoing messages. Each text is allocated by the module and must
         // be given back through FreeExportMsg after it has been parsed.
         while (SendMsgExport(&text)) {
           replies.push_back(mg_testing::ParseJsonBody(text));
           FreeExportMsg(text);
         }
         ASSERT_EQ(1u, replies.size());
         EXPECT_EQ(7, replies[0]["rsp"].asInt());
         EXPECT_EQ(sno, replies[0]["sno"].asInt());
       }},
  };
  for (const Front& front : fronts) {
    SCOPED_TRACE(front.name);
    logout();
    gateway_.clearRequests();
    front.askForRefresh();
    drain();
    EXPECT_TRUE(gateway_.requests().empty()) << "no refresh without a login";

    login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE));
    ASSERT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
    gateway_.clearRequests();
    // The time of the last refresh survives the logout, so the round before may have refreshed
    // just now. Without this pause the first ask could be held back.
    advance(20 * kSecond);  // clear of the refresh before
    front.askForRefresh();
    drain();
    EXPECT_EQ(1u, gateway_.requests(mg_testing::kRefreshPath).size());
    // With the first refresh at 0 s, the ask at 10 s is held back and the one at 20 s goes out. An
    // ask that was held back therefore does not start the 20 s anew, and exactly 20 s is enough.
    advance(10 * kSecond);
    front.askForRefresh();
    drain();
    EXPECT_EQ(1u, gateway_.requests(mg_testing::kRefreshPath).size()) << "too soon after the last one";
    advance(10 * kSecond);
    front.askForRefresh();
    drain();
    EXPECT_EQ(2u, gateway_.requests(mg_testing::kRefreshPath).size());
    EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
  }
}

// ---- logout ----------------------------------------------------------------------------------

TEST_F(MgRoadTest, LogoutSendsTheTokenAndAnEncodedFormAndKeepsTheRefreshToken) {
  // Kept in a variable, because the second login below must use the same code.
  const std::string authCode = freshAuthCode();
  login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, authCode));
  ASSERT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
  const Grant granted = MgGatewayServer::NumberedGrant(gateway_.grantsGiven());
  journal_.clear();

  logout();
  const std::vector<zel_test::TestRequest> logouts = gateway_.requests(mg_testing::kLogoutPath);
  ASSERT_EQ(1u, logouts.size());
  const zel_test::TestRequest& sent = logouts[0];
  EXPECT_EQ(granted.cryptToken, sent.header("x-qzt-Authorization"));
  EXPECT_EQ("application/x-www-form-urlencoded", sent.header("Content-Type"));
  EXPECT_EQ(mg_testing::kGatewayHost, sent.serverName);
  bool wellFormed = false;
  // The members are compared after decoding and as an ordered list, so their sequence is part of
  // the expectation and the tenant must come back as "tenant e2e&1".
  const auto form = mg_testing::ParseForm(sent.body, wellFormed);
  EXPECT_TRUE(wellFormed) << sent.body;
  const std::vector<std::pair<std::string, std::string>> expectedForm = {
      {"refresh_token", granted.refreshToken}, {"thirdAuthType", "1"}, {"tenantid", kTenant},
      {"publicKeyFlag", "1"}};
  EXPECT_EQ(expectedForm, form) << sent.body;

  // The blank at the end of "logout onSuccess " stands before an empty user id.
  EXPECT_EQ((std::vector<std::string>{"logout onSuccess ", "OnLogoutResult 0 success"}), journal_.entries());
  EXPECT_EQ(MIDDLEGROUND_STATE_IDLE, middleGroundState());
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
  EXPECT_EQ(0, journal_.statuses().empty() ? -1 : journal_.statuses().back());

  // The same auth code again: the refresh token that survived the logout goes instead.
  gateway_.clearRequests();
  login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, authCode));
  const std::vector<zel_test::TestRequest> requests = gateway_.loginRequests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ(mg_testing::kRefreshPath, requests[0].path);
  EXPECT_EQ(granted.refreshToken, mg_testing::ParseJsonBody(requests[0].body)["refresh_token"].asString());
  EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
}

// A logout while the middle ground reconnects ends the reconnects: no further
// request, however long the clock runs, and the logout completes once.
TEST_F(MgRoadTest, ALogoutDuringReconnectsStopsThem) {
  gateway_.setGrantExpiry(40);
  login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE));
  ASSERT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
  const std::string grantedToken = MgGatewayServer::NumberedGrant(gateway_.grantsGiven()).cryptToken;
  gateway_.clearRequests();
  // A standing reply, unlike a queued one, is not used up: each login, refresh or reconnect from
  // here on gets a 503.
  gateway_.setStandingOnLoginPaths(mg_testing::JsonReply(503, "{}"));
  // At 30 s come the refresh and, at once, the first reconnect; 5 s later comes the second. That
  // makes the three requests counted below.
  advance(30 * kSecond);
  advance(5000);
  ASSERT_EQ(MIDDLEGROUND_STATE_LOGINING, middleGroundState());
  ASSERT_EQ(3u, gateway_.loginRequests().size()) << "refresh, reconnect, reconnect";
  // Leaves only the logout's entries to compare; anything a late reconnect reported would show up
  // beside them.
  journal_.clear();

  logout();
  EXPECT_EQ(MIDDLEGROUND_STATE_IDLE, middleGroundState());
  const std::vector<zel_test::TestRequest> logouts = gateway_.requests(mg_testing::kLogoutPath);
  ASSERT_EQ(1u, logouts.size());
  EXPECT_EQ(grantedToken, logouts[0].header("x-qzt-Authorization")) << "the last token granted";
  // Room for twelve more reconnects at one every 5 s, so a timer that survived the logout would be
  // noticed.
  advance(60 * kSecond);
  EXPECT_EQ(3u, gateway_.loginRequests().size());
  EXPECT_EQ((std::vector<std::string>{"logout onSuccess ", "OnLogoutResult 0 success"}), journal_.entries());
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
}

// ---- certificate check ------------------------------------------------------------------------

// The gateway's certificate is checked unless the host turned the check off:
// against the CA the host names, else against the system's store.
TEST_F(MgRoadTest, TheGatewaysCertificateIsCheckedUnlessTheHostTurnedItOff) {
  using Kind = zel_test::TestCertificates::Kind;
  // Each case pairs the certificate presented with the host's settings. The certificate is at
  // fault in two cases, the choice of the trusted issuer in another, and in the last the check is
  // off, so that even an unknown issuer does not prevent the login.
  struct Case {
    const char* name;
    Kind presented;
    int32_t isVerify;
    bool withCa;
    bool logsIn;
  };
  const Case cases[] = {
      {"issued by the named CA", Kind::kOrigin, 1, true, true},
      {"issued by an unknown CA", Kind::kUnknownCa, 1, true, false},
      {"issued for another name", Kind::kOtherName, 1, true, false},
      {"no CA named: the system's store", Kind::kOrigin, 1, false, false},
      {"check turned off", Kind::kUnknownCa, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logout();
    journal_.clear();
    zel_test::HttpsTestServer::Options options;
    options.addresses = {"127.0.0.1"};
    options.certificate = c.presented;
    // Takes over the certificates of the fixture's gateway, so that both servers' certificates go
    // back to the same test CA and only the kind presented varies.
    options.certificates = gateway_.server().sharedCertificates();
    // A server for this round only. It is destroyed at the end of the round, so the logout below
    // still finds it running.
    MgGatewayServer presenting(options);
    ASSERT_TRUE(presenting.started());
    AuthorizeInfoEnhance request = mg_testing::MiddleGroundRequest(
        presenting, LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, freshAuthCode());
    request.isVerify = c.isVerify;
    // With an empty path the system's store decides. It does not know the test CA, so the very
    // certificate that passes in the first case is refused here.
    if (!c.withCa) request.caPath.clear();

    login(request);
    if (c.logsIn) {
      EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
      EXPECT_EQ(1u, presenting.requests().size());
    } else {
      EXPECT_EQ(MIDDLEGROUND_STATE_IDLE, middleGroundState());
      EXPECT_TRUE(presenting.requests().empty()) << "nothing is sent over an unchecked connection";
      // A failed check is reported with 412200004, the code of a failed request, and not with
      // 412200003, which stands for a refused connection.
      EXPECT_EQ((std::vector<std::string>{"login onFailure 412200004 ", "OnLoginResultExt 412200004 "}),
                journal_.entries());
    }
    logout();
  }
}

// ---- address fail-over ------------------------------------------------------------------------

// The resolved addresses are tried in order; the one that worked is kept and
// carries the refresh and the logout too. The certificate is always checked
// for the gateway's name.
TEST_F(MgRoadTest, WithTheFirstResolvedAddressRefusingTheLoginSucceedsOnTheNext) {
  // The first address refuses the connection, the second is served by the same gateway, so a
  // success proves that the module moved on by itself.
  rs_testing::SetResolvedAddresses(mg_testing::kGatewayHost, "127.0.0.1", "127.0.0.2");
  ASSERT_TRUE(gateway_.server().SetAddressMode("127.0.0.1", zel_test::AddressMode::kRefuse));
  gateway_.setGrantExpiry(40);

  login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE));
  EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
  const std::vector<std::string> entries = journal_.entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ("login onSuccess " + std::string(kGrantedUid), entries[0]);
  // The address that worked is stored under the host's name; that entry is what sends the later
  // requests straight to 127.0.0.2.
  RsAddressNode stored;
  ASSERT_TRUE(RSCache::getInst().getRsAddressNode(mg_testing::kGatewayHost, stored));
  EXPECT_EQ("127.0.0.2", stored.lastSuccessAddress);

  advance(30 * kSecond);  // the refresh
  logout();
  const std::vector<zel_test::TestRequest> requests = gateway_.requests();
  // Exactly three requests, in this order: nothing reached the server through the first address,
  // and neither the refresh nor the logout needed a second attempt.
  const std::vector<std::string> paths = {mg_testing::kAuthCodePath, mg_testing::kRefreshPath,
                                          mg_testing::kLogoutPath};
  ASSERT_EQ(paths.size(), requests.size());
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(paths[i], requests[i].path);
    EXPECT_EQ("127.0.0.2", requests[i].localAddress) << paths[i];
    EXPECT_EQ(mg_testing::kGatewayHost, requests[i].serverName) << paths[i];
  }
}

TEST_F(MgRoadTest, WithEveryResolvedAddressRefusingTheLoginFailsOnceAsANetworkFailure) {
  rs_testing::SetResolvedAddresses(mg_testing::kGatewayHost, "127.0.0.2", "127.0.0.3");
  // 127.0.0.3 is not served at all; the name itself resolves to 127.0.0.1.
  ASSERT_TRUE(gateway_.server().SetAddressMode("127.0.0.1", zel_test::AddressMode::kRefuse));
  ASSERT_TRUE(gateway_.server().SetAddressMode("127.0.0.2", zel_test::AddressMode::kCloseOnAccept));
  // The attempts do not reach the gateway as requests, so they are recorded on the client's side;
  // recording must be on before the login starts.
  qor_http_testing::RecordRequests(true);

  login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE));
  std::vector<std::string> tried;
  for (const qor_http_testing::RecordedRequest& sent : qor_http_testing::RecordedRequests()) {
    // A request without a pinned address was sent to the host name and left to normal resolution.
    tried.push_back(sent.pinnedAddress.empty() ? std::string("(name)") : sent.pinnedAddress);
  }
  qor_http_testing::RecordRequests(false);
  EXPECT_EQ((std::vector<std::string>{"127.0.0.2", "127.0.0.3", "(name)"}), tried);
  // Three failed attempts, yet one failure for the callback and one for the result listener.
  EXPECT_EQ((std::vector<std::string>{"login onFailure 412200003 ", "OnLoginResultExt 412200003 "}),
            journal_.entries());
  EXPECT_EQ(MIDDLEGROUND_STATE_IDLE, middleGroundState());
}

// ---- secrets ---------------------------------------------------------------------------------

// Every layer of the road logs and records telemetry: none of them may write a
// password, an auth code or a token the gateway granted in clear, also not in
// the failing replies and the URLs they log.
TEST_F(MgRoadTest, NoLogLineOrTelemetryRecordOfTheWholeRoadHoldsASecret) {
  commonlib_testing::ScopedLogLevel level(2);
  // Must exist before the first login, because lines written earlier would escape the search.
  commonlib_testing::LogCapture capture;
  qor_track::testing::ClearJournal();
  gateway_.setGrantExpiry(40);

  // The values to look for are gathered along the way: the password first, then the auth code and
  // the token in the failing reply, and the granted tokens at the end.
  std::vector<std::string> secrets = {kPassword};
  login(middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_ACCOUNT));
  ASSERT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
  logout();
  const std::string authCode = freshAuthCode();
  secrets.push_back(authCode);
  // A failing reply that carries the code and a token comes first.
  gateway_.queue(mg_testing::kAuthCodePath,
                 mg_testing::JsonReply(200, "{\"errorCode\":\"9999\",\"code\":\"" + authCode +
                                                "\",\"crypt_token\":0,\"token\":\"crypt-token-in-a-failure\"}"));
  secrets.push_back("crypt-token-in-a-failure");
  AuthorizeInfoEnhance request = middleGroundRequest(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, authCode);
  request.isMobileSLogin = 1;  // retries the failure as a reconnect
  login(request);
  advance(5000);
  ASSERT_EQ(MIDDLEGROUND_STATE_LOGINED, middleGroundState());
  advance(30 * kSecond);  // a refresh
  logout();
  // Only now is it known how many grants were given. Their numbers start at 1, and each adds its
  // ticket and its refresh token.
  for (int serial = 1; serial <= gateway_.grantsGiven(); ++serial) {
    secrets.push_back(MgGatewayServer::NumberedGrant(serial).cryptToken);
    secrets.push_back(MgGatewayServer::NumberedGrant(serial).refreshToken);
  }
  ASSERT_GE(gateway_.grantsGiven(), 3) << "two logins and a refresh were granted";

  // Log lines may still be on their way to the capture; without the flush the search could miss
  // the last ones.
  commonlib_testing::FlushLog();
  const std::vector<std::string> lines = capture.lines();
  // Guards against an empty success: the code of the failing reply must be in the log, which shows
  // that the capture works and that this reply was logged at all.
  EXPECT_TRUE(capture.contains("9999")) << "the failing reply is logged, masked";
  for (const std::string& line : lines) {
    for (const std::string& secret : secrets) {
      EXPECT_EQ(std::string::npos, line.find(secret)) << secret << " in: " << line;
    }
  }
  // The whole argument tree is turned into text, so a secret is found in whatever member of a
  // telemetry record it sits, nested ones included.
  for (const qor_track::testing::Call& call : qor_track::testing::Journal()) {
    const std::string record = call.args.toStyledString();
    for (const std::string& secret : secrets) {
      EXPECT_EQ(std::string::npos, record.find(secret)) << secret << " in " << call.function << ": " << record;
    }
  }
}

}  // namespace

// One login, three fronts: the facade (LoginLogic), the SDK interface (ILogin)
// and the JSON message service each carry the same request to the same
// simulated gateway, and must report the same outcome: the result code, and on
// success the same user id with a gateway token. Logout afterwards completes
// with 0 on each front.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "LoginLogicService.h"
#include "LoginSDKInterface.h"
#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_message.h"
#include "loginlogic_service.h"
#include "json_service_fixture.h"
#include "manager_fixture.h"
#include "qor_login/events.h"
#include "qor_login/qor_login.h"
#include "qor_login/simulated_gateway.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;

constexpr char kGateway[] = "gw.example.test";
constexpr int kGatewayPort = 443;
constexpr char kLocalIp[] = "10.0.0.9";
constexpr int kWrongPassword = 412100011;
// The simulated gateway knows account logins only.
constexpr int kUnsupportedByGateway = 412100016;
constexpr int kRejectedByChecks = 412200002;
constexpr int kNoLocalAddress = 412200004;

enum class Front { kLoginLogic, kILogin, kJson };

const char* FrontName(Front front) {
  switch (front) {
    case Front::kLoginLogic:
      return "LoginLogic";
    case Front::kILogin:
      return "ILogin";
    case Front::kJson:
      return "JSON";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler that
  // warns about unhandled enumerators can point here when a front is added.
  return "?";
}

// An app id login is signed when it carries the signature, user and nonce the
// checks require.
enum class Kind { kAccount, kAppId, kSignedAppId };

constexpr char kAppSignature[] = "signature-1";
constexpr char kAppUserId[] = "app-user-1";
constexpr char kAppNonce[] = "nonce-1";
// The SDK's client type 0 is the app id client type 50 of the other fronts.
constexpr int kAppClientType = 50;

// One row of the test table, sent unchanged through each front. For the two app id kinds the
// username field holds the app id, and an empty localIp means that no local address is given.
struct LoginCase {
  const char* name;
  Kind kind;
  const char* username;
  const char* password;
  const char* localIp;
  int expectedCode;
  const char* expectedUuid;  // on success
};

// GoogleTest finds this function through the argument's namespace and prints the case's name
// instead of the raw bytes of the structure.
void PrintTo(const LoginCase& c, std::ostream* out) { *out << c.name; }

// What one front reported for a login.
struct Outcome {
  bool done = false;
  // No case expects -1, so an outcome that was never filled in cannot pass for a success or for
  // one of the expected failures.
  int code = -1;
  std::string uuid;
  bool hasToken = false;
};

// Filled from the module's threads, read by the test.
class Outcomes {
 public:
  // The first report wins: a later one leaves the stored outcome alone and only raises
  // extraReports_, which the test requires to be 0 at the end. A null `completed` marks a failure
  // and leaves the user id empty and hasToken false.
  void login(int code, const LoginCompletedResult* completed) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (login_.done) {
      ++extraReports_;
      return;
    }
    login_.done = true;
    login_.code = code;
    if (completed != nullptr) {
      login_.uuid = completed->uuid;
      login_.hasToken = !completed->kroToken.empty();
    }
  }
  // Follows the same rule as login(): the first code is kept, and a second report is only counted.
  void logout(int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (logoutDone_) {
      ++extraReports_;
      return;
    }
    logoutDone_ = true;
    logoutCode_ = code;
  }
  // Returns a copy made under the lock, so the test never reads a half-written outcome while a
  // module thread is reporting.
  Outcome loginOutcome() {
    std::lock_guard<std::mutex> lock(mutex_);
    return login_;
  }
  bool logoutDone() {
    std::lock_guard<std::mutex> lock(mutex_);
    return logoutDone_;
  }
  int logoutCode() {
    std::lock_guard<std::mutex> lock(mutex_);
    return logoutCode_;
  }
  int extraReports() {
    std::lock_guard<std::mutex> lock(mutex_);
    return extraReports_;
  }

 private:
  std::mutex mutex_;
  Outcome login_;
  bool logoutDone_ = false;
  int logoutCode_ = -1;
  // Shared by login and logout, so one check after both covers a double report of either.
  int extraReports_ = 0;
};

// The facade's per-request callback; the login manager fires it once and the
// callback frees itself.
class OutcomeCallback : public CompletedCallback {
 public:
  // Keeps a reference, so the Outcomes object must outlive the callback. Objects of this class
  // must come from `new`, because both handlers end by deleting the object.
  OutcomeCallback(Outcomes& outcomes, bool forLogout) : outcomes_(outcomes), forLogout_(forLogout) {}
  void onSuccess(const LoginCompletedResult& result) override {
    if (forLogout_) {
      outcomes_.logout(0);
    } else {
      outcomes_.login(0, &result);
    }
    // Has to stay the last statement, since no member may be touched once the object is gone.
    delete this;
  }
  void onFailure(int32_t code, std::string) override {
    if (forLogout_) {
      outcomes_.logout(code);
    } else {
      outcomes_.login(code, nullptr);
    }
    delete this;
  }

 private:
  Outcomes& outcomes_;
  bool forLogout_;
};

// The SDK host's result interface.
class OutcomeHost : public ILoginResultCallback {
 public:
  explicit OutcomeHost(Outcomes& outcomes) : outcomes_(outcomes) {}
  // The completed record is passed on only for result 0, so a failure is stored with an empty user
  // id and no token, the same shape the other two fronts give.
  void OnLoginResultExt(uint32_t result, const char*, const LoginCompletedResult* completed) override {
    outcomes_.login(static_cast<int>(result), result == 0 ? completed : nullptr);
  }
  void OnLogoutResult(uint32_t result, const char*) override { outcomes_.logout(static_cast<int>(result)); }

 private:
  Outcomes& outcomes_;
};

// Fills a fixed SDK text field. Zeroing the whole field first and copying at most N - 1 bytes
// keeps it terminated: "abcdef" put into a field of 4 becomes "abc". Longer text is cut without
// any notice.
template <std::size_t N>
void put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

using json_service_testing::ParseJsonText;

class ThreeFrontsTest : public manager_testing::ManagerFixture, public ::testing::WithParamInterface<LoginCase> {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    ProcessRecvMsg("{}");  // creates the JSON service object on first use
    // Drops whatever the first message was answered with, so that only replies to the case's own
    // commands are read later.
    drainJson();
    prepareFront();
  }
  void TearDown() override {
    finishFront();
    ManagerFixture::TearDown();
  }

  // Everything a login on a front may rely on, as at the start of a case.
  void prepareFront() {
    mirt_testing::UseManualClock(5000000);
    // Naming an event links the engine event router in.
    ASSERT_STREQ("LOGIN_E_EVT_LOGOUT_RESULT", LoginKRO::engineEventName(QOR_LOGIN_EVT_LOGOUT_RESULT));
    ASSERT_EQ(0, qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack));
    LoginResultInfo empty;
    // Overwrites the result of an earlier login with an empty one, so that no user id or token
    // from it can be mistaken for this front's.
    LoginKRO::getInst().setLoginResultInfo(&empty);
    // The gateway knows this single account. "mallory", or "alice" with another password,
    // therefore has no match and is refused.
    qor_login_testing::InstallSimulatedGateway({{"alice", "alice-pw-1", "uuid-alice", "corp-1", 600}});
    g_stServerInfo = ZELSDK::tagServerInfo{};
    g_stServerInfo.serverPort = 443;
    // Copied after the port is set, so that both server records start with port 443 and no
    // address.
    g_stSinkServerInfo = g_stServerInfo;
    g_stProxyInfo = ZELSDK::tagProxyInfo{};
    g_stTlsVerify = DefaultTlsVerify();
    g_strLocalIp.clear();
  }
  // Lets the last front's work run out and puts the module back to its start.
  void finishFront() {
    // Detached first, so that the module no longer reports to sdkHost_ while the remaining work
    // runs out. The gateway is removed only after that work has settled, so calls still under way
    // can be answered.
    sdkLogin().SetLoginResultCallback(nullptr);
    quiesce();
    drainJson();
    qor_login_testing::RemoveSimulatedGateway();
    // Moves the manual clock on so that timers due within the next 60000 get their turn, and the
    // second quiesce then lets the work they start finish. This must come before the real clock
    // returns.
    mirt_testing::AdvanceClock(60000);
    quiesce();
    mirt_testing::UseRealClock();
  }

  static ILogin& sdkLogin() { return *LoginModule::GetLoginService()->GetLogin(); }

  static void quiesce() {
    manager_testing::QuiesceModule();
    // The command itself does nothing. It is pushed synchronously, so that work queued earlier for
    // the main message thread is handled before the test goes on.
    MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
  }

  // Takes the JSON replies waiting in the export queue; a login or logout reply
  // of `sno` is recorded.
  void drainJson() {
    char* text = nullptr;
    while (SendMsgExport(&text)) {
      // Parsed before the text is freed, because `text` must not be read after FreeExportMsg.
      Json::Value reply = ParseJsonText(text);
      FreeExportMsg(text);
      jsonReplies_.push_back(reply);
    }
  }
  // Looks for rsp 3 with the login's serial number and rsp 4 with the logout's; other replies are
  // passed over. A field missing from a reply reads as 0 or as an empty text, because a lookup in
  // a const Json::Value gives null for an absent key.
  void readJsonReplies(Outcomes& outcomes, int loginSno, int logoutSno) {
    drainJson();
    for (const Json::Value& reply : jsonReplies_) {
      if (reply["rsp"].asInt() == 3 && reply["sno"].asInt() == loginSno) {
        LoginCompletedResult completed;
        completed.uuid = reply["param"]["uuid"].asString();
        completed.kroToken = reply["param"]["kro_token"].asString();
        const int code = reply["result"].asInt();
        outcomes.login(code, code == 0 ? &completed : nullptr);
      } else if (reply["rsp"].asInt() == 4 && reply["sno"].asInt() == logoutSno) {
        outcomes.logout(reply["result"].asInt());
      }
    }
    // Each reply must be looked at once only. If it stayed in the list, the next round would
    // report it again and it would count as an extra report.
    jsonReplies_.clear();
  }

  // Waits, a bounded number of rounds, until `done` holds.
  template <class Done>
  void waitFor(Front front, Outcomes& outcomes, int loginSno, int logoutSno, Done done) {
    for (int round = 0; round < 40 && !done(); ++round) {
      quiesce();
      if (front == Front::kJson) {
        readJsonReplies(outcomes, loginSno, logoutSno);
      }
    }
  }

  // Sends the case's login on `front` and returns what the front reported.
  Outcome login(Front front, const LoginCase& c, Outcomes& outcomes) {
    const std::string localIp = c.localIp;
    int accepted = 0;
    switch (front) {
      case Front::kLoginLogic: {
        AuthorizeInfo request;
        request.authType = c.kind == Kind::kAccount ? LOGINLOGIC_E_AUTH_TYPE_ACCOUNT : LOGINLOGIC_E_AUTH_TYPE_APPID;
        request.username = c.username;
        request.password = SecureString(c.password);
        request.loginAddress = kGateway;
        request.loginPort = kGatewayPort;
        request.localIp = localIp;
        if (c.kind != Kind::kAccount) {
          request.appIdAuthInfo.m_appId = c.username;
        }
        if (c.kind == Kind::kSignedAppId) {
          request.appIdAuthInfo.m_signature = kAppSignature;
          request.appIdAuthInfo.m_userId = kAppUserId;
          request.appIdAuthInfo.m_nonce = kAppNonce;
          request.appIdAuthInfo.m_clienType = kAppClientType;
        }
        ProxyInfo proxy;
        // The callback is not kept here; it deletes itself when the login manager fires it.
        accepted = LoginLogic::getInst().login(request, proxy, new OutcomeCallback(outcomes, false));
        break;
      }
      case Front::kILogin: {
        ILoginNetworkService* net = LoginModule::GetNetService();
        ZELSDK::tagServerInfo server{};
        put(server.serverAddr, kGateway);
        server.serverPort = kGatewayPort;
        // This front's login calls carry neither a gateway nor a local address, so both are set on
        // the network service beforehand. The quiesce below lets these settings take effect before
        // the login is sent.
        net->SetServerAddress(&server, nullptr);
        // An empty address is passed as null here, whereas the other two fronts send it as an
        // empty text.
        net->SetLocalIp(localIp.empty() ? nullptr : localIp.c_str());
        quiesce();
        sdkLogin().SetLoginResultCallback(&sdkHost_);
        if (c.kind == Kind::kAccount) {
          ZELSDK::tagAccountAuthInfo account{};
          put(account.account, c.username);
          put(account.password, c.password);
          accepted = sdkLogin().LoginByAccount(&account, 0, false);
        } else {
          ZELSDK::tagAppIdAuthInfo app{};
          put(app.appId, c.username);
          if (c.kind == Kind::kSignedAppId) {
            put(app.signature, kAppSignature);
            put(app.userId, kAppUserId);
            put(app.nonce, kAppNonce);
          }
          accepted = sdkLogin().LoginByAppId(&app, 0, false, true);
        }
        break;
      }
      case Front::kJson: {
        Json::Value request(Json::objectValue);
        // Command 3 is answered by rsp 3 with the same serial number. ProcessRecvMsg gives no
        // return code to use, so `accepted` stays 0 and a refusal can only arrive as a reply.
        request["cmd"] = 3;
        request["sno"] = kLoginSno;
        Json::Value param(Json::objectValue);
        param["auth_type"] = c.kind == Kind::kAccount ? 0 : 3;
        param["username"] = c.username;
        param["password"] = c.password;
        param["kro_addr"] = kGateway;
        param["kro_port"] = kGatewayPort;
        param["local_ip"] = localIp;
        if (c.kind != Kind::kAccount) {
          param["appid_auth_info"]["appId"] = c.username;
        }
        if (c.kind == Kind::kSignedAppId) {
          param["appid_auth_info"]["signature"] = kAppSignature;
          param["appid_auth_info"]["userId"] = kAppUserId;
          param["appid_auth_info"]["nonce"] = kAppNonce;
          param["appid_auth_info"]["clientType"] = kAppClientType;
        }
        request["param"] = param;
        ProcessRecvMsg(Json::FastWriter().write(request).c_str());
        break;
      }
    }
    // A non-zero return code is the front's outcome. If the front had also fired its callback by
    // then, this second report would be counted as an extra one and fail the test.
    if (accepted != 0) {
      outcomes.login(accepted, nullptr);
    }
    // No logout has been sent yet, so -1 is given as a logout serial number that no expected reply
    // carries.
    waitFor(front, outcomes, kLoginSno, -1, [&outcomes] { return outcomes.loginOutcome().done; });
    return outcomes.loginOutcome();
  }

  // Logs out on `front`; true when the logout completed (its code in outcomes).
  bool logout(Front front, Outcomes& outcomes) {
    int accepted = 0;
    switch (front) {
      case Front::kLoginLogic:
        accepted = LoginLogic::getInst().logout(new OutcomeCallback(outcomes, true));
        break;
      case Front::kILogin:
        accepted = sdkLogin().Logout();
        break;
      case Front::kJson:
        ProcessRecvMsg(("{\"cmd\":4,\"sno\":" + std::to_string(kLogoutSno) + "}").c_str());
        break;
    }
    if (accepted != 0) {
      outcomes.logout(accepted);
    }
    waitFor(front, outcomes, kLoginSno, kLogoutSno, [&outcomes] { return outcomes.logoutDone(); });
    return outcomes.logoutDone();
  }

  // The two numbers differ so that a login reply and a logout reply can be told apart by serial
  // number as well as by rsp.
  static constexpr int kLoginSno = 31;
  static constexpr int kLogoutSno = 32;
  std::vector<Json::Value> jsonReplies_;
  // Must be declared before sdkHost_, which is built with a reference to it. Both live in the
  // fixture because the host stays registered with the module until finishFront() detaches it,
  // which is later than the end of a loop round.
  Outcomes sdkOutcomes_;
  OutcomeHost sdkHost_{sdkOutcomes_};
};

TEST_P(ThreeFrontsTest, EveryFrontReportsTheSameOutcomeAndLogsOutWithZero) {
  const LoginCase& c = GetParam();
  std::vector<Outcome> reported;
  for (Front front : {Front::kLoginLogic, Front::kILogin, Front::kJson}) {
    SCOPED_TRACE(FrontName(front));
    // SetUp has already prepared the first front. The later ones finish the old work first, then
    // reset the manager, then prepare again; a reset in the middle of running work could be undone
    // by that work.
    if (front != Front::kLoginLogic) {
      // Each front starts from a module that has never seen the others' logins.
      finishFront();
      manager_testing::ResetManagerState();
      prepareFront();
    }
    Outcomes ownOutcomes;
    // Reports of the ILogin front come through sdkHost_, which is bound to sdkOutcomes_. The other
    // two fronts get an object of their own for this round.
    Outcomes& outcomes = front == Front::kILogin ? sdkOutcomes_ : ownOutcomes;
    const Outcome outcome = login(front, c, outcomes);
    ASSERT_TRUE(outcome.done) << FrontName(front) << " never reported the login's outcome";
    EXPECT_EQ(c.expectedCode, outcome.code) << FrontName(front) << " reported a different result code";
    if (c.expectedCode == 0) {
      EXPECT_EQ(c.expectedUuid, outcome.uuid) << FrontName(front);
      EXPECT_TRUE(outcome.hasToken) << FrontName(front) << " handed no gateway token";
    } else {
      EXPECT_TRUE(outcome.uuid.empty()) << FrontName(front);
    }
    reported.push_back(outcome);

    ASSERT_TRUE(logout(front, outcomes)) << FrontName(front) << " never completed the logout";
    EXPECT_EQ(0, outcomes.logoutCode()) << FrontName(front);
    // One more round after the logout has completed gives a late second report the chance to
    // arrive before extraReports() is read. JSON replies have to be fetched explicitly, since they
    // only wait in the queue.
    quiesce();
    if (front == Front::kJson) {
      readJsonReplies(outcomes, kLoginSno, kLogoutSno);
    }
    EXPECT_EQ(0, outcomes.extraReports()) << FrontName(front) << " reported an outcome twice";
  }
  ASSERT_EQ(3u, reported.size());
  // The first front serves as the reference. This also compares the token presence of failed
  // logins, which the checks per front above leave out.
  for (size_t i = 1; i < reported.size(); ++i) {
    EXPECT_EQ(reported[0].code, reported[i].code) << "result code differs between fronts";
    EXPECT_EQ(reported[0].uuid, reported[i].uuid) << "user id differs between fronts";
    EXPECT_EQ(reported[0].hasToken, reported[i].hasToken) << "token presence differs between fronts";
  }
}

// The codes show how far a login gets. "app-1" without a signature is stopped by the checks with
// 412200002; with signature, user and nonce it passes them and the gateway refuses it with
// 412100016. The loopback address ends in the same code as an empty one, 412200004.
const LoginCase kCases[] = {
    {"AccountAndPassword", Kind::kAccount, "alice", "alice-pw-1", kLocalIp, 0, "uuid-alice"},
    {"WrongPasswordRefusedByTheGateway", Kind::kAccount, "alice", "not-her-password", kLocalIp, kWrongPassword, ""},
    {"UnknownAccountRefusedByTheGateway", Kind::kAccount, "mallory", "alice-pw-1", kLocalIp, kWrongPassword, ""},
    {"NoLocalAddress", Kind::kAccount, "alice", "alice-pw-1", "", kNoLocalAddress, ""},
    {"LoopbackIsNoLocalAddress", Kind::kAccount, "alice", "alice-pw-1", "127.0.0.1", kNoLocalAddress, ""},
    {"EmptyUserName", Kind::kAccount, "", "alice-pw-1", kLocalIp, kRejectedByChecks, ""},
    {"EmptyPassword", Kind::kAccount, "alice", "", kLocalIp, kRejectedByChecks, ""},
    {"AppIdWithoutSignature", Kind::kAppId, "app-1", "", kLocalIp, kRejectedByChecks, ""},
    {"SignedAppIdRefusedByTheGateway", Kind::kSignedAppId, "app-1", "", kLocalIp, kUnsupportedByGateway, ""},
};

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Logins, ThreeFrontsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

}  // namespace

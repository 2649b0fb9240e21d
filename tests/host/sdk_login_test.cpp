// ILogin login operations: callback registration and delivery, refused and
// incomplete records, the requests that reach the facade, and secrets kept out
// of the log.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LoginSDKInterface.h"
#include "loginlogic_log.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "record_fields.h"

using namespace loginlogic;

namespace {

using record_fields::put;

// Flattens each result into one text, code:description:uuid, so that a test can compare a whole
// delivery at once, for example "0:success:uuid-1". A null info is written as "-"; the description
// is appended as a C string and so must not be null.
struct ResultHost : ILoginResultCallback {
  void OnLoginResultExt(uint32_t result, const char* description, const LoginCompletedResult* info) override {
    results.push_back(std::to_string(result) + ":" + description + ":" + (info != nullptr ? info->uuid : "-"));
  }
  std::vector<std::string> results;
};

struct NotifyHost : ILoginNotifyCallback {
  void OnLoginStateInfoChanged(const LoginStatusInfo& status) override { states.push_back(status.accessStatus); }
  std::vector<int32_t> states;
};

// Puts the SDK's global network settings into a known state before each test, because the login
// operations read them from there and not from their arguments. Tests call through login() and use
// impl() to look at the callbacks that were stored.
class SdkLoginTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    g_stServerInfo = ZELSDK::tagServerInfo{};
    g_stServerInfo.serverPort = 443;
    // The sink server starts out equal to the normal one, so a test that needs to tell them apart
    // must give it its own address, as the sink-mode test does.
    g_stSinkServerInfo = g_stServerInfo;
    g_stProxyInfo = ZELSDK::tagProxyInfo{};
    g_stTlsVerify = DefaultTlsVerify();
    g_strLocalIp.clear();
  }
  // The result and notify hosts are locals of the test body and are gone by now, so the SDK must
  // drop its pointers to them before the base class shuts the rest down.
  void TearDown() override {
    login().SetLoginResultCallback(nullptr);
    login().SetLoginNotifyCallback(nullptr);
    ManagerFixture::TearDown();
  }
  ILogin& login() { return *LoginModule::GetLoginService()->GetLogin(); }
  LoginImpl& impl() { return g_stLoginService.login(); }
  // A request that reached the facade is logged by the main worker with this
  // line; a refused request never writes it.
  static constexpr const char* kReachedFacade = "input from ui. login. authType = ";
  // Whether a request reached the facade, once the worker has run what was posted.
  static bool reachedFacade(const commonlib_testing::LogCapture& log) {
    // The line is written on the worker. Without this wait, a false answer could just mean that
    // the worker had not got that far, and the checks for refused requests would prove nothing.
    manager_testing::QuiesceModule();
    return log.contains(kReachedFacade);
  }
  // What the facade answers to a login as such: an accepted request answers
  // this code through ILogin as well.
  static int32_t facadeLoginResult() {
    // The result is measured with an empty request instead of being written down as a constant, so
    // the tests hold whatever code the facade answers with in its current state.
    AuthorizeInfo info;
    ProxyInfo proxy;
    return LoginLogic::getInst().login(info, proxy, nullptr);
  }
};

TEST_F(SdkLoginTest, RegisteredCallbacksHearResultsAndNullClearsThem) {
  ResultHost results;
  NotifyHost notify;
  login().SetLoginResultCallback(&results);
  login().SetLoginNotifyCallback(&notify);
  EXPECT_EQ(&results, impl().resultCallback());
  EXPECT_EQ(&notify, impl().notifyCallback());

  LoginCompletedResult completed;
  completed.uuid = "uuid-1";
  LoginCallbackManager& callbacks = manager().getCallbackManager();
  // The callback manager is driven directly, so delivery is tested without a login having to run.
  callbacks.onLoginSuccess(completed);
  LoginStatusInfo status;
  status.accessStatus = 3;
  callbacks.onLoginStatusInfoChange(status);
  EXPECT_EQ(std::vector<std::string>{"0:success:uuid-1"}, results.results);
  EXPECT_EQ(std::vector<int32_t>{3}, notify.states);

  login().SetLoginResultCallback(nullptr);
  login().SetLoginNotifyCallback(nullptr);
  EXPECT_EQ(nullptr, impl().resultCallback());
  // The same two events are sent again after the clearing. The counts below must stay at 1, which
  // shows that delivery has stopped and not just that the getter returns null.
  callbacks.onLoginSuccess(completed);
  status.accessStatus = 4;
  callbacks.onLoginStatusInfoChange(status);
  EXPECT_EQ(1u, results.results.size());
  EXPECT_EQ(1u, notify.states.size());
}

TEST_F(SdkLoginTest, NullRecordsAreRefusedWithoutBeingRead) {
  commonlib_testing::LogCapture log;
  // A braced list is evaluated from left to right, so the slot number in a failure message names
  // the operation: slot 0 is SetClientType, slot 13 is LoginBySkipNonce.
  const std::vector<int32_t> codes = {
      login().SetClientType(nullptr),
      login().Login(nullptr),
      login().LoginByAccount(nullptr, 0, false),
      login().LoginByAppId(nullptr, 0, false, true),
      login().LoginByTicket(nullptr, 0, false),
      login().LoginByAuthCode(nullptr, 0, false),
      login().LoginByRegisterToken(nullptr, 0, false),
      login().LoginByRefreshToken(nullptr, 0, false),
      login().LoginByVerifyCode(nullptr, 0, false),
      login().LoginByWeChat(nullptr, 0, false),
      login().LoginByBindWeChat(nullptr, 0, false),
      login().LoginBySSO(nullptr, 0, false),
      login().LoginByThirdUserInfo(nullptr, 0, false),
      login().LoginBySkipNonce(nullptr, 0, false),
  };
  for (size_t slot = 0; slot < codes.size(); ++slot) {
    EXPECT_EQ(412200002, codes[slot]) << "operation " << slot;
  }
  EXPECT_TRUE(log.contains("param error"));
  EXPECT_FALSE(reachedFacade(log));
}

TEST_F(SdkLoginTest, GenericLoginTypesAndIncompleteAccounts) {
  ZELSDK::tagLoginInfo info{};
  // Just the account name is filled in. The password and the app id stay empty, which the
  // incomplete cases below rely on.
  put(info.accountAuthInfo.account, "alice");
  commonlib_testing::LogCapture log;

  // An unsupported login type has a code of its own, different from the codes for missing values
  // below.
  info.loginType = 16;
  EXPECT_EQ(412200011, login().Login(&info));
  EXPECT_FALSE(reachedFacade(log));

  // An account without password: the generic form and the typed slot differ.
  for (uint32_t type : {0u, 6u}) {
    info.loginType = type;
    EXPECT_EQ(411000103, login().Login(&info)) << type;
  }
  EXPECT_EQ(412200002, login().LoginByAccount(&info.accountAuthInfo, 0, false));
  // Two generic calls (types 0 and 6) and one typed call make three lines. They carry the length
  // of "alice", 5, and not the name itself.
  EXPECT_EQ(3u, log.count("username or password is null; username len: 5"));
  EXPECT_FALSE(reachedFacade(log));

  info.loginType = 1;  // app id without appId
  EXPECT_EQ(412200002, login().Login(&info));
  EXPECT_EQ(412200002, login().LoginByAppId(&info.appIdAuthInfo, 0, false, false));
  // One line comes from the generic form and one from the typed slot. Unlike the account case,
  // both forms answer with the same code here.
  EXPECT_EQ(2u, log.count("appid is null"));
  EXPECT_FALSE(reachedFacade(log));
}

TEST_F(SdkLoginTest, CompleteRequestsReachTheFacadeAndTheirSecretsStayOutOfTheLog) {
  const std::string password = "S3cret-Pa55word";
  const std::string ticket = "ticket-abcdefgh-123456";
  ZELSDK::tagLoginInfo info{};
  put(info.accountAuthInfo.account, "alice.account");
  put(info.accountAuthInfo.password, password);
  put(info.ticketAuthInfo.userName, "bob.ticket");
  put(info.ticketAuthInfo.ticket, ticket);
  put(info.appIdAuthInfo.appId, "app-xyz-1");
  put(info.appIdAuthInfo.signature, "signature-xyz");

  const int32_t accepted = facadeLoginResult();
  commonlib_testing::LogCapture log;
  // The record was filled once with account, ticket and app-id data; changing loginType alone
  // selects what kind of login is requested.
  for (uint32_t type : {0u, 1u, 7u, 2u, 15u}) {
    info.loginType = type;
    EXPECT_EQ(accepted, login().Login(&info)) << type;
  }
  EXPECT_EQ(accepted, login().LoginByTicket(&info.ticketAuthInfo, 0, false));
  EXPECT_EQ(accepted, login().LoginBySkipNonce("skip-nonce-value", 10, false));
  EXPECT_EQ(accepted, login().LoginByThirdUserInfo("third-key-value", 0, false));
  // Writing the account after it was registered masks it.
  LOGIC_LOG_INFO << "host account alice.account";
  // The search covers the lines written by the logins as well as the host's own line just above.
  // The app id and the ticket's user name are not in the list, so this test makes no claim about
  // them.
  for (const std::string& line : log.lines()) {
    for (const std::string& secret : {password, ticket, std::string("signature-xyz"), std::string("alice.account"),
                                      std::string("skip-nonce-value"), std::string("third-key-value")}) {
      EXPECT_EQ(std::string::npos, line.find(secret)) << line;
    }
  }
}

TEST_F(SdkLoginTest, AppIdLoginUsesTheSinkServerInSinkMode) {
  put(g_stSinkServerInfo.serverAddr, "sink.example.test");
  g_stSinkServerInfo.serverPort = 9443;
  ZELSDK::tagAppIdAuthInfo app{};
  put(app.appId, "app-1");
  const int32_t accepted = facadeLoginResult();
  commonlib_testing::LogCapture log;
  EXPECT_EQ(accepted, login().LoginByAppId(&app, 0, false, true));
  // This has to be checked before the mode is switched: the capture keeps collecting, and the next
  // login writes the very line that must be absent here.
  EXPECT_FALSE(log.contains("reset serverAddr["));
  ASSERT_EQ(0, QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, 1));
  // The last argument is false this time, which the log shows as "auto refresh token: 0"; the
  // server reset in the other line comes from the mode set just before.
  EXPECT_EQ(accepted, login().LoginByAppId(&app, 0, false, false));
  EXPECT_TRUE(log.contains("reset serverAddr[sink.example.test], serverPort[9443]"));
  EXPECT_TRUE(log.contains("auto refresh token: 0"));
}

TEST_F(SdkLoginTest, ClientTypeLogoutAndForegroundGoToTheFacade) {
  ZELSDK::tagClientTypeInfo client{};
  client.clientType = 3;
  // 9 instead of 1 shows that the log line carries the number as the host gave it, not a flag made
  // from it.
  client.isNuvlet = 9;
  commonlib_testing::LogCapture log;
  EXPECT_EQ(0, login().SetClientType(&client));
  EXPECT_TRUE(log.contains("SetClientType, clientType:3 isNuvlet:9"));

  // Each answers what the facade answers; a refused logout keeps no callback
  // and the SDK's own one is freed (ASan checks).
  const int32_t logoutResult = LoginLogic::getInst().logout(nullptr);
  EXPECT_EQ(logoutResult, login().Logout());
  const int32_t foregroundResult = LoginLogic::getInst().enterForeground(false);
  EXPECT_EQ(foregroundResult, login().SwitchToForeground());
  const int32_t backgroundResult = LoginLogic::getInst().enterBackground();
  EXPECT_EQ(backgroundResult, login().EnterBackground());
}

// Lets every command posted so far run on the main worker.
void drainMainWorker() { ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; })); }

TEST_F(SdkLoginTest, AccountLoginCarriesTheNetworkSettingsToTheLoginManager) {
  ILoginNetworkService* net = LoginModule::GetNetService();
  ZELSDK::tagServerInfo server{};
  put(server.serverAddr, "gw.example.test");
  server.serverPort = 8443;
  net->SetServerAddress(&server, nullptr);
  net->SetLocalIp("10.0.0.8");
  ZELSDK::tagProxyInfo proxy{};
  put(proxy.server, "proxy.example.test");
  put(proxy.account, "proxy-user");
  put(proxy.password, "proxy-pw-77");
  proxy.port = 3128;
  net->CacheProxyInfo(&proxy);
  // Lets the worker finish whatever the settings calls posted, so that the login starts from
  // settled state.
  drainMainWorker();

  ZELSDK::tagAccountAuthInfo account{};
  put(account.account, "alice");
  put(account.password, "alice-pw-1");
  ASSERT_EQ(0, login().LoginByAccount(&account, 0, false));
  // A return value of 0 says that the request was taken, not that it was handled. The login
  // manager fills its record on the worker, so reading it before this wait could find the old one.
  drainMainWorker();

  const LoginManagerInfo stored = manager().getLoginManagerInfo();
  EXPECT_TRUE(stored.loginIntent);
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, stored.authInfo.authType);
  EXPECT_EQ("alice", stored.authInfo.username);
  EXPECT_EQ("gw.example.test", stored.authInfo.loginAddress);
  EXPECT_EQ(8443, stored.authInfo.loginPort);
  EXPECT_EQ(1, stored.authInfo.isVerify);  // the host never turned verification off
  EXPECT_EQ("10.0.0.8", stored.authInfo.localIp);
  EXPECT_EQ("proxy.example.test", stored.proxyInfo.m_strProxyServer);
  EXPECT_EQ(3128, stored.proxyInfo.m_iProxyPort);
  // Secrets stay protected in the manager's record.
  EXPECT_NE("alice-pw-1", std::string(stored.authInfo.password.c_str()));
  EXPECT_NE("proxy-pw-77", std::string(stored.proxyInfo.m_strProxyAccountPswd.c_str()));
}

TEST_F(SdkLoginTest, RejectedRequestIsHeardThroughOnLoginResultExt) {
  ResultHost results;
  login().SetLoginResultCallback(&results);
  ZELSDK::tagAppIdAuthInfo app{};
  put(app.appId, "app-1");  // no signature, user or nonce: the manager refuses it
  // The call still answers 0, because the manager refuses the request later, on the worker. The
  // host learns of the refusal through the callback alone.
  ASSERT_EQ(0, login().LoginByAppId(&app, 0, false, true));
  drainMainWorker();
  // Stops the test if nothing was delivered, since the next line reads element 0.
  ASSERT_EQ(1u, results.results.size());
  // rfind with position 0 is a starts-with test: it returns 0 if the text begins with
  // "412200002:". The description and the uuid after it are left open.
  EXPECT_EQ(0u, results.results[0].rfind("412200002:", 0)) << results.results[0];
}

}  // namespace

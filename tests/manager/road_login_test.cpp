// A login request through the facade: what the main worker stores for an
// accepted request, and how a rejected one is answered once while the current
// record, a running login and that login's pending callback stay as they were.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "host_journal.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::HostJournal;
using manager_testing::JournalCallback;
using manager_testing::JournalGlobal;
using manager_testing::JournalResults;

// Sends good and broken requests through LoginLogic::login and checks three things afterwards: the
// manager's record, the journal of callbacks and results, and the request saved for later. The
// fixture registers its own result receivers with the manager, and its login() helper waits for
// the main worker before returning, so the checks see a finished request. Tests that need earlier
// state write a record straight into the manager, with values unlike those of the request, so that
// an unwanted overwrite shows.
constexpr char kPassword[] = "Plain-Password-31415";

class RoadLoginTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    manager().getCallbackManager().setLoginResultCallback(&results_);
    manager().getCallbackManager().setGlobalCallback(&global_);
  }
  // The manager holds plain pointers to results_ and global_, which are members of this fixture.
  // They are withdrawn before the base class tears down and before the members are destroyed.
  void TearDown() override {
    manager().getCallbackManager().setLoginResultCallback(nullptr);
    manager().getCallbackManager().setGlobalCallback(nullptr);
    ManagerFixture::TearDown();
  }
  // Runs `body` on the main worker and waits for it. Capturing it by reference relies on that
  // wait, as the caller's function object may be gone once this returns.
  static void onWorker(const std::function<void()>& body) {
    ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([&body] {
      body();
      return 0;
    }));
  }
  // An empty command is enough to wait for the worker: it gets its turn after the commands queued
  // before it, so their effects are visible when this returns.
  static void settle() { onWorker([] {}); }
  // The returned value says only whether the facade took the request. A request the worker rejects
  // still gives 0 here, and its error code arrives through the callback. kDestroyed makes the
  // callback journal its own destruction, which lets tests check that it is released and when.
  int login(AuthorizeInfo& request, const std::string& callbackName) {
    const int result = LoginLogic::getInst().login(request, new JournalCallback(journal_, callbackName, JournalCallback::kDestroyed));
    settle();
    return result;
  }
  // A request that passes the checks; tests spoil one field of it at a time, so a rejection can be
  // traced to that field.
  static AuthorizeInfo accountRequest() {
    AuthorizeInfo request;
    request.authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
    request.username = "alice";
    request.password = SecureString(kPassword);
    request.loginAddress = "gateway.example";
    request.loginPort = 443;
    request.localIp = "10.0.0.9";
    return request;
  }
  // A login that runs: its record and its pending callback "running".
  void startRunningLogin() {
    LoginManagerInfo record;
    record.loginIntent = true;
    record.isInLogininging = true;
    record.authInfo.username = "bob";
    record.authInfo.loginAuthType = 0;
    record.authInfo.loginAddress = "running.example";
    manager().setLoginManagerInfo(record);
    // The callback is set on the worker, the thread that also handles the logins under test,
    // whereas the record is set directly.
    onWorker([this] { manager().getCallbackManager().setLoginCallback(new JournalCallback(journal_, "running", JournalCallback::kDestroyed)); });
  }

  // Must stay declared before the two receivers below: they are built with a reference to it, and
  // members are destroyed in reverse order, so the journal outlives both.
  HostJournal journal_;
  JournalResults results_{journal_, JournalResults::kWeChatBinding};
  JournalGlobal global_{journal_};
};

TEST_F(RoadLoginTest, AnAcceptedRequestBecomesTheRecordWithItsSecretsProtected) {
  LoginManagerInfo before;
  before.authInfo.networkMode.accessType = 2;
  before.authInfo.networkMode.netConnectType = 1;
  before.authInfo.publishTimestamp = 77;
  manager().setLoginManagerInfo(before);

  AuthorizeInfo request = accountRequest();
  // The values 9 and 9 differ from the 2 and 1 already in the record, which makes it visible that
  // the request's network mode is not taken over.
  request.networkMode.accessType = 9;
  request.networkMode.netConnectType = 9;
  ProxyInfo proxy("proxy.example", 3128, "proxy-user", SecureString("proxy-secret"));
  // Capturing has to begin before the login, or the lines that could contain a secret would be
  // missed.
  commonlib_testing::LogCapture log;
  EXPECT_EQ(0, LoginLogic::getInst().login(request, proxy, nullptr));
  settle();

  const LoginManagerInfo after = manager().getLoginManagerInfo();
  EXPECT_TRUE(after.loginIntent);
  EXPECT_EQ("alice", after.authInfo.username);
  EXPECT_EQ(0, after.authInfo.loginAuthType);
  EXPECT_EQ("gateway.example", after.authInfo.reservedText1) << "the origin server is the login address";
  EXPECT_EQ(2, after.authInfo.networkMode.accessType) << "the host's network mode stays";
  EXPECT_EQ(1, after.authInfo.networkMode.netConnectType);
  EXPECT_EQ(77u, after.authInfo.publishTimestamp);
  EXPECT_FALSE(after.authInfo.cfgClientType.empty());
  // Checked on its own because an empty password would also pass the following comparison with the
  // plain text.
  EXPECT_FALSE(after.authInfo.password.empty());
  EXPECT_NE(std::string(kPassword), std::string(after.authInfo.password.data(), after.authInfo.password.size()));
  EXPECT_NE(std::string("proxy-secret"),
            std::string(after.proxyInfo.m_strProxyAccountPswd.data(), after.proxyInfo.m_strProxyAccountPswd.size()));
  EXPECT_EQ("proxy.example", after.proxyInfo.m_strProxyServer);
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(std::string::npos, line.find(kPassword)) << line;
    EXPECT_EQ(std::string::npos, line.find("proxy-secret")) << line;
  }
  // Proves that the capture did see this login; without it, an empty log would satisfy the search
  // for secrets.
  EXPECT_TRUE(log.contains("input from ui. login. "));
}

TEST_F(RoadLoginTest, ARefreshByTheUserArrivesAsARefreshLogin) {
  AuthorizeInfo request = accountRequest();
  request.authType = static_cast<LOGINLOGIC_E_AUTH_TYPE>(11);
  request.registerToken = "refresh-token";
  EXPECT_EQ(0, login(request, "refresh"));
  const LoginManagerInfo after = manager().getLoginManagerInfo();
  // The request came in as 11 and is stored as 12, both as the current type and as the type of the
  // login.
  EXPECT_EQ(12, static_cast<int>(after.authInfo.authType));
  EXPECT_EQ(12, after.authInfo.loginAuthType);
}

TEST_F(RoadLoginTest, ARejectionWithNoLoginRunningIsReportedOnceAndLeavesTheRecord) {
  struct Case {
    const char* name;
    std::function<void(AuthorizeInfo&)> spoil;
    int code;
  };
  const Case cases[] = {
      {"no password", [](AuthorizeInfo& r) { r.password.clear(); }, 412200002},
      {"no checker", [](AuthorizeInfo& r) { r.authType = static_cast<LOGINLOGIC_E_AUTH_TYPE>(22); }, 412200002},
      {"loopback", [](AuthorizeInfo& r) { r.localIp = "127.0.0.1"; }, 412200004},
  };
  for (const Case& c : cases) {
    LoginManagerInfo record;
    record.loginIntent = true;  // logged in earlier; the login has ended
    record.authInfo.loginAuthType = 8;
    record.authInfo.username = "kept";
    manager().setLoginManagerInfo(record);
    // The journal grows across the cases, three entries each: the second case starts at 3 and the
    // third at 6. Only what comes after this mark belongs to the current case.
    const size_t before = journal_.entries().size();

    AuthorizeInfo request = accountRequest();
    c.spoil(request);
    EXPECT_EQ(0, login(request, c.name));

    const std::vector<std::string> all = journal_.entries();
    const std::vector<std::string> reported(all.begin() + static_cast<long>(before), all.end());
    const std::string code = std::to_string(c.code);
    const std::vector<std::string> expected = {std::string(c.name) + " onFailure " + code,
                                               std::string(c.name) + " destroyed", "OnLoginResultExt " + code + " "};
    EXPECT_EQ(expected, reported) << c.name;
    const LoginManagerInfo after = manager().getLoginManagerInfo();
    EXPECT_EQ("kept", after.authInfo.username) << c.name;
    // An accepted account login would have stored 0 here, as the first test shows, so the 8 proves
    // that the request left no trace.
    EXPECT_EQ(8, after.authInfo.loginAuthType) << c.name;
    EXPECT_TRUE(after.loginIntent) << c.name;
  }
}

TEST_F(RoadLoginTest, ARejectedRequestDoesNotDisturbARunningLogin) {
  startRunningLogin();
  AuthorizeInfo request = accountRequest();
  request.password.clear();
  login(request, "rejected");
  EXPECT_EQ((std::vector<std::string>{"rejected onFailure 412200002", "rejected destroyed",
                                      "OnLoginResultExt 412200002 "}),
            journal_.entries());
  const LoginManagerInfo after = manager().getLoginManagerInfo();
  EXPECT_EQ("bob", after.authInfo.username);
  EXPECT_TRUE(after.loginIntent);
  EXPECT_TRUE(after.isInLogininging);

  // The running login's callback is still the pending one.
  LoginResultInfo result;
  LoginKRO::getInst().setLoginResultInfo(&result);
  // Completes the running login by hand. Its three entries follow the three of the rejection,
  // which gives the total of 6 and the positions 3 to 5 below; the size is asserted first so that
  // those positions exist.
  onWorker([this] { manager().onAccessLoginSuccess(); });
  const std::vector<std::string> entries = journal_.entries();
  ASSERT_EQ(6u, entries.size());
  EXPECT_EQ("running onSuccess", entries[3]);
  EXPECT_EQ("running destroyed", entries[4]);
  EXPECT_EQ("OnLoginResultExt 0 success", entries[5]);
}

TEST_F(RoadLoginTest, ARejectedBindingIsOnlyTheBindingsResultAndItsCallbackIsDestroyedUnfired) {
  startRunningLogin();
  AuthorizeInfo request = accountRequest();
  request.authType = static_cast<LOGINLOGIC_E_AUTH_TYPE>(18);  // no token
  login(request, "binding");
  // The whole journal is compared, so the test also excludes an onFailure on the callback and an
  // ordinary login result, which the running login's owner could take for its own.
  EXPECT_EQ((std::vector<std::string>{"OnBindAccountByWeChatResult 412200002", "binding destroyed"}),
            journal_.entries());
  EXPECT_TRUE(manager().getLoginManagerInfo().loginIntent);
}

TEST_F(RoadLoginTest, AMobileLoginIsReportedSuccessfulAtOnceEvenFromALoopbackAddress) {
  LoginResultInfo result;
  LoginKRO::getInst().setLoginResultInfo(&result);
  AuthorizeInfo request = accountRequest();
  // The same address gets an ordinary account login rejected with 412200004; the mobile mark set
  // next makes the difference.
  request.localIp = "127.0.0.1";
  request.isMobileSLogin = 1;
  login(request, "mobile");
  const std::vector<std::string> entries = journal_.entries();
  // Guards the indexed reads below and allows further entries. Position 1, between the callback's
  // success and the result interface's, is left unchecked.
  ASSERT_LE(3u, entries.size());
  EXPECT_EQ("mobile onSuccess", entries[0]);
  EXPECT_EQ("OnLoginResultExt 0 success", entries[2]);
  const LoginManagerInfo after = manager().getLoginManagerInfo();
  EXPECT_TRUE(after.loginIntent);
  EXPECT_FALSE(after.isInLogininging);
  EXPECT_TRUE(after.isMobileSLogin);
}

TEST_F(RoadLoginTest, TheSavedRequestChangesOnlyForAnAcceptedRequestWithAServerMode) {
  // Fetches the saved request anew on each call, so every check sees the current state and not an
  // earlier copy.
  const auto savedUser = [this] {
    AuthorizeInfoEnhance saved;
    ProxyInfo proxy;
    manager().getSavedLoginRequest(saved, proxy);
    return saved.username;
  };
  // Starts from an empty saved request, so a name found later can only come from a login in this
  // test.
  manager().saveLoginRequest(AuthorizeInfoEnhance(), ProxyInfo());
  AuthorizeInfo request = accountRequest();
  // With mode -1 even a valid request must not be saved. Mode 1 below then allows saving, so the
  // rejected request that follows is kept out by its rejection alone.
  ASSERT_EQ(0, QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, -1));
  login(request, "no mode");
  EXPECT_EQ("", savedUser());

  ASSERT_EQ(0, QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, 1));
  request.username = "rejected-user";
  request.password.clear();
  login(request, "rejected");
  EXPECT_EQ("", savedUser());

  // Rebuilt from scratch, because the rejected step changed the user name and cleared the
  // password.
  request = accountRequest();
  login(request, "accepted");
  EXPECT_EQ("alice", savedUser());
}

}  // namespace

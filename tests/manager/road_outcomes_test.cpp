// The propagation and the login outcomes: the order in which the components
// are told of a new record, and how the gateway's success and failure reports
// become the host's result: once, pending callback first, the record's flags
// moved as the next login and the next refresh expect.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "host_journal.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::HostJournal;
using manager_testing::JournalCallback;
using manager_testing::JournalGlobal;
using manager_testing::JournalResults;

// Every report the host receives, in order, as short texts.

class RoadOutcomesTest : public manager_testing::ManagerFixture {
 protected:
  // The reporters are members of this fixture and the manager is given only their addresses, so
  // both are unregistered first. No report made during the base teardown can then reach them.
  void TearDown() override {
    manager().getCallbackManager().setLoginResultCallback(nullptr);
    manager().getCallbackManager().setGlobalCallback(nullptr);
    ManagerFixture::TearDown();
  }
  // Runs the body on the main worker and returns when it has finished. The reference capture
  // depends on that wait, because the body usually refers to the caller's locals. A failed ASSERT
  // here leaves only this helper, and the calling test goes on.
  static void onWorker(const std::function<void()>& body) {
    ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([&body] {
      body();
      return 0;
    }));
  }
  void registerHost() {
    manager().getCallbackManager().setLoginResultCallback(&results_);
    manager().getCallbackManager().setGlobalCallback(&global_);
  }
  // Installs a completion callback on the worker. Nothing here deletes it: the "login destroyed"
  // entries the tests expect show that it ends once it has been told the outcome.
  void pendingLogin(const std::string& name) {
    onWorker([&] { manager().getCallbackManager().setLoginCallback(new JournalCallback(journal_, name, JournalCallback::kDestroyed)); });
  }
  // All three flags start set, so a flag found cleared afterwards was cleared by the outcome under
  // test and not by a default.
  static LoginManagerInfo runningLogin() {
    LoginManagerInfo record;
    record.loginIntent = true;
    record.isInLogininging = true;
    record.isRefreshAccessToken = true;
    record.authInfo.username = "alice";
    record.authInfo.loginAddress = "gateway.example";
    record.authInfo.localIp = "10.0.0.1";
    return record;
  }

  // Must stay declared before the two reporters. Members are built in declaration order and
  // destroyed in reverse, and both reporters are constructed from the journal.
  HostJournal journal_;
  JournalResults results_{journal_};
  JournalGlobal global_{journal_};
};

// The qualified name a log line was written from.
std::string functionOf(const std::string& line) {
  // Returns the text between the brackets: "[loginlogic::LoginKRO::doKroLoginInfoChange] x" gives
  // "loginlogic::LoginKRO::doKroLoginInfoChange". A line without the tag gives an empty string,
  // which equals none of the markers. Without a closing bracket, the rest of the line is returned.
  const size_t start = line.find("[loginlogic::");
  if (start == std::string::npos) {
    return std::string();
  }
  const size_t end = line.find(']', start);
  return line.substr(start + 1, end - start - 1);
}

TEST_F(RoadOutcomesTest, ThePropagationTellsTheComponentsInTheirFixedOrder) {
  for (bool isLogin : {true, false}) {
    LoginManagerInfo record = runningLogin();
    record.isInLogininging = isLogin;
    commonlib_testing::LogCapture log;
    onWorker([&] { EXPECT_EQ(0, manager().doLoginManagerInfoChange(record, false)); });

    // Nested reactions (the gateway's state entry) add lines in between: the
    // steps must appear as an ordered subsequence.
    // A step is recognised by the lines its component writes; some steps
    // write from the manager's side only, some from the component's.
    const std::vector<std::vector<std::string>> steps = {
        {"loginlogic::LoginManager::notifyUTParamChange"},
        {"loginlogic::LoginMiddleGround::doMiddleGroundLoginInfoChange"},
        {"loginlogic::LoginKRO::doKroLoginInfoChange"},
        {"loginlogic::LoginManager::notifyFireWallDetectInfoChange", "loginlogic::FireWallDetectManager::doDetectFireWall"},
        {"loginlogic::LoginManager::notifyVantrelInfoChange"},
        {"loginlogic::LoginManager::notifyConfImInfoChange"},
        {"[callconf] do login"},
        {"loginlogic::LoginManager::notifyCallConfInfoChange"},
        {"loginlogic::LoginConfig::doLoginConfigInfoChange"},
        {"loginlogic::LoginManager::notifyUIInfoChange"},
    };
    // Index of the step still awaited. One log line advances it by one at most, through the inner
    // break. A line of a later step that comes too early is passed over, so swapped steps leave
    // the index short of the end.
    size_t next = 0;
    for (const std::string& line : log.lines()) {
      if (next >= steps.size()) {
        break;
      }
      for (const std::string& marker : steps[next]) {
        // The first comparison matches a tagged function name exactly. The search is needed for
        // markers that are plain log text, such as "[callconf] do login".
        if (functionOf(line) == marker || line.find(marker) != std::string::npos) {
          ++next;
          break;
        }
      }
    }
    // The message names the first step that was not reached. The condition around it avoids
    // indexing past the end when all the steps were found.
    EXPECT_EQ(steps.size(), next) << "missing or out of order from: " << (next < steps.size() ? steps[next].front() : "");
    // The middle ground hears whether a login runs: both flags set.
    EXPECT_TRUE(log.contains(std::string("isLogin = ") + (isLogin ? "1" : "0"))) << isLogin;
  }
}

TEST_F(RoadOutcomesTest, SuccessReportsOnceFromTheStoredResultAndPreparesTheNextRefresh) {
  struct Case {
    const char* newSite;
    const char* expectedAddress;
  };
  // An empty new site keeps the address the login used, the same name changes nothing, and a
  // different name replaces it for the next login.
  const Case cases[] = {{"", "gateway.example"}, {"gateway.example", "gateway.example"}, {"site2.example", "site2.example"}};
  for (const Case& c : cases) {
    // Each round compares the whole journal, so entries of the previous case have to go first.
    journal_.clear();
    registerHost();
    manager().setLoginManagerInfo(runningLogin());
    LoginResultInfo result;
    result.result = 0;
    result.uuid = "uuid-1";
    result.refreshToken = "refresh-token-42";
    result.kroToken = "kro-token-7";
    result.newSiteDomain = c.newSite;
    result.ucLoginAccount = "uc-account";
    // The stored result holds the secret encrypted, and the host must receive the decrypted text.
    // The length is passed along with the data when the encrypted text is wrapped.
    const std::string secret = EncryptUtils::getInst()->EncryptToString("uc-secret");
    result.ucLoginSecret = SecureString(secret.data(), secret.size());
    result.userDataText2 = "ext-one";
    // A value other than 1, to check that the host's flag is also true for such a value.
    result.isFirstLogin = 3;
    // onAccessLoginSuccess takes no arguments, so the result has to be stored before it runs.
    LoginKRO::getInst().setLoginResultInfo(&result);
    pendingLogin("login");

    onWorker([this] { manager().onAccessLoginSuccess(); });

    // The pending callback hears first and is gone before the registered result callback is told.
    // Comparing the whole list also rules out a second report.
    const std::vector<std::string> expected = {"login onSuccess", "login destroyed", "OnLoginResultExt 0 success"};
    EXPECT_EQ(expected, journal_.entries()) << c.newSite;
    const LoginCompletedResult& reported = journal_.lastSuccess();
    EXPECT_EQ("refresh-token-42", reported.refreshToken);
    EXPECT_EQ("kro-token-7", reported.kroToken);
    EXPECT_EQ("uc-secret", reported.ucLoginSecret) << "delivered in plain text";
    EXPECT_EQ("uc-account", reported.ucLoginAccount);
    EXPECT_EQ("ext-one", reported.extText1);
    EXPECT_TRUE(reported.isFirstLogin);
    const LoginManagerInfo after = manager().getLoginManagerInfo();
    EXPECT_EQ(c.expectedAddress, after.authInfo.loginAddress);
    // The new refresh token becomes the record's registerToken. The intent stays set, while the
    // running and refresh flags are cleared.
    EXPECT_EQ("refresh-token-42", after.authInfo.registerToken);
    EXPECT_TRUE(after.loginIntent);
    EXPECT_FALSE(after.isInLogininging);
    EXPECT_FALSE(after.isRefreshAccessToken);
  }
}

TEST_F(RoadOutcomesTest, MiddleGroundSuccessAlwaysHasIm) {
  LoginManagerInfo record = runningLogin();
  record.authInfo.isNuvlet = true;
  record.authInfo.clientType = 0;
  // Checks the premise: isNuvlet together with client type 0 makes this a middle ground login.
  // Otherwise the test would be looking at the ordinary path.
  ASSERT_EQ(1, record.authInfo.isMiddleGroundAuth());
  manager().setLoginManagerInfo(record);
  LoginResultInfo result;
  // The stored result says there is no IM, so the 1 reported below can't have been copied from it.
  result.hasIm = 0;
  LoginKRO::getInst().setLoginResultInfo(&result);
  pendingLogin("login");
  onWorker([this] { manager().onAccessLoginSuccess(); });
  EXPECT_EQ(1, static_cast<int>(journal_.lastSuccess().hasIm));
}

TEST_F(RoadOutcomesTest, FailureClearsTheIntentUnlessAMobileLoginAsksToKeepIt) {
  struct Case {
    int32_t isMobileSLogin;
    bool intentKept;
  };
  // Of the three values only 1 keeps the intent. The 2 shows that the test is not simply for a
  // nonzero value.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    journal_.clear();
    registerHost();
    LoginManagerInfo record = runningLogin();
    record.authInfo.isMobileSLogin = c.isMobileSLogin;
    manager().setLoginManagerInfo(record);
    pendingLogin("login");
    onWorker([this] { manager().onAccessLoginFailureWithMessage(412100001, "refused"); });
    // Code and text both reach the result callback, while the journal entry of the pending
    // callback shows only the code.
    const std::vector<std::string> expected = {"login onFailure 412100001", "login destroyed",
                                               "OnLoginResultExt 412100001 refused"};
    EXPECT_EQ(expected, journal_.entries()) << c.isMobileSLogin;
    const LoginManagerInfo after = manager().getLoginManagerInfo();
    EXPECT_EQ(c.intentKept, after.loginIntent) << c.isMobileSLogin;
    EXPECT_FALSE(after.isInLogininging);
  }
}

TEST_F(RoadOutcomesTest, AFailureNobodyTakesGoesToOnError) {
  // Neither a pending login callback nor a result callback is set here, which leaves the global
  // callback's onError as the only receiver.
  manager().getCallbackManager().setGlobalCallback(&global_);
  manager().setLoginManagerInfo(runningLogin());
  onWorker([this] { manager().onAccessLoginFailure(412200004); });
  EXPECT_EQ(std::vector<std::string>{"onError 412200004"}, journal_.entries());
}

TEST_F(RoadOutcomesTest, ABindingFailureIsOnlyTheBindingsResultAndKeepsTheIntent) {
  registerHost();
  LoginManagerInfo record = runningLogin();
  // Both a pending callback and the host's reporters are in place, so the empty journal means that
  // they were passed over, not that nobody was listening. The pending callback isn't destroyed by
  // then either, as that would have left an entry.
  record.authInfo.loginAuthType = 18;
  manager().setLoginManagerInfo(record);
  pendingLogin("login");
  onWorker([this] { manager().onAccessLoginFailure(412100001); });
  EXPECT_TRUE(journal_.entries().empty());
  EXPECT_TRUE(manager().getLoginManagerInfo().loginIntent);
}

}  // namespace

// A plain-record host that sees only the module's exported headers (and the
// stand-in engine's test controls): init, a login and a logout on the scripted
// engine, the outcomes and the status through its own callbacks, a second init,
// a login replaced while pending, and events reaching its objects from an exit
// handler.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loginlogic_obj.h"
#include "qor_commonlib/testing.h"
#include "qor_login/events.h"
#include "qor_login/testing.h"
#include "qor_login/userdata_builder.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;

constexpr char kAuthorize[] = "qor_login_authorize_and_get_userdata";

// What a host object heard, readable from the test's thread.
class Heard {
 public:
  void add(std::string entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
    changed_.notify_all();
  }
  bool waitFor(const std::string& prefix, int seconds = 10) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [&] {
      for (const std::string& entry : entries_) {
        if (entry.rfind(prefix, 0) == 0) return true;
      }
      return false;
    });
  }
  std::vector<std::string> entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

class Host : public GlobalCallbackObj {
 public:
  Heard heard;
  void onLoginStatusInfoChange(const LoginStatusInfoObj& status) override {
    heard.add("status " + std::to_string(status.accessStatus) + " " + status.kroToken);
  }
  void onError(int32_t code, const char* text) override { heard.add("error " + std::to_string(code) + " " + text); }
};

class Completion : public CompletedCallbackObj {
 public:
  Heard heard;
  void onSuccess(const LoginCompletedResultObj& result) override {
    heard.add(std::string("success ") + result.uuid + " [" + result.kroToken + "] [" + result.refreshToken + "]");
  }
  void onFailure(int32_t code, const char*) override { heard.add("failure " + std::to_string(code)); }
};

class PlainRecordHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::string(::testing::TempDir() + "plain_record_host_" + std::to_string(::getpid()));
    std::string command = "mkdir -p '" + *folder_ + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
    mirt_testing::UseManualClock(5000000);
  }
  static void TearDownTestSuite() {
    std::string command = "rm -rf '" + *folder_ + "'";
    (void)std::system(command.c_str());
    delete folder_;
  }

  // The engine answers each authorisation with a user of these tokens.
  void answerAuthorisations() {
    qor_login_testing::SetAutoResponder(kAuthorize, [this](const qor_login_testing::EngineCall& call) {
      answerAuthorisation(std::stoi(call.fields.at("sno")));
    });
  }
  void answerAuthorisation(int sno) {
    std::lock_guard<std::mutex> lock(buildersMutex_);
    builders_.push_back(std::make_unique<qor_login_testing::UserDataBuilder>());
    qor_login_testing::UserDataBuilder& builder = *builders_.back();
    builder.Data().sno = sno;
    qor_login_testing::PutText(builder.Data().uuid, "uuid-plain");
    qor_login_testing::PutText(builder.Data().kroToken, "kro-token-plain");
    qor_login_testing::PutText(builder.Data().refreshToken, "refresh-token-plain");
    builder.Data().expires = 3600;
    builder.Data().refreshValidPeriod = 7200;
    qor_login_testing::InjectEvent(QOR_LOGIN_EVT_KRO_AUTHORIZE_USERDATA_RESULT, 0, 0, builder.TakeEventBytes());
  }
  // Logs out and waits for the outcome, the logout timer running on the manual clock.
  static void logOut(Completion& logout) {
    ASSERT_EQ(0, LoginObjMgrInterface::getInst()->logout(&logout));
    ASSERT_TRUE(qor_login_testing::WaitIdle());
    for (int i = 0; i < 10 && logout.heard.entries().empty(); ++i) {
      mirt_testing::AdvanceClock(1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(logout.heard.waitFor("success"));
  }

  static AuthorizeInfoObj accountLogin() {
    return AuthorizeInfoObj(0, false, "plain.user", "PLAINHOSTPW", 1, "", "gateway.plain.test", 443, 0, "10.0.0.7",
                            "");
  }

  static std::string* folder_;
  std::mutex buildersMutex_;
  std::vector<std::unique_ptr<qor_login_testing::UserDataBuilder>> builders_;
};

std::string* PlainRecordHostTest::folder_ = nullptr;

TEST_F(PlainRecordHostTest, ALoginAndALogoutReachTheHostsOwnObjects) {
  LoginObjMgrInterface& module = *LoginObjMgrInterface::getInst();
  ASSERT_EQ(0, module.setLogPath(folder_->c_str(), 3, 5120, 7));
  Host first;
  Host second;
  ASSERT_EQ(0, module.init(&first));
  EXPECT_EQ(412200007, module.init(&second)) << "a second init is refused";
  commonlib_testing::LogCapture log;
  answerAuthorisations();

  // A second login while the first waits on the worker: one outcome, on the
  // second call's object.
  Completion firstLogin;
  Completion secondLogin;
  AuthorizeInfoObj request = accountLogin();
  ProxyInfoObj proxy("10.9.9.9", 3128, "proxy.user", "PLAINPROXYPW");
  ASSERT_EQ(0, module.login(&request, &proxy, &firstLogin));
  ASSERT_EQ(0, module.login(&request, nullptr, &secondLogin));
  ASSERT_TRUE(secondLogin.heard.waitFor("success"));
  EXPECT_EQ(std::vector<std::string>{"success uuid-plain [kro-token-plain] [refresh-token-plain]"},
            secondLogin.heard.entries());
  EXPECT_TRUE(firstLogin.heard.entries().empty());
  // The status went to the object of the latest init.
  ASSERT_TRUE(second.heard.waitFor("status 2 kro-token-plain"));
  EXPECT_TRUE(first.heard.entries().empty());

  Completion logout;
  ASSERT_NO_FATAL_FAILURE(logOut(logout));
  const std::vector<std::string> outcome = logout.heard.entries();
  ASSERT_EQ(1u, outcome.size());
  EXPECT_NE(std::string::npos, outcome[0].find(" [] []")) << "a logout carries no token: " << outcome[0];

  for (const std::string& line : log.lines()) {
    EXPECT_EQ(std::string::npos, line.find("PLAINHOSTPW")) << line;
    EXPECT_EQ(std::string::npos, line.find("PLAINPROXYPW")) << line;
  }
  qor_login_testing::ClearAutoResponders();
}

// A login refused beside a pending one answers its own call; the pending
// login's outcome, arriving later, reaches the object of the latest call too.
TEST_F(PlainRecordHostTest, ALateOutcomeReachesTheLatestCallsObject) {
  LoginObjMgrInterface& module = *LoginObjMgrInterface::getInst();
  // Registered until the process ends, so never destroyed.
  module.init(new Host);
  std::mutex mutex;
  std::condition_variable asked;
  int heldSno = -1;
  qor_login_testing::SetAutoResponder(kAuthorize, [&](const qor_login_testing::EngineCall& call) {
    std::lock_guard<std::mutex> lock(mutex);
    heldSno = std::stoi(call.fields.at("sno"));
    asked.notify_all();
  });
  Completion first;
  Completion second;
  AuthorizeInfoObj request = accountLogin();
  ASSERT_EQ(0, module.login(&request, &first));
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(asked.wait_for(lock, std::chrono::seconds(10), [&] { return heldSno >= 0; }));
  }
  AuthorizeInfoObj noLocalAddress(0, false, "plain.user", "PLAINHOSTPW", 1, "", "gateway.plain.test", 443, 0, "", "");
  ASSERT_EQ(0, module.login(&noLocalAddress, &second));
  ASSERT_TRUE(second.heard.waitFor("failure"));

  answerAuthorisation(heldSno);
  ASSERT_TRUE(second.heard.waitFor("success"));
  const std::vector<std::string> heard = second.heard.entries();
  ASSERT_EQ(2u, heard.size());
  EXPECT_EQ(0u, heard[0].rfind("failure ", 0));
  EXPECT_EQ("success uuid-plain [kro-token-plain] [refresh-token-plain]", heard[1]);
  EXPECT_TRUE(first.heard.entries().empty()) << "the first call's object was replaced";
  qor_login_testing::ClearAutoResponders();
  Completion logout;
  logOut(logout);
}

// Objects the exit handler talks to: never destroyed, as a host's would be.
Host* g_exitHost = nullptr;
Completion* g_exitLogout = nullptr;

void TalkToTheModuleAtExit() {
  // The module's objects must still be there: the logout's adapter fires on
  // the worker, the status change through the global adapter.
  LoginObjMgrInterface::getInst()->logout(g_exitLogout);
  for (int i = 0; i < 50 && g_exitLogout->heard.entries().empty(); ++i) {
    mirt_testing::AdvanceClock(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::_Exit(g_exitLogout->heard.waitFor("success", 5) ? 0 : 3);
}

TEST_F(PlainRecordHostTest, TheInterfaceStillAnswersFromAnExitHandler) {
  EXPECT_EXIT(
      {
        // Registered before the module is first used: the handler runs after
        // every object made later would have been destroyed.
        std::atexit(TalkToTheModuleAtExit);
        g_exitHost = new Host;
        g_exitLogout = new Completion;
        LoginObjMgrInterface& module = *LoginObjMgrInterface::getInst();
        module.setLogPath(folder_->c_str(), 3, 5120, 7);
        module.init(g_exitHost);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

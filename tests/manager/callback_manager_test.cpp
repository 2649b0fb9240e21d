// LoginCallbackManager: registration, the order in which outcomes and events
// reach the host, ownership of the one-shot completion callbacks, exceptions
// thrown by the host, and the stored login status.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "loginlogic_callbackmanager.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "zel_conf/zel_conf.h"

using namespace loginlogic;

namespace {

using Journal = std::vector<std::string>;

constexpr int32_t kPrivacyCode = 206010090;

// Every host object below writes what it received into one journal, so a test
// sees the order across targets. `throwOn` names an operation that throws
// after it has been journaled.
struct HostBase {
  HostBase(std::string name, Journal& journal) : name(std::move(name)), journal(journal) {}
  void record(const std::string& operation, const std::string& arguments = "") {
    journal.push_back(name + "." + operation + (arguments.empty() ? "" : "(" + arguments + ")"));
    if (operation == throwOn) {
      if (throwNonStandard) throw 42;
      throw std::runtime_error("host failure in " + name);
    }
  }
  std::string name;
  Journal& journal;
  std::string throwOn;
  bool throwNonStandard = false;
};

class RecordingGlobal : public GlobalCallback, public HostBase {
 public:
  using HostBase::HostBase;
  void onError(int32_t result, std::string message) override {
    record("onError", std::to_string(result) + "," + message);
  }
  void onLoginStatusInfoChange(const LoginStatusInfo& status) override {
    record("onLoginStatusInfoChange", status.uuid);
  }
  void onKickout() override { record("onKickout"); }
};

class RecordingResult : public ILoginResultCallback, public HostBase {
 public:
  using HostBase::HostBase;
  void OnLogoutResult(uint32_t result, const char* description) override {
    record("OnLogoutResult", std::to_string(result) + "," + description);
  }
  void OnLoginResultExt(uint32_t result, const char* description, const LoginCompletedResult* login) override {
    std::string record_text = login == nullptr ? std::string("null")
                                               : "uuid=" + login->uuid + ";extText6=" + login->extText6 +
                                                     ";authType=" + std::to_string(login->authType);
    record("OnLoginResultExt", std::to_string(result) + "," + description + "," + record_text);
  }
};

class RecordingNotify : public ILoginNotifyCallback, public HostBase {
 public:
  using HostBase::HostBase;
  void OnLoginErrorNotify(uint32_t result, const char* description) override {
    record("OnLoginErrorNotify", std::to_string(result) + "," + description);
  }
  void OnToBeLogout(uint32_t reason, const char* description) override {
    record("OnToBeLogout", std::to_string(reason) + "," + description);
  }
  void OnLoginStateInfoChanged(const LoginStatusInfo& status) override {
    record("OnLoginStateInfoChanged", status.uuid);
  }
};

// A completion callback that counts its own destruction. With selfDestroy it
// behaves like the module's own completion callbacks and deletes itself after
// firing; otherwise the test deletes it when the manager has let it go.
struct CompletedCounters {
  int destroyed = 0;
};

class CountingCompleted : public CompletedCallback, public HostBase {
 public:
  CountingCompleted(std::string name, Journal& journal, CompletedCounters& counters, bool selfDestroy = false)
      : HostBase(std::move(name), journal), counters_(counters), selfDestroy_(selfDestroy) {}
  ~CountingCompleted() override { ++counters_.destroyed; }
  void onSuccess(const LoginCompletedResult& result) override {
    record("onSuccess", result.uuid);
    if (selfDestroy_) delete this;
  }
  void onFailure(int32_t result, std::string message) override {
    record("onFailure", std::to_string(result) + "," + message);
    if (selfDestroy_) delete this;
  }

 private:
  CompletedCounters& counters_;
  bool selfDestroy_;
};

class CallbackManagerTest : public ::testing::Test {
 protected:
  void registerAll() {
    manager.setGlobalCallback(&ui);
    manager.setUICallback(&winui);
    manager.setLoginResultCallback(&result);
    manager.setLoginNotifyCallback(&notify);
  }

  commonlib_testing::ScopedLogLevel level{LOG_LEVEL_INFO};
  commonlib_testing::LogCapture log;
  Journal journal;
  RecordingGlobal ui{"ui", journal};
  RecordingGlobal winui{"winui", journal};
  RecordingResult result{"result", journal};
  RecordingNotify notify{"notify", journal};
  CompletedCounters counters;
  LoginCallbackManager manager;
};

TEST_F(CallbackManagerTest, RegistrationReplacesAndNullClearsEachTarget) {
  RecordingGlobal otherUi{"otherUi", journal};
  registerAll();
  manager.setGlobalCallback(&otherUi);  // replaces ui; ui is not destroyed, only dropped
  manager.onError(1, "a");
  EXPECT_EQ(journal, (Journal{"otherUi.onError(1,a)", "winui.onError(1,a)", "notify.OnLoginErrorNotify(1,a)"}));
  EXPECT_TRUE(log.contains("setGlobalCallback old = "));
  EXPECT_TRUE(log.contains(", new = "));

  journal.clear();
  manager.setGlobalCallback(nullptr);
  manager.setUICallback(nullptr);
  manager.setLoginNotifyCallback(nullptr);
  manager.setLoginResultCallback(nullptr);
  manager.onError(2, "b");
  manager.onKickout(0);
  manager.onLoginSuccess(LoginCompletedResult("u", LOGINLOGIC_E_HAS_IM_NONE));
  manager.onLogoutSuccess(LoginCompletedResult());
  EXPECT_FALSE(manager.onLoginFailure(3, "c", 0));
  EXPECT_TRUE(journal.empty());
}

TEST_F(CallbackManagerTest, LoginSuccessGoesToThePendingCallbackThenToTheResultInterfaceOnly) {
  registerAll();
  auto* completed = new CountingCompleted("login", journal, counters, /*selfDestroy=*/true);
  manager.setLoginCallback(completed);

  manager.onLoginSuccess(LoginCompletedResult("user-7", LOGINLOGIC_E_HAS_IM_YES));
  // No ui or winui target hears of a login success.
  EXPECT_EQ(journal, (Journal{"login.onSuccess(user-7)", "result.OnLoginResultExt(0,success,uuid=user-7;extText6=;authType=0)"}));
  EXPECT_EQ(counters.destroyed, 1);  // by itself, after firing

  // Fired once: a second success reaches only the result interface.
  journal.clear();
  manager.onLoginSuccess(LoginCompletedResult("user-8", LOGINLOGIC_E_HAS_IM_YES));
  EXPECT_EQ(journal, (Journal{"result.OnLoginResultExt(0,success,uuid=user-8;extText6=;authType=0)"}));
  EXPECT_EQ(counters.destroyed, 1);
}

TEST_F(CallbackManagerTest, LogoutSuccessFiresThePendingLogoutCallbackThenOnLogoutResult) {
  registerAll();
  auto* pendingLogin = new CountingCompleted("login", journal, counters);
  manager.setLoginCallback(pendingLogin);
  manager.setLogoutCallback(new CountingCompleted("logout", journal, counters, /*selfDestroy=*/true));

  manager.onLogoutSuccess(LoginCompletedResult());
  EXPECT_EQ(journal, (Journal{"logout.onSuccess", "result.OnLogoutResult(0,success)"}));
  manager.onLogoutSuccess(LoginCompletedResult());
  EXPECT_EQ(journal, (Journal{"logout.onSuccess", "result.OnLogoutResult(0,success)", "result.OnLogoutResult(0,success)"}));
  EXPECT_EQ(counters.destroyed, 1);  // the logout callback; the login callback stays pending
}

struct FailureCase {
  const char* title;
  bool pending;
  bool resultRegistered;
  int32_t code;
  int32_t authType;
  bool expectedTold;
  Journal expected;
};

TEST_F(CallbackManagerTest, LoginFailureReachesPendingCallbackThenResultInterfaceAndReportsWhetherSomeoneWasTold) {
  const std::string message = "server says no";
  const std::vector<FailureCase> cases = {
      {"nobody to tell", false, false, 412, 0, false, {}},
      {"pending callback only", true, false, 412, 0, true, {"login.onFailure(412,server says no)"}},
      {"result interface only", false, true, 412, 4, true, {"result.OnLoginResultExt(412,server says no,null)"}},
      {"both, ordinary auth type",
       true,
       true,
       412,
       4,
       true,
       {"login.onFailure(412,server says no)", "result.OnLoginResultExt(412,server says no,null)"}},
      {"single sign-on binding, privacy agreement",
       true,
       true,
       kPrivacyCode,
       20,
       true,
       {"login.onFailure(206010090,server says no)",
        "result.OnLoginResultExt(206010090,KRO need agreed sign privacy,uuid=;extText6=server says no;authType=20)"}},
      {"single sign-on binding, other code",
       false,
       true,
       412,
       20,
       true,
       {"result.OnLoginResultExt(412,server says no,uuid=;extText6=server says no;authType=20)"}},
      {"privacy code with another auth type", false, true, kPrivacyCode, 4, true,
       {"result.OnLoginResultExt(206010090,server says no,null)"}},
  };
  manager.setGlobalCallback(&ui);
  manager.setUICallback(&winui);
  manager.setLoginNotifyCallback(&notify);
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.title);
    journal.clear();
    manager.setLoginResultCallback(c.resultRegistered ? &result : nullptr);
    CountingCompleted* completed = nullptr;
    if (c.pending) {
      completed = new CountingCompleted("login", journal, counters);
      manager.setLoginCallback(completed);
    }
    const int destroyedBefore = counters.destroyed;
    EXPECT_EQ(manager.onLoginFailure(c.code, message, c.authType), c.expectedTold);
    EXPECT_EQ(journal, c.expected);  // never ui, winui or notify
    EXPECT_EQ(counters.destroyed, destroyedBefore);  // fired, forgotten, not destroyed
    delete completed;
  }
}

// Codes whose message is a credential or a signing link: the privacy agreement
// and the two "bind an account first" codes, whose message is the bind token.
constexpr int32_t kSecretMessageCodes[] = {kPrivacyCode, 412200005, 412200006};

// Each delivery of a failure writes its own log line, so each is tried alone
// with only its target registered: a line that forgot the masking shows up
// even when the others mask.
class CallbackManagerSecretMessageTest : public CallbackManagerTest {
 public:
  void failPending(int32_t code, const std::string& message) {
    manager.setLoginCallback(new CountingCompleted("login", journal, counters, /*selfDestroy=*/true));
    EXPECT_TRUE(manager.onLoginFailure(code, message, 0));
  }
  void failToResult(int32_t code, const std::string& message) {
    manager.setLoginResultCallback(&result);
    EXPECT_TRUE(manager.onLoginFailure(code, message, 0));
    manager.setLoginResultCallback(nullptr);
  }
  void error(int32_t code, const std::string& message) {
    manager.setGlobalCallback(&ui);
    manager.onError(code, message);
    manager.setGlobalCallback(nullptr);
  }
};

struct SecretDelivery {
  const char* title;
  const char* logLine;  // how the delivery's own line begins
  void (CallbackManagerSecretMessageTest::*deliver)(int32_t code, const std::string& message);
  const char* hostReceived;  // the journal entry, %c the code and %m the message
};

const SecretDelivery kSecretDeliveries[] = {
    {"pending callback", "output to ui onLoginFailure onFailure", &CallbackManagerSecretMessageTest::failPending,
     "login.onFailure(%c,%m)"},
    {"OnLoginResultExt", "output to OnLoginResultExt", &CallbackManagerSecretMessageTest::failToResult,
     "result.OnLoginResultExt(%c,%m,null)"},
    {"onError", "output to ui onError", &CallbackManagerSecretMessageTest::error, "ui.onError(%c,%m)"},
};

std::string fill(std::string pattern, int32_t code, const std::string& message) {
  pattern.replace(pattern.find("%c"), 2, std::to_string(code));
  pattern.replace(pattern.find("%m"), 2, message);
  return pattern;
}

TEST_F(CallbackManagerSecretMessageTest, SecretMessagesAreLoggedOnlyMaskedButDeliveredWhole) {
  const std::string message = "sign at https://example.invalid/agree?ticket=Zq81tYxw0PLmN33kEe";
  const std::string secretPart = "Zq81tYxw0PLmN3";  // hidden by the token rule
  const std::string masked = LogStream::FilterWord(message, 8);
  ASSERT_EQ(masked.find(secretPart), std::string::npos);
  for (int32_t code : kSecretMessageCodes) {
    for (const SecretDelivery& delivery : kSecretDeliveries) {
      SCOPED_TRACE(std::to_string(code) + " through " + delivery.title);
      journal.clear();
      log.clear();
      (this->*delivery.deliver)(code, message);
      EXPECT_EQ(journal, Journal{fill(delivery.hostReceived, code, message)});  // unchanged for the host
      bool lineSeen = false;
      for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(secretPart), std::string::npos) << line;
        if (line.find(delivery.logLine) != std::string::npos) {
          lineSeen = true;
          EXPECT_NE(line.find("message = " + masked), std::string::npos) << line;
        }
      }
      EXPECT_TRUE(lineSeen);
    }
  }

  // Any other code's message is logged as it came.
  log.clear();
  error(412, "plain failure text");
  EXPECT_TRUE(log.contains("message = plain failure text"));
}

TEST_F(CallbackManagerTest, ErrorAndKickoutReachUiThenWinuiThenNotify) {
  registerAll();
  manager.onError(-5, "gone");
  EXPECT_EQ(journal, (Journal{"ui.onError(-5,gone)", "winui.onError(-5,gone)",
                              "notify.OnLoginErrorNotify(" + std::to_string(static_cast<uint32_t>(-5)) + ",gone)"}));
  EXPECT_TRUE(log.contains("output to ui onError errorCode = -5"));

  struct KickCase {
    int32_t reason;
    const char* text;
  };
  for (const KickCase& c : {KickCase{0, "login else where"}, KickCase{1, "password has been modified."},
                            KickCase{7, "password has been modified."}}) {
    journal.clear();
    manager.onKickout(c.reason);
    EXPECT_EQ(journal, (Journal{"ui.onKickout", "winui.onKickout",
                                "notify.OnToBeLogout(" + std::to_string(c.reason) + "," + c.text + ")"}));
  }
}

// The pending login and logout callbacks follow the same ownership rules.
struct PendingKind {
  const char* name;
  void (LoginCallbackManager::*set)(CompletedCallback*);
  void (*fire)(LoginCallbackManager&);
};

const PendingKind kPendingKinds[] = {
    {"login", &LoginCallbackManager::setLoginCallback,
     [](LoginCallbackManager& m) { m.onLoginSuccess(LoginCompletedResult("u", LOGINLOGIC_E_HAS_IM_NONE)); }},
    {"login failure", &LoginCallbackManager::setLoginCallback,
     [](LoginCallbackManager& m) { m.onLoginFailure(1, "f", 0); }},
    {"logout", &LoginCallbackManager::setLogoutCallback,
     [](LoginCallbackManager& m) { m.onLogoutSuccess(LoginCompletedResult()); }},
};

TEST_F(CallbackManagerTest, ReplacedOrReleasedPendingCallbackIsDestroyedAndNeverFires) {
  for (const PendingKind& kind : kPendingKinds) {
    SCOPED_TRACE(kind.name);
    journal.clear();
    CompletedCounters first, second, third;
    (manager.*kind.set)(new CountingCompleted("first", journal, first));
    (manager.*kind.set)(new CountingCompleted("second", journal, second, /*selfDestroy=*/true));
    EXPECT_EQ(first.destroyed, 1);
    kind.fire(manager);
    kind.fire(manager);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].rfind("second.", 0), 0u);
    EXPECT_EQ(second.destroyed, 1);

    (manager.*kind.set)(new CountingCompleted("third", journal, third));
    (manager.*kind.set)(nullptr);
    EXPECT_EQ(third.destroyed, 1);
    kind.fire(manager);
    EXPECT_EQ(journal.size(), 1u);
  }
}

TEST_F(CallbackManagerTest, FiredCallbackIsForgottenNotDestroyed) {
  for (const PendingKind& kind : kPendingKinds) {
    SCOPED_TRACE(kind.name);
    CompletedCounters own;
    auto* completed = new CountingCompleted("c", journal, own);
    (manager.*kind.set)(completed);
    kind.fire(manager);
    EXPECT_EQ(own.destroyed, 0);
    (manager.*kind.set)(nullptr);  // nothing pending any more: nothing destroyed
    EXPECT_EQ(own.destroyed, 0);
    delete completed;
  }
}

TEST_F(CallbackManagerTest, HandingInThePendingCallbackAgainKeepsItPending) {
  CompletedCounters own;
  auto* completed = new CountingCompleted("login", journal, own);
  manager.setLoginCallback(completed);
  manager.setLoginCallback(completed);
  EXPECT_EQ(own.destroyed, 0);
  manager.onLoginFailure(1, "x", 0);
  EXPECT_EQ(journal, (Journal{"login.onFailure(1,x)"}));
  delete completed;
}

TEST(CallbackManagerLifetime, CallbacksStillPendingAtDestructionAreDestroyed) {
  Journal journal;
  CompletedCounters counters;
  {
    LoginCallbackManager manager;
    manager.setLoginCallback(new CountingCompleted("login", journal, counters));
    manager.setLogoutCallback(new CountingCompleted("logout", journal, counters));
  }
  EXPECT_EQ(counters.destroyed, 2);
  EXPECT_TRUE(journal.empty());
}


// Access to the fixture's targets for the table below.
class CallbackManagerThrowTest : public CallbackManagerTest {
 public:
  HostBase& target(const std::string& name) {
    if (name == "ui") return ui;
    if (name == "winui") return winui;
    if (name == "result") return result;
    if (name == "notify") return notify;
    return *pending;
  }
  CountingCompleted* pending = nullptr;
};


struct ThrowRow {
  const char* title;
  const char* thrower;
  const char* operation;
  bool pendingLogin;
  bool pendingLogout;
  int deliver;  // index into the deliveries below
  Journal expected;
  bool pendingDestroyed;
  bool expectedTold;
};

enum Delivery { kLoginSuccess, kLoginFailure, kLogoutSuccess, kError, kKickout, kStatus };

bool runDelivery(LoginCallbackManager& manager, int delivery) {
  LoginStatusInfo status;
  status.uuid = "s1";
  switch (delivery) {
    case kLoginSuccess: manager.onLoginSuccess(LoginCompletedResult("u1", LOGINLOGIC_E_HAS_IM_NONE)); return false;
    case kLoginFailure: return manager.onLoginFailure(9, "m", 0);
    case kLogoutSuccess: manager.onLogoutSuccess(LoginCompletedResult()); return false;
    case kError: manager.onError(9, "m"); return false;
    case kKickout: manager.onKickout(0); return false;
    default: manager.onLoginStatusInfoChange(status); return false;
  }
}


TEST_F(CallbackManagerThrowTest, ThrowingHostEndsTheDeliveryIsLoggedAndReleasesThePendingCallback) {
  const std::vector<ThrowRow> rows = {
      {"pending onSuccess throws", "pending", "onSuccess", true, false, kLoginSuccess, {"pending.onSuccess(u1)"}, true, false},
      {"result throws after a login success", "result", "OnLoginResultExt", true, false, kLoginSuccess,
       {"pending.onSuccess(u1)", "result.OnLoginResultExt(0,success,uuid=u1;extText6=;authType=0)"}, false, false},
      {"pending onFailure throws", "pending", "onFailure", true, false, kLoginFailure, {"pending.onFailure(9,m)"}, true,
       false},
      {"result throws after the pending callback was told", "result", "OnLoginResultExt", true, false, kLoginFailure,
       {"pending.onFailure(9,m)", "result.OnLoginResultExt(9,m,null)"}, false, true},
      {"result throws with nothing pending", "result", "OnLoginResultExt", false, false, kLoginFailure,
       {"result.OnLoginResultExt(9,m,null)"}, false, false},
      {"pending logout onSuccess throws", "pending", "onSuccess", false, true, kLogoutSuccess, {"pending.onSuccess"},
       true, false},
      {"ui onError throws", "ui", "onError", false, false, kError, {"ui.onError(9,m)"}, false, false},
      {"winui onKickout throws", "winui", "onKickout", false, false, kKickout, {"ui.onKickout", "winui.onKickout"},
       false, false},
      {"ui status change throws", "ui", "onLoginStatusInfoChange", false, false, kStatus,
       {"ui.onLoginStatusInfoChange(s1)"}, false, false},
  };
  for (bool nonStandard : {false, true}) {
    for (const ThrowRow& row : rows) {
      SCOPED_TRACE(std::string(row.title) + (nonStandard ? " (non-standard exception)" : ""));
      LoginCallbackManager local;
      journal.clear();
      log.clear();
      CompletedCounters own;
      pending = new CountingCompleted("pending", journal, own);
      if (row.pendingLogin) local.setLoginCallback(pending);
      if (row.pendingLogout) local.setLogoutCallback(pending);
      local.setGlobalCallback(&ui);
      local.setUICallback(&winui);
      local.setLoginResultCallback(&result);
      local.setLoginNotifyCallback(&notify);
      for (HostBase* host : {static_cast<HostBase*>(&ui), static_cast<HostBase*>(&winui),
                             static_cast<HostBase*>(&result), static_cast<HostBase*>(&notify)}) {
        host->throwOn.clear();
        host->throwNonStandard = false;
      }
      HostBase& thrower = target(row.thrower);
      thrower.throwOn = row.operation;
      thrower.throwNonStandard = nonStandard;

      bool told = false;
      EXPECT_NO_THROW(told = runDelivery(local, row.deliver));

      EXPECT_EQ(journal, row.expected);
      EXPECT_EQ(told, row.expectedTold);
      EXPECT_EQ(own.destroyed, row.pendingDestroyed ? 1 : 0);
      bool errorLogged = false;
      for (const std::string& line : log.lines()) {
        if (line.find("[ERROR]") != std::string::npos &&
            line.find(nonStandard ? "unknown exception" : "host failure in " + std::string(row.thrower)) !=
                std::string::npos) {
          errorLogged = true;
        }
      }
      EXPECT_TRUE(errorLogged);
      if (!row.pendingDestroyed) {
        // Fired (or never pending): release it from the manager before deleting it.
        if (row.pendingLogin) local.setLoginCallback(nullptr);
        if (row.pendingLogout) local.setLogoutCallback(nullptr);
        if (own.destroyed == 0) delete pending;
      }
    }
  }
}


LoginStatusInfo loggedIn(const std::string& uuid) {
  LoginStatusInfo status;
  status.accessStatus = 2;
  status.isKroEnable = 1;
  status.uuid = uuid;
  status.kroToken = "tok-" + uuid;
  return status;
}

size_t statusLines(const commonlib_testing::LogCapture& log) {
  return log.count("output to ui onLoginStatusInfoChange ");
}


TEST_F(CallbackManagerTest, StatusIsDeliveredOnlyWhenItChanged) {
  registerAll();
  manager.onLoginStatusInfoChange(LoginStatusInfo());  // equal to the initial stored status
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(statusLines(log), 0u);

  manager.onLoginStatusInfoChange(loggedIn("u-1"));
  EXPECT_EQ(journal, (Journal{"ui.onLoginStatusInfoChange(u-1)", "winui.onLoginStatusInfoChange(u-1)",
                              "notify.OnLoginStateInfoChanged(u-1)"}));
  EXPECT_EQ(statusLines(log), 1u);
  EXPECT_EQ(manager.getLoginStatusInfo().uuid, "u-1");

  // Same state again, or a change only in members outside the comparison:
  // nothing delivered, nothing logged, the stored copy keeps its values.
  journal.clear();
  LoginStatusInfo same = loggedIn("u-1");
  manager.onLoginStatusInfoChange(same);
  same.corpType = 9;
  same.refreshToken = "new-refresh";
  same.ucStatus = 1;
  manager.onLoginStatusInfoChange(same);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(statusLines(log), 1u);
  EXPECT_EQ(manager.getLoginStatusInfo().corpType, 5);
  EXPECT_EQ(manager.getLoginStatusInfo().refreshToken, "");

  manager.onLoginStatusInfoChange(loggedIn("u-2"));
  EXPECT_EQ(journal.size(), 3u);
  EXPECT_EQ(manager.getLoginStatusInfo().uuid, "u-2");
}

TEST_F(CallbackManagerTest, CorpTypeAndUserStatusChangeTheStoredStatusWithoutDelivery) {
  registerAll();
  manager.onLoginStatusInfoChange(loggedIn("u-1"));
  journal.clear();
  manager.updateCorpType(3);
  manager.setLoginResultUserStatus(1);
  const LoginStatusInfo stored = manager.getLoginStatusInfo();
  EXPECT_EQ(stored.corpType, 3);
  EXPECT_EQ(stored.ucStatus, 1);
  EXPECT_EQ(stored.uuid, "u-1");
  EXPECT_TRUE(journal.empty());
  // Still equal by the comparison, so the next identical snapshot stays silent.
  manager.onLoginStatusInfoChange(loggedIn("u-1"));
  EXPECT_TRUE(journal.empty());
}

// A host reading the status from its own thread while its callback runs must
// not wait for that callback to return.
class StatusReadingGlobal : public GlobalCallback {
 public:
  explicit StatusReadingGlobal(LoginCallbackManager& manager) : manager_(manager) {}
  void onLoginStatusInfoChange(const LoginStatusInfo&) override {
    // The future lives outside the callback: were the lock held, the reader
    // could finish only after this callback has returned.
    reader = std::async(std::launch::async, [this] { return manager_.getLoginStatusInfo().uuid; });
    readerFinishedInCallback = reader.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  }
  std::future<std::string> reader;
  bool readerFinishedInCallback = false;

 private:
  LoginCallbackManager& manager_;
};

TEST_F(CallbackManagerTest, StatusLockIsNotHeldWhileTheHostCallbackRuns) {
  StatusReadingGlobal host(manager);
  manager.setGlobalCallback(&host);
  manager.onLoginStatusInfoChange(loggedIn("u-9"));
  EXPECT_TRUE(host.readerFinishedInCallback);
  ASSERT_TRUE(host.reader.valid());
  EXPECT_EQ(host.reader.get(), "u-9");
}

TEST_F(CallbackManagerTest, StatusLogListsTheSnapshotWithoutAnySecretInClear) {
  LoginStatusInfo status = loggedIn("uuid-4711-abcdef");
  status.kroToken = "KRO-TOKEN-7f3a9c2e5b1d4e6f";
  status.refreshToken = "REFRESH-TOKEN-0a1b2c3d4e5f";
  status.middleGroundToken = "MG-TOKEN-99887766554433";
  status.extText1 = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJqd3QifQ.c2lnbmF0dXJlLXNlY3JldA";  // a JWT
  status.extText2 = "PASS-THROUGH-SECRET-2";
  status.extText3 = "PROTECTED-UC-SECRET-3";
  status.utUploadParam = "TELEMETRY-uuid-4711-abcdef";
  status.userName = "alice.wonderland";
  status.thirdAccount = "outside-account-31337";
  status.ucLoginAccount = "uc-account-424242";
  status.sipNumber = "+861055501234";
  status.middleGroundPhoneNumber = "13912345678";
  status.appId = "app-id-5566778899";
  status.weChatName = "wechat-nick-name";
  status.confServerType = ZEL_CONF_E_SERVER_TYPE_RTC;
  status.selfCorpId = "corp-77";
  manager.onLoginStatusInfoChange(status);

  ASSERT_EQ(statusLines(log), 1u);
  for (const std::string& secret : {status.kroToken, status.refreshToken, status.middleGroundToken, status.extText1,
                                    status.extText2, status.extText3, status.utUploadParam}) {
    EXPECT_FALSE(log.contains(secret)) << secret;
  }
  EXPECT_TRUE(log.contains("kroToken.len = " + std::to_string(status.kroToken.size())));
  EXPECT_TRUE(log.contains("middleGroundToken.len = " + std::to_string(status.middleGroundToken.size())));
  EXPECT_TRUE(log.contains("kroToken = " + LogStream::FilterWord(status.kroToken, 8)));
  EXPECT_TRUE(log.contains("refreshToken = " + LogStream::FilterWord(status.refreshToken, 8)));

  struct Personal {
    std::string value;
    int rule;
  };
  for (const Personal& p : {Personal{status.uuid, 1}, Personal{status.userName, 2}, Personal{status.thirdAccount, 10},
                            Personal{status.ucLoginAccount, 10}, Personal{status.sipNumber, 0},
                            Personal{status.middleGroundPhoneNumber, 0}, Personal{status.appId, 0},
                            Personal{status.weChatName, 2}}) {
    const std::string masked = LogStream::FilterWord(p.value, p.rule);
    EXPECT_TRUE(log.contains(masked)) << p.value;
    if (masked != p.value) {
      EXPECT_FALSE(log.contains(p.value)) << p.value;
    }
  }
  EXPECT_TRUE(log.contains("confServerType = " + SdkPrivateCallConfManager::ConfServerTypeToStr(ZEL_CONF_E_SERVER_TYPE_RTC)));
  EXPECT_TRUE(log.contains("selfCorpId = corp-77"));
}

}  // namespace

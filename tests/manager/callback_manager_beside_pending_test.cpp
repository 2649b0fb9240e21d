// LoginCallbackManager: a failure that belongs to another request than the
// pending login (a request rejected while a login runs) reaches that request's
// own callback and the host's result interface, falls back to onError when
// neither is there, and leaves the pending login callback to fire later with
// its own outcome.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "loginlogic_callbackmanager.h"

using namespace loginlogic;

namespace {

using Journal = std::vector<std::string>;

class RecordingGlobal : public GlobalCallback {
 public:
  explicit RecordingGlobal(Journal& journal) : journal_(journal) {}
  void onError(int32_t result, std::string message) override {
    journal_.push_back("ui.onError(" + std::to_string(result) + "," + message + ")");
  }

 private:
  Journal& journal_;
};

class RecordingResult : public ILoginResultCallback {
 public:
  explicit RecordingResult(Journal& journal) : journal_(journal) {}
  void OnLoginResultExt(uint32_t result, const char* description, const LoginCompletedResult* login) override {
    journal_.push_back("result.OnLoginResultExt(" + std::to_string(result) + "," + description + "," +
                       (login == nullptr ? "null" : "authType=" + std::to_string(login->authType)) + ")");
  }

 private:
  Journal& journal_;
};

// Deletes itself once it fired, as the module's own completion callbacks do;
// counts its destruction so a test sees that it is neither leaked nor freed twice.
class SelfDeletingCallback : public CompletedCallback {
 public:
  SelfDeletingCallback(std::string name, Journal& journal, int& destroyed, bool throwOnFailure = false)
      : name_(std::move(name)), journal_(journal), destroyed_(destroyed), throwOnFailure_(throwOnFailure) {}
  ~SelfDeletingCallback() override { ++destroyed_; }
  void onSuccess(const LoginCompletedResult&) override {
    journal_.push_back(name_ + ".onSuccess");
    delete this;
  }
  void onFailure(int32_t result, std::string) override {
    journal_.push_back(name_ + ".onFailure(" + std::to_string(result) + ")");
    if (throwOnFailure_) {
      throw std::runtime_error("host failure");
    }
    delete this;
  }

 private:
  std::string name_;
  Journal& journal_;
  int& destroyed_;
  bool throwOnFailure_;
};

class CallbackBesidePendingTest : public ::testing::Test {
 protected:
  Journal journal;
  RecordingGlobal ui{journal};
  RecordingResult result{journal};
  int runningDestroyed = 0;
  int rejectedDestroyed = 0;
  LoginCallbackManager manager;
};

TEST_F(CallbackBesidePendingTest, OwnCallbackThenResultInterfaceOrOnErrorAndThePendingOneStays) {
  struct Case {
    const char* title;
    bool ownCallback;
    bool resultRegistered;
    int32_t authType;
    Journal expected;
  };
  const std::vector<Case> cases = {
      {"own callback and result interface", true, true, 0,
       {"rejected.onFailure(412200002)", "result.OnLoginResultExt(412200002,,null)"}},
      {"result interface only", false, true, 0, {"result.OnLoginResultExt(412200002,,null)"}},
      {"own callback only", true, false, 0, {"rejected.onFailure(412200002)"}},
      {"nobody but the global callback", false, false, 0, {"ui.onError(412200002,)"}},
      {"single sign-on binding keeps its record", false, true, 20,
       {"result.OnLoginResultExt(412200002,,authType=20)"}},
  };
  manager.setGlobalCallback(&ui);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    journal.clear();
    runningDestroyed = 0;
    rejectedDestroyed = 0;
    manager.setLoginResultCallback(c.resultRegistered ? &result : nullptr);
    manager.setLoginCallback(new SelfDeletingCallback("running", journal, runningDestroyed));

    CompletedCallback* own =
        c.ownCallback ? new SelfDeletingCallback("rejected", journal, rejectedDestroyed) : nullptr;
    manager.onLoginFailureBesidePending(own, 412200002, std::string(), c.authType);
    EXPECT_EQ(c.expected, journal);
    EXPECT_EQ(c.ownCallback ? 1 : 0, rejectedDestroyed);
    EXPECT_EQ(0, runningDestroyed);

    // The running login ends later with its own outcome, through its own callback.
    journal.clear();
    manager.onLoginSuccess(LoginCompletedResult("u1", LOGINLOGIC_E_HAS_IM_NONE));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ("running.onSuccess", journal.front());
    EXPECT_EQ(1, runningDestroyed);
  }
}

TEST_F(CallbackBesidePendingTest, AThrowingOwnCallbackEndsTheDeliveryAndIsDestroyedOnce) {
  manager.setGlobalCallback(&ui);
  manager.setLoginResultCallback(&result);
  manager.setLoginCallback(new SelfDeletingCallback("running", journal, runningDestroyed));
  manager.onLoginFailureBesidePending(new SelfDeletingCallback("rejected", journal, rejectedDestroyed, true),
                                      412200002, std::string(), 0);
  EXPECT_EQ(Journal{"rejected.onFailure(412200002)"}, journal);
  EXPECT_EQ(1, rejectedDestroyed);
  EXPECT_EQ(0, runningDestroyed);

  journal.clear();
  manager.onLoginFailure(412100001, std::string(), 0);
  EXPECT_EQ((Journal{"running.onFailure(412100001)", "result.OnLoginResultExt(412100001,,null)"}), journal);
  EXPECT_EQ(1, runningDestroyed);
}

}  // namespace

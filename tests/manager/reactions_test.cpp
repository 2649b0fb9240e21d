// Reactions to the components' own state changes: which hand-overs each one
// re-runs, and how a component that gives up ends the login.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "loginlogic_detect_firewall.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"

namespace loginlogic {
// Puts firewall detection into the state it reports while it detects.
struct ComponentTestAccess {
  // The status is written under the component's own mutex, since other threads may read it. The
  // lock is released before any reaction runs, so a reaction can take it again.
  static void setFireWallStatus(int32_t status) {
    FireWallDetectManager& firewall = FireWallDetectManager::getInst();
    std::lock_guard<std::mutex> lock(firewall.mutex_);
    firewall.m_fireWallStatus = status;
  }
};
}  // namespace loginlogic

namespace {

using namespace loginlogic;

// Errors arrive on the main worker while the test reads them from its own thread, so both sides
// take the mutex. Code and message are joined by one space: 401 with "account locked" becomes "401
// account locked", and an empty message leaves the space at the end.
class ErrorJournal : public GlobalCallback {
 public:
  void onError(int32_t result, std::string message) override {
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.push_back(std::to_string(result) + " " + message);
  }
  std::vector<std::string> errors() {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> errors_;
};

// A test puts a login record in place, runs one reaction of the manager on the main worker and
// then looks at the log, the reported errors and the record.
class ReactionsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    manager().getCallbackManager().setGlobalCallback(&errors_);
  }
  void TearDown() override {
    // The callback manager was given a pointer to a member of this fixture. It is taken back
    // before the fixture goes away, so that a late error cannot reach a destroyed object.
    manager().getCallbackManager().setGlobalCallback(nullptr);
    ManagerFixture::TearDown();
  }
  // The call returns only after the body has run, which is why the body can be captured by
  // reference and the results checked right afterwards. A failed assertion here leaves this helper
  // only; the calling test carries on.
  static void onWorker(const std::function<void()>& body) {
    ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([&body] {
      body();
      return 0;
    }));
  }
  void setRecord(bool middleGround) {
    LoginManagerInfo record;
    // The intent starts as true so that a reaction which ends the login can be seen by its turning
    // false.
    record.loginIntent = true;
    record.authInfo.isNuvlet = middleGround;
    record.authInfo.clientType = 0;
    manager().setLoginManagerInfo(record);
    // The tests depend on this flag alone deciding whether the record counts as a middle-ground
    // login, so that is checked before going on.
    ASSERT_EQ(middleGround ? 1 : 0, manager().getLoginManagerInfo().authInfo.isMiddleGroundAuth());
  }
  // The hand-overs that wrote a line, by the manager's function that wrote it.
  static std::vector<std::string> handOvers(const commonlib_testing::LogCapture& log) {
    const std::vector<std::string> names = {"notifyUTParamChange",      "notifyKroInfoChange",
                                            "notifyFireWallDetectInfoChange", "notifyVantrelInfoChange",
                                            "notifyConfImInfoChange",   "notifyCallConfInfoChange",
                                            "notifyUIInfoChange"};
    std::vector<std::string> seen;
    for (const std::string& line : log.lines()) {
      for (const std::string& name : names) {
        // The closing bracket makes the whole function name match, not just its beginning. Only
        // neighbouring repeats are merged: lines from A, A, B, A give the list A, B, A.
        if (line.find("[loginlogic::LoginManager::" + name + "]") != std::string::npos &&
            (seen.empty() || seen.back() != name)) {
          seen.push_back(name);
        }
      }
    }
    return seen;
  }

  ErrorJournal errors_;
};

bool has(const std::vector<std::string>& seen, const std::string& name) {
  for (const std::string& entry : seen) {
    if (entry == name) {
      return true;
    }
  }
  return false;
}

TEST_F(ReactionsTest, AGatewayStateChangeReRunsItsDependentsAndLeavesThePresenceClientToTheMiddleGround) {
  for (bool middleGround : {false, true}) {
    setRecord(middleGround);
    // A new capture for each pass keeps the lines of the ordinary login out of the middle-ground
    // pass.
    commonlib_testing::LogCapture log;
    onWorker([this] { manager().onKroLoginResultChange(); });
    const std::vector<std::string> seen = handOvers(log);
    EXPECT_TRUE(has(seen, "notifyUTParamChange"));
    // Either line proves that the firewall step ran, since it may be logged by the hand-over
    // itself or by the detection it starts.
    EXPECT_TRUE(has(seen, "notifyFireWallDetectInfoChange") || log.contains("doDetectFireWall"));
    EXPECT_EQ(!middleGround, has(seen, "notifyVantrelInfoChange")) << middleGround;
    EXPECT_TRUE(has(seen, "notifyConfImInfoChange"));
    EXPECT_TRUE(has(seen, "notifyCallConfInfoChange"));
    EXPECT_TRUE(log.contains("[callconf] kro login result change!"));
    EXPECT_FALSE(log.contains("doMiddleGroundLoginInfoChange")) << "the middle ground is not re-run";
  }
}

TEST_F(ReactionsTest, AGatewayThatGivesUpEndsOnlyAnOrdinaryLogin) {
  setRecord(true);
  // The same code is used in both halves. Here it must leave no error and keep the intent; with
  // the ordinary login below it must do both, and the single entry there also shows that nothing
  // was added late by this half.
  onWorker([this] { manager().onKroFailToLogout(412100009); });
  EXPECT_TRUE(errors_.errors().empty());
  EXPECT_TRUE(manager().getLoginManagerInfo().loginIntent);

  setRecord(false);
  onWorker([this] { manager().onKroFailToLogout(412100009); });
  EXPECT_EQ(std::vector<std::string>{"412100009 "}, errors_.errors());
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
}

TEST_F(ReactionsTest, AMiddleGroundThatGivesUpEndsTheLoginWithItsCodeAndMessage) {
  setRecord(true);
  // The middle ground supplies its own message, so the host gets it together with the code, unlike
  // the gateway's failure, whose message is empty.
  onWorker([this] { manager().onMiddleGroundFailToLogout(401, "account locked"); });
  EXPECT_EQ(std::vector<std::string>{"401 account locked"}, errors_.errors());
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
}

TEST_F(ReactionsTest, AMiddleGroundStateChangeReRunsTheGatewayWithoutALogin) {
  // The gateway's own state entry may add its reaction inside this one, so only
  // the steps of the middle-ground subset itself are checked.
  setRecord(true);
  commonlib_testing::LogCapture log;
  onWorker([this] { manager().onMiddleGroundLoginResultChange(); });
  const std::vector<std::string> seen = handOvers(log);
  EXPECT_TRUE(has(seen, "notifyUTParamChange"));
  EXPECT_TRUE(log.contains("isLogin = 0")) << "the gateway is told that no login is asked for";
  EXPECT_TRUE(has(seen, "notifyVantrelInfoChange"));
  EXPECT_TRUE(has(seen, "notifyConfImInfoChange"));
  EXPECT_FALSE(log.contains("doMiddleGroundLoginInfoChange"));
}

TEST_F(ReactionsTest, SipAndTunnelChangesReRunTheirSubsets) {
  commonlib_testing::LogCapture log;
  onWorker([this] { manager().onSipStatusChange(); });
  std::vector<std::string> seen = handOvers(log);
  EXPECT_TRUE(has(seen, "notifyUTParamChange"));
  EXPECT_FALSE(has(seen, "notifyCallConfInfoChange"));

  // The lines written for the SIP change include a telemetry hand-over, which would break the
  // exact comparison for the tunnel below.
  log.clear();
  onWorker([this] { manager().onQelStateChange(); });
  seen = handOvers(log);
  EXPECT_TRUE(log.contains("[callconf] qel status change!"));
  // This compares the full list: a tunnel change re-runs the call configuration and no other
  // hand-over that writes a line.
  EXPECT_EQ(std::vector<std::string>{"notifyCallConfInfoChange"}, seen);
}

TEST_F(ReactionsTest, AFirewallThatIsStillDetectingChangesNothing) {
  ComponentTestAccess::setFireWallStatus(1);
  commonlib_testing::LogCapture log;
  onWorker([this] { manager().onFireWallStateChange(); });
  // The detection object is shared by all tests in the process, so its status goes back to 0 as
  // soon as the reaction has run.
  ComponentTestAccess::setFireWallStatus(0);
  EXPECT_TRUE(log.contains("in detecting, do noting..."));
  EXPECT_TRUE(handOvers(log).empty());
}

TEST_F(ReactionsTest, AFirewallChangeThatIsNotDetectingReRunsTelemetryAndSip) {
  // The stand-in firewall detection is idle (not detecting) after the reset.
  commonlib_testing::LogCapture log;
  // With status 0 the same reaction gets past the check that stopped it in the test above and
  // re-runs its dependents.
  onWorker([this] { manager().onFireWallStateChange(); });
  EXPECT_TRUE(log.contains("[callconf] firewall detect status change!"));
  const std::vector<std::string> seen = handOvers(log);
  EXPECT_TRUE(has(seen, "notifyUTParamChange"));
  EXPECT_TRUE(has(seen, "notifyCallConfInfoChange"));
  EXPECT_FALSE(has(seen, "notifyUIInfoChange"));
}

}  // namespace

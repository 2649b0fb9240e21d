// Before the gateway ever stored a result, the host hears no status: this runs
// in a process of its own, since nothing forgets that a result was stored.
#include <gtest/gtest.h>

#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "qor_commonlib/testing.h"

namespace {

using namespace loginlogic;

class CountingHost : public GlobalCallback {
 public:
  void onLoginStatusInfoChange(const LoginStatusInfo&) override { ++calls; }
  int calls = 0;
};

TEST(StatusBeforeLogin, NothingIsDeliveredUntilTheGatewayStoredAResult) {
  CountingHost host;
  LoginManager& manager = LoginManager::getInst();
  manager.getCallbackManager().setGlobalCallback(&host);
  LoginKRO::getInst().setKroState(1);  // a login is running, but no result came back yet
  commonlib_testing::LogCapture log;

  EXPECT_EQ(1, manager.notifyUIInfoChange());
  EXPECT_TRUE(log.contains("[ERROR]") && log.contains("resultInfo is null!"));
  EXPECT_EQ(0, host.calls);
  const LoginStatusInfo before = LoginLogic::getInst().getLoginStateInfo();
  EXPECT_EQ(0, before.accessStatus);
  EXPECT_EQ(5, before.corpType) << "the default status";
  EXPECT_EQ("", before.uuid);

  // Returning the store to its defaults is not storing a result.
  LoginKRO::getInst().resetLoginResult();
  EXPECT_EQ(1, manager.notifyUIInfoChange());

  LoginResultInfo result;
  result.uuid = "first-user";
  LoginKRO::getInst().setLoginResultInfo(&result);
  EXPECT_EQ(0, manager.notifyUIInfoChange());
  EXPECT_EQ(1, host.calls);
  EXPECT_EQ("first-user", LoginLogic::getInst().getLoginStateInfo().uuid);

  // Once a result was stored, a later reset still yields a snapshot.
  LoginKRO::getInst().resetLoginResult();
  EXPECT_EQ(0, manager.notifyUIInfoChange());
  manager.getCallbackManager().setGlobalCallback(nullptr);
}

}  // namespace

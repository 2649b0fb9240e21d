// The status snapshot through the login manager: built from the gateway store,
// delivered to the host only when it changed, and logged without secrets.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_cfg/testing.h"
#include "qor_commonlib/testing.h"

namespace {

using namespace loginlogic;

// Puts a gateway result and a login record into the shared singletons, asks the login manager for
// a status update, and checks what a recording host receives and what the log shows. Each update
// builds a snapshot and compares it with the last delivered one. That last snapshot outlives a
// test, so the tests use different user ids to make their first update count as a change. The two
// tokens are long, distinctive texts that can be searched for in the log.
constexpr const char* kToken = "status-kro-token-0123456789abcdef";
constexpr const char* kRefreshToken = "status-refresh-token-fedcba9876543210";

// Keeps a copy of each delivered status. Its members take the lock, so a delivery from another
// thread cannot disturb a count or a read.
class RecordingHost : public GlobalCallback {
 public:
  void onLoginStatusInfoChange(const LoginStatusInfo& status) override {
    std::lock_guard<std::mutex> lock(mutex);
    statuses.push_back(status);
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return statuses.size();
  }
  // Needs at least one delivery, since back() on an empty vector is undefined; the tests check the
  // count first.
  LoginStatusInfo last() {
    std::lock_guard<std::mutex> lock(mutex);
    return statuses.back();
  }

  std::mutex mutex;
  std::vector<LoginStatusInfo> statuses;
};

class StatusDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qor_cfg::testing::Reset();
    LoginManager::getInst().getCallbackManager().setGlobalCallback(&host_);
  }
  void TearDown() override {
    // The host goes first: it is a member of the fixture, and the manager must not keep a pointer
    // to it, nor report the resets below to it.
    LoginManager::getInst().getCallbackManager().setGlobalCallback(nullptr);
    LoginManager::getInst().setLoginManagerInfo(LoginManagerInfo());
    LoginKRO::getInst().resetLoginResult();
    LoginKRO::getInst().setKroState(0);
    qor_cfg::testing::Reset();
  }

  // A stored gateway result; `serial` makes each test's snapshots its own.
  static void storeResult(const std::string& serial) {
    LoginResultInfo result;
    result.uuid = "status-user-" + serial;
    result.kroToken = kToken;
    result.refreshToken = kRefreshToken;
    result.kroServerUriFromQor = "gw-" + serial + ".example";
    result.kroServerPortFromQor = 443;
    SiteInfo site;
    // Lets the configuration test see the conference address disappear and come back.
    site.confUri = "conf.example";
    result.siteInfoList = {site};
    LoginKRO::getInst().setLoginResultInfo(&result);
    LoginManagerInfo record;
    record.loginIntent = true;
    LoginManager::getInst().setLoginManagerInfo(record);
  }

  RecordingHost host_;
};

// Changes one input at a time: the first update delivers, the same state again does not, and a new
// gateway state does.
TEST_F(StatusDeliveryTest, SnapshotReachesTheHostOnlyWhenItChanged) {
  storeResult("a");
  LoginKRO::getInst().setKroState(1);
  commonlib_testing::LogCapture log;

  EXPECT_EQ(0, LoginManager::getInst().notifyUIInfoChange());
  ASSERT_EQ(1u, host_.count());
  EXPECT_EQ(1, host_.last().accessStatus);
  EXPECT_EQ("status-user-a", host_.last().uuid);
  EXPECT_EQ("gw-a.example", host_.last().serverUri);

  EXPECT_EQ(0, LoginManager::getInst().notifyUIInfoChange());
  EXPECT_EQ(1u, host_.count()) << "an unchanged snapshot is built but not delivered";
  // The log count shows that the second call did build its snapshot, so the missing delivery comes
  // from the comparison and not from an early return.
  EXPECT_EQ(2u, log.count("globalKeyInfo ")) << "both snapshots are logged";

  LoginKRO::getInst().setKroState(2);
  EXPECT_EQ(0, LoginManager::getInst().notifyUIInfoChange());
  ASSERT_EQ(2u, host_.count());
  EXPECT_EQ(2, host_.last().accessStatus);
  EXPECT_EQ(1, host_.last().isKroEnable);
  EXPECT_EQ(2, LoginManager::getInst().getAccessStatus());

  // Every reader answers the last delivered snapshot.
  EXPECT_EQ(2, LoginManager::getInst().getLoginStateInfo().accessStatus);
  EXPECT_EQ(2, LoginLogic::getInst().getLoginStateInfo().accessStatus);
  EXPECT_EQ("status-user-a", LoginLogic::getInst().getLoginStatusInfo().uuid);
  EXPECT_TRUE(log.contains("getLoginStatusInfo."));
}

// The items are changed between two updates with no other notice to the manager, so the second
// snapshot can be right only if they are read anew.
TEST_F(StatusDeliveryTest, ConfigurationItemsAreReadAtEachSnapshot) {
  storeResult("b");
  LoginKRO::getInst().setKroState(2);
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 1);
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONF_IM_DISABLED, 1);
  LoginManager::getInst().notifyUIInfoChange();
  ASSERT_EQ(1u, host_.count());
  // The stored site does have an address; the running fault check blanks it, and it returns below
  // once the item is 0.
  EXPECT_EQ("", host_.last().confUri);
  EXPECT_EQ(1, host_.last().isGlobalFaultChecking);
  EXPECT_EQ(0, host_.last().isConfImLogin);

  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0);
  LoginKRO::getInst().setKroState(3);  // a change the host hears of
  LoginManager::getInst().notifyUIInfoChange();
  ASSERT_EQ(2u, host_.count());
  EXPECT_EQ("conf.example", host_.last().confUri);
  EXPECT_EQ(0, host_.last().isGlobalFaultChecking);
}

// The log may show a token's length and its filtered form, and the host still receives the full
// value.
TEST_F(StatusDeliveryTest, StatusLogShowsTokensOnlyMasked) {
  storeResult("c");
  LoginKRO::getInst().setKroState(2);
  commonlib_testing::LogCapture log;
  LoginManager::getInst().notifyUIInfoChange();

  EXPECT_TRUE(log.contains(std::string("kroToken.len = ") + std::to_string(std::string(kToken).size())));
  EXPECT_TRUE(log.contains(", kroToken = " + LogStream::FilterWord(kToken, 8)));
  // Searches each captured line for the full tokens, not just the line that prints them, so a leak
  // from another place on the way is caught as well.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(std::string::npos, line.find(kToken)) << line;
    EXPECT_EQ(std::string::npos, line.find(kRefreshToken)) << line;
  }
  EXPECT_EQ(kToken, host_.last().kroToken) << "the host itself gets the token in clear";
}

}  // namespace

// Both start-up fronts (init and initNativeSDK) keep their own once-flags and
// both start the components, so the gateway's init runs twice in a process
// that uses both. The engine is initialised by the first call only, and the
// gateway's timers are created once: a second call must neither leak the
// first handles nor leave a timer armed in between running unseen.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

using namespace loginlogic;

namespace {

constexpr const char* kInitTimerName = "loginlogic::LoginKRO::init";
constexpr const char* kHostText = "host engine text";

class CountingHost : public GlobalCallback {};

class GatewayInitOnceTest : public manager_testing::ManagerFixture {
 protected:
  commonlib_testing::ScopedLogLevel level_{LOG_LEVEL_INFO};
};

std::vector<uint32_t> InitTimers(const LoginKRO& kro) {
  return {kro.getTokenTimer(), kro.getUserDataTimer(), kro.getSiteDetectTimer()};
}

TEST_F(GatewayInitOnceTest, SecondFrontKeepsTheEngineStartAndTheTimers) {
  struct Order {
    const char* name;
    bool nativeFirst;
    const char* engineText;  // the text the first front hands the engine
    std::size_t ignoredLength;  // the length of the second front's text
  };
  const Order orders[] = {{"init, then initNativeSDK", false, "", std::string(kHostText).size()},
                          {"initNativeSDK, then init", true, kHostText, 0}};
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    runInFreshProcess([&] {
      mirt_testing::UseManualClock(1'000'000);
      commonlib_testing::LogCapture log;
      LoginLogic& facade = LoginLogic::getInst();
      CountingHost host;
      auto start = [&](bool native) {
        EXPECT_EQ(0, native ? facade.initNativeSDK(kHostText) : facade.init(&host));
      };

      start(order.nativeFirst);
      LoginKRO& kro = LoginKRO::getInst();
      const std::vector<uint32_t> first = InitTimers(kro);
      for (uint32_t handle : first) {
        ASSERT_NE(0u, handle);
      }
      // A token renewal armed between the two starts.
      ASSERT_EQ(0, MIRT_StartRelTimer(kro.getTokenTimer(), 600'000, 0));

      start(!order.nativeFirst);
      EXPECT_EQ(first, InitTimers(kro)) << "the second start keeps the handles";
      EXPECT_EQ(1, qor_login_testing::InitCount());
      const auto engineInit = qor_login_testing::LastCall("qor_login_init");
      ASSERT_TRUE(engineInit.has_value());
      EXPECT_EQ(order.engineText, engineInit->RecordText());
      EXPECT_TRUE(log.contains("login engine already initialised, init text not applied (length " +
                               std::to_string(order.ignoredLength) + ")"));
      EXPECT_EQ(&LoginKRO::qorLoginCallBack, qor_login_testing::RegisteredCallback());

      const auto armed = mirt_testing::ActiveTimers(kInitTimerName);
      ASSERT_EQ(1u, armed.size());
      EXPECT_EQ(kro.getTokenTimer(), armed[0].handle) << "the armed timer is the one the gateway holds";
      // Shutting down releases every timer the gateway ever created.
      kro.shutdown();
      EXPECT_TRUE(mirt_testing::ActiveTimers().empty());
    });
  }
}

// A first init that could not create a timer leaves the gap to the second,
// which fills it without starting the engine again.
TEST_F(GatewayInitOnceTest, SecondInitCreatesOnlyTheTimerTheFirstCouldNot) {
  runInFreshProcess([&] {
    LoginKRO& kro = LoginKRO::getInst();
    mirt_testing::FailTimerCreate(kInitTimerName);
    EXPECT_EQ(1, kro.init(kHostText));
    mirt_testing::ClearTimerFailures();
    EXPECT_EQ(0u, kro.getTokenTimer());

    EXPECT_EQ(0, kro.init(""));
    const std::vector<uint32_t> created = InitTimers(kro);
    for (uint32_t handle : created) {
      EXPECT_NE(0u, handle);
    }
    EXPECT_EQ(1, qor_login_testing::InitCount());
    EXPECT_EQ(0, kro.init(""));
    EXPECT_EQ(created, InitTimers(kro));
  });
}

}  // namespace

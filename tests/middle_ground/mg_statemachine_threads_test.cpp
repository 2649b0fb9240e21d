// The middle-ground login across its threads: the machine runs on the main
// worker, requests on the middle-ground worker against a loopback HTTPS
// server playing the middle-ground gateway, timer callbacks on the timer
// thread, and the host's readers on threads of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "https_test_server.h"
#include "logiclogic_middle_ground.h"
#include "loginlogic.h"
#include "loginlogic_callbacks.h"
#include "loginlogic_manager.h"
#include "loginlogic_sdk_callbacks.h"
#include "manager_fixture.h"
#include "middle_ground_access.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;
using Access = MiddleGroundTestAccess;

constexpr const char* kCallbackPath = "/pwenda/mag/callback/LoginPReg";
constexpr const char* kRefreshPath = "/pwenda/mag/refresh/LoginPReg";
constexpr const char* kLogoutPath = "/pwenda/mag/v1/sso/logout";

using HostRecorder = MiddleGroundHostRecorder;

class MiddleGroundThreadsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    ASSERT_TRUE(server_.started());
    mirt_testing::UseManualClock(1'000'000'000);
    qor_http_testing::SetResolveOverride("mg.test.local", "127.0.0.1");
    manager().getCallbackManager().setLoginResultCallback(&host_);
    manager().getCallbackManager().setGlobalCallback(&host_);
  }
  void TearDown() override {
    settle();
    onMain([] {
      Access::reset();
      return 0;
    });
    ManagerFixture::TearDown();
    qor_http_testing::ClearResolveOverrides();
    mirt_testing::UseRealClock();
  }

  static LoginMiddleGround& mg() { return LoginMiddleGround::getInst(); }
  template <class F>
  static int onMain(F&& body) {
    return MsgMainThreadMgr::getInst()->PushSyncCmd(std::forward<F>(body));
  }
  // Every request posted so far has been answered and its reply handled.
  static void settle() {
    for (int round = 0; round < 2; ++round) {
      Access::drainWorker();
      onMain([] { return 0; });
    }
  }

  LoginMiddleGroundInfo input() const {
    LoginMiddleGroundInfo info = Access::authCodeInput(static_cast<uint32_t>(server_.port()));
    info.isVerify = 1;
    info.caPath = server_.certificates().caFile();
    return info;
  }

  static std::string tokenBody(const std::string& token, int expiresIn) {
    return "{\"crypt_token\":\"" + token + "\",\"uid\":\"uid-1\",\"refresh_token\":\"refresh-" + token +
           "\",\"expires_in\":" + std::to_string(expiresIn) + "}";
  }

  void loginThroughTheServer() {
    server_.Reply("POST", kCallbackPath, zel_test::MakeReply(200, tokenBody("crypt-A", 7200)));
    const LoginMiddleGroundInfo info = input();
    onMain([&info] { return mg().doMiddleGroundLoginInfoChange(info, true); });
    settle();
  }

  zel_test::HttpsTestServer server_;
  HostRecorder host_;
};

TEST_F(MiddleGroundThreadsTest, LoginReplyFromTheWorkerLogsInAndArmsTheRefresh) {
  loginThroughTheServer();
  EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, mg().getMiddleGroundState());
  EXPECT_EQ("crypt-A", mg().getCryptToken());
  EXPECT_EQ(std::vector<int64_t>{0}, host_.loginResults());
  const auto requests = server_.requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ(kCallbackPath, requests[0].path);
  bool refreshArmed = false;
  for (const mirt_testing::TimerInfo& timer : mirt_testing::ActiveTimers()) {
    refreshArmed = refreshArmed || (timer.handle == Access::refreshTimer() && timer.periodMs == 3600000u);
  }
  EXPECT_TRUE(refreshArmed);
}

// The refresh timer fires on the timer thread and only posts; the refresh
// then runs on the main worker and its reply comes back from the worker,
// while host threads keep reading the stored result.
TEST_F(MiddleGroundThreadsTest, RefreshTimerRenewsTheTokenWhileHostThreadsRead) {
  loginThroughTheServer();
  ASSERT_EQ(MIDDLEGROUND_STATE_LOGINED, mg().getMiddleGroundState());
  server_.Reply("POST", kRefreshPath, zel_test::MakeReply(200, tokenBody("crypt-B", 7200)));

  std::atomic<bool> stop{false};
  std::atomic<int> oddReads{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        const std::string token = mg().getCryptToken();
        if (token != "crypt-A" && token != "crypt-B") {
          ++oddReads;
        }
        (void)mg().getMiddleGroundInfo();
        (void)mg().getMiddleGroundState();
      }
    });
  }
  // The first login used the auth code, so the refresh sends the refresh token.
  mirt_testing::AdvanceClock(3600000);
  settle();
  stop = true;
  for (std::thread& reader : readers) {
    reader.join();
  }
  EXPECT_EQ(0, oddReads.load());
  EXPECT_EQ("crypt-B", mg().getCryptToken());
  EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, mg().getMiddleGroundState());
  const auto requests = server_.requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(kRefreshPath, requests[1].path);
  EXPECT_NE(std::string::npos, requests[1].body.find("refresh-crypt-A"));
  // One login result only: a refresh is no new login.
  EXPECT_EQ(std::vector<int64_t>{0}, host_.loginResults());
}

// A server that is gone: the reconnect timer fires on the timer thread, each
// retry runs on the worker, and the do-not-retry answer ends the login.
TEST_F(MiddleGroundThreadsTest, ReconnectsRunOnTheWorkerUntilTheServerRefuses) {
  server_.SetAddressMode("127.0.0.1", zel_test::AddressMode::kRefuse);
  manager().updateLoginManagerInfo([](LoginManagerInfo& info) { info.loginIntent = true; });
  const LoginMiddleGroundInfo info = input();
  onMain([&info] { return mg().doMiddleGroundLoginInfoChange(info, false); });
  settle();
  ASSERT_EQ(MIDDLEGROUND_STATE_LOGINING, mg().getMiddleGroundState());
  for (int round = 0; round < 2; ++round) {
    const uint32_t sno = Access::lastSno(MIDDLEGROUND_CONNECT_RECONNECT);
    mirt_testing::AdvanceClock(5000);
    settle();
    EXPECT_EQ(sno + 1, Access::lastSno(MIDDLEGROUND_CONNECT_RECONNECT));
    EXPECT_EQ(MIDDLEGROUND_STATE_LOGINING, mg().getMiddleGroundState());
  }
  server_.SetAddressMode("127.0.0.1", zel_test::AddressMode::kServe);
  server_.Reply("POST", kCallbackPath,
                zel_test::MakeReply(200, "{\"errorCode\":\"4005\",\"errorMessage\":\"locked\"}"));
  mirt_testing::AdvanceClock(5000);
  settle();
  EXPECT_EQ(MIDDLEGROUND_STATE_IDLE, mg().getMiddleGroundState());
  EXPECT_EQ(std::vector<int64_t>{10013}, host_.errorResults());
  EXPECT_TRUE(host_.loginResults().empty());
}

TEST_F(MiddleGroundThreadsTest, HostLogoutSendsTheLogoutFromTheWorker) {
  loginThroughTheServer();
  server_.Reply("POST", kLogoutPath, zel_test::MakeReply(200, "{}"));
  LoginMiddleGroundInfo off = input();
  off.needLogin = 0;
  onMain([&off] { return mg().doMiddleGroundLoginInfoChange(off, false); });
  settle();
  EXPECT_EQ(MIDDLEGROUND_STATE_IDLE, mg().getMiddleGroundState());
  ASSERT_TRUE(server_.waitForRequests(2, 2000));
  const auto requests = server_.requests();
  EXPECT_EQ(kLogoutPath, requests[1].path);
  EXPECT_NE(std::string::npos, requests[1].body.find("refresh_token=refresh-crypt-A"));
}

}  // namespace

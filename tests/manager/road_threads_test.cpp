// Logins and logouts posted from several host threads at once while the engine
// answers on its own thread: every completion callback ends exactly once
// (fired, or destroyed unfired when a newer request replaced it), and the
// record ends as the last request left it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_login/events.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"
#include "qor_login/userdata_builder.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;

struct Tally {
  std::atomic<int> created{0};
  std::atomic<int> ended{0};  // each callback adds exactly one when it ends
  std::atomic<int> fired{0};
};

class TallyCallback : public CompletedCallback {
 public:
  explicit TallyCallback(Tally& tally) : tally_(tally) { ++tally_.created; }
  ~TallyCallback() override { ++tally_.ended; }
  void onSuccess(const LoginCompletedResult&) override {
    ++tally_.fired;
    delete this;
  }
  void onFailure(int32_t, std::string) override {
    ++tally_.fired;
    delete this;
  }

 private:
  Tally& tally_;
};

class RoadThreadsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(7000000);
    ASSERT_STREQ("LOGIN_E_EVT_LOGOUT_RESULT", LoginKRO::engineEventName(QOR_LOGIN_EVT_LOGOUT_RESULT));
    ASSERT_EQ(0, qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack));
    qor_login_testing::SetAutoResponder(
        "qor_login_authorize_and_get_userdata", [this](const qor_login_testing::EngineCall& call) {
          std::lock_guard<std::mutex> lock(buildersMutex_);
          builders_.push_back(std::make_unique<qor_login_testing::UserDataBuilder>());
          builders_.back()->Data().sno = std::stoi(call.fields.at("sno"));
          qor_login_testing::InjectEvent(QOR_LOGIN_EVT_KRO_AUTHORIZE_USERDATA_RESULT, 0, 0,
                                         builders_.back()->TakeEventBytes());
        });
  }
  void TearDown() override {
    qor_login_testing::ClearAutoResponders();
    drain();
    mirt_testing::UseRealClock();
    builders_.clear();
    ManagerFixture::TearDown();
  }
  static void drain() {
    for (int round = 0; round < 4; ++round) {
      ASSERT_TRUE(qor_login_testing::WaitIdle());
      ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
    }
  }

  std::mutex buildersMutex_;
  std::vector<std::unique_ptr<qor_login_testing::UserDataBuilder>> builders_;
};

TEST_F(RoadThreadsTest, EveryCallbackEndsOnceUnderConcurrentLoginsAndLogouts) {
  Tally logins;
  Tally logouts;
  std::vector<std::thread> hosts;
  for (int t = 0; t < 4; ++t) {
    hosts.emplace_back([t, &logins, &logouts] {
      for (int i = 0; i < 25; ++i) {
        AuthorizeInfo request;
        request.authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
        request.username = "user-" + std::to_string(t);
        request.password = SecureString("password-" + std::to_string(i));
        request.loginAddress = "gateway.example";
        request.loginPort = 443;
        request.localIp = (i % 5 == 4) ? "127.0.0.1" : "10.0.0.9";  // some are rejected
        LoginLogic::getInst().login(request, new TallyCallback(logins));
        if (i % 3 == 0) {
          LoginLogic::getInst().logout(new TallyCallback(logouts));
        }
      }
    });
  }
  for (std::thread& host : hosts) {
    host.join();
  }
  drain();
  // A last logout completes whatever waits; its timer and any other run out.
  LoginLogic::getInst().logout(new TallyCallback(logouts));
  drain();
  mirt_testing::AdvanceClock(10000);
  drain();

  // The callback manager destroys what is still pending at the end.
  manager().getCallbackManager().setLoginCallback(nullptr);
  manager().getCallbackManager().setLogoutCallback(nullptr);
  EXPECT_EQ(100, logins.created.load());
  EXPECT_EQ(logins.created.load(), logins.ended.load());
  EXPECT_EQ(logouts.created.load(), logouts.ended.load());
  EXPECT_LE(1, logouts.fired.load()) << "the last logout completes";
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
}

}  // namespace

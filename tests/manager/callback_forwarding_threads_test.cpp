// Deliveries of the callback manager run on their caller's thread (the main
// worker, the login engine's callback thread, any platform thread) and read
// only the registered targets, which the host may change meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host_journal.h"
#include "loginlogic_callbackmanager.h"
#include "loginlogic_message.h"
#include "qor_login/events.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::HostJournal;
using manager_testing::RecordingHost;

LoginCallbackManager* g_callbacks = nullptr;

// Stands in for the gateway's event router: a query result delivered at once
// on the engine's thread.
void engineCallback(unsigned int, unsigned int param1, unsigned int, const void*) {
  g_callbacks->onQueryNonceResult(param1, "", "n1", "n2");
}

class ForwardingThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qor_login_testing::Reset();
    g_callbacks = &callbacks;
    manager_testing::NameModuleThreads(journal);
  }
  void TearDown() override {
    qor_login_testing::Reset();
    g_callbacks = nullptr;
  }

  LoginCallbackManager callbacks;
  HostJournal journal;
  RecordingHost host{journal, callbacks};
};

TEST_F(ForwardingThreadsTest, EachDeliveryRunsOnTheThreadOfItsCaller) {
  host.registerAll();
  ASSERT_EQ(qor_login_register_process_notifiy_ex(&engineCallback), 0);
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_GET_NONCE_RESULT, 3, 0));
  MsgMainThreadMgr::getInst()->PushSyncCmd([this] {
    callbacks.onRegRequestVerifyCode(0, 60);
    return 0;
  });
  std::thread platformThread([this] { callbacks.OnNetDialTestProgressNotify(1, NetDialProgressInfoResult()); });
  platformThread.join();
  callbacks.onStunNotify(0, 0, 2);

  EXPECT_EQ(journal.threadOf("result OnQueryNonceResult(3, \"\", \"n1\", \"n2\")"), "engine");
  EXPECT_EQ(journal.threadOf("winui OnQueryNonceResult(3, \"\", \"n1\", \"n2\")"), "engine");
  EXPECT_EQ(journal.threadOf("ui onRegRequestVerifyCode(0, 60)"), "main worker");
  EXPECT_EQ(journal.threadOf("result OnRegisterRequestVerifyCodeSuccess(60)"), "main worker");
  EXPECT_EQ(journal.threadOf("notify OnNetDialTestProgressNotify(1, {NetDialProgressInfoResult})"), "unnamed");
  EXPECT_EQ(journal.threadOf("notify OnStunNotify(0, 2)"), "test");
}

// A host that throws on the engine's thread ends that delivery only: nothing
// reaches the engine, and its next event is delivered as usual.
TEST_F(ForwardingThreadsTest, HostExceptionOnTheEngineThreadLeavesTheNextEventDelivered) {
  host.registerAll();
  ASSERT_EQ(qor_login_register_process_notifiy_ex(&engineCallback), 0);
  journal.throwIn("result OnQueryNonceResult(4,");
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_GET_NONCE_RESULT, 4, 0));
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_GET_NONCE_RESULT, 5, 0));
  EXPECT_EQ(journal.entries(), (std::vector<std::string>{
                                   "result OnQueryNonceResult(4, \"\", \"n1\", \"n2\")",
                                   "result OnQueryNonceResult(5, \"\", \"n1\", \"n2\")",
                                   "winui OnQueryNonceResult(5, \"\", \"n1\", \"n2\")",
                               }));
  EXPECT_EQ(journal.threadOf("winui OnQueryNonceResult(5, \"\", \"n1\", \"n2\")"), "engine");
}

// Several threads deliver while the host registers and clears its targets:
// each delivery sees a target either registered or not, never a torn pointer.
TEST_F(ForwardingThreadsTest, DeliveriesOnSeveralThreadsWhileTheHostChangesItsRegistrations) {
  std::atomic<bool> stop{false};
  std::thread registrar([&] {
    for (int i = 0; !stop.load(); ++i) {
      host.registerTargets(i % 2 == 0, i % 3 == 0, i % 5 != 0, i % 7 != 0);
    }
  });
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([this, t] {
      for (int i = 0; i < 500; ++i) {
        callbacks.onCheckSlider(static_cast<uint32_t>(t), 60, "tok");
        callbacks.onQueryNonceResult(static_cast<uint32_t>(t), nullptr, "a", "b");
        callbacks.onStunNotify(static_cast<uint32_t>(t), 0, 1);
        callbacks.OnShareVmrChanged(i % 2 == 0);
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  stop.store(true);
  registrar.join();
  host.unregisterAll();

  for (const std::string& entry : journal.entries()) {
    const bool known = entry.rfind("ui onCheckSlider(", 0) == 0 || entry.rfind("winui onCheckSlider(", 0) == 0 ||
                       entry.rfind("result OnCheckSliderResult(", 0) == 0 ||
                       entry.rfind("result OnQueryNonceResult(", 0) == 0 ||
                       entry.rfind("winui OnQueryNonceResult(", 0) == 0 || entry.rfind("notify OnStunNotify(", 0) == 0 ||
                       entry.rfind("notify OnShareVmrChanged(", 0) == 0;
    EXPECT_TRUE(known) << entry;
  }
}

}  // namespace

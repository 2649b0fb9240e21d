// The plain-record interface's host pointers are written on the host's thread
// while events fire on the module's threads: no race, and every event reaches
// one of the objects registered meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "loginlogic_obj_impl.h"
#include "manager_fixture.h"

namespace {

using namespace loginlogic;

class CountingHost : public GlobalCallbackObj {
 public:
  std::atomic<int> kicks{0};
  void onKickout() override { ++kicks; }
};

class CountingCompletion : public CompletedCallbackObj {
 public:
  std::atomic<int> outcomes{0};
  void onSuccess(const LoginCompletedResultObj&) override { ++outcomes; }
  void onFailure(int32_t, const char*) override { ++outcomes; }
};

class PlainRecordThreadsTest : public manager_testing::ManagerFixture {};

TEST_F(PlainRecordThreadsTest, HostPointersChangeWhileEventsFire) {
  LoginLogicObjImpl& impl = LoginLogicObjImpl::instance();
  CountingHost hosts[2];
  CountingCompletion completions[2];
  impl.init(&hosts[0]);
  impl.logout(&completions[0]);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop.load(); ++i) {
      impl.init(&hosts[i % 2]);  // the facade refuses every init after the first
      if (i < 20) {
        impl.logout(&completions[i % 2]);
      }
    }
  });
  constexpr int kEvents = 2000;
  std::thread firer([&] {
    for (int i = 0; i < kEvents; ++i) {
      impl.globalAdapter().onKickout();
      (new LogoutOldCompletedCallback)->onFailure(1, "x");
    }
  });
  firer.join();
  stop.store(true);
  writer.join();
  impl.init(nullptr);
  manager_testing::QuiesceModule();
  EXPECT_EQ(kEvents, hosts[0].kicks.load() + hosts[1].kicks.load());
  // The logouts themselves complete too, on the worker.
  EXPECT_GE(completions[0].outcomes.load() + completions[1].outcomes.load(), kEvents);
}

}  // namespace

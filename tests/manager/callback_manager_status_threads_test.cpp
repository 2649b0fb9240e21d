// The stored login status and the registered targets are shared between the
// main worker, which delivers, and the host's thread, which reads the status
// and registers its callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "loginlogic_callbackmanager.h"

using namespace loginlogic;

namespace {

constexpr int kRounds = 2000;

// Long texts live on the heap, so a copy torn by a concurrent assignment shows.
LoginStatusInfo snapshot(char tag) {
  LoginStatusInfo status;
  status.accessStatus = tag == 'a' ? 1 : 2;
  status.uuid = std::string(64, tag);
  status.kroToken = std::string(96, tag);
  status.menus = std::string(200, tag);
  return status;
}

bool consistent(const LoginStatusInfo& s) {
  if (s.uuid.empty()) return s.kroToken.empty() && s.menus.empty() && s.accessStatus == 0;
  const char tag = s.uuid[0];
  return s.uuid == std::string(64, tag) && s.kroToken == std::string(96, tag) && s.menus == std::string(200, tag) &&
         s.accessStatus == (tag == 'a' ? 1 : 2);
}

class CountingNotify : public ILoginNotifyCallback {
 public:
  void OnLoginStateInfoChanged(const LoginStatusInfo& status) override {
    if (!consistent(status)) inconsistent.fetch_add(1);
    delivered.fetch_add(1);
  }
  std::atomic<int> delivered{0};
  std::atomic<int> inconsistent{0};
};

TEST(CallbackManagerStatusThreads, HostReadsWholeSnapshotsWhileTheWorkerDeliversChanges) {
  LoginCallbackManager manager;
  CountingNotify notify;
  manager.setLoginNotifyCallback(&notify);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<int> reads{0};

  std::thread host([&] {
    while (!done.load()) {
      const LoginStatusInfo seen = manager.getLoginStatusInfo();
      if (!consistent(seen)) torn.fetch_add(1);
      reads.fetch_add(1);
    }
  });
  const LoginStatusInfo a = snapshot('a');
  const LoginStatusInfo b = snapshot('b');
  for (int i = 0; i < kRounds; ++i) {
    manager.onLoginStatusInfoChange(i % 2 == 0 ? a : b);
    manager.updateCorpType(static_cast<uint32_t>(i));
    manager.setLoginResultUserStatus(static_cast<uint32_t>(i % 2));
  }
  // Let the host read at least once after the last change.
  const int readsAtEnd = reads.load();
  while (reads.load() < readsAtEnd + 2) std::this_thread::yield();
  done.store(true);
  host.join();

  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(notify.delivered.load(), kRounds);  // every round changed the compared members
  EXPECT_EQ(notify.inconsistent.load(), 0);
  const LoginStatusInfo last = manager.getLoginStatusInfo();
  EXPECT_EQ(last.uuid, b.uuid);
  EXPECT_EQ(last.corpType, kRounds - 1);
}

class CountingGlobal : public GlobalCallback {
 public:
  void onError(int32_t, std::string) override { errors.fetch_add(1); }
  std::atomic<int> errors{0};
};

TEST(CallbackManagerStatusThreads, RegistrationOnTheHostThreadWhileTheWorkerDelivers) {
  LoginCallbackManager manager;
  CountingGlobal first, second;
  std::atomic<bool> done{false};

  std::thread host([&] {
    for (int i = 0; !done.load(); ++i) {
      switch (i % 3) {
        case 0: manager.setGlobalCallback(&first); break;
        case 1: manager.setGlobalCallback(&second); break;
        default: manager.setGlobalCallback(nullptr); break;
      }
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    manager.onError(1, "e");
  }
  done.store(true);
  host.join();

  // Each delivery went to exactly the target registered at that moment, or to none.
  EXPECT_LE(first.errors.load() + second.errors.load(), kRounds);
  manager.setGlobalCallback(&first);
  const int before = first.errors.load();
  manager.onError(1, "e");
  EXPECT_EQ(first.errors.load(), before + 1);
}

}  // namespace

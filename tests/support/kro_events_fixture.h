// A fixture for the tests of the gateway login's handlers of engine events.
//
// On top of the manager fixture's resets it registers the event router with the
// engine stand-in and sets the origin server text that the configuration keys
// are formed from. Events go in through the stand-in, so every handler runs on
// the engine's own thread as it would in use.
//
// WorkerGate holds the main worker inside one command: what a handler did while
// the gate is shut happened on the engine's thread, and what it posted has not
// run yet. Opening the gate lets the posted commands run in order.
#pragma once

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "host_journal.h"
#include "manager_fixture.h"
#include "platform_common/wiped_bytes.h"
#include "qor_login/testing.h"

namespace kro_events_testing {

constexpr const char* kOrigin = "https://origin.example.test:443";

class WorkerGate {
 public:
  WorkerGate() : release_(std::make_shared<std::promise<void>>()) {
    auto entered = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release_->get_future().share();
    loginlogic::MsgMainThreadMgr::getInst()->PushAsyncCmd([entered, released]() {
      entered->set_value();
      released.wait();
    });
    entered->get_future().wait();
  }
  ~WorkerGate() { open(); }
  WorkerGate(const WorkerGate&) = delete;
  WorkerGate& operator=(const WorkerGate&) = delete;

  void open() {
    if (!opened_) {
      opened_ = true;
      release_->set_value();
    }
  }

 private:
  std::shared_ptr<std::promise<void>> release_;
  bool opened_ = false;
};

class KroEventsFixture : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&loginlogic::LoginKRO::qorLoginCallBack), 0);
    setOrigin(kOrigin);
  }

  static void setOrigin(const std::string& origin) {
    loginlogic::LoginManager::getInst().updateLoginManagerInfo(
        [&origin](loginlogic::LoginManagerInfo& info) { info.authInfo.reservedText1 = origin; });
  }

  // The event on the engine's thread; returns once its handler has returned.
  static void deliver(unsigned int eventId, unsigned int param1, unsigned int param2,
                      const platform_common::Bytes& record = platform_common::Bytes()) {
    ASSERT_TRUE(qor_login_testing::DeliverEvent(eventId, param1, param2, record));
  }
  // The event, then everything it posted.
  static void deliverAndSettle(unsigned int eventId, unsigned int param1, unsigned int param2,
                               const platform_common::Bytes& record = platform_common::Bytes()) {
    deliver(eventId, param1, param2, record);
    manager_testing::QuiesceModule();
  }
};

// A handler's record as the engine hands it over: its bytes as they stand.
template <class Record>
platform_common::Bytes BytesOf(const Record& record) {
  return platform_common::CopyBytes(&record, sizeof(record));
}

// A KroEventsFixture with a recording host on the targets registerHost picks,
// and the module's threads named so that HostJournal::threadOf tells which
// thread the host heard an answer on.
class KroHostedEventsFixture : public KroEventsFixture {
 protected:
  void SetUp() override {
    KroEventsFixture::SetUp();
    registerHost();
    manager_testing::NameModuleThreads(journal_);
  }
  virtual void registerHost() = 0;

  manager_testing::HostJournal journal_;
  manager_testing::RecordingHost host_{journal_, manager().getCallbackManager()};
};

}  // namespace kro_events_testing

// A fixture for tests that drive a login along the whole road: the facade, the
// main worker, the gateway login and the scripted login engine, on a manual
// clock. The engine's events reach the gateway's event router; the result
// interface writes to the journal; the logout timer is run out after each test
// so that no logout is still waiting when the next one starts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "host_journal.h"
#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_login/events.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"
#include "qor_login/userdata_builder.h"
#include "qor_os_adapter/testing.h"

namespace manager_testing {

class EngineRoadFixture : public ManagerFixture {
 protected:
  // `resultExtras`: what the result interface writes beyond the login results.
  explicit EngineRoadFixture(unsigned resultExtras = JournalResults::kLoginOnly)
      : results_(journal_, resultExtras) {}

  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(5000000);
    // Naming an event links the engine event router in, whatever else the
    // program refers to.
    ASSERT_STREQ("LOGIN_E_EVT_LOGOUT_RESULT",
                 loginlogic::LoginKRO::engineEventName(QOR_LOGIN_EVT_LOGOUT_RESULT));
    ASSERT_EQ(0, qor_login_register_process_notifiy_ex(&loginlogic::LoginKRO::qorLoginCallBack));
    // The fixture's reset keeps the account a former test left: start from none.
    clearStoredResult();
    manager().getCallbackManager().setLoginResultCallback(&results_);
  }
  void TearDown() override {
    manager().getCallbackManager().setLoginResultCallback(nullptr);
    qor_login_testing::ClearAutoResponders();
    loginlogic::LoginLogic::getInst().logout(nullptr);
    drain();
    mirt_testing::AdvanceClock(60000);
    drain();
    mirt_testing::UseRealClock();
    builders_.clear();
    // The next test must not find this one's user in the store.
    clearStoredResult();
    ManagerFixture::TearDown();
  }
  // The engine's events and the worker's commands, until both are quiet.
  static void drain() {
    for (int round = 0; round < 4; ++round) {
      ASSERT_TRUE(qor_login_testing::WaitIdle());
      ASSERT_EQ(0, loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
    }
  }

  HostJournal journal_;
  JournalResults results_;
  // The user-data answers the engine's responders build on the engine's
  // thread; kept until the test ends, since the events hold their bytes.
  std::mutex buildersMutex_;
  std::vector<std::unique_ptr<qor_login_testing::UserDataBuilder>> builders_;

 private:
  static void clearStoredResult() {
    loginlogic::LoginResultInfo empty;
    loginlogic::LoginKRO::getInst().setLoginResultInfo(&empty);
  }
};

}  // namespace manager_testing

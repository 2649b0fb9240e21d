// A fixture for tests of the login manager and the components around it.
//
// The login manager and its components are process-wide objects that live
// until the process ends, so state left by one test would leak into the next.
// The fixture resets what can be reset between tests: the login record, the
// host's registrations, the settings the host writes, the input each receiving
// component keeps, the gateway store, and the platform stand-ins (engine,
// configuration store, telemetry, utility module with a fresh database file).
//
// What cannot be reset (the once-flags of the start-up operations, the first
// logging start, a stopped main worker) is tested in a fresh process:
// runInFreshProcess runs its body in a child process started anew (death
// test, "threadsafe" style), where those flags are at their start values.
//
// Header only: the fixture reaches the module's internal classes, whose headers
// only the test programs see.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "confim_test_access.h"
#include "host_journal.h"
#include "logiclogic_middle_ground.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_configures.h"
#include "loginlogic_confim.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_manager_config_apply.h"
#include "loginlogic_message.h"
#include "loginlogic_vantrel.h"
#include "middle_ground_access.h"
#include "qor_im_json/testing.h"
#include "qor_cfg/testing.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"
#include "zel_utils/testing.h"
#include "vantrel_test_door.h"

namespace manager_testing {

class ManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  loginlogic::LoginManager& manager();
  // A folder of this test's own, removed when the test ends.
  const std::string& tempDir() const { return tempDir_; }
  // Runs `body` in a new process in which every once-flag of the module is
  // still unset. The test fails when an assertion inside failed (the child
  // writes its failures to the output) or the child did not end normally.
  template <class Body>
  void runInFreshProcess(Body&& body) {
    EXPECT_EXIT(
        {
          body();
          exitFreshProcess();
        },
        ::testing::ExitedWithCode(0), "");
  }

 private:
  // Ends a fresh-process body: exit code 0 when its assertions held. _Exit, so
  // that no process-wide object is destroyed under a worker still running; the
  // child's own folder is removed first, since its TearDown never runs.
  [[noreturn]] void exitFreshProcess();

  std::string tempDir_;
};

// A ManagerFixture with a recording host: registered with every target before
// each test (a test that wants fewer overrides registerHost) and taken off
// after it, so that no delivery reaches a host of an earlier test.
class HostedManagerFixture : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    registerHost();
  }
  void TearDown() override {
    host_.unregisterAll();
    ManagerFixture::TearDown();
  }
  virtual void registerHost() { host_.registerAll(); }

  HostJournal journal_;
  RecordingHost host_{journal_, manager().getCallbackManager()};
};

// Runs `body` on the main worker, where the event router and the bridge post
// the manager's relays.
inline void RunOnMainWorker(const std::function<void()>& body) {
  ASSERT_EQ(0, loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([&body] {
    body();
    return 0;
  }));
}

// Stops the gateway login's four timers (retry, token, user data, site
// detection), so that no timer armed by a test fires into the next one.
inline void StopGatewayTimers() {
  loginlogic::LoginKRO& kro = loginlogic::LoginKRO::getInst();
  for (uint32_t timer : {kro.getRetryTimer(), kro.getTokenTimer(), kro.getUserDataTimer(), kro.getSiteDetectTimer()}) {
    MIRT_StopRelTimer_Safe(timer);
  }
}

// Lets the work a test started run out: answers the engine still has queued,
// the middle-ground requests on their worker and the commands they all post.
// Pending callbacks and the login record belong to the main worker; resetting
// them while a command still runs there would race with it (a callback fired
// and destroyed at once).
inline void QuiesceModule() {
  for (int round = 0; round < 3; ++round) {
    qor_login_testing::WaitIdle();
    loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
    loginlogic::MiddleGroundTestAccess::drainWorker();
    loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
  }
}

// Puts every process-wide object of the login manager back to its start
// values, as far as they can be reset.
inline void ResetManagerState() {
  using namespace loginlogic;
  QuiesceModule();
  LoginManager& manager = LoginManager::getInst();
  manager.setLoginManagerInfo(LoginManagerInfo());
  LoginCallbackManager& callbacks = manager.getCallbackManager();
  callbacks.setGlobalCallback(nullptr);
  callbacks.setUICallback(nullptr);
  callbacks.setLoginResultCallback(nullptr);
  callbacks.setLoginNotifyCallback(nullptr);
  callbacks.setLoginCallback(nullptr);
  callbacks.setLogoutCallback(nullptr);
  manager.setHasImInConf(true);
  manager.setInnerHttpProxy(InnerHttpProxy{});
  manager.setLocalTakeoverAddr(std::string());
  LoginManager::setChangedUserName(std::string());

  LoginKRO& kro = LoginKRO::getInst();
  kro.setLoginKroInfo(LoginKroInfo());
  kro.resetLoginResult();
  kro.setKroState(0);
  kro.setRetryIndex(0);
  // The guest join's stored request, account and link flag, back to their start.
  AnonymousJoinConf& guest = AnonymousJoinConf::getInst();
  guest.setAnonymousConfInfo(AnonymousLoginDataGroup());
  guest.clearTempAccountInfo();
  guest.setIsJoinConfByLink(0);

  // The middle ground and the two IM clients act on a change of their input (a
  // default one would log them out): their doors put them back directly. The
  // others are handed a default input, which puts them back where they started.
  MiddleGroundTestAccess::reset();
  FireWallDetectManager::getInst().doDetectFireWall(FireWallDetectInfo());
  VantrelTestDoor::reset();
  LoginConfig::getInst().doLoginConfigInfoChange(LoginConfigInfo());
  // The remembered block values and the domain-strategy state live as long as
  // the process; tests start from their start values.
  ConfigApplyTestDoor::reset();
  LoginConfigTestAccess::reset();  // the held configuration too, which no input clears
  ConfImTestAccess::reset();

  qor_login_testing::Reset();
  qor_im_json_testing::Reset();
  qor_conf_im_testing::Reset();
  qor_cfg::testing::Reset();
  qor_track::testing::Reset();
  commonutil::testing::Reset();
  commonlib_testing::ResetBlockNotifyMaxCount();
  mirt_testing::SetWindowsOsBuildNum(0);
  mirt_testing::SetWindowsSystemVersion(0);
}

inline void ManagerFixture::SetUp() {
  char pattern[] = "/tmp/zel_manager_test_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  tempDir_ = pattern;
  ResetManagerState();
  commonutil::testing::SetConfigDbPath(tempDir_ + "/config.db");
}

inline void ManagerFixture::TearDown() {
  ResetManagerState();
  std::error_code ignored;
  std::filesystem::remove_all(tempDir_, ignored);
}

inline loginlogic::LoginManager& ManagerFixture::manager() { return loginlogic::LoginManager::getInst(); }

inline void ManagerFixture::exitFreshProcess() {
  const int code = ::testing::Test::HasFailure() ? 1 : 0;
  // The parent shows only what the child wrote to its error output.
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result->total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result->GetTestPartResult(i);
    if (part.failed()) {
      std::fprintf(stderr, "%s:%d: %s\n", part.file_name() != nullptr ? part.file_name() : "?", part.line_number(),
                   part.message());
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(tempDir_, ignored);
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace manager_testing

// What the fixtures of the two IM clients share: the manual clock, a clean
// address-resolution cache, a stored gateway result so that every status change
// a client posts builds a snapshot for the recording host, the log captured at
// information level, and readers of the snapshot shown last, of the status
// changes the log shows, of the client's armed timers and of secrets in the log.
//
// Header only: the module's internal classes are seen by the test programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host_journal.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_os_adapter/testing.h"
#include "rs_test_support.h"

namespace im_client_testing {

class ImClientFixture : public manager_testing::ManagerFixture {
 protected:
  // `userId` is the stored gateway result's user; `timerName` the name both
  // timers of the client carry; `statusFormat` the sscanf format of the
  // client's status line, from its fixed text on, with two %d; `secrets` the
  // texts no log line may hold.
  ImClientFixture(std::string userId, std::string timerName, std::string statusFormat,
                  std::vector<std::string> secrets)
      : userId_(std::move(userId)),
        timerName_(std::move(timerName)),
        statusFormat_(std::move(statusFormat)),
        statusMarker_(statusFormat_.substr(0, statusFormat_.find('%'))),
        secrets_(std::move(secrets)) {}

  // Starts the client (once per process; later starts only log that it was done).
  virtual void startClient() = 0;
  // Puts the client back to its start values.
  virtual void resetClient() = 0;

  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(1700000000000ull);
    loginlogic::RsCacheTestAccess::Reset();
    startClient();
    if (HasFatalFailure()) {
      return;
    }
    storeGatewayResult();
    manager().getCallbackManager().setGlobalCallback(&host_);
    log_.clear();
  }
  void TearDown() override {
    resetClient();
    drainMainWorker();
    manager().getCallbackManager().setGlobalCallback(nullptr);
    mirt_testing::UseRealClock();
    loginlogic::RsCacheTestAccess::Reset();
    ManagerFixture::TearDown();
  }

  void storeGatewayResult() const {
    loginlogic::LoginResultInfo result;
    result.uuid = userId_;
    loginlogic::LoginKRO::getInst().setLoginResultInfo(&result);
    loginlogic::LoginManagerInfo record;
    record.loginIntent = true;
    loginlogic::LoginManager::getInst().setLoginManagerInfo(record);
  }

  // The snapshot the host was shown last.
  std::optional<loginlogic::LoginStatusInfo> lastShown() {
    return journal_.record<loginlogic::LoginStatusInfo>("ui onLoginStatusInfoChange");
  }

  static void drainMainWorker() {
    loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
  }

  // The status changes logged since the log was last cleared, as "old>new".
  std::vector<std::string> statusChanges() const {
    std::vector<std::string> changes;
    for (const std::string& line : log_.lines()) {
      const size_t at = line.find(statusMarker_);
      int from = 0;
      int to = 0;
      if (at != std::string::npos && std::sscanf(line.c_str() + at, statusFormat_.c_str(), &from, &to) == 2) {
        changes.push_back(std::to_string(from) + ">" + std::to_string(to));
      }
    }
    return changes;
  }

  // The periods of the client's armed timers (both carry one name), soonest first.
  std::vector<uint32_t> armedPeriods() const {
    std::vector<uint32_t> periods;
    for (const auto& timer : mirt_testing::ActiveTimers(timerName_)) {
      periods.push_back(timer.periodMs);
    }
    return periods;
  }
  bool armed(uint32_t periodMs) const {
    for (uint32_t period : armedPeriods()) {
      if (period == periodMs) return true;
    }
    return false;
  }

  // No captured line holds a secret of the records.
  void expectNoSecretLogged() const {
    for (const std::string& line : log_.lines()) {
      for (const std::string& secret : secrets_) {
        EXPECT_EQ(std::string::npos, line.find(secret)) << line;
      }
    }
  }

  commonlib_testing::ScopedLogLevel level_{LOG_LEVEL_INFO};
  commonlib_testing::LogCapture log_;
  manager_testing::HostJournal journal_;
  manager_testing::RecordingGlobal host_{journal_, "ui"};

 private:
  std::string userId_;
  std::string timerName_;
  std::string statusFormat_;
  std::string statusMarker_;
  std::vector<std::string> secrets_;
};

}  // namespace im_client_testing

// The account-binding relay: the host hears the binding on the thread that
// reports it; a successful binding then runs the propagation steps again, in
// their order, as one command on the main worker; a failed one runs nothing.
// The engine's bind event reaches it only for code 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host_journal.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_login/events.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::HostJournal;
using manager_testing::RecordingHost;
using Entries = std::vector<std::string>;

// One marker per propagation step, in the order the steps must run: each is
// the first line that step writes.
const std::vector<std::string> kPropagationSteps = {
    "[loginlogic::FireWallDetectManager::doDetectFireWall]",
    "[loginlogic::LoginManager::notifyVantrelInfoChange]",
    "[loginlogic::LoginManager::notifyConfImInfoChange]",
    "[callconf] do login",
    "[callconf] notifyCallConfInfoChange start! isNeedSip:1",
    "[loginlogic::LoginConfig::doLoginConfigInfoChange]",
    "] globalKeyInfo , loginIntent = ",
};

// Where each marker first appears in the log; -1 when it does not.
std::vector<long> stepPositions(const commonlib_testing::LogCapture& log) {
  const std::vector<std::string> lines = log.lines();
  std::vector<long> positions;
  for (const std::string& marker : kPropagationSteps) {
    long found = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(marker) != std::string::npos) {
        found = static_cast<long>(i);
        break;
      }
    }
    positions.push_back(found);
  }
  return positions;
}

void expectPropagationRanInOrder(const commonlib_testing::LogCapture& log) {
  const std::vector<long> positions = stepPositions(log);
  for (size_t i = 0; i < positions.size(); ++i) {
    EXPECT_GE(positions[i], 0) << kPropagationSteps[i] << " did not run";
    if (i > 0) {
      EXPECT_LT(positions[i - 1], positions[i]) << kPropagationSteps[i] << " ran out of order";
    }
  }
}

const Entries kStatusDelivered = {"ui onLoginStatusInfoChange({LoginStatusInfo})",
                                  "winui onLoginStatusInfoChange({LoginStatusInfo})",
                                  "notify OnLoginStateInfoChanged({LoginStatusInfo})"};

class RelaysBindTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    ASSERT_EQ(0, qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack));
    // The status step reports only with a stored gateway result.
    LoginResultInfo result;
    LoginKRO::getInst().setLoginResultInfo(&result);
    host_.registerAll();
    manager_testing::NameModuleThreads(journal_);
  }
  void TearDown() override {
    host_.unregisterAll();
    ManagerFixture::TearDown();
  }

  HostJournal journal_;
  RecordingHost host_{journal_, manager().getCallbackManager()};
};

TEST_F(RelaysBindTest, ABindingReportedOffTheWorkerIsHeardThereAndTheWorkerRunsThePropagation) {
  commonlib_testing::LogCapture log;
  manager().OnBindAccountByWeChatResult(0, 1, "Alice");
  manager_testing::QuiesceModule();

  const std::string bound = "result OnBindAccountByWeChatResult(0, 1, \"Alice\")";
  Entries expected{bound};
  expected.insert(expected.end(), kStatusDelivered.begin(), kStatusDelivered.end());
  EXPECT_EQ(expected, journal_.entries());
  EXPECT_EQ("test", journal_.threadOf(bound));
  EXPECT_EQ("main worker", journal_.threadOf(kStatusDelivered[0]));
  expectPropagationRanInOrder(log);
  // The name may be the server's message: it is logged masked.
  EXPECT_FALSE(log.contains("Alice"));
}

TEST_F(RelaysBindTest, AFailedBindingIsDeliveredAndRunsNothing) {
  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([this] {
    manager().OnBindAccountByWeChatResult(412200002, 0, "");
    return 0;
  }));
  manager_testing::QuiesceModule();

  EXPECT_EQ((Entries{"result OnBindAccountByWeChatResult(412200002, 0, \"\")"}), journal_.entries());
  for (long position : stepPositions(log)) EXPECT_EQ(-1, position);
}

TEST_F(RelaysBindTest, TheEnginesBindEventReachesTheRelayOnlyForCodeZero) {
  tagLOGIN_S_BIND_WECHAT_RESULT record{};
  qor_login_testing::PutText(record.name, "Bob");
  record.bindStatus = 2;
  struct Case {
    const char* label;
    unsigned int code;
    bool withRecord;
    Entries bindings;
  };
  const std::vector<Case> cases = {
      {"record", 0, true, {"result OnBindAccountByWeChatResult(0, 2, \"Bob\")"}},
      {"no record", 0, false, {"result OnBindAccountByWeChatResult(0, 0, \"\")"}},
      {"failure", 5, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    journal_.clear();
    commonlib_testing::LogCapture log;
    if (c.withRecord) {
      qor_login_testing::InjectEvent(QOR_LOGIN_EVT_KRO_BINDACCOUNT_BY_WECHAT_RESULT, c.code, 0, record);
    } else {
      qor_login_testing::InjectEvent(QOR_LOGIN_EVT_KRO_BINDACCOUNT_BY_WECHAT_RESULT, c.code, 0);
    }
    manager_testing::QuiesceModule();

    Entries bindings;
    for (const std::string& entry : journal_.entries()) {
      if (entry.find("OnBindAccountByWeChatResult") != std::string::npos) bindings.push_back(entry);
    }
    EXPECT_EQ(c.bindings, bindings);
    EXPECT_EQ(!c.bindings.empty(), log.contains("[callconf] do login"));
  }
}

}  // namespace

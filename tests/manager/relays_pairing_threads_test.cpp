// The pairing and upload-information relays: a pair code reaches the newer
// interface only for result 0, while any result with a validity asks the
// refresh timer to move; the posted projection-code event reaches ui and winui
// on the main worker only for result 0; the pairing results carry the pairing
// telemetry; and the stored pair code is written and read under one lock from
// the host's and the engine's threads.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_utils_telemetry.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_login/events.h"
#include "qor_track/testing.h"

namespace {

using namespace loginlogic;
using Entries = std::vector<std::string>;

// No refresh runs here: a validity is reported as not applied rather than
// restarting a timer nobody asked for.
constexpr char kRestartPending[] = "pair code refresh closed";

class RelaysPairingTest : public manager_testing::HostedManagerFixture {
 protected:
  void SetUp() override {
    HostedManagerFixture::SetUp();
    manager_testing::NameModuleThreads(journal_);
  }
  void TearDown() override {
    host_.unregisterAll();  // before the pair code is cleared, so the host hears nothing of it
    LoginUtilsTelemetry::setRequestPairType(0);
    manager().UpdatePairCode("");
    HostedManagerFixture::TearDown();
  }
};

TEST_F(RelaysPairingTest, APairCodeReachesTheHostOnlyForZeroAndAnyValidityMovesTheTimer) {
  struct Case {
    int32_t result;
    int32_t validTime;
    Entries entries;
  };
  const std::vector<Case> cases = {
      {0, 600, {"notify OnRequestPairCodeNotify({PairCodeResult})"}},
      {0, 0, {"notify OnRequestPairCodeNotify({PairCodeResult})"}},
      {412100001, 120, {}},
      {412100001, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.result << " " << c.validTime);
    journal_.clear();
    commonlib_testing::LogCapture log;
    PairCodeResult code;
    code.projectCode = "4711";
    code.tmpKey = "key-1";
    code.validTime = c.validTime;

    manager().onRequestPairCodeNotify(c.result, code);

    EXPECT_EQ(c.entries, journal_.entries());
    EXPECT_EQ(c.validTime != 0,
              log.contains(std::string(kRestartPending) + ", validTime " + std::to_string(c.validTime)));
  }
}

TEST_F(RelaysPairingTest, TheProjectionCodeReachesUiAndWinuiOnTheWorkerOnlyForZero) {
  tagLOGIN_S_GET_PROJECTION_CODE_RESULT record{};
  qor_login_testing::PutText(record.projectCode, "4711");
  qor_login_testing::PutText(record.tmpKey, "key-1");
  record.validTime = 600;
  struct Case {
    const char* label;
    uint32_t result;
    bool withRecord;
    Entries entries;
  };
  const std::vector<Case> cases = {
      {"success",
       0,
       true,
       {"ui onMaxhubPairCodeChange(\"4711\", \"key-1\", 600)",
        "winui onMaxhubPairCodeChange(\"4711\", \"key-1\", 600)"}},
      {"failure", 5, true, {}},
      {"no record", 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    journal_.clear();
    const BuffMessageObject posted(c.result, 0, c.withRecord ? &record : nullptr,
                                   c.withRecord ? static_cast<int32_t>(sizeof(record)) : 0,
                                   QOR_LOGIN_EVT_GET_PROJECTION_CODE_RESULT);
    int returned = -1;
    ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([&] {
      returned = manager().maxhubPairCodeProc(posted);
      return 0;
    }));

    EXPECT_EQ(static_cast<int>(c.result), returned);
    EXPECT_EQ(c.entries, journal_.entries());
    for (const std::string& entry : c.entries) EXPECT_EQ("main worker", journal_.threadOf(entry));
  }
}

TEST_F(RelaysPairingTest, PairingAndUploadAnswersReachTheirResultsWithThePairingTelemetry) {
  LoginUtilsTelemetry::setRequestPairType(2);
  qor_track::testing::ClearJournal();
  RequestOfflinePairRes pair;
  pair.text1 = "ticket";
  RequestUploadResult upload;
  upload.text1 = "https://upload.example/put";
  upload.text2 = "application/zip";
  upload.text3 = "PUT";

  manager().OnRequestPairResult(412200013, "", pair);
  manager().OnReportPairLinkResult(3, "");
  manager().OnUnbindPairLinkResult(4, "");
  manager().onScanForJoinResult(5, "");
  manager().onRequestUploadInfoResult(6, upload);

  EXPECT_EQ((Entries{"result OnRequestPairResult(412200013, \"\", {RequestOfflinePairRes})",
                     "result OnReportPairLinkResult(3, \"\")", "result OnUnbindPairLinkResult(4, \"\")",
                     "result OnScanPairCodeForJoinResult(5, \"\")",
                     "result OnRequestUploadInfoResult(6, \"\", {RequestUploadResult})"}),
            journal_.entries());
  const auto uploaded = journal_.record<RequestUploadResult>("OnRequestUploadInfoResult");
  ASSERT_TRUE(uploaded.has_value());
  EXPECT_EQ("PUT", uploaded->text3);
  // Only the pairing result writes telemetry: its result and the kind of request sent.
  const auto written = qor_track::testing::CallsOf("Track_AddUserTrack");
  ASSERT_EQ(1u, written.size());
  EXPECT_EQ("ut_event_sdk_request_pair_result", written[0].args["eventName"].asString());
  EXPECT_EQ(R"({"result":412200013,"RequestPairType":2})", written[0].args["bodyText"].asString());
}

TEST_F(RelaysPairingTest, ThePairCodeIsWrittenAndReadWholeFromTwoThreads) {
  const std::set<std::string> written = {"", "11111111111111111111111111111", "2222"};
  std::atomic<bool> done{false};
  std::thread host([this, &done] {
    for (int i = 0; i < 2000; ++i) {
      manager().UpdatePairCode(i % 2 == 0 ? "11111111111111111111111111111" : "2222");
    }
    done = true;
  });
  size_t torn = 0;
  size_t reads = 0;
  while (!done || reads == 0) {
    if (written.count(manager().getPairCode()) == 0) ++torn;
    ++reads;
  }
  host.join();
  EXPECT_EQ(0u, torn);
  EXPECT_EQ("2222", manager().getPairCode());
}

}  // namespace

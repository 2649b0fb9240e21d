// The audio-frequency upload across its threads: a look while an upload runs
// leaves the archive and the dumps alone, and a completion racing the upload
// call leaves later looks free to pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/testing.h"
#include "upload/loginlogic_upload_audio_frequency.h"
#include "upload_road_fixture.h"

namespace {

using upload_testing::Exists;
using upload_testing::SparseFile;
using upload_testing::UploadEvents;
using upload_testing::UserTracks;
using upload_testing::WaitUntil;

// Holds or races an upload's completion against looks on the main worker. While an upload runs, a
// look must leave the folder alone; the completion then has to lift that state, or dumps would
// pile up without being packed. The manual clock or the end of a conference sets off the looks,
// and the count of upload events shows when a completion has come through.
constexpr const char* kRequest = "qor_login_request_audio_frequency_upload_info";

using AudioUploadThreadsTest = upload_testing::AudioUploadFixture;

TEST_F(AudioUploadThreadsTest, LookDuringAnUploadPacksAndDeletesNothing) {
  upload_testing::HeldReply held(*server_, "/slow");
  answerRequests(uploadUrl("/slow"));
  SparseFile(dumps_ + "/a.bin", 10);
  startConference();
  endConference();
  ASSERT_TRUE(held.waitEntered());

  // 11 MiB is over the 10 MiB periodic minimum, so the running upload is what keeps this file from
  // being packed.
  SparseFile(dumps_ + "/b.bin", 11 * 1024 * 1024);
  startConference();
  commonlib_testing::LogCapture log;
  mirt_testing::AdvanceClock(kPeriodMs);
  // The empty job queues behind the look set off by the clock, so the checks below come after that
  // look has run.
  manager_testing::RunOnMainWorker([] {});
  EXPECT_TRUE(log.contains("an upload is under way, nothing packed or deleted"));
  EXPECT_EQ(1u, archives().size());
  EXPECT_TRUE(Exists(dumps_ + "/b.bin"));
  EXPECT_EQ(1u, qor_login_testing::CallCount(kRequest));

  held.release();
  ASSERT_TRUE(WaitUntil([] { return UploadEvents() == 1; }));
  EXPECT_EQ(0, UserTracks("ut_event_sdk_upload_key_log")[0]["uploadResult"].asInt());
  ASSERT_TRUE(WaitUntil([this] { return archives().empty(); }));

  // The next look packs the dump that waited.
  server_->Reply("PUT", "/store", zel_test::MakeReply(200, ""));
  answerRequests(uploadUrl("/store"));
  mirt_testing::AdvanceClock(kPeriodMs);
  manager_testing::RunOnMainWorker([] {});
  EXPECT_FALSE(Exists(dumps_ + "/b.bin"));
  ASSERT_TRUE(WaitUntil([] { return UploadEvents() == 2; }));
}

TEST_F(AudioUploadThreadsTest, CompletionRacingTheCallLeavesLaterLooksFree) {
  server_->Reply("PUT", "/store", zel_test::MakeReply(200, ""));
  qor_http_testing::CompleteUploadsAsCallReturns(true);
  answerRequests(uploadUrl("/store"));
  // A completion handled before the call returns could leave the upload marked as running; round
  // two would then pack nothing. Events add up, hence the comparison with the round's number.
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    SparseFile(dumps_ + "/a.bin", 10);
    startConference();
    endConference();
    ASSERT_TRUE(WaitUntil([round] { return UploadEvents() == static_cast<std::size_t>(round); }));
    ASSERT_TRUE(WaitUntil([this] { return archives().empty(); }));
    EXPECT_FALSE(Exists(dumps_ + "/a.bin"));
  }
}

}  // namespace

// Key-log uploads that overlap or complete as their call returns: each
// completion acts on the zip its own upload sent.
#include <gtest/gtest.h>

#include <string>

#include "loginlogic.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_httptrans/testing.h"
#include "qor_login/upload_answers.h"
#include "upload_road_fixture.h"
#include "zelsdk_login.h"

namespace {

using qor_login_testing::AnswerFate;
using qor_login_testing::KeyLogUrlAnswer;
using upload_testing::Exists;
using upload_testing::UploadEvents;
using upload_testing::UserTracks;
using upload_testing::WaitUntil;
using upload_testing::WriteFile;

constexpr const char* kRequest = "qor_login_request_upload_keylog_url";

class KeyLogUploadThreadsTest : public upload_testing::UploadRoadFixture {
 protected:
  void TearDown() override {
    qor_http_testing::CompleteUploadsAsCallReturns(false);
    UploadRoadFixture::TearDown();
  }

  int32_t requestUpload(const std::string& zipName) { return requestKeyLogUpload(keyLogFolder_, zipName, 1); }
};

// A slow upload of one zip and a failed upload of another overlap: the late
// success deletes its own zip, the failure is counted for the other.
TEST_F(KeyLogUploadThreadsTest, OverlappingUploadsActOnTheirOwnZips) {
  WriteFile(keyLogFolder_ + "1_slow.zip", "slow");
  WriteFile(keyLogFolder_ + "2_fail.zip", "fail");
  upload_testing::HeldReply held(*server_, "/slow");
  server_->Reply("PUT", "/fail", zel_test::MakeReply(500, ""));
  qor_login_testing::ScriptAnswers(
      kRequest, {{AnswerFate::kDeliver, KeyLogUrlAnswer(0, {uploadUrl("/slow"), "application/zip", "PUT"})},
                 {AnswerFate::kDeliver, KeyLogUrlAnswer(0, {uploadUrl("/fail"), "application/zip", "PUT"})}});

  ASSERT_EQ(0, requestUpload("1_slow.zip"));
  ASSERT_TRUE(held.waitEntered());
  ASSERT_EQ(0, requestUpload("2_fail.zip"));
  ASSERT_TRUE(WaitUntil([] { return UploadEvents() == 1; }));
  held.release();

  // The success deletes its zip and asks for the next one, which fails again.
  ASSERT_TRUE(WaitUntil([] { return UploadEvents() == 3; }));
  manager_testing::QuiesceModule();
  EXPECT_FALSE(Exists(keyLogFolder_ + "1_slow.zip"));
  EXPECT_TRUE(Exists(keyLogFolder_ + "2_fail.zip"));
  const auto events = UserTracks("ut_event_sdk_upload_key_log");
  EXPECT_EQ("2_fail.zip", events[0]["uploadFileName"].asString());
  EXPECT_EQ(500, events[0]["uploadResult"].asInt());
  EXPECT_EQ("1_slow.zip", events[1]["uploadFileName"].asString());
  EXPECT_EQ(0, events[1]["uploadResult"].asInt());
  EXPECT_EQ("2_fail.zip", events[2]["uploadFileName"].asString());
  EXPECT_EQ(3u, qor_login_testing::CallCount(kRequest));
}

// A completion that runs while the upload call is still returning finds what
// its upload sent.
TEST_F(KeyLogUploadThreadsTest, CompletionRacingTheCallFindsItsZip) {
  server_->Reply("PUT", "/store", zel_test::MakeReply(200, ""));
  qor_http_testing::CompleteUploadsAsCallReturns(true);
  qor_login_testing::ScriptAnswers(
      kRequest, {{AnswerFate::kDeliver, KeyLogUrlAnswer(0, {uploadUrl(), "application/zip", "PUT"})}});
  for (const char* zip : {"1_a.zip", "2_b.zip", "3_c.zip"}) {
    WriteFile(keyLogFolder_ + zip, zip);
  }
  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, requestUpload("1_a.zip"));
  ASSERT_TRUE(WaitUntil([] { return UploadEvents() == 3; }));
  manager_testing::QuiesceModule();
  for (const char* zip : {"1_a.zip", "2_b.zip", "3_c.zip"}) {
    // The last completion deletes its zip after its telemetry.
    EXPECT_TRUE(WaitUntil([this, zip] { return !Exists(keyLogFolder_ + zip); })) << zip;
  }
  EXPECT_FALSE(log.contains("completion of an unknown upload"));
}

}  // namespace

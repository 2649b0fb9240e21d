// The feedback upload's threads: one request at a time (a second one, and a
// zip-only request, hear 1 at once while the first goes on), results on the
// request's own thread and progress on the HTTP library's, and a completion
// that races the start still reaching the waiting request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feedback_fixture.h"
#include "loginlogic.h"
#include "qor_commonlib/testing.h"
#include "qor_httptrans/testing.h"
#include "qor_login/testing.h"

namespace {

using feedback_testing::FeedbackFixture;
using feedback_testing::Recorders;
using loginlogic::LoginLogic;
using upload_testing::WaitUntil;
using upload_testing::WriteFile;

class FeedbackThreadsTest : public FeedbackFixture {
 protected:
  void TearDown() override {
    qor_login_testing::ReleaseHeldAnswers();
    qor_http_testing::CompleteUploadsAsCallReturns(false);
    FeedbackFixture::TearDown();
  }
};

// The thread id as the log shows it on each line.
std::string ThreadMark(long thread) { return "] [" + std::to_string(thread) + "] ["; }

TEST_F(FeedbackThreadsTest, RequestsMeanwhileAreRefusedAtOnceAndTheFirstGoesOn) {
  answerUploadInfo(uploadUrl(), "POST", qor_login_testing::AnswerFate::kHold);
  WriteFile(tempDir() + "/a.log", "a");
  ASSERT_EQ(0, LoginLogic::getInst().compressAndUpload(request({tempDir() + "/a.log"}), &Recorders::OnResult));
  ASSERT_TRUE(WaitUntil([] { return qor_login_testing::HeldAnswerCount() == 1; }));

  ASSERT_EQ(0, LoginLogic::getInst().compressAndUpload(request({}), &Recorders::OnResult));
  ASSERT_TRUE(Recorders::get().waitForResults(1));
  EXPECT_EQ(1, Recorders::get().results()[0].result);

  tagFeedbackFilePath path{};
  const std::string a = tempDir() + "/a.log";
  a.copy(path.path, a.size());
  const std::string archive = tempDir() + "/only.zip";
  ASSERT_EQ(0, LoginLogic::getInst().compressFiles(&path, 1, archive.c_str(), &Recorders::OnResult));
  ASSERT_TRUE(Recorders::get().waitForResults(2));
  EXPECT_EQ(1, Recorders::get().results()[1].result);
  EXPECT_FALSE(upload_testing::Exists(archive));

  EXPECT_EQ(1u, qor_login_testing::ReleaseHeldAnswers());
  ASSERT_TRUE(Recorders::get().waitForResults(3));
  EXPECT_EQ(0, Recorders::get().results()[2].result);
  EXPECT_EQ(1u, questions().size());
  EXPECT_EQ(1u, requestsTo("/store").size());

  // Once the first has ended the next request is taken.
  answerUploadInfo(uploadUrl());
  ASSERT_EQ(0, LoginLogic::getInst().compressAndUpload(request({}), &Recorders::OnResult));
  ASSERT_TRUE(Recorders::get().waitForResults(4));
  EXPECT_EQ(0, Recorders::get().results()[3].result);
}

TEST_F(FeedbackThreadsTest, TheResultComesOnTheRequestsThreadAndProgressOnTheLibrarys) {
  answerUploadInfo(uploadUrl());
  WriteFile(tempDir() + "/big.log", std::string(400000, 'z'));
  loginlogic::UserUploadInfo info = request({tempDir() + "/big.log"});
  info.progressCallback = &Recorders::OnProgress;
  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, LoginLogic::getInst().compressAndUpload(info, &Recorders::OnResult));
  ASSERT_TRUE(Recorders::get().waitForResults(1));
  const feedback_testing::Outcome outcome = Recorders::get().results()[0];
  EXPECT_EQ(0, outcome.result);
  EXPECT_NE(feedback_testing::ThisThread(), outcome.thread);

  // The request's thread is the one that named the archive.
  bool named = false;
  for (const std::string& line : log.lines()) {
    if (line.find("[FeedbackLog] compress file: ") != std::string::npos) {
      named = true;
      EXPECT_NE(std::string::npos, line.find(ThreadMark(outcome.thread))) << line;
    }
  }
  EXPECT_TRUE(named);

  const auto progress = Recorders::get().progress();
  ASSERT_FALSE(progress.empty());
  for (const auto& step : progress) {
    EXPECT_NE(outcome.thread, step.thread);
    EXPECT_EQ(progress[0].handle, step.handle);
  }
  EXPECT_NE(0u, progress[0].handle);
  EXPECT_EQ(progress.back().total, progress.back().sent);
  EXPECT_EQ(requestsTo("/store").at(0).body.size(), progress.back().total);
}

// The completion may start before the start call has returned: the request
// holds the hand-over's lock from before the start, so it is not lost.
TEST_F(FeedbackThreadsTest, ACompletionRacingTheStartStillReachesTheRequest) {
  answerUploadInfo(uploadUrl());
  qor_http_testing::CompleteUploadsAsCallReturns(true);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(0, LoginLogic::getInst().compressAndUpload(request({}), &Recorders::OnResult));
    ASSERT_TRUE(Recorders::get().waitForResults(static_cast<size_t>(round) + 1));
    EXPECT_EQ(0, Recorders::get().results()[static_cast<size_t>(round)].result);
    ASSERT_TRUE(WaitUntil([] { return !loginlogic::FeedbackLog::getInst().busy(); }));
  }
}

}  // namespace

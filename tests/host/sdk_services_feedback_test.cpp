// ILogin slot 60 end to end: the SDK host's paths reach the archive in order,
// and the upload's result and progress reach the host's result and notify
// interfaces through the login manager's relays, on the threads they belong to.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "LoginSDKInterface.h"
#include "feedback_fixture.h"
#include "host_journal.h"
#include "loginlogic.h"
#include "qor_commonlib/testing.h"
#include "zelsdk_login.h"
#include "record_fields.h"

namespace {

using upload_testing::WriteFile;

using record_fields::put;

class SdkFeedbackTest : public feedback_testing::FeedbackFixture {
 protected:
  void SetUp() override {
    FeedbackFixture::SetUp();
    host_.registerAll();
  }
  void TearDown() override {
    upload_testing::WaitUntil([] { return !loginlogic::FeedbackLog::getInst().busy(); });
    host_.unregisterAll();
    FeedbackFixture::TearDown();
  }
  static loginlogic::ILogin& sdk() { return *loginlogic::LoginModule::GetLoginService()->GetLogin(); }

  std::vector<std::string> entriesStartingWith(const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& delivery : journal_.deliveries()) {
      if (delivery.entry.compare(0, prefix.size(), prefix) == 0) found.push_back(delivery.entry);
    }
    return found;
  }
  std::thread::id threadOfFirst(const std::string& prefix) {
    for (const auto& delivery : journal_.deliveries()) {
      if (delivery.entry.compare(0, prefix.size(), prefix) == 0) return delivery.thread;
    }
    return std::thread::id();
  }

  manager_testing::HostJournal journal_;
  manager_testing::RecordingHost host_{journal_, manager().getCallbackManager()};
};

TEST_F(SdkFeedbackTest, SlotSixtyGivenThreePathsGivesThreeFilesInOrder) {
  answerUploadInfo(uploadUrl());
  // Names out of byte order, so that a sorted archive would show.
  const char paths[3][1024] = {"c.log", "a.log", "b.log"};
  ZELSDK::tagCompressAndUploadInfo info{};
  char full[3][1024] = {};
  for (int i = 0; i < 3; ++i) {
    const std::string path = tempDir() + "/" + paths[i];
    WriteFile(path, std::string(300000 + i, 'a' + i));
    put(full[i], path);
  }
  info.filePaths = full;
  info.count = 3;
  put(info.destPath, destFolder_);
  put(info.productName, "Zel");
  put(info.userName, "Sam");
  commonlib_testing::LogCapture log;

  ASSERT_EQ(0, sdk().CompressAndUploadFile(&info));
  ASSERT_TRUE(upload_testing::WaitUntil(
      [this] { return !entriesStartingWith("result OnCompressAndUploadFileResult").empty(); }));
  EXPECT_EQ(std::vector<std::string>{"result OnCompressAndUploadFileResult(0, \"\")"},
            entriesStartingWith("result OnCompressAndUploadFileResult"));

  const auto zips = feedback_testing::ZipsIn(destFolder_);
  ASSERT_EQ(1u, zips.size());
  EXPECT_EQ((std::vector<std::string>{"c.log", "a.log", "b.log"}), feedback_testing::ZipEntryNames(zips[0]));

  // Progress of the three words, the last one the whole body; on the HTTP
  // library's thread, while the result came on the request's own.
  const auto progress = entriesStartingWith("notify OnUploadFileTransProgressNotify(");
  ASSERT_FALSE(progress.empty());
  const std::string last = progress.back();
  const size_t open = last.find('(');
  const size_t firstComma = last.find(", ", open);
  const size_t secondComma = last.find(", ", firstComma + 2);
  const std::string total = last.substr(firstComma + 2, secondComma - firstComma - 2);
  const std::string sent = last.substr(secondComma + 2, last.size() - secondComma - 3);
  EXPECT_EQ(total, sent) << last;
  EXPECT_EQ(std::to_string(requestsTo("/store").at(0).body.size()), total) << last;
  const std::thread::id resultThread = threadOfFirst("result OnCompressAndUploadFileResult");
  const std::thread::id progressThread = threadOfFirst("notify OnUploadFileTransProgressNotify");
  EXPECT_NE(std::this_thread::get_id(), resultThread);
  EXPECT_NE(progressThread, resultThread);

  for (const char* relay : {"onUploadFileCallBack", "onUploadFileResult", "onUploadFileTransProgressCallBack",
                            "onUploadFileTransProgressNotify"}) {
    EXPECT_TRUE(log.contains(relay)) << relay;
  }
}

}  // namespace

// A fixture for the feedback-log upload end to end: the engine stand-in answers
// the upload-info question with the test server's address, the server takes the
// multipart upload, and the results and progress that plain function callbacks
// receive are recorded with the thread they came on.
//
// The callbacks are plain functions, so their recorders are process-wide; the
// fixture clears them before each test and, after it, waits until the request
// it started has ended, so that no late result reaches the next test.
#pragma once

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "kro_events_fixture.h"
#include "loginlogic_kro.h"
#include "multipart_body.h"
#include "qor_login/events.h"
#include "qor_login/event_records_upload.h"
#include "qor_login/scripted_answers.h"
#include "qor_login/userdata_builder.h"
#include "upload/loginlogic_upload_feedback.h"
#include "upload_road_fixture.h"

namespace feedback_testing {

constexpr const char* kUploadInfoRequest = "qor_login_get_upload_info";
constexpr const char* kFeedbackEvent = "ut_event_common_feedback";

inline long ThisThread() { return static_cast<long>(syscall(SYS_gettid)); }

// What one callback received, and on which thread.
struct Outcome {
  int32_t result = 0;
  long thread = 0;
};
struct Progress {
  uint32_t handle = 0;
  uint64_t total = 0;
  uint64_t sent = 0;
  long thread = 0;
};

class Recorders {
 public:
  static Recorders& get() {
    static Recorders* recorders = new Recorders;  // plain callbacks may come until exit
    return *recorders;
  }
  static void OnResult(int32_t result) {
    std::lock_guard<std::mutex> lock(get().mutex_);
    get().results_.push_back(Outcome{result, ThisThread()});
  }
  static void OnProgress(uint32_t handle, uint64_t total, uint64_t sent) {
    std::lock_guard<std::mutex> lock(get().mutex_);
    get().progress_.push_back(Progress{handle, total, sent, ThisThread()});
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    results_.clear();
    progress_.clear();
  }
  std::vector<Outcome> results() {
    std::lock_guard<std::mutex> lock(mutex_);
    return results_;
  }
  std::vector<Progress> progress() {
    std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
  }
  // Waits for the `count`th result; true when it came.
  bool waitForResults(size_t count) {
    return upload_testing::WaitUntil([this, count] { return results().size() >= count; });
  }

 private:
  std::mutex mutex_;
  std::vector<Outcome> results_;
  std::vector<Progress> progress_;
};

// Entry names in the order the archive holds them.
inline std::vector<std::string> ZipEntryNames(const std::string& path) {
  std::vector<std::string> names;
  unzFile archive = unzOpen64(path.c_str());
  if (archive == nullptr) return names;
  for (int more = unzGoToFirstFile(archive); more == UNZ_OK; more = unzGoToNextFile(archive)) {
    char name[1024] = {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) break;
    names.emplace_back(name);
  }
  unzClose(archive);
  return names;
}

// The archives in a folder (not below it).
inline std::vector<std::string> ZipsIn(const std::string& folder) {
  std::vector<std::string> zips;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    if (entry.path().extension() == ".zip") zips.push_back(entry.path().string());
  }
  return zips;
}

class FeedbackFixture : public upload_testing::UploadRoadFixture {
 protected:
  void SetUp() override {
    UploadRoadFixture::SetUp();
    Recorders::get().clear();
    destFolder_ = tempDir() + "/out/";
    std::filesystem::create_directories(destFolder_);
    server_->Reply("POST", "/store", zel_test::MakeReply(200, ""));
  }
  void TearDown() override {
    // The request thread ends once its result is known; wait for that.
    upload_testing::WaitUntil([] { return !loginlogic::FeedbackLog::getInst().busy(); });
    UploadRoadFixture::TearDown();
  }

  // Every upload-info question is answered with this address.
  void answerUploadInfo(const std::string& url, const std::string& method = "POST",
                        qor_login_testing::AnswerFate fate = qor_login_testing::AnswerFate::kDeliver) {
    tagLOGIN_S_UPLOAD_INFO_RESULT record{};
    qor_login_testing::PutText(record.uploadUrl, url);
    qor_login_testing::PutText(record.contentType, "application/octet-stream");
    qor_login_testing::PutText(record.method, method);
    qor_login_testing::ScriptAnswers(
        kUploadInfoRequest, {{fate, qor_login_testing::EventAnswer(QOR_LOGIN_EVT_REQUEST_UPLOAD_INFO_RESULT, 0, 0,
                                                                   kro_events_testing::BytesOf(record))}});
  }

  // The gateway login of a user: the request's user name (the form's account)
  // and the result's unified-communication account (the archive's name).
  static void loginAsUser(const std::string& userName, const std::string& ucAccount) {
    loginlogic::LoginKroInfo info;
    info.username = userName;
    loginlogic::LoginKRO::getInst().setLoginKroInfo(info);
    loginlogic::LoginResultInfo result;
    result.ucLoginAccount = ucAccount;
    loginlogic::LoginKRO::getInst().setLoginResultInfo(&result);
  }

  // A record for compressAndUpload over `paths` (its table lives in the fixture).
  loginlogic::UserUploadInfo request(const std::vector<std::string>& paths) {
    table_.assign(paths.size() * loginlogic::UserUploadInfo::kFilePathSlotSize, '\0');
    for (size_t i = 0; i < paths.size(); ++i) {
      paths[i].copy(&table_[i * loginlogic::UserUploadInfo::kFilePathSlotSize], paths[i].size());
    }
    loginlogic::UserUploadInfo info;
    info.filePath = table_.empty() ? nullptr : &table_[0];
    info.fileCount = static_cast<int32_t>(paths.size());
    info.destPath = destFolder_;
    info.productName = "Zel Meet";
    return info;
  }

  // The upload-info questions the engine was asked, in order.
  static std::vector<tagLOGIN_S_REQUEST_UPLOAD_INFO> questions() {
    std::vector<tagLOGIN_S_REQUEST_UPLOAD_INFO> found;
    for (const auto& call : qor_login_testing::Calls(kUploadInfoRequest)) {
      const auto record = call.RecordAs<tagLOGIN_S_REQUEST_UPLOAD_INFO>();
      if (record) found.push_back(*record);
    }
    return found;
  }

  // The form of the only upload the server received.
  zel_test::MultipartForm onlyForm() const {
    const auto uploads = requestsTo("/store");
    EXPECT_EQ(1u, uploads.size());
    if (uploads.empty()) return zel_test::MultipartForm();
    return zel_test::ParseMultipart(uploads[0].header("Content-Type"), uploads[0].body);
  }

  std::string destFolder_;  // with its trailing "/"

 private:
  std::string table_;
};

}  // namespace feedback_testing

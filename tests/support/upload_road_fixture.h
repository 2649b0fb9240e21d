// A fixture for the tests of the uploaders end to end: the engine's answers
// reach the event router, the uploads go to a loopback HTTPS server named by
// its certificate's host, whose CA the telemetry library hands out.
//
// The log folder lies in the test's own folder, so the key-log folder
// ("sdk_abstract_log" below it) and the mark file are the test's. Files are
// made with their sizes as sparse files; archives are read back entry by entry.
#pragma once

#include <gtest/gtest.h>
#include <json/value.h>
#include <minizip/unzip.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "https_test_server.h"
#include "kro_events_fixture.h"
#include "loginlogic.h"
#include "manager_fixture.h"
#include "platform_common/wait.h"
#include "qor_httptrans/testing.h"
#include "qor_login/scripted_answers.h"
#include "qor_login/upload_answers.h"
#include "qor_login/userdata_builder.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"
#include "upload/loginlogic_upload_audio_frequency.h"
#include "zel_utils/log_business.h"
#include "zelsdk_login.h"

namespace upload_testing {

// Waits for `done` with a generous deadline; true when it came.
// The deadline is far beyond a healthy run: under a sanitizer, with the disk busy
// writing back other tests' archives, a chain of uploads has taken over 10 s.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
  return platform_common::WaitUntil(done, deadline, std::chrono::milliseconds(2));
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file of `size` bytes that takes no disk space.
inline void SparseFile(const std::string& path, uint64_t size) {
  WriteFile(path, "");
  ASSERT_EQ(0, ::truncate(path.c_str(), static_cast<off_t>(size))) << path;
}

inline bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Entry name -> uncompressed bytes; empty when the archive cannot be read.
inline std::map<std::string, std::string> ZipEntries(const std::string& path) {
  std::map<std::string, std::string> entries;
  unzFile archive = unzOpen64(path.c_str());
  if (archive == nullptr) {
    return entries;
  }
  for (int more = unzGoToFirstFile(archive); more == UNZ_OK; more = unzGoToNextFile(archive)) {
    char name[1024] = {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(archive) != UNZ_OK) {
      break;
    }
    std::string bytes;
    char buffer[65536];
    int read = 0;
    while ((read = unzReadCurrentFile(archive, buffer, sizeof(buffer))) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(read));
    }
    unzCloseCurrentFile(archive);
    entries[name] = bytes;
  }
  unzClose(archive);
  return entries;
}

// The one-shot telemetry events of `eventName`, oldest first, with their parsed body.
inline std::vector<Json::Value> UserTracks(const std::string& eventName) {
  std::vector<Json::Value> found;
  for (const auto& call : qor_track::testing::CallsOf("Track_AddUserTrack")) {
    if (call.args["eventName"].asString() == eventName) {
      found.push_back(call.args["body"]);
    }
  }
  return found;
}

// As UserTracks, once at least `count` of them were recorded (at most 5 s):
// for events recorded after the outcome that the test waited for.
inline std::vector<Json::Value> WaitForUserTracks(const std::string& eventName, std::size_t count) {
  std::vector<Json::Value> found;
  platform_common::WaitUntil(
      [&] {
        found = UserTracks(eventName);
        return found.size() >= count;
      },
      std::chrono::seconds(5), std::chrono::milliseconds(10));
  return found;
}

// The outcomes of key-log and audio uploads alike (the "type" tells them apart).
inline std::size_t UploadEvents() { return UserTracks("ut_event_sdk_upload_key_log").size(); }

// A PUT of `path` that the server answers with 200 only once released: the
// upload stays under way meanwhile. Released at the latest when destroyed.
class HeldReply {
 public:
  HeldReply(zel_test::HttpsTestServer& server, const std::string& path)
      : entered_(std::make_shared<std::promise<void>>()), release_(std::make_shared<std::promise<void>>()) {
    auto entered = entered_;
    auto once = std::make_shared<std::once_flag>();
    std::shared_future<void> released = release_->get_future().share();
    server.On("PUT", path, [entered, once, released](const zel_test::TestRequest&) {
      std::call_once(*once, [&entered] { entered->set_value(); });
      released.wait_for(std::chrono::seconds(20));
      return zel_test::MakeReply(200, "");
    });
    enteredFuture_ = entered_->get_future();
  }
  ~HeldReply() { release(); }
  HeldReply(const HeldReply&) = delete;
  HeldReply& operator=(const HeldReply&) = delete;

  // True once the held upload reached the server.
  bool waitEntered() { return enteredFuture_.wait_for(std::chrono::seconds(10)) == std::future_status::ready; }
  void release() {
    if (!released_) {
      released_ = true;
      release_->set_value();
    }
  }

 private:
  std::shared_ptr<std::promise<void>> entered_;
  std::shared_ptr<std::promise<void>> release_;
  std::future<void> enteredFuture_;
  bool released_ = false;
};

class UploadRoadFixture : public kro_events_testing::KroEventsFixture {
 protected:
  void SetUp() override {
    KroEventsFixture::SetUp();
    logFolder_ = tempDir() + "/logs";
    std::filesystem::create_directories(logFolder_);
    commonutil::LogBusiness::SetLogPath(logFolder_);
    keyLogFolder_ = commonutil::LogBusiness::GenerateLogPath("sdk_abstract_log");
    ASSERT_FALSE(keyLogFolder_.empty());
    server_ = std::make_unique<zel_test::HttpsTestServer>();
    ASSERT_TRUE(server_->started());
    qor_http_testing::SetResolveOverride(server_->certificates().hostName(), "127.0.0.1");
    qor_track::testing::SetCertInfo(server_->certificates().caFile(), 1);
  }

  void TearDown() override {
    // Completions and what they posted have run before the folder goes.
    WaitUntil([] { return qor_http_testing::LiveUploadHandles() == 0; });
    manager_testing::QuiesceModule();
    mirt_testing::ClearRemoveFailures();
    qor_http_testing::ClearResolveOverrides();
    server_.reset();
    commonutil::LogBusiness::SetLogPath("");
    KroEventsFixture::TearDown();
  }

  // The facade's key-log request of `zipName` in `folder`.
  static int32_t requestKeyLogUpload(const std::string& folder, const std::string& zipName, uint32_t zipExists) {
    tagZelUploadKeyLogInfo info{};
    qor_login_testing::PutText(info.logFolder, folder);
    qor_login_testing::PutText(info.zipName, zipName);
    info.uploadFlag = zipExists;
    return loginlogic::LoginLogic::getInst().uploadKeyLog(&info);
  }

  // The upload URL of `path` on the test server.
  std::string uploadUrl(const std::string& path = "/store") const { return server_->url(path); }

  // The requests the server received for `path`.
  std::vector<zel_test::TestRequest> requestsTo(const std::string& path) const {
    std::vector<zel_test::TestRequest> found;
    for (const auto& request : server_->requests()) {
      if (request.path == path) {
        found.push_back(request);
      }
    }
    return found;
  }

  std::string logFolder_;
  std::string keyLogFolder_;  // with its trailing "/"
  std::unique_ptr<zel_test::HttpsTestServer> server_;
};

// The audio-frequency uploader on the manual clock, with a dump folder of the
// test's own; switched off again at the end.
class AudioUploadFixture : public UploadRoadFixture {
 protected:
  static constexpr uint64_t kClockStartMs = 1700000000000ULL;
  static constexpr uint64_t kPeriodMs = 1800000;

  void SetUp() override {
    UploadRoadFixture::SetUp();
    mirt_testing::UseManualClock(kClockStartMs);
    dumps_ = tempDir() + "/dumps";
    std::filesystem::create_directories(dumps_);
  }

  void TearDown() override {
    manager_testing::RunOnMainWorker([] { loginlogic::UploadAudioFrequency::getInst().ConfigUploadSwitcher(0); });
    qor_http_testing::CompleteUploadsAsCallReturns(false);
    UploadRoadFixture::TearDown();
    mirt_testing::UseRealClock();
  }

  // Switched on for the dump folder, in conference `confId` / `extra`.
  void startConference(const std::string& confId = "c1", const std::string& extra = "x1") {
    const std::string folder = dumps_;
    manager_testing::RunOnMainWorker([&] {
      loginlogic::UploadAudioFrequency& audio = loginlogic::UploadAudioFrequency::getInst();
      audio.ConfigUploadSwitcher(1);
      audio.ConfigUploadFolderPath(folder.c_str());
      audio.StartConf(confId.c_str(), extra.c_str());
    });
  }

  static void endConference() {
    manager_testing::RunOnMainWorker([] { loginlogic::UploadAudioFrequency::getInst().EndConf(); });
    manager_testing::QuiesceModule();
  }

  static void periodicLook() {
    mirt_testing::AdvanceClock(kPeriodMs);
    manager_testing::QuiesceModule();
  }

  // Every address request is answered with `url`.
  static void answerRequests(const std::string& url) {
    qor_login_testing::ScriptAnswers(
        "qor_login_request_audio_frequency_upload_info",
        {{qor_login_testing::AnswerFate::kDeliver,
          qor_login_testing::AudioUploadUrlAnswer(0, {url, "application/zip", "PUT"})}});
  }

  std::vector<std::string> filesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The archives of the dump folder, as paths.
  std::vector<std::string> archives() const {
    std::vector<std::string> found;
    for (const std::string& name : filesIn(dumps_)) {
      if (name.find(".zip") != std::string::npos) {
        found.push_back(dumps_ + "/" + name);
      }
    }
    return found;
  }

  // The one archive of the dump folder, "" when there is none.
  std::string archive() const {
    const std::vector<std::string> found = archives();
    return found.empty() ? std::string() : found.front();
  }

  std::string dumps_;
};

}  // namespace upload_testing

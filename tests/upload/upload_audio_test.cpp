// The audio-frequency upload: the looks at the dump folder (what is packed,
// trimmed and deleted), the periodic timer on the manual clock, and the upload
// of the archive with its one retry.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loopback_targets.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/qor_login_upload.h"
#include "qor_os_adapter/testing.h"
#include "upload/loginlogic_upload_audio_frequency.h"
#include "upload_road_fixture.h"

namespace {

using loginlogic::UploadAudioFrequency;
using upload_testing::Exists;
using upload_testing::SparseFile;
using upload_testing::UserTracks;
using upload_testing::WaitUntil;
using upload_testing::WriteFile;

// Puts sparse dump files into a folder, sets off looks at it by ending a conference or stepping
// the manual clock, and checks the archive, the address request, the log and the telemetry that
// follow. Looks run on the main worker while uploads finish on the transport's thread, so tests
// drain the worker or wait for a visible effect before they count. Expected archive names are
// worked out from the manual clock. The answer to an address request has to be set before the look
// that asks for it.
constexpr const char* kRequest = "qor_login_request_audio_frequency_upload_info";
constexpr const char* kTimerName = "loginlogic::UploadAudioFrequency::StartCheckUploadTimer";
constexpr uint64_t kMiB = 1024 * 1024;

class AudioUploadTest : public upload_testing::AudioUploadFixture {
 protected:
  void SetUp() override {
    AudioUploadFixture::SetUp();
    server_->Reply("PUT", "/store", zel_test::MakeReply(200, ""));
  }

  // The body is a plain function pointer, so the lambdas passed here cannot capture; they get the
  // instance as their argument. Callers look at the timers directly after it returns, which relies
  // on the job having run by then.
  static void onMainWorker(void (*body)(UploadAudioFrequency&)) {
    manager_testing::RunOnMainWorker([body] { body(UploadAudioFrequency::getInst()); });
  }

  static std::vector<std::string> entryNames(const std::string& zip) {
    std::vector<std::string> names;
    for (const auto& entry : upload_testing::ZipEntries(zip)) {
      names.push_back(entry.first);
    }
    return names;
  }
};

TEST_F(AudioUploadTest, PeriodicLookPacksEnoughDumpsAndAsksForAnAddress) {
  // Two files of 6 MiB make 12 MiB, past the periodic minimum of 10 MiB that neither reaches
  // alone.
  SparseFile(dumps_ + "/a.bin", 6 * kMiB);
  SparseFile(dumps_ + "/b.bin", 6 * kMiB);
  startConference();
  periodicLook();

  const std::string zip = archive();
  ASSERT_FALSE(zip.empty());
  EXPECT_EQ((std::vector<std::string>{"a.bin", "b.bin"}), entryNames(zip));
  EXPECT_EQ(std::vector<std::string>{std::filesystem::path(zip).filename().string()}, filesIn(dumps_));
  ASSERT_EQ(1u, qor_login_testing::CallCount(kRequest));
  const auto request = qor_login_testing::LastCall(kRequest)->RecordAs<tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST>();
  EXPECT_EQ(1u, request->kind);
  EXPECT_EQ(0u, request->useProxy);
  EXPECT_EQ("audio_frequency", std::string(request->uploadKind));
  // The time in the name is that of the look, one period after the clock's start; an archive made
  // at the end of a conference without a clock step carries the start time itself.
  EXPECT_EQ("c1_x1_audio_frequency_" + std::to_string(kClockStartMs + kPeriodMs) + ".zip",
            std::string(request->fileName));
  EXPECT_EQ(std::filesystem::path(zip).filename().string(), std::string(request->fileName));
}

// One look per case; the periodic look needs more than 10 MiB, the one at the
// end of the conference more than nothing.
TEST_F(AudioUploadTest, LooksTrimPackOrKeepTheDumps) {
  struct File {
    const char* name;
    uint64_t size;
  };
  // The sizes show the trimming rule: 60 MiB and then 50 MiB give 110 MiB, which passes the 100
  // MiB maximum, yet both are packed. The next file, 3.bin, is deleted while the total still reads
  // 115343360 bytes, so the maximum is tested before a file is added. In the names case ".bin"
  // need not stand at the end to make a dump, ".zip" in the name gets the file deleted instead,
  // and a name with neither is left alone.
  struct Case {
    const char* name;
    bool atEnd;
    std::vector<File> files;
    std::vector<std::string> packed;  // empty: nothing packed, nothing asked for
    std::vector<std::string> left;    // besides the archive
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"8 MiB periodic", false, {{"a.bin", 8 * kMiB}}, {}, {"a.bin"}, "no need upload, totalFileSize: 8388608"},
      {"8 MiB at the end", true, {{"a.bin", 8 * kMiB}}, {"a.bin"}, {}, "zip files, totalFileSize: 8388608"},
      {"only archives at the end", true, {{"old.zip", 10}, {"older.zip", 0}}, {}, {}, "no need upload, totalFileSize: 0"},
      {"60, 50, 5 MiB", false,
       {{"1.bin", 60 * kMiB}, {"2.bin", 50 * kMiB}, {"3.bin", 5 * kMiB}}, {"1.bin", "2.bin"}, {},
       "remove file, totalFileSize: 115343360, maxFileSize: 104857600, fileName: 3.bin"},
      {"names", true,
       {{"a.bin.old", 10}, {"a.zip.bin", 10}, {"notes.txt", 10}}, {"a.bin.old"}, {"notes.txt"},
       "remove file, fileName: a.zip.bin"},
  };
  startConference();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dumps_);
    std::filesystem::create_directories(dumps_);
    for (const File& f : c.files) {
      SparseFile(dumps_ + "/" + f.name, f.size);
    }
    // Recorded calls add up over the cases, so each case compares with the count it started from.
    const std::size_t asked = qor_login_testing::CallCount(kRequest);
    commonlib_testing::LogCapture log;
    // Ending the conference runs the look; a new one starts at once so that the next case again
    // begins inside a conference.
    if (c.atEnd) {
      endConference();
      startConference();
    } else {
      periodicLook();
    }
    EXPECT_TRUE(log.contains(c.logged));
    const std::string zip = archive();
    EXPECT_EQ(c.packed, zip.empty() ? std::vector<std::string>{} : entryNames(zip));
    EXPECT_EQ(asked + (c.packed.empty() ? 0 : 1), qor_login_testing::CallCount(kRequest));
    std::vector<std::string> left = filesIn(dumps_);
    // Both marks are needed to drop a name: a new archive has them, while an old.zip that should
    // have been deleted stays in the list and fails the comparison.
    left.erase(std::remove_if(left.begin(), left.end(),
                              [](const std::string& n) { return n.find(".zip") != std::string::npos && n.find("_audio_frequency_") != std::string::npos; }),
               left.end());
    EXPECT_EQ(c.left, left);
  }
}

// The timer fires every period while switched on; a switch-off or the end of
// the conference stops and frees it. The folder is made when missing; the
// conference texts outlive the conference.
TEST_F(AudioUploadTest, TheTimerLooksEveryPeriodUntilStopped) {
  std::filesystem::remove_all(dumps_);
  startConference("c7", "x7");
  struct stat info {};
  ASSERT_EQ(0, ::stat(dumps_.c_str(), &info));
  EXPECT_EQ(0755u, info.st_mode & 0777u);
  const auto timers = mirt_testing::ActiveTimers(kTimerName);
  ASSERT_EQ(1u, timers.size());
  EXPECT_EQ(kPeriodMs, timers[0].periodMs);
  EXPECT_EQ(MIRT_TIMER_PERIODIC, timers[0].kind);

  commonlib_testing::LogCapture log;
  // One step over three periods has to give three looks, not one; the looks run on the worker, so
  // it is drained before they are counted.
  mirt_testing::AdvanceClock(3 * kPeriodMs);
  manager_testing::QuiesceModule();
  EXPECT_EQ(3u, log.count("loadFolderPath: "));

  onMainWorker([](UploadAudioFrequency& audio) { audio.ConfigUploadSwitcher(0); });
  EXPECT_TRUE(mirt_testing::ActiveTimers(kTimerName).empty());
  onMainWorker([](UploadAudioFrequency& audio) { audio.StartConf("c8", "x8"); });
  EXPECT_TRUE(log.contains("no need upload"));
  EXPECT_TRUE(mirt_testing::ActiveTimers(kTimerName).empty());

  startConference("c9", "x9");
  endConference();
  EXPECT_TRUE(mirt_testing::ActiveTimers(kTimerName).empty());

  // After the end the last conference still names the archive.
  SparseFile(dumps_ + "/late.bin", 11 * kMiB);
  onMainWorker([](UploadAudioFrequency& audio) { audio.ConfigUploadSwitcher(1); });
  periodicLook();
  // A position of 0 means that the name begins with the texts of the c9 conference, though it has
  // ended.
  EXPECT_EQ(0u, std::string(qor_login_testing::LastCall(kRequest)->RecordAs<tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST>()->fileName)
                    .find("c9_x9_audio_frequency_"));
}

// Separators in the conference texts become "x": the archive stays in its folder.
TEST_F(AudioUploadTest, ConferenceTextsCannotLeadTheArchiveAway) {
  SparseFile(dumps_ + "/a.bin", 10);
  // "../c" becomes "..xc" and "sub\..\x" becomes "subx..xx": slashes and backslashes are replaced
  // one for one, and the dots stay.
  startConference("../c", "sub\\..\\x");
  endConference();
  const std::string zip = archive();
  ASSERT_FALSE(zip.empty());
  EXPECT_EQ(0u, std::filesystem::path(zip).filename().string().find("..xc_subx..xx_audio_frequency_"));
  for (const std::string& name : filesIn(tempDir())) {
    EXPECT_NE(0u, name.find("c_")) << name;
  }
}

// An archive that cannot be written keeps its dumps and asks for nothing.
TEST_F(AudioUploadTest, FailedPackKeepsTheDumps) {
  SparseFile(dumps_ + "/a.bin", 10);
  commonlib_testing::LogCapture log;
  // The two texts and the underscore between them take 31 + 1 + 250 = 282 characters before the
  // fixed part and the time are added.
  startConference(std::string(31, 'c'), std::string(250, 'x'));  // the archive name does not fit
  endConference();
  EXPECT_TRUE(log.contains("secure func return err: "));
  EXPECT_TRUE(Exists(dumps_ + "/a.bin"));
  EXPECT_EQ(0u, qor_login_testing::CallCount(kRequest));
}

TEST_F(AudioUploadTest, SuccessDeletesTheArchive) {
  SparseFile(dumps_ + "/a.bin", 3000);
  answerRequests(uploadUrl());
  startConference();
  endConference();
  ASSERT_TRUE(WaitUntil([] { return upload_testing::UploadEvents() == 1; }));
  manager_testing::QuiesceModule();
  // The completion deletes the archive on the transport's thread, after its telemetry.
  EXPECT_TRUE(WaitUntil([this] { return archive().empty(); }));
  const auto uploads = requestsTo("/store");
  ASSERT_EQ(1u, uploads.size());
  const std::string sent = tempDir() + "/sent.zip";
  WriteFile(sent, uploads[0].body);
  EXPECT_EQ(std::vector<std::string>{"a.bin"}, entryNames(sent));
  const Json::Value event = UserTracks("ut_event_sdk_upload_key_log")[0];
  EXPECT_EQ(1, event["type"].asInt());
  EXPECT_EQ(0, event["uploadResult"].asInt());
  EXPECT_EQ("c1_x1_audio_frequency_" + std::to_string(kClockStartMs) + ".zip", event["uploadFileName"].asString());
  // The size is reported in whole KiB, rounded down: a body of 3071 bytes gives 2, one under 1024
  // gives 0.
  EXPECT_EQ(static_cast<int>(uploads[0].body.size() / 1024), event["fileSize"].asInt());
}

// The first failure asks for a fresh address for the same archive, the second
// deletes it; both are counted with their code.
TEST_F(AudioUploadTest, SecondFailureEndsTheArchive) {
  server_->Reply("PUT", "/store", zel_test::MakeReply(500, "busy"));
  SparseFile(dumps_ + "/a.bin", 10);
  answerRequests(uploadUrl());
  commonlib_testing::LogCapture log;
  startConference();
  endConference();
  // The path is taken before the waits, because the second failure deletes the file and the name
  // could not be found afterwards.
  const std::string zip = archive();
  ASSERT_TRUE(WaitUntil([] { return upload_testing::UploadEvents() == 2; }));
  ASSERT_TRUE(WaitUntil([&] { return !Exists(zip); }));
  EXPECT_TRUE(log.contains("retry upload"));
  EXPECT_TRUE(log.contains("failed times more than one, end"));
  // The same file name in both requests shows that the retry reuses the archive and does not pack
  // again.
  const auto requests = qor_login_testing::Calls(kRequest);
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(std::string(requests[0].RecordAs<tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST>()->fileName),
            std::string(requests[1].RecordAs<tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST>()->fileName));
  for (const Json::Value& event : UserTracks("ut_event_sdk_upload_key_log")) {
    EXPECT_EQ(1, event["type"].asInt());
    // A refused upload carries the HTTP status, whereas a successful one carries 0 and not 200.
    EXPECT_EQ(500, event["uploadResult"].asInt());
  }
  EXPECT_EQ(2u, requestsTo("/store").size());
}

TEST_F(AudioUploadTest, EmptyAddressKeepsTheArchive) {
  SparseFile(dumps_ + "/a.bin", 10);
  answerRequests("");
  commonlib_testing::LogCapture log;
  startConference();
  endConference();
  ASSERT_TRUE(WaitUntil([&] { return log.contains("url error"); }));
  EXPECT_FALSE(archive().empty());
  EXPECT_EQ(0u, upload_testing::UploadEvents());
  EXPECT_EQ(0u, server_->requestCount());
}

// With access type 1 the upload goes to the signal proxy and not through the
// login's proxy (which here leads nowhere); the request still tells the engine
// that a proxy is configured.
TEST_F(AudioUploadTest, SignalProxyTakesTheUploadPastTheLoginsProxy) {
  const uint16_t closed = zel_test::ClosedLoopbackPort();
  manager().updateLoginManagerInfo([closed](loginlogic::LoginManagerInfo& info) {
    info.authInfo.networkMode.accessType = 1;
    info.proxyInfo.m_strProxyServer = "127.0.0.1";
    info.proxyInfo.m_iProxyPort = closed;
  });
  loginlogic::LoginResultInfo result;
  loginlogic::SiteInfo site;
  // The site gives a host without a port, while the address below carries the server's port; the
  // upload arrives only if the host is swapped and the port of the address is kept.
  site.vekSignalProxyUri = server_->certificates().hostName();
  result.siteInfoList.push_back(site);
  loginlogic::LoginKRO::getInst().setLoginResultInfo(&result);
  qor_http_testing::SetResolveOverride("far.test.local", "");  // never resolved

  SparseFile(dumps_ + "/a.bin", 10);
  const std::string given = "https://far.test.local:" + std::to_string(server_->port()) + "/store";
  answerRequests(given);
  startConference();
  endConference();
  ASSERT_TRUE(WaitUntil([] { return upload_testing::UploadEvents() == 1; }));
  EXPECT_EQ(1u, requestsTo("/store").size());
  EXPECT_EQ(0, UserTracks("ut_event_sdk_upload_key_log")[0]["uploadResult"].asInt());
  EXPECT_EQ(1u, qor_login_testing::LastCall(kRequest)->RecordAs<tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST>()->useProxy);
}

TEST_F(AudioUploadTest, LookOutsideAConferenceTouchesNothing) {
  // The instance is shared by the whole process and remembers its conference, so a fresh process
  // is the way to meet one where no conference was started.
  runInFreshProcess([this] {
    // An end look inside a conference deletes such a file, as the case with only archives shows,
    // so its survival proves that the look returned early.
    SparseFile(dumps_ + "/a.zip", 10);
    commonlib_testing::LogCapture log;
    UploadAudioFrequency& audio = UploadAudioFrequency::getInst();
    audio.ConfigUploadSwitcher(1);
    audio.ConfigUploadFolderPath(dumps_.c_str());
    audio.EndConf();
    EXPECT_TRUE(log.contains("not in conf, return"));
    EXPECT_TRUE(Exists(dumps_ + "/a.zip"));
  });
}

}  // namespace

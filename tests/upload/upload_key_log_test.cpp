// The key-log upload end to end: the tidy-up of the key-log folder after a
// login, the requests the facade refuses, the answers it drops, the chain of
// uploads, failure counting, zipping of the current logs and the mark file of
// zips held open elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "loginlogic.h"
#include "loginlogic_callconf.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loopback_targets.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_httptrans/testing.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/event_records_upload.h"
#include "qor_login/events.h"
#include "qor_login/qor_login_upload.h"
#include "qor_login/upload_answers.h"
#include "qor_login/userdata_builder.h"
#include "qor_os_adapter/testing.h"
#include "upload_road_fixture.h"
#include "zelsdk_login.h"

namespace {

using loginlogic::LoginLogic;
using qor_login_testing::AnswerFate;
using qor_login_testing::PutText;
using upload_testing::Exists;
using upload_testing::ReadFile;
using upload_testing::SparseFile;
using upload_testing::UploadEvents;
using upload_testing::UserTracks;
using upload_testing::WaitUntil;
using upload_testing::WriteFile;

constexpr const char* kRequest = "qor_login_request_upload_keylog_url";
constexpr int kBadParameter = 412200002;

class KeyLogUploadTest : public upload_testing::UploadRoadFixture {
 protected:
  void SetUp() override {
    UploadRoadFixture::SetUp();
    server_->Reply("PUT", "/store", zel_test::MakeReply(200, ""));
  }

  // Every key-log request is answered with the test server's address.
  void answerRequests(int code = 0, const std::string& url = std::string()) {
    qor_login_testing::ScriptAnswers(
        kRequest, {{AnswerFate::kDeliver,
                    qor_login_testing::KeyLogUrlAnswer(
                        code, {url.empty() ? uploadUrl() : url, "application/zip", "PUT"})}});
  }

  std::string keyLog(const std::string& name) const { return keyLogFolder_ + name; }

  static int32_t checkAfterLogin() {
    int32_t result = -1;
    manager_testing::RunOnMainWorker([&result] { result = LoginLogic::getInst().checkUploadKeyLog(); });
    return result;
  }

  // The zip names the engine was asked for, in order.
  static std::vector<std::string> requestedZips() {
    std::vector<std::string> names;
    for (const auto& call : qor_login_testing::Calls(kRequest)) {
      const auto request = call.RecordAs<tagLOGIN_S_KEYLOG_URL_REQUEST>();
      names.push_back(request ? request->zipName : "<no record>");
    }
    return names;
  }

  // An engine answer as the engine would send it for this folder.
  tagLOGIN_S_UPLOAD_INFO_RESULT answerFor(const std::string& folder, const std::string& zipName,
                                          uint32_t zipExists) const {
    tagLOGIN_S_UPLOAD_INFO_RESULT record{};
    PutText(record.folder, folder);
    PutText(record.zipName, zipName);
    PutText(record.uploadUrl, uploadUrl());
    PutText(record.contentType, "application/zip");
    PutText(record.method, "PUT");
    record.zipExists = zipExists;
    return record;
  }
};

// Names and sizes decide what stays: <confId>_<pid>.zip of 1 to 52428800 bytes.
// Only the first fit zip in byte order is asked for; other files are not looked at.
TEST_F(KeyLogUploadTest, TidyUpAfterLoginKeepsFitZipsAndAsksForTheFirst) {
  struct Entry {
    const char* name;
    uint64_t size;
    bool stays;
  };
  const Entry entries[] = {
      {"123_456.zip", 10, true},     {"abc.zip", 10, false},        {"_456.zip", 10, false},
      {"123_.zip", 10, false},       {"9_max.zip", 52428800, true}, {"9_over.zip", 52428801, false},
      {"9_empty.zip", 0, false},     {"notes.txt", 0, true},
  };
  for (const Entry& e : entries) {
    SparseFile(keyLog(e.name), e.size);
  }
  commonlib_testing::LogCapture log;
  EXPECT_EQ(0, checkAfterLogin());
  for (const Entry& e : entries) {
    EXPECT_EQ(e.stays, Exists(keyLog(e.name))) << e.name;
  }
  ASSERT_EQ(std::vector<std::string>{"123_456.zip"}, requestedZips());
  const auto request = qor_login_testing::LastCall(kRequest)->RecordAs<tagLOGIN_S_KEYLOG_URL_REQUEST>();
  EXPECT_EQ(keyLogFolder_, std::string(request->folder));
  EXPECT_EQ(1u, request->zipExists);
  EXPECT_TRUE(log.contains("file too large. filesize: 52428801, confId: [9], pid: [over]"));
  EXPECT_TRUE(Exists(logFolder_ + "/mark_remove_failed.txt"));
}

// A request the engine refuses is answered with its code and ends there.
TEST_F(KeyLogUploadTest, RefusedRequestsGiveTheEnginesCode) {
  WriteFile(keyLog("1_1.zip"), "zip");
  answerRequests();
  qor_login_testing::ForceResult(kRequest, 5);
  EXPECT_EQ(5, checkAfterLogin());
  EXPECT_EQ(5, requestKeyLogUpload(keyLogFolder_, "1_1.zip", 1));
  manager_testing::QuiesceModule();
  EXPECT_EQ(2u, qor_login_testing::CallCount(kRequest));
  EXPECT_TRUE(Exists(keyLog("1_1.zip")));
  EXPECT_EQ(0u, server_->requestCount());
  EXPECT_EQ(0u, UploadEvents());
}

TEST_F(KeyLogUploadTest, TidyUpWithoutFitZipAsksForNothing) {
  SparseFile(keyLog("abc.zip"), 10);
  EXPECT_EQ(0, checkAfterLogin());
  EXPECT_EQ(0u, qor_login_testing::CallCount(kRequest));
}

// Before the log folder is known no bare name may resolve against the current folder.
TEST_F(KeyLogUploadTest, TidyUpWithoutALogFolderTouchesNoFile) {
  commonutil::LogBusiness::SetLogPath("");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(tempDir());
  WriteFile(tempDir() + "/5_5.zip", "zip");
  WriteFile(tempDir() + "/mark_remove_failed.txt", "5_5.zip\n");
  const int32_t result = checkAfterLogin();
  std::filesystem::current_path(before);
  EXPECT_EQ(0, result);
  EXPECT_TRUE(Exists(tempDir() + "/5_5.zip"));
  EXPECT_EQ("5_5.zip\n", ReadFile(tempDir() + "/mark_remove_failed.txt"));
  EXPECT_EQ(0u, qor_login_testing::CallCount(kRequest));
}

// The facade takes a bare zip name of the key-log folder, however that folder
// is spelled, and sends the module's own spelling; anything else is refused.
TEST_F(KeyLogUploadTest, RequestsNamingAnotherFileAreRefused) {
  std::filesystem::create_symlink(keyLogFolder_, tempDir() + "/link");
  const std::string plain = keyLogFolder_.substr(0, keyLogFolder_.size() - 1);
  struct Case {
    std::string folder;
    std::string zipName;
    bool sent;
  };
  const Case cases[] = {
      {keyLogFolder_, "1_1.zip", true},
      {plain, "1_1.zip", true},
      {logFolder_ + "/./sdk_abstract_log", "1_1.zip", true},
      {tempDir() + "/link", "1_1.zip", true},
      {keyLogFolder_, "", false},
      {keyLogFolder_, "../1_1.zip", false},
      {keyLogFolder_, "sub/1_1.zip", false},
      {keyLogFolder_, ".", false},
      {keyLogFolder_, "..", false},
      {logFolder_, "1_1.zip", false},
      {tempDir(), "1_1.zip", false},
      {keyLogFolder_ + "missing", "1_1.zip", false},
      {"", "1_1.zip", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " | " + c.zipName);
    const std::size_t before = qor_login_testing::CallCount(kRequest);
    commonlib_testing::LogCapture log;
    const int32_t result = requestKeyLogUpload(c.folder, c.zipName, 1);
    EXPECT_EQ(c.sent ? 0 : kBadParameter, result);
    EXPECT_EQ(before + (c.sent ? 1 : 0), qor_login_testing::CallCount(kRequest));
    EXPECT_EQ(!c.sent, log.contains("uploadKeyLog refused"));
    if (c.sent) {
      const auto request = qor_login_testing::LastCall(kRequest)->RecordAs<tagLOGIN_S_KEYLOG_URL_REQUEST>();
      EXPECT_EQ(keyLogFolder_, std::string(request->folder));
      EXPECT_EQ(c.zipName, std::string(request->zipName));
      EXPECT_EQ(1u, request->zipExists);
    }
  }
  EXPECT_EQ(kBadParameter, LoginLogic::getInst().uploadKeyLog(nullptr));
}

// An answer is acted on only when it names a zip of the key-log folder.
TEST_F(KeyLogUploadTest, AnswersNamingAnotherFileAreDropped) {
  const std::string outside = tempDir() + "/7_7.zip";
  WriteFile(outside, "outside");
  WriteFile(logFolder_ + "/a.log", "log");
  struct Case {
    std::string folder;
    std::string zipName;
    uint32_t zipExists;
  };
  const Case cases[] = {
      {tempDir(), "7_7.zip", 1},
      {keyLogFolder_, "../../7_7.zip", 1},
      {logFolder_, "8_8.zip", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " | " + c.zipName);
    commonlib_testing::LogCapture log;
    deliver(QOR_LOGIN_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT, 0, 0,
            kro_events_testing::BytesOf(answerFor(c.folder, c.zipName, c.zipExists)));
    EXPECT_TRUE(log.contains("key-log answer dropped"));
  }
  EXPECT_EQ(0u, server_->requestCount());
  EXPECT_TRUE(Exists(outside));
  EXPECT_FALSE(Exists(logFolder_ + "/8_8.zip"));
  EXPECT_EQ(0u, UploadEvents());
}

TEST_F(KeyLogUploadTest, RefusedRequestZipsSendsAndDeletesNothing) {
  WriteFile(keyLog("a.log"), "log");
  WriteFile(keyLog("old_1.zip"), "backup");
  commonlib_testing::LogCapture log;
  deliver(QOR_LOGIN_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT, 412, 0,
          kro_events_testing::BytesOf(answerFor(keyLogFolder_, "3_3.zip", 0)));
  EXPECT_TRUE(log.contains("OnRequestUploadKeyLogUrlResult, result: 0"));
  EXPECT_TRUE(log.contains("anonymous login, no need to compress"));
  EXPECT_FALSE(Exists(keyLog("3_3.zip")));
  EXPECT_TRUE(Exists(keyLog("old_1.zip")));
  EXPECT_EQ(0u, server_->requestCount());
}

// Each success deletes its zip and asks for the next; the chain ends when the
// folder holds no zip.
TEST_F(KeyLogUploadTest, SuccessesChainThroughTheFolder) {
  WriteFile(keyLog("1_a.zip"), "first zip");
  WriteFile(keyLog("2_b.zip"), std::string(3000, 'z'));
  answerRequests();
  EXPECT_EQ(0, checkAfterLogin());

  ASSERT_TRUE(WaitUntil([this] { return UploadEvents() == 2 && !Exists(keyLog("2_b.zip")); }));
  manager_testing::QuiesceModule();
  EXPECT_FALSE(Exists(keyLog("1_a.zip")));
  EXPECT_EQ((std::vector<std::string>{"1_a.zip", "2_b.zip"}), requestedZips());
  const auto uploads = requestsTo("/store");
  ASSERT_EQ(2u, uploads.size());
  EXPECT_EQ("first zip", uploads[0].body);
  EXPECT_EQ("application/zip", uploads[0].header("Content-Type"));
  EXPECT_EQ(3000u, uploads[1].body.size());

  const auto events = UserTracks("ut_event_sdk_upload_key_log");
  EXPECT_EQ(0, events[0]["type"].asInt());
  EXPECT_EQ(0, events[0]["uploadResult"].asInt());
  EXPECT_EQ("1_a.zip", events[0]["uploadFileName"].asString());
  EXPECT_EQ("2_b.zip", events[1]["uploadFileName"].asString());
  EXPECT_EQ(2, events[1]["fileSize"].asInt());  // 3000 bytes in KiB
}

// A failed upload keeps its zip for two more tries and asks for nothing more;
// an anonymous login gives it no second try.
TEST_F(KeyLogUploadTest, FailuresKeepTheZipUntilTheThird) {
  server_->Reply("PUT", "/store", zel_test::MakeReply(403, "quota exceeded"));
  for (const bool anonymous : {false, true}) {
    SCOPED_TRACE(anonymous ? "anonymous" : "account");
    qor_track::testing::ClearJournal();
    manager().updateLoginManagerInfo(
        [anonymous](loginlogic::LoginManagerInfo& info) { info.authInfo.isAnonymous = anonymous ? 1 : 0; });
    const std::string zip = anonymous ? "5_anon.zip" : "5_user.zip";
    WriteFile(keyLog(zip), "zip");
    WriteFile(keyLog("6_next.zip"), "next");
    answerRequests();
    const std::size_t tries = anonymous ? 1 : 3;
    for (std::size_t attempt = 1; attempt <= tries; ++attempt) {
      SCOPED_TRACE(attempt);
      commonlib_testing::LogCapture log;
      const std::size_t asked = qor_login_testing::CallCount(kRequest);
      ASSERT_EQ(0, requestKeyLogUpload(keyLogFolder_, zip, 1));
      ASSERT_TRUE(WaitUntil([&] { return UploadEvents() == attempt; }));
      manager_testing::QuiesceModule();
      if (attempt == tries) {
        // The completion deletes the zip on the transport's thread, after its telemetry.
        EXPECT_TRUE(WaitUntil([&] { return !Exists(keyLog(zip)); }));
      } else {
        EXPECT_TRUE(Exists(keyLog(zip)));
      }
      EXPECT_EQ(asked + 1, qor_login_testing::CallCount(kRequest)) << "no next zip after a failure";
      EXPECT_TRUE(WaitUntil([&] { return log.contains("stHttpBody = quota exceeded"); }));
    }
    const auto events = UserTracks("ut_event_sdk_upload_key_log");
    EXPECT_EQ(403, events.back()["uploadResult"].asInt());
    EXPECT_EQ(zip, events.back()["uploadFileName"].asString());
    EXPECT_TRUE(Exists(keyLog("6_next.zip")));
  }
}

// The login's proxy carries the upload only when the URL was not turned towards
// the signal proxy and no intranet proxy is configured (item 24).
TEST_F(KeyLogUploadTest, LoginsProxyOnlyForAPlainUrlWithoutIntranetProxy) {
  const uint16_t closed = zel_test::ClosedLoopbackPort();
  struct Case {
    const char* name;
    int32_t accessType;
    int32_t intranetProxy;
    bool viaLoginProxy;
  };
  const Case cases[] = {
      {"plain", 0, 0, true},
      {"intranet proxy", 0, 1, false},
      {"signal proxy", 1, 0, false},
  };
  loginlogic::LoginResultInfo result;
  loginlogic::SiteInfo site;
  site.vekSignalProxyUri = server_->certificates().hostName();
  result.siteInfoList.push_back(site);
  loginlogic::LoginKRO::getInst().setLoginResultInfo(&result);
  qor_http_testing::SetResolveOverride("far.test.local", "");
  answerRequests(0, "https://far.test.local:" + std::to_string(server_->port()) + "/store");
  qor_http_testing::RecordRequests(true);
  std::size_t events = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qor_http_testing::ClearRecordedRequests();
    manager().updateLoginManagerInfo([&c, closed](loginlogic::LoginManagerInfo& info) {
      info.authInfo.networkMode.accessType = c.accessType;
      info.proxyInfo.m_strProxyServer = "127.0.0.1";
      info.proxyInfo.m_iProxyPort = closed;
    });
    QorSetGlobalInt32Cfg(24, c.intranetProxy);
    WriteFile(keyLog("1_1.zip"), "zip");
    ASSERT_EQ(0, requestKeyLogUpload(keyLogFolder_, "1_1.zip", 1));
    ASSERT_TRUE(WaitUntil([&] { return UploadEvents() == events + 1; }));
    ++events;
    manager_testing::QuiesceModule();
    std::vector<qor_http_testing::RecordedRequest> uploads;
    for (const auto& request : qor_http_testing::RecordedRequests()) {
      if (request.kind == "upload") uploads.push_back(request);
    }
    ASSERT_EQ(1u, uploads.size());
    EXPECT_EQ(c.viaLoginProxy ? "127.0.0.1" : "", uploads[0].proxy);
    EXPECT_EQ(c.accessType == 1, uploads[0].url.find("mg.test.local") != std::string::npos) << uploads[0].url;
  }
  qor_http_testing::RecordRequests(false);
}

// Without a started upload nothing is counted or deleted: no address, a
// record that cannot be built (a URL of 2048 characters, a token too long for
// its header), a method the library refuses, a zip that is not there.
TEST_F(KeyLogUploadTest, UploadsThatNeverStartCountNothing) {
  WriteFile(keyLog("4_4.zip"), "zip");
  struct Case {
    const char* name;
    std::string url;
    std::string zipName;
    std::string method;
    std::string token;
  };
  const Case cases[] = {
      {"empty address", "", "4_4.zip", "PUT", ""},
      {"address filling its field", "https://" + std::string(2040, 'u'), "4_4.zip", "PUT", ""},
      {"record not built", uploadUrl(), "4_4.zip", "PUT", std::string(1024, 't')},
      {"lower-case method", uploadUrl(), "4_4.zip", "post", ""},
      {"missing zip", uploadUrl(), "4_gone.zip", "PUT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loginlogic::LoginResultInfo login;
    login.kroToken = c.token;
    loginlogic::LoginKRO::getInst().setLoginResultInfo(&login);
    commonlib_testing::LogCapture log;
    tagLOGIN_S_UPLOAD_INFO_RESULT answer = answerFor(keyLogFolder_, c.zipName, 1);
    // As the engine fills the field: a URL as long as the field has no terminator.
    std::memset(answer.uploadUrl, 0, sizeof(answer.uploadUrl));
    std::memcpy(answer.uploadUrl, c.url.data(), std::min(c.url.size(), sizeof(answer.uploadUrl)));
    PutText(answer.method, c.method);
    deliver(QOR_LOGIN_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT, 0, 0, kro_events_testing::BytesOf(answer));
    EXPECT_TRUE(log.contains("upload key log error: "));
  }
  EXPECT_EQ(0u, UploadEvents());
  EXPECT_TRUE(Exists(keyLog("4_4.zip")));
  EXPECT_EQ(0u, server_->requestCount());
}

// Without the zip the logs of the key-log folder and the three files of the
// folders above are zipped into it; only then are the backup zips deleted.
TEST_F(KeyLogUploadTest, MissingZipIsMadeFromTheCurrentLogs) {
  std::filesystem::create_directories(logFolder_ + "/mmr");
  WriteFile(logFolder_ + "/sdk_api_info.txt", "api info");
  WriteFile(logFolder_ + "/sdk_api_info_1.zip", "api backup");
  WriteFile(logFolder_ + "/mmr/mmr_connection_error.txt", "mmr errors");
  WriteFile(keyLog("a.log"), "log a");
  WriteFile(keyLog("b.txt"), "text b");
  WriteFile(keyLog("old_1.zip"), "old backup");
  WriteFile(keyLog("c.dat"), "not a log");
  answerRequests();
  ASSERT_EQ(0, requestKeyLogUpload(keyLogFolder_, "7_7.zip", 0));
  ASSERT_TRUE(WaitUntil([this] { return UploadEvents() == 1; }));
  manager_testing::QuiesceModule();

  const auto uploads = requestsTo("/store");
  ASSERT_EQ(1u, uploads.size());
  const std::string sent = tempDir() + "/sent.zip";
  WriteFile(sent, uploads[0].body);
  EXPECT_EQ((std::map<std::string, std::string>{{"a.log", "log a"},
                                                {"b.txt", "text b"},
                                                {"old_1.zip", "old backup"},
                                                {"sdk_api_info.txt", "api info"},
                                                {"sdk_api_info_1.zip", "api backup"},
                                                {"mmr_connection_error.txt", "mmr errors"}}),
            upload_testing::ZipEntries(sent));
  EXPECT_FALSE(Exists(keyLog("old_1.zip")));
  EXPECT_FALSE(Exists(keyLog("sdk_api_info_1.zip")));
  EXPECT_FALSE(Exists(keyLog("7_7.zip"))) << "deleted after its upload";
  EXPECT_TRUE(Exists(logFolder_ + "/sdk_api_info_1.zip"));
  EXPECT_TRUE(Exists(keyLog("a.log")));
}

// Zipping that fails (the zip's path is taken by a folder) keeps the backup
// zips; the upload is still tried and refused, so nothing is counted.
TEST_F(KeyLogUploadTest, FailedZippingKeepsTheBackupZips) {
  WriteFile(keyLog("a.log"), "log a");
  WriteFile(keyLog("old_1.zip"), "old backup");
  std::filesystem::create_directories(keyLog("7_7.zip"));
  answerRequests();
  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, requestKeyLogUpload(keyLogFolder_, "7_7.zip", 0));
  ASSERT_TRUE(WaitUntil([&] { return log.contains("upload key log error: "); }));
  manager_testing::QuiesceModule();
  EXPECT_FALSE(log.contains("Clean Key log files"));
  EXPECT_TRUE(Exists(keyLog("old_1.zip")));
  EXPECT_TRUE(Exists(keyLog("a.log")));
  EXPECT_EQ(0u, UploadEvents());
  EXPECT_EQ(0u, server_->requestCount());
}

// Event 14 of the conference module asks for its zip when its record names the
// key-log folder; a record naming another folder is refused and logged.
TEST_F(KeyLogUploadTest, ConferenceEventAsksOnlyForZipsOfTheKeyLogFolder) {
  struct Case {
    std::string folder;
    bool sent;
  };
  const Case cases[] = {{keyLogFolder_, true}, {logFolder_, false}, {tempDir(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    tagZelUploadKeyLogInfo record{};
    PutText(record.logFolder, c.folder);
    PutText(record.zipName, "c1_9.zip");
    const std::size_t before = qor_login_testing::CallCount(kRequest);
    commonlib_testing::LogCapture log;
    loginlogic::CallConfManager::callConfCallBack(14, 0, 0, &record, static_cast<int>(sizeof(record)));
    EXPECT_EQ(before + (c.sent ? 1 : 0), qor_login_testing::CallCount(kRequest));
    EXPECT_EQ(!c.sent, log.contains("uploadKeyLog refused: the folder is not the key-log folder"));
    if (c.sent) {
      const auto request = qor_login_testing::LastCall(kRequest)->RecordAs<tagLOGIN_S_KEYLOG_URL_REQUEST>();
      EXPECT_EQ("c1_9.zip", std::string(request->zipName));
      EXPECT_EQ(0u, request->zipExists);
    }
  }
}

// A zip another process holds open is written to the mark file and passed by
// until its retried deletion works; the mark file always exists.
TEST_F(KeyLogUploadTest, ZipsHeldOpenAreMarkedAndRetried) {
  const std::string markFile = logFolder_ + "/mark_remove_failed.txt";
  WriteFile(keyLog("5_5.zip"), "held open");
  WriteFile(keyLog("6_6.zip"), "free");
  mirt_testing::FailRemoveAsInUse("5_5.zip");
  answerRequests();
  ASSERT_EQ(0, requestKeyLogUpload(keyLogFolder_, "5_5.zip", 1));
  ASSERT_TRUE(WaitUntil([this] { return UploadEvents() == 2 && !Exists(keyLog("6_6.zip")); }));
  manager_testing::QuiesceModule();
  EXPECT_EQ((std::vector<std::string>{"5_5.zip", "6_6.zip"}), requestedZips());
  EXPECT_EQ("5_5.zip\n", ReadFile(markFile));

  // Still held at the next login: neither deleted nor asked for.
  EXPECT_EQ(0, checkAfterLogin());
  EXPECT_TRUE(Exists(keyLog("5_5.zip")));
  EXPECT_EQ(2u, qor_login_testing::CallCount(kRequest));
  EXPECT_EQ("5_5.zip\n", ReadFile(markFile));

  // Released: the retry deletes it, the list is empty.
  mirt_testing::ClearRemoveFailures();
  EXPECT_EQ(0, checkAfterLogin());
  EXPECT_FALSE(Exists(keyLog("5_5.zip")));
  EXPECT_TRUE(Exists(markFile));
  EXPECT_EQ("", ReadFile(markFile));
  EXPECT_EQ(2u, qor_login_testing::CallCount(kRequest));
}

// Retries delete names of the key-log folder only; a line naming a path is dropped.
TEST_F(KeyLogUploadTest, MarkFileLinesNameFilesOfTheKeyLogFolderOnly) {
  const std::string markFile = logFolder_ + "/mark_remove_failed.txt";
  WriteFile(logFolder_ + "/outside.zip", "outside");
  std::filesystem::create_directories(keyLogFolder_ + "sub");
  WriteFile(keyLog("sub/9_9.zip"), "below");
  WriteFile(keyLog("4_4.zip"), "listed");
  WriteFile(keyLog("8_8.zip"), "held");
  WriteFile(markFile, "../outside.zip\r\nsub/9_9.zip\n4_4.zip\r\n\n8_8.zip\n");
  mirt_testing::FailRemoveAsInUse("8_8.zip");
  EXPECT_EQ(0, checkAfterLogin());
  EXPECT_TRUE(Exists(logFolder_ + "/outside.zip"));
  EXPECT_TRUE(Exists(keyLog("sub/9_9.zip")));
  EXPECT_FALSE(Exists(keyLog("4_4.zip"))) << "joined with the key-log folder";
  EXPECT_TRUE(Exists(keyLog("8_8.zip")));
  EXPECT_EQ("8_8.zip\n", ReadFile(markFile));
  EXPECT_EQ(0u, qor_login_testing::CallCount(kRequest));
}

// A deletion that fails for another reason leaves no trace in the mark file,
// and the chain passes that zip by instead of sending it again and again.
TEST_F(KeyLogUploadTest, ZipThatCannotBeDeletedIsNotSentAgain) {
  WriteFile(keyLog("1_stuck.zip"), "stuck");
  WriteFile(keyLog("2_next.zip"), "next");
  // While its upload runs the zip turns into a folder with a file: removing
  // it fails with an error other than 32.
  server_->On("PUT", "/stuck", [this](const zel_test::TestRequest&) {
    std::filesystem::remove(keyLog("1_stuck.zip"));
    std::filesystem::create_directories(keyLog("1_stuck.zip"));
    WriteFile(keyLog("1_stuck.zip/inside"), "x");
    return zel_test::MakeReply(200, "");
  });
  qor_login_testing::ScriptAnswers(
      kRequest,
      {{AnswerFate::kDeliver, qor_login_testing::KeyLogUrlAnswer(0, {uploadUrl("/stuck"), "application/zip", "PUT"})},
       {AnswerFate::kDeliver, qor_login_testing::KeyLogUrlAnswer(0, {uploadUrl(), "application/zip", "PUT"})}});
  ASSERT_EQ(0, requestKeyLogUpload(keyLogFolder_, "1_stuck.zip", 1));
  ASSERT_TRUE(WaitUntil([this] { return !Exists(keyLog("2_next.zip")); }));
  manager_testing::QuiesceModule();
  EXPECT_EQ((std::vector<std::string>{"1_stuck.zip", "2_next.zip"}), requestedZips());
  EXPECT_EQ("", ReadFile(logFolder_ + "/mark_remove_failed.txt"));
  EXPECT_TRUE(Exists(keyLog("1_stuck.zip")));
}

}  // namespace

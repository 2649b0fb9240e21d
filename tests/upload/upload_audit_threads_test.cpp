// The image-audit upload from the engine's answer to the utility module's
// report: one report per record, with the code and status of its outcome, the
// audit telemetry beside it, the signal-proxy turn, and a handle used twice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "qor_commonlib/testing.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_login/events.h"
#include "upload_road_fixture.h"
#include "zel_utils/testing.h"

namespace {

using qor_login_testing::PutText;
using upload_testing::WaitUntil;

// Delivers made-up engine answers to the module and checks what comes out at the utility module,
// the telemetry and the server. The answer's code and status decide whether the record's file is
// uploaded at all; the completion, or the step that stopped the upload, then makes the one report.
// Reports are read from a journal of calls, filtered by function name, so set-up clears it before
// each test. Completions come on other threads: tests wait for the first report, and those that
// count reports then wait for the transport as well, so that a second one would be seen too.
std::vector<commonutil::testing::AuditCall> UploadReports() {
  std::vector<commonutil::testing::AuditCall> found;
  for (const auto& call : commonutil::testing::AuditCalls()) {
    if (call.function == "OnUploadAuditFileCallback") found.push_back(call);
  }
  return found;
}

class AuditUploadTest : public upload_testing::UploadRoadFixture {
 protected:
  void SetUp() override {
    UploadRoadFixture::SetUp();
    image_ = tempDir() + "/audit.png";
    upload_testing::WriteFile(image_, std::string(3000, 'p'));
    commonutil::testing::ClearAuditCalls();
  }
  // The two hooks are switched off here because the tests that set them end without doing so; left
  // on, they would act on the uploads of the test that runs next.
  void TearDown() override {
    qor_http_testing::RepeatUploadHandle(0);
    qor_http_testing::CompleteUploadsAsCallReturns(false);
    UploadRoadFixture::TearDown();
  }

  // The task id is made from the file id, so "file-17" gives "task-file-17" and the telemetry
  // check can tell them apart. The user data comes back unchanged in the report, which ties a
  // report to its record.
  tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO Record(const std::string& url, uint32_t userData = 0xA5A5u,
                                            const std::string& fileId = "file-17",
                                            const std::string& method = "PUT") const {
    tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO record{};
    PutText(record.fileId, fileId.c_str());
    PutText(record.url, url.c_str());
    PutText(record.contentType, "image/png");
    PutText(record.method, method.c_str());
    PutText(record.filePath, image_.c_str());
    PutText(record.taskId, ("task-" + fileId).c_str());
    record.userData = userData;
    return record;
  }
  void Deliver(unsigned int code, unsigned int status, const tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO& record) {
    deliver(QOR_LOGIN_EVT_GENERATE_IMAGE_AUDIT_JOB_RESULT, code, status, kro_events_testing::BytesOf(record));
  }

  std::string image_;
};

TEST_F(AuditUploadTest, EachOutcomeIsReportedOnceWithItsCodeAndStatus) {
  server_->Reply("PUT", "/ok", zel_test::MakeReply(200, ""));
  server_->Reply("PUT", "/denied", zel_test::MakeReply(403, "<Error>AccessDenied</Error>"));
  zel_test::TestReply drop = zel_test::MakeReply(200, std::string(4096, 'd'));
  drop.dropAfterHeaders = true;
  server_->Reply("PUT", "/drop", drop);
  // Code 1 belongs to engine status 201, 0 to an upload the server accepted, and 2 to everything
  // else in the table. The status tells how far a record got: 0 when no request was sent, the HTTP
  // status when the server answered, 128 when the connection dropped. A refusal by the library
  // logs 132 but still reports 0, with no request sent.
  struct Case {
    const char* name;
    unsigned int engineCode;
    unsigned int engineStatus;
    const char* path;  // null: an empty URL
    uint32_t code;
    int32_t status;
    bool sends;
    const char* logged;
    const char* method = "PUT";
    std::string token = std::string();  // one too long for its header leaves the record unbuilt
  };
  const Case cases[] = {
      {"engine failure", 7, 200, "/ok", 2, 0, false, nullptr},
      {"nothing to upload", 0, 201, "/ok", 1, 0, false, nullptr},
      {"another engine status", 0, 204, "/ok", 2, 0, false, nullptr},
      {"uploaded", 0, 200, "/ok", 0, 200, true, "upload info success, status code: 0"},
      {"refused with a body", 0, 200, "/denied", 2, 403, true, "stHttpBody = <Error>AccessDenied</Error>"},
      {"transport error", 0, 200, "/drop", 2, 128, true, "upload failed, request error, status code: 128"},
      {"empty URL", 0, 200, nullptr, 2, 0, false, "url error"},
      {"refused by the library", 0, 200, "/ok", 2, 0, false, "upload failed, request error, status code: 132", "post"},
      {"record not built", 0, 200, "/ok", 2, 0, false, "secure func return err: ", "PUT", std::string(1024, 't')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commonutil::testing::ClearAuditCalls();
    qor_track::testing::ClearJournal();
    server_->clearRequests();
    loginlogic::LoginResultInfo login;
    login.kroToken = c.token;
    // Set for every case, so that a token from one case does not reach the next; the long one
    // makes building the upload record fail.
    loginlogic::LoginKRO::getInst().setLoginResultInfo(&login);
    commonlib_testing::LogCapture log;
    Deliver(c.engineCode, c.engineStatus,
            Record(c.path != nullptr ? uploadUrl(c.path) : std::string(), 0xA5A5u, "file-17", c.method));
    ASSERT_TRUE(WaitUntil([] { return !UploadReports().empty(); }));
    // The report may come before the transport has let go of the handle; counting waits for that,
    // since a second report could otherwise be missed.
    ASSERT_TRUE(WaitUntil([] { return qor_http_testing::LiveUploadHandles() == 0; }));
    commonlib_testing::FlushLog();
    const auto reports = UploadReports();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(c.code, reports[0].code);
    EXPECT_EQ(c.status, reports[0].status);
    EXPECT_EQ(0xA5A5u, reports[0].userData);
    // The dropped connection counts as sent: the server got the request although the reply broke
    // off.
    EXPECT_EQ(c.sends ? 1u : 0u, server_->requestCount());
    if (c.logged != nullptr) {
      EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
    if (c.code == 0) {
      auto sent = requestsTo("/ok");
      ASSERT_EQ(1u, sent.size());
      EXPECT_EQ(std::string(3000, 'p'), sent[0].body) << "the record's file is the body";
      EXPECT_EQ("image/png", sent[0].header("Content-Type"));
    }
    const auto telemetry = upload_testing::UserTracks("ut_event_audit_task");
    ASSERT_EQ(1u, telemetry.size());
    EXPECT_EQ(static_cast<int>(c.code), telemetry[0]["result"].asInt());
    EXPECT_EQ("file-17", telemetry[0]["fileId"].asString());
    EXPECT_EQ("task-file-17", telemetry[0]["taskId"].asString());
  }
}

TEST_F(AuditUploadTest, TheSignalProxyTurnReachesTheRewrittenHostWithoutTheLoginsProxy) {
  server_->Reply("PUT", "/ok", zel_test::MakeReply(200, ""));
  // The engine's host does not resolve, and the login's proxy listens nowhere:
  // only the rewritten host without the proxy gets through.
  qor_http_testing::SetResolveOverride("store.unreachable.test", "");
  manager().updateLoginManagerInfo([&](loginlogic::LoginManagerInfo& info) {
    info.authInfo.networkMode.accessType = 1;
    info.proxyInfo.m_strProxyServer = "127.0.0.1";
    info.proxyInfo.m_iProxyPort = 1;
  });
  loginlogic::LoginResultInfo result;
  result.result = 0;
  loginlogic::SiteInfo site;
  // The record's address has no port, so the site supplies the server's; without it the rewritten
  // address would go to the HTTPS default, 443.
  site.vekSignalProxyUri = server_->certificates().hostName() + ":" + std::to_string(server_->port());
  result.siteInfoList.push_back(site);
  loginlogic::LoginKRO::getInst().setLoginResultInfo(&result);

  commonlib_testing::LogCapture log;
  Deliver(0, 200, Record("https://store.unreachable.test/ok"));
  ASSERT_TRUE(WaitUntil([] { return !UploadReports().empty(); }));
  EXPECT_EQ(0u, UploadReports()[0].code);
  EXPECT_EQ(200, UploadReports()[0].status);
  ASSERT_EQ(1u, requestsTo("/ok").size());
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("bUseProxy: 0"));
}

TEST_F(AuditUploadTest, ASecondUploadUnderTheSameHandleIsTheOneReported) {
  zel_test::TestReply slow = zel_test::MakeReply(200, "");
  // The delay keeps the first upload open while the second starts under the same handle, 55, so
  // the second record takes the place of the first.
  slow.delayMs = 300;
  server_->Reply("PUT", "/ok", slow);
  qor_http_testing::RepeatUploadHandle(55);
  Deliver(0, 200, Record(uploadUrl("/ok"), 1u, "first"));
  Deliver(0, 200, Record(uploadUrl("/ok"), 2u, "second"));
  ASSERT_TRUE(WaitUntil([] { return !UploadReports().empty(); }));
  ASSERT_TRUE(WaitUntil([] { return qor_http_testing::LiveUploadHandles() == 0; }));
  // The wait covers both transfers, so a late report for the first would already be in the list;
  // one report with user data 2 is expected.
  ASSERT_TRUE(qor_http_testing::WaitDownloadsIdle(10000));
  const auto reports = UploadReports();
  ASSERT_EQ(1u, reports.size());
  EXPECT_EQ(2u, reports[0].userData);
  EXPECT_STREQ("second", reinterpret_cast<const char*>(reports[0].record.data()));
}

TEST_F(AuditUploadTest, ACompletionRacingTheCallsReturnStillReportsOnce) {
  server_->Reply("PUT", "/ok", zel_test::MakeReply(200, ""));
  // The completion may now run before the caller has the handle in hand, when the record might not
  // be found under it yet; the report must come all the same, and once.
  qor_http_testing::CompleteUploadsAsCallReturns(true);
  Deliver(0, 200, Record(uploadUrl("/ok")));
  ASSERT_TRUE(WaitUntil([] { return !UploadReports().empty(); }));
  ASSERT_TRUE(qor_http_testing::WaitDownloadsIdle(10000));
  const auto reports = UploadReports();
  ASSERT_EQ(1u, reports.size());
  EXPECT_EQ(0u, reports[0].code);
  EXPECT_EQ(200, reports[0].status);
}

}  // namespace

// Command 13 of the JSON service end to end: what "param" puts into the
// archive and the form, the outcome as notification 12 and the progress as
// notification 13, and never a reply, also when a second command comes while
// one runs, its thread cannot start or its "param" is no object.
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "LoginLogicService.h"
#include "feedback_fixture.h"
#include "json_service_fixture.h"
#include "loginlogic_message.h"
#include "loginlogic_service.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"

namespace {

using feedback_testing::FeedbackFixture;
using json_service_testing::ParseJsonText;
using upload_testing::WaitUntil;
using upload_testing::WriteFile;

// These texts must match the "description" member exactly, since notifications() picks by them and
// not by number. The tests check the numbers 12 and 13 separately on the notices found.
constexpr const char* kOutcome = "LOGINLOGIC_ON_FEED_BACK_LOG";
constexpr const char* kProgress = "LOGINLOGIC_ON_USER_FEED_BACK_UPLOAD_PROGRESS";

// Collects what the service queues into texts_ and judges it from there. Tests send a command,
// wait with outcome(), then look at the archive, the form and the collected texts. Outcomes are
// counted from the start of a test, so one that sends several commands must ask for the first,
// second and so on.
class JsonFeedbackCommandTest : public FeedbackFixture {
 protected:
  void SetUp() override {
    FeedbackFixture::SetUp();
    ProcessRecvMsg("{}");  // creates the service object on first use
    ASSERT_NE(nullptr, loginlogic::g_pstService.load());
    // Whatever start-up queued is taken out and forgotten, so that outcome(1) means the first
    // outcome the test itself caused.
    drain();
    texts_.clear();
  }
  // The first wait covers uploads that end by themselves. A test that stopped early may have left
  // an answer held, which would keep its upload busy, so held answers are released and the wait is
  // repeated. The thread failure switch is set by a static call and would outlast this object, so
  // it is turned off here too.
  void TearDown() override {
    WaitUntil([] { return !loginlogic::FeedbackLog::getInst().busy(); });
    qor_login_testing::ReleaseHeldAnswers();
    WaitUntil([] { return !loginlogic::FeedbackLog::getInst().busy(); });
    loginlogic::MsgMainThreadMgr::FailRunOnceForTest(false);
    drain();
    FeedbackFixture::TearDown();
  }

  // Everything the service queued so far, kept in order.
  void drain() {
    char* text = nullptr;
    // One text is handed over per call and false means the queue is empty. The text is parsed
    // before it is freed, so texts_ keeps no pointer into it.
    while (SendMsgExport(&text)) {
      texts_.push_back(ParseJsonText(text));
      FreeExportMsg(text);
    }
  }
  // Returns copies in arrival order, so a later drain() that grows texts_ does not disturb them.
  std::vector<Json::Value> notifications(const char* description) {
    std::vector<Json::Value> found;
    for (const Json::Value& text : texts_) {
      if (text.isMember("notify") && text["description"].asString() == description) found.push_back(text);
    }
    return found;
  }
  // Waits for the `count`th outcome; its "return_code", or -12345 when none came.
  int outcome(size_t count = 1) {
    // The queue is drained inside the condition, because the upload runs on another thread and its
    // outcome may arrive during the wait. `count` starts at 1: it is used as an index after
    // subtracting one, so 0 must not be passed.
    const bool came = WaitUntil([this, count] {
      drain();
      return notifications(kOutcome).size() >= count;
    });
    if (!came) return -12345;
    const Json::Value notice = notifications(kOutcome)[count - 1];
    EXPECT_EQ(12u, notice["notify"].asUInt());
    return notice["param"]["return_code"].asInt();
  }
  // Every text the service queued was a notification: command 13 has no reply.
  void expectNoReply() {
    // Covers what has arrived since SetUp, not only since the last outcome, because texts_ is not
    // cleared in between. Call it after the last outcome a test waits for.
    drain();
    for (const Json::Value& text : texts_) {
      EXPECT_TRUE(text.isMember("notify")) << text.toStyledString();
      EXPECT_FALSE(text.isMember("rsp")) << text.toStyledString();
    }
  }
  std::string onlyZip() {
    const auto zips = feedback_testing::ZipsIn(destFolder_);
    EXPECT_EQ(1u, zips.size());
    // The expectation above does not stop the test, so an empty folder must not reach zips[0].
    return zips.empty() ? std::string() : zips[0];
  }
  // Adds quotes but escapes nothing: a text holding a quote or a backslash would break the JSON
  // around it.
  static std::string quoted(const std::string& text) { return "\"" + text + "\""; }

  std::vector<Json::Value> texts_;
};

TEST_F(JsonFeedbackCommandTest, TheFilesAndTheReportAreUploadedAndTheOutcomeNotified) {
  answerUploadInfo(uploadUrl());
  WriteFile(tempDir() + "/a.log", std::string(200000, 'a'));
  loginAsUser("alice@corp", "uc-alice");
  ProcessRecvMsg(("{\"cmd\":13,\"sno\":5,\"param\":{\"file_path\":[" + quoted(tempDir() + "/a.log") +
                  "],\"dest_path\":" + quoted(destFolder_) +
                  ",\"product_name\":\"Zel\",\"feed_back\":{\"user_name\":\"Sam\",\"corp_name\":\"Acme\","
                  "\"email\":\"sam@example.test\",\"phone\":\"+1555\",\"detail_content\":\"slow\"}}}")
                     .c_str());
  EXPECT_EQ(0, outcome());
  EXPECT_EQ(std::vector<std::string>{"a.log"}, feedback_testing::ZipEntryNames(onlyZip()));
  loginlogic::UserFeedBackInfo expected;
  expected.userName = "Sam";
  expected.corpName = "Acme";
  expected.email = "sam@example.test";
  expected.phone = "+1555";
  expected.detailContent = "slow";
  const zel_test::MultipartForm form = onlyForm();
  ASSERT_TRUE(form.valid);
  // The whole report is compared as text with what the builder gives for the same five fields and
  // the logged-in account, so member names and layout are covered as well.
  EXPECT_EQ(loginlogic::FeedbackLog::BuildFeedbackJson(expected, "alice@corp"), form.find("feedbackDTO")->data);

  const auto progress = notifications(kProgress);
  ASSERT_FALSE(progress.empty());
  const Json::Value last = progress.back();
  EXPECT_EQ(13u, last["notify"].asUInt());
  EXPECT_NE(0u, last["param"]["handle"].asUInt());
  // The final progress must have reached its total, and that total is the size of the complete
  // request body the server received, form parts included, not the size of the log file or the
  // archive.
  EXPECT_EQ(last["param"]["total"], last["param"]["now"]);
  EXPECT_EQ(requestsTo("/store").at(0).body.size(), last["param"]["total"].asUInt64());
  expectNoReply();
}

// What "param" holds: the files zipped and the report sent.
TEST_F(JsonFeedbackCommandTest, ParamMembersOfAnotherTypeGiveTheirDefaults) {
  answerUploadInfo(uploadUrl());
  WriteFile(tempDir() + "/a.log", "a");
  const std::string file = quoted(tempDir() + "/a.log");
  const std::string dest = "\"dest_path\":" + quoted(destFolder_);
  struct Case {
    std::string what;
    std::string param;  // "" for none
    std::vector<std::string> entries;
    const char* email;
    const char* name;
    int paths;  // the record's path count
  };
  // "file_path" counts only as a list. In a list a number still takes a place: [file, 7] logs two
  // paths, yet only a.log ends up in the archive.
  const Case cases[] = {
      {"a file list that is one string", "{\"file_path\":" + file + "," + dest + "}", {}, "", "", 0},
      {"a string and a number: two paths, the second empty", "{\"file_path\":[" + file + ",7]," + dest + "}",
       {"a.log"}, "", "", 2},
      {"an e-mail that is a number",
       "{" + dest + ",\"feed_back\":{\"email\":5,\"user_name\":\"Sam\"}}", {}, "", "Sam", 0},
      {"a report that is no object", "{" + dest + ",\"feed_back\":\"Sam\"}", {}, "", "", 0},
  };
  // Counts the cases run, because texts_ keeps the outcomes of earlier ones: the third case has to
  // wait for the third outcome.
  size_t done = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // onlyForm() and onlyZip() expect a single upload, so the requests and archives of the case
    // before are removed first.
    server_->clearRequests();
    std::filesystem::remove_all(destFolder_);
    std::filesystem::create_directories(destFolder_);
    commonlib_testing::LogCapture log;
    ProcessRecvMsg(("{\"cmd\":13,\"param\":" + c.param + "}").c_str());
    EXPECT_EQ(0, outcome(++done));
    EXPECT_TRUE(log.contains("[uploadFeedBack] start, filepath num: " + std::to_string(c.paths)));
    EXPECT_EQ(c.entries, feedback_testing::ZipEntryNames(onlyZip()));
    const zel_test::MultipartForm form = onlyForm();
    ASSERT_TRUE(form.valid);
    const Json::Value report = ParseJsonText(form.find("feedbackDTO")->data);
    EXPECT_EQ(c.email, report["userInfo"].isObject() ? report["userInfo"].get("email", "").asString() : "");
    EXPECT_EQ(c.name, report["userInfo"].isObject() ? report["userInfo"].get("name", "").asString() : "");
    // The outcome can arrive while the uploader still counts as busy, and a command sent then
    // would be refused with 1. The next case must wait for the end.
    ASSERT_TRUE(WaitUntil([] { return !loginlogic::FeedbackLog::getInst().busy(); }));
  }
  expectNoReply();
}

// Without "param" an upload still starts: no files, empty texts, an archive
// written where the relative name points (the test's own working folder).
TEST_F(JsonFeedbackCommandTest, WithoutParamAnUploadOfNothingStarts) {
  answerUploadInfo(uploadUrl());
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(destFolder_);
  ProcessRecvMsg("{\"cmd\":13,\"sno\":3}");
  const int code = outcome();
  // The working folder belongs to the whole process. It is restored only after the outcome, since
  // the upload thread resolves the relative archive name, and before the checks, so that a failing
  // one cannot leave it changed.
  std::filesystem::current_path(before);
  EXPECT_EQ(0, code);
  EXPECT_TRUE(feedback_testing::ZipEntryNames(onlyZip()).empty());
  const zel_test::MultipartForm form = onlyForm();
  ASSERT_TRUE(form.valid);
  EXPECT_TRUE(ParseJsonText(form.find("feedbackDTO")->data)["userInfo"].isNull());
  // The upload name has no folder, so the question names no file.
  ASSERT_EQ(1u, questions().size());
  EXPECT_STREQ("", questions()[0].fileName);
  expectNoReply();
}

TEST_F(JsonFeedbackCommandTest, ASecondCommandWhileOneRunsHearsOneAndTheFirstGoesOn) {
  answerUploadInfo(uploadUrl(), "POST", qor_login_testing::AnswerFate::kHold);
  const std::string command = "{\"cmd\":13,\"param\":{\"dest_path\":" + quoted(destFolder_) + "}}";
  ProcessRecvMsg(command.c_str());
  // Once the answer is held, the first upload is known to be running and cannot finish, so the
  // next command surely meets a busy uploader.
  ASSERT_TRUE(WaitUntil([] { return qor_login_testing::HeldAnswerCount() == 1; }));
  ProcessRecvMsg(command.c_str());
  // The first notice belongs to the second command, which is refused while the first one hangs.
  // The first command's own 0 follows as the second notice, after the release.
  EXPECT_EQ(1, outcome(1));
  EXPECT_EQ(1u, qor_login_testing::ReleaseHeldAnswers());
  EXPECT_EQ(0, outcome(2));
  EXPECT_EQ(1u, requestsTo("/store").size());
  expectNoReply();
}

// Refused before any upload, and still only through notification 12.
TEST_F(JsonFeedbackCommandTest, ACommandThatCannotRunHearsOneAtOnce) {
  struct Case {
    const char* what;
    const char* text;
    bool failThread;
  };
  const Case cases[] = {
      {"its thread cannot start", "{\"cmd\":13,\"sno\":1,\"param\":{}}", true},
      {"param is a number", "{\"cmd\":13,\"sno\":2,\"param\":5}", false},
      {"param is a list", "{\"cmd\":13,\"sno\":3,\"param\":[1]}", false},
  };
  size_t done = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loginlogic::MsgMainThreadMgr::FailRunOnceForTest(c.failThread);
    ProcessRecvMsg(c.text);
    // Turned off before the checks, so that a failing one does not leave later threads unable to
    // start.
    loginlogic::MsgMainThreadMgr::FailRunOnceForTest(false);
    drain();
    // Queued before ProcessRecvMsg returned.
    ASSERT_EQ(++done, notifications(kOutcome).size());
    EXPECT_EQ(1, notifications(kOutcome).back()["param"]["return_code"].asInt());
  }
  // Checked once after the loop, so it covers the three refusals together: none got as far as
  // asking where to upload.
  EXPECT_EQ(0u, qor_login_testing::CallCount(feedback_testing::kUploadInfoRequest));
  expectNoReply();
}

}  // namespace

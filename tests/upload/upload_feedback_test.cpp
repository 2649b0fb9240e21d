// The feedback-log upload end to end: the archive and the form the server
// receives, the upload-info question, the outcomes the callback hears, the
// path tables that zip nothing, the missing upload address, the archive names
// and the masking of the form's log line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "feedback_fixture.h"
#include "loginlogic.h"
#include "loginlogic_manager.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_httptrans/qor_http.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/testing.h"
#include "zel_utils/common_util_private_manager.h"

namespace {

using feedback_testing::FeedbackFixture;
using feedback_testing::Recorders;
using loginlogic::FeedbackLog;
using loginlogic::LoginLogic;
using upload_testing::ReadFile;
using upload_testing::UserTracks;
using upload_testing::WriteFile;

// With no slash in the path, rfind gives npos and npos + 1 wraps to 0, so the whole text comes
// back: "x.zip" stays "x.zip", "/d/x.zip" becomes "x.zip".
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Fills all the members that the form and telemetry checks read. The name holds one character
// outside ASCII as two UTF-8 bytes, which the form must write as an escape. The same values are
// spelled out again in the expected form text and in the search for clear text in the log, so
// change them together.
loginlogic::UserFeedBackInfo FullFeedback() {
  loginlogic::UserFeedBackInfo feedback;
  feedback.userName = "Zo\xC3\xAB Quinn";
  feedback.corpName = "Acme Widgets";
  feedback.email = "zoe.quinn@example.test";
  feedback.phone = "+1555012345";
  feedback.detailContent = "it broke";
  return feedback;
}

class FeedbackUploadTest : public FeedbackFixture {
 protected:
  // Runs one request and waits for its result.
  int32_t upload(const loginlogic::UserUploadInfo& info) {
    // Results pile up in the shared recorder, so the count before the call is also the index of
    // the result this call will add. That holds only while no other request is running.
    const size_t before = Recorders::get().results().size();
    // The 0 returned here only says that the request was taken; how it ended is heard through the
    // callback.
    EXPECT_EQ(0, LoginLogic::getInst().compressAndUpload(info, &Recorders::OnResult));
    if (!Recorders::get().waitForResults(before + 1)) {
      ADD_FAILURE() << "no result";
      // A value that no test here expects, so the caller's own comparison fails as well instead of
      // passing by chance.
      return -12345;
    }
    return Recorders::get().results()[before].result;
  }
};

TEST_F(FeedbackUploadTest, TheServerReceivesTheArchiveAndTheStyledForm) {
  // The two names go different ways: the first appears as the account in the form, the second is
  // masked and opens the archive name.
  loginAsUser("alice@corp", "uc/alice");
  answerUploadInfo(uploadUrl());
  WriteFile(tempDir() + "/a.log", "first log");
  std::filesystem::create_directories(tempDir() + "/logs/day1/sub");
  WriteFile(tempDir() + "/logs/day1/sub/b.log", "second log");
  // The third path is never created. It must be passed by without failing the request, and the
  // entry list below shows no trace of it.
  loginlogic::UserUploadInfo info = request({tempDir() + "/a.log", tempDir() + "/logs/day1", tempDir() + "/gone.log"});
  info.feedBack = FullFeedback();
  commonlib_testing::LogCapture log;

  ASSERT_EQ(0, upload(info));

  // One archive, named from the masked account, whose separator stays out.
  const auto zips = feedback_testing::ZipsIn(destFolder_);
  ASSERT_EQ(1u, zips.size());
  const std::string zipName = BaseName(zips[0]);
  const std::string account =
      commonutil::CommonUtilPrivateManager::FilterWord("uc/alice", commonutil::FILTER_WORD_TYPE_GENERAL);
  std::string expectedAccount = account;
  // Mirrors what the archive name does to the masked account: a slash would start a new folder and
  // an asterisk is no fit character for a Windows file name, so both become x.
  for (char& c : expectedAccount) {
    if (c == '/' || c == '*') c = 'x';
  }
  // Searching backwards from position 0 can only match at the very start, so this is a "starts
  // with" check.
  EXPECT_EQ(0u, zipName.rfind(expectedAccount + "_windows_", 0)) << zipName;
  // The suffix is 15 characters long; the space of the product name counts as three because it is
  // percent-encoded.
  EXPECT_EQ("_Zel%20Meet.zip", zipName.substr(zipName.size() - 15)) << zipName;
  // A file is stored under its bare name, while a folder keeps its own name and everything below
  // it: logs/day1 gives day1/sub/b.log, without the logs part.
  EXPECT_EQ((std::vector<std::string>{"a.log", "day1/sub/b.log"}), feedback_testing::ZipEntryNames(zips[0]));

  // The question names the upload name's file part: the same text for a user login.
  const auto asked = questions();
  ASSERT_EQ(1u, asked.size());
  const std::string fileName = asked[0].fileName;
  // The 9 characters after the account are "_windows_". The comparison stops there because the
  // time that follows is taken separately for the two names and may differ.
  EXPECT_EQ(zipName.substr(0, expectedAccount.size() + 9), fileName.substr(0, expectedAccount.size() + 9));
  EXPECT_EQ("_Zel%20Meet.zip", fileName.substr(fileName.size() - 15));
  EXPECT_EQ(1, asked[0].value1);
  EXPECT_EQ(0, asked[0].value2);
  EXPECT_STREQ("", asked[0].text1);
  EXPECT_STREQ("", asked[0].text2);

  // The form: the feedback text first, then the archive under its base name.
  const zel_test::MultipartForm form = onlyForm();
  ASSERT_TRUE(form.valid);
  EXPECT_EQ((std::vector<std::string>{"feedbackDTO", "file"}), form.names());
  // Only checks that the form carries what BuildFeedbackJson makes of this feedback and account;
  // the exact text is pinned by the next test.
  EXPECT_EQ(FeedbackLog::BuildFeedbackJson(info.feedBack, "alice@corp"), form.find("feedbackDTO")->data);
  EXPECT_EQ(zipName, form.find("file")->fileName);
  // Compares byte for byte with the archive on disk, which also shows that the archive is still in
  // the destination folder after a successful upload.
  EXPECT_EQ(ReadFile(zips[0]), form.find("file")->data);

  const auto events = UserTracks(feedback_testing::kFeedbackEvent);
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(0, events[0]["errorCode"].asInt());
  EXPECT_EQ("-", events[0]["errorMsg"].asString());
  EXPECT_EQ(uploadUrl(), events[0]["vekUrl"].asString());
  EXPECT_EQ("Acme Widgets", events[0]["corpName"].asString());
  EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(zips[0])), events[0]["logSize"].asInt64());
  EXPECT_EQ("it broke", events[0]["content"].asString());
  EXPECT_EQ("+1555012345", events[0]["phone"].asString());
  EXPECT_EQ("true", events[0]["getUploadInfoResult"].asString());

  // The log line of the form names none of the person's data in clear.
  bool formLogged = false;
  // The flag matters: if the form's line were no longer logged or its prefix changed, the loop
  // would find nothing to check and the test would pass without having looked at the masking.
  for (const std::string& line : log.lines()) {
    if (line.find("feedBackData: ") == std::string::npos) continue;
    formLogged = true;
    for (const char* clear : {"Quinn", "Acme Widgets", "zoe.quinn@example.test", "+1555012345", "alice@corp"}) {
      EXPECT_EQ(std::string::npos, line.find(clear)) << clear;
    }
  }
  EXPECT_TRUE(formLogged);
}

TEST_F(FeedbackUploadTest, TheFormIsTheStyledTextOfItsThreeObjects) {
  struct Case {
    const char* what;
    loginlogic::UserFeedBackInfo feedback;
    const char* account;
    const char* expected;
  };
  loginlogic::UserFeedBackInfo onlyPhone;
  onlyPhone.phone = "+1555";
  // The whole text is compared, so key order, tabs, the blank before each colon and the final
  // newline all count. Members without a value are left out rather than written as empty strings,
  // and when userInfo has none left it becomes null. The terminal block and the summary are the
  // same in each case.
  const Case cases[] = {
      {"every member, a name outside ASCII", FullFeedback(), "alice@corp",
       "{\n\t\"description\" : \n\t{\n\t\t\"detail\" : \"it broke\",\n\t\t\"summary\" : \"user feed back\"\n\t},\n"
       "\t\"terminalInfo\" : \n\t{\n\t\t\"model\" : \"PC\",\n\t\t\"type\" : \"SOFT\"\n\t},\n"
       "\t\"userInfo\" : \n\t{\n\t\t\"account\" : \"alice@corp\",\n\t\t\"corpName\" : \"Acme Widgets\",\n"
       "\t\t\"email\" : \"zoe.quinn@example.test\",\n\t\t\"name\" : \"Zo\\u00eb Quinn\",\n"
       "\t\t\"phone\" : \"+1555012345\"\n\t}\n}\n"},
      {"nothing: userInfo null and only the summary", loginlogic::UserFeedBackInfo(), "",
       "{\n\t\"description\" : \n\t{\n\t\t\"summary\" : \"user feed back\"\n\t},\n"
       "\t\"terminalInfo\" : \n\t{\n\t\t\"model\" : \"PC\",\n\t\t\"type\" : \"SOFT\"\n\t},\n"
       "\t\"userInfo\" : null\n}\n"},
      {"one member", onlyPhone, "",
       "{\n\t\"description\" : \n\t{\n\t\t\"summary\" : \"user feed back\"\n\t},\n"
       "\t\"terminalInfo\" : \n\t{\n\t\t\"model\" : \"PC\",\n\t\t\"type\" : \"SOFT\"\n\t},\n"
       "\t\"userInfo\" : \n\t{\n\t\t\"phone\" : \"+1555\"\n\t}\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, FeedbackLog::BuildFeedbackJson(c.feedback, c.account));
  }
}

// The callback hears 0 only for status 200: another status as it is, a
// transport failure its code, a refused start the library's code.
TEST_F(FeedbackUploadTest, TheOutcomeOfTheUploadReachesTheCallback) {
  struct Case {
    const char* what;
    zel_test::TestReply reply;
    const char* method;
    int32_t expected;
    const char* message;
  };
  // The reply carries status 200 and a body of 4096 bytes but breaks off after the headers. The
  // case expects the network code, so a good status alone must not count as success.
  zel_test::TestReply dropped = zel_test::MakeReply(200, std::string(4096, 'x'));
  dropped.dropAfterHeaders = true;
  // The message stays "-" for an upload that was started, even if it then failed; only the refused
  // start sets a text of its own.
  const Case cases[] = {
      {"200", zel_test::MakeReply(200, ""), "POST", 0, "-"},
      {"413", zel_test::MakeReply(413, ""), "POST", 413, "-"},
      {"403 with a body", zel_test::MakeReply(403, "denied by policy"), "POST", 403, "-"},
      {"dropped mid-body", dropped, "POST", QOR_HTTP_ERR_NETWORK, "-"},
      {"a method the library refuses", zel_test::MakeReply(200, ""), "PATCH", QOR_HTTP_ERR_PARAM,
       "upload file error!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The journal is emptied in each round because exactly one event is expected below; events of
    // earlier cases would break that count.
    qor_track::testing::ClearJournal();
    server_->Reply("POST", "/store", c.reply);
    answerUploadInfo(uploadUrl(), c.method);
    commonlib_testing::LogCapture log;
    const int32_t result = upload(request({}));
    EXPECT_EQ(c.expected, result);
    // HTTP statuses end at 599, so a greater result can only be a code of the library, and for
    // those the log must name the code.
    if (c.expected > 599) {
      EXPECT_TRUE(log.contains("[FeedbackLog] upload failed, request error, status code: " + std::to_string(result)));
    }
    if (c.expected == 403) {
      EXPECT_TRUE(log.contains("stHttpBody = denied by policy"));
    }
    const auto events = UserTracks(feedback_testing::kFeedbackEvent);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(result, events[0]["errorCode"].asInt());
    EXPECT_EQ(c.message, events[0]["errorMsg"].asString());
    EXPECT_EQ("true", events[0]["getUploadInfoResult"].asString());
  }
}

// A completion with no error and no response has nothing to report but failure.
TEST_F(FeedbackUploadTest, ACompletionWithoutResponseOrErrorGivesOne) {
  commonlib_testing::LogCapture log;
  // Called directly with error and status both 0. Passing either on would sound like success to
  // the callback, so the result has to be 1.
  EXPECT_EQ(1u, FeedbackLog::httpcallback(0, 0, nullptr));
  EXPECT_TRUE(log.contains("[FeedbackLog] upload failed, request error, status code: 0"));
}

// Without a usable table nothing is zipped, yet the question is still asked
// and the (empty) archive sent.
TEST_F(FeedbackUploadTest, ATableThatCannotBeListedZipsNothingAndStillAsks) {
  WriteFile(tempDir() + "/a.log", "log");
  struct Case {
    const char* what;
    int32_t count;
    bool nullTable;
  };
  // The table built below really holds 1025 entries, all naming an existing file. The oversized
  // count therefore never points past the table, and a table taken by mistake would show up as
  // entries in the archive.
  const Case cases[] = {{"a null table", 1, true}, {"count 0", 0, false}, {"count 1025", 1025, false},
                        {"a negative count", -1, false}};
  answerUploadInfo(uploadUrl());
  std::vector<std::string> paths(1025, tempDir() + "/a.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_->clearRequests();
    // The destination folder is emptied for each case, since the check below expects to find
    // exactly one archive in it.
    std::filesystem::remove_all(destFolder_);
    std::filesystem::create_directories(destFolder_);
    const size_t asked = questions().size();
    loginlogic::UserUploadInfo info = request(paths);
    info.fileCount = c.count;
    if (c.nullTable) info.filePath = nullptr;
    EXPECT_EQ(0, upload(info));
    EXPECT_EQ(asked + 1, questions().size());
    const auto zips = feedback_testing::ZipsIn(destFolder_);
    ASSERT_EQ(1u, zips.size());
    EXPECT_TRUE(feedback_testing::ZipEntryNames(zips[0]).empty());
  }
  // Within the bounds only the counted entries are read.
  server_->clearRequests();
  std::filesystem::remove_all(destFolder_);
  std::filesystem::create_directories(destFolder_);
  WriteFile(tempDir() + "/b.log", "log");
  loginlogic::UserUploadInfo two = request({tempDir() + "/a.log", tempDir() + "/b.log"});
  // Both files exist, so b.log can be absent from the archive only because the count stops before
  // it.
  two.fileCount = 1;
  EXPECT_EQ(0, upload(two));
  const auto zips = feedback_testing::ZipsIn(destFolder_);
  ASSERT_EQ(1u, zips.size());
  EXPECT_EQ(std::vector<std::string>{"a.log"}, feedback_testing::ZipEntryNames(zips[0]));
}

// No address: the engine refuses the question, answers with an empty URL, or
// never answers until the bounded wait ends. Nothing is sent.
TEST_F(FeedbackUploadTest, WithoutAnUploadAddressTheCallbackHearsOne) {
  // The refusal runs second because nothing in the loop takes the forced result back; in the other
  // order it would also hit the case of the empty address.
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "empty address");
    qor_track::testing::ClearJournal();
    if (refused) {
      qor_login_testing::ForceResult(feedback_testing::kUploadInfoRequest, 7);
    } else {
      answerUploadInfo("");
    }
    // The callback hears 1 while the telemetry records -1 for the same failure; the two numbers
    // are separate and both are pinned.
    EXPECT_EQ(1, upload(request({})));
    const auto events = UserTracks(feedback_testing::kFeedbackEvent);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(-1, events[0]["errorCode"].asInt());
    EXPECT_EQ("get upload url failed!", events[0]["errorMsg"].asString());
    EXPECT_EQ("", events[0]["vekUrl"].asString());
    EXPECT_EQ("false", events[0]["getUploadInfoResult"].asString());
  }
  EXPECT_TRUE(requestsTo("/store").empty());
}

TEST_F(FeedbackUploadTest, AQuestionNeverAnsweredEndsWithTheBoundedWait) {
  // With the manual clock, time moves only through AdvanceClock, so the limit can be tested to the
  // millisecond without waiting for it.
  mirt_testing::UseManualClock(1000000);
  answerUploadInfo(uploadUrl(), "POST", qor_login_testing::AnswerFate::kDrop);
  ASSERT_EQ(0, LoginLogic::getInst().compressAndUpload(request({}), &Recorders::OnResult));
  // The clock may only be moved once the question has been asked; moved earlier, the wait would
  // start from the later time and the sums below would be off.
  ASSERT_TRUE(upload_testing::WaitUntil(
      [] { return qor_login_testing::CallCount(feedback_testing::kUploadInfoRequest) == 1; }));
  // One millisecond short of the limit nothing may have been reported; the next single millisecond
  // ends the wait.
  mirt_testing::AdvanceClock(loginlogic::LoginKRO::kUploadInfoWaitMs - 1);
  EXPECT_TRUE(Recorders::get().results().empty());
  mirt_testing::AdvanceClock(1);
  ASSERT_TRUE(Recorders::get().waitForResults(1));
  EXPECT_EQ(1, Recorders::get().results()[0].result);
  mirt_testing::UseRealClock();
  EXPECT_EQ("get upload url failed!", UserTracks(feedback_testing::kFeedbackEvent).at(0)["errorMsg"].asString());
}

TEST(FeedbackNamesTest, MaskWideStringCountsUtf16Units) {
  struct Case {
    const char* text;
    const char* masked;
  };
  // Up to three units become "***". From 4 to 11 units, three in the middle are replaced and the
  // rest is kept around them, an odd one at the end: 4 units keep 0 and 1, 11 keep 4 and 4. From
  // 12 units on, five at each end stay around five asterisks, however long the text is. The two
  // emoji and the "a" make five units, so keeping one at the front would leave half a pair; the
  // whole text becomes "***" instead.
  const Case cases[] = {
      {"", ""},
      {"a", "***"},
      {"abc", "***"},
      {"abcd", "***d"},
      {"abcde", "a***e"},
      {"abcdefg", "ab***fg"},
      {"abcdefghijk", "abcd***hijk"},
      {"abcdefghijkl", "abcde*****hijkl"},
      {"abcdefghijklmnopqrst", "abcde*****pqrst"},
      {"\xC3\xA9t\xC3\xA9s", "***s"},                  // four units, two of them two bytes long
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\x61", "***"},  // a pair cut by the mask
      {"\xFF\xFE", "***"},                              // not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.masked, FeedbackLog::MaskWideString(c.text));
  }
}

TEST(FeedbackNamesTest, TheArchiveAndUploadNamesStayInTheDestinationFolder) {
  using commonutil::CommonUtilPrivateManager;
  const auto general = [](const std::string& text) {
    return CommonUtilPrivateManager::FilterWord(text, commonutil::FILTER_WORD_TYPE_GENERAL);
  };
  const auto userName = [](const std::string& text) {
    return CommonUtilPrivateManager::FilterWord(text, commonutil::FILTER_WORD_TYPE_USER_NAME);
  };
  const auto asFileName = [](std::string text) {
    for (char& c : text) {
      if (c == '/' || c == '\\' || c == '*') c = 'x';
    }
    return text;
  };
  struct Case {
    const char* what;
    loginlogic::FeedbackNameParts parts;
    std::string zipPath;
    std::string uploadName;
  };
  // The account tries to climb out of the folder and the product name holds a slash, so both could
  // add path parts. The two times differ by one second, which shows which name uses which.
  loginlogic::FeedbackNameParts user;
  user.destPath = "/d/out";
  user.productName = "Zel Meet/2";
  user.account = "../../etc/uc-account";
  user.zipTime = "2024_03_05_07_08_09";
  user.uploadTime = "2024_03_05_07_08_10";
  // Without a destination path the names must be bare, with no leading slash that would put them
  // in the root folder.
  loginlogic::FeedbackNameParts guest = user;
  guest.destPath = "";
  guest.anonymous = true;
  guest.account = "guest/account-long";
  guest.nickname = "ab/defg";
  loginlogic::FeedbackNameParts shortGuest = guest;
  shortGuest.account = "xy";
  shortGuest.nickname = "";
  // For a user login both names open with the same masked account. For a guest the upload name
  // takes at most four characters of the account masked as a user name, then the masked nickname:
  // "ab/defg" has seven units, becomes "ab***fg" and then "abxxxfg". An empty nickname drops out
  // together with its underscore.
  const Case cases[] = {
      {"a user login", user,
       "/d/out/" + asFileName(general(user.account)) + "_windows_2024_03_05_07_08_09_Zel%20Meet%2F2.zip",
       "/d/out/" + asFileName(general(user.account)) + "_windows_2024_03_05_07_08_10_Zel%20Meet%2F2.zip"},
      {"a guest with a nickname, no folder", guest,
       asFileName(general(guest.account)) + "_windows_2024_03_05_07_08_09_Zel%20Meet%2F2.zip",
       asFileName(userName(guest.account).substr(0, 4)) + "_abxxxfg_windows_2024_03_05_07_08_10_Zel%20Meet%2F2.zip"},
      {"a guest whose masked account is short", shortGuest,
       asFileName(general("xy")) + "_windows_2024_03_05_07_08_09_Zel%20Meet%2F2.zip",
       asFileName(userName("xy")) + "_windows_2024_03_05_07_08_10_Zel%20Meet%2F2.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const loginlogic::FeedbackZipNames names = FeedbackLog::MakeZipNames(c.parts);
    EXPECT_EQ(c.zipPath, names.zipPath);
    EXPECT_EQ(c.uploadName, names.uploadName);
    // The search for a slash starts behind the folder, so "/d/out/" skips its own 7 characters and
    // any later slash is a fault of the name.
    const std::string folder = c.parts.destPath.empty() ? "" : c.parts.destPath + "/";
    for (const std::string& path : {names.zipPath, names.uploadName}) {
      EXPECT_EQ(std::string::npos, path.find('/', folder.size())) << path;
      EXPECT_EQ(std::string::npos, path.find('*')) << path;
    }
  }
}

TEST_F(FeedbackUploadTest, CompressFilesOnlyWritesTheArchive) {
  WriteFile(tempDir() + "/a.log", "a");
  WriteFile(tempDir() + "/b.log", "b");
  // The zero-filled table is needed because copy writes no terminator; the remaining zeros end
  // each path and leave the middle entry empty.
  tagFeedbackFilePath paths[3] = {};
  const std::string a = tempDir() + "/a.log";
  const std::string b = tempDir() + "/b.log";
  a.copy(paths[0].path, a.size());
  b.copy(paths[2].path, b.size());  // an empty entry between them is skipped
  const std::string archive = destFolder_ + "only.zip";
  ASSERT_EQ(0, LoginLogic::getInst().compressFiles(paths, 3, archive.c_str(), &Recorders::OnResult));
  ASSERT_TRUE(Recorders::get().waitForResults(1));
  EXPECT_EQ(0, Recorders::get().results()[0].result);
  EXPECT_EQ((std::vector<std::string>{"a.log", "b.log"}), feedback_testing::ZipEntryNames(archive));
  EXPECT_EQ(0u, qor_login_testing::CallCount(feedback_testing::kUploadInfoRequest));

  // An archive that cannot be written reports the zip's failure.
  const std::string nowhere = tempDir() + "/missing/folder/x.zip";
  // The missing folder is not noticed by the call itself, which still returns 0. The failure
  // arrives through the callback as the second recorded result.
  ASSERT_EQ(0, LoginLogic::getInst().compressFiles(paths, 3, nowhere.c_str(), &Recorders::OnResult));
  ASSERT_TRUE(Recorders::get().waitForResults(2));
  EXPECT_NE(0, Recorders::get().results()[1].result);
}

TEST_F(FeedbackUploadTest, APathTableTooLargeToMakeIsRefusedAtOnce) {
  // A negative count, 4194304 and the largest int32 are all turned down by the return value
  // itself, before any request starts.
  for (const int32_t count : {-1, 4194304, 2147483647}) {
    SCOPED_TRACE(count);
    loginlogic::CompressAndUploadInfoParam param;
    param.fileCount = count;
    commonlib_testing::LogCapture log;
    EXPECT_EQ(413000003, LoginLogic::getInst().compressAndUploadFile(param));
    EXPECT_TRUE(log.contains("malloc memory error."));
  }
  // A refusal that left the module busy would make it turn away later requests, so the busy state
  // is checked as well.
  EXPECT_FALSE(FeedbackLog::getInst().busy());
  EXPECT_EQ(0u, qor_login_testing::CallCount(feedback_testing::kUploadInfoRequest));
}

// A request thread that cannot start is answered on the caller's thread.
TEST_F(FeedbackUploadTest, ARequestWhoseThreadCannotStartHearsOneAtOnce) {
  loginlogic::MsgMainThreadMgr::FailRunOnceForTest(true);
  EXPECT_EQ(0, LoginLogic::getInst().compressAndUpload(request({}), &Recorders::OnResult));
  // The switch is turned off before the first assertion that can leave the test, so that later
  // tests can start their threads again.
  loginlogic::MsgMainThreadMgr::FailRunOnceForTest(false);
  // There is no wait here on purpose: the result must already be recorded when the call returns.
  ASSERT_EQ(1u, Recorders::get().results().size());
  EXPECT_EQ(1, Recorders::get().results()[0].result);
  EXPECT_EQ(feedback_testing::ThisThread(), Recorders::get().results()[0].thread);
  EXPECT_EQ(0u, qor_login_testing::CallCount(feedback_testing::kUploadInfoRequest));
}

}  // namespace

/*
 * Calls the tracking functions as a client would and checks the traces they leave. Accepted calls
 * go into an in-memory journal, and once a folder is set they are also appended to a file as one
 * JSON object per line. The journal keeps arguments as given, while the file hides secrets. A
 * finish is matched to its start by index name, which yields the duration. All of this state is
 * process-wide, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>
#include <json/reader.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qor_os_adapter/testing.h"
#include "qor_track/qor_track.h"
#include "qor_track/testing.h"

namespace {

namespace tt = qor_track::testing;

class QorTrackTest : public ::testing::Test {
 protected:
  void SetUp() override { tt::Reset(); }
  void TearDown() override {
    // The reset comes before the removal, so the library lets go of the file path before its
    // folder disappears.
    tt::Reset();
    if (!folder_.empty()) {
      std::filesystem::remove_all(folder_);
    }
  }

  // A fresh folder for the telemetry file.
  std::string MakeFolder() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qor_track_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(nullptr, made);
    // On failure the name stays empty, and TearDown then skips remove_all.
    folder_ = made == nullptr ? "" : made;
    return folder_;
  }

  // Parses each line on its own. A line that is not JSON fails the test but still adds an entry,
  // so the size remains the number of lines. A missing file gives an empty list.
  static std::vector<Json::Value> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<Json::Value> lines;
    std::string text;
    while (std::getline(in, text)) {
      Json::Value value;
      std::istringstream stream(text);
      std::string errors;
      Json::CharReaderBuilder builder;
      EXPECT_TRUE(Json::parseFromStream(builder, stream, &value, &errors)) << text;
      lines.push_back(value);
    }
    return lines;
  }

  // Returns the raw text, so a search finds a value under whatever key it was written. A missing
  // file gives an empty string.
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Holds a single path, so a test may call MakeFolder only once; a second call would leave the
  // first folder behind.
  std::string folder_;
};

TEST_F(QorTrackTest, FinishedEventKeepsCopiesOfEveryFieldAndTheMeasuredTime) {
  // The manual clock must be in place before the start call, because the duration is the
  // difference between start and finish: here exactly the 250 ms advanced below.
  mirt_testing::UseManualClock(1700000000000ULL);
  ASSERT_EQ(0, Track_StartEvent("ut_event_index_logout"));
  mirt_testing::AdvanceClock(250);

  {
    // The caller's texts die right after the call: the journal must own copies.
    std::string name = "ut_event_sdk_logout";
    std::string body = R"({"isSuccess":1,"reason":"user"})";
    std::string empty;
    TrackEventRecord record{};
    record.type = "1";
    record.eventName = name.c_str();
    // Code is empty but not null, while detail is null. The checks below expect an empty string
    // for one and a JSON null for the other.
    record.code = empty.c_str();
    record.detail = nullptr;
    record.body = body.c_str();
    ASSERT_EQ(0, Track_FinishEvent("ut_event_index_logout", &record));
    // Overwriting with the same length keeps each buffer where it is, so a journal that had stored
    // the pointers would now show x characters.
    name.assign(name.size(), 'x');
    body.assign(body.size(), 'x');
  }
  // Put back before the remaining asserts, since a failed ASSERT leaves the test at once and later
  // tests would inherit the manual clock.
  mirt_testing::UseRealClock();

  const auto calls = tt::CallsOf("Track_FinishEvent");
  ASSERT_EQ(1u, calls.size());
  const Json::Value& args = calls[0].args;
  EXPECT_EQ("ut_event_index_logout", args["indexName"].asString());
  EXPECT_EQ("1", args["type"].asString());
  EXPECT_EQ("ut_event_sdk_logout", args["eventName"].asString());
  EXPECT_TRUE(args["code"].isString());
  EXPECT_EQ("", args["code"].asString());
  EXPECT_TRUE(args["detail"].isNull()) << "a null pointer must stay distinguishable from an empty text";
  EXPECT_EQ(R"({"isSuccess":1,"reason":"user"})", args["bodyText"].asString());
  EXPECT_EQ(1, args["body"]["isSuccess"].asInt());
  EXPECT_EQ("user", args["body"]["reason"].asString());
  EXPECT_TRUE(args["started"].asBool());
  EXPECT_EQ(250u, args["durationMs"].asUInt64());
}

TEST_F(QorTrackTest, IndexIsFinishedOnceAndUnstartedFinishHasNoDuration) {
  TrackEventRecord record{};
  record.type = "1";
  record.eventName = "ut_event_sdk_reset_pwd";
  ASSERT_EQ(0, Track_StartEvent("ut_event_index_reset_pwd"));
  ASSERT_EQ(0, Track_FinishEvent("ut_event_index_reset_pwd", &record));
  // The first finish used up the start. This one is still accepted and journalled, but with
  // started false and a null duration, which cannot be mistaken for a measured 0 ms.
  ASSERT_EQ(0, Track_FinishEvent("ut_event_index_reset_pwd", &record));

  const auto calls = tt::CallsOf("Track_FinishEvent");
  ASSERT_EQ(2u, calls.size());
  EXPECT_TRUE(calls[0].args["started"].asBool());
  EXPECT_FALSE(calls[1].args["started"].asBool());
  EXPECT_TRUE(calls[1].args["durationMs"].isNull());
  // With no body given, both the parsed form and the text are null; malformed text would leave
  // only the parsed form null.
  EXPECT_TRUE(calls[1].args["body"].isNull());
  EXPECT_TRUE(calls[1].args["bodyText"].isNull());
}

TEST_F(QorTrackTest, OneShotAndSubEventsAreJournalledInCallOrder) {
  TrackEventRecord record{};
  record.type = "2";
  record.eventName = "ut_event_common_feedback";
  record.body = "{not json";
  // The first member is what the journal shows as "step".
  TrackSubEventRecord step{"GetTempUser", 0};
  ASSERT_EQ(0, Track_AddUserTrack(&record));
  ASSERT_EQ(0, Track_AddSubEvent("ut_index_join_conf_time_statistics", &step));

  const auto journal = tt::Journal();
  ASSERT_EQ(2u, journal.size());
  EXPECT_EQ("Track_AddUserTrack", journal[0].function);
  EXPECT_EQ("2", journal[0].args["type"].asString());
  EXPECT_TRUE(journal[0].args["body"].isNull()) << "a body that is not JSON is kept as text only";
  EXPECT_EQ("{not json", journal[0].args["bodyText"].asString());
  EXPECT_EQ("Track_AddSubEvent", journal[1].function);
  EXPECT_EQ("ut_index_join_conf_time_statistics", journal[1].args["indexName"].asString());
  EXPECT_EQ("GetTempUser", journal[1].args["step"].asString());
}

TEST_F(QorTrackTest, MissingRecordOrIndexIsRefusedWithoutJournalling) {
  TrackEventRecord record{};
  EXPECT_NE(0, Track_StartEvent(nullptr));
  EXPECT_NE(0, Track_StartEvent(""));
  // Finishing an index that was not started is allowed, so the refusal here comes from the null
  // record alone.
  EXPECT_NE(0, Track_FinishEvent("ut_event_index_x", nullptr));
  EXPECT_NE(0, Track_FinishEvent(nullptr, &record));
  EXPECT_NE(0, Track_AddUserTrack(nullptr));
  EXPECT_NE(0, Track_AddSubEvent("ut_index_x", nullptr));
  EXPECT_NE(0, Track_ConfigUploadParam(nullptr));
  // Refused calls must leave no entry, or tests of the callers would count them as sent.
  EXPECT_TRUE(tt::Journal().empty());
}

TEST_F(QorTrackTest, ForcedResultIsReturnedAndTheCallStillJournalled) {
  // The forced result belongs to one function name and stays until it is changed; forcing 0 below
  // brings back success.
  tt::ForceResult("Track_AddUserTrack", 7);
  TrackEventRecord record{};
  EXPECT_EQ(7, Track_AddUserTrack(&record));
  EXPECT_EQ(0, Track_StartEvent("ut_event_index_x")) << "other functions are not affected";
  tt::ForceResult("Track_AddUserTrack", 0);
  EXPECT_EQ(0, Track_AddUserTrack(&record));
  EXPECT_EQ(2u, tt::CallsOf("Track_AddUserTrack").size());
}

TEST_F(QorTrackTest, TelemetryFileHoldsOneJsonLinePerCallWithSecretsMasked) {
  const std::string folder = MakeFolder();
  // This call sets the folder and is itself the first line of the file, which is why three lines
  // are expected at the end.
  ASSERT_EQ(0, InitUnifiedTrack(2, 5120, 7, folder.c_str(), folder.c_str()));
  EXPECT_EQ(folder + "/zel_track.jsonl", tt::TrackFilePath());

  const std::string token = "tok-4f9a1c77e2b84d0aa1";
  const std::string password = "Pr0xy#Secret!";
  // Empty braces make the members not assigned below null or zero. The token and password are
  // passed as pointers, so both strings must outlive the call.
  TrackUploadParam param{};
  param.account = "alice";
  param.token = token.c_str();
  param.utUploadParam = "ut-param-99x";
  param.serverUri = "report.example";
  param.serverPort = 443;
  param.isVerify = 1;
  param.proxyServer = "proxy.example";
  param.proxyPort = 8080;
  param.proxyAccount = "bob";
  param.proxyPassword = password.c_str();
  ASSERT_EQ(0, Track_ConfigUploadParam(&param));
  TrackEventRecord record{};
  record.type = "1";
  record.eventName = "ut_event_sdk_onkickout";
  record.code = "wss kickout";
  ASSERT_EQ(0, Track_AddUserTrack(&record));

  // The journal keeps what the caller handed in, for tests of the callers.
  const auto upload = tt::CallsOf("Track_ConfigUploadParam");
  ASSERT_EQ(1u, upload.size());
  EXPECT_EQ(token, upload[0].args["token"].asString());
  EXPECT_EQ(password, upload[0].args["proxyPassword"].asString());
  EXPECT_EQ(443, upload[0].args["serverPort"].asInt());

  const std::string content = ReadAll(tt::TrackFilePath());
  // Searching the whole text catches a leak under any key, not just the expected ones.
  EXPECT_EQ(std::string::npos, content.find(token));
  EXPECT_EQ(std::string::npos, content.find(password));
  EXPECT_EQ(std::string::npos, content.find("ut-param-99x"));

  const auto lines = ReadLines(tt::TrackFilePath());
  // This also backs up the searches above, which would find nothing and pass if the file were
  // missing or empty.
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("InitUnifiedTrack", lines[0]["function"].asString());
  EXPECT_EQ("Track_ConfigUploadParam", lines[1]["function"].asString());
  EXPECT_TRUE(lines[1]["token"].isString()) << "the token is masked, not dropped";
  // Unlike the token, the password has no entry at all; only a flag tells that one was given.
  EXPECT_FALSE(lines[1].isMember("proxyPassword"));
  EXPECT_TRUE(lines[1]["hasProxyPassword"].asBool());
  EXPECT_EQ("proxy.example", lines[1]["proxyServer"].asString());
  EXPECT_EQ("Track_AddUserTrack", lines[2]["function"].asString());
  EXPECT_EQ("wss kickout", lines[2]["code"].asString());
  EXPECT_TRUE(lines[2]["time"].isUInt64());
}

TEST_F(QorTrackTest, UpdateLogPathMovesTheFileToTheNewFolder) {
  const std::string first = MakeFolder();
  const std::string second = first + "/later";
  std::filesystem::create_directory(second);
  Track_UpdateLogPath(2, 5120, 7, first.c_str());
  Track_SetTerminalType("PC");
  // The trailing slash checks that a folder is accepted with or without it.
  Track_UpdateLogPath(2, 5120, 7, (second + "/").c_str());
  Track_UpdateAccessDesc("No Connection");

  // Each file holds two lines: its own Track_UpdateLogPath call and the call after it. The call
  // that changes the folder is therefore written to the new file, not the old one.
  ASSERT_EQ(2u, ReadLines(first + "/zel_track.jsonl").size());
  const auto later = ReadLines(second + "/zel_track.jsonl");
  ASSERT_EQ(2u, later.size());
  EXPECT_EQ("No Connection", later[1]["desc"].asString());
}

TEST_F(QorTrackTest, WithoutFolderOnlyTheJournalIsKept) {
  // SetUp has just reset the library and no folder was given, so there is no file to write to.
  EXPECT_EQ("", tt::TrackFilePath());
  EXPECT_EQ(0, track_switch_deploy_mode(1, 3));
  const auto calls = tt::CallsOf("track_switch_deploy_mode");
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(1, calls[0].args["mode"].asInt());
  EXPECT_EQ(3, calls[0].args["reason"].asInt());
}

TEST_F(QorTrackTest, GettersReturnWhatWasSet) {
  TrackCertInfo info{};
  // Reads before anything was set, to pin the defaults: an empty path and tlsMode 1.
  EXPECT_EQ(0, Track_GetCertInfo(&info));
  EXPECT_STREQ("", info.caPath);
  EXPECT_EQ(1u, info.tlsMode) << "unset settings verify against the system's store";

  TrackCertInfo set{};
  std::snprintf(set.caPath, sizeof(set.caPath), "%s", "/etc/ssl/ca.pem");
  set.tlsMode = 1;
  ASSERT_EQ(0, Track_SetCertInfo(&set));
  ASSERT_EQ(0, Track_GetCertInfo(&info));
  EXPECT_STREQ("/etc/ssl/ca.pem", info.caPath);
  EXPECT_EQ(1u, info.tlsMode);
  // An explicit 0 must not be taken for "not set", which reads back as 1. The reset further down
  // returns to that unset state.
  set.tlsMode = 0;
  ASSERT_EQ(0, Track_SetCertInfo(&set));
  ASSERT_EQ(0, Track_GetCertInfo(&info));
  EXPECT_EQ(0u, info.tlsMode) << "a stored 0 still turns verification off";
  tt::Reset();
  ASSERT_EQ(0, Track_GetCertInfo(&info));
  EXPECT_EQ(1u, info.tlsMode);
  EXPECT_STREQ("", info.caPath);

  tt::SetVersion("9.8.7.6");
  char version[64];
  ASSERT_EQ(0, Track_GetVersion(version, sizeof(version)));
  EXPECT_STREQ("9.8.7.6", version);
  // The version needs eight bytes with its terminator and only four are offered. The buffer starts
  // as "abc" so that leaving it untouched would show.
  char tiny[4] = "abc";
  EXPECT_NE(0, Track_GetVersion(tiny, sizeof(tiny)));
  EXPECT_STREQ("", tiny) << "a version that does not fit leaves the field empty";

  EXPECT_EQ("", MediaTrack_GetConfId());
  tt::SetConfId("conf-123");
  EXPECT_EQ("conf-123", MediaTrack_GetConfId());

  // Starts at 5 so that the 0 written by the call is visible.
  int out = 5;
  EXPECT_EQ(0, CheckAppIdAndSetDotData("app-1", &out));
  EXPECT_EQ(0, out);
  EXPECT_EQ("app-1", tt::CallsOf("CheckAppIdAndSetDotData").at(0).args["appId"].asString());
}

TEST_F(QorTrackTest, PublicSdkParamWithOnlyTheFirstMember) {
  TrackPublicSdkParam param{};
  param.uuid = "guest-account";
  ASSERT_EQ(0, Track_ConfigPublicSdkParam(&param));
  const auto calls = tt::CallsOf("Track_ConfigPublicSdkParam");
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("guest-account", calls[0].args["uuid"].asString());
  // Members left null are journalled as null, not as empty text.
  EXPECT_TRUE(calls[0].args["userAgent"].isNull());
}

}  // namespace

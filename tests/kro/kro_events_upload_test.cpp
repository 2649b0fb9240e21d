// The engine's upgrade, upload-address and image-audit answers: what the host
// hears of the version query and the download, which uploader or
// utility-module callback each address or audit step reaches, on the engine's
// thread, and the telemetry it records; a null record ends each audit handler
// after its log line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_journal.h"
#include "kro_events_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_track/testing.h"
#include "zel_utils/testing.h"

namespace {

using kro_events_testing::BytesOf;
using kro_events_testing::KroEventsFixture;
using qor_login_testing::PutText;

// The one-shot telemetry events of `eventName`, oldest first.
std::vector<Json::Value> userTracks(const std::string& eventName) {
  std::vector<Json::Value> found;
  // The telemetry journal mixes events of different names under one call, so the name inside the
  // arguments selects the ones wanted. Journal order is kept, which lets a test match events to
  // list entries by index.
  for (const auto& call : qor_track::testing::CallsOf("Track_AddUserTrack")) {
    if (call.args["eventName"].asString() == eventName) {
      found.push_back(call.args);
    }
  }
  return found;
}

// Copies the recorded utility-module calls made to one callback, in the order they were recorded.
// The result is a snapshot: a later ClearAuditCalls does not empty it, and a callback that was not
// reached gives an empty list.
std::vector<commonutil::testing::AuditCall> auditCalls(const std::string& function) {
  std::vector<commonutil::testing::AuditCall> found;
  for (const auto& call : commonutil::testing::AuditCalls()) {
    if (call.function == function) {
      found.push_back(call);
    }
  }
  return found;
}

// Builds the audit record shared by the rows. The braces zero whatever is not set here, and the
// three texts differ from each other, so a handler that mixed up file, address and task would be
// noticed.
tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO auditFile() {
  tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO record{};
  PutText(record.fileId, "file-17");
  PutText(record.url, "https://store.example.test/put");
  PutText(record.taskId, "task-9");
  // A value the engine side has no use for in these tests; it must come back unchanged in the
  // callback so that the caller can recognise its own request.
  record.userData = 0xA5A5u;
  return record;
}

class KroEventsUploadTest : public KroEventsFixture {};

// One row per case of the audit-file answer: what the utility module hears
// (nothing, or a code), whether the upload of the image starts.
struct AuditFileCase {
  const char* name;
  unsigned int param1;
  unsigned int param2;
  bool withRecord;
  // The code depends on both parameters: 0 with 201 gives 1, while 7 with 201 gives 2, because a
  // failure in the first parameter outweighs the status in the second.
  int reportedCode;  // -1: the utility module hears nothing
  // Separate from reportedCode because the two can look contradictory: the status 200 row does
  // enter the uploader and still ends with code 2.
  bool uploads;
};

TEST_F(KroEventsUploadTest, AuditFileAnswerReachesUploaderOrUtilityModule) {
  const AuditFileCase cases[] = {
      // The record names no file: the uploader cannot start and reports 2 at once.
      {"status 200 goes to the uploader", 0, 200, true, 2, true},
      {"status 201 reports 1", 0, 201, true, 1, false},
      {"another status reports 2", 0, 204, true, 2, false},
      {"a failure with 200 reports 2", 7, 200, true, 2, false},
      {"a failure with 201 reports 2", 7, 201, true, 2, false},
      {"a null record ends after its log", 0, 201, false, -1, false},
  };
  for (const AuditFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows run within one fixture, so both journals are emptied for each row. Without this the
    // second row would find two reports and two events where exactly one is expected.
    commonutil::testing::ClearAuditCalls();
    qor_track::testing::ClearJournal();
    // A new capture per row keeps the lines of earlier rows out of the checks, and it has to exist
    // before the event is delivered.
    commonlib_testing::LogCapture log;
    // Empty bytes stand for the null record. The journals are read below without further waiting,
    // so the handler must have finished by the time deliver returns.
    deliver(QOR_LOGIN_EVT_GENERATE_IMAGE_AUDIT_JOB_RESULT, c.param1, c.param2,
            c.withRecord ? BytesOf(auditFile()) : platform_common::Bytes());
    commonlib_testing::FlushLog();

    // The opening log line is expected in every row, the null record included, which shows that
    // the handler was entered and then stopped by itself.
    EXPECT_TRUE(log.contains("start"));
    EXPECT_EQ(log.contains("res is null"), !c.withRecord);
    EXPECT_EQ(log.contains("uploadInfo: "), c.uploads);
    const auto reports = auditCalls("OnUploadAuditFileCallback");
    const auto telemetry = userTracks("ut_event_audit_task");
    // The null record must leave no trace beyond the log. The row ends here because the checks
    // below index the first report and the first event.
    if (c.reportedCode < 0) {
      EXPECT_TRUE(reports.empty());
      EXPECT_TRUE(telemetry.empty());
      continue;
    }
    // An assertion rather than an expectation, since reports[0] would be out of range on an empty
    // list.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, static_cast<uint32_t>(c.reportedCode));
    EXPECT_EQ(reports[0].status, 0);
    EXPECT_EQ(reports[0].userData, 0xA5A5u);
    EXPECT_EQ(reports[0].thread, qor_login_testing::EngineThreadId());
    // The whole record is handed on, not just its texts. The file id lies at its very start, which
    // is why the next check can read the bytes from the beginning as a C string.
    ASSERT_EQ(reports[0].record.size(), sizeof(tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO));
    EXPECT_STREQ(reinterpret_cast<const char*>(reports[0].record.data()), "file-17");
    ASSERT_EQ(telemetry.size(), 1u);
    EXPECT_EQ(telemetry[0]["detail"].asString(), "UploadResult");
    // The event's own code stays the text "0" even when the audit failed; the outcome is the
    // number in body.result, for example 2 for status 204.
    EXPECT_EQ(telemetry[0]["code"].asString(), "0");
    EXPECT_EQ(telemetry[0]["body"]["result"].asInt(), c.reportedCode);
    EXPECT_EQ(telemetry[0]["body"]["fileId"].asString(), "file-17");
    EXPECT_EQ(telemetry[0]["body"]["taskId"].asString(), "task-9");
  }
}

TEST_F(KroEventsUploadTest, AuditJobAnswerIsReportedWithItsTask) {
  commonlib_testing::LogCapture log;
  // The null record goes first, while the audit journal is still empty, so the check that nothing
  // was reported needs no clearing.
  deliver(QOR_LOGIN_EVT_START_IMAGE_AUDIT_JOB_RESULT, 3, 0);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("pBody is null"));
  EXPECT_TRUE(commonutil::testing::AuditCalls().empty());

  tagLOGIN_S_IMAGE_AUDIT_JOB_RESULT record{};
  PutText(record.text, "job-task-4");
  record.userData = 77;
  // The first parameter passes through untranslated here: 3 arrives as the callback's code and
  // again as body.result, unlike the audit-file answer, which maps its values to 1 or 2.
  deliver(QOR_LOGIN_EVT_START_IMAGE_AUDIT_JOB_RESULT, 3, 0, BytesOf(record));
  const auto reports = auditCalls("OnReportAuditTaskCallback");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, 3u);
  EXPECT_EQ(reports[0].userData, 77u);
  EXPECT_EQ(reports[0].thread, qor_login_testing::EngineThreadId());
  const auto telemetry = userTracks("ut_event_audit_task");
  ASSERT_EQ(telemetry.size(), 1u);
  EXPECT_EQ(telemetry[0]["detail"].asString(), "AuditResult");
  EXPECT_EQ(telemetry[0]["body"]["result"].asInt(), 3);
  EXPECT_EQ(telemetry[0]["body"]["taskId"].asString(), "job-task-4");
}

TEST_F(KroEventsUploadTest, AuditStatusListIsReportedOnceWithOneEventPerEntry) {
  commonlib_testing::LogCapture log;
  deliver(QOR_LOGIN_EVT_LIST_IMAGE_AUDIT_STATUS_RESULT, 0, 0);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("pBody is null"));
  EXPECT_TRUE(commonutil::testing::AuditCalls().empty());

  {
    qor_login_testing::AuditStatusListBuilder empty;
    empty.Data().userData = 5;
    deliver(QOR_LOGIN_EVT_LIST_IMAGE_AUDIT_STATUS_RESULT, 0, 0, empty.TakeEventBytes());
    // A list without entries is still an answer, so the callback is reached once; the telemetry,
    // which goes by entry, stays empty.
    ASSERT_EQ(auditCalls("OnQueryAuditTaskCallback").size(), 1u);
    EXPECT_TRUE(userTracks("ut_event_audit_task").empty()) << "count 0: no telemetry";
  }
  // Drops the report of the empty list so that the next size check counts one call. The telemetry
  // needs no clearing, having just been found empty.
  commonutil::testing::ClearAuditCalls();

  qor_login_testing::AuditStatusListBuilder builder;
  // The pointer leads into the builder's storage and is read again in the final loop, after the
  // event bytes were taken, so the builder must outlive that loop.
  tagLOGIN_S_IMAGE_AUDIT_STATUS* entries = builder.SetEntries(2);
  ASSERT_NE(entries, nullptr);
  PutText(entries[0].text, "file-a");
  entries[0].result = 1;
  entries[0].value = 10;
  PutText(entries[1].text, "file-b");
  entries[1].result = 2;
  entries[1].value = 20;
  builder.Data().userData = 6;
  deliver(QOR_LOGIN_EVT_LIST_IMAGE_AUDIT_STATUS_RESULT, 9, 0, builder.TakeEventBytes());

  const auto reports = auditCalls("OnQueryAuditTaskCallback");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, 9u);
  EXPECT_EQ(reports[0].userData, 6u);
  // The size is in bytes, not entries: both entries travel in one call as a single block.
  EXPECT_EQ(reports[0].entries.size(), 2 * sizeof(tagLOGIN_S_IMAGE_AUDIT_STATUS));
  const auto telemetry = userTracks("ut_event_audit_task");
  ASSERT_EQ(telemetry.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(telemetry[i]["detail"].asString(), "QueryResult");
    // Each event carries its own entry's result, 1 and then 2, and not the answer's overall code
    // 9, which goes to the callback alone.
    EXPECT_EQ(telemetry[i]["body"]["result"].asInt(), entries[i].result);
    EXPECT_EQ(telemetry[i]["body"]["fileId"].asString(), entries[i].text);
    EXPECT_EQ(telemetry[i]["body"]["operation"].asInt(), entries[i].value);
  }
}

tagLOGIN_S_UPLOAD_INFO_RESULT uploadAddress() {
  tagLOGIN_S_UPLOAD_INFO_RESULT record{};
  PutText(record.folder, "/logs");
  PutText(record.zipName, "keylog.zip");
  PutText(record.uploadUrl, "https://store.example.test/key");
  PutText(record.contentType, "application/zip");
  PutText(record.method, "PUT");
  return record;
}

// The key-log address goes to its uploader with a record, whatever the code;
// a failure is also counted in telemetry. Audio-frequency addresses go to their
// uploader only after a success with a record; everything else is counted.
TEST_F(KroEventsUploadTest, UploadAddressesReachTheirUploadersOrTelemetry) {
  struct Case {
    const char* name;
    unsigned int eventId;
    unsigned int param1;
    bool withRecord;
    const char* handedOn;  // the uploader's line, or null
    int uploadType;        // -1: no telemetry; else the upload_key_log type
    int uploadResult;
  };
  const Case cases[] = {
      {"key log, success", QOR_LOGIN_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT, 0, true,
       "OnRequestUploadKeyLogUrlResult, result: 1", -1, 0},
      {"key log, failure", QOR_LOGIN_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT, 412, true,
       "anonymous login, no need to compress", 0, -1},
      {"key log, no record", QOR_LOGIN_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT, 412, false, nullptr, -1, 0},
      {"audio, success", QOR_LOGIN_EVT_REQUEST_VEK_URL_RESULT, 0, true, "start. UploadFileByVekUrl: ", -1, 0},
      {"audio, failure", QOR_LOGIN_EVT_REQUEST_VEK_URL_RESULT, 412, true, nullptr, 1, 0},
      {"audio, no record", QOR_LOGIN_EVT_REQUEST_VEK_URL_RESULT, 0, false, nullptr, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qor_track::testing::ClearJournal();
    commonlib_testing::LogCapture log;
    deliver(c.eventId, c.param1, 0, c.withRecord ? BytesOf(uploadAddress()) : platform_common::Bytes());
    commonlib_testing::FlushLog();

    // Either opening line proves a hand-over. For the failed key log, handedOn names a later line
    // of the same uploader, so this check still requires its opening line as well.
    EXPECT_EQ(log.contains("OnRequestUploadKeyLogUrlResult, result: ") || log.contains("start. UploadFileByVekUrl: "),
              c.handedOn != nullptr);
    if (c.handedOn != nullptr) {
      EXPECT_TRUE(log.contains(c.handedOn));
    }
    const auto telemetry = userTracks("ut_event_sdk_upload_key_log");
    if (c.uploadType < 0) {
      EXPECT_TRUE(telemetry.empty());
      continue;
    }
    ASSERT_EQ(telemetry.size(), 1u);
    EXPECT_EQ(telemetry[0]["body"]["type"].asInt(), c.uploadType);
    // Tells the two kinds of failure apart: -1 for the key log, 0 for audio, both with 412 as
    // getUploadInfoResult.
    EXPECT_EQ(telemetry[0]["body"]["uploadResult"].asInt(), c.uploadResult);
    EXPECT_EQ(telemetry[0]["body"]["getUploadInfoResult"].asInt(), static_cast<int>(c.param1));
    EXPECT_EQ(telemetry[0]["body"]["uploadFileName"].asString(), "");
    EXPECT_EQ(telemetry[0]["body"]["fileSize"].asInt(), 0);
  }
}

class KroEventsUpgradeTest : public KroEventsFixture {
 protected:
  void SetUp() override {
    KroEventsFixture::SetUp();
    // Registration follows the base set-up, and TearDown undoes it before the base tear-down, so
    // no callback can reach the host once the fixture is being taken apart.
    host.registerAll();
    manager_testing::NameModuleThreads(journal);
  }
  void TearDown() override {
    host.unregisterAll();
    KroEventsFixture::TearDown();
  }
  // Compares the entire journal, so an extra or repeated callback fails too, and then checks which
  // thread made the call.
  void expectOnly(const std::string& entry) {
    EXPECT_EQ(journal.entries(), std::vector<std::string>{entry});
    EXPECT_EQ(journal.threadOf(entry), "engine");
  }

  // Declared before the host, which holds on to it: members are built in this order and destroyed
  // in reverse, so the journal outlives the host.
  manager_testing::HostJournal journal;
  manager_testing::RecordingHost host{journal, manager().getCallbackManager()};
};

// The version answer is read whatever the code; the engine's second value
// stays with the login manager.
TEST_F(KroEventsUpgradeTest, VersionAnswerCarriesItsTextsFlagsAndListForEveryCode) {
  qor_login_testing::VersionInfoBuilder builder;
  tagLOGIN_S_VERSION_INFO_RESULT& record = builder.Data();
  PutText(record.text1, "v1");
  PutText(record.text3, "v3");
  PutText(record.text5, "v5");
  PutText(record.text6, "v6");
  PutText(record.text9, "v9");
  PutText(record.text11, "v11");
  record.flag1 = 1;
  record.flag3 = 7;
  ASSERT_TRUE(builder.SetList({"first", "second"}));
  deliver(QOR_LOGIN_EVT_QUERY_VERSION_RESULT, 206, 3, builder.TakeEventBytes());
  expectOnly("result OnQueryVersionInfoResult(206, \"\", {QueryVersionResult})");
  auto info = journal.record<loginlogic::QueryVersionResult>("OnQueryVersionInfoResult");
  ASSERT_TRUE(info.has_value());
  // Joining the texts also checks the unset ones: text2 and text4 must be empty for the result to
  // be "v1v3v5".
  EXPECT_EQ(info->text1 + info->text2 + info->text3 + info->text4 + info->text5, "v1v3v5");
  EXPECT_EQ(info->text6 + info->text7 + info->text8 + info->text9 + info->text10 + info->text11, "v6v9v11");
  EXPECT_TRUE(info->flag1);
  EXPECT_FALSE(info->flag2);
  // The record's flag is a number and the host's is a truth value: 7 counts as set just as 1 does.
  EXPECT_TRUE(info->flag3);
  EXPECT_EQ(info->textList, (std::vector<std::string>{"first", "second"}));

  journal.clear();
  qor_login_testing::VersionInfoBuilder noList;
  PutText(noList.Data().text1, "alone");
  deliver(QOR_LOGIN_EVT_QUERY_VERSION_RESULT, 0, 0, noList.TakeEventBytes());
  info = journal.record<loginlogic::QueryVersionResult>("OnQueryVersionInfoResult");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->text1, "alone");
  EXPECT_TRUE(info->textList.empty()) << "a count of 0 gives an empty list";

  journal.clear();
  // Without a record the host is still told, with a default result, so a caller waiting for the
  // answer is not left hanging.
  deliver(QOR_LOGIN_EVT_QUERY_VERSION_RESULT, 0, 0);
  expectOnly("result OnQueryVersionInfoResult(0, \"\", {QueryVersionResult})");
  info = journal.record<loginlogic::QueryVersionResult>("OnQueryVersionInfoResult");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->text1, "");
}

TEST_F(KroEventsUpgradeTest, DownloadProgressAndResultReachTheHost) {
  tagLOGIN_S_DOWNLOAD_PROGRESS progress{};
  progress.value1 = 42;
  // Larger than 32 bits can hold: cut to 32 bits it would arrive as 705032704, so the check proves
  // the full width is kept.
  progress.amount1 = 5000000000ull;
  progress.amount2 = 1234ull;
  deliver(QOR_LOGIN_EVT_DOWNLOAD_PROGRESS, 0, 0, BytesOf(progress));
  expectOnly("notify OnDownloadUpgradeFileProgressNotify(0, {DownloadProgressInfoResult})");
  auto kept = journal.record<loginlogic::DownloadProgressInfoResult>("OnDownloadUpgradeFileProgressNotify");
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->value1, 42);
  EXPECT_EQ(kept->amount1, 5000000000ll);
  EXPECT_EQ(kept->amount2, 1234ll);

  journal.clear();
  // The code 9 comes with no record, and the host must still get a notification whose three
  // numbers are zero rather than left over from the previous one.
  deliver(QOR_LOGIN_EVT_DOWNLOAD_PROGRESS, 9, 0);
  kept = journal.record<loginlogic::DownloadProgressInfoResult>("OnDownloadUpgradeFileProgressNotify");
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->value1 + kept->amount1 + kept->amount2, 0) << "no record: an empty progress";

  journal.clear();
  deliver(QOR_LOGIN_EVT_DOWNLOAD_UPGRADE_RESULT, 17, 0);
  expectOnly("result OnDownloadUpgradeFileResult(17, \"\")");
}

}  // namespace

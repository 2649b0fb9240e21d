/*
 * Checks the journal that records calls to CommonUtil's audit callbacks, in order, with their
 * arguments, the calling thread and a byte copy of the record. The tests fill records, make the
 * calls, change some of the records and only then read the journal through AuditCalls. An entry
 * that merely pointed at the caller's memory would therefore show the changed text. RecordAs and
 * EntryAs view the stored bytes as their record type again. The fixture calls Reset after each
 * test because the journal would otherwise carry over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "qor_login/event_records_upload.h"
#include "zel_utils/common_util.h"
#include "zel_utils/testing.h"

namespace {

using commonutil::CommonUtil;
using commonutil::testing::AuditCall;

class AuditCallbackTest : public ::testing::Test {
 protected:
  void TearDown() override { commonutil::testing::Reset(); }
};

TEST_F(AuditCallbackTest, EachCallKeepsItsArgumentsAndACopyOfItsRecord) {
  tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO file{};
  std::strcpy(file.fileId, "file-1");
  std::strcpy(file.taskId, "task-9");
  file.userData = 3012;
  tagLOGIN_S_IMAGE_AUDIT_JOB_RESULT job{};
  std::strcpy(job.text, "job-7");
  job.userData = 72;

  // The call is made on another thread so that the stored thread id can be told from the test's
  // own. Joining at once keeps the order of the three calls fixed.
  std::thread([&] { CommonUtil::OnUploadAuditFileCallback(commonutil::AUDIT_UPLOAD_STATUS_201, 0, 3012, &file); })
      .join();
  CommonUtil::OnUploadAuditFileCallback(commonutil::AUDIT_UPLOAD_FAILED, 404, 5, nullptr);
  CommonUtil::OnReportAuditTaskCallback(17, 72, &job);
  std::strcpy(file.fileId, "changed");  // the journal holds what the call saw
  std::strcpy(job.text, "changed");

  const auto calls = commonutil::testing::AuditCalls();
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ("OnUploadAuditFileCallback", calls[0].function);
  EXPECT_NE(std::this_thread::get_id(), calls[0].thread);
  // The stored code is the enumerator's value, 1, not the 201 in its name.
  EXPECT_EQ(1u, calls[0].code);
  EXPECT_EQ(3012u, calls[0].userData);
  // Stops the test when no such record is stored, before the next lines dereference the result.
  ASSERT_TRUE(calls[0].RecordAs<tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO>());
  EXPECT_STREQ("file-1", calls[0].RecordAs<tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO>()->fileId);
  EXPECT_STREQ("task-9", calls[0].RecordAs<tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO>()->taskId);

  EXPECT_EQ(2u, calls[1].code);
  EXPECT_EQ(404, calls[1].status);
  EXPECT_FALSE(calls[1].hadRecord);
  EXPECT_TRUE(calls[1].record.empty());

  EXPECT_EQ("OnReportAuditTaskCallback", calls[2].function);
  EXPECT_EQ(17u, calls[2].code);
  EXPECT_EQ(72u, calls[2].userData);
  ASSERT_TRUE(calls[2].RecordAs<tagLOGIN_S_IMAGE_AUDIT_JOB_RESULT>());
  EXPECT_STREQ("job-7", calls[2].RecordAs<tagLOGIN_S_IMAGE_AUDIT_JOB_RESULT>()->text);

  commonutil::testing::Reset();
  EXPECT_TRUE(commonutil::testing::AuditCalls().empty());
}

TEST_F(AuditCallbackTest, StatusListKeepsTheEntriesBehindItsPointer) {
  tagLOGIN_S_IMAGE_AUDIT_STATUS entries[2]{};
  std::strcpy(entries[0].text, "task-a");
  entries[0].result = 1;
  std::strcpy(entries[1].text, "task-b");
  entries[1].value = 9;
  tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST list{2, entries, 8};
  CommonUtil::OnQueryAuditTaskCallback(0, 8, &list);
  // Entry 1 must still read 9 below: the array behind the list's pointer has to be copied too, not
  // only the list.
  entries[1].value = 0;
  tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST none{0, entries, 8};
  CommonUtil::OnQueryAuditTaskCallback(3, 8, &none);
  // The count decides, not the pointer, which is valid here. Converted to an unsigned size, -1
  // would become a huge length, so a negative count must store no entries, just like 0.
  tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST negative{-1, entries, 8};
  CommonUtil::OnQueryAuditTaskCallback(3, 8, &negative);

  const auto calls = commonutil::testing::AuditCalls();
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ("OnQueryAuditTaskCallback", calls[0].function);
  // The entries are kept as raw bytes, so their size is that of two records, not 2.
  ASSERT_EQ(2 * sizeof(tagLOGIN_S_IMAGE_AUDIT_STATUS), calls[0].entries.size());
  EXPECT_STREQ("task-a", calls[0].EntryAs<tagLOGIN_S_IMAGE_AUDIT_STATUS>(0)->text);
  EXPECT_EQ(1, calls[0].EntryAs<tagLOGIN_S_IMAGE_AUDIT_STATUS>(0)->result);
  EXPECT_EQ(9, calls[0].EntryAs<tagLOGIN_S_IMAGE_AUDIT_STATUS>(1)->value);
  EXPECT_EQ(2, calls[0].RecordAs<tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST>()->count);
  EXPECT_TRUE(calls[1].entries.empty());
  // The list itself was passed, so a record is noted even though it has no entries.
  EXPECT_TRUE(calls[1].hadRecord);
  EXPECT_TRUE(calls[2].entries.empty());
}

}  // namespace

// The image-audit callbacks as recorders: the audit client of the utility
// module is not part of this layer, so each call is kept, with byte copies of
// its records taken during the call, for tests to read.
#include <mutex>
#include <thread>
#include <utility>

#include "qor_login/event_records_upload.h"
#include "zel_utils/common_util.h"
#include "zel_utils/testing.h"
#include "zel_utils_log.h"

namespace commonutil {

namespace {

// More entries than any audit list carries; a larger count is copied up to here.
constexpr int32_t kMaxCopiedEntries = 4096;

struct AuditJournal {
  std::mutex mutex;
  std::vector<testing::AuditCall> calls;
};

// Leaked on purpose: engine and upload threads may report during exit.
AuditJournal& Journal() {
  static AuditJournal* journal = new AuditJournal;
  return *journal;
}

std::vector<unsigned char> CopyOf(const void* data, std::size_t size) {
  if (data == nullptr || size == 0) {
    return {};
  }
  const auto* begin = static_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(begin, begin + size);
}

void Keep(testing::AuditCall call) {
  call.thread = std::this_thread::get_id();
  ZEL_UTILS_LOG_INFO << call.function << " code " << call.code << ", status " << call.status << ", userData "
                     << call.userData << (call.hadRecord ? "" : ", no record");
  std::lock_guard<std::mutex> lock(Journal().mutex);
  Journal().calls.push_back(std::move(call));
}

}  // namespace

void CommonUtil::OnUploadAuditFileCallback(uint32_t code, int32_t status, uint32_t userData,
                                           const ImageAuditUploadInfo* info) {
  try {
    testing::AuditCall call;
    call.function = "OnUploadAuditFileCallback";
    call.code = code;
    call.status = status;
    call.userData = userData;
    call.hadRecord = info != nullptr;
    call.record = CopyOf(info, sizeof(ImageAuditUploadInfo));
    Keep(std::move(call));
  } catch (...) {
    // A report never throws into the login module.
  }
}

void CommonUtil::OnReportAuditTaskCallback(uint32_t result, uint32_t userData, const void* record) {
  try {
    testing::AuditCall call;
    call.function = "OnReportAuditTaskCallback";
    call.code = result;
    call.userData = userData;
    call.hadRecord = record != nullptr;
    call.record = CopyOf(record, sizeof(tagLOGIN_S_IMAGE_AUDIT_JOB_RESULT));
    Keep(std::move(call));
  } catch (...) {
  }
}

void CommonUtil::OnQueryAuditTaskCallback(uint32_t result, uint32_t userData, const void* record) {
  try {
    testing::AuditCall call;
    call.function = "OnQueryAuditTaskCallback";
    call.code = result;
    call.userData = userData;
    call.hadRecord = record != nullptr;
    call.record = CopyOf(record, sizeof(tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST));
    if (record != nullptr) {
      const auto* list = static_cast<const tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST*>(record);
      if (list->count > 0 && list->entries != nullptr) {
        const int32_t count = list->count < kMaxCopiedEntries ? list->count : kMaxCopiedEntries;
        call.entries = CopyOf(list->entries, static_cast<std::size_t>(count) * sizeof(*list->entries));
      }
    }
    Keep(std::move(call));
  } catch (...) {
  }
}

namespace testing {

std::vector<AuditCall> AuditCalls() {
  std::lock_guard<std::mutex> lock(Journal().mutex);
  return Journal().calls;
}

void ClearAuditCalls() {
  std::lock_guard<std::mutex> lock(Journal().mutex);
  Journal().calls.clear();
}

}  // namespace testing

}  // namespace commonutil

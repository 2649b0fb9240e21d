// The utility module's entry points used by the platform records.
#pragma once

#include <cstdint>

// The login engine's record of one image-audit file (qor_login/event_records_upload.h).
struct tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO;

namespace commonutil {

using ImageAuditUploadInfo = ::tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO;

// Result codes of OnUploadAuditFileCallback.
constexpr uint32_t AUDIT_UPLOAD_DONE = 0;        // the audit file was uploaded
constexpr uint32_t AUDIT_UPLOAD_STATUS_201 = 1;  // the engine answered 201: nothing to upload
constexpr uint32_t AUDIT_UPLOAD_FAILED = 2;

class CommonUtil {
 public:
  // Same GUID and rules as CommonUtilPrivateManager::GetDeviceGuid.
  static int GetDeviceGuid(char* out, uint32_t size);

  // The steps of an image audit that the utility module asked the login engine
  // for, reported back by the login module. `userData` is the utility module's
  // own value from the engine's record. The records are valid only during the
  // call, which comes on the login engine's thread or an upload thread; a null
  // record is allowed. This layer records each call (zel_utils/testing.h).
  //
  // The outcome of one audit file: `code` an AUDIT_UPLOAD_* value, `status` the
  // HTTP status or the failure code (0 where none applies).
  static void OnUploadAuditFileCallback(uint32_t code, int32_t status, uint32_t userData,
                                        const ImageAuditUploadInfo* info);
  // The audit job was started: the engine's result and its job record.
  static void OnReportAuditTaskCallback(uint32_t result, uint32_t userData, const void* record);
  // The audit status list: the engine's result and its list record.
  static void OnQueryAuditTaskCallback(uint32_t result, uint32_t userData, const void* record);
};

}  // namespace commonutil

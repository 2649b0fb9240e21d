// The upload of an image-audit file to the address the login engine gave, and
// the report of its outcome to the utility module.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "qor_httptrans/records.h"
#include "qor_login/event_records_upload.h"

namespace loginlogic {

class UploadImageAuditFile {
 public:
  // Never destroyed: a completion may come after the statics are gone.
  static UploadImageAuditFile& getInst();

  UploadImageAuditFile(const UploadImageAuditFile&) = delete;
  UploadImageAuditFile& operator=(const UploadImageAuditFile&) = delete;

  // Engine's thread. Uploads the record's file; a failure to start is reported
  // at once (code 2), the outcome of an accepted upload by its completion.
  void UploadFileByServerUrl(const tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO* info);

  // The completion of audit uploads (HTTP library's thread): 0 after status 200, else 1.
  static uint32_t UploadImageAuditFileCallback(uint32_t handle, int32_t error, HttpUploadResponse* response);

  void UploadSuccess(uint32_t handle, int32_t status);
  void UploadFailed(uint32_t handle, int32_t code);

 private:
  UploadImageAuditFile() = default;
  ~UploadImageAuditFile() = default;

  // Reports the upload kept under the handle; nothing when there is none.
  void report(uint32_t handle, uint32_t code, int32_t status);

  // Held across qor_http_upload_file, so a completion that comes before the
  // record is stored waits for it.
  std::mutex mutex_;
  std::map<uint32_t, tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO> uploads_;
};

}  // namespace loginlogic

// What an upload adds to a transfer of the download service (which runs both
// kinds on its one thread): the body's source, the upload progress and the
// completion. Everything here runs on the library's thread once the upload is
// accepted; the service brackets the two callbacks so that a released handle
// sees none of them.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>

#include "qor_httptrans/records.h"
#include "transfer_settings.h"

namespace qor_http {

class UploadJob {
 public:
  virtual ~UploadJob() = default;
  // Sets the body and the method on the easy handle, after the shared settings.
  virtual int Configure(CURL* easy) = 0;
  // Whether a progress report is due for this count (rate and growth rules).
  virtual bool ProgressDue(uint64_t total, uint64_t sent, bool last) = 0;
  virtual void ReportProgress(uint32_t handle) = 0;
  virtual void Complete(uint32_t handle, int code, HttpUploadResponse* response) = 0;
};

// Hands an upload to the download service's thread: the settings are loaded
// from `input` and applied, then the job configures its body. QOR_HTTP_OK with
// *handle written, or an error code (nothing of the job will be called).
int StartUpload(const TransferInput& input, std::unique_ptr<UploadJob> job, const std::string& filePath,
                uint32_t* handle);

}  // namespace qor_http

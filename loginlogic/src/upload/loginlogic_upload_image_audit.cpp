// The image-audit upload. Every outcome of a record goes to the utility module
// once, with the audit telemetry: from here when the upload cannot start, from
// the completion when it ran.
#include "upload/loginlogic_upload_image_audit.h"

#include <cstring>
#include <string>

#include "loginlogic_kro_events_support.h"
#include "loginlogic_log.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_httptrans/qor_http.h"
#include "upload/loginlogic_upload_utils.h"
#include "zel_utils/common_util.h"

namespace loginlogic {

namespace {

void reportOutcome(uint32_t code, int32_t status, const tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO& record) {
  commonutil::CommonUtil::OnUploadAuditFileCallback(code, status, record.userData, &record);
  LoginUtilsTelemetry::utAddEventAuditTask(0, "UploadResult", static_cast<int32_t>(code), fieldText(record.fileId),
                                           fieldText(record.taskId), 0);
}

}  // namespace

UploadImageAuditFile& UploadImageAuditFile::getInst() {
  static UploadImageAuditFile* instance = new UploadImageAuditFile;
  return *instance;
}

void UploadImageAuditFile::UploadFileByServerUrl(const tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO* info) {
  if (info == nullptr) {
    LOGIC_LOG_ERR << "param error";
    return;
  }
  UploadUrlInfo address;
  address.url = fieldText(info->url);
  address.contentType = fieldText(info->contentType);
  address.method = fieldText(info->method);
  LOGIC_LOG_INFO << "uploadInfo: " << LogStream::FilterWord(address.url, 14);
  const bool useProxy = !UploadUtils::ReplaceSignalProxyAddr(address.url);
  LOGIC_LOG_INFO << "bUseProxy: " << (useProxy ? 1 : 0);
  if (address.url.empty()) {
    LOGIC_LOG_ERR << "url error";
    reportOutcome(commonutil::AUDIT_UPLOAD_FAILED, 0, *info);
    return;
  }

  httpUploadParam param;
  std::memset(&param, 0, sizeof(param));
  if (UploadUtils::ConstructHTTPParams(&param, fieldText(info->filePath), address, UploadImageAuditFileCallback,
                                       useProxy) != 0) {
    UploadUtils::ClearParam(&param);
    reportOutcome(commonutil::AUDIT_UPLOAD_FAILED, 0, *info);
    return;
  }
  int result = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t handle = 0;
    result = qor_http_upload_file(&param, &handle);
    // A later upload that got the same handle replaces the earlier record.
    if (result == 0) uploads_[handle] = *info;
  }
  UploadUtils::ClearParam(&param);
  if (result != 0) {
    LOGIC_LOG_ERR << "upload failed, request error, status code: " << result;
    reportOutcome(commonutil::AUDIT_UPLOAD_FAILED, 0, *info);
  }
}

uint32_t UploadImageAuditFile::UploadImageAuditFileCallback(uint32_t handle, int32_t error,
                                                            HttpUploadResponse* response) {
  const UploadCompletion completion = UploadUtils::ReadCompletion("", error, response);
  if (completion.succeeded) {
    getInst().UploadSuccess(handle, completion.code);
  } else {
    getInst().UploadFailed(handle, completion.code);
  }
  qor_http_release_handle(handle);
  return completion.succeeded ? 0 : 1;
}

void UploadImageAuditFile::UploadSuccess(uint32_t handle, int32_t status) {
  report(handle, commonutil::AUDIT_UPLOAD_DONE, status);
}

void UploadImageAuditFile::UploadFailed(uint32_t handle, int32_t code) {
  report(handle, commonutil::AUDIT_UPLOAD_FAILED, code);
}

void UploadImageAuditFile::report(uint32_t handle, uint32_t code, int32_t status) {
  tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO record;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = uploads_.find(handle);
    if (found == uploads_.end()) return;
    // The entry stays: only a later upload under the same handle replaces it.
    record = found->second;
  }
  // Reported outside the lock: the utility module's callback may start another upload.
  reportOutcome(code, status, record);
}

}  // namespace loginlogic

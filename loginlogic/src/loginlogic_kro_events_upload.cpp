// Handlers of the engine's answers to the file transfers: the version query and
// the upgrade download, the upload addresses (upload information, key logs,
// audio-frequency files) and the three steps of an image audit.
//
// All of them finish on the engine's thread: they relay to the host, wake the
// synchronous upload-information request, hand an address to its uploader or
// report an audit step to the utility module, and post nothing.
#include <mutex>
#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_kro_events_support.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_login/event_records.h"
#include "trelisc/securec.h"
#include "upload/loginlogic_upload_audio_frequency.h"
#include "upload/loginlogic_upload_image_audit.h"
#include "upload/loginlogic_upload_key_log.h"
#include "zel_utils/common_util.h"

namespace loginlogic {

namespace {

// HTTP statuses of the audit-file answer: 200 asks for the upload, 201 means
// there is nothing to upload.
constexpr unsigned int kAuditUploadTheFile = 200;
constexpr unsigned int kAuditNothingToUpload = 201;

// A refused key-log request uploads nothing: an anonymous login gets none.
// The zipping and the start of the upload run here, on the engine's thread.
void onRequestUploadKeyLogUrlResult(const tagLOGIN_S_UPLOAD_INFO_RESULT& info, bool success) {
  LOGIC_LOG_INFO << "OnRequestUploadKeyLogUrlResult, result: " << (success ? 1 : 0);
  if (!success) {
    LOGIC_LOG_INFO << "anonymous login, no need to compress";
    return;
  }
  (void)UploadKeyLog::getInst().CompressAndUploadKeyLog(&info);
}

void uploadFileByVekUrl(const tagLOGIN_S_UPLOAD_INFO_RESULT& info) {
  UploadAudioFrequency::getInst().UploadFileByVekUrl(&info);
}

void uploadFileByServerUrl(const tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO& info) {
  UploadImageAuditFile::getInst().UploadFileByServerUrl(&info);
}

// Copies a fixed text into a field of the same size; the copy's error code, the
// field left empty when the text does not fit (an unterminated source).
template <std::size_t N>
int copyField(char (&target)[N], const char (&source)[N]) {
  return strcpy_s(target, N, fieldText(source).c_str());
}

// The key-log answer field by field: bounded texts, numbers by value.
tagLOGIN_S_UPLOAD_INFO_RESULT copyUploadInfo(const tagLOGIN_S_UPLOAD_INFO_RESULT& record) {
  tagLOGIN_S_UPLOAD_INFO_RESULT copy{};
  copy.value1 = record.value1;
  int failed = copyField(copy.folder, record.folder);
  failed += copyField(copy.zipName, record.zipName);
  failed += copyField(copy.uploadUrl, record.uploadUrl);
  failed += copyField(copy.contentType, record.contentType);
  failed += copyField(copy.method, record.method);
  copy.zipExists = record.zipExists;
  if (failed != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << failed;
  }
  return copy;
}

void reportAuditFile(uint32_t code, const tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO& record) {
  commonutil::CommonUtil::OnUploadAuditFileCallback(code, 0, record.userData, &record);
  LoginUtilsTelemetry::utAddEventAuditTask(0, "UploadResult", static_cast<int32_t>(code), fieldText(record.fileId),
                                           fieldText(record.taskId), 0);
}

}  // namespace

// ---- the upload-information slot ---------------------------------------------------

void LoginKRO::resetUploadInfo() {
  std::lock_guard<std::mutex> lock(uploadInfoMutex);
  uploadInfoDone = false;
}

bool LoginKRO::waitUploadInfo(std::chrono::milliseconds timeout, UploadInfoTexts& out) {
  std::unique_lock<std::mutex> lock(uploadInfoMutex);
  if (!uploadInfoReady.wait_for(lock, timeout, [this] { return uploadInfoDone; })) {
    return false;
  }
  out = uploadInfo;
  return true;
}

void LoginKRO::storeUploadInfo(const UploadInfoTexts& texts) {
  std::lock_guard<std::mutex> lock(uploadInfoMutex);
  uploadInfo = texts;
  uploadInfoDone = true;
  uploadInfoReady.notify_all();
}

// ---- handlers ------------------------------------------------------------------------

void LoginKRO::qorLoginCBRequestUploadInfoResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "LOGIN_E_EVT_REQUEST_UPLOAD_INFO_RESULT result code:" << param1;
  // A null record or a failed copy still answers the waiting request, with
  // empty texts, so that it never waits for an answer that came.
  tagLOGIN_S_UPLOAD_INFO_RESULT copy{};
  if (data != nullptr && memcpy_s(&copy, sizeof(copy), data, sizeof(copy)) != 0) {
    LOGIC_LOG_ERR << "secure func return err";
    copy = tagLOGIN_S_UPLOAD_INFO_RESULT{};
  }
  const std::string uploadUrl = fieldText(copy.uploadUrl);
  const std::string contentType = fieldText(copy.contentType);
  const std::string method = fieldText(copy.method);
  // The host is told after the lock is released: a host that blocks, or asks
  // for the upload information again, must not do so under the waiter's lock.
  getInst().storeUploadInfo({uploadUrl, contentType, method});

  RequestUploadResult result;
  result.text1 = contentType;
  result.text2 = method;
  result.text3 = uploadUrl;
  LoginManager::getInst().onRequestUploadInfoResult(param1, result);
}

void LoginKRO::qorLoginCBRequestUploadKeyLogUrlResult(unsigned int param1, unsigned int /*param2*/,
                                                      const void* data) {
  LOGIC_LOG_INFO << "LOGIN_E_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT result code:" << param1;
  const auto* record = recordAs<tagLOGIN_S_UPLOAD_INFO_RESULT>(data);
  if (record == nullptr) {
    return;
  }
  const tagLOGIN_S_UPLOAD_INFO_RESULT copy = copyUploadInfo(*record);
  if (param1 != 0) {
    LoginUtilsTelemetry::utAddEventUploadKeyLog(UT_UPLOAD_KIND_KEY_LOG, -1, static_cast<int32_t>(param1), "", 0);
  }
  onRequestUploadKeyLogUrlResult(copy, param1 == 0);
}

void LoginKRO::qorLoginCBReqeustUploadVekUrlResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "qorLoginCBReqeustUploadVekUrlResult";
  const auto* record = recordAs<tagLOGIN_S_UPLOAD_INFO_RESULT>(data);
  if (param1 == 0 && record != nullptr) {
    uploadFileByVekUrl(*record);
    return;
  }
  LoginUtilsTelemetry::utAddEventUploadKeyLog(UT_UPLOAD_KIND_AUDIO_FREQUENCY, 0, static_cast<int32_t>(param1), "", 0);
}

void LoginKRO::qorLoginCBGenerateImageAuditFileResult(unsigned int param1, unsigned int param2, const void* data) {
  LOGIC_LOG_INFO << "start";
  const auto* record = recordAs<tagLOGIN_S_IMAGE_AUDIT_UPLOAD_INFO>(data);
  if (record == nullptr) {
    LOGIC_LOG_ERR << "res is null";
    return;
  }
  if (param1 == 0 && param2 == kAuditUploadTheFile) {
    uploadFileByServerUrl(*record);
  } else if (param1 == 0 && param2 == kAuditNothingToUpload) {
    reportAuditFile(commonutil::AUDIT_UPLOAD_STATUS_201, *record);
  } else {
    reportAuditFile(commonutil::AUDIT_UPLOAD_FAILED, *record);
  }
}

void LoginKRO::qorLoginCBStartImageAuditJobResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "start";
  const auto* record = recordAs<tagLOGIN_S_IMAGE_AUDIT_JOB_RESULT>(data);
  if (record == nullptr) {
    LOGIC_LOG_ERR << "pBody is null";
    return;
  }
  commonutil::CommonUtil::OnReportAuditTaskCallback(param1, record->userData, record);
  // The job's text names the audit task it started.
  LoginUtilsTelemetry::utAddEventAuditTask(0, "AuditResult", static_cast<int32_t>(param1), "",
                                           fieldText(record->text), 0);
}

void LoginKRO::qorLoginCBListImageAuditStatusResult(unsigned int param1, unsigned int /*param2*/,
                                                    const void* data) {
  const auto* record = recordAs<tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST>(data);
  if (record == nullptr) {
    LOGIC_LOG_ERR << "pBody is null";
    return;
  }
  commonutil::CommonUtil::OnQueryAuditTaskCallback(param1, record->userData, record);
  const int32_t count = record->entries == nullptr ? 0 : kro_record::pointedCount(record->count);
  for (int32_t i = 0; i < count; ++i) {
    const tagLOGIN_S_IMAGE_AUDIT_STATUS& entry = record->entries[i];
    LoginUtilsTelemetry::utAddEventAuditTask(0, "QueryResult", entry.result, fieldText(entry.text), "", entry.value);
  }
}

void LoginKRO::qorLoginCBQueryVersionInfoResult(unsigned int param1, unsigned int param2, const void* data) {
  LOGIC_LOG_INFO << "LOGIN_E_EVT_QUERY_VERSION_RESULT result code:" << param1;
  QueryVersionResult result;
  // The answer carries its texts with every code.
  if (const auto* record = recordAs<tagLOGIN_S_VERSION_INFO_RESULT>(data)) {
    result.text1 = fieldText(record->text1);
    result.text2 = fieldText(record->text2);
    result.text3 = fieldText(record->text3);
    result.text4 = fieldText(record->text4);
    result.text5 = fieldText(record->text5);
    result.flag1 = record->flag1 != 0;
    result.flag2 = record->flag2 != 0;
    result.text6 = fieldText(record->text6);
    result.text7 = fieldText(record->text7);
    result.text8 = fieldText(record->text8);
    result.text9 = fieldText(record->text9);
    result.flag3 = record->flag3 != 0;
    result.text10 = fieldText(record->text10);
    result.text11 = fieldText(record->text11);
    const int32_t count = record->list == nullptr ? 0 : kro_record::pointedCount(record->listCount);
    for (int32_t i = 0; i < count; ++i) {
      result.textList.push_back(fieldText(record->list[i].text));
    }
  }
  LoginManager::getInst().onQueryVersionInfoResult(param1, param2, result);
}

void LoginKRO::qorLoginCBDownloadUpgradeFileProgressNotify(unsigned int param1, unsigned int /*param2*/,
                                                           const void* data) {
  LOGIC_LOG_INFO << "LOGIN_E_EVT_DOWNLOAD_PROGRESS";
  DownloadProgressInfoResult progress;
  if (const auto* record = recordAs<tagLOGIN_S_DOWNLOAD_PROGRESS>(data)) {
    progress.value1 = static_cast<int32_t>(record->value1);
    progress.amount1 = static_cast<int64_t>(record->amount1);
    progress.amount2 = static_cast<int64_t>(record->amount2);
  }
  LoginManager::getInst().onDownloadUpgradeFileProgressNotify(param1, progress);
}

void LoginKRO::qorLoginCBDownloadUpgradeFileResult(unsigned int param1, unsigned int /*param2*/,
                                                   const void* /*data*/) {
  LOGIC_LOG_INFO << "LOGIN_E_EVT_DOWNLOAD_UPGRADE_RESULT result code:" << param1;
  LoginManager::getInst().onDownloadUpgradeFileResult(param1);
}

}  // namespace loginlogic

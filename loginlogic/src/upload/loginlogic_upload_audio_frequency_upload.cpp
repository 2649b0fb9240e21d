// The upload of the audio-frequency archive and its completion: one retry with
// a fresh address, then the archive is deleted.
#include <string>

#include "loginlogic_log.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_commonlib/log_stream.h"
#include "qor_httptrans/qor_http.h"
#include "qor_login/event_records_upload.h"
#include "qor_os_adapter/mirt.h"
#include "upload/loginlogic_upload_audio_frequency.h"
#include "upload/loginlogic_upload_folder_scan.h"
#include "upload/loginlogic_upload_utils.h"
#include "zel_utils/public_util.h"

namespace loginlogic {

namespace {

constexpr int kUrlMaskRule = 14;

// Whole KiB, rounded down: 1535 bytes gives 1 and 1023 gives 0. The size is read from the file on
// disk, so callers ask for it before they remove the archive.
int32_t sizeInKiB(const std::string& path) { return static_cast<int32_t>(UploadUtils::GetFileSize(path) / 1024); }

}  // namespace

void UploadAudioFrequency::UploadFileByVekUrl(const tagLOGIN_S_UPLOAD_INFO_RESULT* answer) {
  if (answer == nullptr) {
    LOGIC_LOG_ERR << "param error";
    return;
  }
  const std::string givenUrl = upload_files::FieldText(answer->uploadUrl);
  std::string url = givenUrl;
  // The call may rewrite `url` in place, and the login proxy is used only when it returns false.
  // `givenUrl` keeps the engine's text for the log and the stored state, while `url` is what the
  // request is built from.
  const bool useLoginProxy = !UploadUtils::ReplaceSignalProxyAddr(url);
  LOGIC_LOG_INFO << "start. UploadFileByVekUrl: " << LogStream::FilterWord(givenUrl, kUrlMaskRule)
                 << ", bUseProxy: " << (useLoginProxy ? 1 : 0);
  // Checked before the claim below, so this return has no `uploading_` to undo.
  if (url.empty()) {
    LOGIC_LOG_ERR << "url error";
    return;
  }

  SentArchive archive;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (uploading_ || looking_) {
      // One archive at a time: a look replaces the archive this address was for.
      LOGIC_LOG_ERR << "an upload or a look is under way, address dropped";
      return;
    }
    uploadUrl_ = givenUrl;
    // The answer is not asked for an archive name: the address is paired with whatever archive the
    // last look stored, read under the same lock as the claim.
    archive = SentArchive{zipPath_, uploadFileName_, givenUrl};
    sent_ = archive;
    // Taken before the call, so that a completion racing its return finds it.
    uploading_ = true;
  }

  httpUploadParam param{};
  const UploadUrlInfo address{url, upload_files::FieldText(answer->contentType),
                              upload_files::FieldText(answer->method)};
  int result = UploadUtils::ConstructHTTPParams(&param, archive.path, address,
                                                &UploadAudioFrequency::UploadAudioFrequencyCallback, useLoginProxy);
  if (result == 0) {
    uint32_t handle = 0;
    result = qor_http_upload_file(&param, &handle);
    if (result != 0) {
      LOGIC_LOG_ERR << "qor_http_upload_file failed: " << result;
    }
  }
  UploadUtils::ClearParam(&param);
  // Only an upload that never started gives the claim back here. For an accepted one the
  // completion does it, perhaps before this line runs, and clearing the flag again could release
  // the claim of a later upload.
  if (result != 0) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    uploading_ = false;
  }
}

// The handle is released last, after the response has been read and the retry or removal is done.
// Returns 0 for a successful upload, 1 otherwise.
uint32_t UploadAudioFrequency::UploadAudioFrequencyCallback(uint32_t handle, int32_t error,
                                                           HttpUploadResponse* response) {
  const bool ok = getInst().onCompleted(error, response);
  qor_http_release_handle(handle);
  return ok ? 0 : 1;
}

bool UploadAudioFrequency::onCompleted(int32_t error, const HttpUploadResponse* response) {
  SentArchive archive;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Copied before the flag drops: from then on another address may be accepted and overwrite
    // `sent_`.
    archive = sent_;
    uploading_ = false;
  }
  const UploadCompletion completion = UploadUtils::ReadCompletion("[UploadAudioFrequencyCallback] ", error, response);
  if (completion.succeeded) {
    UploadSuccess(archive);
  } else {
    UploadFailed(archive, completion.code);
  }
  return completion.succeeded;
}

void UploadAudioFrequency::UploadSuccess(const SentArchive& archive) {
  LOGIC_LOG_INFO << "UploadAudioFrequency success";
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    retryCount_ = 0;
  }
  // Reported before the removal, because the event includes the archive's size on disk.
  LoginUtilsTelemetry::utAddEventUploadKeyLog(UT_UPLOAD_KIND_AUDIO_FREQUENCY, 0, 0, archive.name,
                                              sizeInKiB(archive.path));
  const int removed = MIRT_Remove(archive.path.c_str());
  if (removed != 0) {
    LOGIC_LOG_ERR << "remove uploading zip file error: " << removed;
    LOGIC_LOG_ERR << "zip path: " << commonutil::PublicUtil::filterWordGeneral(archive.path);
  }
}

void UploadAudioFrequency::UploadFailed(const SentArchive& archive, int32_t code) {
  LOGIC_LOG_ERR << "UploadAudioFrequency failed: " << code;
  LoginUtilsTelemetry::utAddEventUploadKeyLog(UT_UPLOAD_KIND_AUDIO_FREQUENCY, code, 0, archive.name,
                                              sizeInKiB(archive.path));
  bool retry = false;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // The first failure finds 0, sets 1 and retries; a second finds 1, sets 0 and ends with the
    // archive deleted. A success or a newly packed archive also starts again from 0.
    retry = retryCount_ == 0;
    retryCount_ = retry ? 1 : 0;
  }
  if (retry) {
    LOGIC_LOG_INFO << "retry upload";
    // Asked with the lock released and `uploading_` already false, so the answer can be taken up
    // by UploadFileByVekUrl. The archive stays on disk for that second attempt.
    RequestVekUploadUrl(archive.name);
    return;
  }
  LOGIC_LOG_ERR << "failed times more than one, end";
  const int removed = MIRT_Remove(archive.path.c_str());
  if (removed != 0) {
    LOGIC_LOG_ERR << "remove file failed: " << removed;
  }
}

}  // namespace loginlogic

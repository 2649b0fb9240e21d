// The key-log upload: the engine's answer, zipping, the upload and its completion.
#include "upload/loginlogic_upload_key_log.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "loginlogic.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/log_stream.h"
#include "qor_httptrans/qor_http.h"
#include "qor_login/event_records_upload.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "upload/loginlogic_upload_folder_scan.h"
#include "upload/loginlogic_upload_utils.h"
#include "zel_utils/log_business.h"

namespace loginlogic {

namespace {

// Turns an upload address from the login engine into a running upload of one key-log zip, making
// the zip first if needed, and acts on the outcome. CompressAndUploadKeyLog checks the answer and
// keeps a copy, UploadKeyLogFile files the sent zip in sent_ under its handle, and onCompleted
// takes it out again. A success deletes the zip and queues a request for the next one, whose
// answer starts the same path again; a failure queues nothing. The kept answer, the failure counts
// and the skip lists are guarded by stateMutex_, and sent_ by sentMutex_.
constexpr int kPathMaskRule = 4;
constexpr int kUrlMaskRule = 14;
constexpr int kZipLevel = 9;
constexpr int kIntranetProxyItem = 24;
constexpr int kFailuresBeforeDeletion = 3;

std::string maskedPath(const std::string& path) { return LogStream::FilterWord(path, kPathMaskRule); }
std::string maskedUrl(const std::string& url) { return LogStream::FilterWord(url, kUrlMaskRule); }

// Tests for the text anywhere in the name, not just at its end. Of the zips only those holding
// "_1.zip" pass, so a waiting "77_4012.zip" is not packed into a new zip.
int isLogOrBackupFile(const MIRT_DIRENT* entry) {
  return upload_files::EntryNameHolds(entry, ".txt") || upload_files::EntryNameHolds(entry, ".log") ||
         upload_files::EntryNameHolds(entry, "_1.zip");
}

int isBackupZipFile(const MIRT_DIRENT* entry) { return upload_files::EntryNameHolds(entry, "_1.zip"); }

template <std::size_t N>
int copyText(char (&field)[N], const std::string& text) {
  // N comes from the array itself, so the bound cannot differ from the field's size. The result is
  // nonzero when the text does not fit; callers add these up and test the sum once.
  return strcpy_s(field, N, text.c_str());
}

}  // namespace

namespace key_log {

std::string Folder() { return commonutil::LogBusiness::GenerateLogPath("sdk_abstract_log"); }

std::string MarkFilePath() { return commonutil::LogBusiness::GetLogPath() + "mark_remove_failed.txt"; }

// The name is appended to the folder as it stands, so both kinds of separator are refused:
// "a/b.zip" and "..\b.zip" would lead elsewhere.
bool IsBareFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && !upload_files::HoldsSeparator(name);
}

int IsZipEntry(const MIRT_DIRENT* entry) { return upload_files::EntryNameHolds(entry, ".zip") ? 1 : 0; }

bool IsKeyLogFolder(const std::string& folder) {
  if (folder.empty()) {
    return false;
  }
  // With an error code the comparison reports trouble instead of throwing. It asks the file
  // system, so a folder that does not exist gives false.
  std::error_code error;
  // By identity: another spelling of the same folder (a link, "..", a doubled
  // separator) passes, a look-alike text does not.
  const bool same = std::filesystem::equivalent(folder, Folder(), error);
  return same && !error;
}

}  // namespace key_log

UploadKeyLog& UploadKeyLog::getInst() {
  static UploadKeyLog* instance = new UploadKeyLog;
  return *instance;
}

int UploadKeyLog::CompressAndUploadKeyLog(const tagLOGIN_S_UPLOAD_INFO_RESULT* answer) {
  LOGIC_LOG_INFO << "compress and upload key log";
  if (answer == nullptr) {
    LOGIC_LOG_ERR << "uploadKeyLogInfo is NULL";
    return 1;
  }
  // The answer echoes a request, but only a zip of the key-log folder may be
  // zipped into, sent and deleted.
  const std::string zipName = upload_files::FieldText(answer->zipName);
  // Checked before anything is stored, so a refused answer leaves the kept record as it was.
  if (!key_log::IsBareFileName(zipName) || !key_log::IsKeyLogFolder(upload_files::FieldText(answer->folder))) {
    LOGIC_LOG_ERR << "key-log answer dropped: it names no zip of the key-log folder, zip name: "
                  << maskedPath(zipName);
    return 1;
  }
  CopyUploadKeyLogInfo(*answer);
  const std::string folder = key_log::Folder();
  const std::string zipPath = folder + zipName;

  // Backup zips are cleaned up only after zipping returned 0; after a failure they stay in the
  // folder for a later attempt.
  if (answer->zipExists != 0) {
    LOGIC_LOG_INFO << "upload exist file, no need to zip";
  } else if (ZipAllKeyLogFiles(folder, zipPath) == 0) {
    CleanKeyLogFiles(folder);
  }

  // The upload takes its texts from this answer: a chained request may change
  // the kept copy meanwhile.
  SentZip zip;
  zip.path = zipPath;
  zip.name = zipName;
  zip.url = upload_files::FieldText(answer->uploadUrl);
  const int result = UploadKeyLogFile(zip, upload_files::FieldText(answer->contentType),
                                      upload_files::FieldText(answer->method));
  if (result != 0) {
    LOGIC_LOG_INFO << "upload key log error: " << result;
  }
  return result;
}

// Fills a local record and assigns it whole at the end. The kept record is the pattern for the
// next request: RequestUploadNextFile changes only its zip name and flag.
void UploadKeyLog::CopyUploadKeyLogInfo(const tagLOGIN_S_UPLOAD_INFO_RESULT& answer) {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  tagZelUploadKeyLogInfo copy{};
  copy.type = answer.value1;
  int failed = copyText(copy.contentType, upload_files::FieldText(answer.contentType));
  failed += copyText(copy.zipName, upload_files::FieldText(answer.zipName));
  // The module's own spelling of the folder, which the answer's matched.
  failed += copyText(copy.logFolder, key_log::Folder());
  failed += copyText(copy.method, upload_files::FieldText(answer.method));
  failed += copyText(copy.uploadUrl, upload_files::FieldText(answer.uploadUrl));
  // The same flag under two names: uploadKeyLog sends uploadFlag back to the engine as zipExists.
  copy.uploadFlag = answer.zipExists;
  if (failed != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << failed;
  }
  uploadKeyLogInfo_ = copy;
}

int UploadKeyLog::ZipAllKeyLogFiles(const std::string& folder, const std::string& zipPath) {
  LOGIC_LOG_INFO << "zip all txt log files";
  // Has to come before the scan, which then picks up the copied files by their ".txt" and "_1.zip"
  // names.
  CopyKeyLogFiles(folder);
  std::string list;
  // Adds a separator only where one is missing: "logs" and "logs/" both give
  // "logs/a.txt|logs/b.log". Without matching files the list stays empty.
  const std::string prefix = upload_files::EndsWithSeparator(folder) ? folder : folder + "/";
  for (const std::string& name : upload_files::ScanNames(folder, &isLogOrBackupFile)) {
    if (!list.empty()) {
      list += "|";
    }
    list += prefix + name;
  }
  return UploadUtils::ZipFileList(list, zipPath, kZipLevel);
}

void UploadKeyLog::CopyKeyLogFiles(const std::string& folder) {
  LOGIC_LOG_INFO << "copy sdk_api_info file";
  const std::string parent = UploadUtils::GetParentDir(folder) + "/";
  UploadUtils::CopyFileByName(parent, folder, "sdk_api_info.txt");
  UploadUtils::CopyFileByName(parent, folder, "sdk_api_info_1.zip");
  UploadUtils::CopyFileByName(parent + "mmr/", folder, "mmr_connection_error.txt");
}

// Removes only names holding "_1.zip"; the .txt and .log files stay. Folder and name are joined
// directly, so the folder must end in a separator, as the one from key_log::Folder() does.
void UploadKeyLog::CleanKeyLogFiles(const std::string& folder) {
  LOGIC_LOG_INFO << "Clean Key log files";
  for (const std::string& name : upload_files::ScanNames(folder, &isBackupZipFile)) {
    MIRT_Remove((folder + name).c_str());
    LOGIC_LOG_INFO << "delete backup log file: " << name;
  }
}

// Returns 0 once the upload has started, which says nothing yet about its outcome. The zip is
// taken by value because its size is filled in here before it is filed.
int UploadKeyLog::UploadKeyLogFile(SentZip zip, const std::string& contentType, const std::string& method) {
  std::string url = zip.url;
  const bool replaced = UploadUtils::ReplaceSignalProxyAddr(url);
  const bool intranetProxy = QorGetGlobalInt32CfgWithDefVal(kIntranetProxyItem, 0) != 0;
  LOGIC_LOG_INFO << "start. uploadServerUrl: " << maskedUrl(zip.url) << ", upload_server_url: " << maskedUrl(url)
                 << ", bUseProxy: " << (replaced ? 0 : 1) << ", bHasZamvelProxy: " << (intranetProxy ? 1 : 0);
  // The login proxy is used only when the address was not replaced and the intranet proxy setting
  // is 0; either one alone turns it off.
  const bool useLoginProxy = !replaced && !intranetProxy;
  if (url.empty()) {
    return 1;
  }

  httpUploadParam param{};
  UploadUrlInfo address{url, contentType, method};
  if (UploadUtils::ConstructHTTPParams(&param, zip.path, address, &UploadKeyLog::UploadKeyLogCallback,
                                       useLoginProxy) != 0) {
    UploadUtils::ClearParam(&param);
    return 1;
  }
  // Must be set before the record goes into sent_, since the completion's telemetry takes the size
  // from there.
  zip.size = UploadUtils::GetFileSize(zip.path);
  int result = 0;
  {
    // Held across the call: a completion that comes as the call returns waits
    // here until its upload is on record.
    std::lock_guard<std::mutex> lock(sentMutex_);
    uint32_t handle = 0;
    result = qor_http_upload_file(&param, &handle);
    if (result == 0) {
      sent_[handle] = zip;
    }
  }
  UploadUtils::ClearParam(&param);
  // A failed start does not pass through UploadFailed: it is not counted in failedTimes_, and the
  // zip stays in the folder.
  if (result != 0) {
    LOGIC_LOG_ERR << "[UploadKeyLog] upload failed, request error, status code: " << result;
  }
  return result;
}

uint32_t UploadKeyLog::UploadKeyLogCallback(uint32_t handle, int32_t error, HttpUploadResponse* response) {
  const bool ok = getInst().onCompleted(handle, error, response);
  // Released after onCompleted has removed the entry, so an upload that is later given the same
  // number cannot meet the old one.
  qor_http_release_handle(handle);
  return ok ? 0 : 1;
}

bool UploadKeyLog::onCompleted(uint32_t handle, int32_t error, const HttpUploadResponse* response) {
  SentZip zip;
  {
    std::lock_guard<std::mutex> lock(sentMutex_);
    const auto found = sent_.find(handle);
    if (found == sent_.end()) {
      LOGIC_LOG_ERR << "[UploadKeyLog] completion of an unknown upload, handle: " << handle;
      return false;
    }
    // Taken out under the lock, so each entry is acted on once and a repeated completion counts as
    // unknown. What follows runs without sentMutex_, which keeps it from being held together with
    // stateMutex_.
    zip = std::move(found->second);
    sent_.erase(found);
  }
  const UploadCompletion completion = UploadUtils::ReadCompletion("[UploadKeyLog] ", error, response);
  if (completion.succeeded) {
    UploadSuccess(zip);
  } else {
    UploadFailed(zip, completion.code);
  }
  return completion.succeeded;
}

void UploadKeyLog::UploadSuccess(const SentZip& zip) {
  LOGIC_LOG_INFO << "UploadKeyLog success";
  // The size is reported in whole kilobytes, rounded down: 1536 bytes give 1, and 1023 give 0.
  LoginUtilsTelemetry::utAddEventUploadKeyLog(UT_UPLOAD_KIND_KEY_LOG, 0, 0, zip.name,
                                              static_cast<int32_t>(zip.size / 1024));
  // Deleted before the next scan, which would otherwise find this zip again.
  DeleteUploadingZipFile(zip);
  UploadNextZipFile();
}

void UploadKeyLog::UploadFailed(const SentZip& zip, int32_t code) {
  LOGIC_LOG_INFO << "UploadKeyLog failed";
  LoginUtilsTelemetry::utAddEventUploadKeyLog(UT_UPLOAD_KIND_KEY_LOG, code, 0, zip.name,
                                              static_cast<int32_t>(zip.size / 1024));
  // For an anonymous login the first failure already deletes the zip.
  if (LoginManager::getInst().getIsAnonymousLogin() != 0) {
    LOGIC_LOG_INFO << "delete zip file cause anonymous, zip file: " << maskedPath(zip.path);
    DeleteUploadingZipFile(zip);
    return;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    // Counted per path: the first and second failures give 1 and 2 and keep the zip, the third
    // gives 3 and goes on to the deletion.
    if (++failedTimes_[zip.path] < kFailuresBeforeDeletion) {
      return;
    }
  }
  LOGIC_LOG_INFO << "delete zip file cause failed times > 3, zip file: " << maskedPath(zip.path);
  DeleteUploadingZipFile(zip);
}

void UploadKeyLog::DeleteUploadingZipFile(const SentZip& zip) {
  if (zip.path.empty()) {
    LOGIC_LOG_ERR << "path is empty";
    return;
  }
  const int result = MIRT_Remove(zip.path.c_str());
  if (result != 0) {
    // Read straight after the removal, before another call can change the last error.
    const int error = MIRT_GetLastErr();
    LOGIC_LOG_ERR << "remove uploading zip file error: " << result << ", errno: " << error
                  << ", path: " << maskedPath(zip.path);
    // A zip held open by another process goes to the mark file and is tried again later; other
    // failures are remembered only in memory. UploadNextZipFile passes over both kinds.
    if (error == key_log::kErrorSharingViolation) {
      MarkDeleteFile(zip.name);
    } else {
      // Else the chain would send the same zip again and again.
      std::lock_guard<std::recursive_mutex> lock(stateMutex_);
      undeletable_.insert(zip.name);
    }
  }
}

int UploadKeyLog::UploadNextZipFile() {
  // The folder is read before the lock is taken, so other threads do not wait on the disk.
  const std::vector<std::string> names = upload_files::ScanNames(key_log::Folder(), &key_log::IsZipEntry);
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  if (names.empty()) {
    ResetUploadInfo();
    undeletable_.clear();  // none of them is left
    return 0;
  }
  // Requests at most one zip, the first by name that is on neither skip list; its own success
  // brings the next. When all are on a list, nothing is requested.
  for (const std::string& name : names) {
    if (markedFiles_.count(name) == 0 && undeletable_.count(name) == 0) {
      RequestUploadNextFile(name);
      break;
    }
  }
  return 0;
}

int UploadKeyLog::RequestUploadNextFile(const std::string& zipName) {
  LOGIC_LOG_INFO << "upload next zip file: " << zipName;
  tagZelUploadKeyLogInfo next{};
  {
    // UploadNextZipFile already holds this mutex when it calls, which works only because it is
    // recursive.
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    if (copyText(uploadKeyLogInfo_.zipName, zipName) != 0) {
      LOGIC_LOG_ERR << "sec fun failed";
    }
    // The zip is already in the folder, so the request asks for an address without new zipping.
    uploadKeyLogInfo_.uploadFlag = 1;
    next = uploadKeyLogInfo_;
  }
  // The command keeps its own copy: later answers do not change what it asks for.
  return MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [next]() -> int { return LoginLogic::getInst().uploadKeyLog(&next); });
}

// Reached when no zip is left, so the failure counts have nothing to refer to. markedFiles_ is not
// touched here.
void UploadKeyLog::ResetUploadInfo() {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  uploadKeyLogInfo_ = tagZelUploadKeyLogInfo{};
  failedTimes_.clear();
}

}  // namespace loginlogic

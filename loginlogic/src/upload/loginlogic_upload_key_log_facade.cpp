// The facade's key-log operations: the tidy-up of the key-log folder after a
// gateway login, and the upload-address request of one zip.
#include <cstdint>
#include <string>
#include <vector>

#include "loginlogic.h"
#include "loginlogic_log.h"
#include "qor_commonlib/log_stream.h"
#include "qor_login/qor_login_upload.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "upload/loginlogic_upload_folder_scan.h"
#include "upload/loginlogic_upload_key_log.h"
#include "zelsdk_login.h"

namespace loginlogic {

namespace {

// Asks the login engine for the upload address of a key-log zip, either one named by the caller or
// the first fit one found in the folder. uploadKeyLog checks the caller's record, while
// checkUploadKeyLog first removes unfit zips. Both build the request with requestFor and only send
// it: the upload itself starts when the engine's answer reaches UploadKeyLog.
constexpr int32_t kBadParameter = 412200002;
// 50 * 1024 * 1024 bytes; a zip of exactly this size is still accepted.
constexpr uint32_t kMaxZipSize = 52428800;

// A zip fit to go is named <confId>_<pid>.zip, both parts not empty.
struct ZipNameParts {
  std::string confId;
  std::string pid;
};

// Cuts at the first '_' and at the first ".zip" after it: "12_3_4.zip" gives "12" and "3_4",
// "_45.zip" an empty confId, and "123.zip" two empty parts.
ZipNameParts splitZipName(const std::string& name) {
  ZipNameParts parts;
  const std::size_t underscore = name.find('_');
  if (underscore == std::string::npos) {
    return parts;
  }
  parts.confId = name.substr(0, underscore);
  const std::size_t zip = name.find(".zip", underscore + 1);
  if (zip != std::string::npos) {
    parts.pid = name.substr(underscore + 1, zip - underscore - 1);
  }
  return parts;
}

// zipExists is 1 for a zip that lies ready and 0 for one that must first be made from the logs.
tagLOGIN_S_KEYLOG_URL_REQUEST requestFor(const std::string& folder, const std::string& zipName, uint32_t zipExists) {
  tagLOGIN_S_KEYLOG_URL_REQUEST request{};
  int failed = strcpy_s(request.folder, sizeof(request.folder), folder.c_str());
  failed += strcpy_s(request.zipName, sizeof(request.zipName), zipName.c_str());
  request.zipExists = zipExists;
  if (failed != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << failed;
  }
  return request;
}

}  // namespace

int32_t LoginLogic::uploadKeyLog(const tagZelUploadKeyLogInfo* info) {
  LOGIC_LOG_INFO << "uploadKeyLog.";
  if (info == nullptr) {
    LOGIC_LOG_ERR << "uploadKeyLog refused: no record";
    return kBadParameter;
  }
  const std::string zipName = upload_files::FieldText(info->zipName);
  if (!key_log::IsBareFileName(zipName)) {
    LOGIC_LOG_ERR << "uploadKeyLog refused: the zip name is not a bare file name: "
                  << LogStream::FilterWord(zipName, 4);
    return kBadParameter;
  }
  // A request from the host or the conference module names a zip; it may not
  // pick a file outside the key-log folder to zip into, send and delete.
  if (!key_log::IsKeyLogFolder(upload_files::FieldText(info->logFolder))) {
    LOGIC_LOG_ERR << "uploadKeyLog refused: the folder is not the key-log folder: "
                  << LogStream::FilterWord(upload_files::FieldText(info->logFolder), 4);
    return kBadParameter;
  }
  // Sends the module's own spelling of the folder, not the caller's, which was only compared with
  // it.
  const tagLOGIN_S_KEYLOG_URL_REQUEST request = requestFor(key_log::Folder(), zipName, info->uploadFlag);
  return qor_login_request_upload_keylog_url(&request);
}

int32_t LoginLogic::checkUploadKeyLog() {
  LOGIC_LOG_INFO << "checkUploadKeyLog.";
  UploadKeyLog& uploader = UploadKeyLog::getInst();
  // Retries earlier deletions first, so that the scan below does not list zips that can be removed
  // by now.
  uploader.MarkDeleteFile("");

  const std::string folder = key_log::Folder();
  std::string firstFit;
  for (const std::string& name : upload_files::ScanNames(folder, &key_log::IsZipEntry)) {
    const ZipNameParts parts = splitZipName(name);
    const std::string path = folder + name;
    uint32_t size = 0;
    // A size that cannot be read counts as 0, which the test below treats like an empty zip.
    if (MIRT_GetFileSize(path.c_str(), &size) != 0) {
      size = 0;
    }
    // Taken before the removal below can replace it; it is only logged.
    const int lastError = MIRT_GetLastErr();
    // Any one reason is enough to remove the zip, and the warning text is the same for all:
    // 52428801 bytes, 0 bytes, or a name such as "123.zip" without a pid.
    if (size > kMaxZipSize || size == 0 || parts.confId.empty() || parts.pid.empty()) {
      LOGIC_LOG_WARN << "file too large. filesize: " << size << ", confId: [" << parts.confId << "], pid: ["
                     << parts.pid << "], last error: " << lastError;
      const int removed = MIRT_Remove(path.c_str());
      if (removed != 0) {
        LOGIC_LOG_ERR << "remove uploading zip file error: " << removed << ", last error: " << MIRT_GetLastErr();
      }
      continue;
    }
    if (uploader.IsMarkedDeleteFile(name)) {
      LOGIC_LOG_ERR << "mark delete. file: " << LogStream::FilterWord(path, 4);
      continue;
    }
    LOGIC_LOG_INFO << "filesize: " << size << ", confId: [" << parts.confId << "], pid: [" << parts.pid
                   << "], last error: " << lastError;
    // The loop goes on after the first fit zip so that later unfit ones are removed too. The other
    // fit zips follow one by one after each successful upload.
    if (firstFit.empty()) {
      firstFit = name;
    }
  }
  if (firstFit.empty()) {
    return 0;
  }
  const tagLOGIN_S_KEYLOG_URL_REQUEST request = requestFor(folder, firstFit, 1);
  return qor_login_request_upload_keylog_url(&request);
}

}  // namespace loginlogic

// The look at the dump folder: trims the dumps, packs them and asks for an
// upload address.
#include <string>
#include <vector>

#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "qor_login/qor_login_upload.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "upload/loginlogic_upload_audio_frequency.h"
#include "upload/loginlogic_upload_folder_scan.h"
#include "upload/loginlogic_upload_utils.h"
#include "zel_utils/public_util.h"

namespace loginlogic {

namespace {

constexpr int kZipLevel = 9;
constexpr std::size_t kNameField = 256;
constexpr std::size_t kPathField = 512;

int IsAudioFrequencyFile(const MIRT_DIRENT* entry) {
  return upload_files::EntryNameHolds(entry, ".bin") || upload_files::EntryNameHolds(entry, ".zip") ? 1 : 0;
}

// A conference text as a part of a file name: a separator would lead the
// archive out of its folder.
std::string withoutSeparators(std::string text) {
  for (char& c : text) {
    if (c == '/' || c == '\\') {
      c = 'x';
    }
  }
  return text;
}

}  // namespace

bool UploadAudioFrequency::nameArchive(std::string& name, std::string& path) {
  std::string folder;
  std::string confId;
  std::string confExtraId;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    folder = folderPath_;
    confId = withoutSeparators(confId_);
    confExtraId = withoutSeparators(confExtraId_);
  }
  char nameField[kNameField] = {};
  char pathField[kPathField] = {};
  const int nameResult =
      sprintf_s(nameField, sizeof(nameField), "%s_%s_audio_frequency_%llu.zip", confId.c_str(), confExtraId.c_str(),
                static_cast<unsigned long long>(MIRT_GetSystemTime()));
  // The separator is written even after a folder that ends with one.
  const int pathResult = sprintf_s(pathField, sizeof(pathField), "%s%s%s", folder.c_str(), "/", nameField);
  name = nameField;
  path = pathField;
  if (nameResult == -1 || pathResult == -1) {
    LOGIC_LOG_ERR << "secure func return err: " << (nameResult == -1 ? -1 : 0) + (pathResult == -1 ? -1 : 0);
    return false;
  }
  return true;
}

void UploadAudioFrequency::CheckFolderFileNeedUpload(uint32_t minFileSize, uint32_t maxFileSize) {
  std::string folder;
  std::string confId;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    folder = folderPath_;
    confId = confId_;
  }
  LOGIC_LOG_INFO << "loadFolderPath: " << commonutil::PublicUtil::filterWordGeneral(folder);
  if (confId.empty()) {
    LOGIC_LOG_INFO << "not in conf, return";
    return;
  }

  std::lock_guard<std::mutex> look(lookMutex_);
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (uploading_) {
      // Deleting or replacing the archive under way would lose it; the
      // transfer's time-outs bound the wait until the next look.
      LOGIC_LOG_INFO << "an upload is under way, nothing packed or deleted";
      return;
    }
    looking_ = true;
  }
  struct LookEnd {
    UploadAudioFrequency& self;
    void now() {
      std::lock_guard<std::mutex> lock(self.stateMutex_);
      self.looking_ = false;
    }
    ~LookEnd() { now(); }
  } lookEnd{*this};

  const std::vector<std::string> names = upload_files::ScanNames(folder, &IsAudioFrequencyFile);
  LOGIC_LOG_INFO << "file count: " << names.size();
  const std::string prefix = upload_files::EndsWithSeparator(folder) ? folder : folder + "/";
  uint32_t total = 0;
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    const std::string path = prefix + name;
    if (name.find(".zip") != std::string::npos) {
      MIRT_Remove(path.c_str());
      LOGIC_LOG_INFO << "remove file, fileName: " << name;
    } else if (total <= maxFileSize) {
      total += static_cast<uint32_t>(UploadUtils::GetFileSize(path));
      kept.push_back(path);
    } else {
      LOGIC_LOG_INFO << "remove file, totalFileSize: " << total << ", maxFileSize: " << maxFileSize
                     << ", fileName: " << name;
      MIRT_Remove(path.c_str());
    }
  }
  if (total <= minFileSize) {
    LOGIC_LOG_INFO << "no need upload, totalFileSize: " << total << ", minFileSize: " << minFileSize;
    return;
  }

  std::string list;
  for (const std::string& path : kept) {
    list += list.empty() ? path : "|" + path;
  }
  std::string archiveName;
  std::string archivePath;
  const bool named = nameArchive(archiveName, archivePath);
  LOGIC_LOG_INFO << "zip files, totalFileSize: " << total << ", uploadFileName: " << archiveName;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    uploadFileName_ = archiveName;
    zipPath_ = archivePath;
    retryCount_ = 0;  // a new archive has not failed yet
  }

  // The dumps stay for the next look when no archive was written, and no
  // address is asked for it.
  if (!named) {
    LOGIC_LOG_ERR << "zip files failed: no archive name, the dump files stay";
    return;
  }
  const int packed = UploadUtils::ZipFileList(list, archivePath, kZipLevel);
  if (packed != 0) {
    LOGIC_LOG_ERR << "zip files failed: " << packed << ", the dump files stay";
    MIRT_Remove(archivePath.c_str());
    return;
  }
  // The archive is in place: its address may come (and be used) at once, while
  // the look deletes only the dumps it packed.
  lookEnd.now();
  RequestVekUploadUrl(archiveName);
  for (const std::string& path : kept) {
    const int removed = MIRT_Remove(path.c_str());
    if (removed != 0) {
      LOGIC_LOG_ERR << "remove failed: " << removed;
    }
  }
}

void UploadAudioFrequency::RequestVekUploadUrl(const std::string& fileName) {
  LOGIC_LOG_INFO << "IN";
  tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST request{};
  request.kind = 1;
  request.useProxy = LoginManager::getInst().getIsConfigProxy() ? 1 : 0;
  int failed = strcpy_s(request.uploadKind, sizeof(request.uploadKind), "audio_frequency");
  failed += strcpy_s(request.fileName, sizeof(request.fileName), fileName.c_str());
  if (failed != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << failed;
  }
  (void)qor_login_request_audio_frequency_upload_info(&request);
}

}  // namespace loginlogic

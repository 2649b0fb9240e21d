// The key-log upload: zips of the module's diagnostic logs wait in the key-log
// folder until the login engine hands out an upload address for one of them;
// the zip (made from the current logs first when it does not exist yet) goes to
// object storage, and each success deletes it and asks for the next one.
//
// Threads: the main worker (the tidy-up after a login, the chained requests),
// the host's and the conference module's threads (requests), the login engine's
// callback thread (the answer, zipping, the start of an upload) and the HTTP
// library's thread (completions). State is kept under `stateMutex_`, never held
// across the upload call; what one upload sent is kept per handle.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "qor_httptrans/records.h"
#include "qor_os_adapter/mirt.h"
#include "zelsdk_login.h"

struct tagLOGIN_S_UPLOAD_INFO_RESULT;

namespace loginlogic {

namespace key_log {

// The last error of a removal that failed because another process holds the
// file open (the Windows sharing violation).
constexpr int kErrorSharingViolation = 32;

// The folder the key-log zips lie in, with its trailing separator.
std::string Folder();
// The file of names whose deletion failed because another process held them.
std::string MarkFilePath();
// A bare file name: not empty, no path separator, neither "." nor "..".
bool IsBareFileName(const std::string& name);
// Whether `folder` names the key-log folder itself, however it is spelled.
bool IsKeyLogFolder(const std::string& folder);
// The scan filter of key-log zips: names holding ".zip".
int IsZipEntry(const MIRT_DIRENT* entry);

}  // namespace key_log

class UploadKeyLog {
 public:
  // Built on first use and never destroyed: a late completion at exit still
  // finds it.
  static UploadKeyLog& getInst();

  UploadKeyLog(const UploadKeyLog&) = delete;
  UploadKeyLog& operator=(const UploadKeyLog&) = delete;

  // The engine's answer with an upload address (login engine's thread): zips the
  // logs when asked to and starts the upload. 0 when the upload was started.
  int CompressAndUploadKeyLog(const tagLOGIN_S_UPLOAD_INFO_RESULT* answer);

  // Retries the deletions listed in the mark file, adds `zipName` (when not
  // empty) and writes the file anew with the names still held open.
  void MarkDeleteFile(const std::string& zipName);
  bool IsMarkedDeleteFile(const std::string& zipName);

  // The completion of one key-log upload (HTTP library's thread).
  static uint32_t UploadKeyLogCallback(uint32_t handle, int32_t error, HttpUploadResponse* response);

 private:
  // What one upload sent: its completion acts on these, whatever answer came since.
  struct SentZip {
    std::string path;
    std::string name;
    std::string url;
    uint64_t size = 0;
  };

  UploadKeyLog() = default;
  ~UploadKeyLog() = default;

  void CopyUploadKeyLogInfo(const tagLOGIN_S_UPLOAD_INFO_RESULT& answer);
  int ZipAllKeyLogFiles(const std::string& folder, const std::string& zipPath);
  void CopyKeyLogFiles(const std::string& folder);
  void CleanKeyLogFiles(const std::string& folder);
  int UploadKeyLogFile(SentZip zip, const std::string& contentType, const std::string& method);
  // False for a failed upload or an unknown handle.
  bool onCompleted(uint32_t handle, int32_t error, const HttpUploadResponse* response);
  void UploadSuccess(const SentZip& zip);
  void UploadFailed(const SentZip& zip, int32_t code);
  void DeleteUploadingZipFile(const SentZip& zip);
  int UploadNextZipFile();
  int RequestUploadNextFile(const std::string& zipName);
  void ResetUploadInfo();

  // Guards every member but `sent_`, and the mark file.
  std::recursive_mutex stateMutex_;
  tagZelUploadKeyLogInfo uploadKeyLogInfo_{};
  std::map<std::string, int> failedTimes_;
  std::set<std::string> markedFiles_;
  // Zips this process failed to delete for another reason than their being
  // held open: the chain passes them by instead of sending them again and again.
  std::set<std::string> undeletable_;

  // Held across the upload call, so that a completion racing the call's return
  // finds what its upload sent.
  std::mutex sentMutex_;
  std::map<uint32_t, SentZip> sent_;
};

}  // namespace loginlogic

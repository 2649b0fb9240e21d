// The audio-frequency upload: while the conference module has it switched on,
// the dump folder it names is looked at every 30 minutes of a conference and at
// its end; enough dump data is packed into one archive, whose upload address the
// login engine is asked for, and the archive goes to object storage.
//
// Threads: the main worker (conference events, the looks), the login engine's
// callback thread (the address) and the HTTP library's thread (completions).
// Every member is read and written under `stateMutex_`, which is never held
// across packing, a request or an upload call; `lookMutex_` keeps one look at a
// time. While an accepted upload has not completed, and while a look runs, no
// other upload starts, and a look packs and deletes nothing during an upload.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "qor_httptrans/records.h"

struct tagLOGIN_S_UPLOAD_INFO_RESULT;

namespace loginlogic {

class UploadAudioFrequency {
 public:
  // Built on first use and never destroyed: a timer expiry or an HTTP
  // completion late at exit still finds it.
  static UploadAudioFrequency& getInst();

  UploadAudioFrequency(const UploadAudioFrequency&) = delete;
  UploadAudioFrequency& operator=(const UploadAudioFrequency&) = delete;

  // Conference event 28: the switch (non-zero: on) and the dump folder (null or
  // empty changes nothing).
  void ConfigUploadSwitcher(uint32_t needUpload);
  void ConfigUploadFolderPath(const char* folderPath);
  // Conference event 29 (the text at 128, the text at 0) and event 30.
  void StartConf(const char* confId, const char* confExtraId);
  void EndConf();

  // One look at the dump folder: archives are deleted, dumps beyond
  // `maxFileSize` too, and more than `minFileSize` bytes are packed and asked an
  // upload address for. Main worker.
  void CheckFolderFileNeedUpload(uint32_t minFileSize, uint32_t maxFileSize);

  // The engine's upload address of the current archive; null is refused.
  // Login engine's callback thread.
  void UploadFileByVekUrl(const tagLOGIN_S_UPLOAD_INFO_RESULT* answer);

  // The completion of one upload (HTTP library's thread).
  static uint32_t UploadAudioFrequencyCallback(uint32_t handle, int32_t error, HttpUploadResponse* response);

 private:
  // What the upload under way sent: its completion acts on these.
  struct SentArchive {
    std::string path;
    std::string name;
    std::string url;
  };

  UploadAudioFrequency() = default;
  ~UploadAudioFrequency() = default;

  void StartCheckUploadTimer();
  void StopCheckUploadTimer();
  void RequestVekUploadUrl(const std::string& fileName);
  bool onCompleted(int32_t error, const HttpUploadResponse* response);
  void UploadSuccess(const SentArchive& archive);
  void UploadFailed(const SentArchive& archive, int32_t code);
  // Formats the archive's name and path for the current conference; false when
  // a text did not fit (what fitted is kept).
  bool nameArchive(std::string& name, std::string& path);

  std::mutex lookMutex_;

  std::mutex stateMutex_;
  uint32_t needUpload_ = 0;
  uint32_t checkTimer_ = 0;
  std::string folderPath_;
  std::string uploadFileName_;
  std::string zipPath_;
  std::string confId_;
  std::string confExtraId_;
  uint32_t retryCount_ = 0;
  std::string uploadUrl_;
  bool looking_ = false;
  bool uploading_ = false;
  SentArchive sent_;
};

}  // namespace loginlogic

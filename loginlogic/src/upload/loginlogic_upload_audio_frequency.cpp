// The audio-frequency upload: the switch, the conference's start and end and
// the periodic look's timer.
#include "upload/loginlogic_upload_audio_frequency.h"

#include <string>

#include "loginlogic_log.h"
#include "loginlogic_message.h"
#include "qor_os_adapter/mirt.h"
#include "zel_utils/public_util.h"

namespace loginlogic {

namespace {

// Decides when the audio folder is looked through for files to upload. Switching the upload on or
// starting a conference arms a periodic timer, whose expiry posts a look to the main worker;
// ending a conference stops the timer and looks once more at once. The switch, folder, conference
// ids and timer handle are shared under stateMutex_, which is not recursive and so must be
// released before the timer methods are called.
constexpr uint32_t kLookPeriodMs = 1800000;
// 10 MiB and 100 MiB, passed by the periodic look. EndConf passes 0 as the lower bound, with the
// same upper one.
constexpr uint32_t kPeriodicMinBytes = 10485760;
constexpr uint32_t kMaxBytes = 104857600;
constexpr int kFolderMode = 0755;
constexpr const char* kTimerName = "loginlogic::UploadAudioFrequency::StartCheckUploadTimer";

// Bounds of the fixed fields the texts are kept in (with their terminator).
constexpr std::size_t kFolderField = 512;
constexpr std::size_t kConfIdField = 32;
constexpr std::size_t kConfExtraIdField = 256;

// The timer's thread only posts the look to the main worker.
void CheckFileNeedUploadFunc(uint32_t /*param*/) {
  LOGIC_LOG_INFO << "IN";
  MsgMainThreadMgr::getInst()->PushAsyncCmd([] {
    UploadAudioFrequency::getInst().CheckFolderFileNeedUpload(kPeriodicMinBytes, kMaxBytes);
  });
}

}  // namespace

UploadAudioFrequency& UploadAudioFrequency::getInst() {
  // Allocated once and not deleted, so a timer expiry or posted command that comes during process
  // exit still finds a live object.
  static UploadAudioFrequency* instance = new UploadAudioFrequency;
  return *instance;
}

void UploadAudioFrequency::ConfigUploadSwitcher(uint32_t needUpload) {
  LOGIC_LOG_INFO << "needUpload: " << needUpload;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    needUpload_ = needUpload;
  }
  if (needUpload != 0) {
    StartCheckUploadTimer();
  } else {
    StopCheckUploadTimer();
  }
}

void UploadAudioFrequency::ConfigUploadFolderPath(const char* folderPath) {
  if (folderPath == nullptr || folderPath[0] == '\0') {
    LOGIC_LOG_ERR << "param error";
    return;
  }
  const std::string folder(folderPath);
  LOGIC_LOG_INFO << "folderPath: " << commonutil::PublicUtil::filterWordGeneral(folder);
  std::lock_guard<std::mutex> lock(stateMutex_);
  // One place is kept for the terminator: 511 characters fit, 512 do not.
  if (folder.size() >= kFolderField) {
    // As a failed bounded copy: the field is left empty.
    LOGIC_LOG_ERR << "sec fun error";
    folderPath_.clear();
    return;
  }
  folderPath_ = folder;
}

void UploadAudioFrequency::StartConf(const char* confId, const char* confExtraId) {
  LOGIC_LOG_INFO << "IN";
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (needUpload_ == 0) {
      LOGIC_LOG_ERR << "no need upload";
      return;
    }
    // Copied out so that the file system calls below run without the lock.
    folder = folderPath_;
  }
  if (MIRT_IsFileExist(folder.c_str()) == 0) {
    MIRT_MkDir(folder.c_str(), kFolderMode);
    LOGIC_LOG_ERR << "folder not exist, create";
  }
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    const std::string id = confId != nullptr ? confId : "";
    const std::string extra = confExtraId != nullptr ? confExtraId : "";
    // A null id becomes empty, and so does one that is too long: 31 characters are kept, 32 give
    // an empty id.
    confId_ = id.size() < kConfIdField ? id : std::string();
    if (extra.size() < kConfExtraIdField) {
      confExtraId_ = extra;
    } else {
      LOGIC_LOG_ERR << "sec fun error";
      confExtraId_.clear();
    }
  }
  StartCheckUploadTimer();
}

void UploadAudioFrequency::EndConf() {
  LOGIC_LOG_INFO << "EndConf";
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (needUpload_ == 0) {
      return;
    }
  }
  // Stopped before the final look, so the timer posts no further ones after the conference has
  // ended.
  StopCheckUploadTimer();
  CheckFolderFileNeedUpload(0, kMaxBytes);
}

void UploadAudioFrequency::StartCheckUploadTimer() {
  LOGIC_LOG_INFO << "IN";
  std::lock_guard<std::mutex> lock(stateMutex_);
  // An existing timer is reused and only started again. After a failed start the handle is kept,
  // so the next call can try again without creating another.
  if (checkTimer_ == 0) {
    checkTimer_ = MIRT_CreateRelTimerM(&CheckFileNeedUploadFunc, MIRT_TIMER_PERIODIC, kTimerName);
    if (checkTimer_ == 0) {
      LOGIC_LOG_ERR << "MIRT_CreateRelTimer fail";
      return;
    }
  }
  if (MIRT_StartRelTimer(checkTimer_, kLookPeriodMs, 0) != 0) {
    LOGIC_LOG_ERR << "MIRT_StartRelTimer fail";
  }
}

void UploadAudioFrequency::StopCheckUploadTimer() {
  LOGIC_LOG_INFO << "IN";
  uint32_t timer = 0;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    timer = checkTimer_;
    // Taking the handle and zeroing it in one locked step means two concurrent stops cannot free
    // the same timer, and a later start creates a new one.
    checkTimer_ = 0;
  }
  // Outside the lock: stopping waits for a running expiry.
  if (timer != 0) {
    MIRT_StopRelTimer_Safe(timer);
    MIRT_FreeRelTimer(timer);
  }
}

}  // namespace loginlogic

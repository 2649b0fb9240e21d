// The facade's feedback entries: each copies what its request thread needs,
// starts that thread and returns at once.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "loginlogic.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "trelisc/securec.h"
#include "upload/loginlogic_upload_feedback.h"

namespace loginlogic {

namespace {

constexpr int32_t kMaxListedPaths = 1024;
constexpr int32_t kPathTableFailure = 413000003;
// From this count on the table's byte size no longer fits in 32 bits.
constexpr uint32_t kMaxTableEntries = 4194304;
constexpr size_t kSlot = static_cast<size_t>(UserUploadInfo::kFilePathSlotSize);

// One path entry, read within its slot.
std::string SlotText(const char* slot) { return std::string(slot, strnlen(slot, kSlot)); }

// A request thread that cannot start is answered at once, on the caller's
// thread: nobody else would ever answer it.
void StartOrRefuse(std::function<int()> body, FeedbackLog::ResultCallback callback) {
  const int started = MsgMainThreadMgr::getInst()->PushRunOnceCmd(std::move(body));
  if (started != 0) {
    LOGIC_LOG_ERR << "[FeedbackLog] request thread not started, code " << started;
    if (callback != nullptr) callback(FeedbackLog::kResultRefused);
  }
}

struct FreeDeleter {
  void operator()(char* block) const { std::free(block); }
};

}  // namespace

int32_t LoginLogic::compressAndUpload(const UserUploadInfo& info, FeedbackResultCallback callback) {
  std::string list;
  if (info.filePath != nullptr && info.fileCount >= 1 && info.fileCount <= kMaxListedPaths) {
    for (int32_t i = 0; i < info.fileCount; ++i) {
      list += SlotText(info.filePath + static_cast<size_t>(i) * kSlot) + "|";
    }
  }
  UserUploadInfo copy = info;
  // The caller frees its table once this returns: the thread reads the list.
  copy.filePath = nullptr;
  StartOrRefuse([list, copy, callback]() { return FeedbackLog::getInst().compressAndUpload(list, copy, callback); },
                callback);
  return 0;
}

int32_t LoginLogic::compressAndUploadFile(const CompressAndUploadInfoParam& param) {
  UserUploadInfo info;
  info.fileCount = param.fileCount;
  info.destPath = param.destPath;
  info.productName = param.productName;
  info.feedBack.userName = param.userName;
  info.feedBack.corpName = param.corpName;
  info.feedBack.email = param.email;
  info.feedBack.phone = param.phone;
  info.feedBack.detailContent = param.detailContent;
  info.progressCallback = &LoginManager::onUploadFileTransProgressCallBack;

  const uint32_t count = static_cast<uint32_t>(param.fileCount);
  std::unique_ptr<char, FreeDeleter> table;
  if (count >= kMaxTableEntries) {
    LOGIC_LOG_ERR << "malloc memory error.";
    return kPathTableFailure;
  }
  if (count > 0) {
    table.reset(static_cast<char*>(std::calloc(count, kSlot)));
    if (!table) {
      LOGIC_LOG_ERR << "malloc memory error.";
      return kPathTableFailure;
    }
  }
  int copyErrors = 0;
  const size_t given = param.filePath.size() < count ? param.filePath.size() : count;
  for (size_t i = 0; i < given; ++i) {
    copyErrors += strcpy_s(table.get() + i * kSlot, kSlot, param.filePath[i].c_str());
  }
  if (copyErrors != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyErrors;
  }
  info.filePath = table.get();
  compressAndUpload(info, &LoginManager::onUploadFileCallBack);
  return 0;
}

int32_t LoginLogic::compressFiles(const tagFeedbackFilePath* paths, int32_t count, const char* zipPath,
                                  FeedbackResultCallback callback) {
  if (zipPath == nullptr) {
    // Outside the contract: nothing to write to.
    LOGIC_LOG_ERR << "compressFiles without an archive path";
    if (callback != nullptr) callback(FeedbackLog::kResultRefused);
    return 0;
  }
  std::string list;
  if (paths != nullptr) {
    for (int32_t i = 0; i < count; ++i) {
      list += SlotText(paths[i].path) + "|";
    }
  }
  const std::string archive(zipPath);
  StartOrRefuse([list, archive, callback]() { return FeedbackLog::getInst().compressFiles(list, archive, callback); },
                callback);
  return 0;
}

}  // namespace loginlogic

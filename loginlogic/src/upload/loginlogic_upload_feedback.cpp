// The feedback log's one object: the operations-server address the client
// configuration names, the one-request-at-a-time claim and the two thread
// bodies up to the upload.
#include "upload/loginlogic_upload_feedback.h"

#include <exception>
#include <string>

#include "loginlogic_anonymous_conf.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "upload/loginlogic_upload_utils.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {
// Mask type of server addresses in the utility module's word filter.
constexpr int kOpsAddressFilterType = 7;
constexpr int kDefaultZipLevel = -1;
}  // namespace

FeedbackLog& FeedbackLog::getInst() {
  // Never destroyed: the detached request threads and a late completion may
  // outlive the statics.
  static FeedbackLog* instance = new FeedbackLog;
  return *instance;
}

void FeedbackLog::onOpsServerAddrChange(const std::string& address) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    opsServerAddr_ = address;
  }
  LOGIC_LOG_INFO << "[FeedbackLog] opsAddr: "
                 << commonutil::CommonUtilPrivateManager::FilterWord(
                        address, static_cast<commonutil::FILTER_WORD_TYPE>(kOpsAddressFilterType));
}

std::string FeedbackLog::getOpsServerAddr() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opsServerAddr_;
}

bool FeedbackLog::tryClaim() {
  bool expected = false;
  return inCompressAndUploading_.compare_exchange_strong(expected, true);
}

int FeedbackLog::compressFiles(const std::string& fileList, const std::string& zipPath, ResultCallback callback) {
  int result = kResultRefused;
  if (!tryClaim()) {
    LOGIC_LOG_INFO << "[FeedbackLog] in compressAndUploading, ignore.";
  } else {
    result = UploadUtils::ZipFileList(fileList, zipPath, kDefaultZipLevel);
    release();
  }
  if (callback != nullptr) callback(result);
  return result;
}

FeedbackNameParts FeedbackLog::ReadNameParts(const std::string& productName) {
  FeedbackNameParts parts;
  parts.productName = productName;
  LoginManager& manager = LoginManager::getInst();
  parts.anonymous = manager.getIsAnonymousLogin() != 0;
  if (parts.anonymous) {
    parts.account = manager.getAccount();
    parts.nickname = AnonymousJoinConf::getInst().getNickName();
  } else {
    parts.account = LoginManager::getUcLoginAccount();
  }
  parts.zipTime = UploadUtils::GetTimeString();
  parts.uploadTime = UploadUtils::GetTimeString();
  return parts;
}

int FeedbackLog::compressAndUpload(const std::string& fileList, const UserUploadInfo& info, ResultCallback callback) {
  LOGIC_LOG_INFO << "start";
  if (!tryClaim()) {
    LOGIC_LOG_INFO << "[FeedbackLog] in compressAndUploading, ignore.";
    if (callback != nullptr) callback(kResultRefused);
    return kResultRefused;
  }
  try {
    FeedbackNameParts parts = ReadNameParts(info.productName);
    parts.destPath = info.destPath;
    const FeedbackZipNames names = MakeZipNames(parts);
    LOGIC_LOG_INFO << "[FeedbackLog] compress file: " << names.zipPath;
    return uploadFeedBack(info, callback, names.zipPath, fileList, names.uploadName);
  } catch (const std::exception& error) {
    LOGIC_LOG_ERR << "[FeedbackLog] request failed: " << error.what();
  } catch (...) {
    LOGIC_LOG_ERR << "[FeedbackLog] request failed";
  }
  // Only the naming and the steps before the upload allocate: the request is
  // still ours, and the next one must not be refused for ever.
  release();
  if (callback != nullptr) callback(kResultRefused);
  return kResultRefused;
}

}  // namespace loginlogic

// The operations-server address of the feedback log, as the client
// configuration names it.
#include "upload/loginlogic_upload_feedback.h"

#include <string>

#include "loginlogic_log.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {
// Mask type of server addresses in the utility module's word filter.
constexpr int kOpsAddressFilterType = 7;
}  // namespace

FeedbackLog& FeedbackLog::getInst() {
  // Never destroyed: the detached upload threads may outlive the statics.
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

}  // namespace loginlogic

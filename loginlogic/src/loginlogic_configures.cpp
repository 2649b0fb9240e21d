// The configuration download's trigger, its held configuration and the
// decision it takes on each new trigger.
#include "loginlogic_configures.h"

#include <new>

#include "loginlogic_log.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

bool LoginConfigInfo::canGetConfig() const { return needLogin && !account.empty(); }

void LoginConfigInfo::toInfoLog() const {
  LOGIC_LOG_INFO << "needLogin = " << needLogin << ", account = "
                 << commonutil::CommonUtilPrivateManager::FilterWord(account, commonutil::FILTER_WORD_TYPE_ACCOUNT);
}

LoginConfigResult* LoginConfigResult::Clone() const {
  try {
    return new (std::nothrow) LoginConfigResult(*this);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

LoginConfig& LoginConfig::getInst() {
  // Never destroyed: the main worker hands it every change until the process is
  // gone. It holds no secret (the user id and the configuration texts), so
  // nothing is wiped at exit.
  static LoginConfig* const instance = new LoginConfig();
  return *instance;
}

int LoginConfig::doLoginConfigInfoChange(const LoginConfigInfo& info) {
  info.toInfoLog();
  LoginConfigInfo oldInfo;
  int32_t heldResult = 1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    oldInfo = info_;
    info_ = info;
    heldResult = config_.result;
  }
  const bool oldCan = oldInfo.canGetConfig();
  const bool newCan = info.canGetConfig();
  LOGIC_LOG_INFO << "oldCanLogin = " << oldCan << ", newCanLogin = " << newCan;
  if (!oldCan && newCan) {
    LOGIC_LOG_INFO << "need get cfg";
    getConfig();
  } else if (!oldCan) {
    LOGIC_LOG_INFO << "new info not support get";
  } else if (!newCan) {
    LOGIC_LOG_INFO << "need clean";
  } else if (heldResult != 0) {
    LOGIC_LOG_INFO << "need get config";
    getConfig();
  } else if (oldInfo.account == info.account) {
    LOGIC_LOG_INFO << "no need get config. old is success";
  } else {
    LOGIC_LOG_INFO << "need re get";
    getConfig();
  }
  return 0;
}

// Requesting the download, and handling its result, are not built yet.
int LoginConfig::getConfig() {
  LOGIC_LOG_WARN << "configuration download not available yet, nothing requested";
  return 1;
}

std::string LoginConfig::getConfigValue(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (config_.result != 0) {
    return std::string();
  }
  for (const auto& pair : config_.configPairs) {
    if (pair.first == key) {
      return pair.second;
    }
  }
  return std::string();
}

std::string LoginConfig::getCapbilityJudgeConfig() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_.result == 0 ? config_.capbilityJudgeConfig : std::string();
}

std::string LoginConfig::getDownloadConfigInfo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_.m_strJson;
}

LoginConfigInfo LoginConfig::getLoginConfigInfo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return info_;
}

}  // namespace loginlogic

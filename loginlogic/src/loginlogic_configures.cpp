// The configuration download's trigger, its held configuration, the decision
// it takes on each new trigger, the download request and its answer, the
// restore from the configuration database and the conversion for the
// conference module.
#include "loginlogic_configures.h"

#include <json/value.h>

#include <cstring>
#include <new>

#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_utils.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_login/qor_login_config.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

using commonutil::CommonUtilPrivateManager;

constexpr const char* kConfigCacheKey = "vekJsonCfgKey";

}  // namespace

bool LoginConfigInfo::canGetConfig() const { return needLogin && !account.empty(); }

void LoginConfigInfo::toInfoLog() const {
  LOGIC_LOG_INFO << "needLogin = " << needLogin << ", account = "
                 << CommonUtilPrivateManager::FilterWord(account, commonutil::FILTER_WORD_TYPE_ACCOUNT);
}

LoginConfigResult* LoginConfigResult::Clone() const {
  try {
    return new (std::nothrow) LoginConfigResult(*this);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void LoginConfigResult::toInfoLog() const {
  if (result != 0) {
    LOGIC_LOG_ERR << "result = " << result;
  }
}

LoginConfig& LoginConfig::getInst() {
  // Never destroyed: a download answer that the detached main worker runs while
  // statics go would otherwise reach a destroyed object. It holds no secret
  // (the user id and the configuration texts), so nothing is wiped at exit.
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
    // The held configuration and its cached text stay: the next login of the
    // same user starts from them.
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

int LoginConfig::getConfig() {
  tagLOGIN_S_GET_VEK_CONFIG_INFO request;
  std::memset(&request, 0, sizeof(request));
  request.requestType = 1;
  const int ret = qor_login_get_vek_config_info(&request);
  // A refused request is not retried: the next login change that passes the
  // decision asks again.
  LOGIC_LOG_INFO << "qor_login_get_vek_config_info ret = " << ret;
  return ret;
}

void LoginConfig::replaceHeld(const LoginConfigResult& config) {
  std::lock_guard<std::mutex> lock(mutex_);
  config_ = config;
}

int LoginConfig::downloadConfigResultProc(const LoginConfigResult& result) {
  result.toInfoLog();
  int saveRet = 0;
  if (result.result == 0) {
    commonutil::ZelConfigCache entry;
    entry.key = kConfigCacheKey;
    entry.strvalue = result.m_strJson;
    LOGIC_LOG_INFO << "m_strJson.length:" << result.m_strJson.length();
    saveRet = CommonUtilPrivateManager::SingleAddConfigCache(entry);
    if (saveRet != 0) {
      LOGIC_LOG_ERR << "save vekJsonCfg error, ret:" << saveRet;
    } else {
      LOGIC_LOG_INFO << "save vekJsonCfg success.";
    }
    // Used even when the cache refused it: this login has the configuration.
    replaceHeld(result);
  }
  if (result.result != 0 || saveRet != 0) {
    Json::Value body(Json::objectValue);
    body["downloadResult"] = result.result;
    body["saveResult"] = saveRet;
    LoginUtils::utAddUserTrack("1", "ut_event_sdk_download_config_result", "", "",
                               LoginUtils::jsonToString(body).c_str());
  }
  // A failed download applies the previous configuration again (before any
  // success an empty one whose result is 1), not the failed text.
  LoginConfigResult held = getHeldConfig();
  LoginManager::getInst().onConfigChange(held);
  return 0;
}

int LoginConfig::applyVekJsonConfigFromDB() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!config_.m_strJson.empty()) {
      return 0;
    }
  }
  commonutil::ZelConfigCache stored;
  int count = 1;
  const int ret = CommonUtilPrivateManager::QueryConfigCacheByKey(kConfigCacheKey, stored, &count);
  // A key never written is nothing stored, not a failed read.
  if (ret != 0 && ret != commonutil::CONFIG_CACHE_NOT_FOUND) {
    LOGIC_LOG_ERR << "query vekJsonCfg error, ret:" << ret;
    return ret;
  }
  const std::string text = (ret == 0) ? stored.strvalue : std::string();
  if (!text.empty()) {
    LoginConfigResult restored;
    restored.result = 0;
    restored.m_strJson = text;
    restored.analysisJson2KeyValue();
    replaceHeld(restored);
    LoginManager::getInst().onConfigChange(restored);
  }
  LOGIC_LOG_INFO << "m_strJson.length:" << text.length();
  return 0;
}

int LoginConfig::convertLoginConfigResultToVekConfigResult(const LoginConfigResult& config,
                                                           tagCK_CONF_S_VEK_CONFIG_RESULT& out) {
  const std::size_t count = config.configPairs.size();
  out.count = static_cast<int32_t>(count);
  if (count == 0) {
    return 0;
  }
  const std::size_t bytes = count * sizeof(tagCK_CONF_S_VEK_CONFIG_ITEM);
  auto* items = static_cast<tagCK_CONF_S_VEK_CONFIG_ITEM*>(MIRT_MemMallocS(bytes));
  if (items == nullptr) {
    // The record must not announce items it does not carry; 1, not 0, because
    // not every pair reached it.
    LOGIC_LOG_ERR << "malloc memory error.";
    out.count = 0;
    out.items = nullptr;
    return 1;
  }
  std::memset(items, 0, bytes);
  int sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto& pair = config.configPairs[i];
    sum += strcpy_s(items[i].key, sizeof(items[i].key), pair.first.c_str());
    sum += strcpy_s(items[i].value, sizeof(items[i].value), pair.second.c_str());
  }
  out.items = items;
  LOGIC_LOG_INFO << "[config] config_count = " << out.count;
  return sum;
}

void LoginConfig::releaseVekConfigResult(tagCK_CONF_S_VEK_CONFIG_RESULT& record) {
  MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&record.items), __LINE__, __FILE__);
  record.count = 0;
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

LoginConfigResult LoginConfig::getHeldConfig() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_;
}

void LoginConfigTestAccess::reset() {
  LoginConfig& config = LoginConfig::getInst();
  std::lock_guard<std::mutex> lock(config.mutex_);
  config.info_ = LoginConfigInfo();
  config.config_ = LoginConfigResult();
}

}  // namespace loginlogic

// The login manager's entries in the utility module's configuration database:
// the signal proxy, the site detection's history and tokens and the websocket
// time-out all go through these two, which report a failure only by their
// result and a log line; the callers decide what a failure means.
#include <string>
#include <utility>

#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

bool LoginManager::addConfigInfo(std::string key, std::string value) {
  commonutil::ZelConfigCache addData;
  addData.key = std::move(key);
  addData.strvalue = std::move(value);
  const int result = commonutil::CommonUtilPrivateManager::SingleAddConfigCache(addData);
  if (result != 0) {
    LOGIC_LOG_INFO << "[site detect] SingleAddConfigCache result = " << result
                   << " addData.strvalue = " << addData.strvalue;
    return false;
  }
  return true;
}

bool LoginManager::queryConfigInfoByKey(std::string key, std::string& value) {
  commonutil::ZelConfigCache queryData;
  queryData.key = key;
  int count = 1;
  const int result = commonutil::CommonUtilPrivateManager::QueryConfigCacheByKey(key, queryData, &count);
  if (result != 0) {
    LOGIC_LOG_ERR << "[site detect] QueryConfigCacheByKey failed, result: " << result;
    return false;
  }
  value = queryData.strvalue;
  return true;
}

}  // namespace loginlogic

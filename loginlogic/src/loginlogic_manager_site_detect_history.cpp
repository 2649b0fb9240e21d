// What survives between site detections: the time and ranking of the last one,
// which spare a login the measurement within four hours, and the refresh of the
// sites' detection tokens after half their validity. Times are seconds since
// 1970 kept as signed 64-bit decimal text in the configuration database.
#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "qor_login/qor_login_detect_token.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "zel_utils/public_util.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

// Plain texts, not strings: the main worker may still store a detection while
// the process exits, after namespace-scope strings are gone.
constexpr const char* kDetectOverTimeKey = "detectSitesOverTime";
constexpr const char* kDetectResultKey = "detectSitesResult";
constexpr const char* kTokenTimeKey = "refreshDetectTokenTime";
constexpr int64_t kDetectIntervalSec = 14400;
constexpr int32_t kLoginDetection = 0;
constexpr int32_t kPeriodicCheck = 1;
constexpr int32_t kNoMeasurement = -1000;

int64_t nowSec() { return static_cast<int64_t>(MIRT_GetSysTimeSec()); }

// Text that is not a number reads as 0, as the stored times always did.
int64_t storedSec(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

}  // namespace

bool LoginManager::isNeedDetectByLoginTime(int32_t detectType) {
  std::string stored;
  if (!queryConfigInfoByKey(kDetectOverTimeKey, stored)) {
    return true;  // no detection was ever recorded
  }
  if (stored.empty()) {
    m_siteDetectFinished = true;
    return false;
  }
  const int64_t now = nowSec();
  const int64_t storedTime = storedSec(stored);
  const bool due = storedTime < now - kDetectIntervalSec;
  const int64_t left = now - storedTime - kDetectIntervalSec;
  if (detectType == kPeriodicCheck) {
    LOGIC_LOG_INFO << "[site detect] timer = " << now << " strvalue = " << stored << " checkNeedDect = " << due
                   << " seconds = " << left;
    if (!due) {
      m_siteDetectFinished = true;
      return false;
    }
    // The periodic check moves the time at once, so the next check waits again.
    if (!addConfigInfo(kDetectOverTimeKey, std::to_string(now))) {
      LOGIC_LOG_ERR << "[site detect] updateConfigInfoByKey failed ";
    }
    return true;
  }
  if (detectType == kLoginDetection) {
    LOGIC_LOG_INFO << "[site detect] checkNeedDect = " << due << " leftTime = " << left;
    if (due) {
      LOGIC_LOG_INFO << "[site detect] strKey = " << kDetectOverTimeKey << " strvalue = " << stored
                     << " timer = " << now;
      return true;
    }
    if (isUseHistoryDetectResult()) {
      m_siteDetectFinished = true;
      return false;
    }
    return true;
  }
  m_siteDetectFinished = true;
  return false;
}

bool LoginManager::isUseHistoryDetectResult() {
  LOGIC_LOG_INFO << "[site detect] isUseHistoryDetectResult";
  std::string text;
  if (!queryConfigInfoByKey(kDetectResultKey, text) || text.empty()) {
    return false;
  }
  std::vector<tagBW_MULTI_SITE_DETECT_RESULT> results;
  if (!convertJsonToDetectResult(text, results)) {
    return false;
  }
  const bool usable = std::any_of(results.begin(), results.end(),
                                  [](const tagBW_MULTI_SITE_DETECT_RESULT& r) { return r.score != kNoMeasurement; });
  {
    auto line = LOGIC_LOG_INFO;
    line << "[site detect] isUseHistoryDetectResult = ";
    for (const tagBW_MULTI_SITE_DETECT_RESULT& r : results) {
      line << " index:" << r.index << " score:" << r.score;
    }
    line << " ,use history result = " << usable;
  }
  if (usable) {
    LoginKRO::getInst().setSitePriorityByDetectResults(results);
  }
  return usable;
}

bool LoginManager::convertJsonToDetectResult(std::string json, std::vector<tagBW_MULTI_SITE_DETECT_RESULT>& results) {
  Json::Value value;
  SecureString copy(json.begin(), json.end());
  const bool parsed = commonutil::PublicUtil::SafeParseJson(copy, value);
  if (!parsed) {
    LOGIC_LOG_ERR << "json parse failed";
    return false;
  }
  if (!value.isArray()) {
    return true;
  }
  for (const Json::Value& element : value) {
    if (!element.isObject()) {
      continue;
    }
    tagBW_MULTI_SITE_DETECT_RESULT record{};
    const Json::Value& index = element["index"];
    if (index.isInt()) {
      record.index = static_cast<int16_t>(index.asInt());
    }
    const Json::Value& score = element["score"];
    if (score.isInt()) {
      record.score = score.asInt();
    }
    results.push_back(record);
  }
  return true;
}

std::string LoginManager::convertDetectResultToJson(const std::vector<tagBW_MULTI_SITE_DETECT_RESULT>& results) {
  Json::Value array(Json::arrayValue);
  for (const tagBW_MULTI_SITE_DETECT_RESULT& r : results) {
    Json::Value item(Json::objectValue);
    item["index"] = static_cast<int>(r.index);
    item["score"] = r.score;
    array.append(item);
  }
  return array.toStyledString();
}

void LoginManager::refreshDetectResultInDb(const std::vector<tagBW_MULTI_SITE_DETECT_RESULT>& results) {
  addConfigInfo(kDetectResultKey, convertDetectResultToJson(results));
  LOGIC_LOG_INFO << "[site detect] refresh db data";
}

void LoginManager::refreshDetectOverTimeInDb() {
  addConfigInfo(kDetectOverTimeKey, std::to_string(nowSec()));
  LOGIC_LOG_INFO << "[site detect] refresh db data";
}

void LoginManager::refreshTokensByValidyTime(int32_t detectType) {
  std::string stored;
  const int64_t now = nowSec();
  if (!queryConfigInfoByKey(kTokenTimeKey, stored)) {
    if (!addConfigInfo(kTokenTimeKey, std::to_string(now))) {
      LOGIC_LOG_ERR << "[site detect] add config info failed";
    }
    m_isFirstTokenCheck = false;
    return;
  }
  if (m_isFirstTokenCheck) {
    // The tokens the login just delivered count as fresh.
    addConfigInfo(kTokenTimeKey, std::to_string(now));
    m_isFirstTokenCheck = false;
    LOGIC_LOG_INFO << "[site detect] first time in, refresh db data";
    return;
  }
  if (detectType != kPeriodicCheck) {
    return;
  }
  const int64_t half = m_detectTokenValidPeriod / 2;
  const int64_t storedTime = storedSec(stored);
  const bool due = storedTime < now - half;
  LOGIC_LOG_INFO << "[site detect] timer = " << now << " strTime = " << stored << " seconds = " << now - half - storedTime
                 << " needRefreshToken = " << due << "m_detectTokenValidPeriod = " << m_detectTokenValidPeriod;
  if (!due) {
    return;
  }
  refreshDetectTokens();
  // Stored whatever the engine answered: the next attempt waits another half period.
  if (!addConfigInfo(kTokenTimeKey, std::to_string(now))) {
    LOGIC_LOG_ERR << "update config info failed";
  }
}

void LoginManager::refreshDetectTokens() {
  const std::vector<SiteInfo> sites = LoginKRO::getInst().getSiteInfoList();
  tagLOGIN_S_REFRESH_DETECT_TOKEN request{};
  const std::size_t count = std::min<std::size_t>(sites.size(), QOR_LOGIN_DETECT_TOKEN_SITE_MAX);
  request.count = static_cast<uint32_t>(count);
  int copyErrors = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // An id that does not fit leaves its slot empty.
    copyErrors += strcpy_s(request.siteIds[i], sizeof(request.siteIds[i]), sites[i].siteId.c_str()) != 0 ? 1 : 0;
  }
  if (copyErrors != 0) {
    LOGIC_LOG_ERR << "[site detect] secure func return err:" << copyErrors;
  }
  const int result = qor_login_refresh_detect_token(&request);
  if (result != 0) {
    LOGIC_LOG_ERR << "[site detect] qor_login_refresh_detect_token failed, return code :" << result;
  }
}

}  // namespace loginlogic

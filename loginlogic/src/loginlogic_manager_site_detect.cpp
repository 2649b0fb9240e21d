// Site detection: the gate that decides whether to measure the sites, the start
// of a measurement through the network tools, and its outcome, which ranks the
// sites and releases the SIP hand-over that waited for it. Everything but the
// tools' callback runs on the main worker, so the members need no lock.
#include "loginlogic_manager_site_detect.h"

#include <string>
#include <utility>
#include <vector>

#include "loginlogic_callconf.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_utils.h"
#include "qor_commonlib/log_stream.h"
#include "qor_nettools/site_detect.h"

namespace loginlogic {

namespace {

// The start and the finish of the telemetry event must use the same name to belong together.
constexpr const char* kUtSiteDetect = "ut_event_index_site_detect";
// Reasons for a detection, passed as detectType. isNeedDetect lets the anonymous login and the
// network change through and leaves the others to isNeedDetectByLoginTime.
constexpr int32_t kPeriodicCheck = 1;
constexpr int32_t kAnonymousLogin = 2;
constexpr int32_t kNetworkChanged = 3;
// Goes into the telemetry when the tools refuse to start, in place of their own result code, which
// is just logged.
constexpr int32_t kStartRefused = -1;
// Detection credentials reach the log only masked.
constexpr int kFilterRuleSecret = 1;

// Runs twice for one answer, on the tools' thread and again on the main worker, so a missing
// second line shows that the posted command did not run.
void logDetectAnswer(uint32_t msgId, uint32_t errorCode, uint32_t selectedIndex, std::size_t count) {
  LOGIC_LOG_INFO << "[site detect] msgid:" << msgId << " param1:" << errorCode << " param2:" << selectedIndex
                 << " site_result size:" << count;
}

void logResultRecord(const tagBW_MULTI_SITE_DETECT_RESULT& r) {
  LOGIC_LOG_INFO << "[site detect] index:" << r.index << " score:" << r.score << " is_preferred:" << r.is_preferred
                 << " avg_delay_time:" << r.avg_delay_time << " max_delay_time:" << r.max_delay_time
                 << " avg_recv_jitter_time:" << r.avg_recv_jitter_time
                 << " max_recv_jitter_time:" << r.max_recv_jitter_time
                 << " avg_send_jitter_time:" << r.avg_send_jitter_time
                 << " max_send_jitter_time:" << r.max_send_jitter_time << " avg_send_loss_rate:" << r.avg_send_loss_rate
                 << " max_send_loss_rate:" << r.max_send_loss_rate << " avg_recv_loss_rate:" << r.avg_recv_loss_rate
                 << " max_recv_loss_rate:" << r.max_recv_loss_rate
                 << " max_send_cont_loss_pkts:" << r.max_send_cont_loss_pkts
                 << " max_recv_cont_loss_pkts:" << r.max_recv_cont_loss_pkts;
}

void finishSiteDetectTelemetry(const std::string& selectedIndex, const tagBW_MULTI_SITE_DETECT_RESULT& result,
                               int32_t errorCode) {
  LoginUtils::utFinishEventSiteDetect(kUtSiteDetect, selectedIndex, result, errorCode);
}

}  // namespace

// results is taken by value and moved into the closure, so the worker shares no memory with the
// tools' thread.
void DetectCallBack(uint32_t msgId, uint32_t errorCode, uint32_t selectedIndex,
                    std::vector<tagBW_MULTI_SITE_DETECT_RESULT> results) {
  // The size has to be read before the vector is moved into the closure below.
  logDetectAnswer(msgId, errorCode, selectedIndex, results.size());
  MsgMainThreadMgr::getInst()->PushAsyncCmd([msgId, errorCode, selectedIndex, copy = std::move(results)]() {
    LoginManager::getInst().onDetectCallBack(msgId, errorCode, selectedIndex, copy);
  });
}

// True tells the caller to start a measurement. When the answer is false, m_siteDetectFinished has
// been set, here or in isNeedDetectByLoginTime, so nothing keeps waiting for a measurement that
// will not come.
bool LoginManager::isNeedDetect(int32_t detectType) {
  LOGIC_LOG_INFO << "[site detect] isNeedDetect enter, detectType:" << detectType
                 << ", needDetect: " << LoginKRO::getInst().getDetectConfigInfo().needDetect;
  if (CallConfManager::getInst().isInConf()) {
    // No measurement while media flows; SIP must not wait for one either.
    m_siteDetectFinished = true;
    return false;
  }
  // Comes before the decision on the type, so the token time is also looked after when no
  // measurement follows; during a conference it is skipped.
  refreshTokensByValidyTime(detectType);
  // These two ignore the stored time, so a measurement made ten minutes ago does not hold them
  // back.
  if (detectType == kAnonymousLogin || detectType == kNetworkChanged) {
    return true;
  }
  return isNeedDetectByLoginTime(detectType);
}

int32_t LoginManager::refreshSiteDetectProc() {
  LOGIC_LOG_INFO << "[site detect] refreshSiteDetectProc enter";
  // When a periodic check is due, isNeedDetect has already moved the stored time to now, so a
  // failed start is not repeated at the next check.
  if (isNeedDetect(kPeriodicCheck)) {
    onStartSiteDetectProc();
  }
  return 0;
}

// The weights are read from the configuration before each measurement. A failure is just logged
// and the measurement starts all the same.
void LoginManager::onSetQosWeight() {
  LOGIC_LOG_INFO << "[site detect] onSetQosWeight enter";
  const DetectConfigInfo config = LoginKRO::getInst().getDetectConfigInfo();
  // Filled by position, so the order of the values must follow the order of the struct's fields.
  const tagQOS_WEIGHT weight{config.delay, config.jitter, config.lossRatio};
  const int result = qor_detect_set_qos_weight(&weight);
  if (result != 0) {
    LOGIC_LOG_ERR << "[site detect] qor_detect_set_qos_weight failed, result = " << result;
  }
}

void LoginManager::onStartSiteDetectProc() {
  LOGIC_LOG_INFO << "[site detect] onStartSiteDetectProc in";
  onSetQosWeight();
  // Stays false until the measurement ends: the refusal branch below and both outcomes in
  // onDetectCallBack set it to true again.
  m_siteDetectFinished = false;
  m_isSelectedSiteChanged = false;
  const std::vector<SiteInfo> sites = LoginKRO::getInst().getSiteInfoList();
  std::vector<tagMULTI_SITE_DETECT_PARAM> params;
  params.reserve(sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const SiteInfo& site = sites[i];
    tagMULTI_SITE_DETECT_PARAM param;
    int port = 0;
    parseIpAndPort(site.detectionUri, param.ip, port);
    // Only the first site's validity period counts, and a period of 0 or less keeps the earlier
    // value. refreshTokensByValidyTime uses half of it, so 7200 seconds means a token refresh once
    // more than 3600 have passed.
    if (i == 0 && site.tokenValidPeriod > 0) {
      m_detectTokenValidPeriod = site.tokenValidPeriod;
      LOGIC_LOG_INFO << "[site detect] m_detectTokenValidPeriod = " << m_detectTokenValidPeriod;
    }
    // The index is the site's position in the list. Results come back with an index, so the order
    // must not change between here and the ranking.
    param.index = static_cast<int16_t>(i);
    param.port = static_cast<uint16_t>(port);
    param.delay_base = site.privateLineLatency;
    param.auth_token = site.detectionToken;
    param.auth_para = site.detectionAuthPara;
    // Must stay ahead of the move below, which may leave the texts in param empty.
    LOGIC_LOG_INFO << "[site detect] auth_para:" << LogStream::FilterWord(param.auth_para, kFilterRuleSecret)
                   << " auth_token:" << LogStream::FilterWord(param.auth_token, kFilterRuleSecret)
                   << " delay_base:" << param.delay_base << " index:" << param.index << " ip:" << param.ip
                   << " port:" << param.port;
    params.push_back(std::move(param));
  }
  // Started before the tools are called, so that the refusal branch has an event to finish.
  LoginUtils::utStartEvent(kUtSiteDetect);
  // params is a local vector that ends with this method, while the answer arrives later, so the
  // tools must not keep the pointer after the call returns.
  const int result = qor_detect_start_mult_site_client(&params, &DetectCallBack);
  if (result != 0) {
    LOGIC_LOG_INFO << "[site detect] qor_detect_start_mult_site_client failed, result = " << result;
    m_siteDetectFinished = true;
    finishSiteDetectTelemetry("0", tagBW_MULTI_SITE_DETECT_RESULT{}, kStartRefused);
  }
}

// Ends the measurement on the main worker. A failure leaves the ranking and the stored time alone,
// so old results stay in force; a success ranks the sites, notifies the conference side and then
// stores ranking and time.
int32_t LoginManager::onDetectCallBack(uint32_t msgId, uint32_t errorCode, uint32_t selectedIndex,
                                       const std::vector<tagBW_MULTI_SITE_DETECT_RESULT>& results) {
  logDetectAnswer(msgId, errorCode, selectedIndex, results.size());
  if (errorCode != 0) {
    LOGIC_LOG_INFO << "[site detect] detect callback failed, error code:" << errorCode
                   << "  error times:" << m_detectErrorTimes;
    // The line above therefore shows the number of failures before this one.
    ++m_detectErrorTimes;
    // Set before the notification, so that whoever reacts to it already finds the detection
    // finished.
    m_siteDetectFinished = true;
    notifyCallConfInfoChange(true, false, false);
    finishSiteDetectTelemetry("0", tagBW_MULTI_SITE_DETECT_RESULT{}, static_cast<int32_t>(errorCode));
    return 1;
  }
  for (const tagBW_MULTI_SITE_DETECT_RESULT& record : results) {
    logResultRecord(record);
  }
  // The ranking has to be in place before the notification below, or the hand-over would still see
  // the old order of the sites.
  LoginKRO::getInst().setSitePriorityByDetectResults(results);
  m_siteDetectFinished = true;
  // With 0 remembered and 2 selected, the change flag is set and 2 is remembered. If the next
  // measurement selects 2 again, the flag stays false, as onStartSiteDetectProc reset it.
  if (static_cast<int>(selectedIndex) != m_lastSelectedSiteIndex) {
    m_isSelectedSiteChanged = true;
    m_lastSelectedSiteIndex = static_cast<int>(selectedIndex);
  }
  notifyCallConfInfoChange(true, m_isSelectedSiteChanged, false);
  // Stored for later logins: the four hours without a new measurement count from here, and the
  // saved scores let isUseHistoryDetectResult rank the sites again.
  refreshDetectResultInDb(results);
  refreshDetectOverTimeInDb();
  const std::string selected = std::to_string(selectedIndex);
  // Reports once for each measured site, each time with the same selected index.
  for (const tagBW_MULTI_SITE_DETECT_RESULT& record : results) {
    finishSiteDetectTelemetry(selected, record, 0);
  }
  return 0;
}

}  // namespace loginlogic

// Optimal-access detection: the network tools probe every access node of every
// site and name the best one, which conference control is told as
// "rtc_detect:<site>[::<node>]"; with probe linkage the best node's site also
// becomes the best-detect site of the SIP hand-over. The QoS roles that score
// the results come from the downloaded configuration.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "loginlogic_configures.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_result.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_manager_site_detect.h"
#include "loginlogic_message.h"
#include "loginlogic_utils.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_confctrl/qor_confctrl.h"
#include "qor_nettools/site_detect.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

namespace {

constexpr const char* kUtSiteOptDetect = "ut_event_index_site_opt_detect";
constexpr const char* kReportPrefix = "rtc_detect:";
// Levels run from level0 to level9; a level10 in the configuration is never read.
constexpr int kMaxQosLevels = 10;

void report(const std::string& choice) {
  const std::string text = kReportPrefix + choice;
  qor_confctrl_report_site_detect_result(text.c_str());
}

// Reads a configuration text as a decimal number. Parsing stops at the first character that is not
// a digit, so "20ms" gives 20, and an absent or non-numeric text gives 0.
int32_t configInt(const std::string& key) {
  return static_cast<int32_t>(std::strtol(LoginConfig::getInst().getConfigValue(key).c_str(), nullptr, 10));
}

}  // namespace

// Entry point for the detection's answers. The results are copied into the posted command, since
// the caller's vector need not outlive this call, and the handling runs on the main worker. The
// return value tells only whether posting worked, not how the handling ended.
int OptDetectCallBack(uint32_t msgId, uint32_t errorCode, uint32_t param2,
                      std::vector<tagOPT_MULTI_DETECT_INFO>& results) {
  return MsgMainThreadMgr::getInst()->PushAsyncCmd([msgId, errorCode, param2, copy = results]() {
    return LoginManager::getInst().onOptDetectCallBack(msgId, errorCode, param2, copy);
  });
}

// A lower number means a higher priority: priorities 3, 1, 1 give index 1. An empty list also
// gives 0, which is no valid index then, so callers check for emptiness first.
uint32_t LoginManager::GetHighestPriorityIndex(const std::vector<SiteInfo>& sites) {
  if (sites.empty()) {
    return 0;
  }
  uint32_t best = 0;
  for (uint32_t i = 1; i < sites.size(); ++i) {
    if (sites[i].priority < sites[best].priority) {  // the earliest wins a tie
      best = i;
    }
  }
  LOGIC_LOG_INFO << "get index by priority: " << best << ", priority: " << sites[best].priority;
  return best;
}

// Two independent steps: a provisional choice by priority, reported at once if wanted, then the
// probing, whose answer arrives later in onOptDetectCallBack and can replace that choice.
void LoginManager::StartOptDetectProc(const LoginResultInfo& result, bool needDetect, bool bUseDefaultSiteInfo) {
  const std::vector<SiteInfo> sites = result.siteInfoList;
  LOGIC_LOG_INFO << "[opt_detect] StartOptDetectProc in size=" << sites.size() << " needDetect=" << needDetect;
  // This branch is also taken when sites exist but the caller does not want the default reported;
  // probing can still follow.
  if (sites.empty() || !bUseDefaultSiteInfo) {
    LOGIC_LOG_INFO << "site info is null. siteInfoVec.size(): " << sites.size()
                   << ", bUseDefaultSiteInfo: " << bUseDefaultSiteInfo;
  } else {
    report(sites[GetHighestPriorityIndex(sites)].nearByMediaNodeName);
  }
  if (!needDetect) {
    return;
  }
  const bool preferIpv6 = QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_DETECT_ADDRESS_FAMILY, 0) != 0;
  std::vector<tagOPT_MULTI_DETECT_INFO> nodes;
  for (const SiteInfo& site : sites) {
    for (const OptDetectAddrInfo& access : site.optDetectAddrs) {
      tagOPT_MULTI_DETECT_INFO node;
      node.siteName = site.nearByMediaNodeName;
      node.nodeName = access.nodeName;
      // The access record's 16-bit field is the node's base delay; the port to
      // probe is the one its address names.
      node.delayBase = access.port;
      // IPv6 needs both the setting and an IPv6 address on the node. A node without one falls back
      // to IPv4, so one list can mix both families, and recordType tells them apart.
      const bool ipv6 = preferIpv6 && !access.ipv6Addr.empty();
      int port = 0;
      parseIpAndPort(ipv6 ? access.ipv6Addr : access.ipv4Addr, node.addr, port);
      node.port = static_cast<uint16_t>(port);
      node.recordType = ipv6 ? 1 : 0;
      LOGIC_LOG_INFO << "site_name:" << node.siteName << " node_name:" << node.nodeName << " ip:" << node.addr
                     << " port:" << node.port << " recordType:" << node.recordType << " delay:" << node.delayBase;
      nodes.push_back(std::move(node));
    }
  }
  if (nodes.empty()) {
    LOGIC_LOG_ERR << "[opt_detect] site is null ";
    return;
  }
  LOGIC_LOG_INFO << "opt_detect_size:" << nodes.size();
  // Started here and never finished: the answers are one-shot events of their own.
  LoginUtils::utStartEvent(kUtSiteOptDetect);
  // A failed start is only logged; a default reported above then stays in force.
  const int started = qor_detect_start_opt_mult_site(&nodes, &OptDetectCallBack);
  if (started != 0) {
    LOGIC_LOG_INFO << "[opt_detect] qor_detect_start_opt_mult_site failed, result = " << started;
  }
}

// Runs on the main worker. The order of the checks matters: an error comes first, then a non-zero
// param2, then an empty result, and only what remains names a best node.
int LoginManager::onOptDetectCallBack(uint32_t msgId, uint32_t errorCode, uint32_t param2,
                                      const std::vector<tagOPT_MULTI_DETECT_INFO>& results) {
  // The list is read afresh from the gateway login's store, as it may have changed since the
  // probing began. The check for emptiness also protects the front() calls below.
  const std::vector<SiteInfo> sites = LoginKRO::getInst().getSiteInfoList();
  if (sites.empty()) {
    LOGIC_LOG_INFO << "site list is empty";
    return 0;
  }
  LOGIC_LOG_INFO << "[opt_detect_res] msgid:" << msgId << " param1:" << errorCode << " param2:" << param2
                 << " site_result size:" << results.size();
  // The fallback here is the first site in list order, not the one with the highest priority.
  if (errorCode != 0) {
    LOGIC_LOG_INFO << "[opt_detect_res] detect callback failed, error code:" << errorCode;
    report(sites.front().nearByMediaNodeName);
    return 0;
  }
  // These records go to telemetry only, one event each; the choice conference control already has
  // stays as it is.
  if (param2 != 0) {
    const std::string code = std::to_string(param2);
    const std::string detectTime = std::to_string(static_cast<int64_t>(MIRT_GetSysTimeSec()));
    for (const tagOPT_MULTI_DETECT_INFO& record : results) {
      LoginUtils::utAddEventSiteOptDetect(code, detectTime, record, std::string());
    }
    return 0;
  }
  if (results.empty()) {
    report(sites.front().nearByMediaNodeName);
    tagOPT_MULTI_DETECT_INFO fallback;
    fallback.nodeName = sites.front().nearByMediaNodeName;
    LoginUtils::utAddEventSiteOptDetect("0", "0", fallback, std::string());
    return 0;
  }
  // Relies on the results arriving best first; nothing here compares them.
  const tagOPT_MULTI_DETECT_INFO& best = results.front();
  report(best.siteName + "::" + best.nodeName);
  std::string proxyUri;
  if (LoginKRO::getInst().getDetectConfigInfo().mmrProbeLinkage) {
    proxyUri = createWssByBestDetectSiteInfo(best.siteName);
    LOGIC_LOG_INFO << "best detect outHttpProxyUri : " << proxyUri;
  }
  LoginUtils::utAddEventSiteOptDetect("0", "0", best, proxyUri);
  return 0;
}

// More than a lookup: a match also stores the site's index and notifies the conference side. The
// first site with the name wins; without a match nothing changes and the text is empty.
std::string LoginManager::createWssByBestDetectSiteInfo(const std::string& siteName) {
  const std::vector<SiteInfo> sites = LoginKRO::getInst().getSiteInfoList();
  LOGIC_LOG_INFO << "siteName = " << siteName << ", siteInfoVector size = " << sites.size();
  for (std::size_t i = 0; i < sites.size(); ++i) {
    if (sites[i].nearByMediaNodeName == siteName) {
      // The stored index counts from 1, so a match on the first site stores 1. It is set before
      // the notification so that the new value is already in place when that runs.
      LoginKRO::getInst().setLoginResultBestDetectIndex(static_cast<int>(i + 1));
      notifyCallConfInfoChange(false, false, false);
      return sites[i].httpProxyUri;
    }
  }
  return std::string();
}

void LoginManager::onSetDetectModel() {
  LOGIC_LOG_INFO << "[site detect] onSetDetectModel in";
  std::vector<tagQOS_ROLE> roles;
  for (int level = 0; level < kMaxQosLevels; ++level) {
    const std::string prefix = "level" + std::to_string(level);
    // Only the delay key decides whether a level exists; its other values may be absent and then
    // read as 0. With level0, level1 and level3 configured, two roles are passed on.
    if (LoginConfig::getInst().getConfigValue(prefix + ".delay").empty()) {
      break;  // a missing level ends the table: higher ones are ignored
    }
    roles.push_back(tagQOS_ROLE{1, configInt(prefix + ".delay"), configInt(prefix + ".jitter"),
                                configInt(prefix + ".lossRatio"), configInt(prefix + ".weighting")});
  }
  // Without any level the call is skipped, so the detection keeps the roles it has.
  if (roles.empty()) {
    LOGIC_LOG_INFO << "[site detect] empty vector";
    return;
  }
  const int result = qor_detect_set_qos_roles(&roles);
  if (result != 0) {
    LOGIC_LOG_ERR << "[site detect] qor_detect_set_qos_roles failed, result = " << result;
  }
}

}  // namespace loginlogic

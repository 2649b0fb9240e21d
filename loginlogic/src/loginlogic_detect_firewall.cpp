// Firewall detection's input, its stored decision, the reaction to each new
// input and the two fixed outcomes.
#include "loginlogic_detect_firewall.h"

#include <algorithm>

#include "loginlogic_detect_firewall_support.h"
#include "loginlogic_exit_wiper.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_utils.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

using commonutil::CommonUtilPrivateManager;

// Holds the manager that getInst creates, so that wipeSecretsAtExit can reach it at process exit.
ExitWiper<FireWallDetectManager> g_exitWiper;

// Every secure-gateway and media-server address of the list, sorted and joined
// with "," after each, so that two lists compare regardless of their order.
std::string joinedAddresses(const std::vector<SiteInfo>& sites) {
  std::vector<std::string> addresses;
  for (const SiteInfo& site : sites) {
    for (const MediaAccessNode& node : site.mediaAccessNodes) {
      // Empty addresses are left out, so a node with only one address adds one entry. Nodes ("b",
      // "a") and ("c", "") give "a,b,c,". Duplicates are kept, so listing an address twice differs
      // from listing it once.
      if (!node.pvxUri.empty()) {
        addresses.push_back(node.pvxUri);
      }
      if (!node.msUri.empty()) {
        addresses.push_back(node.msUri);
      }
    }
  }
  std::sort(addresses.begin(), addresses.end());
  std::string joined;
  for (const std::string& address : addresses) {
    joined += address;
    joined += ",";
  }
  return joined;
}

}  // namespace

// The sites are not looked at here: input without a usable site still counts as detectable, and
// startDetectFireWall gives it a fixed outcome.
bool FireWallDetectInfo::canDetect() const { return m_loginFlag == 1 && !m_localIP.empty() && !m_uuid.empty(); }

// Writes the proxy password's length, never its text, and leaves out the sites' detection
// credentials.
void FireWallDetectInfo::toInfoLog() const {
  auto line = LOGIC_LOG_INFO;
  line << "Detect firewall, m_loginFlag = " << m_loginFlag
       << " , m_localIP = " << CommonUtilPrivateManager::FilterWord(m_localIP, commonutil::FILTER_WORD_TYPE_IP)
       << " , m_uuid = " << CommonUtilPrivateManager::FilterWord(m_uuid, commonutil::FILTER_WORD_TYPE_GENERAL)
       << " , m_proxyInfo.addr = "
       << CommonUtilPrivateManager::FilterWord(m_proxyInfo.m_strProxyServer, commonutil::FILTER_WORD_TYPE_IP)
       << " , m_proxyInfo.port = " << m_proxyInfo.m_iProxyPort << " , m_proxyInfo.account = "
       << CommonUtilPrivateManager::FilterWord(m_proxyInfo.m_strProxyAccount, commonutil::FILTER_WORD_TYPE_ACCOUNT)
       << " , m_proxyInfo.pwd.len = " << m_proxyInfo.m_strProxyAccountPswd.size() << " , siteNum = " << m_sites.size();
  for (size_t i = 0; i < m_sites.size(); ++i) {
    const SiteInfo& site = m_sites[i];
    line << " site [" << i << "], priority = " << site.priority << " , accessNum = " << site.mediaAccessNodes.size();
    for (size_t j = 0; j < site.mediaAccessNodes.size(); ++j) {
      line << " access [" << j << "] , pvxUrl = " << site.mediaAccessNodes[j].pvxUri
           << " , msUrl = " << site.mediaAccessNodes[j].msUri << " ,";
    }
  }
}

FireWallDetectManager& FireWallDetectManager::getInst() {
  // Never destroyed: the main worker and the conference bridge's threads reach
  // it until the process is gone. Its secrets are wiped at exit.
  static FireWallDetectManager* const instance = g_exitWiper.watch(new FireWallDetectManager());
  return *instance;
}

// Takes the lock because other threads may still call in during exit. Afterwards the stored input
// has no local address or user id, so canDetect is false for it; the status, types and port keep
// their values.
void FireWallDetectManager::wipeSecretsAtExit() noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  // The sites' detection credentials are plain texts: wiped here, since the
  // list's assignment only releases them. The proxy's assignment wipes its password.
  for (SiteInfo& site : m_detectInfo.m_sites) {
    SecureWipe(site.detectionToken);
    SecureWipe(site.detectionAuthPara);
  }
  m_detectInfo = FireWallDetectInfo();
}

// Compares addresses only: a new site priority or a new detection credential does not count as a
// change.
bool FireWallDetectManager::siteInfoIsChanged(const std::vector<SiteInfo>& newSites,
                                              const std::vector<SiteInfo>& oldSites) {
  const std::string newText = joinedAddresses(newSites);
  const std::string oldText = joinedAddresses(oldSites);
  const bool changed = newText != oldText;
  LOGIC_LOG_INFO << "site addresses new: " << newText << " old: " << oldText
                 << (changed ? " , need detect again" : " , no need detect again");
  return changed;
}

// Stores the new input and decides from the old and new canDetect results: lost means reset,
// gained means start, kept means start only if something relevant differs, and absent in both
// means nothing happens. The return value is 0 in every case; outcomes reach the login manager
// through onFireWallStateChange.
int FireWallDetectManager::doDetectFireWall(const FireWallDetectInfo& info) {
  info.toInfoLog();
  FireWallDetectInfo oldInfo;
  int32_t status = FIREWALL_DETECT_STATUS_NONE;
  {
    // Taking the old input, storing the new one and reading the status form one step, so two
    // concurrent calls cannot compare against the same old input. The lock must end here: the
    // setters called below take this non-recursive mutex again and would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    oldInfo = m_detectInfo;
    m_detectInfo = info;
    status = m_fireWallStatus;
  }
  const bool oldCanDetect = oldInfo.canDetect();
  const bool newCanDetect = info.canDetect();
  LOGIC_LOG_INFO << "oldCanDetect = " << oldCanDetect << " , newCanDetect = " << newCanDetect;

  if (oldCanDetect && !newCanDetect) {
    resetStatusAndTypes();
  } else if (!oldCanDetect && newCanDetect) {
    startDetectFireWall(info);
  } else if (oldCanDetect && newCanDetect) {
    // A detection still running counts as well, so repeating the same input does not start a
    // second one beside it. Any other status leads to a new start even for identical input.
    const bool detected = status == FIREWALL_DETECT_STATUS_DETECTING || status == FIREWALL_DETECT_STATUS_DONE;
    // The site comparison stands last because it sorts and logs both lists; it runs only when
    // everything cheaper is equal. For example, after a finished detection a merely reordered site
    // list changes nothing, while a new local address starts again.
    if (detected && oldInfo.m_localIP == info.m_localIP && oldInfo.m_uuid == info.m_uuid &&
        oldInfo.m_proxyInfo.equal(info.m_proxyInfo) && !siteInfoIsChanged(info.m_sites, oldInfo.m_sites)) {
      LOGIC_LOG_INFO << "needReDetect is false!";
    } else {
      LOGIC_LOG_INFO << (detected ? "needReDetect is true, start ReDetect!" : "firewall is not detected, start ReDetect!");
      startDetectFireWall(info);
    }
  }
  return 0;
}

// Ends in one of three ways: a fixed result when no site qualifies, a fixed result when the
// network mode demands pvx, or a real detection. The site check comes first, so the network mode
// has no effect without a qualifying site.
int FireWallDetectManager::startDetectFireWall(const FireWallDetectInfo& info) {
  UtDetectFirewallValues values;
  values.isProxy = usesProxy(info.m_proxyInfo) ? 1 : 0;
  const int isMobile = LoginManager::getInst().getIsMobile();
  const int networkMode = LoginKRO::getInst().getNetworkMode();
  // An empty site list gives false as well and takes the fixed outcome below.
  const bool anyQualifyingSite = std::any_of(info.m_sites.begin(), info.m_sites.end(),
                                             [](const SiteInfo& site) { return firstQualifyingNode(site) != nullptr; });
  if (!anyQualifyingSite) {
    LOGIC_LOG_INFO << "pvx or ms url not exist.";
    // Media is set to pvx with the default port, while sip and data stay on mode line. The status
    // becomes DONE without any probing, so the same input arriving again does not restart
    // detection.
    setFireWallStatusAndTypeAndNotifyChange(FIREWALL_DETECT_STATUS_DONE, LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE,
                                            LOGINLOGIC_E_FIREWALL_TYPE_PVX, LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE,
                                            kDefaultPvxPort);
    // Only the media type and the port are filled in for the event; the sip and data types keep
    // the defaults of the structure.
    values.mediaFireWallType = LOGINLOGIC_E_FIREWALL_TYPE_PVX;
    values.pvxPort = kDefaultPvxPort;
    LoginUtils::utAddEventDetectFirewall("0", values);
    return 0;
  }
  LOGIC_LOG_INFO << "pvx qel and ms url exist, network mode = " << networkMode << " (1-pvx;2-line)"
                 << " , bIsMobile = " << isMobile;
  // The configured mode settles the result for sip, media and data alike, so no port is probed.
  if (networkMode == kNetworkModePvx) {
    setFireWallStatusAndTypeAndNotifyChange(FIREWALL_DETECT_STATUS_DONE, LOGINLOGIC_E_FIREWALL_TYPE_PVX,
                                            LOGINLOGIC_E_FIREWALL_TYPE_PVX, LOGINLOGIC_E_FIREWALL_TYPE_PVX,
                                            kPvxModePort);
    values.sipFireWallType = LOGINLOGIC_E_FIREWALL_TYPE_PVX;
    values.mediaFireWallType = LOGINLOGIC_E_FIREWALL_TYPE_PVX;
    values.dataFireWallType = LOGINLOGIC_E_FIREWALL_TYPE_PVX;
    values.pvxPort = kPvxModePort;
    LoginUtils::utAddEventDetectFirewall("0", values);
    return 0;
  }
  LOGIC_LOG_INFO << "pvx qel and ms url exist, start detect port";
  // The event values built above serve the two fixed outcomes only and are not passed on. The
  // caller, doDetectFireWall, ignores the result returned here.
  return doRealFireWallDetect(info);
}

// The three types share one enum, so swapped arguments would still compile: the order is sip,
// media, data. The login manager is told even when no value changed.
void FireWallDetectManager::setFireWallStatusAndTypeAndNotifyChange(int32_t status,
                                                                    LOGINLOGIC_E_FIREWALL_TYPE sipType,
                                                                    LOGINLOGIC_E_FIREWALL_TYPE mediaType,
                                                                    LOGINLOGIC_E_FIREWALL_TYPE dataType,
                                                                    int32_t pvxPort) {
  {
    // All five values change under one lock, so no reader sees a new status with an old port
    // inside a single locked section. The block ends before the notification, since a getter
    // called from there on the same thread would lock the mutex a second time.
    std::lock_guard<std::mutex> lock(mutex_);
    LOGIC_LOG_INFO << "doRunStateMachine firewall detect status change from " << m_fireWallStatus << " >>to>> "
                   << status << " , m_pvxPort from " << m_pvxPort << " >>to>> " << pvxPort
                   << " , m_enSipFireWallType from " << m_enSipFireWallType << " >>to>> " << sipType
                   << " , m_enMediaFireWallType from " << m_enMediaFireWallType << " >>to>> " << mediaType
                   << " , m_enDataFireWallType from " << m_enDataFireWallType << " >>to>> " << dataType
                   << " (0--mode line; 1--qel; 2--pvx)";
    m_fireWallStatus = status;
    m_enSipFireWallType = sipType;
    m_enMediaFireWallType = mediaType;
    m_enDataFireWallType = dataType;
    m_pvxPort = pvxPort;
  }
  LoginManager::getInst().onFireWallStateChange();
}

// Changes the status alone: the types and the port of the previous result stay readable until a
// full result replaces them.
void FireWallDetectManager::setFireWallStatusAndNotifyChange(int32_t status) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    LOGIC_LOG_INFO << "doRunStateMachine firewall detect status change from " << m_fireWallStatus << " >>to>> "
                   << status;
    m_fireWallStatus = status;
  }
  LoginManager::getInst().onFireWallStateChange();
}

// Goes through the common setter so that the login manager also learns that the result is gone.
// The port becomes 0.
void FireWallDetectManager::resetStatusAndTypes() {
  setFireWallStatusAndTypeAndNotifyChange(FIREWALL_DETECT_STATUS_NONE, LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE,
                                          LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE, LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE,
                                          0);
}

// Answers for the input stored last, which doDetectFireWall may have replaced since a detection
// was started.
bool FireWallDetectManager::storedInputUsesProxy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return usesProxy(m_detectInfo.m_proxyInfo);
}

// Each getter locks for itself. Values fetched by separate calls can therefore belong to different
// results if a change falls between them.
int32_t FireWallDetectManager::getFireWallStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return m_fireWallStatus;
}

LOGINLOGIC_E_FIREWALL_TYPE FireWallDetectManager::getSipFireWallType() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return m_enSipFireWallType;
}

LOGINLOGIC_E_FIREWALL_TYPE FireWallDetectManager::getMediaFireWallType() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return m_enMediaFireWallType;
}

LOGINLOGIC_E_FIREWALL_TYPE FireWallDetectManager::getDataFireWallType() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return m_enDataFireWallType;
}

// Gives 0 after a reset, and the matching fixed port after either fixed outcome.
int32_t FireWallDetectManager::getPvxPort() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return m_pvxPort;
}

// Returns a copy made under the lock, so a later input does not alter what the caller holds. The
// copy includes the proxy password field and the sites' detection credentials.
FireWallDetectInfo FireWallDetectManager::getDetectInfo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return m_detectInfo;
}

}  // namespace loginlogic

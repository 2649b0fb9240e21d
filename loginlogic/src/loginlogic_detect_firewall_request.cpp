// The firewall detection's request to the login engine, the conversion of its
// answer and the applied result; the SBC probe, which shares the engine call.
//
// The answer record is the engine's: it is read only within its fixed size, its
// site count and access counts clamped to the room the record has, an access at
// or beyond its site's count taken as unreachable.
#include <algorithm>
#include <memory>
#include <new>

#include "loginlogic_detect_firewall.h"
#include "loginlogic_detect_firewall_support.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_utils.h"
#include "qor_login/qor_login_any_port.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

// The two series start far apart because both kinds of request go through the same engine call and
// are told apart by serial number.
constexpr uint32_t kFirstFirewallSno = 200000000;
constexpr uint32_t kFirstSbcSno = 100000000;
// Must equal the number of accesses doRealFireWallDetect fills for a site; kSbcAccessCount stands
// in the same relation to doDetectSBC.
constexpr uint32_t kFirewallAccessCount = 3;
constexpr uint32_t kSbcAccessCount = 2;
const char* const kDetectFirewallIndex = "ut_event_index_detect_firewall";

// Gives the next serial without storing it; the caller stores it. 0 means that nothing was sent
// yet, so the firewall series runs 200000000, 200000001 and so on. Load and store are separate
// steps, which is enough because requests are made on the main worker alone.
uint32_t nextSno(const std::atomic<uint32_t>& current, uint32_t first) {
  const uint32_t value = current.load();
  return value == 0 ? first : value + 1;
}

// The request freed on every path; std::nothrow, since a failed allocation is
// one of the detection's outcomes, not an exception.
using AnyPortRequest = std::unique_ptr<tagLOGIN_S_FIREWALL_DETECT_ANY_PORT>;

AnyPortRequest allocateRequest() {
  // The empty parentheses zero a plain record. doRealFireWallDetect depends on that, as it counts
  // siteCount up from 0.
  AnyPortRequest request(new (std::nothrow) tagLOGIN_S_FIREWALL_DETECT_ANY_PORT());
  if (!request) {
    LOGIC_LOG_ERR << "malloc failed.";
  }
  return request;
}

// Fills one access; the result of the bounded address copy (0 when it fitted).
int fillAccess(tagLOGIN_S_ANY_PORT_ACCESS& access, const std::string& host, int port, uint8_t protocol) {
  // Narrowed to 16 bits, so only ports from 0 to 65535 arrive unchanged.
  access.port = static_cast<uint16_t>(port);
  access.protocol = protocol;
  return strcpy_s(access.address, sizeof(access.address), host.c_str());
}

// Drops the port written in a node's address, because the firewall request probes ports of its own
// choosing.
std::string hostOf(const std::string& address) {
  std::string host;
  int port = 0;
  LoginUtils::parseIpAndPort(address, host, port);
  return host;
}

// The answer as far as its record holds it.
class AnyPortAnswer {
 public:
  // Keeps the bare pointer and neither checks nor owns it: the caller rules out null first, and
  // the object must not outlive the record.
  explicit AnyPortAnswer(const void* record)
      : record_(static_cast<const tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT*>(record)) {}

  int siteCount() const { return std::clamp<int32_t>(record_->siteCount, 0, QOR_LOGIN_ANY_PORT_SITE_MAX); }
  // `site` must be below siteCount(); it is not checked here. A reported count of -1 becomes 0, so
  // loops over it do not run.
  int accessCount(int site) const {
    return std::clamp<int32_t>(record_->sites[site].accessCount, 0, QOR_LOGIN_ANY_PORT_RESULT_ACCESS_MAX);
  }
  int32_t result(int site, int access) const {
    return access < accessCount(site) ? record_->sites[site].results[access] : 0;
  }
  bool reachable(int site, int access) const { return result(site, access) == QOR_LOGIN_ANY_PORT_REACHABLE; }

  void toInfoLog(const char* title) const {
    auto line = LOGIC_LOG_INFO;
    line << title;
    for (int site = 0; site < siteCount(); ++site) {
      for (int access = 0; access < accessCount(site); ++access) {
        line << "site [" << site << "], " << "access [" << access << "], result = " << result(site, access) << ", ";
      }
    }
  }

 private:
  const tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT* record_;
};

}  // namespace

// Builds one request from the input's sites, sends it and records the outcome. 0 means an answer
// is awaited and the status is DETECTING; 1 means none will come. The answer returns through
// ConvertQorResultToSdkResult on the engine's thread and OnFireWallDetectResultProc on the main
// worker.
int FireWallDetectManager::doRealFireWallDetect(const FireWallDetectInfo& info) {
  AnyPortRequest request = allocateRequest();
  if (!request) {
    return 1;
  }
  // Each copy adds 0 when the address fitted, so any other sum shows that at least one did not.
  int copyResults = 0;
  for (const SiteInfo& site : info.m_sites) {
    // Counts the entries filled, not the sites looked at, so sites without a qualifying node take
    // up no room.
    if (request->siteCount >= QOR_LOGIN_ANY_PORT_SITE_MAX) {
      break;
    }
    const MediaAccessNode* node = firstQualifyingNode(site);
    if (node == nullptr) {
      continue;
    }
    // Entries are packed: if the first site has no qualifying node, the second one becomes
    // sites[0]. A site index in the answer therefore refers to the request and not to m_sites.
    tagLOGIN_S_ANY_PORT_SITE& entry = request->sites[request->siteCount++];
    entry.accessCount = kFirewallAccessCount;
    const std::string pvxHost = hostOf(node->pvxUri);
    // The order of the accesses is a contract with ConvertQorResultToSdkResult, which reads index
    // 0 as the first priority port and index 1 as the second.
    copyResults += fillAccess(entry.accesses[0], pvxHost, LoginKRO::getInst().getFirstPriorityPort(),
                              QOR_LOGIN_ANY_PORT_PROTOCOL_UDP);
    copyResults += fillAccess(entry.accesses[1], pvxHost, LoginKRO::getInst().getSecondPriorityPort(),
                              QOR_LOGIN_ANY_PORT_PROTOCOL_UDP);
    copyResults +=
        fillAccess(entry.accesses[2], hostOf(node->msUri), kMediaServerPort, QOR_LOGIN_ANY_PORT_PROTOCOL_TCP);
    LOGIC_LOG_INFO << "pvxuri = " << node->pvxUri << " , msuri = " << node->msUri;
  }
  if (copyResults != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResults;
  }

  const uint32_t sno = nextSno(m_detectFirewallSno, kFirstFirewallSno);
  // Stored before the call, because the engine's thread compares an answer's serial with this
  // value and the answer may arrive before the call returns.
  m_detectFirewallSno.store(sno);
  const int ret = qor_login_firewall_detect_any_port(sno, request.get());
  request.reset();
  LOGIC_LOG_INFO << "qor_login_firewall_detect_any_port, ret = " << ret << " , m_detectFirewallSno = " << sno;

  if (ret != 0) {
    LOGIC_LOG_ERR << "qor_login_firewall_detect_any_port failed. ";
    // No answer will follow, so detection ends here with a usable outcome: media through the
    // secure gateway on port 443, signalling and data on the direct line. Left undone, the login
    // manager would not be told of any result.
    setFireWallStatusAndTypeAndNotifyChange(FIREWALL_DETECT_STATUS_DONE, LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE,
                                            LOGINLOGIC_E_FIREWALL_TYPE_PVX, LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE,
                                            kDefaultPvxPort);
    UtDetectFirewallValues values;
    values.mediaFireWallType = LOGINLOGIC_E_FIREWALL_TYPE_PVX;
    values.detectReason = 3;
    values.isProxy = usesProxy(info.m_proxyInfo) ? 1 : 0;
    values.pvxPort = kDefaultPvxPort;
    LoginUtils::utAddEventDetectFirewall("1", values);
    return 1;
  }
  // Opens the timed telemetry event that OnFireWallDetectResultProc finishes; the failure path
  // above reports a single event instead.
  LoginUtils::utStartEvent(kDetectFirewallIndex);
  // Setting this after the request is sent is in time: the answer is applied on the main worker,
  // which is still busy here, so it cannot be checked against the old status.
  setFireWallStatusAndNotifyChange(FIREWALL_DETECT_STATUS_DETECTING);
  return 0;
}

void FireWallDetectManager::ConvertQorResultToSdkResult(const void* result, LOGINLOGIC_E_FIREWALL_TYPE& sipType,
                                                        LOGINLOGIC_E_FIREWALL_TYPE& mediaType,
                                                        LOGINLOGIC_E_FIREWALL_TYPE& dataType, int32_t& pvxPort) {
  if (result == nullptr) {
    LOGIC_LOG_ERR << "ConvertQorResultToSdkResult, result is nullptr.";
    return;
  }
  const AnyPortAnswer answer(result);
  answer.toInfoLog("ConvertQorResultToSdkResult, ");
  // The types are the same whatever the answer says; only the port depends on it. The port stays
  // at -1 when the loop finds nothing.
  sipType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
  mediaType = LOGINLOGIC_E_FIREWALL_TYPE_PVX;
  dataType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
  pvxPort = kNoReachablePort;
  // Only the two secure-gateway accesses count; the first reachable one wins.
  for (int site = 0; site < answer.siteCount(); ++site) {
    // Sites are searched in order and both ports of a site before the next site. If site 0 answers
    // only on its second port and site 1 on its first, the second priority port is chosen.
    if (answer.reachable(site, 0)) {
      pvxPort = LoginKRO::getInst().getFirstPriorityPort();
      return;
    }
    if (answer.reachable(site, 1)) {
      pvxPort = LoginKRO::getInst().getSecondPriorityPort();
      return;
    }
  }
}

int FireWallDetectManager::OnFireWallDetectResultProc(uint32_t sno, LOGINLOGIC_E_FIREWALL_TYPE sipType,
                                                      LOGINLOGIC_E_FIREWALL_TYPE mediaType,
                                                      LOGINLOGIC_E_FIREWALL_TYPE dataType, int32_t pvxPort) {
  const bool isProxy = storedInputUsesProxy();
  const int32_t status = getFireWallStatus();
  LOGIC_LOG_INFO << "FireWallDetectResult, sno = " << sno << " , sipType = " << sipType
                 << " , mediaType = " << mediaType << " , dataType = " << dataType << " , pvxPort = " << pvxPort
                 << " , current status = " << status << " , bIsConfigProxy = " << isProxy;
  // The engine thread matched the serial before posting; a new input may have
  // reset the status, set a fixed outcome or sent a new request meanwhile, and
  // this late answer must not override that.
  const uint32_t current = m_detectFirewallSno.load();
  // Both tests are needed. If a new input has sent 200000001, the status is DETECTING again and
  // only the serial exposes the answer to 200000000. If a new input merely reset the status, the
  // serial still matches and only the status exposes it.
  if (status != FIREWALL_DETECT_STATUS_DETECTING || sno != current) {
    LOGIC_LOG_WARN << "FireWallDetectResult dropped, sno = " << sno << " , current sno = " << current
                   << " , current status = " << status;
    return 0;
  }
  UtDetectFirewallValues values;
  values.sipFireWallType = sipType;
  values.mediaFireWallType = mediaType;
  values.dataFireWallType = dataType;
  values.detectReason = 2;
  values.isProxy = isProxy ? 1 : 0;
  values.pvxPort = pvxPort;
  // Comes after the drop test, so a late answer does not finish the event of a newer request.
  LoginUtils::utFinishEventDetectFirewall(kDetectFirewallIndex, "0", values);
  // Forces the gateway outcome whatever types were passed in. The port itself stays -1, and that
  // is what getPvxPort then returns.
  if (pvxPort == kNoReachablePort) {
    sipType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
    mediaType = LOGINLOGIC_E_FIREWALL_TYPE_PVX;
    dataType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
  }
  setFireWallStatusAndTypeAndNotifyChange(FIREWALL_DETECT_STATUS_DONE, sipType, mediaType, dataType, pvxPort);
  return 0;
}

// For "a:5061,b:5061" only a:5061 is probed, once over TCP and once over UDP. The status, types
// and port of the firewall detection are not touched.
int FireWallDetectManager::doDetectSBC(const std::string& sbcAddrList) {
  if (sbcAddrList.empty()) {
    return 1;
  }
  const std::vector<std::string> parts = LoginUtils::split(sbcAddrList, ",");
  if (parts.empty()) {
    return 1;
  }
  AnyPortRequest request = allocateRequest();
  if (!request) {
    return 1;
  }
  std::string host;
  int port = 0;
  LoginUtils::parseIpAndPort(parts.front(), host, port);
  request->siteCount = 1;
  tagLOGIN_S_ANY_PORT_SITE& site = request->sites[0];
  site.accessCount = kSbcAccessCount;
  // dealDetectSBCResult relies on this order: index 0 is TCP, index 1 is UDP.
  int copyResults = fillAccess(site.accesses[0], host, port, QOR_LOGIN_ANY_PORT_PROTOCOL_TCP);
  copyResults += fillAccess(site.accesses[1], host, port, QOR_LOGIN_ANY_PORT_PROTOCOL_UDP);
  LOGIC_LOG_INFO << "sbcAddrList = " << parts.front();

  const uint32_t sno = nextSno(m_detectSBCSno, kFirstSbcSno);
  // Stored ahead of the call for the same reason as the firewall serial. The engine's return value
  // is only logged; a refused probe still gives 0.
  m_detectSBCSno.store(sno);
  const int ret = qor_login_firewall_detect_any_port(sno, request.get());
  LOGIC_LOG_INFO << "qor_login_firewall_detect_any_port, ret = " << ret << " , m_detectSBCSno = " << sno;
  request.reset();
  if (copyResults != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResults;
  }
  return 0;
}

void FireWallDetectManager::dealDetectSBCResult(const void* result) {
  if (result == nullptr) {
    LOGIC_LOG_ERR << "dealDetectSBCResult, result is nullptr.";
    return;
  }
  const AnyPortAnswer answer(result);
  answer.toInfoLog("dealDetectSBCResult, ");
  bool tcpResult = false;
  bool udpResult = false;
  for (int site = 0; site < answer.siteCount(); ++site) {
    // A protocol counts as reachable as soon as one site answers on it. doDetectSBC sends a single
    // site, so normally this is that site's own result.
    tcpResult = tcpResult || answer.reachable(site, 0);
    udpResult = udpResult || answer.reachable(site, 1);
  }
  LOGIC_LOG_INFO << "bTcpResult:" << tcpResult << " bUdpResult:" << udpResult;
}

}  // namespace loginlogic

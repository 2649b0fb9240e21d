// Firewall detection: decides after a login how the conference module's
// signalling, media and data reach the meeting service (direct, tunnel gateway
// or secure gateway) and on which gateway port. The login manager hands it a
// fresh input at every change and reads its status, types and port; every
// stored change tells the login manager, which re-runs the SIP hand-over.
//
// Besides, two probes whose results only reach the log and telemetry: the SBC
// probe after every gateway login or reconnect, and the network diagnosis once
// per process after the first successful gateway login.
//
// Threads: the inputs, the requests and the applied answers run on the main
// worker; the engine's thread only reads the serial numbers, converts an answer
// and posts it. The conference bridge reads the getters from its own threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "loginlogic_kro_result.h"
#include "loginlogic_login_records.h"
#include "loginlogic_types.h"

struct FwDetectItem;

namespace loginlogic {

// The input of one detection, built by the login manager.
class FireWallDetectInfo {
 public:
  // A login is wanted and held (loginFlag 1), with a local address and a user id.
  bool canDetect() const;
  // One information line; personal values masked, the proxy password as its length.
  void toInfoLog() const;

  int32_t m_loginFlag = 0;  // 1 detect, 2 do not
  std::vector<SiteInfo> m_sites;
  ProxyInfo m_proxyInfo;
  std::string m_localIP;
  std::string m_uuid;
};

// The input of the network diagnosis, filled by the gateway login: an empty
// address is taken from the telemetry library's list of detection addresses.
struct FwDetectAddrInfo {
  std::string address1;  // the public address
  std::string address2;  // the normal SBC address
  std::string address3;  // the special SBC address
  uint16_t specialPort = 0;  // the special SBC port; 0: not given
};

enum FireWallDetectStatus : int32_t {
  FIREWALL_DETECT_STATUS_NONE = 0,
  FIREWALL_DETECT_STATUS_DETECTING = 1,
  FIREWALL_DETECT_STATUS_DONE = 2,
};

// Test door: lets tests put the component into the states the status reads.
struct ComponentTestAccess;
struct FireWallDetectTestAccess;

class FireWallDetectManager {
 public:
  static FireWallDetectManager& getInst();

  FireWallDetectManager(const FireWallDetectManager&) = delete;
  FireWallDetectManager& operator=(const FireWallDetectManager&) = delete;

  // Keeps a copy of `info` and decides from the previous and the new input. 0.
  int doDetectFireWall(const FireWallDetectInfo& info);

  // Engine thread: the answer's types and port; a null record leaves them.
  static void ConvertQorResultToSdkResult(const void* result, LOGINLOGIC_E_FIREWALL_TYPE& sipType,
                                          LOGINLOGIC_E_FIREWALL_TYPE& mediaType, LOGINLOGIC_E_FIREWALL_TYPE& dataType,
                                          int32_t& pvxPort);
  // Main worker: applies a converted answer of request `sno`. 0.
  int OnFireWallDetectResultProc(uint32_t sno, LOGINLOGIC_E_FIREWALL_TYPE sipType,
                                 LOGINLOGIC_E_FIREWALL_TYPE mediaType, LOGINLOGIC_E_FIREWALL_TYPE dataType,
                                 int32_t pvxPort);

  // Probes the first of the comma-separated "host:port" SBC addresses over TCP
  // and UDP. 1 when nothing was sent, else 0.
  int doDetectSBC(const std::string& sbcAddrList);
  // Engine thread: logs the SBC's reachability.
  static void dealDetectSBCResult(const void* result);

  // The network diagnosis: seven probes through the network tools.
  void detectFwStart(const FwDetectAddrInfo& info);
  // Appends one probe; an empty address comes from `ipList` (filled on first
  // need). False when no address can be found.
  static bool FormatFwDetectInfo(const std::string& address, uint16_t port, uint8_t protocol, int32_t ipType,
                                 std::vector<FwDetectItem>& probes, std::vector<std::string>& ipList);
  // True when `address` ends with "." and the common configuration's intranet domain.
  static bool isInProxyWhiteList(const std::string& address);

  int32_t getFireWallStatus() const;
  LOGINLOGIC_E_FIREWALL_TYPE getSipFireWallType() const;
  LOGINLOGIC_E_FIREWALL_TYPE getMediaFireWallType() const;
  LOGINLOGIC_E_FIREWALL_TYPE getDataFireWallType() const;
  int32_t getPvxPort() const;
  // Serial numbers of the last firewall and SBC requests (0 before the first);
  // read by the engine's thread.
  uint32_t getDetectFirewallSno() const { return m_detectFirewallSno.load(); }
  uint32_t getDetectSBCSno() const { return m_detectSBCSno.load(); }
  // The input last handed in.
  FireWallDetectInfo getDetectInfo() const;

  // Run once at exit by the file's static wiper (loginlogic_exit_wiper.h): the
  // input back to its default, the proxy password and the sites' detection
  // credentials wiped. The object stays usable.
  void wipeSecretsAtExit() noexcept;

  // True when the two lists differ in their secure-gateway and media-server
  // addresses (order of sites and nodes does not count, duplicates do).
  static bool siteInfoIsChanged(const std::vector<SiteInfo>& newSites, const std::vector<SiteInfo>& oldSites);

 private:
  friend struct ComponentTestAccess;
  friend struct FireWallDetectTestAccess;
  FireWallDetectManager() = default;
  ~FireWallDetectManager() = default;

  int startDetectFireWall(const FireWallDetectInfo& info);
  int doRealFireWallDetect(const FireWallDetectInfo& info);
  // Store under the lock, then tell the login manager with the lock released:
  // its hand-over reads the getters.
  void setFireWallStatusAndTypeAndNotifyChange(int32_t status, LOGINLOGIC_E_FIREWALL_TYPE sipType,
                                               LOGINLOGIC_E_FIREWALL_TYPE mediaType,
                                               LOGINLOGIC_E_FIREWALL_TYPE dataType, int32_t pvxPort);
  void setFireWallStatusAndNotifyChange(int32_t status);
  void resetStatusAndTypes();
  bool storedInputUsesProxy() const;

  // Written on the main worker, read by the conference bridge on other threads.
  mutable std::mutex mutex_;
  FireWallDetectInfo m_detectInfo;
  int32_t m_fireWallStatus = FIREWALL_DETECT_STATUS_NONE;
  LOGINLOGIC_E_FIREWALL_TYPE m_enSipFireWallType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
  LOGINLOGIC_E_FIREWALL_TYPE m_enMediaFireWallType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
  LOGINLOGIC_E_FIREWALL_TYPE m_enDataFireWallType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
  int32_t m_pvxPort = 0;
  // Advanced on the main worker, read on the engine's thread.
  std::atomic<uint32_t> m_detectFirewallSno{0};
  std::atomic<uint32_t> m_detectSBCSno{0};
};

}  // namespace loginlogic

// Firewall detection: decides after a login how the conference module's
// signalling, media and data reach the meeting service (direct, tunnel gateway
// or secure gateway) and on which gateway port. The login manager hands it a
// fresh input at every change and reads its status, types and port.
//
// The detection itself (the fixed outcomes, the port request to the login
// engine and its result) is not built yet: an input that calls for a detection
// is kept and logged and the status stays "not detected".
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "loginlogic_kro_result.h"
#include "loginlogic_login_records.h"
#include "loginlogic_types.h"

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

enum FireWallDetectStatus : int32_t {
  FIREWALL_DETECT_STATUS_NONE = 0,
  FIREWALL_DETECT_STATUS_DETECTING = 1,
  FIREWALL_DETECT_STATUS_DONE = 2,
};

// Test door: lets tests put the component into the states the status reads.
struct ComponentTestAccess;

class FireWallDetectManager {
 public:
  static FireWallDetectManager& getInst();

  FireWallDetectManager(const FireWallDetectManager&) = delete;
  FireWallDetectManager& operator=(const FireWallDetectManager&) = delete;

  // Keeps a copy of `info` and decides from the previous and the new input. 0.
  int doDetectFireWall(const FireWallDetectInfo& info);

  int32_t getFireWallStatus() const;
  LOGINLOGIC_E_FIREWALL_TYPE getSipFireWallType() const;
  LOGINLOGIC_E_FIREWALL_TYPE getMediaFireWallType() const;
  LOGINLOGIC_E_FIREWALL_TYPE getDataFireWallType() const;
  int32_t getPvxPort() const;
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
  FireWallDetectManager() = default;
  ~FireWallDetectManager() = default;

  int startDetectFireWall(const FireWallDetectInfo& info);
  void resetStatusAndTypes();

  // Written on the main worker, read by the conference bridge on other threads.
  mutable std::mutex mutex_;
  FireWallDetectInfo m_detectInfo;
  int32_t m_fireWallStatus = FIREWALL_DETECT_STATUS_NONE;
  LOGINLOGIC_E_FIREWALL_TYPE m_enSipFireWallType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
  LOGINLOGIC_E_FIREWALL_TYPE m_enMediaFireWallType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
  LOGINLOGIC_E_FIREWALL_TYPE m_enDataFireWallType = LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE;
  int32_t m_pvxPort = 0;
};

}  // namespace loginlogic

// What the firewall detection's files share: its fixed ports and the two small
// tests on an input.
#pragma once

#include <cstdint>

#include "loginlogic_kro_result.h"
#include "loginlogic_login_records.h"

namespace loginlogic {

// The secure gateway's port when nothing was probed.
constexpr int32_t kDefaultPvxPort = 443;
// The port of network mode 1 (everything through the secure gateway).
constexpr int32_t kPvxModePort = 10002;
// The media server's port in the any-port request.
constexpr uint16_t kMediaServerPort = 1124;
// LoginKroData::getNetworkMode: 1 the secure gateway, 2 the direct line.
constexpr int kNetworkModePvx = 1;
// The readers' "no port was found reachable".
constexpr int32_t kNoReachablePort = -1;

inline bool usesProxy(const ProxyInfo& proxy) { return !proxy.m_strProxyServer.empty() && proxy.m_iProxyPort != 0; }

// A node that names both a secure gateway and a media server.
inline bool isQualifyingNode(const MediaAccessNode& node) { return !node.pvxUri.empty() && !node.msUri.empty(); }

// The site's first qualifying node, or null.
inline const MediaAccessNode* firstQualifyingNode(const SiteInfo& site) {
  for (const MediaAccessNode& node : site.mediaAccessNodes) {
    if (isQualifyingNode(node)) {
      return &node;
    }
  }
  return nullptr;
}

}  // namespace loginlogic

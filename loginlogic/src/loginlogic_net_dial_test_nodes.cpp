// The dial test's nodes: the local gateway and the system proxy, the detection
// nodes of the stored server configuration, and the filter that drops nodes no
// probe can take.
#include <algorithm>
#include <cctype>

#include "loginlogic_log.h"
#include "loginlogic_net_dial_test.h"
#include "loginlogic_net_dial_test_protocols.h"
#include "qor_commonlib/net_info.h"
#include "qor_os_adapter/mirt_inet.h"
#include "qor_track/detect_nodes.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/config_cache.h"

namespace loginlogic {

namespace {

// The gateway and proxy lookups each get a zeroed buffer of this size, so one they leave untouched
// reads as empty text.
constexpr int kAddressBufferSize = 256;
// ICMP has no ports, but GetDialTestNum drops a node whose port is 0, so the gateway and proxy
// nodes need a nonzero value here.
constexpr uint16_t kNormalNodePort = 443;
// Where the server-configuration download keeps the configuration JSON text.
constexpr const char* kVekJsonCfgKey = "vekJsonCfgKey";

tagDETECT_NODE_INFO icmpNode(const char* serviceType, const std::string& domain) {
  tagDETECT_NODE_INFO node;
  node.serviceType = serviceType;
  node.proto = "icmp";
  node.domain = domain;
  node.port = kNormalNodePort;
  return node;
}

// An address literal is always valid; a host name holds only letters, digits,
// "-" and ".".
bool CheckDomainValid(const std::string& domain) {
  // Returning before the character test matters for an IPv6 literal, whose colons would fail it.
  if (!MIRT_IsDomain(domain.c_str())) {
    return true;
  }
  // all_of is true for an empty range, so emptiness is tested separately. The cast keeps isalnum
  // defined for bytes above 127 where char is signed.
  return !domain.empty() && std::all_of(domain.begin(), domain.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
  });
}

}  // namespace

// NetDialTest calls this on the cleared list before the configured nodes are added, so a gateway
// that is found takes index 0 and the proxy comes next. Each lookup is judged by the first byte of
// its buffer.
void LoginNetDialTest::GetDialNormalNodes(std::vector<tagDETECT_NODE_INFO>& nodes) {
  char gateway[kAddressBufferSize] = {};
  qor_get_local_gw_addr_str(gateway, sizeof(gateway));
  if (gateway[0] != '\0') {
    nodes.push_back(icmpNode("gateway", gateway));
  } else {
    LOGIC_LOG_INFO << "net_dial_test local gw is null";
  }
  char proxy[kAddressBufferSize] = {};
  qor_get_proxy_domain(proxy, sizeof(proxy));
  if (proxy[0] != '\0') {
    nodes.push_back(icmpNode("proxy", proxy));
  } else {
    LOGIC_LOG_INFO << "net_dial_test proxy is null";
  }
}

// Returns 0 only if at least one node was appended. On -1 NetDialTest turns to the detection file
// instead.
int LoginNetDialTest::GetNodesFromDB(std::vector<tagDETECT_NODE_INFO>& nodes) {
  commonutil::ZelConfigCache entry;
  int count = 0;
  const int ret = commonutil::CommonUtilPrivateManager::QueryConfigCacheByKey(kVekJsonCfgKey, entry, &count);
  if (ret != 0 || entry.strvalue.empty()) {
    LOGIC_LOG_WARN << "net_dial_test query db error";
    return -1;
  }
  // The list may already hold the gateway and the proxy, so success is measured by growth: 2 nodes
  // before and 7 after means 5 came from the stored text.
  const size_t before = nodes.size();
  GetNetDetectFromStr(nodes, entry.strvalue, 0);
  const size_t added = nodes.size() - before;
  if (added == 0) {
    LOGIC_LOG_WARN << "net_dial_test db hasn't detect data";
    return -1;
  }
  LOGIC_LOG_INFO << "net_dial_test get " << added << " nodes from db";
  return 0;
}

// This must run before any probe starts, because a node's position becomes the low half of its
// probe id. Of 5 nodes with one at port 0, the other 4 keep their order, take indexes 0 to 3, and
// 4 is returned.
uint32_t LoginNetDialTest::GetDialTestNum(std::vector<tagDETECT_NODE_INFO>& nodes) {
  nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                             [](const tagDETECT_NODE_INFO& node) {
                               return node.serviceType.empty() || GetProtoFromStr(node.proto).empty() ||
                                      node.port == 0 || !CheckDomainValid(node.domain);
                             }),
              nodes.end());
  return static_cast<uint32_t>(nodes.size());
}

}  // namespace loginlogic

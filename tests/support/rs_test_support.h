// What the tests of the address-resolution cache and of everything that sends
// through it share: a reset of the process-wide cache, a valid node with the
// addresses a test wants tried, and the shape check of a trace id.
//
// Header only: the module's internal classes are seen by the test programs.
#pragma once

#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "loginlogic_config_records.h"
#include "loginlogic_rs_cache.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

// Resets the process-wide cache between tests and shows what it holds.
struct RsCacheTestAccess {
  static void Reset() {
    RSCache& cache = RSCache::getInst();
    std::lock_guard<std::recursive_mutex> lock(cache.mutex_);
    cache.nodes_.clear();
    cache.requestInfo_ = RSRequestInfo();
  }
  // A copy of every node the cache holds, by host.
  static std::map<std::string, RsAddressNode> Nodes() {
    RSCache& cache = RSCache::getInst();
    std::lock_guard<std::recursive_mutex> lock(cache.mutex_);
    return cache.nodes_;
  }
};

}  // namespace loginlogic

namespace rs_testing {

// Makes the cache hand out `access`, `lastSuccess` and `active` (empty ones
// are skipped by the senders), then the host name, for `host`: a node valid
// from now for far longer than any test runs.
inline void SetResolvedAddresses(const std::string& host, const std::string& access, const std::string& active,
                                 const std::string& lastSuccess = std::string()) {
  loginlogic::RsAddressNode node;
  node.reqUrl = host;
  node.updatetime = MIRT_GetSysTimeSec();
  node.accessAddrTTL = 1000000;
  node.regionAddrTTL = 1000000;
  node.accessAddrIpv4 = access;
  node.lastSuccessAddress = lastSuccess;
  node.activeRegionIpv4 = active;
  loginlogic::RSCache::getInst().setRsAddressNode(host, node);
}

// "pc-" and a braced GUID: hexadecimal digits in upper case except those of
// the third group, which are in lower case.
inline bool IsTraceId(const std::string& id) {
  const std::string shape = "pc-{HHHHHHHH-HHHH-hhhh-HHHH-HHHHHHHHHHHH}";
  if (id.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(id[i]);
    const bool hex = std::isxdigit(c) != 0;
    const bool ok = shape[i] == 'H'   ? hex && std::islower(c) == 0
                    : shape[i] == 'h' ? hex && std::isupper(c) == 0
                                      : id[i] == shape[i];
    if (!ok) return false;
  }
  return true;
}

}  // namespace rs_testing

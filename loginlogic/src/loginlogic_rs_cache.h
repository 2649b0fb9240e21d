// The address-resolution cache: turns the host of a service URL into a short,
// ordered list of addresses to try. It asks the address-resolution (RS) server
// which addresses serve a host, keeps each answer per host with two validity
// times, remembers the address that last worked, and hands callers the
// candidates in a fixed order with the host name itself last.
//
// One process-wide object, safe to use from any thread: a recursive mutex guards
// the map and the RS settings; the RS request itself runs without it, so two
// threads asking for one uncached host each send a request and the later reply
// wins. Callers always get their own copies of nodes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

#include "loginlogic_config_records.h"

namespace loginlogic {

class RSCache {
 public:
  static RSCache& getInst();

  RSCache(const RSCache&) = delete;
  RSCache& operator=(const RSCache&) = delete;

  // Copies the settings; the proxy password is expected in its protected form.
  void setRsRequestInfo(const RSRequestInfo& info);
  // A valid cached node, else one refreshed from the RS server, else the
  // expired cached node, else a node that names only the host. An IPv4
  // literal is never looked up.
  RsAddressNode query(const std::string& reqUrl);
  // Access, last success, active and standby address (empty ones included),
  // then the host itself unless it equals one of them.
  std::vector<std::string> getAddressList(const std::string& host);
  // Remembers the IPv4 address that just carried a successful request; a host
  // name, or a request URL that is itself an IPv4 literal, changes nothing.
  void setLastSuccessIp(const std::string& reqUrl, const std::string& address);

  bool getRsAddressNode(const std::string& reqUrl, RsAddressNode& node);
  void setRsAddressNode(const std::string& reqUrl, const RsAddressNode& node);

  // One request to the RS server for these hosts; the reply body, or "" when
  // there is no RS server, no answer or a status other than 200.
  std::string queryRs(const std::vector<std::string>& reqUrls);
  // Stores the nodes of one RS reply; a body that is not JSON changes nothing.
  void updateRsResult(const std::string& body);
  void parseAccessAddr(const Json::Value& accessAddr, uint32_t now, const std::string& ttl, bool enabled);
  void parseRegionAddr(const Json::Value& regionAddr, uint32_t now, const std::string& ttl, bool enabled);
  static std::string getJsonString(const Json::Value& value, const std::string& defaultValue);

 private:
  friend struct RsCacheTestAccess;
  RSCache() = default;
  ~RSCache() = default;

  // Looks up (or starts) the node of one host named in a reply, stamps it with
  // the reply's time, lets `change` set the fields of its kind of address and
  // stores it, all under one hold of the lock.
  void storeReplyNode(const std::string& reqUrl, uint32_t now, const std::function<void(RsAddressNode&)>& change);

  std::recursive_mutex mutex_;
  std::map<std::string, RsAddressNode> nodes_;
  RSRequestInfo requestInfo_;
};

}  // namespace loginlogic

// The two rules of one address-resolution node: which of its addresses are
// repeats, and how it reads in the log.
#include <string>

#include "loginlogic_config_records.h"

namespace loginlogic {

// Callers try the addresses in field order, so a repeat would only cost a
// second attempt on an address that just failed. Every comparison reads the
// values as they came in: emptying one field never un-duplicates a later one.
void RsAddressNode::deduplicate() {
  const std::string access = accessAddrIpv4;
  const std::string lastSuccess = lastSuccessAddress;
  const std::string active = activeRegionIpv4;
  const std::string standby = standbyRegionIpv4;

  if (lastSuccess == access) {
    lastSuccessAddress.clear();
  }
  if (active == access || active == lastSuccess) {
    activeRegionIpv4.clear();
  }
  if (standby == access || standby == lastSuccess || standby == active) {
    standbyRegionIpv4.clear();
  }
}

std::string RsAddressNode::infoToString() const {
  std::string text;
  text.reserve(192 + reqUrl.size());
  text.append("reqUrl = ").append(reqUrl);
  text.append(", updatetime = ").append(std::to_string(updatetime));
  text.append(", accessAddrTTL = ").append(std::to_string(accessAddrTTL));
  text.append(", accessAddrIpv4 = ").append(accessAddrIpv4);
  text.append(", lastSuccessAddress = ").append(lastSuccessAddress);
  text.append(", regionAddrTTL = ").append(std::to_string(regionAddrTTL));
  text.append(", activeRegionIpv4 = ").append(activeRegionIpv4);
  text.append(", standbyRegionIpv4 = ").append(standbyRegionIpv4);
  return text;
}

}  // namespace loginlogic

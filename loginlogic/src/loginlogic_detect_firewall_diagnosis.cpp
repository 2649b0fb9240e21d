// The network diagnosis (seven address, port and protocol probes through the
// network tools, whose results only reach telemetry) and the proxy white list.
#include <vector>

#include "loginlogic_detect_firewall.h"
#include "loginlogic_log.h"
#include "loginlogic_utils.h"
#include "qor_nettools/fw_detect.h"
#include "qor_track/detect_nodes.h"
#include "zel_utils/public_util.h"

namespace loginlogic {

namespace {

// Handed to qor_fw_detect_start with the batch, so the seven probes of a run share this one id.
constexpr uint32_t kDiagnosisId = 0x12345678;
// The telemetry library's list must name an address for every probe.
constexpr size_t kDiagnosisProbeCount = 7;
// Fixed port of the first three probes, which test each of the three addresses over TCP.
constexpr uint16_t kSecurePort = 443;
constexpr uint16_t kDefaultSpecialPort = 5188;
constexpr uint16_t kMediaPort = 10002;
constexpr uint16_t kTerminalSignalPort = 5061;

// One row of the probe table. The address is a pointer to member, so the table names which field
// of the input to read without copying it, and `info.*probe.address` resolves it in the loop.
struct DiagnosisProbe {
  const std::string FwDetectAddrInfo::*address;
  uint16_t port;  // 0: the special SBC port
  uint8_t protocol;
};

}  // namespace

void FireWallDetectManager::detectFwStart(const FwDetectAddrInfo& info) {
  // Settled before the table is built, so each row already carries its final port: a given 6000 is
  // used as it is, 0 becomes 5188.
  const uint16_t specialPort = info.specialPort != 0 ? info.specialPort : kDefaultSpecialPort;
  const DiagnosisProbe probes[kDiagnosisProbeCount] = {
      {&FwDetectAddrInfo::address1, kSecurePort, QOR_FW_DETECT_PROTOCOL_TCP},
      {&FwDetectAddrInfo::address2, kSecurePort, QOR_FW_DETECT_PROTOCOL_TCP},
      {&FwDetectAddrInfo::address3, kSecurePort, QOR_FW_DETECT_PROTOCOL_TCP},
      {&FwDetectAddrInfo::address3, specialPort, QOR_FW_DETECT_PROTOCOL_UDP},
      {&FwDetectAddrInfo::address2, kMediaPort, QOR_FW_DETECT_PROTOCOL_UDP},
      {&FwDetectAddrInfo::address3, kTerminalSignalPort, QOR_FW_DETECT_PROTOCOL_TCP},
      {&FwDetectAddrInfo::address3, kMediaPort, QOR_FW_DETECT_PROTOCOL_UDP},
  };
  std::vector<FwDetectItem> items;
  std::vector<std::string> ipList;
  // The row number doubles as the probe's ipType and as its index into `ipList`, so reordering the
  // rows changes both. With only address3 empty, rows 2, 3, 5 and 6 take ipList[2], [3], [5] and
  // [6].
  for (size_t ipType = 0; ipType < kDiagnosisProbeCount; ++ipType) {
    const DiagnosisProbe& probe = probes[ipType];
    if (!FormatFwDetectInfo(info.*probe.address, probe.port, probe.protocol, static_cast<int32_t>(ipType), items,
                            ipList)) {
      // All or nothing: one probe without an address ends the diagnosis before anything is sent.
      return;
    }
  }
  const int ret = qor_fw_detect_start(kDiagnosisId, items, &LoginUtils::utAddUserFWDetect);
  LOGIC_LOG_INFO << "qor_fw_detect_start, ret = " << ret;
}

bool FireWallDetectManager::FormatFwDetectInfo(const std::string& address, uint16_t port, uint8_t protocol,
                                               int32_t ipType, std::vector<FwDetectItem>& probes,
                                               std::vector<std::string>& ipList) {
  std::string target = address;
  if (target.empty()) {
    // `ipList` belongs to the caller and is passed to each call, so the library is asked once for
    // the whole table, and not at all when the input names all its addresses.
    if (ipList.empty()) {
      GetFwDetectIps(ipList);
    }
    // A list of six is refused even for ipType 0, which keeps a run from mixing usable and missing
    // addresses. The second test guards the index itself: ipType 7 with seven entries is refused,
    // and so is a negative one, which the cast turns into a huge number.
    if (ipList.size() < kDiagnosisProbeCount || ipList.size() <= static_cast<size_t>(ipType)) {
      LOGIC_LOG_ERR << "detect ipList is not enough(size=" << ipList.size() << ", ipType=" << ipType << ")";
      return false;
    }
    target = ipList[static_cast<size_t>(ipType)];
  }
  FwDetectItem item;
  item.protocol = protocol;
  item.port = port;
  item.ipType = ipType;
  item.address = target;
  probes.push_back(std::move(item));
  return true;
}

bool FireWallDetectManager::isInProxyWhiteList(const std::string& address) {
  std::string intranet = commonutil::PublicUtil::GetUrlFromCommonConfig("zel_intranet");
  if (intranet.empty()) {
    LOGIC_LOG_ERR << "the sdkCommonConfig sdk config file not find key the zel_intranet .";
  }
  // The leading dot ties the match to a whole domain label. With "corp.test" the tail is
  // ".corp.test": "a.corp.test" matches, while "acorp.test" and the bare "corp.test" do not.
  const std::string tail = "." + intranet;
  // The size test must come first, since the subtraction is unsigned and would wrap for an address
  // shorter than the tail. The comparison is case-sensitive.
  return address.size() >= tail.size() && address.compare(address.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace loginlogic

// The any-port probe answered by real probes of every access.
#include <algorithm>
#include <string>

#include "platform_common/reachability_probe.h"
#include "qor_login/any_port_testing.h"
#include "qor_login/events.h"

namespace qor_login_testing {

// The probes run one after another on the engine thread, so events queued meanwhile wait for the
// last: 2 sites with 3 accesses each mean 6 probes first.
Responder AnyPortProbingResponder() {
  return [](const EngineCall& call) {
    const auto request = call.RecordAs<tagLOGIN_S_FIREWALL_DETECT_ANY_PORT>();
    if (!request) {
      return;
    }
    tagLOGIN_S_FIREWALL_DETECT_ANY_PORT_RESULT result{};
    // The serial number is not taken from the record but from the decimal field that
    // qor_login_firewall_detect_any_port journals, so the responder belongs on that function.
    const uint32_t sno = static_cast<uint32_t>(std::stoul(call.Field("sno")));
    result.sno = sno;
    // The caller's count is capped because it indexes fixed arrays in both records; the result
    // reports the capped count.
    const uint32_t sites = request->siteCount < QOR_LOGIN_ANY_PORT_SITE_MAX ? request->siteCount
                                                                           : QOR_LOGIN_ANY_PORT_SITE_MAX;
    result.siteCount = static_cast<int32_t>(sites);
    const int waitMs = platform_common::ProbeWaitMs();
    for (uint32_t i = 0; i < sites; ++i) {
      const tagLOGIN_S_ANY_PORT_SITE& site = request->sites[i];
      const uint32_t accesses =
          site.accessCount < QOR_LOGIN_ANY_PORT_ACCESS_MAX ? site.accessCount : QOR_LOGIN_ANY_PORT_ACCESS_MAX;
      result.sites[i].accessCount = static_cast<int32_t>(accesses);
      for (uint32_t j = 0; j < accesses; ++j) {
        const tagLOGIN_S_ANY_PORT_ACCESS& access = site.accesses[j];
        // One byte longer than the field, so an address filling it completely still ends in a
        // zero.
        char address[QOR_LOGIN_ANY_PORT_ADDRESS_SIZE + 1] = {};
        std::copy(access.address, access.address + QOR_LOGIN_ANY_PORT_ADDRESS_SIZE, address);
        const uint16_t port = platform_common::ProbePort(access.port);
        // Any protocol value other than TCP is probed over UDP.
        const platform_common::ProbeOutcome outcome =
            access.protocol == QOR_LOGIN_ANY_PORT_PROTOCOL_TCP ? platform_common::ProbeTcpConnect(address, port, waitMs)
                                                               : platform_common::ProbeUdpOnce(address, port, waitMs);
        result.sites[i].results[j] = outcome.reachable ? QOR_LOGIN_ANY_PORT_REACHABLE : 0;
      }
    }
    // Queued behind events already waiting.
    InjectEvent(QOR_LOGIN_EVT_FIREWALL_DETECT_ANY_PORT_RESULT, sno, 0, result);
  };
}

}  // namespace qor_login_testing

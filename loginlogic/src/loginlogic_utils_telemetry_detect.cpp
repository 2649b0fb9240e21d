// Telemetry of the gateway login and of the detections: events whose bodies
// need more than the caller's values (the sites of the stored login result, the
// local address) or whose input is a platform record.
#include <cstdlib>
#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_utils_telemetry.h"
#include "loginlogic_utils_telemetry_body.h"
#include "qor_nettools/fw_detect.h"
#include "qor_nettools/records.h"

namespace loginlogic {

namespace {

using namespace ut_body;

// Builds the bodies of the gateway login, site detection and firewall detection events and hands
// them to the tracking library. Each method fills one UtBody in the order its event needs, then
// closes an event by its index through Track_FinishEvent or sends a complete one through addEvent.
// The site detection event takes its site names from LoginKRO's list, and both site events take
// the local address from there too. The methods keep no state of their own, so the only order that
// matters is that of the members within a body.
constexpr const char* kReconnectIndex = "ut_event_index_reconnect_kro";
// The value of isThirdPartyAuth that adds the five app id members to the login body. The field is
// thus compared as a type, not as a yes or no.
constexpr int32_t kAppIdAuthType = 3;
// This count, kLastProbeKind and the rows of kProbeKeys belong together: seven probes, kinds 0 to
// 6, seven rows. Change one and the table lookup in utAddUserFWDetect may run past its end.
constexpr std::size_t kFirewallProbeCount = 7;
constexpr uint32_t kLastProbeKind = 6;

// The two member names one probe writes: the first carries "address:port", the second the probe's
// result as a number.
struct ProbeKeys {
  const char* address;
  const char* success;
};

// By probe kind, 0 to 6.
constexpr ProbeKeys kProbeKeys[] = {
    {"publicIP", "publicRet"},
    {"normalIP", "normalRet"},
    {"specIP", "specRet"},
    {"specPort", "specPortRet"},
    {"normalMedia", "normalMediaRet"},
    {"specIPTerminalSignal", "terminalSignalRet"},
    {"specIPTerminalMedia", "terminalMediaRet"},
};

// "0" when none of the first five probes answered; else the first of probes 1
// to 3 that failed names the result, "4" when those three answered (probe 4 is
// not looked at again). A failed probe 0 with probe 1 answering does not stop
// the walk.
std::string firewallResult(const std::vector<FwDetectItem>& probes) {
  bool any = false;
  // Reads fixed positions, so the caller must pass at least five probes; utAddUserFWDetect checks
  // for seven. Results 0,0,0,0,0,1,1 give "0", since the last two do not count; 1,1,0,1,0 gives
  // "2"; 0,1,1,1,0 gives "4".
  for (std::size_t i = 0; i < 5; ++i) {
    any = any || probes[i].result != 0;
  }
  if (!any) {
    return "0";
  }
  for (std::size_t i = 1; i < 4; ++i) {
    if (probes[i].result == 0) {
      return std::to_string(i);
    }
  }
  return "4";
}

// The sign is tested before the cast: -1 as a size_t would be a huge number. An index outside the
// list gives an empty name.
std::string siteNameAt(const std::vector<SiteInfo>& sites, long long index) {
  return index >= 0 && static_cast<std::size_t>(index) < sites.size() ? sites[static_cast<std::size_t>(index)].siteName
                                                                        : std::string();
}

}  // namespace

int LoginUtilsTelemetry::utFinishEventLoginKro(const std::string& indexName, const std::string& code,
                                               const std::string& detail, const UtLoginKroValues& values) {
  UtBody body;
  body.add("isSuccess", values.isSuccess)
      .add("isThirdPartyAuth", values.isThirdPartyAuth)
      .add("isLargeTicket", values.isLargeTicket)
      .add("loginAddress", values.loginAddress)
      .add("finalLoginAddress", values.finalLoginAddress)
      .add("loginPort", values.loginPort)
      .add("userAgent", values.userAgent)
      .add("softwareType", values.softwareType);
  // Puts the five shared connection members in the middle of the body; it returns the same body,
  // so the chain goes on after them.
  addConnection(body, values)
      .add("lossPacketRate", values.lossPacketRate)
      .add("confMode", values.confMode)
      .addBool("isCanCreateWebinar", values.isCanCreateWebinar);
  // The user's id and name pass the word filter before they enter the body; the app and
  // corporation ids go in as they are.
  if (values.isThirdPartyAuth == kAppIdAuthType) {
    body.add("appId", values.appId)
        .add("corpId", values.corpId)
        .add("clientType", values.clientType)
        .add("userId", filterCommon(values.userId))
        .add("userName", filterCommon(values.userName));
  }
  body.add("serverRequestId", values.serverRequestId);
  // A first login and a reconnect share one body; only the index tells which of the two event
  // names is sent.
  return finishEvent(indexName, indexName == kReconnectIndex ? "reconnect_kro" : "login_kro", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventSiteDetect(const std::string& indexName, const std::string& selectedIndex,
                                                 const tagBW_MULTI_SITE_DETECT_RESULT& r, int32_t errorCode) {
  UtBody body;
  body.add("index", static_cast<int32_t>(r.index))
      .add("score", r.score)
      .addUint("is_preferred", r.is_preferred)
      .add("avg_delay_time", r.avg_delay_time)
      .add("max_delay_time", r.max_delay_time)
      .add("avg_recv_jitter_time", r.avg_recv_jitter_time)
      .add("max_recv_jitter_time", r.max_recv_jitter_time)
      .add("avg_send_jitter_time", r.avg_send_jitter_time)
      .add("max_send_jitter_time", r.max_send_jitter_time)
      .add("avg_send_loss_rate", r.avg_send_loss_rate)
      .add("max_send_loss_rate", r.max_send_loss_rate)
      .add("avg_recv_loss_rate", r.avg_recv_loss_rate)
      .add("max_recv_loss_rate", r.max_recv_loss_rate)
      .add("max_send_cont_loss_pkts", r.max_send_cont_loss_pkts)
      .add("max_recv_cont_loss_pkts", r.max_recv_cont_loss_pkts)
      .add("errorCode", errorCode);
  LoginKRO& kro = LoginKRO::getInst();
  // One copy of the list serves all three names below, so they cannot come from different states
  // of it.
  const std::vector<SiteInfo> sites = kro.getSiteInfoList();
  // "2" names the third site. "-1", or a number beyond the list, leaves select_site_name out of
  // the body instead of writing it empty; a number too large for long long saturates and is left
  // out the same way.
  const long long selected = std::strtoll(selectedIndex.c_str(), nullptr, 10);
  if (selected >= 0 && static_cast<std::size_t>(selected) < sites.size()) {
    body.add("select_site_name", siteNameAt(sites, selected));
  }
  if (r.index >= 0 && static_cast<std::size_t>(r.index) < sites.size()) {
    body.add("site_name", siteNameAt(sites, r.index));
  }
  if (!sites.empty()) {
    body.add("default_site_name", sites.front().siteName);
  }
  body.add("local_ip", kro.getLocalIp());
  const std::string name = sdkEventName("site_detect");
  const std::string bodyText = body.text();
  // Built here and not through finishEvent, which takes the detail as a string: this event has a
  // null detail, and its code is the selected index. The record only points at name and bodyText,
  // so both must live until the call returns.
  const TrackEventRecord record = makeRecord(kTypeDefault, name, selectedIndex.c_str(), nullptr, bodyText.c_str());
  return Track_FinishEvent(indexName.c_str(), &record);
}

int LoginUtilsTelemetry::utAddEventSiteOptDetect(const std::string& code, const std::string& detectTime,
                                                 const tagOPT_MULTI_DETECT_INFO& r, const std::string& httpProxyUri) {
  UtBody body;
  body.add("siteName", r.siteName)
      .add("nodeName", r.nodeName)
      .add("addr", r.addr)
      .add("port", static_cast<int32_t>(r.port))
      .add("delayBase", static_cast<int32_t>(r.delayBase))
      .add("delay", static_cast<int32_t>(r.delay))
      .add("discard", static_cast<int32_t>(r.discard))
      .add("local_ip", LoginKRO::getInst().getLocalIp())
      .add("detect_time", detectTime)
      .add("http_proxy_uri", httpProxyUri);
  return addEvent(sdkEventName("site_opt_detect"), code.c_str(), nullptr, body.text());
}

void LoginUtilsTelemetry::utAddUserFWDetect(uint32_t /*id*/, uint32_t /*value1*/, uint32_t /*value2*/,
                                            std::vector<FwDetectItem>& probes) {
  // Any other count sends nothing. The check also covers front() and the fixed positions read by
  // firewallResult.
  if (probes.size() != kFirewallProbeCount) {
    return;
  }
  UtBody body;
  body.add("result", firewallResult(probes)).addUint("isProxy", static_cast<uint32_t>(probes.front().isProxy));
  for (const FwDetectItem& probe : probes) {
    // As an unsigned number a negative kind becomes very large, so the one comparison below
    // rejects it along with kinds above 6.
    const uint32_t kind = static_cast<uint32_t>(probe.ipType);
    if (kind > kLastProbeKind) {
      return;  // an unknown probe spoils the whole summary
    }
    // The kind picks the member names, while the members follow the order of the vector.
    body.add(kProbeKeys[kind].address, probe.address + ":" + std::to_string(probe.port))
        .add(kProbeKeys[kind].success, static_cast<int32_t>(probe.result));
  }
  const std::string bodyText = body.text();
  addEvent(sdkEventName("fw_detect"), "1", "0", bodyText);
  LOGIC_LOG_INFO << "utAddUserFWDetect:" << bodyText;
}

}  // namespace loginlogic

// The dial test's probes and their answers: one network-tools request per node,
// each answer checked against the current run and reported to the host on the
// tools' thread.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "loginlogic_manager.h"
#include "loginlogic_log.h"
#include "loginlogic_net_dial_test.h"
#include "loginlogic_net_dial_test_protocols.h"
#include "loginlogic_pairing_records.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/net_info.h"
#include "qor_dns/qor_dns.h"
#include "qor_httptrans/tls_param.h"
#include "qor_nettools/port_detect.h"
#include "qor_os_adapter/mirt_inet.h"
#include "qor_track/detect_nodes.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

constexpr uint8_t kConnectivityMode = 2;
constexpr uint32_t kServerStatePort = 443;
constexpr uint32_t kServerStateKind = 1;
constexpr uint32_t kServerStateTimeoutSec = 20;
// The longest id text is "-2147483648", 11 characters and a terminator, so it fits with room to
// spare.
constexpr size_t kProbeIdTextSize = 33;

bool isAddressLiteral(const std::string& domain) {
  MIRT_INET_ADDR address{};
  if (MIRT_Inet_PtonEx(domain.c_str(), &address) != 1) {
    return false;
  }
  if (address.family == MIRT_INET_FAMILY_V6) {
    return true;
  }
  // The four bytes are only compared with zero, so their byte order does not matter. memcpy avoids
  // a misaligned read.
  uint32_t v4 = 0;
  std::memcpy(&v4, address.bytes, sizeof(v4));
  return v4 != 0;
}

// Literals, and nodes of other services even when given by name, go straight to the public-address
// test as text. Only an "mrc" host name is resolved first. The lookup is synchronous and, when
// called from ConnectivityDetect, runs with m_mutex held, so answers waiting in MakeResult wait
// for it too.
bool IsPrivateAddr(const tagDETECT_NODE_INFO& node) {
  if (isAddressLiteral(node.domain) || node.serviceType != "mrc") {
    return !qor_is_public_ip(node.domain.c_str());
  }
  // A media-relay node given by name: private when its address is.
  const int family = QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_DETECT_ADDRESS_FAMILY, 0) != 0
                         ? VKD_NETB_FAMILY_IPV6
                         : VKD_NETB_FAMILY_ANY_IPV4_FIRST;
  VKD_NETB_IP_ADDR resolved{};
  // A name that cannot be resolved counts as not private, and its probe is still sent.
  if (VKD_NETB_DnsGetIpBySynResolve(node.domain.c_str(), family, 1, &resolved) != VKD_NETB_OK) {
    return false;
  }
  return !qor_is_public_ip_ex(resolved.family, resolved.text);
}

// Both callers get here after MakeResult has returned and released m_mutex. Keep it so: the mutex
// is not recursive, and a host that starts a new run from this notification needs it.
void report(uint32_t result, const NetDialProgressInfoResult& progress) {
  LoginManager::getInst().OnNetDialTestProgressNotify(result, progress);
}

}  // namespace

// The index is the position in the full list, not a count of probes sent. For nodes tcp, http, udp
// the ids carry indexes 0 and 2, and the counter rises by 2.
void LoginNetDialTest::ConnectivityDetect(const std::vector<tagDETECT_NODE_INFO>& nodes, uint32_t& counter) {
  for (size_t index = 0; index < nodes.size(); ++index) {
    const tagDETECT_NODE_INFO& node = nodes[index];
    if (node.proto == "http") {
      continue;
    }
    tagANY_PORT_DETECT_REQUEST request;
    // NetDialTest has stored m_sn before this call. With serial 5 and index 2 the id is 5 * 65536
    // + 2 = 327682.
    request.probeId = probeId(static_cast<uint32_t>(index));
    request.targetCount = 1;
    request.callback = &LoginNetDialTest::ConnectivityDetectRetNotify;
    tagANY_PORT_DETECT_TARGET target;
    target.port = node.port;
    // Unknown protocols were removed by GetDialTestNum and http is skipped above, so the fallback
    // value 1 is reached only by "tcp".
    target.protocol = GetEnumProtoFromStr(node.proto);
    target.isPrivate = IsPrivateAddr(node) ? 1 : 0;
    target.mode = kConnectivityMode;
    target.domain = node.domain;
    request.targets.push_back(target);
    ++counter;
    // NetDialTest still holds m_mutex here, and the answer needs it in MakeResult, so an early
    // answer on the tools' thread waits until the whole loop has finished.
    qor_any_port_detect_new(&request);
  }
}

// Runs without the mutex on NetDialTest's copy of the nodes, which has the same positions as
// m_nodes. One request record is reused for every node, so the settings and TLS parameters are
// prepared once.
void LoginNetDialTest::HttpDetect(const std::vector<tagDETECT_NODE_INFO>& nodes, uint32_t& counter) {
  tagSERVER_STATE_REQUEST request;
  request.retries = 3;
  request.interval = 3;
  request.flags = 0;
  request.callback = &LoginNetDialTest::HttpDetectRetNotify;
  {
    // The nothrow form gives null instead of throwing. In that case no server-state probe starts,
    // the counter keeps the connectivity total, and NetDialTest still returns 0.
    std::unique_ptr<uint8_t[]> tls(new (std::nothrow) uint8_t[QOR_SERVER_STATE_TLS_SIZE]());
    if (!tls) {
      LOGIC_LOG_ERR << "malloc failed";
      return;
    }
    qor_http_decrypt_tls_param(tls.get());
    if (memcpy_s(request.tls, sizeof(request.tls), tls.get(), QOR_SERVER_STATE_TLS_SIZE) != 0) {
      LOGIC_LOG_ERR << "secure function return error";
    }
  }
  for (size_t index = 0; index < nodes.size(); ++index) {
    const tagDETECT_NODE_INFO& node = nodes[index];
    if (node.proto != "http") {
      continue;
    }
    char idText[kProbeIdTextSize] = {};
    // Serials from 32768 up set the top bit, so the text turns negative: serial 32768 with index 1
    // is written as "-2147483647".
    const int written =
        sprintf_s(idText, sizeof(idText), "%d", static_cast<int>(probeId(static_cast<uint32_t>(index))));
    if (written < 0) {
      LOGIC_LOG_ERR << "secure func return err:" << written;
    }
    request.probeId = idText;
    ++counter;
    tagSERVER_STATE_TARGET target;
    target.domain = node.domain;
    // The probe uses this fixed port, while MakeResult reports the port stored in the node.
    target.port = kServerStatePort;
    target.isPrivate = IsPrivateAddr(node) ? 1 : 0;
    target.kind = kServerStateKind;
    target.uri = node.uri;
    target.reserved = 0;
    target.timeoutSec = kServerStateTimeoutSec;
    // assign replaces the target of the previous round, so each request names exactly one node.
    request.targets.assign(1, target);
    qor_server_state_detect(&request);
  }
}

// Each request was sent with one target, so any other count is refused before front() is read.
void LoginNetDialTest::ConnectivityDetectRetNotify(void* record) {
  const auto* request = static_cast<const tagANY_PORT_DETECT_REQUEST*>(record);
  if (request == nullptr || request->targets.size() != 1) {
    LOGIC_LOG_ERR << "invalid input param";
    return;
  }
  const tagANY_PORT_DETECT_TARGET& target = request->targets.front();
  const int32_t delay = target.reachable != 0 ? static_cast<int32_t>(target.delay) : -1;
  NetDialProgressInfoResult progress;
  // A nonzero return means the id does not belong to the current run. The answer is then dropped
  // and the host hears nothing.
  if (getInst()->MakeResult(request->probeId, progress, delay) == 0) {
    report(target.reachable == 1 ? 0 : 1, progress);
  }
}

void LoginNetDialTest::HttpDetectRetNotify(void* reply) {
  const auto* record = static_cast<const tagSERVER_STATE_REPLY*>(reply);
  if (record == nullptr) {
    LOGIC_LOG_ERR << "invalid input param";
    return;
  }
  LoginNetDialTest* self = getInst();
  int32_t delay = -1;
  if (record->state != 0) {
    // Both values are 32-bit milliseconds and the subtraction is unsigned, so a wrap of the clock
    // does no harm: from 0xFFFFFFF0 to 0x10 gives 32.
    uint32_t span = self->GetRuntime() - self->m_startTime.load();
    if (span == 0) {
      span = 1;
    }
    // Integer division: a span of 250 ms is reported as 50.
    delay = static_cast<int32_t>(span / 5);
  }
  // The id was written as a signed decimal: read back to the same 32 bits.
  char idText[QOR_SERVER_STATE_REPLY_ID_SIZE + 1] = {};
  // Exactly the field's size is copied, so the field need not be terminated; the extra zero byte
  // ends the text for strtoll.
  std::memcpy(idText, record->probeId, QOR_SERVER_STATE_REPLY_ID_SIZE);
  // "-2147483647" narrows to 0x80000001, which MakeResult splits into serial 32768 and index 1.
  const uint32_t id = static_cast<uint32_t>(std::strtoll(idText, nullptr, 10));
  NetDialProgressInfoResult progress;
  if (self->MakeResult(id, progress, delay) == 0) {
    report(record->state == 0 ? 1 : 0, progress);
  }
}

// Returns 0 with progress filled in, or 1 with progress untouched.
int LoginNetDialTest::MakeResult(uint32_t id, NetDialProgressInfoResult& progress, int32_t delay) {
  // Checked and read in one hold: a new run replaces the nodes, the serial and
  // the count together under this lock.
  std::lock_guard<std::mutex> lock(m_mutex);
  // Undoes the packing of probeId: 327682 gives serial 5 and index 2.
  const uint32_t sn = id >> 16;
  const uint32_t index = id & 0xFFFFu;
  // Late answers of an earlier run end here. Only 16 bits of the serial survive, so a run started
  // with 65541 is matched, and reported to the host, as 5.
  if (sn != m_sn.load()) {
    LOGIC_LOG_ERR << "sn[" << sn << "] != m_sn[" << m_sn.load() << "]";
    return 1;
  }
  // The index comes back from outside with the answer, so it is bounded before it is used on
  // m_nodes.
  if (index >= m_count.load() || index >= m_nodes.size()) {
    LOGIC_LOG_ERR << "invalid index[" << index << "] >= count[" << m_count.load() << "]";
    return 1;
  }
  const tagDETECT_NODE_INFO& node = m_nodes[index];
  progress.sn = sn;
  progress.total = m_count.load();
  progress.index = index;
  progress.delay = delay;
  progress.serviceType = node.serviceType;
  progress.domain = node.domain;
  progress.port = node.port;
  // Logged while the lock is held, because node refers into m_nodes, which a new run clears.
  LOGIC_LOG_INFO << "net_dial_test notify sn[" << progress.sn << "] total[" << progress.total << "] index["
                 << progress.index << "] delay[" << progress.delay << "] serviceType[" << progress.serviceType
                 << "] domain[" << progress.domain << ":" << progress.port << "] proto[" << node.proto << "]";
  return 0;
}

}  // namespace loginlogic

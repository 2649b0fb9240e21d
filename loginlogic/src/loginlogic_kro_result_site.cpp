// Sites, media access nodes and probe addresses of a login result, and the
// questions the other components ask of a result's site list.
#include <string>
#include <vector>

#include "loginlogic_kro_result.h"
#include "loginlogic_log.h"
#include "loginlogic_utils.h"

namespace loginlogic {

namespace kro_record {

// Brings a count from the record into the range 0 to capacity, so that callers can index a fixed
// array with it. With a capacity of 8, a count of -1 gives 0, 5 gives 5, and 10 gives 8 with a
// warning that 2 are ignored. The argument what serves only to name the list in the warning.
int32_t boundedCount(int32_t count, int32_t capacity, const char* what) {
  if (count < 0) {
    LOGIC_LOG_WARN << what << " count is negative: " << count << ", none read";
    return 0;
  }
  if (count > capacity) {
    LOGIC_LOG_WARN << what << " count " << count << " exceeds the " << capacity << " the record holds, "
                   << (count - capacity) << " ignored";
    return capacity;
  }
  return count;
}

}  // namespace kro_record

// A null node leaves the declared values in place.
MediaAccessNode::MediaAccessNode(const tagLOGIN_S_MEDIA_ACCESS_NODE* node) {
  if (node == nullptr) {
    return;
  }
  sbcName = kro_record::text(node->sbcName);
  sbcId = kro_record::text(node->sbcId);
  pvxUri = kro_record::text(node->pvxUri);
  // One member holds either address: with isSipTls nonzero it is the record's sipTlsUri, with 0
  // its sipUri. Readers need isSipTls to know which one they have.
  sipTlsUri = node->isSipTls != 0 ? kro_record::text(node->sipTlsUri) : kro_record::text(node->sipUri);
  msUri = kro_record::text(node->msUri);
  // This text also carries the version that isMediaNodeVersionSupported reads.
  sbcType = kro_record::text(node->sbcType);
  isSipTls = node->isSipTls;
  isSrtp = node->isSrtp;
}

// Copies the entry without judging it; the SiteInfo constructor decides whether it is worth
// keeping.
OptDetectAddrInfo::OptDetectAddrInfo(const tagLOGIN_S_OPT_DETECT_ADDR& entry)
    : nodeName(kro_record::text(entry.nodeName)),
      ipv4Addr(kro_record::text(entry.ipv4Addr)),
      ipv6Addr(kro_record::text(entry.ipv6Addr)),
      port(entry.port) {}

SiteInfo::SiteInfo(const tagLOGIN_S_SITE_INFO* site) {
  if (site == nullptr) {
    return;
  }
  using kro_record::flag;
  using kro_record::text;
  priority = site->priority;
  siteId = text(site->siteId);
  siteName = text(site->siteName);
  accessStrategyName = text(site->accessStrategyName);
  nearByMediaNodeName = text(site->nearByMediaNodeName);
  confUri = text(site->confUri);
  confType = text(site->confType);
  maaUri = text(site->maaUri);
  maaProxyUri = text(site->maaProxyUri);
  druvelAddressUri = text(site->druvelAddressUri);
  pushGwUri = text(site->pushGwUri);
  httpProxyUri = text(site->httpProxyUri);
  backupHttpProxyUri = text(site->backupHttpProxyUri);
  httpProxyUriIPv6 = text(site->httpProxyUriIPv6);
  backupHttpProxyUriIPv6 = text(site->backupHttpProxyUriIPv6);
  guaranteeHttpProxyIpv4 = text(site->guaranteeHttpProxyIpv4);
  guaranteeHttpProxyIpv6 = text(site->guaranteeHttpProxyIpv6);
  httpProxyDomain = text(site->httpProxyDomain);
  siteExtUri = text(site->siteExtUri);
  detectionUri = text(site->detectionUri);
  detectionToken = text(site->detectionToken);
  tokenValidPeriod = site->tokenValidPeriod;
  detectionAuthPara = text(site->detectionAuthPara);
  privateLineLatency = site->privateLineLatency;
  globalSignalProxyUri = text(site->globalSignalProxyUri);
  regionSignalProxyUri = text(site->regionSignalProxyUri);
  imSignalProxyUri = text(site->imSignalProxyUri);
  httpSignalProxyUri = text(site->httpSignalProxyUri);
  vekSignalProxyUri = text(site->vekSignalProxyUri);
  siteUseGlobalProxy = flag(site->siteUseGlobalProxy);
  siteUseRegionProxy = flag(site->siteUseRegionProxy);
  siteUseWebsocketProxy = flag(site->siteUseWebsocketProxy);
  confMangDomainUri = text(site->confMangDomainUri);
  websocketUri = text(site->websocketUri);
  websocketProxyUri = text(site->websocketProxyUri);

  // Logs the members, not the record, so it has to come after the assignments above.
  LOGIC_LOG_INFO << "confUri: " << confUri << ", domain: " << confMangDomainUri
                 << ", httpSignalProxyUri: " << httpSignalProxyUri << ", globalSignalProxyUri: " << globalSignalProxyUri
                 << ", regionSignalProxyUri: " << regionSignalProxyUri << ", imSignalProxyUri: " << imSignalProxyUri
                 << ", vekSignalProxyUri: " << vekSignalProxyUri << ", websocketUri: " << websocketUri
                 << ", websocketProxyUri: " << websocketProxyUri;

  // Bounding comes before the reserve as well as the loop: a negative number cast to size_t would
  // ask for an enormous block.
  const int32_t nodeCount =
      kro_record::boundedCount(site->mediaAccessNodeNum, QOR_LOGIN_MAX_MEDIA_NODE_NUM, "media access node");
  mediaAccessNodes.reserve(static_cast<std::size_t>(nodeCount));
  for (int32_t i = 0; i < nodeCount; ++i) {
    // Nodes are kept even when their strings are empty, so the positions match the record's. The
    // getters that look at the first node depend on this order.
    mediaAccessNodes.emplace_back(&site->mediaAccessNodes[i]);
  }

  // The table is fixed and sparse: every entry is looked at.
  for (const tagLOGIN_S_OPT_DETECT_ADDR& entry : site->optDetectAddrs) {
    OptDetectAddrInfo address(entry);
    // An entry needs a name and at least one address. A name with just an IPv6 address is kept, a
    // name alone is dropped; the port is not considered.
    if (!address.nodeName.empty() && (!address.ipv4Addr.empty() || !address.ipv6Addr.empty())) {
      optDetectAddrs.push_back(std::move(address));
    }
  }

  regionName = text(site->regionName);
  LOGIC_LOG_INFO << "region name: " << regionName << ", priority: " << priority;

  // Blank names are skipped here, so the list can end up shorter than nameCount.
  const int32_t nameCount = kro_record::boundedCount(site->relationStrategyNum,
                                                     QOR_LOGIN_MAX_RELATION_STRATEGY_NUM, "relation strategy");
  for (int32_t i = 0; i < nameCount; ++i) {
    std::string name = text(site->relationStrategyNames[i]);
    if (name.empty()) {
      continue;
    }
    LOGIC_LOG_INFO << "relation strategy name: " << name;
    // The move comes after the log line, which still needs the text.
    relationStrategyNames.push_back(std::move(name));
  }
}

// Decides by the version that follows the product prefix in sbcType. An empty type or one without
// a known prefix counts as unsupported. "v100R001C10" itself passes, as the comparison gives 0,
// and "v100R002C00" passes because '2' is above '1'. "v100R001B99" fails, and so does a capital
// "V", which sorts before "v".
bool isMediaNodeVersionSupported(const std::string& sbcType) {
  // A literal, not a static string: a result parsed during exit reads it.
  static constexpr const char* kOldestSupported = "v100R001C10";
  if (sbcType.empty()) {
    return false;
  }
  // Two spellings of the prefix are accepted; the dash is tried only when the underscore gave
  // nothing.
  std::string version = LoginUtils::subStrAfter(sbcType, "tx5800_");
  if (version.empty()) {
    version = LoginUtils::subStrAfter(sbcType, "tx5800-");
  }
  if (version.empty()) {
    return false;
  }
  // A byte string comparison, as the servers compare versions: "v100R001C9" is later.
  return version.compare(kOldestSupported) >= 0;
}

namespace {

// The member pointer lets one loop serve all the address getters. List order decides, and priority
// is not consulted. Each getter searches on its own, so confUri may come from the first site and
// maaProxyUri from the second if the first has none.
std::string firstNonEmpty(const std::vector<SiteInfo>& sites, std::string SiteInfo::*field) {
  for (const SiteInfo& site : sites) {
    if (!(site.*field).empty()) {
      return site.*field;
    }
  }
  return std::string();
}

// Answers with the first node of the first site that has nodes, even if its value is 0. Without
// any node the answer is 1, so isSipTls and isSrtp then report the protected mode.
int32_t firstNodeValue(const std::vector<SiteInfo>& sites, int32_t MediaAccessNode::*field) {
  for (const SiteInfo& site : sites) {
    if (!site.mediaAccessNodes.empty()) {
      return site.mediaAccessNodes.front().*field;
    }
  }
  return 1;
}

}  // namespace

std::string LoginResultInfo::getConfUri() const { return firstNonEmpty(siteInfoList, &SiteInfo::confUri); }

std::string LoginResultInfo::getMaaProxyUri() const { return firstNonEmpty(siteInfoList, &SiteInfo::maaProxyUri); }

std::string LoginResultInfo::getDruvelAddressUri() const {
  return firstNonEmpty(siteInfoList, &SiteInfo::druvelAddressUri);
}

std::string LoginResultInfo::getPushGwUri() const { return firstNonEmpty(siteInfoList, &SiteInfo::pushGwUri); }

std::string LoginResultInfo::getImSignalProxyUri() const {
  return firstNonEmpty(siteInfoList, &SiteInfo::imSignalProxyUri);
}

std::string LoginResultInfo::getSiteExtUri() const { return firstNonEmpty(siteInfoList, &SiteInfo::siteExtUri); }

// Falls back to the result's own realhttpProxyUrl when no site names a proxy; that value may be
// empty too.
std::string LoginResultInfo::getHttpProxyUri() const {
  std::string uri = firstNonEmpty(siteInfoList, &SiteInfo::httpProxyUri);
  return uri.empty() ? realhttpProxyUrl : uri;
}

int32_t LoginResultInfo::isSipTls() const { return firstNodeValue(siteInfoList, &MediaAccessNode::isSipTls); }

int32_t LoginResultInfo::isSrtp() const { return firstNodeValue(siteInfoList, &MediaAccessNode::isSrtp); }

// One unsupported node is enough for false. A result without nodes gives true, so callers that
// need a node must check for one separately.
bool LoginResultInfo::isAllMediaNodeVersionSupported() const {
  for (const SiteInfo& site : siteInfoList) {
    for (const MediaAccessNode& node : site.mediaAccessNodes) {
      if (!isMediaNodeVersionSupported(node.sbcType)) {
        return false;
      }
    }
  }
  return true;
}

// Collects at most one address per site. count restarts at 0, but ips is appended to and not
// cleared, so count is the number this call added, not the size of the list.
void LoginResultInfo::getPvxServerIps(int& count, std::vector<std::string>& ips) const {
  count = 0;
  for (const SiteInfo& site : siteInfoList) {
    for (const MediaAccessNode& node : site.mediaAccessNodes) {
      // msUri is only required to be present; the address itself comes from pvxUri.
      if (node.pvxUri.empty() || node.msUri.empty()) {
        continue;
      }
      std::string ip;
      int port = 0;
      LoginUtils::parseIpAndPort(node.pvxUri, ip, port);
      ips.push_back(std::move(ip));
      ++count;
      // Leaves the node loop only, and the search goes on with the next site.
      break;
    }
  }
}

}  // namespace loginlogic

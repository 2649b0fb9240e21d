// The gateway login store: values read from the stored result's site list, the
// site ranking from detection results and the refresh of detection tokens.
// Every operation holds the result lock for its whole run.
#include <algorithm>
#include <cstring>

#include "loginlogic_kro_data.h"
#include "loginlogic_log.h"

namespace loginlogic {

namespace {

using SiteText = std::string SiteInfo::*;
using NodeText = std::string MediaAccessNode::*;

// The pointer to member lets one loop serve any text field of a site. List order decides, not site
// priority: values "", "a", "b" give "a". With no sites, or only empty values, the result is
// empty.
std::string FirstSiteValue(const std::vector<SiteInfo>& sites, SiteText field) {
  for (const SiteInfo& site : sites) {
    if (!(site.*field).empty()) {
      return site.*field;
    }
  }
  return std::string();
}

// A signal-proxy value may list several addresses; the first one is used.
std::string FirstSignalProxy(const std::vector<SiteInfo>& sites, SiteText field) {
  const std::string value = FirstSiteValue(sites, field);
  // Without a ';' find returns npos and substr keeps the whole value, so "a;b" gives "a" and "a"
  // stays "a". The site is chosen before the cut, so a value starting with ';' gives an empty
  // result even if a later site has an address.
  return value.substr(0, value.find(';'));
}

// Sites are the outer loop, so a filled second node of the first site wins over the first node of
// the second site.
std::string FirstNodeValue(const std::vector<SiteInfo>& sites, NodeText field) {
  for (const SiteInfo& site : sites) {
    for (const MediaAccessNode& node : site.mediaAccessNodes) {
      if (!(node.*field).empty()) {
        return node.*field;
      }
    }
  }
  return std::string();
}

// The separator follows every URI, the last one included: "a" and "b" with "," give "a,b,". Nodes
// without a URI add nothing, and duplicates are kept.
std::string JoinSipTlsUris(const std::vector<SiteInfo>& sites, const char* separator) {
  std::string joined;
  for (const SiteInfo& site : sites) {
    for (const MediaAccessNode& node : site.mediaAccessNodes) {
      if (!node.sipTlsUri.empty()) {
        joined += node.sipTlsUri;
        joined += separator;
      }
    }
  }
  return joined;
}

// A text field of the engine's record, read up to its NUL and never past its end.
std::string FixedText(const unsigned char* field, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(field);
  return std::string(text, strnlen(text, size));
}

}  // namespace

// The returned string is built before the guard releases the lock, so the caller owns a copy that
// later updates of the store don't touch.
std::string LoginKroData::getConfUri() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.getConfUri();
}

std::string LoginKroData::getMaaProxyUri() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.getMaaProxyUri();
}

std::string LoginKroData::getHttpProxyUri() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.getHttpProxyUri();
}

std::string LoginKroData::getBackupHttpProxyUri() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return FirstSiteValue(loginResultInfo.siteInfoList, &SiteInfo::backupHttpProxyUri);
}

std::string LoginKroData::getHttpProxyDomain() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return FirstSiteValue(loginResultInfo.siteInfoList, &SiteInfo::httpProxyDomain);
}

std::string LoginKroData::getSiteExtUri() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.getSiteExtUri();
}

std::string LoginKroData::getImSignalProxyUri() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.getImSignalProxyUri();
}

std::string LoginKroData::getGlobalSignalProxyUri() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return FirstSignalProxy(loginResultInfo.siteInfoList, &SiteInfo::globalSignalProxyUri);
}

std::string LoginKroData::getRegionSignalProxyUri() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return FirstSignalProxy(loginResultInfo.siteInfoList, &SiteInfo::regionSignalProxyUri);
}

std::string LoginKroData::getHttpSignalProxyUri() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return FirstSignalProxy(loginResultInfo.siteInfoList, &SiteInfo::httpSignalProxyUri);
}

std::string LoginKroData::getVekSignalProxyUri() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return FirstSignalProxy(loginResultInfo.siteInfoList, &SiteInfo::vekSignalProxyUri);
}

int LoginKroData::isSipTls() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.isSipTls();
}

int LoginKroData::isSrtp() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return loginResultInfo.isSrtp();
}

void LoginKroData::getPvxServerIps(int& count, std::vector<std::string>& ips) const {
  std::lock_guard<std::mutex> lock(resultMutex);
  loginResultInfo.getPvxServerIps(count, ips);
}

std::string LoginKroData::getSipTlsUriList() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return JoinSipTlsUris(loginResultInfo.siteInfoList, ",");
}

// No lock here: getSipTlsUriList takes resultMutex itself, and a std::mutex must not be locked
// twice by one thread.
std::string LoginKroData::getSbcAddrList() const { return getSipTlsUriList(); }

std::string LoginKroData::getSipTlsUriLines() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return JoinSipTlsUris(loginResultInfo.siteInfoList, "\r");
}

void LoginKroData::getSipTlsUriLines(std::string& out, bool /*isSipTlsFirewall*/) const { out = getSipTlsUriLines(); }

// The return value is 0 even when no node has a URI; out is then emptied, so callers have to test
// out itself.
int LoginKroData::getMsUrl(std::string& out) const {
  std::lock_guard<std::mutex> lock(resultMutex);
  out = FirstNodeValue(loginResultInfo.siteInfoList, &MediaAccessNode::msUri);
  return 0;
}

int LoginKroData::getPvxUrl(std::string& out) const {
  std::lock_guard<std::mutex> lock(resultMutex);
  out = FirstNodeValue(loginResultInfo.siteInfoList, &MediaAccessNode::pvxUri);
  return 0;
}

// A result's index is a position in the site list, and priority 1 goes to the highest score. With
// three sites and results (index 2, score 90) and (index 0, score 50), site 2 gets 1, site 0 gets
// 2 and the unmeasured site 1 gets 3.
void LoginKroData::setSitePriorityByDetectResults(const std::vector<tagBW_MULTI_SITE_DETECT_RESULT>& results) {
  std::vector<tagBW_MULTI_SITE_DETECT_RESULT> ranked(results);
  // Sorting a copy leaves the caller's vector as it was and keeps this work outside the lock. The
  // stable sort leaves equal scores in the order they were delivered.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const tagBW_MULTI_SITE_DETECT_RESULT& a, const tagBW_MULTI_SITE_DETECT_RESULT& b) {
                     return a.score > b.score;
                   });

  std::lock_guard<std::mutex> lock(resultMutex);
  std::vector<SiteInfo>& sites = loginResultInfo.siteInfoList;
  const std::size_t siteCount = sites.size();
  const std::size_t rankedCount = std::min(ranked.size(), siteCount);
  const bool someUnranked = siteCount > ranked.size();
  // Zero marks a site as not yet ranked for the last loop; without this reset, priorities from an
  // earlier run would pass for new ranks.
  if (someUnranked) {
    for (SiteInfo& site : sites) {
      site.priority = 0;
    }
  }
  for (std::size_t i = 0; i < rankedCount; ++i) {
    const int index = ranked[i].index;
    // An index that names no site is passed over; its rank stays unused.
    if (index >= 0 && static_cast<std::size_t>(index) < siteCount) {
      // Ranks start at 1, which keeps 0 free as the marker.
      sites[static_cast<std::size_t>(index)].priority = static_cast<int32_t>(i + 1);
    }
  }
  if (someUnranked) {
    // Counting continues after the results used, not after the ranks handed out. With three sites
    // and ranked indexes 7 and 0, site 0 gets 2 and the others get 3 and 4.
    int32_t next = static_cast<int32_t>(rankedCount) + 1;
    for (SiteInfo& site : sites) {
      if (site.priority == 0) {
        site.priority = next++;
      }
    }
  }
}

void LoginKroData::updateDetectToken(const void* record) {
  if (record == nullptr) {
    return;
  }
  namespace layout = detect_token_record;
  const auto* bytes = static_cast<const unsigned char*>(record);
  uint32_t count = 0;
  // Copied bytewise because a byte offset in the record need not be aligned for a uint32_t.
  std::memcpy(&count, bytes + layout::kCountOffset, sizeof count);
  // The count comes from the record, so it is capped to keep the loop within the entries the
  // layout provides.
  const uint32_t entries = std::min<uint32_t>(count, layout::kMaxEntries);

  std::lock_guard<std::mutex> lock(resultMutex);
  std::vector<SiteInfo>& sites = loginResultInfo.siteInfoList;
  for (uint32_t i = 0; i < entries; ++i) {
    // Entries have a fixed size and lie back to back; the field offsets below are relative to the
    // entry, not to the record.
    const unsigned char* entry = bytes + layout::kEntriesOffset + layout::kEntrySize * i;
    const std::string siteId = FixedText(entry + layout::kSiteIdOffset, layout::kSiteIdSize);
    // The id must match exactly, and only the first site carrying it is updated.
    const auto site = std::find_if(sites.begin(), sites.end(),
                                   [&siteId](const SiteInfo& candidate) { return candidate.siteId == siteId; });
    if (site == sites.end()) {
      // An entry for an unknown site is skipped without ending the refresh, and sites no entry
      // names keep their current token.
      continue;
    }
    uint16_t validity = 0;
    std::memcpy(&validity, entry + layout::kValidityOffset, sizeof validity);
    // All three values change under one lock, so a reader holding it can't see a new token with an
    // old validity period.
    site->detectionToken = FixedText(entry + layout::kTokenOffset, layout::kTokenSize);
    site->detectionAuthPara = FixedText(entry + layout::kAuthParaOffset, layout::kAuthParaSize);
    site->tokenValidPeriod = validity;
  }
  // This counts the entries walked after the cap, including those that matched no site; the tokens
  // themselves are not logged.
  LOGIC_LOG_INFO << "[site detect] detection tokens refreshed, entries = " << entries;
}

}  // namespace loginlogic

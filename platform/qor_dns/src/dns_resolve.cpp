/*
 * Resolves a host from the answer a test set for exactly that text, else through getaddrinfo. Both
 * routes collect texts in a Found, which splits them by family and drops duplicates; the resolve
 * function then orders the families asked for and copies as many as fit. The answers and the list
 * of asked hosts share one mutex, which is released before the system resolver runs.
 */
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "qor_commonlib/log_stream.h"
#include "qor_dns/qor_dns.h"
#include "qor_dns/testing.h"
#include "trelisc/securec.h"

namespace {

// Guards both containers below. Their accessors return bare references, so the caller must hold it
// for as long as it uses them.
std::mutex g_mutex;
std::map<std::string, std::vector<std::string>>& Answers() {
  static auto* answers = new std::map<std::string, std::vector<std::string>>();
  return *answers;
}
std::vector<std::string>& Asked() {
  static auto* asked = new std::vector<std::string>();
  return *asked;
}

struct Found {
  std::vector<std::string> v4;
  std::vector<std::string> v6;
  // Keeps the first occurrence, so the order of arrival survives. Duplicates are found by
  // comparing text.
  void Add(const std::string& text, bool isV6) {
    auto& list = isV6 ? v6 : v4;
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
  }
};

// Sorts literal texts into their families; a text that is no literal is dropped.
void AddLiterals(const std::vector<std::string>& texts, Found* found) {
  // Sixteen bytes hold an IPv6 address, the larger of the two. The parsed bytes are not used; only
  // whether parsing succeeded matters.
  unsigned char buffer[16];
  for (const auto& text : texts) {
    if (inet_pton(AF_INET, text.c_str(), buffer) == 1) {
      found->Add(text, false);
    } else if (inet_pton(AF_INET6, text.c_str(), buffer) == 1) {
      found->Add(text, true);
    }
  }
}

bool ResolveWithSystem(const char* host, Found* found) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  // Both families are asked for and filtered here, so a literal of the other
  // family is rejected locally instead of being sent to a name server as a name.
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = getaddrinfo(host, nullptr, &hints, &list);
  if (rc != 0) {
    QOR_LOG("qor_dns", LOG_LEVEL_ERROR) << "getaddrinfo failed: " << gai_strerror(rc);
    return false;
  }
  for (addrinfo* item = list; item != nullptr; item = item->ai_next) {
    char text[INET6_ADDRSTRLEN] = {0};
    if (item->ai_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(item->ai_addr)->sin_addr, text, sizeof(text));
      found->Add(text, false);
    } else if (item->ai_family == AF_INET6) {
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(item->ai_addr)->sin6_addr, text, sizeof(text));
      found->Add(text, true);
    }
  }
  // The texts were copied into found, so nothing refers to the list any more.
  freeaddrinfo(list);
  return true;
}

}  // namespace

int VKD_NETB_DnsGetIpBySynResolve(const char* host, int family, int count, VKD_NETB_IP_ADDR* out) {
  if (host == nullptr || host[0] == '\0' || out == nullptr || count <= 0 ||
      (family != VKD_NETB_FAMILY_ANY_IPV4_FIRST && family != VKD_NETB_FAMILY_IPV6)) {
    return VKD_NETB_ERR_PARAM;
  }
  // Comes after the argument check: a parameter error leaves out untouched, while a failed resolve
  // leaves it zeroed.
  std::memset(out, 0, sizeof(VKD_NETB_IP_ADDR) * static_cast<size_t>(count));

  Found found;
  // Tells an empty answer from no answer: a host set to an empty list must fail below, not reach
  // the system resolver.
  bool overridden = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    Asked().push_back(host);
    auto answer = Answers().find(host);
    if (answer != Answers().end()) {
      overridden = true;
      AddLiterals(answer->second, &found);
    }
  }
  // Runs outside the lock, so a slow lookup does not hold up other threads.
  if (!overridden && !ResolveWithSystem(host, &found)) return VKD_NETB_ERR_RESOLVE;

  // With one address of each kind, family 0 and count 1 return the IPv4 one alone, while family 2
  // skips it. IPv4 entries carry family 0.
  std::vector<std::pair<std::string, int>> ordered;
  if (family == VKD_NETB_FAMILY_ANY_IPV4_FIRST) {
    for (const auto& text : found.v4) ordered.emplace_back(text, VKD_NETB_FAMILY_ANY_IPV4_FIRST);
  }
  for (const auto& text : found.v6) ordered.emplace_back(text, VKD_NETB_FAMILY_IPV6);
  if (ordered.empty()) {
    QOR_LOG("qor_dns", LOG_LEVEL_ERROR) << "no address of family " << family << " for "
                                        << LogStream::FilterWord(host, 14);
    return VKD_NETB_ERR_RESOLVE;
  }
  // With three addresses and count 2 the third is dropped; with count 5 the last two entries keep
  // their zeros.
  size_t filled = std::min(ordered.size(), static_cast<size_t>(count));
  for (size_t i = 0; i < filled; ++i) {
    out[i].family = ordered[i].second;
    strcpy_s(out[i].text, sizeof(out[i].text), ordered[i].first.c_str());
  }
  return VKD_NETB_OK;
}

namespace qor_dns_testing {

void SetAnswer(const std::string& host, std::vector<std::string> addresses) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Answers()[host] = std::move(addresses);
}

void ClearAnswers() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Answers().clear();
  Asked().clear();
}

// Returns a copy made under the lock, so later lookups do not change it.
std::vector<std::string> AskedHosts() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Asked();
}

}  // namespace qor_dns_testing

// The adapter list from getifaddrs: AF_PACKET entries carry the hardware address.
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "overrides.h"
#include "trelisc/securec.h"
#include "win32compat/identity.h"

namespace {

// An interface reduced to what the public calls report. The getifaddrs scan and the fixed test
// list both end up in this form, so GetAdaptersInfo and AdapterMacAddresses agree on content and
// order whichever source is active.
struct Adapter {
  std::string name;
  uint32_t index = 0;
  win32compat::MacAddress mac{};
};

std::vector<Adapter> SystemAdapters() {
  std::vector<Adapter> adapters;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return adapters;
  for (ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
    // getifaddrs gives an entry per address, so an interface with IPv4 and IPv6 shows up several
    // times; its AF_PACKET entry alone is kept. ifa_addr may be null, hence the test before the
    // family is read.
    if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_PACKET) continue;
    if ((item->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(item->ifa_addr);
    // MacAddress holds exactly six bytes, so hardware addresses of another length are left out
    // before the fixed-size copy.
    if (link->sll_halen != 6) continue;
    Adapter adapter;
    std::memcpy(adapter.mac.data(), link->sll_addr, 6);
    if (std::all_of(adapter.mac.begin(), adapter.mac.end(), [](uint8_t b) { return b == 0; })) continue;
    adapter.name = item->ifa_name != nullptr ? item->ifa_name : "";
    adapter.index = static_cast<uint32_t>(link->sll_ifindex);
    adapters.push_back(adapter);
  }
  freeifaddrs(list);
  return adapters;
}

std::vector<Adapter> CurrentAdapters() {
  auto fixed = win32compat::WithOverrides([](win32compat::Overrides& o) { return o.adapters; });
  if (!fixed) return SystemAdapters();
  std::vector<Adapter> adapters;
  for (size_t i = 0; i < fixed->size(); ++i) {
    Adapter adapter;
    adapter.name = "test" + std::to_string(i);
    // Counted from 1, as the kernel numbers interfaces: "test0" gets index 1.
    adapter.index = static_cast<uint32_t>(i + 1);
    adapter.mac = (*fixed)[i];
    adapters.push_back(adapter);
  }
  return adapters;
}

}  // namespace

uint32_t GetAdaptersInfo(Win32AdapterInfo* buffer, uint32_t* size) {
  if (size == nullptr) return WIN32COMPAT_ERROR_INVALID_PARAMETER;
  std::vector<Adapter> adapters = CurrentAdapters();
  if (adapters.empty()) return WIN32COMPAT_ERROR_NO_DATA;
  // Three adapters need 3 * 648 = 1944 bytes for the 32-bit peer.
  uint32_t needed = static_cast<uint32_t>(adapters.size() * sizeof(Win32AdapterInfo));
  // The list is read afresh on each call, so an adapter that appears between the size query and
  // the fill leads here again, with a larger size.
  if (buffer == nullptr || *size < needed) {
    *size = needed;
    return WIN32COMPAT_ERROR_BUFFER_OVERFLOW;
  }
  std::memset(buffer, 0, needed);
  for (size_t i = 0; i < adapters.size(); ++i) {
    Win32AdapterInfo& info = buffer[i];
    // Next points into the caller's own buffer, so the records cannot be moved to another address
    // while the links are in use.
    info.Next = i + 1 < adapters.size() ? &buffer[i + 1] : nullptr;
    strcpy_s(info.AdapterName, sizeof(info.AdapterName), adapters[i].name.c_str());
    strcpy_s(info.Description, sizeof(info.Description), adapters[i].name.c_str());
    info.AddressLength = 6;
    std::memcpy(info.Address, adapters[i].mac.data(), 6);
    info.Index = adapters[i].index;
    info.Type = 6;  // Ethernet
  }
  return WIN32COMPAT_NO_ERROR;
}

namespace win32compat {
std::vector<MacAddress> AdapterMacAddresses() {
  std::vector<MacAddress> addresses;
  for (const auto& adapter : CurrentAdapters()) addresses.push_back(adapter.mac);
  return addresses;
}
}  // namespace win32compat

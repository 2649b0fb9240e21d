// Device identity as the Windows client reads it (adapter list, machine GUID,
// processor identification), backed by Linux means: getifaddrs, /etc/machine-id
// and CPUID.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#define WIN32COMPAT_NO_ERROR 0
#define WIN32COMPAT_ERROR_FILE_NOT_FOUND 2
#define WIN32COMPAT_ERROR_INVALID_PARAMETER 87
#define WIN32COMPAT_ERROR_BUFFER_OVERFLOW 111
#define WIN32COMPAT_ERROR_NO_DATA 232

// One network adapter of GetAdaptersInfo's list (648 bytes for the 32-bit peer).
struct Win32AdapterInfo {
  Win32AdapterInfo* Next;     // the next adapter in the same buffer, or null
  char AdapterName[260];      // the interface name ("eth0")
  char Description[132];
  uint32_t AddressLength;     // 6 for Ethernet
  uint8_t Address[8];         // hardware address, AddressLength bytes used
  uint32_t Index;             // the interface index
  uint32_t Type;
  uint8_t reserved[232];
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(Win32AdapterInfo) == 648, "adapter record is 648 bytes");
#endif

// Fills `buffer` (*size bytes) with the adapters that have a hardware address,
// loopback and all-zero addresses left out, linked through Next in the order the
// system lists them. WIN32COMPAT_ERROR_BUFFER_OVERFLOW with *size set to the size
// needed when the buffer is too small (a null buffer asks for the size);
// WIN32COMPAT_ERROR_NO_DATA when there is no such adapter.
uint32_t GetAdaptersInfo(Win32AdapterInfo* buffer, uint32_t* size);

namespace win32compat {

using MacAddress = std::array<uint8_t, 6>;

// The adapters' hardware addresses in list order (what GetAdaptersInfo reports).
std::vector<MacAddress> AdapterMacAddresses();

// The machine GUID, the text the Windows registry keeps under "MachineGuid":
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (lower case), made from /etc/machine-id
// (or /var/lib/dbus/machine-id). WIN32COMPAT_NO_ERROR, or
// WIN32COMPAT_ERROR_FILE_NOT_FOUND when neither holds a valid id;
// WIN32COMPAT_ERROR_BUFFER_OVERFLOW when `size` cannot hold the text and its zero.
uint32_t ReadMachineGuid(char* buffer, size_t size);

// Processor identification, leaf 1: EAX and EDX (0 on a processor without CPUID).
void CpuIdLeaf1(uint32_t* eax, uint32_t* edx);
// "%.8X%.8X" of EDX then EAX: 16 upper-case hexadecimal digits.
std::string CpuIdText();

}  // namespace win32compat

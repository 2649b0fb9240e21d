// The machine GUID from the systemd/D-Bus machine id, and the CPUID signature.
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "overrides.h"
#include "trelisc/securec.h"
#include "win32compat/identity.h"

namespace {

// Gives nullopt when the file cannot be opened or is empty. A blank first line still counts as
// found and comes back as an empty string.
std::optional<std::string> ReadFirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

// An override wins even when its text is nullopt, which lets a test imitate a machine without an
// id.
std::optional<std::string> MachineIdText() {
  auto fixed = win32compat::WithOverrides([](win32compat::Overrides& o) {
    return std::make_pair(o.machineIdSet, o.machineId);
  });
  if (fixed.first) return fixed.second;
  // The D-Bus copy is tried only when this file yields no line; a malformed id here is returned
  // and then rejected by the caller.
  if (auto text = ReadFirstLine("/etc/machine-id")) return text;
  return ReadFirstLine("/var/lib/dbus/machine-id");
}

// 32 hexadecimal digits, the only form a machine id takes.
bool IsMachineId(const std::string& text) {
  if (text.size() != 32) return false;
  for (unsigned char c : text) {
    if (!std::isxdigit(c)) return false;
  }
  return true;
}

}  // namespace

namespace win32compat {

uint32_t ReadMachineGuid(char* buffer, size_t size) {
  if (buffer == nullptr) return WIN32COMPAT_ERROR_INVALID_PARAMETER;
  std::optional<std::string> id = MachineIdText();
  if (!id || !IsMachineId(*id)) return WIN32COMPAT_ERROR_FILE_NOT_FOUND;
  std::string guid;
  for (size_t i = 0; i < id->size(); ++i) {
    // Dashes go before digits 8, 12, 16 and 20, giving groups of 8-4-4-4-12. The result has 36
    // characters, so the buffer needs 37 bytes.
    if (i == 8 || i == 12 || i == 16 || i == 20) guid += '-';
    guid += static_cast<char>(std::tolower(static_cast<unsigned char>((*id)[i])));
  }
  if (strcpy_s(buffer, size, guid.c_str()) != 0) return WIN32COMPAT_ERROR_BUFFER_OVERFLOW;
  return WIN32COMPAT_NO_ERROR;
}

void CpuIdLeaf1(uint32_t* eax, uint32_t* edx) {
  auto fixed = WithOverrides([](Overrides& o) { return o.cpuId; });
  uint32_t a = 0, d = 0;
  if (fixed) {
    a = fixed->first;
    d = fixed->second;
  } else {
#if defined(__x86_64__) || defined(__i386__)
    unsigned int regA = 0, regB = 0, regC = 0, regD = 0;
    // When leaf 1 is unsupported, both values stay 0.
    if (__get_cpuid(1, &regA, &regB, &regC, &regD) != 0) {
      a = regA;
      d = regD;
    }
#endif
  }
  if (eax != nullptr) *eax = a;
  if (edx != nullptr) *edx = d;
}

std::string CpuIdText() {
  uint32_t eax = 0, edx = 0;
  CpuIdLeaf1(&eax, &edx);
  char text[17];
  // EDX comes first: eax 0x000306A9 and edx 0xBFEBFBFF give "BFEBFBFF000306A9", 16 digits plus the
  // NUL.
  std::snprintf(text, sizeof(text), "%.8X%.8X", edx, eax);
  return text;
}

}  // namespace win32compat

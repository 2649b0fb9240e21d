// Test controls of the Windows stand-ins: fixed adapters, machine id and CPUID
// values, scripted GUID results and a forced counter frequency.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win32compat/identity.h"

namespace win32compat_testing {

// The adapter list is these addresses (named "test0", "test1", ...) until cleared.
void SetAdapters(std::vector<win32compat::MacAddress> addresses);
// The machine id file reads this text; std::nullopt makes it missing.
void SetMachineId(std::optional<std::string> text);
void SetCpuId(uint32_t eax, uint32_t edx);
// The next `times` calls of CoCreateGuid fail.
void FailNextGuids(int times);
// QueryPerformanceFrequency reports this value (0 makes it fail, as Windows may).
void SetPerformanceFrequency(int64_t frequency);
// Every override back to the system's values.
void Reset();

}  // namespace win32compat_testing

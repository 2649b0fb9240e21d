// Test controls of the Windows stand-ins: fixed adapters, machine id and CPUID
// values, scripted GUID results and a forced counter frequency.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "win32compat/dynlib.h"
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

// ---- libraries loaded by name (dynlib.h) -------------------------------------------
// LoadLibrary(fileName) serves these entry points until removed; handles given
// out before the removal keep working. Reset leaves them in place.
void InstallInProcessLibrary(const std::string& fileName, std::map<std::string, FARPROC> entryPoints);
void RemoveInProcessLibrary(const std::string& fileName);
// LoadLibrary looks on disk in this folder instead of the binary's own;
// std::nullopt puts the binary's folder back.
void SetModuleFolder(std::optional<std::string> folder);
// Handles LoadLibrary gave out that FreeLibrary has not released.
int OpenLibraryHandles();

}  // namespace win32compat_testing

/*
 * Holds the one process-wide set of override values and the setters that change it. Each setter
 * goes through WithOverrides, so it writes under the same mutex the readers take. Reset assigns a
 * fresh struct, which drops all overrides in one locked step.
 */
#include "overrides.h"

#include "win32compat/testing.h"

namespace win32compat {
std::mutex g_overridesMutex;
Overrides g_overrides;
}  // namespace win32compat

namespace win32compat_testing {
using win32compat::Overrides;
using win32compat::WithOverrides;

void SetAdapters(std::vector<win32compat::MacAddress> addresses) {
  WithOverrides([&](Overrides& o) { o.adapters = std::move(addresses); });
}
void SetMachineId(std::optional<std::string> text) {
  WithOverrides([&](Overrides& o) {
    o.machineIdSet = true;
    o.machineId = std::move(text);
  });
}
void SetCpuId(uint32_t eax, uint32_t edx) {
  WithOverrides([&](Overrides& o) { o.cpuId = std::make_pair(eax, edx); });
}
void FailNextGuids(int times) {
  WithOverrides([&](Overrides& o) { o.failGuids = times; });
}
void SetPerformanceFrequency(int64_t frequency) {
  WithOverrides([&](Overrides& o) { o.frequency = frequency; });
}
void Reset() {
  WithOverrides([](Overrides& o) { o = Overrides(); });
}
}  // namespace win32compat_testing

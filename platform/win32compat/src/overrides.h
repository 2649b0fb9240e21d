// The test overrides, read by the stand-ins under one lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "win32compat/identity.h"

namespace win32compat {

struct Overrides {
  std::optional<std::vector<MacAddress>> adapters;
  bool machineIdSet = false;
  std::optional<std::string> machineId;
  std::optional<std::pair<uint32_t, uint32_t>> cpuId;  // eax, edx
  int failGuids = 0;
  std::optional<int64_t> frequency;
};

extern std::mutex g_overridesMutex;
extern Overrides g_overrides;

// Runs `read` with the overrides locked.
template <class F>
auto WithOverrides(F read) {
  std::lock_guard<std::mutex> lock(g_overridesMutex);
  return read(g_overrides);
}

}  // namespace win32compat

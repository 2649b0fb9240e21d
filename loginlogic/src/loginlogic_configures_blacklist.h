// The capture-device blacklist of the server configuration: the environments
// in which the magnifier capture of screen sharing must not be used. The valid
// nodes are written as one fixed record into global configuration item 112,
// read by other modules of the SDK (little-endian, unused bytes zero).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace loginlogic {

constexpr int32_t kMagBlacklistMaxEntries = 100;

// One node as the configuration gives it; an empty member reads as "*".
struct MagBlacklistNode {
  std::string osBuildNum;
  std::string cpuLevel;
  std::string gpuProvider;
  std::string gpuDriverVersion;
  std::string installPackegeType;
};

struct MagBlacklistEntry {
  char osBuildNum[32];
  char cpuLevel[8];
  char gpuProvider[32];
  char gpuDriverVersion[64];
  char installPackegeType[8];
};

struct MagBlacklistRecord {
  int32_t count;
  MagBlacklistEntry entries[kMagBlacklistMaxEntries];
};

static_assert(std::is_trivially_copyable<MagBlacklistRecord>::value, "a plain byte record");
static_assert(sizeof(MagBlacklistEntry) == 144, "MagBlacklistEntry");
static_assert(offsetof(MagBlacklistEntry, cpuLevel) == 32, "cpuLevel");
static_assert(offsetof(MagBlacklistEntry, gpuProvider) == 40, "gpuProvider");
static_assert(offsetof(MagBlacklistEntry, gpuDriverVersion) == 72, "gpuDriverVersion");
static_assert(offsetof(MagBlacklistEntry, installPackegeType) == 136, "installPackegeType");
static_assert(sizeof(MagBlacklistRecord) == 14404, "MagBlacklistRecord");
static_assert(offsetof(MagBlacklistRecord, entries) == 4, "entries follow the count");

// True when `text` is not empty and each of its characters is in `allowed`.
bool isAllCharsInSet(const std::string& text, const char* allowed);

}  // namespace loginlogic

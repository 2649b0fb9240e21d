// Test controls of the global configuration store.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace qor_cfg::testing {

// Forgets every item, as at process start.
void Reset();

// A copy of every item's bytes, keyed by item number.
std::map<int, std::vector<uint8_t>> Snapshot();

}  // namespace qor_cfg::testing

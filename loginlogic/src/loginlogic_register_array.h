// Zero-filled arrays that an engine record points to, from the shared
// allocator, so that tests can make an allocation fail. A count whose byte size
// overflows asks for the largest size, which no allocator grants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "qor_os_adapter/mirt.h"

namespace loginlogic {
namespace register_support {

template <class Entry>
Entry* allocateEntries(std::size_t count) {
  const std::size_t largest = std::numeric_limits<std::size_t>::max();
  const bool overflows = count > largest / sizeof(Entry) || count > std::numeric_limits<uint32_t>::max();
  const std::size_t size = overflows ? largest : count * sizeof(Entry);
  void* block = overflows ? nullptr : MIRT_MemMallocS(size);
  if (block == nullptr) {
    return nullptr;
  }
  std::memset(block, 0, size);
  return static_cast<Entry*>(block);
}

template <class Entry>
void releaseEntries(Entry* entries) {
  MIRT_MemFreeD(entries, __LINE__, __FILE__);
}

}  // namespace register_support
}  // namespace loginlogic

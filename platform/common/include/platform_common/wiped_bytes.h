// Byte buffers that are zeroed before their memory goes back to the heap.
//
// Stand-ins keep copies of request and event records, and those records carry
// passwords and tokens; a vector never keeps its bytes inline, so wiping in the
// allocator covers every copy, including the ones tests take of journal entries.
#pragma once

#include <cstddef>
#include <vector>

#include "zel_utils/secure_string.h"

namespace platform_common {

// The same wiping allocator as the secret-holding strings of the module.
template <class T>
using WipingAllocator = SecureAllocator<T>;

using Bytes = std::vector<unsigned char, WipingAllocator<unsigned char>>;

inline Bytes CopyBytes(const void* data, std::size_t size) {
  if (data == nullptr || size == 0) {
    return Bytes();
  }
  const auto* begin = static_cast<const unsigned char*>(data);
  return Bytes(begin, begin + size);
}

}  // namespace platform_common

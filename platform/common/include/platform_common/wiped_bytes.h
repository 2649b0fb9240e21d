// Byte buffers that are zeroed before their memory goes back to the heap.
//
// Stand-ins keep copies of request and event records, and those records carry
// passwords and tokens; a vector never keeps its bytes inline, so wiping in the
// allocator covers every copy, including the ones tests take of journal entries.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "trelisc/securec.h"

namespace platform_common {

template <class T>
class WipingAllocator {
 public:
  using value_type = T;

  WipingAllocator() noexcept = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }

  void deallocate(T* p, std::size_t n) noexcept {
    if (p != nullptr) {
      memset_s(p, n * sizeof(T), 0, n * sizeof(T));
    }
    ::operator delete(p);
  }

  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept { return true; }
  template <class U>
  bool operator!=(const WipingAllocator<U>&) const noexcept { return false; }
};

using Bytes = std::vector<unsigned char, WipingAllocator<unsigned char>>;

inline Bytes CopyBytes(const void* data, std::size_t size) {
  if (data == nullptr || size == 0) {
    return Bytes();
  }
  const auto* begin = static_cast<const unsigned char*>(data);
  return Bytes(begin, begin + size);
}

}  // namespace platform_common

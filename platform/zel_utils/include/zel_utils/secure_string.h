// The secret-holding string shared by the login module and the utility module.
//
// SecureAllocator wipes every heap block it gives back. A short text that fits in
// the string's inline buffer never reaches the allocator, so owners of secrets
// call SecureWipe where a text dies (destructors, overwrites, moved-from values):
// it zeroes the whole capacity, inline or heap, before clearing the text.
#pragma once

#include <cstddef>
#include <new>
#include <string>

#include "trelisc/securec.h"

template <class T>
class SecureAllocator {
 public:
  using value_type = T;

  SecureAllocator() noexcept = default;
  template <class U>
  SecureAllocator(const SecureAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }

  void deallocate(T* p, std::size_t n) noexcept {
    if (p != nullptr) {
      memset_s(p, n * sizeof(T), 0, n * sizeof(T));
    }
    ::operator delete(p);
  }

  template <class U>
  bool operator==(const SecureAllocator<U>&) const noexcept { return true; }
  template <class U>
  bool operator!=(const SecureAllocator<U>&) const noexcept { return false; }
};

using SecureString = std::basic_string<char, std::char_traits<char>, SecureAllocator<char>>;

// Zeroes every byte the string may hold (its capacity plus the terminator slot)
// and leaves it empty. Works for inline and heap storage alike.
inline void SecureWipe(SecureString& text) noexcept {
  const std::size_t bytes = text.capacity() + 1;
  memset_s(&text[0], bytes, 0, bytes);
  text.clear();
}

// The same wipe for an ordinary string that briefly held a secret.
inline void SecureWipe(std::string& text) noexcept {
  const std::size_t bytes = text.capacity() + 1;
  memset_s(&text[0], bytes, 0, bytes);
  text.clear();
}

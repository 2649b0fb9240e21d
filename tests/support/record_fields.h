// Filling the fixed character fields of the exported records in tests.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace record_fields {

// Writes `text` into the field and zeroes the rest. A text as long as the
// field fills it without a terminator, as a host may hand it over.
template <std::size_t N>
void put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

}  // namespace record_fields

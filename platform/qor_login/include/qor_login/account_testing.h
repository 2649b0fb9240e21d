// Test reading of the arrays that account and pairing requests point to: the
// stand-in copies them during the call into the journal entry's field "array".
#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "qor_login/testing.h"

namespace qor_login_testing {

// The entries the request's record pointed to, in order; empty when it named none.
template <class Entry>
std::vector<Entry> ArrayAs(const EngineCall& call) {
  static_assert(std::is_trivially_copyable_v<Entry>, "entries are plain byte layouts");
  const std::string bytes = call.Field("array");
  std::vector<Entry> entries(bytes.size() / sizeof(Entry));
  if (!entries.empty()) {
    std::memcpy(entries.data(), bytes.data(), entries.size() * sizeof(Entry));
  }
  return entries;
}

}  // namespace qor_login_testing

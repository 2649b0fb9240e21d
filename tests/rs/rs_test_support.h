// What the address-resolution and fail-over tests share: a reset of the
// process-wide cache and the shape check of a trace id.
//
// Header only: the module's internal classes are seen by the test programs.
#pragma once

#include <cctype>
#include <mutex>
#include <string>

#include "loginlogic_config_records.h"
#include "loginlogic_rs_cache.h"

namespace loginlogic {

// Resets the process-wide cache between tests.
struct RsCacheTestAccess {
  static void Reset() {
    RSCache& cache = RSCache::getInst();
    std::lock_guard<std::recursive_mutex> lock(cache.mutex_);
    cache.nodes_.clear();
    cache.requestInfo_ = RSRequestInfo();
  }
};

}  // namespace loginlogic

namespace rs_testing {

// "pc-" and a braced GUID: hexadecimal digits in upper case except those of
// the third group, which are in lower case.
inline bool IsTraceId(const std::string& id) {
  const std::string shape = "pc-{HHHHHHHH-HHHH-hhhh-HHHH-HHHHHHHHHHHH}";
  if (id.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(id[i]);
    const bool hex = std::isxdigit(c) != 0;
    const bool ok = shape[i] == 'H'   ? hex && std::islower(c) == 0
                    : shape[i] == 'h' ? hex && std::isupper(c) == 0
                                      : id[i] == shape[i];
    if (!ok) return false;
  }
  return true;
}

}  // namespace rs_testing

/*
 * Keeps at most one rule per function name under a mutex; Force stores it, and Take reads it and
 * counts it down until it is erased.
 */
#include "platform_common/result_codes.h"

namespace platform_common {

void ResultCodes::Force(const std::string& function, int code, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (times == 0) {
    rules_.erase(function);
    return;
  }
  rules_[function] = Rule{code, times < 0 ? kAlways : times};
}

std::optional<int> ResultCodes::Take(const std::string& function) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = rules_.find(function);
  if (it == rules_.end()) {
    return std::nullopt;
  }
  const int code = it->second.code;
  // With times 2, the first Take leaves 1 and the second reaches 0 and erases the rule; both
  // return the code, and a third finds nothing.
  if (it->second.remaining != kAlways && --it->second.remaining == 0) {
    rules_.erase(it);
  }
  return code;
}

void ResultCodes::Clear(const std::string& function) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.erase(function);
}

void ResultCodes::ClearAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.clear();
}

}  // namespace platform_common

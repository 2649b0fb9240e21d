// Return codes that a test forces on the functions of a stand-in.
//
// The module's behaviour on a refused call is fixed (nothing follows, or the code
// is passed on), so each stand-in lets a test say "this function returns N",
// once, a few times or until cleared.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace platform_common {

class ResultCodes {
 public:
  static constexpr int kAlways = -1;

  // The next `times` calls of `function` return `code` (kAlways, or any negative
  // count: every call until cleared). Replaces what was forced on that function before; `times` 0 clears.
  void Force(const std::string& function, int code, int times = kAlways);

  // The forced code for this call of `function`, using up one of its times;
  // nothing when no code is forced.
  std::optional<int> Take(const std::string& function);

  void Clear(const std::string& function);
  void ClearAll();

 private:
  struct Rule {
    int code = 0;
    int remaining = kAlways;
  };
  std::mutex mutex_;
  std::map<std::string, Rule> rules_;
};

}  // namespace platform_common

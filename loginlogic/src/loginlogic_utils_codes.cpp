// Random numbers in a range and the final login failures of LoginUtils.
#include <algorithm>
#include <array>
#include <cstdint>

#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_utils.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {
namespace {

constexpr int32_t kAnonymousRetriableCode = 412100012;

// Login failures after which a login is neither retried nor kept: the server has
// refused the user, the request or the client for good. Kept sorted: it is a
// constant table, searched without any initialisation at load time.
constexpr std::array<int32_t, 47> kLoginErrorCodeSet = {
    10005,     10006,     10007,     10008,     10009,     10012,     10013,     10014,
    10015,     10016,     10017,     10018,     200000004, 206010000, 206010007, 206010011,
    206010013, 206010022, 206010024, 206010027, 206010029, 206010036, 206010042, 206010064,
    206010065, 206010066, 206010071, 206010075, 206010090, 206010091, 206020000, 206020001,
    206020002, 206030015, 206030031, 206060014, 206060017, 412100012, 412100017, 412100018,
    412100019, 412100020, 412100021, 412100022, 412100023, 412200002, 412200010,
};

constexpr bool IsStrictlyAscending() {
  for (size_t i = 1; i < kLoginErrorCodeSet.size(); ++i) {
    if (kLoginErrorCodeSet[i - 1] >= kLoginErrorCodeSet[i]) {
      return false;
    }
  }
  return true;
}
static_assert(IsStrictlyAscending(), "the binary search needs an ascending table");

// An anonymous login retries 412100012 where every other login gives up: the
// login manager knows which kind of login runs.
bool IsAnonymousLoginRunning() { return LoginManager::getInst().getIsAnonymousLogin() != 0; }

}  // namespace

uint32_t LoginUtils::getRandom(uint32_t min, uint32_t max) {
  if (min > max) {
    std::swap(min, max);
  }
  const uint32_t r = MIRT_Random();
  // The span wraps to 0 for the full 32-bit range: every number is then in range.
  const uint32_t span = max - min + 1u;
  if (span == 0u) {
    return r;
  }
  return min + r % span;
}

bool LoginUtils::isInErrorCodeSet(int code) {
  if (code == kAnonymousRetriableCode && IsAnonymousLoginRunning()) {
    return false;
  }
  return std::binary_search(kLoginErrorCodeSet.begin(), kLoginErrorCodeSet.end(), code);
}

}  // namespace loginlogic

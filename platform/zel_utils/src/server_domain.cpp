/*
 * Holds one process-wide server identity, domain suffix and mode flag, which setters replace and
 * getters copy out under a single mutex.
 */
#include "zel_utils/server_domain.h"

#include <mutex>

#include "zel_utils_log.h"

namespace commonutil {

namespace {

struct DomainState {
  std::mutex mutex;
  std::string identity;
  std::string suffix = "com";
  bool modeNonZero = false;
};

DomainState& state() {
  // Built on the first call, so even callers running during static initialization find it ready.
  static DomainState domain;
  return domain;
}

}  // namespace

std::string ServerDomain::GetServerDomainIdentity() {
  std::lock_guard<std::mutex> lock(state().mutex);
  // The copy is made before the lock is released.
  return state().identity;
}

void ServerDomain::SetServerDomainIdentity(const std::string& identity) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().identity = identity;
}

void ServerDomain::SetServerDomainStrategy(const std::string& suffix, bool modeNonZero) {
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().suffix = suffix;
    state().modeNonZero = modeNonZero;
  }
  // Logged from the parameters after unlocking, so slow logging never holds up the getters.
  ZEL_UTILS_LOG_INFO << "server domain suffix: " << suffix << ", mode non-zero: " << (modeNonZero ? 1 : 0);
}

std::string ServerDomain::GetServerDomainSuffix() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().suffix;
}

bool ServerDomain::IsServerDomainModeNonZero() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().modeNonZero;
}

}  // namespace commonutil

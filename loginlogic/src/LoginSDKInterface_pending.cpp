// Callees of the SDK interface whose modules are not built yet. Each one logs
// that it is not available and answers as if nothing were there; none pretends
// that the call took effect.
#include "LoginSDKInterface.h"
#include "loginlogic_log.h"

namespace loginlogic {
namespace sdk_pending {

namespace {

void notAvailable(const char* operation) { LOGIC_LOG_WARN << operation << " not available yet"; }

}  // namespace

bool ConfIsInConf() {
  notAvailable("zel_conf_is_inconf");
  return false;
}

void ConfSetHasProxy(int /*hasProxy*/) { notAvailable("zel_conf_set_has_proxy"); }

void ConfSetProxyDotData() { notAvailable("zel_conf_set_proxy_dot_data"); }

void ConfSetHasZamvelProxy(bool /*hasProxy*/) { notAvailable("CallConfManager::setHasZamvelProxy"); }

void ConfSwitchToForeground() { notAvailable("CallConfManager::switchToForeground"); }

void ConfSwitchToBackground() { notAvailable("CallConfManager::switchToBackground"); }

std::string ConfGetKeyLogZipName() {
  notAvailable("CallConfManager::GetKeyLogZipName");
  return std::string();
}

void AnonymousLogoutState(int /*state*/, int /*code*/, const std::string& /*text*/) {
  notAvailable("AnonymousJoinConf::notifyAnonymousLoginResult");
}

void ConfForward(const char* function) { notAvailable(function); }

}  // namespace sdk_pending
}  // namespace loginlogic

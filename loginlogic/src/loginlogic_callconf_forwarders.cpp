// Settings and notices the login side hands to the conference module as they
// are: the bridge adds nothing, so the conference module sees exactly what the
// login manager and the gateway login decided.
#include <cstdint>
#include <string>

#include "loginlogic_callconf.h"
#include "zel_conf/zel_conf.h"

namespace loginlogic {

void CallConfManager::cleanLoginResult() { SdkPrivateCallConfManager::CleanLoginResult(); }

void CallConfManager::notifyConfSdkIpChanged() { SdkPrivateCallConfManager::NotifyConfSdkIpChanged(); }

void CallConfManager::setNetworkMode(int accessType, int netConnectType) {
  SdkPrivateCallConfManager::setNetworkMode(accessType, netConnectType);
}

void CallConfManager::setKroServerAddr(const std::string& serverAddr) {
  SdkPrivateCallConfManager::SetKroServerAddr(serverAddr);
}

void CallConfManager::SetGuaranteedIpAddresses(const std::string& addresses) {
  SdkPrivateCallConfManager::SetGuaranteedIpAddresses(addresses);
}

void CallConfManager::setLoginResult(int code) { SdkPrivateCallConfManager::SetLoginResult(code); }

void CallConfManager::startConfMngDetect(uint32_t gatewaySno) { SdkPrivateCallConfManager::ConfMngDetect(gatewaySno); }

void CallConfManager::SetLocalTakeoverModeChange(uint32_t mode) {
  SdkPrivateCallConfManager::SetLocalTakeoverModeChange(mode);
}

}  // namespace loginlogic

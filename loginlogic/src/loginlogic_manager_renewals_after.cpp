// Renewals that follow an event rather than a timer: the access token against
// the global service once a global fault is over, and the user data after a
// conference, which first forgets the service template the conference chose.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_result.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_manager_renewal.h"
#include "loginlogic_message.h"
#include "qor_cfg/qor_cfg.h"

namespace loginlogic {

namespace {

constexpr uint32_t kLoginAddressSize = 256;

}  // namespace

int LoginManager::refreshAccessTokenToGlobal() {
  LOGIC_LOG_INFO << "refreshAccessTokenToGlobal enter";
  LoginManagerInfo copy =
      renewalOf(getLoginManagerInfo(), LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN, RenewalMark::TokenRenewal);
  std::array<char, kLoginAddressSize> address{};
  QorGetGlobalCfg(QOR_CFG_ITEM_FAULT_RENEW_LOGIN_ADDRESS, address.data(), kLoginAddressSize);
  copy.authInfo.loginAddress.assign(address.data(), strnlen(address.data(), address.size()));
  return doLoginManagerInfoChange(copy, true);
}

int32_t LoginLogic::refreshUserDataAfterConf(uint32_t needRefresh) {
  LOGIC_LOG_INFO << "refresh UserData after Conf.";
  LoginManager& manager = LoginManager::getInst();
  return MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [&manager, needRefresh]() { return manager.refreshUserDataAfterConfProc(needRefresh); });
}

int LoginManager::refreshUserDataAfterConfProc(uint32_t needRefresh) {
  LOGIC_LOG_INFO << "refreshUserDataAfterConfProc enter, needRefresh:" << needRefresh;
  if (getCorpId().empty()) {
    LOGIC_LOG_ERR << "refresh UserData After Conf. companyId is empty.";
  }
  setCorpId(std::string());
  setRegionName(std::string());
  updateLoginManagerInfo([](LoginManagerInfo& live) {
    live.authInfo.confMode.clear();
    return 0;
  });
  if (needRefresh == 0) {
    return 0;
  }

  // The user data of the conference's template goes; the proxy choice of the
  // login stays, since the renewal itself goes through it.
  LoginKRO& kro = LoginKRO::getInst();
  LoginResultInfo defaults;
  defaults.useGlobalProxy = kro.isUseGlobalProxy();
  defaults.useRegionProxy = kro.isUseRegionProxy();
  defaults.useWebsocketProxy = kro.isUseWebsocketProxy();
  kro.setLoginResultUserData(defaults);

  updateLoginManagerInfo([](LoginManagerInfo& live) {
    live.isForceFirewallDetect = true;
    return 0;
  });
  LOGIC_LOG_INFO << "isForceFirewallDetect:" << 1;

  LoginManagerInfo copy =
      renewalOf(getLoginManagerInfo(), LOGINLOGIC_E_AUTH_TYPE_REFRESH_USER_DATA, RenewalMark::NotTokenRenewal);
  copy.authInfo.corpId.clear();
  copy.authInfo.regionName.clear();
  return doLoginManagerInfoChange(copy, false);
}

void LoginManager::setCorpId(const std::string& corpId) {
  const std::string old = updateLoginManagerInfo([&corpId](LoginManagerInfo& live) {
    std::string previous = live.authInfo.corpId;
    live.authInfo.corpId = corpId;
    return previous;
  });
  LOGIC_LOG_INFO << "set corp id: " << corpId << ", old corpId: " << old;
}

void LoginManager::setRegionName(const std::string& regionName) {
  const std::string old = updateLoginManagerInfo([&regionName](LoginManagerInfo& live) {
    std::string previous = live.authInfo.regionName;
    live.authInfo.regionName = regionName;
    return previous;
  });
  LOGIC_LOG_INFO << "set regionName: " << regionName << ", old regionName: " << old;
}

}  // namespace loginlogic

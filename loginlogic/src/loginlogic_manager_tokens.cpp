// Renewals of the access token and the user data. Each copies the current login
// record, remembers the auth type that was asked for, marks the copy as a renewal
// and hands it to the propagation: the gateway login sees a changed request and
// renews with the engine.
#include <cstdint>

#include "loginlogic.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_manager_renewal.h"
#include "loginlogic_message.h"
#include "qor_cfg/qor_cfg.h"

namespace loginlogic {

int32_t LoginLogic::handlerAccessToken() {
  LOGIC_LOG_INFO << "input from ui. handlerAccessToken";
  return refreshAccessToken(0);
}

int32_t LoginLogic::refreshAccessToken(uint32_t byTimer) {
  LOGIC_LOG_INFO << "refresh Access Token, trigger by time up.";
  LoginManager& manager = LoginManager::getInst();
  return MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [&manager, byTimer]() { return manager.refreshAccessTokenProc(byTimer); });
}

int32_t LoginLogic::refreshUserDataInfo() {
  LOGIC_LOG_INFO << "refresh user data info, trigger by time up.";
  LoginManager& manager = LoginManager::getInst();
  return MsgMainThreadMgr::getInst()->PushAsyncCmd([&manager]() { return manager.refreshUserDataInfoProc(); });
}

int LoginManager::refreshAccessTokenProc(uint32_t byTimer) {
  LOGIC_LOG_INFO << "refreshAccessTokenProc enter";
  const bool globalFaultCheck = QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0) != 0;
  const LOGINLOGIC_E_AUTH_TYPE renewal = (byTimer != 0 || globalFaultCheck)
                                             ? LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN
                                             : LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN;
  return doLoginManagerInfoChange(renewalOf(getLoginManagerInfo(), renewal, RenewalMark::TokenRenewal), false);
}

int LoginManager::refreshUserDataInfoProc() {
  LOGIC_LOG_INFO << "refreshUserDataInfoProc enter";
  return doLoginManagerInfoChange(
      renewalOf(getLoginManagerInfo(), LOGINLOGIC_E_AUTH_TYPE_REFRESH_USER_DATA, RenewalMark::TokenRenewal), false);
}

}  // namespace loginlogic

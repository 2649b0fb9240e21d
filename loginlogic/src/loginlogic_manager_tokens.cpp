// Renewals of the access token and the user data. Each copies the current login
// record, remembers the auth type that was asked for, marks the copy as a renewal
// and hands it to the propagation: the gateway login sees a changed request and
// renews with the engine.
#include <cstdint>

#include "loginlogic.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "qor_cfg/qor_cfg.h"

namespace loginlogic {

namespace {

LoginManagerInfo renewalOf(const LoginManagerInfo& current, LOGINLOGIC_E_AUTH_TYPE renewalType) {
  LoginManagerInfo copy = current;
  copy.isRefreshAccessToken = true;
  copy.authInfo.loginAuthType = static_cast<int32_t>(copy.authInfo.authType);
  // A middle-ground login keeps its own auth type: the middle ground renews
  // its token itself and builds every later request from that type (a renewal
  // type has no request there, so its next refresh would fail for good), and
  // the gateway leg logs in by ticket whatever type the record carries.
  if (copy.authInfo.isMiddleGroundAuth() == 0) {
    copy.authInfo.authType = renewalType;
  }
  return copy;
}

}  // namespace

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
  return doLoginManagerInfoChange(renewalOf(getLoginManagerInfo(), renewal), false);
}

int LoginManager::refreshUserDataInfoProc() {
  LOGIC_LOG_INFO << "refreshUserDataInfoProc enter";
  return doLoginManagerInfoChange(renewalOf(getLoginManagerInfo(), LOGINLOGIC_E_AUTH_TYPE_REFRESH_USER_DATA), false);
}

}  // namespace loginlogic

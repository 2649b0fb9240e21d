// The road of a login request: from the host's call, through the protection of
// its secrets, to the main worker, where it is checked, stored as the new login
// record and propagated. A rejected request is answered on its own and leaves
// the current record, a running login and that login's callback as they were.
#include <string>

#include "loginlogic_callconf.h"
#include "loginlogic_kro_events_support.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "qor_cfg/qor_cfg.h"

namespace loginlogic {

namespace {

constexpr int kAuthTypeRefreshTokenByUser = 11;
constexpr int kAuthTypeRefreshToken = 12;
constexpr int kAuthTypeBindWeChat = 18;
constexpr int kAuthTypeNonce = 15;
constexpr int32_t kServerModeUnset = -1;
constexpr int kLoginRejected = 412200002;

}  // namespace

int32_t LoginLogic::login(AuthorizeInfo& authInfo, ProxyInfo& proxyInfo, CompletedCallback* callback) {
  AuthorizeInfoEnhance request(authInfo);
  // The saved request for the server-mode switch and the conference module's
  // last result change only when the worker accepts the request.
  const int32_t result = LoginLogicPrivate::getInst().login(request, proxyInfo, callback);
  SecureWipe(request.password);
  return result;
}

int32_t LoginLogic::login(AuthorizeInfo& authInfo, CompletedCallback* callback) {
  ProxyInfo noProxy;
  return login(authInfo, noProxy, callback);
}

int32_t LoginLogicPrivate::login(AuthorizeInfoEnhance& authInfo, ProxyInfo& proxyInfo, CompletedCallback* callback) {
  LoginDataGroup group(authInfo, proxyInfo, callback);
  protectSecret(group.authInfo.password);
  protectSecret(group.proxyInfo.m_strProxyAccountPswd);
  if (group.authInfo.authType == kAuthTypeRefreshTokenByUser) {
    LOGIC_LOG_INFO << "Refresh Token By User.";
    group.authInfo.authType = static_cast<LOGINLOGIC_E_AUTH_TYPE>(kAuthTypeRefreshToken);
  }
  LoginManager& manager = LoginManager::getInst();
  return MsgMainThreadMgr::getInst()->PushAsyncCmd([&manager, group]() { return manager.loginExtendProc(group); });
}

int LoginManager::loginExtendProc(const LoginDataGroup& group) {
  const LoginManagerInfo current = getLoginManagerInfo();
  AuthorizeInfoEnhance request(group.authInfo);
  if (request.cfgClientType.empty()) {
    request.cfgClientType = current.authInfo.getSoftwareType();
  }
  request.publishTimestamp = current.authInfo.publishTimestamp;
  const ProxyInfo& proxyInfo = group.proxyInfo;
  logLoginRequest(request, proxyInfo, group.callback);

  const int code = checkLoginInfo(request);
  if (code != 0) {
    reportRejectedLogin(request, group.callback, code);
    return kLoginRejected;
  }

  m_callbackManager.setLoginCallback(group.callback);
  if (QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, kServerModeUnset) != kServerModeUnset) {
    LOGIC_LOG_INFO << "save login info for recover";
    saveLoginRequest(request, proxyInfo);
  }
  CallConfManager::getInst().cleanLoginResult();

  if (request.isMobileSLogin != 0) {
    onSpeedLoginSuccess();
  }
  request.reservedText1 = request.loginAddress;

  LoginManagerInfo next = getLoginManagerInfo();
  next.loginIntent = true;
  next.isInLogininging = request.isMobileSLogin == 0;
  LOGIC_LOG_INFO << "setLoginIntent true, set isInLogininging " << next.isInLogininging;
  const NetworkModeParam hostNetworkMode = next.authInfo.networkMode;
  next.authInfo = request;
  next.authInfo.networkMode.accessType = hostNetworkMode.accessType;
  next.authInfo.networkMode.netConnectType = hostNetworkMode.netConnectType;
  next.proxyInfo = proxyInfo;
  next.isMobileSLogin = request.isMobileSLogin != 0;
  next.authInfo.loginAuthType = static_cast<int32_t>(request.authType);
  next.isRefreshAccessToken = false;
  return doLoginManagerInfoChange(next, false);
}

void LoginManager::reportRejectedLogin(const AuthorizeInfoEnhance& request, CompletedCallback* callback, int code) {
  const int authType = static_cast<int>(request.authType);
  LOGIC_LOG_WARN << "login request rejected, authType = " << authType << ", code = " << code;
  if (authType == kAuthTypeBindWeChat) {
    // A binding answers through its own result; its callback never fires.
    OnBindAccountByWeChatResult(code, 0, std::string());
    delete callback;
    return;
  }
  const bool loginRuns = readLoginManagerInfo(
      [](const LoginManagerInfo& record) { return record.loginIntent && record.isInLogininging; });
  if (!loginRuns) {
    // Nothing is pending that the request could displace: the ordinary
    // failure path answers its callback, then the result interface or onError.
    m_callbackManager.setLoginCallback(callback);
    if (!m_callbackManager.onLoginFailure(code, std::string(), authType)) {
      m_callbackManager.onError(code, std::string());
    }
  } else {
    // The running login keeps its pending callback: the rejected request's own
    // callback is answered directly, then the result interface hears of it.
    m_callbackManager.onLoginFailureBesidePending(callback, code, std::string(), authType);
  }
  if (authType == kAuthTypeNonce) {
    CallConfManager::getInst().notifyNonceLoginFailed(static_cast<uint32_t>(code));
  }
}

void LoginManager::saveLoginRequest(const AuthorizeInfoEnhance& authInfo, const ProxyInfo& proxyInfo) {
  std::lock_guard<std::mutex> lock(m_settingsMutex);
  m_savedAuthInfo = authInfo;
  m_savedProxyInfo = proxyInfo;
}

void LoginManager::getSavedLoginRequest(AuthorizeInfoEnhance& authInfo, ProxyInfo& proxyInfo) const {
  std::lock_guard<std::mutex> lock(m_settingsMutex);
  authInfo = m_savedAuthInfo;
  proxyInfo = m_savedProxyInfo;
}

}  // namespace loginlogic

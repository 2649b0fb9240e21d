// The server moves the client between the cloud and the sink (on-premises)
// deployment, and the JWT expires. A switch re-logs in by itself with the
// saved request while that is still valid; otherwise the host is told. Both
// notices wait while the user is in a conference.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "loginlogic.h"
#include "loginlogic_callconf.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_os_adapter/mirt.h"
#include "qor_track/qor_track.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

constexpr uint32_t kSwitchToSinkMode = 412100048;
constexpr uint32_t kSwitchToCloudMode = 412100049;
constexpr uint32_t kJwtTokenOutOfDate = 412100047;
constexpr int32_t kSinkMode = 1;
constexpr int32_t kCloudMode = 0;
constexpr int32_t kServerModeUnset = -1;
constexpr int kDeployModeJwtExpired = 1;
constexpr int kSwitchReasonJwtExpired = 3;

// Turns a protected secret back into plain text in place. The plain form lives
// only until the caller wipes it; a text that does not decipher is left empty.
void revealInPlace(SecureString& secret) {
  if (secret.empty()) {
    return;
  }
  std::vector<char> buffer(secret.size() + 1, '\0');
  const int result = EncryptUtils::getInst()->Base64DecodeThenDecrypt(std::string_view(secret.data(), secret.size()),
                                                                      buffer.data(), static_cast<int>(buffer.size()));
  SecureWipe(secret);
  if (result == 0) {
    secret.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
  } else {
    LOGIC_LOG_ERR << "decrypt failed, ret = " << result;
  }
  memset_s(buffer.data(), buffer.size(), 0, buffer.size());
}

int32_t isInConf(LoginManager& manager) {
  return manager.readLoginManagerInfo([](const LoginManagerInfo& record) { return record.isInConf; });
}

// Logs in again with the saved request. Its secrets are deciphered into a copy
// that lives for this call only: the login protects them again itself.
int32_t reloginWithSavedRequest(LoginManager& manager) {
  AuthorizeInfoEnhance request;
  ProxyInfo proxy;
  manager.getSavedLoginRequest(request, proxy);
  revealInPlace(request.password);
  revealInPlace(proxy.m_strProxyAccountPswd);
  const int32_t result = LoginLogicPrivate::getInst().login(request, proxy, nullptr);
  SecureWipe(request.password);
  SecureWipe(proxy.m_strProxyAccountPswd);
  return result;
}

}  // namespace

void LoginManager::notifySwitchModeNotify(uint32_t code, const char* desc, bool autoRelogin, int switchReason) {
  int32_t mode = 0;
  if (code == kSwitchToSinkMode) {
    mode = kSinkMode;
  } else if (code == kSwitchToCloudMode) {
    mode = kCloudMode;
  } else {
    LOGIC_LOG_WARN << "illegal mode";
    return;
  }
  track_switch_deploy_mode(mode, switchReason);

  if (autoRelogin) {
    AuthorizeInfoEnhance saved;
    ProxyInfo savedProxy;
    getSavedLoginRequest(saved, savedProxy);
    const int64_t expireTime = saved.appIdAuthInfo.m_expireTime;
    SecureWipe(saved.password);
    SecureWipe(savedProxy.m_strProxyAccountPswd);
    const int64_t now = static_cast<int64_t>(MIRT_GetSystemTime() / 1000);
    LOGIC_LOG_INFO << "m_expireTime:" << expireTime << ", currentTimeStamp:" << now;
    if (expireTime > now) {
      LOGIC_LOG_INFO << "auth info is not expired, expire time:" << expireTime << ",relogin to" << code << " by sdk";
      CallConfManager::getInst().cleanLoginResult();
      if (reloginWithSavedRequest(*this) != 0) {
        LOGIC_LOG_ERR << "switch to sink auto login failed";
        return;
      }
      QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CURRENT_SERVER_MODE, mode);
      return;
    }
    LOGIC_LOG_INFO << "auth info is expired";
    m_callbackManager.onSwitchModeNotify(code, desc);
    return;
  }

  const int32_t configured = QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, kServerModeUnset);
  const int32_t current = QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CURRENT_SERVER_MODE, kServerModeUnset);
  if (configured == current) {
    LOGIC_LOG_WARN << "mode is same, no need to switch mode";
    return;
  }
  const int32_t inConf = isInConf(*this);
  LOGIC_LOG_INFO << "switch mode in conf, errcode is:" << code << "is in conf:" << inConf;
  if (inConf != 0) {
    // Reported by whoever reads the held mode once the conference is over.
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_HELD_SERVER_MODE, mode);
    return;
  }
  m_callbackManager.onSwitchModeNotify(code, desc);
}

int32_t LoginLogic::NotifyJwtTokenOutOfDate() {
  LOGIC_LOG_INFO << "in";
  LoginManager& manager = LoginManager::getInst();
  return MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [&manager]() { return manager.notifyJwtTokenOutOfDate(kJwtTokenOutOfDate, nullptr, false); });
}

int LoginManager::notifyJwtTokenOutOfDate(uint32_t code, const char* desc, bool force) {
  if (!force && isInConf(*this) != 0) {
    LOGIC_LOG_INFO << "now in conf, wait leaving conf to notify jwtToken is expired";
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_JWT_EXPIRY_NOTICE, 1);
    return 0;
  }
  m_callbackManager.onJwtTokenOutOfDate(code, desc);
  track_switch_deploy_mode(kDeployModeJwtExpired, kSwitchReasonJwtExpired);
  return 0;
}

}  // namespace loginlogic

// A new local address or proxy, and a return to the foreground: the login is
// looked at again and renewed where needed, without a new request of the user.
// The facade runs on the host's thread and only copies and posts; the record
// changes on the main worker, where the renewed copy goes through the
// propagation and the gateway login decides whether to reconnect.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "loginlogic.h"
#include "loginlogic_callconf.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_events_support.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_manager_renewal.h"
#include "loginlogic_message.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/log_stream.h"
#include "qor_confctrl/qor_confctrl.h"
#include "qor_track/qor_track.h"
#include "trelisc/securec.h"
#include "zel_conf/zel_conf.h"
#include "zel_utils/public_util.h"
#include "zelsdk_login.h"

namespace loginlogic {

namespace {

constexpr int kRuleUserName = 2;
constexpr int kRuleLocalAddress = 3;
constexpr int kRuleProxyAddress = 7;
constexpr char kIntranetKey[] = "zel_intranet";
constexpr uint32_t kAccessDescSize = 16;

std::string maskedAddress(const std::string& address) { return LogStream::FilterWord(address, kRuleLocalAddress); }

// A stored refresh token or a running global-fault check: the renewal goes
// through the refresh token (11), not as an access-token renewal.
void applyRefreshTokenRenewal(LoginManagerInfo& copy) {
  const bool hasRefreshToken = !LoginKRO::getInst().getRefreshToken().empty();
  const bool globalFaultCheck = QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0) != 0;
  if (hasRefreshToken || globalFaultCheck) {
    markRenewal(copy, LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN, RenewalMark::NotTokenRenewal);
  }
}

// 1 when the proxy is on the intranet list; an absent list value matches every
// proxy, as a substring search for an empty text does.
int32_t isIntranetProxy(const std::string& proxyServer) {
  const std::string intranet = commonutil::PublicUtil::GetUrlFromCommonConfig(kIntranetKey);
  if (intranet.empty()) {
    LOGIC_LOG_INFO << "the sdkCommonConfig sdk config file not font key the zel_intranet .";
  }
  const int32_t isZamvelProxy = proxyServer.find(intranet) != std::string::npos ? 1 : 0;
  LOGIC_LOG_INFO << "bIsZamvelProxy: " << isZamvelProxy;
  return isZamvelProxy;
}

}  // namespace

int32_t LoginLogic::networkChange(std::string localIp) {
  zel_conf_set_local_ip(localIp.c_str());
  const std::string masked = maskedAddress(localIp);
  track_set_local_addr(masked.c_str());
  LoginManager& manager = LoginManager::getInst();
  LoginDataGroup group(localIp);
  return MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [&manager, group]() { return manager.networkChangProc(0, group); });
}

int32_t LoginLogic::networkChange(std::string localIp, ProxyInfo& proxyInfo) {
  LoginDataGroup group(localIp, proxyInfo);
  protectSecret(group.proxyInfo.m_strProxyAccountPswd);
  LoginManager& manager = LoginManager::getInst();
  return MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [&manager, group]() { return manager.networkChangProc(1, group); });
}

int LoginManager::networkChangProc(int isProxyChange, const LoginDataGroup& group) {
  const ProxyInfo& proxy = group.proxyInfo;
  LOGIC_LOG_INFO << "input from ui. networkChange. localIp = " << maskedAddress(group.localIp)
                 << ", isProxyChange = " << isProxyChange
                 << ", proxy_addr = " << LogStream::FilterWord(proxy.m_strProxyServer, kRuleProxyAddress)
                 << ", proxy_port = " << proxy.m_iProxyPort
                 << ", proxy_account = " << LogStream::FilterWord(proxy.m_strProxyAccount, kRuleUserName);

  const bool sameAddress = readLoginManagerInfo(
      [&group](const LoginManagerInfo& record) { return record.authInfo.localIp == group.localIp; });
  if (isProxyChange != 0) {
    const bool sameProxy =
        readLoginManagerInfo([&proxy](const LoginManagerInfo& record) { return record.proxyInfo.equal(proxy); });
    if (sameAddress && sameProxy) {
      LOGIC_LOG_WARN << "ip and proxy not change.";
      return 0;
    }
  } else {
    if (sameAddress) {
      LOGIC_LOG_WARN << "ip not change";
      return 0;
    }
    CallConfManager::getInst().notifyConfSdkIpChanged();
  }

  // The flag goes into the live record first: the gateway's site detection
  // reads it there until it clears it.
  updateLoginManagerInfo([](LoginManagerInfo& live) {
    live.authInfo.isNetworkChanged = 1;
    return 0;
  });
  LoginManagerInfo copy = getLoginManagerInfo();
  copy.authInfo.localIp = group.localIp;
  if (isProxyChange != 0) {
    copy.proxyInfo = proxy;
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_PROXY_IN_INTRANET_WHITELIST, isIntranetProxy(proxy.m_strProxyServer));
  }
  applyRefreshTokenRenewal(copy);
  const int result = doLoginManagerInfoChange(copy, false);
  LoginUtilsTelemetry::utAddEventNetworkChanged(group.localIp, proxy.m_strProxyServer, proxy.m_iProxyPort,
                                                isProxyChange);
  return result;
}

int32_t LoginLogic::enterForeground(bool keepConfLoginResult) {
  LOGIC_LOG_INFO << "input from ui. enterForegroundProc. up";
  LoginManager& manager = LoginManager::getInst();
  return MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [&manager, keepConfLoginResult]() { return manager.enterGroundProc(keepConfLoginResult); });
}

int32_t LoginLogic::enterBackground() {
  LOGIC_LOG_INFO << "input from ui. enterBackgroundProc. down";
  return 0;
}

int LoginManager::enterGroundProc(bool keepConfLoginResult) {
  LOGIC_LOG_INFO << "enterGroundProc enter";
  if (!keepConfLoginResult) {
    CallConfManager::getInst().cleanLoginResult();
  }
  LoginKRO& kro = LoginKRO::getInst();
  // A retry waiting high on the back-off ladder is cut short; an attempt in
  // progress is left to finish.
  if (kro.isKroLogining() && !kro.CheckTimerLogin()) {
    return 0;
  }
  LoginManagerInfo copy = getLoginManagerInfo();
  ++copy.enterForegroundCount;
  applyRefreshTokenRenewal(copy);
  return doLoginManagerInfoChange(copy, false);
}

void LoginManager::UpdateLocalIpAccessType(const std::string& localIp) {
  std::array<char, kAccessDescSize> access{};
  ILoginNetworkService* service = LoginModule::GetNetService();
  if (service == nullptr || service->GetAccessByIp(localIp, access.data(), kAccessDescSize) == 0) {
    return;
  }
  LOGIC_LOG_INFO << "update access type: " << access.data();
  qor_confctrl_update_global_access(access.data());
  Track_UpdateAccessDesc(access.data());
}

}  // namespace loginlogic

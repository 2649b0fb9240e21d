// The conference IM client's login pass and logout, run on its event thread.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "loginlogic_confim.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_log.h"
#include "loginlogic_wiped_record.h"
#include "loginlogic_rs_cache.h"
#include "loginlogic_utils.h"
#include "qor_conf_im/qor_conf_im.h"
#include "trelisc/securec.h"
#include "zel_utils/common_util_private_manager.h"

using loginlogic::LoginConfImInfo;

namespace {

// The same 90 seconds stand in loginlogic_confim_events.cpp, where each heartbeat restarts the
// timer; change both together, or the first wait after a login differs from the later ones.
constexpr uint32_t kHeartbeatTimeoutMs = 90000;
constexpr int32_t kRetryDelaySeconds = 20;
constexpr std::size_t kClearPasswordSize = 192;

// Either code ends the pass at once and keeps it from planning a retry.
bool isAuthFailure(int32_t errorCode) {
  return errorCode == CONF_IM_ERR_AUTH_FAILED || errorCode == CONF_IM_ERR_AUTH_EXPIRED;
}

std::string maskAddress(const std::string& address) {
  return commonutil::CommonUtilPrivateManager::FilterWord(address, commonutil::FILTER_WORD_TYPE_IP);
}

// The pattern of the CA certificate files in the folder; "/" is the separator
// on this platform.
std::string certificatePattern(const std::string& caPath) {
  if (caPath.empty()) {
    return std::string();
  }
  std::string pattern = caPath;
  if (pattern.back() != '/') {
    pattern += '/';
  }
  return pattern + "*.pem";
}

}  // namespace

// The record is this pass's own copy, so the c_str() pointers handed to the library stay valid
// even if OnLoginInfoChanged replaces the stored record meanwhile. The mutex is not held across
// the pass, only inside the status calls.
void LoginConfIm::Login(LoginConfImInfo info) {
  if (GetLoginStatus() == loginlogic::LOGIN_CONFIM_STATUS_LOGINED) {
    Logout();
  }
  LOGIC_LOG_INFO << "try to login confIm";
  if (!info.isSupportLogin()) {
    LOGIC_LOG_INFO << "confIm login info not support login";
    return;
  }
  const std::vector<std::string> pieces = loginlogic::LoginUtils::split(info.maaAddr, ":");
  int port = 0;
  if (pieces.size() < 2 || std::sscanf(pieces[1].c_str(), "%d", &port) != 1) {
    LOGIC_LOG_ERR << "confIm maaAddr wrong";
    return;
  }
  const std::string& host = pieces[0];
  SetLoginStatus(loginlogic::LOGIN_CONFIM_STATUS_LOGINING);

  const std::string pattern = certificatePattern(info.caPath);
  ConfImTlsParam tls;
  std::memset(&tls, 0, sizeof(tls));
  tls.caFilePattern = pattern.c_str();

  // The clear password lives here for this pass only, wiped however it ends.
  loginlogic::WipedRecord<char[kClearPasswordSize]> password;
  ConfImProxyParam proxy;
  std::memset(&proxy, 0, sizeof(proxy));
  // With the signal proxy the zeroed parameter goes to the library as it is: null strings and port
  // 0.
  if (!info.useSignalProxy) {
    const loginlogic::ProxyInfo& proxyInfo = info.proxyInfo;
    if (!proxyInfo.m_strProxyAccountPswd.empty()) {
      loginlogic::EncryptUtils::getInst()->Base64DecodeThenDecrypt(proxyInfo.m_strProxyAccountPswd, password.record,
                                                                   static_cast<int>(sizeof(password.record)));
    }
    proxy.server = proxyInfo.m_strProxyServer.c_str();
    proxy.port = static_cast<uint16_t>(proxyInfo.m_iProxyPort);
    proxy.account = proxyInfo.m_strProxyAccount.c_str();
    proxy.password = password.record;
    LOGIC_LOG_INFO << "confIm proxy: " << proxyInfo.m_strProxyServer.size() << " " << std::strlen(password.record);
  } else {
    LOGIC_LOG_INFO << "confIm use signal proxy";
  }

  ConfImLoginParam loginParam;
  std::memset(&loginParam, 0, sizeof(loginParam));
  loginParam.uuid = info.uuid.c_str();
  loginParam.accessToken = info.accessToken.c_str();
  // Stays 0 while no address gets as far as a login, so a pass that fails on connections alone, or
  // has no candidates, counts as retryable below.
  int32_t errorCode = 0;

  const std::vector<std::string> candidates = loginlogic::RSCache::getInst().getAddressList(host);
  for (const std::string& address : candidates) {
    LOGIC_LOG_INFO << "login to confIm, addr = " << maskAddress(address);
    if (address.empty()) {
      continue;
    }
    if (ConfImConnectToServer(address.c_str(), port, &proxy, &tls, info.isGrayUser ? 1 : 0) != 0) {
      LOGIC_LOG_ERR << "connect to confIm failed. addr = " << maskAddress(address);
      continue;
    }
    if (ConfImLogin(&loginParam, &errorCode) == 0) {
      LOGIC_LOG_INFO << "login confIm success. maa = " << maskAddress(address);
      // Armed at once rather than at the first heartbeat, so a server that never sends one is
      // noticed too. A zero handle means Init could not create the timer, and the login then runs
      // unsupervised.
      if (const uint32_t timer = heartbeatTimer_.load()) {
        MIRT_StartRelTimer(timer, kHeartbeatTimeoutMs, 0);
      }
      loginlogic::RSCache::getInst().setLastSuccessIp(host, address);
      SetLoginStatus(loginlogic::LOGIN_CONFIM_STATUS_LOGINED);
      return;
    }
    // The remaining addresses are not tried: the user id and token would be the same there.
    if (isAuthFailure(errorCode)) {
      LOGIC_LOG_ERR << "login confIm failed. reason: auth failed. then not try to login";
      break;
    }
    LOGIC_LOG_ERR << "login confIm failed. error code: " << errorCode;
  }

  SetLoginStatus(loginlogic::LOGIN_CONFIM_STATUS_IDLE);
  if (!isAuthFailure(errorCode)) {
    LOGIC_LOG_ERR << "login to confIm failed, plan to login 20 seconds later.";
    CancelDelayLogin();
    // 20 seconds become 20000 ms in the timer. The retry reads the record stored at that moment,
    // and a changed record that gets stored cancels it first.
    PlanToDelayLogin(kRetryDelaySeconds);
  }
}

// Does nothing unless logged in, so a logout queued during a login pass that then failed is
// harmless. The check and the change to LOGOUTING share one lock, because a TLS error can set the
// status to idle from another thread. The lock is released before the library call, so other
// threads can still read the status and queue events.
void LoginConfIm::Logout() {
  LOGIC_LOG_INFO << "confIm logout";
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (status_ != loginlogic::LOGIN_CONFIM_STATUS_LOGINED) {
      return;
    }
    SetLoginStatus(loginlogic::LOGIN_CONFIM_STATUS_LOGOUTING);
  }
  ConfImLogout();
  // The heartbeat timer is left running: when it expires with a record that
  // can log in, the client logs in again.
  SetLoginStatus(loginlogic::LOGIN_CONFIM_STATUS_IDLE);
}

// The single values that the other components read from the login manager:
// fields of the login record, some combined with the gateway's stored result
// or the middle-ground result. Every read of the record takes the record lock.
#include <cstring>
#include <mutex>
#include <string>

#include "logiclogic_middle_ground.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "qor_commonlib/string_helper.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

// The user name the conference module reported last; written and read on
// different threads.
std::mutex g_changedUserNameMutex;
// Never destroyed: the workers may read it while the process exits.
std::string& g_changedUserName = *new std::string;

}  // namespace

// --- Values combined with other components ---------------------------------------------

std::string LoginManager::getAccount() {
  std::string account = LoginKRO::getInst().getUserName();
  if (account.empty()) {
    account = readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.username; });
  }
  return account;
}

std::string LoginManager::getUcLoginAccount() {
  // The copy is taken under the result lock, so the text is never read while
  // the gateway replaces its result. The account a logout left behind is the
  // last user's: it is named only while that user is the one logged in.
  const auto result = LoginKRO::getInst().getLoginResultInfoFor(getInst().getUuid());
  return result ? result->ucLoginAccount : std::string();
}

std::string LoginManager::getUuid() {
  const bool middleGround =
      readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.isMiddleGroundAuth() != 0; });
  return middleGround ? LoginMiddleGround::getInst().getUid() : LoginKRO::getInst().getUuid();
}

int LoginManager::hasIm() {
  const bool middleGround =
      readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.isMiddleGroundAuth() != 0; });
  return middleGround ? 1 : LoginKRO::getInst().hasIm();
}

// --- Fields of the record -----------------------------------------------------------------

std::string LoginManager::getCorpId() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.corpId; });
}

std::string LoginManager::getRegionName() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.regionName; });
}

std::string LoginManager::getLocalIp() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.localIp; });
}

bool LoginManager::getLoginIntent() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return info.loginIntent; });
}

bool LoginManager::getIsLoginIntent() { return getLoginIntent(); }

int LoginManager::getPlatform() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return static_cast<int>(info.authInfo.clientType); });
}

LOGINLOGIC_E_CLIENTTYPE LoginManager::getClientType() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.getClientType(); });
}

int LoginManager::getIsMobile() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.isMobile(); });
}

std::string LoginManager::getMultiAppLoginUserAgent() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.getMultiAppLoginUserAgent(); });
}

bool LoginManager::getIsSupportMultiAppLogin() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return info.isSupportMultiAppLogin; });
}

int LoginManager::getIsAnonymousLogin() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return static_cast<int>(info.authInfo.isAnonymous); });
}

int LoginManager::getIsEnterConfInAnonyConf() {
  return readLoginManagerInfo(
      [](const LoginManagerInfo& info) { return static_cast<int>(info.authInfo.isEnterConfInAnonyConf); });
}

int LoginManager::getIsJoinConfByLink() {
  return readLoginManagerInfo(
      [](const LoginManagerInfo& info) { return static_cast<int>(info.authInfo.isJoinConfByLink); });
}

void LoginManager::setIsJoinConfByLink(int value) {
  updateLoginManagerInfo([value](LoginManagerInfo& info) { info.authInfo.isJoinConfByLink = value; });
}

void LoginManager::setIsEnterConfInAnonyConf(int value) {
  const int previous = updateLoginManagerInfo([value](LoginManagerInfo& info) {
    const int old = info.authInfo.isEnterConfInAnonyConf;
    info.authInfo.isEnterConfInAnonyConf = value;
    return old;
  });
  LOGIC_LOG_INFO << "isEnterConfInAnonyConf from " << previous << " >>to>> " << value;
}

int LoginManager::getIsNetworkChange() {
  return readLoginManagerInfo(
      [](const LoginManagerInfo& info) { return static_cast<int>(info.authInfo.isNetworkChanged); });
}

void LoginManager::resetIsNetworkChange() {
  updateLoginManagerInfo([](LoginManagerInfo& info) { info.authInfo.isNetworkChanged = 0; });
}

int LoginManager::getAccessType() {
  return readLoginManagerInfo(
      [](const LoginManagerInfo& info) { return static_cast<int>(info.authInfo.networkMode.accessType); });
}

bool LoginManager::getIsConfigProxy() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) {
    return !info.proxyInfo.m_strProxyServer.empty() && info.proxyInfo.m_iProxyPort != 0;
  });
}

ProxyInfo LoginManager::getProxyInfo() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return info.proxyInfo; });
}

std::string LoginManager::getOriginServerInfo() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.reservedText1; });
}

std::string LoginManager::getSinkServerInfo() {
  return readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.reservedText2; });
}

// --- Process-wide values --------------------------------------------------------------------

std::string LoginManager::getChangedUserName() {
  std::lock_guard<std::mutex> lock(g_changedUserNameMutex);
  return g_changedUserName;
}

void LoginManager::setChangedUserName(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_changedUserNameMutex);
  g_changedUserName = name;
}

// --- Derived values --------------------------------------------------------------------------

void LoginManager::getCertInfo(LoginManagerCertInfo& certInfo) {
  std::string caPath;
  int32_t isVerify = 0;
  readLoginManagerInfo([&caPath, &isVerify](const LoginManagerInfo& info) {
    caPath = info.authInfo.caPath;
    isVerify = info.authInfo.isVerify;
    return 0;
  });
  // A path that does not fit leaves the field empty rather than cut.
  const int copyResult = strcpy_s(certInfo.caPath, sizeof(certInfo.caPath), caPath.c_str());
  if (copyResult != 0) {
    certInfo.caPath[0] = '\0';
    LOGIC_LOG_ERR << "secure func return err:" << copyResult;
  }
  certInfo.tlsMode = isVerify != 0 ? 1 : 0;
  certInfo.reserved = 0;
  LOGIC_LOG_INFO << "getCertInfo tlsMode: " << certInfo.tlsMode;
  LOGIC_LOG_INFO << "certpath Len: " << std::strlen(certInfo.caPath);
}

bool LoginManager::parseIpAndPort(const std::string& address, std::string& ip, int& port) {
  int parsedPort = 0;
  StringHelper::ParseIpAndPortV2(address, ip, parsedPort);
  port = parsedPort > 0 ? parsedPort : m_defaultPort;
  return true;
}

}  // namespace loginlogic

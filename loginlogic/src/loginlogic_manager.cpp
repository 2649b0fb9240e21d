// The login manager object, the two facade views of it, the login record's
// guarded access and the parameter bag of the main worker's commands.
#include "loginlogic_manager.h"

#include <new>

#include "loginlogic_exit_wiper.h"
#include "loginlogic_log.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {
ExitWiper<LoginManager> g_exitWiper;
}  // namespace

// --- The object -------------------------------------------------------------------

LoginManager& LoginManager::getInst() {
  // Built on first use under the runtime's guard and never destroyed: the
  // workers, the engine's and the conference module's threads call in until
  // the process is gone. Its secrets are wiped at exit (wipeSecretsAtExit).
  static LoginManager* const instance = g_exitWiper.watch(new LoginManager());
  return *instance;
}

LoginLogic& LoginLogic::getInst() { return LoginManager::getInst(); }

LoginLogicPrivate& LoginLogicPrivate::getInst() { return LoginManager::getInst(); }

LoginLogic::LoginLogic() = default;
LoginLogic::~LoginLogic() = default;
LoginLogicPrivate::LoginLogicPrivate() = default;
LoginLogicPrivate::~LoginLogicPrivate() = default;

LoginManager::LoginManager() {
  installAuthCheckers();
  // Copies of the live record are told from records built afresh by their serial.
  m_loginManagerInfo.hostStoreSerial = m_hostStoreSerial;
}

// Never runs for the one instance (see getInst).
LoginManager::~LoginManager() = default;

// The records go back to their defaults, whose assignments wipe the secrets
// they overwrite; each under the lock its readers take, one at a time.
void LoginManager::wipeSecretsAtExit() noexcept {
  {
    std::lock_guard<std::mutex> lock(m_infoMutex);
    m_loginManagerInfo = LoginManagerInfo();
  }
  {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_savedAuthInfo = AuthorizeInfoEnhance();
    m_savedProxyInfo = ProxyInfo();
    memset_s(&m_innerHttpProxy, sizeof(m_innerHttpProxy), 0, sizeof(m_innerHttpProxy));
  }
  m_callbackManager.wipeSecretsAtExit();
}

LoginManager::AuthChecker LoginManager::findAuthChecker(int authType) const {
  const auto found = m_authCheckers.find(authType);
  return found == m_authCheckers.end() ? AuthChecker() : found->second;
}

// --- The login record ---------------------------------------------------------------

LoginManagerInfo LoginManager::getLoginManagerInfo() const {
  std::lock_guard<std::mutex> lock(m_infoMutex);
  return m_loginManagerInfo;
}

void LoginManager::setLoginManagerInfo(const LoginManagerInfo& info) {
  // Copy outside the lock, so readers wait only for the swap.
  LoginManagerInfo replacement(info);
  std::lock_guard<std::mutex> lock(m_infoMutex);
  reapplyHostStores(replacement);
  std::swap(m_loginManagerInfo, replacement);
}

// --- Settings written on the host's thread --------------------------------------------

InnerHttpProxy LoginManager::getInnerHttpProxy() const {
  std::lock_guard<std::mutex> lock(m_settingsMutex);
  return m_innerHttpProxy;
}

void LoginManager::setInnerHttpProxy(const InnerHttpProxy& proxy) {
  std::lock_guard<std::mutex> lock(m_settingsMutex);
  m_innerHttpProxy = proxy;
}

std::string LoginManager::getLocalTakeoverAddr() const {
  std::lock_guard<std::mutex> lock(m_settingsMutex);
  return m_localTakeoverAddr;
}

void LoginManager::setLocalTakeoverAddr(const std::string& address) {
  std::lock_guard<std::mutex> lock(m_settingsMutex);
  m_localTakeoverAddr = address;
}

// --- The parameter bag ------------------------------------------------------------------

LoginDataGroup::LoginDataGroup(const AuthorizeInfoEnhance& authInfoIn, const ProxyInfo& proxyInfoIn,
                               CompletedCallback* callbackIn)
    : authInfo(authInfoIn), proxyInfo(proxyInfoIn), callback(callbackIn) {}

LoginDataGroup::LoginDataGroup(CompletedCallback* callbackIn) : callback(callbackIn) {}

LoginDataGroup::LoginDataGroup(const std::string& localIpIn) : localIp(localIpIn) {}

LoginDataGroup::LoginDataGroup(const std::string& localIpIn, const ProxyInfo& proxyInfoIn)
    : proxyInfo(proxyInfoIn), localIp(localIpIn) {}

LoginDataGroup::LoginDataGroup(const NuvletMobileVantrelStatus& status) : nuvletMobileVantrelStatus(status) {}

LoginDataGroup::~LoginDataGroup() = default;

LoginDataGroup* LoginDataGroup::Clone() const {
  // A copy that runs out of memory half way must not escape as an exception:
  // the poster treats null as "could not post".
  try {
    return new (std::nothrow) LoginDataGroup(*this);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace loginlogic

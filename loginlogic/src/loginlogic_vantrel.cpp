// The presence client's login record and its decisions on each new record.
#include "loginlogic_vantrel.h"

#include "loginlogic_exit_wiper.h"
#include "loginlogic_log.h"
#include "qor_commonlib/log_stream.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

using commonutil::CommonUtilPrivateManager;

ExitWiper<LoginVantrel> g_exitWiper;

// The IM library's log levels run the other way round from the SDK's.
int mapLogLevel(int sdkLevel) {
  switch (sdkLevel) {
    case 0:
      return 3;
    case 1:
      return 2;
    case 3:
      return 0;
    default:
      return 1;
  }
}

}  // namespace

// --- LoginVantrelInfo -------------------------------------------------------------------

LoginVantrelInfo::LoginVantrelInfo() = default;
LoginVantrelInfo::LoginVantrelInfo(const LoginVantrelInfo& other) = default;

LoginVantrelInfo& LoginVantrelInfo::operator=(const LoginVantrelInfo& other) {
  if (this != &other) {
    SecureWipe(authToken);
    loginFlag = other.loginFlag;
    clientType = other.clientType;
    account = other.account;
    authToken = other.authToken;
    isSupportNuvletSSO = other.isSupportNuvletSSO;
    maaAddr = other.maaAddr;
    localIp = other.localIp;
    isVerify = other.isVerify;
    caPath = other.caPath;
    enterForegroundCount = other.enterForegroundCount;
    clientVersion = other.clientVersion;
    proxyInfo = other.proxyInfo;
  }
  return *this;
}

LoginVantrelInfo::~LoginVantrelInfo() { SecureWipe(authToken); }

bool LoginVantrelInfo::isSupportLogin() const {
  return loginFlag == 1 && !authToken.empty() && !account.empty() && !maaAddr.empty();
}

void LoginVantrelInfo::toInfoLog() const {
  LOGIC_LOG_INFO << "loginFlag = " << loginFlag << ", clientType = " << clientType
                 << ", account = " << LogStream::FilterWord(account, 1) << ", authToken.len = " << authToken.size()
                 << ", isSupportNuvletSSO = " << isSupportNuvletSSO << ", maaAddr = " << maaAddr
                 << ", localIp = " << CommonUtilPrivateManager::FilterWord(localIp, commonutil::FILTER_WORD_TYPE_IP)
                 << ", enterForegroundCount = " << enterForegroundCount
                 << ", proxyServer = " << LogStream::FilterWord(proxyInfo.m_strProxyServer, 6)
                 << ", proxyPort = " << proxyInfo.m_iProxyPort << ", isVerify = " << isVerify
                 << ", caPath = " << LogStream::FilterWord(caPath, 4);
}

// --- LoginVantrel ------------------------------------------------------------------------

LoginVantrel& LoginVantrel::getInst() {
  // Never destroyed: the main worker hands it every change until the process is
  // gone. Its token is wiped at exit.
  static LoginVantrel* const instance = g_exitWiper.watch(new LoginVantrel());
  return *instance;
}

void LoginVantrel::wipeSecretsAtExit() noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  // The record's assignment wipes the token and the proxy password it overwrites.
  info_ = LoginVantrelInfo();
}

bool LoginVantrel::checkNeedReLogin(const LoginVantrelInfo& newInfo, const LoginVantrelInfo& oldInfo) {
  return newInfo.account != oldInfo.account || newInfo.maaAddr != oldInfo.maaAddr ||
         newInfo.localIp != oldInfo.localIp || newInfo.isVerify != oldInfo.isVerify ||
         newInfo.caPath != oldInfo.caPath || !newInfo.proxyInfo.equal(oldInfo.proxyInfo) ||
         newInfo.enterForegroundCount != oldInfo.enterForegroundCount;
}

// Loading the IM library is not built yet, so it counts as absent: the client
// stays inactive, as on a system without the library, and may be retried.
int LoginVantrel::init() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (inited_) {
    LOGIC_LOG_INFO << "vantrel init already";
    return 0;
  }
  LOGIC_LOG_WARN << "vantrel IM library loader not available yet";
  hasImLib_ = false;
  LOGIC_LOG_INFO << "load IM library failed, no need start IM";
  return 1;
}

bool LoginVantrel::hasImLib() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hasImLib_;
}

void LoginVantrel::setLogParams(const std::string& logPath, int logLevel, int fileSizeKb, int fileCount) {
  std::lock_guard<std::mutex> lock(mutex_);
  logPath_ = logPath;
  logLevel_ = mapLogLevel(logLevel);
  logFileSizeKb_ = fileSizeKb;
  logFileCount_ = fileCount;
  // Without the library there is nobody to hand them to; they wait for init.
}

LoginVantrelInfo LoginVantrel::getLoginInfo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return info_;
}

std::string LoginVantrel::getLogPath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logPath_;
}

int LoginVantrel::getLogLevel() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logLevel_;
}

int LoginVantrel::doLoginVantrelInfoChange(const LoginVantrelInfo& info) {
  info.toInfoLog();
  LoginVantrelInfo oldInfo;
  LOGINLOGIC_E_IM_STATUS status = LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    oldInfo = info_;
    info_ = info;
    status = status_;
  }
  const bool oldCan = oldInfo.isSupportLogin();
  const bool newCan = info.isSupportLogin();
  if (oldCan && newCan) {
    if (status != LOGINLOGIC_E_IM_STATUS_LOGIN_ED) {
      LOGIC_LOG_INFO << "need login, status = " << status;
    } else if (!checkNeedReLogin(info, oldInfo)) {
      LOGIC_LOG_INFO << "no need Relogin";
      return 0;
    } else {
      LOGIC_LOG_INFO << "need ReLogin";
    }
  } else if (oldCan) {
    LOGIC_LOG_INFO << "need logout";
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED;
  } else if (newCan) {
    LOGIC_LOG_INFO << "need login";
  } else {
    LOGIC_LOG_INFO << "old and new info not support login, do nothing.";
    return 0;
  }
  // The message thread that carries out logins and logouts is not built yet.
  LOGIC_LOG_WARN << "vantrel message thread not available yet, nothing queued";
  return 0;
}

void LoginVantrel::kickout() { LOGIC_LOG_WARN << "vantrel kick-out not available yet, nothing queued"; }

LOGINLOGIC_E_IM_STATUS LoginVantrel::getStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

// No device list is kept before the client can log in.
std::string LoginVantrel::getTerminalStatus() const { return std::string(); }

}  // namespace loginlogic

// The conference IM client's login record and its decisions on each new record.
#include "loginlogic_confim.h"

#include "loginlogic_exit_wiper.h"
#include "loginlogic_log.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

LoginConfImInfo::LoginConfImInfo() = default;
LoginConfImInfo::LoginConfImInfo(const LoginConfImInfo& other) = default;

LoginConfImInfo& LoginConfImInfo::operator=(const LoginConfImInfo& other) {
  if (this != &other) {
    SecureWipe(accessToken);
    localIp = other.localIp;
    maaAddr = other.maaAddr;
    uuid = other.uuid;
    accessToken = other.accessToken;
    caPath = other.caPath;
    isVerify = other.isVerify;
    isGrayUser = other.isGrayUser;
    proxyInfo = other.proxyInfo;
    useSignalProxy = other.useSignalProxy;
    isInConf = other.isInConf;
    isImDisable = other.isImDisable;
  }
  return *this;
}

LoginConfImInfo::~LoginConfImInfo() { SecureWipe(accessToken); }

bool LoginConfImInfo::isSupportLogin() const {
  return !isImDisable && !maaAddr.empty() && !uuid.empty() && !accessToken.empty();
}

bool LoginConfImInfo::equal(const LoginConfImInfo& other) const {
  return localIp == other.localIp && maaAddr == other.maaAddr && uuid == other.uuid &&
         accessToken == other.accessToken && caPath == other.caPath && isVerify == other.isVerify &&
         isGrayUser == other.isGrayUser && proxyInfo.equal(other.proxyInfo) && isImDisable == other.isImDisable;
}

LoginConfImInterface* LoginConfImInterface::GetInstance() { return LoginConfIm::GetInstance(); }

}  // namespace loginlogic

using loginlogic::LoginConfImInfo;

namespace {
loginlogic::ExitWiper<LoginConfIm> g_exitWiper;
}  // namespace

LoginConfIm* LoginConfIm::GetInstance() {
  // Never destroyed: the main worker hands it every change until the process is
  // gone. Its token is wiped at exit.
  static LoginConfIm* const instance = g_exitWiper.watch(new LoginConfIm());
  return instance;
}

void LoginConfIm::wipeSecretsAtExit() noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  // The record's assignment wipes the token and the proxy password it overwrites.
  info_ = LoginConfImInfo();
}

// The event thread and the IM library are not built yet: the client is only
// marked initialised, so a second call is recognised.
void LoginConfIm::Init() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (initialised_) {
    LOGIC_LOG_INFO << "confIm init already";
    return;
  }
  initialised_ = true;
  LOGIC_LOG_INFO << "init confIm module";
  LOGIC_LOG_WARN << "confIm event thread not available yet";
}

int32_t LoginConfIm::UnInit() {
  LOGIC_LOG_WARN << "confIm uninit not available yet";
  return 1;
}

// Kept for the IM library, which is not there yet to take them: reported as not done.
int32_t LoginConfIm::SetLogParams(const std::string& logPath, int32_t level, int32_t fileSizeKb, int32_t fileCount) {
  std::lock_guard<std::mutex> lock(mutex_);
  logPath_ = logPath;
  logLevel_ = level;
  logFileSizeKb_ = fileSizeKb;
  logFileCount_ = fileCount;
  LOGIC_LOG_WARN << "confIm library log not available yet";
  return 1;
}

void LoginConfIm::OnLoginInfoChanged(const LoginConfImInfo& info) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (info_.equal(info)) {
    return;
  }
  const bool oldCan = info_.isSupportLogin();
  const bool newCan = info.isSupportLogin();
  if (!newCan && info.isInConf != 0) {
    // A running IM login is not disturbed during a conference: the record stays.
    LOGIC_LOG_INFO << "OnLoginInfoChanged nosupport login but in conf, ignore.";
    return;
  }
  info_ = info;
  LOGIC_LOG_INFO << "OnLoginInfoChanged oldCanLogin = " << oldCan << ", newCanLogin = " << newCan
                 << ", status = " << status_;
  // Logins, logouts and re-logins run on the event thread, which is not built yet.
  LOGIC_LOG_WARN << "confIm event thread not available yet, nothing queued";
}

int32_t LoginConfIm::GetLoginStatus() {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

bool LoginConfIm::isInitialised() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return initialised_;
}

LoginConfImInfo LoginConfIm::getLoginInfo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return info_;
}

std::string LoginConfIm::getLogPath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logPath_;
}

// The conference IM client: its login record, its start, its decisions on each
// new record, its event list and event thread, and its status.
#include "loginlogic_confim.h"

#include <utility>

#include "loginlogic_exit_wiper.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "qor_conf_im/qor_conf_im.h"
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

using loginlogic::ConfImEvent;
using loginlogic::LoginConfImInfo;

namespace {

constexpr const char* kTimerName = "LoginConfIm::Init";

loginlogic::ExitWiper<LoginConfIm> g_exitWiper;

}  // namespace

LoginConfIm* LoginConfIm::GetInstance() {
  // Never destroyed: its event thread, its timers and the IM library's callback
  // threads may still reach it while the process exits. Its tokens are wiped at exit.
  static LoginConfIm* const instance = g_exitWiper.watch(new LoginConfIm());
  return instance;
}

void LoginConfIm::wipeSecretsAtExit() noexcept {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The record's assignment and destructor wipe the tokens they drop.
  info_ = LoginConfImInfo();
  events_.clear();
}

void LoginConfIm::Init() {
  if (initialised_.exchange(true)) {
    LOGIC_LOG_INFO << "confIm init already";
    return;
  }
  LOGIC_LOG_INFO << "init confIm module";
  // No step stops the next: whatever could be created does its part.
  const int semResult = MIRT_SemInit(&semaphore_, 0, 0);
  if (semResult != 0) {
    LOGIC_LOG_ERR << "int msg sem failed. retVal = " << semResult;
  }
  heartbeatTimer_ = MIRT_CreateRelTimerM(&LoginConfIm::OnHeartbeatTimer, MIRT_TIMER_ONCE, kTimerName);
  if (heartbeatTimer_ == 0) {
    LOGIC_LOG_ERR << "create heartbeat timer error";
  }
  delayLoginTimer_ = MIRT_CreateRelTimerM(&LoginConfIm::OnDelayLoginTimer, MIRT_TIMER_ONCE, kTimerName);
  if (delayLoginTimer_ == 0) {
    LOGIC_LOG_ERR << "create delay login timer error";
  }
  MIRT_THREAD_HANDLE thread = 0;
  const int threadResult = MIRT_PthreadCreate(&thread, nullptr, &LoginConfIm::ThreadEntry, nullptr);
  if (threadResult != 0) {
    LOGIC_LOG_ERR << "create confIm process thread failed. error = " << threadResult;
  } else {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    thread_ = thread;
  }
  ConfImRegisterHeartBeatCallback(&LoginConfIm::OnHeartBeatCallback);
  ConfImRegisterTlsErrorCallback(&LoginConfIm::OnTlsErrorCallback);
  ConfImRegisterStopHeartBeatCallBack(&LoginConfIm::OnStopHeartBeatCallback);
  ConfImInit();
}

int32_t LoginConfIm::UnInit() {
  LOGIC_LOG_INFO << "uninit confIm module";
  ConfImEvent quit;
  quit.type = loginlogic::CONFIM_EVT_QUIT;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    quit.info = info_;
  }
  // At the front: the thread ends before anything still queued runs.
  PostEvent(std::move(quit), false);
  return ConfImUnInit();
}

int32_t LoginConfIm::SetLogParams(const std::string& logPath, int32_t level, int32_t fileSizeKb, int32_t fileCount) {
  // The library knows the levels 0 to 3; anything else gets its default, 2.
  const int32_t mapped = (level >= 0 && level <= 3) ? level : 2;
  const int32_t result = ConfImSetLogParams(logPath.c_str(), mapped, fileSizeKb, fileCount);
  LOGIC_LOG_INFO << "confIm set log params, level = " << mapped << ", ret = " << result;
  return result;
}

void LoginConfIm::OnLoginInfoChanged(const LoginConfImInfo& info) {
  bool oldCan = false;
  bool newCan = false;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (info_.equal(info)) {
      return;
    }
    oldCan = info_.isSupportLogin();
    newCan = info.isSupportLogin();
    if (!newCan && info.isInConf != 0) {
      // A running IM login is not disturbed during a conference: the record stays.
      LOGIC_LOG_INFO << "OnLoginInfoChanged nosupport login but in conf, ignore.";
      return;
    }
    info_ = info;
  }
  // Outside the lock: stopping the timer waits for a running expiry, which
  // takes the lock to read the record.
  CancelDelayLogin();

  std::lock_guard<std::recursive_mutex> lock(mutex_);
  LOGIC_LOG_INFO << "OnLoginInfoChanged oldCanLogin = " << oldCan << ", newCanLogin = " << newCan
                 << ", status = " << status_;
  const bool loggedIn = status_ == loginlogic::LOGIN_CONFIM_STATUS_LOGINED;
  const bool active = loggedIn || status_ == loginlogic::LOGIN_CONFIM_STATUS_LOGINING;
  if (newCan) {
    if (oldCan && loggedIn) {
      PostEvent(ConfImEvent{loginlogic::CONFIM_EVT_LOGOUT, LoginConfImInfo()}, true);
    }
    PostLogin(info_);
  } else if (active) {
    PostEvent(ConfImEvent{loginlogic::CONFIM_EVT_LOGOUT, LoginConfImInfo()}, true);
  }
}

int32_t LoginConfIm::GetLoginStatus() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return status_;
}

bool LoginConfIm::isInitialised() const { return initialised_.load(); }

LoginConfImInfo LoginConfIm::getLoginInfo() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return info_;
}

void LoginConfIm::SetLoginStatus(int32_t status) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  LOGIC_LOG_INFO << "confIm login status changed from " << status_ << " to " << status << ".";
  status_ = status;
  // Also for an unchanged value: the host's view is rebuilt on the main worker.
  loginlogic::MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [] { loginlogic::LoginManager::getInst().onConfImStatusChange(); });
}

void LoginConfIm::PostEvent(ConfImEvent event, bool atBack) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (quitQueued_ || !initialised_.load()) {
      // The event thread is ending, gone or never started (the client is
      // switched off in the configuration): nothing queued now would run, and
      // record changes, callbacks and timers would fill the list without end,
      // each event with its copy of the token.
      return;
    }
    quitQueued_ = event.type == loginlogic::CONFIM_EVT_QUIT;
    if (atBack) {
      events_.push_back(std::move(event));
    } else {
      events_.push_front(std::move(event));
    }
  }
  MIRT_SemPost(&semaphore_);
}

void LoginConfIm::PostLogin(const LoginConfImInfo& info) {
  PostEvent(ConfImEvent{loginlogic::CONFIM_EVT_LOGIN, info}, true);
}

void* LoginConfIm::ThreadEntry(void* /*arg*/) {
  GetInstance()->ProcessThread();
  return nullptr;
}

void LoginConfIm::ProcessThread() {
  for (;;) {
    MIRT_SemWait(&semaphore_);
    // The list is drained before the next wait, so a wake-up may find it empty.
    for (;;) {
      ConfImEvent event;
      {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        eventRunning_ = false;
        if (events_.empty()) {
          break;
        }
        event = std::move(events_.front());
        events_.pop_front();
        if (event.type == loginlogic::CONFIM_EVT_QUIT) {
          LOGIC_LOG_INFO << "confIm process thread quit";
          return;
        }
        eventRunning_ = true;
      }
      RunEvent(event);
    }
  }
}

void LoginConfIm::RunEvent(ConfImEvent& event) {
  switch (event.type) {
    case loginlogic::CONFIM_EVT_LOGIN:
      Login(std::move(event.info));
      break;
    case loginlogic::CONFIM_EVT_LOGOUT:
      Logout();
      break;
    case loginlogic::CONFIM_EVT_HEARTBEAT:
      OnHeartbeat();
      break;
    case loginlogic::CONFIM_EVT_HEARTBEAT_TIMEOUT:
      OnHeartbeatTimeOut();
      break;
    case loginlogic::CONFIM_EVT_STOP_HEARTBEAT:
      ConfImStopHeartBeat();
      break;
    default:
      break;
  }
}

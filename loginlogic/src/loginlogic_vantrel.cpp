// The presence client's login record, its start and stop, the log parameters
// and its decisions on each new record.
#include "loginlogic_vantrel.h"

#include "loginlogic_exit_wiper.h"
#include "loginlogic_log.h"
#include "qor_commonlib/log_stream.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

using commonutil::CommonUtilPrivateManager;

// Loads the IM library, starts and stops the client around it, and turns each new login record
// into queued logouts and logins. Library callbacks and callers on other threads put VantrelMsg
// records on one queue, which the message thread works off. mutex_ guards the records, status,
// entry points and log parameters; it is released before the library is called, so the methods
// here work on copies taken under it. initMutex_ serialises init, unInit and setLogParams and is
// taken before mutex_. init must come first for logins to be carried out, and hasImLib tells
// whether the client really became active.
ExitWiper<LoginVantrel> g_exitWiper;

constexpr const char* kTimerName = "loginlogic::LoginVantrel::init";

// The IM library's log levels run the other way round from the SDK's.
int mapLogLevel(int sdkLevel) {
  // SDK levels 0, 1, 2 and 3 become 3, 2, 1 and 0. Level 2 takes the default branch, as does a
  // level outside the range.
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

// The slot's own type decides the signature the address is cast to. Nothing checks it against the
// library, so the name and the slot must match in each call.
template <class Fn>
bool resolve(HMODULE library, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(GetProcAddress(library, name));
  if (slot == nullptr) {
    LOGIC_LOG_ERR << "Load Im library failed, no entry point " << name;
    return false;
  }
  return true;
}

bool resolveAll(HMODULE library, VantrelEntryPoints& e) {
  // The && chain stops at the first name not found, so the log names just that one and the later
  // slots stay null. The caller must drop the whole set on false.
  return resolve(library, "ImInit", e.imInit) && resolve(library, "ImSetLogParams", e.imSetLogParams) &&
         resolve(library, "ImUnInit", e.imUnInit) && resolve(library, "ImConnectToServer", e.imConnectToServer) &&
         resolve(library, "ImLogin", e.imLogin) && resolve(library, "ImFreeAck", e.imFreeAck) &&
         resolve(library, "ImLogout", e.imLogout) && resolve(library, "ImKickOut", e.imKickOut) &&
         resolve(library, "RegisterKickOutCallback", e.registerKickOut) &&
         resolve(library, "RegisterHeartBeatCallback", e.registerHeartBeat) &&
         resolve(library, "RegisterLogoutCallback", e.registerLogout) &&
         resolve(library, "RegisterTlsConnectCallback", e.registerTlsConnect) &&
         resolve(library, "RegisterMulitDeviceOptCallback", e.registerMulitDeviceOpt) &&
         resolve(library, "RegisterGeneralNotifyCallback", e.registerGeneralNotify);
}

// --- The library's callbacks, on its own thread: they only queue ---------------------

int OnVantrelKickoutCallback() {
  LOGIC_LOG_INFO << "vantrel kickout, do nothing.";
  return 0;
}

int OnVantrelHeartBeatCallback();
int OnVantrelLogoutCallback() {
  // Left without effect on purpose: queueing the server logout would stop the
  // heartbeat timer, the client's only way back after a logout on the server.
  return 0;
}
int OnVantrelTlsConnectCallback(uint32_t value);
int OnMulitDeviceOptCallback(const char* text, int32_t clientType, uint32_t value1, uint32_t value2, int32_t optType,
                             const char* appId);
int OnGeneralNotifyCallback(const char* text, int32_t type, const char* text2);

}  // namespace

// Reaches the private queue for the library's callbacks.
struct VantrelCallbacks {
  // The struct stands outside the unnamed namespaces because LoginVantrel names it as a friend in
  // loginlogic; inside one it would be another type without access to SendMsgToProcess. False asks
  // for the back of the queue, which keeps callbacks in the order they arrived.
  static void queue(VantrelMsg msg) { LoginVantrel::getInst().SendMsgToProcess(std::move(msg), false); }
};

namespace {

int OnVantrelHeartBeatCallback() {
  VantrelMsg msg;
  msg.kind = VANTREL_MSG_HEARTBEAT;
  VantrelCallbacks::queue(std::move(msg));
  return 0;
}

int OnVantrelTlsConnectCallback(uint32_t value) {
  VantrelMsg msg;
  msg.kind = VANTREL_MSG_TLS_CONNECT;
  // The unsigned value travels in the signed param: 4294967295 arrives as -1.
  msg.param = static_cast<int32_t>(value);
  VantrelCallbacks::queue(std::move(msg));
  return 0;
}

int OnMulitDeviceOptCallback(const char* text, int32_t clientType, uint32_t value1, uint32_t value2, int32_t optType,
                             const char* appId) {
  VantrelMsg msg;
  msg.kind = VANTREL_MSG_MULTI_DEVICE;
  // A failed allocation queues no record, which the message thread ignores.
  msg.device.reset(new (std::nothrow) VantrelMulitDeviceOptInfo());
  if (msg.device) {
    // The record is read later on another thread, so it keeps copies of the texts and not the
    // library's pointers. A null text becomes an empty one.
    msg.device->text = text != nullptr ? text : "";
    msg.device->clientType = clientType;
    msg.device->value1 = value1;
    msg.device->value2 = value2;
    msg.device->optType = optType;
    msg.device->appId = appId != nullptr ? appId : "";
  }
  VantrelCallbacks::queue(std::move(msg));
  return 0;
}

int OnGeneralNotifyCallback(const char* text, int32_t type, const char* text2) {
  VantrelMsg msg;
  msg.kind = VANTREL_MSG_GENERAL_NOTIFY;
  msg.notice.reset(new (std::nothrow) VantrelGeneralNotifyInfo());
  if (msg.notice) {
    msg.notice->text = text != nullptr ? text : "";
    msg.notice->type = type;
    msg.notice->text2 = text2 != nullptr ? text2 : "";
  }
  VantrelCallbacks::queue(std::move(msg));
  return 0;
}

}  // namespace

// --- LoginVantrelInfo -------------------------------------------------------------------

LoginVantrelInfo::LoginVantrelInfo() = default;
LoginVantrelInfo::LoginVantrelInfo(const LoginVantrelInfo& other) = default;

// Written out so that the old token is wiped before the new one replaces it. The self check is
// needed for that: a record assigned to itself would wipe the token it is about to copy. A field
// added to the class must be added here too, or assignments will leave its old value in place,
// while the defaulted copy constructor takes it along.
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

// --- The lock ------------------------------------------------------------------------------

VantrelMutex::VantrelMutex() {
  if (MIRT_MutexInitRecursive(block_, 0) != 0) {
    LOGIC_LOG_ERR << "vantrel mutex init failed";
  }
}
void VantrelMutex::lock() { MIRT_MutexLock(block_); }
void VantrelMutex::unlock() { MIRT_MutexUnLock(block_); }

// --- LoginVantrel ------------------------------------------------------------------------

LoginVantrel::LoginVantrel() {
  if (MIRT_SemInit(&semaphore_, 0, 0) != 0) {
    LOGIC_LOG_ERR << "vantrel semaphore init failed";
  }
}

LoginVantrel& LoginVantrel::getInst() {
  // Never destroyed: the message thread, the library's callbacks and the timers
  // may still run at exit. Its secrets are wiped at exit.
  static LoginVantrel* const instance = g_exitWiper.watch(new LoginVantrel());
  return *instance;
}

void LoginVantrel::wipeSecretsAtExit() noexcept {
  std::lock_guard<VantrelMutex> lock(mutex_);
  // The records' assignments wipe the tokens they overwrite.
  info_ = LoginVantrelInfo();
  lastCheckedInfo_ = LoginVantrelInfo();
  // Each queued message holds a login record of its own, whose destructor wipes its token.
  messages_.clear();
}

// Any difference in one of these fields is enough, so a foreground count going from 3 to 4 forces
// a new login by itself. A changed token, client type or client version alone does not: the
// running session is kept and the new values wait in info_ for a later login.
bool LoginVantrel::checkNeedReLogin(const LoginVantrelInfo& newInfo, const LoginVantrelInfo& oldInfo) {
  return newInfo.account != oldInfo.account || newInfo.maaAddr != oldInfo.maaAddr ||
         newInfo.localIp != oldInfo.localIp || newInfo.isVerify != oldInfo.isVerify ||
         newInfo.caPath != oldInfo.caPath || !newInfo.proxyInfo.equal(oldInfo.proxyInfo) ||
         newInfo.enterForegroundCount != oldInfo.enterForegroundCount;
}

bool LoginVantrel::loginLoadImLib() {
  std::lock_guard<VantrelMutex> lock(mutex_);
  // A library already loaded is kept along with its entry points.
  if (library_ != nullptr) {
    return true;
  }
  LOGIC_LOG_INFO << "begin load IM lib";
  HMODULE library = LoadLibrary(QOR_IM_JSON_LIBRARY_NAME);
  if (library == nullptr) {
    LOGIC_LOG_ERR << "LoadLibrary im failed, " << win32compat::GetLoadLibraryError();
    return false;
  }
  // Resolved into a local first, so entries_ never holds a partly filled set. When a name is
  // missing the library is released and the members stay untouched, and the next init tries again
  // from the start.
  VantrelEntryPoints resolved;
  if (!resolveAll(library, resolved)) {
    FreeLibrary(library);
    return false;
  }
  library_ = library;
  entries_ = resolved;
  return true;
}

// Called by init under initMutex_, once the library and all its entry points are in place. It
// works on copies of the entry points and log parameters, so mutex_ is free while the library
// runs.
void LoginVantrel::startModule() {
  const VantrelEntryPoints e = entryPoints();
  const VantrelLogParams params = logParams();
  // Before imInit, so that the library starts with the parameters stored so far. A setLogParams
  // call made before loading takes effect here.
  e.imSetLogParams(params.path.c_str(), params.level, params.fileSizeKb, params.fileCount);
  e.imInit();
  e.registerHeartBeat(&OnVantrelHeartBeatCallback);
  e.registerKickOut(&OnVantrelKickoutCallback);
  e.registerLogout(&OnVantrelLogoutCallback);
  e.registerTlsConnect(&OnVantrelTlsConnectCallback);
  e.registerMulitDeviceOpt(&OnMulitDeviceOptCallback);
  e.registerGeneralNotify(&OnGeneralNotifyCallback);

  {
    // A start after a stop of a client that never started: the queue is open again.
    std::lock_guard<VantrelMutex> lock(mutex_);
    quitQueued_ = false;
  }
  {
    std::lock_guard<std::mutex> lock(threadEndMutex_);
    // Set before the thread is created, since the thread clears it as it ends. Set afterwards, it
    // could overwrite that and make unInit wait its full time for a thread already gone.
    threadRunning_ = true;
  }
  const int threadResult = MIRT_PthreadCreate(&thread_, nullptr, &LoginVantrel::messageThreadMain, this);
  if (threadResult != 0) {
    LOGIC_LOG_ERR << "vantrel message thread not started, ret = " << threadResult;
    std::lock_guard<std::mutex> lock(threadEndMutex_);
    // No thread will clear the flag now; left true, it would make unInit wait for nothing.
    threadRunning_ = false;
  }
  // Both timers fire once per start. A handle of 0 means that creation failed, which the check
  // below relies on.
  heartBeatTimer_.store(MIRT_CreateRelTimerM(&LoginVantrel::OnHeartBeatTimer, MIRT_TIMER_ONCE, kTimerName));
  delayReloginTimer_.store(MIRT_CreateRelTimerM(&LoginVantrel::OnDelayRelogin, MIRT_TIMER_ONCE, kTimerName));
  if (threadResult != 0 || heartBeatTimer_.load() == 0 || delayReloginTimer_.load() == 0) {
    // A client without its thread or a timer would take logins it can never
    // carry out or retry: it stays inactive.
    LOGIC_LOG_ERR << "vantrel thread or timers not created, IM stays inactive";
    return;
  }
  // Set last, so whoever reads true can count on the thread and both timers.
  hasImLib_.store(true);
}

// Returns 1 only when the library or one of its entry points cannot be had; inited_ stays false
// then, and a later call tries again. 0 does not prove an active client: if the thread or a timer
// failed in startModule, hasImLib stays false all the same.
int LoginVantrel::init() {
  std::lock_guard<std::mutex> initLock(initMutex_);
  if (inited_) {
    LOGIC_LOG_INFO << "vantrel init already";
    return 0;
  }
  if (!loginLoadImLib()) {
    hasImLib_.store(false);
    LOGIC_LOG_INFO << "load IM library failed, no need start IM";
    return 1;
  }
  LOGIC_LOG_INFO << "init vantrel module";
  startModule();
  // unInit does not reset this flag, so once it is set further calls return 0 without starting
  // anything.
  inited_ = true;
  return 0;
}

// Stops in a fixed order: mark the client inactive, stop the timers, queue the quit, wait for the
// thread, and only then release the library. initMutex_ is held throughout, so an init or
// setLogParams on another thread waits until the stop is over.
void LoginVantrel::unInit() {
  std::lock_guard<std::mutex> initLock(initMutex_);
  LOGIC_LOG_INFO << "vantrel uninit";
  hasImLib_.store(false);
  stopTimer(heartBeatTimer_.load());
  stopTimer(delayReloginTimer_.load());
  VantrelMsg quit;
  quit.kind = VANTREL_MSG_QUIT;
  quit.info = currentInfo();
  // True puts the quit at the front, ahead of the work still waiting, so the thread need not
  // finish that first.
  SendMsgToProcess(std::move(quit), true);

  bool ended = false;
  {
    std::unique_lock<std::mutex> lock(threadEndMutex_);
    // The flag is tested before waiting, so a client whose thread never started passes at once.
    // Otherwise the wait lasts until the thread reports its end or threadEndWait_, five seconds by
    // default, has run out.
    ended = threadEnded_.wait_for(lock, threadEndWait_, [this] { return !threadRunning_; });
  }
  if (!ended) {
    // The thread may be inside the library: releasing it would pull the code
    // from under it.
    LOGIC_LOG_ERR << "vantrel message thread still running, IM library kept";
    return;
  }
  if (thread_ != 0) {
    // The flag is cleared while the thread is still on its way out; the join waits for its last
    // steps, so none of its code runs on after this. A thread never created has handle 0 and is
    // skipped.
    MIRT_PthreadJoin(thread_, nullptr);
    thread_ = 0;
  }
  // The message in progress may have armed one again.
  stopTimer(heartBeatTimer_.load());
  stopTimer(delayReloginTimer_.load());
  HMODULE library = nullptr;
  {
    // The handle and entry points are cleared together under the lock, so that nobody can copy a
    // pointer into a library about to go. The release itself follows outside the lock.
    std::lock_guard<VantrelMutex> lock(mutex_);
    messages_.clear();
    library = library_;
    library_ = nullptr;
    entries_ = VantrelEntryPoints();
  }
  if (library != nullptr) {
    FreeLibrary(library);
  }
}

bool LoginVantrel::hasImLib() const { return hasImLib_.load(); }

void LoginVantrel::setLogParams(const std::string& logPath, int logLevel, int fileSizeKb, int fileCount) {
  // The start lock keeps the library loaded for the call: unInit releases it
  // under that lock. The client's own lock is not held across the call, since
  // the library's threads take it in their callbacks while the library may
  // hold locks of its own.
  std::lock_guard<std::mutex> initLock(initMutex_);
  ImSetLogParamsFn setParams = nullptr;
  VantrelLogParams params;
  {
    std::lock_guard<VantrelMutex> lock(mutex_);
    logPath_ = logPath;
    // Stored already mapped: SDK level 3 is kept as 0, and getLogLevel then returns 0, not 3.
    logLevel_ = mapLogLevel(logLevel);
    logFileSizeKb_ = fileSizeKb;
    logFileCount_ = fileCount;
    // Null while no library is loaded. The values are then only stored, and startModule hands them
    // over.
    setParams = entries_.imSetLogParams;
    params = VantrelLogParams{logPath_, logLevel_, logFileSizeKb_, logFileCount_};
  }
  if (setParams != nullptr) {
    setParams(params.path.c_str(), params.level, params.fileSizeKb, params.fileCount);
  }
}

VantrelLogParams LoginVantrel::logParams() const {
  std::lock_guard<VantrelMutex> lock(mutex_);
  return VantrelLogParams{logPath_, logLevel_, logFileSizeKb_, logFileCount_};
}

LoginVantrelInfo LoginVantrel::getLoginInfo() const { return currentInfo(); }

std::string LoginVantrel::getLogPath() const {
  std::lock_guard<VantrelMutex> lock(mutex_);
  return logPath_;
}

int LoginVantrel::getLogLevel() const {
  std::lock_guard<VantrelMutex> lock(mutex_);
  return logLevel_;
}

// Compares whether the old and the new record allow a login. Both do: log in if not logged in,
// else log out and in again when checkNeedReLogin finds a difference. Only the old one does: log
// out. Only the new one does: log in. Neither does: nothing is queued. It returns before any of
// the queued work is known to have succeeded.
int LoginVantrel::doLoginVantrelInfoChange(const LoginVantrelInfo& info) {
  info.toInfoLog();
  LoginVantrelInfo oldInfo;
  LOGINLOGIC_E_IM_STATUS status = LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED;
  {
    std::lock_guard<VantrelMutex> lock(mutex_);
    // Reading the old record and storing the new one happen under one lock, so of two callers at
    // once each compares with the record it really replaced. The status is read in the same step.
    oldInfo = info_;
    info_ = info;
    status = status_;
  }
  const bool oldCan = oldInfo.isSupportLogin();
  const bool newCan = info.isSupportLogin();
  // Each message gets its own copy of the record, so a later change of info_ does not alter work
  // already queued. All go to the back, which keeps a logout ahead of the login queued after it.
  auto queue = [this, &info](int32_t kind) {
    VantrelMsg msg;
    msg.kind = kind;
    msg.info = info;
    SendMsgToProcess(std::move(msg), false);
  };
  if (oldCan && newCan) {
    if (status != LOGINLOGIC_E_IM_STATUS_LOGIN_ED) {
      // The login queued here takes the place of a delayed retry; left armed, the timer could
      // start a second attempt after it.
      stopTimer(delayReloginTimer_.load());
      LOGIC_LOG_INFO << "need login, status = " << status;
      queue(VANTREL_MSG_LOGIN);
    } else if (!checkNeedReLogin(info, oldInfo)) {
      LOGIC_LOG_INFO << "no need Relogin";
    } else {
      stopTimer(delayReloginTimer_.load());
      // Two messages, logout first: the session built on the old values must end before the new
      // login begins.
      queue(VANTREL_MSG_LOGOUT);
      LOGIC_LOG_INFO << "need ReLogin";
      queue(VANTREL_MSG_LOGIN);
    }
  } else if (oldCan) {
    stopTimer(delayReloginTimer_.load());
    LOGIC_LOG_INFO << "need logout";
    // The status drops here already, without waiting for the message thread to reach the logout.
    setStatus(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED);
    queue(VANTREL_MSG_LOGOUT);
  } else if (newCan) {
    stopTimer(delayReloginTimer_.load());
    LOGIC_LOG_INFO << "need login";
    queue(VANTREL_MSG_LOGIN);
  } else {
    LOGIC_LOG_INFO << "old and new info not support login, do nothing.";
  }
  return 0;
}

// Only queues the request, so the caller learns nothing of its outcome.
void LoginVantrel::kickout() {
  VantrelMsg msg;
  msg.kind = VANTREL_MSG_KICKOUT;
  SendMsgToProcess(std::move(msg), false);
}

LOGINLOGIC_E_IM_STATUS LoginVantrel::getStatus() const {
  std::lock_guard<VantrelMutex> lock(mutex_);
  return status_;
}

// Returns a full copy, token included; the copy's destructor wipes that token, so callers have
// nothing to clean up.
LoginVantrelInfo LoginVantrel::currentInfo() const {
  std::lock_guard<VantrelMutex> lock(mutex_);
  return info_;
}

// A copy for calls made without the lock. All its pointers are null before loading and after a
// completed unInit, and they are good only as long as the library stays loaded.
VantrelEntryPoints LoginVantrel::entryPoints() const {
  std::lock_guard<VantrelMutex> lock(mutex_);
  return entries_;
}

}  // namespace loginlogic

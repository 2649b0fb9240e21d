// The scriptable stand-in of the conference IM library. Each call is journalled
// with copies of what its records point to and answered from the script; the
// callbacks run on a thread of its own, never inside a call, and its lock is
// never held while a callback or a held connect waits, so callbacks may call
// back into it.
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform_common/call_journal.h"
#include "platform_common/callback_thread.h"
#include "platform_common/result_codes.h"
#include "qor_conf_im/qor_conf_im.h"
#include "qor_conf_im/testing.h"
#include "qor_os_adapter/mirt.h"

namespace {

using qor_conf_im_testing::ConnectCall;
using qor_conf_im_testing::LoginCall;

struct AddressScript {
  int connectResult = 0;
  int loginResult = 0;
  int32_t loginErrorCode = 0;
};

// Keeps a null pointer (nothing) apart from an empty text (""), so a test can tell which of the
// two the caller passed.
std::optional<std::string> CopyText(const char* text) {
  if (text == nullptr) {
    return std::nullopt;
  }
  return std::string(text);
}

std::optional<SecureString> CopySecret(const char* text) {
  if (text == nullptr) {
    return std::nullopt;
  }
  return SecureString(text);
}

// Holds the state behind both the library's entry points and the test controls. mutex_ guards the
// scripts, the current connection, the typed call lists and the callback pointers; holdMutex_
// guards only the hold on connects. The two are not taken together. journal_ and codes_ are also
// used without mutex_, so it is not what protects them.
class ConfImLibrary {
 public:
  // Never destroyed: the module's event thread and the callback thread may
  // still call while static objects are torn down at exit.
  static ConfImLibrary& Instance() {
    static ConfImLibrary* const instance = new ConfImLibrary;
    return *instance;
  }

  uint64_t Record(const char* function, std::map<std::string, std::string> fields, int result) {
    platform_common::JournalEntry<> entry;
    entry.function = function;
    entry.thread = std::this_thread::get_id();
    entry.timeMs = MIRT_GetSysRunTimeEx();
    entry.result = result;
    entry.fields = std::move(fields);
    // The sequence number returned here is copied into ConnectCall and LoginCall, which lets a
    // test order those against the plain journal entries.
    return journal_.Append(std::move(entry));
  }

  // The forced code of this call, else `result`.
  int Answer(const char* function, int result) {
    // Take uses up one forced call, so an entry point must ask once per call. After
    // ForceResult("ConfImInit", 7, 1) the first ConfImInit returns 7 and the next returns 0.
    const std::optional<int> forced = codes_.Take(function);
    return forced ? *forced : result;
  }

  // Shared by the three registrations: the function name picks the slot and the other two pointers
  // are ignored. Names other than the two compared below land in the TLS slot, so a new
  // registration needs its own branch. A null callback clears its slot.
  int Register(const char* function, ConfImHeartBeatCallback heartBeat, ConfImStopHeartBeatCallback stop,
               ConfImTlsErrorCallback tls) {
    const bool given = heartBeat != nullptr || stop != nullptr || tls != nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (std::strcmp(function, "ConfImRegisterHeartBeatCallback") == 0) {
        heartBeat_ = heartBeat;
      } else if (std::strcmp(function, "ConfImRegisterStopHeartBeatCallBack") == 0) {
        stopHeartBeat_ = stop;
      } else {
        tlsError_ = tls;
      }
    }
    // The callback is already stored at this point, so a forced failure changes the returned code
    // but not the registration.
    const int result = Answer(function, 0);
    Record(function, {{"callback", given ? "1" : "0"}}, result);
    return result;
  }

  int Connect(const char* addr, int port, const ConfImProxyParam* proxy, const ConfImTlsParam* tls, int isGrayUser) {
    // The records belong to the caller and may vanish after the call, so their texts are copied
    // first, before a hold can delay the return.
    ConnectCall call;
    call.thread = std::this_thread::get_id();
    call.address = addr != nullptr ? addr : "";
    call.port = port;
    call.isGrayUser = isGrayUser;
    call.proxyGiven = proxy != nullptr;
    if (proxy != nullptr) {
      // Tests pointers, not texts: a proxy whose server is "" is not all zero.
      call.proxyAllZero = proxy->server == nullptr && proxy->port == 0 && proxy->reserved == 0 &&
                          proxy->account == nullptr && proxy->password == nullptr;
      call.proxyServer = CopyText(proxy->server);
      call.proxyPort = proxy->port;
      call.proxyReserved = proxy->reserved;
      call.proxyAccount = CopyText(proxy->account);
      call.proxyPassword = CopySecret(proxy->password);
    }
    call.tlsGiven = tls != nullptr;
    if (tls != nullptr) {
      call.caFilePattern = CopyText(tls->caFilePattern);
    }
    // An address without a script keeps this refusal. A scripted result replaces it, and a forced
    // code replaces either.
    int result = qor_conf_im_testing::kConnectRefused;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto found = scripts_.find(call.address);
      if (found != scripts_.end()) {
        result = found->second.connectResult;
      }
    }
    result = Answer("ConfImConnectToServer", result);
    call.result = result;
    {
      // One lock covers the connection, the journal entry and the typed record, so connects enter
      // connects_ in the same order as they enter the journal.
      std::lock_guard<std::mutex> lock(mutex_);
      // A failed connect also drops the connection made before it, so a login that follows gets
      // kNotConnected unless its result is forced.
      connected_ = result == 0 ? call.address : std::string();
      call.sequence = Record("ConfImConnectToServer",
                             {{"address", call.address},
                              {"port", std::to_string(port)},
                              {"isGrayUser", std::to_string(isGrayUser)}},
                             result);
      connects_.push_back(std::move(call));
    }
    // Comes after the lock is released, so other calls can go on during a hold. The connect is
    // already journalled and connected_ already set, so a test sees the call while its caller is
    // still blocked.
    WaitWhileHeld();
    return result;
  }

  // Answers from the script of the address connected last. With ScriptAddress("a", 0, 1, 4354) and
  // a successful connect to "a", the login returns 1 and writes 4354. The lock is held to the end,
  // so the connection cannot change between the lookup and the journal entry.
  int Login(const ConfImLoginParam* param, int32_t* errorCode) {
    LoginCall call;
    call.thread = std::this_thread::get_id();
    call.errorCodeBefore = errorCode != nullptr ? *errorCode : 0;
    if (param != nullptr) {
      call.uuid = CopyText(param->uuid);
      call.accessToken = CopySecret(param->accessToken);
      call.reservedAllZero = true;
      for (uint32_t word : param->reserved) {
        call.reservedAllZero = call.reservedAllZero && word == 0;
      }
    }
    // Result and error code of a login without a connection; they stand unless a forced code
    // replaces them.
    int result = qor_conf_im_testing::kNotConnected;
    int32_t code = qor_conf_im_testing::kNotConnected;
    std::lock_guard<std::mutex> lock(mutex_);
    call.address = connected_;
    if (!connected_.empty()) {
      const AddressScript& script = scripts_[connected_];
      result = script.loginResult;
      code = script.loginErrorCode;
    }
    const std::optional<int> forced = codes_.Take("ConfImLogin");
    // A forced code serves as both result and error code, and it applies without a connection too.
    if (forced) {
      result = *forced;
      code = *forced;
    }
    if (result == 0) {
      code = 0;
    }
    // Only a failed login writes the caller's word. After a success the word keeps what it held,
    // so the recorded errorCode then equals errorCodeBefore.
    if (errorCode != nullptr && result != 0) {
      *errorCode = code;
    }
    call.result = result;
    call.errorCode = errorCode != nullptr ? *errorCode : 0;
    call.sequence = Record("ConfImLogin", {{"errorCode", std::to_string(call.errorCode)}}, result);
    logins_.push_back(std::move(call));
    return result;
  }

  // For entry points that change no state here: the answer is 0 unless a code is forced, and the
  // call is journalled with that answer.
  int Plain(const char* function, std::map<std::string, std::string> fields = {}) {
    const int result = Answer(function, 0);
    Record(function, std::move(fields), result);
    return result;
  }

  void Logout() {
    std::lock_guard<std::mutex> lock(mutex_);
    connected_.clear();
  }

  // --- test controls ---
  void Reset() {
    // Done before mutex_ is taken, so the two locks are not nested. Held connects have already
    // been journalled, so the clearing below removes their entries too.
    ReleaseConnects();
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.Clear();
    connects_.clear();
    logins_.clear();
    scripts_.clear();
    connected_.clear();
    codes_.ClearAll();
  }
  // Empties the journal and both typed lists together so that they keep describing the same calls.
  // Scripts, forced results and the current connection stay.
  void ClearJournal() {
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.Clear();
    connects_.clear();
    logins_.clear();
  }
  void Script(const std::string& address, AddressScript script) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the whole script of the address. Login looks the script up when it runs, so a
    // change also applies to a connection that is already open.
    scripts_[address] = script;
  }
  std::vector<ConnectCall> Connects() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connects_;
  }
  std::vector<LoginCall> Logins() {
    std::lock_guard<std::mutex> lock(mutex_);
    return logins_;
  }
  void HoldConnects() {
    std::lock_guard<std::mutex> lock(holdMutex_);
    holding_ = true;
  }
  void ReleaseConnects() {
    std::lock_guard<std::mutex> lock(holdMutex_);
    holding_ = false;
    holdChanged_.notify_all();
  }
  bool WaitForHeldConnect(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(holdMutex_);
    // Returns at once when a connect is already waiting, because the condition is checked before
    // the first wait.
    return holdChanged_.wait_for(lock, timeout, [&] { return held_ > 0; });
  }
  void WaitWhileHeld() {
    std::unique_lock<std::mutex> lock(holdMutex_);
    if (!holding_) {
      return;
    }
    ++held_;
    // Wakes WaitForHeldConnect. It shares this condition variable with the held connects, which is
    // why notify_all is used: notify_one could wake a waiter whose condition has not changed.
    holdChanged_.notify_all();
    // The wait gives up holdMutex_, which lets ReleaseConnects take it and clear holding_.
    holdChanged_.wait(lock, [&] { return !holding_; });
    --held_;
  }

  template <class Call>
  void Fire(Call call) {
    // Only queues the work, so the caller gets control back without waiting for the callback;
    // WaitIdle is the way to wait for it.
    callbacks_.Post(std::move(call));
  }
  ConfImHeartBeatCallback HeartBeat() {
    // The lock ends with this getter and the pointer is returned by value, so the callback itself
    // runs unlocked and may register again or call other entry points.
    std::lock_guard<std::mutex> lock(mutex_);
    return heartBeat_;
  }
  ConfImStopHeartBeatCallback StopHeartBeat() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopHeartBeat_;
  }
  ConfImTlsErrorCallback TlsError() {
    std::lock_guard<std::mutex> lock(mutex_);
    return tlsError_;
  }

  platform_common::CallJournal<> journal_;
  platform_common::ResultCodes codes_;
  platform_common::CallbackThread callbacks_{"conf_im_cb"};

 private:
  ConfImLibrary() = default;

  std::mutex mutex_;
  std::map<std::string, AddressScript> scripts_;
  // Address of the current connection; empty means there is none. Connect sets or clears it, and
  // Logout and Reset clear it.
  std::string connected_;
  std::vector<ConnectCall> connects_;
  std::vector<LoginCall> logins_;
  ConfImHeartBeatCallback heartBeat_ = nullptr;
  ConfImStopHeartBeatCallback stopHeartBeat_ = nullptr;
  ConfImTlsErrorCallback tlsError_ = nullptr;

  std::mutex holdMutex_;
  std::condition_variable holdChanged_;
  bool holding_ = false;
  // Number of connects now blocked in WaitWhileHeld; connects that pass while no hold is on are
  // not counted.
  int held_ = 0;
};

ConfImLibrary& Library() { return ConfImLibrary::Instance(); }

}  // namespace

extern "C" {

int ConfImRegisterHeartBeatCallback(ConfImHeartBeatCallback callback) {
  return Library().Register("ConfImRegisterHeartBeatCallback", callback, nullptr, nullptr);
}

int ConfImRegisterTlsErrorCallback(ConfImTlsErrorCallback callback) {
  return Library().Register("ConfImRegisterTlsErrorCallback", nullptr, nullptr, callback);
}

int ConfImRegisterStopHeartBeatCallBack(ConfImStopHeartBeatCallback callback) {
  return Library().Register("ConfImRegisterStopHeartBeatCallBack", nullptr, callback, nullptr);
}

int ConfImInit(void) { return Library().Plain("ConfImInit"); }

int ConfImUnInit(void) { return Library().Plain("ConfImUnInit"); }

int ConfImSetLogParams(const char* path, int level, int fileSizeKb, int fileCount) {
  return Library().Plain("ConfImSetLogParams", {{"path", path != nullptr ? path : ""},
                                                {"level", std::to_string(level)},
                                                {"fileSizeKb", std::to_string(fileSizeKb)},
                                                {"fileCount", std::to_string(fileCount)}});
}

int ConfImConnectToServer(const char* addr, int port, const ConfImProxyParam* proxy, const ConfImTlsParam* tls,
                          int isGrayUser) {
  return Library().Connect(addr, port, proxy, tls, isGrayUser);
}

int ConfImLogin(const ConfImLoginParam* param, int32_t* errorCode) { return Library().Login(param, errorCode); }

int ConfImLogout(void) {
  // The connection is dropped before the answer is worked out, so a forced failure of ConfImLogout
  // still leaves no connection.
  Library().Logout();
  return Library().Plain("ConfImLogout");
}

// Only journals and answers; it does not fire the stop callback, which a test does through
// FireStopHeartBeat.
int ConfImStopHeartBeat(void) { return Library().Plain("ConfImStopHeartBeat"); }

}  // extern "C"

namespace qor_conf_im_testing {

void Reset() { Library().Reset(); }

std::vector<ConfImCall> Calls() { return Library().journal_.All(); }
std::vector<ConfImCall> Calls(const std::string& function) { return Library().journal_.Calls(function); }
std::optional<ConfImCall> LastCall(const std::string& function) { return Library().journal_.Last(function); }
std::size_t CallCount(const std::string& function) { return Library().journal_.Count(function); }
bool WaitForCallCount(const std::string& function, std::size_t count, std::chrono::milliseconds timeout) {
  return Library().journal_.WaitForCount(function, count, timeout);
}
std::vector<ConnectCall> ConnectCalls() { return Library().Connects(); }
std::vector<LoginCall> LoginCalls() { return Library().Logins(); }
void ClearJournal() { Library().ClearJournal(); }

void ScriptAddress(const std::string& address, int connectResult, int loginResult, int32_t loginErrorCode) {
  Library().Script(address, AddressScript{connectResult, loginResult, loginErrorCode});
}

void ForceResult(const std::string& function, int code, int times) { Library().codes_.Force(function, code, times); }
void ClearForcedResults() { Library().codes_.ClearAll(); }

void HoldConnects() { Library().HoldConnects(); }
void ReleaseConnects() { Library().ReleaseConnects(); }
bool WaitForHeldConnect(std::chrono::milliseconds timeout) { return Library().WaitForHeldConnect(timeout); }

void FireHeartBeat() {
  Library().Fire([] {
    // The pointer is looked up when the queued work runs, not when it is fired, so a registration
    // made in between counts.
    if (ConfImHeartBeatCallback callback = Library().HeartBeat()) {
      callback();
    }
  });
}

void FireStopHeartBeat() {
  Library().Fire([] {
    if (ConfImStopHeartBeatCallback callback = Library().StopHeartBeat()) {
      callback();
    }
  });
}

void FireTlsError(int errorNo, const char* desc) {
  // The text is the caller's: the callback gets a copy that lives until it returns.
  std::optional<std::string> text = CopyText(desc);
  // The text is captured by value because the work runs after this function may have returned.
  // Being optional, it hands a null desc on as null and not as "".
  Library().Fire([errorNo, text] {
    if (ConfImTlsErrorCallback callback = Library().TlsError()) {
      callback(errorNo, text ? text->c_str() : nullptr);
    }
  });
}

bool WaitIdle(std::chrono::milliseconds timeout) { return Library().callbacks_.WaitIdle(timeout); }
std::thread::id CallbackThreadId() { return Library().callbacks_.ThreadId(); }

ConfImHeartBeatCallback RegisteredHeartBeat() { return Library().HeartBeat(); }
ConfImStopHeartBeatCallback RegisteredStopHeartBeat() { return Library().StopHeartBeat(); }
ConfImTlsErrorCallback RegisteredTlsError() { return Library().TlsError(); }

}  // namespace qor_conf_im_testing

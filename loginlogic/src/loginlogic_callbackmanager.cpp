/*
 * Passes login, logout, error, kickout and status events on to the host's callback objects. Login
 * and logout each have one pending callback that fires once and belongs to the manager until it
 * has run; the other observers are atomic pointers that are swapped but never deleted here.
 * Callbacks run inside runGuarded, and its result tells the handlers whether a pending callback
 * failed midway and must be destroyed. A status change is first compared with the snapshot kept
 * under statusMutex_, and only a real change is stored, logged and sent on.
 */
#include "loginlogic_callbackmanager.h"

#include <utility>

#include "loginlogic_callbackmanager_guard.h"
#include "loginlogic_log.h"
#include "qor_commonlib/log_stream.h"
#include "zel_conf/zel_conf.h"

namespace loginlogic {

namespace {

// The server's code for "the user must agree to the privacy statement": its
// message carries the link to sign, which is logged only through the token rule.
constexpr int32_t kPrivacyAgreementCode = 206010090;
// "Bind an account first" (without and with a bound phone): the message is the
// bind token itself, a credential the host trades for the binding.
constexpr int32_t kBindFirstCode = 412200005;
constexpr int32_t kBindFirstBoundCode = 412200006;
// For this authentication type tellLoginFailure adds a result record to the failure; for others
// the record pointer is null.
constexpr int32_t kAuthTypeBindSso = 20;
// These numbers select the masking rule of LogStream::FilterWord for the log lines below.
constexpr int kRuleId = 1;
constexpr int kRuleUserName = 2;
constexpr int kRuleToken = 8;
constexpr int kRuleOtherPersonal = 0;
constexpr int kRuleOutsideAccount = 10;

// Turns a typed callback pointer into a plain address for the log lines.
const void* ptr(const void* p) { return p; }

// Decides by code alone whether a message may be logged as it is. A new server code whose message
// carries a link or token has to be added here, or the text would reach the log unmasked.
bool messageIsSecret(int32_t code) {
  return code == kPrivacyAgreementCode || code == kBindFirstCode || code == kBindFirstBoundCode;
}

// The text a log line shows for a failure message; the host still gets it whole.
std::string loggedMessage(int32_t code, const std::string& message) {
  // For code 412200005 the bind token is masked by the token rule; a message with a code outside
  // the three comes back unchanged.
  return messageIsSecret(code) ? LogStream::FilterWord(message, kRuleToken) : message;
}

using callback_delivery::runGuarded;

}  // namespace

LoginCallbackManager::LoginCallbackManager() = default;

// Callbacks still pending are destroyed without being told of any outcome. The observers are left
// alone, since the manager does not own them.
LoginCallbackManager::~LoginCallbackManager() {
  delete pLoginCallback_;
  delete pLogoutCallback_;
}

// The exchange swaps and fetches the old pointer in one atomic step, so the log names exactly the
// observer that was replaced. The old one is not deleted, and null switches the delivery off.
void LoginCallbackManager::setGlobalCallback(GlobalCallback* callback) {
  GlobalCallback* old = pGlobalCallback_.exchange(callback);
  LOGIC_LOG_INFO << "setGlobalCallback old = " << ptr(old) << ", new = " << ptr(callback);
}

// This observer hears of login and logout results and stays registered after them, unlike the
// pending callbacks.
void LoginCallbackManager::setLoginResultCallback(ILoginResultCallback* callback) {
  ILoginResultCallback* old = pLoginResultCallback_.exchange(callback);
  LOGIC_LOG_INFO << "setLoginResultCallback old = " << ptr(old) << ", new = " << ptr(callback);
}

// Takes errors, kickouts and status changes, after the two GlobalCallback observers have been
// served.
void LoginCallbackManager::setLoginNotifyCallback(ILoginNotifyCallback* callback) {
  ILoginNotifyCallback* old = pLoginNotifyCallback_.exchange(callback);
  LOGIC_LOG_INFO << "setLoginNotifyCallback old = " << ptr(old) << ", new = " << ptr(callback);
}

// A second slot of the same type as the global callback; it gets the same three events, directly
// after that one.
void LoginCallbackManager::setUICallback(GlobalCallback* callback) {
  GlobalCallback* old = pUICallback_.exchange(callback);
  LOGIC_LOG_INFO << "setUICallback old = " << ptr(old) << ", new = " << ptr(callback);
}

// The slot comes in by reference, so one routine serves both login and logout. A callback that is
// replaced is destroyed without being fired.
void LoginCallbackManager::replacePending(CompletedCallback*& pending, CompletedCallback* callback,
                                          const char* operation) {
  CompletedCallback* old = pending;
  LOGIC_LOG_INFO << operation << " old = " << ptr(old) << ", new = " << ptr(callback);
  // The slot is updated before the old object is deleted, so it never points to a destroyed
  // callback.
  pending = callback;
  // Handing in the pending callback again keeps it pending; destroying it then
  // would leave the manager holding a dangling pointer.
  if (old != nullptr && old != callback) {
    delete old;
  }
}

// The manager takes ownership of the callback, which must therefore come from new. Passing null
// drops and destroys the pending one, which the event handlers use after an exception.
void LoginCallbackManager::setLoginCallback(CompletedCallback* callback) {
  replacePending(pLoginCallback_, callback, "setLoginCallback");
}

void LoginCallbackManager::setLogoutCallback(CompletedCallback* callback) {
  replacePending(pLogoutCallback_, callback, "setLogoutCallback");
}

// The pending callback runs first and the result observer second, both with the same result
// record. Either may be absent.
void LoginCallbackManager::onLoginSuccess(const LoginCompletedResult& result) {
  CompletedCallback* firing = nullptr;  // set while the pending callback runs
  bool delivered = runGuarded("onLoginSuccess", [&] {
    if (CompletedCallback* callback = pLoginCallback_) {
      LOGIC_LOG_INFO << "output to ui onLoginSuccess onSuccess, uuid = " << LogStream::FilterWord(result.uuid, kRuleId)
                     << ", hasIm = " << static_cast<int>(result.hasIm) << ", pLoginCallback = " << ptr(callback);
      // The mark is set only for the duration of the call. If onSuccess throws, it stays set and
      // the cleanup below knows whom to destroy; if the observer throws later, it is already null
      // again.
      firing = callback;
      callback->onSuccess(result);
      firing = nullptr;
      // Fired: from now on the callback owns itself.
      if (pLoginCallback_ == callback) {
        pLoginCallback_ = nullptr;
      }
    }
    if (ILoginResultCallback* resultCallback = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnLoginResultExt, result = 0, pLoginResultCallback = " << ptr(resultCallback);
      resultCallback->OnLoginResultExt(0, "success", &result);
    }
  });
  // A callback that threw has not taken itself over, so the manager still owns it and destroys it
  // through the setter. The slot is checked again because the callback may have been replaced
  // during the call, and the old pointer must then not be touched.
  if (!delivered && firing != nullptr && pLoginCallback_ == firing) {
    setLoginCallback(nullptr);
  }
}

// Returns false only when no result observer is set, so the callers can tell whether anybody heard
// of the failure. The observer gets the full message, while the log gets the text already masked.
bool LoginCallbackManager::tellLoginFailure(int32_t code, const std::string& message, const std::string& logged,
                                            int32_t authType) {
  ILoginResultCallback* resultCallback = pLoginResultCallback_.load();
  if (resultCallback == nullptr) {
    return false;
  }
  LOGIC_LOG_INFO << "output to OnLoginResultExt, result = " << code << ", message = " << logged
                 << ", pLoginResultCallback = " << ptr(resultCallback);
  // The observer takes unsigned codes, so a negative code wraps: -1 arrives as 4294967295.
  const uint32_t result = static_cast<uint32_t>(code);
  if (authType == kAuthTypeBindSso) {
    // A single-sign-on binding gets the server's message inside a record,
    // so the host can show the privacy agreement it links to.
    LoginCompletedResult failure;
    // The record and the description pointer live only for the duration of the call; an observer
    // that needs them later has to copy them.
    failure.extText6 = message;
    failure.authType = kAuthTypeBindSso;
    // The privacy case gets a fixed description, and the link is found only in extText6. For other
    // codes the message appears in both places.
    const char* description = code == kPrivacyAgreementCode ? "KRO need agreed sign privacy" : message.c_str();
    resultCallback->OnLoginResultExt(result, description, &failure);
  } else {
    resultCallback->OnLoginResultExt(result, message.c_str(), nullptr);
  }
  return true;
}

// Returns whether the pending callback or the observer took the failure. With neither set it
// returns false, which lets the caller report the failure another way.
bool LoginCallbackManager::onLoginFailure(int32_t code, std::string message, int32_t authType) {
  // The masked text is made once, before any callback runs, and is shared by the log lines of both
  // receivers.
  const std::string logged = loggedMessage(code, message);
  CompletedCallback* firing = nullptr;
  bool told = false;
  bool delivered = runGuarded("onLoginFailure", [&] {
    if (CompletedCallback* callback = pLoginCallback_) {
      LOGIC_LOG_INFO << "output to ui onLoginFailure onFailure, result = " << code << ", message = " << logged
                     << ", pLoginCallback = " << ptr(callback);
      firing = callback;
      callback->onFailure(code, message);
      firing = nullptr;
      if (pLoginCallback_ == callback) {
        pLoginCallback_ = nullptr;
      }
      // This is reached only when onFailure has returned. A callback that throws does not count as
      // told, and the observer is then not reached either.
      told = true;
    }
    if (tellLoginFailure(code, message, logged, authType)) {
      told = true;
    }
  });
  // Same rule as after a successful login: only the callback that threw, and only while it is
  // still in the slot, is destroyed.
  if (!delivered && firing != nullptr && pLoginCallback_ == firing) {
    setLoginCallback(nullptr);
  }
  return told;
}

// Reports a failure to a callback that never was in the pending slot, so that slot stays
// untouched. Ownership of the callback passes in here: it takes care of itself after onFailure
// returns and is deleted below if it throws.
void LoginCallbackManager::onLoginFailureBesidePending(CompletedCallback* callback, int32_t code,
                                                       std::string message, int32_t authType) {
  const std::string logged = loggedMessage(code, message);
  bool told = false;
  // With no callback there is nothing to run or to delete, so the flag starts as true and the
  // cleanup is skipped.
  bool callbackRan = callback == nullptr;
  const bool delivered = runGuarded("onLoginFailureBesidePending", [&] {
    if (callback != nullptr) {
      LOGIC_LOG_INFO << "output to ui onLoginFailure onFailure, result = " << code << ", message = " << logged
                     << ", callback = " << ptr(callback) << " (not the pending one)";
      callback->onFailure(code, message);
      callbackRan = true;
      told = true;
    }
    if (tellLoginFailure(code, message, logged, authType)) {
      told = true;
    }
  });
  if (!delivered) {
    // As with the pending callback: one that threw did not take itself over.
    if (!callbackRan) {
      delete callback;
    }
    return;
  }
  // With neither a callback nor a result observer the failure would be lost, so it goes out as a
  // general error. This is not done after an exception, which has already left the function above.
  // The message can be moved because nothing reads it any more.
  if (!told) {
    onError(code, std::move(message));
  }
}

// Follows the same ownership steps as onLoginSuccess, but on the logout slot. The result observer
// gets only the code 0 and a text, not the record.
void LoginCallbackManager::onLogoutSuccess(const LoginCompletedResult& result) {
  CompletedCallback* firing = nullptr;
  bool delivered = runGuarded("onLogoutSuccess", [&] {
    if (CompletedCallback* callback = pLogoutCallback_) {
      LOGIC_LOG_INFO << "output to ui onLogoutSuccess onSuccess, uuid = "
                     << LogStream::FilterWord(result.uuid, kRuleId) << ", hasIm = " << static_cast<int>(result.hasIm)
                     << ", pLogoutCallback = " << ptr(callback);
      firing = callback;
      callback->onSuccess(result);
      firing = nullptr;
      if (pLogoutCallback_ == callback) {
        pLogoutCallback_ = nullptr;
      }
    }
    if (ILoginResultCallback* resultCallback = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to ui OnLogoutResult";
      resultCallback->OnLogoutResult(0, "success");
    }
  });
  // Destroys the logout callback only if it threw itself; an exception from the observer finds the
  // mark already cleared.
  if (!delivered && firing != nullptr && pLogoutCallback_ == firing) {
    setLogoutCallback(nullptr);
  }
}

// The three observers are independent, and each one that is set gets the full message. They share
// one guarded call, so an exception from one ends the delivery to those after it.
void LoginCallbackManager::onError(int32_t code, std::string message) {
  const std::string logged = loggedMessage(code, message);
  runGuarded("onError", [&] {
    // The pointer is loaded once and then used, so a setter running in another thread cannot turn
    // it into null between the test and the call.
    if (GlobalCallback* ui = pGlobalCallback_.load()) {
      LOGIC_LOG_INFO << "output to ui onError errorCode = " << code << ", message = " << logged;
      ui->onError(code, message);
    }
    if (GlobalCallback* winui = pUICallback_.load()) {
      LOGIC_LOG_INFO << "output to winui onError errorCode = " << code << ", message = " << logged;
      winui->onError(code, message);
    }
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnLoginErrorNotify errorCode = " << code << ", message = " << logged;
      notify->OnLoginErrorNotify(static_cast<uint32_t>(code), message.c_str());
    }
  });
}

// Only the notify observer learns the reason; the two GlobalCallback observers are told just that
// a kickout happened.
void LoginCallbackManager::onKickout(int32_t reason) {
  runGuarded("onKickout", [&] {
    if (GlobalCallback* ui = pGlobalCallback_.load()) {
      LOGIC_LOG_INFO << "output to ui onKickout, reason = " << reason;
      ui->onKickout();
    }
    if (GlobalCallback* winui = pUICallback_.load()) {
      LOGIC_LOG_INFO << "output to winui onKickout, reason = " << reason;
      winui->onKickout();
    }
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnToBeLogout, reason = " << reason;
      // Reason 0 gives the text for a login elsewhere; any other value, 1 or 7 alike, gives the
      // password text.
      notify->OnToBeLogout(static_cast<uint32_t>(reason),
                           reason == 0 ? "login else where" : "password has been modified.");
    }
  });
}

// Returns a copy made under the lock, so the caller can read it while another thread changes the
// snapshot.
LoginStatusInfo LoginCallbackManager::getLoginStatusInfo() {
  std::lock_guard<std::mutex> lock(statusMutex_);
  return loginStatusInfo_;
}

// Changes the stored snapshot without telling any observer. The next call of
// onLoginStatusInfoChange is compared with this altered snapshot.
void LoginCallbackManager::updateCorpType(uint32_t corpType) {
  std::lock_guard<std::mutex> lock(statusMutex_);
  loginStatusInfo_.corpType = static_cast<int32_t>(corpType);
}

// Like updateCorpType, a silent change of the snapshot, here of ucStatus.
void LoginCallbackManager::setLoginResultUserStatus(uint32_t userStatus) {
  std::lock_guard<std::mutex> lock(statusMutex_);
  loginStatusInfo_.ucStatus = static_cast<int32_t>(userStatus);
}

namespace {

// One line with every member of the snapshot. Tokens appear only masked by the
// token rule or as lengths; the pass-through texts may carry the JWT and the
// protected UC secret, so they and the telemetry text appear as lengths only.
void logStatus(const LoginStatusInfo& s) {
  // A new member that holds a token or personal data has to be masked or logged as a length here,
  // since this line is written for each status change.
  LOGIC_LOG_INFO << "output to ui onLoginStatusInfoChange "
                 << "accessStatus = " << s.accessStatus << ", isMiddleGroundEnable = " << s.isMiddleGroundEnable
                 << ", isKroEnable = " << s.isKroEnable << ", hasIm = " << s.hasIm << ", isImEnable = " << s.isImEnable
                 << ", isConfImLogin = " << s.isConfImLogin << ", imTerminalStatus = " << s.imTerminalStatus
                 << ", isCallEnable = " << s.isCallEnable << ", serverUri = " << s.serverUri << ":" << s.serverPort
                 << ", kroToken.len = " << s.kroToken.size()
                 << ", kroToken = " << LogStream::FilterWord(s.kroToken, kRuleToken) << ", corpId = " << s.corpId
                 << ", selfCorpId = " << s.selfCorpId << ", isFreeUser = " << s.isFreeUser
                 << ", uuid = " << LogStream::FilterWord(s.uuid, kRuleId) << ", confUri = " << s.confUri
                 << ", druvelAddress = " << s.druvelAddress << ", pushUrl = " << s.pushUrl
                 << ", sipNumber = " << LogStream::FilterWord(s.sipNumber, kRuleOtherPersonal)
                 << ", middleGroundToken.len = " << s.middleGroundToken.size() << ", ctdUrl = " << s.ctdUrl
                 << ", ctdPort = " << s.ctdPort << ", loginIntent = " << s.loginIntent << ", menus = " << s.menus
                 << ", middleGroundSsoLoginUrl = " << s.middleGroundSsoLoginUrl
                 << ", middleGroundTenantAdminPortal = " << s.middleGroundTenantAdminPortal
                 << ", middleGroundPhoneNumber = " << LogStream::FilterWord(s.middleGroundPhoneNumber, kRuleOtherPersonal)
                 << ", isBindPhone = " << s.isBindPhone
                 << ", confServerType = " << SdkPrivateCallConfManager::ConfServerTypeToStr(s.confServerType)
                 << ", selfConfServerType = " << s.selfConfServerType << ", privacyVersion = " << s.privacyVersion
                 << ", maaUri = " << s.maaUri << ", grayUser = " << s.grayUser << ", corpType = " << s.corpType
                 << ", isCanCreateWebinar = " << s.isCanCreateWebinar
                 << ", ucLoginAccount = " << LogStream::FilterWord(s.ucLoginAccount, kRuleOutsideAccount)
                 << ", extText3.len = " << s.extText3.size() << ", extText1.len = " << s.extText1.size()
                 << ", extText2.len = " << s.extText2.size() << ", extValue1 = " << static_cast<long long>(s.extValue1)
                 << ", userName = " << LogStream::FilterWord(s.userName, kRuleUserName)
                 << ", thirdAccount = " << LogStream::FilterWord(s.thirdAccount, kRuleOutsideAccount)
                 << ", appId = " << LogStream::FilterWord(s.appId, kRuleOtherPersonal)
                 << ", refreshToken.len = " << s.refreshToken.size()
                 << ", refreshToken = " << LogStream::FilterWord(s.refreshToken, kRuleToken)
                 << ", weChatName = " << LogStream::FilterWord(s.weChatName, kRuleUserName)
                 << ", isAnonymousConfLogin = " << s.isAnonymousConfLogin << ", isNonceConfLogin = " << s.isNonceConfLogin
                 << ", ucStatus = " << s.ucStatus << ", firstSuccessLogin = " << s.firstSuccessLogin
                 << ", reservedFlag1 = " << s.reservedFlag1 << ", reservedFlag2 = " << s.reservedFlag2
                 << ", reservedFlag3 = " << s.reservedFlag3 << ", imSignalProxyUri = " << s.imSignalProxyUri
                 << ", extFlag1 = " << s.extFlag1 << ", isImDisable = " << s.isImDisable
                 << ", authDomain = " << s.authDomain << ", utUploadParam.len = " << s.utUploadParam.size()
                 << ", accessType = " << s.accessType << ", isGlobalFaultChecking = " << s.isGlobalFaultChecking;
}

}  // namespace

// Stores and forwards a status only if it differs from the last one, so repeated reports of the
// same state do not reach the observers.
void LoginCallbackManager::onLoginStatusInfoChange(const LoginStatusInfo& status) {
  {
    // The lock ends before the callbacks run. std::mutex is not recursive, so an observer that
    // called getLoginStatusInfo from its handler would otherwise block on itself.
    std::lock_guard<std::mutex> lock(statusMutex_);
    if (loginStatusInfo_.equal(status)) {
      return;
    }
    // The snapshot is replaced before anyone is told, so an observer that asks for the status
    // during its call no longer finds the earlier one.
    loginStatusInfo_ = status;
  }
  logStatus(status);
  // The observers get the caller's record and not the stored one, which another thread may change
  // once the lock is released.
  runGuarded("onLoginStatusInfoChange", [&] {
    if (GlobalCallback* ui = pGlobalCallback_.load()) {
      LOGIC_LOG_INFO << "output to GlobalCallback onLoginStatusInfoChange";
      ui->onLoginStatusInfoChange(status);
    }
    if (GlobalCallback* winui = pUICallback_.load()) {
      LOGIC_LOG_INFO << "output to winui onLoginStatusInfoChange";
      winui->onLoginStatusInfoChange(status);
    }
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnLoginStateInfoChanged";
      notify->OnLoginStateInfoChanged(status);
    }
  });
}

}  // namespace loginlogic

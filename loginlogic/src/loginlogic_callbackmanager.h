// The only component that calls the host: it holds the host's registered
// callbacks, the one-shot completion callbacks of a pending login and logout,
// and the last login status shown to the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "loginlogic_callbacks.h"
#include "loginlogic_login_records.h"
#include "loginlogic_sdk_callbacks.h"

namespace loginlogic {

class LoginCallbackManager {
 public:
  LoginCallbackManager();
  // Destroys a completion callback that is still pending: the manager owns it
  // and nothing else would.
  ~LoginCallbackManager();
  LoginCallbackManager(const LoginCallbackManager&) = delete;
  LoginCallbackManager& operator=(const LoginCallbackManager&) = delete;

  // Registration of the host's objects, which stay the host's: they are never
  // destroyed here. Null clears a target. Safe on any thread: a delivery on
  // another thread sees either the old or the new target.
  void setGlobalCallback(GlobalCallback* callback);
  void setLoginResultCallback(ILoginResultCallback* callback);
  void setLoginNotifyCallback(ILoginNotifyCallback* callback);
  void setUICallback(GlobalCallback* callback);

  // The completion callback of the login or logout in progress; the manager
  // owns it until it fires. A pending one that is replaced, or released with
  // null, is destroyed. Main worker only.
  void setLoginCallback(CompletedCallback* callback);
  void setLogoutCallback(CompletedCallback* callback);

  // Outcomes go to the pending completion callback first, then to the result
  // interface. Main worker only.
  void onLoginSuccess(const LoginCompletedResult& result);
  // Returns whether some target was told; when none was, the caller reports
  // the failure through onError.
  bool onLoginFailure(int32_t code, std::string message, int32_t authType);
  // A failure that belongs to another request than the pending login: its own
  // `callback` (may be null; taken over) is answered once, then the result
  // interface, then onError when neither took it. The pending login callback
  // stays pending. Main worker only.
  void onLoginFailureBesidePending(CompletedCallback* callback, int32_t code, std::string message, int32_t authType);
  void onLogoutSuccess(const LoginCompletedResult& result);
  void onError(int32_t code, std::string message);
  void onKickout(int32_t reason);

  // A copy of the last status delivered. Safe on any thread.
  LoginStatusInfo getLoginStatusInfo();
  // Delivers `status` unless it equals the last status delivered. Main worker only.
  void onLoginStatusInfoChange(const LoginStatusInfo& status);
  // Change the stored status without delivering anything.
  void updateCorpType(uint32_t corpType);
  void setLoginResultUserStatus(uint32_t userStatus);

 private:
  // Tells the result interface of a failed login; whether it was registered.
  bool tellLoginFailure(int32_t code, const std::string& message, const std::string& logged, int32_t authType);
  void replacePending(CompletedCallback*& pending, CompletedCallback* callback, const char* operation);

  std::atomic<GlobalCallback*> pGlobalCallback_{nullptr};  // the ui callback
  std::atomic<ILoginResultCallback*> pLoginResultCallback_{nullptr};
  std::atomic<ILoginNotifyCallback*> pLoginNotifyCallback_{nullptr};
  std::atomic<GlobalCallback*> pUICallback_{nullptr};  // the winui callback
  // Touched on the main worker only: one writer, and each callback fires at most once.
  CompletedCallback* pLoginCallback_ = nullptr;
  CompletedCallback* pLogoutCallback_ = nullptr;

  // Guards loginStatusInfo_ only. Never held while a host callback runs: the
  // host may read the status from inside its callback or from its own thread.
  std::mutex statusMutex_;
  LoginStatusInfo loginStatusInfo_;
};

}  // namespace loginlogic

// A guest who is not signed in joins a conference.
//
// The conference module asks for a join; this object asks the login engine for
// a temporary account, logs it in through the login manager (or enters at once
// when a user is already logged in) and finally hands the conference module the
// parameters to enter. Every step is reported to the conference module as an
// anonymous login state.
//
// The flow runs on the main worker, one step at a time. The stored join request,
// proxy and temporary account are also read from other threads (completion
// callbacks on the engine's thread, the feedback upload on its own), so every
// reader hands out a copy taken under the lock, and every writer replaces them
// under it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "loginlogic_anonymous_conf_records.h"
#include "loginlogic_callbacks.h"
#include "loginlogic_kro_result.h"
#include "loginlogic_temp_account.h"

namespace loginlogic {

// The conference module's anonymous login states.
enum AnonymousLoginState : int32_t {
  kAnonymousLoginMayEnter = 0,
  kAnonymousLoginNeedPassword = 1,
  kAnonymousLoginFailed = 2,
  kAnonymousLogoutSucceeded = 3,
  kAnonymousLogoutFailed = 4,
  kAnonymousUiLogoutSucceeded = 5,
};

// The result for a missing join request.
constexpr int32_t kAnonymousMissingRequest = 412200002;

class AnonymousJoinConf {
 public:
  // Built on first use and never destroyed: completion callbacks and the
  // detached feedback thread may read it while statics are torn down at exit.
  static AnonymousJoinConf& getInst();
  // Puts the stored records back to their defaults, wiping their secrets; run
  // once the module's static objects go (loginlogic_exit_wiper.h). Must not log.
  void wipeSecretsAtExit() noexcept;

  AnonymousJoinConf(const AnonymousJoinConf&) = delete;
  AnonymousJoinConf& operator=(const AnonymousJoinConf&) = delete;

  // ---- the flow (main worker) ----
  // Sum of the proxy-setting and request results; 412200002 for a null request.
  int getTempAccountProc(const AnonymousLoginDataGroup* request, bool quick);
  int getTempAccountByRandom(const AnonymousLoginDataGroup* request, uint32_t isRegiste);
  // 1 when the flow stops or restarts here, 0 when it went on to doJoinConf.
  int getTempAccountResultProc(const TempAccountInfo& account);
  int doQuickAnonymousJoinConf(const TempAccountInfo& account, const LoginResultInfo& result);
  int ConfigQuickAnonymousLoginResult(const LoginResultInfo& result);
  int doJoinConf(const TempAccountInfo& account);
  int doTempAccountJoinConf(const TempAccountInfo& account, int isEnterConfInAnonyConf, int isMobileSLogin);
  int doExistAccountJoinConf(const TempAccountInfo& account);
  int doNewAccountJoinConf(const TempAccountInfo& account);
  void enterAnonymousConf();
  // Reports a state to the conference module; its result. Any state other than
  // 0 ends the login manager's join by link.
  int notifyAnonymousLoginResult(int state, uint32_t errorCode, const std::string& description);
  void reDoJoinConfByTempAccount();
  void setAnonymousConfInfo(const AnonymousLoginDataGroup& group);
  // The temporary account back to its defaults (the guest left the conference).
  void clearTempAccountInfo();
  void setIsJoinConfByLink(int value);

  // ---- readers, safe from any thread: copies of the stored records ----
  std::string getConfId() const;
  std::string getAccessCode() const;
  int getConfServerType() const;
  std::string getCoverPageUri() const;
  int getConfAttribute() const;
  int getRole() const;
  bool getAllowAudience() const;
  bool getIsPause() const;
  bool getIsWebinar() const;
  bool isVideoConf() const;
  std::string getNickName() const;
  AnonymousConfInfo getConfInfo() const;
  // Protected form: the temporary account's while a join by link asks for its
  // account, else the join request's.
  SecureString getConfPwd() const;
  int getIsJoinConfByLink() const;
  // The text after the first ": " of `text`; empty when there is none.
  static std::string getRealSiteUrl(const std::string& text);

  // A copy of the stored temporary account and proxy (tests and the relay).
  TempAccountInfo getTempAccountInfo() const;
  ProxyInfo getProxyInfo() const;

 private:
  AnonymousJoinConf() = default;
  ~AnonymousJoinConf() = default;

  // Stores request and proxy, logs them; the copy of the group.
  void storeRequest(const AnonymousLoginDataGroup& request);
  // Hands the stored proxy to the login engine; its result.
  int setEngineProxy();
  // Builds the login request common to the three account paths.
  void fillCommonLogin(const TempAccountInfo& account, AuthorizeInfoEnhance& auth) const;
  // The existing and new account logins: `tokenField` of `auth` holds the
  // account's password in clear for the call only, wiped afterwards.
  int loginWithClearToken(const TempAccountInfo& account, AuthorizeInfoEnhance& auth, std::string& tokenField,
                          const char* inputLine);

  mutable std::mutex mutex_;
  AnonymousConfInfo confInfo_;
  ProxyInfo proxyInfo_;
  TempAccountInfo tempAccount_;
  int isJoinConfByLink_ = 0;
};

// Completion of a temporary account's login: reports a failure as state 2.
class AnonymousLoginCallback : public CompletedCallback {
 public:
  void onSuccess(const LoginCompletedResult& result) override;
  void onFailure(int32_t result, std::string message) override;
};

// Completion of a logout that the conference module asked for: state 3 or 4.
class AnonymousLogoutCallback : public CompletedCallback {
 public:
  void onSuccess(const LoginCompletedResult& result) override;
  void onFailure(int32_t result, std::string message) override;
};

}  // namespace loginlogic

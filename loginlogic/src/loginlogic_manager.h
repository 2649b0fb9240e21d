// The login manager: the one object behind the facade. It keeps the current
// login record, hands every change of it to the other components, and reaches
// the host through its embedded callback manager.
//
// Threads. The record changes only on the main worker; other threads (uploads,
// the conference module's and the login engine's callbacks, the host's setters)
// read it too, so every access goes through `m_infoMutex`: readers take a copy
// or read one value under it, writers replace or edit it under it. The lock is
// never held while another component or the host is called.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "loginlogic.h"
#include "loginlogic_callbackmanager.h"
#include "loginlogic_login_records.h"
#include "loginlogic_message.h"
#include "loginlogic_pairing_records.h"

namespace loginlogic {

// The current login record: the accepted request with the client identity, the
// proxy and the manager's flags. A value: copied and replaced whole.
class LoginManagerInfo {
 public:
  AuthorizeInfoEnhance authInfo;
  ProxyInfo proxyInfo;  // password held in its protected form
  bool loginIntent = false;      // the user wants to be logged in
  bool isInLogininging = false;  // a login runs and has not yet ended
  int32_t enterForegroundCount = 0;
  bool isRefreshAccessToken = false;   // this change renews the access token
  bool isForceFirewallDetect = false;  // the next firewall hand-over detects again
  NuvletMobileVantrelStatus nuvletMobileVantrelStatus;
  int32_t isInConf = 0;
  bool isSupportMultiAppLogin = false;
  bool isMobileSLogin = false;
  uint32_t logoutSn = 0;  // serial of the logout this change carries; 0 otherwise
};

// Arguments that a facade operation binds into a command for the main worker.
// It owns copies; the poster keeps nothing.
class LoginDataGroup : public MessageObject {
 public:
  LoginDataGroup() = default;
  LoginDataGroup(const LoginDataGroup& other) = default;
  LoginDataGroup& operator=(const LoginDataGroup& other) = default;
  LoginDataGroup(const AuthorizeInfoEnhance& authInfo, const ProxyInfo& proxyInfo, CompletedCallback* callback);
  explicit LoginDataGroup(CompletedCallback* callback);
  explicit LoginDataGroup(const std::string& localIp);
  LoginDataGroup(const std::string& localIp, const ProxyInfo& proxyInfo);
  explicit LoginDataGroup(const NuvletMobileVantrelStatus& status);
  ~LoginDataGroup() override;

  LoginDataGroup* Clone() const override;

  AuthorizeInfoEnhance authInfo;
  ProxyInfo proxyInfo;
  CompletedCallback* callback = nullptr;  // not owned by the bag
  std::string localIp;
  NuvletMobileVantrelStatus nuvletMobileVantrelStatus;
  LoginDomainIpPair domainIpPair;  // no poster sets it
};

// Inner HTTP signal proxy as the host sets it; the password is kept in its
// protected text form.
struct InnerHttpProxy {
  int32_t port;
  char server[256];
  char account[129];
  char password[129];
};

// Certificate block handed to the conference bridge: the layout of the
// conference module's TLS parameters.
struct LoginManagerCertInfo {
  char caPath[512];
  int32_t tlsMode;   // 1 when peers are verified
  int32_t reserved;  // always 0
};
static_assert(sizeof(LoginManagerCertInfo) == 520, "layout of the conference module's TLS block");

// Access status shown to the host.
enum LoginAccessStatus : int32_t {
  LOGIN_ACCESS_STATUS_UNLOGIN = 0,
  LOGIN_ACCESS_STATUS_LOGINING = 1,
  LOGIN_ACCESS_STATUS_LOGINED = 2,
  LOGIN_ACCESS_STATUS_LOGOUTING = 3,
};

class LoginManager : public LoginLogicPrivate {
 public:
  // A request checker: 0 accepts, 1 rejects.
  using AuthChecker = std::function<int(const AuthorizeInfoEnhance&)>;

  static LoginManager& getInst();

  LoginManager(const LoginManager&) = delete;
  LoginManager& operator=(const LoginManager&) = delete;

  // --- Start-up ----------------------------------------------------------------
  int32_t setLogPath(const std::string& logPath, uint32_t logLevel, uint32_t fileSizeKb,
                     uint32_t fileCount) override;
  int32_t initProc(GlobalCallback* callback);
  int32_t initNativeSDKProc(const std::string& engineInitText);
  int32_t setWinUICallbackProc(GlobalCallback* callback);

  LoginCallbackManager& getCallbackManager() { return m_callbackManager; }

  // --- The login record ----------------------------------------------------------
  // A copy of the whole record. Any thread.
  LoginManagerInfo getLoginManagerInfo() const;
  // Replaces the record whole. Main worker.
  void setLoginManagerInfo(const LoginManagerInfo& info);
  // Runs `read` on the record under the record lock and returns its result; for
  // reading a value or two without copying the record. `read` must not call
  // back into the manager.
  template <class F>
  auto readLoginManagerInfo(F&& read) const {
    std::lock_guard<std::mutex> lock(m_infoMutex);
    return std::forward<F>(read)(static_cast<const LoginManagerInfo&>(m_loginManagerInfo));
  }
  // Edits single fields of the record under the record lock. `edit` must not
  // call back into the manager.
  template <class F>
  auto updateLoginManagerInfo(F&& edit) {
    std::lock_guard<std::mutex> lock(m_infoMutex);
    return std::forward<F>(edit)(m_loginManagerInfo);
  }

  // --- Gateway-login hand-over ---------------------------------------------------
  int notifyKroInfoChange(bool isLogin, bool isRefreshToGlobal);

  // --- Conference hand-over and SIP decision ---------------------------------------
  int notifyCallConfInfoChange(bool isNeedSip, bool isSelectedSiteChanged, bool isSwitchTemplateOrRegion);
  int getSipLoginFlag();  // 1 register to SIP, 2 do not
  bool getIsForcePvx();
  bool getCallEnable();
  std::string getSipUserAgent();

  // --- Login status for the host ---------------------------------------------------
  // 0 when a snapshot was handed over, 1 when the gateway has no stored result.
  int notifyUIInfoChange();
  int getAccessStatus();
  LoginStatusInfo getLoginStateInfo();

  // --- Telemetry parameters --------------------------------------------------------
  int notifyUTParamChange();

  // --- Hand-over to the other components -------------------------------------------
  int notifyMiddleGroundInfoChange(bool isLogin);
  bool getNeedLoginMiddleGround();
  void notifyFireWallDetectInfoChange();
  int notifyVantrelInfoChange();
  bool checkVantrelNotify();
  int notifyConfImInfoChange();
  int notifyConfigChange();

  // --- State accessors ---------------------------------------------------------------
  std::string getAccount();
  static std::string getUcLoginAccount();
  std::string getUuid();
  std::string getCorpId();
  std::string getRegionName();
  std::string getLocalIp();
  bool getLoginIntent();
  bool getIsLoginIntent();  // the same answer as getLoginIntent
  int getPlatform();
  LOGINLOGIC_E_CLIENTTYPE getClientType();
  int getIsMobile();
  std::string getMultiAppLoginUserAgent();
  bool getIsSupportMultiAppLogin();
  int getIsAnonymousLogin();
  int getIsEnterConfInAnonyConf();
  int getIsJoinConfByLink();
  void setIsJoinConfByLink(int value);
  void setIsEnterConfInAnonyConf(int value);
  int getIsNetworkChange();
  void resetIsNetworkChange();
  int getAccessType();
  bool getIsConfigProxy();
  ProxyInfo getProxyInfo();
  std::string getOriginServerInfo();
  std::string getSinkServerInfo();
  // The user name the conference module reported last. A copy: the value is
  // written on other threads than the ones that read it.
  static std::string getChangedUserName();
  static void setChangedUserName(const std::string& name);
  int hasIm();
  void getCertInfo(LoginManagerCertInfo& certInfo);
  bool parseIpAndPort(const std::string& address, std::string& ip, int& port);

  // Fields that other components set on the host's thread.
  bool getHasImInConf() const { return m_hasImInConf.load(); }
  void setHasImInConf(bool hasIm) { m_hasImInConf.store(hasIm); }
  InnerHttpProxy getInnerHttpProxy() const;
  void setInnerHttpProxy(const InnerHttpProxy& proxy);
  std::string getLocalTakeoverAddr() const;
  void setLocalTakeoverAddr(const std::string& address);

  // Main-worker state of the site detection, read by the SIP hand-over.
  bool getSiteDetectFinished() const { return m_siteDetectFinished; }
  bool getIsSelectedSiteChanged() const { return m_isSelectedSiteChanged; }
  int getDefaultPort() const { return m_defaultPort; }

  // The request checker of an auth type, or an empty function when it has none.
  AuthChecker findAuthChecker(int authType) const;

  // ---- called by the gateway login ----
  void onKroLoginResultChange();
  void onAccessLoginSuccess();
  void onAccessLoginFailure(int code);
  void onAccessLoginFailureWithMessage(int code, std::string message);
  void onKroFailToLogout(int code);
  void onAccessLogoutSuccess(uint32_t sn);

  // --- Change propagation and login outcomes (main worker) --------------------------
  // Stores `info` and hands it to every component in their fixed order. 0.
  int doLoginManagerInfoChange(const LoginManagerInfo& info, bool isRefreshToGlobal);
  // Propagates the current record again. 0.
  int doReLogin();

  // --- Token and user-data renewals (main worker) ---------------------------------
  // Renews the access token: with the stored refresh token (11), or as an access-token
  // renewal (17) when a timer asks or the engine's global-fault check runs.
  int refreshAccessTokenProc(uint32_t byTimer);
  // Renews the user data (22).
  int refreshUserDataInfoProc();

  // --- Login request ---------------------------------------------------------------
  // Main worker: checks, stores and propagates the request of `group`. 0 when
  // accepted, 412200002 for every rejection.
  int loginExtendProc(const LoginDataGroup& group);
  // The rules of the request's auth type and the local-address rule: 0
  // accepts, else the rejection code (412200002 or 412200004). Reports nothing.
  int checkLoginInfo(const AuthorizeInfoEnhance& request) const;
  // Answers a rejected request once, leaving a running login and its pending
  // callback alone. Takes over `callback`.
  void reportRejectedLogin(const AuthorizeInfoEnhance& request, CompletedCallback* callback, int code);
  // The last accepted request while a server mode was configured, kept for
  // the server-mode switch; its password and proxy password are in their
  // protected form. Any thread.
  void getSavedLoginRequest(AuthorizeInfoEnhance& authInfo, ProxyInfo& proxyInfo) const;
  void saveLoginRequest(const AuthorizeInfoEnhance& authInfo, const ProxyInfo& proxyInfo);

  // --- Logout (main worker) --------------------------------------------------------
  int logoutProc(const LoginDataGroup& group);
  void doLogout(uint32_t sn);
  void stopLogoutTimer();
  // Serial of the logout being waited for; 0 when none. Main worker only.
  uint32_t getWaitedLogoutSn() const { return m_logoutSn; }
  // The logout timer's callback, on a platform timer thread: only posts.
  static void LogoutTimeout(uint32_t sn);

  // --- Reactions to component state changes (main worker) --------------------------
  void onMiddleGroundLoginResultChange();
  void onMiddleGroundFailToLogout(int code, std::string message);
  void onFireWallStateChange();
  void onSipStatusChange();
  void onVantrelStatusChange();
  void onQelStateChange();
  void distributeAppIdAuthInfo(const AppIdAuthorizeInfo& info);
  int notifyAnonymousConfInfoChange();

  // --- Result relays of later flows ------------------------------------------------
  void OnBindAccountByWeChatResult(int code, int bindStatus, const std::string& name);

 private:
  friend class LoginManagerTestAccess;

  LoginManager();
  ~LoginManager() override;

  void initComponents(const std::string& engineInitText);
  void restoreWebsocketConnectTimeout();
  void installAuthCheckers();
  void logLoginRequest(const AuthorizeInfoEnhance& request, const ProxyInfo& proxyInfo,
                       const CompletedCallback* callback) const;

  std::atomic<bool> m_hasImInConf{true};
  std::map<int, AuthChecker> m_authCheckers;
  LoginManagerInfo m_loginManagerInfo;
  LoginCallbackManager m_callbackManager;
  bool m_siteDetectFinished = true;
  int m_detectErrorTimes = 0;
  int m_detectTokenValidPeriod = 86400;  // seconds
  int m_lastSelectedSiteIndex = 0;
  bool m_isSelectedSiteChanged = false;
  bool m_isFirstTokenCheck = true;
  bool m_lastIsForcePvx = false;
  int m_defaultPort = 10002;
  int m_lastStrategyMode = 0;
  bool m_firstStrategyChange = true;
  uint32_t m_logoutTimeoutTimer = 0;
  uint32_t m_logoutSn = 0;
  std::atomic<int> m_deviceSleepState{0};
  uint32_t m_sleepDelayTimer = 0;
  InnerHttpProxy m_innerHttpProxy{};
  std::string m_localTakeoverAddr;
  AuthorizeInfoEnhance m_savedAuthInfo;  // written on the host's thread
  ProxyInfo m_savedProxyInfo;

  // Guards m_loginManagerInfo.
  mutable std::mutex m_infoMutex;
  // Guards m_innerHttpProxy, m_localTakeoverAddr and the saved login request,
  // set on the host's thread.
  mutable std::mutex m_settingsMutex;
};

}  // namespace loginlogic

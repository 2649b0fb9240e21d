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
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "loginlogic.h"
#include "loginlogic_callbackmanager.h"
#include "loginlogic_login_records.h"
#include "loginlogic_message.h"
#include "loginlogic_pairing_records.h"
#include "qor_nettools/records.h"

struct tagLOGIN_S_DETECT_SERVER;
struct tagLOGIN_S_DOWNLOAD_UPGRADE_INFO;
struct tagLOGIN_S_QUERY_VERSION_INFO;
struct tagLOGIN_S_REQUEST_UPLOAD_INFO;

namespace Json {
class Value;
}  // namespace Json

namespace loginlogic {

class CorpConfigInfo;
class LoginConfigResult;
class ServerDomainStrategyInfo;
class UserConfigInfo;
class SiteInfo;
class LoginResultInfo;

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
  // The newest host-thread store this record holds; 0 for a record built afresh
  // rather than copied from the live one (LoginManager::storeFromHost).
  uint64_t hostStoreSerial = 0;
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

  // Run once at exit by this file's static wiper (loginlogic_exit_wiper.h): the
  // login record, the saved request, the inner proxy and the host's last status
  // back to their defaults, secrets wiped. The object stays usable.
  void wipeSecretsAtExit() noexcept;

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

  // --- Site detection (main worker; loginlogic_manager_site_detect*.cpp) -------------
  // Types: 0 login, reconnect or template switch; 1 periodic check; 2 anonymous
  // login; 3 network changed.
  bool isNeedDetect(int32_t detectType);
  void onStartSiteDetectProc();
  void onSetQosWeight();
  // 1 after a failed detection, 0 after a successful one.
  int32_t onDetectCallBack(uint32_t msgId, uint32_t errorCode, uint32_t selectedIndex,
                           const std::vector<tagBW_MULTI_SITE_DETECT_RESULT>& results);
  int32_t refreshSiteDetectProc();  // always 0
  // History of detections and the detection tokens, kept in the configuration database.
  bool isNeedDetectByLoginTime(int32_t detectType);
  bool isUseHistoryDetectResult();
  // False only when the text is not JSON.
  static bool convertJsonToDetectResult(std::string json, std::vector<tagBW_MULTI_SITE_DETECT_RESULT>& results);
  static std::string convertDetectResultToJson(const std::vector<tagBW_MULTI_SITE_DETECT_RESULT>& results);
  void refreshDetectResultInDb(const std::vector<tagBW_MULTI_SITE_DETECT_RESULT>& results);
  void refreshDetectOverTimeInDb();
  void refreshTokensByValidyTime(int32_t detectType);
  void refreshDetectTokens();
  int getDetectErrorTimes() const { return m_detectErrorTimes; }
  int getDetectTokenValidPeriod() const { return m_detectTokenValidPeriod; }

  // --- Optimal-access detection and QoS roles (loginlogic_manager_optimal_access.cpp) ----
  // Runs on the caller's thread and touches only copies and the tools.
  void StartOptDetectProc(const LoginResultInfo& result, bool needDetect, bool bUseDefaultSiteInfo);
  static uint32_t GetHighestPriorityIndex(const std::vector<SiteInfo>& sites);
  int onOptDetectCallBack(uint32_t msgId, uint32_t errorCode, uint32_t param2,
                          const std::vector<tagOPT_MULTI_DETECT_INFO>& results);
  std::string createWssByBestDetectSiteInfo(const std::string& siteName);
  void onSetDetectModel();

  // The request checker of an auth type, or an empty function when it has none.
  AuthChecker findAuthChecker(int authType) const;

  // ---- called by the gateway login ----
  void onKroLoginResultChange();
  void onAccessLoginSuccess();
  // The success of a speed login, reported before any gateway answer: without
  // the unified-communication account the gateway kept from an earlier login.
  void onSpeedLoginSuccess();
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
  // Renews the access token (17) at item 74's address once a global fault is over.
  int refreshAccessTokenToGlobal();
  // After a conference: forgets the service template; with needRefresh also
  // resets the stored user data and renews it (22). 0 or the propagation's result.
  int refreshUserDataAfterConfProc(uint32_t needRefresh);
  void setCorpId(const std::string& corpId);
  void setRegionName(const std::string& regionName);
  // The server moved the client between cloud (412100049) and sink (412100048)
  // deployment. Any thread: touches only the store, the host and the login.
  void notifySwitchModeNotify(uint32_t code, const char* desc, bool autoRelogin, int switchReason);
  // The JWT expired; held back (item 90) during a conference unless forced. 0.
  int notifyJwtTokenOutOfDate(uint32_t code, const char* desc, bool force);

  // --- Network change, foreground and sleep (loginlogic_manager_network*.cpp) ------
  // Main worker. isProxyChange 0: the group's localIp is new; else also its proxy.
  int networkChangProc(int isProxyChange, const LoginDataGroup& group);
  int enterGroundProc(bool keepConfLoginResult);
  void setDeviceSleepState(LOGINLOGIC_E_DEVICE_SLEEP_STATE state, bool bDelay);
  // The sleep-delay timer's callback, on a platform timer thread: only posts.
  static void UpdateDeviceSleepState(uint32_t state);
  // 0 awake, 1 asleep. Any thread.
  int getDeviceSleepState() const { return m_deviceSleepState.load(); }
  // Main worker (gateway login after a success): the access description the
  // host registered for the address, to conference control and telemetry.
  void UpdateLocalIpAccessType(const std::string& localIp);

  // --- Network settings (loginlogic_manager_settings.cpp) --------------------------
  // The host's signal proxy, stored as host:port (443 when none is given). Any thread.
  void setSignalProxy(const char* address);
  // Main worker, after a gateway success: the result's conference URI when the
  // global signal proxy is used; the HTTP signal proxy to telemetry at access type 1.
  void CheckSaveSignalProxyToDB();
  // Copies the stored signal proxy into `buffer`; untouched when none is stored.
  void QuerySignalProxyFromDB(char* buffer, std::size_t size);
  // Main worker: link 0 conference control, 1 conference management (item 103).
  void CloseSignalProxyByWebsocketFail(int link);
  int SetNetworkModeProc(const NetworkModeParam& mode);
  // Fills the inner HTTP proxy block; the password in its protected form.
  void SetInnerHttpProxy(const ProxyInfo& proxyInfo);
  // Tells the host the strategy; telemetry when the mode changed. Main worker
  // after a login, the host's thread from SetServerDomainStrategyMode
  // (loginlogic_manager_config_apply_corp.cpp).
  void onServerDomainNameStrategyChange(const ServerDomainStrategyInfo& strategy);
  // The utility module's configuration database: false when the write or the
  // read failed (logged), the output then unchanged.
  static bool addConfigInfo(std::string key, std::string value);
  static bool queryConfigInfoByKey(std::string key, std::string& value);

  // --- Client settings (loginlogic_manager_client_settings.cpp) ---------------------
  // Record fields the host sets on its own thread. A store edits the live record
  // under the record lock and is remembered with a serial number, so a record
  // that the worker copied before the store and sets back afterwards still gets
  // it (setLoginManagerInfo); the newest store of a field wins.
  enum class HostStoreField : int {
    kCfgClientType,
    kClientType,
    kIsNuvlet,
    kPublishTimestamp,
    kOriginServer,
    kSinkServer,
    kMultiAppLogin,
    kForceFirewallDetect,
    kCount
  };
  void storeFromHost(HostStoreField field, std::function<void(LoginManagerInfo&)> store);
  // Stores the client type and tells the conference module and telemetry the terminal type.
  void setTerminalType(int clientType);
  void setForceFirewallDetect(bool force);
  // Main worker: stores the flag and hands the conference IM its input again. 0.
  int setIsInConf(int isInConf);
  void setCertInfo(const CertInfoParam& certInfo);
  // Main worker: renews the login (11) with the collaboration product's mobile IM status.
  int nuvletMobileVantrelStatusChangeProc(const LoginDataGroup& group);

  // --- Firewall request and deprecation check (loginlogic_manager_firewall.cpp) ------
  // Main worker: hands the host's request to the engine; a refusal is reported
  // to the host as the detection's result.
  int32_t firewallDetectProc(uint32_t value, const tagLOGIN_S_DETECT_SERVER& request);
  // Main worker (gateway success): the engine's answer to the request.
  int32_t deprecatedSDKCheck();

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

  // --- Result relays (loginlogic_manager_relays*.cpp) ------------------------------
  // Each logs, does the few side effects that are the manager's and hands the
  // result to the callback manager. Codes pass through unchanged.
  //
  // Account-service results: posted to the main worker by the event router, or
  // called on the host's thread by the registration service with 412200002.
  void notifyActiveByCode(uint32_t result, std::string message, ActiveByCodeRspInfo info);
  void notifyCancleCrop(uint32_t result, uint32_t value);
  void notifyChangeUserConfigInfoResult(uint32_t result);
  void notifyChangeUserInfoResult(uint32_t result);
  void notifyCheckSlider(uint32_t result, uint32_t expiry, std::string token);
  void notifyMemberPreVerify(uint32_t result, uint32_t returnCode, std::string token);
  void notifyPwdCheckVerifyCode(uint32_t result, uint32_t expiry, std::string token);
  void notifyPwdSendVerifyCode(uint32_t result, PwdReqestVerifyCodeResult info);
  void notifyQueryQrCode(uint32_t result, std::string message, QueryQrCodeRspInfo info);
  void notifyQueryQrCodeDetail(uint32_t result, std::string message, QueryQrCodeDetailRspInfo info);
  void notifyQueryUserInfo(uint32_t result, std::vector<QueryUserInfoResult> users);
  // Delivers result and expiry, then keeps the address as the local takeover address.
  void notifyRegRequestVerifyCode(uint32_t result, uint32_t expiry, std::string localTakeoverAddr);
  void notifyRegisterCorp(uint32_t result, std::string value);
  void notifyReportSipRegisterStatus(uint32_t result, std::string message);
  void notifyRequestSlider(uint32_t result, ReqSliderResult slider);
  void notifyResetPassWord(uint32_t result);
  void notifyUserRegister(uint32_t result, std::string token);

  // Query results and notices: called by the event router on the engine's
  // thread and delivered there; they change no state of the manager. A null C
  // text reaches the host as "".
  void OnCheckControllerSliderResult(uint32_t result, const std::string& description,
                                     const CheckControllerSliderRes& check);
  void OnQuerySSOSchemaConfigResult(uint32_t result, const char* message, const SSOSchemaConfigRes& config);
  void OnRemoveDeviceBindingResult(uint32_t result, const char* message);
  void OnRequestControllerSliderResult(uint32_t result, const std::string& description,
                                       const RequestControllerSliderRes& slider);
  void OnUnbindThirdAppResult(uint32_t result, const char* message);
  void notifyChangeRegisterPwdResult(uint32_t result);
  static void notifyDealCorpApplicantAllResult(uint32_t result, const char* message, bool accepted);
  static void notifyDealCorpApplicantResult(uint32_t result, const char* message, bool accepted);
  static void notifyQueryCorpApplicantListResult(uint32_t result, const char* message,
                                                 const CorpApplicantListResult* list);
  static void notifyQueryInvitationCodeResult(uint32_t result, const char* message, const InvitationCodeResult* code);
  static void notifySSOAuthorizeUrlResult(uint32_t result, const char* message, const char* url);
  void onDownloadUpgradeFileProgressNotify(uint32_t result, const DownloadProgressInfoResult& progress);
  void onDownloadUpgradeFileResult(uint32_t result);
  // `value` is the engine event's first value, `result` its second.
  void onFirewallDetectResult(uint32_t value, uint32_t result);
  void onGetDeviceInfoResult(uint32_t result, const DeviceInfoResult& info);
  void onCaVerifyExpired();
  void onQueryCaCertVersionResult(uint32_t result, const QueryCaCertVersionRes& info);
  void onQueryDeviceResourceResult(uint32_t result, const QueryDeviceResourceResult& info);
  void onQueryNonceInfoByTypeResult(uint32_t result, const char* message, const NonceInfoResult& info);
  void onQueryNonceResult(uint32_t result, const char* message, const char* text1, const char* text2);
  // Also called on the main worker by the conference bridge.
  void onQueryRegionControlInfoExResult(uint32_t result, const RegionControlInfo& info);
  void onQueryRegionControlInfoResult(uint32_t result, const RegionControlInfo& info);
  void onQueryRegionInfoResult(uint32_t result, const RegionInfo& info);
  // `eventValue` (the engine event's second value) is not passed on.
  void onQueryVersionInfoResult(uint32_t result, uint32_t eventValue, const QueryVersionResult& info);
  void onStunNotify(uint32_t result, uint32_t reserved, uint32_t messageType);
  void onSubmitNssSurveyResult(uint32_t result, const char* message);
  // The deprecated-SDK check's answer (engine's thread), to the notification
  // callback only (loginlogic_manager_firewall.cpp).
  void onDeprecatedSDKCheckResult(uint32_t result, uint32_t eventValue, const DeprecatedSDKCheckRes& info);

  // Conference-module notices, posted to the main worker by the bridge. For
  // type 4 the notice is handed over (released by the delivery); for every
  // other type it is ignored.
  void notifyPushUserMessage(uint32_t result, LOGINLOGIC_E_PUSH_USER_MESSAGE type, tagConfNoticeNotifyInfo* notice);
  void notifyConfCorpEventUpdateCorpType(uint32_t corpType);
  static void notifyConfCorpEventShareVmrChange(uint32_t value);
  static void notifyCorpInvitationSettingChange(uint32_t enabled, int32_t rule);
  void OnRequestMediaSeparateLogNotify(uint32_t result, const char* message);

  // Other relays. The dial test's progress is delivered on the network-tools
  // thread; the site switch runs on the main worker.
  void OnNetDialTestProgressNotify(uint32_t result, const NetDialProgressInfoResult& progress);
  void OnSiteSwitchNotify(const std::string& site);

  // Pairing and upload-info answers, on the engine's thread. The description
  // the gateway passes is always empty.
  void OnRequestPairResult(int32_t result, const std::string& description, const RequestOfflinePairRes& pair);
  void OnReportPairLinkResult(int32_t result, const std::string& description);
  void OnUnbindPairLinkResult(int32_t result, const std::string& description);
  void onScanForJoinResult(int32_t result, const std::string& description);
  // Delivers (the host hears only a 0), then moves the refresh timer when the
  // validity is not 0, whatever the result.
  void onRequestPairCodeNotify(int32_t result, const PairCodeResult& pairCode);
  // Main worker: the posted projection-code event, the result in `p1` and the
  // engine's 164-byte record as payload. Returns the result.
  int maxhubPairCodeProc(const BuffMessageObject& message);
  void onRequestUploadInfoResult(uint32_t result, const RequestUploadResult& info);

  // The SDK host's feedback upload (loginlogic_manager_relays_feedback.cpp):
  // the result on the request's thread, the progress on the HTTP library's.
  static void onUploadFileCallBack(int32_t result);
  void onUploadFileResult(int32_t result);
  static void onUploadFileTransProgressCallBack(uint32_t handle, uint64_t total, uint64_t sent);
  void onUploadFileTransProgressNotify(uint32_t handle, uint64_t total, uint64_t sent);

  // The pair code of the pairing in progress: written on the host's thread,
  // read by the offline-pair result on the engine's thread; both under one lock.
  void UpdatePairCode(const std::string& pairCode);
  std::string getPairCode() const;

  // --- Upgrade and upload-information requests (main worker, loginlogic_manager_upgrade.cpp) --
  // Each makes the engine call from the posted copy of its record. A refusal is
  // reported at once through the request's own answer, since no event follows.
  void downloadUpgradeFileProc(const tagLOGIN_S_DOWNLOAD_UPGRADE_INFO& request);
  void cancelDownloadUpgradeProc();
  void queryVersionInfoProc(const tagLOGIN_S_QUERY_VERSION_INFO& request);
  void requestUploadInfoProc(const tagLOGIN_S_REQUEST_UPLOAD_INFO& request);
  // The device-data query, posted by LoginLogic::getDeviceInfo; the engine's code.
  int getDeviceInfoProc();

  // --- Configuration application (loginlogic_manager_config_apply*.cpp) -------------
  // Main worker. The application configuration of a login result: the host,
  // then the global items and the conference module.
  void onAppCfgChange(const std::string& appConfig);
  // True when the system-version code is 8 or 9 (magnifier capture works).
  bool checkSupportMagCapture();
  // Main worker. A downloaded, failed or restored configuration: the host, the
  // conference module, the block timers and the global items; every single key
  // is read from the configuration LoginConfig holds, never from `config`.
  void onConfigChange(const LoginConfigResult& config);
  std::string BuildBasicNetworkJson();
  void AddBasicNetworkItem(Json::Value& object, const std::string& key);
  void setAudioQualityThreshold(const std::string& key);
  void setPoorNetworkQualityThreshold(const std::string& key);
  // The enterprise's, the user's and the meeting-room configuration of a login
  // result: the host, then the conference module. Main worker.
  void onCorpCfgChange(const CorpConfigInfo& config);
  void onUserCfgChange(const UserConfigInfo& config);
  void onVmrConfigChange(const std::vector<UserVmrCfgInfo>& rooms);
  // Only refresh the status shown to the host.
  void onConfImStatusChange();
  void onCurrentProxyChange();

 private:
  friend class LoginManagerTestAccess;
  friend class ConfigApplyTestDoor;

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
  // The last strategy mode reported, written on the main worker and on the
  // host's thread: both under m_strategyMutex.
  int m_lastStrategyMode = 0;
  bool m_firstStrategyChange = true;
  std::mutex m_strategyMutex;
  uint32_t m_logoutTimeoutTimer = 0;
  uint32_t m_logoutSn = 0;
  std::atomic<int> m_deviceSleepState{0};
  uint32_t m_sleepDelayTimer = 0;
  InnerHttpProxy m_innerHttpProxy{};
  std::string m_localTakeoverAddr;
  AuthorizeInfoEnhance m_savedAuthInfo;  // written on the host's thread
  ProxyInfo m_savedProxyInfo;

  // Puts into `record` the host stores newer than it; m_infoMutex held.
  void reapplyHostStores(LoginManagerInfo& record);
  struct HostStore {
    uint64_t serial = 0;  // 0: never stored
    std::function<void(LoginManagerInfo&)> apply;
  };
  // Guarded by m_infoMutex. The live record carries m_hostStoreSerial.
  HostStore m_hostStores[static_cast<int>(HostStoreField::kCount)];
  uint64_t m_hostStoreSerial = 1;

  // Guards m_loginManagerInfo.
  mutable std::mutex m_infoMutex;
  // Guards m_innerHttpProxy, m_localTakeoverAddr and the saved login request,
  // set on the host's thread.
  mutable std::mutex m_settingsMutex;
  // Guards m_pairCode (host's thread against the engine's thread).
  mutable std::mutex m_pairCodeMutex;
  std::string m_pairCode;
};

}  // namespace loginlogic

// The gateway login: the one object that logs the user in through the access
// gateway by driving the platform login engine. It is also the store of its
// current request and result (`LoginKroData`), which every other component reads.
//
// All state-machine work runs on the main worker: the login manager's hand-overs,
// the posted engine results and the posted timer tasks all arrive there.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "loginlogic_detect_firewall.h"
#include "loginlogic_kro_data.h"
#include "loginlogic_kro_info.h"
#include "loginlogic_kro_result.h"
#include "qor_login/events.h"
#include "qor_login/records.h"

namespace loginlogic {

// Events of the gateway state machine; the parameter's type is fixed per event.
enum KroEvent : unsigned int {
  KRO_EVENT_START_LOGIN = 0,               // LoginKroInfo*
  KRO_EVENT_TIVRANE_302 = 1,               // LoginResultInfo*
  KRO_EVENT_LOGIN_SUCCESS = 2,             // LoginResultInfo*
  KRO_EVENT_LOGIN_FAIL = 3,                // LoginResultInfo*
  KRO_EVENT_QOR_RETURN_ERROR = 4,          // int32_t* result code
  KRO_EVENT_START_LOGOUT = 5,              // int32_t* logout serial number
  KRO_EVENT_LOGOUT_SUCCESS = 6,            // no row
  KRO_EVENT_START_RECONNECT = 7,           // LoginKroInfo*
  KRO_EVENT_RECONNECT_FAIL = 8,            // LoginResultInfo*
  KRO_EVENT_RECONNECT_SUCCESS = 9,         // LoginResultInfo*
  KRO_EVENT_RECONNECT_WHEN_LOGINING = 11,  // LoginKroInfo*
  KRO_EVENT_REFRESH_QEL_TOKEN_SUCCESS = 12,  // no row
  KRO_EVENT_RETRY_LOGIN = 13,              // LoginKroInfo*
};

struct KroStateTable;

class LoginKRO : public LoginKroData {
 public:
  static LoginKRO& getInst();

  LoginKRO(const LoginKRO&) = delete;
  LoginKRO& operator=(const LoginKRO&) = delete;

  // Initialises the login engine with `engineInitText`, registers the event
  // router and creates the token, user-data and site-detect timers. 0, or 1
  // when a timer cannot be created (the ones after it are not created).
  // Both start-up fronts call it: the engine is initialised by the first call
  // only (a later call's text is logged as not applied), and a later call
  // creates only the timers still missing, so no handle is replaced while it
  // may be armed.
  int init(const std::string& engineInitText);

  // Stores the request the login manager built and decides, against the one it
  // replaces, whether to log in, reconnect, log out or report the login again.
  // `isLogin`: a login the host asked for is in progress. 1 when no previous
  // request can be copied, else 0.
  int doKroLoginInfoChange(const LoginKroInfo& info, bool isLogin);

  // ---- state machine ----
  // Runs one event; 1 when called while another event is being handled (the
  // event is dropped), 412200008 when the current state has no row for it.
  int runStateMachine(unsigned int event, void* param);
  static std::string getEventName(unsigned int event);
  // True while an event is being handled on the worker.
  static bool isStateMachineRunning();

  // Start a login / a reconnect with the request; a refused start is reported
  // to the login manager as a login failure. The first result is returned.
  int startLogin(const LoginKroInfo& info);
  int startReLogin(const LoginKroInfo& info);
  int setChannelPartner(const std::string& partner);
  // Hands the gateway HTTP header block to the engine; the engine's code.
  int setKroHttpHeader(const tagLOGIN_S_KRO_HTTP_HEADER& header);
  std::string getChannelPartner() const { return channelPartner_; }

  // ---- results and refresh ----
  // The engine's authorisation result, posted to the main worker by the router.
  void loginResultProc(const LoginResultInfo& result);
  int refreshAfterLoginOrReconnectSuccess(const LoginResultInfo* result);
  void onStartSiteDetect(const LoginResultInfo& result);
  int SetSelfAccountInfo(const LoginResultInfo* result);
  // The result's own retry time when it has one, else the next back-off step.
  uint32_t getRetryIntervalMs(const LoginResultInfo* result);
  int retryTimerProc(bool reconnect);
  bool isRetryPending() const { return retryPending_; }
  // Back in the foreground: a retry waiting beyond the first two back-off
  // steps is cut short (index 0, timer stopped) and true returned, so that the
  // caller logs in at once; otherwise false ("kro islogining"). Main worker.
  bool CheckTimerLogin();

  // ---- global faults of the service (loginlogic_kro_global_fault.cpp) ----
  // True for exactly the result codes that may come from a global fault.
  static bool isGlobalFaultCode(int32_t code);
  // The failure branch of loginResultProc: true when the failure waits for a
  // management probe (stored and probing, or held for the engine's own probe)
  // instead of running an event now. Mobile logins never wait.
  bool waitForGlobalFaultProbe(const LoginResultInfo& result, const LoginKroInfo* info);
  // The engine reports the global service back: switch back to the global login.
  void ProcessGlobalRecover();
  // The engine's probe of a local management server, good (its address) or failed.
  void ProcessMcsDetectResult(const std::string& address);
  void ProcessMcsDetectResultFailed();
  // The conference module's management probe for attempt `sno`.
  void runStateMachineAfterMngDetect(bool probeOk, int sno);
  // Keeps the MRC connect time-out (item 133) in the configuration database.
  static void SaveMrcTimeoutSecs();
  static void qorLoginGlobalRecoverNotify(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginMcsProbeResultNotify(unsigned int param1, unsigned int param2, const void* data);
  // True on a thread while it runs the engine's callback (qorLoginCallBack).
  static bool inEngineCallback();

  // Stops every timer of the gateway login and unregisters from the engine;
  // also run by the exit wipe, so no timer or engine event enters the module
  // once its records are wiped. Idempotent.
  void shutdown();

  // Run once at exit by this file's static wiper (loginlogic_exit_wiper.h):
  // shuts down, then puts the stored request and result back to their
  // defaults, secrets wiped, each under its own lock. The object stays usable.
  void wipeSecretsAtExit() noexcept;

  uint32_t getRetryTimer() const { return retryTimer_; }
  uint32_t getTokenTimer() const { return tokenTimer_; }
  uint32_t getUserDataTimer() const { return userDataTimer_; }
  uint32_t getSiteDetectTimer() const { return siteDetectTimer_; }

  // The engine's event callback: every engine event enters the module here.
  static void qorLoginCallBack(unsigned int eventId, unsigned int param1, unsigned int param2, const void* data);

 private:
  LoginKRO();
  ~LoginKRO();

  friend struct KroStateTable;

  int doRunStateMachine(unsigned int event, void* param);

  // Entry and exit actions of the states.
  int noLoginEnter(void* param, bool changed);
  int loginingEnter(void* param, bool changed);
  int loginingExit(void* param, bool changed);
  int loginedEnter(void* param, bool changed);

  // Actions, guards and after-jump actions of the rows.
  int startAuth(void* param);
  int startReconnect(void* param);
  int startAttempt(void* param, bool reconnect);
  int tivrane302Proc(void* param);
  int loginSuccessProc(void* param);
  int reconnectSuccessProc(void* param);
  int loginSuccessAfterProc(void* param);
  int reconnectSuccessAfterProc(void* param);
  int successAfterProc(const LoginResultInfo* result, bool reconnect);
  bool needReTry(void* param);
  int loginFailReTry(void* param);
  int loginFail(void* param);
  int loginFailAfterProc(void* param);
  bool needLogout(void* param);
  int reconnectFailProc(void* param);
  int reconnectFailReTry(void* param);
  void reconnectFailUtProc(const LoginResultInfo* result);
  int qorReturnErrorProc(void* param);
  int startLogout(void* param);
  int logoutProcess(void* param);
  int utLoginBegin(void* param);
  int utReconnectBegin(void* param);
  int startRetryTimer(const LoginResultInfo* result, uint32_t timerParam);
  void stopRefreshTimers();
  void deprecatedCheck(const std::string& corpId);
  // The last step of a success: an RTC guest conference is joined again.
  void rejoinGuestConference();

  static void onRetryTimer(uint32_t param);
  static void onTokenRefreshTimer(uint32_t param);
  static void onUserDataRefreshTimer(uint32_t param);
  static void onSiteDetectTimer(uint32_t param);

  // Handles are set by the constructor and by init (a missing one only), read
  // on the main worker and cleared by shutdown, which may run at exit on
  // another thread: hence atomic.
  std::atomic<uint32_t> retryTimer_{0};
  std::atomic<uint32_t> tokenTimer_{0};
  std::atomic<uint32_t> userDataTimer_{0};
  std::atomic<uint32_t> siteDetectTimer_{0};
  // Serialises init; engineStarted_ is set by the first init.
  std::mutex initMutex_;
  bool engineStarted_ = false;

  // The held failure when it belongs to the current attempt: moved to `held`
  // and reset; otherwise the warning and false. Main worker.
  bool takeHeldFaultResult(LoginResultInfo& held);

  // Main worker only.
  std::string channelPartner_;
  bool retryPending_ = false;
  int32_t vmrPkgCount_ = 0;
  int32_t vmrPkgUsedCount_ = 0;
  LoginResultInfo heldFaultResult_;
  std::map<std::string, uint64_t> deprecatedCheckTimes_;
  std::string lastDeprecatedCheckCorpId_;
  std::atomic<bool> shutDown_{false};

 public:
  // ---- requests, checks and engine events ----
  int doStartAuth(const std::string& address, int port, int sno);
  bool checkNeedLoginKro(const LoginKroInfo& info);
  bool isLoginInfoChanged(const LoginKroInfo& oldInfo, const LoginKroInfo& newInfo);
  // Fillers of the per-auth-type part; each returns the sum of its failed copies.
  int fillAuthorizeParam(const LoginKroInfo& info, ::tagLOGIN_S_AUTHORIZE_PARAM& param);
  int doAppIDStartAuth(const LoginKroInfo& info, ::tagLOGIN_S_AUTHORIZE_PARAM& param);
  int doRefreshTokenStartAuth(const LoginKroInfo& info, ::tagLOGIN_S_AUTHORIZE_PARAM& param);
  int doZamvelBindingInfoStartAuth(const LoginKroInfo& info, ::tagLOGIN_S_AUTHORIZE_PARAM& param);
  int doThirdUserInfoKeyStartAuth(const LoginKroInfo& info, ::tagLOGIN_S_AUTHORIZE_PARAM& param);

  // The engine's name of an event id, null when the name table has no row.
  static const char* engineEventName(unsigned int id);

  // Corporate resources: the engine's nine values, or the conference side's
  // changed values as {present, value} pairs; both run on the main worker.
  struct CorpResourceRealTimeChange {
    int32_t allowGuestStartConfPresent, allowGuestStartConf;
    int32_t joinBeforeHostTimePresent, joinBeforeHostTime;
    int32_t enableShiMoDocsApplicationPresent, enableShiMoDocsApplication;
    int32_t isDisplayShiMoDocumentPresent, isDisplayShiMoDocument;
    int32_t messageDisplayTimePresent, messageDisplayTime;
  };
  void corpResourcePreChange(const ::tagLOGIN_S_CORP_RESOURCE* corpResource);
  void corpResourceRealTimeChange(const CorpResourceRealTimeChange* change);
  // The process-wide last corporate resources (main worker only).
  static ::tagLOGIN_S_CORP_RESOURCE& lastCorpResource();
  int32_t getVmrPkgCount() const { return vmrPkgCount_; }
  int32_t getVmrPkgUsedCount() const { return vmrPkgUsedCount_; }

  // What the network diagnosis after the first successful login needs.
  using FwDetectInput = FwDetectAddrInfo;
  void getFwDetectInfo(const LoginResultInfo& result, FwDetectInput& input);

  // A result from the engine's user data, its two clear secrets replaced by their
  // protected form; a null record gives the defaults with code 412100000.
  static std::shared_ptr<LoginResultInfo> resultFromEngineUserData(int32_t code, const void* userData);
  // Handlers of the gateway's own engine events, on the engine's thread.
  static void qorLoginCBKroAuthorizeUserDataResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBLogoutResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBGetServiceTemplateResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBKroQueryCorpResourceResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBKroChangeSiteRequestNotify(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginSwitchToSinkModeNotify(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBRefreshDetectTokenResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBFirewallDetectAnyPortResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBFirewallDetectResult(unsigned int param1, unsigned int param2, const void* data);

  // Upgrade, upload-address and image-audit results; all on the engine's thread.
  static void qorLoginCBQueryVersionInfoResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBDownloadUpgradeFileProgressNotify(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBDownloadUpgradeFileResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBRequestUploadInfoResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBRequestUploadKeyLogUrlResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBReqeustUploadVekUrlResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBGenerateImageAuditFileResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBStartImageAuditJobResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBListImageAuditStatusResult(unsigned int param1, unsigned int param2, const void* data);

  // Account and enterprise query results; only the user information is posted.
  static void qorLoginCBQueryUserInfoResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBQueryRegionInfoResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBQueryRegionControlResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBQueryRegionControlExResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBGetNonceResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBGetNonceInfoByTypeResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBKroGetSSOAuthorizeUrlResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginQuerySSOSchemaConfigResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBKroQueryCorpApplicantListResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBKroDealCorpApplicantResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBKroDealCorpApplicantAllResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBKroQueryInvitationCodeResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginSubmitNssSurveyResult(unsigned int param1, unsigned int param2, const void* data);

  // Guest joins and conference links: the two temporary accounts are posted, the
  // rest reaches the conference bridge on the engine's thread.
  static void qorLoginCBGetTempUserResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBQuickAnonymousJoinConfResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginAnonymousAuthConfResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginAnonymousSendSmsResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginAnonymousCheckSliderResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginAnonymousGetSliderResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginAnonymousGetConfInfoResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginJoinCascadingConfResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginJoinConfActionNotify(unsigned int param1, unsigned int param2, const void* data);

  // ---- the upload-information answer ----
  // The engine answers qor_login_get_upload_info with an event; the synchronous
  // request waits here for it. Texts in the order upload URL, content type, method.
  using UploadInfoTexts = std::array<std::string, 3>;
  // Forgets the last answer; the request calls it before asking the engine.
  void resetUploadInfo();
  // Waits until an answer has arrived or `timeout` has passed: true with the
  // answer's texts in `out`, false (and `out` untouched) without an answer.
  // Never to be called on the engine's thread, which brings the answer.
  bool waitUploadInfo(std::chrono::milliseconds timeout, UploadInfoTexts& out);

  // The feedback upload's question where to upload (loginlogic_kro_upload_info.cpp).
  struct UploadFileRequest {
    std::string fileName;
    int32_t firstValue = 0;  // the engine's record has no field for it
    int32_t value1 = 0;
    std::string text1;
    int32_t value2 = 0;
    std::string text2;
  };
  // How long the question waits for its answer, in ms of the platform clock.
  static constexpr uint64_t kUploadInfoWaitMs = 30000;
  // Asks the engine and waits for its answer: 0 with the three texts; the
  // engine's code when it refuses the request, 1 when no answer comes in time
  // or when called on the main worker or the engine's thread (which bring the
  // answer): `out` then holds three empty texts. Callers wait one at a time.
  int KroGetUploadFileInfo(const UploadFileRequest& request, UploadInfoTexts& out);

 private:
  // Stores an answer and wakes every waiter, all under uploadInfoMutex.
  void storeUploadInfo(const UploadInfoTexts& texts);

  std::mutex uploadInfoMutex;
  std::condition_variable uploadInfoReady;
  UploadInfoTexts uploadInfo;  // guarded by uploadInfoMutex
  bool uploadInfoDone = false;  // guarded by uploadInfoMutex

 public:

  // Configuration and certificate notices (loginlogic_kro_events_config.cpp).
  static void qorLoginCBDownloadVekConfigResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBServerDataJsonNotify(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginTemplateAddrNotify(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginDeprecatedSDKCheckResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginQueryCaCertVersionResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginHandleCaVerifyExpired(unsigned int param1, unsigned int param2, const void* data);
  // Registration, password, verification-code and slider results
  // (loginlogic_kro_events_account.cpp).
  static void qorLoginCBRequestVerifyCodeResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBRegRequestSliderResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBRegCheckSliderResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBMemberPreVerifyResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBUserRegisterResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBKroResetPassWordResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBPwdSendVerifyCodeResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBPwdCheckVerifyCodeResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBKroRegisterCorpResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBKroCancleCorpResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBKroChangeUserInfoResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginBindAccountByWeChatResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBPasswordChangedResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginRequestControllerSliderResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCheckControllerSliderResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginUnbindThirdAppResult(unsigned int param1, unsigned int param2, const void* data);
  // Device activation, QR-code and pairing results (loginlogic_kro_events_device.cpp).
  static void qorLoginCBActiveByCodeResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBQueryQrCodeResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBQueryQrCodeDetailResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginReportSipRegisterStatusResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBGetProjectionCodeResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBGetDeviceInfoResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBQueryDeviceResourceResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginRequestOfflinePairResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginRequestCredentialResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginQueryNonceTicketResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLogiScanForJoinResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginReportPairLinkInfoResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginUnbindPairLinkResult(unsigned int param1, unsigned int param2, const void* data);
  static void qorLoginCBRemoveDeviceBindingResult(unsigned int param1, unsigned int param2, const void* data);
  // The pairing credential of the latest successful credential answer, in its
  // protected form ("" until one arrived). Written on the engine's thread, read
  // by the pairing request on the main worker: kept under its own lock.
  static SecureString getPairCredential();
  // Key of the cached pairing token in the configuration database: the origin
  // server text followed by "offlinePair". The value is stored sealed.
  static std::string offlinePairKey();
};

}  // namespace loginlogic

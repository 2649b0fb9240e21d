// The gateway login: the one object that logs the user in through the access
// gateway by driving the platform login engine. It is also the store of its
// current request and result (`LoginKroData`), which every other component reads.
//
// All state-machine work runs on the main worker: the login manager's hand-overs,
// the posted engine results and the posted timer tasks all arrive there.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "loginlogic_kro_data.h"
#include "loginlogic_kro_info.h"
#include "loginlogic_kro_result.h"
#include "qor_login/events.h"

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

  // Stops every timer of the gateway login and unregisters from the engine;
  // also run by the destructor, so exit never sees a timer fire into a dying
  // object. Idempotent.
  void shutdown();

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

  static void onRetryTimer(uint32_t param);
  static void onTokenRefreshTimer(uint32_t param);
  static void onUserDataRefreshTimer(uint32_t param);
  static void onSiteDetectTimer(uint32_t param);

  // Handles are written once, by the constructor and by init on the caller's
  // thread during start-up, before any login.
  uint32_t retryTimer_ = 0;
  uint32_t tokenTimer_ = 0;
  uint32_t userDataTimer_ = 0;
  uint32_t siteDetectTimer_ = 0;

  // Main worker only.
  std::string channelPartner_;
  bool retryPending_ = false;
  int32_t vmrPkgCount_ = 0;
  int32_t vmrPkgUsedCount_ = 0;
  LoginResultInfo heldFaultResult_;
  std::map<std::string, uint64_t> deprecatedCheckTimes_;
  std::string lastDeprecatedCheckCorpId_;
  bool shutDown_ = false;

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

  // What the firewall probe after the first successful login needs.
  struct FwDetectInput {
    std::string address1;
    std::string address2;
    std::string address3;
    uint16_t specialPort = 0;
  };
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
};

}  // namespace loginlogic

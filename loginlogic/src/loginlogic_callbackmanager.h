// The only component that calls the host: it holds the host's registered
// callbacks, the one-shot completion callbacks of a pending login and logout,
// and the last login status shown to the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "loginlogic_callbacks.h"
#include "loginlogic_login_records.h"
#include "loginlogic_sdk_callbacks.h"

// The login engine's projection-code record (qor_login/event_records_device.h).
struct tagLOGIN_S_GET_PROJECTION_CODE_RESULT;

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

  // ---- Every other result and notification -----------------------------------
  // Each runs on its caller's thread (the main worker, the login engine's
  // thread, the network tools' thread or an upload or pairing thread), reads
  // only the registered targets and skips those not registered. One line is
  // logged before each call of a target unless the operation is marked silent.
  // Records are passed on by reference to the caller's object; a null C text
  // reaches the host as "". A host exception ends that delivery only.

  // Known to both generations: ui, then winui, then the newer interface
  // (loginlogic_callbackmanager_both.cpp).
  void onAppCfgChange(const std::string& config);
  void onConfigChange(std::string config);
  void onCorpConfigChange(const LoginCorpConfig& config);
  void onUserConfigChange(const LoginUserConfig& config);
  void onPushUserMessage(uint32_t result, LOGINLOGIC_E_PUSH_USER_MESSAGE type);
  void onCancleCorp(uint32_t result, uint32_t value);
  void onCheckSlider(uint32_t result, uint32_t expiry, std::string token);
  void onMemberPreVerify(uint32_t result, uint32_t returnCode, std::string token);
  void onPwdCheckVerifyCode(uint32_t result, uint32_t expiry, std::string token);
  void onPwdSendVerifyCode(uint32_t result, const PwdReqestVerifyCodeResult& info);
  void onRegRequestVerifyCode(uint32_t result, uint32_t expiry);
  void onRegisterCorp(uint32_t result, std::string value);
  void onRequestSlider(uint32_t result, const ReqSliderResult& slider);
  void onRestPassWord(uint32_t result);
  void onUserRegister(uint32_t result, std::string token);
  void onQueryUserInfo(uint32_t result, const std::vector<QueryUserInfoResult>& users);

  // Their own choice of targets (loginlogic_callbackmanager_chosen.cpp).
  void onChangeRegisterPwdResult(uint32_t result);  // ui and the result interface, never winui
  void onMaxhubPairCodeChange(const tagLOGIN_S_GET_PROJECTION_CODE_RESULT& code);  // ui and winui only
  void onGetUploadInfoResult(uint32_t result, const tagLoginGetUploadInfoResult* info);  // ui only
  // The result interface first, then winui; never ui.
  void onQueryNonceResult(uint32_t result, const char* description, const char* text1, const char* text2);
  void onQueryNonceInfoByTypeResult(uint32_t result, const char* description, const NonceInfoResult& info);

  // The result interface only (loginlogic_callbackmanager_results.cpp).
  void OnActiveByCode(uint32_t result, std::string message, const ActiveByCodeRspInfo& info);
  void OnBindAccountByWeChatResult(uint32_t result, uint32_t bindStatus, const char* name);
  void OnCheckControllerSliderResult(uint32_t result, const char* description, const CheckControllerSliderRes& check);
  void OnQueryQrCode(uint32_t result, std::string message, const QueryQrCodeRspInfo& info);
  void OnQueryQrCodeDetail(uint32_t result, std::string message, const QueryQrCodeDetailRspInfo& info);
  void OnQuerySSOSchemaConfigResult(uint32_t result, const char* message, const SSOSchemaConfigRes& config);
  // Clears the telemetry's public SDK parameters first, registered target or not.
  void OnRemoveDeviceBindingResult(uint32_t result, const char* message);
  void OnReportPairLinkResult(uint32_t result, const char* message);
  void OnReportSipRegisterStatus(uint32_t result, std::string message);
  void OnRequestControllerSliderResult(uint32_t result, const char* description,
                                       const RequestControllerSliderRes& slider);
  void OnRequestPairResult(uint32_t result, const char* description, const RequestOfflinePairRes& pair);
  void OnUnbindPairLinkResult(uint32_t result, const char* message);
  void OnUnbindThirdAppResult(uint32_t result, const char* message);
  void onCancelDownloadUpgradeResult(uint32_t result);
  void onChangeUserConfigInfo(uint32_t result);
  void onChangeUserInfo(uint32_t result);
  void onCompressAndUploadFileResult(uint32_t result);
  void onDealCorpApplicantAllResult(uint32_t result, const char* message, bool accepted);
  void onDealCorpApplicantResult(uint32_t result, const char* message, bool accepted);
  void onDownloadUpgradeFileResult(uint32_t result);
  void onFirewallDetectResult(uint32_t result, uint32_t value);
  void onGetDeviceInfoResult(uint32_t result, const DeviceInfoResult& info);
  void onGetSSOAuthorizeUrlResult(uint32_t result, const char* message, const char* url);
  void onQueryCaCertVersionResult(uint32_t result, const QueryCaCertVersionRes& info);
  void onQueryCorpApplicantListResult(uint32_t result, const char* message, const CorpApplicantListResult* list);
  void onQueryDeviceResourceResult(uint32_t result, const QueryDeviceResourceResult& info);
  void onQueryInvitationCodeResult(uint32_t result, const char* message, const InvitationCodeResult* info);
  void onQueryRegionControlInfoExResult(uint32_t result, const RegionControlInfo& info);
  void onQueryRegionControlInfoResult(uint32_t result, const RegionControlInfo& info);
  void onQueryRegionInfoResult(uint32_t result, const RegionInfo& info);
  void onQueryVersionInfoResult(uint32_t result, const QueryVersionResult& info);
  void onRequestUploadInfoResult(uint32_t result, const RequestUploadResult& info);
  void onScanForJoinResult(uint32_t result, const char* message);
  void onSubmitNssSurveyResult(uint32_t result, const char* message);

  // The notification interface only (loginlogic_callbackmanager_notices.cpp).
  void OnCorpTypeInfoChanged(uint32_t corpType);
  void OnNetDialTestProgressNotify(uint32_t result, const NetDialProgressInfoResult& progress);
  void OnRequestMediaSeparateLogNotify(uint32_t result, const char* message);
  void OnShareVmrChanged(bool shared);  // delivered as 1 or 0
  void OnSiteSwitchNotify(const char* site);
  void onCaVerifyExpired();
  void onDeprecatedSDKCheckResult(uint32_t result, const DeprecatedSDKCheckRes& info);
  void onDownloadUpgradeFileProgressNotify(uint32_t result, const DownloadProgressInfoResult& progress);
  void onInvitationSettingChange(bool enabled);
  void onJoinCorpAuditing();
  void onJwtTokenOutOfDate(uint32_t result, const char* message);
  void onRequestPairCodeNotify(uint32_t result, const PairCodeResult& pairCode);  // delivered for 0 only
  void onServerDomainNameStrategyChange(const LoginServerDomainStrategy& strategy);
  // The host hears the result and the message type; `reserved` is not passed on.
  void onStunNotify(uint32_t result, uint32_t reserved, uint32_t type);
  void onSwitchModeNotify(uint32_t result, const char* message);
  void onVmrConfigChange(const std::vector<UserVmrCfgInfo>& rooms);
  // Progress of an HTTP upload; the host hears the handle, the total and the bytes sent.
  void onUploadFileTransProgressNotify(uint32_t handle, uint64_t total, uint64_t sent, uint32_t reserved);

  // A conference notice (loginlogic_callbackmanager_conf_notice.cpp). Takes
  // over `notice`, which must come from newConfNotice, and releases it in
  // every case: a non-zero result, no registered target, a throwing host.
  void onPushUserZuvMessage(uint32_t result, tagConfNoticeNotifyInfo* notice);
  // A zero-filled notice from the shared allocator, for the conference bridge
  // to fill and hand over; null when memory runs out.
  static tagConfNoticeNotifyInfo* newConfNotice() noexcept;

  // A copy of the last status delivered. Safe on any thread.
  LoginStatusInfo getLoginStatusInfo();
  // Delivers `status` unless it equals the last status delivered. Main worker only.
  void onLoginStatusInfoChange(const LoginStatusInfo& status);
  // Change the stored status without delivering anything.
  void updateCorpType(uint32_t corpType);
  void setLoginResultUserStatus(uint32_t userStatus);
  // At exit: the stored status back to its default, its tokens wiped, under
  // the status lock (loginlogic_callbackmanager_exit.cpp). Delivers nothing.
  void wipeSecretsAtExit() noexcept;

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

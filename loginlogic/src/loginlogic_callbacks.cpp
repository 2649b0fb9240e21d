// Special members and default bodies of the callback interfaces. They are
// defined here, out of line, so that they are exported from the module and a
// host links against one copy of each operation table.
#include "loginlogic_callbacks.h"
#include "loginlogic_sdk_callbacks.h"

namespace loginlogic {

// Gives the callback interfaces their constructors, copies, moves and do-nothing operations. A
// host derives from an interface and overrides the operations it cares about; a delivery for one
// it left alone lands in an empty body here and has no effect. The callback manager can therefore
// call any operation it delivers without asking whether the host implements it. An override has to
// match the parameter list exactly: otherwise it is a separate function and the empty body keeps
// running, which the override keyword turns into a compile error.
CompletedCallback::CompletedCallback() = default;
CompletedCallback::CompletedCallback(const CompletedCallback&) = default;
CompletedCallback& CompletedCallback::operator=(const CompletedCallback&) = default;
CompletedCallback::~CompletedCallback() = default;

// Declaring a copy constructor takes away the implicit default constructor, so a derived host
// class could not be built without this one.
GlobalCallback::GlobalCallback() = default;
// Declared copies and a declared destructor keep the compiler from adding moves by itself, so
// moving such an object falls back to these copies unless the class declares moves of its own.
GlobalCallback::GlobalCallback(const GlobalCallback&) = default;
GlobalCallback& GlobalCallback::operator=(const GlobalCallback&) = default;
GlobalCallback::~GlobalCallback() = default;

// Arguments taken by value are released when the default body returns.
void GlobalCallback::onError(int32_t, std::string) {}
void GlobalCallback::onLoginStatusInfoChange(const LoginStatusInfo&) {}
void GlobalCallback::onKickout() {}
void GlobalCallback::onConfigChange(std::string) {}
void GlobalCallback::onAppCfgChange(const std::string&) {}
void GlobalCallback::onUserConfigChange(const LoginUserConfig&) {}
void GlobalCallback::onCorpConfigChange(const LoginCorpConfig&) {}
// Two strings of the same type stand side by side, so an override that takes them in the wrong
// order still compiles.
void GlobalCallback::onMaxhubPairCodeChange(std::string, std::string, int32_t) {}
void GlobalCallback::onChangeRegisterPwdResult(uint32_t) {}
// The record comes as a pointer, unlike the reference in most operations nearby, so the type
// itself does not rule out null.
void GlobalCallback::onGetUploadInfoResult(uint32_t, const tagLoginGetUploadInfoResult*) {}
void GlobalCallback::onRegRequestVerifyCode(uint32_t, uint32_t) {}
void GlobalCallback::onRequestSlider(uint32_t, const ReqSliderResult&) {}
void GlobalCallback::onCheckSlider(uint32_t, uint32_t, const char*) {}
void GlobalCallback::onMemberPreVerify(uint32_t, uint32_t, const char*) {}
void GlobalCallback::onRestPassWord(uint32_t) {}
void GlobalCallback::onPwdSendVerifyCode(uint32_t, const PwdReqestVerifyCodeResult&) {}
void GlobalCallback::onPwdCheckVerifyCode(uint32_t, uint32_t, const char*) {}
void GlobalCallback::onRegisterCorp(uint32_t, const char*) {}
void GlobalCallback::onCancleCorp(uint32_t, uint32_t) {}
void GlobalCallback::onUserRegister(uint32_t, const char*) {}
void GlobalCallback::onPushUserMessage(uint32_t, LOGINLOGIC_E_PUSH_USER_MESSAGE) {}
void GlobalCallback::onQueryUserInfo(uint32_t, const std::vector<QueryUserInfoResult>&) {}
// This signature and the next are repeated in ILoginResultCallback. A host class that derives from
// both interfaces overrides both versions with one function, and that function then serves calls
// through either.
void GlobalCallback::OnQueryNonceResult(uint32_t, const char*, const char*, const char*) {}
void GlobalCallback::OnQueryNonceInfoByTypeResult(uint32_t, const char*, const NonceInfoResult&) {}

// The default constructor and the copies must be spelled out because the moves are declared: a
// declared move would otherwise leave the copies deleted, and any declared constructor removes the
// implicit default one.
ILoginResultCallback::ILoginResultCallback() = default;
ILoginResultCallback::ILoginResultCallback(const ILoginResultCallback&) = default;
// The noexcept is part of the contract: standard containers such as std::vector move elements when
// they grow if the move cannot throw, and otherwise prefer to copy them.
ILoginResultCallback::ILoginResultCallback(ILoginResultCallback&&) noexcept = default;
ILoginResultCallback& ILoginResultCallback::operator=(const ILoginResultCallback&) = default;
ILoginResultCallback& ILoginResultCallback::operator=(ILoginResultCallback&&) noexcept = default;

void ILoginResultCallback::OnLogoutResult(uint32_t, const char*) {}
void ILoginResultCallback::OnLoginResultExt(uint32_t, const char*, const LoginCompletedResult*) {}
void ILoginResultCallback::OnQueryNonceResult(uint32_t, const char*, const char*, const char*) {}
void ILoginResultCallback::OnQueryNonceInfoByTypeResult(uint32_t, const char*, const NonceInfoResult&) {}
void ILoginResultCallback::OnModifyPasswordResult(uint32_t, const char*) {}
void ILoginResultCallback::OnChangeRegisterPwdResult(uint32_t, const char*) {}
void ILoginResultCallback::OnRegisterRequestVerifyCodeSuccess(uint32_t) {}
void ILoginResultCallback::OnRegisterRequestVerifyCodeFailed(uint32_t, const char*, uint32_t) {}
void ILoginResultCallback::OnResetPasswordResult(uint32_t, const char*) {}
void ILoginResultCallback::OnChangeUserInfoResult(uint32_t, const char*) {}
void ILoginResultCallback::OnChangeUserConfigInfoResult(uint32_t, const char*) {}
void ILoginResultCallback::OnUserRegisterPreVerifyResult(uint32_t, const char*, uint32_t, const char*) {}
void ILoginResultCallback::OnUserRegisterResult(uint32_t, const char*, const char*) {}
// The message comes from a string that the manager's OnActiveByCode owns, so the pointer is good
// for the length of the call and no longer.
void ILoginResultCallback::OnActiveByCodeResult(uint32_t, const char*, const ActiveByCodeRspInfo&) {}
void ILoginResultCallback::OnQueryActiveQrCodeResult(uint32_t, const char*, const QueryQrCodeRspInfo&) {}
void ILoginResultCallback::OnReportSipRegisterStatusResult(uint32_t, const char*) {}
// Carries no result because the manager calls it for result 0 alone; any other result goes to the
// Failed operation below. A host that wants to see each answer has to override both.
void ILoginResultCallback::OnQueryActiveQrCodeDetailSuccess(const QueryQrCodeDetailRspInfo&) {}
void ILoginResultCallback::OnQueryActiveQrCodeDetailFailed(uint32_t, const char*, const QueryQrCodeDetailRspInfo&) {}
void ILoginResultCallback::OnPwdSendReqVerifyCodeSuccess(const PwdReqestVerifyCodeResult&) {}
void ILoginResultCallback::OnPwdSendReqVerifyCodeFailed(uint32_t, const char*, const PwdReqestVerifyCodeResult&) {}
// The number stands last here, whereas GlobalCallback::onPwdCheckVerifyCode has it second, so a
// body cannot be moved from one interface to the other without reordering its parameters.
void ILoginResultCallback::OnPwdCheckVerifyCodeResult(uint32_t, const char*, const char*, uint32_t) {}
void ILoginResultCallback::OnRegisterCorpResult(uint32_t, const char*, const char*) {}
void ILoginResultCallback::OnCancleCorpResult(uint32_t, const char*, uint32_t) {}
void ILoginResultCallback::OnQueryUserInfoResult(uint32_t, const char*, const std::vector<QueryUserInfoResult>&) {}
void ILoginResultCallback::OnRequestSliderResult(uint32_t, const char*, const ReqSliderResult&) {}
// The same shift as above: the number is last here and second in GlobalCallback::onCheckSlider.
void ILoginResultCallback::OnCheckSliderResult(uint32_t, const char*, const char*, uint32_t) {}
void ILoginResultCallback::OnCancelDownloadUpgradeResult(uint32_t, const char*) {}
void ILoginResultCallback::OnDownloadUpgradeFileResult(uint32_t, const char*) {}
// The manager has no text for this result and fills the second slot with a literal; the value
// detected is the third argument.
void ILoginResultCallback::OnFirewallDetectResult(uint32_t, const char*, uint32_t) {}
void ILoginResultCallback::OnQueryVersionInfoResult(uint32_t, const char*, const QueryVersionResult&) {}
void ILoginResultCallback::OnRequestUploadInfoResult(uint32_t, const char*, const RequestUploadResult&) {}
void ILoginResultCallback::OnGetDeviceInfoResult(uint32_t, const char*, const DeviceInfoResult&) {}
void ILoginResultCallback::OnCompressAndUploadFileResult(uint32_t, const char*) {}
// The second argument is a status and the text is a name, so this operation does not follow the
// result-then-message pattern of its neighbours.
void ILoginResultCallback::OnBindAccountByWeChatResult(uint32_t, uint32_t, const char*) {}
void ILoginResultCallback::OnRemoveDeviceBindingResult(uint32_t, const char*) {}
void ILoginResultCallback::OnGetSSOAuthorizeUrlResult(uint32_t, const char*, const char*) {}
// The manager forwards this pointer, and the list in the next operation, without testing it. An
// override must check for null before it reads the record.
void ILoginResultCallback::OnQueryInvitationCodeResult(uint32_t, const char*, const InvitationCodeResult*) {}
void ILoginResultCallback::OnQueryCorpApplicantListResult(uint32_t, const char*, const CorpApplicantListResult*) {}
void ILoginResultCallback::OnDealCorpApplicantResult(uint32_t, const char*, bool) {}
void ILoginResultCallback::OnDealCorpApplicantAllResult(uint32_t, const char*, bool) {}
void ILoginResultCallback::OnQueryDeviceResourceResult(uint32_t, const char*, const QueryDeviceResourceResult&) {}
void ILoginResultCallback::OnQueryRegionInfoResult(uint32_t, const char*, const RegionInfo&) {}
void ILoginResultCallback::OnQueryRegionControlInfoResult(uint32_t, const char*, const RegionControlInfo&) {}
void ILoginResultCallback::OnQueryRegionControlInfoExResult(uint32_t, const char*, const RegionControlInfo&) {}
void ILoginResultCallback::OnScanPairCodeForJoinResult(uint32_t, const char*) {}
void ILoginResultCallback::OnSubmitNssSurveyResult(uint32_t, const char*) {}
// The text is a literal put in by the manager here and in the next two operations, even when a
// description came with the result. Overrides should judge by the result and the record.
void ILoginResultCallback::OnRequestControllerSliderResult(uint32_t, const char*, const RequestControllerSliderRes&) {}
void ILoginResultCallback::OnCheckControllerSliderResult(uint32_t, const char*, const CheckControllerSliderRes&) {}
void ILoginResultCallback::OnRequestPairResult(uint32_t, const char*, const RequestOfflinePairRes&) {}
void ILoginResultCallback::OnReportPairLinkResult(uint32_t, const char*) {}
void ILoginResultCallback::OnUnbindPairLinkResult(uint32_t, const char*) {}
void ILoginResultCallback::OnQuerySSOSchemaConfigResult(uint32_t, const char*, const SSOSchemaConfigRes&) {}
void ILoginResultCallback::OnUnbindThirdAppResult(uint32_t, const char*) {}
void ILoginResultCallback::OnQueryCaCertVersionResult(uint32_t, const char*, const QueryCaCertVersionRes&) {}

// The set of special members is the same as for ILoginResultCallback, and for the same reasons:
// the declared moves make it necessary to state the copies and the default constructor.
ILoginNotifyCallback::ILoginNotifyCallback() = default;
ILoginNotifyCallback::ILoginNotifyCallback(const ILoginNotifyCallback&) = default;
ILoginNotifyCallback::ILoginNotifyCallback(ILoginNotifyCallback&&) noexcept = default;
ILoginNotifyCallback& ILoginNotifyCallback::operator=(const ILoginNotifyCallback&) = default;
ILoginNotifyCallback& ILoginNotifyCallback::operator=(ILoginNotifyCallback&&) noexcept = default;

void ILoginNotifyCallback::OnLoginStateInfoChanged(const LoginStatusInfo&) {}
void ILoginNotifyCallback::OnToBeLogout(uint32_t, const char*) {}
void ILoginNotifyCallback::OnConfigInfoChanged(const char*) {}
void ILoginNotifyCallback::OnAppConfigChanged(const char*) {}
void ILoginNotifyCallback::OnUserConfigInfoChanged(const LoginUserConfig&) {}
void ILoginNotifyCallback::OnCorpConfigInfoChanged(const LoginCorpConfig&) {}
void ILoginNotifyCallback::OnPushUserMessageNotify(uint32_t, LOGINLOGIC_E_PUSH_USER_MESSAGE) {}
// The manager points this at a record on its own stack that is gone once the delivery ends. An
// override that shows the notice later, or on another thread, must copy the record first and not
// keep the pointer.
void ILoginNotifyCallback::OnConfNoticeNotify(uint32_t, const tagConfNoticeNotifyInfo*) {}
// Both onJwtTokenOutOfDate and onSwitchModeNotify end here, so leaving it without an override
// silences the two of them.
void ILoginNotifyCallback::OnLoginErrorNotify(uint32_t, const char*) {}
void ILoginNotifyCallback::OnUserVmrConfigInfoChanged(const std::vector<UserVmrCfgInfo>&) {}
void ILoginNotifyCallback::OnUploadFileTransProgressNotify(uint32_t, uint64_t, uint64_t) {}
void ILoginNotifyCallback::OnDownloadUpgradeFileProgressNotify(uint32_t, const DownloadProgressInfoResult&) {}
void ILoginNotifyCallback::OnStunNotify(uint32_t, uint32_t) {}
void ILoginNotifyCallback::OnNetDialTestProgressNotify(uint32_t, const NetDialProgressInfoResult&) {}
// Called for successful requests alone, so an override may take the code as valid for display but
// will not learn from it that a request failed.
void ILoginNotifyCallback::OnRequestPairCodeNotify(const PairCodeResult&) {}
void ILoginNotifyCallback::OnJoinCorpAuditing() {}
void ILoginNotifyCallback::OnInvitationSettingChanged(bool) {}
void ILoginNotifyCallback::OnCorpTypeInfoChanged(uint32_t) {}
// The manager sends 1 or 0, made from a bool, so a plain test against zero is enough.
void ILoginNotifyCallback::OnShareVmrChanged(uint32_t) {}
void ILoginNotifyCallback::OnServerDomainNameStrategyChanged(const LoginServerDomainStrategy&) {}
void ILoginNotifyCallback::OnDeprecatedSDKCheckNotify(uint32_t, const DeprecatedSDKCheckRes&) {}
void ILoginNotifyCallback::OnRequestMediaSeparateLogNotify(uint32_t, const char*) {}
void ILoginNotifyCallback::OnSiteSwitchNotify(const char*) {}
void ILoginNotifyCallback::OnCaVerifyExpired() {}

}  // namespace loginlogic

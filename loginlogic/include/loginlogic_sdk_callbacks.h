// Callback interfaces of the SDK interface: one operation per asynchronous
// request (ILoginResultCallback) and the unsolicited notifications
// (ILoginNotifyCallback).
//
// The order of the virtual operations is part of the binary interface: a host
// built against this header finds each operation in its slot. Add nothing in
// between and reorder nothing.
//
// Every operation does nothing by default, so a host overrides only what it
// needs. Unless an operation says otherwise it starts with the result (0 for
// success, else a result code of the module or the server) and a description.
// Texts and records live only for the duration of the call.
//
// Neither interface has a virtual destructor: the module never deletes a
// registered object, and the host must not delete through these interfaces.
#pragma once

#include <cstdint>
#include <vector>

#include "loginlogic_callback_fwd.h"
#include "loginlogic_export.h"

namespace loginlogic {

// The operations are virtual but not pure, so a host derives from the class and overrides a few of
// them. Parameter lists have to match exactly: a mismatch declares a new function and leaves the
// empty default in the slot, which the compiler reports only when the host writes `override`.
class LOGINLOGIC_API ILoginResultCallback {
 public:
  // Declared because the copy and move constructors below suppress the implicit default
  // constructor, which a derived host class needs for its base.
  ILoginResultCallback();
  // Copying a host's derived object into a plain ILoginResultCallback slices it: the copy has the
  // empty defaults, not the host's overrides. Hold registered objects by pointer or reference.
  ILoginResultCallback(const ILoginResultCallback& other);
  ILoginResultCallback(ILoginResultCallback&& other) noexcept;
  // Assignment does not change the dynamic type, so the target keeps its own overrides whatever
  // the source was.
  ILoginResultCallback& operator=(const ILoginResultCallback& other);
  ILoginResultCallback& operator=(ILoginResultCallback&& other) noexcept;

  // Takes the first operation slot because no virtual function, not even a destructor, is declared
  // ahead of it. A virtual declared above would shift all the operations below.
  virtual void OnLogoutResult(uint32_t result, const char* description);
  // The record comes as a pointer, so unlike the reference parameters its type admits null; test
  // it before reading.
  virtual void OnLoginResultExt(uint32_t result, const char* description, const LoginCompletedResult* login);
  virtual void OnQueryNonceResult(uint32_t result, const char* description, const char* text1, const char* text2);
  virtual void OnQueryNonceInfoByTypeResult(uint32_t result, const char* description, const NonceInfoResult& info);
  virtual void OnModifyPasswordResult(uint32_t result, const char* description);
  virtual void OnChangeRegisterPwdResult(uint32_t result, const char* description);
  // Success and failure are separate operations here, and this one carries no result code. A host
  // that overrides just one of the two misses the other outcome.
  virtual void OnRegisterRequestVerifyCodeSuccess(uint32_t expiry);
  virtual void OnRegisterRequestVerifyCodeFailed(uint32_t result, const char* description, uint32_t expiry);
  virtual void OnResetPasswordResult(uint32_t result, const char* description);
  virtual void OnChangeUserInfoResult(uint32_t result, const char* description);
  virtual void OnChangeUserConfigInfoResult(uint32_t result, const char* description);
  virtual void OnUserRegisterPreVerifyResult(uint32_t result, const char* description, uint32_t returnCode,
                                             const char* token);
  virtual void OnUserRegisterResult(uint32_t result, const char* description, const char* token);
  virtual void OnActiveByCodeResult(uint32_t result, const char* description, const ActiveByCodeRspInfo& info);
  virtual void OnQueryActiveQrCodeResult(uint32_t result, const char* description, const QueryQrCodeRspInfo& info);
  virtual void OnReportSipRegisterStatusResult(uint32_t result, const char* description);
  virtual void OnQueryActiveQrCodeDetailSuccess(const QueryQrCodeDetailRspInfo& info);
  // The failure call also carries the record, so its signature is that of a combined result
  // operation; success still arrives only through the operation above.
  virtual void OnQueryActiveQrCodeDetailFailed(uint32_t result, const char* description,
                                               const QueryQrCodeDetailRspInfo& info);
  virtual void OnPwdSendReqVerifyCodeSuccess(const PwdReqestVerifyCodeResult& info);
  virtual void OnPwdSendReqVerifyCodeFailed(uint32_t result, const char* description,
                                            const PwdReqestVerifyCodeResult& info);
  virtual void OnPwdCheckVerifyCodeResult(uint32_t result, const char* description, const char* token,
                                          uint32_t expiry);
  virtual void OnRegisterCorpResult(uint32_t result, const char* description, const char* value);
  virtual void OnCancleCorpResult(uint32_t result, const char* description, uint32_t value);
  // The query takes a list of users, so the answer is a list too. Go by its size, which may be
  // zero, rather than by the number of users asked for.
  virtual void OnQueryUserInfoResult(uint32_t result, const char* description,
                                     const std::vector<QueryUserInfoResult>& users);
  virtual void OnRequestSliderResult(uint32_t result, const char* description, const ReqSliderResult& slider);
  virtual void OnCheckSliderResult(uint32_t result, const char* description, const char* token, uint32_t expiry);
  virtual void OnCancelDownloadUpgradeResult(uint32_t result, const char* description);
  virtual void OnDownloadUpgradeFileResult(uint32_t result, const char* description);
  virtual void OnFirewallDetectResult(uint32_t result, const char* description, uint32_t value);
  virtual void OnQueryVersionInfoResult(uint32_t result, const char* description, const QueryVersionResult& info);
  virtual void OnRequestUploadInfoResult(uint32_t result, const char* description, const RequestUploadResult& info);
  virtual void OnGetDeviceInfoResult(uint32_t result, const char* description, const DeviceInfoResult& info);
  virtual void OnCompressAndUploadFileResult(uint32_t result, const char* description);
  // The bind status stands between the result and the description. An override written in the
  // usual order, with the description second, would not match this slot.
  virtual void OnBindAccountByWeChatResult(uint32_t result, uint32_t bindStatus, const char* description);
  virtual void OnRemoveDeviceBindingResult(uint32_t result, const char* description);
  virtual void OnGetSSOAuthorizeUrlResult(uint32_t result, const char* description, const char* url);
  virtual void OnQueryInvitationCodeResult(uint32_t result, const char* description, const InvitationCodeResult* info);
  virtual void OnQueryCorpApplicantListResult(uint32_t result, const char* description,
                                              const CorpApplicantListResult* list);
  virtual void OnDealCorpApplicantResult(uint32_t result, const char* description, bool value);
  virtual void OnDealCorpApplicantAllResult(uint32_t result, const char* description, bool value);
  // The nested VmrResource wipes its guest password when it is destroyed. A copy of the whole
  // record keeps that behaviour, whereas a password copied into a plain std::string is not wiped
  // by it.
  virtual void OnQueryDeviceResourceResult(uint32_t result, const char* description,
                                           const QueryDeviceResourceResult& info);
  virtual void OnQueryRegionInfoResult(uint32_t result, const char* description, const RegionInfo& info);
  virtual void OnQueryRegionControlInfoResult(uint32_t result, const char* description, const RegionControlInfo& info);
  // Hands over the same record type as the operation above, and the record has no field naming the
  // query. Which of the two operations was called is the only sign of which query was answered.
  virtual void OnQueryRegionControlInfoExResult(uint32_t result, const char* description,
                                                const RegionControlInfo& info);
  virtual void OnScanPairCodeForJoinResult(uint32_t result, const char* description);
  virtual void OnSubmitNssSurveyResult(uint32_t result, const char* description);
  virtual void OnRequestControllerSliderResult(uint32_t result, const char* description,
                                               const RequestControllerSliderRes& slider);
  virtual void OnCheckControllerSliderResult(uint32_t result, const char* description,
                                             const CheckControllerSliderRes& check);
  virtual void OnRequestPairResult(uint32_t result, const char* description, const RequestOfflinePairRes& pair);
  virtual void OnReportPairLinkResult(uint32_t result, const char* description);
  virtual void OnUnbindPairLinkResult(uint32_t result, const char* description);
  virtual void OnQuerySSOSchemaConfigResult(uint32_t result, const char* description,
                                            const SSOSchemaConfigRes& config);
  virtual void OnUnbindThirdAppResult(uint32_t result, const char* description);
  // Last slot. An operation appended after it leaves the existing slots in place, but a host built
  // earlier has no entry for it, so the module must not call it on such a host.
  virtual void OnQueryCaCertVersionResult(uint32_t result, const char* description,
                                          const QueryCaCertVersionRes& info);
};

// Shares no base with ILoginResultCallback. If one host class derives from both, its two base
// pointers normally differ in address, so a pointer passed through void* must be cast back to the
// same interface it came from.
class LOGINLOGIC_API ILoginNotifyCallback {
 public:
  ILoginNotifyCallback();
  ILoginNotifyCallback(const ILoginNotifyCallback& other);
  ILoginNotifyCallback(ILoginNotifyCallback&& other) noexcept;
  ILoginNotifyCallback& operator=(const ILoginNotifyCallback& other);
  ILoginNotifyCallback& operator=(ILoginNotifyCallback&& other) noexcept;

  virtual void OnLoginStateInfoChanged(const LoginStatusInfo& status);
  virtual void OnToBeLogout(uint32_t reason, const char* description);
  virtual void OnConfigInfoChanged(const char* configJson);
  virtual void OnAppConfigChanged(const char* appConfigJson);
  virtual void OnUserConfigInfoChanged(const LoginUserConfig& config);
  virtual void OnCorpConfigInfoChanged(const LoginCorpConfig& config);
  // Only the kind arrives here, not the message content. The enumeration can hold any 32-bit
  // number, so a switch over it needs a default branch.
  virtual void OnPushUserMessageNotify(uint32_t result, LOGINLOGIC_E_PUSH_USER_MESSAGE type);
  virtual void OnConfNoticeNotify(uint32_t result, const tagConfNoticeNotifyInfo* notice);
  virtual void OnLoginErrorNotify(uint32_t result, const char* description);
  virtual void OnUserVmrConfigInfoChanged(const std::vector<UserVmrCfgInfo>& rooms);
  // The 64-bit numbers must not be narrowed: 5 GiB is 5368709120, and stored in a uint32_t it
  // would become 1073741824.
  virtual void OnUploadFileTransProgressNotify(uint32_t value, uint64_t number1, uint64_t number2);
  // The amounts in the record are signed and start at 0, unlike the unsigned numbers of the upload
  // notification. Check the divisor before computing a percentage.
  virtual void OnDownloadUpgradeFileProgressNotify(uint32_t value, const DownloadProgressInfoResult& progress);
  virtual void OnStunNotify(uint32_t value1, uint32_t value2);
  // A delay of -1 marks a failed probe and must stay out of averages: delays 20, -1 and 40 average
  // 30 over the two successes, but about 19.7 if the -1 is counted.
  virtual void OnNetDialTestProgressNotify(uint32_t value, const NetDialProgressInfoResult& progress);
  // Can come repeatedly, as the pairing service refreshes a code after half its validity: with
  // validTime 300 that is after 150 seconds, with 0 it does not happen. Replace the code shown
  // earlier each time.
  virtual void OnRequestPairCodeNotify(const PairCodeResult& pairCode);
  virtual void OnJoinCorpAuditing();
  virtual void OnInvitationSettingChanged(bool value);
  virtual void OnCorpTypeInfoChanged(uint32_t corpType);
  virtual void OnShareVmrChanged(uint32_t value);
  virtual void OnServerDomainNameStrategyChanged(const LoginServerDomainStrategy& strategy);
  virtual void OnDeprecatedSDKCheckNotify(uint32_t result, const DeprecatedSDKCheckRes& info);
  virtual void OnRequestMediaSeparateLogNotify(uint32_t result, const char* description);
  virtual void OnSiteSwitchNotify(const char* text);
  // Like OnJoinCorpAuditing it has no parameters, so the call itself is the whole message. It also
  // closes the table, and the rule for appending to the result interface applies here too.
  virtual void OnCaVerifyExpired();
};

}  // namespace loginlogic

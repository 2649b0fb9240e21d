// The handler of each engine event id that the gateway login handles.
#include <map>

#include "loginlogic_kro.h"
#include "loginlogic_kro_router_table.h"
#include "loginlogic_log.h"

namespace loginlogic {

namespace {

// Results whose handling is built with the account, notice and conference
// events: until then they are logged and dropped, never reported as done.
KroEventHandler notHandledYet(const char* handlerName) {
  // The lambda captures the pointer, not the text, so the name must outlive the table. Every
  // caller below passes a string literal, which lives as long as the program; a name built at run
  // time would leave the handler with a dangling pointer. The payload parameter is left unnamed
  // because it is not read, so these handlers work the same whether or not an event carries data.
  return [handlerName](unsigned int param1, unsigned int param2, const void* /*data*/) {
    // The handler is not given the event id, so the captured name is what ties the log line to its
    // event. For example, the entry for 0x8f000001 called with 0 and 5 logs
    // "qorLoginCBPasswordChangedResult not handled yet, param1 = 0, param2 = 5". Nothing is passed
    // on from here: no stored result changes and no state machine event is raised.
    LOGIC_LOG_WARN << handlerName << " not handled yet, param1 = " << param1 << ", param2 = " << param2;
  };
}

}  // namespace

// The map is handed out const, so a caller has to look ids up with find or at; operator[] does not
// compile on it and could not add an entry by accident. The ids have gaps, for example 0x8f000042
// lies between two entries but has none itself, so a caller must be ready for an id that is not
// found.
const std::map<unsigned int, KroEventHandler>& kroEventHandlers() {
  // Two kinds of value share the table: closures from notHandledYet, and LoginKRO functions, which
  // must be static members because the handler signature has no place for an object. To take an
  // event into handling, replace its closure with such a function under the same id. The order of
  // rows has no effect, since the map sorts by id, but a repeated id does: the map keeps the first
  // row and silently drops the later one. The names in the closures are log text and take no part
  // in the lookup.
  static const std::map<unsigned int, KroEventHandler> handlers = {
      {0x8f000001u, notHandledYet("qorLoginCBPasswordChangedResult")},
      {0x8f00000cu, notHandledYet("qorLoginCBGetNonceResult")},
      {0x8f00000fu, &LoginKRO::qorLoginCBFirewallDetectResult},
      {0x8f000016u, notHandledYet("qorLoginCBGetProjectionCodeResult")},
      {0x8f00001au, notHandledYet("qorLoginCBGetTempUserResult")},
      {0x8f000027u, notHandledYet("qorLoginCBQueryVersionInfoResult")},
      {0x8f000028u, notHandledYet("qorLoginCBDownloadUpgradeFileProgressNotify")},
      {0x8f000029u, notHandledYet("qorLoginCBDownloadUpgradeFileResult")},
      {0x8f00002au, &LoginKRO::qorLoginCBLogoutResult},
      {0x8f00002bu, notHandledYet("qorLoginCBRequestUploadInfoResult")},
      {0x8f000032u, notHandledYet("qorLoginCBDownloadVekConfigResult")},
      {0x8f000033u, notHandledYet("qorLoginCBGetDeviceInfoResult")},
      {0x8f000036u, &LoginKRO::qorLoginCBFirewallDetectAnyPortResult},
      {0x8f000037u, &LoginKRO::qorLoginCBKroAuthorizeUserDataResult},
      {0x8f000038u, notHandledYet("qorLoginCBRequestVerifyCodeResult")},
      {0x8f000039u, notHandledYet("qorLoginCBRegRequestSliderResult")},
      {0x8f00003au, notHandledYet("qorLoginCBRegCheckSliderResult")},
      {0x8f00003bu, notHandledYet("qorLoginCBMemberPreVerifyResult")},
      {0x8f00003cu, notHandledYet("qorLoginCBUserRegisterResult")},
      {0x8f00003du, notHandledYet("qorLoginCBKroResetPassWordResult")},
      {0x8f00003eu, notHandledYet("qorLoginCBPwdSendVerifyCodeResult")},
      {0x8f00003fu, notHandledYet("qorLoginCBPwdCheckVerifyCodeResult")},
      {0x8f000040u, notHandledYet("qorLoginCBKroRegisterCorpResult")},
      {0x8f000041u, notHandledYet("qorLoginCBKroCancleCorpResult")},
      {0x8f000043u, notHandledYet("qorLoginCBQueryUserInfoResult")},
      {0x8f000044u, &LoginKRO::qorLoginCBRefreshDetectTokenResult},
      {0x8f000045u, notHandledYet("qorLoginBindAccountByWeChatResult")},
      {0x8f000046u, notHandledYet("qorLoginCBRequestUploadKeyLogUrlResult")},
      {0x8f000047u, &LoginKRO::qorLoginCBGetServiceTemplateResult},
      {0x8f000048u, notHandledYet("qorLoginCBRemoveDeviceBindingResult")},
      {0x8f000049u, notHandledYet("qorLoginCBKroGetSSOAuthorizeUrlResult")},
      {0x8f00004au, notHandledYet("qorLoginCBKroQueryInvitationCodeResult")},
      {0x8f00004bu, &LoginKRO::qorLoginCBKroQueryCorpResourceResult},
      {0x8f00004cu, &LoginKRO::qorLoginCBKroChangeSiteRequestNotify},
      {0x8f00004du, notHandledYet("qorLoginCBKroQueryCorpApplicantListResult")},
      {0x8f00004eu, notHandledYet("qorLoginCBKroDealCorpApplicantResult")},
      {0x8f00004fu, notHandledYet("qorLoginCBKroDealCorpApplicantAllResult")},
      {0x8f000050u, notHandledYet("qorLoginCBQuickAnonymousJoinConfResult")},
      {0x8f000051u, notHandledYet("qorLoginCBActiveByCodeResult")},
      {0x8f000052u, notHandledYet("qorLoginCBQueryQrCodeResult")},
      {0x8f000053u, notHandledYet("qorLoginCBQueryQrCodeDetailResult")},
      {0x8f000054u, notHandledYet("qorLoginCBKroChangeUserInfoResult")},
      {0x8f000055u, notHandledYet("qorLoginCBReqeustUploadVekUrlResult")},
      {0x8f000056u, notHandledYet("qorLoginCBQueryDeviceResourceResult")},
      {0x8f000057u, notHandledYet("qorLoginCBQueryRegionInfoResult")},
      {0x8f000058u, notHandledYet("qorLoginReportSipRegisterStatusResult")},
      {0x8f000059u, notHandledYet("qorLoginCBGetNonceInfoByTypeResult")},
      {0x8f00005au, notHandledYet("qorLoginCBServerDataJsonNotify")},
      {0x8f00005bu, notHandledYet("qorLoginCBQueryRegionControlResult")},
      {0x8f00005cu, notHandledYet("qorLogiScanForJoinResult")},
      {0x8f00005du, notHandledYet("qorLoginRequestControllerSliderResult")},
      {0x8f00005eu, notHandledYet("qorLoginCheckControllerSliderResult")},
      {0x8f00005fu, notHandledYet("qorLoginRequestOfflinePairResult")},
      {0x8f000060u, notHandledYet("qorLoginReportPairLinkInfoResult")},
      {0x8f000061u, notHandledYet("qorLoginUnbindPairLinkResult")},
      {0x8f000062u, notHandledYet("qorLoginRequestCredentialResult")},
      {0x8f000063u, notHandledYet("qorLoginSubmitNssSurveyResult")},
      {0x8f000064u, notHandledYet("qorLoginQueryNonceTicketResult")},
      {0x8f000065u, notHandledYet("qorLoginQuerySSOSchemaConfigResult")},
      {0x8f000066u, notHandledYet("qorLoginUnbindThirdAppResult")},
      {0x8f000067u, notHandledYet("qorLoginDeprecatedSDKCheckResult")},
      {0x8f000068u, notHandledYet("qorLoginCBGenerateImageAuditFileResult")},
      {0x8f000069u, notHandledYet("qorLoginCBStartImageAuditJobResult")},
      {0x8f00006au, notHandledYet("qorLoginCBListImageAuditStatusResult")},
      {0x8f00006bu, notHandledYet("qorLoginJoinConfActionNotify")},
      {0x8f00006cu, notHandledYet("qorLoginAnonymousAuthConfResult")},
      {0x8f00006du, notHandledYet("qorLoginAnonymousSendSmsResult")},
      {0x8f00006eu, notHandledYet("qorLoginAnonymousCheckSliderResult")},
      {0x8f00006fu, notHandledYet("qorLoginAnonymousGetSliderResult")},
      {0x8f000070u, notHandledYet("qorLoginAnonymousGetConfInfoResult")},
      {0x8f000071u, notHandledYet("qorLoginHandleCaVerifyExpired")},
      {0x8f000072u, notHandledYet("qorLoginQueryCaCertVersionResult")},
      {0x8f000073u, notHandledYet("qorLoginJoinCascadingConfResult")},
      {0x8f000074u, notHandledYet("qorLoginCBQueryRegionControlExResult")},
      {0x8f000075u, &LoginKRO::qorLoginSwitchToSinkModeNotify},
      {0x8f000076u, notHandledYet("qorLoginGlobalRecoverNotify")},
      {0x8f000077u, notHandledYet("qorLoginMcsProbeResultNotify")},
      {0x8f000078u, notHandledYet("qorLoginTemplateAddrNotify")},
  };
  // The reference stays valid until static objects are destroyed at program exit, so callers may
  // keep it or an iterator into it. Returning the map by value would copy every std::function in
  // it on each call.
  return handlers;
}

}  // namespace loginlogic

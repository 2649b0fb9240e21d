// ILogin operations of the account, configuration, device, pairing and query
// services. Their flows are not built yet: each logs that it is not available
// and reports failure (1) or an empty answer; none pretends to have done
// anything.
#include "LoginSDKInterface.h"
#include "loginlogic_log.h"

namespace loginlogic {

namespace {

// Non-zero, so a host that tests for 0 takes the operation as failed. The operations that return a
// record, a text or an unsigned value do not pass this number on.
constexpr int32_t kNotAvailable = 1;

// Returns the code as well as logging, so an int32_t operation can do both in one return
// statement. The name is passed by hand and has to be kept equal to the member's name, or the log
// points to the wrong operation.
int32_t notAvailable(const char* operation) {
  LOGIC_LOG_WARN << "ILogin::" << operation << " not available yet";
  return kNotAvailable;
}

}  // namespace

int32_t LoginImpl::ApplyVekJsonConfigFromDB() {
  return notAvailable("ApplyVekJsonConfigFromDB");
}

// The parameter's name is commented out because it is not used; this avoids an unused-parameter
// warning. The record is not read, so a null pointer gets the same 1 as a filled one.
int32_t LoginImpl::ModifyPassword(const ZELSDK::tagPasswordInfo* /*info*/) {
  return notAvailable("ModifyPassword");
}

int32_t LoginImpl::ChangeRegisterPwd(const ZELSDK::tagChangeRegisterPwdInfo* /*info*/) {
  return notAvailable("ChangeRegisterPwd");
}

// The log line holds the operation's name alone, so nothing from the password record can reach the
// log through it.
int32_t LoginImpl::ResetPassWord(const ZELSDK::tagResetPwdInfo* /*info*/) {
  return notAvailable("ResetPassWord");
}

int32_t LoginImpl::ChangeUserInfo(const ZELSDK::tagChangeUserInfo* /*info*/) {
  return notAvailable("ChangeUserInfo");
}

int32_t LoginImpl::ChangeUserConfigInfo(const ZELSDK::tagUserPropertyList* /*info*/) {
  return notAvailable("ChangeUserConfigInfo");
}

int32_t LoginImpl::MemberPreVerify(const ZELSDK::tagPreVerifyInfo* /*info*/) {
  return notAvailable("MemberPreVerify");
}

int32_t LoginImpl::UserRegister(const ZELSDK::tagUserRegInfo* /*info*/) {
  return notAvailable("UserRegister");
}

// No activation record is built and the facade is not called, so the device's state stays as it
// was.
int32_t LoginImpl::ActiveByCode(const ZELSDK::tagDeviceActiveInfo* /*info*/) {
  return notAvailable("ActiveByCode");
}

int32_t LoginImpl::QueryActiveQrCode(const ZELSDK::tagDeviceActiveInfo* /*info*/) {
  return notAvailable("QueryActiveQrCode");
}

int32_t LoginImpl::ReportSipRegisterStatus(const ZELSDK::tagSipRegisterInfo* /*info*/) {
  return notAvailable("ReportSipRegisterStatus");
}

int32_t LoginImpl::QueryActiveQrCodeDetail(const char* /*code*/) {
  return notAvailable("QueryActiveQrCodeDetail");
}

// The code from notAvailable is dropped, because the return type has no room for it. The empty
// braces value-initialize the record, so a plain struct comes back zeroed and not with leftover
// stack bytes. A caller can tell this from a real empty state only by the log.
ZELSDK::tagLoginStateInfo LoginImpl::GetLoginStateInfo() {
  notAvailable("GetLoginStateInfo");
  return ZELSDK::tagLoginStateInfo{};
}

ZELSDK::tagLoginPrivateStateInfo LoginImpl::GetLoginPrivateStateInfo() {
  notAvailable("GetLoginPrivateStateInfo");
  return ZELSDK::tagLoginPrivateStateInfo{};
}

// Returns an empty literal and not null, so the result can be read as a C string. A literal lives
// as long as the program, and the caller must not free it.
const char* LoginImpl::GetConfigInfo() {
  notAvailable("GetConfigInfo");
  return "";
}

// Same scheme as GetLoginStateInfo: the warning goes to the log and a value-initialized record
// goes to the caller.
ZELSDK::tagUserConfigInfo LoginImpl::GetUserConfigInfo() {
  notAvailable("GetUserConfigInfo");
  return ZELSDK::tagUserConfigInfo{};
}

ZELSDK::tagCorpConfigInfo LoginImpl::GetCorpConfigInfo() {
  notAvailable("GetCorpConfigInfo");
  return ZELSDK::tagCorpConfigInfo{};
}

// Nothing is sent, so a host that gets 1 here should not go on to wait for a code.
int32_t LoginImpl::SendVerifyCode(const ZELSDK::tagPwdSendVerifyCodeInfo* /*info*/) {
  return notAvailable("SendVerifyCode");
}

int32_t LoginImpl::CheckVerifyCode(const ZELSDK::tagPwdCheckVerifyCodeInfo* /*info*/) {
  return notAvailable("CheckVerifyCode");
}

int32_t LoginImpl::RegisterCorp(const ZELSDK::tagRegisterCorpInfo* /*info*/) {
  return notAvailable("RegisterCorp");
}

// The token is neither read nor logged; the corporation's account is not touched.
int32_t LoginImpl::CancelCorp(const char* /*authToken*/) {
  return notAvailable("CancelCorp");
}

int32_t LoginImpl::QueryUserInfo(const ZELSDK::tagQueryUserInfo* /*info*/) {
  return notAvailable("QueryUserInfo");
}

int32_t LoginImpl::RegisterRequestVerifyCode(const ZELSDK::tagRegisterInfo* /*info*/) {
  return notAvailable("RegisterRequestVerifyCode");
}

int32_t LoginImpl::RequestSlider(const ZELSDK::tagReqSliderInfo* /*info*/) {
  return notAvailable("RequestSlider");
}

int32_t LoginImpl::CheckSlider(const ZELSDK::tagCheckSliderInfo* /*info*/) {
  return notAvailable("CheckSlider");
}

// Returns 0 and not the 1 of notAvailable, because the caller reads this number as a configuration
// value: a 1 would look like a setting that is switched on.
uint32_t LoginImpl::GetCorpConfig() {
  notAvailable("GetCorpConfig");
  return 0;
}

// The result is 1 whatever the configured server mode, since the mode is not looked up here.
int32_t LoginImpl::RefreshAccessToken() {
  return notAvailable("RefreshAccessToken");
}

int32_t LoginImpl::CancelDownloadUpgrade() {
  return notAvailable("CancelDownloadUpgrade");
}

int32_t LoginImpl::DownloadUpgradeFile(const ZELSDK::tagDownloadUpgradeInfo* /*info*/) {
  return notAvailable("DownloadUpgradeFile");
}

// The type is not checked, so an unknown one gives the same answer as a known one.
int32_t LoginImpl::NetDialTest(uint32_t /*type*/) {
  return notAvailable("NetDialTest");
}

// The server list is not converted or counted here, so the result says nothing about whether the
// record was valid.
int32_t LoginImpl::FirewallDetect(uint32_t /*detectType*/, const ZELSDK::tagDetectServerInfo* /*info*/) {
  return notAvailable("FirewallDetect");
}

int32_t LoginImpl::QueryVersionInfo(const ZELSDK::tagQueryVersionInfo* /*info*/) {
  return notAvailable("QueryVersionInfo");
}

int32_t LoginImpl::RequestUploadInfo(const ZELSDK::tagRequestUploadInfo* /*info*/) {
  return notAvailable("RequestUploadInfo");
}

int32_t LoginImpl::GetDeviceInfo() {
  return notAvailable("GetDeviceInfo");
}

int32_t LoginImpl::RequestPairCode(uint32_t /*mode*/) {
  return notAvailable("RequestPairCode");
}

// Gives 1 although there is nothing to pass in that could be wrong: the 1 means that no pairing
// was closed.
int32_t LoginImpl::ClosePair() {
  return notAvailable("ClosePair");
}

int32_t LoginImpl::HandlerAccessToken() {
  return notAvailable("HandlerAccessToken");
}

int32_t LoginImpl::SetHasImInConf(bool /*hasIm*/) {
  return notAvailable("SetHasImInConf");
}

int32_t LoginImpl::CompressAndUploadFile(const ZELSDK::tagCompressAndUploadInfo* /*info*/) {
  return notAvailable("CompressAndUploadFile");
}

// With no return value, the warning in the log is the one sign that the call did nothing.
void LoginImpl::StopMsgThread() {
  notAvailable("StopMsgThread");
}

int32_t LoginImpl::RemoveDeviceBinding() {
  return notAvailable("RemoveDeviceBinding");
}

int32_t LoginImpl::GetSSOAuthorizeUrl(const char* /*domain*/) {
  return notAvailable("GetSSOAuthorizeUrl");
}

int32_t LoginImpl::QueryInvitationCode(const char* /*code*/) {
  return notAvailable("QueryInvitationCode");
}

int32_t LoginImpl::QueryCorpApplicantList(const QueryCorpApplicantListParam* /*param*/) {
  return notAvailable("QueryCorpApplicantList");
}

// Agreeing and refusing end alike: no applicant is changed, and the applicant's id does not appear
// in the log.
int32_t LoginImpl::DealCorpApplicant(const char* /*applicantId*/, bool /*agree*/) {
  return notAvailable("DealCorpApplicant");
}

int32_t LoginImpl::DealCorpApplicantAll(bool /*agree*/) {
  return notAvailable("DealCorpApplicantAll");
}

int32_t LoginImpl::QueryDeviceResource() {
  return notAvailable("QueryDeviceResource");
}

int32_t LoginImpl::QueryRegionInfo(const QueryRegionInfoParam* /*param*/) {
  return notAvailable("QueryRegionInfo");
}

int32_t LoginImpl::QueryRegionControl(const QueryRegionControlParam* /*param*/) {
  return notAvailable("QueryRegionControl");
}

// The extended query has a parameter type of its own but fails just as QueryRegionControl does, so
// falling back from one to the other gains nothing.
int32_t LoginImpl::QueryRegionControlEx(const QueryRegionControlParamEx* /*param*/) {
  return notAvailable("QueryRegionControlEx");
}

int32_t LoginImpl::ScanPairCodeForJoin(const ScanJoinInfoParam* /*param*/) {
  return notAvailable("ScanPairCodeForJoin");
}

int32_t LoginImpl::SubmitNssSurvey(const ZELSDK::tagNssSurveyInfo* /*info*/) {
  return notAvailable("SubmitNssSurvey");
}

int32_t LoginImpl::RequestControllerSlider(const ZELSDK::tagRequestControllerSliderInfo* /*info*/) {
  return notAvailable("RequestControllerSlider");
}

// Returns 1 for any slider answer, which must not be taken to mean that the answer was checked and
// found wrong.
int32_t LoginImpl::CheckControllerSlider(const ZELSDK::tagCheckControllerSliderInfo* /*info*/) {
  return notAvailable("CheckControllerSlider");
}

int32_t LoginImpl::RequestPair(const ZELSDK::tagRequestPairInfo* /*info*/) {
  return notAvailable("RequestPair");
}

int32_t LoginImpl::ReportPairLink(const ZELSDK::tagReportPairLinkInfo* /*info*/) {
  return notAvailable("ReportPairLink");
}

int32_t LoginImpl::UnbindPairLink(const ZELSDK::tagUnbindPairLinkInfo* /*info*/) {
  return notAvailable("UnbindPairLink");
}

int32_t LoginImpl::QuerySSOSchemaConfig(const char* /*schema*/) {
  return notAvailable("QuerySSOSchemaConfig");
}

int32_t LoginImpl::UnbindThirdApp(const char* /*appId*/) {
  return notAvailable("UnbindThirdApp");
}

int32_t LoginImpl::RequestMediaSeparateLog() {
  return notAvailable("RequestMediaSeparateLog");
}

// The logged name repeats the member's spelling letter by letter, so one text search finds both
// the log line and the code.
int32_t LoginImpl::QueryCaCertVerion(const ZELSDK::tagCaCertVersionInfo* /*info*/) {
  return notAvailable("QueryCaCertVerion");
}

}  // namespace loginlogic

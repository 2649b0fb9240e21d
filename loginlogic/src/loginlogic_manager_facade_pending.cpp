// Facade operations whose flows are not built yet. Each one logs that it is not
// available and reports failure (1) or an empty answer; none pretends that
// anything was done. Each body moves to its own component when that is built.
#include <string>

#include "loginlogic.h"
#include "loginlogic_log.h"

namespace loginlogic {

namespace {

// Shared by all the status-returning operations here, so the value alone does not tell which one
// was refused; the name in the log line does.
constexpr int32_t kNotAvailable = 1;

// The name is streamed as it is, so it must be a valid, terminated string; the callers here pass
// literals. It is written by hand in each of them, so renaming an operation means changing its
// literal too.
int32_t notAvailable(const char* operation) {
  LOGIC_LOG_WARN << operation << " not available yet";
  return kNotAvailable;
}

}  // namespace

// Both overloads log the same name, so the log does not show which one the host called.
int32_t LoginLogic::networkChange(std::string /*localIp*/) {
  return notAvailable("networkChange");
}

// `proxyInfo` could be written through its reference, but comes back exactly as the caller passed
// it.
int32_t LoginLogic::networkChange(std::string /*localIp*/, ProxyInfo& /*proxyInfo*/) {
  return notAvailable("networkChange");
}

// The flag has no influence: true and false give the same result. The `enterForegroundCount` that
// the login record hands to the middle-ground and Vantrel clients is not raised by this call.
int32_t LoginLogic::enterForeground(bool /*keepConfLoginResult*/) {
  return notAvailable("enterForeground");
}

// Nothing is remembered between this call and `enterForeground`, so their order and number make no
// difference.
int32_t LoginLogic::enterBackground() {
  return notAvailable("enterBackground");
}

// With no return value the status is dropped here, and the log line is the only sign that the
// state was not taken over. The same holds for the other void operations below.
void LoginLogic::SetDeviceSleepState(LOGINLOGIC_E_DEVICE_SLEEP_STATE /*state*/) {
  notAvailable("SetDeviceSleepState");
}

int32_t LoginLogic::refreshUserDataAfterConf(uint32_t /*needRefresh*/) {
  return notAvailable("refreshUserDataAfterConf");
}

int32_t LoginLogic::NotifyJwtTokenOutOfDate() {
  return notAvailable("NotifyJwtTokenOutOfDate");
}

// The pointer is not followed, so null and a valid address get the same answer.
int32_t LoginLogic::SetSignalProxy(const char* /*address*/) {
  return notAvailable("SetSignalProxy");
}

// No network mode is stored, so the `accessType` that `notifyConfImInfoChange` reads from the
// login record stays as it was.
int32_t LoginLogic::SetNetworkMode(const NetworkModeParam* /*mode*/) {
  return notAvailable("SetNetworkMode");
}

// `mode` is left untouched and no status comes back. A caller that reads it afterwards sees its
// own earlier values, so it has to initialise the structure before the call.
void LoginLogic::GetNetworkModeInfo(LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE /*type*/, NetworkModeParam& /*mode*/) {
  notAvailable("GetNetworkModeInfo");
}

// The status is discarded and the answer is an empty string, so callers have to test for empty
// before using it as an address.
std::string LoginLogic::GetLocalTakeoverAddr() {
  notAvailable("GetLocalTakeoverAddr");
  return std::string();
}

int32_t LoginLogic::SetGuaranteedIpAddresses(const char* /*addresses*/) {
  return notAvailable("SetGuaranteedIpAddresses");
}

int32_t LoginLogic::SetGlobalGuaranteedIpAddresses(const unsigned char* /*addresses*/) {
  return notAvailable("SetGlobalGuaranteedIpAddresses");
}

void LoginLogic::SetInnerHttpProxy(const ProxyInfo& /*proxyInfo*/) {
  notAvailable("SetInnerHttpProxy");
}

void LoginLogic::SetOriginServerInfo(const std::string& /*serverInfo*/) {
  notAvailable("SetOriginServerInfo");
}

void LoginLogic::SetSinkServerInfo(const std::string& /*serverInfo*/) {
  notAvailable("SetSinkServerInfo");
}

// The mode is not checked against a range; any number is refused alike.
int32_t LoginLogic::SetServerDomainStrategyMode(int32_t /*mode*/) {
  return notAvailable("SetServerDomainStrategyMode");
}

int32_t LoginLogic::setDomainIpPair(LoginDomainIpPair& /*pair*/) {
  return notAvailable("setDomainIpPair");
}

void LoginLogic::setCfgClientType(const std::string& /*cfgClientType*/) {
  notAvailable("setCfgClientType");
}

int32_t LoginLogic::setChannelPartner(const std::string& /*channelPartner*/) {
  return notAvailable("setChannelPartner");
}

// The record's client type, which `makeLoginVantrelInfo` and `checkVantrelNotify` read, does not
// change through this call.
void LoginLogic::setClientType(int32_t /*clientType*/) {
  notAvailable("setClientType");
}

// The pointer is neither followed nor kept, so the caller may release the structure as soon as the
// call returns.
void LoginLogic::setClientCapability(const tagZelSupportCapability* /*capability*/) {
  notAvailable("setClientCapability");
}

// `checkVantrelNotify` asks `getHasImInConf` when the login is not a nuvlet one; this call does
// not alter that answer.
void LoginLogic::setHasImInConf(bool /*hasIm*/) {
  notAvailable("setHasImInConf");
}

// Leaves the login record alone: the `isInConf` that `notifyConfImInfoChange` passes to the
// conference IM client is not set from here.
void LoginLogic::setIsInConf(int32_t /*isInConf*/) {
  notAvailable("setIsInConf");
}

void LoginLogic::setIsSupportMultiAppLogin(bool /*isSupport*/) {
  notAvailable("setIsSupportMultiAppLogin");
}

// The record's `isNuvlet`, which picks the branch in `checkVantrelNotify`, is not written here.
void LoginLogic::setIsNuvlet(bool /*isNuvlet*/) {
  notAvailable("setIsNuvlet");
}

// `deprecatedSDKCheck` sends the publish timestamp held in the login record; the value given here
// does not reach it.
void LoginLogic::setPublishTimestamp(uint64_t /*publishTimestamp*/) {
  notAvailable("setPublishTimestamp");
}

void LoginLogic::trackSetDeployMode(int32_t /*mode*/) {
  notAvailable("trackSetDeployMode");
}

int32_t LoginLogic::setKroHttpHeader(KroReqHeader& /*header*/) {
  return notAvailable("setKroHttpHeader");
}

void LoginLogic::SetCertInfo(const CertInfoParam& /*certInfo*/) {
  notAvailable("SetCertInfo");
}

// No request is started, so the return value is the whole answer and no later result follows from
// this call. This applies to the other Anonymous operations below as well.
int32_t LoginLogic::AnonymousAuthConf(const LoginAnonymousAuthParam& /*param*/) {
  return notAvailable("AnonymousAuthConf");
}

int32_t LoginLogic::AnonymousCheckSlider(const LoginAnonymousCheckSliderParam& /*param*/) {
  return notAvailable("AnonymousCheckSlider");
}

int32_t LoginLogic::AnonymousGetConfInfo(const LoginAnonymousGetConfInfoParam& /*param*/) {
  return notAvailable("AnonymousGetConfInfo");
}

int32_t LoginLogic::AnonymousGetSlider(const LoginAnonymousGetSliderParam& /*param*/) {
  return notAvailable("AnonymousGetSlider");
}

int32_t LoginLogic::AnonymousSendSms(const LoginAnonymousSendSmsParam& /*param*/) {
  return notAvailable("AnonymousSendSms");
}

int32_t LoginLogic::AnonymousSetServerParam(const LoginAnonymousServerParam& /*param*/) {
  return notAvailable("AnonymousSetServerParam");
}

int32_t LoginLogic::JoinCascadingConf(const JoinCascadingConfParam& /*param*/) {
  return notAvailable("JoinCascadingConf");
}

int32_t LoginLogic::CheckControllerSlider(const CheckControllerSliderInfoParam* /*param*/) {
  return notAvailable("CheckControllerSlider");
}

int32_t LoginLogic::RequestControllerSlider(const RequestControllerSliderParam* /*param*/) {
  return notAvailable("RequestControllerSlider");
}

// Agreeing and refusing end the same way: the decision is not passed on and the application stays
// as it was.
int32_t LoginLogic::DealCorpApplicant(const char* /*applicantId*/, bool /*agree*/) {
  return notAvailable("DealCorpApplicant");
}

int32_t LoginLogic::DealCorpApplicantAll(bool /*agree*/) {
  return notAvailable("DealCorpApplicantAll");
}

int32_t LoginLogic::QueryCaCertVerion(const QueryCaCertVerionParam* /*param*/) {
  return notAvailable("QueryCaCertVerion");
}

int32_t LoginLogic::QueryCorpApplicantList(const QueryCorpApplicantListParam* /*param*/) {
  return notAvailable("QueryCorpApplicantList");
}

int32_t LoginLogic::QueryCorpResource() {
  return notAvailable("QueryCorpResource");
}

int32_t LoginLogic::QueryDeviceResource() {
  return notAvailable("QueryDeviceResource");
}

int32_t LoginLogic::QueryInvitationCode(const char* /*code*/) {
  return notAvailable("QueryInvitationCode");
}

int32_t LoginLogic::QueryRegionControl(const QueryRegionControlParam* /*param*/) {
  return notAvailable("QueryRegionControl");
}

int32_t LoginLogic::QueryRegionControlEx(const QueryRegionControlParamEx* /*param*/) {
  return notAvailable("QueryRegionControlEx");
}

int32_t LoginLogic::QueryRegionInfo(const QueryRegionInfoParam* /*param*/) {
  return notAvailable("QueryRegionInfo");
}

int32_t LoginLogic::QuerySSOSchemaConfig(const char* /*schema*/) {
  return notAvailable("QuerySSOSchemaConfig");
}

int32_t LoginLogic::SubmitNssSurvey(const NssSurveyInfoParam& /*param*/) {
  return notAvailable("SubmitNssSurvey");
}

int32_t LoginLogic::SwitchRegion(const char* /*regionName*/) {
  return notAvailable("SwitchRegion");
}

int32_t LoginLogic::getServiceTemplate(const std::string& /*corpId*/, const std::string& /*regionName*/, uint32_t /*confMode*/) {
  return notAvailable("getServiceTemplate");
}

int32_t LoginLogic::UnbindThirdApp(const ThirdAppParam* /*param*/) {
  return notAvailable("UnbindThirdApp");
}

// Unlike the two `networkChange` overloads, this query and `queryNonceInfoByType` log different
// names and can be told apart.
int32_t LoginLogic::queryNonce() {
  return notAvailable("queryNonce");
}

int32_t LoginLogic::queryNonceInfoByType(int32_t /*clientType*/) {
  return notAvailable("queryNonceInfoByType");
}

int32_t LoginLogic::removeDeviceBinding() {
  return notAvailable("removeDeviceBinding");
}

int32_t LoginLogic::getSSOAuthorizeUrl(const char* /*domain*/) {
  return notAvailable("getSSOAuthorizeUrl");
}

int32_t LoginLogic::getDeviceInfo() {
  return notAvailable("getDeviceInfo");
}

int32_t LoginLogic::RequestMediaSeparateLog() {
  return notAvailable("RequestMediaSeparateLog");
}

int32_t LoginLogic::firewallDetect(uint32_t /*detectType*/, LoginDetectServerParam& /*param*/) {
  return notAvailable("firewallDetect");
}

int32_t LoginLogic::activeByCode(DeviceInfoForActive& /*info*/) {
  return notAvailable("activeByCode");
}

// `info` is not filled in, so after the 1 there is no code in it that the caller did not put
// there.
int32_t LoginLogic::queryActiveQrCode(DeviceInfoForActive& /*info*/) {
  return notAvailable("queryActiveQrCode");
}

int32_t LoginLogic::queryActiveQrCodeDetail(std::string /*code*/) {
  return notAvailable("queryActiveQrCodeDetail");
}

int32_t LoginLogic::cancelCorp(std::string /*token*/) {
  return notAvailable("cancelCorp");
}

int32_t LoginLogic::changeUserInfo(const ChangeUserInfoParam& /*param*/) {
  return notAvailable("changeUserInfo");
}

int32_t LoginLogic::checkSlider(CheckSliderParam& /*param*/) {
  return notAvailable("checkSlider");
}

int32_t LoginLogic::checkVerifyCode(const PwdCheckVerifyCodeParam& /*param*/) {
  return notAvailable("checkVerifyCode");
}

int32_t LoginLogic::memberPreVerify(PreVerifyParam& /*param*/) {
  return notAvailable("memberPreVerify");
}

int32_t LoginLogic::queryUserInfo(const QueryUserInfoParam& /*param*/) {
  return notAvailable("queryUserInfo");
}

int32_t LoginLogic::registerCorp(const RegisterCorpParam& /*param*/) {
  return notAvailable("registerCorp");
}

int32_t LoginLogic::registerRequestVerifyCode(RegisterInfo& /*info*/) {
  return notAvailable("registerRequestVerifyCode");
}

// Neither reference is read or changed; the caller keeps both structures as they were.
int32_t LoginLogic::registerSetServerInfo(ServerParam& /*server*/, ProxyInfo& /*proxyInfo*/) {
  return notAvailable("registerSetServerInfo");
}

int32_t LoginLogic::reportSipRegisterStatus(SipRegisterStatus& /*status*/) {
  return notAvailable("reportSipRegisterStatus");
}

int32_t LoginLogic::requestSlider(ReqSliderParam& /*param*/) {
  return notAvailable("requestSlider");
}

int32_t LoginLogic::resetPassWord(const ResetPwdParam& /*param*/) {
  return notAvailable("resetPassWord");
}

int32_t LoginLogic::sendVerifyCode(const PwdSendVerifyCodeParam& /*param*/) {
  return notAvailable("sendVerifyCode");
}

int32_t LoginLogic::userRegister(UserRegParam& /*param*/) {
  return notAvailable("userRegister");
}

// The literal lives as long as the program, so the pointer is never null, must not be freed and
// stays valid after the call. A body that returns real text has to give it storage that outlives
// the call too.
const char* LoginLogic::getConfigInfo() {
  notAvailable("getConfigInfo");
  return "";
}

// The caller gets a fresh default object of its own. No status comes with it, so only the log
// distinguishes it from a configuration without entries.
LoginCorpConfigInfo LoginLogic::getCorpConfigInfo() {
  notAvailable("getCorpConfigInfo");
  return LoginCorpConfigInfo();
}

LoginUserConfigInfo LoginLogic::getUserConfigInfo() {
  notAvailable("getUserConfigInfo");
  return LoginUserConfigInfo();
}

std::string LoginLogic::getMsUrl() {
  notAvailable("getMsUrl");
  return std::string();
}

std::string LoginLogic::getPvxUrl() {
  notAvailable("getPvxUrl");
  return std::string();
}

// Returns before any database access, so the configuration in force is not changed.
int32_t LoginLogic::applyVekJsonConfigFromDB() {
  return notAvailable("applyVekJsonConfigFromDB");
}

void LoginLogic::changedUserName(const std::string& /*name*/) {
  notAvailable("changedUserName");
}

// This operation and the next belong to `LoginLogicPrivate`. They can share the helper because it
// is a free function, but the log line names only the operation, not the class.
int32_t LoginLogicPrivate::nuvletMobileVantrelStatusChange(LOGINLOGIC_E_IM_STATUS /*status*/, int32_t /*isPCOnline*/, int32_t /*isPhoneOnline*/, int32_t /*isPadOnline*/) {
  return notAvailable("nuvletMobileVantrelStatusChange");
}

// The parameter is not looked at and no password changes; the caller gets no result to check.
void LoginLogicPrivate::changeRegisterPwd(const tagLoginChangePwdParam* /*param*/) {
  notAvailable("changeRegisterPwd");
}

}  // namespace loginlogic

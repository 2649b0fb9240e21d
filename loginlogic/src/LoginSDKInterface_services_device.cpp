// ILogin device services: activation, SIP registration reports, the upgrade,
// detection, upload information, the feedback upload, pairing, the survey and
// the controller slider. A null record is passed on as a default parameter.
#include <string>

#include "LoginSDKInterface.h"
#include "LoginSDKInterface_services.h"
#include "LoginlogicDataConvert.h"
#include "loginlogic.h"
#include "loginlogic_log.h"
#include "loginlogic_net_dial_test.h"

namespace loginlogic {

namespace {

// FirewallDetect returns this for a server record that does not convert. RefuseNull, defined
// beside the password changes, returns the same number for a null argument, so a host sees one
// code for both cases.
constexpr int32_t kBadParameter = 412200002;

// Hands out the one LoginLogic instance by reference. Each operation asks for it at the moment of
// the call, so nothing here holds on to it between calls.
LoginLogic& facade() { return LoginLogic::getInst(); }

}  // namespace

// The interface record is turned into the facade's own type before the call, and the facade's code
// goes back to the host unchanged. QueryActiveQrCode and ReportSipRegisterStatus follow the same
// two steps.
int32_t LoginImpl::ActiveByCode(const ZELSDK::tagDeviceActiveInfo* info) {
  DeviceInfoForActive param = LoginlogicDataConvert::DeviceActiveFrom(info);
  return facade().activeByCode(param);
}

int32_t LoginImpl::QueryActiveQrCode(const ZELSDK::tagDeviceActiveInfo* info) {
  DeviceInfoForActive param = LoginlogicDataConvert::DeviceActiveFrom(info);
  return facade().queryActiveQrCode(param);
}

int32_t LoginImpl::ReportSipRegisterStatus(const ZELSDK::tagSipRegisterInfo* info) {
  SipRegisterStatus param = LoginlogicDataConvert::SipRegisterFrom(info);
  return facade().reportSipRegisterStatus(param);
}

// A text has no default record to stand in for it, so null is stopped here with the code of
// RefuseNull. An empty text is not null and still goes to the facade.
int32_t LoginImpl::QueryActiveQrCodeDetail(const char* code) {
  if (code == nullptr) {
    return sdk_services::RefuseNull("QueryActiveQrCodeDetail");
  }
  return facade().queryActiveQrCodeDetail(code);
}

int32_t LoginImpl::CancelDownloadUpgrade() { return facade().cancelDownloadUpgrade(); }

int32_t LoginImpl::DownloadUpgradeFile(const ZELSDK::tagDownloadUpgradeInfo* info) {
  const DownloadUpgradeInfoParam param = LoginlogicDataConvert::DownloadUpgradeFrom(info);
  return facade().downloadUpgradeFile(param);
}

// The dial test has a singleton of its own, so this call does not pass through the LoginLogic
// facade.
int32_t LoginImpl::NetDialTest(uint32_t type) { return LoginNetDialTest::getInst()->NetDialTest(type); }

int32_t LoginImpl::FirewallDetect(uint32_t detectType, const ZELSDK::tagDetectServerInfo* info) {
  LoginDetectServerParam param;
  // The converter fills param and tells by its result whether the record was accepted, so param
  // reaches the facade only after true.
  if (!LoginlogicDataConvert::DetectServerFrom(info, param)) {
    // Both lists hold four servers: a larger count would read past them.
    LOGIC_LOG_ERR << "FirewallDetect Parm error! count = " << info->count;
    return kBadParameter;
  }
  return facade().firewallDetect(detectType, param);
}

int32_t LoginImpl::QueryVersionInfo(const ZELSDK::tagQueryVersionInfo* info) {
  const QueryVersionInfoParam param = LoginlogicDataConvert::QueryVersionFrom(info);
  return facade().queryVersionInfo(param);
}

int32_t LoginImpl::RequestUploadInfo(const ZELSDK::tagRequestUploadInfo* info) {
  const RequestUploadInfoParam param = LoginlogicDataConvert::RequestUploadFrom(info);
  return facade().requestUploadInfo(param);
}

int32_t LoginImpl::GetDeviceInfo() { return facade().getDeviceInfo(); }

int32_t LoginImpl::RequestPairCode(uint32_t mode) { return facade().requestPairCode(mode); }

// No result is read from the facade, so 0 tells the host that the call was made, not that a
// pairing was closed.
int32_t LoginImpl::ClosePair() {
  facade().closePair();
  return 0;
}

int32_t LoginImpl::HandlerAccessToken() { return facade().handlerAccessToken(); }

// As in ClosePair, the 0 is fixed and does not depend on what the facade does with the flag.
int32_t LoginImpl::SetHasImInConf(bool hasIm) {
  facade().setHasImInConf(hasIm);
  return 0;
}

int32_t LoginImpl::CompressAndUploadFile(const ZELSDK::tagCompressAndUploadInfo* info) {
  const CompressAndUploadInfoParam param = LoginlogicDataConvert::CompressAndUploadFrom(info);
  return facade().compressAndUploadFile(param);
}

void LoginImpl::StopMsgThread() { facade().stopMsgThread(); }

int32_t LoginImpl::RemoveDeviceBinding() { return facade().removeDeviceBinding(); }

int32_t LoginImpl::SubmitNssSurvey(const ZELSDK::tagNssSurveyInfo* info) {
  const NssSurveyInfoParam param = LoginlogicDataConvert::NssSurveyFrom(info);
  return facade().SubmitNssSurvey(param);
}

// The facade takes an address here. param lives in this call's stack frame, so the pointer is
// valid only until the call returns. The slider check and the pairing calls below pass their
// records the same way.
int32_t LoginImpl::RequestControllerSlider(const ZELSDK::tagRequestControllerSliderInfo* info) {
  const RequestControllerSliderParam param = LoginlogicDataConvert::RequestControllerSliderFrom(info);
  return facade().RequestControllerSlider(&param);
}

int32_t LoginImpl::CheckControllerSlider(const ZELSDK::tagCheckControllerSliderInfo* info) {
  const CheckControllerSliderInfoParam param = LoginlogicDataConvert::CheckControllerSliderFrom(info);
  return facade().CheckControllerSlider(&param);
}

int32_t LoginImpl::RequestPair(const ZELSDK::tagRequestPairInfo* info) {
  const RequestPairParam param = LoginlogicDataConvert::RequestPairFrom(info);
  return facade().RequestPair(&param);
}

int32_t LoginImpl::ReportPairLink(const ZELSDK::tagReportPairLinkInfo* info) {
  const ReportPairLinkParam param = LoginlogicDataConvert::ReportPairLinkFrom(info);
  return facade().ReportPairLink(&param);
}

int32_t LoginImpl::UnbindPairLink(const ZELSDK::tagUnbindPairLinkInfo* info) {
  const UnbindPairLinkParam param = LoginlogicDataConvert::UnbindPairLinkFrom(info);
  return facade().UnbindPairLink(&param);
}

}  // namespace loginlogic

// ILogin queries and requests that pass a text or the facade's own record:
// SSO, invitations, enterprise applicants, device resources, regions, pair-code
// joins, SSO schemas, third-party apps, media logs and CA certificates.
#include "LoginSDKInterface.h"
#include "LoginSDKInterface_services.h"
#include "LoginlogicDataConvert.h"
#include "loginlogic.h"
#include "loginlogic_log.h"

namespace loginlogic {

namespace {

// Null arguments do not share one code: a null domain gives this number, a null app id or
// certificate record gives kNoArgument, and the texts checked through RefuseNull give the code
// defined there.
constexpr int32_t kNoDomain = 111071061;
constexpr int32_t kNoArgument = 1;

LoginLogic& facade() { return LoginLogic::getInst(); }

using sdk_services::RefuseNull;

}  // namespace

int32_t LoginImpl::GetSSOAuthorizeUrl(const char* domain) {
  // Null is all that is refused; an empty domain goes on to the facade.
  if (domain == nullptr) {
    LOGIC_LOG_ERR << "Parm error";
    return kNoDomain;
  }
  return facade().getSSOAuthorizeUrl(domain);
}

int32_t LoginImpl::QueryInvitationCode(const char* code) {
  if (code == nullptr) {
    return RefuseNull("QueryInvitationCode");
  }
  return facade().QueryInvitationCode(code);
}

// The parameter already has the facade's own type, so nothing is converted and the pointer is
// handed on as it came, null included. The region queries and ScanPairCodeForJoin do the same.
int32_t LoginImpl::QueryCorpApplicantList(const QueryCorpApplicantListParam* param) {
  return facade().QueryCorpApplicantList(param);
}

int32_t LoginImpl::DealCorpApplicant(const char* applicantId, bool agree) {
  if (applicantId == nullptr) {
    return RefuseNull("DealCorpApplicant");
  }
  return facade().DealCorpApplicant(applicantId, agree);
}

int32_t LoginImpl::DealCorpApplicantAll(bool agree) { return facade().DealCorpApplicantAll(agree); }

int32_t LoginImpl::QueryDeviceResource() { return facade().QueryDeviceResource(); }

int32_t LoginImpl::QueryRegionInfo(const QueryRegionInfoParam* param) { return facade().QueryRegionInfo(param); }

int32_t LoginImpl::QueryRegionControl(const QueryRegionControlParam* param) {
  return facade().QueryRegionControl(param);
}

int32_t LoginImpl::QueryRegionControlEx(const QueryRegionControlParamEx* param) {
  return facade().QueryRegionControlEx(param);
}

int32_t LoginImpl::ScanPairCodeForJoin(const ScanJoinInfoParam* param) { return facade().ScanPairCodeForJoin(param); }

int32_t LoginImpl::QuerySSOSchemaConfig(const char* schema) {
  if (schema == nullptr) {
    return RefuseNull("QuerySSOSchemaConfig");
  }
  return facade().QuerySSOSchemaConfig(schema);
}

// The facade wants a record, so the app id is put into text1 of a local one. That record ends with
// this call, and the address passed below is valid only until then.
int32_t LoginImpl::UnbindThirdApp(const char* appId) {
  if (appId == nullptr) {
    LOGIC_LOG_ERR << "UnbindThirdApp Parm error!";
    return kNoArgument;
  }
  ThirdAppParam param;
  param.text1 = appId;
  return facade().UnbindThirdApp(&param);
}

int32_t LoginImpl::RequestMediaSeparateLog() { return facade().RequestMediaSeparateLog(); }

int32_t LoginImpl::QueryCaCertVerion(const ZELSDK::tagCaCertVersionInfo* info) {
  if (info == nullptr) {
    LOGIC_LOG_ERR << "QueryCaCertVerion Parm error!";
    return kNoArgument;
  }
  // The converter takes a reference, so the null check above has to come before the pointer is
  // dereferenced here.
  const QueryCaCertVerionParam param = LoginlogicDataConvert::CaCertVersionFrom(*info);
  return facade().QueryCaCertVerion(&param);
}

}  // namespace loginlogic

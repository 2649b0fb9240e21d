// ILogin account services: password reset, user information, registration,
// verification codes, enterprises and the slider. Each copies the host's
// record into the facade's parameter, which lives for the one call.
#include <string>

#include "LoginSDKInterface.h"
#include "LoginSDKInterface_services.h"
#include "LoginlogicDataConvert.h"
#include "loginlogic.h"

namespace loginlogic {

namespace {

LoginLogic& facade() { return LoginLogic::getInst(); }

using sdk_services::RefuseNull;

}  // namespace

// The converter takes the pointer itself, so a null record is passed on to it here, whereas
// RegisterRequestVerifyCode has to refuse null before it can dereference.
int32_t LoginImpl::ResetPassWord(const ZELSDK::tagResetPwdInfo* info) {
  const ResetPwdParam param = LoginlogicDataConvert::ResetPwdFrom(info);
  return facade().resetPassWord(param);
}

int32_t LoginImpl::ChangeUserInfo(const ZELSDK::tagChangeUserInfo* info) {
  const ChangeUserInfoParam param = LoginlogicDataConvert::ChangeUserInfoFrom(info);
  return facade().changeUserInfo(param);
}

// Sends a list of properties through the same facade call as ChangeUserInfo, but fills only the
// token and the list; the token comes from the current login state, not from the host. A null
// record, a count below 1 or a null array is refused before the login state is read.
int32_t LoginImpl::ChangeUserConfigInfo(const ZELSDK::tagUserPropertyList* info) {
  if (info == nullptr || info->count < 1 || info->properties == nullptr) {
    return RefuseNull("ChangeUserConfigInfo");
  }
  ChangeUserInfoParam param;
  {
    // The status copy wipes its tokens when it goes.
    const LoginStatusInfo status = facade().getLoginStateInfo();
    // The token is copied out by pointer and length because the status goes at the end of this
    // block, before the properties are converted and the request is sent. The copy in param lives
    // until the method returns.
    param.authToken.assign(status.kroToken.data(), status.kroToken.size());
  }
  // The count is at least 1 here, which the cast relies on: a negative count would turn into a
  // huge size.
  param.propertyList.reserve(static_cast<std::size_t>(info->count));
  // Entries keep the host's order, and repeated names are passed on as separate properties rather
  // than merged.
  for (int32_t i = 0; i < info->count; ++i) {
    ReqPropertyParam property;
    property.key = LoginlogicDataConvert::Text(info->properties[i].name);
    property.value = LoginlogicDataConvert::Text(info->properties[i].value);
    param.propertyList.push_back(property);
  }
  return facade().changeUserInfo(param);
}

int32_t LoginImpl::MemberPreVerify(const ZELSDK::tagPreVerifyInfo* info) {
  PreVerifyParam param = LoginlogicDataConvert::PreVerifyFrom(info);
  return facade().memberPreVerify(param);
}

int32_t LoginImpl::UserRegister(const ZELSDK::tagUserRegInfo* info) {
  UserRegParam param = LoginlogicDataConvert::UserRegFrom(info);
  return facade().userRegister(param);
}

int32_t LoginImpl::SendVerifyCode(const ZELSDK::tagPwdSendVerifyCodeInfo* info) {
  const PwdSendVerifyCodeParam param = LoginlogicDataConvert::PwdSendVerifyCodeFrom(info);
  return facade().sendVerifyCode(param);
}

int32_t LoginImpl::CheckVerifyCode(const ZELSDK::tagPwdCheckVerifyCodeInfo* info) {
  const PwdCheckVerifyCodeParam param = LoginlogicDataConvert::PwdCheckVerifyCodeFrom(info);
  return facade().checkVerifyCode(param);
}

int32_t LoginImpl::RegisterCorp(const ZELSDK::tagRegisterCorpInfo* info) {
  const RegisterCorpParam param = LoginlogicDataConvert::RegisterCorpFrom(info);
  return facade().registerCorp(param);
}

// Only a null token is refused; an empty one still goes to the facade.
int32_t LoginImpl::CancelCorp(const char* authToken) {
  if (authToken == nullptr) {
    return RefuseNull("CancelCorp");
  }
  return facade().cancelCorp(authToken);
}

int32_t LoginImpl::QueryUserInfo(const ZELSDK::tagQueryUserInfo* info) {
  const QueryUserInfoParam param = LoginlogicDataConvert::QueryUserInfoFrom(info);
  return facade().queryUserInfo(param);
}

// The converter takes a reference, so null has to be refused before the record is dereferenced;
// RequestSlider and CheckSlider follow the same pattern.
int32_t LoginImpl::RegisterRequestVerifyCode(const ZELSDK::tagRegisterInfo* info) {
  if (info == nullptr) {
    return RefuseNull("RegisterRequestVerifyCode");
  }
  RegisterInfo param = LoginlogicDataConvert::RegisterInfoFrom(*info);
  return facade().registerRequestVerifyCode(param);
}

int32_t LoginImpl::RequestSlider(const ZELSDK::tagReqSliderInfo* info) {
  if (info == nullptr) {
    return RefuseNull("RequestSlider");
  }
  ReqSliderParam param = LoginlogicDataConvert::ReqSliderFrom(*info);
  return facade().requestSlider(param);
}

// The converted parameter is a local that ends with this call, so the facade must take what it
// needs before returning; its result goes back to the host unchanged.
int32_t LoginImpl::CheckSlider(const ZELSDK::tagCheckSliderInfo* info) {
  if (info == nullptr) {
    return RefuseNull("CheckSlider");
  }
  CheckSliderParam param = LoginlogicDataConvert::CheckSliderFrom(*info);
  return facade().checkSlider(param);
}

}  // namespace loginlogic

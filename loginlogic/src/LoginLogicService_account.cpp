// Commands 14 to 24: the account services for a JSON host. Each handler copies
// "param" into the record of one facade operation and calls it; the outcome
// comes back later as a notification built from the general callback. Only
// command 14 reports at once, with the facade's own result. The handlers log
// nothing themselves: the facade and the account service log the inputs with
// their secrets masked.
#include <json/json.h>

#include <string>

#include "LoginLogicService.h"
#include "LoginLogicService_account_records.h"
#include "LoginLogicService_reads.h"
#include "loginlogic.h"
#include "loginlogic_account_records.h"
#include "loginlogic_log.h"
#include "loginlogic_login_records.h"
#include "loginlogic_register.h"

namespace loginlogic {

using namespace service_reads;

namespace {

// The client and check types as the registration service knows them; an
// absent or mistyped member reads as 0 before the mapping.
int32_t ReadClientType(Json::Value& param) { return UserRegister::ConvertClientType(ReadInt(param, "clientType", 0)); }
int32_t ReadCheckType(Json::Value& param) { return UserRegister::ConvertCheckType(ReadInt(param, "checkType", 0)); }

}  // namespace

namespace service_account {

RegisterInfo ReadRegisterInfo(Json::Value& request) {
  RegisterInfo info;
  Json::Value& param = request["param"];
  if (!param.isNull()) {
    info.verifyType = ReadInt(param, "verifyType", 0);
    info.account = ReadString(param, "account");
    info.sliderToken = ReadString(param, "sliderToken");
    info.countryCode = ReadString(param, "countryCode");
    info.language = ReadString(param, "language");
  }
  return info;
}

ReqSliderParam ReadReqSliderParam(Json::Value& request) {
  ReqSliderParam slider;
  Json::Value& param = request["param"];
  if (!param.isNull()) {
    slider.clientType = ReadClientType(param);
    slider.checkType = ReadCheckType(param);
    slider.account = ReadString(param, "account");
    slider.countryCode = ReadString(param, "countryCode");
  }
  return slider;
}

CheckSliderParam ReadCheckSliderParam(Json::Value& request) {
  CheckSliderParam slider;
  Json::Value& param = request["param"];
  if (!param.isNull()) {
    slider.clientType = ReadClientType(param);
    slider.checkType = ReadCheckType(param);
    slider.account = ReadString(param, "account");
    slider.token = ReadString(param, "token");
    slider.pointX = ReadInt(param, "pointX", 0);
    slider.slideTime = ReadInt(param, "slideTime", 0);
    slider.countryCode = ReadString(param, "countryCode");
  }
  return slider;
}

PreVerifyParam ReadPreVerifyParam(Json::Value& request) {
  PreVerifyParam verify;
  Json::Value& param = request["param"];
  if (!param.isNull()) {
    verify.clientType = ReadClientType(param);
    verify.account = ReadString(param, "account");
    verify.verifyCode = ReadString(param, "verifyCode");
    verify.countryCode = ReadString(param, "countryCode");
  }
  return verify;
}

UserRegParam ReadUserRegParam(Json::Value& request) {
  UserRegParam user;
  Json::Value& param = request["param"];
  if (!param.isNull()) {
    user.account = ReadString(param, "account");
    user.name = ReadString(param, "name");
    user.password = ReadSecure(param, "password");
    user.country = ReadString(param, "country");
    user.inviteId = ReadString(param, "inviteId");
    user.inviteCode = ReadString(param, "inviteCode");
    user.countryCode = ReadString(param, "countryCode");
    user.language = ReadString(param, "language");
    user.channelPartner = ReadString(param, "channelPartner");
  }
  return user;
}

ResetPwdParam ReadResetPwdParam(Json::Value& request) {
  ResetPwdParam reset;
  Json::Value& param = request["param"];
  if (!param.isNull()) {
    reset.authToken = ReadSecure(param, "authToken");
    reset.userName = ReadSecure(param, "userName");
    reset.newPassWord = ReadSecure(param, "newPassWord");
    reset.passWordType = static_cast<int32_t>(ReadUInt(param, "passWordType", 0));
  }
  return reset;
}

PwdSendVerifyCodeParam ReadPwdSendVerifyCodeParam(Json::Value& request) {
  PwdSendVerifyCodeParam code;
  Json::Value& param = request["param"];
  if (!param.isNull()) {
    code.account = ReadString(param, "account");
    code.token = ReadString(param, "token");
    code.language = ReadString(param, "language");
  }
  return code;
}

PwdCheckVerifyCodeParam ReadPwdCheckVerifyCodeParam(Json::Value& request) {
  PwdCheckVerifyCodeParam code;
  Json::Value& param = request["param"];
  if (!param.isNull()) {
    code.account = ReadString(param, "account");
    code.verifyCode = ReadString(param, "verifyCode");
  }
  return code;
}

RegisterCorpParam ReadRegisterCorpParam(Json::Value& request) {
  RegisterCorpParam corp;
  Json::Value& param = request["param"];
  if (!param.isNull()) {
    corp.authToken = ReadString(param, "authToken");
    corp.corpName = ReadString(param, "corpName");
    corp.address = ReadString(param, "address");
    corp.channelPartner = ReadString(param, "channelPartner");
    corp.trade = static_cast<int32_t>(ReadUInt(param, "trade", 0));
    corp.scale = static_cast<int32_t>(ReadUInt(param, "scale", 0));
  }
  return corp;
}

}  // namespace service_account

void LoginLogicService::RegisterSetServerInfo(Json::Value& request) {
  ServerParam server;
  ProxyInfo proxy;
  Json::Value& param = request["param"];
  Json::Value& serverInfo = param["serverInfo"];
  if (!serverInfo.isNull()) {
    server.serverAddress = ReadString(serverInfo, "serverAddress");
    server.serverPort = ReadInt(serverInfo, "serverPort", 0);
    // Verified unless the host turns it off with an explicit 0.
    server.isVerify = ReadInt(serverInfo, "isVerify", 1);
    server.caPath = ReadString(serverInfo, "caPath");
  }
  Json::Value& proxyInfo = param["proxyInfo"];
  if (!proxyInfo.isNull()) {
    proxy.m_iProxyPort = ReadInt(proxyInfo, "proxyPort", 0);
    proxy.m_strProxyServer = ReadString(proxyInfo, "proxyAddress");
    proxy.m_strProxyAccount = ReadString(proxyInfo, "proxyAccount");
    proxy.m_strProxyAccountPswd = ReadSecure(proxyInfo, "proxyPassword");
  }
  const int32_t result = LoginLogic::getInst().registerSetServerInfo(server, proxy);
  onRegSetServerInfo(static_cast<uint32_t>(result));
}

void LoginLogicService::RegisterRequestVerifyCode(Json::Value& request) {
  RegisterInfo info = service_account::ReadRegisterInfo(request);
  LoginLogic::getInst().registerRequestVerifyCode(info);
  SecureWipe(info.sliderToken);
}

void LoginLogicService::RequestSlider(Json::Value& request) {
  ReqSliderParam slider = service_account::ReadReqSliderParam(request);
  LoginLogic::getInst().requestSlider(slider);
}

void LoginLogicService::CheckSlider(Json::Value& request) {
  CheckSliderParam slider = service_account::ReadCheckSliderParam(request);
  LoginLogic::getInst().checkSlider(slider);
  SecureWipe(slider.token);
}

void LoginLogicService::MemberPreVerify(Json::Value& request) {
  PreVerifyParam verify = service_account::ReadPreVerifyParam(request);
  LoginLogic::getInst().memberPreVerify(verify);
  SecureWipe(verify.verifyCode);
}

void LoginLogicService::UserRegister(Json::Value& request) {
  UserRegParam user = service_account::ReadUserRegParam(request);
  LoginLogic::getInst().userRegister(user);
}

void LoginLogicService::ResetPassWord(Json::Value& request) {
  ResetPwdParam reset = service_account::ReadResetPwdParam(request);
  LoginLogic::getInst().resetPassWord(reset);
}

void LoginLogicService::SendVerifyCode(Json::Value& request) {
  PwdSendVerifyCodeParam code = service_account::ReadPwdSendVerifyCodeParam(request);
  LoginLogic::getInst().sendVerifyCode(code);
  SecureWipe(code.token);
}

void LoginLogicService::CheckVerifyCode(Json::Value& request) {
  PwdCheckVerifyCodeParam code = service_account::ReadPwdCheckVerifyCodeParam(request);
  LoginLogic::getInst().checkVerifyCode(code);
  SecureWipe(code.verifyCode);
}

// The outcomes of 23 and 24 reach no JSON host: the service has no
// notification for them.
void LoginLogicService::RegisterCorp(Json::Value& request) {
  RegisterCorpParam corp = service_account::ReadRegisterCorpParam(request);
  LoginLogic::getInst().registerCorp(corp);  // the record wipes its token itself
}

void LoginLogicService::CancelCorp(Json::Value& request) {
  // Only "param"."authToken": a token at the top level of the request is not read.
  std::string token = ReadString(request["param"], "authToken");
  LoginLogic::getInst().cancelCorp(token);
  SecureWipe(token);
}

// Reached by no command id: a host starts the refreshing pairing code through
// the facade. The mode is read at the top level of the request.
void LoginLogicService::RequestPairCode(Json::Value& request) {
  const uint32_t mode = ReadUInt(request, "code_mode", 0);
  LOGIC_LOG_INFO << "RequestPairCode code_mode:" << mode;
  LoginLogic::getInst().requestPairCode(mode);
}

}  // namespace loginlogic

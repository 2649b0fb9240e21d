// The facade's account requests that go through the registration service, and
// the change of a registration password, which the facade sends itself.
#include <cstring>
#include <string>
#include <utility>

#include "loginlogic.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_register.h"
#include "qor_commonlib/log_stream.h"
#include "qor_login/qor_login_kro.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

// The two numbers are masking rules for LogStream::FilterWord, used by changeUserInfo for the
// personal values in its log line.
constexpr int kRulePersonal = 0;
constexpr int kRuleUserName = 2;

// Takes only the operation's name, so no parameter value can reach the log through it.
void logInput(const char* operation) { LOGIC_LOG_INFO << "input from ui. " << operation; }

// A text of a fixed array, which may fill its array without a terminator,
// copied bounded by the field: 0 when it fitted, else the field is left empty.
template <std::size_t N, std::size_t M>
int copyFixedText(char (&field)[N], const char (&text)[M]) {
  // strnlen stops at M, so a text that fills its array without a terminator is not read past its
  // end.
  const std::size_t length = strnlen(text, M);
  // Equality is refused as well, because the terminator needs a place: with N = 32, a text of 31
  // characters fits and one of 32 does not.
  if (length >= N) {
    field[0] = '\0';
    // One per text that did not fit, so a sum of these results counts the fields left empty.
    return 1;
  }
  // Copies exactly the measured characters; the terminator is set separately because the source
  // may have none.
  std::memcpy(field, text, length);
  field[length] = '\0';
  return 0;
}

}  // namespace

// The caller's own object is handed on by reference, not a copy, so it must stay valid for the
// call. The other methods taking a non-const reference do the same.
int32_t LoginLogic::activeByCode(DeviceInfoForActive& info) {
  logInput("activeByCode");
  return UserRegister::getInst().activeByCode(info);
}

int32_t LoginLogic::queryActiveQrCode(DeviceInfoForActive& info) {
  logInput("queryActiveQrCode");
  return UserRegister::getInst().queryActiveQrCode(info);
}

int32_t LoginLogic::queryActiveQrCodeDetail(std::string code) {
  logInput("queryActiveQrCodeDetail");
  // The text was taken by value, so it can be moved on and the service may take it over without
  // another copy.
  return UserRegister::getInst().queryActiveQrCodeDetail(std::move(code));
}

int32_t LoginLogic::cancelCorp(std::string token) {
  logInput("cancelCorp");
  // Moved rather than copied, which avoids leaving a second copy of the token behind here.
  return UserRegister::getInst().cancelCorp(std::move(token));
}

int32_t LoginLogic::changeUserInfo(const ChangeUserInfoParam& param) {
  // Names and signature go through the masking rules, title and description are written as they
  // are, and the property list shows only its size. A new personal field needs a rule of its own
  // here.
  LOGIC_LOG_INFO << "input from ui. changeUserInfo. " << ", name = " << LogStream::FilterWord(param.name, kRuleUserName)
                 << ", englishName = " << LogStream::FilterWord(param.englishName, kRuleUserName)
                 << ", signature = " << LogStream::FilterWord(param.signature, kRulePersonal)
                 << ", title = " << param.title << ", description = " << param.description
                 << ", propertyListSize = " << param.propertyList.size();
  return UserRegister::getInst().changeUserInfo(param);
}

int32_t LoginLogic::checkSlider(CheckSliderParam& param) {
  logInput("checkSlider");
  return UserRegister::getInst().checkSlider(param);
}

int32_t LoginLogic::checkVerifyCode(const PwdCheckVerifyCodeParam& param) {
  logInput("checkVerifyCode");
  return UserRegister::getInst().checkVerifyCode(param);
}

int32_t LoginLogic::memberPreVerify(PreVerifyParam& param) {
  logInput("memberPreVerify");
  return UserRegister::getInst().memberPreVerify(param);
}

int32_t LoginLogic::queryUserInfo(const QueryUserInfoParam& param) {
  logInput("queryUserInfo");
  return UserRegister::getInst().queryUserInfo(param);
}

int32_t LoginLogic::registerCorp(const RegisterCorpParam& param) {
  logInput("registerCorp");
  return UserRegister::getInst().registerCorp(param);
}

int32_t LoginLogic::registerRequestVerifyCode(RegisterInfo& info) {
  logInput("registerRequestVerifyCode");
  // The service calls this operation requestVerifyCode, without the facade's prefix.
  return UserRegister::getInst().requestVerifyCode(info);
}

int32_t LoginLogic::registerSetServerInfo(ServerParam& server, ProxyInfo& proxyInfo) {
  logInput("registerSetServerInfo");
  return UserRegister::getInst().registerSetServerInfo(server, proxyInfo);
}

int32_t LoginLogic::reportSipRegisterStatus(SipRegisterStatus& status) {
  logInput("reportSipRegisterStatus");
  return UserRegister::getInst().reportSipRegisterStatus(status);
}

int32_t LoginLogic::requestSlider(ReqSliderParam& param) {
  logInput("requestSlider");
  return UserRegister::getInst().requestSlider(param);
}

int32_t LoginLogic::resetPassWord(const ResetPwdParam& param) {
  logInput("resetPassWord");
  return UserRegister::getInst().resetPassWord(param);
}

int32_t LoginLogic::sendVerifyCode(const PwdSendVerifyCodeParam& param) {
  logInput("sendVerifyCode");
  return UserRegister::getInst().sendVerifyCode(param);
}

int32_t LoginLogic::userRegister(UserRegParam& param) {
  logInput("userRegister");
  return UserRegister::getInst().userRegister(param);
}

// Copies five texts and a port into an engine record, sends it and wipes it. There is no return
// value, so a refusal reaches the host only through the manager's notification; a null param ends
// the call without one.
void LoginLogicPrivate::changeRegisterPwd(const tagLoginChangePwdParam* param) {
  if (param == nullptr) {
    return;
  }
  LOGIC_LOG_INFO << "input from ui. changeRegisterPwd";
  // The braces zero the record, so the bytes behind each shorter text are defined when the engine
  // reads it.
  tagLOGIN_S_CHANGE_REGISTER_PASSWORD request{};
  // The sum runs from 0, all fitted, to 5, none did. It does not hold the request back: a text
  // that was too long is sent as an empty field.
  int copySum = copyFixedText(request.text1, param->text1);
  copySum += copyFixedText(request.text2, param->text2);
  copySum += copyFixedText(request.text3, param->text3);
  copySum += copyFixedText(request.text4, param->text4);
  copySum += copyFixedText(request.serverAddr, param->serverAddr);
  request.serverPort = param->serverPort;
  const int code = qor_login_change_register_password(&request);
  // Wiped straight after the call, ahead of both error branches, so each path out has passed it.
  // memset_s is used because a plain memset on a local that is about to die may be optimised away.
  memset_s(&request, sizeof(request), 0, sizeof(request));
  if (copySum != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << copySum;
  }
  if (code != 0) {
    // A refused change is never answered by the engine: the host hears of it here.
    LOGIC_LOG_ERR << "qor_login_change_register_password ret = " << code;
    // The cast turns a negative code into its unsigned form: -1 is reported as 4294967295.
    LoginManager::getInst().notifyChangeRegisterPwdResult(static_cast<uint32_t>(code));
  }
}

}  // namespace loginlogic

// The registration service's account requests: sliders, verification codes,
// pre-verification, registration, password reset, profile change, user query.
#include <memory>
#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_register.h"
#include "loginlogic_register_array.h"
#include "loginlogic_register_support.h"
#include "loginlogic_utils.h"
#include "qor_login/qor_login_account.h"

namespace loginlogic {

using namespace register_support;

namespace {

// The sliders prefix the country code only for the phone check.
constexpr int kPhoneCheckType = 3;

// With checkType 3 the account goes through withCountryCode; with 0, 1 or any other value it is
// returned unchanged and countryCode is ignored.
std::string sliderAccount(const std::string& countryCode, const std::string& account, int checkType) {
  return checkType == kPhoneCheckType ? withCountryCode(countryCode, account) : account;
}

}  // namespace

// Shows the order the other requests follow: check the input, log it masked, fill a zeroed engine
// record, call the engine, wipe the record, log the outcome, return the engine's code. The wipe
// has to follow the call, because the engine reads the record during it.
int UserRegister::requestSlider(ReqSliderParam& param) {
  if (param.account.empty()) {
    LOGIC_LOG_INFO << kParamError;
    // The relay is called before this function returns, so a host that waits for the callback gets
    // one even though no request reaches the engine.
    LoginManager::getInst().notifyRequestSlider(kMissingInput, ReqSliderResult());
    return kStopped;
  }
  LOGIC_LOG_INFO << "input from ui. requestSlider. " << ", account = " << masked(param.account)
                 << ", countryCode = " << param.countryCode << ", checkType = " << param.checkType
                 << ", clientType = " << param.clientType;
  LoginUtils::utStartEvent("ut_event_index_request_slider");

  // The braces zero the record, so a field that is not set below reaches the engine as 0 or as an
  // empty text.
  tagLOGIN_S_REQUEST_SLIDER request{};
  int copySum = copyInto(request.account, sliderAccount(param.countryCode, param.account, param.checkType));
  // The engine's field is unsigned: 5 stays 5, but a negative value would wrap, -1 becoming
  // 4294967295. No range is checked here.
  request.clientType = static_cast<uint32_t>(param.clientType);
  request.checkType = static_cast<uint32_t>(param.checkType);
  const int code = qor_login_register_request_slider(&request);
  wipe(request);
  // copySum is only passed to the log. It neither stops the request nor changes the returned code,
  // which is the engine's alone.
  logOutcome("qor_login_register_request_slider", code, copySum);
  return code;
}

// Follows requestSlider and adds the slider's answer: the token, pointX and slideTime. Only the
// account is checked; an empty token is passed on to the engine.
int UserRegister::checkSlider(CheckSliderParam& param) {
  if (param.account.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyCheckSlider(kMissingInput, 0, std::string());
    return kStopped;
  }
  LOGIC_LOG_INFO << "input from ui. checkSlider. " << ", account = " << masked(param.account)
                 << ", countryCode = " << param.countryCode << ", checkType = " << param.checkType
                 << ", clientType = " << param.clientType << ", pointX = " << param.pointX
                 << ", slideTime = " << param.slideTime << ", token = " << masked(param.token);
  LoginUtils::utStartEvent("ut_event_index_check_slider");

  tagLOGIN_S_CHECK_SLIDER request{};
  // Has to build the account as requestSlider does, with the same checkType rule, so that both
  // requests name the same account.
  int copySum = copyInto(request.account, sliderAccount(param.countryCode, param.account, param.checkType));
  request.clientType = static_cast<uint32_t>(param.clientType);
  request.checkType = static_cast<uint32_t>(param.checkType);
  copySum += copyInto(request.token, param.token);
  request.pointX = static_cast<uint32_t>(param.pointX);
  request.slideTime = static_cast<uint32_t>(param.slideTime);
  const int code = qor_login_register_check_slider(&request);
  wipe(request);
  logOutcome("qor_login_register_check_slider", code, copySum);
  return code;
}

int UserRegister::requestVerifyCode(RegisterInfo& info) {
  if (info.account.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyRegRequestVerifyCode(kMissingInput, 0, std::string());
    return kStopped;
  }
  LOGIC_LOG_INFO << "input from ui. requestVerifyCode. " << ", account = " << maskedName(info.account)
                 << ", countryCode = " << info.countryCode << ", language = " << info.language
                 << ", sliderToken = " << masked(info.sliderToken) << ", verifyType = " << info.verifyType;
  LoginUtils::utStartEvent("ut_event_index_reg_request_verify_code");

  tagLOGIN_S_REQUEST_VERIFY_CODE request{};
  // The country code is handed to withCountryCode for any verifyType, unlike in the slider
  // requests, where the check type decides.
  int copySum = copyInto(request.account, withCountryCode(info.countryCode, info.account));
  request.verifyType = static_cast<uint32_t>(info.verifyType);
  copySum += copyInto(request.sliderToken, info.sliderToken);
  copySum += copyInto(request.language, info.language);
  const int code = qor_login_register_request_verify_code(&request);
  wipe(request);
  logOutcome("qor_login_register_request_verify_code", code, copySum);
  return code;
}

int UserRegister::memberPreVerify(PreVerifyParam& param) {
  // Both texts are required, and one relay call with the same code reports either as missing, so
  // the host cannot tell from it which one was empty.
  if (param.account.empty() || param.verifyCode.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyMemberPreVerify(kMissingInput, 0, std::string());
    return kStopped;
  }
  LOGIC_LOG_INFO << "input from ui. memberPreVerify. " << ", account = " << masked(param.account)
                 << ", countryCode = " << param.countryCode << ", clientType = " << param.clientType;
  LoginUtils::utStartEvent("ut_event_index_member_pre_verify");

  tagLOGIN_S_MEMBER_PRE_VERIFY request{};
  int copySum = copyInto(request.account, withCountryCode(param.countryCode, param.account));
  copySum += copyInto(request.verifyCode, param.verifyCode);
  // This engine record takes the client type as text, so 5 is copied as "5"; the slider records
  // take it as a number.
  copySum += copyInto(request.clientType, std::to_string(param.clientType));
  const int code = qor_login_member_pre_verify(&request);
  wipe(request);
  logOutcome("qor_login_member_pre_verify", code, copySum);
  return code;
}

int UserRegister::userRegister(UserRegParam& param) {
  // Account, name and password are required. The country, invitation, language and partner texts
  // may be empty and are passed on as they are.
  if (param.account.empty() || param.name.empty() || param.password.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyUserRegister(kMissingInput, std::string());
    return kStopped;
  }
  // The password is left out of the log altogether, not even masked.
  LOGIC_LOG_INFO << "input from ui. userRegister. " << ", account = " << masked(param.account)
                 << ", countryCode = " << param.countryCode << ", country = " << param.country
                 << ", inviteCode = " << param.inviteCode << ", inviteId = " << param.inviteId
                 << ", name = " << maskedName(param.name) << ", language = " << param.language
                 << ", channelPartner = " << param.channelPartner << ", isJoinUserExperienceImprovementPlan = "
                 << (param.isJoinUserExperienceImprovementPlan ? 1 : 0);
  LoginUtils::utStartEvent("ut_event_index_user_register");

  tagLOGIN_S_USER_REGISTER request{};
  int copySum = copyInto(request.account, withCountryCode(param.countryCode, param.account));
  copySum += copyInto(request.name, param.name);
  copySum += copyInto(request.password, param.password);
  copySum += copyInto(request.country, param.country);
  copySum += copyInto(request.inviteId, param.inviteId);
  copySum += copyInto(request.inviteCode, param.inviteCode);
  copySum += copyInto(request.language, param.language);
  copySum += copyInto(request.channelPartner, param.channelPartner);
  // The engine's field is a number, so the flag is written as 1 or 0.
  request.isJoinUserExperienceImprovementPlan = param.isJoinUserExperienceImprovementPlan ? 1 : 0;
  const int code = qor_login_user_register(&request);
  // The record holds a password, so the result of the wipe is added to the sum as well, and a
  // failed wipe shows in the logged outcome.
  copySum += wipe(request);
  logOutcome("qor_login_user_register", code, copySum);
  return code;
}

int UserRegister::sendVerifyCode(const PwdSendVerifyCodeParam& param) {
  if (param.account.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyPwdSendVerifyCode(kMissingInput, PwdReqestVerifyCodeResult());
    return kStopped;
  }
  LOGIC_LOG_INFO << "input from ui. pwdSendVerifyCode. " << ", account = " << masked(param.account)
                 << ", token = " << masked(param.token) << ", language = " << param.language;
  LoginUtils::utStartEvent("ut_event_index_pwd_send_verify_code");

  tagLOGIN_S_PWD_SEND_VERIFY_CODE request{};
  // The account is copied as given, with no country code; the caller has to pass it in the form
  // the engine expects.
  int copySum = copyInto(request.account, param.account);
  copySum += copyInto(request.token, param.token);
  copySum += copyInto(request.language, param.language);
  const int code = qor_login_pwd_send_verification_code(&request);
  wipe(request);
  logOutcome("qor_login_pwd_send_verification_code", code, copySum);
  return code;
}

// Second step of the password reset, after sendVerifyCode. The account is again copied as given,
// so it should be the same text as in that request.
int UserRegister::checkVerifyCode(const PwdCheckVerifyCodeParam& param) {
  if (param.account.empty() || param.verifyCode.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyPwdCheckVerifyCode(kMissingInput, 0, std::string());
    return kStopped;
  }
  LOGIC_LOG_INFO << "input from ui. checkVerifyCode. " << ", userName = " << masked(param.account);
  LoginUtils::utStartEvent("ut_event_index_pwd_check_verify_code");

  tagLOGIN_S_CHECK_VERIFY_CODE request{};
  int copySum = copyInto(request.account, param.account);
  copySum += copyInto(request.verifyCode, param.verifyCode);
  const int code = qor_login_check_verification_code(&request);
  wipe(request);
  logOutcome("qor_login_check_verification_code", code, copySum);
  return code;
}

int UserRegister::resetPassWord(const ResetPwdParam& param) {
  // authToken is not among the required fields; an empty one is passed on and left to the engine
  // to judge.
  if (param.userName.empty() || param.newPassWord.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyResetPassWord(kMissingInput);
    return kStopped;
  }
  // Logs the call without any field, not even a masked user name.
  LOGIC_LOG_INFO << "input from ui. resetPassWord. ";
  LoginUtils::utStartEvent("ut_event_index_reset_pwd");

  tagLOGIN_S_RESET_PASSWORD request{};
  int copySum = copyInto(request.authToken, param.authToken);
  copySum += copyInto(request.userName, param.userName);
  copySum += copyInto(request.newPassWord, param.newPassWord);
  request.passWordType = static_cast<uint32_t>(param.passWordType);
  const int code = qor_login_reset_password(&request);
  // Clears the token, user name and new password from the stack record, and counts a failed wipe
  // in the sum.
  copySum += wipe(request);
  logOutcome("qor_login_reset_password", code, copySum);
  return code;
}

// The property list is of variable length, so it travels in a separately allocated array that the
// request only points to. The array has to live until the engine call returns and is released here
// afterwards.
int UserRegister::changeUserInfo(const ChangeUserInfoParam& param) {
  if (param.authToken.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyChangeUserInfoResult(kMissingInput);
    return kStopped;
  }
  const std::size_t count = param.propertyList.size();
  tagLOGIN_S_USER_PROPERTY* properties = nullptr;
  // An empty list allocates nothing: the request then carries a count of 0 and a null pointer.
  if (count != 0) {
    properties = allocateEntries<tagLOGIN_S_USER_PROPERTY>(count);
    if (properties == nullptr) {
      LOGIC_LOG_ERR << "error of malloc memory!";
      // Leaves before the request is built, so nothing has to be wiped or released. No relay is
      // called on this path; the caller learns of it from the return value.
      return kStopped;
    }
  }

  tagLOGIN_S_CHANGE_USER_INFO request{};
  int copySum = copyInto(request.authToken, param.authToken);
  copySum += copyInto(request.name, param.name);
  copySum += copyInto(request.englishName, param.englishName);
  copySum += copyInto(request.signature, param.signature);
  copySum += copyInto(request.title, param.title);
  copySum += copyInto(request.description, param.description);
  // Entry i of the array matches entry i of the list. The array was allocated for count entries,
  // so the index stays in range.
  for (std::size_t i = 0; i < count; ++i) {
    copySum += copyInto(properties[i].key, param.propertyList[i].key);
    copySum += copyInto(properties[i].value, param.propertyList[i].value);
  }
  request.propertyCount = static_cast<uint32_t>(count);
  request.properties = properties;
  const int code = qor_login_change_user_info(&request);
  wipe(request);
  // Uses the local pointer, because the wipe above has already cleared the one in the request.
  // With an empty list this is called with null.
  releaseEntries(properties);
  logOutcome("qor_login_change_user_info", code, copySum);
  return code;
}

// Has no input check: an empty user list still goes to the engine, with a count of 0 and a null
// array. The token is not part of the host's record but is fetched from LoginKRO.
int UserRegister::queryUserInfo(const QueryUserInfoParam& param) {
  LOGIC_LOG_INFO << "input from ui. queryUserInfo. " << ", idType = " << param.idType
                 << ", user size = " << param.users.size();
  const std::size_t count = param.users.size();
  tagLOGIN_S_REQ_USER* users = nullptr;
  if (count != 0) {
    users = allocateEntries<tagLOGIN_S_REQ_USER>(count);
    if (users == nullptr) {
      LOGIC_LOG_ERR << "new detailInfo.reqUserInfo failed";
      return kStopped;
    }
  }

  tagLOGIN_S_QUERY_USER_INFO request{};
  std::string token = LoginKRO::getInst().getKroToken();
  int copySum = copyInto(request.token, token);
  // The token now sits in the request, so the local string is wiped at once; the request's copy is
  // wiped after the engine call.
  SecureWipe(token);
  // An id type without a mapping gives "", which is copied without error, so the request is still
  // sent.
  copySum += copyInto(request.idType, ConvertIdType(param.idType));
  for (std::size_t i = 0; i < count; ++i) {
    copySum += copyInto(users[i].id, param.users[i].userId);
    users[i].value1 = param.users[i].value1;
    users[i].value2 = param.users[i].value2;
  }
  request.userCount = static_cast<uint32_t>(count);
  request.reqUserInfo = users;
  const int code = qor_login_query_user_info(&request);
  // Clears the request with its token first; the users array is reached through the local pointer,
  // which the wipe does not touch.
  wipe(request);
  releaseEntries(users);
  logOutcome("qor_login_query_user_info", code, copySum);
  return code;
}

}  // namespace loginlogic

// Callback interfaces of the older facade `LoginLogic`: the host's general
// callback and the one-shot completion of a single login or logout.
//
// The order of the virtual operations is part of the binary interface: a host
// built against this header finds each operation in its slot. Add nothing in
// between and reorder nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loginlogic_callback_fwd.h"
#include "loginlogic_export.h"

namespace loginlogic {

// Outcome of one login or logout. The callback manager holds it while the
// request is pending and destroys it when it is replaced or abandoned; once
// fired it is forgotten, so an implementation handed over for one request
// deletes itself at the end of onSuccess or onFailure.
class LOGINLOGIC_API CompletedCallback {
 public:
  CompletedCallback();
  CompletedCallback(const CompletedCallback& other);
  CompletedCallback& operator=(const CompletedCallback& other);
  virtual ~CompletedCallback();

  virtual void onSuccess(const LoginCompletedResult& result) = 0;
  virtual void onFailure(int32_t result, std::string message) = 0;
};

// Results and notifications of the older interface. Every operation does
// nothing by default, so a host overrides only what it needs. The module never
// deletes a registered object.
class LOGINLOGIC_API GlobalCallback {
 public:
  GlobalCallback();
  GlobalCallback(const GlobalCallback& other);
  GlobalCallback& operator=(const GlobalCallback& other);
  virtual ~GlobalCallback();

  virtual void onError(int32_t result, std::string message);
  virtual void onLoginStatusInfoChange(const LoginStatusInfo& status);
  virtual void onKickout();
  virtual void onConfigChange(std::string configJson);
  virtual void onAppCfgChange(const std::string& appConfigJson);
  virtual void onUserConfigChange(const LoginUserConfig& config);
  virtual void onCorpConfigChange(const LoginCorpConfig& config);
  virtual void onMaxhubPairCodeChange(std::string projectionCode, std::string temporaryKey, int32_t validity);
  virtual void onChangeRegisterPwdResult(uint32_t result);
  virtual void onGetUploadInfoResult(uint32_t result, const tagLoginGetUploadInfoResult* info);
  virtual void onRegRequestVerifyCode(uint32_t result, uint32_t expiry);
  virtual void onRequestSlider(uint32_t result, const ReqSliderResult& slider);
  virtual void onCheckSlider(uint32_t result, uint32_t expiry, const char* token);
  virtual void onMemberPreVerify(uint32_t result, uint32_t returnCode, const char* token);
  virtual void onRestPassWord(uint32_t result);
  virtual void onPwdSendVerifyCode(uint32_t result, const PwdReqestVerifyCodeResult& info);
  virtual void onPwdCheckVerifyCode(uint32_t result, uint32_t expiry, const char* token);
  virtual void onRegisterCorp(uint32_t result, const char* value);
  virtual void onCancleCorp(uint32_t result, uint32_t value);
  virtual void onUserRegister(uint32_t result, const char* token);
  virtual void onPushUserMessage(uint32_t result, LOGINLOGIC_E_PUSH_USER_MESSAGE type);
  virtual void onQueryUserInfo(uint32_t result, const std::vector<QueryUserInfoResult>& users);
  virtual void OnQueryNonceResult(uint32_t result, const char* description, const char* text1, const char* text2);
  virtual void OnQueryNonceInfoByTypeResult(uint32_t result, const char* description, const NonceInfoResult& info);
};

}  // namespace loginlogic

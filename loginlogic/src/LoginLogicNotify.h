// The service as the login logic's general callback: every callback becomes a
// numbered JSON notification on the async queue, and the static builders give
// the transfer threads of the download and feedback commands the same road.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "LoginLogicQorService.h"
#include "loginlogic_callbacks.h"

struct HttpDownloadResponse;

namespace loginlogic {

class loginLogicNotify : public LoginLogicQorService, public GlobalCallback {
 public:
  loginLogicNotify();
  ~loginLogicNotify() override;

  int adjustNotifyCode(int code) override;

  void onError(int32_t result, std::string message) override;
  void onLoginStatusInfoChange(const LoginStatusInfo& status) override;
  void onKickout() override;
  void onConfigChange(std::string configJson) override;
  void onAppCfgChange(const std::string& appConfigJson) override;
  void onUserConfigChange(const LoginUserConfig& config) override;
  void onCorpConfigChange(const LoginCorpConfig& config) override;
  void onMaxhubPairCodeChange(std::string projectionCode, std::string temporaryKey, int32_t validity) override;
  void onChangeRegisterPwdResult(uint32_t result) override;
  void onGetUploadInfoResult(uint32_t result, const tagLoginGetUploadInfoResult* info) override;
  void onRegRequestVerifyCode(uint32_t result, uint32_t expiry) override;
  void onRequestSlider(uint32_t result, const ReqSliderResult& slider) override;
  void onCheckSlider(uint32_t result, uint32_t expiry, const char* token) override;
  void onMemberPreVerify(uint32_t result, uint32_t returnCode, const char* token) override;
  void onRestPassWord(uint32_t result) override;
  void onPwdSendVerifyCode(uint32_t result, const PwdReqestVerifyCodeResult& info) override;
  void onPwdCheckVerifyCode(uint32_t result, uint32_t expiry, const char* token) override;
  void onUserRegister(uint32_t result, const char* token) override;
  void onPushUserMessage(uint32_t result, LOGINLOGIC_E_PUSH_USER_MESSAGE type) override;

  static void DownloadMiddleGroundProgressNotify(uint32_t handle, uint64_t total, uint64_t now);
  static int DownloadMiddleGroundRspNotify(uint32_t handle, int result, HttpDownloadResponse* response);
  // The "param" of notifications 10 and 11; the result's response is read
  // during the call only.
  static Json::Value DownloadProgressParam(uint32_t handle, uint64_t total, uint64_t now);
  static Json::Value DownloadRspParam(uint32_t handle, int result, const HttpDownloadResponse* response);
  static constexpr const char* kDownloadProgressDescription = "DownloadFromMiddleGroundProgressNotify";
  static constexpr const char* kDownloadResultDescription = "DownloadFromMiddleGroundRspNotify";
  static void FeedBackLogNotify(int result);
  static void FeedBackUploadProgressNotify(uint32_t handle, uint64_t total, uint64_t now);
  void onRegSetServerInfo(uint32_t result);

 protected:
  // A notification of this object: the code through adjustNotifyCode, written unsigned.
  void NotifyOwn(uint32_t code, const char* description, const Json::Value& param);
  // A notification on the current target, the code written as an integer;
  // dropped while there is no target.
  static void NotifyTarget(int code, const char* description, const Json::Value& param);
};

// Receiver of the static builders; set by the service's constructor.
extern std::atomic<loginLogicNotify*> g_pstNotifyTarget;

}  // namespace loginlogic

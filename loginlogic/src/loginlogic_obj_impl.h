// The implementation of the plain-record interface and the adapters that turn
// the facade's callbacks into the host's plain-record callbacks.
//
// The object is made when the library loads and never destroyed: the facade
// keeps calling its global adapter until the process ends, from the main
// worker and the engine's thread. The three host pointers are written on the
// host's thread and read wherever an event fires, so they are atomic.
#pragma once

#include <atomic>
#include <string>

#include "loginlogic.h"
#include "loginlogic_callbacks.h"
#include "loginlogic_config_records.h"
#include "loginlogic_obj.h"

namespace loginlogic {

class LoginOldGlobalCallback : public GlobalCallback {
 public:
  void onError(int32_t result, std::string message) override;
  void onLoginStatusInfoChange(const LoginStatusInfo& status) override;
  void onKickout() override;
  void onConfigChange(std::string configJson) override;
  void onAppCfgChange(const std::string& appConfigJson) override;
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
  // onUserConfigChange, onRegisterCorp, onCancleCorp, onQueryUserInfo and the
  // two nonce results keep their empty bodies: the plain-record host has no
  // operation for them.
};

// One per login call; forwards to the host's login callback current when it
// fires, then deletes itself.
class LoginOldCompletedCallback : public CompletedCallback {
 public:
  void onSuccess(const LoginCompletedResult& result) override;
  void onFailure(int32_t result, std::string message) override;
};

// One per logout call; as the login adapter, without tokens.
class LogoutOldCompletedCallback : public CompletedCallback {
 public:
  void onSuccess(const LoginCompletedResult& result) override;
  void onFailure(int32_t result, std::string message) override;
};

class LoginLogicObjImpl : public LoginObjMgrInterface {
 public:
  static LoginLogicObjImpl& instance();

  int32_t setLogPath(const char* logPath, uint32_t logLevel, uint32_t fileSizeKb, uint32_t fileCount) override;
  int32_t init(GlobalCallbackObj* callback) override;
  int32_t setKroHttpHeader(KroReqHeaderObj* header) override;
  void stopMsgThread() override;
  int32_t setDomainIpPair(LoginDomainIpPairObj* pair) override;
  int32_t login(AuthorizeInfoEnhanceObj* authInfo, ProxyInfoObj* proxyInfo, CompletedCallbackObj* callback) override;
  int32_t login(AuthorizeInfoObj* authInfo, ProxyInfoObj* proxyInfo, CompletedCallbackObj* callback) override;
  int32_t login(AuthorizeInfoObj* authInfo, CompletedCallbackObj* callback) override;
  int32_t logout(CompletedCallbackObj* callback) override;
  int32_t handlerMiddleGroundToken() override;
  int32_t networkChange(const char* localIp, ProxyInfoObj* proxyInfo) override;
  int32_t networkChange(const char* localIp) override;
  int32_t handlerAccessToken() override;
  void kickout() override;
  void setRsRequestInfo(RSRequestInfoObj info) override;
  RsAddressNodeObj queryFromRs(const char* reqUrl) override;
  int32_t httpSynSendWithRs(void* param, int32_t sno) override;
  int32_t httpDownloadWithRs(void* param, uint32_t* handle, int32_t sno) override;
  void freeMemory(void* block) override;
  void noOperation(void* unused) override;
  int32_t enterForeground() override;
  int32_t enterBackground() override;
  int32_t applyVekJsonConfigFromDB() override;
  void getPvxUrl(char* buffer, uint32_t size) override;
  void getMsUrl(char* buffer, uint32_t size) override;
  int32_t registerSetServerInfo(ServerParam& server, ProxyInfo& proxyInfo) override;
  int32_t registerRequestVerifyCode(RegisterInfo& info) override;
  int32_t requestSlider(ReqSliderParam& param) override;
  int32_t checkSlider(CheckSliderParam& param) override;
  int32_t memberPreVerify(PreVerifyParam& param) override;
  int32_t userRegister(UserRegParam& param) override;
  int32_t activeByCode(DeviceInfoForActive& info) override;
  int32_t queryActiveQrCode(DeviceInfoForActive& info) override;
  int32_t reportSipRegisterStatus(SipRegisterStatus& status) override;
  int32_t queryActiveQrCodeDetail(std::string code) override;
  int32_t resetPassWord(const ResetPwdParam& param) override;
  int32_t sendVerifyCode(const PwdSendVerifyCodeParam& param) override;
  int32_t checkVerifyCode(const PwdCheckVerifyCodeParam& param) override;
  void changeRegisterPwd(const tagLoginChangePwdParam* param) override;
  int32_t registerCorp(const RegisterCorpParam& param) override;
  int32_t cancelCorp(const std::string& token) override;

  GlobalCallbackObj* globalCallback() const { return m_globalCallback.load(); }
  CompletedCallbackObj* loginCallback() const { return m_loginCallback.load(); }
  CompletedCallbackObj* logoutCallback() const { return m_logoutCallback.load(); }
  LoginOldGlobalCallback& globalAdapter() { return m_globalAdapter; }

  // ---- conversions (loginlogic_obj_impl_convert.cpp) ----
  // The plain login record into the facade's; the host's secrets are
  // registered with the log mask first.
  static void convertAuthorizeInfo(const AuthorizeInfoObj& in, AuthorizeInfo& out);
  static void convertAuthorizeInfoEnhance(const AuthorizeInfoEnhanceObj& in, AuthorizeInfoEnhance& out);
  // Null gives the default (no proxy).
  static ProxyInfo convertProxyInfo(const ProxyInfoObj* in);
  static void convertStatus(const LoginStatusInfo& in, LoginStatusInfoObj& out);
  static void convertCorpConfig(const LoginCorpConfig& in, LoginCorpConfigObj& out);

 private:
  LoginLogicObjImpl() = default;
  ~LoginLogicObjImpl() = default;

  std::atomic<GlobalCallbackObj*> m_globalCallback{nullptr};
  std::atomic<CompletedCallbackObj*> m_loginCallback{nullptr};
  std::atomic<CompletedCallbackObj*> m_logoutCallback{nullptr};
  LoginOldGlobalCallback m_globalAdapter;
};

}  // namespace loginlogic

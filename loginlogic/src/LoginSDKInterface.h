// The module's implementation of the SDK-object interface and the static
// records its operations share. A host may call these interfaces on several
// threads at once (a network thread beside its UI thread): the network statics
// below are reached only through network_settings, which holds their lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "zelsdk_login.h"

namespace loginlogic {

// Implements the host's login interface, and its only data members are the two callback pointers
// at the end. The methods marked override must keep the exact signature of the interface; a
// changed parameter stops the build instead of silently adding a second virtual.
class LoginImpl : public ILogin {
 public:
  void SetLoginResultCallback(ILoginResultCallback* callback) override;
  void SetLoginNotifyCallback(ILoginNotifyCallback* callback) override;
  int32_t SetClientType(const ZELSDK::tagClientTypeInfo* info) override;
  int32_t Login(const ZELSDK::tagLoginInfo* info) override;
  int32_t LoginByAccount(const ZELSDK::tagAccountAuthInfo* info, int32_t clientType, bool isNuvlet) override;
  // The one login variant with a fourth argument: autoRefreshToken belongs to this call and is not
  // part of the info record. It follows isNuvlet and both are bool, so swapping them still
  // compiles.
  int32_t LoginByAppId(const ZELSDK::tagAppIdAuthInfo* info, int32_t clientType, bool isNuvlet,
                       bool autoRefreshToken) override;
  int32_t LoginByTicket(const ZELSDK::tagTicketAuthInfo* info, int32_t clientType, bool isNuvlet) override;
  int32_t LoginByAuthCode(const ZELSDK::tagAuthCodeInfo* info, int32_t clientType, bool isNuvlet) override;
  int32_t LoginByRegisterToken(const ZELSDK::tagRegisterTokenInfo* info, int32_t clientType,
                               bool isNuvlet) override;
  int32_t LoginByRefreshToken(const ZELSDK::tagRefreshTokenInfo* info, int32_t clientType, bool isNuvlet) override;
  int32_t LoginByVerifyCode(const ZELSDK::tagVerifyCodeInfo* info, int32_t clientType, bool isNuvlet) override;
  int32_t LoginByWeChat(const ZELSDK::tagWeChatCodeInfo* info, int32_t clientType, bool isNuvlet) override;
  int32_t LoginByBindWeChat(const ZELSDK::tagBindWeChatInfo* info, int32_t clientType, bool isNuvlet) override;
  int32_t LoginBySSO(const ZELSDK::tagSSOAuthInfo* info, int32_t clientType, bool isNuvlet) override;
  // This and LoginBySkipNonce take a bare string where the other LoginBy calls take a record.
  int32_t LoginByThirdUserInfo(const char* userInfoKey, int32_t clientType, bool isNuvlet) override;
  int32_t LoginBySkipNonce(const char* skipNonce, int32_t clientType, bool isNuvlet) override;
  int32_t Logout() override;
  int32_t QueryNonce() override;
  int32_t QueryNonceInfoByType(int32_t type) override;
  int32_t HandlerMiddleGroundToken() override;
  int32_t SwitchToForeground() override;
  int32_t EnterBackground() override;
  // Operations of the account, device, pairing and query services.
  int32_t ApplyVekJsonConfigFromDB() override;
  int32_t ModifyPassword(const ZELSDK::tagPasswordInfo* info) override;
  int32_t ChangeRegisterPwd(const ZELSDK::tagChangeRegisterPwdInfo* info) override;
  int32_t ResetPassWord(const ZELSDK::tagResetPwdInfo* info) override;
  int32_t ChangeUserInfo(const ZELSDK::tagChangeUserInfo* info) override;
  int32_t ChangeUserConfigInfo(const ZELSDK::tagUserPropertyList* info) override;
  int32_t MemberPreVerify(const ZELSDK::tagPreVerifyInfo* info) override;
  int32_t UserRegister(const ZELSDK::tagUserRegInfo* info) override;
  int32_t ActiveByCode(const ZELSDK::tagDeviceActiveInfo* info) override;
  int32_t QueryActiveQrCode(const ZELSDK::tagDeviceActiveInfo* info) override;
  int32_t ReportSipRegisterStatus(const ZELSDK::tagSipRegisterInfo* info) override;
  int32_t QueryActiveQrCodeDetail(const char* code) override;
  // Returned by value: the caller gets a record of its own, and its fields do not follow later
  // changes of the login state. Call again for a fresh one.
  ZELSDK::tagLoginStateInfo GetLoginStateInfo() override;
  ZELSDK::tagLoginPrivateStateInfo GetLoginPrivateStateInfo() override;
  // Hands out a pointer, unlike the four neighbouring getters that return a record by value. The
  // text must therefore sit in storage that outlives the call; a pointer into a local string would
  // dangle on return.
  const char* GetConfigInfo() override;
  ZELSDK::tagUserConfigInfo GetUserConfigInfo() override;
  ZELSDK::tagCorpConfigInfo GetCorpConfigInfo() override;
  int32_t SendVerifyCode(const ZELSDK::tagPwdSendVerifyCodeInfo* info) override;
  int32_t CheckVerifyCode(const ZELSDK::tagPwdCheckVerifyCodeInfo* info) override;
  int32_t RegisterCorp(const ZELSDK::tagRegisterCorpInfo* info) override;
  int32_t CancelCorp(const char* authToken) override;
  int32_t QueryUserInfo(const ZELSDK::tagQueryUserInfo* info) override;
  int32_t RegisterRequestVerifyCode(const ZELSDK::tagRegisterInfo* info) override;
  int32_t RequestSlider(const ZELSDK::tagReqSliderInfo* info) override;
  int32_t CheckSlider(const ZELSDK::tagCheckSliderInfo* info) override;
  // Unsigned, unlike the int32_t results around it: a negative code returned here would arrive as
  // a large positive number (-1 becomes 4294967295), so a caller's test for less than zero never
  // holds.
  uint32_t GetCorpConfig() override;
  int32_t RefreshAccessToken() override;
  int32_t CancelDownloadUpgrade() override;
  int32_t DownloadUpgradeFile(const ZELSDK::tagDownloadUpgradeInfo* info) override;
  int32_t NetDialTest(uint32_t type) override;
  int32_t FirewallDetect(uint32_t detectType, const ZELSDK::tagDetectServerInfo* info) override;
  int32_t QueryVersionInfo(const ZELSDK::tagQueryVersionInfo* info) override;
  int32_t RequestUploadInfo(const ZELSDK::tagRequestUploadInfo* info) override;
  int32_t GetDeviceInfo() override;
  int32_t RequestPairCode(uint32_t mode) override;
  int32_t ClosePair() override;
  int32_t HandlerAccessToken() override;
  int32_t SetHasImInConf(bool hasIm) override;
  int32_t CompressAndUploadFile(const ZELSDK::tagCompressAndUploadInfo* info) override;
  void StopMsgThread() override;
  int32_t RemoveDeviceBinding() override;
  int32_t GetSSOAuthorizeUrl(const char* domain) override;
  int32_t QueryInvitationCode(const char* code) override;
  int32_t QueryCorpApplicantList(const QueryCorpApplicantListParam* param) override;
  int32_t DealCorpApplicant(const char* applicantId, bool agree) override;
  int32_t DealCorpApplicantAll(bool agree) override;
  int32_t QueryDeviceResource() override;
  int32_t QueryRegionInfo(const QueryRegionInfoParam* param) override;
  int32_t QueryRegionControl(const QueryRegionControlParam* param) override;
  // A separate virtual with its own parameter type, not an overload: the record of
  // QueryRegionControl cannot be passed here by mistake.
  int32_t QueryRegionControlEx(const QueryRegionControlParamEx* param) override;
  int32_t ScanPairCodeForJoin(const ScanJoinInfoParam* param) override;
  int32_t SubmitNssSurvey(const ZELSDK::tagNssSurveyInfo* info) override;
  int32_t RequestControllerSlider(const ZELSDK::tagRequestControllerSliderInfo* info) override;
  int32_t CheckControllerSlider(const ZELSDK::tagCheckControllerSliderInfo* info) override;
  int32_t RequestPair(const ZELSDK::tagRequestPairInfo* info) override;
  int32_t ReportPairLink(const ZELSDK::tagReportPairLinkInfo* info) override;
  int32_t UnbindPairLink(const ZELSDK::tagUnbindPairLinkInfo* info) override;
  int32_t QuerySSOSchemaConfig(const char* schema) override;
  int32_t UnbindThirdApp(const char* appId) override;
  int32_t RequestMediaSeparateLog() override;
  int32_t QueryCaCertVerion(const ZELSDK::tagCaCertVersionInfo* info) override;

  // The two accessors are not part of the interface, so module code needs the concrete LoginImpl
  // to reach them. Either gives null as long as the host has set no callback; test the pointer
  // before calling through it.
  ILoginResultCallback* resultCallback() const { return m_resultCallback; }
  ILoginNotifyCallback* notifyCallback() const { return m_notifyCallback; }

 private:
  // Both are plain pointers that this class does not own: destroying the object leaves the
  // callbacks alone, so the host must keep each one alive while it is registered.
  ILoginResultCallback* m_resultCallback = nullptr;
  ILoginNotifyCallback* m_notifyCallback = nullptr;
};

class LoginServiceImpl : public ILoginService {
 public:
  // Gives the address of the member, so the result is never null, is the same on each call and
  // stays valid as long as this service object. The caller must not delete it.
  ILogin* GetLogin() override { return &m_login; }
  // The same object under its concrete type, for module code that needs the callback accessors.
  LoginImpl& login() { return m_login; }

 private:
  LoginImpl m_login;
};

// Holds no data of its own: the network settings are the statics declared further down, so a
// second instance would share them, not start afresh. The 26 overrides come first, which puts the
// one added virtual at slot 26 when counting from 0; a virtual added to the interface would move
// it.
class ILoginNetworkServiceImpl : public ILoginNetworkService {
 public:
  int32_t SetLocalIp(const char* localIp) override;
  int32_t CacheProxyInfo(const ZELSDK::tagProxyInfo* proxy) override;
  void GetProxy(ZELSDK::tagProxyInfo* proxy) override;
  int32_t SetServerAddress(const ZELSDK::tagServerInfo* server,
                           const ZELSDK::tagServerInfo* middleGroundServer) override;
  int32_t SetSinkServerAddress(const ZELSDK::tagServerInfo* server) override;
  void TrackSetDeployMode(int32_t mode) override;
  int32_t SetServerDomainStrategy(const ZELSDK::tagServerDomainStrategy* strategy) override;
  int32_t SetTlsVerify(const ZELSDK::tagTlsVerifyInfo* tls) override;
  int32_t SetNetworkMode(const ZELSDK::tagNetworkModeInfo* mode) override;
  // Returns nothing, so a caller cannot learn from the call itself whether the text fitted into
  // size bytes.
  void GetPvxUrl(char* buffer, uint32_t size) override;
  void GetMsUrl(char* buffer, uint32_t size) override;
  int32_t UpdateAccessDesc(ZELSDK::IAccessInfoList* list) override;
  int32_t GetAccessByIp(const std::string& ip, char* buffer, uint32_t size) override;
  int32_t SetSignalProxy(const char* signalProxy) override;
  void UpdateLocalServerAddress() override;
  void UpdateLocalSinkServerAddress() override;
  void GetNetworkModeInfo(int32_t type, ZELSDK::tagNetworkModeInfo* mode) override;
  void SetDeviceSleepState(int32_t state) override;
  int32_t SetGuaranteedIpAddresses(const char* addresses) override;
  // Takes unsigned char where the call above takes char, so a plain string needs a cast. Neither
  // call passes a length.
  int32_t SetGlobalGuaranteedIpAddresses(const unsigned char* addresses) override;
  int32_t GetPriDscp(uint32_t* dscp) override;
  // Both outputs have the same type, low before high; the compiler does not notice them swapped.
  int32_t GetModemThreshold(uint32_t* lowThreshold, uint32_t* highThreshold) override;
  // The measured value comes before the threshold, and both are uint32_t, so keep this order at
  // the call.
  int32_t ModemThresholdEvent(int32_t event, uint32_t value, uint32_t threshold) override;
  int32_t NotifyGetModemBuf() override;
  int32_t ResponseModemBuf(const char* buffer, uint32_t length, int32_t result) override;
  int32_t SetInnerHttpProxy(const ZELSDK::tagProxyInfo* proxy) override;
  // Slot 26: rederives the middle-ground address in use.
  virtual void UpdateLocalMiddleServerAddress();
};

// ---- statics of the module entry -------------------------------------------------
extern ZELSDK::InnerAppInitInfo g_stInnerAppInitInfo;
extern ZELSDK::tagLogParam g_stLogParam;
extern LoginServiceImpl g_stLoginService;
extern ILoginNetworkServiceImpl g_stNetService;

// ---- statics of the network service ----------------------------------------------
// Module code reads and writes these through network_settings
// (LoginSDKInterface_network_settings.h) only, under its lock; tests set them
// directly while no other thread uses them.
extern ZELSDK::tagServerInfo g_stServerAddr;  // as the host set it
// A derived copy: a change to g_stServerAddr does not show here until the address is derived
// again, and a value written only here is lost when that happens. The sink and middle-ground pairs
// below are named the same way.
extern ZELSDK::tagServerInfo g_stServerInfo;  // in use (domain suffix applied)
extern ZELSDK::tagServerInfo g_stSinkServerAddr;
extern ZELSDK::tagServerInfo g_stSinkServerInfo;
extern ZELSDK::tagServerInfo g_stMiddleGroundServerAddr;
extern ZELSDK::tagServerInfo g_stMiddleGroundServerInfo;
// The server and sink addresses have a flag each; the middle-ground address has none.
extern bool g_bServerAddrFirstSet;
extern bool g_bSinkServerAddrFirstSet;
extern ZELSDK::tagServerDomainStrategy g_stDomainStrategy;
// Peers are verified until the host turns it off with an explicit tlsMode 0.
extern ZELSDK::tagTlsVerifyInfo g_stTlsVerify;
// A reference, so assigning to it replaces the one shared string and cannot rebind the name. A
// c_str() pointer taken from it may dangle after the next assignment; copy the text while the lock
// is held.
extern std::string& g_strLocalIp;
// Storing a clear password here would break readers that expect the protected form.
extern ZELSDK::tagProxyInfo g_stProxyInfo;       // password in protected form
extern ZELSDK::tagProxyInfo g_stInnerHttpProxy;  // password in protected form
// Local address to access description; read on the login manager's worker
// while the host rebuilds it, so both take g_accessDescMutex (a lock of its
// own: the lookup runs on the worker and needs none of the settings above).
extern std::map<std::string, std::string>& g_mapAccessDesc;
// Hold it for the whole rebuild or the whole lookup, and copy the description out before
// unlocking: a rebuild that erases entries invalidates iterators and references to them.
extern std::mutex g_accessDescMutex;

// The TLS setting before the host sets one, and after it clears it.
ZELSDK::tagTlsVerifyInfo DefaultTlsVerify();

}  // namespace loginlogic

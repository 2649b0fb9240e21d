// The plain-record interface: for hosts that exchange only fixed-size records
// (character arrays and integers) with the module. The host takes the one
// implementation from LoginObjMgrInterface::getInst, hands its
// GlobalCallbackObj to init and drives the login through the 41 operations;
// results come back through GlobalCallbackObj and, per login or logout,
// CompletedCallbackObj.
//
// Record sizes and offsets are part of the interface: the host builds the
// records. Texts are NUL-terminated within their field; the module never reads
// past a field. The order of the virtual operations is part of the binary
// interface too; none of these interfaces has a virtual destructor, and the
// module never deletes a host's object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "loginlogic_account_records.h"
#include "loginlogic_device_records.h"
#include "loginlogic_export.h"
#include "loginlogic_login_records.h"
#include "loginlogic_types.h"

#include "loginlogic_callback_fwd.h"

struct tagLoginChangePwdParam;

namespace loginlogic {

// ---- request records --------------------------------------------------------------

// The app-id part of a login. 8-byte aligned for its 64-bit member on every target.
struct LOGINLOGIC_API AppIdAuthorizeInfoObj {
  char signature[128] = {};
  char appId[64] = {};
  char corpId[32] = {};
  char userId[64] = {};
  alignas(8) uint64_t expireTime = 0;
  char nonce[128] = {};
  int32_t clientType = 0;
  char userName[64] = {};
  char userEmail[256] = {};
  char userPhone[32] = {};

  void AuthorizeInfoLogPrint() const;
};

struct LOGINLOGIC_API AuthCodeAuthorizeInfoObj {
  AuthCodeAuthorizeInfoObj() = default;
  AuthCodeAuthorizeInfoObj(const char* authCode, const char* deviceId);

  char authCode[512] = {};
  char deviceId[128] = {};

  void AuthorizeInfoLogPrint() const;
};

struct LOGINLOGIC_API AuthorizeInfoObj {
  AuthorizeInfoObj() = default;
  // An account login: authType 0.
  AuthorizeInfoObj(int32_t clientType, bool isNuvlet, const char* userName, const char* password, int32_t isVerify,
                   const char* caPath, const char* loginAddress, int32_t loginPort, int32_t isMobileSLogin,
                   const char* localIp, const char* registerToken);
  // A login with an app-id part, copied whole; no user name or password.
  AuthorizeInfoObj(int32_t clientType, bool isNuvlet, LOGINLOGIC_E_AUTH_TYPE authType, int32_t isVerify,
                   const char* caPath, const char* loginAddress, int32_t loginPort, int32_t isMobileSLogin,
                   const char* localIp, const AppIdAuthorizeInfoObj& appIdAuthInfo, const char* registerToken);
  // The same with an auth-code part.
  AuthorizeInfoObj(int32_t clientType, bool isNuvlet, LOGINLOGIC_E_AUTH_TYPE authType, int32_t isVerify,
                   const char* caPath, const char* loginAddress, int32_t loginPort, int32_t isMobileSLogin,
                   const char* localIp, const AuthCodeAuthorizeInfoObj& authCodeAuthInfo, const char* registerToken);

  LOGINLOGIC_E_AUTH_TYPE authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
  int32_t clientType = 0;
  bool isNuvlet = false;
  char userName[256] = {};
  char password[256] = {};
  AppIdAuthorizeInfoObj appIdAuthInfo;
  AuthCodeAuthorizeInfoObj authCodeAuthInfo;
  // Peers are verified unless the host sets 0.
  int32_t isVerify = 1;
  char caPath[512] = {};
  char loginAddress[1024] = {};
  int32_t loginPort = 443;
  int32_t isMobileSLogin = 0;
  char localIp[1024] = {};
  int32_t isNeedModifyPwd = 0;
  char registerToken[512] = {};

  void AuthorizeInfoLogPrint() const;
};

// The login record with the middle-ground members.
struct LOGINLOGIC_API AuthorizeInfoEnhanceObj : AuthorizeInfoObj {
  char tenantId[512] = {};
  char middleGroundToken[512] = {};
  char middleGroundAddr[1024] = {};
  int32_t middleGroundPort = 0;
  int32_t middleGroundAuthMode = 1;
  char middleGroundAuthCode[512] = {};
  char middleGroundLang[16] = {};
  int32_t isAnonymous = 0;
  int32_t isEnterConfInAnonyConf = 0;
  int32_t isJoinConfByLink = 0;
  char clientVersion[128] = {};
};

struct LOGINLOGIC_API ProxyInfoObj {
  ProxyInfoObj() = default;
  ProxyInfoObj(const char* server, int32_t port, const char* account, const char* password);

  // Server, port, account and password all equal (texts up to their NUL).
  bool equal(const ProxyInfoObj& other) const;
  void ProxyInfoLogPrint() const;

  char server[1024] = {};
  int32_t port = 0;
  char account[128] = {};
  char password[128] = {};
};

struct LOGINLOGIC_API LoginDomainIpPairObj {
  LoginDomainIpPairObj() = default;
  LoginDomainIpPairObj(const char* domain, const char* ip);
  void LoginDomainLogPrint() const;

  char domain[128] = {};
  char ip[64] = {};
};

struct LOGINLOGIC_API KroReqHeaderObj {
  char version[128] = {};
  char appId[128] = {};
  char osName[128] = {};
  char deviceModel[128] = {};
};

// The settings with which the address-resolution service is asked.
struct LOGINLOGIC_API RSRequestInfoObj {
  char rsUrl[1024] = {};
  // Peers are verified unless the host sets 0.
  int32_t isVerify = 1;
  char caPath[512] = {};
  ProxyInfoObj proxy;
};

struct LOGINLOGIC_API RsAddressNodeObj {
  char reqUrl[1024] = {};
  uint32_t updatetime = 0;
  uint32_t accessAddrTTL = 0;
  uint32_t regionAddrTTL = 0;
  char accessAddrIpv4[64] = {};
  char lastSuccessAddress[64] = {};
  char activeRegionIpv4[64] = {};
  char standbyRegionIpv4[64] = {};
};

// ---- records handed to the host -----------------------------------------------------

struct LOGINLOGIC_API LoginCompletedResultObj {
  LoginCompletedResultObj() = default;
  LoginCompletedResultObj(const char* uuid, LOGINLOGIC_E_HAS_IM hasIm);
  LoginCompletedResultObj(const char* uuid, LOGINLOGIC_E_HAS_IM hasIm, int32_t isBindPhone);

  char uuid[128] = {};
  LOGINLOGIC_E_HAS_IM hasIm = LOGINLOGIC_E_HAS_IM_NONE;
  int32_t isBindPhone = 0;
  char kroToken[512] = {};
  char refreshToken[512] = {};
};

struct LOGINLOGIC_API LoginStatusInfoObj {
  // Equal in the members the host reacts to; the own enterprise id, privacy
  // version, own conference server type, MAA URI, enterprise type, user name,
  // external account, app id and refresh token are ignored.
  bool equal(const LoginStatusInfoObj& other) const;
  void LoginStatusLogPrint() const;

  int32_t accessStatus = 0;
  int32_t isMiddleGroundEnable = 0;
  int32_t isKroEnable = 0;
  int32_t hasIm = 0;
  int32_t isImEnable = 0;
  char terminalLoginInfoArray[1024] = {};
  int32_t isCallEnable = 0;
  char serverUri[1024] = {};
  int32_t serverPort = 0;
  char kroToken[512] = {};
  char corpId[64] = {};
  char selfCorpId[64] = {};
  int32_t isFreeUser = 0;
  char uuid[128] = {};
  char confUri[1024] = {};
  char druvelAddress[64] = {};
  char pushUrl[1024] = {};
  char sipNumber[256] = {};
  char middleGroundToken[512] = {};
  char ctdUrl[1024] = {};
  int32_t ctdPort = 0;
  int32_t loginIntent = 0;
  char menus[1024] = {};
  char middleGroundSsoLoginUrl[1024] = {};
  char middleGroundTenantAdminPortal[1024] = {};
  char middleGroundPhoneNumber[32] = {};
  int32_t isBindPhone = 0;
  char privacyVersion[128] = {};
  int32_t grayUser = 0;
  int32_t selfConfServerType = 0;
  char maaUri[1024] = {};
  int32_t corpType = 0;
  bool isCanCreateWebinar = false;
  char userName[256] = {};
  char thirdAccount[128] = {};
  char appId[128] = {};
  char refreshToken[512] = {};
};

struct LOGINLOGIC_API LoginCorpConfigObj {
  void LoginCorpLogPrint() const;

  int32_t hasRecordPerm = 0;
  int32_t enablePstn = 0;
  int32_t enableAiConfRecord = 0;
  int32_t isSmsEnable = 0;
  int32_t videoType = 0;
  char sensitiveWord[256] = {};
  char pstnNumber[256] = {};
  int32_t supportWaitingRoom = 0;
  int32_t supportVad = 1;
  int32_t adminType = -1;
  int32_t userType = -1;
  bool isCorpEnableInvitation = false;
  int32_t shareProgrameType = 0;
  int32_t barrageSwitch = 0;
  bool enableShiMoDocsApplication = false;
  bool isDisplayShiMoDocument = false;
  bool enableRequestAnnotation = false;
  int32_t enableArAssist = 0;
  int32_t renderMode = 0;
  int32_t serverCodec = 0;
  bool enableNewP2P = false;
  bool supportMultiShare = false;
  bool supportController = false;
  bool enableSignalProxy = false;
  bool enableProjection = false;
  bool corpEnableSummary = false;
  bool corpDisableConfSchedule = false;
  bool corpDisableAddressBook = false;
  bool supportCollaborateCapability = false;
  bool corpEnableIntelligentAssistant = false;
  bool corpDisableRoomsRecord = false;
};

// ---- the host's callbacks -----------------------------------------------------------

// Everything the login logic announces. Every operation does nothing by
// default; texts are valid during the call only.
class LOGINLOGIC_API GlobalCallbackObj {
 public:
  virtual void onError(int32_t code, const char* description);
  virtual void onLoginStatusInfoChange(const LoginStatusInfoObj& status);
  virtual void onKickout();
  virtual void onConfigChange(const char* configJson);
  virtual void onAppCfgChange(const std::string& appConfigJson);
  virtual void onCorpConfigChange(const LoginCorpConfigObj& config);
  virtual void onMaxhubPairCodeChange(const char* projectionCode, const char* temporaryKey, int32_t validity);
  virtual void onChangeRegisterPwdResult(uint32_t result);
  virtual void onGetUploadInfoResult(uint32_t result, const tagLoginGetUploadInfoResult* info);
  virtual void onRegRequestVerifyCode(uint32_t result, uint32_t expiry);
  virtual void onRequestSlider(uint32_t result, const ReqSliderResult& slider);
  virtual void onCheckSlider(uint32_t result, uint32_t expiry, const char* token);
  virtual void onMemberPreVerify(uint32_t result, uint32_t returnCode, const char* token);
  virtual void onUserRegister(uint32_t result, const char* token);
  virtual void onPushUserMessage(uint32_t result, LOGINLOGIC_E_PUSH_USER_MESSAGE type);
  virtual void onPwdSendVerifyCode(uint32_t result, const PwdReqestVerifyCodeResult& info);
  virtual void onPwdCheckVerifyCode(uint32_t result, uint32_t expiry, const char* token);
  virtual void onRestPassWord(uint32_t result);
};

// The outcome of one login or logout.
class LOGINLOGIC_API CompletedCallbackObj {
 public:
  virtual void onSuccess(const LoginCompletedResultObj& result) = 0;
  virtual void onFailure(int32_t code, const char* description) = 0;
};

// ---- the interface ------------------------------------------------------------------

class LOGINLOGIC_API LoginObjMgrInterface {
 public:
  // The one implementation; it lives until the process ends.
  static LoginObjMgrInterface* getInst();

  virtual int32_t setLogPath(const char* logPath, uint32_t logLevel, uint32_t fileSizeKb, uint32_t fileCount) = 0;
  // Null drops every later event until another init.
  virtual int32_t init(GlobalCallbackObj* callback) = 0;
  virtual int32_t setKroHttpHeader(KroReqHeaderObj* header) = 0;
  virtual void stopMsgThread() = 0;
  virtual int32_t setDomainIpPair(LoginDomainIpPairObj* pair) = 0;
  // A null proxy means no proxy; the callback may be null.
  virtual int32_t login(AuthorizeInfoEnhanceObj* authInfo, ProxyInfoObj* proxyInfo, CompletedCallbackObj* callback) = 0;
  virtual int32_t login(AuthorizeInfoObj* authInfo, ProxyInfoObj* proxyInfo, CompletedCallbackObj* callback) = 0;
  virtual int32_t login(AuthorizeInfoObj* authInfo, CompletedCallbackObj* callback) = 0;
  virtual int32_t logout(CompletedCallbackObj* callback) = 0;
  virtual int32_t handlerMiddleGroundToken() = 0;
  // A null proxy changes only the local address; the stored proxy stays.
  virtual int32_t networkChange(const char* localIp, ProxyInfoObj* proxyInfo) = 0;
  virtual int32_t networkChange(const char* localIp) = 0;
  virtual int32_t handlerAccessToken() = 0;
  virtual void kickout() = 0;
  virtual void setRsRequestInfo(RSRequestInfoObj info) = 0;
  // Null gives a zeroed record.
  virtual RsAddressNodeObj queryFromRs(const char* reqUrl) = 0;
  virtual int32_t httpSynSendWithRs(void* param, int32_t sno) = 0;
  virtual int32_t httpDownloadWithRs(void* param, uint32_t* handle, int32_t sno) = 0;
  // Releases a block the module allocated for the host (the response buffers
  // of httpSynSendWithRs); null does nothing.
  virtual void freeMemory(void* block) = 0;
  virtual void noOperation(void* unused) = 0;
  virtual int32_t enterForeground() = 0;
  virtual int32_t enterBackground() = 0;
  virtual int32_t applyVekJsonConfigFromDB() = 0;
  // Copy the address into the buffer; a null buffer or a size of 0 does nothing.
  virtual void getPvxUrl(char* buffer, uint32_t size) = 0;
  virtual void getMsUrl(char* buffer, uint32_t size) = 0;
  virtual int32_t registerSetServerInfo(ServerParam& server, ProxyInfo& proxyInfo) = 0;
  virtual int32_t registerRequestVerifyCode(RegisterInfo& info) = 0;
  virtual int32_t requestSlider(ReqSliderParam& param) = 0;
  virtual int32_t checkSlider(CheckSliderParam& param) = 0;
  virtual int32_t memberPreVerify(PreVerifyParam& param) = 0;
  virtual int32_t userRegister(UserRegParam& param) = 0;
  virtual int32_t activeByCode(DeviceInfoForActive& info) = 0;
  virtual int32_t queryActiveQrCode(DeviceInfoForActive& info) = 0;
  virtual int32_t reportSipRegisterStatus(SipRegisterStatus& status) = 0;
  virtual int32_t queryActiveQrCodeDetail(std::string code) = 0;
  virtual int32_t resetPassWord(const ResetPwdParam& param) = 0;
  virtual int32_t sendVerifyCode(const PwdSendVerifyCodeParam& param) = 0;
  virtual int32_t checkVerifyCode(const PwdCheckVerifyCodeParam& param) = 0;
  virtual void changeRegisterPwd(const tagLoginChangePwdParam* param) = 0;
  virtual int32_t registerCorp(const RegisterCorpParam& param) = 0;
  virtual int32_t cancelCorp(const std::string& token) = 0;

 protected:
  LoginObjMgrInterface() = default;
  LoginObjMgrInterface(const LoginObjMgrInterface&) = default;
  LoginObjMgrInterface(LoginObjMgrInterface&&) = default;
  LoginObjMgrInterface& operator=(const LoginObjMgrInterface&) = default;
  LoginObjMgrInterface& operator=(LoginObjMgrInterface&&) = default;
  ~LoginObjMgrInterface() = default;
};

// ---- layout -------------------------------------------------------------------------
static_assert(sizeof(AppIdAuthorizeInfoObj) == 784, "AppIdAuthorizeInfoObj is 784 bytes");
static_assert(alignof(AppIdAuthorizeInfoObj) == 8, "AppIdAuthorizeInfoObj is 8-byte aligned");
static_assert(offsetof(AppIdAuthorizeInfoObj, expireTime) == 288, "expireTime at 288");
static_assert(offsetof(AppIdAuthorizeInfoObj, nonce) == 296, "nonce at 296");
static_assert(offsetof(AppIdAuthorizeInfoObj, clientType) == 424, "clientType at 424");
static_assert(offsetof(AppIdAuthorizeInfoObj, userPhone) == 748, "userPhone at 748");
static_assert(sizeof(AuthCodeAuthorizeInfoObj) == 640, "AuthCodeAuthorizeInfoObj is 640 bytes");
static_assert(sizeof(AuthorizeInfoObj) == 5040, "AuthorizeInfoObj is 5040 bytes");
static_assert(offsetof(AuthorizeInfoObj, userName) == 9, "userName at 9");
static_assert(offsetof(AuthorizeInfoObj, password) == 265, "password at 265");
static_assert(offsetof(AuthorizeInfoObj, appIdAuthInfo) == 528, "appIdAuthInfo at 528");
static_assert(offsetof(AuthorizeInfoObj, authCodeAuthInfo) == 1312, "authCodeAuthInfo at 1312");
static_assert(offsetof(AuthorizeInfoObj, isVerify) == 1952, "isVerify at 1952");
static_assert(offsetof(AuthorizeInfoObj, loginAddress) == 2468, "loginAddress at 2468");
static_assert(offsetof(AuthorizeInfoObj, loginPort) == 3492, "loginPort at 3492");
static_assert(offsetof(AuthorizeInfoObj, localIp) == 3500, "localIp at 3500");
static_assert(offsetof(AuthorizeInfoObj, isNeedModifyPwd) == 4524, "isNeedModifyPwd at 4524");
static_assert(offsetof(AuthorizeInfoObj, registerToken) == 4528, "registerToken at 4528");
static_assert(sizeof(ProxyInfoObj) == 1284, "ProxyInfoObj is 1284 bytes");
static_assert(offsetof(ProxyInfoObj, password) == 1156, "password at 1156");
static_assert(sizeof(LoginDomainIpPairObj) == 192, "LoginDomainIpPairObj is 192 bytes");
static_assert(sizeof(KroReqHeaderObj) == 512, "KroReqHeaderObj is 512 bytes");
static_assert(sizeof(RSRequestInfoObj) == 2824, "RSRequestInfoObj is 2824 bytes");
static_assert(offsetof(RSRequestInfoObj, proxy) == 1540, "proxy at 1540");
static_assert(sizeof(RsAddressNodeObj) == 1292, "RsAddressNodeObj is 1292 bytes");
static_assert(offsetof(RsAddressNodeObj, standbyRegionIpv4) == 1228, "standbyRegionIpv4 at 1228");
static_assert(sizeof(LoginCompletedResultObj) == 1160, "LoginCompletedResultObj is 1160 bytes");
static_assert(offsetof(LoginCompletedResultObj, refreshToken) == 648, "refreshToken at 648");
static_assert(sizeof(LoginStatusInfoObj) == 12060, "LoginStatusInfoObj is 12060 bytes");
static_assert(offsetof(LoginStatusInfoObj, terminalLoginInfoArray) == 20, "terminalLoginInfoArray at 20");
static_assert(offsetof(LoginStatusInfoObj, kroToken) == 2076, "kroToken at 2076");
static_assert(offsetof(LoginStatusInfoObj, uuid) == 2720, "uuid at 2720");
static_assert(offsetof(LoginStatusInfoObj, middleGroundToken) == 5216, "middleGroundToken at 5216");
static_assert(offsetof(LoginStatusInfoObj, ctdPort) == 6752, "ctdPort at 6752");
static_assert(offsetof(LoginStatusInfoObj, middleGroundPhoneNumber) == 9832, "middleGroundPhoneNumber at 9832");
static_assert(offsetof(LoginStatusInfoObj, grayUser) == 9996, "grayUser at 9996");
static_assert(offsetof(LoginStatusInfoObj, maaUri) == 10004, "maaUri at 10004");
static_assert(offsetof(LoginStatusInfoObj, isCanCreateWebinar) == 11032, "isCanCreateWebinar at 11032");
static_assert(offsetof(LoginStatusInfoObj, userName) == 11033, "userName at 11033");
static_assert(offsetof(LoginStatusInfoObj, refreshToken) == 11545, "refreshToken at 11545");
static_assert(sizeof(LoginCorpConfigObj) == 588, "LoginCorpConfigObj is 588 bytes");
static_assert(offsetof(LoginCorpConfigObj, pstnNumber) == 276, "pstnNumber at 276");
static_assert(offsetof(LoginCorpConfigObj, isCorpEnableInvitation) == 548, "isCorpEnableInvitation at 548");
static_assert(offsetof(LoginCorpConfigObj, shareProgrameType) == 552, "shareProgrameType at 552");
static_assert(offsetof(LoginCorpConfigObj, enableShiMoDocsApplication) == 560, "enableShiMoDocsApplication at 560");
static_assert(offsetof(LoginCorpConfigObj, enableArAssist) == 564, "enableArAssist at 564");
static_assert(offsetof(LoginCorpConfigObj, enableNewP2P) == 576, "enableNewP2P at 576");
static_assert(offsetof(LoginCorpConfigObj, corpDisableRoomsRecord) == 586, "corpDisableRoomsRecord at 586");

}  // namespace loginlogic

// The SDK-object interface of the login module: the fixed-size records a host
// fills, the module entry `LoginModule`, the login interface `ILogin` (reached
// through `ILoginService`) and the network settings `ILoginNetworkService`.
//
// Records are plain data whose sizes and offsets are part of the interface
// (asserted below, also for a 32-bit build): texts are NUL-terminated arrays
// of fixed capacity, flags are 32-bit values read as non-zero. Only
// `InnerAppInitInfo` holds standard strings.
//
// The interfaces have no virtual destructor on purpose: their slot order is the
// contract, and the module never deletes a host object nor hands its own out to
// be deleted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "loginlogic_export.h"
#include "zelsdk_login_records.h"
#include "zelsdk_login_state_records.h"

// Fixes the binary contract through which a host drives the login module. A host starts with the
// static calls of LoginModule, InitModule first, then fetches the login and network interfaces
// there and calls them through their virtual slots. Input travels in flat records passed by
// pointer; answers come back as return values, in storage the caller supplies, or later through
// the registered callbacks. The interfaces hold no data of their own, so all state lies behind
// them. Record layouts are checked at compile time, but slot order is not: only the numbers in the
// trailing comments record it, so a moved method still compiles and yet breaks hosts built
// earlier.
struct tagZelSupportCapability;

// The key-log upload request shared with the conference module.
struct tagZelUploadKeyLogInfo {
  uint32_t type;           // 0 for the SDK's own key log
  char logFolder[512];
  char zipName[256];
  char uploadUrl[2048];    // the rest of the texts only in the engine's answer
  char contentType[256];
  char method[256];
  uint32_t uploadFlag;     // 1: the zip exists and goes unchanged; 0: the logs are zipped into it first
};
// The sum is 4 + 512 + 256 + 2048 + 256 + 256 + 4 = 3336. The texts end at 3332, a multiple of 4,
// so no padding precedes uploadFlag; a text whose capacity is not a multiple of 4 would bring some
// in.
static_assert(sizeof(tagZelUploadKeyLogInfo) == 3336, "key-log record size");
static_assert(offsetof(tagZelUploadKeyLogInfo, logFolder) == 4, "key-log folder");
static_assert(offsetof(tagZelUploadKeyLogInfo, zipName) == 516, "key-log zip name");
static_assert(offsetof(tagZelUploadKeyLogInfo, uploadUrl) == 772, "key-log upload address");
static_assert(offsetof(tagZelUploadKeyLogInfo, contentType) == 2820, "key-log content type");
static_assert(offsetof(tagZelUploadKeyLogInfo, method) == 3076, "key-log method");
static_assert(offsetof(tagZelUploadKeyLogInfo, uploadFlag) == 3332, "key-log flag");

namespace ZELSDK {

// The host's start-up record; the module keeps a copy.
struct InnerAppInitInfo {
  // No size or offset is asserted for this record because the size of std::string depends on the
  // standard library and its build settings. Host and module must therefore be built with matching
  // ones, which the flat records do not require. A new member also moves the members after it, so
  // both sides have to be rebuilt together.
  std::string text1;
  std::string logPath;
  // Every number in this record has an initialiser and the strings start empty, so a host may set
  // only the members it cares about. The flat records below have no initialisers and need zeroing
  // by the host instead.
  uint32_t logLevel = 2;
  std::string text2, text3, text4, text5, text6, text7, text8, text9, text10;
  uint32_t number1 = 0, number2 = 0, number3 = 0, number4 = 0;
  int32_t clientType = 0;  // a LOGINLOGIC_E_CLIENTTYPE value
  std::string cfgClientType;
  uint32_t isNuvlet = 0;
  uint32_t isSupportMultiAppLogin = 0;
  std::string text11;
  std::string version;
  std::string appId;
  std::string loginEngineInitParam;
  std::string osName;
  std::string deviceModel;
  std::string channelPartner;
  uint32_t number5 = 0;
  uint32_t numbers6[10] = {};
  uint32_t number7 = 0;
  std::string text12, text13;
  uint32_t number8 = 0, number9 = 0;
  // Unlike the other numbers, this one starts with all bits set, so a host that writes 0 here
  // sends something different from a host that leaves it alone.
  uint64_t number10 = UINT64_MAX;
  std::string text14, text15;
  uint32_t number11 = 0;
  uint32_t number12 = 0;
};

// The level comes first here, so the path starts at offset 4 and its 512 bytes end at 516, where
// extParam1 follows without padding.
struct tagLogParam {
  uint32_t level;
  char path[512];
  uint32_t extParam1;
  uint32_t extParam2;
};
static_assert(sizeof(tagLogParam) == 524, "log parameter size");
static_assert(offsetof(tagLogParam, extParam1) == 516, "log parameter extParam1");

// One shape serves the main, middle-ground and sink servers, and GetServerInfo returns it by
// value. Address and port stay separate: the address takes up to 255 characters plus its NUL, and
// the port is a number of its own.
struct tagServerInfo {
  char serverAddr[256];
  uint32_t serverPort;
};
static_assert(sizeof(tagServerInfo) == 260, "server info size");
static_assert(offsetof(tagServerInfo, serverPort) == 256, "server info port");

// ---- network settings ------------------------------------------------------------

struct tagServerDomainStrategy {
  uint32_t mode;    // 0 selects "com", 1 "cn"
  char suffix[10];  // written by the module from `mode`
};
// The members take 4 + 10 = 14 bytes; the alignment of mode rounds the record up to 16. The last 2
// bytes are padding, so suffix could grow to 12 without changing the size, but not beyond.
static_assert(sizeof(tagServerDomainStrategy) == 16, "domain strategy size");

struct tagTlsVerifyInfo {
  uint32_t tlsMode;  // non-zero: verify the peer
  char caPath[512];
};
static_assert(sizeof(tagTlsVerifyInfo) == 516, "TLS record size");

// Used in both directions: SetNetworkMode reads it, and GetNetworkModeInfo fills one that the
// caller provides for the type asked for.
struct tagNetworkModeInfo {
  int32_t accessType;
  int32_t netConnectType;
  char address[256];
};
static_assert(sizeof(tagNetworkModeInfo) == 264, "network mode size");

// CacheProxyInfo and SetInnerHttpProxy read this record, while GetProxy writes it into the
// caller's memory. The password is held as plain text, so copies and log output of the whole
// record carry it along.
struct tagProxyInfo {
  char account[256];
  char password[128];
  char server[256];
  uint32_t port;
};
// The password has half the capacity of its neighbours: 256 + 128 = 384 is where server starts,
// 384 + 256 = 640 is where port starts, and 4 more bytes give 644.
static_assert(sizeof(tagProxyInfo) == 644, "proxy record size");
static_assert(offsetof(tagProxyInfo, password) == 256, "proxy password");
static_assert(offsetof(tagProxyInfo, server) == 384, "proxy server");
static_assert(offsetof(tagProxyInfo, port) == 640, "proxy port");

struct tagAccessInfo {
  // 64 bytes hold the longest textual IPv6 address, which takes 46 bytes with its NUL.
  char ip[64];
  char access[16];
};
static_assert(sizeof(tagAccessInfo) == 80, "access record size");

// Implemented by the host; the module reads it during UpdateAccessDesc only.
class IAccessInfoList {
 public:
  // The destructor is virtual here, unlike in the module's own interfaces, and takes its place in
  // the table ahead of the two methods. Removing it or declaring it later would shift GetCount and
  // GetItem for hosts already built.
  virtual ~IAccessInfoList() = default;  // slot 0, never called by the module
  virtual uint32_t GetCount() = 0;
  // The caller provides the record and the host fills it in, so no ownership changes hands.
  virtual void GetItem(uint32_t index, tagAccessInfo* item) = 0;
};

// ---- login records -------------------------------------------------------------

struct tagClientTypeInfo {
  // The same two values, in the same order, open tagLoginInfo, and the LoginBy... methods take
  // them as separate arguments.
  int32_t clientType;  // a LOGINLOGIC_E_CLIENTTYPE value
  uint32_t isNuvlet;
};
static_assert(sizeof(tagClientTypeInfo) == 8, "client type size");

struct tagAccountAuthInfo {
  char account[128];
  char password[128];
};
static_assert(sizeof(tagAccountAuthInfo) == 256, "account record size");

struct tagAppIdAuthInfo {
  char appId[128];
  char signature[128];
  char corpId[32];
  char userId[256];
  // The texts before it end at 128 + 128 + 32 + 256 = 544, already a multiple of 8, so the offset
  // needs no padding. The alignas matters for the record as a whole: some 32-bit ABIs align a
  // 64-bit member to 4 only, which would make the record 1260 bytes instead of 1264 and move it
  // inside tagLoginInfo.
  alignas(8) uint64_t expireTime;  // 8-aligned on 32-bit hosts as well
  char nonce[128];
  // This record carries a client type of its own, beside the one at the head of tagLoginInfo and
  // the one passed to LoginByAppId.
  int32_t clientType;
  char userName[256];
  char userEmail[256];
  char userPhone[32];
  char deptCode[32];
};
// deptCode ends at 1228 + 32 = 1260; the 8-byte alignment adds 4 bytes of tail padding to reach
// 1264.
static_assert(sizeof(tagAppIdAuthInfo) == 1264, "app-id record size");
static_assert(offsetof(tagAppIdAuthInfo, expireTime) == 544, "app-id expireTime");
static_assert(offsetof(tagAppIdAuthInfo, clientType) == 680, "app-id clientType");
static_assert(offsetof(tagAppIdAuthInfo, deptCode) == 1228, "app-id deptCode");

struct tagTicketAuthInfo {
  char userName[256];
  char ticket[2048];
};
static_assert(sizeof(tagTicketAuthInfo) == 2304, "ticket record size");

struct tagAuthCodeInfo {
  char authCode[512];
  char deviceId[128];
};
static_assert(sizeof(tagAuthCodeInfo) == 640, "auth-code record size");

struct tagRegisterTokenInfo {
  char registerToken[256];
};
static_assert(sizeof(tagRegisterTokenInfo) == 256, "register-token record size");

struct tagRefreshTokenInfo {
  char token[256];
  char userName[128];
};
static_assert(sizeof(tagRefreshTokenInfo) == 384, "refresh-token record size");

struct tagWeChatCodeInfo {
  char code[256];
  // Unsigned here and in the verify-code and SSO records, but signed in tagLoginInfo and in the
  // method arguments. The width is the same, so the layout is unaffected.
  uint32_t clientType;
};
static_assert(sizeof(tagWeChatCodeInfo) == 260, "WeChat record size");

struct tagVerifyCodeInfo {
  char verifyCode[32];
  // Only 31 characters and a NUL fit, against 127 in tagAccountAuthInfo, so an account text cannot
  // be moved between the two records without a length check.
  char account[32];
  uint32_t clientType;
};
static_assert(sizeof(tagVerifyCodeInfo) == 68, "verify-code record size");

struct tagBindWeChatInfo {
  char token[256];
  char text2[256];
  char text3[256];
  char text4[32];
  char text5[152];
};
// Three texts of 256 bytes and one of 32 put text5 at 800; its 152 bytes end the record at 952.
// With nothing but char members there is never padding.
static_assert(sizeof(tagBindWeChatInfo) == 952, "bind-WeChat record size");
static_assert(offsetof(tagBindWeChatInfo, text5) == 800, "bind-WeChat fifth text");

struct tagSSOAuthInfo {
  uint32_t clientType;
  char code[1024];
  char domain[1024];
  uint32_t serverKind;  // 0 oauth, 1 enterprise WeChat
  uint32_t isSupportSignPrivacy;
  uint32_t isAgreedSignPrivacy;
};
static_assert(sizeof(tagSSOAuthInfo) == 2064, "SSO record size");
// 4 + 1024 + 1024 = 2052, and the three 32-bit values from there on bring the record to 2064.
static_assert(offsetof(tagSSOAuthInfo, serverKind) == 2052, "SSO serverKind");

// Holds one sub-record for each of ten login ways side by side rather than in a union, so each has
// a fixed offset whichever way is chosen. The members have no initialisers: a host should zero the
// whole record before filling the part it uses, or the rest holds indeterminate bytes.
struct tagLoginInfo {
  int32_t clientType;
  uint32_t isNuvlet;
  // Not an index into the sub-records below: there are sixteen values but only ten sub-records.
  uint32_t loginType;  // 0 to 15
  tagAccountAuthInfo accountAuthInfo;
  tagAppIdAuthInfo appIdAuthInfo;
  tagTicketAuthInfo ticketAuthInfo;
  tagAuthCodeInfo authCodeInfo;
  tagRegisterTokenInfo registerTokenInfo;
  tagRefreshTokenInfo refreshTokenInfo;
  tagWeChatCodeInfo weChatCodeInfo;
  tagVerifyCodeInfo verifyCodeInfo;
  tagBindWeChatInfo bindWeChatInfo;
  tagSSOAuthInfo ssoAuthInfo;
};
static_assert(offsetof(tagLoginInfo, accountAuthInfo) == 12, "login accountAuthInfo");
// accountAuthInfo ends at 12 + 256 = 268, and the 8-byte alignment of tagAppIdAuthInfo moves the
// next record to 272. Those 4 bytes are the only gap between the sub-records; from here each one
// starts where the previous one ends, such as 272 + 1264 = 1536.
static_assert(offsetof(tagLoginInfo, appIdAuthInfo) == 272, "login appIdAuthInfo");
static_assert(offsetof(tagLoginInfo, ticketAuthInfo) == 1536, "login ticketAuthInfo");
static_assert(offsetof(tagLoginInfo, authCodeInfo) == 3840, "login authCodeInfo");
static_assert(offsetof(tagLoginInfo, registerTokenInfo) == 4480, "login registerTokenInfo");
static_assert(offsetof(tagLoginInfo, refreshTokenInfo) == 4736, "login refreshTokenInfo");
static_assert(offsetof(tagLoginInfo, weChatCodeInfo) == 5120, "login weChatCodeInfo");
static_assert(offsetof(tagLoginInfo, verifyCodeInfo) == 5380, "login verifyCodeInfo");
static_assert(offsetof(tagLoginInfo, bindWeChatInfo) == 5448, "login bindWeChatInfo");
static_assert(offsetof(tagLoginInfo, ssoAuthInfo) == 6400, "login ssoAuthInfo");
// A lower bound, unlike the exact checks above. The last sub-record ends at 6400 + 2064 = 8464, a
// multiple of 8, so there is no tail padding now; a member added at the end would pass this check
// while hosts built earlier still hand over the shorter record.
static_assert(sizeof(tagLoginInfo) >= 8464, "login record size");

// The request records of the account, device, pairing and query operations
// (zelsdk_login_records.h) and the state and corporate records handed back by
// value (zelsdk_login_state_records.h) are included above.

struct tagUserConfigInfo {
  uint32_t onlineLinkageNotification;
  uint32_t serverCodec;
  uint32_t item21;
  uint32_t item121;
  uint32_t item122;
};
// GetUserConfigInfo returns this record by value. On the usual ABIs a result of this size is
// written into memory the caller reserves, so a longer record would overrun the 20 bytes an
// earlier host sets aside.
static_assert(sizeof(tagUserConfigInfo) == 20, "user configuration size");

}  // namespace ZELSDK

namespace loginlogic {

// Forward declarations suffice because the interface uses these types only through pointers. A
// caller that builds a parameter object or implements a callback needs the full definitions as
// well.
class ILoginResultCallback;
class ILoginNotifyCallback;
class QueryCorpApplicantListParam;
class QueryRegionInfoParam;
class QueryRegionControlParam;
class QueryRegionControlParamEx;
class ScanJoinInfoParam;

// The login operations. The outcome of a login or logout arrives later through
// the registered ILoginResultCallback; a result here only says whether the
// request was accepted.
class LOGINLOGIC_API ILogin {
 public:
  // Has to be spelled out: declaring the copy and move constructors suppresses the implicit
  // default one, and implementing classes need it.
  ILogin() = default;
  // The copy and move operations do nothing because there is no data to carry over. ILogin is
  // abstract, so they run only for the base part of an implementing class.
  ILogin(const ILogin&) {}
  ILogin(ILogin&&) noexcept {}
  ILogin& operator=(const ILogin&) { return *this; }
  ILogin& operator=(ILogin&&) noexcept { return *this; }

  // Null clears the registration. The module never deletes the host's objects.
  virtual void SetLoginResultCallback(ILoginResultCallback* callback) = 0;                     // 0
  // Registered separately from the result callback, so setting or clearing one leaves the slot
  // call for the other to the host. Both take a bare pointer, so a host should clear a
  // registration before it destroys the object behind it.
  virtual void SetLoginNotifyCallback(ILoginNotifyCallback* callback) = 0;                     // 1
  virtual int32_t SetClientType(const ZELSDK::tagClientTypeInfo* info) = 0;                   // 2
  // Takes the combined record, where loginType names the way to log in. The LoginBy... methods
  // each take one credential instead, with client type and flag as arguments.
  virtual int32_t Login(const ZELSDK::tagLoginInfo* info) = 0;                                // 3
  virtual int32_t LoginByAccount(const ZELSDK::tagAccountAuthInfo* info, int32_t clientType,
                                 bool isNuvlet) = 0;                                          // 4
  // autoRefreshToken exists only as an argument; neither tagLoginInfo nor tagAppIdAuthInfo has a
  // field for it.
  virtual int32_t LoginByAppId(const ZELSDK::tagAppIdAuthInfo* info, int32_t clientType, bool isNuvlet,
                               bool autoRefreshToken) = 0;                                    // 5
  virtual int32_t LoginByTicket(const ZELSDK::tagTicketAuthInfo* info, int32_t clientType,
                                bool isNuvlet) = 0;                                           // 6
  virtual int32_t LoginByAuthCode(const ZELSDK::tagAuthCodeInfo* info, int32_t clientType,
                                  bool isNuvlet) = 0;                                         // 7
  virtual int32_t LoginByRegisterToken(const ZELSDK::tagRegisterTokenInfo* info, int32_t clientType,
                                       bool isNuvlet) = 0;                                    // 8
  virtual int32_t LoginByRefreshToken(const ZELSDK::tagRefreshTokenInfo* info, int32_t clientType,
                                      bool isNuvlet) = 0;                                     // 9
  virtual int32_t LoginByVerifyCode(const ZELSDK::tagVerifyCodeInfo* info, int32_t clientType,
                                    bool isNuvlet) = 0;                                       // 10
  virtual int32_t LoginByWeChat(const ZELSDK::tagWeChatCodeInfo* info, int32_t clientType,
                                bool isNuvlet) = 0;                                           // 11
  virtual int32_t LoginByBindWeChat(const ZELSDK::tagBindWeChatInfo* info, int32_t clientType,
                                    bool isNuvlet) = 0;                                       // 12
  virtual int32_t LoginBySSO(const ZELSDK::tagSSOAuthInfo* info, int32_t clientType, bool isNuvlet) = 0;  // 13
  // This method and the next take a bare text, and tagLoginInfo has no sub-record for either.
  virtual int32_t LoginByThirdUserInfo(const char* userInfoKey, int32_t clientType, bool isNuvlet) = 0;  // 14
  virtual int32_t LoginBySkipNonce(const char* skipNonce, int32_t clientType, bool isNuvlet) = 0;        // 15
  virtual int32_t Logout() = 0;                                                                // 16
  virtual int32_t QueryNonce() = 0;                                                            // 17
  virtual int32_t QueryNonceInfoByType(int32_t type) = 0;                                      // 18
  virtual int32_t HandlerMiddleGroundToken() = 0;                                              // 19
  virtual int32_t SwitchToForeground() = 0;                                                    // 20
  virtual int32_t EnterBackground() = 0;                                                       // 21
  virtual int32_t ApplyVekJsonConfigFromDB() = 0;  // 22
  // The slot numbers from here on are the ones zelsdk_login_records.h uses to tie its records to
  // their methods, so a renumbering has to be made in both headers.
  virtual int32_t ModifyPassword(const ZELSDK::tagPasswordInfo* info) = 0;  // 23
  virtual int32_t ChangeRegisterPwd(const ZELSDK::tagChangeRegisterPwdInfo* info) = 0;  // 24
  virtual int32_t ResetPassWord(const ZELSDK::tagResetPwdInfo* info) = 0;  // 25
  virtual int32_t ChangeUserInfo(const ZELSDK::tagChangeUserInfo* info) = 0;  // 26
  virtual int32_t ChangeUserConfigInfo(const ZELSDK::tagUserPropertyList* info) = 0;  // 27
  virtual int32_t MemberPreVerify(const ZELSDK::tagPreVerifyInfo* info) = 0;  // 28
  virtual int32_t UserRegister(const ZELSDK::tagUserRegInfo* info) = 0;  // 29
  virtual int32_t ActiveByCode(const ZELSDK::tagDeviceActiveInfo* info) = 0;  // 30
  virtual int32_t QueryActiveQrCode(const ZELSDK::tagDeviceActiveInfo* info) = 0;  // 31
  virtual int32_t ReportSipRegisterStatus(const ZELSDK::tagSipRegisterInfo* info) = 0;  // 32
  virtual int32_t QueryActiveQrCodeDetail(const char* code) = 0;  // 33
  // The state getters return whole records by value, so a caller holds a snapshot that later
  // changes do not reach. This needs the complete types, which is why the state-record header is
  // included rather than forward-declared.
  virtual ZELSDK::tagLoginStateInfo GetLoginStateInfo() = 0;  // 34
  virtual ZELSDK::tagLoginPrivateStateInfo GetLoginPrivateStateInfo() = 0;  // 35
  virtual const char* GetConfigInfo() = 0;  // 36
  virtual ZELSDK::tagUserConfigInfo GetUserConfigInfo() = 0;  // 37
  virtual ZELSDK::tagCorpConfigInfo GetCorpConfigInfo() = 0;  // 38
  virtual int32_t SendVerifyCode(const ZELSDK::tagPwdSendVerifyCodeInfo* info) = 0;  // 39
  virtual int32_t CheckVerifyCode(const ZELSDK::tagPwdCheckVerifyCodeInfo* info) = 0;  // 40
  virtual int32_t RegisterCorp(const ZELSDK::tagRegisterCorpInfo* info) = 0;  // 41
  virtual int32_t CancelCorp(const char* authToken) = 0;  // 42
  virtual int32_t QueryUserInfo(const ZELSDK::tagQueryUserInfo* info) = 0;  // 43
  virtual int32_t RegisterRequestVerifyCode(const ZELSDK::tagRegisterInfo* info) = 0;  // 44
  virtual int32_t RequestSlider(const ZELSDK::tagReqSliderInfo* info) = 0;  // 45
  virtual int32_t CheckSlider(const ZELSDK::tagCheckSliderInfo* info) = 0;  // 46
  virtual uint32_t GetCorpConfig() = 0;  // 47
  virtual int32_t RefreshAccessToken() = 0;  // 48
  virtual int32_t CancelDownloadUpgrade() = 0;  // 49
  virtual int32_t DownloadUpgradeFile(const ZELSDK::tagDownloadUpgradeInfo* info) = 0;  // 50
  virtual int32_t NetDialTest(uint32_t type) = 0;  // 51
  virtual int32_t FirewallDetect(uint32_t detectType, const ZELSDK::tagDetectServerInfo* info) = 0;  // 52
  virtual int32_t QueryVersionInfo(const ZELSDK::tagQueryVersionInfo* info) = 0;  // 53
  virtual int32_t RequestUploadInfo(const ZELSDK::tagRequestUploadInfo* info) = 0;  // 54
  virtual int32_t GetDeviceInfo() = 0;  // 55
  virtual int32_t RequestPairCode(uint32_t mode) = 0;  // 56
  virtual int32_t ClosePair() = 0;  // 57
  virtual int32_t HandlerAccessToken() = 0;  // 58
  virtual int32_t SetHasImInConf(bool hasIm) = 0;  // 59
  virtual int32_t CompressAndUploadFile(const ZELSDK::tagCompressAndUploadInfo* info) = 0;  // 60
  virtual void StopMsgThread() = 0;  // 61
  virtual int32_t RemoveDeviceBinding() = 0;  // 62
  virtual int32_t GetSSOAuthorizeUrl(const char* domain) = 0;  // 63
  virtual int32_t QueryInvitationCode(const char* code) = 0;  // 64
  virtual int32_t QueryCorpApplicantList(const QueryCorpApplicantListParam* param) = 0;  // 65
  virtual int32_t DealCorpApplicant(const char* applicantId, bool agree) = 0;  // 66
  virtual int32_t DealCorpApplicantAll(bool agree) = 0;  // 67
  virtual int32_t QueryDeviceResource() = 0;  // 68
  virtual int32_t QueryRegionInfo(const QueryRegionInfoParam* param) = 0;  // 69
  virtual int32_t QueryRegionControl(const QueryRegionControlParam* param) = 0;  // 70
  // A separate name rather than an overload of the method before it. Microsoft's compiler groups
  // overloads of a virtual function together in the table, which would upset the numbered order.
  virtual int32_t QueryRegionControlEx(const QueryRegionControlParamEx* param) = 0;  // 71
  virtual int32_t ScanPairCodeForJoin(const ScanJoinInfoParam* param) = 0;  // 72
  virtual int32_t SubmitNssSurvey(const ZELSDK::tagNssSurveyInfo* info) = 0;  // 73
  virtual int32_t RequestControllerSlider(const ZELSDK::tagRequestControllerSliderInfo* info) = 0;  // 74
  virtual int32_t CheckControllerSlider(const ZELSDK::tagCheckControllerSliderInfo* info) = 0;  // 75
  virtual int32_t RequestPair(const ZELSDK::tagRequestPairInfo* info) = 0;  // 76
  virtual int32_t ReportPairLink(const ZELSDK::tagReportPairLinkInfo* info) = 0;  // 77
  virtual int32_t UnbindPairLink(const ZELSDK::tagUnbindPairLinkInfo* info) = 0;  // 78
  virtual int32_t QuerySSOSchemaConfig(const char* schema) = 0;  // 79
  virtual int32_t UnbindThirdApp(const char* appId) = 0;  // 80
  virtual int32_t RequestMediaSeparateLog() = 0;  // 81
  // The highest slot, so the table has 83 entries. A new operation belongs after this one;
  // inserting it earlier would make existing hosts call the wrong method.
  virtual int32_t QueryCaCertVerion(const ZELSDK::tagCaCertVersionInfo* info) = 0;  // 82

 protected:
  // Being protected, it turns a delete through an ILogin pointer into a compile error for host
  // code, and being non-virtual, it takes no slot.
  ~ILogin() = default;
};

class LOGINLOGIC_API ILoginService {
 public:
  ILoginService() = default;
  ILoginService(const ILoginService&) {}
  ILoginService(ILoginService&&) noexcept {}
  ILoginService& operator=(const ILoginService&) { return *this; }
  ILoginService& operator=(ILoginService&&) noexcept { return *this; }

  // Hands out a bare pointer that the host uses but cannot delete.
  virtual ILogin* GetLogin() = 0;  // 0

 protected:
  ~ILoginService() = default;
};

// Network settings. Every operation runs on the caller's thread, keeps what it
// is given and hands it on at once; pointer arguments are read during the call.
class LOGINLOGIC_API ILoginNetworkService {
 public:
  ILoginNetworkService() = default;
  ILoginNetworkService(const ILoginNetworkService&) {}
  ILoginNetworkService(ILoginNetworkService&&) noexcept {}
  ILoginNetworkService& operator=(const ILoginNetworkService&) { return *this; }
  ILoginNetworkService& operator=(ILoginNetworkService&&) noexcept { return *this; }

  virtual int32_t SetLocalIp(const char* localIp) = 0;                                          // 0
  virtual int32_t CacheProxyInfo(const ZELSDK::tagProxyInfo* proxy) = 0;                        // 1
  // The record is an output here: the caller provides it, and there is no return value to tell
  // whether a proxy was set.
  virtual void GetProxy(ZELSDK::tagProxyInfo* proxy) = 0;                                       // 2
  virtual int32_t SetServerAddress(const ZELSDK::tagServerInfo* server,
                                   const ZELSDK::tagServerInfo* middleGroundServer) = 0;        // 3
  virtual int32_t SetSinkServerAddress(const ZELSDK::tagServerInfo* server) = 0;                // 4
  virtual void TrackSetDeployMode(int32_t mode) = 0;                                            // 5
  virtual int32_t SetServerDomainStrategy(const ZELSDK::tagServerDomainStrategy* strategy) = 0;  // 6
  virtual int32_t SetTlsVerify(const ZELSDK::tagTlsVerifyInfo* tls) = 0;                        // 7
  virtual int32_t SetNetworkMode(const ZELSDK::tagNetworkModeInfo* mode) = 0;                   // 8
  // The caller passes the buffer together with its size. With a void result, a text that did not
  // fit cannot be reported through the return value.
  virtual void GetPvxUrl(char* buffer, uint32_t size) = 0;                                      // 9
  virtual void GetMsUrl(char* buffer, uint32_t size) = 0;                                       // 10
  virtual int32_t UpdateAccessDesc(ZELSDK::IAccessInfoList* list) = 0;                          // 11
  // The one method of this interface that takes a std::string, so host and module must agree on
  // the standard library here as they must for InnerAppInitInfo.
  virtual int32_t GetAccessByIp(const std::string& ip, char* buffer, uint32_t size) = 0;        // 12
  virtual int32_t SetSignalProxy(const char* signalProxy) = 0;                                  // 13
  virtual void UpdateLocalServerAddress() = 0;                                                  // 14
  virtual void UpdateLocalSinkServerAddress() = 0;                                              // 15
  virtual void GetNetworkModeInfo(int32_t type, ZELSDK::tagNetworkModeInfo* mode) = 0;          // 16
  virtual void SetDeviceSleepState(int32_t state) = 0;                                          // 17
  virtual int32_t SetGuaranteedIpAddresses(const char* addresses) = 0;                          // 18
  // Takes unsigned char where the method before it takes char, so a caller with an ordinary text
  // needs a cast.
  virtual int32_t SetGlobalGuaranteedIpAddresses(const unsigned char* addresses) = 0;           // 19
  virtual int32_t GetPriDscp(uint32_t* dscp) = 0;                                               // 20
  // Two results come back through the pointers, low before high; both have the same type, so the
  // compiler does not notice a swap.
  virtual int32_t GetModemThreshold(uint32_t* lowThreshold, uint32_t* highThreshold) = 0;      // 21
  virtual int32_t ModemThresholdEvent(int32_t event, uint32_t value, uint32_t threshold) = 0;  // 22
  virtual int32_t NotifyGetModemBuf() = 0;                                                      // 23
  virtual int32_t ResponseModemBuf(const char* buffer, uint32_t length, int32_t result) = 0;    // 24
  // Reads the same record type as CacheProxyInfo but is a setting of its own in the last slot, 25;
  // later additions go after it.
  virtual int32_t SetInnerHttpProxy(const ZELSDK::tagProxyInfo* proxy) = 0;                     // 25

 protected:
  ~ILoginNetworkService() = default;
};

// The way in for an SDK-object host: static operations only, no data.
class LOGINLOGIC_API LoginModule {
 public:
  // Declaring the move assignment makes the implicit copy constructor deleted. Callers lose
  // nothing by this, since the operations are static and need no object.
  LoginModule& operator=(const LoginModule&) { return *this; }
  LoginModule& operator=(LoginModule&&) noexcept { return *this; }

  // First call of a host: starts the log, the login engine, the IM clients and
  // the conference bridge. The record is copied; null is refused (logged).
  static void InitModule(const ZELSDK::InnerAppInitInfo* info);
  // Gives the way to ILogin in two steps: the service returned here, then its GetLogin.
  static ILoginService* GetLoginService();
  static ILoginNetworkService* GetNetService();
  // The main server address in use.
  static ZELSDK::tagServerInfo GetServerInfo();
  static void SetLoginLog(const ZELSDK::tagLogParam* param);
  static void SetServerAddr(const std::string& address);
  static void SetCfgClientType(const std::string& cfgClientType);
  // The record type is only forward-declared in this header and lies outside the ZELSDK namespace;
  // a host that fills one includes zelsdk_capability.h.
  static void SetLoginClientCapability(const tagZelSupportCapability* capability);
  static void SetPublishTimestamp(uint64_t publishTimestamp);
  static void UploadKeyLog();
};

}  // namespace loginlogic

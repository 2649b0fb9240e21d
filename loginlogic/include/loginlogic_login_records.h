// The records that carry a login through the module: the request as the host
// gives it, the login record that the login manager keeps, proxy and network
// settings, the login-state snapshot for the host and the completed-login report.
//
// Member order, member types and the set of special members are part of the
// exported interface. Secrets (passwords, auth codes, tokens) are wiped where
// their text dies: in destructors, before a copy overwrites them and in the
// source of a move, the short texts kept inside the string object included.
#pragma once

#include <cstdint>
#include <string>

#include "loginlogic_export.h"
#include "loginlogic_types.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

// Network mode of a login. Copy assignment takes the two numbers only, so a
// record keeps the access address that an address query put into it.
class LOGINLOGIC_API NetworkModeParam {
 public:
  NetworkModeParam();
  NetworkModeParam(int32_t accessType, int32_t netConnectType);
  NetworkModeParam(const NetworkModeParam& other);
  NetworkModeParam& operator=(const NetworkModeParam& other);
  ~NetworkModeParam();

  int32_t accessType = 0;
  int32_t netConnectType = 0;
  std::string accessAddress;
};

// Login of a user of an outside application.
class LOGINLOGIC_API AppIdAuthorizeInfo {
 public:
  AppIdAuthorizeInfo();
  AppIdAuthorizeInfo(const AppIdAuthorizeInfo& other);
  AppIdAuthorizeInfo(AppIdAuthorizeInfo&& other) noexcept;
  AppIdAuthorizeInfo& operator=(const AppIdAuthorizeInfo& other);
  AppIdAuthorizeInfo& operator=(AppIdAuthorizeInfo&& other) noexcept;
  ~AppIdAuthorizeInfo();

  std::string m_signature;  // secret
  std::string m_appId;
  std::string m_corpId;
  std::string m_userId;
  std::string m_deptCode;
  int64_t m_expireTime = 0;
  std::string m_nonce;  // secret
  int32_t m_clienType = 0;
  std::string m_userName;
  std::string m_userEmail;
  std::string m_userPhone;
};

// One-time code and the device it was issued for.
class LOGINLOGIC_API AuthCodeAuthorizeInfo {
 public:
  AuthCodeAuthorizeInfo();
  AuthCodeAuthorizeInfo(SecureString authCode, std::string deviceId);
  AuthCodeAuthorizeInfo(const AuthCodeAuthorizeInfo& other);
  AuthCodeAuthorizeInfo& operator=(const AuthCodeAuthorizeInfo& other);
  ~AuthCodeAuthorizeInfo();

  SecureString m_authCode;
  std::string m_deviceId;
};

// Token of an outside authorisation server.
class LOGINLOGIC_API AccessTokenAuthorizeInfo {
 public:
  AccessTokenAuthorizeInfo();
  AccessTokenAuthorizeInfo(const AccessTokenAuthorizeInfo& other);
  AccessTokenAuthorizeInfo(AccessTokenAuthorizeInfo&& other) noexcept;
  AccessTokenAuthorizeInfo& operator=(const AccessTokenAuthorizeInfo& other);
  AccessTokenAuthorizeInfo& operator=(AccessTokenAuthorizeInfo&& other) noexcept;
  ~AccessTokenAuthorizeInfo();

  std::string m_authServerType;  // as "weChat"
  std::string m_authType;        // as "AuthCode"
  std::string m_accessToken;     // secret
  int32_t m_clientType = 0;
  std::string m_domain;
  std::string m_nickName;
  std::string m_userID;
};

// Zamvel-account credential (an auth code or a refresh token).
class LOGINLOGIC_API ZamvelAccountAuthorizeInfo {
 public:
  ZamvelAccountAuthorizeInfo();
  ZamvelAccountAuthorizeInfo(const ZamvelAccountAuthorizeInfo& other);
  ZamvelAccountAuthorizeInfo(ZamvelAccountAuthorizeInfo&& other) noexcept;
  ZamvelAccountAuthorizeInfo& operator=(const ZamvelAccountAuthorizeInfo& other);
  ZamvelAccountAuthorizeInfo& operator=(ZamvelAccountAuthorizeInfo&& other) noexcept;
  ~ZamvelAccountAuthorizeInfo();

  std::string m_param1;
  std::string m_param2;
  std::string m_credential;  // secret
  std::string m_param3;
  std::string m_param4;
  int32_t m_clientType = 0;
  std::string m_domain;
  std::string m_nickName;
  std::string m_param5;
  std::string m_userID;
};

// Binding of a Zamvel account.
class LOGINLOGIC_API ZamvelAccountBindingInfo {
 public:
  ZamvelAccountBindingInfo();
  ZamvelAccountBindingInfo(const ZamvelAccountBindingInfo& other);
  ZamvelAccountBindingInfo(ZamvelAccountBindingInfo&& other) noexcept;
  ZamvelAccountBindingInfo& operator=(const ZamvelAccountBindingInfo& other);
  ZamvelAccountBindingInfo& operator=(ZamvelAccountBindingInfo&& other) noexcept;
  ~ZamvelAccountBindingInfo();

  std::string m_bindToken;  // secret; empty: the gateway login uses the token it stored
  std::string m_name;
};

// Zamvel-account login by skip nonce.
class LOGINLOGIC_API ZamvelAccountSkipNonceInfo {
 public:
  ZamvelAccountSkipNonceInfo();
  ZamvelAccountSkipNonceInfo(const ZamvelAccountSkipNonceInfo& other);
  ZamvelAccountSkipNonceInfo(ZamvelAccountSkipNonceInfo&& other) noexcept;
  ZamvelAccountSkipNonceInfo& operator=(const ZamvelAccountSkipNonceInfo& other);
  ZamvelAccountSkipNonceInfo& operator=(ZamvelAccountSkipNonceInfo&& other) noexcept;
  ~ZamvelAccountSkipNonceInfo();

  std::string m_skipNonce;  // secret
  int32_t m_clientType = 0;
};

// Login by skip nonce; same layout as ZamvelAccountSkipNonceInfo, a class of its own.
class LOGINLOGIC_API SkipNonceInfo {
 public:
  SkipNonceInfo();
  SkipNonceInfo(const SkipNonceInfo& other);
  SkipNonceInfo(SkipNonceInfo&& other) noexcept;
  SkipNonceInfo& operator=(const SkipNonceInfo& other);
  SkipNonceInfo& operator=(SkipNonceInfo&& other) noexcept;
  ~SkipNonceInfo();

  std::string m_skipNonce;  // secret
  int32_t m_clientType = 0;
};

// Binding of a WeChat account: the bind token and four texts for the bind request.
class LOGINLOGIC_API bindWeChatMessage {
 public:
  bindWeChatMessage();
  bindWeChatMessage(const bindWeChatMessage& other);
  bindWeChatMessage(bindWeChatMessage&& other) noexcept;
  bindWeChatMessage& operator=(const bindWeChatMessage& other);
  bindWeChatMessage& operator=(bindWeChatMessage&& other) noexcept;
  ~bindWeChatMessage();

  std::string token;  // secret
  std::string param1;
  std::string param2;
  std::string param3;
  std::string param4;
};

// Binding of an anonymous account.
class LOGINLOGIC_API BindAnonymous {
 public:
  BindAnonymous();
  BindAnonymous(const BindAnonymous& other);
  BindAnonymous(BindAnonymous&& other) noexcept;
  BindAnonymous& operator=(const BindAnonymous& other);
  BindAnonymous& operator=(BindAnonymous&& other) noexcept;
  ~BindAnonymous();

  std::string token;  // secret
  std::string param1;
  std::string param2;
  std::string param3;
  std::string param4;
};

// Single sign-on binding.
class LOGINLOGIC_API BindSSOAuthInfo {
 public:
  BindSSOAuthInfo();
  BindSSOAuthInfo(const BindSSOAuthInfo& other);
  BindSSOAuthInfo(BindSSOAuthInfo&& other) noexcept;
  BindSSOAuthInfo& operator=(const BindSSOAuthInfo& other);
  BindSSOAuthInfo& operator=(BindSSOAuthInfo&& other) noexcept;
  ~BindSSOAuthInfo();

  int32_t m_clientType = 0;
  std::string code;  // secret
  std::string domain;
  std::string authServerType;  // "oauth2" or "enterpriseWechat"
  bool isSupportSignPrivacy = false;
  bool isAgreedSignPrivacy = false;
};

// The login request as the host gives it. Copy only; the destructor resets every
// member before the members are destroyed.
class LOGINLOGIC_API AuthorizeInfo {
 public:
  AuthorizeInfo();
  AuthorizeInfo(const AuthorizeInfo& other);
  AuthorizeInfo& operator=(const AuthorizeInfo& other);
  ~AuthorizeInfo();

  LOGINLOGIC_E_AUTH_TYPE authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
  int32_t loginAuthType = 0;
  int32_t clientType = 0;
  bool isNuvlet = false;
  std::string username;
  SecureString password;
  AppIdAuthorizeInfo appIdAuthInfo;
  AuthCodeAuthorizeInfo authCodeAuthInfo;
  AccessTokenAuthorizeInfo accessTokenAuthInfo;
  ZamvelAccountAuthorizeInfo zamvelAccountAuthInfo;
  ZamvelAccountBindingInfo zamvelAccountBindingInfo;
  ZamvelAccountSkipNonceInfo zamvelAccountSkipNonceInfo;
  bindWeChatMessage bindWeChatInfo;
  BindAnonymous bindAnonymous;
  BindSSOAuthInfo bindSSOAuthInfo;
  SkipNonceInfo skipNonceInfo;
  NetworkModeParam networkMode;
  std::string reservedText1;  // origin-server text
  std::string reservedText2;  // sink-server text
  std::string thirdUserInfoKey;  // secret
  // Peers are verified unless the host turns it off with an explicit 0.
  int32_t isVerify = 1;
  std::string caPath;
  std::string loginAddress;
  int32_t loginPort = 443;
  int32_t isMobileSLogin = 0;
  std::string localIp;
  int32_t isNeedModifyPwd = 0;
  std::string registerToken;  // secret

 private:
  void reset() noexcept;
};

// The login record that the login manager keeps: the request plus the client
// identity and the middle-ground and anonymous-login settings. Copy only.
class LOGINLOGIC_API AuthorizeInfoEnhance : public AuthorizeInfo {
 public:
  AuthorizeInfoEnhance();
  AuthorizeInfoEnhance(const AuthorizeInfo& info);
  AuthorizeInfoEnhance(const AuthorizeInfoEnhance& other);
  AuthorizeInfoEnhance& operator=(const AuthorizeInfoEnhance& other);
  ~AuthorizeInfoEnhance();

  uint64_t getPublishTimestamp() const;

  // Client identity derived from clientType and isNuvlet.
  LOGINLOGIC_E_CLIENTTYPE getClientType() const;
  int isMobile() const;
  int isMiddleGroundAuth() const;
  int isNuvletPhoneOrPad() const;
  std::string getTerminalType() const;
  std::string getSipUserAgent(bool isSipTls) const;
  std::string getMultiAppLoginUserAgent() const;
  // Fills an empty kroUserAgent from the client type once, then returns it.
  std::string getKroUserAgent();
  std::string getMiddleGroundUserAgent() const;
  std::string getSoftwareType() const;

  std::string kroUserAgent;
  std::string tenantid;
  std::string middleGroundTokenFromNuvletMobile;  // secret
  std::string middleGroundAddr;
  int32_t middleGroundPort = 0;
  int32_t middleGroundAuthMode = 1;
  std::string middleGroundAuthCode;  // secret
  std::string middleGroundLang;
  int32_t isAnonymous = 0;
  int32_t isEnterConfInAnonyConf = 0;
  int32_t isJoinConfByLink = 0;
  std::string clientVersion;
  int32_t isNetworkChanged = 0;
  std::string corpId;
  std::string regionName;
  std::string cfgClientType;
  std::string confMode;
  uint64_t publishTimestamp = UINT64_MAX;  // all ones: not set

 private:
  void resetOwn() noexcept;
};

// Proxy settings for every connection of the module. Copy only.
class LOGINLOGIC_API ProxyInfo {
 public:
  ProxyInfo();
  ProxyInfo(std::string server, int32_t port, std::string account, SecureString password);
  ProxyInfo(const ProxyInfo& other);
  ProxyInfo& operator=(const ProxyInfo& other);
  ~ProxyInfo();

  // Server, port, account and password, in this order; the passwords compare in
  // whatever form both records hold.
  bool equal(const ProxyInfo& other) const;

  std::string m_strProxyServer;  // empty: no proxy
  int32_t m_iProxyPort = 0;
  std::string m_strProxyAccount;
  SecureString m_strProxyAccountPswd;  // the protected form once the login manager took it over
};

// The snapshot of the login state that the host is shown.
class LOGINLOGIC_API LoginStatusInfo {
 public:
  LoginStatusInfo();
  LoginStatusInfo(const LoginStatusInfo& other);
  LoginStatusInfo(LoginStatusInfo&& other) noexcept;
  LoginStatusInfo& operator=(const LoginStatusInfo& other);
  LoginStatusInfo& operator=(LoginStatusInfo&& other) noexcept;
  ~LoginStatusInfo();

  // True when the members that make up the state the host reacts to are equal.
  bool equal(const LoginStatusInfo& other);

  int32_t accessStatus = 0;
  int32_t isMiddleGroundEnable = 0;
  int32_t isKroEnable = 0;
  int32_t hasIm = 0;
  int32_t isImEnable = 0;
  int32_t isConfImLogin = 0;
  std::string imTerminalStatus;
  int32_t isCallEnable = 0;
  std::string serverUri;
  int32_t serverPort = 0;
  std::string kroToken;  // secret
  std::string corpId;
  std::string selfCorpId;
  int32_t isFreeUser = 0;
  std::string uuid;
  std::string confUri;
  std::string druvelAddress;
  std::string pushUrl;
  std::string sipNumber;
  std::string middleGroundToken;  // secret
  std::string ctdUrl;
  int32_t ctdPort = 0;
  int32_t loginIntent = 0;
  std::string menus;
  std::string middleGroundSsoLoginUrl;
  std::string middleGroundTenantAdminPortal;
  std::string middleGroundPhoneNumber;
  int32_t isBindPhone = 0;
  int32_t confServerType = 0;
  int32_t selfConfServerType = 0;
  std::string privacyVersion;
  std::string maaUri;
  int32_t grayUser = 0;
  int32_t corpType = 5;
  bool isCanCreateWebinar = false;
  std::string ucLoginAccount;
  std::string extText3;
  std::string extText1;
  std::string extText2;
  int64_t extValue1 = 0;
  std::string userName;
  std::string thirdAccount;
  std::string appId;
  std::string refreshToken;  // secret
  std::string weChatName;
  bool isAnonymousConfLogin = false;
  bool isNonceConfLogin = false;
  int32_t ucStatus = 0;
  bool firstSuccessLogin = false;
  bool reservedFlag1 = false;  // useGlobalProxy of the login result
  bool reservedFlag2 = false;  // useRegionProxy
  bool reservedFlag3 = false;  // useWebsocketProxy
  std::string imSignalProxyUri;
  bool extFlag1 = false;
  bool isImDisable = false;
  std::string authDomain;
  std::string utUploadParam;
  int32_t accessType = 0;
  int32_t isGlobalFaultChecking = 0;
};

// What a completed login reports to the host. Copy only.
class LOGINLOGIC_API LoginCompletedResult {
 public:
  LoginCompletedResult();
  LoginCompletedResult(std::string uuid, LOGINLOGIC_E_HAS_IM hasIm);
  LoginCompletedResult(std::string uuid, LOGINLOGIC_E_HAS_IM hasIm, int32_t isBindPhone);
  LoginCompletedResult(const LoginCompletedResult& other);
  LoginCompletedResult& operator=(const LoginCompletedResult& other);
  ~LoginCompletedResult();

  std::string uuid;
  LOGINLOGIC_E_HAS_IM hasIm = LOGINLOGIC_E_HAS_IM_NONE;
  int32_t isBindPhone = 0;
  std::string ucLoginAccount;
  std::string ucLoginSecret;  // secret, delivered in plain text
  int32_t ucStatus = 0;
  bool isFreeUser = false;
  std::string paidAccount;
  std::string paidAccountSecret;  // secret, delivered in plain text
  int32_t grayUser = 0;
  int32_t extValue3 = 0;
  std::string extText4;
  std::string extText1;
  std::string extText2;
  int64_t extValue1 = 0;
  std::string extText5;
  std::string kroToken;      // secret
  std::string refreshToken;  // secret
  std::string weChatName;
  std::string newSiteDomain;
  std::string thirdAccount;
  uint64_t utcTime = 0;
  int32_t extValue4 = 0;
  std::string authDomain;
  std::string extText6;  // the server's message of a failed single-sign-on login
  int32_t authType = 0;
  bool isFirstLogin = false;
  bool firstSuccessLogin = false;
};

// A name-to-address pair the host may hand in. Copy only.
class LOGINLOGIC_API LoginDomainIpPair {
 public:
  LoginDomainIpPair();
  LoginDomainIpPair(std::string domain, std::string ip);
  LoginDomainIpPair(const LoginDomainIpPair& other);
  LoginDomainIpPair& operator=(const LoginDomainIpPair& other);
  ~LoginDomainIpPair();

  std::string domain;
  std::string ip;
};

// Values of the HTTP header that the gateway requests carry. Copy only.
class LOGINLOGIC_API KroReqHeader {
 public:
  KroReqHeader();
  KroReqHeader(std::string version, std::string appId, std::string osName, std::string deviceModel);
  KroReqHeader(const KroReqHeader& other);
  KroReqHeader& operator=(const KroReqHeader& other);
  ~KroReqHeader();

  std::string version;
  std::string appId;
  std::string osName;
  std::string deviceModel;
};

}  // namespace loginlogic

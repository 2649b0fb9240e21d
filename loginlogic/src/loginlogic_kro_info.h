// The gateway login's own copy of one login request.
//
// The login manager builds a fresh one from its login record at every change and
// hands it over; the store keeps it and every reader works on a clone, so the
// record crosses threads only as a copy. Secrets stay in their protected form
// (the password) or are held as the host gave them and wiped where they die.
#pragma once

#include <cstdint>
#include <string>

#include "loginlogic_login_records.h"
#include "loginlogic_message.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

class LoginKroInfo : public MessageObject {
 public:
  LoginKroInfo();
  LoginKroInfo(const LoginKroInfo& other);
  LoginKroInfo& operator=(const LoginKroInfo& other);
  // Resets every member first, so secrets are wiped before the storage goes.
  ~LoginKroInfo() override;

  // A new copy allocated without throwing; null when memory runs out.
  LoginKroInfo* Clone() const override;

  // One information line; secrets appear masked, as lengths, or not at all.
  void toInfoLog() const;

  BindAnonymous getBindAnonymous() const;
  bindWeChatMessage getBindWeChatMessage() const;
  BindSSOAuthInfo getBindSSOAuthInfo() const;
  ProxyInfo getProxyInfo() const;

  // `password` is the protected form; after a successful login the stored
  // request is given an empty one.
  void setPassword(const SecureString& protectedPassword);
  void SetUserName(std::string name);
  void SetThirdPartyAuthToken(std::string token);
  void SetLoginAddress(std::string address);
  void SetRegisterToken(std::string token);

  int32_t loginFlag = 0;  // 1: log in through the gateway; any other value: do not
  std::string username;
  SecureString password;  // protected form
  int32_t loginPort = 0;
  std::string loginUserAgent;
  std::string softwareType;
  std::string localIp;
  int32_t isVerify = 0;
  std::string caPath;
  int32_t enterForegroundCount = 0;
  bool userLoginFlag = false;
  bool loginIntent = false;
  int32_t autoReTryWhenLoginTimeout = 0;
  int32_t isNeedModifyPwd = 0;
  std::string registerToken;  // secret
  std::string corpId;
  ProxyInfo proxy;  // password in protected form
  int32_t loginKroAuthType = 0;  // a LOGINLOGIC_E_AUTH_TYPE value
  int32_t nextAuthType = 0;  // taken when the server asks for the next login type
  AuthCodeAuthorizeInfo authCode;
  AppIdAuthorizeInfo appIdInfo;
  AccessTokenAuthorizeInfo accessTokenInfo;
  ZamvelAccountAuthorizeInfo zamvelAccountInfo;
  ZamvelAccountBindingInfo zamvelBindingInfo;
  ZamvelAccountSkipNonceInfo zamvelSkipNonceInfo;
  SkipNonceInfo skipNonceInfo;
  bindWeChatMessage weChatMessage;
  BindAnonymous bindAnonymous;
  BindSSOAuthInfo bindSsoInfo;
  int32_t isLargeTicket = 0;
  std::string thirdPartyAuthToken;  // secret
  std::string loginAddress;
  NetworkModeParam networkMode;
  std::string regionName;
  std::string confMode;
  bool isMobileSLogin = false;
  std::string m_ThirdUserInfoKey;  // secret
  int32_t logoutSn = 0;
  bool isRefreshToGlobal = false;
  // Set by the login manager for a token or user-data renewal: the gateway
  // treats such a request as changed even when nothing else differs.
  bool isRefreshAccessToken = false;

 private:
  void copyFrom(const LoginKroInfo& other);
  void reset();
};

}  // namespace loginlogic

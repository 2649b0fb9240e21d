// Copy, clone, destruction and the small accessors of the gateway login request.
#include <new>
#include <utility>

#include "loginlogic_kro_info.h"
#include "loginlogic_login_records_secret.h"

namespace loginlogic {

LoginKroInfo::LoginKroInfo() = default;

// Memberwise through the members' copy constructors: a clone is a full copy.
LoginKroInfo::LoginKroInfo(const LoginKroInfo& other) = default;

LoginKroInfo& LoginKroInfo::operator=(const LoginKroInfo& other) {
  if (this != &other) {
    copyFrom(other);
  }
  return *this;
}

LoginKroInfo::~LoginKroInfo() { reset(); }

LoginKroInfo* LoginKroInfo::Clone() const { return new (std::nothrow) LoginKroInfo(*this); }

// The parts go through their own assignments: they wipe their secrets before
// overwriting, and the network mode keeps the address a query put into it.
// Secret texts are wiped before a shorter one could leave the old tail behind.
void LoginKroInfo::copyFrom(const LoginKroInfo& other) {
  loginFlag = other.loginFlag;
  username = other.username;
  secret::Assign(password, other.password);
  loginPort = other.loginPort;
  loginUserAgent = other.loginUserAgent;
  softwareType = other.softwareType;
  localIp = other.localIp;
  isVerify = other.isVerify;
  caPath = other.caPath;
  enterForegroundCount = other.enterForegroundCount;
  userLoginFlag = other.userLoginFlag;
  loginIntent = other.loginIntent;
  autoReTryWhenLoginTimeout = other.autoReTryWhenLoginTimeout;
  isNeedModifyPwd = other.isNeedModifyPwd;
  secret::Assign(registerToken, other.registerToken);
  corpId = other.corpId;
  proxy = other.proxy;
  loginKroAuthType = other.loginKroAuthType;
  nextAuthType = other.nextAuthType;
  authCode = other.authCode;
  appIdInfo = other.appIdInfo;
  accessTokenInfo = other.accessTokenInfo;
  zamvelAccountInfo = other.zamvelAccountInfo;
  zamvelBindingInfo = other.zamvelBindingInfo;
  zamvelSkipNonceInfo = other.zamvelSkipNonceInfo;
  skipNonceInfo = other.skipNonceInfo;
  weChatMessage = other.weChatMessage;
  bindAnonymous = other.bindAnonymous;
  bindSsoInfo = other.bindSsoInfo;
  isLargeTicket = other.isLargeTicket;
  secret::Assign(thirdPartyAuthToken, other.thirdPartyAuthToken);
  loginAddress = other.loginAddress;
  networkMode = other.networkMode;
  regionName = other.regionName;
  confMode = other.confMode;
  isMobileSLogin = other.isMobileSLogin;
  secret::Assign(m_ThirdUserInfoKey, other.m_ThirdUserInfoKey);
  logoutSn = other.logoutSn;
  isRefreshToGlobal = other.isRefreshToGlobal;
  isRefreshAccessToken = other.isRefreshAccessToken;
}

// Every text is wiped, not only the secrets: the request is personal data
// throughout (account, addresses, keys of outside systems).
void LoginKroInfo::reset() {
  loginFlag = 0;
  SecureWipe(username);
  SecureWipe(password);
  loginPort = 0;
  SecureWipe(loginUserAgent);
  SecureWipe(softwareType);
  SecureWipe(localIp);
  isVerify = 0;
  SecureWipe(caPath);
  enterForegroundCount = 0;
  userLoginFlag = false;
  loginIntent = false;
  autoReTryWhenLoginTimeout = 0;
  isNeedModifyPwd = 0;
  SecureWipe(registerToken);
  SecureWipe(corpId);
  proxy = ProxyInfo();
  loginKroAuthType = 0;
  nextAuthType = 0;
  authCode = AuthCodeAuthorizeInfo();
  appIdInfo = AppIdAuthorizeInfo();
  accessTokenInfo = AccessTokenAuthorizeInfo();
  zamvelAccountInfo = ZamvelAccountAuthorizeInfo();
  zamvelBindingInfo = ZamvelAccountBindingInfo();
  zamvelSkipNonceInfo = ZamvelAccountSkipNonceInfo();
  skipNonceInfo = SkipNonceInfo();
  weChatMessage = bindWeChatMessage();
  bindAnonymous = BindAnonymous();
  bindSsoInfo = BindSSOAuthInfo();
  isLargeTicket = 0;
  SecureWipe(thirdPartyAuthToken);
  SecureWipe(loginAddress);
  networkMode = NetworkModeParam();
  SecureWipe(networkMode.accessAddress);  // the mode's assignment leaves it alone
  SecureWipe(regionName);
  SecureWipe(confMode);
  isMobileSLogin = false;
  SecureWipe(m_ThirdUserInfoKey);
  logoutSn = 0;
  isRefreshToGlobal = false;
  isRefreshAccessToken = false;
}

BindAnonymous LoginKroInfo::getBindAnonymous() const { return bindAnonymous; }

bindWeChatMessage LoginKroInfo::getBindWeChatMessage() const { return weChatMessage; }

BindSSOAuthInfo LoginKroInfo::getBindSSOAuthInfo() const { return bindSsoInfo; }

ProxyInfo LoginKroInfo::getProxyInfo() const { return proxy; }

void LoginKroInfo::setPassword(const SecureString& protectedPassword) {
  secret::Assign(password, protectedPassword);
}

void LoginKroInfo::SetUserName(std::string name) { username = std::move(name); }

void LoginKroInfo::SetThirdPartyAuthToken(std::string token) {
  secret::MoveAssign(thirdPartyAuthToken, token);
}

void LoginKroInfo::SetLoginAddress(std::string address) { loginAddress = std::move(address); }

void LoginKroInfo::SetRegisterToken(std::string token) { secret::MoveAssign(registerToken, token); }

}  // namespace loginlogic

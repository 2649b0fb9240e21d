// The login request and the login record: copy and destruction.
//
// Both destructors overwrite their members before the members are destroyed, so
// that a record that dies leaves no credential behind, not even a short one held
// inside a string object.
#include "loginlogic_login_records.h"
#include "loginlogic_login_records_secret.h"

namespace loginlogic {

// ---- AuthorizeInfo ----------------------------------------------------------

AuthorizeInfo::AuthorizeInfo() = default;
// Copies member by member, and networkMode's address comes along because NetworkModeParam's copy
// constructor takes it. The assignment below leaves that address alone, so a copy built from a
// request and one assigned from it can differ there.
AuthorizeInfo::AuthorizeInfo(const AuthorizeInfo& other) = default;

AuthorizeInfo& AuthorizeInfo::operator=(const AuthorizeInfo& other) {
  // Self-assignment would gain nothing, and the early return also spares the sub-records a
  // pointless round of their own assignments.
  if (this == &other) {
    return *this;
  }
  authType = other.authType;
  loginAuthType = other.loginAuthType;
  clientType = other.clientType;
  isNuvlet = other.isNuvlet;
  username = other.username;
  // password, thirdUserInfoKey and registerToken go through secret::Assign, because a shorter new
  // text would otherwise leave the end of the old one in the buffer. A new text member that holds
  // a secret needs the same treatment here.
  secret::Assign(password, other.password);
  // The sub-records are assigned with their own operators, which wipe the secret they hold before
  // copying. No extra wipe is needed at this level.
  appIdAuthInfo = other.appIdAuthInfo;
  authCodeAuthInfo = other.authCodeAuthInfo;
  accessTokenAuthInfo = other.accessTokenAuthInfo;
  zamvelAccountAuthInfo = other.zamvelAccountAuthInfo;
  zamvelAccountBindingInfo = other.zamvelAccountBindingInfo;
  zamvelAccountSkipNonceInfo = other.zamvelAccountSkipNonceInfo;
  bindWeChatInfo = other.bindWeChatInfo;
  bindAnonymous = other.bindAnonymous;
  bindSSOAuthInfo = other.bindSSOAuthInfo;
  skipNonceInfo = other.skipNonceInfo;
  // Under NetworkModeParam's own rule: the two numbers, not the address.
  networkMode = other.networkMode;
  reservedText1 = other.reservedText1;
  reservedText2 = other.reservedText2;
  secret::Assign(thirdUserInfoKey, other.thirdUserInfoKey);
  isVerify = other.isVerify;
  caPath = other.caPath;
  loginAddress = other.loginAddress;
  loginPort = other.loginPort;
  isMobileSLogin = other.isMobileSLogin;
  localIp = other.localIp;
  isNeedModifyPwd = other.isNeedModifyPwd;
  secret::Assign(registerToken, other.registerToken);
  return *this;
}

// The destructor body runs while the members still exist, so reset() can overwrite their buffers
// before the strings release them.
AuthorizeInfo::~AuthorizeInfo() { reset(); }

// Every text is wiped, not only the secrets: the request is personal data
// throughout (account, addresses, keys of outside systems).
void AuthorizeInfo::reset() noexcept {
  // A reset request reads as an account login, the same type a caller gets without choosing one.
  authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
  loginAuthType = 0;
  clientType = 0;
  isNuvlet = false;
  SecureWipe(username);
  SecureWipe(password);
  // Assigning a fresh record wipes the old secrets on the way: the temporary selects the move
  // assignment, whose MoveAssign calls wipe m_signature and m_nonce before taking the empty texts.
  appIdAuthInfo = AppIdAuthorizeInfo();
  // This record has copy operations but no implicit move, so the temporary is copied in.
  // secret::Assign still wipes the old code first.
  authCodeAuthInfo = AuthCodeAuthorizeInfo();
  accessTokenAuthInfo = AccessTokenAuthorizeInfo();
  zamvelAccountAuthInfo = ZamvelAccountAuthorizeInfo();
  zamvelAccountBindingInfo = ZamvelAccountBindingInfo();
  zamvelAccountSkipNonceInfo = ZamvelAccountSkipNonceInfo();
  bindWeChatInfo = bindWeChatMessage();
  bindAnonymous = BindAnonymous();
  bindSSOAuthInfo = BindSSOAuthInfo();
  skipNonceInfo = SkipNonceInfo();
  networkMode = NetworkModeParam();
  SecureWipe(reservedText1);
  SecureWipe(reservedText2);
  SecureWipe(thirdUserInfoKey);
  isVerify = 0;
  SecureWipe(caPath);
  SecureWipe(loginAddress);
  loginPort = 0;
  isMobileSLogin = 0;
  SecureWipe(localIp);
  isNeedModifyPwd = 0;
  SecureWipe(registerToken);
}

// ---- AuthorizeInfoEnhance ---------------------------------------------------

AuthorizeInfoEnhance::AuthorizeInfoEnhance() = default;

// Widens a plain request. The base part is a full copy, secrets included, while the members added
// by this class start from their own defaults.
AuthorizeInfoEnhance::AuthorizeInfoEnhance(const AuthorizeInfo& info) : AuthorizeInfo(info) {}

AuthorizeInfoEnhance::AuthorizeInfoEnhance(const AuthorizeInfoEnhance& other) = default;

// Assigns the base part and the own members in turn. A member added to the class must be added
// here by hand, whereas the defaulted copy constructor picks it up by itself.
AuthorizeInfoEnhance& AuthorizeInfoEnhance::operator=(const AuthorizeInfoEnhance& other) {
  if (this == &other) {
    return *this;
  }
  // Without this call the account, password and sub-records would keep their old values, since a
  // hand-written assignment does not assign its base by itself.
  AuthorizeInfo::operator=(other);
  kroUserAgent = other.kroUserAgent;
  tenantid = other.tenantid;
  secret::Assign(middleGroundTokenFromNuvletMobile, other.middleGroundTokenFromNuvletMobile);
  middleGroundAddr = other.middleGroundAddr;
  middleGroundPort = other.middleGroundPort;
  middleGroundAuthMode = other.middleGroundAuthMode;
  secret::Assign(middleGroundAuthCode, other.middleGroundAuthCode);
  middleGroundLang = other.middleGroundLang;
  isAnonymous = other.isAnonymous;
  isEnterConfInAnonyConf = other.isEnterConfInAnonyConf;
  isJoinConfByLink = other.isJoinConfByLink;
  clientVersion = other.clientVersion;
  isNetworkChanged = other.isNetworkChanged;
  corpId = other.corpId;
  regionName = other.regionName;
  cfgClientType = other.cfgClientType;
  confMode = other.confMode;
  publishTimestamp = other.publishTimestamp;
  return *this;
}

// The own members go back to their defaults first; the base part then resets itself.
AuthorizeInfoEnhance::~AuthorizeInfoEnhance() { resetOwn(); }

// Touches only what this class adds. The base destructor runs afterwards and calls reset() for the
// rest, so calling reset() here would do that work twice.
void AuthorizeInfoEnhance::resetOwn() noexcept {
  SecureWipe(kroUserAgent);
  SecureWipe(tenantid);
  SecureWipe(middleGroundTokenFromNuvletMobile);
  SecureWipe(middleGroundAddr);
  middleGroundPort = 0;
  // The resting value is 1, not 0, unlike the other numbers around it.
  middleGroundAuthMode = 1;
  SecureWipe(middleGroundAuthCode);
  SecureWipe(middleGroundLang);
  isAnonymous = 0;
  isEnterConfInAnonyConf = 0;
  isJoinConfByLink = 0;
  SecureWipe(clientVersion);
  isNetworkChanged = 0;
  SecureWipe(corpId);
  SecureWipe(regionName);
  SecureWipe(cfgClientType);
  SecureWipe(confMode);
  // The resting value is the largest 64-bit number, so 0 stays distinct from a timestamp that was
  // never set.
  publishTimestamp = UINT64_MAX;
}

// May return UINT64_MAX after a reset, so check for it before doing arithmetic: adding 1 wraps
// round to 0.
uint64_t AuthorizeInfoEnhance::getPublishTimestamp() const { return publishTimestamp; }

}  // namespace loginlogic

// The gateway step of every change of the login record: the gateway login never
// reads the record, it compares the request it was handed last with the new one
// and decides itself whether to log in, log in again, log out or confirm.
#include "loginlogic_manager_kro_handover.h"

#include <string>
#include <utility>

#include "logiclogic_middle_ground.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

constexpr int32_t kLoginFlagLogin = 1;
constexpr int32_t kLoginFlagNoLogin = 2;
constexpr char kLoopbackAddress[] = "127.0.0.1";

enum class KroInfoPath { MiddleGround, NuvletPhoneOrPad, Ordinary };

// The middle-ground test comes first, so an auth for which both tests hold takes that path, even
// when it renews with a refresh token. makeLoginKroInfo relies on this single choice for user
// name, token, address, auth type and login flag, which keeps them from one source.
KroInfoPath pathOf(const AuthorizeInfoEnhance& auth) {
  if (auth.isMiddleGroundAuth() != 0) {
    return KroInfoPath::MiddleGround;
  }
  // A renewal with the stored refresh token goes the ordinary way: the token
  // the phone's own app obtained has done its part by then.
  if (auth.isNuvletPhoneOrPad() != 0 && auth.authType != LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN) {
    return KroInfoPath::NuvletPhoneOrPad;
  }
  return KroInfoPath::Ordinary;
}

int32_t middleGroundLoginFlag(const LoginManagerInfo& record, uint32_t middleGroundState) {
  if (!record.loginIntent || record.authInfo.localIp.empty()) {
    return kLoginFlagNoLogin;
  }
  // The gateway follows the middle ground: only once that login stands.
  return middleGroundState == MIDDLEGROUND_STATE_LOGINED ? kLoginFlagLogin : kLoginFlagNoLogin;
}

// The app's token is this path's credential, so without it the flag is 2 even when the intent and
// a local address are there.
int32_t nuvletPhoneOrPadLoginFlag(const LoginManagerInfo& record) {
  const AuthorizeInfoEnhance& auth = record.authInfo;
  return (record.loginIntent && !auth.middleGroundTokenFromNuvletMobile.empty() && !auth.localIp.empty())
             ? kLoginFlagLogin
             : kLoginFlagNoLogin;
}

int32_t ordinaryLoginFlag(const LoginManagerInfo& record) {
  const std::string& localIp = record.authInfo.localIp;
  return (record.loginIntent && !localIp.empty() && localIp != kLoopbackAddress) ? kLoginFlagLogin
                                                                                  : kLoginFlagNoLogin;
}

}  // namespace

// Works on its own copy of the record and asks no singleton, so the result depends on the
// arguments alone.
LoginKroInfo makeLoginKroInfo(LoginManagerInfo record, const KroInfoSources& sources, bool isLogin,
                              bool isRefreshToGlobal, bool& gatewayIsLogin) {
  AuthorizeInfoEnhance& auth = record.authInfo;
  LoginKroInfo info;
  // The serial that doLogout put into the record, 0 for a kick-out; onAccessLogoutSuccess compares
  // a completion's serial with the one it waits for.
  info.logoutSn = static_cast<int32_t>(record.logoutSn);

  // There is no default branch: a new KroInfoPath value needs its own case, or gatewayIsLogin and
  // the fields chosen here stay unset.
  switch (pathOf(auth)) {
    case KroInfoPath::MiddleGround:
      info.SetUserName(sources.middleGroundUid);
      info.loginFlag = middleGroundLoginFlag(record, sources.middleGroundState);
      info.SetThirdPartyAuthToken(sources.middleGroundCryptToken);
      // The credential is a token, so the type is fixed to ticket and the record's own authType is
      // not passed on in this field.
      info.loginKroAuthType = LOGINLOGIC_E_AUTH_TYPE_TICKET;
      info.SetLoginAddress(sources.middleGroundMeetingUrl);
      info.autoReTryWhenLoginTimeout = 1;
      gatewayIsLogin = false;
      break;
    case KroInfoPath::NuvletPhoneOrPad:
      info.SetUserName(auth.username);
      info.loginFlag = nuvletPhoneOrPadLoginFlag(record);
      info.SetThirdPartyAuthToken(auth.middleGroundTokenFromNuvletMobile);
      info.loginKroAuthType = LOGINLOGIC_E_AUTH_TYPE_TICKET;
      info.SetLoginAddress(auth.loginAddress);
      info.autoReTryWhenLoginTimeout = 1;
      gatewayIsLogin = false;
      break;
    case KroInfoPath::Ordinary:
      info.SetUserName(auth.username);
      info.loginFlag = ordinaryLoginFlag(record);
      info.SetThirdPartyAuthToken(auth.middleGroundTokenFromNuvletMobile);
      info.loginKroAuthType = static_cast<int32_t>(auth.authType);
      info.SetLoginAddress(auth.loginAddress);
      // Only a mobile S login carries its flag into the automatic retry here; the other two paths
      // always set 1.
      info.autoReTryWhenLoginTimeout = auth.isMobileSLogin;
      gatewayIsLogin = isLogin;
      break;
  }
  info.isLargeTicket = 0;
  info.loginPort = auth.loginPort;

  info.networkMode = auth.networkMode;
  // The intent travels beside loginFlag because the two can differ: intent true with an empty
  // local address still gives flag 2.
  info.loginIntent = record.loginIntent;
  info.setPassword(auth.password);
  info.authCode = auth.authCodeAuthInfo;
  info.appIdInfo = auth.appIdAuthInfo;
  info.accessTokenInfo = auth.accessTokenAuthInfo;
  info.loginUserAgent = auth.getKroUserAgent();
  info.softwareType = auth.getSoftwareType();
  info.localIp = auth.localIp;
  info.isVerify = auth.isVerify;
  info.caPath = auth.caPath;
  info.enterForegroundCount = record.enterForegroundCount;
  info.isRefreshAccessToken = record.isRefreshAccessToken;
  info.isNeedModifyPwd = auth.isNeedModifyPwd;
  info.proxy = record.proxyInfo;
  // The record's token wins. After doLogout has wiped it from the live record, the next hand-over
  // falls back to the gateway's refresh token.
  info.SetRegisterToken(auth.registerToken.empty() ? sources.refreshToken : auth.registerToken);
  info.zamvelAccountInfo = auth.zamvelAccountAuthInfo;
  info.zamvelBindingInfo = auth.zamvelAccountBindingInfo;
  info.zamvelSkipNonceInfo = auth.zamvelAccountSkipNonceInfo;
  // This is the type the login was first asked for, as loginExtendProc stored it, while
  // loginKroAuthType on the ordinary path is the current one. Asked with 18 and renewed with 12,
  // the request carries 18 here and 12 there.
  info.nextAuthType = auth.loginAuthType;
  info.weChatMessage = auth.bindWeChatInfo;
  info.bindAnonymous = auth.bindAnonymous;
  info.corpId = auth.corpId;
  info.bindSsoInfo = auth.bindSSOAuthInfo;
  info.skipNonceInfo = auth.skipNonceInfo;
  info.regionName = auth.regionName;
  info.confMode = auth.confMode;
  info.isMobileSLogin = auth.isMobileSLogin != 0;
  info.m_ThirdUserInfoKey = auth.thirdUserInfoKey;
  info.isRefreshToGlobal = isRefreshToGlobal;
  return info;
}

// Works from one snapshot of the record and returns 0 in every case, so the return value says
// nothing about the gateway login's outcome.
int LoginManager::notifyKroInfoChange(bool isLogin, bool isRefreshToGlobal) {
  LoginManagerInfo record = getLoginManagerInfo();
  LoginKRO& kro = LoginKRO::getInst();

  KroInfoSources sources;
  // For other auths the defaults stay, state 0 and empty texts, which their paths do not read.
  if (record.authInfo.isMiddleGroundAuth() != 0) {
    LoginMiddleGround& middleGround = LoginMiddleGround::getInst();
    sources.middleGroundState = middleGround.getMiddleGroundState();
    sources.middleGroundUid = middleGround.getUid();
    sources.middleGroundCryptToken = middleGround.getCryptToken();
    sources.middleGroundMeetingUrl = middleGround.getMeetingUrl();
  }
  if (record.authInfo.registerToken.empty()) {
    sources.refreshToken = kro.getRefreshToken();
  }
  // Must be read before the record is moved into makeLoginKroInfo below; afterwards its content is
  // unspecified.
  const bool networkChanged = record.authInfo.isNetworkChanged != 0;

  bool gatewayIsLogin = false;
  const LoginKroInfo info = makeLoginKroInfo(std::move(record), sources, isLogin, isRefreshToGlobal, gatewayIsLogin);
  // The request is complete by now, so these local secrets go before the hand-over, which needs
  // only info.
  SecureWipe(sources.middleGroundCryptToken);
  SecureWipe(sources.refreshToken);

  if (networkChanged) {
    LOGIC_LOG_INFO << "network changed, retset reconnect retry time index";
    // Reset ahead of the hand-over, so that a login started there already begins at retry index 0.
    kro.setRetryIndex(0);
  }
  kro.doKroLoginInfoChange(info, gatewayIsLogin);

  // A login first asked for with type 1 or 2 goes on under that type, whatever
  // renewal type the record carried into this hand-over.
  updateLoginManagerInfo([](LoginManagerInfo& live) {
    // Read from the live record, since the snapshot was moved away. Any other asked type, such as
    // 12, leaves authType as it is.
    const int32_t asked = live.authInfo.loginAuthType;
    if (asked == LOGINLOGIC_E_AUTH_TYPE_RESERVED || asked == LOGINLOGIC_E_AUTH_TYPE_TICKET) {
      live.authInfo.authType = static_cast<LOGINLOGIC_E_AUTH_TYPE>(asked);
    }
    return 0;
  });
  return 0;
}

}  // namespace loginlogic

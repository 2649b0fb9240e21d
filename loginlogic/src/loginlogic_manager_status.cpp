// The login status for the host: one complete snapshot, built at the end of
// every propagation and handed to the callback manager, which delivers it only
// when it differs from the last one delivered.
#include "loginlogic_manager_status.h"

#include <string>

#include "loginlogic_log.h"
#include "loginlogic_manager.h"

namespace loginlogic {

namespace {

constexpr int kStateLogined = 2;
constexpr int kKroStateLogouting = 3;
constexpr int kImStatusLogined = 2;
constexpr int32_t kAuthTypeNonce = LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_SKIP_NONCE;

}  // namespace

int accessStatusOf(bool middleGroundAuth, int middleGroundState, int kroState) {
  if (middleGroundAuth) {
    switch (middleGroundState) {
      case 1:
        return LOGIN_ACCESS_STATUS_LOGINING;
      case 2:
        return LOGIN_ACCESS_STATUS_LOGINED;
      case 0:
        return kroState == kKroStateLogouting ? LOGIN_ACCESS_STATUS_LOGOUTING : LOGIN_ACCESS_STATUS_UNLOGIN;
      default:
        return LOGIN_ACCESS_STATUS_UNLOGIN;
    }
  }
  return (kroState >= LOGIN_ACCESS_STATUS_UNLOGIN && kroState <= LOGIN_ACCESS_STATUS_LOGOUTING)
             ? kroState
             : LOGIN_ACCESS_STATUS_UNLOGIN;
}

LoginStatusInfo makeLoginStatusInfo(const LoginManagerInfo& record, const LoginResultInfo& result,
                                    const LoginStatusSources& sources) {
  const bool middleGround = record.authInfo.isMiddleGroundAuth() != 0;
  LoginStatusInfo status;
  status.accessStatus = accessStatusOf(middleGround, sources.middleGroundState, sources.kroState);
  status.isMiddleGroundEnable = sources.middleGroundState == kStateLogined ? 1 : 0;
  status.isKroEnable = sources.kroState == kStateLogined ? 1 : 0;
  status.hasIm = middleGround ? 1 : result.hasIm;
  status.isImEnable = (sources.hasImLib && sources.vantrelStatus == kImStatusLogined) ? 1 : 0;
  status.isConfImLogin = (sources.confImDisabled == 0 && sources.confImLoginStatus == kImStatusLogined) ? 1 : 0;
  status.imTerminalStatus = sources.hasImLib ? sources.terminalStatus : std::string();
  status.isCallEnable = sources.callEnable ? 1 : 0;
  status.serverUri = result.kroServerUriFromQor;
  status.serverPort = result.kroServerPortFromQor;
  status.kroToken = result.kroToken;
  status.corpId = result.corpId;
  status.selfCorpId = result.selfCorpId;
  status.isFreeUser = result.isFreeUser;
  status.uuid = sources.uuid;
  // While the engine checks for a fault of the whole service, the conference
  // address of the result may be the one that failed.
  if (sources.globalFaultChecking == 0) {
    status.confUri = result.getConfUri();
  }
  status.druvelAddress = middleGround ? sources.middleGroundDruvelUrl : result.getDruvelAddressUri();
  status.pushUrl = result.getPushGwUri();
  status.sipNumber = result.sipImpi;
  status.middleGroundToken = sources.middleGroundToken;
  status.ctdUrl = result.getHttpProxyUri();
  status.loginIntent = record.loginIntent ? 1 : 0;
  status.menus = sources.middleGroundMenus;
  status.middleGroundSsoLoginUrl = sources.middleGroundSsoLoginUrl;
  status.middleGroundTenantAdminPortal = sources.middleGroundTenantAdminPortal;
  status.middleGroundPhoneNumber = sources.middleGroundPhoneNumber;
  status.isBindPhone = result.isBindPhone;
  // The gateway's result carries no conference-server types: both stay 0.
  status.privacyVersion = result.privacyVersion;
  status.maaUri = result.getMaaProxyUri();
  status.grayUser = result.grayUser;
  status.corpType = result.corpType;
  status.isCanCreateWebinar = result.isCanCreateWebinar;
  status.ucLoginAccount = result.ucLoginAccount;
  status.extText3 = result.ucLoginExtra;
  status.extText1 = result.userDataText2;
  status.extText2 = result.userDataText3;
  status.extValue1 = static_cast<int64_t>(result.userDataValue);
  status.userName = result.username;
  status.thirdAccount = result.thirdAccount;
  status.appId = result.appId;
  status.refreshToken = result.refreshToken;
  status.weChatName = result.userDataText5;
  status.isAnonymousConfLogin = record.authInfo.isAnonymous != 0;
  status.isNonceConfLogin = record.authInfo.loginAuthType == kAuthTypeNonce;
  status.ucStatus = result.ucStatus;
  status.firstSuccessLogin = result.firstSuccessLogin;
  status.reservedFlag1 = result.useGlobalProxy;
  status.reservedFlag2 = result.useRegionProxy;
  status.reservedFlag3 = result.useWebsocketProxy;
  status.imSignalProxyUri = result.getImSignalProxyUri();
  status.extFlag1 = result.statusFlag;
  status.isImDisable = result.isImDisable;
  status.authDomain = result.userDataText7;
  status.utUploadParam = result.jwtToken;
  status.accessType = record.authInfo.networkMode.accessType;
  status.isGlobalFaultChecking = sources.globalFaultChecking;
  return status;
}

// --- The last snapshot delivered -----------------------------------------------------------

LoginStatusInfo LoginManager::getLoginStateInfo() { return m_callbackManager.getLoginStatusInfo(); }

LoginStatusInfo LoginLogic::getLoginStateInfo() {
  // A host calling through a null pointer gets the default status; the check
  // reads a volatile copy of the pointer so that it is not optimised away.
  LoginLogic* volatile self = this;
  if (self == nullptr) {
    return LoginStatusInfo();
  }
  return LoginManager::getInst().getLoginStateInfo();
}

LoginStatusInfo LoginLogic::getLoginStatusInfo() {
  LOGIC_LOG_INFO << "getLoginStatusInfo.";
  return LoginManager::getInst().getLoginStateInfo();
}

}  // namespace loginlogic

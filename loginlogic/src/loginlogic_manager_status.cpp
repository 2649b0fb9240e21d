// The login status for the host: one complete snapshot, built at the end of
// every propagation and handed to the callback manager, which delivers it only
// when it differs from the last one delivered.
#include "loginlogic_manager_status.h"

#include <memory>
#include <string>

#include "logiclogic_middle_ground.h"
#include "loginlogic_callconf.h"
#include "loginlogic_confim.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_vantrel.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/log_stream.h"
#include "zel_conf/zel_conf.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

// One value serves two components: makeLoginStatusInfo compares both the middle-ground state and
// the gateway state with it, so it holds only as long as both number their logged-in state 2.
constexpr int kStateLogined = 2;
// Needed only for a middle-ground auth, where the middle-ground state has no value of its own for
// logging out and accessStatusOf takes it from the gateway.
constexpr int kKroStateLogouting = 3;
// Compared with both the presence client's status and the conference IM's login status.
constexpr int kImStatusLogined = 2;
constexpr int32_t kAuthTypeNonce = LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_SKIP_NONCE;
// Word-filter rules of the values in the status line.
constexpr int kRuleOther = 0;
constexpr int kRuleId = 1;
constexpr int kRuleUserName = 2;
constexpr int kRuleSip = 5;
constexpr int kRuleToken = 8;
constexpr int kRuleOutsideAccount = 10;

// One line with the whole picture, for reading a log after the fact. Tokens
// only in their masked form, the middle-ground token only as its length.
void logGlobalKeyInfo(const LoginManagerInfo& record, const LoginStatusInfo& s, const LoginStatusSources& sources) {
  const NuvletMobileVantrelStatus& vantrel = record.nuvletMobileVantrelStatus;
  // Account names, numbers and tokens pass through FilterWord with the rule for their kind; a new
  // field of that sort needs the same treatment before it is added here. The SIP status is the one
  // value fetched while logging, so it can be newer than the rest of the line, which comes from
  // the arguments. Not every field of the snapshot is listed: utUploadParam, which carries the
  // result's jwtToken, is left out.
  LOGIC_LOG_INFO << "globalKeyInfo " << ", loginIntent = " << record.loginIntent
                 << ", isInLogininging = " << record.isInLogininging
                 << ", uuid = " << LogStream::FilterWord(s.uuid, kRuleId) << ", enAccessStauts = " << s.accessStatus
                 << ", kroStatus = " << sources.kroState << ", middleGroundStatus = " << sources.middleGroundState
                 << ", hasIm = " << s.hasIm << ", imTerminalStatus = " << s.imTerminalStatus
                 << ", nuvletMobileVantrelStatus.vantrelStatus = " << vantrel.vantrelStatus
                 << ", nuvletMobileVantrelStatus.isPCOnline = " << vantrel.isPCOnline
                 << ", nuvletMobileVantrelStatus.isPhoneOnline = " << vantrel.isPhoneOnline
                 << ", sipStatus = " << CallConfManager::getInst().getSipStatus() << ", serverUri = " << s.serverUri
                 << ":" << s.serverPort << ", kroToken.len = " << s.kroToken.size()
                 << ", kroToken = " << LogStream::FilterWord(s.kroToken, kRuleToken)
                 << ", middleGroundToken.len = " << s.middleGroundToken.size() << ", corpId = " << s.corpId
                 << ", selfCorpId = " << s.selfCorpId << ", isFreeUser = " << s.isFreeUser
                 << ", druveladdress = " << s.druvelAddress << ", confUri = " << s.confUri
                 << ", pushUrl = " << s.pushUrl << ", sipNumber = " << LogStream::FilterWord(s.sipNumber, kRuleSip)
                 << ", ctdUrl = " << s.ctdUrl << ", ctdPort = " << s.ctdPort
                 << ", middleGroundSsoLoginUrl = " << s.middleGroundSsoLoginUrl
                 << ", middleGroundTenantAdminPortal = " << s.middleGroundTenantAdminPortal
                 << ", middleGroundPhoneNumber = " << LogStream::FilterWord(s.middleGroundPhoneNumber, kRuleOther)
                 << ", isBindPhone = " << s.isBindPhone
                 << ", confServerType = " << SdkPrivateCallConfManager::ConfServerTypeToStr(s.confServerType)
                 << ", selfConfServerType = " << s.selfConfServerType << ", privacyVersion = " << s.privacyVersion
                 << ", grayUser = " << s.grayUser << ", corpType = " << s.corpType
                 << ", isCanCreateWebinar = " << s.isCanCreateWebinar
                 << ", thirdAccount = " << LogStream::FilterWord(s.thirdAccount, kRuleOutsideAccount)
                 << ", appId = " << LogStream::FilterWord(s.appId, kRuleOther)
                 << ", userName = " << LogStream::FilterWord(s.userName, kRuleUserName)
                 << ", refreshToken = " << LogStream::FilterWord(s.refreshToken, kRuleToken)
                 << ", weChatName = " << LogStream::FilterWord(s.weChatName, kRuleUserName)
                 << ", isAnonymousConfLogin = " << s.isAnonymousConfLogin
                 << ", isNonceConfLogin = " << s.isNonceConfLogin << ", ucStatus = " << s.ucStatus
                 << ", firstSuccessLogin = " << s.firstSuccessLogin << ", authDomain = " << s.authDomain;
}

}  // namespace

// The auth kind decides which component leads. With a middle-ground auth, states (middle ground 1,
// gateway 2) give logging in, although the gateway is already logged in; without it, the same pair
// gives the gateway's 2, logged in.
int accessStatusOf(bool middleGroundAuth, int middleGroundState, int kroState) {
  if (middleGroundAuth) {
    switch (middleGroundState) {
      case 1:
        return LOGIN_ACCESS_STATUS_LOGINING;
      case 2:
        return LOGIN_ACCESS_STATUS_LOGINED;
      // An idle middle ground is ambiguous, so the gateway settles it: gateway state 3 gives
      // logging out, while 0, 1 or 2 gives not logged in. A gateway login alone therefore never
      // shows a middle-ground user as logged in.
      case 0:
        return kroState == kKroStateLogouting ? LOGIN_ACCESS_STATUS_LOGOUTING : LOGIN_ACCESS_STATUS_UNLOGIN;
      // A state outside 0 to 2 counts as not logged in, and the gateway is not consulted.
      default:
        return LOGIN_ACCESS_STATUS_UNLOGIN;
    }
  }
  // The gateway state is passed on as the access status unchanged, which relies on both using the
  // same numbers. Anything outside the range, such as -1 or 4, becomes not logged in, so the host
  // sees only known values.
  return (kroState >= LOGIN_ACCESS_STATUS_UNLOGIN && kroState <= LOGIN_ACCESS_STATUS_LOGOUTING)
             ? kroState
             : LOGIN_ACCESS_STATUS_UNLOGIN;
}

// Works from its three arguments alone and asks no component, so equal inputs give an equal
// snapshot. Values that must be collected at run time belong in LoginStatusSources, filled by
// notifyUIInfoChange.
LoginStatusInfo makeLoginStatusInfo(const LoginManagerInfo& record, const LoginResultInfo& result,
                                    const LoginStatusSources& sources) {
  const bool middleGround = record.authInfo.isMiddleGroundAuth() != 0;
  LoginStatusInfo status;
  status.accessStatus = accessStatusOf(middleGround, sources.middleGroundState, sources.kroState);
  // This flag and the gateway's next to it report each component by itself, whatever the auth
  // kind, so they can differ from accessStatus. A middle-ground auth with states (1, 2) yields
  // access status logging in, this flag 0 and isKroEnable 1.
  status.isMiddleGroundEnable = sources.middleGroundState == kStateLogined ? 1 : 0;
  status.isKroEnable = sources.kroState == kStateLogined ? 1 : 0;
  // A middle-ground login always reports IM as present; the gateway's own value counts only for
  // the other logins.
  status.hasIm = middleGround ? 1 : result.hasIm;
  status.isImEnable = (sources.hasImLib && sources.vantrelStatus == kImStatusLogined) ? 1 : 0;
  // Both conditions are needed for 1: a configuration that disables the conference IM wins over a
  // status of logged in.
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
    // Skipped during the check, confUri keeps the value it has in a new LoginStatusInfo;
    // isGlobalFaultChecking, set below, tells the host why.
    status.confUri = result.getConfUri();
  }
  // The address follows the auth kind, not the login state: a middle-ground auth takes the middle
  // ground's value even if that is empty, with no fallback to the gateway's.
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
  // Only a quick join's result has a conference server type (0 otherwise); no
  // result carries the user's own, which stays 0.
  status.confServerType = result.confServerType;
  status.privacyVersion = result.privacyVersion;
  status.maaUri = result.getMaaProxyUri();
  status.grayUser = result.grayUser;
  status.corpType = result.corpType;
  status.isCanCreateWebinar = result.isCanCreateWebinar;
  status.ucLoginAccount = result.ucLoginAccount;
  status.extText3 = result.ucLoginExtra;
  // The numbers of the generic fields do not line up: extText1 takes userDataText2, extText2 takes
  // userDataText3, and extText3 takes ucLoginExtra. Renumbering one side would hand the host the
  // wrong text.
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
  // The three reserved flags carry the proxy choices in the fixed order global, region, websocket.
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

// --- Building and handing over the snapshot --------------------------------------------------

int LoginManager::getAccessStatus() {
  // Reads the single flag inside the accessor instead of copying the whole record, as
  // notifyUIInfoChange does.
  const bool middleGround =
      readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.isMiddleGroundAuth() != 0; });
  const int middleGroundState = static_cast<int>(LoginMiddleGround::getInst().getMiddleGroundState());
  // Applies the same rule as the snapshot but to the states of this moment, so the answer can be
  // ahead of the status last delivered to the host.
  return accessStatusOf(middleGround, middleGroundState, LoginKRO::getInst().getKroState());
}

// Collects the values first, then builds, logs and hands over the snapshot. It returns 1 without
// handing anything over when there is no result to show, and 0 otherwise.
int LoginManager::notifyUIInfoChange() {
  LoginKRO& kro = LoginKRO::getInst();
  // Until the gateway stored a result of its own, its default result would show
  // the host a status that no login produced. The unified-communication
  // account kept across a logout shows only for the login of its own user.
  const std::string uuid = getUuid();
  // The same uuid selects the result and later goes into the snapshot, so both speak of one user
  // even if the login changes in between. The shared pointer keeps the result alive until the
  // snapshot is built.
  const std::shared_ptr<LoginResultInfo> result =
      kro.hasEverStoredLoginResult() ? kro.getLoginResultInfoFor(uuid) : std::shared_ptr<LoginResultInfo>();
  if (!result) {
    LOGIC_LOG_ERR << "resultInfo is null!";
    return 1;
  }
  // A full copy, so the snapshot and the log line below describe the same record even if it
  // changes meanwhile.
  const LoginManagerInfo record = getLoginManagerInfo();
  LoginMiddleGround& middleGround = LoginMiddleGround::getInst();
  LoginVantrel& vantrel = LoginVantrel::getInst();

  // Sources that are skipped below keep their defaults of 0 or empty, which makeLoginStatusInfo
  // reads as not logged in.
  LoginStatusSources sources;
  sources.kroState = kro.getKroState();
  sources.middleGroundState = static_cast<int>(middleGround.getMiddleGroundState());
  sources.hasImLib = vantrel.hasImLib();
  // The presence client is asked for its status only when its library is present; otherwise
  // vantrelStatus stays 0 and isImEnable comes out as 0.
  if (sources.hasImLib) {
    sources.vantrelStatus = static_cast<int>(vantrel.getStatus());
    sources.terminalStatus = vantrel.getTerminalStatus();
  }
  // An item that is not configured reads as 0, which leaves the conference IM enabled and its
  // login status queried.
  sources.confImDisabled = QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONF_IM_DISABLED, 0);
  if (sources.confImDisabled == 0) {
    sources.confImLoginStatus = LoginConfImInterface::GetInstance()->GetLoginStatus();
  }
  sources.globalFaultChecking = QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0);
  sources.callEnable = getCallEnable();
  sources.uuid = uuid;
  sources.middleGroundDruvelUrl = middleGround.getDruvelUrl();
  sources.middleGroundToken = middleGround.getCryptToken();
  sources.middleGroundMenus = middleGround.getMenus();
  sources.middleGroundSsoLoginUrl = middleGround.getSsoLoginUrl();
  sources.middleGroundTenantAdminPortal = middleGround.getTenantAdminPortal();
  sources.middleGroundPhoneNumber = middleGround.getPhoneNumber();

  const LoginStatusInfo status = makeLoginStatusInfo(record, *result, sources);
  // The token is needed in sources only for building, so this copy is wiped right after it. The
  // order matters: wiped earlier, the snapshot would carry no usable token. The log line takes the
  // length from status.
  SecureWipe(sources.middleGroundToken);
  logGlobalKeyInfo(record, status, sources);
  if (sources.hasImLib) {
    LOGIC_LOG_INFO << "imStatus = " << sources.vantrelStatus;
  }
  m_callbackManager.onLoginStatusInfoChange(status);
  // Also returned when the callback manager finds the snapshot unchanged and does not deliver it.
  return 0;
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

// Gives the same stored snapshot as getLoginStateInfo and collects nothing anew; a change in a
// component shows here only after notifyUIInfoChange has run.
LoginStatusInfo LoginLogic::getLoginStatusInfo() {
  LOGIC_LOG_INFO << "getLoginStatusInfo.";
  return LoginManager::getInst().getLoginStateInfo();
}

}  // namespace loginlogic

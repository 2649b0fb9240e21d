// The conference step of every change: the login manager decides whether SIP
// registers at all, adds what only it knows to the login parameters that the
// conference bridge filled, and hands them to the conference module.
//
// The parameters carry the proxy password, the SIP password and the tokens in
// clear, so they live on the heap for the one call and are wiped before the
// memory goes back.
#include "loginlogic_manager_conf_handover.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "loginlogic_callconf.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

// These four numbers are compared with what getKroState reports and must stay equal to its values;
// a number outside them is treated as an error and does not register.
constexpr int kKroStateUnlogin = 0;
constexpr int kKroStateLogining = 1;
constexpr int kKroStateLogined = 2;
constexpr int kKroStateLogouting = 3;
constexpr int kSipStatusRegistered = 2;
// Returned by notifyCallConfInfoChange when the block for the login parameters cannot be
// allocated; the conference module is not called then.
constexpr int kAllocationFailed = 413000003;

// The size is taken from the array type, so it cannot disagree with the field, and a plain pointer
// does not compile. Returns 0 on success, which lets callers add up the results.
template <std::size_t N>
int copyText(char (&field)[N], const std::string& text) {
  return strcpy_s(field, N, text.c_str());
}

// Without a semicolon find returns npos and the whole text is kept: "a;b" gives "a", "a" gives
// "a", and ";b" gives an empty text.
std::string beforeFirstSemicolon(const std::string& text) { return text.substr(0, text.find(';')); }

}  // namespace

// The first rule that applies wins, so the order is part of the decision. With login wanted, no
// renewal, an empty local address and the gateway logged out, a forced client gets 1, while any
// other gets 2 at the address check.
int decideSipLoginFlag(const SipDecisionFacts& facts, const std::function<bool()>& isForcePvx) {
  if (!facts.loginIntent) {
    LOGIC_LOG_INFO << "[sip] false user not want to login!";
    return kSipLoginFlagNoRegister;
  }
  // A token renewal keeps the registration the user already has.
  if (facts.isRefreshAccessToken) {
    return kSipLoginFlagRegister;
  }
  // Asked before the address, gateway and firewall checks because a forced client registers
  // whatever those say. Asking earlier would refresh the remembered answer even for calls that the
  // first two rules settle.
  const bool forcePvx = isForcePvx();
  LOGIC_LOG_INFO << "getIsForcePvx = " << forcePvx;
  if (forcePvx) {
    LOGIC_LOG_INFO << "[sip] true pvx is forced!";
    return kSipLoginFlagRegister;
  }
  if (facts.localIpEmpty) {
    LOGIC_LOG_INFO << "[sip] false local ip is empty!";
    return kSipLoginFlagNoRegister;
  }
  // Only a logged-in gateway leads on to the firewall check. Each other state, an unknown number
  // included, ends here with 2.
  switch (facts.kroState) {
    case kKroStateUnlogin:
      LOGIC_LOG_INFO << "[sip] flase kro unlogin";
      return kSipLoginFlagNoRegister;
    case kKroStateLogining:
      LOGIC_LOG_INFO << "[sip] false kro logining";
      return kSipLoginFlagNoRegister;
    case kKroStateLogouting:
      LOGIC_LOG_INFO << "[sip] false kro logouting";
      return kSipLoginFlagNoRegister;
    case kKroStateLogined:
      break;
    default:
      LOGIC_LOG_ERR << "[sip] kroStatus error!";
      return kSipLoginFlagNoRegister;
  }
  // A finished detection registers whatever kind of firewall was found; the kind is not among the
  // facts and matters only in decideCallEnable. Gateway state 2 with detection still running gives
  // 2, and with detection done gives 1.
  switch (facts.fireWallStatus) {
    case FIREWALL_DETECT_STATUS_NONE:
      LOGIC_LOG_INFO << "[sip] false pc kro logined and firewall not detected";
      return kSipLoginFlagNoRegister;
    case FIREWALL_DETECT_STATUS_DETECTING:
      LOGIC_LOG_INFO << "[sip] false pc kro logined and firewall detecting";
      return kSipLoginFlagNoRegister;
    case FIREWALL_DETECT_STATUS_DONE:
      LOGIC_LOG_INFO << "[sip] true pc kro logined and firewall detected and not need build qel";
      return kSipLoginFlagRegister;
    default:
      LOGIC_LOG_ERR << "[sip] false FirWallStatus error!";
      return kSipLoginFlagNoRegister;
  }
}

// All four conditions must hold. A client that is registered to SIP through the tunnel gateway
// therefore stays registered but gets false here.
bool decideCallEnable(int kroState, int fireWallStatus, int sipStatus, int sipFireWallType) {
  return kroState == kKroStateLogined && fireWallStatus == FIREWALL_DETECT_STATUS_DONE &&
         sipStatus == kSipStatusRegistered && sipFireWallType != LOGINLOGIC_E_FIREWALL_TYPE_QEL;
}

// Collects the facts from the record, the gateway login and the firewall detection one after
// another, so they are not a single snapshot. The lambda is called only while the decision runs,
// which keeps its pointer to this object valid.
int LoginManager::getSipLoginFlag() {
  SipDecisionFacts facts;
  readLoginManagerInfo([&facts](const LoginManagerInfo& info) {
    facts.loginIntent = info.loginIntent;
    facts.isRefreshAccessToken = info.isRefreshAccessToken;
    facts.localIpEmpty = info.authInfo.localIp.empty();
    return 0;
  });
  facts.kroState = LoginKRO::getInst().getKroState();
  facts.fireWallStatus = FireWallDetectManager::getInst().getFireWallStatus();
  return decideSipLoginFlag(facts, [this] { return getIsForcePvx(); });
}

bool LoginManager::getIsForcePvx() {
  // While a conference runs on a broken network the transport must not flip
  // under it: the answer stays what it was when the gateway was last logged in.
  if (CallConfManager::getInst().isInConf() && LoginKRO::getInst().getKroState() != kKroStateLogined) {
    LOGIC_LOG_INFO << "in conf and network broken, use last isForcePvx";
    return m_lastIsForcePvx;
  }
  const bool isMobile =
      readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo.isMobile() != 0; });
  // Every call that gets past the check above renews the remembered answer, so even a plain
  // question has a side effect.
  m_lastIsForcePvx = isMobile;
  return isMobile;
}

// Reads the live states, logs them and leaves the rule to decideCallEnable, so the log line shows
// exactly the values that were judged.
bool LoginManager::getCallEnable() {
  const int kroState = LoginKRO::getInst().getKroState();
  FireWallDetectManager& fireWall = FireWallDetectManager::getInst();
  const int fireWallStatus = fireWall.getFireWallStatus();
  const int sipStatus = CallConfManager::getInst().getSipStatus();
  const int sipFireWallType = fireWall.getSipFireWallType();
  LOGIC_LOG_INFO << "kroState = " << kroState << " , firewallState = " << fireWallStatus
                 << " , sipState = " << sipStatus << " , sipFirewallType = " << sipFireWallType;
  return decideCallEnable(kroState, fireWallStatus, sipStatus, sipFireWallType);
}

std::string LoginManager::getSipUserAgent() {
  const AuthorizeInfoEnhance auth = readLoginManagerInfo([](const LoginManagerInfo& info) { return info.authInfo; });
  // Either condition is enough for the IM form of the user agent. hasIm counts only when it is
  // exactly 1; other values are taken as no.
  const bool withIm = auth.isMiddleGroundAuth() != 0 || LoginKRO::getInst().hasIm() == 1;
  return auth.getSipUserAgent(withIm);
}

// The bridge fills the parameters, this method adds its own values, the bridge configures and
// registers, and then the block is cleaned up. The result is the bridge's, except for the early
// returns: 0 while site detection runs and kAllocationFailed without memory.
int LoginManager::notifyCallConfInfoChange(bool isNeedSip, bool isSelectedSiteChanged, bool isSwitchTemplateOrRegion) {
  LOGIC_LOG_INFO << "[callconf] notifyCallConfInfoChange start! isNeedSip:" << isNeedSip
                 << ", isSwitchTemplateOrRegion:" << isSwitchTemplateOrRegion;
  LoginKRO& kro = LoginKRO::getInst();
  const DetectConfigInfo detectConfig = kro.getDetectConfigInfo();
  // The site detection of this login ranks the sites first; its end runs the
  // hand-over again.
  if (detectConfig.needDetect && !m_siteDetectFinished) {
    LOGIC_LOG_INFO << "in detecting, do noting...";
    return 0;
  }

  // The nothrow form turns a lack of memory into a null pointer, which the check below converts
  // into an error code instead of an exception.
  std::unique_ptr<tagZelLoginParam> param(new (std::nothrow) tagZelLoginParam);
  if (!param) {
    LOGIC_LOG_ERR << "malloc memory error.";
    return kAllocationFailed;
  }
  // Fields that nobody fills must read as zero or as empty text; corpId, for one, is read back
  // further down.
  std::memset(param.get(), 0, sizeof(tagZelLoginParam));
  int err = memset_s(param.get(), sizeof(tagZelLoginParam), 0, sizeof(tagZelLoginParam));

  CallConfManager& bridge = CallConfManager::getInst();
  // Goes first, because the lines below complete and partly read what the bridge has written.
  bridge.getCallConfParam(param.get());

  // One copy serves all direct reads below. The helper methods, such as getSipLoginFlag, read the
  // live record themselves and may already see a newer one.
  const LoginManagerInfo record = getLoginManagerInfo();
  FireWallDetectManager& fireWall = FireWallDetectManager::getInst();
  tagZelSipRegInfo& reg = param->sip_reginfo;
  // This flag is 1 or 2, unlike the 1 or 0 of the flags below, so it must not be tested as a yes
  // or no.
  reg.login_flag = getSipLoginFlag();
  reg.enterForegroundCount = record.enterForegroundCount;
  reg.recallIntent = record.loginIntent ? 1 : 0;
  reg.kroStatus = kro.getKroState();
  reg.firewallStatus = fireWall.getFireWallStatus();
  reg.pvxPort = fireWall.getPvxPort();
  // Asked again because getSipLoginFlag does not reach the question when login is not wanted or a
  // token is being renewed.
  reg.isForcePvx = getIsForcePvx() ? 1 : 0;
  reg.needDetect = detectConfig.needDetect ? 1 : 0;
  reg.siteDetectFinished = m_siteDetectFinished ? 1 : 0;
  reg.isSiteChanged = isSelectedSiteChanged ? 1 : 0;

  int pvxCount = 0;
  std::vector<std::string> pvxIps;
  kro.getPvxServerIps(pvxCount, pvxIps);
  // Addresses beyond the fixed table are dropped: with room for 4 and 6 addresses, the first 4 are
  // written and pvxServerNum becomes 4.
  const std::size_t written = std::min<std::size_t>(pvxIps.size(), ZEL_MAX_PVX_SERVER_NUM);
  for (std::size_t i = 0; i < written; ++i) {
    err += copyText(param->pvxServers[i].ip, pvxIps[i]);
    param->pvxServers[i].port = 0;
  }
  param->pvxServerNum = static_cast<int32_t>(written);
  param->pvxFirewallStatus = fireWall.getFireWallStatus();
  param->pvxServerPort = fireWall.getPvxPort();

  err += copyText(reg.network.user_agent, getSipUserAgent());
  param->isSupportMultiAppLogin = record.isSupportMultiAppLogin ? 1 : 0;
  err += copyText(param->multiAppLoginUserAgent, record.authInfo.getMultiAppLoginUserAgent());
  LOGIC_LOG_WARN << "getIsSupportMultiAppLogin:" << param->isSupportMultiAppLogin
                 << ", userAgent: " << std::string(param->multiAppLoginUserAgent);

  // A missing device id does not stop the hand-over; it is only logged.
  if (commonutil::CommonUtilPrivateManager::GetDeviceGuid(param->deviceId, sizeof(param->deviceId)) != 0) {
    LOGIC_LOG_ERR << "device guid not available";
  }
  const CorpConfigInfo corp = kro.getCorpConfigInfo();
  param->enableDetectMaxBWE = corp.enableDetectMaxBWE ? 1 : 0;
  param->pncTypeDataConf = corp.pncTypeDataConf;
  param->maxBitrateValue = corp.maxBitrateValue;

  // The length is bounded by the field, so the read stays inside it even if the text fills it
  // without a closing null.
  const std::string resultCorpId(param->corpId, strnlen(param->corpId, sizeof(param->corpId)));
  // An empty corpId in the record is not compared. A difference is only logged; the switch itself
  // is announced through isSwitchTemplateOrRegion, which comes from the caller.
  if (!record.authInfo.corpId.empty() && MIRT_StrCmp(record.authInfo.corpId.c_str(), resultCorpId.c_str()) != 0) {
    LOGIC_LOG_WARN << "need switch template from " << resultCorpId << " to " << record.authInfo.corpId;
  }

  err += copyText(param->originKroAddr, record.authInfo.reservedText1);
  // The record may hold several addresses separated by semicolons; the parameter takes the first.
  err += copyText(param->localIp, beforeFirstSemicolon(record.authInfo.localIp));
  err += copyText(param->serverTivraneAddress, kro.getLoginAddress());
  param->serverTivranePort = kro.getLoginPort();
  param->isSwitchTemplateOrRegion = isSwitchTemplateOrRegion ? 1 : 0;
  param->bestDetectIndex = kro.getLoginResultBestDetectIndex();

  // The result is kept while the block is cleaned up. The bridge must be finished with the block
  // when it returns, since its contents are gone right after.
  const int result = bridge.configAndRegisterSip(*param);

  // Has to come before the wipe: it works on what the block holds, and after the wipe it would
  // find only zeros.
  CallConfManager::releaseLoginParamTexts(*param);
  // A plain memset just before the memory is freed may be removed by the optimizer, which would
  // leave the passwords and tokens in the heap; memset_s is meant to prevent that.
  err += memset_s(param.get(), sizeof(tagZelLoginParam), 0, sizeof(tagZelLoginParam));
  param.reset();
  // Failed copies are reported once for the whole hand-over and leave the result of the bridge
  // unchanged.
  if (err != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << err;
  }
  return result;
}

}  // namespace loginlogic

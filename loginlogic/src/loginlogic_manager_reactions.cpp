// Reactions to the components' own state changes: each re-runs the steps of
// the propagation that depend on that component, always ending with the status
// shown to the host, or ends the login when the component gives up.
#include <string>

#include "loginlogic_callconf.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_anonymous_conf.h"

namespace loginlogic {

namespace {

// The handlers react to changes in the kro login, the middle-ground login, the firewall detection,
// SIP, Vantrel and Qel, and a last method takes an anonymous login into its conference. The login
// handlers read the middle-ground flag from the manager's shared record and let it choose their
// steps. The two failure handlers clear loginIntent in that record before they report the error to
// the host. The conference step returns 0 on each path, so its outcome shows in the
// AnonymousJoinConf calls and the entry flags, not in the return value.
constexpr int kFireWallDetecting = 1;
constexpr int kMediaFireWallPvx = 2;
constexpr int kNoPvxPort = -1;
constexpr int kAnonymousPvxUnusable = 411000017;

}  // namespace

void LoginManager::onKroLoginResultChange() {
  notifyUTParamChange();
  notifyFireWallDetectInfoChange();
  const bool middleGround =
      readLoginManagerInfo([](const LoginManagerInfo& record) { return record.authInfo.isMiddleGroundAuth() != 0; });
  // The middle-ground handler makes the same call under the opposite test, so for a given flag
  // value just one of the two login results drives Vantrel.
  if (!middleGround) {
    notifyVantrelInfoChange();
  }
  LOGIC_LOG_INFO << "[callconf] kro login result change!";
  notifyConfImInfoChange();
  notifyCallConfInfoChange(true, false, false);
  notifyConfigChange();
  notifyUIInfoChange();
}

void LoginManager::onKroFailToLogout(int code) {
  const bool middleGround =
      readLoginManagerInfo([](const LoginManagerInfo& record) { return record.authInfo.isMiddleGroundAuth() != 0; });
  if (middleGround) {
    return;  // a middle-ground login ends through its own failure report
  }
  LOGIC_LOG_INFO << "setLoginIntent false";
  // The intent drops before the host is called, so a callback that looks at the record finds the
  // login already given up.
  updateLoginManagerInfo([](LoginManagerInfo& live) { live.loginIntent = false; });
  m_callbackManager.onError(code, std::string());
}

void LoginManager::onMiddleGroundLoginResultChange() {
  notifyUTParamChange();
  notifyKroInfoChange(false, false);
  const bool middleGround =
      readLoginManagerInfo([](const LoginManagerInfo& record) { return record.authInfo.isMiddleGroundAuth() != 0; });
  if (middleGround) {
    notifyVantrelInfoChange();
  }
  notifyConfImInfoChange();
  notifyUIInfoChange();
}

void LoginManager::onMiddleGroundFailToLogout(int code, std::string message) {
  LOGIC_LOG_INFO << "setLoginIntent false";
  updateLoginManagerInfo([](LoginManagerInfo& live) { live.loginIntent = false; });
  m_callbackManager.onError(code, std::move(message));
}

void LoginManager::onFireWallStateChange() {
  // A running detection has no outcome to pass on yet; a status other than 1 goes on to the call
  // configuration.
  if (FireWallDetectManager::getInst().getFireWallStatus() == kFireWallDetecting) {
    LOGIC_LOG_INFO << "in detecting, do noting...";
    return;
  }
  notifyUTParamChange();
  LOGIC_LOG_INFO << "[callconf] firewall detect status change!";
  notifyCallConfInfoChange(false, false, false);
}

void LoginManager::onSipStatusChange() {
  notifyUTParamChange();
  notifyUIInfoChange();
  if (getCallEnable() && AnonymousJoinConf::getInst().getConfServerType() == 0) {
    LOGIC_LOG_INFO << "MCU conf, notifyAnonymousConfInfoChange";
  }
}

void LoginManager::onVantrelStatusChange() { notifyUIInfoChange(); }

void LoginManager::onQelStateChange() {
  LOGIC_LOG_INFO << "[callconf] qel status change!";
  notifyCallConfInfoChange(true, false, false);
}

void LoginManager::distributeAppIdAuthInfo(const AppIdAuthorizeInfo& info) {
  CallConfManager::getInst().distributeAppIdAuthInfo(info);
}

int LoginManager::notifyAnonymousConfInfoChange() {
  // The tests below work on this one copy. It also keeps the old isAnonymous for the log line
  // written just before the record is changed.
  const AuthorizeInfoEnhance auth =
      readLoginManagerInfo([](const LoginManagerInfo& record) { return record.authInfo; });
  LOGIC_LOG_INFO << "[anonymous] notifyAnonymousConfInfoChange, isAnonymous = " << auth.isAnonymous;
  // This return leaves both entry flags as they are, so a later call that finds a conference id
  // can still act on them.
  if (AnonymousJoinConf::getInst().getConfId().empty()) {
    LOGIC_LOG_INFO << "[anonymous] notifyAnonymousConfInfoChange, getConfId = " << true;
    return 0;
  }
  // One flag at 1 is enough: 0 and 1 go on, 0 and 0 stop here.
  if (auth.isEnterConfInAnonyConf != 1 && auth.isJoinConfByLink != 1) {
    return 0;
  }
  const auto enter = [this]() {
    AnonymousJoinConf::getInst().enterAnonymousConf();
    setIsEnterConfInAnonyConf(0);
    setIsJoinConfByLink(0);
  };
  if (auth.isAnonymous != 1) {
    enter();
    return 0;
  }
  FireWallDetectManager& firewall = FireWallDetectManager::getInst();
  // Both conditions must hold: type 2 with port -1 ends the login, while type 2 with another port
  // goes on to the success report.
  if (static_cast<int>(firewall.getMediaFireWallType()) == kMediaFireWallPvx && firewall.getPvxPort() == kNoPvxPort) {
    setIsEnterConfInAnonyConf(0);
    setIsJoinConfByLink(0);
    LOGIC_LOG_INFO << "[anony] anonymous login flag from " << auth.isAnonymous << " >>to>>" << 0;
    // The record stops being anonymous before logoutProc runs, so the logout already works on the
    // changed state.
    updateLoginManagerInfo([](LoginManagerInfo& live) { live.authInfo.isAnonymous = 0; });
    LOGIC_LOG_INFO << "input from login. pvx double port is disable anonymous logout";
    // The cast gives the null its pointer type, which selects the LoginDataGroup constructor for a
    // CompletedCallback pointer.
    logoutProc(LoginDataGroup(static_cast<CompletedCallback*>(nullptr)));
    AnonymousJoinConf::getInst().notifyAnonymousLoginResult(2, kAnonymousPvxUnusable, std::string());
    return 0;
  }
  // Success is reported before the conference is entered, so AnonymousJoinConf knows the login
  // result first.
  AnonymousJoinConf::getInst().notifyAnonymousLoginResult(0, 0, std::string());
  enter();
  return 0;
}

}  // namespace loginlogic

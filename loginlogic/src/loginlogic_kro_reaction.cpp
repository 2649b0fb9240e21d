// How the gateway login reacts to each new login request of the login manager:
// log in, reconnect, log out, or report the standing login again.
#include <memory>
#include <mutex>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_types.h"
#include "qor_login/qor_login_kro.h"

namespace loginlogic {

namespace {
constexpr int kCannotLogIn = 412200004;
constexpr int kNoRowForEvent = 412200008;
}  // namespace

int LoginKRO::doKroLoginInfoChange(const LoginKroInfo& info, bool isLogin) {
  info.toInfoLog();
  std::shared_ptr<LoginKroInfo> oldInfo;
  {
    std::lock_guard<std::mutex> lock(kroInfoMutex);
    oldInfo.reset(loginKroInfo.Clone());
    loginKroInfo = info;
  }
  if (!oldInfo) {
    LOGIC_LOG_ERR << "ptrOldInfo is null";
    return 1;
  }
  const bool oldCan = checkNeedLoginKro(*oldInfo);
  const bool newCan = checkNeedLoginKro(info);
  LOGIC_LOG_INFO << "oldCanLogin = " << oldCan << ", newCanLogin = " << newCan << ", isLogin = " << isLogin;

  if (!newCan) {
    int32_t logoutSn = info.logoutSn;
    runStateMachine(KRO_EVENT_START_LOGOUT, &logoutSn);
    // A login the host asked for that cannot go out is reported as failed,
    // whether or not the previous request could have logged in.
    if (isLogin) {
      LoginManager::getInst().onAccessLoginFailure(kCannotLogIn);
    }
    return 0;
  }
  if (isLogin) {
    startLogin(info);
    return 0;
  }
  if (oldCan && getKroState() == LOGINLOGIC_E_KRO_STATUS_LOGIN_ED) {
    if (isLoginInfoChanged(*oldInfo, info)) {
      LOGIC_LOG_INFO << "needReLogin is true, startReLogin";
      startReLogin(info);
      return 0;
    }
    LOGIC_LOG_INFO << "needReLogin is false, status = LOGINLOGIC_E_KRO_STATUS_LOGIN_ED";
    const std::string refreshToken = getRefreshToken();
    if (!refreshToken.empty()) {
      setThirdPartyAuthToken(refreshToken);
    }
    LoginManager::getInst().onAccessLoginSuccess();
    return 0;
  }
  startReLogin(info);
  return 0;
}

namespace {

// A start that the machine could not take (its action failed) is reported once
// as a login failure; in every state the gateway then rests logged out.
int startAndReportRefusal(LoginKRO& kro, unsigned int event, const LoginKroInfo& info) {
  // A busy machine drops the start without running anything: nothing to report.
  if (LoginKRO::isStateMachineRunning()) {
    return kro.runStateMachine(event, nullptr);
  }
  LoginKroInfo copy(info);
  const int result = kro.runStateMachine(event, &copy);
  LOGIC_LOG_INFO << (event == KRO_EVENT_START_LOGIN ? "startLogin ret = " : "startReLogin ret = ") << result
                 << " currenKroState = " << kro.getKroState();
  if (result != 0) {
    int32_t code = result;
    const int errorResult = kro.runStateMachine(KRO_EVENT_QOR_RETURN_ERROR, &code);
    if (errorResult == kNoRowForEvent) {
      LOGIC_LOG_ERR << "refused start not reported, state " << kro.getKroState();
    }
  }
  return result;
}

}  // namespace

int LoginKRO::startLogin(const LoginKroInfo& info) { return startAndReportRefusal(*this, KRO_EVENT_START_LOGIN, info); }

int LoginKRO::startReLogin(const LoginKroInfo& info) {
  return startAndReportRefusal(*this, KRO_EVENT_START_RECONNECT, info);
}

int LoginKRO::setChannelPartner(const std::string& partner) {
  channelPartner_ = partner;
  return 0;
}

}  // namespace loginlogic

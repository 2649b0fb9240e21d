// Change propagation and login outcomes: every change of the login record ends
// in doLoginManagerInfoChange, which stores it and tells each component in a
// fixed order; the gateway login and the middle ground report back how a login
// ended, and these reports become the host's login result.
#include <array>
#include <cstring>
#include <string>

#include "logiclogic_middle_ground.h"
#include "loginlogic_callconf.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_vantrel.h"
#include "trelisc/securec.h"
#include "zel_utils/log_business.h"
#include "zel_utils/public_util.h"

namespace loginlogic {

namespace {

constexpr int kAuthTypeBindWeChat = 18;
constexpr int kAuthTypeNonce = 15;
constexpr char kIntranetWhiteListKey[] = "zel_intranet";

// Turns a protected secret of the gateway result back into plain text. The
// buffer is wiped after use; a text that cannot be decrypted stays empty.
std::string revealSecret(const SecureString& protectedText) {
  std::array<char, 256> buffer{};
  std::string plain;
  if (!protectedText.empty()) {
    const int result = EncryptUtils::getInst()->Base64DecodeThenDecrypt(
        std::string_view(protectedText.data(), protectedText.size()), buffer.data(),
        static_cast<int>(buffer.size()));
    if (result == 0) {
      plain.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    } else {
      LOGIC_LOG_ERR << "decrypt failed, ret = " << result;
    }
  }
  memset_s(buffer.data(), buffer.size(), 0, buffer.size());
  return plain;
}

enum class KeptUcAccount {
  IfTheUsersOwn,  // reported when it belongs to the login's user (the result's own)
  Never,          // a login no gateway has answered yet
};

// The host's report of a successful login, built from the gateway's stored
// result as it stands.
void reportLoginSuccess(LoginManager& manager, KeptUcAccount keptUcAccount) {
  LOGIC_LOG_INFO << "set isInLogininging false";
  const LoginManagerInfo record = manager.updateLoginManagerInfo([](LoginManagerInfo& live) {
    live.isInLogininging = false;
    live.isRefreshAccessToken = false;
    return live;
  });
  const bool middleGround = record.authInfo.isMiddleGroundAuth() != 0;
  LoginKRO& kro = LoginKRO::getInst();
  const std::string uuid = manager.getUuid();
  LoginCompletedResult completed(uuid,
                                 middleGround ? LOGINLOGIC_E_HAS_IM(1) : static_cast<LOGINLOGIC_E_HAS_IM>(kro.hasIm()),
                                 kro.isBindPhone());

  // The unified-communication account the gateway keeps across a logout is
  // the last user's: this login hears of it only when it is that user's and
  // the stored result is its own (not for a middle-ground success before its
  // gateway login, nor for a speed login, which no gateway has answered yet).
  const std::shared_ptr<LoginResultInfo> result = kro.getLoginResultInfoFor(uuid);
  if (!result) {
    LOGIC_LOG_ERR << "result is null!";
    return;
  }
  if (keptUcAccount == KeptUcAccount::Never) {
    result->dropUcLoginAccount();
  }
  completed.ucLoginAccount = result->ucLoginAccount;
  completed.ucLoginSecret = revealSecret(result->ucLoginSecret);
  completed.ucStatus = result->ucStatus;
  completed.isFreeUser = result->isFreeUser != 0;
  completed.paidAccount = result->paidAccount;
  completed.paidAccountSecret = revealSecret(result->paidAccountSecret);
  completed.grayUser = result->grayUser;
  completed.extValue3 = result->userDataInt1;
  completed.extText4 = result->userDataText4;
  completed.extText1 = result->userDataText2;
  completed.extText2 = result->userDataText3;
  completed.extValue1 = static_cast<int64_t>(result->userDataValue);
  completed.extText5 = result->userDataText8;
  completed.kroToken = result->kroToken;
  completed.refreshToken = result->refreshToken;
  completed.weChatName = result->userDataText5;
  completed.newSiteDomain = result->newSiteDomain;
  completed.thirdAccount = result->thirdAccount;
  completed.utcTime = result->utcTime;
  completed.authDomain = result->userDataText7;
  completed.authType = kro.getLoginKroAuthType();
  completed.isFirstLogin = result->isFirstLogin != 0;
  completed.firstSuccessLogin = result->firstSuccessLogin;

  const std::string proxyServer = manager.updateLoginManagerInfo([&result](LoginManagerInfo& live) {
    if (!result->newSiteDomain.empty() && result->newSiteDomain != live.authInfo.loginAddress) {
      live.authInfo.loginAddress = result->newSiteDomain;
    }
    // Later token logins (refresh types) present this credential.
    live.authInfo.registerToken = result->refreshToken;
    return live.proxyInfo.m_strProxyServer;
  });

  // Old log files go on a thread of the utility module: the login never waits for the disk.
  commonutil::LogBusiness::DoAsyncDelete(0);
  const std::string whiteList = commonutil::PublicUtil::GetUrlFromCommonConfig(kIntranetWhiteListKey);
  if (whiteList.empty()) {
    LOGIC_LOG_ERR << "the sdkCommonConfig sdk config file not font key the zel_intranet .";
  }
  CallConfManager::getInst().setHasZamvelProxy(proxyServer.find(whiteList) != std::string::npos ? 1u : 0u);
  CallConfManager::getInst().transcodeInfoDotData();

  manager.getCallbackManager().onLoginSuccess(completed);
  // The result's secrets live in this copy only until here.
  SecureWipe(completed.ucLoginSecret);
  SecureWipe(completed.paidAccountSecret);
}

}  // namespace

int LoginManager::doLoginManagerInfoChange(const LoginManagerInfo& info, bool isRefreshToGlobal) {
  setLoginManagerInfo(info);
  // Each step reads the live record: an earlier step may have changed it.
  notifyUTParamChange();
  const bool isLogin = readLoginManagerInfo(
      [](const LoginManagerInfo& record) { return record.isInLogininging && record.loginIntent; });
  notifyMiddleGroundInfoChange(isLogin);
  notifyKroInfoChange(isLogin, isRefreshToGlobal);
  notifyFireWallDetectInfoChange();
  notifyVantrelInfoChange();
  notifyConfImInfoChange();
  LOGIC_LOG_INFO << "[callconf] do login";
  notifyCallConfInfoChange(true, false, false);
  notifyConfigChange();
  notifyUIInfoChange();
  return 0;
}

int LoginManager::doReLogin() { return doLoginManagerInfoChange(getLoginManagerInfo(), false); }

void LoginManager::onAccessLoginSuccess() { reportLoginSuccess(*this, KeptUcAccount::IfTheUsersOwn); }

void LoginManager::onSpeedLoginSuccess() { reportLoginSuccess(*this, KeptUcAccount::Never); }

void LoginManager::onAccessLoginFailure(int code) { onAccessLoginFailureWithMessage(code, std::string()); }

void LoginManager::onAccessLoginFailureWithMessage(int code, std::string message) {
  const LoginManagerInfo record = updateLoginManagerInfo([](LoginManagerInfo& live) {
    live.isInLogininging = false;
    return live;
  });
  const AuthorizeInfoEnhance& auth = record.authInfo;
  LOGIC_LOG_INFO << "set isInLogininging false logintype:" << static_cast<int>(auth.authType)
                 << ", loginauthtype:" << auth.loginAuthType
                 << ", isEnterConfInAnonyConf:" << auth.isEnterConfInAnonyConf;
  if (auth.isEnterConfInAnonyConf == 1) {
    setIsEnterConfInAnonyConf(0);
    AnonymousJoinConf::getInst().notifyAnonymousLoginResult(2, static_cast<uint32_t>(code), std::string());
  }
  if (auth.loginAuthType == kAuthTypeBindWeChat) {
    OnBindAccountByWeChatResult(code, 0, message);
    return;
  }
  if (!m_callbackManager.onLoginFailure(code, message, auth.loginAuthType)) {
    m_callbackManager.onError(code, message);
  }
  if (auth.isMobileSLogin != 1) {
    LOGIC_LOG_INFO << "setLoginIntent false";
    updateLoginManagerInfo([](LoginManagerInfo& live) { live.loginIntent = false; });
  }
  if (auth.loginAuthType == kAuthTypeNonce) {
    CallConfManager::getInst().notifyNonceLoginFailed(static_cast<uint32_t>(code));
  }
}

void LoginLogicPrivate::kickout() {
  LoginVantrel& vantrel = LoginVantrel::getInst();
  if (vantrel.hasImLib()) {
    vantrel.kickout();
  }
}

}  // namespace loginlogic

// The login manager and the gateway login while the process exits: the main
// worker is detached, so a middle-ground reply it takes then still reaches the
// manager's outcome handling, the gateway's store and every component the
// manager hands the new state to. An exit handler registered before their
// first use runs after every static built later, which is exactly where such
// a reply would arrive; they must all still be whole there.
//
// Those objects are never destroyed; what they hold of a user's secrets is
// wiped when the module's static objects go, and they stay usable after that.
//
// No fixture: its set-up would build the manager before the handler is
// registered, and the handler would then run while the manager still lives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "logiclogic_middle_ground.h"
#include "loginlogic_confim.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_vantrel.h"
#include "middle_ground_access.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;
using Access = MiddleGroundTestAccess;

constexpr const char* kUuid = "late-reply-user-uuid-0123456789abcdef";

// Never destroyed, like the objects it is registered with.
MiddleGroundHostRecorder* g_host = nullptr;

void TakeLateMiddleGroundReplyOnTheMainWorker() {
  HttpRsp ok = Access::reply(MIDDLEGROUND_CONNECT_LOGIN, 200,
                             R"({"crypt_token":"crypt-token-of-the-late-reply","uid":"uid-late",)"
                             R"("refresh_token":"refresh-token-of-the-late-reply","expires_in":7200})");
  MsgMainThreadMgr::getInst()->PushSyncCmd([&ok] { return LoginMiddleGround::getInst().loginResultProc(ok); });
  const bool reported = g_host->loginResults() == std::vector<int64_t>{0};
  const bool loggedIn = LoginMiddleGround::getInst().getMiddleGroundState() == MIDDLEGROUND_STATE_LOGINED &&
                        !LoginManager::getInst().getLoginManagerInfo().isInLogininging;
  const bool storeWhole = LoginKRO::getInst().getUuid() == kUuid;
  _exit(reported && loggedIn && storeWhole ? 0 : 3);
}

TEST(ManagerExitOrderDeathTest, MiddleGroundReplyDuringExitReachesTheManagerAndTheGateway) {
  EXPECT_EXIT(
      {
        // A handler that hangs on a torn-down lock fails instead of blocking.
        alarm(20);
        std::atexit(TakeLateMiddleGroundReplyOnTheMainWorker);
        g_host = new MiddleGroundHostRecorder;
        LoginManager& manager = LoginManager::getInst();
        manager.getCallbackManager().setLoginResultCallback(g_host);
        manager.updateLoginManagerInfo([](LoginManagerInfo& info) {
          info.authInfo.isNuvlet = true;  // a middle-ground login
          info.authInfo.clientType = 0;
          info.authInfo.username = "a user name longer than the inline buffer";
          info.loginIntent = true;
          info.isInLogininging = true;
        });
        LoginResultInfo stored;
        stored.uuid = kUuid;
        stored.kroToken = "a gateway token longer than the inline buffer";
        LoginKRO::getInst().setLoginResultInfo(&stored);
        Access::setInfo(Access::authCodeInput(443));
        Access::setState(MIDDLEGROUND_STATE_LOGINING);
        Access::setLastSnos(7, 7, 7);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// --- The secrets left at exit --------------------------------------------------------

constexpr const char* kSecret = "secret-value-longer-than-the-inline-buffer";

// Set only in the child that plants the secrets: the parent runs the handler too.
bool g_checkWipeAtExit = false;

// What still holds the planted secret once every static object has gone; the
// readers take the objects' locks, so a wipe that left one held hangs (and the
// alarm fails the test).
std::vector<std::string> SecretsLeft() {
  const std::vector<std::pair<const char*, std::function<bool()>>> holders = {
      {"login record password",
       [] { return LoginManager::getInst().getLoginManagerInfo().authInfo.password == kSecret; }},
      {"login record refresh token",
       [] { return LoginManager::getInst().getLoginManagerInfo().authInfo.registerToken == kSecret; }},
      {"saved request password",
       [] {
         AuthorizeInfoEnhance saved;
         ProxyInfo proxy;
         LoginManager::getInst().getSavedLoginRequest(saved, proxy);
         return saved.password == kSecret || proxy.m_strProxyAccountPswd == kSecret;
       }},
      {"inner proxy password",
       [] { return std::strcmp(LoginManager::getInst().getInnerHttpProxy().password, kSecret) == 0; }},
      {"host status token",
       [] { return LoginManager::getInst().getCallbackManager().getLoginStatusInfo().kroToken == kSecret; }},
      {"gateway request password", [] { return LoginKRO::getInst().getLoginKroInfo()->password == kSecret; }},
      {"gateway result token", [] { return LoginKRO::getInst().getKroToken() == kSecret; }},
      {"gateway refresh token", [] { return LoginKRO::getInst().getRefreshToken() == kSecret; }},
      {"firewall proxy password",
       [] { return FireWallDetectManager::getInst().getDetectInfo().m_proxyInfo.m_strProxyAccountPswd == kSecret; }},
      {"conference IM token", [] { return LoginConfIm::GetInstance()->getLoginInfo().accessToken == kSecret; }},
      {"presence token", [] { return LoginVantrel::getInst().getLoginInfo().authToken == kSecret; }},
  };
  std::vector<std::string> left;
  for (const auto& holder : holders) {
    if (holder.second()) {
      left.push_back(holder.first);
    }
  }
  return left;
}

void CheckWipedAfterStatics() {
  if (!g_checkWipeAtExit) {
    return;
  }
  const std::vector<std::string> left = SecretsLeft();
  for (const std::string& holder : left) {
    std::fprintf(stderr, "still held at exit: %s\n", holder.c_str());
  }
  // The gateway has left the engine and freed its timers with the wipe.
  const bool gatewayShutDown = qor_login_testing::RegisteredCallback() != &LoginKRO::qorLoginCallBack &&
                               LoginKRO::getInst().getTokenTimer() == 0;
  if (!gatewayShutDown) {
    std::fprintf(stderr, "gateway still registered with the engine\n");
  }
  std::fflush(stderr);
  _exit(left.empty() && gatewayShutDown ? 0 : 3);
}

TEST(ManagerExitOrderDeathTest, SecretsAreWipedWhenTheStaticsGoAndTheObjectsStayUsable) {
  EXPECT_EXIT(
      {
        alarm(20);
        LoginManager& manager = LoginManager::getInst();
        LoginManagerInfo record;
        record.authInfo.password = SecureString(kSecret);
        record.authInfo.registerToken = kSecret;
        manager.setLoginManagerInfo(record);
        manager.saveLoginRequest(record.authInfo, ProxyInfo("proxy", 8080, "account", SecureString(kSecret)));
        InnerHttpProxy inner{};
        std::strncpy(inner.password, kSecret, sizeof(inner.password) - 1);
        manager.setInnerHttpProxy(inner);
        LoginStatusInfo status;
        status.kroToken = kSecret;
        manager.getCallbackManager().onLoginStatusInfoChange(status);

        LoginKRO& kro = LoginKRO::getInst();
        ASSERT_EQ(0, kro.init(""));
        LoginKroInfo request;
        request.password = SecureString(kSecret);
        kro.setLoginKroInfo(request);
        LoginResultInfo result;
        result.kroToken = kSecret;
        result.refreshToken = kSecret;
        kro.setLoginResultInfo(&result);

        FireWallDetectInfo detect;
        detect.m_proxyInfo.m_strProxyAccountPswd = SecureString(kSecret);
        FireWallDetectManager::getInst().doDetectFireWall(detect);
        LoginConfImInfo confIm;
        confIm.accessToken = kSecret;
        LoginConfIm::GetInstance()->OnLoginInfoChanged(confIm);
        LoginVantrelInfo presence;
        presence.authToken = SecureString(kSecret);
        LoginVantrel::getInst().doLoginVantrelInfoChange(presence);

        // Every secret is in place before the exit.
        const std::vector<std::string> planted = SecretsLeft();
        if (planted.size() != 11) {
          _exit(4);
        }
        // Runs after the module's static objects, the wipers among them, are gone.
        mirt_testing::SetFinalisationProbe(CheckWipedAfterStatics);
        g_checkWipeAtExit = true;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

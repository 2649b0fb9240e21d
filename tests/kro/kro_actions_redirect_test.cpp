// A redirect from the server sends the same attempt to the host and port it
// names, keeping the attempt's serial number; a redirect without a port goes
// to the standard port of its host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_types.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_login/kro_records.h"
#include "qor_login/testing.h"

namespace {

using namespace loginlogic;

// Feeds the shared LoginKRO a result with a redirect code and URL, then inspects the request
// recorded at the engine. The stored request, the logging-in state and the login serial number
// have to be in place before the result is handed in. The URLs cover an explicit port, a missing
// one and a bracketed IPv6 address.
constexpr const char* kAuthorize = "qor_login_authorize_and_get_userdata";
constexpr int kRedirect = 412100014;

class KroRedirectTest : public manager_testing::ManagerFixture {
 protected:
  static LoginKRO& kro() { return LoginKRO::getInst(); }
  static LoginKroInfo canLogIn() {
    LoginKroInfo info;
    info.loginFlag = 1;
    info.loginKroAuthType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
    info.username = "alice";
    info.password = SecureString("protected");
    info.loginAddress = "gateway.example";
    info.loginPort = 4443;
    info.loginUserAgent = "agent";
    return info;
  }
};

TEST_F(KroRedirectTest, TheRedirectedRequestGoesToTheNamedHostWithTheSameSerialNumber) {
  struct Case {
    const char* url;
    const char* host;
    uint32_t port;
  };
  // The IPv6 host keeps its brackets, so the port is what follows the closing bracket (9443) and
  // not a part of the address.
  const std::vector<Case> cases = {
      {"https://redirect.example:8443/login/path", "redirect.example", 8443},
      {"https://redirect.example/login/path", "redirect.example", 443},
      {"https://[2001:db8::7]:9443/login", "[2001:db8::7]", 9443},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Clearing the record here lets the count of one call below refer to this URL's redirected
    // request alone.
    qor_login_testing::Reset();
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, 1);
    kro().setLoginKroInfo(canLogIn());
    kro().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
    const int loginSno = kro().getLoginSno();
    LoginResultInfo redirect;
    redirect.result = kRedirect;
    redirect.resultType = 1;
    redirect.sno = loginSno;
    redirect.redirectUrl = c.url;
    kro().loginResultProc(redirect);

    EXPECT_EQ(LOGINLOGIC_E_KRO_STATUS_LOGINING, kro().getKroState());
    EXPECT_EQ(loginSno, kro().getLoginSno());
    const auto calls = qor_login_testing::Calls(kAuthorize);
    // A fatal check, because the next line indexes calls[0].
    ASSERT_EQ(1u, calls.size());
    const auto param = calls[0].RecordAs<tagLOGIN_S_AUTHORIZE_PARAM>();
    ASSERT_TRUE(param);
    EXPECT_EQ(std::string(c.host), param->server_addr);
    EXPECT_EQ(c.port, param->server_port);
    EXPECT_EQ(loginSno, param->sno);
    // The default of -1 differs from the expected 1, so an unset current mode would fail here.
    EXPECT_EQ(1, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CURRENT_SERVER_MODE, -1));
  }
}

}  // namespace

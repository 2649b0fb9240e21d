// The host fronts that reach the settings of the login manager, once per
// behaviour: the JSON header and domain-pair commands, the SDK's client type,
// signal proxy, TLS and URL getters, and the start-up setters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LoginSDKInterface.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_service.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_login/testing.h"
#include "zelsdk_capability.h"

namespace loginlogic {
namespace {

constexpr char kSignalProxyKey[] = "LOGIN_MANAGER_SIGNAL_PROXY_GLOBAL_DB_KEY";

class SettingsFrontsTest : public manager_testing::ManagerFixture {
 protected:
  // Takes each waiting text until SendMsgExport returns false. A text belongs to the caller once
  // handed out, so it is freed here inside the loop.
  static void drainReplies() {
    char* text = nullptr;
    while (SendMsgExport(&text)) {
      FreeExportMsg(text);
    }
  }
  // Asks for one byte less than the zero-filled buffer, so the text stays terminated whatever
  // length comes back. A non-zero return becomes "<unset>", which keeps an item that was never set
  // apart from one set to an empty text.
  static std::string textItem(int item) {
    char buffer[64] = {};
    return QorGetGlobalCfg(item, buffer, sizeof(buffer) - 1) == 0 ? std::string(buffer) : "<unset>";
  }
};

TEST_F(SettingsFrontsTest, TheJsonHeaderCommandReachesTheEngineOnlyWithOsNameAndVersion) {
  ProcessRecvMsg("{\"cmd\":25,\"sno\":1,\"param\":{\"version\":\"3.1\",\"appId\":\"app\"}}");
  // The first command carries a version but no osName, so the engine must not have been called at
  // all. The check has to stand before the second command, which does make the call.
  EXPECT_EQ(0u, qor_login_testing::CallCount("qor_login_set_kro_http_header"));
  ProcessRecvMsg(
      "{\"cmd\":25,\"sno\":2,\"param\":{\"version\":\"3.1\",\"appId\":\"app\",\"osName\":\"Linux\","
      "\"deviceModel\":\"box\"}}");
  const auto header = qor_login_testing::CurrentSettings().kroHttpHeader;
  ASSERT_TRUE(header.has_value());
  EXPECT_STREQ("3.1", header->version);
  EXPECT_STREQ("app", header->appId);
  EXPECT_STREQ("Linux", header->osName);
  EXPECT_STREQ("box", header->deviceModel);
  ProcessRecvMsg("{\"cmd\":8,\"sno\":3,\"param\":{\"domain\":\"a.example\",\"ip\":\"10.0.0.1\"}}");
  // The replies are not looked at here; they are taken out so that none stays in the export queue
  // for a later test.
  drainReplies();
}

TEST_F(SettingsFrontsTest, TheSdkClientTypeAndSignalProxyReachTheRecordAndTheDatabase) {
  ZELSDK::tagClientTypeInfo type{1, 1};
  ASSERT_EQ(0, g_stLoginService.login().SetClientType(&type));
  EXPECT_EQ("Mac", textItem(QOR_CFG_ITEM_CLIENT_OS_NAME));
  const LoginManagerInfo record = LoginManager::getInst().getLoginManagerInfo();
  EXPECT_EQ(1, record.authInfo.clientType);
  EXPECT_TRUE(record.authInfo.isNuvlet);

  ASSERT_EQ(0, g_stNetService.SetSignalProxy("10.3.3.3"));
  std::string stored;
  ASSERT_TRUE(LoginManager::queryConfigInfoByKey(kSignalProxyKey, stored));
  // The host was given without a port, and the stored value has ":443" added to it.
  EXPECT_EQ("10.3.3.3:443", stored);
}

TEST_F(SettingsFrontsTest, TheSdkUrlGettersAndTheStartUpSetters) {
  MediaAccessNode node;
  node.msUri = "ms.example";
  // One address has a port and the other has none; both must come back as they were stored, so
  // unlike the signal proxy above no port is added to "ms.example".
  node.pvxUri = "pvx.example:443";
  SiteInfo site;
  site.mediaAccessNodes = {node};
  LoginResultInfo result;
  result.result = 0;
  result.siteInfoList = {site};
  // The getters take only a buffer and its size, so the login result has to be stored before they
  // are called.
  LoginKRO::getInst().setLoginResultInfo(&result);
  char ms[64] = {};
  char pvx[64] = {};
  g_stNetService.GetMsUrl(ms, sizeof(ms));
  g_stNetService.GetPvxUrl(pvx, sizeof(pvx));
  EXPECT_STREQ("ms.example", ms);
  EXPECT_STREQ("pvx.example:443", pvx);

  // The value is larger than 32 bits can hold (4294967295), so a narrowing anywhere on the way to
  // the record would show in the comparison below.
  LoginModule::SetPublishTimestamp(1700000000999ULL);
  LoginModule::SetCfgClientType("room-kit");
  tagZelSupportCapability capability{};
  capability.isSupportGuestWaiting = 1;
  LoginModule::SetLoginClientCapability(&capability);
  const LoginManagerInfo record = LoginManager::getInst().getLoginManagerInfo();
  EXPECT_EQ(1700000000999ULL, record.authInfo.publishTimestamp);
  EXPECT_EQ("room-kit", record.authInfo.cfgClientType);
  const auto sent = qor_login_testing::CurrentSettings().clientCapability;
  ASSERT_TRUE(sent.has_value());
  // The engine receives the capabilities as a sequence rather than as named fields; the guest
  // waiting flag set above arrives at index 9.
  EXPECT_EQ(1u, (*sent)[9]);
}

}  // namespace
}  // namespace loginlogic

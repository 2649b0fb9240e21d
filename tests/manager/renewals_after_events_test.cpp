// Renewals that follow an event: the access token against the global address
// once a global fault is over, and the user data after a conference, which
// first forgets the service template (and, when asked to renew, the stored
// user data but for the proxy choice).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_os_adapter/mirt.h"

namespace {

using namespace loginlogic;

class RenewalsAfterEventsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    manager().setLoginManagerInfo(startRecord());
  }
  static void drain() { ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; })); }
  static LoginManagerInfo startRecord() {
    LoginManagerInfo record;
    record.authInfo.authType = LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE;
    record.authInfo.loginAuthType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
    record.authInfo.loginAddress = "gateway.example";
    record.authInfo.localIp = "10.0.0.9";
    record.authInfo.corpId = "corp-7";
    record.authInfo.regionName = "region-north";
    record.authInfo.confMode = "2";
    return record;
  }
  // The gateway's request is replaced by every propagation: a marker shows
  // whether one ran.
  static void markGatewayRequest() {
    LoginKroInfo marker;
    marker.loginAddress = "marker.example";
    LoginKRO::getInst().setLoginKroInfo(marker);
  }
  static bool propagated() { return LoginKRO::getInst().getLoginKroInfo()->loginAddress != "marker.example"; }
};

TEST_F(RenewalsAfterEventsTest, TheGlobalRenewalGoesToItem74sWholeAddressAsATokenRenewal) {
  const std::string address(255, 'g');
  char item[256] = {0};
  address.copy(item, address.size());
  ASSERT_EQ(0, QorSetGlobalCfg(QOR_CFG_ITEM_FAULT_RENEW_LOGIN_ADDRESS, item, sizeof(item)));
  LoginManagerInfo record = startRecord();
  record.loginIntent = true;
  record.isInLogininging = true;
  manager().setLoginManagerInfo(record);

  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([this] { return manager().refreshAccessTokenToGlobal(); }));
  const LoginManagerInfo renewed = manager().getLoginManagerInfo();
  EXPECT_EQ(address, renewed.authInfo.loginAddress);
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN, renewed.authInfo.authType);
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE, renewed.authInfo.loginAuthType);
  EXPECT_TRUE(renewed.isRefreshAccessToken);
  // The gateway's request carries the marker that sends it back to the global service.
  const std::shared_ptr<LoginKroInfo> request = LoginKRO::getInst().getLoginKroInfo();
  ASSERT_TRUE(request);
  EXPECT_EQ(address, request->loginAddress);
  EXPECT_EQ(17, request->loginKroAuthType);
  EXPECT_TRUE(request->isRefreshToGlobal);
  MsgMainThreadMgr::getInst()->PushSyncCmd([] {
    MIRT_StopRelTimer_Safe(LoginKRO::getInst().getRetryTimer());
    return 0;
  });
}

TEST_F(RenewalsAfterEventsTest, AMiddleGroundLoginKeepsItsTypeInTheGlobalRenewal) {
  LoginManagerInfo record = startRecord();
  record.authInfo.authType = LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE;
  record.authInfo.isNuvlet = true;
  manager().setLoginManagerInfo(record);
  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([this] { return manager().refreshAccessTokenToGlobal(); }));
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, manager().getLoginManagerInfo().authInfo.authType);
}

TEST_F(RenewalsAfterEventsTest, LeavingAConferenceWithoutRenewalOnlyForgetsTheTemplate) {
  markGatewayRequest();
  EXPECT_EQ(0, LoginLogic::getInst().refreshUserDataAfterConf(0));
  drain();
  const LoginManagerInfo record = manager().getLoginManagerInfo();
  EXPECT_EQ("", record.authInfo.corpId);
  EXPECT_EQ("", record.authInfo.regionName);
  EXPECT_EQ("", record.authInfo.confMode);
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE, record.authInfo.authType);
  EXPECT_FALSE(record.isForceFirewallDetect);
  EXPECT_FALSE(propagated());
}

TEST_F(RenewalsAfterEventsTest, LeavingAConferenceWithRenewalResetsTheUserDataButTheProxyChoice) {
  LoginResultInfo stored;
  stored.sipAccount = "sip-account-1";
  stored.sipDomain = "sip.example";
  stored.useGlobalProxy = true;
  stored.useRegionProxy = false;
  stored.useWebsocketProxy = true;
  stored.refreshToken = "refresh-token-kept";
  LoginKRO::getInst().setLoginResultInfo(&stored);
  LoginManagerInfo record = startRecord();
  // Without login intent the gateway would drop its result on the hand-over.
  record.loginIntent = true;
  // A leftover token-renewal mark must not survive into this renewal.
  record.isRefreshAccessToken = true;
  manager().setLoginManagerInfo(record);
  markGatewayRequest();

  EXPECT_EQ(0, LoginLogic::getInst().refreshUserDataAfterConf(1));
  drain();
  const LoginManagerInfo renewed = manager().getLoginManagerInfo();
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_REFRESH_USER_DATA, renewed.authInfo.authType);
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE, renewed.authInfo.loginAuthType);
  EXPECT_FALSE(renewed.isRefreshAccessToken);
  EXPECT_TRUE(renewed.isForceFirewallDetect);
  EXPECT_EQ("", renewed.authInfo.corpId);
  EXPECT_EQ("", renewed.authInfo.regionName);
  EXPECT_EQ("", renewed.authInfo.confMode);
  EXPECT_TRUE(propagated());

  const std::shared_ptr<LoginResultInfo> result = LoginKRO::getInst().getLoginResultInfo();
  ASSERT_TRUE(result);
  EXPECT_EQ("", result->sipAccount);
  EXPECT_EQ("", result->sipDomain);
  EXPECT_TRUE(result->useGlobalProxy);
  EXPECT_FALSE(result->useRegionProxy);
  EXPECT_TRUE(result->useWebsocketProxy);
  // Outside the user data: kept for the renewal itself.
  EXPECT_EQ("refresh-token-kept", result->refreshToken);
}

}  // namespace

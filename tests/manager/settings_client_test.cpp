// Client settings of the facade: item 65 and the terminal type, the capability
// block, the gateway HTTP header, TLS, the multi-app setting, the conference
// flag, the mobile IM status renewal, and the host's stores into the login
// record surviving a worker that sets back a copy taken before them.
#include <gtest/gtest.h>
#include <json/value.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "qor_confctrl/qor_confctrl.h"
#include "qor_confctrl/testing.h"
#include "qor_login/testing.h"
#include "qor_track/testing.h"
#include "zel_conf/testing.h"
#include "zelsdk_capability.h"

namespace loginlogic {
namespace {

// Drives the facade's client setters and checks each one where it takes effect: the login record,
// the configuration items, the calls recorded by the engine, conference and tracking fakes, and
// the log. Some setters finish their work on the main worker, and those tests call settle() before
// they read.
class SettingsClientTest : public manager_testing::ManagerFixture {
 protected:
  // The workspace device switch and the recorded conference calls belong to the fakes, not to the
  // fixture object, so they are reset here to keep them out of the next test.
  void TearDown() override {
    zel_conf_testing::Reset();
    qor_confctrl_testing::Reset();
    ManagerFixture::TearDown();
  }
  // Posts an empty command and waits for it, so that work already queued on the worker is done
  // when this returns.
  static void settle() {
    MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
  }
  // Fetches a new copy on each call. A record held in a local doesn't see later stores, which the
  // copy tests at the end of the file depend on.
  LoginManagerInfo record() { return manager().getLoginManagerInfo(); }
  // A missing item comes back as an empty vector. That differs from an item written with an empty
  // name, which holds one zero byte.
  static std::vector<uint8_t> item(int number) {
    const auto items = qor_cfg::testing::Snapshot();
    const auto found = items.find(number);
    return found == items.end() ? std::vector<uint8_t>() : found->second;
  }
  // The placeholder makes a call that never happened show up as a readable mismatch.
  static std::string terminalTypeSent() {
    const auto call = zel_conf_testing::LastCall("zel_conf_set_terminal_type");
    return call ? call->Field("terminalType") : "<none>";
  }
};

TEST_F(SettingsClientTest, TheClientTypeWritesItsOsNameWithTheZeroAndTheTerminalType) {
  struct Case {
    int32_t clientType;
    std::string osName;
  };
  // 8 and 0 share one name. 12 and -1 have none, yet the item must still be written for them, as
  // the single terminating zero.
  const Case cases[] = {{8, "Windows"}, {0, "Windows"},      {1, "Mac"}, {5, "Android"},
                        {6, "iOS"},     {10, "OpenHarmony"}, {12, ""},   {-1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clientType);
    LoginLogic::getInst().setClientType(c.clientType);
    // The item is compared as raw bytes including the terminator: "Mac" must be stored as four
    // bytes, the last of them zero.
    std::vector<uint8_t> expected(c.osName.begin(), c.osName.end());
    expected.push_back(0);
    EXPECT_EQ(expected, item(QOR_CFG_ITEM_CLIENT_OS_NAME));
    EXPECT_EQ(c.clientType, record().authInfo.clientType);
    // The expected terminal type comes from a separate identity with the same client type. What is
    // tested is that the setter passes that value on to both receivers, not the mapping itself.
    AuthorizeInfoEnhance identity;
    identity.clientType = c.clientType;
    EXPECT_EQ(identity.getTerminalType(), terminalTypeSent());
    // Calls of earlier rounds are still in the list, so only the last one belongs to this client
    // type.
    const auto tracked = qor_track::testing::CallsOf("Track_SetTerminalType");
    ASSERT_FALSE(tracked.empty());
    EXPECT_EQ(identity.getTerminalType(), tracked.back().args["terminalType"].asString());
  }
  // On a workspace device every client type is a cloud desktop.
  zel_conf_testing::SetIsWorkspaceDevice(1);
  // Type 2 is not in the table above, while 0 and 8 are. The workspace switch overrides the type
  // for all three.
  for (int32_t clientType : {0, 2, 8}) {
    LoginLogic::getInst().setClientType(clientType);
    EXPECT_EQ("Cloud-Desktop", terminalTypeSent());
    EXPECT_EQ("Cloud-Desktop",
              qor_track::testing::CallsOf("Track_SetTerminalType").back().args["terminalType"].asString());
  }
}

TEST_F(SettingsClientTest, TheCapabilityBlockTakesTwentyOneOfTheHostsFields) {
  commonlib_testing::LogCapture log;
  LoginLogic::getInst().setClientCapability(nullptr);
  EXPECT_TRUE(log.contains("client capability is null"));
  EXPECT_EQ(0u, qor_login_testing::CallCount("qor_login_set_client_capability"));

  tagZelSupportCapability capability;
  // The copy below reads sizeof(capability) bytes from this array, so the array must be at least
  // as large as the struct. If the struct grows, the 27 has to grow with it.
  uint32_t fields[27];
  for (uint32_t i = 0; i < 27; ++i) fields[i] = i + 1;  // each field holds its own number
  std::memcpy(&capability, fields, sizeof(capability));
  LoginLogic::getInst().setClientCapability(&capability);
  // The log shows 10 because the tenth field was filled with its own number, which ties the named
  // field to its position.
  EXPECT_TRUE(log.contains("input from ui. isSupportGuestWaiting: 10"));
  const auto sent = qor_login_testing::CurrentSettings().clientCapability;
  ASSERT_TRUE(sent.has_value());
  // Fields 14 and 18 to 22 are not passed on: 27 less these six leaves 21. Since each value is its
  // field's number, a shifted or swapped field shows up directly.
  const std::vector<uint32_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 23, 24, 25, 26, 27};
  EXPECT_EQ(expected, std::vector<uint32_t>(sent->begin(), sent->end()));
}

TEST_F(SettingsClientTest, TheGatewayHeaderNeedsOsNameAndVersionAndCarriesTheTypesUserAgent) {
  // The user agent depends on the client type, so type 1 is set before the header and compared
  // with that type's user agent at the end.
  LoginLogic::getInst().setClientType(1);
  // The arguments are version, application id, OS name and device model. Each of these two headers
  // lacks one required text, and neither may reach the engine.
  KroReqHeader noOs("2.0.1", "app", "", "model");
  KroReqHeader noVersion("", "app", "macOS", "model");
  EXPECT_EQ(1, LoginLogic::getInst().setKroHttpHeader(noOs));
  EXPECT_EQ(1, LoginLogic::getInst().setKroHttpHeader(noVersion));
  EXPECT_EQ(0u, qor_login_testing::CallCount("qor_login_set_kro_http_header"));

  // The empty application id is deliberate: unlike the OS name and version, it isn't required and
  // goes through as an empty text.
  KroReqHeader header("2.0.1", "", "macOS", "MacBook");
  // Forces code 6 for one call only. The first call must return the engine's code unchanged and
  // the second succeeds.
  qor_login_testing::ForceResult("qor_login_set_kro_http_header", 6, 1);
  EXPECT_EQ(6, LoginLogic::getInst().setKroHttpHeader(header));
  EXPECT_EQ(0, LoginLogic::getInst().setKroHttpHeader(header));
  const auto sent = qor_login_testing::CurrentSettings().kroHttpHeader;
  ASSERT_TRUE(sent.has_value());
  EXPECT_STREQ("2.0.1", sent->version);
  EXPECT_STREQ("", sent->appId);
  EXPECT_STREQ("macOS", sent->osName);
  EXPECT_STREQ("MacBook", sent->deviceModel);
  AuthorizeInfoEnhance mac;
  mac.clientType = 1;
  EXPECT_EQ(mac.getKroUserAgent(), sent->userAgent);
}

TEST_F(SettingsClientTest, TlsModesUpToThreeReachEveryPartAndTheRecord) {
  // Mode 3 comes last on purpose: the refusals further down check that its values are still in the
  // record.
  for (int32_t mode : {0, 1, 3}) {
    SCOPED_TRACE(mode);
    CertInfoParam cert;
    cert.tlsMode = mode;
    cert.caCertPath = "/etc/ca/mode-" + std::to_string(mode) + ".pem";
    LoginLogic::getInst().SetCertInfo(cert);
    // The engine, the conference control, the tracking and the record are read only after the
    // worker has caught up.
    settle();
    const auto engine = qor_login_testing::CurrentSettings().tls;
    ASSERT_TRUE(engine.has_value());
    EXPECT_EQ(static_cast<uint32_t>(mode), engine->tlsMode);
    EXPECT_EQ(cert.caCertPath, engine->caPath);
    const auto confctrl =
        qor_confctrl_testing::LastCall("qor_confctrl_set_tls_param")->RecordAs<tagCONFCTRL_S_TLS_PARAM>();
    ASSERT_TRUE(confctrl.has_value());
    EXPECT_EQ(static_cast<uint32_t>(mode), confctrl->tlsMode);
    EXPECT_EQ(cert.caCertPath, confctrl->caPath);
    const auto tracked = qor_track::testing::CallsOf("Track_SetCertInfo");
    ASSERT_FALSE(tracked.empty());
    EXPECT_EQ(mode, tracked.back().args["tlsMode"].asInt());
    EXPECT_EQ(cert.caCertPath, tracked.back().args["caPath"].asString());
    EXPECT_EQ(mode, record().authInfo.isVerify);
    EXPECT_EQ(cert.caCertPath, record().authInfo.caPath);
  }
  commonlib_testing::LogCapture log;
  // Taken after the accepted modes, so an unchanged count shows that neither refused mode reached
  // the engine.
  const size_t engineCalls = qor_login_testing::CallCount("qor_login_set_tls_param");
  // One value just above the accepted range and one below zero. The path differs from the stored
  // one, so a partial store would be noticed too.
  for (int32_t refused : {4, -1}) {
    CertInfoParam cert;
    cert.tlsMode = refused;
    cert.caCertPath = "/etc/ca/refused.pem";
    LoginLogic::getInst().SetCertInfo(cert);
  }
  settle();
  EXPECT_TRUE(log.contains("tls mode error! tlsMode:4"));
  EXPECT_EQ(engineCalls, qor_login_testing::CallCount("qor_login_set_tls_param"));
  EXPECT_EQ(3, record().authInfo.isVerify);
  EXPECT_EQ("/etc/ca/mode-3.pem", record().authInfo.caPath);
}

TEST_F(SettingsClientTest, TheMultiAppSettingIsStoredAndRecorded) {
  // True comes before false, so the second round also shows that the setting can be withdrawn.
  for (bool support : {true, false}) {
    LoginLogic::getInst().setIsSupportMultiAppLogin(support);
    EXPECT_EQ(support, record().isSupportMultiAppLogin);
    const auto tracked = qor_track::testing::CallsOf("Track_AddUserTrack");
    ASSERT_FALSE(tracked.empty());
    const Json::Value& args = tracked.back().args;
    EXPECT_EQ("1", args["type"].asString());
    EXPECT_EQ("ut_event_sdk_multi_app_and_none_sip_verify", args["eventName"].asString());
    EXPECT_EQ("", args["code"].asString());
    EXPECT_EQ("", args["detail"].asString());
    // The two entries differ in type: supportMultiAppLogin is a JSON boolean that follows the
    // setting, noneSipVerify the string "true" in both rounds. The comparison of Json values takes
    // the type into account.
    Json::Value expected(Json::objectValue);
    expected["supportMultiAppLogin"] = support;
    expected["noneSipVerify"] = "true";
    EXPECT_EQ(expected, args["body"]);
  }
}

TEST_F(SettingsClientTest, TheConferenceFlagIsStoredOnTheWorkerAndHandedToTheConferenceIm) {
  commonlib_testing::LogCapture log;
  LoginLogic::getInst().setIsInConf(1);
  settle();
  EXPECT_EQ(1, record().isInConf);
  EXPECT_TRUE(log.contains("setIsInConf enter isinconf = 1"));
  EXPECT_TRUE(log.contains("isImDisable: "));
  // How a guest entered is stored by the worker's callers directly.
  manager().setIsEnterConfInAnonyConf(1);
  // No settle() comes before this read, because the manager's own setter stores the value before
  // it returns.
  EXPECT_EQ(1, record().authInfo.isEnterConfInAnonyConf);
  EXPECT_TRUE(log.contains("isEnterConfInAnonyConf from 0 >>to>> 1"));
}

TEST_F(SettingsClientTest, TheMobileImStatusRenewsTheLoginAsARefreshThatIsNoTokenRenewal) {
  struct Case {
    const char* name;
    bool middleGround;
    LOGINLOGIC_E_AUTH_TYPE expectedType;
  };
  // Both records start with the authorisation code type. The gateway login switches authType to
  // the refresh token, while the middle ground keeps it. The original type is expected in
  // loginAuthType in both cases.
  const Case cases[] = {{"gateway", false, LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN},
                        {"middle ground keeps its type", true, LOGINLOGIC_E_AUTH_TYPE_AUTH_CODE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoginManagerInfo start;
    start.authInfo.authType = LOGINLOGIC_E_AUTH_TYPE_AUTH_CODE;
    start.authInfo.isNuvlet = c.middleGround;
    // Starts set, so the false expected below proves that the renewal clears it.
    start.isRefreshAccessToken = true;
    manager().setLoginManagerInfo(start);
    // The last three arguments are the PC, phone and pad states. Using 1, 0, 1 reveals a phone
    // state swapped with either neighbour.
    ASSERT_EQ(0,
              LoginLogicPrivate::getInst().nuvletMobileVantrelStatusChange(LOGINLOGIC_E_IM_STATUS_LOGIN_ED, 1, 0, 1));
    settle();
    const LoginManagerInfo renewed = record();
    EXPECT_EQ(c.expectedType, renewed.authInfo.authType);
    EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_AUTH_CODE, renewed.authInfo.loginAuthType);
    EXPECT_FALSE(renewed.isRefreshAccessToken);
    EXPECT_EQ(2, renewed.nuvletMobileVantrelStatus.vantrelStatus);
    EXPECT_EQ(1, renewed.nuvletMobileVantrelStatus.isPCOnline);
    EXPECT_EQ(0, renewed.nuvletMobileVantrelStatus.isPhoneOnline);
    EXPECT_EQ(1, renewed.nuvletMobileVantrelStatus.isPadOnline);
  }
}

// Each host store, and how to read it back from a record.
struct HostStore {
  const char* name;
  std::function<void()> store;
  // Takes the record as an argument instead of asking the manager, so the caller decides which
  // copy is checked.
  std::function<bool(const LoginManagerInfo&)> holds;
};

// Each value stored here has to differ from the one in a default record. Otherwise holds() would
// succeed even if the store had been lost.
std::vector<HostStore> hostStores() {
  LoginLogic& logic = LoginLogic::getInst();
  return {
      {"cfgClientType", [&logic] { logic.setCfgClientType("room-kit"); },
       [](const LoginManagerInfo& r) { return r.authInfo.cfgClientType == "room-kit"; }},
      {"clientType", [&logic] { logic.setClientType(8); },
       [](const LoginManagerInfo& r) { return r.authInfo.clientType == 8; }},
      {"isNuvlet", [&logic] { logic.setIsNuvlet(true); },
       [](const LoginManagerInfo& r) { return r.authInfo.isNuvlet; }},
      {"publishTimestamp", [&logic] { logic.setPublishTimestamp(1700000000123ULL); },
       [](const LoginManagerInfo& r) { return r.authInfo.publishTimestamp == 1700000000123ULL; }},
      {"origin server", [&logic] { logic.SetOriginServerInfo("origin.example"); },
       [](const LoginManagerInfo& r) { return r.authInfo.reservedText1 == "origin.example"; }},
      {"sink server", [&logic] { logic.SetSinkServerInfo("sink.example"); },
       [](const LoginManagerInfo& r) { return r.authInfo.reservedText2 == "sink.example"; }},
      {"multi-app login", [&logic] { logic.setIsSupportMultiAppLogin(true); },
       [](const LoginManagerInfo& r) { return r.isSupportMultiAppLogin; }},
      {"force firewall detect", [] { LoginManager::getInst().setForceFirewallDetect(true); },
       [](const LoginManagerInfo& r) { return r.isForceFirewallDetect; }},
  };
}

TEST_F(SettingsClientTest, AHostStoreSurvivesAWorkerCopyTakenBeforeIt) {
  for (const HostStore& s : hostStores()) {
    SCOPED_TRACE(s.name);
    // Starts each setter from a default record, so a value left by an earlier entry can't satisfy
    // the check.
    manager().setLoginManagerInfo(LoginManagerInfo());
    LoginManagerInfo copy = record();  // the worker starts a propagation
    // A change made only in the worker's copy. Finding the 7 at the end shows that the copy was
    // taken over and the host's store merged into it.
    copy.enterForegroundCount = 7;
    s.store();                            // the host stores meanwhile
    // The copy still has the old value of the field just stored. Writing it back as a plain
    // overwrite would lose the host's store.
    manager().setLoginManagerInfo(copy);  // the worker sets its copy back
    EXPECT_TRUE(s.holds(record()));
    EXPECT_EQ(7, record().enterForegroundCount);
  }
  // All at once, through a renewal on the worker.
  manager().setLoginManagerInfo(LoginManagerInfo());
  // Taken before any of the stores, so it is out of date in every field the list covers when the
  // worker renews with it.
  LoginManagerInfo copy = record();
  for (const HostStore& s : hostStores()) s.store();
  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd(
                   [this, &copy] { return manager().doLoginManagerInfoChange(copy, false); }));
  for (const HostStore& s : hostStores()) {
    EXPECT_TRUE(s.holds(record())) << s.name;
  }
}

TEST_F(SettingsClientTest, AWorkerCopyTakenAfterAStoreDecidesThatField) {
  manager().setForceFirewallDetect(true);
  // The copy is taken after the store and so already contains it. Its later false is therefore a
  // decision of the worker and must win, unlike the outdated value in the test above.
  LoginManagerInfo copy = record();
  copy.isForceFirewallDetect = false;  // the worker consumed the forced detection
  manager().setLoginManagerInfo(copy);
  EXPECT_FALSE(record().isForceFirewallDetect);
  // A record built afresh replaces everything, stores included.
  LoginLogic::getInst().setClientType(8);
  manager().setLoginManagerInfo(LoginManagerInfo());
  // Sets back a copy taken after the replacement. If the store of 8 were still kept for merging,
  // it would reappear here.
  manager().setLoginManagerInfo(record());
  EXPECT_EQ(0, record().authInfo.clientType);
}

}  // namespace
}  // namespace loginlogic

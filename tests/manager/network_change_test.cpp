// A new local address or proxy and a return to the foreground, from the facade
// through the main worker: what is compared, what the conference module and
// telemetry hear, the renewal type of the propagated copy, and the retry ladder
// cut short by the foreground. Also the access description of the address that
// the gateway login hands on after a success.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_service.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_confctrl/testing.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"
#include "zel_conf/testing.h"
#include "zel_utils/testing.h"
#include "zelsdk_login.h"

namespace {

using namespace loginlogic;

// The JSON test spells out the new address and the proxy password inside its command text, so a
// change to these constants has to be made there as well.
constexpr char kOldAddress[] = "10.0.0.9";
constexpr char kNewAddress[] = "10.0.0.77";
constexpr char kProxyPassword[] = "proxy-password-6180339887";
// Handed to LogStream::FilterWord to build the expected telemetry text, so it must be the same
// rule that the module applies to a local address.
constexpr int kRuleLocalAddress = 3;

class NetworkChangeTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(7000000);
    zel_conf_testing::Reset();
    qor_confctrl_testing::Reset();
    // Written after the base set-up, so each test begins with the same address, proxy and
    // foreground count in the shared manager.
    manager().setLoginManagerInfo(startRecord());
  }
  void TearDown() override {
    // A test may leave a retry armed in the one LoginKRO object. It is stopped while the manual
    // clock still holds, so it cannot fire once real time is back.
    MIRT_StopRelTimer_Safe(LoginKRO::getInst().getRetryTimer());
    mirt_testing::UseRealClock();
    zel_conf_testing::Reset();
    ManagerFixture::TearDown();
  }
  static void drain() { ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; })); }
  static LoginManagerInfo startRecord() {
    LoginManagerInfo record;
    record.authInfo.authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
    record.authInfo.loginAuthType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
    record.authInfo.localIp = kOldAddress;
    record.authInfo.username = "alice";
    // Starts at 4 instead of 0, so a counted foreground shows as 5 and cannot be confused with a
    // freshly reset record.
    record.enterForegroundCount = 4;
    record.proxyInfo = protectedProxy("proxy.corp.example", 3128);
    return record;
  }
  // A proxy as the host hands it: password in clear.
  static ProxyInfo proxy(const std::string& server, int port) {
    return ProxyInfo(server, port, "proxy-user", SecureString(kProxyPassword));
  }
  // The same proxy as the record keeps it: password protected.
  static ProxyInfo protectedProxy(const std::string& server, int port) {
    // The length is passed along with the text, so the protected password is taken whole and does
    // not depend on a terminator.
    const std::string text = EncryptUtils::getInst()->EncryptToString(kProxyPassword);
    return ProxyInfo(server, port, "proxy-user", SecureString(text.data(), text.size()));
  }
  // Track_AddUserTrack carries other events too, so only calls with this event name add to the
  // count.
  static size_t networkEvents() {
    size_t count = 0;
    for (const auto& call : qor_track::testing::CallsOf("Track_AddUserTrack")) {
      count += call.args["eventName"].asString() == "ut_event_sdk_network_changed" ? 1 : 0;
    }
    return count;
  }
  void writeIntranetValue(const std::string& value) {
    const std::string path = tempDir() + "/common.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed over. The value goes into the JSON text unescaped and must not contain
    // quotes or backslashes.
    std::ofstream(path) << R"({"zel_intranet":")" << value << R"("})";
    commonutil::testing::SetCommonConfigPath(path);
  }
};

TEST_F(NetworkChangeTest, TheSameAddressChangesNothingButStillReachesConferenceAndTelemetry) {
  commonlib_testing::LogCapture log;
  EXPECT_EQ(0, LoginLogic::getInst().networkChange(kOldAddress));
  drain();
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("ip not change"));
  // The comparison on the worker ends the matter for an equal address: no flag, no notice to the
  // conference module and no network event.
  EXPECT_EQ(0, manager().getLoginManagerInfo().authInfo.isNetworkChanged);
  EXPECT_EQ(0u, zel_conf_testing::CallCount("NotifyConfSdkIpChanged"));
  EXPECT_EQ(0u, networkEvents());
  // Told on the host's thread before the worker compared anything.
  const auto setIp = zel_conf_testing::LastCall("zel_conf_set_local_ip");
  ASSERT_TRUE(setIp.has_value());
  EXPECT_EQ(kOldAddress, setIp->fields.at("addr"));
  const auto track = qor_track::testing::CallsOf("track_set_local_addr");
  ASSERT_EQ(1u, track.size());
  // The conference module receives the address as it is, telemetry only its filtered form, so the
  // expected text is built with the same filter.
  EXPECT_EQ(LogStream::FilterWord(kOldAddress, kRuleLocalAddress), track[0].args["localAddr"].asString());
}

TEST_F(NetworkChangeTest, ANewAddressTellsTheConferenceModuleAndPropagatesWithTheFlagSet) {
  EXPECT_EQ(0, LoginLogic::getInst().networkChange(kNewAddress));
  drain();
  const LoginManagerInfo record = manager().getLoginManagerInfo();
  EXPECT_EQ(kNewAddress, record.authInfo.localIp);
  EXPECT_EQ(1, record.authInfo.isNetworkChanged);
  // This notice follows from the comparison on the worker, unlike zel_conf_set_local_ip, which is
  // called for an unchanged address as well.
  EXPECT_EQ(1u, zel_conf_testing::CallCount("NotifyConfSdkIpChanged"));
  EXPECT_EQ(1u, networkEvents());
  // The gateway's site detection clears the flag once it has looked.
  manager().resetIsNetworkChange();
  EXPECT_EQ(0, manager().getIsNetworkChange());
}

// The proxy form: compared with address and proxy, the conference module never
// told, the intranet flag of the new proxy written to item 24.
TEST_F(NetworkChangeTest, TheProxyFormComparesBothAndRewritesTheIntranetFlag) {
  struct Case {
    const char* name;
    const char* address;
    const char* server;
    int port;
    const char* intranet;  // null: no common configuration at all
    bool propagates;
    int item24;
  };
  // With the value ".corp.example", proxy.corp.example gives 1 and proxy.elsewhere.net gives 0.
  // Without a configuration file the same foreign proxy gives 1. The first case keeps the preset
  // -5, because the flag is rewritten only when address or proxy differ.
  const Case cases[] = {
      {"nothing changed", kOldAddress, "proxy.corp.example", 3128, nullptr, false, -5},
      {"another port only", kOldAddress, "proxy.corp.example", 8080, ".corp.example", true, 1},
      {"another proxy outside the intranet", kOldAddress, "proxy.elsewhere.net", 3128, ".corp.example", true, 0},
      {"no intranet value: every proxy counts", kOldAddress, "proxy.elsewhere.net", 3128, nullptr, true, 1},
      {"a new address with the same proxy", kNewAddress, "proxy.corp.example", 3128, ".corp.example", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The manager keeps what the previous case wrote, so the old address and proxy are put back;
    // otherwise the comparison would start from the wrong values.
    manager().setLoginManagerInfo(startRecord());
    zel_conf_testing::Reset();
    qor_track::testing::ClearJournal();
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_PROXY_IN_INTRANET_WHITELIST, -5);
    if (c.intranet != nullptr) {
      writeIntranetValue(c.intranet);
    } else {
      // Points to a file that does not exist, so the common.json written by an earlier case is not
      // read again.
      commonutil::testing::SetCommonConfigPath(tempDir() + "/missing.json");
    }
    commonlib_testing::LogCapture log;
    ProxyInfo given = proxy(c.server, c.port);
    // The host gives the password in clear while the record holds it protected. The first case
    // still has to count as unchanged, so the two forms must be made comparable before they are
    // compared.
    EXPECT_EQ(0, LoginLogic::getInst().networkChange(c.address, given));
    drain();
    commonlib_testing::FlushLog();

    const LoginManagerInfo record = manager().getLoginManagerInfo();
    EXPECT_EQ(!c.propagates, log.contains("ip and proxy not change."));
    EXPECT_EQ(c.propagates ? 1 : 0, record.authInfo.isNetworkChanged);
    EXPECT_EQ(c.address, record.authInfo.localIp);
    // Whichever way the comparison went, the record must end up with the protected form of the
    // proxy that was given.
    EXPECT_TRUE(record.proxyInfo.equal(protectedProxy(c.server, c.port)));
    // -5 means the item was not written, and the read default -9 would show that it is missing.
    EXPECT_EQ(c.item24, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_PROXY_IN_INTRANET_WHITELIST, -9));
    EXPECT_EQ(0u, zel_conf_testing::CallCount("NotifyConfSdkIpChanged"));
    // The address-only form calls this one and the telemetry setter for each address it is given;
    // the proxy form calls neither, not even for a new address.
    EXPECT_EQ(0u, zel_conf_testing::CallCount("zel_conf_set_local_ip"));
    EXPECT_TRUE(qor_track::testing::CallsOf("track_set_local_addr").empty());
    EXPECT_EQ(c.propagates ? 1u : 0u, networkEvents());
    // The clear password went through the whole call, so this guards each line logged on the way.
    EXPECT_FALSE(log.contains(kProxyPassword));
  }
}

// Both renewals take the refresh token (11) when the gateway holds one or the
// global-fault check runs, remember the old type, and are no token renewal; a
// middle-ground login keeps its own type.
TEST_F(NetworkChangeTest, RenewalsUseTheRefreshTokenTypeWithoutMarkingATokenRenewal) {
  struct Case {
    const char* name;
    LOGINLOGIC_E_AUTH_TYPE authType;
    bool middleGround;
    const char* refreshToken;
    int item115;
    LOGINLOGIC_E_AUTH_TYPE expectedType;
    int32_t expectedLoginAuthType;
    bool expectedTokenRenewal;
  };
  // The first two cases end with type 11 for different reasons, a held token and the item set to
  // 1, and keep the old type in loginAuthType. In the third nothing is rewritten: loginAuthType is
  // still ACCOUNT from startRecord and the mark stays true. The fourth keeps its type although a
  // token is there, yet the old type is remembered and the mark cleared.
  const Case cases[] = {
      {"refresh token", LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE, false, "refresh-token-1", 0, LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN,
       LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE, false},
      {"global fault check", LOGINLOGIC_E_AUTH_TYPE_APPID, false, "", 1, LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN,
       LOGINLOGIC_E_AUTH_TYPE_APPID, false},
      {"neither: type left alone", LOGINLOGIC_E_AUTH_TYPE_APPID, false, "", 0, LOGINLOGIC_E_AUTH_TYPE_APPID,
       LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, true},
      {"middle ground keeps its type", LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, true, "refresh-token-1", 0,
       LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, false},
  };
  struct Trigger {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*run)();
  };
  const Trigger triggers[] = {
      {"network change", [] { LoginLogic::getInst().networkChange(kNewAddress); }},
      {"foreground", [] { LoginLogic::getInst().enterForeground(false); }},
  };
  // Both triggers go through all four cases, which makes eight runs that must follow the same
  // rule.
  for (const Trigger& trigger : triggers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(trigger.name) + ": " + c.name);
      LoginManagerInfo record = startRecord();
      record.authInfo.authType = c.authType;
      record.authInfo.isNuvlet = c.middleGround;
      // A leftover mark of an earlier token renewal shows whether the rule
      // rewrites it.
      record.isRefreshAccessToken = true;
      // The record starts from the old address each time, so the network trigger with the new
      // address is a real change in each run.
      manager().setLoginManagerInfo(record);
      LoginResultInfo result;
      result.refreshToken = c.refreshToken;
      // The renewal looks for the token in the gateway's result and not in the manager's record,
      // so it is placed there.
      LoginKRO::getInst().setLoginResultInfo(&result);
      // Written for each case, also when it is 0, so the 1 of the fault-check case does not reach
      // the next one.
      QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, c.item115);

      trigger.run();
      drain();
      const LoginManagerInfo renewed = manager().getLoginManagerInfo();
      EXPECT_EQ(c.expectedType, renewed.authInfo.authType);
      EXPECT_EQ(c.expectedLoginAuthType, renewed.authInfo.loginAuthType);
      EXPECT_EQ(c.expectedTokenRenewal, renewed.isRefreshAccessToken);
    }
  }
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0);
}

TEST_F(NetworkChangeTest, OnlyAForegroundThatDropsTheConferenceResultClearsIt) {
  // The argument says whether the conference result is kept: true leaves it, false clears it. Both
  // calls are counted, which takes the counter from 4 to 5 and then to 6.
  EXPECT_EQ(0, LoginLogic::getInst().enterForeground(true));
  drain();
  EXPECT_EQ(0u, zel_conf_testing::CallCount("CleanLoginResult"));
  EXPECT_EQ(5, manager().getLoginManagerInfo().enterForegroundCount);

  EXPECT_EQ(0, LoginLogic::getInst().enterForeground(false));
  drain();
  EXPECT_EQ(1u, zel_conf_testing::CallCount("CleanLoginResult"));
  EXPECT_EQ(6, manager().getLoginManagerInfo().enterForegroundCount);

  // The background changes nothing.
  EXPECT_EQ(0, LoginLogic::getInst().enterBackground());
  drain();
  EXPECT_EQ(6, manager().getLoginManagerInfo().enterForegroundCount);
}

// While the gateway logs in, the foreground renews only when a retry waits
// beyond the first two back-off steps, and then it cuts that wait short.
TEST_F(NetworkChangeTest, AForegroundDuringALoginCutsOnlyALateRetryShort) {
  struct Case {
    int index;  // the back-off step the retry waits at
    bool renews;
  };
  // Steps 0 and 1 are the two that the foreground leaves to run out; step 3 lies beyond them.
  const Case cases[] = {{0, false}, {1, false}, {3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "retry index " << c.index);
    manager().setLoginManagerInfo(startRecord());
    LoginKRO& kro = LoginKRO::getInst();
    // The same code as the failure fed in below. It keeps a login started by the renewal from
    // succeeding, which would change the state under test.
    qor_login_testing::ForceResult("qor_login_authorize_and_get_userdata", 412100001);
    // The gateway's state is changed on the worker, where its commands run too, so the test does
    // not race with them. Capturing by reference is fine because the push waits until the lambda
    // has finished.
    ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([&kro, &c] {
      kro.setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
      LoginKroInfo info;
      info.loginFlag = 1;
      info.loginAddress = "gateway.example";
      // Lets the failure arm a retry instead of ending the login; the test depends on that waiting
      // retry.
      info.autoReTryWhenLoginTimeout = 1;
      kro.setLoginKroInfo(info);
      LoginResultInfo failure;
      failure.result = 412100001;
      const int failed = kro.runStateMachine(KRO_EVENT_LOGIN_FAIL, &failure);
      // Set after the failure event, so that the case's own step is the one the foreground finds,
      // whatever index the event left.
      kro.setRetryIndex(c.index);
      return failed;
    }));
    ASSERT_TRUE(kro.isRetryPending());
    // The timer is looked up by its name, so this text must match the name LoginKRO gives it.
    // Exactly one has to be armed, or the zero expected later would prove nothing.
    const size_t armedBefore = mirt_testing::ActiveTimers("loginlogic::LoginKRO::LoginKRO").size();
    ASSERT_EQ(1u, armedBefore);

    commonlib_testing::LogCapture log;
    LoginLogic::getInst().enterForeground(true);
    drain();
    commonlib_testing::FlushLog();
    // A foreground that is turned away is not even counted: the number stays at 4 for steps 0 and
    // 1 and becomes 5 only for step 3.
    EXPECT_EQ(c.renews ? 5 : 4, manager().getLoginManagerInfo().enterForegroundCount);
    EXPECT_EQ(!c.renews, log.contains("kro islogining"));
    EXPECT_EQ(!c.renews, kro.isRetryPending());
    // Cutting the wait short also starts the ladder again: for step 3 the index returns to 0 and
    // no timer is left armed, while steps 0 and 1 keep both index and timer.
    EXPECT_EQ(c.renews ? 0 : c.index, kro.getRetryIndex());
    EXPECT_EQ(c.renews ? 0u : 1u, mirt_testing::ActiveTimers("loginlogic::LoginKRO::LoginKRO").size());

    // Puts the shared gateway object back for the next case, again on the worker. The timer is
    // stopped first, so no retry can start while state and index are being reset.
    ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([&kro] {
      MIRT_StopRelTimer_Safe(kro.getRetryTimer());
      kro.setKroState(LOGINLOGIC_E_KRO_STATUS_UNLOGIN);
      kro.setRetryIndex(0);
      return 0;
    }));
    // Removes the forced engine result, which would otherwise apply to later logins too.
    qor_login_testing::Reset();
  }
}

// The JSON fronts: command 5 with a proxy, command 2 back to the foreground.
TEST_F(NetworkChangeTest, TheJsonCommandsReachTheWorker) {
  // The two literals are joined by the compiler into one JSON text. The password is in clear here,
  // and the record is expected to hold it protected.
  ProcessRecvMsg(R"({"cmd":5,"sno":1,"param":{"local_ip":"10.0.0.77","proxy_addr":"proxy.other.example",)"
                 R"("proxy_port":8080,"proxy_account":"proxy-user","proxy_pwd":"proxy-password-6180339887"}})");
  drain();
  LoginManagerInfo record = manager().getLoginManagerInfo();
  EXPECT_EQ(kNewAddress, record.authInfo.localIp);
  EXPECT_TRUE(record.proxyInfo.equal(protectedProxy("proxy.other.example", 8080)));
  // Although the address is new, the conference module is not told, so the command behaves like
  // the proxy form of networkChange.
  EXPECT_EQ(0u, zel_conf_testing::CallCount("NotifyConfSdkIpChanged"));

  // Has no parameters and acts like enterForeground(false): it is counted, 4 to 5, and clears the
  // conference result once.
  ProcessRecvMsg(R"({"cmd":2,"sno":2})");
  drain();
  EXPECT_EQ(5, manager().getLoginManagerInfo().enterForegroundCount);
  EXPECT_EQ(1u, zel_conf_testing::CallCount("CleanLoginResult"));
  char* text = nullptr;
  // The commands may leave replies in the export queue, which would be found by a later test. Each
  // text taken out has to be released with FreeExportMsg, and the loop ends when no more is handed
  // out.
  while (SendMsgExport(&text)) {
    FreeExportMsg(text);
  }
}

// The access descriptions the host registers for its addresses.
class AccessList : public ZELSDK::IAccessInfoList {
 public:
  explicit AccessList(std::vector<ZELSDK::tagAccessInfo> items) : items_(std::move(items)) {}
  uint32_t GetCount() override { return static_cast<uint32_t>(items_.size()); }
  // Copies the entry into the caller's structure. The index is used as given, so it has to stay
  // below GetCount().
  void GetItem(uint32_t index, ZELSDK::tagAccessInfo* item) override { *item = items_[index]; }

 private:
  std::vector<ZELSDK::tagAccessInfo> items_;
};

TEST_F(NetworkChangeTest, OnlyARegisteredAddressHandsItsAccessDescriptionOn) {
  // Zero-filled first, so the fields not written below hold no stray values; snprintf then keeps
  // each text within its array and terminated.
  ZELSDK::tagAccessInfo item{};
  std::snprintf(item.ip, sizeof(item.ip), "%s", kNewAddress);
  std::snprintf(item.access, sizeof(item.access), "%s", "wifi-5g");
  AccessList list({item});
  ASSERT_EQ(0, LoginModule::GetNetService()->UpdateAccessDesc(&list));
  qor_track::testing::ClearJournal();  // the registration tells telemetry itself

  // Only the new address was registered, so the lookup for the old one finds nothing and neither
  // receiver is called.
  manager().UpdateLocalIpAccessType(kOldAddress);
  EXPECT_EQ(0u, qor_confctrl_testing::CallCount("qor_confctrl_update_global_access"));
  EXPECT_TRUE(qor_track::testing::CallsOf("Track_UpdateAccessDesc").empty());

  // One lookup serves two receivers: the text stored with the address reaches conference control
  // and telemetry unchanged.
  manager().UpdateLocalIpAccessType(kNewAddress);
  const auto confctrl = qor_confctrl_testing::LastCall("qor_confctrl_update_global_access");
  ASSERT_TRUE(confctrl.has_value());
  EXPECT_EQ("wifi-5g", confctrl->RecordText());
  const auto track = qor_track::testing::CallsOf("Track_UpdateAccessDesc");
  ASSERT_EQ(1u, track.size());
  EXPECT_EQ("wifi-5g", track[0].args["desc"].asString());

  // Gives the service a null list in place of the local one, which goes out of scope here while
  // the service lives on.
  LoginModule::GetNetService()->UpdateAccessDesc(nullptr);
}

}  // namespace

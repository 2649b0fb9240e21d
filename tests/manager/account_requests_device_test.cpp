// Device activation, SIP status, enterprise and registration-server requests of
// the registration service, and the facade's change of a registration password,
// driven through the facade: what each sends, the order and independence of
// the three registration-server settings, refusals and secrets.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine_records.h"
#include "loginlogic.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/qor_login_account.h"
#include "qor_login/qor_login_kro.h"

namespace {

using namespace loginlogic;
using manager_testing::OnlyRecord;
namespace engine = qor_login_testing;

constexpr char kProxyPassword[] = "Px-51aa0e93";

class AccountRequestsDeviceTest : public manager_testing::HostedManagerFixture {
 protected:
  void registerHost() override { host_.registerTargets(false, false, true, false); }
  static LoginLogic& facade() { return LoginLogic::getInst(); }
  static DeviceInfoForActive device() {
    DeviceInfoForActive info;
    info.activeCode = "ACT-1234";
    info.sn = "SN0042";
    info.deviceModel = "M1";
    info.deviceName = "Room 4";
    info.deviceVersion = "2.1.0";
    info.deviceSize = 65;
    info.deviceChannel = "ch";
    info.isQueryTwoPlatformQrCode = true;
    info.privacyPolicyVersion = "pp3";
    info.isSmartRoom = true;
    return info;
  }
  static ServerParam server(int port = 443, int isVerify = 1) {
    ServerParam s;
    s.serverAddress = "reg.example.net";
    s.serverPort = port;
    s.isVerify = isVerify;
    s.caPath = "/etc/ca.pem";
    return s;
  }
  static ProxyInfo proxy(const std::string& password = kProxyPassword) {
    return ProxyInfo("10.1.2.3", 8080, "proxy-user", SecureString(password.c_str()));
  }
};

TEST_F(AccountRequestsDeviceTest, MissingInputIsReportedThroughTheOperationsRelay) {
  struct Case {
    const char* label;
    std::function<int32_t()> call;
    const char* delivered;
  };
  const std::vector<Case> cases = {
      {"activation without sn",
       [] {
         DeviceInfoForActive info = device();
         info.sn.clear();
         return facade().activeByCode(info);
       },
       "result OnActiveByCodeResult(412200002, \"\", {ActiveByCodeRspInfo})"},
      {"activation without code",
       [] {
         DeviceInfoForActive info = device();
         info.activeCode.clear();
         return facade().activeByCode(info);
       },
       "result OnActiveByCodeResult(412200002, \"\", {ActiveByCodeRspInfo})"},
      {"QR code without sn",
       [] {
         DeviceInfoForActive info;
         return facade().queryActiveQrCode(info);
       },
       "result OnQueryActiveQrCodeResult(412200002, \"\", {QueryQrCodeRspInfo})"},
      {"QR detail without token", [] { return facade().queryActiveQrCodeDetail(""); },
       "result OnQueryActiveQrCodeDetailFailed(412200002, \"\", {QueryQrCodeDetailRspInfo})"},
      {"SIP status without sn",
       [] {
         SipRegisterStatus status;
         return facade().reportSipRegisterStatus(status);
       },
       "result OnReportSipRegisterStatusResult(412200002, \"\")"},
      {"enterprise without name",
       [] {
         RegisterCorpParam p;
         p.authToken = "t";
         return facade().registerCorp(p);
       },
       "result OnRegisterCorpResult(412200002, \"\", \"\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    journal_.clear();
    EXPECT_EQ(1, c.call());
    const auto deliveries = journal_.deliveries();
    ASSERT_EQ(1u, deliveries.size());
    EXPECT_EQ(c.delivered, deliveries[0].entry);
    EXPECT_EQ(std::this_thread::get_id(), deliveries[0].thread);
    EXPECT_TRUE(engine::Calls().empty());
  }
}

TEST_F(AccountRequestsDeviceTest, ActivationAndQrCodeQueryShareTheRecordEachWithItsOwnField) {
  DeviceInfoForActive info = device();
  EXPECT_EQ(0, facade().activeByCode(info));
  const auto active = OnlyRecord<tagLOGIN_S_DEVICE_ACTIVE_INFO>("qor_login_active_by_code");
  EXPECT_STREQ("ACT-1234", active.activeCode);
  EXPECT_STREQ("SN0042", active.sn);
  EXPECT_STREQ("M1", active.deviceModel);
  EXPECT_STREQ("Room 4", active.deviceName);
  EXPECT_STREQ("2.1.0", active.deviceVersion);
  EXPECT_EQ(65u, active.deviceSize);
  EXPECT_STREQ("ch", active.deviceChannel);
  EXPECT_EQ(0u, active.isQueryTwoPlatformQrCode);
  EXPECT_STREQ("pp3", active.privacyPolicyVersion);
  EXPECT_EQ(1u, active.isSmartRoom);

  info.activeCode.clear();
  EXPECT_EQ(0, facade().queryActiveQrCode(info));
  const auto call = engine::LastCall("qor_login_query_active_qr_code");
  ASSERT_TRUE(call.has_value());
  const std::vector<unsigned char> zeros(30, 0);
  EXPECT_EQ(0, std::memcmp(zeros.data(), call->record.data(), zeros.size()));
  const auto query = call->RecordAs<tagLOGIN_S_DEVICE_ACTIVE_INFO>().value();
  EXPECT_STREQ("SN0042", query.sn);
  EXPECT_EQ(1u, query.isQueryTwoPlatformQrCode);

  EXPECT_EQ(0, facade().queryActiveQrCodeDetail("qr-token"));
  EXPECT_EQ("qr-token", engine::LastCall("qor_login_query_active_qr_code_detail")->RecordText());

  SipRegisterStatus status;
  status.sn = "SN0042";
  status.deviceVersion = "2.1.0";
  status.isRegisterSucceed = true;
  EXPECT_EQ(0, facade().reportSipRegisterStatus(status));
  const auto sip = engine::LastCall("qor_login_report_sip_register_status");
  ASSERT_TRUE(sip.has_value());
  EXPECT_STREQ("SN0042", sip->RecordAs<tagLOGIN_S_SIP_REGISTER_STATUS>()->sn);
  uint32_t succeeded = 0;
  std::memcpy(&succeeded, sip->record.data() + 164, sizeof(succeeded));
  EXPECT_EQ(1u, succeeded);
}

TEST_F(AccountRequestsDeviceTest, EnterpriseRegistrationSendsTheMappedScaleAndTradeCode) {
  struct Case {
    int scale;
    int trade;
    const char* scaleName;
    const char* tradeCode;
  };
  for (const Case& c : {Case{1, 1, "MINI", "AA"}, Case{5, 17, "EXTRA-LARGE", "AQ"}, Case{0, 18, "", ""}}) {
    SCOPED_TRACE(c.trade);
    engine::Reset();
    RegisterCorpParam p;
    p.authToken = "auth";
    p.corpName = "Acme";
    p.scale = c.scale;
    p.trade = c.trade;
    p.channelPartner = "cp";
    EXPECT_EQ(0, facade().registerCorp(p));
    const auto r = OnlyRecord<tagLOGIN_S_REGISTER_CORP>("qor_login_register_corp");
    EXPECT_STREQ("auth", r.authToken);
    EXPECT_STREQ("Acme", r.corpName);
    EXPECT_STREQ(c.scaleName, r.scale);
    EXPECT_STREQ("", r.address);
    EXPECT_STREQ(c.tradeCode, r.trade);
    EXPECT_STREQ("cp", r.channelPartner);
  }
  // Cancelling needs nothing: an empty text goes to the engine as it is.
  EXPECT_EQ(0, facade().cancelCorp(""));
  const auto cancel = engine::LastCall("qor_login_cancel_corp");
  ASSERT_TRUE(cancel.has_value());
  EXPECT_EQ("", cancel->RecordText());
  EXPECT_EQ(1u, cancel->record.size());
}

TEST_F(AccountRequestsDeviceTest, RegistrationServerSetsTlsThenProxyThenServer) {
  commonlib_testing::LogCapture log;
  ServerParam s = server(443, 5);
  ProxyInfo p = proxy();
  EXPECT_EQ(0, facade().registerSetServerInfo(s, p));

  const auto calls = engine::Calls();
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ("qor_login_set_tls_param", calls[0].function);
  EXPECT_EQ("qor_login_set_proxy", calls[1].function);
  EXPECT_EQ("qor_login_register_set_server_info", calls[2].function);
  const auto tls = calls[0].RecordAs<tagLOGIN_S_TLS_PARAM>().value();
  EXPECT_STREQ("/etc/ca.pem", tls.caPath);
  EXPECT_EQ(1u, tls.tlsMode);
  const auto proxyRecord = calls[1].RecordAs<tagLOGIN_S_PROXY_PARAM>().value();
  EXPECT_EQ(8080u, proxyRecord.port);
  EXPECT_STREQ("10.1.2.3", proxyRecord.server);
  EXPECT_STREQ("proxy-user", proxyRecord.account);
  EXPECT_STREQ(kProxyPassword, proxyRecord.password);  // as the caller passed it, never deciphered
  const auto settings = engine::CurrentSettings();
  ASSERT_TRUE(settings.serverInfo.has_value());
  EXPECT_EQ("reg.example.net", settings.serverInfo->address);
  EXPECT_EQ(443, settings.serverInfo->port);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains(", m_strProxyAccountPswd.len =" + std::to_string(std::strlen(kProxyPassword))));
  EXPECT_EQ(0u, log.count(kProxyPassword));

  engine::Reset();
  s.isVerify = 0;
  EXPECT_EQ(0, facade().registerSetServerInfo(s, p));
  EXPECT_EQ(0u, engine::LastCall("qor_login_set_tls_param")->RecordAs<tagLOGIN_S_TLS_PARAM>()->tlsMode);
}

TEST_F(AccountRequestsDeviceTest, RegistrationServerRefusesAnEmptyAddressOrPortZeroAndSetsNothing) {
  for (ServerParam s : {server(0), [] {
         ServerParam empty = server();
         empty.serverAddress.clear();
         return empty;
       }()}) {
    ProxyInfo p = proxy();
    commonlib_testing::LogCapture log;
    EXPECT_EQ(1, facade().registerSetServerInfo(s, p));
    EXPECT_TRUE(engine::Calls().empty());
    EXPECT_TRUE(log.contains("input from ui. param error!"));
  }
}

TEST_F(AccountRequestsDeviceTest, AFailedSettingDoesNotStopTheLaterOnesAndTheServerCodeIsReturned) {
  struct Case {
    const char* refused;
    int expected;
  };
  for (const Case& c : {Case{"qor_login_set_tls_param", 0}, Case{"qor_login_set_proxy", 0},
                        Case{"qor_login_register_set_server_info", 9}}) {
    SCOPED_TRACE(c.refused);
    engine::Reset();
    commonlib_testing::LogCapture log;
    engine::ForceResult(c.refused, 9, 1);
    ServerParam s = server();
    ProxyInfo p = proxy();
    EXPECT_EQ(c.expected, facade().registerSetServerInfo(s, p));
    EXPECT_EQ(3u, engine::Calls().size());
    EXPECT_TRUE(log.contains(std::string(c.refused) + " ret = 9"));
  }
  // A password that does not fit is logged as a copy failure; the proxy is still set.
  engine::Reset();
  commonlib_testing::LogCapture log;
  ServerParam s = server();
  ProxyInfo p = proxy(std::string(128, 'p'));
  EXPECT_EQ(0, facade().registerSetServerInfo(s, p));
  EXPECT_TRUE(log.contains("secure func return err:"));
  EXPECT_STREQ("", OnlyRecord<tagLOGIN_S_PROXY_PARAM>("qor_login_set_proxy").password);
}

TEST_F(AccountRequestsDeviceTest, ARefusedRequestReturnsTheEnginesCode) {
  struct Case {
    const char* function;
    std::function<int32_t()> call;
  };
  const std::vector<Case> cases = {
      {"qor_login_active_by_code", [] { DeviceInfoForActive i = device(); return facade().activeByCode(i); }},
      {"qor_login_query_active_qr_code", [] { DeviceInfoForActive i = device(); return facade().queryActiveQrCode(i); }},
      {"qor_login_query_active_qr_code_detail", [] { return facade().queryActiveQrCodeDetail("t"); }},
      {"qor_login_report_sip_register_status",
       [] {
         SipRegisterStatus status;
         status.sn = "s";
         return facade().reportSipRegisterStatus(status);
       }},
      {"qor_login_register_corp",
       [] {
         RegisterCorpParam p;
         p.authToken = "t";
         p.corpName = "c";
         return facade().registerCorp(p);
       }},
      {"qor_login_cancel_corp", [] { return facade().cancelCorp("t"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    commonlib_testing::LogCapture log;
    engine::ForceResult(c.function, 6, 1);
    EXPECT_EQ(6, c.call());
    EXPECT_TRUE(log.contains(std::string(c.function) + " ret = 6"));
    EXPECT_TRUE(journal_.entries().empty());
  }
}

TEST_F(AccountRequestsDeviceTest, RegistrationPasswordChangeSendsTheRecordAndReportsARefusal) {
  // A null record does nothing.
  LoginLogicPrivate::getInst().changeRegisterPwd(nullptr);
  EXPECT_TRUE(engine::Calls().empty());

  tagLoginChangePwdParam param{};
  std::strcpy(param.text1, "alice");
  std::strcpy(param.text2, "old-Pw-1");
  std::strcpy(param.text3, "new-Pw-2");
  std::strcpy(param.text4, "new-Pw-2");
  std::strcpy(param.serverAddr, "pw.example.net");
  param.serverPort = 8443;
  commonlib_testing::LogCapture log;
  LoginLogicPrivate::getInst().changeRegisterPwd(&param);
  const auto r = OnlyRecord<tagLOGIN_S_CHANGE_REGISTER_PASSWORD>("qor_login_change_register_password");
  EXPECT_STREQ("alice", r.text1);
  EXPECT_STREQ("old-Pw-1", r.text2);
  EXPECT_STREQ("new-Pw-2", r.text3);
  EXPECT_STREQ("new-Pw-2", r.text4);
  EXPECT_STREQ("pw.example.net", r.serverAddr);
  EXPECT_EQ(8443u, r.serverPort);
  EXPECT_TRUE(journal_.entries().empty());  // accepted: the engine's event answers

  // Refused: the engine never answers, so the host hears the code at once.
  engine::ForceResult("qor_login_change_register_password", 4, 1);
  LoginLogicPrivate::getInst().changeRegisterPwd(&param);
  const auto deliveries = journal_.deliveries();
  ASSERT_EQ(1u, deliveries.size());
  EXPECT_EQ("result OnChangeRegisterPwdResult(4, \"\")", deliveries[0].entry);
  EXPECT_EQ(std::this_thread::get_id(), deliveries[0].thread);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("qor_login_change_register_password ret = 4"));
  for (const char* secret : {"old-Pw-1", "new-Pw-2"}) {
    EXPECT_EQ(0u, log.count(secret));
  }

  // A server address too long for the engine's field is sent empty.
  engine::Reset();
  std::memset(param.serverAddr, 'a', sizeof(param.serverAddr));
  LoginLogicPrivate::getInst().changeRegisterPwd(&param);
  EXPECT_STREQ("", OnlyRecord<tagLOGIN_S_CHANGE_REGISTER_PASSWORD>("qor_login_change_register_password").serverAddr);
}

}  // namespace

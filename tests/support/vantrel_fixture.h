// A fixture for the presence IM client: the in-process IM library installed
// and the client started once in the test process, and helpers that hand it
// records and script the library, over the IM clients' shared fixture.
//
// Header only: the module's internal classes are seen by the test programs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "im_client_fixture.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_vantrel.h"
#include "qor_im_json/testing.h"
#include "vantrel_test_door.h"

namespace vantrel_testing {

constexpr const char* kHost = "maa.example.test";
constexpr int32_t kPort = 5061;
constexpr const char* kToken = "vantrel-token-7c1d9e";
constexpr const char* kProxyPassword = "proxy-secret-42";
constexpr const char* kTimerName = "loginlogic::LoginVantrel::init";
constexpr uint32_t kHeartbeatMs = 90000;
constexpr uint32_t kConnectRetryMs = 20000;
constexpr uint32_t kTryLaterMs = 30000;

// A record that can log in to kHost:kPort through a proxy with an account.
inline loginlogic::LoginVantrelInfo UsableInfo() {
  loginlogic::LoginVantrelInfo info;
  info.loginFlag = 1;
  info.clientType = 0;
  info.account = "im-user-7";
  info.authToken = kToken;
  info.maaAddr = std::string(kHost) + ":" + std::to_string(kPort);
  info.localIp = "10.9.0.5";
  info.isVerify = 1;
  info.caPath = "/etc/zel/ca";
  info.clientVersion = "3.2.1";
  info.proxyInfo.m_strProxyServer = "10.1.1.9";
  info.proxyInfo.m_iProxyPort = 3128;
  info.proxyInfo.m_strProxyAccount = "proxy-user";
  info.proxyInfo.m_strProxyAccountPswd = loginlogic::EncryptUtils::getInst()->EncryptToString(kProxyPassword);
  return info;
}

// The client started with the library in place.
class VantrelFixture : public im_client_testing::ImClientFixture {
 protected:
  VantrelFixture()
      : ImClientFixture("im-user-7", kTimerName, "doRunStateMachine vantrelStatusChange from %d >>to>>  %d",
                        {kToken, kProxyPassword}) {}

  void startClient() override {
    qor_im_json_testing::Install();
    ASSERT_EQ(0, loginlogic::LoginVantrel::getInst().init());
    ASSERT_TRUE(loginlogic::LoginVantrel::getInst().hasImLib());
    qor_im_json_testing::ClearJournal();
  }
  void resetClient() override { loginlogic::VantrelTestDoor::reset(); }

  // Lets the client's queue run out, then the status posts on the main worker.
  static void settle() {
    ASSERT_TRUE(loginlogic::VantrelTestDoor::waitIdle());
    drainMainWorker();
  }
  // Hands the record over as the login manager does, on the main worker, and
  // lets the client act on it.
  static void hand(const loginlogic::LoginVantrelInfo& info) {
    manager_testing::RunOnMainWorker(
        [&info] { EXPECT_EQ(0, loginlogic::LoginVantrel::getInst().doLoginVantrelInfoChange(info)); });
    settle();
  }
  // kHost resolves to three candidates: the first refuses the connect, the
  // second connects and refuses the login, the third logs in with `devices`.
  static void scriptThreeCandidates(std::vector<VantrelDevice> devices = {}) {
    rs_testing::SetResolvedAddresses(kHost, "10.40.0.1", "10.40.0.3", "10.40.0.2");
    qor_im_json_testing::ScriptAddress("10.40.0.1", 7);
    qor_im_json_testing::ScriptAddress("10.40.0.2", 0, {0, 9, {}});
    qor_im_json_testing::ScriptAddress("10.40.0.3", 0, {1, 0, std::move(devices)});
  }
  // kHost resolves to one candidate that logs in.
  static void scriptWorking(std::vector<VantrelDevice> devices = {}) {
    rs_testing::SetResolvedAddresses(kHost, "10.40.1.1", "");
    qor_im_json_testing::ScriptAddress("10.40.1.1", 0, {1, 0, std::move(devices)});
  }
  // Logged in, with the log and the journal cleared after.
  void logIn(const loginlogic::LoginVantrelInfo& info = UsableInfo(), std::vector<VantrelDevice> devices = {}) {
    scriptWorking(std::move(devices));
    hand(info);
    ASSERT_EQ(loginlogic::LOGINLOGIC_E_IM_STATUS_LOGIN_ED, loginlogic::LoginVantrel::getInst().getStatus());
    log_.clear();
    qor_im_json_testing::ClearJournal();
  }
};

}  // namespace vantrel_testing

// A fixture for the conference IM client: the client started once in the test
// process, and helpers that hand it records and script the stand-in, over the
// IM clients' shared fixture.
//
// Header only: the module's internal classes are seen by the test programs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "confim_test_access.h"
#include "im_client_fixture.h"
#include "loginlogic_confim.h"
#include "loginlogic_encrypt_utils.h"
#include "qor_conf_im/testing.h"

namespace confim_testing {

constexpr const char* kImHost = "im.example.test";
constexpr const char* kImToken = "conf-im-token-5f1e2d3c4b5a";
constexpr const char* kProxyPassword = "proxy-pass-77";
constexpr const char* kTimerName = "LoginConfIm::Init";
constexpr uint32_t kHeartbeatMs = 90000;
constexpr uint32_t kDelayLoginMs = 20000;

// A record that can log in, on kImHost port 8443.
inline loginlogic::LoginConfImInfo UsableInfo(const std::string& token = kImToken) {
  loginlogic::LoginConfImInfo info;
  info.localIp = "10.9.0.5";
  info.maaAddr = std::string(kImHost) + ":8443";
  info.uuid = "im-user-1";
  info.accessToken = token;
  info.caPath = "/etc/zel/certs";
  return info;
}

class ConfImFixture : public im_client_testing::ImClientFixture {
 protected:
  ConfImFixture()
      : ImClientFixture("im-user-1", kTimerName, "confIm login status changed from %d to %d.",
                        {kImToken, kProxyPassword}) {}

  void startClient() override { LoginConfIm::GetInstance()->Init(); }
  void resetClient() override { loginlogic::ConfImTestAccess::reset(); }

  // Lets everything the client was given run out: fired callbacks, its queue,
  // and the status posts on the main worker.
  static void settle() {
    ASSERT_TRUE(qor_conf_im_testing::WaitIdle());
    ASSERT_TRUE(loginlogic::ConfImTestAccess::waitIdle());
    drainMainWorker();
  }
  // Hands the record over as the login manager does, on the main worker, and
  // lets the client act on it.
  static void hand(const loginlogic::LoginConfImInfo& info) {
    manager_testing::RunOnMainWorker([&info] { LoginConfIm::GetInstance()->OnLoginInfoChanged(info); });
    settle();
  }
  // The two candidates kImHost resolves to: the first refuses, the second logs in.
  static void scriptRefusedThenWorking() {
    rs_testing::SetResolvedAddresses(kImHost, "10.20.0.1", "10.20.0.2");
    qor_conf_im_testing::ScriptAddress("10.20.0.1", -5);
    qor_conf_im_testing::ScriptAddress("10.20.0.2", 0, 0, 0);
  }
  // Logged in on 10.20.0.2, with the log and the journal cleared after.
  void logIn(const loginlogic::LoginConfImInfo& info = UsableInfo()) {
    scriptRefusedThenWorking();
    hand(info);
    ASSERT_EQ(loginlogic::LOGIN_CONFIM_STATUS_LOGINED, LoginConfIm::GetInstance()->GetLoginStatus());
    log_.clear();
    qor_conf_im_testing::ClearJournal();
  }
};

}  // namespace confim_testing

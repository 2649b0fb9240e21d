// The conference IM client's login pass: the records it accepts, the candidate
// addresses it tries and what it remembers, the records it hands the library,
// and the retry it plans after a failed pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "confim_fixture.h"

using namespace loginlogic;
using namespace confim_testing;

namespace {

using ConfImLoginTest = ConfImFixture;

// Follows one pass from start to end: the first address refuses, the second accepts and logs in,
// the address is remembered, the supervision starts and the host is told.
TEST_F(ConfImLoginTest, RefusedThenWorkingCandidateLogsInAndRemembersTheAddress) {
  scriptRefusedThenWorking();
  LoginConfImInfo info = UsableInfo();
  info.isGrayUser = true;
  hand(info);

  EXPECT_EQ((std::vector<std::string>{"0>1", "1>2"}), statusChanges());
  EXPECT_EQ(LOGIN_CONFIM_STATUS_LOGINED, LoginConfIm::GetInstance()->GetLoginStatus());
  // Compares the whole list of armed timers, so a leftover retry timer would fail here as well.
  EXPECT_EQ((std::vector<uint32_t>{kHeartbeatMs}), armedPeriods()) << "heartbeat supervised, no retry planned";
  // Kept per host name, so that a later pass for the same host can try this address early.
  EXPECT_EQ("10.20.0.2", RsCacheTestAccess::Nodes()[kImHost].lastSuccessAddress);

  const auto connects = qor_conf_im_testing::ConnectCalls();
  ASSERT_EQ(2u, connects.size());
  EXPECT_EQ("10.20.0.1", connects[0].address);
  EXPECT_EQ("10.20.0.2", connects[1].address);
  for (const auto& connect : connects) {
    EXPECT_EQ(8443, connect.port);
    EXPECT_EQ(1, connect.isGrayUser);
    // The library is called from the event thread, not from the thread that handed over the
    // record.
    EXPECT_NE(std::this_thread::get_id(), connect.thread);
  }
  const auto logins = qor_conf_im_testing::LoginCalls();
  ASSERT_EQ(1u, logins.size()) << "no login on a refused connection";
  EXPECT_EQ("10.20.0.2", logins[0].address);
  EXPECT_EQ("im-user-1", logins[0].uuid.value_or(""));
  EXPECT_EQ(kImToken, std::string(logins[0].accessToken.value_or("").c_str()));
  EXPECT_TRUE(logins[0].reservedAllZero);
  // The field for the error code must be zero before the call, so that an old value cannot be
  // taken for the library's answer.
  EXPECT_EQ(0, logins[0].errorCodeBefore);
  EXPECT_EQ(connects[1].thread, logins[0].thread) << "one event thread talks to the library";

  EXPECT_TRUE(log_.contains("login confIm success. maa = "));
  EXPECT_FALSE(log_.contains("10.20.0.2")) << "candidate addresses are masked in the log";
  expectNoSecretLogged();

  // The host is shown the client logged in.
  const auto shown = lastShown();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(1, shown->isConfImLogin);
}

// A failed pass goes 0>1 and 1>0 whatever the reason. The login error decides the rest: 4354 and
// 4357 end the pass at once without a retry, other failures go on to the next candidate and plan
// one.
TEST_F(ConfImLoginTest, FailedPassesEndIdleAndRetryUnlessTheCredentialsWereRefused) {
  struct Case {
    const char* label;
    int firstLoginError;  // 0: the first candidate refuses the connect
    int secondLoginError;
    size_t connects;
    bool retryPlanned;
    const char* maaAddr = nullptr;  // default: kImHost:8443
  };
  // Three connects are the two resolved addresses and then the host name. The last case has a
  // valid port but an empty host, so the record is accepted, no candidate exists, and a retry is
  // planned all the same.
  const Case cases[] = {
      {"4354 on the first ends the pass", 4354, 0, 1, false},
      {"4357 on the first ends the pass", 4357, 0, 1, false},
      {"other login failures try every candidate", 7, 9, 3, true},
      {"every connect refused", 0, 0, 3, true},
      {"no candidate: an empty host", 0, 0, 0, true, ":8443"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ConfImTestAccess::reset();
    // A full reset, not just a cleared journal: the addresses scripted to accept in one case must
    // refuse again in the next.
    qor_conf_im_testing::Reset();
    log_.clear();
    rs_testing::SetResolvedAddresses(kImHost, "10.30.0.1", "10.30.0.2");
    // With 0 the address stays unscripted and so refuses the connect. Any other value lets the
    // connect succeed and makes the login fail with that code.
    if (c.firstLoginError != 0) {
      qor_conf_im_testing::ScriptAddress("10.30.0.1", 0, 1, c.firstLoginError);
    }
    if (c.secondLoginError != 0) {
      qor_conf_im_testing::ScriptAddress("10.30.0.2", 0, 1, c.secondLoginError);
    }
    LoginConfImInfo info = UsableInfo();
    if (c.maaAddr != nullptr) {
      info.maaAddr = c.maaAddr;
    }
    hand(info);

    EXPECT_EQ((std::vector<std::string>{"0>1", "1>0"}), statusChanges());
    EXPECT_EQ(c.connects, qor_conf_im_testing::ConnectCalls().size()) << "the host name is the last candidate";
    EXPECT_EQ(c.retryPlanned, armed(kDelayLoginMs));
    EXPECT_FALSE(armed(kHeartbeatMs));
    EXPECT_EQ(c.retryPlanned, log_.contains("login to confIm failed, plan to login 20 seconds later."));
    EXPECT_EQ(!c.retryPlanned, log_.contains("login confIm failed. reason: auth failed. then not try to login"));
    // Only a successful login may leave an address here; one that accepted the connect but failed
    // the login is not remembered.
    EXPECT_TRUE(RsCacheTestAccess::Nodes()[kImHost].lastSuccessAddress.empty());
  }
}

// The retry does not keep a copy of the record that failed. It reads the stored one when it fires,
// which the changed port and token make visible.
TEST_F(ConfImLoginTest, RetryRunsOnceWithTheRecordStoredWhenItFires) {
  rs_testing::SetResolvedAddresses(kImHost, "10.40.0.1", "");
  hand(UsableInfo());
  ASSERT_TRUE(armed(kDelayLoginMs));
  // The stored record changes without the reactions of a new record.
  LoginConfImInfo later = UsableInfo("conf-im-token-later");
  later.maaAddr = std::string(kImHost) + ":9443";
  ConfImTestAccess::setInfo(later);
  qor_conf_im_testing::ScriptAddress("10.40.0.1", 0);
  // Clears the recorded calls but keeps the address scripted just above, which the retry needs in
  // order to succeed.
  qor_conf_im_testing::ClearJournal();

  // One millisecond early nothing may happen; the next step of 1 ms reaches the delay exactly.
  mirt_testing::AdvanceClock(kDelayLoginMs - 1);
  settle();
  EXPECT_EQ(0u, qor_conf_im_testing::ConnectCalls().size());
  mirt_testing::AdvanceClock(1);
  settle();

  const auto connects = qor_conf_im_testing::ConnectCalls();
  // A single connect is enough, since the one resolved address now accepts and the host name is
  // not reached.
  ASSERT_EQ(1u, connects.size());
  EXPECT_EQ(9443, connects[0].port);
  const auto logins = qor_conf_im_testing::LoginCalls();
  ASSERT_EQ(1u, logins.size());
  EXPECT_EQ("conf-im-token-later", std::string(logins[0].accessToken.value_or("").c_str()));
  EXPECT_EQ(LOGIN_CONFIM_STATUS_LOGINED, LoginConfIm::GetInstance()->GetLoginStatus());
  // The timer fires once and is not armed again after a successful login.
  EXPECT_FALSE(armed(kDelayLoginMs));
}

// The pass checks the record before it touches anything: a bad one leaves the status unchanged,
// makes no connect and, unlike a failed pass, plans no retry.
TEST_F(ConfImLoginTest, RecordsThatCannotBeUsedChangeNothing) {
  struct Case {
    const char* label;
    std::string maaAddr;
    std::string token;
    const char* logged;
  };
  // The address must have the form host:port with a numeric port. A bare host and ":https" are
  // both rejected with the same log line.
  const Case cases[] = {
      {"no token", std::string(kImHost) + ":8443", "", "confIm login info not support login"},
      {"no port", kImHost, kImToken, "confIm maaAddr wrong"},
      {"a port that is no number", std::string(kImHost) + ":https", kImToken, "confIm maaAddr wrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    log_.clear();
    LoginConfImInfo info = UsableInfo(c.token);
    info.maaAddr = c.maaAddr;
    // A login queued with the record, as a retry would queue it.
    ConfImTestAccess::queueLogin(info);
    // The log and the status are read only after the event thread has handled the queued login.
    settle();
    EXPECT_TRUE(log_.contains(c.logged));
    EXPECT_TRUE(statusChanges().empty());
    EXPECT_TRUE(armedPeriods().empty()) << "no retry planned";
    EXPECT_EQ(0u, qor_conf_im_testing::CallCount("ConfImConnectToServer"));
  }
}

// Checks what a connect call carries: the certificate pattern built from the folder, and either
// the record's own proxy or an empty one when the signal proxy is used.
TEST_F(ConfImLoginTest, CertificatePatternAndProxyRecordAsTheLibraryGetsThem) {
  struct Case {
    const char* label;
    std::string caPath;
    bool useSignalProxy;
    std::string pattern;
  };
  // The separator is added only if the folder lacks it, so the first two cases give the same
  // pattern. No folder gives an empty pattern, not one that starts at the root.
  const Case cases[] = {
      {"folder without separator, own proxy", "/etc/zel/certs", false, "/etc/zel/certs/*.pem"},
      {"folder ending with the separator", "/etc/zel/certs/", false, "/etc/zel/certs/*.pem"},
      {"no folder, signal proxy", "", true, ""},
  };
  // Set once for all cases. Each round clears only the journal, so the address keeps accepting and
  // each round makes exactly one connect.
  rs_testing::SetResolvedAddresses(kImHost, "10.50.0.1", "");
  qor_conf_im_testing::ScriptAddress("10.50.0.1", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ConfImTestAccess::reset();
    qor_conf_im_testing::ClearJournal();
    log_.clear();
    LoginConfImInfo info = UsableInfo();
    info.caPath = c.caPath;
    info.useSignalProxy = c.useSignalProxy;
    info.proxyInfo.m_strProxyServer = "proxy.example";
    info.proxyInfo.m_iProxyPort = 3128;
    info.proxyInfo.m_strProxyAccount = "proxy-user";
    // The record carries the password encrypted, so the plain value expected in the connect call
    // proves that the client decrypts it.
    info.proxyInfo.m_strProxyAccountPswd = EncryptUtils::getInst()->EncryptToString(kProxyPassword).c_str();
    hand(info);

    const auto connects = qor_conf_im_testing::ConnectCalls();
    ASSERT_EQ(1u, connects.size());
    const auto& connect = connects[0];
    ASSERT_TRUE(connect.tlsGiven);
    EXPECT_EQ(c.pattern, connect.caFilePattern.value_or("(null)"));
    ASSERT_TRUE(connect.proxyGiven);
    if (c.useSignalProxy) {
      // The record above names a proxy in this case too, yet the library gets a zeroed proxy
      // record and not a missing one.
      EXPECT_TRUE(connect.proxyAllZero);
      EXPECT_TRUE(log_.contains("confIm use signal proxy"));
    } else {
      EXPECT_EQ("proxy.example", connect.proxyServer.value_or(""));
      EXPECT_EQ(3128, connect.proxyPort);
      EXPECT_EQ(0, connect.proxyReserved);
      EXPECT_EQ("proxy-user", connect.proxyAccount.value_or(""));
      EXPECT_EQ(kProxyPassword, std::string(connect.proxyPassword.value_or("").c_str())) << "in clear for the call";
      // The first 13 is the length of proxy.example; the log shows how long the values are and not
      // the values themselves.
      EXPECT_TRUE(log_.contains("confIm proxy: 13 13")) << "lengths only";
    }
    expectNoSecretLogged();
  }
}

}  // namespace

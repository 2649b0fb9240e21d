// The conference IM client's reactions: new records from the login manager,
// heartbeats and their absence, TLS errors, the library's stop of the
// heartbeat, and the status posts that reach the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "confim_fixture.h"

using namespace loginlogic;
using namespace confim_testing;

namespace {

using ConfImEventsTest = ConfImFixture;

// The handed record equals the stored one except for two flags, so it counts as unchanged: no
// event, no library call, and the new flag values are not stored.
TEST_F(ConfImEventsTest, RecordsDifferingOnlyInConferenceOrSignalProxyFlagsChangeNothing) {
  logIn();
  LoginConfImInfo same = UsableInfo();
  same.isInConf = 1;
  same.useSignalProxy = true;
  hand(same);
  EXPECT_TRUE(statusChanges().empty());
  EXPECT_EQ(0u, qor_conf_im_testing::Calls().size());
  EXPECT_FALSE(ConfImTestAccess::client().getLoginInfo().useSignalProxy) << "the stored record stays";
}

// Hands the same loss twice, first during a conference and then after it. Only the second one
// leads to a logout.
TEST_F(ConfImEventsTest, LostLoginDataWaitsForTheConferenceToEndThenLogsOut) {
  logIn();
  LoginConfImInfo lost = UsableInfo();
  lost.isImDisable = true;
  lost.isInConf = 1;
  hand(lost);
  EXPECT_TRUE(log_.contains("OnLoginInfoChanged nosupport login but in conf, ignore."));
  EXPECT_EQ(LOGIN_CONFIM_STATUS_LOGINED, LoginConfIm::GetInstance()->GetLoginStatus());
  // The ignored record must not be stored. Otherwise the second one would differ from it only in
  // isInConf, which counts as no change, and the logout would be lost.
  EXPECT_FALSE(LoginConfIm::GetInstance()->getLoginInfo().isImDisable);

  lost.isInConf = 0;
  hand(lost);
  // Each entry reads old>new: 2 is logged in, 3 is passed through during a logout, 0 is idle.
  EXPECT_EQ((std::vector<std::string>{"2>3", "3>0"}), statusChanges());
  EXPECT_EQ(1u, qor_conf_im_testing::CallCount("ConfImLogout"));
  EXPECT_EQ(0u, qor_conf_im_testing::CallCount("ConfImConnectToServer"));
  EXPECT_TRUE(armed(kHeartbeatMs)) << "a logout leaves the heartbeat timer running";
}

// Crosses the usability of the old record with the status. The status alone decides about the
// logout: an unusable old record still gets one when logged in, and a usable one gets none when
// idle.
TEST_F(ConfImEventsTest, ARecordThatCannotLogInQueuesALogoutOnlyWhileLoggingOrLoggedIn) {
  struct Case {
    bool oldUsable;
    int32_t status;
    bool logoutQueued;
    std::vector<std::string> changes;
  };
  // In the first case the logout is queued but changes no status, because the client is only
  // logging in; the log line is then the sole trace of it.
  const Case cases[] = {
      {true, LOGIN_CONFIM_STATUS_LOGINING, true, {}},
      {true, LOGIN_CONFIM_STATUS_IDLE, false, {}},
      {false, LOGIN_CONFIM_STATUS_LOGINED, true, {"2>3", "3>0"}},
      {false, LOGIN_CONFIM_STATUS_IDLE, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "old usable " << c.oldUsable << ", status " << c.status);
    ConfImTestAccess::reset();
    LoginConfImInfo old = UsableInfo();
    // The old record lacks the uuid, the new one lacks the address. The two therefore differ in
    // every case and the new one is not dropped as unchanged.
    old.uuid = c.oldUsable ? "im-user-1" : "";
    ConfImTestAccess::setInfo(old);
    ConfImTestAccess::setStatus(c.status);
    log_.clear();
    LoginConfImInfo unusable = UsableInfo();
    unusable.maaAddr.clear();
    hand(unusable);
    EXPECT_EQ(c.logoutQueued, log_.contains("confIm logout"));
    EXPECT_EQ(c.changes, statusChanges());
    EXPECT_EQ(0u, qor_conf_im_testing::CallCount("ConfImConnectToServer"));
  }
}

// A renewed token is a full cycle: 2>3 and 3>0 close the old session, 0>1 and 1>2 open the new
// one.
TEST_F(ConfImEventsTest, NewTokenWhileLoggedInLogsOutThenInWithTheNewOne) {
  logIn();
  hand(UsableInfo("conf-im-token-renewed"));
  EXPECT_EQ((std::vector<std::string>{"2>3", "3>0", "0>1", "1>2"}), statusChanges());
  const auto calls = qor_conf_im_testing::Calls();
  ASSERT_FALSE(calls.empty());
  // The old session has to be closed before the first connect of the new pass.
  EXPECT_EQ("ConfImLogout", calls.front().function);
  const auto logins = qor_conf_im_testing::LoginCalls();
  // Two connects but one login: the first candidate refuses again, and the second, remembered from
  // the earlier login, accepts.
  ASSERT_EQ(1u, logins.size());
  // Going through c_str() ends the comparison at the first zero byte, so what follows the token in
  // the recorded field does not matter.
  EXPECT_EQ("conf-im-token-renewed", std::string(logins[0].accessToken.value_or("").c_str()));
  const auto connects = qor_conf_im_testing::ConnectCalls();
  ASSERT_EQ(2u, connects.size());
  EXPECT_EQ("10.20.0.2", connects[1].address) << "the remembered address comes right after the access address";
}

// The only resolved address is not scripted to accept, so the first pass fails and arms the retry.
// The second record starts no login itself, but taking it over still cancels the timer.
TEST_F(ConfImEventsTest, AnAcceptedRecordCancelsThePlannedRetry) {
  rs_testing::SetResolvedAddresses(kImHost, "10.70.0.1", "");
  hand(UsableInfo());
  ASSERT_TRUE(armed(kDelayLoginMs));
  LoginConfImInfo unusable = UsableInfo();
  unusable.accessToken.clear();
  hand(unusable);
  EXPECT_FALSE(armed(kDelayLoginMs));
  EXPECT_TRUE(log_.contains("cancel delay login "));
  // Counted after the cancel, so that only a connect caused by the clock moving past the delay can
  // change it.
  const size_t connects = qor_conf_im_testing::CallCount("ConfImConnectToServer");
  mirt_testing::AdvanceClock(kDelayLoginMs);
  settle();
  EXPECT_EQ(connects, qor_conf_im_testing::CallCount("ConfImConnectToServer")) << "no pass after the cancel";
}

TEST_F(ConfImEventsTest, HeartbeatsRestartTheSupervisionAndAMissingOneLogsInAgain) {
  logIn();
  // Leaves 10 ms on the timer. After the heartbeat the full period must be due again, still on a
  // single timer.
  mirt_testing::AdvanceClock(kHeartbeatMs - 10);
  qor_conf_im_testing::FireHeartBeat();
  settle();
  ASSERT_EQ(1u, mirt_testing::ActiveTimers(kTimerName).size());
  EXPECT_EQ(kHeartbeatMs, mirt_testing::ActiveTimers(kTimerName)[0].dueInMs) << "restarted by the heartbeat";

  mirt_testing::AdvanceClock(kHeartbeatMs);
  settle();
  EXPECT_TRUE(log_.contains("timeout to recv heartbeat"));
  EXPECT_TRUE(log_.contains("try to relogin"));
  // The status goes from 2 straight to 0: a missing heartbeat does not take the logout path
  // through 3.
  EXPECT_EQ((std::vector<std::string>{"2>0", "0>1", "1>2"}), statusChanges());
}

// The supervision timer outlives a logout, so it expires on an idle client. Whether that leads to
// a login depends on the record stored at that moment.
TEST_F(ConfImEventsTest, MissingHeartbeatAfterALogoutLogsInOnlyWithAUsableRecord) {
  for (const bool usable : {true, false}) {
    SCOPED_TRACE(usable ? "usable record" : "record that cannot log in");
    ConfImTestAccess::reset();
    logIn();
    LoginConfImInfo lost = UsableInfo();
    lost.isImDisable = true;
    hand(lost);  // logged out, the heartbeat timer still runs
    ASSERT_EQ(LOGIN_CONFIM_STATUS_IDLE, LoginConfIm::GetInstance()->GetLoginStatus());
    if (usable) {
      // Stored directly, without the reactions of a new record, so the client stays idle until the
      // timer expires.
      ConfImTestAccess::setInfo(UsableInfo());
    }
    log_.clear();
    qor_conf_im_testing::ClearJournal();

    mirt_testing::AdvanceClock(kHeartbeatMs);
    settle();
    EXPECT_TRUE(log_.contains("timeout to recv heartbeat"));
    EXPECT_EQ(usable, log_.contains("try to relogin"));
    EXPECT_EQ(!usable, log_.contains("current info not support login"));
    // A usable record gives two connects, the refused address and the working one; an unusable one
    // gives none.
    EXPECT_EQ(usable ? 2u : 0u, qor_conf_im_testing::CallCount("ConfImConnectToServer"));
    EXPECT_EQ(usable ? LOGIN_CONFIM_STATUS_LOGINED : LOGIN_CONFIM_STATUS_IDLE,
              LoginConfIm::GetInstance()->GetLoginStatus());
  }
}

// Both states end in idle, but only a client that was logged in starts a new pass. A login still
// under way is just given up.
TEST_F(ConfImEventsTest, TlsErrorLogsInAgainOnlyWhenTheClientWasLoggedIn) {
  struct Case {
    int32_t status;
    const char* desc;
    bool relogin;
  };
  const Case cases[] = {{LOGIN_CONFIM_STATUS_LOGINING, nullptr, false},
                        {LOGIN_CONFIM_STATUS_LOGINED, "handshake failed", true}};
  // Set once before the loop; the rounds clear only the journal, so the scripted addresses hold
  // for both.
  scriptRefusedThenWorking();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ConfImTestAccess::reset();
    ConfImTestAccess::setInfo(UsableInfo());
    ConfImTestAccess::setStatus(c.status);
    qor_conf_im_testing::ClearJournal();
    log_.clear();

    qor_conf_im_testing::FireTlsError(12, c.desc);
    settle();
    // The first case passes a null description, which has to be logged as empty text without being
    // read.
    EXPECT_TRUE(log_.contains(std::string("tls error, errorNo = 12, desc = ") + (c.desc ? c.desc : "")));
    const std::string first = std::to_string(c.status) + ">0";
    if (c.relogin) {
      EXPECT_EQ((std::vector<std::string>{first, "0>1", "1>2"}), statusChanges());
    } else {
      EXPECT_EQ((std::vector<std::string>{first}), statusChanges());
      EXPECT_EQ(0u, qor_conf_im_testing::CallCount("ConfImConnectToServer"));
    }
  }
}

// Uses hand() and not logIn(), because the journal must still hold the login call whose thread is
// compared.
TEST_F(ConfImEventsTest, StopOfTheHeartbeatIsCalledFromTheEventThread) {
  scriptRefusedThenWorking();
  hand(UsableInfo());
  ASSERT_FALSE(qor_conf_im_testing::LoginCalls().empty());
  const std::thread::id loginThread = qor_conf_im_testing::LoginCalls().back().thread;

  qor_conf_im_testing::FireStopHeartBeat();
  settle();
  const auto stop = qor_conf_im_testing::LastCall("ConfImStopHeartBeat");
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(loginThread, stop->thread);
  // The library reports on its own callback thread. The stop has to be moved to the event thread,
  // not called from inside the callback.
  EXPECT_NE(qor_conf_im_testing::CallbackThreadId(), stop->thread);
}

// Posts are not filtered by value: setting 0 over 0 still gives one post, and the manager rebuilds
// the host's status exactly once for it.
TEST_F(ConfImEventsTest, EveryStatusChangeIsPostedEvenWhenTheValueStaysTheSame) {
  ConfImTestAccess::setInfo(UsableInfo());
  // Idle already: the TLS error sets 0 again.
  qor_conf_im_testing::FireTlsError(1, "x");
  settle();
  EXPECT_EQ((std::vector<std::string>{"0>0"}), statusChanges());
  EXPECT_EQ(1u, log_.count("globalKeyInfo ")) << "the manager rebuilt the host's status";
}

}  // namespace

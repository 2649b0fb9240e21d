// The presence client between logins: the device list and its text, the
// library's notifications, the heartbeat supervision, logout and kick-out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loginlogic.h"
#include "vantrel_fixture.h"

using namespace loginlogic;
using namespace vantrel_testing;

namespace {

using VantrelEventsTest = VantrelFixture;

// The first entry is always named: type 0 as PC, type 1 as MOBILE and other values as BUTT. Later
// entries appear only when they are of type 0 or 1. So {0, 2, 1, 0} gives PC, skips the 2 and adds
// MOBILE and PC, while {-1, 5} gives just BUTT because the 5 is not the first entry.
TEST_F(VantrelEventsTest, TheDeviceTextNamesTheFirstEntryThenLaterPcsAndMobiles) {
  struct Case {
    std::vector<int32_t> types;
    const char* expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{1, 0, 7}, "MOBILE;PC"},
      {{0, 2, 1, 0}, "PC;MOBILE;PC"},
      {{7, 1}, "BUTT;MOBILE"},
      {{2}, "BUTT"},
      {{-1, 5}, "BUTT"},
  };
  for (const Case& c : cases) {
    std::vector<VantrelDevice> devices;
    // The type is the third of the four values. The expected texts depend on it and on the order
    // alone, so the others stay 0.
    for (int32_t type : c.types) devices.push_back({0, 0, type, 0});
    VantrelTestDoor::setDevices(devices);
    EXPECT_EQ(c.expected, LoginVantrel::getInst().getTerminalStatus()) << c.expected;
  }
}

// The device list is state shared by the steps: each one works on the list the step before it left
// behind, so rows cannot be reordered or dropped without changing the expected texts after them.
TEST_F(VantrelEventsTest, MultiDeviceLoginsUpdateOrAppendAndLogoutsRemoveTheFirstOfTheirType) {
  logIn(UsableInfo(), {{1, 2, 1, 0}});
  ASSERT_EQ("MOBILE", LoginVantrel::getInst().getTerminalStatus());
  struct Step {
    int32_t clientType;
    uint32_t value1;
    int32_t optType;
    const char* expected;
  };
  // An operation of 1 is a login and 2 a logout. Starting from one entry of type 1, the update
  // keeps a single MOBILE, the new type goes to the end, and the logout of type 1 leaves only PC
  // for the last two rows, which must not touch it.
  const Step steps[] = {
      {1, 50, 1, "MOBILE"},     // same type: its values change
      {0, 60, 1, "MOBILE;PC"},  // new type: appended
      {1, 0, 2, "PC"},          // logout: removed
      {5, 0, 2, "PC"},          // no entry of that type
      {0, 0, 3, "PC"},          // unknown operation
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(qor_im_json_testing::FireMultiDevice("ignored", step.clientType, step.value1, 7, step.optType,
                                                     "app-id-1234567890"));
    // The notification is handled on the message thread, so the list is read only after that
    // thread has caught up.
    settle();
    EXPECT_EQ(step.expected, LoginVantrel::getInst().getTerminalStatus());
    const auto shown = lastShown();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(step.expected, shown->imTerminalStatus) << "the host is told";
  }
  EXPECT_TRUE(log_.contains("doRunStateMachine client type: MOBILE, optType:login, appId:"));
  // The log line has its own word for a type it does not know, UNKNOW, whereas the device text
  // uses BUTT for such an entry.
  EXPECT_TRUE(log_.contains("doRunStateMachine client type: UNKNOW, optType:logout"));
  EXPECT_FALSE(log_.contains("app-id-1234567890")) << "the app id is masked";
  // A null text reaches the client as an empty one.
  ASSERT_TRUE(qor_im_json_testing::FireMultiDevice(nullptr, 1, 3, 4, 1, nullptr));
  settle();
  // The list held only PC after the steps, since the logout of type 1 had removed MOBILE. A login
  // of type 1 is therefore appended again rather than updating an entry.
  EXPECT_EQ("PC;MOBILE", LoginVantrel::getInst().getTerminalStatus());
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_ED, LoginVantrel::getInst().getStatus());
}

// The only device is of type 1, a mobile, so the line about the change to status 2 must end
// without the suffix. The suffix itself is checked in the login tests, where the ack also lists a
// PC.
TEST_F(VantrelEventsTest, PcOnlineIsLoggedOnlyWithAPcInTheList) {
  scriptWorking({{1, 2, 1, 0}});
  hand(UsableInfo());
  EXPECT_TRUE(log_.contains("doRunStateMachine vantrelStatusChange from 1 >>to>>  2"));
  EXPECT_FALSE(log_.contains(" pc online"));
}

TEST_F(VantrelEventsTest, GeneralNotificationsTwoAndThreeLogInAgainAtOnce) {
  logIn();
  // The types without effect are fired first, while the count of connects since logIn is still 0.
  // After a relogin the same check would no longer tell anything.
  for (int32_t type : {1, 4}) {
    ASSERT_TRUE(qor_im_json_testing::FireGeneralNotify("a", type, "b"));
    settle();
  }
  EXPECT_EQ(0u, qor_im_json_testing::CallCount("ImConnectToServer")) << "other types change nothing";
  size_t logins = 0;
  for (int32_t type : {2, 3}) {
    ASSERT_TRUE(qor_im_json_testing::FireGeneralNotify(nullptr, type, nullptr));
    settle();
    EXPECT_TRUE(log_.contains("General notify type = " + std::to_string(type) + " try to re login"));
    // The count adds up over the loop: 1 after type 2 and 2 after type 3. The record has not
    // changed since logIn, so an ordinary login would have been skipped here.
    EXPECT_EQ(++logins, qor_im_json_testing::CallCount("ImLogin")) << "a relogin, not skipped as the same record";
  }
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_ED, LoginVantrel::getInst().getStatus());
}

// The held relogin keeps the message thread busy while the notification and another relogin wait.
// After the release the held pass makes the first ImLogin, the notification's login finds a later
// one in the queue and returns, and that later one makes the second. Hence one skip line and two
// logins.
TEST_F(VantrelEventsTest, ANotificationsLoginGivesWayToALoginQueuedBehindIt) {
  logIn();
  // A relogin held in its connect, so that the notification and a second relogin queue behind it.
  qor_im_json_testing::HoldConnects(true);
  VantrelTestDoor::queue({VANTREL_MSG_RELOGIN}, UsableInfo());
  // Without this wait the first relogin might not have been taken yet. It could then find the
  // second one queued behind it and give way itself, which would change both counts.
  ASSERT_TRUE(qor_im_json_testing::WaitForHeldConnect());
  ASSERT_TRUE(qor_im_json_testing::FireGeneralNotify("a", 3, "b"));
  VantrelTestDoor::queue({VANTREL_MSG_RELOGIN}, UsableInfo());
  qor_im_json_testing::HoldConnects(false);
  settle();
  EXPECT_TRUE(log_.contains("General notify type = 3 try to re login"));
  EXPECT_EQ(1u, log_.count("vantrel login msgQueue hasLoginOrLogout return"));
  EXPECT_EQ(2u, qor_im_json_testing::CallCount("ImLogin")) << "the held relogin and the one behind the notification";
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_ED, LoginVantrel::getInst().getStatus());
}

// The clock moves by the period less a second, the heartbeat restarts the supervision, and the
// clock moves by the same amount again. That is beyond the first deadline but one second short of
// the new one, so only the final 1000 ms bring the time-out.
TEST_F(VantrelEventsTest, HeartbeatsPostponeTheTimeOutWhichLogsInAgainKeepingTheStatus) {
  logIn(UsableInfo(), {{1, 2, 0, 0}});
  mirt_testing::AdvanceClock(kHeartbeatMs - 1000);
  ASSERT_TRUE(qor_im_json_testing::FireHeartBeat());
  // The restart of the supervision must have happened before the clock moves on, or the old
  // deadline would still count.
  settle();
  EXPECT_FALSE(log_.contains("send Msg to process msgType = 4")) << "heartbeats are not logged";
  mirt_testing::AdvanceClock(kHeartbeatMs - 1000);
  settle();
  EXPECT_FALSE(log_.contains("OnHeartBeatTimeOut")) << "the heartbeat restarted the supervision";

  // The relogin that follows the time-out is held in its connect, so the
  // status the time-out left shows.
  qor_im_json_testing::HoldConnects(true);
  mirt_testing::AdvanceClock(1000);
  ASSERT_TRUE(qor_im_json_testing::WaitForHeldConnect()) << "the relogin ran";
  EXPECT_TRUE(log_.contains("OnHeartBeatTimeOut"));
  EXPECT_TRUE(log_.contains("heartbeat timeout, try to relogin, not change vantrel status"));
  // While the connect is held the device list is already empty, but the status is still logged in
  // and no change has been reported. The move to status 1 shows up only once the connect has
  // returned.
  EXPECT_EQ("", LoginVantrel::getInst().getTerminalStatus());
  EXPECT_TRUE(statusChanges().empty());
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_ED, LoginVantrel::getInst().getStatus());
  qor_im_json_testing::HoldConnects(false);
  settle();
  EXPECT_EQ((std::vector<std::string>{"2>1", "1>2"}), statusChanges());
}

// The stored record is replaced behind the client's back, with no message queued, so the client
// stays logged in until the time-out looks at the record. As it finds nothing to log in with, the
// status goes straight from 2 to 0 and no connect is tried.
TEST_F(VantrelEventsTest, AHeartbeatTimeOutWithoutAUsableRecordEndsTheLogin) {
  logIn();
  LoginVantrelInfo unusable = UsableInfo();
  unusable.loginFlag = 2;
  VantrelTestDoor::setInfo(unusable);
  mirt_testing::AdvanceClock(kHeartbeatMs);
  settle();
  EXPECT_TRUE(log_.contains("heartbeat timeout, vantrelInfo not support login, set status as login failed"));
  EXPECT_EQ((std::vector<std::string>{"2>0"}), statusChanges());
  EXPECT_EQ(0u, qor_im_json_testing::CallCount("ImConnectToServer"));
}

TEST_F(VantrelEventsTest, LogoutStopsTheSupervisionAndClearsTheDevices) {
  logIn(UsableInfo(), {{1, 2, 1, 0}});
  LoginVantrelInfo ended = UsableInfo();
  // A record without a token cannot log in. Handing it over while logged in therefore leads to a
  // logout, not to a new login.
  ended.authToken.clear();
  hand(ended);
  EXPECT_TRUE(log_.contains("need logout"));
  EXPECT_TRUE(log_.contains("vantrel logout"));
  EXPECT_EQ(1u, qor_im_json_testing::CallCount("ImLogout"));
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED, LoginVantrel::getInst().getStatus());
  EXPECT_EQ("", LoginVantrel::getInst().getTerminalStatus());
  // Neither the supervision armed by the login nor a planned relogin may outlive the logout.
  EXPECT_TRUE(armedPeriods().empty());
  const auto shown = lastShown();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(0, shown->isImEnable);
}

TEST_F(VantrelEventsTest, KickOutCallsTheLibraryAndChangesNothingElse) {
  logIn(UsableInfo(), {{1, 2, 1, 0}});
  LoginVantrel::getInst().kickout();
  settle();
  EXPECT_TRUE(qor_im_json_testing::WaitForCallCount("ImKickOut", 1));
  const auto calls = qor_im_json_testing::Calls();
  // The size is asserted before the first call is read, since an empty journal would make the
  // index below invalid.
  ASSERT_EQ(1u, calls.size()) << "nothing but the kick-out reached the library";
  EXPECT_NE(std::this_thread::get_id(), calls[0].thread) << "sent from the message thread";
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_ED, LoginVantrel::getInst().getStatus());
  EXPECT_EQ("MOBILE", LoginVantrel::getInst().getTerminalStatus());
}

// This case goes through the manager instead of handing a record to the client directly. The
// record it passes on has loginFlag 2, so no login follows, yet the kick-out still reaches the
// library: it does not depend on being logged in.
TEST_F(VantrelEventsTest, WithTheLibraryTheManagerHandsOverRecordsAndKickOuts) {
  manager_testing::RunOnMainWorker([] { EXPECT_EQ(0, LoginManager::getInst().notifyVantrelInfoChange()); });
  settle();
  EXPECT_TRUE(log_.contains("doVantrelInfoChange ret = 0"));
  EXPECT_EQ(2, LoginVantrel::getInst().getLoginInfo().loginFlag) << "the gateway has not logged in";
  LoginLogicPrivate::getInst().kickout();
  EXPECT_TRUE(qor_im_json_testing::WaitForCallCount("ImKickOut", 1));
}

// The three callbacks are only taken note of. No call goes back into the library, and status,
// device list and supervision stay as the login left them.
TEST_F(VantrelEventsTest, TheLibrarysKickOutLogoutAndTlsNotificationsChangeNothing) {
  logIn(UsableInfo(), {{1, 2, 1, 0}});
  ASSERT_TRUE(qor_im_json_testing::FireKickOut());
  ASSERT_TRUE(qor_im_json_testing::FireLogout());
  ASSERT_TRUE(qor_im_json_testing::FireTlsConnect(12));
  settle();
  EXPECT_TRUE(log_.contains("vantrel kickout, do nothing."));
  EXPECT_TRUE(log_.contains("send Msg to process msgType = 8"));
  EXPECT_TRUE(qor_im_json_testing::Calls().empty());
  EXPECT_EQ(LOGINLOGIC_E_IM_STATUS_LOGIN_ED, LoginVantrel::getInst().getStatus());
  EXPECT_EQ("MOBILE", LoginVantrel::getInst().getTerminalStatus());
  // The supervision goes on: it is the way back after a logout on the server.
  EXPECT_EQ((std::vector<uint32_t>{kHeartbeatMs}), armedPeriods());
}

}  // namespace

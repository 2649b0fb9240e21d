// The conference module's notices as the manager relays them on the main
// worker: a kick-out logs the user out and tells the reason, a status push
// changes both stored statuses before the host hears, a conference notice is
// handed over and released, a corporate type outside the known ones is stored
// as 5 but reported as received, and the invitation setting delivers what the
// store now says. Also the site switch of a refused redirect.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::RunOnMainWorker;
using Entries = std::vector<std::string>;

// The cast lets the case tables hold plain numbers, the same ones the journal prints: type 9 gives
// "ui onPushUserMessage(0, 9)".
LOGINLOGIC_E_PUSH_USER_MESSAGE pushType(int type) { return static_cast<LOGINLOGIC_E_PUSH_USER_MESSAGE>(type); }

// A line counts when it carries both the error tag and the text, so the same words logged at
// another level do not. The result is a number, not a yes or no, so that an error reported twice
// also fails the comparison with 1.
size_t errorLines(const commonlib_testing::LogCapture& log, const std::string& text) {
  size_t count = 0;
  for (const std::string& line : log.lines()) {
    if (line.find("[ERROR]") != std::string::npos && line.find(text) != std::string::npos) ++count;
  }
  return count;
}

class RelaysConfTest : public manager_testing::HostedManagerFixture {
 protected:
  // The lambda borrows the arguments by reference, and callers read the journal straight
  // afterwards. Both rely on RunOnMainWorker returning after the command has run, not when it is
  // queued.
  void push(uint32_t result, int type, tagConfNoticeNotifyInfo* notice = nullptr) {
    RunOnMainWorker([&] { manager().notifyPushUserMessage(result, pushType(type), notice); });
  }
  // A gateway store with a result whose values the relays change.
  static void storeResult(int adminType = 0) {
    // Apart from adminType the result holds its defaults, so a case that calls this does not start
    // from the values an earlier case left behind.
    LoginResultInfo result;
    result.corpConfigInfo.adminType = adminType;
    LoginKRO::getInst().setLoginResultInfo(&result);
  }
};

TEST_F(RelaysConfTest, AKickoutLogsTheUserOutOnceAndTellsTheReason) {
  struct Case {
    uint32_t result;
    const char* reason;
  };
  for (const Case& c : {Case{0, "login else where"}, Case{1, "password has been modified."}}) {
    SCOPED_TRACE(c.result);
    // The intent is raised again in each round because the kick-out is expected to drop it.
    // Without this line the second round would find it already false and prove nothing.
    manager().updateLoginManagerInfo([](LoginManagerInfo& info) { info.loginIntent = true; });
    // Both journals are emptied here, so that the entries and the single telemetry record checked
    // below belong to this round's kick-out.
    journal_.clear();
    qor_track::testing::ClearJournal();

    push(c.result, 3);
    manager_testing::QuiesceModule();

    EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
    // The logout of serial 0 completes once, though nobody asked for it; then
    // every interface hears the reason.
    EXPECT_EQ((Entries{"result OnLogoutResult(0, \"success\")", "ui onKickout()", "winui onKickout()",
                       "notify OnToBeLogout(" + std::to_string(c.result) + ", \"" + c.reason + "\")"}),
              journal_.entries());
    // The telemetry fields checked here are the same for results 0 and 1. The reason is told apart
    // in the entry for OnToBeLogout, which carries both the number and the text.
    const auto tracks = qor_track::testing::CallsOf("Track_AddUserTrack");
    ASSERT_EQ(1u, tracks.size());
    EXPECT_EQ("1", tracks[0].args["type"].asString());
    EXPECT_EQ("ut_event_sdk_onkickout", tracks[0].args["eventName"].asString());
    EXPECT_EQ("wss kickout", tracks[0].args["code"].asString());
  }
}

// What the host reads from inside its status notification.
class StatusReadingNotify : public manager_testing::RecordingNotify {
 public:
  using RecordingNotify::RecordingNotify;
  // Both statuses are read before the base class writes the journal entry, while the relay is
  // still inside the host's callback. If a store were changed after the notification, the reading
  // here would show the old status, although a check made after the push would pass.
  void OnPushUserMessageNotify(uint32_t result, LOGINLOGIC_E_PUSH_USER_MESSAGE type) override {
    shownStatus = LoginLogic::getInst().getLoginStateInfo().ucStatus;
    storedStatus = LoginKRO::getInst().getLoginResultInfo()->ucStatus;
    RecordingNotify::OnPushUserMessageNotify(result, type);
  }
  // -1 is neither status, so a first notification that never arrives fails the test instead of
  // looking like status 0.
  int shownStatus = -1;
  int storedStatus = -1;
};

TEST_F(RelaysConfTest, AStatusPushIsStoredInBothPlacesBeforeTheHostHears) {
  struct Case {
    int type;
    int status;
  };
  StatusReadingNotify notify(journal_);
  // This takes the place of the fixture's own notify interface, while ui and winui stay as
  // registered. The entry from the notify side still appears because the derived class passes the
  // call on to the recording one.
  manager().getCallbackManager().setLoginNotifyCallback(&notify);
  // Type 9 stands for status 0 and type 10 for status 1. The statuses alternate, so a reading left
  // in notify by the previous case cannot satisfy the next one.
  for (const Case& c : {Case{9, 0}, Case{10, 1}, Case{9, 0}}) {
    SCOPED_TRACE(c.type);
    storeResult();
    // Both places start at the opposite status: for type 10, which expects 1, they are set to 0. A
    // push that changed just one of them would leave the other visibly wrong. The fresh result has
    // to be stored first, since it brings its own status.
    LoginKRO::getInst().setLoginResultUserStatus(1 - c.status);
    manager().getCallbackManager().setLoginResultUserStatus(static_cast<uint32_t>(1 - c.status));
    journal_.clear();

    push(0, c.type);

    EXPECT_EQ(c.status, notify.shownStatus);
    EXPECT_EQ(c.status, notify.storedStatus);
    const std::string type = std::to_string(c.type);
    EXPECT_EQ((Entries{"ui onPushUserMessage(0, " + type + ")", "winui onPushUserMessage(0, " + type + ")",
                       "notify OnPushUserMessageNotify(0, " + type + ")"}),
              journal_.entries());
  }
  // The callback is a raw pointer to a local object, so it has to be withdrawn before notify goes
  // out of scope. The checks above are EXPECTs, which do not return early, so a failed one still
  // leads here.
  manager().getCallbackManager().setLoginNotifyCallback(nullptr);
}

TEST_F(RelaysConfTest, EachOtherTypeReachesItsOwnDelivery) {
  struct Case {
    int type;
    Entries entries;
  };
  // The pushed result is 7 throughout, which shows that types 0, 1 and 8 pass it on unchanged to
  // all three interfaces. Type 5 goes to the notify interface alone, in a call that carries
  // neither the result nor the type.
  const std::vector<Case> cases = {
      {5, {"notify OnJoinCorpAuditing()"}},
      {0, {"ui onPushUserMessage(7, 0)", "winui onPushUserMessage(7, 0)", "notify OnPushUserMessageNotify(7, 0)"}},
      {1, {"ui onPushUserMessage(7, 1)", "winui onPushUserMessage(7, 1)", "notify OnPushUserMessageNotify(7, 1)"}},
      {8, {"ui onPushUserMessage(7, 8)", "winui onPushUserMessage(7, 8)", "notify OnPushUserMessageNotify(7, 8)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    journal_.clear();
    push(7, c.type);
    EXPECT_EQ(c.entries, journal_.entries());
  }
}

TEST_F(RelaysConfTest, AConferenceNoticeIsHandedOverAndReleased) {
  // The baseline is taken before the notice is allocated. Taken later it would already include the
  // notice, and the final comparison could not show the release.
  const long long before = mirt_testing::LiveAllocations();
  tagConfNoticeNotifyInfo* notice = LoginCallbackManager::newConfNotice();
  ASSERT_NE(nullptr, notice);
  std::strcpy(notice->text, "meeting starts");
  std::strcpy(notice->url, "https://notice.example/1");

  // Ownership passes to the relay with this call. The test must not free the notice or read
  // through the pointer afterwards.
  push(0, 4, notice);

  EXPECT_EQ((Entries{"notify OnConfNoticeNotify(0, {tagConfNoticeNotifyInfo})"}), journal_.entries());
  // The contents are checked on the record kept by the journal, because the notice itself is gone
  // by now.
  const auto delivered = journal_.record<tagConfNoticeNotifyInfo>("OnConfNoticeNotify");
  ASSERT_TRUE(delivered.has_value());
  EXPECT_STREQ("meeting starts", delivered->text);
  EXPECT_STREQ("https://notice.example/1", delivered->url);
  EXPECT_EQ(before, mirt_testing::LiveAllocations());
}

TEST_F(RelaysConfTest, ACorporationTypeOutsideZeroToSixIsStoredAsFiveAndDeliveredAsReceived) {
  struct Case {
    uint32_t received;
    int32_t stored;
    bool unknown;
  };
  commonlib_testing::LogCapture log;
  // 6 and 7 lie on the two sides of the limit. 0xffffffff would be -1 as a signed number, so a
  // signed test for "greater than 6" would miss it; it has to be stored as 5 and yet reach the
  // host as 4294967295.
  for (const Case& c :
       {Case{0, 0, false}, Case{3, 3, false}, Case{6, 6, false}, Case{7, 5, true}, Case{0xffffffffu, 5, true}}) {
    SCOPED_TRACE(c.received);
    journal_.clear();
    log.clear();
    // 1 is not the expected stored value of any case, so a relay that left the store alone would
    // fail in each of them.
    manager().getCallbackManager().updateCorpType(1);

    RunOnMainWorker([&] { manager().notifyConfCorpEventUpdateCorpType(c.received); });

    EXPECT_EQ(c.stored, manager().getLoginStateInfo().corpType);
    EXPECT_EQ((Entries{"notify OnCorpTypeInfoChanged(" + std::to_string(c.received) + ")"}), journal_.entries());
    EXPECT_EQ(c.unknown ? 1u : 0u, errorLines(log, "no match corp type"));
  }
}

TEST_F(RelaysConfTest, TheInvitationSettingDeliversWhatTheStoreNowSays) {
  struct Case {
    uint32_t enabled;
    int32_t rule;
    int adminType;
    bool delivered;
  };
  // With the setting enabled, rule 0 delivers true even for adminType 2, rule 1 does so for 0 and
  // 1 but not for 2, and rule 2 gives false even for 0. With the setting disabled, rule 0 gives
  // false as well.
  const std::vector<Case> cases = {
      {1, 0, 2, true}, {1, 1, 0, true}, {1, 1, 1, true}, {1, 1, 2, false}, {1, 2, 0, false}, {0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.enabled << " " << c.rule << " " << c.adminType);
    // The relay receives no adminType, so the value has to be in the store before the relay runs.
    storeResult(c.adminType);
    journal_.clear();

    RunOnMainWorker([&] { LoginManager::notifyCorpInvitationSettingChange(c.enabled, c.rule); });

    // The host is notified in the false cases too; a refused invitation is a delivery of false,
    // not silence.
    EXPECT_EQ((Entries{std::string("notify OnInvitationSettingChanged(") + (c.delivered ? "true" : "false") + ")"}),
              journal_.entries());
    EXPECT_EQ(c.delivered, LoginKRO::getInst().getCorpConfigInfo().isCorpEnableInvitation);
  }
}

TEST_F(RelaysConfTest, MeetingRoomSharingIsDeliveredAsOneOrZero) {
  // 7 shows that the value is reduced to a flag: any non-zero number here is delivered as 1, not
  // as itself.
  for (uint32_t value : {0u, 1u, 7u}) {
    journal_.clear();
    RunOnMainWorker([value] { LoginManager::notifyConfCorpEventShareVmrChange(value); });
    EXPECT_EQ((Entries{std::string("notify OnShareVmrChanged(") + (value != 0 ? "1" : "0") + ")"}), journal_.entries());
  }
}

// A login that fails with the redirect code (no redirect kind, so it is not
// followed) moves to another site: the host hears the address, unless the
// engine's global-fault mode keeps the login where it is.
TEST_F(RelaysConfTest, AFailedRedirectTellsTheHostTheSiteItMovesTo) {
  // The flag outlives the test body, so a repeated run in the same process does not initialise
  // again. It is set after the ASSERT, which means a failed init is tried anew.
  static bool initialised = false;
  if (!initialised) {
    ASSERT_EQ(0, LoginKRO::getInst().init(""));
    initialised = true;
  }
  // The switch to the manual clock comes after the ASSERT on init, so an early return there cannot
  // leave later tests on it.
  mirt_testing::UseManualClock(1000000);
  struct Case {
    int faultMode;
    Entries entries;
  };
  // Modes 0 and 1 let the login move; mode 2 keeps it in place, and then no switch may be reported
  // at all.
  const std::vector<Case> cases = {
      {0, {"notify OnSiteSwitchNotify(\"https://other.example/path\")"}},
      {1, {"notify OnSiteSwitchNotify(\"https://other.example/path\")"}},
      {2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faultMode);
    // This setting is global, not part of the fixture, which is why it is put back to 0 after the
    // loop.
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, c.faultMode);
    LoginKroInfo info;
    info.loginFlag = 1;
    info.loginAddress = "gateway.example";
    info.loginPort = 443;
    LoginKRO::getInst().setLoginKroInfo(info);
    // Address and state are set anew in each round, so that the next failure is again handled as
    // that of a login in progress and not from where the last one ended.
    LoginKRO::getInst().setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
    LoginResultInfo redirect;
    redirect.result = 412100014;
    redirect.redirectUrl = "https://other.example/path";
    RunOnMainWorker([&] { LoginKRO::getInst().loginResultProc(redirect); });
    manager_testing::QuiesceModule();

    // A failed login may tell the host other things as well. Just the site switches are compared,
    // so the test does not depend on those.
    Entries switches;
    for (const std::string& entry : journal_.entries()) {
      if (entry.find("OnSiteSwitchNotify") != std::string::npos) switches.push_back(entry);
    }
    EXPECT_EQ(c.entries, switches);
    journal_.clear();
  }
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0);
  // The timers are stopped while the manual clock is still in use, so that none of these four is
  // left to come due once real time returns.
  for (uint32_t timer : {LoginKRO::getInst().getRetryTimer(), LoginKRO::getInst().getTokenTimer(),
                         LoginKRO::getInst().getUserDataTimer(), LoginKRO::getInst().getSiteDetectTimer()}) {
    MIRT_StopRelTimer_Safe(timer);
  }
  mirt_testing::UseRealClock();
}

}  // namespace

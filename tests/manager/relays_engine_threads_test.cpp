// The relays the event router calls on the login engine's thread: each hands
// its values to its own delivery on that thread (the firewall result with its
// two values swapped into place, the version query without the event's second
// value); the static relays write their telemetry after the hand-over, a
// throwing host notwithstanding; the third-app unbinding writes it before; the
// meeting room's guest password and the nonce texts stay out of the log.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "host_journal.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "manager_fixture.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_login/events.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"
#include "qor_track/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::HostJournal;
using manager_testing::RecordingHost;
using Entries = std::vector<std::string>;

// This counts all records since the track journal was last cleared, so a test that compares the
// number has to clear the journal first.
size_t tracks() { return qor_track::testing::CallsOf("Track_AddUserTrack").size(); }

// A result interface that notes how many telemetry records existed when each
// of the telemetry-writing results reached it.
class TrackCountingResults : public manager_testing::RecordingResults {
 public:
  using RecordingResults::RecordingResults;
  // The count is taken before the base class is called, because the base call may be told to
  // throw, and nothing after it would then run. The other overrides keep the same order.
  void OnDealCorpApplicantResult(uint32_t result, const char* description, bool value) override {
    tracksAtCall = tracks();
    RecordingResults::OnDealCorpApplicantResult(result, description, value);
  }
  void OnDealCorpApplicantAllResult(uint32_t result, const char* description, bool value) override {
    tracksAtCall = tracks();
    RecordingResults::OnDealCorpApplicantAllResult(result, description, value);
  }
  void OnQueryCorpApplicantListResult(uint32_t result, const char* description,
                                      const CorpApplicantListResult* list) override {
    tracksAtCall = tracks();
    RecordingResults::OnQueryCorpApplicantListResult(result, description, list);
  }
  void OnQueryInvitationCodeResult(uint32_t result, const char* description,
                                   const InvitationCodeResult* info) override {
    tracksAtCall = tracks();
    RecordingResults::OnQueryInvitationCodeResult(result, description, info);
  }
  void OnUnbindThirdAppResult(uint32_t result, const char* description) override {
    tracksAtCall = tracks();
    RecordingResults::OnUnbindThirdAppResult(result, description);
  }
  // 0 is also what the static relays are expected to show, so on its own it does not prove that a
  // call arrived. Their test first asserts that the journal holds one entry.
  size_t tracksAtCall = 0;
};

class RelaysEngineTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // The router has to be registered with the engine for the injected firewall event to reach the
    // manager. The other tests call the relays directly.
    ASSERT_EQ(0, qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack));
    host_.registerAll();
    // This must follow registerAll, which would otherwise put the plain recording interface back
    // in place. The counting one still writes to the same journal, so entries look the same for
    // both.
    manager().getCallbackManager().setLoginResultCallback(&results_);
    manager_testing::NameModuleThreads(journal_);
  }
  void TearDown() override {
    // The host is unregistered before the base class tears the module down, so that it hears
    // nothing of the teardown.
    host_.unregisterAll();
    ManagerFixture::TearDown();
  }

  // The journal is declared first because the host and the results interface are built on it.
  // Members are destroyed in reverse order, so it also outlives them.
  HostJournal journal_;
  RecordingHost host_{journal_, manager().getCallbackManager()};
  TrackCountingResults results_{journal_};
};

TEST_F(RelaysEngineTest, EachRelayHandsItsValuesToItsOwnDelivery) {
  struct Case {
    const char* label;
    // Taking the manager as a parameter lets member relays and the static one share a table; the
    // static one simply ignores it.
    std::function<void(LoginManager&)> relay;
    Entries entries;
  };
  // The numbers are chosen to differ so that a mix-up shows. The firewall relay gets 4 and 9 and
  // delivers 9 first and 4 last, and the 77 given to the version relay must not appear. A null
  // description, as in the nonce and survey cases, reaches the host as an empty text. Result 3 is
  // delivered like any other: failures are not filtered here.
  const std::vector<Case> cases = {
      {"firewall",
       [](LoginManager& m) { m.onFirewallDetectResult(4, 9); },
       {"result OnFirewallDetectResult(9, \"\", 4)"}},
      {"version",
       [](LoginManager& m) { m.onQueryVersionInfoResult(3, 77, QueryVersionResult()); },
       {"result OnQueryVersionInfoResult(3, \"\", {QueryVersionResult})"}},
      {"stun", [](LoginManager& m) { m.onStunNotify(0, 0, 6); }, {"notify OnStunNotify(0, 6)"}},
      {"nonce",
       [](LoginManager& m) { m.onQueryNonceResult(3, nullptr, "n1", "n2"); },
       {"result OnQueryNonceResult(3, \"\", \"n1\", \"n2\")", "winui OnQueryNonceResult(3, \"\", \"n1\", \"n2\")"}},
      {"survey",
       [](LoginManager& m) { m.onSubmitNssSurveyResult(3, nullptr); },
       {"result OnSubmitNssSurveyResult(3, \"\")"}},
      {"sso url",
       [](LoginManager&) { LoginManager::notifySSOAuthorizeUrlResult(3, "m", "https://sso.example/a"); },
       {"result OnGetSSOAuthorizeUrlResult(3, \"m\", \"https://sso.example/a\")"}},
      {"register password",
       [](LoginManager& m) { m.notifyChangeRegisterPwdResult(3); },
       {"ui onChangeRegisterPwdResult(3)", "result OnChangeRegisterPwdResult(3, \"\")"}},
      {"controller slider",
       [](LoginManager& m) { m.OnCheckControllerSliderResult(3, "", CheckControllerSliderRes()); },
       {"result OnCheckControllerSliderResult(3, \"\", {CheckControllerSliderRes})"}},
      {"region",
       [](LoginManager& m) { m.onQueryRegionControlInfoExResult(3, RegionControlInfo()); },
       {"result OnQueryRegionControlInfoExResult(3, \"\", {RegionControlInfo})"}},
      {"download",
       [](LoginManager& m) { m.onDownloadUpgradeFileResult(3); },
       {"result OnDownloadUpgradeFileResult(3, \"\")"}},
      {"ca expired", [](LoginManager& m) { m.onCaVerifyExpired(); }, {"notify OnCaVerifyExpired()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    journal_.clear();
    // The relay runs on the test's own thread and the journal is read with no wait in between, so
    // a delivery that was merely posted to a worker could fail the comparison.
    c.relay(manager());
    EXPECT_EQ(c.entries, journal_.entries());
  }
}

TEST_F(RelaysEngineTest, TheFirewallEventIsDeliveredOnTheEnginesThread) {
  // Nothing waits for the module after this call, so the delivery has to be complete when
  // DeliverEvent returns. The values are those of the direct call above, and the swap has to give
  // the same entry.
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_FIREWALL_DETECT_RESULT, 4, 9));
  const std::string delivered = "result OnFirewallDetectResult(9, \"\", 4)";
  EXPECT_EQ((Entries{delivered}), journal_.entries());
  EXPECT_EQ("engine", journal_.threadOf(delivered));
}

TEST_F(RelaysEngineTest, StaticRelaysWriteTheirTelemetryAfterTheHandOverEvenWhenTheHostThrows) {
  struct Case {
    const char* delivery;
    std::function<void()> relay;
    const char* eventName;
    std::string body;
  };
  // Both objects are declared before the table because its lambdas capture them by reference and
  // hand out their addresses when the loop runs.
  CorpApplicantListResult list;
  InvitationCodeResult code;
  // The accept flag picks the operation: true gives "accept" and false "reject", with "-all" added
  // by the relay for all applicants. The two queries have no such flag, so their isSuccess follows
  // the result: 0 gives true, 7 gives false.
  const std::vector<Case> cases = {
      {"result OnDealCorpApplicantResult", [] { LoginManager::notifyDealCorpApplicantResult(0, "", true); },
       "ut_event_sdk_deal_corp_applicant_result", R"({"result":0,"isSuccess":true,"operation":"accept"})"},
      {"result OnDealCorpApplicantResult", [] { LoginManager::notifyDealCorpApplicantResult(7, nullptr, false); },
       "ut_event_sdk_deal_corp_applicant_result", R"({"result":7,"isSuccess":false,"operation":"reject"})"},
      {"result OnDealCorpApplicantAllResult", [] { LoginManager::notifyDealCorpApplicantAllResult(0, "", true); },
       "ut_event_sdk_deal_corp_applicant_result", R"({"result":0,"isSuccess":true,"operation":"accept-all"})"},
      {"result OnDealCorpApplicantAllResult", [] { LoginManager::notifyDealCorpApplicantAllResult(7, "", false); },
       "ut_event_sdk_deal_corp_applicant_result", R"({"result":7,"isSuccess":false,"operation":"reject-all"})"},
      {"result OnQueryCorpApplicantListResult",
       [&list] { LoginManager::notifyQueryCorpApplicantListResult(0, "", &list); },
       "ut_event_sdk_query_corp_applicant_result", R"({"result":0,"isSuccess":true})"},
      {"result OnQueryInvitationCodeResult", [&code] { LoginManager::notifyQueryInvitationCodeResult(7, "", &code); },
       "ut_event_sdk_query_invitation_code_result", R"({"result":7,"isSuccess":false})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    journal_.clear();
    // The name without arguments is enough to arm the throw. It is armed in each round because the
    // delivery under test changes from case to case.
    journal_.throwIn(c.delivery);
    qor_track::testing::ClearJournal();

    // The call stands without a try block, so an exception that left the relay would fail the test
    // here. The relay has to contain it and still go on to its telemetry.
    c.relay();

    // The entry is in the journal although the host threw, which proves that the hand-over took
    // place before the counts are judged.
    ASSERT_EQ(1u, journal_.entries().size());
    // No record at the moment of the call and exactly one afterwards, taken together, place the
    // telemetry after the hand-over.
    EXPECT_EQ(0u, results_.tracksAtCall);
    const auto written = qor_track::testing::CallsOf("Track_AddUserTrack");
    ASSERT_EQ(1u, written.size());
    EXPECT_EQ(c.eventName, written[0].args["eventName"].asString());
    EXPECT_EQ(c.body, written[0].args["bodyText"].asString());
  }
}

TEST_F(RelaysEngineTest, TheThirdAppUnbindingWritesItsTelemetryBeforeTheHostHears) {
  // Records left from earlier would be counted in tracksAtCall, so the expected 1 holds only from
  // an empty journal.
  qor_track::testing::ClearJournal();
  manager().OnUnbindThirdAppResult(0, nullptr);
  EXPECT_EQ((Entries{"result OnUnbindThirdAppResult(0, \"\")"}), journal_.entries());
  // One record already existed when the host was called, and the total below is still one, so
  // nothing more is written after the call.
  EXPECT_EQ(1u, results_.tracksAtCall);
  const auto written = qor_track::testing::CallsOf("Track_AddUserTrack");
  ASSERT_EQ(1u, written.size());
  EXPECT_EQ("ut_event_sdk_unbind_third_app_result", written[0].args["eventName"].asString());
}

TEST_F(RelaysEngineTest, TheGuestPasswordAndTheNoncesStayOutOfTheLog) {
  QueryDeviceResourceResult resource;
  // These texts are distinctive enough that finding one in the log can hardly be a coincidence.
  // The id is meant to be logged and the password is not.
  resource.vmrResource.vmrId = "vmr-42";
  resource.vmrResource.guestPwd = "guest-pwd-9931";
  commonlib_testing::LogCapture log;
  manager().onQueryDeviceResourceResult(0, resource);
  manager().onQueryNonceResult(0, "", "nonce-first-81c2", "nonce-second-77ab");

  EXPECT_FALSE(log.contains("guest-pwd-9931"));
  // The password has 14 characters, and its length is what the log may show. This line and the
  // next also prove that the resource was logged at all, so the missing password is not due to a
  // missing line.
  EXPECT_TRUE(log.contains("guestPwd length = 14"));
  EXPECT_TRUE(log.contains("vmrId = vmr-42"));
  EXPECT_FALSE(log.contains("nonce-first-81c2"));
  EXPECT_FALSE(log.contains("nonce-second-77ab"));
  // The host receives both whole.
  const auto delivered = journal_.record<QueryDeviceResourceResult>("OnQueryDeviceResourceResult");
  ASSERT_TRUE(delivered.has_value());
  EXPECT_EQ("guest-pwd-9931", delivered->vmrResource.guestPwd);
  // Entry 0 is the device resource, delivered first, and entry 1 the nonce result; the copy for
  // winui follows it. With at(), a missing entry raises an exception instead of reading past the
  // end.
  EXPECT_EQ("result OnQueryNonceResult(0, \"\", \"nonce-first-81c2\", \"nonce-second-77ab\")",
            journal_.entries().at(1));
}

}  // namespace

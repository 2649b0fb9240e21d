// The conference module's event table: each id's row, sent through the
// conference-module stand-in's injector and observed in the log, the
// stand-ins' journals, the host's callbacks and the state it changed; among
// them the ids that are dropped after their first line and the payloads too
// short for their record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "conf_events_fixture.h"
#include "loginlogic_callconf.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_query_records.h"
#include "qor_login/testing.h"
#include "qor_track/testing.h"
#include "zel_conf/testing.h"

namespace {

using namespace loginlogic;
using conf_events_testing::Event;
using conf_events_testing::PayloadBuilder;
using conf_events_testing::TextBytes;
using zel_conf_testing::FieldValues;

// The refresh these two lines describe is expected from event 7 with or without a usable payload
// and from event 13, so four rows share the texts. Three of them list both, the conference-side
// line first and the foreground run after it.
constexpr const char* kForegroundLine = "input from callconf. websocket fail. handlerAccessTokenProc. refreshKroToken.";
constexpr const char* kForegroundRun = "input from ui. enterForegroundProc. up";

LoginManager& manager() { return LoginManager::getInst(); }
LoginKRO& kro() { return LoginKRO::getInst(); }

// Collects the indexName of each journalled call of one telemetry function. Rows compare the whole
// vector with a one-element list, so a second call fails the row just as a wrong index does.
std::vector<std::string> trackIndexes(const std::string& function) {
  std::vector<std::string> indexes;
  for (const qor_track::testing::Call& call : qor_track::testing::CallsOf(function)) {
    indexes.push_back(call.args["indexName"].asString());
  }
  return indexes;
}

// One row: the event, what is set up before it, and what must be seen after.
struct EventRow {
  // Becomes the last part of the gtest test name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  zel_conf_testing::InjectedEvent event;
  // Runs inside the test body just before the event is sent, when the fixture is already set up. A
  // row that needs no preparation passes nullptr, which leaves the function empty and is tested
  // for before the call.
  std::function<void()> arrange;
  // Rows are filled by position, and this member and the next four have the same type. A brace
  // pair too many or too few can therefore still compile and check the wrong thing: count the
  // lists when editing a row.
  std::vector<std::string> logsInOrder;
  // Conference-module calls that must follow one another in this order.
  std::vector<std::string> confCallsInOrder;
  // Parts of log text that must not turn up at all, used mainly to show that a branch was not
  // taken or that a payload was not read.
  std::vector<std::string> absentLogs;
  // Function names that must have a call count of zero. This is stricter than the ordered list
  // above, which tolerates other calls in between.
  std::vector<std::string> absentConfCalls;
  // Host journal entries that must be there, matched by a part of the entry.
  std::vector<std::string> hostEntries;
  // Runs last, for state that the lists cannot express. It may be empty. An ASSERT inside it
  // leaves only this function, which is enough because nothing follows it in the test body.
  std::function<void(manager_testing::HostJournal&)> verify;
};

// Lets gtest print a row by its name in failure messages instead of dumping the bytes of the
// struct. It has to stay in the same namespace as EventRow to be found.
std::ostream& operator<<(std::ostream& out, const EventRow& row) { return out << row.name; }

// Called while gtest registers the parameterised tests, before any fixture exists. Code that
// touches the manager, the KRO object or a journal therefore belongs in a row's arrange or verify
// function, never directly in this body.
std::vector<EventRow> rows() {
  std::vector<EventRow> table;

  // The logged change starts from 0, so the row relies on the SIP status being 0 when the event
  // arrives. The first event parameter, 2, is the new status.
  table.push_back({"sip_state_stored_and_reported", Event(1, 2), nullptr,
                   {"[callconf] msgID = 1", "[sip] in", "sipStatusChange from 0 >>>>to>>>> 2"}, {}, {}, {}, {},
                   [](manager_testing::HostJournal&) { EXPECT_EQ(2, CallConfManager::getInst().getSipStatus()); }});

  // The URL is read at offset 0 and the SIP address at offset 774, so both lie inside these 800
  // bytes.
  table.push_back({"http_proxy_url_and_sip_address_stored",
                   Event(6, 0, 0, PayloadBuilder(800).text(0, "http://10.2.3.4:3128").text(774, "10.9.9.9").bytes()),
                   nullptr, {"CONFLOGIC_E_EVENT_NOTIFY_HTTPPROXYURL"}, {}, {}, {}, {},
                   [](manager_testing::HostJournal&) {
                     EXPECT_EQ("10.9.9.9", kro().getRealSipAddr());
                     EXPECT_EQ("http://10.2.3.4:3128", kro().getRealHttpProxyUrl());
                   }});
  // In 775 bytes the address field has room for one character, at index 774, and none for a
  // terminator: the text ends with the payload. The URL field is left empty, and the URL stored
  // beforehand must survive.
  table.push_back({"http_proxy_empty_url_stores_only_the_sip_address",
                   Event(6, 0, 0, PayloadBuilder(775).text(774, "1").bytes()),
                   [] { kro().setRealHttpProxyUrl("http://old:1"); }, {"CONFLOGIC_E_EVENT_NOTIFY_HTTPPROXYURL"}, {}, {},
                   {}, {},
                   [](manager_testing::HostJournal&) {
                     EXPECT_EQ("1", kro().getRealSipAddr());
                     EXPECT_EQ("http://old:1", kro().getRealHttpProxyUrl());
                   }});
  // With 774 bytes the last index is 773, so the address field does not begin. The URL in front of
  // it is complete but is not stored either: a record is taken whole or not at all.
  table.push_back({"http_proxy_payload_short_of_the_sip_address_counts_as_none",
                   Event(6, 0, 0, PayloadBuilder(774).text(0, "http://10.2.3.4:3128").bytes()), nullptr,
                   {"event 6 payload of 774 bytes is shorter than its 775-byte record"}, {},
                   {"CONFLOGIC_E_EVENT_NOTIFY_HTTPPROXYURL"}, {}, {},
                   [](manager_testing::HostJournal&) { EXPECT_EQ("", kro().getRealHttpProxyUrl()); }});

  // The payload is one 32-bit value, here 0. The proxy is closed before the refresh starts, and
  // the order of the four lines checks that.
  table.push_back({"websocket_fail_closes_the_management_link_proxy_then_refreshes",
                   Event(7, 0, 0, PayloadBuilder(4).int32(0, 0).bytes()), nullptr,
                   {"using signal proxy, websocket fail, close", "close signal proxy cause websockt failed",
                    kForegroundLine, kForegroundRun},
                   {}, {}, {}, {}, nullptr});
  table.push_back({"websocket_fail_without_payload_only_refreshes", Event(7), nullptr,
                   {kForegroundLine, kForegroundRun}, {}, {"using signal proxy"}, {}, {}, nullptr});
  // Three bytes cannot hold the 32-bit value, so the event warns and then acts as it does with no
  // payload: no proxy is closed, but the refresh still runs.
  table.push_back({"websocket_fail_with_three_bytes_counts_as_none", Event(7, 0, 0, {0, 0, 0}), nullptr,
                   {"event 7 payload of 3 bytes is shorter", kForegroundLine}, {}, {"using signal proxy"}, {}, {},
                   nullptr});

  table.push_back({"sip_register_start_starts_its_telemetry", Event(8), nullptr, {}, {}, {}, {}, {},
                   [](manager_testing::HostJournal&) {
                     EXPECT_EQ(std::vector<std::string>{"ut_event_index_login_sip"}, trackIndexes("Track_StartEvent"));
                   }});
  // The flag is raised first so that finding it false afterwards proves the event cleared it,
  // rather than that it was never set.
  table.push_back({"sip_register_finish_clears_forced_detection_and_finishes_telemetry", Event(9, 0), [] {
                     manager().setForceFirewallDetect(true);
                   },
                   {}, {}, {}, {}, {},
                   [](manager_testing::HostJournal&) {
                     EXPECT_FALSE(manager().getLoginManagerInfo().isForceFirewallDetect);
                     EXPECT_EQ(std::vector<std::string>{"ut_event_index_login_sip"}, trackIndexes("Track_FinishEvent"));
                   }});

  table.push_back({"websocket_unauthorized_refreshes_without_keeping_the_result", Event(13), nullptr,
                   {kForegroundLine, kForegroundRun}, {}, {"using signal proxy"}, {}, {}, nullptr});

  table.push_back({"user_name_without_terminator_ends_at_the_payload", Event(15, 0, 0, TextBytes("Neo Anders")),
                   nullptr, {"input from callconf. changed self name.(nickname)"}, {}, {}, {}, {},
                   [](manager_testing::HostJournal&) { EXPECT_EQ("Neo Anders", LoginManager::getChangedUserName()); }});

  // Corp id at 0, region at 64 and a 32-bit mode at 192 give 192 + 4 = 196 bytes, the shortest
  // whole record. The mode arrives as the number 2 and is kept as the text "2".
  table.push_back({"switch_template_reads_corp_region_and_mode",
                   Event(16, 0, 0, PayloadBuilder(196).text(0, "corp-7").text(64, "eu-west").int32(192, 2).bytes()),
                   nullptr, {"input from callconf. switch template. corpId: ", "regionName: eu-west"}, {}, {}, {}, {},
                   [](manager_testing::HostJournal&) {
                     // One copy of the login record serves the three checks, so they all describe
                     // the same moment.
                     const LoginManagerInfo info = manager().getLoginManagerInfo();
                     EXPECT_EQ("eu-west", info.authInfo.regionName);
                     EXPECT_EQ("corp-7", info.authInfo.corpId);
                     EXPECT_EQ("2", info.authInfo.confMode);
                   }});
  // The region text is complete at offset 64, but the mode at 192 has only three of its four
  // bytes, so the region must stay empty as well.
  table.push_back({"switch_template_one_byte_short_counts_as_none",
                   Event(16, 0, 0, PayloadBuilder(195).text(64, "eu-west").bytes()), nullptr,
                   {"event 16 payload of 195 bytes is shorter"}, {}, {"switch template"}, {}, {},
                   [](manager_testing::HostJournal&) { EXPECT_EQ("", manager().getRegionName()); }});

  table.push_back({"refresh_token_forces_detection_and_refreshes", Event(17), nullptr,
                   {"input from callconf. refresh token.", "refresh Access Token, trigger by time up."}, {}, {}, {},
                   {}, nullptr});

  table.push_back({"set_kro_flag_marks_logging_in", Event(19), nullptr, {}, {}, {}, {}, {},
                   [](manager_testing::HostJournal&) { EXPECT_EQ(1, kro().getKroState()); }});
  // The status sent to the conference module comes from the KRO object, not from the event, so the
  // row sets it there first. FieldValues returns text, hence "2".
  table.push_back({"kro_status_passed_as_it_is", Event(20), [] { kro().setKroState(2); }, {"kro login status:2"},
                   {"setKroLoginStatus"}, {}, {}, {},
                   [](manager_testing::HostJournal&) {
                     EXPECT_EQ(std::vector<std::string>{"2"}, FieldValues("setKroLoginStatus", "value"));
                   }});
  // A state of 7 lies outside 0 to 3 and is sent as 0. The log line shows the replaced value too,
  // not the 7.
  table.push_back({"kro_status_outside_0_to_3_passed_as_0", Event(20), [] { kro().setKroState(7); },
                   {"kro login status:0"}, {"setKroLoginStatus"}, {}, {}, {},
                   [](manager_testing::HostJournal&) {
                     EXPECT_EQ(std::vector<std::string>{"0"}, FieldValues("setKroLoginStatus", "value"));
                   }});

  table.push_back({"pair_code_action_0_closes_the_pairing", Event(21, 0, 4), nullptr,
                   {"input from callconf. Refresh pair code, action = 0 mode = 4", "closePair"}, {}, {}, {}, {},
                   nullptr});

  // Only the opening of the host entry is matched, so this row proves that the callback came but
  // not which arguments it had.
  table.push_back({"invitation_setting_posted_to_the_manager", Event(22, 1, 2), nullptr,
                   {"input from server. corp invitation setting change"}, {}, {}, {}, {"OnInvitationSettingChanged("},
                   nullptr});

  table.push_back({"query_corp_resource_posted", Event(24), nullptr, {"QueryCorpResource"}, {}, {}, {}, {},
                   [](manager_testing::HostJournal&) {
                     EXPECT_EQ(1u, qor_login_testing::CallCount("qor_login_query_corp_resource"));
                   }});

  // The record is five pairs of 32-bit flag and value, 5 * 8 = 40 bytes. The first pair is flag 0,
  // value 1, so guest start stays at 0. The second is flag 1, value 30, so the join time goes from
  // 5 to 30.
  table.push_back({"corp_real_time_change_takes_flagged_values_only",
                   Event(25, 0, 0, PayloadBuilder(40).int32(0, 0).int32(4, 1).int32(8, 1).int32(12, 30).bytes()),
                   [] {
                     // Both starting values differ from those in the payload. Otherwise a value
                     // wrongly taken, or wrongly skipped, would look the same as the right result.
                     LoginKRO::lastCorpResource().allowGuestStartConf = 0;
                     LoginKRO::lastCorpResource().joinBeforeHostTime = 5;
                   },
                   {}, {}, {"real time corp param is nullptr"}, {}, {},
                   [](manager_testing::HostJournal&) {
                     EXPECT_EQ(0, static_cast<int32_t>(LoginKRO::lastCorpResource().allowGuestStartConf));
                     EXPECT_EQ(30, static_cast<int32_t>(LoginKRO::lastCorpResource().joinBeforeHostTime));
                     // The record is reached through a static function and outlives this row, so
                     // the changed value is put back to 0 instead of leaving 30 for a later test.
                     LoginKRO::lastCorpResource().joinBeforeHostTime = 0;
                   }});
  // A short record does not stop the handler: the warning comes first, then the handler's own line
  // for a missing record.
  table.push_back({"corp_real_time_change_short_of_its_five_pairs", Event(25, 0, 0, PayloadBuilder(39).bytes()),
                   nullptr, {"event 25 payload of 39 bytes is shorter", "real time corp param is nullptr"}, {}, {}, {},
                   {}, nullptr});

  table.push_back({"server_domain_strategy_posted", Event(26, 1), nullptr, {"set server domain strategy mode:1"}, {},
                   {}, {}, {}, nullptr});

  table.push_back({"leave_conf_clears_the_temporary_account_and_refreshes_after_conf", Event(27, 1), nullptr,
                   {"input from callconf. leave conf and switch template back.", "refresh UserData after Conf.",
                    "refreshUserDataAfterConfProc enter, needRefresh:1"},
                   {}, {}, {}, {}, nullptr});

  table.push_back({"audio_upload_switch_then_folder", Event(28, 0, 0, TextBytes("/tmp/zel-audio-dumps")), nullptr,
                   {"param1:0", "needUpload: 0", "folderPath: "}, {}, {}, {}, {}, nullptr});
  // Same switch value as the row before but no folder text. The missing "needUpload: " line shows
  // that the handler stopped before acting on the switch.
  table.push_back({"audio_upload_without_folder_does_nothing", Event(28, 0), nullptr, {}, {}, {"needUpload: "}, {},
                   {}, nullptr});
  // The second text starts at offset 128, so a whole record has at least 129 bytes. The "no need
  // upload" line is the sign that the upload code was reached.
  table.push_back({"start_conf_hands_both_texts_to_the_upload",
                   Event(29, 0, 0, PayloadBuilder(160).text(0, "extra").text(128, "conf-1").bytes()), nullptr,
                   {"IN", "no need upload"}, {}, {}, {}, {}, nullptr});
  // 128 bytes hold the whole first text but end just before the second one starts, so the upload
  // code must not be reached.
  table.push_back({"start_conf_without_the_conference_id_counts_as_none", Event(29, 0, 0, PayloadBuilder(128).bytes()),
                   nullptr, {"event 29 payload of 128 bytes is shorter"}, {}, {"no need upload"}, {}, {}, nullptr});
  table.push_back({"end_conf_ends_the_upload", Event(30), nullptr, {"IN", "EndConf"}, {}, {}, {}, {}, nullptr});

  table.push_back({"corp_type_posted", Event(31, 3), nullptr, {"update corpType: 3"}, {}, {}, {}, {}, nullptr});
  // The log shows the raw 7, while the host is told 1: a value other than zero is turned into a
  // flag on the way.
  table.push_back({"share_vmr_posted_as_a_flag", Event(32, 7), nullptr, {"IN 7"}, {}, {}, {},
                   {"notify OnShareVmrChanged(1)"}, nullptr});

  table.push_back({"switch_region_by_name", Event(33, 0, 0, TextBytes("ap-south")), nullptr,
                   {"input from callconf. switch region: ap-south", "switch region, corpId: "}, {}, {}, {}, {},
                   nullptr});

  // The login intent is not set here, and the four conference calls must follow in this order. The
  // next row sets the intent and expects none of them, so a call added to one list belongs in the
  // other too.
  table.push_back({"logout_reset_without_login_intent_resets_the_conference_side", Event(35), nullptr, {},
                   {"ConfigAndRegSip", "resetWssDestoryAndStatus", "NotifyLogOut", "resetWssToken"}, {}, {}, {},
                   nullptr});
  table.push_back({"logout_reset_with_login_intent_does_nothing", Event(35),
                   [] { manager().updateLoginManagerInfo([](LoginManagerInfo& info) { info.loginIntent = true; }); },
                   {}, {}, {}, {"ConfigAndRegSip", "resetWssDestoryAndStatus", "NotifyLogOut", "resetWssToken"}, {},
                   nullptr});

  table.push_back({"refresh_user_data", Event(37), nullptr,
                   {"input from callconf. refresh userdata.", "refresh user data info, trigger by time up."}, {}, {},
                   {}, {}, nullptr});
  table.push_back({"leave_conf_relogin", Event(38), nullptr, {"leave conf relogin."}, {}, {}, {}, {}, nullptr});

  // The first parameter, 0, means that the probe failed and the second is its sequence number. The
  // code sent is then 412100044, with no stored login result needed.
  table.push_back({"mng_probe_failed_reports_412100044", Event(39, 0, 5), nullptr, {"mngDeteckResult: 0, sno : 5"},
                   {"SetLoginResult"}, {}, {}, {},
                   [](manager_testing::HostJournal&) {
                     EXPECT_EQ(std::vector<std::string>{"412100044"}, FieldValues("SetLoginResult", "code"));
                   }});
  // A successful probe has no code of its own to send. Without a stored login result,
  // SetLoginResult must not be called at all.
  table.push_back({"mng_probe_ok_without_a_stored_result_stops", Event(39, 1, -3), nullptr,
                   {"mngDeteckResult: 1, sno : -3"}, {}, {}, {"SetLoginResult"}, {}, nullptr});

  // Leaves a login result with a code unlike the probe-failure code 412100044, so the probe row
  // can tell a stored code from a fixed one. The detection row of event 42 uses it just to have a
  // result present.
  auto storeResult = [] {
    LoginResultInfo stored;
    stored.result = 412100001;
    kro().setLoginResultInfo(&stored);
  };
  table.push_back({"mng_probe_ok_passes_the_stored_code_and_a_reconnection_number", Event(39, 1, -3), storeResult,
                   {"mngDeteckResult: 1, sno : -3", "resultInfo.sno = -3, reconnectSno = "}, {"SetLoginResult"}, {},
                   {}, {},
                   [](manager_testing::HostJournal&) {
                     EXPECT_EQ(std::vector<std::string>{"412100001"}, FieldValues("SetLoginResult", "code"));
                   }});

  // Three texts at offsets 0, 32 and 288. The last needs at least one byte, so 289 is the shortest
  // whole record, and 300 leaves room for all of "offline-c".
  const std::vector<unsigned char> regionTexts =
      PayloadBuilder(300).text(0, "offline-a").text(32, "offline-b").text(288, "offline-c").bytes();
  // Builds a verify function for either region callback. The returned lambda runs long after
  // rows() has returned, so it captures by value; the captured pointers stay valid because callers
  // pass string literals.
  auto expectRegionTexts = [](const char* operation, const char* a, const char* b, const char* c) {
    return [=](manager_testing::HostJournal& journal) {
      const auto info = journal.record<RegionControlInfo>(operation);
      // Must be an ASSERT: the lines below read through the optional, which is empty when the host
      // was not called.
      ASSERT_TRUE(info.has_value());
      EXPECT_EQ(3, info->nonceInfo.type);
      EXPECT_EQ(a, info->offlineInfo.text1);
      EXPECT_EQ(b, info->offlineInfo.text2);
      EXPECT_EQ(c, info->offlineInfo.text3);
    };
  };
  table.push_back({"region_control_texts_in_order", Event(40, 0, 3, regionTexts), nullptr, {"noceType: 3, result:0"},
                   {}, {}, {}, {"OnQueryRegionControlInfoResult(0"},
                   expectRegionTexts("OnQueryRegionControlInfoResult", "offline-a", "offline-b", "offline-c")});
  // The payload is whole, yet the host's record must hold no texts, because result 9 is a failure.
  // The type, 3, is still passed on.
  table.push_back({"region_control_failure_carries_no_texts", Event(40, 9, 3, regionTexts), nullptr, {}, {}, {}, {},
                   {"OnQueryRegionControlInfoResult(9"},
                   expectRegionTexts("OnQueryRegionControlInfoResult", "", "", "")});
  // 288 bytes are one short of the third text. Unlike most short payloads in this table, this one
  // does not silence the event: the host is still called with result 0, only with empty texts.
  table.push_back({"region_control_short_payload_relayed_without_texts",
                   Event(40, 0, 3, PayloadBuilder(288).text(0, "offline-a").bytes()), nullptr,
                   {"event 40 payload of 288 bytes is shorter"}, {}, {}, {}, {"OnQueryRegionControlInfoResult(0"},
                   expectRegionTexts("OnQueryRegionControlInfoResult", "", "", "")});
  // Event 51 uses the layout of event 40 and differs in the host callback it ends in.
  table.push_back({"region_control_ex_texts_in_order", Event(51, 0, 3, regionTexts), nullptr, {}, {}, {}, {},
                   {"OnQueryRegionControlInfoExResult(0"},
                   expectRegionTexts("OnQueryRegionControlInfoExResult", "offline-a", "offline-b", "offline-c")});

  table.push_back({"region_by_join_conf_stored", Event(41, 0, 0, TextBytes("cn-north")), nullptr,
                   {"input from callconf. switch region by join conf: cn-north"}, {}, {}, {}, {},
                   [](manager_testing::HostJournal&) { EXPECT_EQ("cn-north", manager().getRegionName()); }});

  // The detection starts only when a login result is stored. This row and the next send the same
  // event and differ in that alone.
  table.push_back({"detect_opt_site_without_a_result_does_nothing", Event(42), nullptr, {}, {}, {"StartOptDetectProc"},
                   {}, {}, nullptr});
  table.push_back({"detect_opt_site_with_a_result_starts_the_detection", Event(42), storeResult,
                   {"[opt_detect] StartOptDetectProc in"}, {}, {}, {}, {}, nullptr});
  table.push_back({"media_separate_log_notified", Event(43, 5), nullptr, {"result: 5"}, {}, {}, {},
                   {"notify OnRequestMediaSeparateLogNotify(5, \"\")"}, nullptr});

  table.push_back({"jwt_token_out_of_date_forced", Event(52, 1), nullptr, {}, {}, {}, {},
                   {"412100047, \"jwtToken is out of date\""}, nullptr});
  // Three 32-bit fields, 12 bytes: deploy mode, leave flag and reason. Mode 1 is reported as
  // 412100048; the next row sends mode 2 and gets 412100049.
  table.push_back({"switch_mode_sink", Event(53, 0, 0, PayloadBuilder(12).int32(0, 1).int32(4, 1).int32(8, 4).bytes()),
                   nullptr, {"deploy mode: 1, is leave conf: 1, switch reason: 4"}, {}, {}, {}, {"412100048"},
                   nullptr});
  table.push_back({"switch_mode_any_other_is_cloud",
                   Event(53, 0, 0, PayloadBuilder(12).int32(0, 2).int32(4, 1).int32(8, 1).bytes()), nullptr,
                   {"deploy mode: 2, is leave conf: 1, switch reason: 1"}, {}, {}, {}, {"412100049"}, nullptr});
  // The mode at offset 0 is readable in 11 bytes, but the last field lacks a byte, so nothing of
  // the record is used.
  table.push_back({"switch_mode_short_counts_as_none", Event(53, 0, 0, PayloadBuilder(11).int32(0, 1).bytes()),
                   nullptr, {"event 53 payload of 11 bytes is shorter"}, {}, {"deploy mode: "}, {}, {}, nullptr});

  // The guest relay's handlers, reached through the table: each record of its
  // full length becomes its request to the login engine.
  struct GuestRow {
    const char* name;
    unsigned int id;
    // Payload length in bytes that the handler accepts as a whole record; a handler whose record
    // grows needs its number changed here.
    std::size_t length;
    const char* engineCall;
  };
  // These rows check only that each id reaches its own engine function exactly once, not how the
  // fields of the request are filled.
  for (const GuestRow& guest : {GuestRow{"guest_join_request", 3, 2697, "qor_login_get_tempuserinfo_from_confinfo"},
                                GuestRow{"guest_quick_join_request", 23, 2697,
                                         "qor_login_quick_get_tempuserinfo_from_confinfo"},
                                GuestRow{"guest_auth_conf", 44, 17, "qor_login_anonymous_auth_conf"},
                                GuestRow{"guest_send_sms", 45, 385, "qor_login_anonymous_send_sms"},
                                GuestRow{"guest_get_slider", 46, 129, "qor_login_anonymous_get_slider"},
                                GuestRow{"guest_check_slider", 47, 521, "qor_login_anonymous_check_slider"},
                                GuestRow{"guest_get_conf_info", 48, 588, "qor_login_anonymous_get_conf_info"},
                                GuestRow{"guest_set_server_param", 49, 260, "qor_login_anonymous_set_server_param"},
                                GuestRow{"guest_join_cascading_conf", 50, 22, "qor_login_join_cascading_conf"}}) {
    // The list this loop walks is gone by the time the test runs. The lambda therefore captures
    // its own copy of the name instead of referring to the loop variable.
    const std::string engineCall = guest.engineCall;
    // Writes four 'g' characters at the start so that the first field is not empty; no other field
    // is set.
    table.push_back({guest.name, Event(guest.id, 0, 0, PayloadBuilder(guest.length).fill(0, 4, 'g').bytes()), nullptr,
                     {}, {}, {}, {}, {}, [engineCall](manager_testing::HostJournal&) {
                       EXPECT_EQ(1u, qor_login_testing::CallCount(engineCall)) << engineCall;
                     }});
  }
  table.push_back({"join_by_link_without_payload", Event(5), nullptr, {"linkConfInfo is nullptr"}, {}, {}, {}, {},
                   nullptr});
  // The same id as the last guest row, but with no payload: the handler logs its parameter error.
  table.push_back({"cascading_conf_without_payload", Event(50), nullptr, {"param error, pInfo == NULL"}, {}, {}, {},
                   {}, nullptr});
  return table;
}

// The parameter comes in through WithParamInterface and not TestWithParam, because the fixture is
// already a gtest test class and a second Test base would make the type ambiguous.
class ConfEventTableTest : public conf_events_testing::ConfEventsFixture,
                           public ::testing::WithParamInterface<EventRow> {};

// Each row runs in its own fixture instance. The log is checked first, then the conference calls,
// then the host entries, and the row's own function comes last.
TEST_P(ConfEventTableTest, RowActsAsItsEntrySays) {
  const EventRow& row = GetParam();
  if (row.arrange) {
    row.arrange();
  }
  // The checks for absent lines and calls mean something only after the event has run to its end,
  // so no result may be read before this call.
  send(row.event);

  // Checked for every row, which is why most rows do not list this line themselves.
  EXPECT_TRUE(logsInOrder({"[callconf] msgID = " + std::to_string(row.event.id)}));
  EXPECT_TRUE(logsInOrder(row.logsInOrder));
  for (const std::string& absent : row.absentLogs) {
    EXPECT_FALSE(log_.contains(absent)) << absent;
  }
  const std::vector<std::string> calls = confCalls();
  // Marks where the next search starts. With calls A, X, B and the expected names A, B, it moves
  // to X after the first match and then finds B; an expected order of B, A fails.
  auto next = calls.begin();
  for (const std::string& expected : row.confCallsInOrder) {
    next = std::find(next, calls.end(), expected);
    // An ASSERT, since stepping past the end iterator on the next line would be undefined.
    ASSERT_NE(calls.end(), next) << expected << " missing or out of order";
    // Moving past the match means that a name listed twice needs two separate calls.
    ++next;
  }
  for (const std::string& absent : row.absentConfCalls) {
    EXPECT_EQ(0u, zel_conf_testing::CallCount(absent)) << absent;
  }
  const std::vector<std::string> entries = journal_.entries();
  // Host entries may come in any order, and each expected text may match any part of an entry.
  for (const std::string& expected : row.hostEntries) {
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [&](const std::string& entry) { return entry.find(expected) != std::string::npos; }))
        << expected;
  }
  if (row.verify) {
    row.verify(journal_);
  }
}

// The generator uses the row's name, giving for example
// EventTable/ConfEventTableTest.RowActsAsItsEntrySays/refresh_user_data, so a single row can be
// picked with a gtest filter.
INSTANTIATE_TEST_SUITE_P(EventTable, ConfEventTableTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<EventRow>& info) { return std::string(info.param.name); });

// Ids without an entry are copied, posted and dropped: the first line is all
// that happens, on any side.
class ConfEventDroppedTest : public conf_events_testing::ConfEventsFixture,
                             public ::testing::WithParamInterface<unsigned int> {};

TEST_P(ConfEventDroppedTest, LeavesOnlyItsFirstLine) {
  const unsigned int id = GetParam();
  // Both parameters and a payload are filled in, so that the silence cannot be put down to an
  // empty event.
  send(Event(id, 1, 2, PayloadBuilder(64).text(0, "ignored").bytes()));
  // Compares the entire log with a single expected line. The lambda is called on the spot to build
  // the other side, and one extra line from anywhere fails the test.
  EXPECT_EQ(std::vector<std::string>{"[callconf] msgID = " + std::to_string(id)}, [this] {
    std::vector<std::string> shown;
    for (const std::string& line : lines()) {
      // The line carries the logging prefix; only its text is compared.
      const std::size_t at = line.find("[callconf] msgID = ");
      // A line without the marker is kept whole instead of being skipped, so unexpected output
      // breaks the comparison and shows up in the failure message.
      shown.push_back(at == std::string::npos ? line : line.substr(at));
    }
    return shown;
  }());
  // The conference calls, the host callbacks and the telemetry must all be empty, so the journals
  // have to be empty when the event is sent as well.
  EXPECT_TRUE(zel_conf_testing::Calls().empty());
  EXPECT_TRUE(journal_.entries().empty());
  EXPECT_TRUE(qor_track::testing::Journal().empty());
}

// 2, 12 and 36 fall between ids the table handles, 54 is one past its highest id, 53, and 1000 is
// far beyond. An id that gains a handler must leave this list and get a row above.
INSTANTIATE_TEST_SUITE_P(UnlistedIds, ConfEventDroppedTest, ::testing::Values(2u, 12u, 36u, 54u, 1000u));

}  // namespace

// The telemetry events: each operation hands qor_track the index, the record's
// five texts and a body whose members keep the order and the JSON types that
// the event gives them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "loginlogic_utils.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_track/testing.h"
#include "zel_utils/common_util_private_manager.h"

namespace {

using loginlogic::LoginUtils;
namespace tt = qor_track::testing;

// Runs the LoginUtils event operations and compares what reaches the telemetry library, whose
// testing interface keeps a journal of calls, each with a function name and JSON arguments. A
// table pairs one closure per event with the expected arguments, and a single loop checks the
// rows; the other tests cover filtered values, values kept between calls, and start, sub-event and
// return codes. The journal is shared, so the fixture resets it around a test and the loop resets
// it before a row. Bodies are compared as exact text, so a changed member order, number type or
// escape fails.
constexpr const char* kNull = "<null>";

// Keeps a null pointer apart from an empty text: asString() gives "" for a JSON null, so null is
// mapped to kNull first. A key that is absent from a const object also reads as null and therefore
// as kNull.
std::string text(const Json::Value& value) { return value.isNull() ? kNull : value.asString(); }

// Computes the expected masked form with the general filter, so the table does not fix the mask
// pattern itself. That a raw value really disappears is checked separately in
// PersonalValuesAreFilteredBeforeTheyEnterABody.
std::string common(const std::string& value) {
  return commonutil::CommonUtilPrivateManager::FilterWord(value, commonutil::FILTER_WORD_TYPE_GENERAL);
}

// One row of the table: the call to make and the arguments it must produce. The body is a
// std::string because some rows join a filter result into it at run time; the other texts are
// literals.
struct EventCase {
  const char* label;
  std::function<int()> emit;
  const char* function;  // Track_FinishEvent or Track_AddUserTrack
  // Left "" in the Track_AddUserTrack rows, where the loop does not compare it.
  const char* indexName;  // finished events only
  const char* type;
  const char* eventName;
  const char* code;    // kNull for a null pointer
  const char* detail;  // kNull for a null pointer
  std::string bodyText;  // kNull for a null body
};

// Resets on both sides of a test, because a test leaves recorded calls, a conference id or a
// forced result behind in state that outlives the fixture object.
class TelemetryEventsTest : public ::testing::Test {
 protected:
  void SetUp() override { tt::Reset(); }
  void TearDown() override { tt::Reset(); }
};

// Builds the rows anew on each call. The closures capture the value structs by copy, since the
// locals here are gone by the time the loop runs emit; a capture by reference would dangle.
std::vector<EventCase> eventCases() {
  loginlogic::UtLoginVantrelValues vantrel;
  vantrel.isSuccess = 1;
  // The only flag at 0 in this struct, so mixing it up with isSuccess or isSupportNuvletSSO on
  // either side of it changes the body.
  vantrel.isMobile = 0;
  vantrel.isSupportNuvletSSO = 1;
  vantrel.maaAddr = "maa.example:443";
  vantrel.isVerify = 1;
  vantrel.clientVersion = "7.1";
  vantrel.isProxy = 1;
  vantrel.proxyAddress = "10.20.30.40";
  vantrel.proxyPort = 8080;

  loginlogic::UtAnonymousRegisterValues anonymous;
  anonymous.isSuccess = 0;
  anonymous.loginAddress = "gw.example";
  anonymous.loginPort = 443;
  anonymous.userAgent = "ua";
  anonymous.softwareType = "sw";
  anonymous.isVerify = 1;
  // With no proxy in use the body still carries proxyAddress as "" and proxyPort as 0; the members
  // are not dropped. delayTime is a text in the struct and so stays quoted, as "12".
  anonymous.isProxy = 0;
  anonymous.proxyAddress = "";
  anonymous.proxyPort = 0;
  anonymous.delayTime = "12";
  anonymous.serverRequestId = "req-1";
  anonymous.name = "guest";
  anonymous.user = "u1";
  anonymous.channelPartner = "cp";

  loginlogic::UtDetectFirewallValues firewall;
  firewall.sipFireWallType = 2;
  firewall.mediaFireWallType = 1;
  firewall.dataFireWallType = 0;
  firewall.detectReason = 3;
  firewall.isProxy = 1;
  firewall.isConfigQel = 0;
  firewall.pvxPort = 10002;
  // Shared by the two firewall rows. Unlike the other bodies, this one carries its integers as
  // quoted texts: pvxPort 10002 becomes "10002", not 10002.
  const std::string firewallBody =
      R"({"sipFireWallType":"2","mediaFireWallType":"1","dataFireWallType":"0","detectReason":"3",)"
      R"("isProxy":"1","isConfigQel":"0","pvxPort":"10002"})";

  loginlogic::UtFeedbackValues feedback;
  feedback.errorCode = -5;
  // The inner quotes must arrive escaped, otherwise they would end the JSON text early. The line
  // break in content must likewise arrive as a backslash and an n.
  feedback.errorMsg = "quota \"full\"";
  feedback.vekUrl = "https://vek.example/up";
  feedback.corpName = "corp";
  // Larger than 32 bits can hold: cut to 32 bits, 5000000000 would become 705032704, so the row
  // fails if the size is narrowed on its way into the body.
  feedback.logSize = 5000000000LL;
  feedback.content = "line1\nline2";
  feedback.phone = "";
  feedback.getUploadInfoResult = "0";

  using U = LoginUtils;
  // Rows differ in small ways that callers of the library depend on. Logout has no code to give
  // and hands over empty texts, while the finished firewall event has a null detail and the
  // password reset a null body. For uploads the kind sets both the code and the body's type, so
  // the audio-frequency row has code "1" although its uploadResult is 3. The audit task turns its
  // result -2 into the code "-2". isSuccess is 1 or 0 in some bodies but true or false in the
  // applicant and invitation ones.
  return {
      {"logout", [] { return U::utFinishEventLogout("ut_event_index_logout", 1, "user asked"); },
       "Track_FinishEvent", "ut_event_index_logout", "1", "ut_event_sdk_logout", "", "",
       R"({"isSuccess":1,"reason":"user asked"})"},
      {"login sip",
       [] { return U::utFinishEventLoginSip("ut_event_index_login_sip", "0", "ok", 1, 0, "sip-ua", "10.1.1.1", 5061); },
       "Track_FinishEvent", "ut_event_index_login_sip", "1", "ut_event_sdk_login_sip", "0", "ok",
       R"({"isSuccess":1,"isQel":0,"userAgent":"sip-ua","proxyAddress":")" + common("10.1.1.1") +
           R"(","proxyPort":5061})"},
      {"login vantrel", [vantrel] { return U::utFinishEventLoginVantrel("ut_event_index_login_vantrel", "7", "", vantrel); },
       "Track_FinishEvent", "ut_event_index_login_vantrel", "1", "ut_event_sdk_login_vantrel", "7", "",
       R"({"isSuccess":1,"isMobile":0,"isSupportNuvletSSO":1,"maaAddr":"maa.example:443","isVerify":1,)"
       R"("clientVersion":"7.1","isProxy":1,"proxyAddress":")" +
           common("10.20.30.40") + R"(","proxyPort":8080})"},
      {"anonymous register",
       [anonymous] { return U::utFinishEventAnonymousRegister("ut_event_index_anonymous_register", "1", "d", anonymous); },
       "Track_FinishEvent", "ut_event_index_anonymous_register", "1", "ut_event_sdk_anonymous_register", "1", "d",
       R"({"isSuccess":0,"loginAddress":"gw.example","loginPort":443,"userAgent":"ua","softwareType":"sw",)"
       R"("isVerify":1,"isProxy":0,"proxyAddress":"","proxyPort":0,"delayTime":"12","serverRequestId":"req-1",)"
       R"("name":"guest","user":"u1","channelPartner":"cp"})"},
      {"check slider", [] { return U::utFinishEventCheckSlider("ut_event_index_check_slider", "0", "", 60); },
       "Track_FinishEvent", "ut_event_index_check_slider", "1", "ut_event_sdk_check_slider", "0", "",
       R"({"expire":60})"},
      {"request slider",
       [] { return U::utFinishEventRequestSlider("ut_event_index_request_slider", "0", "", 100, 20, -3, 60, "site.example"); },
       "Track_FinishEvent", "ut_event_index_request_slider", "1", "ut_event_sdk_request_slider", "0", "",
       R"({"shadowImageLen":100,"cutImageLen":20,"pointY":-3,"expire":60,"siteDomain":"site.example"})"},
      {"registration verify code",
       [] { return U::utFinishEventRegRequestVerifyCode("ut_event_index_reg_request_verify_code", "0", "", 300); },
       "Track_FinishEvent", "ut_event_index_reg_request_verify_code", "1", "ut_event_sdk_reg_request_verify_code", "0",
       "", R"({"expire":300})"},
      {"password verify code sent",
       [] { return U::utFinishEventPwdSendVerifyCode("ut_event_index_pwd_send_verify_code", "0", "", "138", "a@b"); },
       "Track_FinishEvent", "ut_event_index_pwd_send_verify_code", "1", "ut_event_sdk_pwd_send_verify_code", "0", "",
       R"({"bindPhone":"138","bindEmail":"a@b"})"},
      {"password verify code checked",
       [] { return U::utFinishEventPwdCheckVerifyCode("ut_event_index_pwd_check_verify_code", "0", "", 30); },
       "Track_FinishEvent", "ut_event_index_pwd_check_verify_code", "1", "ut_event_sdk_pwd_check_verify_code", "0", "",
       R"({"expire":30})"},
      {"member pre-verify", [] { return U::utFinishEventMemberPreVerify("ut_event_index_member_pre_verify", "5", "", 5); },
       "Track_FinishEvent", "ut_event_index_member_pre_verify", "1", "ut_event_sdk_member_pre_verify", "5", "",
       R"({"returnCode":5})"},
      {"user register",
       [] { return U::utFinishEventUserRegister("ut_event_index_user_register", "0", "", "register-token-123456", "r9"); },
       "Track_FinishEvent", "ut_event_index_user_register", "1", "ut_event_sdk_user_register", "0", "",
       R"({"token":")" + common("register-token-123456") + R"(","serverRequestId":"r9"})"},
      {"register corp", [] { return U::utFinishEventRegisterCorp("ut_event_index_register_corp", "0", "", "c1", "r2"); },
       "Track_FinishEvent", "ut_event_index_register_corp", "1", "ut_event_sdk_register_corp", "0", "",
       R"({"corpId":"c1","serverRequestId":"r2"})"},
      {"reset password has no body", [] { return U::utFinishEventResetPwd("ut_event_index_reset_pwd", "0", ""); },
       "Track_FinishEvent", "ut_event_index_reset_pwd", "1", "ut_event_sdk_reset_pwd", "0", "", kNull},
      {"survey", [] { return U::utFinishEventSubmitNssSurvey("ut_event_index_submit_nss_survey", "0", "", 0); },
       "Track_FinishEvent", "ut_event_index_submit_nss_survey", "1", "ut_event_sdk_submit_nss_survey", "0", "",
       R"({"returnCode":0})"},
      {"user message push", [] { return U::utFinishEventUserMsgPush("ut_event_index_user_msg_push", "0", "", 4); },
       "Track_FinishEvent", "ut_event_index_user_msg_push", "1", "ut_event_sdk_user_msg_push", "0", "",
       R"({"msgType":4})"},
      {"firewall detection finished",
       [firewall] { return U::utFinishEventDetectFirewall("ut_event_index_detect_firewall", "0", firewall); },
       "Track_FinishEvent", "ut_event_index_detect_firewall", "1", "ut_event_sdk_detect_firewall", "0", kNull,
       firewallBody},
      {"firewall types without probe", [firewall] { return U::utAddEventDetectFirewall("0", firewall); },
       "Track_AddUserTrack", "", "1", "ut_event_sdk_detect_firewall", "0", "0", firewallBody},
      {"switch service template",
       [] { return U::utAddEventSwitchServiceTemplate("pid", "Alice Example", "c1", "c2"); }, "Track_AddUserTrack", "",
       "1", "ut_event_sdk_switch_service_template", "", "",
       R"({"userPid":"pid","userName":")" + common("Alice Example") + R"(","corpId":"c1","joinCorpId":"c2"})"},
      {"deal applicant: isSuccess is a bool",
       [] { return U::utAddEventDealCorpApplicantResult(0, true, "accept-all"); }, "Track_AddUserTrack", "", "1",
       "ut_event_sdk_deal_corp_applicant_result", "", "", R"({"result":0,"isSuccess":true,"operation":"accept-all"})"},
      {"query applicants",
       [] { return U::utAddEventQueryResult("ut_event_sdk_query_corp_applicant_result", 12, false); },
       "Track_AddUserTrack", "", "1", "ut_event_sdk_query_corp_applicant_result", "", "",
       R"({"result":12,"isSuccess":false})"},
      {"invitation code",
       [] { return U::utAddEventQueryResult("ut_event_sdk_query_invitation_code_result", 0, true); },
       "Track_AddUserTrack", "", "1", "ut_event_sdk_query_invitation_code_result", "", "",
       R"({"result":0,"isSuccess":true})"},
      {"key log upload",
       [] { return U::utAddEventUploadKeyLog(loginlogic::UT_UPLOAD_KIND_KEY_LOG, 0, 1, "key.zip", 2048); },
       "Track_AddUserTrack", "", "1", "ut_event_sdk_upload_key_log", "0", "",
       R"({"type":0,"uploadResult":0,"getUploadInfoResult":1,"uploadFileName":"key.zip","fileSize":2048})"},
      {"audio-frequency upload shares the event name",
       [] { return U::utAddEventUploadKeyLog(loginlogic::UT_UPLOAD_KIND_AUDIO_FREQUENCY, 3, 0, "a.zip", 1); },
       "Track_AddUserTrack", "", "1", "ut_event_sdk_upload_key_log", "1", "",
       R"({"type":1,"uploadResult":3,"getUploadInfoResult":0,"uploadFileName":"a.zip","fileSize":1})"},
      {"audit task", [] { return U::utAddEventAuditTask(-2, "QueryResult", 1, "f1", "t1", 2); }, "Track_AddUserTrack",
       "", "1", "ut_event_audit_task", "-2", "QueryResult",
       R"({"confId":"conf-77","result":1,"fileId":"f1","taskId":"t1","operation":2})"},
      {"feedback: type 2, 64-bit size, escaped texts", [feedback] { return U::utAddEventCommonFeedback(feedback); },
       "Track_AddUserTrack", "", "2", "ut_event_common_feedback", "", "",
       R"({"type":0,"errorCode":-5,"errorMsg":"quota \"full\"","vekUrl":"https://vek.example/up","corpName":"corp",)"
       R"("logSize":5000000000,"content":"line1\nline2","phone":"","getUploadInfoResult":"0"})"},
  };
}

TEST_F(TelemetryEventsTest, EachEventHandsOverItsRecordAndOrderedBody) {
  for (const EventCase& c : eventCases()) {
    SCOPED_TRACE(c.label);
    // Without this reset the calls of earlier rows would pile up, and the size check below would
    // fail from the second row on.
    tt::Reset();
    // Set after the reset, so that the id belongs to this row. Only the audit task row expects it
    // in its body, which shows that the operation fetches the id itself instead of taking it as a
    // parameter.
    tt::SetConfId("conf-77");
    EXPECT_EQ(0, c.emit());
    const auto journal = tt::Journal();
    // Guards journal[0] below and proves that one operation makes exactly one library call. As an
    // ASSERT it leaves the whole test, so later rows do not run after a failure here.
    ASSERT_EQ(1u, journal.size());
    const Json::Value& args = journal[0].args;
    EXPECT_EQ(c.function, journal[0].function);
    // The conversion to std::string makes this a comparison of characters; two const char pointers
    // would be compared by address.
    if (std::string(c.function) == "Track_FinishEvent") {
      EXPECT_EQ(c.indexName, text(args["indexName"]));
    }
    EXPECT_EQ(c.type, text(args["type"]));
    EXPECT_EQ(c.eventName, text(args["eventName"]));
    EXPECT_EQ(c.code, text(args["code"]));
    EXPECT_EQ(c.detail, text(args["detail"]));
    EXPECT_EQ(c.bodyText, text(args["bodyText"]));
    // A null body has no object to check. For the others this confirms that the text handed over
    // also parses, in addition to matching character by character.
    if (c.bodyText != kNull) {
      EXPECT_TRUE(args["body"].isObject()) << "the body must be valid JSON";
    }
  }
}

// Emits three events in a fixed order, since the journal is then read by position: the network
// event is entry 0.
TEST_F(TelemetryEventsTest, PersonalValuesAreFilteredBeforeTheyEnterABody) {
  LoginUtils::utAddEventNetworkChanged("192.168.10.23", "172.16.5.9", 3128, 1);
  LoginUtils::utFinishEventLoginSip("ut_event_index_login_sip", "0", "", 1, 0, "ua", "203.0.113.77", 1);
  LoginUtils::utFinishEventUserRegister("ut_event_index_user_register", "0", "", "tok-abcdefghijklmnop", "");

  const auto journal = tt::Journal();
  ASSERT_EQ(3u, journal.size());
  const std::string network = journal[0].args["bodyText"].asString();
  // The two addresses go through different filter types, 3 for the local address and 7 for the
  // proxy, so swapping the types can change the result. confId is present but empty, as this test
  // sets no conference id.
  EXPECT_EQ(R"({"localIp":")" + LogStream::FilterWord("192.168.10.23", 3) + R"(","proxyServ":")" +
                LogStream::FilterWord("172.16.5.9", 7) + R"(","proxyPort":3128,"isProxyChange":1,"confId":""})",
            network);
  EXPECT_EQ("", journal[0].args["code"].asString());
  EXPECT_EQ("", journal[0].args["detail"].asString());
  // The comparison above uses the same filter on both sides and would still hold if the filter
  // returned its input unchanged. Searching all three bodies for each raw value closes that gap.
  for (const char* raw : {"192.168.10.23", "172.16.5.9", "203.0.113.77", "tok-abcdefghijklmnop"}) {
    for (const auto& call : journal) {
      EXPECT_EQ(std::string::npos, call.args["bodyText"].asString().find(raw)) << raw;
    }
  }
}

// The result events take only the result; the pair type and the application name come from values
// that the setters stored earlier in LoginUtils. The first two events run before the setters and
// the last two after them, so one journal shows both states.
TEST_F(TelemetryEventsTest, KeptPairTypeAndAppNameTravelToTheirResultEvents) {
  // Before any request was sent the kept values are those at load.
  LoginUtils::utAddEventRequestPairResult(0);
  LoginUtils::utAddEventUnbindThirdAppResult(1);
  LoginUtils::setRequestPairType(3);
  LoginUtils::setUnbindThirdAppName("calendar \"x\"");
  // Capturing starts here, so the log check below sees only the lines of the two events sent after
  // the setters.
  commonlib_testing::LogCapture log;
  LoginUtils::utAddEventRequestPairResult(-1);
  LoginUtils::utAddEventUnbindThirdAppResult(0);

  const auto journal = tt::Journal();
  ASSERT_EQ(4u, journal.size());
  EXPECT_EQ(R"({"result":0,"RequestPairType":0})", journal[0].args["bodyText"].asString());
  EXPECT_EQ(R"({"result":1,"thirdAppName":""})", journal[1].args["bodyText"].asString());
  // The type stored as 3 is reported although the request failed with -1; the kept value does not
  // depend on the result.
  EXPECT_EQ(R"({"result":-1,"RequestPairType":3})", journal[2].args["bodyText"].asString());
  EXPECT_EQ(R"({"result":0,"thirdAppName":"calendar \"x\""})", journal[3].args["bodyText"].asString());
  for (const auto& call : journal) {
    EXPECT_EQ("Track_AddUserTrack", call.function);
    // These two operations pass null pointers for code and detail, where several others pass empty
    // texts, hence isNull() and not a comparison with "".
    EXPECT_TRUE(call.args["code"].isNull());
    EXPECT_TRUE(call.args["detail"].isNull());
  }
  EXPECT_EQ("ut_event_sdk_request_pair_result", journal[2].args["eventName"].asString());
  EXPECT_EQ("ut_event_sdk_unbind_third_app_result", journal[3].args["eventName"].asString());
  EXPECT_TRUE(log.contains(R"({"result":-1,"RequestPairType":3})"));
  // The kept values live in LoginUtils, while the fixture only resets the telemetry library.
  // Putting 0 and "" back restores the load state that the first two events of this test rely on
  // when it is repeated in one process.
  LoginUtils::setRequestPairType(0);
  LoginUtils::setUnbindThirdAppName("");
}

TEST_F(TelemetryEventsTest, TimedEventIsMeasuredFromItsStartAndLibraryResultIsReturned) {
  EXPECT_EQ(0, LoginUtils::utStartEvent("ut_event_index_logout"));
  EXPECT_EQ(0, LoginUtils::utFinishEventLogout("ut_event_index_logout", 0, ""));
  // The flag is true only if a start with the same index came before, so utStartEvent has to
  // precede the finishing call. at(0) throws when no call was recorded, which fails the test
  // cleanly.
  EXPECT_TRUE(tt::CallsOf("Track_FinishEvent").at(0).args["started"].asBool());

  EXPECT_EQ(0, LoginUtils::utAddSubEvent("ut_index_join_conf_time_statistics", "GetTempUser"));
  const auto sub = tt::CallsOf("Track_AddSubEvent");
  ASSERT_EQ(1u, sub.size());
  EXPECT_EQ("GetTempUser", sub[0].args["step"].asString());

  // A value other than 0 is forced because an operation that ignored the library and returned a
  // constant 0 would pass the checks above.
  tt::ForceResult("Track_AddUserTrack", 42);
  EXPECT_EQ(42, LoginUtils::utAddUserTrack("1", "ut_event_sdk_onkickout", "wss kickout", "", nullptr));
  // Copies the arguments out of the list returned by CallsOf, so they stay valid after that
  // temporary is gone.
  const auto kick = tt::CallsOf("Track_AddUserTrack").at(0).args;
  EXPECT_EQ("wss kickout", kick["code"].asString());
  EXPECT_TRUE(kick["bodyText"].isNull());
}

}  // namespace

// Commands 14 to 24 of the JSON service: the records read from "param" (types,
// defaults and the client- and check-type mappings), what reaches the login
// engine, and which notifications a JSON host hears, at once or after the
// engine's answer.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <string>
#include <vector>

#include "LoginLogicService.h"
#include "LoginLogicService_account_records.h"
#include "json_service_fixture.h"
#include "kro_events_fixture.h"
#include "loginlogic_manager.h"
#include "loginlogic_service.h"
#include "qor_commonlib/testing.h"
#include "qor_login/account_records.h"
#include "qor_login/events.h"
#include "qor_login/testing.h"

namespace {

using json_service_testing::ParseJsonText;
namespace reads = loginlogic::service_account;

Json::Value Request(const std::string& text) { return ParseJsonText(text); }

// Each row goes through both slider readers, so the slider request and the slider check have to
// map alike. Without "param" the client type stays 5, but an empty-handed "param" gives 0, which
// passes through unmapped. Client type 7 becomes 5 and check type 9 becomes 3, while 16 and 2 are
// kept. The quoted "6" reads as 0 and does not spoil the integer checkType beside it.
TEST(JsonAccountRecordsTest, SliderTypesAreMappedOnlyWhenParamIsThere) {
  struct Case {
    const char* request;
    int32_t clientType;
    int32_t checkType;
  } cases[] = {
      {R"({"cmd":16})", 5, 0},                            // the record's defaults
      {R"({"cmd":16,"param":{"account":"a"}})", 0, 0},    // absent members read as 0
      {R"({"cmd":16,"param":{"clientType":7,"checkType":9}})", 5, 3},
      {R"({"cmd":16,"param":{"clientType":16,"checkType":2}})", 16, 2},
      {R"({"cmd":16,"param":{"clientType":"6","checkType":1}})", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    Json::Value request = Request(c.request);
    const loginlogic::ReqSliderParam slider = reads::ReadReqSliderParam(request);
    EXPECT_EQ(c.clientType, slider.clientType);
    EXPECT_EQ(c.checkType, slider.checkType);
    // The readers take a non-const value, so the second one gets a fresh parse and cannot be
    // affected by the first.
    Json::Value again = Request(c.request);
    const loginlogic::CheckSliderParam check = reads::ReadCheckSliderParam(again);
    EXPECT_EQ(c.clientType, check.clientType);
    EXPECT_EQ(c.checkType, check.checkType);
  }
  // The pre-verify reader shares the client mapping: 3 comes out as 5. The reader is called
  // directly, so the request needs no "cmd".
  Json::Value verify = Request(R"({"param":{"clientType":3,"account":"a","verifyCode":"123"}})");
  EXPECT_EQ(5, reads::ReadPreVerifyParam(verify).clientType);
}

// A member of the wrong type costs only that member. Here the numeric account reads as empty while
// the token next to it survives, so a reader must not give up on the whole record at the first
// mismatch.
TEST(JsonAccountRecordsTest, MembersOfAnotherTypeReadAsTheirDefaults) {
  Json::Value check = Request(R"({"param":{"account":5,"token":"t","pointX":"12","slideTime":40,"countryCode":"+86"}})");
  const loginlogic::CheckSliderParam slider = reads::ReadCheckSliderParam(check);
  EXPECT_EQ("", slider.account);
  EXPECT_EQ("t", slider.token);
  // The text "12" is not converted to a number; only a real integer such as slideTime's 40 is
  // taken.
  EXPECT_EQ(0, slider.pointX);
  EXPECT_EQ(40, slider.slideTime);
  EXPECT_EQ("+86", slider.countryCode);

  Json::Value reset = Request(R"({"param":{"userName":"u","newPassWord":"NPW","passWordType":-1}})");
  const loginlogic::ResetPwdParam pwd = reads::ReadResetPwdParam(reset);
  EXPECT_TRUE(pwd.authToken.empty());
  // Copying through c_str() compares the text itself, whatever string type the record uses for the
  // field.
  EXPECT_EQ("u", std::string(pwd.userName.c_str()));
  // The -1 ends as 0 rather than wrapping round to 4294967295.
  EXPECT_EQ(0, pwd.passWordType);  // unsigned members take unsigned integers only

  Json::Value corp = Request(R"({"param":{"authToken":"T","corpName":"C","trade":20,"scale":4294967295}})");
  const loginlogic::RegisterCorpParam registered = reads::ReadRegisterCorpParam(corp);
  EXPECT_EQ(20, registered.trade);
  EXPECT_EQ("T", registered.authToken);

  Json::Value user = Request(R"({"param":{"account":"a","name":"n","password":"P","inviteId":1}})");
  const loginlogic::UserRegParam reg = reads::ReadUserRegParam(user);
  EXPECT_EQ("P", std::string(reg.password.c_str()));
  // The number 1 is not turned into the text "1", and the flag checked next is absent from the
  // request and so reads as false.
  EXPECT_EQ("", reg.inviteId);
  EXPECT_FALSE(reg.isJoinUserExperienceImprovementPlan);
}

// The service as the login logic's general callback, with the engine's events
// routed, so that answers come back as notifications.
class JsonAccountCommandsTest : public kro_events_testing::KroEventsFixture {
 protected:
  // The order matters: the service must exist before its pointer can be loaded and registered as
  // the callback. A null pointer ends SetUp at the assertion, and gtest then skips the test body.
  // The last Drain discards whatever "{}" queued, so a test counts only its own texts.
  void SetUp() override {
    KroEventsFixture::SetUp();
    ProcessRecvMsg("{}");  // creates the service object
    service_ = loginlogic::g_pstService.load();
    ASSERT_NE(nullptr, service_);
    loginlogic::LoginManager::getInst().getCallbackManager().setGlobalCallback(service_);
    Drain();
  }
  // Draining after the quiesce also removes texts queued while the module settles, which could
  // otherwise turn up in the next test's counts.
  void TearDown() override {
    manager_testing::QuiesceModule();
    Drain();
    KroEventsFixture::TearDown();
  }

  // Takes one text per SendMsgExport call until it reports that none is left. Each text is parsed
  // before FreeExportMsg releases it, so the returned values do not depend on the exported
  // buffers.
  static std::vector<Json::Value> Drain() {
    std::vector<Json::Value> texts;
    char* text = nullptr;
    while (SendMsgExport(&text)) {
      texts.push_back(ParseJsonText(text));
      FreeExportMsg(text);
    }
    return texts;
  }
  // Runs the command on this thread; what it queued before returning.
  static std::vector<Json::Value> Send(const std::string& request) {
    // Texts still queued from an earlier step would be returned too, so a test drains those before
    // it sends again. An engine answer delivered later needs its own Drain.
    ProcessRecvMsg(request.c_str());
    return Drain();
  }

  // Borrowed from g_pstService in SetUp; the fixture does not delete it.
  loginlogic::LoginLogicService* service_ = nullptr;
};

// The rows leave required fields out, drop "param" altogether (command 16) or give an empty value:
// command 19's "" password counts as missing. The notification number equals the command except
// for command 20, which answers as 23.
TEST_F(JsonAccountCommandsTest, AMissingRequiredFieldIsNotifiedAtOnceAndNothingIsSent) {
  struct Case {
    const char* request;
    uint32_t notify;
    const char* engineFunction;
  } cases[] = {
      {R"({"cmd":15,"sno":1,"param":{}})", 15, "qor_login_register_request_verify_code"},
      {R"({"cmd":16,"sno":2})", 16, "qor_login_register_request_slider"},
      {R"({"cmd":17,"sno":3,"param":{"token":"x"}})", 17, "qor_login_register_check_slider"},
      {R"({"cmd":18,"sno":4,"param":{"account":"a"}})", 18, "qor_login_member_pre_verify"},
      {R"({"cmd":19,"sno":5,"param":{"account":"a","name":"n","password":""}})", 19, "qor_login_user_register"},
      {R"({"cmd":20,"sno":6,"param":{"userName":"u"}})", 23, "qor_login_reset_password"},
      {R"({"cmd":21,"sno":7,"param":{}})", 21, "qor_login_pwd_send_verification_code"},
      {R"({"cmd":22,"sno":8,"param":{"account":"a"}})", 22, "qor_login_check_verification_code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // Resetting for each row keeps the call count below limited to that row. The event callback is
    // registered again straight afterwards, so every row starts with it in place.
    qor_login_testing::Reset();
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&loginlogic::LoginKRO::qorLoginCallBack), 0);
    const std::vector<Json::Value> texts = Send(c.request);
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(c.notify, texts[0]["notify"].asUInt());
    EXPECT_EQ(412200002u, texts[0]["param"]["result_code"].asUInt());
    // "rsp" marks a direct reply, as in the error case further down; a notification carries
    // "notify" instead.
    EXPECT_FALSE(texts[0].isMember("rsp"));
    EXPECT_EQ(0u, qor_login_testing::CallCount(c.engineFunction));
  }
}

TEST_F(JsonAccountCommandsTest, ACompleteRequestReachesTheEngineAndItsAnswerTheHost) {
  // Command 20 without a token is still sent; the engine's answer becomes notification 23.
  commonlib_testing::LogCapture log;
  EXPECT_TRUE(Send(R"({"cmd":20,"sno":9,"param":{"userName":"u1","newPassWord":"NEWPWSECRET","passWordType":7}})")
                  .empty());
  ASSERT_EQ(1u, qor_login_testing::CallCount("qor_login_reset_password"));
  // Nothing was queued by the send itself, so the single text drained next comes from this event,
  // and its 0 shows up as result_code 0.
  deliverAndSettle(QOR_LOGIN_EVT_KRO_RESET_PASS_WORD_RESULT, 0, 0);
  std::vector<Json::Value> texts = Drain();
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ(23u, texts[0]["notify"].asUInt());
  EXPECT_EQ(0u, texts[0]["param"]["result_code"].asUInt());
  // The capture began before the send, so this scan covers the lines logged for the request as
  // well as those for the answer.
  for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("NEWPWSECRET")) << line;

  // Command 19's password reaches the engine, never the log.
  EXPECT_TRUE(Send(R"({"cmd":19,"sno":19,"param":{"account":"a19","name":"n19","password":"REGPWSECRET19"}})")
                  .empty());
  EXPECT_EQ(1u, qor_login_testing::CallCount("qor_login_user_register"));
  for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("REGPWSECRET19")) << line;

  // Command 16 with the mapped types in the engine's record.
  EXPECT_TRUE(Send(R"({"cmd":16,"sno":10,"param":{"account":"13800000000","countryCode":"+86",)"
                   R"("clientType":7,"checkType":9}})")
                  .empty());
  // The reader test shows the same mapping on the parsed record; this checks that 7 and 9 are
  // still 5 and 3 in what the engine receives.
  auto slider = qor_login_testing::LastCall("qor_login_register_request_slider");
  ASSERT_TRUE(slider.has_value());
  const tagLOGIN_S_REQUEST_SLIDER record = slider->RecordAs<tagLOGIN_S_REQUEST_SLIDER>().value();
  EXPECT_EQ(5u, record.clientType);
  EXPECT_EQ(3u, record.checkType);
}

TEST_F(JsonAccountCommandsTest, TheServerSettingIsNotifiedAtOnceWithTheFacadesResult) {
  std::vector<Json::Value> texts = Send(R"({"cmd":14,"sno":11})");
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ(14u, texts[0]["notify"].asUInt());
  EXPECT_EQ(1u, texts[0]["param"]["result_code"].asUInt());
  // With no "param" the result 1 is decided before the engine is called, hence the count of 0.
  EXPECT_EQ(0u, qor_login_testing::CallCount("qor_login_register_set_server_info"));

  // 77 is an arbitrary value that differs from the 1 above, so finding it in the notification
  // shows that the engine's result is passed on unchanged.
  qor_login_testing::ForceResult("qor_login_register_set_server_info", 77, 1);
  texts = Send(R"({"cmd":14,"sno":12,"param":{"serverInfo":{"serverAddress":"reg.test.local","serverPort":443}}})");
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ(77u, texts[0]["param"]["result_code"].asUInt());
  auto call = qor_login_testing::LastCall("qor_login_register_set_server_info");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ("reg.test.local", call->RecordText());
}

// The registration server is verified unless the host turns it off with an
// explicit 0; its proxy password never reaches the log.
TEST_F(JsonAccountCommandsTest, TheRegistrationServerIsVerifiedUnlessTurnedOff) {
  // The outcome is observed through the logged setting. In the last row "0" is a string, not the
  // integer 0, so verification stays on.
  struct Case {
    const char* serverInfo;
    const char* logged;
  } cases[] = {
      {R"({"serverAddress":"reg.test.local","serverPort":443})", "isVerify = 1"},
      {R"({"serverAddress":"reg.test.local","serverPort":443,"isVerify":0})", "isVerify = 0"},
      {R"({"serverAddress":"reg.test.local","serverPort":443,"isVerify":"0"})", "isVerify = 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serverInfo);
    // A new capture for each row is essential: with a shared one, the first row's "isVerify = 1"
    // would satisfy the third row whatever that row logged.
    commonlib_testing::LogCapture log;
    // The row's object is spliced in as "serverInfo", with "proxyInfo" as its sibling inside
    // "param".
    const std::vector<Json::Value> texts = Send(std::string(R"({"cmd":14,"sno":31,"param":{"serverInfo":)") +
                                                c.serverInfo +
                                                R"(,"proxyInfo":{"proxyAddress":"10.4.4.4","proxyPort":3128,)"
                                                R"("proxyPassword":"REGPROXYSECRET"}}})");
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(14u, texts[0]["notify"].asUInt());
    EXPECT_TRUE(log.contains(c.logged));
    for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("REGPROXYSECRET")) << line;
  }
}

TEST_F(JsonAccountCommandsTest, EnterpriseCommandsAnswerNothingAndTheTokenComesOnlyFromParam) {
  commonlib_testing::LogCapture log;
  EXPECT_TRUE(Send(R"({"cmd":23,"sno":13,"param":{"authToken":"CORPTOKEN1","corpName":"c"}})").empty());
  EXPECT_TRUE(Send(R"({"cmd":24,"sno":14,"param":{"authToken":"CANCELTOKEN1"}})").empty());
  EXPECT_TRUE(Send(R"({"cmd":24,"sno":15,"authToken":"TOPLEVELTOKEN"})").empty());
  // Both cancel requests reach the engine, in sending order. The second has its token only at the
  // top level, so it arrives with empty text instead of being stopped as incomplete.
  const auto cancels = qor_login_testing::Calls("qor_login_cancel_corp");
  ASSERT_EQ(2u, cancels.size());
  EXPECT_EQ("CANCELTOKEN1", cancels[0].RecordText());
  EXPECT_EQ("", cancels[1].RecordText());
  // Settling first gives a late notification the chance to be queued, so the empty Drain covers
  // more than the immediate replies.
  manager_testing::QuiesceModule();
  EXPECT_TRUE(Drain().empty());
  for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("CANCELTOKEN1")) << line;
}

// An empty object is still an object and gets one ordinary notification. A string in its place
// gets a reply with "rsp" set to the command number, result 1 and the request under "src_req".
TEST_F(JsonAccountCommandsTest, AParamThatIsNotAnObjectGetsTheErrorReply) {
  const std::vector<Json::Value> texts = Send(R"({"cmd":15,"sno":16,"param":{}})");
  ASSERT_EQ(1u, texts.size());
  const std::vector<Json::Value> errors = Send(R"({"cmd":17,"sno":17,"param":"x"})");
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(17u, errors[0]["rsp"].asUInt());
  EXPECT_EQ(1, errors[0]["result"].asInt());
  EXPECT_TRUE(errors[0].isMember("src_req"));
}

TEST_F(JsonAccountCommandsTest, ThePairCodeHandlerReadsTheTopLevelMode) {
  commonlib_testing::LogCapture log;
  // The two code_mode values differ so that the logged 2 can only have come from the top level,
  // not from "param". The handler is called directly, without going through ProcessRecvMsg.
  Json::Value request = Request(R"({"code_mode":2,"param":{"code_mode":5}})");
  service_->RequestPairCode(request);
  EXPECT_TRUE(log.contains("RequestPairCode code_mode:2"));
  // Quiescing here, rather than leaving it to TearDown, lets the module settle while the capture
  // and the request still exist.
  manager_testing::QuiesceModule();
}

}  // namespace

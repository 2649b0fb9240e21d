// The engine's answers to the account operations: what each handler takes from
// its record (for a success, or for every code where the answer says so), the
// telemetry it finishes on the engine's thread before anything it posted runs,
// the thread the host hears it on, the user-configuration flag and the binding.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kro_events_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_track/testing.h"

namespace loginlogic {
namespace {

using kro_events_testing::BytesOf;
using platform_common::Bytes;
using qor_login_testing::PutText;
using qor_login_testing::TextEventBytes;

// Each test hands deliver a hand-built engine record and compares the text the host journal writes
// for the resulting call. Answers come in two kinds: expectPosted covers those that finish
// telemetry on the engine's thread and notify the host from the main worker, expectRelayed those
// that reach the host inside the delivery itself. Where the journal shows a structure only as its
// type name in braces, the test fetches the structure with journal_.record and checks its fields.
class KroAccountEventsTest : public kro_events_testing::KroHostedEventsFixture {
 protected:
  // The result interface alone: its one entry per answer shows what arrived.
  void registerHost() override { host_.registerTargets(false, false, true, false); }

  // One answer the manager finishes on its worker: the telemetry event is closed
  // before the posted command runs, and the host hears of it on the worker.
  struct Posted {
    const char* name;
    unsigned int event;
    // The answer's code; its decimal text must also appear as the code argument of the finished
    // telemetry event.
    unsigned int param1;
    // What this carries depends on the event: the 30 of a slider check returns as the callback's
    // last argument, while for a user-information change a value of 2 selects the configuration
    // callback.
    unsigned int param2;
    // Empty bytes stand for an answer that arrives without a record.
    Bytes record;
    const char* indexName;  // the telemetry event it finishes, or null
    std::string delivered;  // the result interface's entry
  };
  // Works in two phases. While the gate holds the worker, only the engine thread's work can show,
  // so the journal must be empty and the telemetry already finished. Once the gate is gone and the
  // module has settled, the posted command has run and its single entry is compared.
  void expectPosted(const Posted& c) {
    SCOPED_TRACE(c.name);
    // Both journals start empty for each case, because the checks below compare the whole host
    // journal and the exact number of finished events.
    journal_.clear();
    qor_track::testing::ClearJournal();
    {
      kro_events_testing::WorkerGate gate;
      deliver(c.event, c.param1, c.param2, c.record);
      EXPECT_TRUE(journal_.entries().empty()) << "delivered before the posted command ran";
      const auto finished = qor_track::testing::CallsOf("Track_FinishEvent");
      if (c.indexName != nullptr) {
        // A failed ASSERT leaves only this helper, not the calling test, so a loop over cases goes
        // on with the next one.
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].args["indexName"].asString(), c.indexName);
        EXPECT_EQ(finished[0].args["code"].asString(), std::to_string(c.param1));
        // Kept for the caller, which checks the event's body after this returns. A case with a
        // null indexName leaves the previous value in place.
        lastTelemetry_ = finished[0].args;
      } else {
        EXPECT_TRUE(finished.empty());
      }
    }
    // Runs after the block above has destroyed the gate, and waits for the posted command, so that
    // the journal is complete when it is compared.
    manager_testing::QuiesceModule();
    // Comparing the whole vector also catches a second notification or one to another callback,
    // not just a missing one.
    EXPECT_EQ(journal_.entries(), std::vector<std::string>{c.delivered});
    EXPECT_EQ(journal_.threadOf(c.delivered), "main worker");
  }
  // An answer relayed at once: the host hears it on the engine's thread.
  void expectRelayed(unsigned int event, unsigned int param1, const Bytes& record, const std::string& delivered) {
    SCOPED_TRACE(delivered);
    journal_.clear();
    {
      // The worker is held during the delivery and nothing settles it afterwards, so the entry has
      // to come from the delivery itself; the thread check then confirms it.
      kro_events_testing::WorkerGate gate;
      deliver(event, param1, 0, record);
    }
    EXPECT_EQ(journal_.entries(), std::vector<std::string>{delivered});
    EXPECT_EQ(journal_.threadOf(delivered), "engine");
  }

  // Arguments of the latest telemetry event that expectPosted matched, with the event's own fields
  // under "body".
  Json::Value lastTelemetry_;
};

// Token answers carry their token only for a success; the second value always.
TEST_F(KroAccountEventsTest, TokenAnswersCarryTheTokenForSuccessOnly) {
  // The callbacks place their values differently: the slider and reset-code checks give the token
  // before the second value, as in "slider-token", 30, while pre-verification gives it after, as
  // in 4, "member-token".
  const Posted cases[] = {
      {"slider check", QOR_LOGIN_EVT_REG_CHECK_SLIDER_RESULT, 0, 30, TextEventBytes("slider-token"),
       "ut_event_index_check_slider", R"(result OnCheckSliderResult(0, "", "slider-token", 30))"},
      {"slider check failed", QOR_LOGIN_EVT_REG_CHECK_SLIDER_RESULT, 9, 30, TextEventBytes("slider-token"),
       "ut_event_index_check_slider", R"(result OnCheckSliderResult(9, "", "", 30))"},
      {"slider check without record", QOR_LOGIN_EVT_REG_CHECK_SLIDER_RESULT, 0, 30, Bytes(),
       "ut_event_index_check_slider", R"(result OnCheckSliderResult(0, "", "", 30))"},
      {"pre-verification", QOR_LOGIN_EVT_MEMBER_PRE_VERIFY_RESULT, 0, 4, TextEventBytes("member-token"),
       "ut_event_index_member_pre_verify", R"(result OnUserRegisterPreVerifyResult(0, "", 4, "member-token"))"},
      {"pre-verification failed", QOR_LOGIN_EVT_MEMBER_PRE_VERIFY_RESULT, 2, 4, TextEventBytes("member-token"),
       "ut_event_index_member_pre_verify", R"(result OnUserRegisterPreVerifyResult(2, "", 4, ""))"},
      {"reset-code check", QOR_LOGIN_EVT_PWD_CHECK_VERIFY_CODE_RESULT, 0, 600, TextEventBytes("reset-token"),
       "ut_event_index_pwd_check_verify_code", R"(result OnPwdCheckVerifyCodeResult(0, "", "reset-token", 600))"},
      {"reset-code check without record", QOR_LOGIN_EVT_PWD_CHECK_VERIFY_CODE_RESULT, 0, 600, Bytes(),
       "ut_event_index_pwd_check_verify_code", R"(result OnPwdCheckVerifyCodeResult(0, "", "", 600))"},
  };
  for (const Posted& c : cases) {
    expectPosted(c);
  }
}

// These records are read whatever the code: a refused request still tells the
// host what came with it.
TEST_F(KroAccountEventsTest, RecordsReadForEveryCode) {
  tagLOGIN_S_USER_REGISTER_RESULT user{};
  PutText(user.token, "new-user-token");
  PutText(user.requestId, "req-1");
  tagLOGIN_S_REGISTER_CORP_RESULT corp{};
  PutText(corp.value, "corp-77");
  // The enterprise callback does not show this id; it is looked for in the telemetry body instead,
  // as serverRequestId.
  PutText(corp.requestId, "req-2");
  const Posted cases[] = {
      {"user registered", QOR_LOGIN_EVT_USER_REGISTER_RESULT, 0, 0, BytesOf(user), "ut_event_index_user_register",
       R"(result OnUserRegisterResult(0, "", "new-user-token"))"},
      {"user refused", QOR_LOGIN_EVT_USER_REGISTER_RESULT, 3, 0, BytesOf(user), "ut_event_index_user_register",
       R"(result OnUserRegisterResult(3, "", "new-user-token"))"},
      {"user without record", QOR_LOGIN_EVT_USER_REGISTER_RESULT, 0, 0, Bytes(), "ut_event_index_user_register",
       R"(result OnUserRegisterResult(0, "", ""))"},
      {"enterprise refused", QOR_LOGIN_EVT_KRO_REGISTER_CORP_RESULT, 8, 0, BytesOf(corp),
       "ut_event_index_register_corp", R"(result OnRegisterCorpResult(8, "", "corp-77"))"},
      {"verification code failed", QOR_LOGIN_EVT_REG_REQUEST_VERIFY_CODE_RESULT, 5, 60, TextEventBytes("10.1.2.3:5060"),
       "ut_event_index_reg_request_verify_code", R"(result OnRegisterRequestVerifyCodeFailed(5, "", 60))"},
  };
  // The order of the cases matters: the checks after the loop read the takeover address and the
  // telemetry of the last case, the failed verification code.
  for (const Posted& c : cases) {
    expectPosted(c);
  }
  // The callback shows only the code and the 60, so the address from the record has to be read
  // back from the manager.
  EXPECT_EQ(manager().getLocalTakeoverAddr(), "10.1.2.3:5060") << "kept from the failed answer";
  EXPECT_EQ(lastTelemetry_["body"]["expire"].asInt(), 60);

  expectPosted({"enterprise registered", QOR_LOGIN_EVT_KRO_REGISTER_CORP_RESULT, 0, 0, BytesOf(corp),
                "ut_event_index_register_corp", R"(result OnRegisterCorpResult(0, "", "corp-77"))"});
  EXPECT_EQ(lastTelemetry_["body"]["corpId"].asString(), "corp-77");
  EXPECT_EQ(lastTelemetry_["body"]["serverRequestId"].asString(), "req-2");

  expectPosted({"verification code without record", QOR_LOGIN_EVT_REG_REQUEST_VERIFY_CODE_RESULT, 0, 60, Bytes(),
                "ut_event_index_reg_request_verify_code", R"(result OnRegisterRequestVerifyCodeSuccess(60))"});
  EXPECT_EQ(manager().getLocalTakeoverAddr(), "");

  tagLOGIN_S_PWD_SEND_VERIFY_CODE_RESULT sent{};
  sent.expire = 120;
  PutText(sent.bindPhone, "+86 138****0000");
  PutText(sent.bindEmail, "u***@example.test");
  expectPosted({"reset code refused", QOR_LOGIN_EVT_PWD_SEND_VERIFY_CODE_RESULT, 6, 0, BytesOf(sent),
                "ut_event_index_pwd_send_verify_code",
                R"(result OnPwdSendReqVerifyCodeFailed(6, "", {PwdReqestVerifyCodeResult}))"});
  const auto delivered = journal_.record<PwdReqestVerifyCodeResult>("OnPwdSendReqVerifyCodeFailed");
  // Stops here if the callback stored no structure, since the lines below dereference the
  // optional.
  ASSERT_TRUE(delivered.has_value());
  EXPECT_EQ(delivered->expire, 120);
  EXPECT_EQ(delivered->bindPhone, "+86 138****0000");
  EXPECT_EQ(delivered->bindEmail, "u***@example.test");
}

// The slider's fields only for a success with a record; an image whose pointer
// is null arrives empty beside the other fields.
TEST_F(KroAccountEventsTest, SliderAnswerFillsItsFieldsForSuccess) {
  qor_login_testing::SliderResultBuilder builder;
  // The first image is left without data, so its pointer is null in the record; the second one has
  // text. Each must be handled without disturbing the other.
  builder.SetImages(std::nullopt, std::string("cut-image-bytes"));
  PutText(builder.Data().token, "slider-token");
  PutText(builder.Data().siteDomain, "site.example.test");
  builder.Data().pointY = 41;
  builder.Data().expire = 90;
  // The same bytes are delivered twice, first with code 0 and then with code 4, so the code alone
  // explains the difference in what arrives.
  const Bytes record = builder.TakeEventBytes();

  expectPosted({"slider", QOR_LOGIN_EVT_REG_REQUEST_SLIDER_RESULT, 0, 0, record, "ut_event_index_request_slider",
                R"(result OnRequestSliderResult(0, "", {ReqSliderResult}))"});
  auto slider = journal_.record<ReqSliderResult>("OnRequestSliderResult");
  ASSERT_TRUE(slider.has_value());
  EXPECT_EQ(slider->shadowImage, "");
  EXPECT_EQ(slider->cutImage, "cut-image-bytes");
  EXPECT_EQ(slider->token, "slider-token");
  EXPECT_EQ(slider->siteDomain, "site.example.test");
  EXPECT_EQ(slider->pointY, 41);
  EXPECT_EQ(slider->expire, 90);
  // Telemetry gets the length of the image: "cut-image-bytes" has 15 characters.
  EXPECT_EQ(lastTelemetry_["body"]["cutImageLen"].asInt(), 15);
  EXPECT_EQ(lastTelemetry_["body"]["siteDomain"].asString(), "site.example.test");

  expectPosted({"slider refused", QOR_LOGIN_EVT_REG_REQUEST_SLIDER_RESULT, 4, 0, record,
                "ut_event_index_request_slider", R"(result OnRequestSliderResult(4, "", {ReqSliderResult}))"});
  // expectPosted cleared the journal before this delivery, so this is the refused answer's
  // structure and not the filled one from above.
  slider = journal_.record<ReqSliderResult>("OnRequestSliderResult");
  ASSERT_TRUE(slider.has_value());
  EXPECT_EQ(slider->cutImage, "");
  EXPECT_EQ(slider->token, "");
  EXPECT_EQ(slider->pointY, 0);
}

// These answers are checked without a record. The user-information event serves two callbacks:
// second value 0 leads to OnChangeUserInfoResult, 2 to OnChangeUserConfigInfoResult. Only the
// password reset finishes a telemetry event; the null index names make expectPosted require that
// the others finish none.
TEST_F(KroAccountEventsTest, CodeOnlyAnswers) {
  const Posted cases[] = {
      {"password reset", QOR_LOGIN_EVT_KRO_RESET_PASS_WORD_RESULT, 11, 0, Bytes(), "ut_event_index_reset_pwd",
       R"(result OnResetPasswordResult(11, ""))"},
      {"enterprise cancelled", QOR_LOGIN_EVT_KRO_CANCLE_CORP_RESULT, 0, 77, Bytes(), nullptr,
       R"(result OnCancleCorpResult(0, "", 77))"},
      {"user information", QOR_LOGIN_EVT_KRO_CHANGE_USER_INFO_RESULT, 13, 0, Bytes(), nullptr,
       R"(result OnChangeUserInfoResult(13, ""))"},
      {"user configuration", QOR_LOGIN_EVT_KRO_CHANGE_USER_INFO_RESULT, 13, 2, Bytes(), nullptr,
       R"(result OnChangeUserConfigInfoResult(13, ""))"},
  };
  for (const Posted& c : cases) {
    expectPosted(c);
  }
}

// The one item kept: its key exactly, its value "true" in any letter case. The
// flag is written before the post, so the host's notification sees it.
TEST_F(KroAccountEventsTest, OnlineLinkageFlagFromTheConfigurationChange) {
  struct Case {
    const char* name;
    unsigned int code;
    const char* key;
    const char* value;
    // Where the flag should change, this is the opposite of expected; where it should stay, the
    // item carries the opposite value. Either way a wrong decision shows: the failed change starts
    // true, is sent "false" and must remain true.
    bool startsAs;
    bool expected;
  };
  const Case cases[] = {
      {"true", 0, "onlineLinkageNotification", "true", false, true},
      {"TRUE in capitals", 0, "onlineLinkageNotification", "TRUE", false, true},
      {"anything else", 0, "onlineLinkageNotification", "yes", true, false},
      {"key in other letter case", 0, "OnlineLinkageNotification", "false", true, true},
      {"failed change", 7, "onlineLinkageNotification", "false", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag lives in a singleton and outlasts each case, so it is set anew every time.
    LoginKRO::getInst().setOnlineLinkageNotification(c.startsAs);
    // The wanted key sits in the second item, so the walk has to pass over a foreign key before it
    // finds the one that counts.
    std::vector<tagLOGIN_S_USER_CONFIG_ITEM> items(2);
    PutText(items[0].key, "other");
    PutText(items[0].value, "true");
    PutText(items[1].key, c.key);
    PutText(items[1].value, c.value);
    {
      kro_events_testing::WorkerGate gate;
      // The second value is the number of items in the record and has to match the size of the
      // vector above.
      deliver(QOR_LOGIN_EVT_KRO_CHANGE_USER_INFO_RESULT, c.code, 2, qor_login_testing::ArrayEventBytes(items));
      // Read while the worker is still held, which shows that the flag was written on the engine's
      // thread.
      EXPECT_EQ(LoginKRO::getInst().getUserConfigInfo().onlineLinkageNotification, c.expected);
    }
    manager_testing::QuiesceModule();
  }
  // A count that reads as negative walks nothing.
  LoginKRO::getInst().setOnlineLinkageNotification(false);
  // The record holds one item that would turn the flag on if it were read. The count 0xFFFFFFFF is
  // -1 as a signed 32-bit number, so the flag must stay false.
  std::vector<tagLOGIN_S_USER_CONFIG_ITEM> items(1);
  PutText(items[0].key, "onlineLinkageNotification");
  PutText(items[0].value, "true");
  deliverAndSettle(QOR_LOGIN_EVT_KRO_CHANGE_USER_INFO_RESULT, 0, 0xFFFFFFFFu,
                   qor_login_testing::ArrayEventBytes(items));
  EXPECT_FALSE(LoginKRO::getInst().getUserConfigInfo().onlineLinkageNotification);
}

// Only a binding that succeeded is reported; it runs on the worker, where the
// binding's re-run of the propagation belongs.
TEST_F(KroAccountEventsTest, WeChatBindingIsPostedForSuccessOnly) {
  tagLOGIN_S_BIND_WECHAT_RESULT record{};
  PutText(record.name, "wechat-name");
  // Arrives as the callback's second argument, between the code and the name; without a record it
  // reads as 0.
  record.bindStatus = 2;
  expectPosted({"bound", QOR_LOGIN_EVT_KRO_BINDACCOUNT_BY_WECHAT_RESULT, 0, 0, BytesOf(record), nullptr,
                R"(result OnBindAccountByWeChatResult(0, 2, "wechat-name"))"});
  expectPosted({"bound without record", QOR_LOGIN_EVT_KRO_BINDACCOUNT_BY_WECHAT_RESULT, 0, 0, Bytes(), nullptr,
                R"(result OnBindAccountByWeChatResult(0, 0, ""))"});

  // Removes the entry that the last expectPosted left, so that an empty journal below speaks for
  // the failed binding alone.
  journal_.clear();
  // Settles the worker before the check; otherwise the journal could be empty merely because a
  // posted command had not run yet.
  deliverAndSettle(QOR_LOGIN_EVT_KRO_BINDACCOUNT_BY_WECHAT_RESULT, 5, 0, BytesOf(record));
  EXPECT_TRUE(journal_.entries().empty());
}

// Answers that reach the host inside the delivery. The password change goes to two interfaces, so
// it is checked by hand with both registered; the others go through expectRelayed, which accepts
// exactly one entry.
TEST_F(KroAccountEventsTest, EngineThreadRelays) {
  host_.registerTargets(true, false, true, false);
  journal_.clear();
  {
    kro_events_testing::WorkerGate gate;
    deliver(QOR_LOGIN_EVT_PASSWORD_CHANGEED_RESULT, 3, 0);
  }
  // The vector fixes the order as well: the ui interface hears of the change before the result
  // interface.
  EXPECT_EQ(journal_.entries(), (std::vector<std::string>{"ui onChangeRegisterPwdResult(3)",
                                                          R"(result OnChangeRegisterPwdResult(3, ""))"}));
  EXPECT_EQ(journal_.threadOf("ui onChangeRegisterPwdResult(3)"), "engine");
  // Back to the result interface alone, as expectRelayed needs for its one-entry comparison.
  host_.registerTargets(false, false, true, false);

  qor_login_testing::ControllerSliderResultBuilder slider;
  PutText(slider.Data().text1, "first");
  // The second text is present and the third has a null pointer, which must arrive as an empty
  // text3.
  slider.SetPointedTexts(std::string("second"), std::nullopt);
  slider.Data().value1 = 1;
  slider.Data().value2 = 2;
  slider.Data().value3 = 3;
  const Bytes sliderRecord = slider.TakeEventBytes();
  const std::string sliderEntry = R"(result OnRequestControllerSliderResult(0, "", {RequestControllerSliderRes}))";
  expectRelayed(QOR_LOGIN_EVT_REQUEST_CONTROLLER_SLIDER_RESULT, 0, sliderRecord, sliderEntry);
  auto filled = journal_.record<RequestControllerSliderRes>("OnRequestControllerSliderResult");
  ASSERT_TRUE(filled.has_value());
  EXPECT_EQ(filled->text1, "first");
  EXPECT_EQ(filled->text2, "second");
  EXPECT_EQ(filled->text3, "");
  EXPECT_EQ(std::vector<int32_t>({filled->value1, filled->value2, filled->value3}), std::vector<int32_t>({1, 2, 3}));
  expectRelayed(QOR_LOGIN_EVT_REQUEST_CONTROLLER_SLIDER_RESULT, 6, sliderRecord,
                R"(result OnRequestControllerSliderResult(6, "", {RequestControllerSliderRes}))");
  filled = journal_.record<RequestControllerSliderRes>("OnRequestControllerSliderResult");
  ASSERT_TRUE(filled.has_value());
  EXPECT_EQ(filled->text1, "");
  EXPECT_EQ(filled->value1, 0);

  const std::string checkEntry = R"(result OnCheckControllerSliderResult(0, "", {CheckControllerSliderRes}))";
  expectRelayed(QOR_LOGIN_EVT_CHECK_CONTROLLER_SLIDER_RESULT, 0, TextEventBytes("checked"), checkEntry);
  EXPECT_EQ(journal_.record<CheckControllerSliderRes>("OnCheckControllerSliderResult")->resultText, "checked");
  // The entry is the same with and without a record, so only resultText can tell the two apart.
  expectRelayed(QOR_LOGIN_EVT_CHECK_CONTROLLER_SLIDER_RESULT, 0, Bytes(), checkEntry);
  EXPECT_EQ(journal_.record<CheckControllerSliderRes>("OnCheckControllerSliderResult")->resultText, "");

  expectRelayed(QOR_LOGIN_EVT_UNBIND_THIRD_APP_RESULT, 8, Bytes(), R"(result OnUnbindThirdAppResult(8, ""))");
}

}  // namespace
}  // namespace loginlogic

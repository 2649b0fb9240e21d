// The account-service relays on the main worker: each hands its result to its
// own delivery unchanged; tokens, the bound e-mail address and phone number and
// the slider images never reach the log in clear; the verification-code answer
// keeps its address only after the host heard of the code; the corporation
// registration logs its end even when the host throws.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::RunOnMainWorker;
using Entries = std::vector<std::string>;

constexpr char kToken[] = "tok-5f2c9a7e41d8b3";

// The event router posts these relays: the tests run them on the main worker.
class RelaysAccountTest : public manager_testing::HostedManagerFixture {};

TEST_F(RelaysAccountTest, EachRelayHandsItsValuesToItsOwnDelivery) {
  // `entries` is the complete journal expected after the relay, in order. An extra, missing or
  // reordered delivery fails the case.
  struct Case {
    const char* label;
    std::function<void(LoginManager&)> relay;
    Entries entries;
  };
  // Where the three targets all hear of a result, the order is `ui`, `winui`, then `result`. The
  // arguments may change places on the way: checkSlider passes 3, 60, "t", and the result callback
  // receives 3, an empty text, "t", 60. A code may also pick the method, as with pwdSend, where 0
  // selects the success call, and qrDetail, where 3 selects the failed one.
  const std::vector<Case> cases = {
      {"activeByCode",
       [](LoginManager& m) { m.notifyActiveByCode(3, "msg", ActiveByCodeRspInfo()); },
       {"result OnActiveByCodeResult(3, \"msg\", {ActiveByCodeRspInfo})"}},
      {"cancelCorp",
       [](LoginManager& m) { m.notifyCancleCrop(3, 9); },
       {"ui onCancleCorp(3, 9)", "winui onCancleCorp(3, 9)", "result OnCancleCorpResult(3, \"\", 9)"}},
      {"userConfig",
       [](LoginManager& m) { m.notifyChangeUserConfigInfoResult(3); },
       {"result OnChangeUserConfigInfoResult(3, \"\")"}},
      {"userInfo",
       [](LoginManager& m) { m.notifyChangeUserInfoResult(3); },
       {"result OnChangeUserInfoResult(3, \"\")"}},
      {"checkSlider",
       [](LoginManager& m) { m.notifyCheckSlider(3, 60, "t"); },
       {"ui onCheckSlider(3, 60, \"t\")", "winui onCheckSlider(3, 60, \"t\")",
        "result OnCheckSliderResult(3, \"\", \"t\", 60)"}},
      {"preVerify",
       [](LoginManager& m) { m.notifyMemberPreVerify(3, 8, "t"); },
       {"ui onMemberPreVerify(3, 8, \"t\")", "winui onMemberPreVerify(3, 8, \"t\")",
        "result OnUserRegisterPreVerifyResult(3, \"\", 8, \"t\")"}},
      {"pwdCheck",
       [](LoginManager& m) { m.notifyPwdCheckVerifyCode(3, 60, "t"); },
       {"ui onPwdCheckVerifyCode(3, 60, \"t\")", "winui onPwdCheckVerifyCode(3, 60, \"t\")",
        "result OnPwdCheckVerifyCodeResult(3, \"\", \"t\", 60)"}},
      {"pwdSend",
       [](LoginManager& m) { m.notifyPwdSendVerifyCode(0, PwdReqestVerifyCodeResult()); },
       {"ui onPwdSendVerifyCode(0, {PwdReqestVerifyCodeResult})",
        "winui onPwdSendVerifyCode(0, {PwdReqestVerifyCodeResult})",
        "result OnPwdSendReqVerifyCodeSuccess({PwdReqestVerifyCodeResult})"}},
      {"qrCode",
       [](LoginManager& m) { m.notifyQueryQrCode(3, "msg", QueryQrCodeRspInfo()); },
       {"result OnQueryActiveQrCodeResult(3, \"msg\", {QueryQrCodeRspInfo})"}},
      {"qrDetail",
       [](LoginManager& m) { m.notifyQueryQrCodeDetail(3, "msg", QueryQrCodeDetailRspInfo()); },
       {"result OnQueryActiveQrCodeDetailFailed(3, \"msg\", {QueryQrCodeDetailRspInfo})"}},
      {"userInfoQuery",
       [](LoginManager& m) { m.notifyQueryUserInfo(3, {QueryUserInfoResult()}); },
       {"ui onQueryUserInfo(3, {list})", "winui onQueryUserInfo(3, {list})",
        "result OnQueryUserInfoResult(3, \"\", {list})"}},
      {"registerCorp",
       [](LoginManager& m) { m.notifyRegisterCorp(3, "v"); },
       {"ui onRegisterCorp(3, \"v\")", "winui onRegisterCorp(3, \"v\")",
        "result OnRegisterCorpResult(3, \"\", \"v\")"}},
      {"sipStatus",
       [](LoginManager& m) { m.notifyReportSipRegisterStatus(3, "msg"); },
       {"result OnReportSipRegisterStatusResult(3, \"msg\")"}},
      {"slider",
       [](LoginManager& m) { m.notifyRequestSlider(3, ReqSliderResult()); },
       {"ui onRequestSlider(3, {ReqSliderResult})", "winui onRequestSlider(3, {ReqSliderResult})",
        "result OnRequestSliderResult(3, \"\", {ReqSliderResult})"}},
      {"resetPassword",
       [](LoginManager& m) { m.notifyResetPassWord(3); },
       {"ui onRestPassWord(3)", "winui onRestPassWord(3)", "result OnResetPasswordResult(3, \"\")"}},
      {"userRegister",
       [](LoginManager& m) { m.notifyUserRegister(3, "t"); },
       {"ui onUserRegister(3, \"t\")", "winui onUserRegister(3, \"t\")",
        "result OnUserRegisterResult(3, \"\", \"t\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The journal is shared by all cases, so it is emptied before each one for the exact
    // comparison to hold.
    journal_.clear();
    RunOnMainWorker([&] { c.relay(manager()); });
    EXPECT_EQ(c.entries, journal_.entries());
  }
}

// The address that `OnRegisterRequestVerifyCode*` finds stored while it runs.
class AddressReadingResults : public manager_testing::RecordingResults {
 public:
  using RecordingResults::RecordingResults;
  // The stored address is read before the call is recorded, while the relay is still delivering.
  // That shows whether the relay has stored the new address too early.
  void OnRegisterRequestVerifyCodeSuccess(uint32_t expiry) override {
    seen = LoginManager::getInst().getLocalTakeoverAddr();
    RecordingResults::OnRegisterRequestVerifyCodeSuccess(expiry);
  }
  void OnRegisterRequestVerifyCodeFailed(uint32_t result, const char* description, uint32_t expiry) override {
    seen = LoginManager::getInst().getLocalTakeoverAddr();
    RecordingResults::OnRegisterRequestVerifyCodeFailed(result, description, expiry);
  }
  std::string seen;
};

TEST_F(RelaysAccountTest, TheVerificationCodeAnswerDeliversCodeAndExpiryThenKeepsTheAddress) {
  struct Case {
    uint32_t result;
    const char* delivered;
  };
  AddressReadingResults results(journal_);
  // The callback is a local object of this test, so it has to be unregistered at the end, before
  // it is destroyed.
  manager().getCallbackManager().setLoginResultCallback(&results);
  // Code 0 leads to the success call, which carries only the expiry, and 5 to the failed call,
  // which carries code, empty description and expiry. The address is kept in both cases.
  for (const Case& c : {Case{0, "result OnRegisterRequestVerifyCodeSuccess(120)"},
                        Case{5, "result OnRegisterRequestVerifyCodeFailed(5, \"\", 120)"}}) {
    SCOPED_TRACE(c.result);
    manager().setLocalTakeoverAddr("10.0.0.1:443");
    journal_.clear();

    // The relay gets the address as its third argument, but none of the journal entries expected
    // below contains it: the host hears only of the code and the expiry.
    RunOnMainWorker([&] { manager().notifyRegRequestVerifyCode(c.result, 120, "10.9.8.7:8443"); });

    const std::string code = std::to_string(c.result);
    EXPECT_EQ((Entries{"ui onRegRequestVerifyCode(" + code + ", 120)",
                       "winui onRegRequestVerifyCode(" + code + ", 120)", c.delivered}),
              journal_.entries());
    EXPECT_EQ("10.0.0.1:443", results.seen);
    EXPECT_EQ("10.9.8.7:8443", manager().getLocalTakeoverAddr());
  }
  manager().getCallbackManager().setLoginResultCallback(nullptr);
}

TEST_F(RelaysAccountTest, SecretsReachTheHostWholeAndTheLogOnlyMasked) {
  // Each case names texts that must be missing from the log and texts that must be in it. The
  // second list shows that the relay did log its values, so the first cannot pass merely because
  // nothing was written.
  struct Case {
    const char* label;
    std::function<void(LoginManager&)> relay;
    std::vector<std::string> clear;   // never in the log
    std::vector<std::string> logged;  // in the log
  };
  ReqSliderResult slider;
  slider.token = kToken;
  // The two images differ in length and in letter, so the logged lengths 300 and 200 cannot be
  // exchanged unnoticed.
  slider.cutImage = std::string(300, 'C');
  slider.shadowImage = std::string(200, 'S');
  slider.siteDomain = "slider.example";
  PwdReqestVerifyCodeResult sent;
  sent.bindEmail = "alice.example@mail.example";
  sent.bindPhone = "13800001111";
  // The expected mask comes from the log's own filter, so this test does not fix what a mask looks
  // like. It does require that the filter changes the token; otherwise the same text would be both
  // forbidden and expected.
  const std::string masked = LogStream::FilterWord(kToken, 8);
  ASSERT_NE(masked, kToken);
  // The cases differ in strictness. For pwdCheck even the masked token must be missing, and for
  // the slider images the first 16 characters are already forbidden, so a shortened image in the
  // log fails as well. The e-mail address and phone number are filtered with 0, where the token
  // uses 8.
  const std::vector<Case> cases = {
      {"checkSlider", [](LoginManager& m) { m.notifyCheckSlider(0, 60, kToken); }, {kToken}, {"token = " + masked}},
      {"preVerify", [](LoginManager& m) { m.notifyMemberPreVerify(0, 1, kToken); }, {kToken}, {"token = " + masked}},
      {"userRegister", [](LoginManager& m) { m.notifyUserRegister(0, kToken); }, {kToken}, {"token = " + masked}},
      {"pwdCheck",
       [](LoginManager& m) { m.notifyPwdCheckVerifyCode(0, 60, kToken); },
       {kToken, masked},
       {"expire = 60"}},
      {"slider",
       [&slider](LoginManager& m) { m.notifyRequestSlider(0, slider); },
       {kToken, slider.cutImage.substr(0, 16), slider.shadowImage.substr(0, 16)},
       {"token = " + masked, "cutImage length = 300", "shadowImage length = 200", "siteDomain = slider.example"}},
      {"pwdSend",
       [&sent](LoginManager& m) { m.notifyPwdSendVerifyCode(0, sent); },
       {sent.bindEmail, sent.bindPhone},
       {"bindEmail = " + LogStream::FilterWord(sent.bindEmail, 0),
        "bindPhone = " + LogStream::FilterWord(sent.bindPhone, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    journal_.clear();
    // The capture lasts for one case only, so text logged for an earlier relay can neither satisfy
    // nor fail this one.
    commonlib_testing::LogCapture log;
    RunOnMainWorker([&] { c.relay(manager()); });

    for (const std::string& secret : c.clear) EXPECT_FALSE(log.contains(secret)) << secret;
    for (const std::string& text : c.logged) EXPECT_TRUE(log.contains(text)) << text;
    // A relay that delivered nothing would also keep its secrets out of the log, so at least one
    // delivery is required.
    ASSERT_FALSE(journal_.entries().empty());
  }
  // The host still receives the token itself.
  journal_.clear();
  RunOnMainWorker([this] { manager().notifyUserRegister(0, kToken); });
  EXPECT_EQ(std::string("ui onUserRegister(0, \"") + kToken + "\")", journal_.entries().at(0));
}

TEST_F(RelaysAccountTest, TheCorporationRegistrationLogsItsEndAfterAThrowingHost) {
  // The first target to hear of the registration throws. Its call is still in the journal, but the
  // `winui` and `result` calls that normally follow are not.
  journal_.throwIn("ui onRegisterCorp");
  commonlib_testing::LogCapture log;
  RunOnMainWorker([this] { manager().notifyRegisterCorp(0, "corp-1"); });

  // The throw ended the delivery; the relay still finished.
  EXPECT_EQ((Entries{"ui onRegisterCorp(0, \"corp-1\")"}), journal_.entries());
  const std::vector<std::string> lines = log.lines();
  // The result is the index of the first line containing the text, or -1 if there is none, so
  // positions can be compared to check the order of two lines.
  auto firstLineWith = [&lines](const char* text) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos) return static_cast<long>(i);
    }
    return -1L;
  };
  const long thrown = firstLineWith("threw");
  // This must stop the test. With -1 for a missing line, the comparison below would hold for a
  // finish line at any position, even 0, and would prove nothing about the order.
  ASSERT_GE(thrown, 0);
  // A missing finish line gives -1 and fails here as well, so this one check covers both that the
  // line exists and that it follows the throw.
  EXPECT_GT(firstLineWith("finish notifyRegisterCorp"), thrown);
}

}  // namespace

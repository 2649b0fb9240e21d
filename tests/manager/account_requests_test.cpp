// The registration service's account requests, driven through the facade:
// what each sends to the login engine, the country-code rule, the missing-input
// relay on the calling thread, the arrays of the profile change and the user
// query, refusals, the masked input lines, and the maps the JSON service and
// the conference bridge share.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine_records.h"
#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_register.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/account_testing.h"
#include "qor_login/qor_login_account.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::OnlyCall;
using manager_testing::OnlyRecord;
namespace engine = qor_login_testing;

// The masking test searches the log for this exact text and expects zero hits, so it has to stay
// distinctive: a common word could turn up in an unrelated line and fail the test for the wrong
// reason.
constexpr char kSecret[] = "Pw-9f3e1c77ab";
// Holds no country code. In the masking test registration gets +49 alongside it; a prefix put in
// front would still leave this text whole inside the longer one, so the search finds an unmasked
// account with or without its prefix.
constexpr char kAccount[] = "alice.k@example.org";

// Narrows the hosted fixture to a single listener, so a relayed error shows up as exactly one
// journal entry beginning with "result ". With more targets registered, the one-delivery assertion
// in the missing-input test would no longer hold.
class AccountRequestsTest : public manager_testing::HostedManagerFixture {
 protected:
  // The flags follow the order ui, winui, result, notify; only the third is on. The expected texts
  // in the missing-input table rely on this choice.
  void registerHost() override { host_.registerTargets(false, false, true, false); }
  static LoginLogic& facade() { return LoginLogic::getInst(); }
  // Picks the started events out of all recorded telemetry calls and keeps their order. Returning
  // the names as a list lets one comparison check the name and the number together: a second start
  // of the same event makes the list longer and fails, and an empty list means no event was
  // started.
  static std::vector<std::string> startedEvents() {
    std::vector<std::string> names;
    for (const auto& call : qor_track::testing::CallsOf("Track_StartEvent")) {
      names.push_back(call.args["indexName"].asString());
    }
    return names;
  }
};

// Each case leaves out at least one required input. The request must then stop before the engine
// and the telemetry, hand the host error 412200002 through the matching result callback, and
// return 1. A caller therefore hears of the fault twice, by callback and by return value, with the
// callback coming first.
TEST_F(AccountRequestsTest, AMissingInputIsReportedOnTheCallingThreadBeforeTheCallReturnsOne) {
  struct Case {
    const char* label;
    std::function<int32_t()> call;
    // The complete journal entry, so the empty texts and zeros that accompany the error code are
    // checked along with the callback's name. A request with separate success and failure
    // callbacks has to arrive at the failure one.
    const char* delivered;
  };
  const std::vector<Case> cases = {
      {"requestSlider",
       [] {
         ReqSliderParam p;
         return facade().requestSlider(p);
       },
       "result OnRequestSliderResult(412200002, \"\", {ReqSliderResult})"},
      {"checkSlider",
       [] {
         CheckSliderParam p;
         // The token is filled in and the account is not, which shows that a token does not make
         // up for a missing account. The reverse is accepted: a later slider check of type 3
         // carries an account without a token and is sent.
         p.token = "t";
         return facade().checkSlider(p);
       },
       "result OnCheckSliderResult(412200002, \"\", \"\", 0)"},
      {"requestVerifyCode",
       [] {
         RegisterInfo p;
         return facade().registerRequestVerifyCode(p);
       },
       "result OnRegisterRequestVerifyCodeFailed(412200002, \"\", 0)"},
      {"memberPreVerify without code",
       [] {
         PreVerifyParam p;
         p.account = kAccount;
         return facade().memberPreVerify(p);
       },
       "result OnUserRegisterPreVerifyResult(412200002, \"\", 0, \"\")"},
      {"userRegister without password",
       [] {
         UserRegParam p;
         p.account = kAccount;
         // Account and name are present, so the password alone is what stops this request. Leaving
         // out one input at a time shows which one is required.
         p.name = "Alice";
         return facade().userRegister(p);
       },
       "result OnUserRegisterResult(412200002, \"\", \"\")"},
      {"sendVerifyCode",
       [] { return facade().sendVerifyCode(PwdSendVerifyCodeParam()); },
       "result OnPwdSendReqVerifyCodeFailed(412200002, \"\", {PwdReqestVerifyCodeResult})"},
      {"checkVerifyCode without code",
       [] {
         PwdCheckVerifyCodeParam p;
         p.account = kAccount;
         return facade().checkVerifyCode(p);
       },
       "result OnPwdCheckVerifyCodeResult(412200002, \"\", \"\", 0)"},
      {"resetPassWord without new password",
       [] {
         ResetPwdParam p;
         p.authToken = "tok";
         // Auth token and user name are given and only the new password is missing. The token is
         // not required for a reset: the sending test below omits it and the request goes out with
         // an empty one.
         p.userName = "alice";
         return facade().resetPassWord(p);
       },
       "result OnResetPasswordResult(412200002, \"\")"},
      {"changeUserInfo without its first member",
       [] {
         ChangeUserInfoParam p;
         // A name alone is not enough. The missing member is the auth token, and the tests below
         // send a profile change that carries little else, so the token is what this request
         // insists on.
         p.name = "Alice";
         return facade().changeUserInfo(p);
       },
       "result OnChangeUserInfoResult(412200002, \"\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Deliveries, engine calls and telemetry are all counted from zero further down. Without
    // clearing them here, the second case would find the first one's delivery as well and see 2
    // instead of 1.
    journal_.clear();
    engine::Reset();
    qor_track::testing::ClearJournal();
    commonlib_testing::LogCapture log;

    // Three outcomes share this return value in these tests: 0 when the request went to the
    // engine, 1 when it was stopped before that, and the engine's own code when the engine
    // refused, 7 in the refusal test.
    EXPECT_EQ(1, c.call());

    const auto deliveries = journal_.deliveries();
    // The fatal form of the check is needed because the next lines read element 0; with no
    // delivery they would index an empty list.
    ASSERT_EQ(1u, deliveries.size());
    EXPECT_EQ(c.delivered, deliveries[0].entry);
    // The journal is read straight after the call, without waiting. Together with the thread
    // comparison this pins the relay as synchronous: a host may be called back while it is still
    // inside its own request, and has to cope with that.
    EXPECT_EQ(std::this_thread::get_id(), deliveries[0].thread);
    EXPECT_TRUE(engine::Calls().empty());
    EXPECT_TRUE(startedEvents().empty());
    EXPECT_TRUE(log.contains("input from ui. param error!"));
  }
}

// The accepted path of the same requests. A 0 means only that the record was handed to the engine:
// one engine call, at most one telemetry event, and nothing delivered to the host yet. The table
// also spells out when an account gets its country code in front.
TEST_F(AccountRequestsTest, EachRequestSendsItsRecordAndStartsItsEvent) {
  struct Case {
    const char* label;
    std::function<int32_t()> call;
    const char* function;
    std::function<void(const engine::EngineCall&)> check;
    // A null here is turned into an empty expected list in the loop, so a request without an event
    // is checked for starting none rather than being skipped.
    const char* event;  // null: the request starts none
  };
  const std::vector<Case> cases = {
      {"slider, phone check: prefixed",
       [] {
         ReqSliderParam p;
         p.account = "123";
         p.countryCode = "+1";
         // Type 3 brings the prefix: "123" with "+1" is sent as "+1123". The same account and
         // country code with type 2, in the next case, is sent as plain "123". Both 3 and 16 are
         // values the maps tested at the end keep as they are.
         p.checkType = 3;
         p.clientType = 16;
         return facade().requestSlider(p);
       },
       "qor_login_register_request_slider",
       [](const engine::EngineCall& call) {
         auto r = call.RecordAs<tagLOGIN_S_REQUEST_SLIDER>().value();
         EXPECT_STREQ("+1123", r.account);
         EXPECT_EQ(16u, r.clientType);
         EXPECT_EQ(3u, r.checkType);
       },
       "ut_event_index_request_slider"},
      {"slider check, type 2: unchanged",
       [] {
         CheckSliderParam p;
         p.account = "123";
         p.countryCode = "+1";
         p.checkType = 2;
         p.token = "slider-token";
         p.pointX = 41;
         p.slideTime = 900;
         return facade().checkSlider(p);
       },
       "qor_login_register_check_slider",
       [](const engine::EngineCall& call) {
         auto r = call.RecordAs<tagLOGIN_S_CHECK_SLIDER>().value();
         EXPECT_STREQ("123", r.account);
         EXPECT_EQ(2u, r.checkType);
         EXPECT_STREQ("slider-token", r.token);
         EXPECT_EQ(41u, r.pointX);
         EXPECT_EQ(900u, r.slideTime);
       },
       "ut_event_index_check_slider"},
      {"slider check, type 3: prefixed",
       [] {
         CheckSliderParam p;
         p.account = "123";
         p.countryCode = "+1";
         p.checkType = 3;
         return facade().checkSlider(p);
       },
       "qor_login_register_check_slider",
       [](const engine::EngineCall& call) {
         EXPECT_STREQ("+1123", call.RecordAs<tagLOGIN_S_CHECK_SLIDER>()->account);
       },
       "ut_event_index_check_slider"},
      {"verification code, no country code: the default",
       [] {
         RegisterInfo p;
         // The country code stays empty, and the default +86 is put in front, giving "+86123".
         // Setting "+1", as the following case does, replaces the default instead of adding to it.
         p.account = "123";
         p.verifyType = 2;
         p.sliderToken = "st";
         p.language = "en-US";
         return facade().registerRequestVerifyCode(p);
       },
       "qor_login_register_request_verify_code",
       [](const engine::EngineCall& call) {
         auto r = call.RecordAs<tagLOGIN_S_REQUEST_VERIFY_CODE>().value();
         EXPECT_STREQ("+86123", r.account);
         EXPECT_EQ(2u, r.verifyType);
         EXPECT_STREQ("st", r.sliderToken);
         EXPECT_STREQ("en-US", r.language);
       },
       "ut_event_index_reg_request_verify_code"},
      {"verification code, +1",
       [] {
         RegisterInfo p;
         p.account = "123";
         p.countryCode = "+1";
         return facade().registerRequestVerifyCode(p);
       },
       "qor_login_register_request_verify_code",
       [](const engine::EngineCall& call) {
         EXPECT_STREQ("+1123", call.RecordAs<tagLOGIN_S_REQUEST_VERIFY_CODE>()->account);
       },
       "ut_event_index_reg_request_verify_code"},
      {"pre-verification, negative client type as text",
       [] {
         PreVerifyParam p;
         p.account = "123";
         p.verifyCode = "4711";
         // A negative number shows that the client type travels as signed text here, whereas the
         // slider record carries it as an unsigned number.
         p.clientType = -7;
         return facade().memberPreVerify(p);
       },
       "qor_login_member_pre_verify",
       [](const engine::EngineCall& call) {
         auto r = call.RecordAs<tagLOGIN_S_MEMBER_PRE_VERIFY>().value();
         EXPECT_STREQ("+86123", r.account);
         EXPECT_STREQ("4711", r.verifyCode);
         // Compares three bytes at a fixed offset: '-', '7' and the terminator. Including the zero
         // proves that the text ends there, which a two-byte comparison would miss. The offset
         // ties the check to the record's layout, so a field added or resized before it moves the
         // text and fails this line.
         EXPECT_EQ(0, std::memcmp("-7\0", call.record.data() + 830, 3));
       },
       "ut_event_index_member_pre_verify"},
      {"registration",
       [] {
         UserRegParam p;
         p.account = "123";
         p.countryCode = "+44";
         p.name = "Alice";
         p.password = kSecret;
         p.country = "UK";
         p.inviteId = "inv";
         p.inviteCode = "code";
         p.language = "en";
         p.channelPartner = "cp";
         p.isJoinUserExperienceImprovementPlan = true;
         return facade().userRegister(p);
       },
       "qor_login_user_register",
       [](const engine::EngineCall& call) {
         auto r = call.RecordAs<tagLOGIN_S_USER_REGISTER>().value();
         EXPECT_STREQ("+44123", r.account);
         EXPECT_STREQ("Alice", r.name);
         EXPECT_STREQ(kSecret, r.password);
         EXPECT_STREQ("UK", r.country);
         EXPECT_STREQ("inv", r.inviteId);
         EXPECT_STREQ("code", r.inviteCode);
         EXPECT_STREQ("en", r.language);
         EXPECT_STREQ("cp", r.channelPartner);
         EXPECT_EQ(1u, r.isJoinUserExperienceImprovementPlan);
       },
       "ut_event_index_user_register"},
      {"password code: never prefixed",
       [] {
         PwdSendVerifyCodeParam p;
         // No country code is given, yet the default is not added either: "123" arrives as "123",
         // where the registration code request would send "+86123". The code check that follows
         // keeps to the same rule, so both steps name the same account.
         p.account = "123";
         p.token = "t";
         p.language = "de";
         return facade().sendVerifyCode(p);
       },
       "qor_login_pwd_send_verification_code",
       [](const engine::EngineCall& call) {
         auto r = call.RecordAs<tagLOGIN_S_PWD_SEND_VERIFY_CODE>().value();
         EXPECT_STREQ("123", r.account);
         EXPECT_STREQ("t", r.token);
         EXPECT_STREQ("de", r.language);
       },
       "ut_event_index_pwd_send_verify_code"},
      {"code check: never prefixed",
       [] {
         PwdCheckVerifyCodeParam p;
         p.account = "123";
         p.verifyCode = "0815";
         return facade().checkVerifyCode(p);
       },
       "qor_login_check_verification_code",
       [](const engine::EngineCall& call) {
         auto r = call.RecordAs<tagLOGIN_S_CHECK_VERIFY_CODE>().value();
         EXPECT_STREQ("123", r.account);
         EXPECT_STREQ("0815", r.verifyCode);
       },
       "ut_event_index_pwd_check_verify_code"},
      {"password reset without auth token",
       [] {
         ResetPwdParam p;
         p.userName = "alice";
         p.newPassWord = kSecret;
         p.passWordType = 2;
         return facade().resetPassWord(p);
       },
       "qor_login_reset_password",
       [](const engine::EngineCall& call) {
         auto r = call.RecordAs<tagLOGIN_S_RESET_PASSWORD>().value();
         EXPECT_STREQ("", r.authToken);
         EXPECT_STREQ("alice", r.userName);
         EXPECT_STREQ(kSecret, r.newPassWord);
         EXPECT_EQ(2u, r.passWordType);
       },
       "ut_event_index_reset_pwd"},
      {"profile change: no event",
       [] {
         // The property list is left empty, which is allowed and gives a count of 0. Filled lists
         // are covered by the list test further down.
         ChangeUserInfoParam p;
         p.authToken = "auth";
         p.name = "n";
         p.englishName = "e";
         p.signature = "s";
         p.title = "t";
         p.description = "d";
         return facade().changeUserInfo(p);
       },
       "qor_login_change_user_info",
       [](const engine::EngineCall& call) {
         auto r = call.RecordAs<tagLOGIN_S_CHANGE_USER_INFO>().value();
         EXPECT_STREQ("auth", r.authToken);
         EXPECT_STREQ("n", r.name);
         EXPECT_STREQ("e", r.englishName);
         EXPECT_STREQ("s", r.signature);
         EXPECT_STREQ("t", r.title);
         EXPECT_STREQ("d", r.description);
         EXPECT_EQ(0u, r.propertyCount);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    engine::Reset();
    qor_track::testing::ClearJournal();
    journal_.clear();

    EXPECT_EQ(0, c.call());

    c.check(OnlyCall(c.function));
    // The line above looks only at calls to the expected function. The total of 1 adds that no
    // other engine function was called on the side.
    EXPECT_EQ(1u, engine::Calls().size());
    // The null test has to come before the list is built, since making a std::string from a null
    // pointer is undefined. Both branches give a list, so one comparison serves requests with and
    // without an event.
    EXPECT_EQ(c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{}, startedEvents());
    EXPECT_TRUE(journal_.entries().empty());
  }
}

// An overlong value is not treated as missing input: the request still returns 0 and reaches the
// engine, with the problem visible only in the log. Callers that need to know about a value that
// did not fit cannot learn it from the return value.
TEST_F(AccountRequestsTest, AValueTooLongForItsFieldIsLoggedAndTheRequestStillGoes) {
  struct Case {
    const char* label;
    std::function<int32_t()> call;
    const char* function;
  };
  const std::vector<Case> cases = {
      {"six-digit client type",
       [] {
         PreVerifyParam p;
         p.account = "123";
         p.verifyCode = "1";
         // Written as text this takes six digits and a terminator, 7 bytes in all, which is more
         // than the field holds.
         p.clientType = 123456;
         return facade().memberPreVerify(p);
       },
       "qor_login_member_pre_verify"},
      {"account of 766 characters with its prefix",
       [] {
         UserRegParam p;
         // No country code is set, so the default +86 adds three characters: 763 + 3 = 766, or 767
         // bytes with the terminator. The length has to be judged after prefixing, not on what the
         // caller passed in.
         p.account = std::string(763, 'a');
         p.name = "n";
         p.password = kSecret;
         return facade().userRegister(p);
       },
       "qor_login_user_register"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each round wipes the engine's records, so after the loop only the last case's call is left.
    // The registration case must therefore stay last in the table, because the check after the
    // loop reads its record.
    engine::Reset();
    commonlib_testing::LogCapture log;
    EXPECT_EQ(0, c.call());
    EXPECT_EQ(1u, engine::CallCount(c.function));
    EXPECT_TRUE(log.contains("secure func return err:"));
  }
  // The field that did not fit is sent empty.
  EXPECT_STREQ("", OnlyRecord<tagLOGIN_S_USER_REGISTER>("qor_login_user_register").account);
}

TEST_F(AccountRequestsTest, ProfileChangeAndUserQuerySendTheirListsInOrderAndFreeThem) {
  ChangeUserInfoParam change;
  change.authToken = "auth";
  for (const char* key : {"k1", "k2", "k3"}) {
    ReqPropertyParam property;
    property.key = key;
    // The value is derived from its key, so a pair that was swapped or shifted by one, such as k1
    // with v-k2, is noticed.
    property.value = std::string("v-") + key;
    change.propertyList.push_back(property);
  }
  // Taken before both requests and compared once after them, so a single figure covers the arrays
  // of both. An array left behind by either one raises the later count.
  const long long liveBefore = mirt_testing::LiveAllocations();
  EXPECT_EQ(0, facade().changeUserInfo(change));
  const auto changeCall = OnlyCall("qor_login_change_user_info");
  EXPECT_EQ(3u, changeCall.RecordAs<tagLOGIN_S_CHANGE_USER_INFO>()->propertyCount);
  const auto properties = engine::ArrayAs<tagLOGIN_S_USER_PROPERTY>(changeCall);
  ASSERT_EQ(3u, properties.size());
  EXPECT_STREQ("k1", properties[0].key);
  EXPECT_STREQ("v-k1", properties[0].value);
  EXPECT_STREQ("k3", properties[2].key);

  LoginResultInfo result;
  // The query takes its token from the stored login result, not from its parameter: this text has
  // to come back as the token of the record. It must be set before the query is made.
  result.kroToken = "gateway-token";
  LoginKRO::getInst().setLoginResultInfo(&result);
  QueryUserInfoParam query;
  // Sent as the text THIRD_ACCOUNT. The map test at the end shows the neighbours: 0 gives USER_ID,
  // and 2 gives an empty text.
  query.idType = 1;
  ReqUserParam user;
  user.userId = "u-1";
  user.value1 = 7;
  user.value2 = -2;
  query.users = {user, ReqUserParam()};
  query.users[1].userId = "u-2";
  EXPECT_EQ(0, facade().queryUserInfo(query));
  // The profile change is still among the recorded calls, but the lookup goes by function name, so
  // it does not get in the way.
  const auto queryCall = OnlyCall("qor_login_query_user_info");
  const auto record = queryCall.RecordAs<tagLOGIN_S_QUERY_USER_INFO>().value();
  EXPECT_STREQ("gateway-token", record.token);
  EXPECT_STREQ("THIRD_ACCOUNT", record.idType);
  EXPECT_EQ(2u, record.userCount);
  const auto users = engine::ArrayAs<tagLOGIN_S_REQ_USER>(queryCall);
  ASSERT_EQ(2u, users.size());
  EXPECT_STREQ("u-1", users[0].id);
  EXPECT_EQ(7, users[0].value1);
  EXPECT_EQ(-2, users[0].value2);
  EXPECT_STREQ("u-2", users[1].id);
  EXPECT_EQ(liveBefore, mirt_testing::LiveAllocations());

  // An empty list sends a count of 0.
  engine::Reset();
  // A query without users is accepted and sent, unlike the requests above that lack a required
  // input. The reset before it matters: the lookup below expects a single query call, and the
  // earlier one would make it two.
  EXPECT_EQ(0, facade().queryUserInfo(QueryUserInfoParam()));
  EXPECT_EQ(0u, OnlyRecord<tagLOGIN_S_QUERY_USER_INFO>("qor_login_query_user_info").userCount);
}

// When the array cannot be allocated the request gives up before the engine call and returns 1.
// Unlike missing input, this is not relayed to the host: the return value and a log line are the
// only signs of it.
TEST_F(AccountRequestsTest, AFailedListAllocationLogsReturnsOneAndSendsNothing) {
  ChangeUserInfoParam change;
  change.authToken = "auth";
  // Two default entries are enough, since only the need for an array matters. With an empty list
  // there would be nothing to show about allocating one.
  change.propertyList.resize(2);
  QueryUserInfoParam query;
  query.users.resize(2);
  struct Case {
    const char* label;
    std::function<int32_t()> call;
    const char* line;
  };
  for (const Case& c : {Case{"profile change", [&] { return facade().changeUserInfo(change); }, "error of malloc memory!"},
                        Case{"user query", [&] { return facade().queryUserInfo(query); },
                             "new detailInfo.reqUserInfo failed"}}) {
    SCOPED_TRACE(c.label);
    commonlib_testing::LogCapture log;
    mirt_testing::FailNextAllocations(1);
    EXPECT_EQ(1, c.call());
    // Takes back the order to fail in case the request did not use it up; otherwise it could
    // strike an allocation in the next case.
    mirt_testing::FailNextAllocations(0);
    EXPECT_TRUE(log.contains(c.line));
    EXPECT_TRUE(engine::Calls().empty());
    EXPECT_TRUE(journal_.entries().empty());
  }
}

// When the engine refuses a request, its code is passed back unchanged and logged under the engine
// function's name. No callback follows, so the host has to act on the return value.
TEST_F(AccountRequestsTest, ARefusalIsLoggedAndReturnedTheUserQueryIncluded) {
  struct Case {
    const char* function;
    std::function<int32_t()> call;
  };
  // The parameters hold just enough to get past the missing-input check, so that the call reaches
  // the engine, which is where the refusal is set up.
  ReqSliderParam slider;
  slider.account = "a";
  CheckSliderParam check;
  check.account = "a";
  RegisterInfo code;
  code.account = "a";
  PreVerifyParam pre;
  pre.account = "a";
  pre.verifyCode = "1";
  UserRegParam reg;
  reg.account = "a";
  reg.name = "n";
  reg.password = kSecret;
  PwdSendVerifyCodeParam send;
  send.account = "a";
  PwdCheckVerifyCodeParam verify;
  verify.account = "a";
  verify.verifyCode = "1";
  ResetPwdParam reset;
  reset.userName = "a";
  reset.newPassWord = kSecret;
  ChangeUserInfoParam change;
  change.authToken = "t";
  const std::vector<Case> cases = {
      {"qor_login_register_request_slider", [&] { return facade().requestSlider(slider); }},
      {"qor_login_register_check_slider", [&] { return facade().checkSlider(check); }},
      {"qor_login_register_request_verify_code", [&] { return facade().registerRequestVerifyCode(code); }},
      {"qor_login_member_pre_verify", [&] { return facade().memberPreVerify(pre); }},
      {"qor_login_user_register", [&] { return facade().userRegister(reg); }},
      {"qor_login_pwd_send_verification_code", [&] { return facade().sendVerifyCode(send); }},
      {"qor_login_check_verification_code", [&] { return facade().checkVerifyCode(verify); }},
      {"qor_login_reset_password", [&] { return facade().resetPassWord(reset); }},
      {"qor_login_change_user_info", [&] { return facade().changeUserInfo(change); }},
      // Never answered once refused: a 0 here would leave the host waiting for ever.
      {"qor_login_query_user_info", [&] { return facade().queryUserInfo(QueryUserInfoParam()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    commonlib_testing::LogCapture log;
    engine::ForceResult(c.function, 7, 1);
    EXPECT_EQ(7, c.call());
    // Nothing resets the engine between rounds. The count is still 1 because each function appears
    // once in the table; a second row for the same function would need a reset.
    EXPECT_EQ(1u, engine::CallCount(c.function));
    EXPECT_TRUE(log.contains(std::string(c.function) + " ret = 7"));
    EXPECT_TRUE(journal_.entries().empty());
  }
}

TEST_F(AccountRequestsTest, InputLinesMaskTheirMembersAndNeverCarryAPassword) {
  commonlib_testing::LogCapture log;
  UserRegParam reg;
  reg.account = kAccount;
  reg.name = "Alicia Keystone";
  reg.password = kSecret;
  reg.countryCode = "+49";
  EXPECT_EQ(0, facade().userRegister(reg));
  ResetPwdParam reset;
  reset.authToken = "reset-token-77aa";
  reset.userName = kAccount;
  reset.newPassWord = kSecret;
  EXPECT_EQ(0, facade().resetPassWord(reset));
  RegisterInfo code;
  code.account = kAccount;
  code.sliderToken = "slider-token-5e5e";
  EXPECT_EQ(0, facade().registerRequestVerifyCode(code));
  // The log is flushed before it is searched. This matters most for the texts that must be absent:
  // a line still waiting to be written could hold one of them and the search would miss it.
  commonlib_testing::FlushLog();

  EXPECT_TRUE(log.contains("input from ui. userRegister. , account = "));
  // The country code appears in full, so masking covers chosen members and not the whole line.
  EXPECT_TRUE(log.contains(", countryCode = +49, country = "));
  EXPECT_TRUE(log.contains("input from ui. resetPassWord. "));
  // Each text is looked for as a whole. A masked form that still shows some of its characters
  // passes; only the complete text fails.
  for (const char* secret : {kSecret, kAccount, "Alicia Keystone", "reset-token-77aa", "slider-token-5e5e"}) {
    EXPECT_EQ(0u, log.count(secret)) << secret;
  }
}

TEST_F(AccountRequestsTest, TheMapsKeepTheirKnownValuesAndMapTheRestToTheFallback) {
  struct IntCase {
    int input;
    int clientType;
    int checkType;
    int pushType;
  };
  // A row reads input, client type, check type, push type. For 6 that means client type 6 and push
  // type 6, both kept, while the check type falls back to 3. The fallbacks are 5, 3 and 0, and -1
  // and 17 lead to all three. Input 0 is a known value in the first two maps and stays 0.
  for (const IntCase& c : {IntCase{-1, 5, 3, 0}, IntCase{0, 0, 0, 0}, IntCase{1, 5, 1, 1}, IntCase{2, 5, 2, 2},
                           IntCase{3, 5, 3, 3}, IntCase{6, 6, 3, 6}, IntCase{10, 5, 3, 10}, IntCase{11, 5, 3, 0},
                           IntCase{16, 16, 3, 0}, IntCase{17, 5, 3, 0}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.clientType, UserRegister::ConvertClientType(c.input));
    EXPECT_EQ(c.checkType, UserRegister::ConvertCheckType(c.input));
    EXPECT_EQ(c.pushType, static_cast<int>(UserRegister::ConvertPushUserMsgType(c.input)));
  }
  struct TextCase {
    int input;
    const char* idType;
    const char* trade;
    const char* scale;
  };
  // The trade codes run from AA for 1 to AQ for 17, the second letter moving on by one each time:
  // 10 is nine steps past A, hence AJ. The inputs 0 and 18 lie just outside and give an empty
  // text. Scales cover 1 to 5, id types only 0 and 1.
  for (const TextCase& c : {TextCase{-1, "", "", ""}, TextCase{0, "USER_ID", "", ""},
                            TextCase{1, "THIRD_ACCOUNT", "AA", "MINI"}, TextCase{2, "", "AB", "SMALL"},
                            TextCase{3, "", "AC", "MEDIUM"}, TextCase{4, "", "AD", "LARGE"},
                            TextCase{5, "", "AE", "EXTRA-LARGE"}, TextCase{6, "", "AF", ""},
                            TextCase{10, "", "AJ", ""}, TextCase{17, "", "AQ", ""}, TextCase{18, "", "", ""}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.idType, UserRegister::ConvertIdType(c.input));
    EXPECT_EQ(c.trade, UserRegister::ConvertTradeCode(c.input));
    EXPECT_EQ(c.scale, UserRegister::ConvertCorpScale(c.input));
  }
}

}  // namespace

// ILogin service slots 22 to 82 against the login engine stand-in: refused
// null arguments, the records that reach the engine, the password changes the
// interface sends itself, the property change with the status token, the
// sink-mode refusal, the getters and the detection count.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "LoginSDKInterface.h"
#include "LoginSDKInterface_services.h"
#include "engine_records.h"
#include "loginlogic_kro.h"
#include "manager_fixture.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "qor_login/account_records.h"
#include "qor_login/account_testing.h"
#include "qor_login/kro_records.h"
#include "record_fields.h"

using namespace loginlogic;
using manager_testing::OnlyCall;
using manager_testing::OnlyRecord;
namespace engine = qor_login_testing;

namespace {

// Calls the login service slots as a host would and inspects what arrives at the test engine:
// which function was called, with which record, and what came back. Most tests are tables of cases
// that share one path: reset the engine, make the call, let the module come to rest, then read the
// recorded request. The rest cover state that the interface adds by itself, such as the server in
// use, the login account and the token of the last published status. That state lives in globals
// and singletons, so the fixture fills the server and proxy records and empties them afterwards.
constexpr int32_t kBadParameter = 412200002;
// Distinctive text, so that finding it in a request or a getter's result shows that it came from
// publishStatus.
constexpr char kStatusToken[] = "status-kro-token-81d2";

using record_fields::put;

// Each test starts with a known server, gw.example.test:8443, which the password requests must
// carry. A test that relies on the engine's record of calls has to reset it itself if it makes
// more than one such call.
class SdkServicesTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    g_stServerInfo = ZELSDK::tagServerInfo{};
    put(g_stServerInfo.serverAddr, "gw.example.test");
    g_stServerInfo.serverPort = 8443;
    g_stProxyInfo = ZELSDK::tagProxyInfo{};
    // A decoy: the proxy's account differs from the login account, so a password request filled
    // from the wrong record would show it.
    put(g_stProxyInfo.account, "proxy-account");
  }
  void TearDown() override {
    // The module is brought to rest while the server and proxy records still hold the test's
    // values; they are emptied after that, and the base fixture goes last.
    manager_testing::QuiesceModule();
    g_stServerInfo = ZELSDK::tagServerInfo{};
    g_stProxyInfo = ZELSDK::tagProxyInfo{};
    ManagerFixture::TearDown();
  }
  static ILogin& sdk() { return *LoginModule::GetLoginService()->GetLogin(); }
  // A status the callback manager takes as new: the uuid differs each time.
  void publishStatus(const std::string& uuid, const std::string& token) {
    LoginStatusInfo status;
    // The values 3 and conf.example.test come back through the state getters. The address has no
    // port, which is what makes the port of the private state a default.
    status.accessStatus = 3;
    status.uuid = uuid;
    status.kroToken = token;
    status.confUri = "conf.example.test";
    manager().getCallbackManager().onLoginStatusInfoChange(status);
  }
};

TEST_F(SdkServicesTest, NullArgumentsAreRefusedAndReachNothing) {
  // The label starts with the slot number and goes into the failure trace, because all cases share
  // the same assertions.
  struct Case {
    const char* slot;
    std::function<int32_t()> call;
    int32_t expected;
  };
  // The refusal code is not uniform, and a host may tell the codes apart: most slots give
  // kBadParameter, slot 24 gives -1, slot 63 gives 111071061, and slots 80 and 82 give 1.
  const std::vector<Case> cases = {
      {"23 ModifyPassword", [] { return sdk().ModifyPassword(nullptr); }, kBadParameter},
      {"24 ChangeRegisterPwd", [] { return sdk().ChangeRegisterPwd(nullptr); }, -1},
      {"27 ChangeUserConfigInfo", [] { return sdk().ChangeUserConfigInfo(nullptr); }, kBadParameter},
      {"33 QueryActiveQrCodeDetail", [] { return sdk().QueryActiveQrCodeDetail(nullptr); }, kBadParameter},
      {"42 CancelCorp", [] { return sdk().CancelCorp(nullptr); }, kBadParameter},
      {"44 RegisterRequestVerifyCode", [] { return sdk().RegisterRequestVerifyCode(nullptr); }, kBadParameter},
      {"45 RequestSlider", [] { return sdk().RequestSlider(nullptr); }, kBadParameter},
      {"46 CheckSlider", [] { return sdk().CheckSlider(nullptr); }, kBadParameter},
      {"63 GetSSOAuthorizeUrl", [] { return sdk().GetSSOAuthorizeUrl(nullptr); }, 111071061},
      {"64 QueryInvitationCode", [] { return sdk().QueryInvitationCode(nullptr); }, kBadParameter},
      {"66 DealCorpApplicant", [] { return sdk().DealCorpApplicant(nullptr, true); }, kBadParameter},
      {"79 QuerySSOSchemaConfig", [] { return sdk().QuerySSOSchemaConfig(nullptr); }, kBadParameter},
      {"80 UnbindThirdApp", [] { return sdk().UnbindThirdApp(nullptr); }, 1},
      {"82 QueryCaCertVerion", [] { return sdk().QueryCaCertVerion(nullptr); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    // Reset per case, so that a request leaking out of one slot is blamed on that slot and not on
    // the ones after it.
    engine::Reset();
    EXPECT_EQ(c.expected, c.call());
    // The check for no calls comes after the module is at rest; a request still on its way would
    // otherwise be missed and the case would pass wrongly.
    manager_testing::QuiesceModule();
    EXPECT_TRUE(engine::Calls().empty());
  }
}

// A null record is passed on as the default parameter, which the facade
// answers as it answers that parameter itself.
TEST_F(SdkServicesTest, ANullRecordIsTheDefaultParameter) {
  // The expected value is the facade's own answer and not a fixed code, so the test keeps holding
  // if that code changes, as long as both ways agree.
  EXPECT_EQ(LoginLogic::getInst().resetPassWord(ResetPwdParam()), sdk().ResetPassWord(nullptr));
  EXPECT_EQ(LoginLogic::getInst().changeUserInfo(ChangeUserInfoParam()), sdk().ChangeUserInfo(nullptr));
  PwdSendVerifyCodeParam send;
  EXPECT_EQ(LoginLogic::getInst().sendVerifyCode(send), sdk().SendVerifyCode(nullptr));
  // There is no reset in between, so this covers the direct facade calls as well as the SDK calls:
  // an empty parameter stops before the engine on both ways.
  EXPECT_TRUE(engine::Calls("qor_login_reset_password").empty());
  EXPECT_TRUE(engine::Calls("qor_login_change_user_info").empty());
}

TEST_F(SdkServicesTest, RecordsReachTheEngineWithTheirValuesMapped) {
  // The call builds the SDK record and the check reads the engine record, so one entry shows a
  // conversion from end to end. The check runs after the call has returned, on the request as the
  // test engine recorded it.
  struct Case {
    const char* slot;
    std::function<int32_t()> call;
    const char* function;
    std::function<void(const engine::EngineCall&)> check;
  };
  // Many inputs are chosen so that the value must change on the way, such as joined country codes
  // and numbers outside a table; a plain copy of the record would fail these cases.
  const std::vector<Case> cases = {
      {"25 ResetPassWord, type 7",
       [] {
         ZELSDK::tagResetPwdInfo r{};
         put(r.userName, "alice");
         put(r.newPassWord, "N3w-Pw");
         // Type 7 is not passed through: the engine gets 0, while the name, password and token of
         // the same record arrive as given.
         r.passWordType = 7;
         put(r.authToken, "reset-token");
         return sdk().ResetPassWord(&r);
       },
       "qor_login_reset_password",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_RESET_PASSWORD>().value();
         EXPECT_STREQ("alice", r.userName);
         EXPECT_STREQ("N3w-Pw", r.newPassWord);
         EXPECT_STREQ("reset-token", r.authToken);
         EXPECT_EQ(0u, r.passWordType);
       }},
      {"26 ChangeUserInfo, token at 1536",
       [] {
         ZELSDK::tagChangeUserInfo r{};
         put(r.name, "Alice");
         put(r.description, "about");
         // The token and the name are both checked on the engine side, since a shifted record
         // layout would put one text where the other belongs.
         put(r.authToken, "user-token");
         return sdk().ChangeUserInfo(&r);
       },
       "qor_login_change_user_info",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_CHANGE_USER_INFO>().value();
         EXPECT_STREQ("user-token", r.authToken);
         EXPECT_STREQ("Alice", r.name);
         EXPECT_STREQ("about", r.description);
       }},
      {"28 MemberPreVerify, client type 3",
       [] {
         ZELSDK::tagPreVerifyInfo r{};
         put(r.account, "123");
         // The engine has one account field, so the country code is put in front of the account:
         // "+1" and "123" give "+1123", without a separator.
         put(r.countryCode, "+1");
         // The number is mapped to a text and not just printed: 3 becomes "5", while 16 in the
         // next case becomes "16". Both cases are needed to tell the mapping from a plain
         // conversion.
         r.clientType = 3;
         put(r.verifyCode, "4711");
         return sdk().MemberPreVerify(&r);
       },
       "qor_login_member_pre_verify",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_MEMBER_PRE_VERIFY>().value();
         EXPECT_STREQ("+1123", r.account);
         EXPECT_STREQ("4711", r.verifyCode);
         EXPECT_STREQ("5", r.clientType);
       }},
      {"28 MemberPreVerify, client type 16",
       [] {
         ZELSDK::tagPreVerifyInfo r{};
         // No country code is set here; this case is about the client type alone.
         put(r.account, "123");
         r.clientType = 16;
         put(r.verifyCode, "4711");
         return sdk().MemberPreVerify(&r);
       },
       "qor_login_member_pre_verify",
       [](const engine::EngineCall& call) {
         EXPECT_STREQ("16", call.RecordAs<tagLOGIN_S_MEMBER_PRE_VERIFY>()->clientType);
       }},
      {"41 RegisterCorp, trade 20 and scale 9",
       [] {
         ZELSDK::tagRegisterCorpInfo r{};
         put(r.authToken, "corp-token");
         put(r.corpName, "Corp");
         // Scale 9 and trade 20 are both replaced before the lookup: scale falls back to 0, whose
         // text is empty, and trade to 17, whose text is "AQ". The messages on the checks name the
         // value that was used.
         r.scale = 9;
         r.trade = 20;
         return sdk().RegisterCorp(&r);
       },
       "qor_login_register_corp",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_REGISTER_CORP>().value();
         EXPECT_STREQ("corp-token", r.authToken);
         EXPECT_STREQ("Corp", r.corpName);
         EXPECT_STREQ("AQ", r.trade) << "trade 17";
         EXPECT_STREQ("", r.scale) << "scale 0";
       }},
      {"29 UserRegister",
       [] {
         ZELSDK::tagUserRegInfo r{};
         put(r.account, "123");
         put(r.countryCode, "+44");
         put(r.name, "Alice");
         put(r.password, "Reg-Pw-3");
         // The consent flag must arrive together with the account data, since the engine receives
         // one registration record and no later correction.
         r.isJoinUserExperienceImprovementPlan = 1;
         return sdk().UserRegister(&r);
       },
       "qor_login_user_register",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_USER_REGISTER>().value();
         EXPECT_STREQ("+44123", r.account);
         EXPECT_STREQ("Alice", r.name);
         EXPECT_STREQ("Reg-Pw-3", r.password);
         EXPECT_EQ(1u, r.isJoinUserExperienceImprovementPlan);
       }},
      {"43 QueryUserInfo, kind 1 and two users",
       [] {
         // The record holds a pointer to this local array, which is gone once the lambda returns.
         // The check therefore reads the array recorded with the engine call and does not touch
         // this one.
         ZELSDK::tagReqUserInfo users[2] = {};
         put(users[0].userId, "user-a");
         users[0].value1 = 5;
         put(users[1].userId, "user-b");
         users[1].value2 = 9;
         // Kind 1 turns into the text "THIRD_ACCOUNT", and 2 is the number of elements behind the
         // pointer. The count must match the array, as the pointer carries no length.
         const ZELSDK::tagQueryUserInfo r{1, 2, users};
         return sdk().QueryUserInfo(&r);
       },
       "qor_login_query_user_info",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_QUERY_USER_INFO>().value();
         EXPECT_STREQ("THIRD_ACCOUNT", r.idType);
         EXPECT_EQ(2u, r.userCount);
         const auto users = engine::ArrayAs<tagLOGIN_S_REQ_USER>(call);
         ASSERT_EQ(2u, users.size());
         EXPECT_STREQ("user-a", users[0].id);
         // Each user fills a different number, 5 in value1 and 9 in value2, so swapped members or
         // a wrong element size would show.
         EXPECT_EQ(5, users[0].value1);
         EXPECT_STREQ("user-b", users[1].id);
         EXPECT_EQ(9, users[1].value2);
       }},
      {"44 RegisterRequestVerifyCode",
       [] {
         ZELSDK::tagRegisterInfo r{};
         put(r.account, "123");
         put(r.countryCode, "+1");
         r.verifyType = 2;
         put(r.sliderToken, "st");
         put(r.language, "en-US");
         return sdk().RegisterRequestVerifyCode(&r);
       },
       "qor_login_register_request_verify_code",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_REQUEST_VERIFY_CODE>().value();
         EXPECT_STREQ("+1123", r.account);
         EXPECT_EQ(2u, r.verifyType);
         EXPECT_STREQ("st", r.sliderToken);
         EXPECT_STREQ("en-US", r.language);
       }},
      {"46 CheckSlider",
       [] {
         ZELSDK::tagCheckSliderInfo r{};
         put(r.account, "123");
         // The check below covers the token, position, time and check type, which have to arrive
         // unchanged for the slider's answer to mean anything.
         r.clientType = 16;
         r.checkType = 2;
         put(r.token, "slider-token");
         r.pointX = 41;
         r.slideTime = 900;
         return sdk().CheckSlider(&r);
       },
       "qor_login_register_check_slider",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_CHECK_SLIDER>().value();
         EXPECT_STREQ("slider-token", r.token);
         EXPECT_EQ(41u, r.pointX);
         EXPECT_EQ(900u, r.slideTime);
         EXPECT_EQ(2u, r.checkType);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    engine::Reset();
    EXPECT_EQ(0, c.call());
    // The request is read once the module is at rest, and the reset before the call leaves this
    // case's request as the one to find.
    manager_testing::QuiesceModule();
    c.check(OnlyCall(c.function));
  }
}

// The device, upgrade, upload, survey and pairing slots: each reaches its own
// engine request, the scattered upload record included.
TEST_F(SdkServicesTest, DeviceAndPairingRecordsReachTheirEngineRequests) {
  struct Case {
    const char* slot;
    std::function<int32_t()> call;
    const char* function;
    std::function<void(const engine::EngineCall&)> check;
  };
  // Distinct texts and numbers are used within most records, because many members have neutral
  // names and a mix-up would otherwise go unnoticed.
  const std::vector<Case> cases = {
      {"30 ActiveByCode",
       [] {
         ZELSDK::tagDeviceActiveInfo r{};
         put(r.activeCode, "ACT-1");
         put(r.sn, "SN-1");
         r.deviceSize = 65;
         // Any value other than 0 counts as true: 3 goes in and 1 reaches the engine, so the
         // engine does not see numbers other than a flag's here.
         r.isSmartRoom = 3;
         return sdk().ActiveByCode(&r);
       },
       "qor_login_active_by_code",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_DEVICE_ACTIVE_INFO>().value();
         EXPECT_STREQ("ACT-1", r.activeCode);
         EXPECT_STREQ("SN-1", r.sn);
         EXPECT_EQ(65u, r.deviceSize);
         EXPECT_EQ(1u, r.isSmartRoom);
       }},
      {"31 QueryActiveQrCode",
       [] {
         ZELSDK::tagDeviceActiveInfo r{};
         put(r.sn, "SN-2");
         put(r.deviceModel, "model");
         return sdk().QueryActiveQrCode(&r);
       },
       "qor_login_query_active_qr_code",
       [](const engine::EngineCall& call) {
         EXPECT_STREQ("model", call.RecordAs<tagLOGIN_S_DEVICE_ACTIVE_INFO>()->deviceModel);
       }},
      {"32 ReportSipRegisterStatus",
       [] {
         ZELSDK::tagSipRegisterInfo r{};
         put(r.sn, "SN-3");
         put(r.deviceVersion, "1.2.3");
         // The same reduction to a flag as for isSmartRoom: 2 goes in, 1 comes out.
         r.isRegisterSucceed = 2;
         return sdk().ReportSipRegisterStatus(&r);
       },
       "qor_login_report_sip_register_status",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_SIP_REGISTER_STATUS>().value();
         EXPECT_STREQ("SN-3", r.sn);
         EXPECT_STREQ("1.2.3", r.deviceVersion);
         EXPECT_EQ(1u, r.isRegisterSucceed);
       }},
      {"50 DownloadUpgradeFile",
       [] {
         ZELSDK::tagDownloadUpgradeInfo r{};
         // The engine's record has these members in its own order, so each must be assigned by
         // name; copying the bytes of the SDK record would not do.
         r.value1 = 4;
         put(r.url, "https://upgrade.example.test/pkg");
         put(r.text1, "/tmp/pkg");
         r.flag1 = 1;
         r.value2 = 8;
         return sdk().DownloadUpgradeFile(&r);
       },
       "qor_login_download_upgrade_file",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_DOWNLOAD_UPGRADE_INFO>().value();
         EXPECT_EQ(4, r.value1);
         EXPECT_STREQ("https://upgrade.example.test/pkg", r.url);
         EXPECT_STREQ("/tmp/pkg", r.text1);
         EXPECT_EQ(1u, r.flag);
         EXPECT_EQ(8, r.value2);
       }},
      {"53 QueryVersionInfo",
       [] {
         ZELSDK::tagQueryVersionInfo r{};
         r.value1 = 2;
         put(r.text1, "t1");
         put(r.text3, "t3");
         // text1 and text3 are filled and text2 is left empty, which would reveal texts that move
         // up by one place.
         put(r.url, "https://version.example.test");
         r.value2 = 6;
         return sdk().QueryVersionInfo(&r);
       },
       "qor_login_query_version_info",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_QUERY_VERSION_INFO>().value();
         EXPECT_EQ(2, r.value1);
         EXPECT_STREQ("https://version.example.test", r.url);
         EXPECT_STREQ("t1", r.text1);
         EXPECT_STREQ("t3", r.text3);
         EXPECT_EQ(6, r.value2);
       }},
      {"54 RequestUploadInfo, scattered",
       [] {
         ZELSDK::tagRequestUploadInfo r{};
         // The names do not match across the two records: text1 becomes fileName, text2 becomes
         // text1, text3 becomes text2, value2 becomes isIntranet, flag1 becomes value1, and value1
         // with its 33 becomes value2. Matching members by name here would send wrong values
         // without any error.
         put(r.text1, "file.zip");
         r.value2 = 1;
         r.flag1 = 1;
         put(r.text2, "second");
         r.value1 = 33;
         put(r.text3, "third");
         return sdk().RequestUploadInfo(&r);
       },
       "qor_login_get_upload_info",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_REQUEST_UPLOAD_INFO>().value();
         EXPECT_STREQ("file.zip", r.fileName);
         EXPECT_EQ(1u, r.isIntranet) << "the last member";
         EXPECT_EQ(1, r.value1) << "the flag";
         EXPECT_STREQ("second", r.text1);
         EXPECT_EQ(33, r.value2) << "the first member";
         EXPECT_STREQ("third", r.text2);
       }},
      {"73 SubmitNssSurvey",
       [] {
         ZELSDK::tagNssSurveyInfo r{};
         put(r.confId, "conf-1");
         // The two texts move one place on: text1 arrives as text2 and text2 as text3.
         put(r.text1, "good");
         put(r.text2, "details");
         return sdk().SubmitNssSurvey(&r);
       },
       "qor_login_submit_nss_survey",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_SUBMIT_NSS_SURVEY>().value();
         EXPECT_STREQ("conf-1", r.confId);
         EXPECT_STREQ("good", r.text2);
         EXPECT_STREQ("details", r.text3);
       }},
      {"74 RequestControllerSlider",
       [] {
         ZELSDK::tagRequestControllerSliderInfo r{};
         put(r.text1, "c1");
         put(r.text2, "c2");
         // 5 and 6 differ so that an exchange of the two neighbouring numbers would be caught.
         r.value1 = 5;
         r.value2 = 6;
         return sdk().RequestControllerSlider(&r);
       },
       "qor_login_request_controller_slider",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_REQUEST_CONTROLLER_SLIDER>().value();
         EXPECT_STREQ("c1", r.text1);
         EXPECT_STREQ("c2", r.text2);
         EXPECT_EQ(5u, r.value1);
         EXPECT_EQ(6u, r.value2);
       }},
      {"75 CheckControllerSlider",
       [] {
         ZELSDK::tagCheckControllerSliderInfo r{};
         put(r.token, "ctl-token");
         r.pointX = 12;
         r.slideTime = 340;
         return sdk().CheckControllerSlider(&r);
       },
       "qor_login_check_controller_slider",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_CHECK_CONTROLLER_SLIDER>().value();
         EXPECT_STREQ("ctl-token", r.text);
         EXPECT_EQ(12u, r.pointX);
         EXPECT_EQ(340u, r.slideTime);
       }},
      {"77 ReportPairLink",
       [] {
         // Two links with different members filled test the conversion of the array: the second
         // entry lands in the right place only if the element size and each member's position are
         // right. value1 and value2 arrive as number1 and number2.
         ZELSDK::tagPairLinkInfo links[2] = {};
         put(links[0].text1, "a0");
         links[0].value1 = 1;
         put(links[1].text3, "c1");
         links[1].value2 = 4;
         // As with the user query, the record points to a local array and gives its length
         // separately; the check reads the entries recorded with the call.
         const ZELSDK::tagReportPairLinkInfo r{2, links};
         return sdk().ReportPairLink(&r);
       },
       "qor_login_report_link_info",
       [](const engine::EngineCall& call) {
         EXPECT_EQ(2u, call.RecordAs<tagLOGIN_S_REPORT_LINK_INFO>()->count);
         const auto entries = engine::ArrayAs<tagLOGIN_S_PAIR_LINK_ENTRY>(call);
         ASSERT_EQ(2u, entries.size());
         EXPECT_STREQ("a0", entries[0].text1);
         EXPECT_EQ(1, entries[0].number1);
         EXPECT_STREQ("c1", entries[1].text3);
         EXPECT_EQ(4, entries[1].number2);
       }},
      {"78 UnbindPairLink",
       [] {
         ZELSDK::tagUnbindPairLinkInfo r{};
         put(r.text1, "u1");
         put(r.text3, "u3");
         return sdk().UnbindPairLink(&r);
       },
       "qor_login_unbind_pair_link",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_UNBIND_PAIR_LINK>().value();
         EXPECT_STREQ("u1", r.text1);
         EXPECT_STREQ("u3", r.text3);
       }},
      {"82 QueryCaCertVerion",
       [] {
         // The engine's record has one number, so value1 arrives as value; the two texts keep
         // their names.
         ZELSDK::tagCaCertVersionInfo r{};
         r.value1 = 2;
         put(r.text1, "ca-1");
         put(r.text2, "ca-2");
         return sdk().QueryCaCertVerion(&r);
       },
       "qor_login_query_ca_cert_version",
       [](const engine::EngineCall& call) {
         const auto r = call.RecordAs<tagLOGIN_S_QUERY_CA_CERT_VERSION>().value();
         EXPECT_EQ(2u, r.value);
         EXPECT_STREQ("ca-1", r.text1);
         EXPECT_STREQ("ca-2", r.text2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    engine::Reset();
    EXPECT_EQ(0, c.call());
    manager_testing::QuiesceModule();
    c.check(OnlyCall(c.function));
  }
}

// The forwarders that take a text, a flag or nothing: each reaches its own
// engine request once, with what it was given.
TEST_F(SdkServicesTest, EachForwarderReachesItsEngineRequest) {
  struct Case {
    const char* slot;
    std::function<int32_t()> call;
    const char* function;
    const char* text;  // expected in the request's bytes; null: none to look for
  };
  // Slots without an argument, and the one with just a flag, have no text to look for; for them
  // the proof is that their own engine function was called.
  const std::vector<Case> cases = {
      {"33 QueryActiveQrCodeDetail", [] { return sdk().QueryActiveQrCodeDetail("qr-detail-1"); },
       "qor_login_query_active_qr_code_detail", "qr-detail-1"},
      {"42 CancelCorp", [] { return sdk().CancelCorp("cancel-token-1"); }, "qor_login_cancel_corp", "cancel-token-1"},
      {"49 CancelDownloadUpgrade", [] { return sdk().CancelDownloadUpgrade(); }, "qor_login_cancel_download_upgrade",
       nullptr},
      {"55 GetDeviceInfo", [] { return sdk().GetDeviceInfo(); }, "qor_login_get_device_info", nullptr},
      {"62 RemoveDeviceBinding", [] { return sdk().RemoveDeviceBinding(); }, "qor_login_remove_device_binding",
       nullptr},
      {"63 GetSSOAuthorizeUrl", [] { return sdk().GetSSOAuthorizeUrl("sso.example.test"); },
       "qor_login_get_sso_authorize_url", "sso.example.test"},
      {"64 QueryInvitationCode", [] { return sdk().QueryInvitationCode("invite-7"); },
       "qor_login_query_invitation_code", "invite-7"},
      {"66 DealCorpApplicant", [] { return sdk().DealCorpApplicant("applicant-3", true); },
       "qor_login_deal_corp_applicant", "applicant-3"},
      {"67 DealCorpApplicantAll", [] { return sdk().DealCorpApplicantAll(false); },
       "qor_login_deal_corp_applicant_all", nullptr},
      {"68 QueryDeviceResource", [] { return sdk().QueryDeviceResource(); }, "qor_login_query_device_resource",
       nullptr},
      {"79 QuerySSOSchemaConfig", [] { return sdk().QuerySSOSchemaConfig("schema-2"); },
       "qor_login_query_sso_schema_config", "schema-2"},
      {"80 UnbindThirdApp", [] { return sdk().UnbindThirdApp("third-app-5"); }, "qor_login_unbind_third_app",
       "third-app-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    engine::Reset();
    // The result is left unchecked on purpose of scope: these cases are about which request goes
    // out and what it carries.
    c.call();
    manager_testing::QuiesceModule();
    const engine::EngineCall call = OnlyCall(c.function);
    if (c.text != nullptr) {
      // A request may carry its text in the record's bytes or in separate fields, so both are
      // joined and searched. The string is built from the byte range and therefore keeps embedded
      // NULs, and the bar stops a match from running across two fields.
      std::string seen(call.record.begin(), call.record.end());
      for (const auto& field : call.fields) {
        seen += "|" + field.second;
      }
      EXPECT_NE(std::string::npos, seen.find(c.text));
    }
  }
}

TEST_F(SdkServicesTest, ThePropertyChangeNeedsEntriesAndCarriesTheStatusToken) {
  commonlib_testing::LogCapture log;
  const ZELSDK::tagUserProperty entries[2] = {{"k1", "v1"}, {"k2", "v2"}};
  // The pointer is valid and only the count is 0, so the refusal here is for an empty list and not
  // for a null one.
  const ZELSDK::tagUserPropertyList none{0, entries};
  EXPECT_EQ(kBadParameter, sdk().ChangeUserConfigInfo(&none));
  EXPECT_TRUE(log.contains("ChangeUserConfigInfo Parm error!"));
  EXPECT_TRUE(engine::Calls().empty());

  // The property list has no token member. The token has to come from the status published last,
  // so the status must be there before the call.
  publishStatus("uuid-properties", kStatusToken);
  const ZELSDK::tagUserPropertyList two{2, entries};
  EXPECT_EQ(0, sdk().ChangeUserConfigInfo(&two));
  // Properties go out through the same engine function as the change of name and description. The
  // empty name shows that no personal data is sent along by this slot.
  const engine::EngineCall call = OnlyCall("qor_login_change_user_info");
  const auto r = call.RecordAs<tagLOGIN_S_CHANGE_USER_INFO>().value();
  EXPECT_STREQ(kStatusToken, r.authToken);
  EXPECT_STREQ("", r.name);
  // Asserted, not expected, because the elements are read by index below.
  ASSERT_EQ(2u, r.propertyCount);
  const auto properties = engine::ArrayAs<tagLOGIN_S_USER_PROPERTY>(call);
  ASSERT_EQ(2u, properties.size());
  EXPECT_STREQ("k1", properties[0].key);
  EXPECT_STREQ("v2", properties[1].value);
}

// The engine must change the password of the account that logged in, not of
// the proxy's account.
TEST_F(SdkServicesTest, ModifyPasswordSendsTheLoginAccountAndTheServerInUse) {
  // The account is stored with the login manager, where ModifyPassword has to find it, while the
  // fixture's proxy record holds "proxy-account".
  LoginManagerInfo info;
  info.authInfo.username = "alice@example.test";
  manager().setLoginManagerInfo(info);
  ZELSDK::tagPasswordInfo passwords{};
  put(passwords.oldPassword, "Old-Pw-1");
  // The password takes up the whole field, with no NUL in it. The 128 characters must arrive
  // complete and end there; code that treats the field as a terminated string would run on into
  // what follows.
  std::memset(passwords.newPassword, 'n', sizeof(passwords.newPassword));  // to its last byte

  // A result other than 0 shows that the engine's answer is handed back to the host and not
  // replaced by a plain success.
  engine::ForceResult("qor_login_change_register_password", 7, 1);
  commonlib_testing::LogCapture log;
  EXPECT_EQ(7, sdk().ModifyPassword(&passwords)) << "the engine's result";
  // The log is searched for both passwords, the full-length one included, since a failing call is
  // just when a record may be logged.
  EXPECT_FALSE(log.contains("Old-Pw-1"));
  EXPECT_FALSE(log.contains(std::string(128, 'n')));
  const auto r = OnlyRecord<tagLOGIN_S_CHANGE_REGISTER_PASSWORD>("qor_login_change_register_password");
  // The record's size is fixed at 1160 bytes as the engine expects it; a changed member would
  // shift the ones behind it.
  EXPECT_EQ(1160u, sizeof(r));
  EXPECT_STREQ("alice@example.test", r.text1);
  EXPECT_STREQ("Old-Pw-1", r.text2);
  EXPECT_EQ(std::string(128, 'n'), r.text3);
  // The account goes into the first and the fourth text, with the old and the new password between
  // them.
  EXPECT_STREQ("alice@example.test", r.text4);
  EXPECT_STREQ("gw.example.test", r.serverAddr);
  EXPECT_EQ(8443u, r.serverPort);
}

TEST_F(SdkServicesTest, ChangeRegisterPwdSendsItsFourTextsAndReportsATextThatDoesNotFit) {
  // Here the host supplies all four texts, in the order the engine wants them, and the interface
  // adds just the server address and port.
  ZELSDK::tagChangeRegisterPwdInfo texts{};
  put(texts.text1, "first");
  put(texts.text2, "second");
  put(texts.text3, "third");
  put(texts.text4, "fourth");
  EXPECT_EQ(0, sdk().ChangeRegisterPwd(&texts));
  auto r = OnlyRecord<tagLOGIN_S_CHANGE_REGISTER_PASSWORD>("qor_login_change_register_password");
  EXPECT_STREQ("first", r.text1);
  EXPECT_STREQ("second", r.text2);
  EXPECT_STREQ("third", r.text3);
  EXPECT_STREQ("fourth", r.text4);
  EXPECT_STREQ("gw.example.test", r.serverAddr);
  EXPECT_EQ(8443u, r.serverPort);

  // The server address field holds 127 characters.
  engine::Reset();
  // 200 characters cannot go into the 127 available. The address is left empty, not shortened, the
  // copy error is logged, and the request still goes out with result 0, so the caller sees no
  // error from the failed copy itself.
  put(g_stServerInfo.serverAddr, std::string(200, 'h'));
  commonlib_testing::LogCapture log;
  EXPECT_EQ(0, sdk().ChangeRegisterPwd(&texts));
  r = OnlyRecord<tagLOGIN_S_CHANGE_REGISTER_PASSWORD>("qor_login_change_register_password");
  EXPECT_STREQ("", r.serverAddr);
  EXPECT_STREQ("fourth", r.text4) << "sent anyway";
  EXPECT_TRUE(log.contains("secure func return err: 1"));
}

TEST_F(SdkServicesTest, TheChangePasswordRequestIsWipedOnceTheEngineHasIt) {
  // Both outcomes are run, success with 0 and an engine error with 9, because the passwords have
  // to be wiped on either way out.
  for (int forced : {0, 9}) {
    SCOPED_TRACE(forced);
    engine::Reset();
    if (forced != 0) {
      engine::ForceResult("qor_login_change_register_password", forced, 1);
    }
    // Counts the texts that did not fit. Zero here means that the request holds all texts, so the
    // later comparison is made on a complete record.
    int failures = 0;
    tagLOGIN_S_CHANGE_REGISTER_PASSWORD request =
        sdk_services::ChangePasswordRequest("acct", "Old-Secret", "New-Secret", "acct", failures);
    EXPECT_EQ(0, failures);
    EXPECT_EQ(forced, sdk_services::SendChangePassword(request));
    // The whole object is compared as bytes, so padding and the space behind short texts must be
    // zero too, not just the first byte of each text.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&request);
    EXPECT_EQ(std::vector<unsigned char>(sizeof(request), 0), std::vector<unsigned char>(bytes, bytes + sizeof(request)));
    // Together with the zeroed request this shows the order: the engine received the password in
    // clear, and the caller's record was wiped after that.
    EXPECT_STREQ("New-Secret",
                 OnlyRecord<tagLOGIN_S_CHANGE_REGISTER_PASSWORD>("qor_login_change_register_password").text3);
  }
}

TEST_F(SdkServicesTest, RefreshAccessTokenIsRefusedInSinkMode) {
  // The value 1 in this item is what makes the interface act as in sink mode; the slot itself
  // takes no argument.
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, 1);
  commonlib_testing::LogCapture log;
  EXPECT_EQ(412100007, sdk().RefreshAccessToken());
  EXPECT_TRUE(log.contains("sink mode not support refreshToken"));
  // Brought to rest first, so that the check for no engine calls also covers work that would have
  // been queued.
  manager_testing::QuiesceModule();
  EXPECT_TRUE(engine::Calls().empty());

  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, 0);
  // A second capture is needed, as the first already holds the refusal text. With mode 0 the
  // result depends on the login state, so the test just rules out the refusal code.
  commonlib_testing::LogCapture later;
  EXPECT_NE(412100007, sdk().RefreshAccessToken());
  EXPECT_FALSE(later.contains("sink mode not support refreshToken"));
}

TEST_F(SdkServicesTest, GettersConvertTheFacadeState) {
  publishStatus("uuid-getters", kStatusToken);
  // The public state is checked for status and uuid. The token is read from the private state,
  // which is a separate getter.
  const ZELSDK::tagLoginStateInfo pub = sdk().GetLoginStateInfo();
  EXPECT_EQ(3u, pub.accessStatus);
  EXPECT_STREQ("uuid-getters", pub.uuid);
  const ZELSDK::tagLoginPrivateStateInfo priv = sdk().GetLoginPrivateStateInfo();
  EXPECT_STREQ("uuid-getters", priv.uuid);
  EXPECT_STREQ(kStatusToken, priv.kroToken);
  EXPECT_STREQ("conf.example.test", priv.confHost);
  // The status gave a host without a port, so the private state reports 443 along with it.
  EXPECT_EQ(443, priv.confPort);

  // The corporate data has another source than the status: it is taken from the login result,
  // which therefore has to be stored before the getters are called.
  LoginResultInfo result;
  result.result = 0;
  result.corpConfigInfo.supportWaitingRoom = 1;
  result.corpConfigInfo.corpName = "Corp W";
  LoginKRO::getInst().setLoginResultInfo(&result);
  EXPECT_EQ(1u, sdk().GetCorpConfig());
  const ZELSDK::tagCorpConfigInfo corp = sdk().GetCorpConfigInfo();
  EXPECT_EQ(1u, corp.supportWaitingRoom);
  EXPECT_STREQ("Corp W", corp.corpName);

  // Compared as text, so the two calls may return different buffers.
  EXPECT_STREQ(LoginLogic::getInst().getConfigInfo(), sdk().GetConfigInfo());
}

TEST_F(SdkServicesTest, TheUserConfigurationTakesThreeGlobalItems) {
  // The facade's own answer is the yardstick for the members that it supplies; the three items
  // come from the global configuration and are checked against numbers.
  const LoginUserConfigInfo user = LoginLogic::getInst().getUserConfigInfo();
  ZELSDK::tagUserConfigInfo out = sdk().GetUserConfigInfo();
  EXPECT_EQ(user.onlineLinkageNotification ? 1u : 0u, out.onlineLinkageNotification);
  EXPECT_EQ(static_cast<uint32_t>(user.serverCodec), out.serverCodec);
  // The defaults differ: item 21 counts as on when it is not set, while 121 and 122 give 0.
  EXPECT_EQ(1u, out.item21) << "item 21 unset";
  EXPECT_EQ(0u, out.item121);
  EXPECT_EQ(0u, out.item122);

  // Item 21 is set to 0 because its default is 1, and a 1 would not show that the setting is read.
  // 7 and 9 differ from the default 0 and from each other, so swapped items would show.
  QorSetGlobalInt32Cfg(21, 0);
  QorSetGlobalInt32Cfg(121, 7);
  QorSetGlobalInt32Cfg(122, 9);
  out = sdk().GetUserConfigInfo();
  EXPECT_EQ(0u, out.item21);
  EXPECT_EQ(7u, out.item121);
  EXPECT_EQ(9u, out.item122);
}

TEST_F(SdkServicesTest, FirewallDetectionAboveFourServersIsRefused) {
  ZELSDK::tagDetectServerInfo servers{};
  // Four servers are the limit, and 5 is the first count beyond it. The refusal has to come before
  // any entry past the limit is read.
  servers.count = 5;
  commonlib_testing::LogCapture log;
  EXPECT_EQ(kBadParameter, sdk().FirewallDetect(1, &servers));
  EXPECT_TRUE(log.contains("FirewallDetect Parm error!"));
  // The facade logs this text when it takes up a detection, so its absence shows that the count
  // was refused in the SDK interface.
  EXPECT_FALSE(log.contains("firewall detect.")) << "the facade never saw it";
  EXPECT_TRUE(engine::Calls().empty());
}

}  // namespace

// The facade's own account requests, driven through LoginLogic: each record as
// the engine receives it, the region-control queries' choice between the
// engine and the conference module, the service template's stores and
// telemetry, the region switch that stores nothing, the device query on the
// main worker, the survey's start event, the null arguments, and no token in
// the log.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine_records.h"
#include "host_journal.h"
#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_utils_telemetry.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/account_records.h"
#include "qor_login/kro_records.h"
#include "qor_login/testing.h"
#include "qor_track/testing.h"
#include "zel_conf/testing.h"
#include "zel_conf/zel_conf.h"

namespace {

using namespace loginlogic;
using manager_testing::FieldText;
using manager_testing::LastRecord;

template <class Record>
bool allZero(const Record& record) {
  const Record zero{};
  return std::memcmp(&record, &zero, sizeof(record)) == 0;
}

std::vector<std::string> startedEvents() {
  std::vector<std::string> names;
  for (const auto& call : qor_track::testing::CallsOf("Track_StartEvent")) {
    names.push_back(call.args["indexName"].asString());
  }
  return names;
}

class AccountFacadeTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    zel_conf_testing::Reset();
  }
  void TearDown() override {
    zel_conf_testing::Reset();
    LoginUtilsTelemetry::setUnbindThirdAppName("");
    ManagerFixture::TearDown();
  }
  static LoginLogic& facade() { return LoginLogic::getInst(); }
  static void setGatewayToken(const std::string& token) {
    LoginResultInfo result;
    result.kroToken = token;
    result.uuid = "user-5";
    LoginKRO::getInst().setLoginResultInfo(&result);
  }
};

TEST_F(AccountFacadeTest, GuestJoinRecordsCarryTheirFieldsInTheEnginesOrder) {
  LoginAnonymousGetConfInfoParam info;
  info.text1 = "one";
  info.text2 = "two";
  info.text3 = "three";
  info.text4 = "four";
  info.value1 = 1;
  info.value2 = 2;
  info.value3 = 3;
  ASSERT_EQ(0, facade().AnonymousGetConfInfo(info));
  const auto conf = LastRecord<tagLOGIN_S_ANONYMOUS_GET_CONF_INFO>("qor_login_anonymous_get_conf_info");
  EXPECT_EQ("one", FieldText(conf.text1));
  EXPECT_EQ("two", FieldText(conf.text2));
  EXPECT_EQ("three", FieldText(conf.text3));
  EXPECT_EQ(2u, conf.value2);
  EXPECT_EQ(3u, conf.value3);
  EXPECT_FALSE(manager().getSipUserAgent().empty());
  EXPECT_EQ(manager().getSipUserAgent(), FieldText(conf.sipUserAgent));
  EXPECT_EQ("four", FieldText(conf.text4));
  EXPECT_EQ(1u, conf.value1);

  LoginAnonymousCheckSliderParam check;
  check.token = "slider-token";
  check.pointX = 40;
  check.slideTime = 900;
  check.text1 = "after";
  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, facade().AnonymousCheckSlider(check));
  const auto slider = LastRecord<tagLOGIN_S_ANONYMOUS_CHECK_SLIDER>("qor_login_anonymous_check_slider");
  EXPECT_EQ("slider-token", FieldText(slider.text1));
  EXPECT_EQ(40u, slider.value1);
  EXPECT_EQ(900u, slider.value2);
  EXPECT_EQ("after", FieldText(slider.text2));
  EXPECT_FALSE(log.contains("slider-token"));

  LoginAnonymousServerParam server;
  server.serverAddress = "guest.example";
  server.serverPort = 443;
  ASSERT_EQ(0, facade().AnonymousSetServerParam(server));
  const auto anonymous = qor_login_testing::CurrentSettings().anonymousServer;
  ASSERT_TRUE(anonymous.has_value());
  EXPECT_EQ("guest.example", FieldText(anonymous->address));
  EXPECT_EQ(443u, anonymous->port);

  LoginAnonymousAuthParam auth;
  auth.text1 = "conf-1";
  auth.text2 = "pass";
  qor_login_testing::ForceResult("qor_login_anonymous_auth_conf", 9, 1);
  EXPECT_EQ(9, facade().AnonymousAuthConf(auth));
}

TEST_F(AccountFacadeTest, ApplicantsSlidersAndQueriesFillTheirRecordsAndNullsAreRefusedOrEmpty) {
  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, facade().DealCorpApplicant("applicant-1", true));
  auto deal = LastRecord<tagLOGIN_S_DEAL_CORP_APPLICANT>("qor_login_deal_corp_applicant");
  EXPECT_EQ(1u, deal.agree);
  EXPECT_EQ("applicant-1", FieldText(deal.applicantId));
  const std::string longId(300, 'a');
  ASSERT_EQ(0, facade().DealCorpApplicant(longId.c_str(), false));
  deal = LastRecord<tagLOGIN_S_DEAL_CORP_APPLICANT>("qor_login_deal_corp_applicant");
  EXPECT_EQ(0u, deal.agree);
  EXPECT_EQ("", FieldText(deal.applicantId));
  EXPECT_TRUE(log.contains("secure func return err:"));
  ASSERT_EQ(0, facade().DealCorpApplicant(nullptr, true));
  EXPECT_EQ("", FieldText(LastRecord<tagLOGIN_S_DEAL_CORP_APPLICANT>("qor_login_deal_corp_applicant").applicantId));

  CheckControllerSliderInfoParam controller;
  controller.token = "controller-token";
  controller.pointX = 7;
  controller.slideTime = 8;
  ASSERT_EQ(0, facade().CheckControllerSlider(&controller));
  const auto checked = LastRecord<tagLOGIN_S_CHECK_CONTROLLER_SLIDER>("qor_login_check_controller_slider");
  EXPECT_EQ("controller-token", FieldText(checked.text));
  EXPECT_EQ(7u, checked.pointX);
  EXPECT_EQ(8u, checked.slideTime);
  EXPECT_FALSE(log.contains("controller-token"));

  ASSERT_EQ(0, facade().QueryCaCertVerion(nullptr));
  EXPECT_TRUE(allZero(LastRecord<tagLOGIN_S_QUERY_CA_CERT_VERSION>("qor_login_query_ca_cert_version")));
  ASSERT_EQ(0, facade().QueryRegionInfo(nullptr));
  EXPECT_TRUE(allZero(LastRecord<tagLOGIN_S_QUERY_REGION_INFO>("qor_login_query_region_info")));
  ASSERT_EQ(0, facade().QueryInvitationCode(nullptr));
  EXPECT_EQ("", qor_login_testing::LastCall("qor_login_query_invitation_code")->RecordText());

  // The null records the facade refuses: 1, "param error", nothing sent.
  log.clear();
  const std::size_t callsBefore = qor_login_testing::Calls().size();
  const std::vector<std::function<int32_t()>> refused = {
      [] { return facade().CheckControllerSlider(nullptr); },
      [] { return facade().RequestControllerSlider(nullptr); },
      [] { return facade().QueryCorpApplicantList(nullptr); },
      [] { return facade().QueryRegionControl(nullptr); },
      [] { return facade().QueryRegionControlEx(nullptr); },
      [] { return facade().UnbindThirdApp(nullptr); },
  };
  for (const auto& call : refused) EXPECT_EQ(1, call());
  EXPECT_EQ(refused.size(), log.count("param error"));
  EXPECT_EQ(callsBefore, qor_login_testing::Calls().size());
  EXPECT_TRUE(zel_conf_testing::Calls().empty());
}

TEST_F(AccountFacadeTest, RegionControlGoesToTheEngineOnlyWhileTheManagementLinkIsUsable) {
  QueryRegionControlParam param;
  param.value1 = 4;
  param.regionInfoParam.text1 = "conf-77";
  param.regionInfoParam.text2 = "region-text";
  QueryRegionControlParamEx paramEx;
  paramEx.value1 = 5;
  paramEx.regionInfoParam.text1 = "conf-78";
  paramEx.regionInfoParam.text2 = "region-ex";

  for (const bool usable : {true, false}) {
    SCOPED_TRACE(usable);
    qor_login_testing::Reset();
    zel_conf_testing::Reset();
    if (usable) zel_conf_testing::ForceResult("GetConfMngIsOk", 1);
    zel_conf_testing::ForceResult("QueryRegionControlInfo", 11);
    zel_conf_testing::ForceResult("QueryRegionControlInfoEx", 12);
    commonlib_testing::LogCapture log;

    const int32_t plain = facade().QueryRegionControl(&param);
    const int32_t extended = facade().QueryRegionControlEx(&paramEx);

    EXPECT_TRUE(log.contains("QueryRegionControl"));
    EXPECT_EQ(usable, log.contains("query region online"));
    EXPECT_EQ(!usable, log.contains("query region offline"));
    EXPECT_EQ(usable ? 0 : 11, plain);
    EXPECT_EQ(usable ? 0 : 12, extended);
    EXPECT_EQ(usable ? 1u : 0u, qor_login_testing::CallCount("qor_login_query_region_control_info"));
    EXPECT_EQ(usable ? 1u : 0u, qor_login_testing::CallCount("qor_login_query_region_control_info_ex"));
    EXPECT_EQ(usable ? 0u : 1u, zel_conf_testing::Calls("QueryRegionControlInfo").size());
    if (usable) {
      const auto sent = LastRecord<tagLOGIN_S_QUERY_REGION_CONTROL>("qor_login_query_region_control_info");
      EXPECT_EQ(4u, sent.value);
      EXPECT_EQ("conf-77", FieldText(sent.text1));
      EXPECT_EQ("region-text", FieldText(sent.text2));
    } else {
      const auto sent = zel_conf_testing::Calls("QueryRegionControlInfoEx").back().RecordAs<tagZelQueryRegionControlExParam>();
      ASSERT_TRUE(sent.has_value());
      EXPECT_EQ("conf-78", FieldText(sent->confId));
      EXPECT_EQ("region-ex", FieldText(sent->text2));
      EXPECT_EQ(5, sent->value);
      EXPECT_TRUE(log.contains("queryRegionControlInfo: conf-77"));
      EXPECT_TRUE(log.contains("confId: conf-78"));
    }
  }
}

TEST_F(AccountFacadeTest, TheServiceTemplateStoresItsChoiceAndTheRegionSwitchStoresNothing) {
  LoginResultInfo result;
  result.uuid = "user-5";
  result.corpId = "own-corp";  // the login's own enterprise
  LoginKRO::getInst().setLoginResultInfo(&result);
  qor_track::testing::ClearJournal();

  ASSERT_EQ(0, facade().getServiceTemplate("corp-9", "region-a", 2));

  const auto stored = manager().getLoginManagerInfo().authInfo;
  EXPECT_EQ("corp-9", stored.corpId);
  EXPECT_EQ("region-a", stored.regionName);
  EXPECT_EQ("2", stored.confMode);
  auto sent = LastRecord<tagLOGIN_S_GET_SERVICE_TEMPLATE>("qor_login_get_service_template");
  EXPECT_EQ("corp-9", FieldText(sent.corpId));
  EXPECT_EQ("region-a", FieldText(sent.regionName));
  EXPECT_EQ(2u, sent.confMode);
  const auto written = qor_track::testing::CallsOf("Track_AddUserTrack");
  ASSERT_EQ(1u, written.size());
  EXPECT_NE(std::string::npos, written[0].args["bodyText"].asString().find(R"("joinCorpId":"corp-9")"));
  EXPECT_NE(std::string::npos, written[0].args["bodyText"].asString().find(R"("corpId":"own-corp")"));

  ASSERT_EQ(0, facade().SwitchRegion("region-b"));
  sent = LastRecord<tagLOGIN_S_GET_SERVICE_TEMPLATE>("qor_login_get_service_template");
  EXPECT_EQ("corp-9", FieldText(sent.corpId));
  EXPECT_EQ("region-b", FieldText(sent.regionName));
  EXPECT_EQ(1u, sent.confMode);
  const auto after = manager().getLoginManagerInfo().authInfo;
  EXPECT_EQ("region-a", after.regionName);
  EXPECT_EQ("2", after.confMode);
}

TEST_F(AccountFacadeTest, NoncesCarryTheGatewayTokenWhichNeverReachesTheLog) {
  ASSERT_EQ(0, facade().queryNonce());
  EXPECT_EQ("", qor_login_testing::LastCall("qor_login_get_nonce")->RecordText());

  setGatewayToken("gateway-secret");
  commonlib_testing::LogCapture log;
  ASSERT_EQ(0, facade().queryNonce());
  EXPECT_EQ("gateway-secret", qor_login_testing::LastCall("qor_login_get_nonce")->RecordText());
  ASSERT_EQ(0, facade().queryNonceInfoByType(6));
  const auto byType = LastRecord<tagLOGIN_S_GET_NONCE_INFO_BY_TYPE>("qor_login_get_nonce_info_by_type");
  EXPECT_EQ("gateway-secret", FieldText(byType.token));
  EXPECT_EQ(6u, byType.clientType);
  EXPECT_TRUE(log.contains("queryNonceInfoByType. clientType:6"));
  EXPECT_FALSE(log.contains("gateway-secret"));
}

TEST_F(AccountFacadeTest, DeviceSurveyUnbindAndMediaLogTakeTheirOwnPaths) {
  ASSERT_EQ(0, facade().getDeviceInfo());
  manager_testing::QuiesceModule();
  ASSERT_EQ(1u, qor_login_testing::CallCount("qor_login_get_device_info"));
  EXPECT_EQ(manager_testing::MainWorkerThreadId(), qor_login_testing::LastCall("qor_login_get_device_info")->thread);

  // The survey's event starts even when the engine refuses the survey.
  NssSurveyInfoParam survey;
  survey.confId = "conf-3";
  survey.text1 = "good";
  survey.text2 = "comment";
  qor_login_testing::ForceResult("qor_login_submit_nss_survey", 4, 1);
  EXPECT_EQ(4, facade().SubmitNssSurvey(survey));
  EXPECT_EQ(std::vector<std::string>{"ut_event_index_submit_nss_survey"}, startedEvents());
  const auto nss = LastRecord<tagLOGIN_S_SUBMIT_NSS_SURVEY>("qor_login_submit_nss_survey");
  EXPECT_EQ("conf-3", FieldText(nss.confId));
  EXPECT_EQ("good", FieldText(nss.text2));
  EXPECT_EQ("comment", FieldText(nss.text3));

  ThirdAppParam app;
  app.text1 = "chat-app";
  ASSERT_EQ(0, facade().UnbindThirdApp(&app));
  EXPECT_EQ("chat-app", LoginUtilsTelemetry::getUnbindThirdAppName());
  EXPECT_EQ("chat-app", FieldText(LastRecord<tagLOGIN_S_UNBIND_THIRD_APP>("qor_login_unbind_third_app").appName));

  zel_conf_testing::ForceResult("RequestMediaSeparateLog", 13, 1);
  EXPECT_EQ(13, facade().RequestMediaSeparateLog());
  EXPECT_EQ(1u, zel_conf_testing::Calls("RequestMediaSeparateLog").size());
}

}  // namespace

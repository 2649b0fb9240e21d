// From the engine's records to the readers: a request built directly and results
// built from user data go into the gateway login store and come back through its
// getters, and a user-data refresh from a second engine record takes only its own
// fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loginlogic_kro_data.h"
#include "loginlogic_kro_info.h"
#include "loginlogic_kro_result.h"
#include "qor_login/userdata_builder.h"

namespace loginlogic {
namespace {

using qor_login_testing::PutText;
using qor_login_testing::UserDataBuilder;

void FillLogin(UserDataBuilder& builder, const std::string& tag) {
  tagLOGIN_S_KRO_USER_DATA& d = builder.Data();
  PutText(d.kroToken, "token-" + tag);
  PutText(d.uuid, "uuid-" + tag);
  PutText(d.corpId, "corp-" + tag);
  PutText(d.sipAccount, "sip-" + tag);
  PutText(d.sipPassword, "sip-password-" + tag);
  d.sno = tag == "login" ? 3 : 4;
  d.adminType = tag == "login" ? 1 : 9;
  d.corpConfig.confMode = tag == "login" ? 2 : 6;
  d.corpConfig.enableSignalProxy = 1;
  tagLOGIN_S_SITE_INFO* site = builder.AddSite();
  PutText(site->siteId, "site-" + tag);
  PutText(site->confUri, "conf-" + tag);
  PutText(site->globalSignalProxyUri, "global-" + tag + ";spare");
  tagLOGIN_S_MEDIA_ACCESS_NODE* node = UserDataBuilder::AddNode(*site);
  PutText(node->pvxUri, "10.0.0." + std::string(tag == "login" ? "1" : "2") + ":443");
  PutText(node->msUri, "ms-" + tag);
  PutText(node->sipTlsUri, "tls-" + tag);
  node->isSipTls = 1;
}

TEST(LoginResultThroughTheStore, EngineRecordsComeBackThroughTheStoreAndARefreshTakesOnlyItsFields) {
  LoginKroData store;
  LoginKroInfo request;
  request.username = "alice";
  request.loginPort = 8443;
  store.setLoginKroInfo(request);

  UserDataBuilder login;
  FillLogin(login, "login");
  const LoginResultInfo accepted(0, login.Record());
  store.setLoginResultInfo(&accepted);
  // The proxy and the detect index aren't part of the engine's record. They are set on the stored
  // result once it is there, and have to survive the refresh below.
  store.setRealHttpProxyUrl("real-proxy:8080");
  store.setLoginResultBestDetectIndex(2);

  EXPECT_EQ(store.getLoginUserName(), "alice");
  EXPECT_EQ(store.getLoginPort(), 8443);
  EXPECT_EQ(store.getKroToken(), "token-login");
  EXPECT_EQ(store.getSelfCorpId(), "corp-login");
  EXPECT_EQ(store.getConfUri(), "conf-login");
  // The record held global-login;spare, and the store's getter answers with the part before the
  // semicolon.
  EXPECT_EQ(store.getGlobalSignalProxyUri(), "global-login");
  EXPECT_TRUE(store.isEnableSignalProxy());
  int count = 0;
  std::vector<std::string> ips;
  store.getPvxServerIps(count, ips);
  EXPECT_EQ(ips, std::vector<std::string>{"10.0.0.1"});
  std::shared_ptr<LoginResultInfo> stored = store.getLoginResultInfo();
  ASSERT_NE(stored, nullptr);
  // The constructor leaves loginConfMode at 0 even when the record has a confMode; it is filled
  // when the store accepts a login, as is selfCorpId.
  EXPECT_EQ(stored->loginConfMode, 2);
  EXPECT_EQ(stored->sipPassword, "sip-password-login");

  UserDataBuilder refresh;
  FillLogin(refresh, "refresh");
  // The refresh record fills the same fields as the login, kroToken and uuid included, so a value
  // kept below was withheld by the store and wasn't merely absent from the refresh.
  store.setLoginResultUserData(LoginResultInfo(0, refresh.Record()));

  // Fetched again, so the checks look at what the store holds now.
  stored = store.getLoginResultInfo();
  ASSERT_NE(stored, nullptr);
  // Taken from the refresh:
  EXPECT_EQ(stored->sipAccount, "sip-refresh");
  EXPECT_EQ(stored->sipPassword, "sip-password-refresh");
  EXPECT_EQ(stored->sno, 4);
  EXPECT_EQ(store.getConfUri(), "conf-refresh");
  EXPECT_EQ(stored->corpConfigInfo.confMode, 6);
  // Kept from the login:
  EXPECT_EQ(stored->kroToken, "token-login");
  EXPECT_EQ(stored->uuid, "uuid-login");
  EXPECT_EQ(stored->corpId, "corp-login");
  EXPECT_EQ(stored->selfCorpId, "corp-login");
  EXPECT_EQ(stored->loginConfMode, 2);
  // corpConfigInfo is merged by member: confMode moves to 6 while adminType stays 1, although the
  // refresh carried 9.
  EXPECT_EQ(stored->corpConfigInfo.adminType, 1);
  EXPECT_EQ(stored->bestDetectIndex, 2);
  EXPECT_EQ(stored->realhttpProxyUrl, "real-proxy:8080");
}

}  // namespace
}  // namespace loginlogic

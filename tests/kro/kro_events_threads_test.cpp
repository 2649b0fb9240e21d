// The gateway's own engine events: what each handler does on the engine thread,
// what it posts to the main worker, the secrets it protects, and the corporate
// resources and firewall-probe values taken from the answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_message.h"
#include "qor_commonlib/testing.h"
#include "qor_login/events.h"
#include "qor_login/testing.h"
#include "qor_login/simulated_gateway.h"
#include "qor_login/userdata_builder.h"
#include "qor_os_adapter/testing.h"

namespace loginlogic {
namespace {

// Turns a protected text back into clear text for comparison. A field that was left unprotected or
// cannot be decrypted yields the marker text, so the test fails with a readable difference and not
// with an empty string.
std::string reveal(const SecureString& protectedText) {
  char clear[256] = {};
  if (EncryptUtils::getInst()->Base64DecodeThenDecrypt(std::string_view(protectedText.data(), protectedText.size()),
                                                       clear, sizeof(clear)) != 0) {
    return "<not protected>";
  }
  return clear;
}

// The gateway is a singleton and the simulated engine is shared too, so state would leak from one
// test to the next. SetUp resets the engine, registers the gateway's callback with it and
// overwrites the stored login result with an empty one, which is why tests may expect zero counts
// and empty texts at the start.
class KroEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qor_login_testing::Reset();
    // Registered after the reset, so that the registration is in place when events are delivered.
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack), 0);
    ASSERT_STREQ(LoginKRO::engineEventName(QOR_LOGIN_EVT_LOGOUT_RESULT), "LOGIN_E_EVT_LOGOUT_RESULT");
    LoginResultInfo empty;
    kro.setLoginResultInfo(&empty);
  }
  void TearDown() override {
    // Queued commands may still use the engine, so they are run out before it is reset.
    drain();
    qor_login_testing::Reset();
  }
  // Waits until the engine and the main worker have run everything queued.
  static void drain() {
    // The engine goes first because its handlers post to the main worker. The synchronous command
    // then returns only after the commands queued before it have run. Work that the worker in turn
    // starts on the engine may need another drain.
    ASSERT_TRUE(qor_login_testing::WaitIdle());
    ASSERT_EQ(MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }), 0);
  }
  LoginKRO& kro = LoginKRO::getInst();
};

TEST_F(KroEventsTest, UserDataSecretsArriveProtected) {
  qor_login_testing::UserDataBuilder builder;
  qor_login_testing::PutText(builder.Data().ucLoginSecret, "account-secret");
  qor_login_testing::PutText(builder.Data().paidAccountSecret, "paid-secret");
  const auto result = LoginKRO::resultFromEngineUserData(0, builder.Record());
  EXPECT_EQ(result->result, 0);
  // Two checks are needed: the stored text must not contain the secret, and it must still decrypt
  // to it. The first alone would also pass for an empty field.
  EXPECT_EQ(std::string(result->ucLoginSecret.c_str()).find("account-secret"), std::string::npos);
  EXPECT_EQ(reveal(result->ucLoginSecret), "account-secret");
  EXPECT_EQ(reveal(result->paidAccountSecret), "paid-secret");

  const auto empty = LoginKRO::resultFromEngineUserData(0, nullptr);
  EXPECT_EQ(empty->result, 412100000) << "a null record never takes the engine's code";
}

TEST_F(KroEventsTest, AuthorisationResultRunsOnTheMainWorker) {
  commonlib_testing::LogCapture log;
  qor_login_testing::UserDataBuilder builder;
  builder.Data().sno = 999;  // not the current login serial: the worker drops it as stale
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_KRO_AUTHORIZE_USERDATA_RESULT, 0, 0,
                                              builder.TakeEventBytes()));
  drain();
  commonlib_testing::FlushLog();
  // This line is the sign that the record reached the worker's command. The serial 999 is there
  // only to be recognised, as the result is dropped afterwards.
  EXPECT_TRUE(log.contains("resultInfo.sno = 999"));
}

TEST_F(KroEventsTest, LogoutResultRestoresServerAndPostsCompletion) {
  commonlib_testing::LogCapture log;
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_LOGOUT_RESULT, 5, 7));
  drain();
  // Calls are counted from the reset in SetUp, so exactly one server setting belongs to this
  // logout. It is expected although the logout itself reports code 5.
  EXPECT_EQ(qor_login_testing::CallCount("qor_login_register_set_server_info"), 1u);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("param1: 5, param2:7"));
}

TEST_F(KroEventsTest, CorporateResourcesAreStoredAndApplied) {
  tagLOGIN_S_CORP_RESOURCE record{};
  record.vmrPkgCount = 4;
  record.vmrPkgUsedCount = 2;
  record.allowGuestStartConf = 0;
  record.joinBeforeHostTime = 15;
  record.enableShiMoDocsApplication = 0x101;  // only the low byte counts: 1
  record.isDisplayShiMoDocument = 0x100;      // low byte 0
  record.messageDisplayTime = 30;
  record.rendermode = 3;
  record.corpEnableDataconfRTN = 1;

  // A failed query and a missing record change nothing.
  qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_KRO_QUERY_CORP_RESOURCE_RESULT, 1, 0, record);
  qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_KRO_QUERY_CORP_RESOURCE_RESULT, 0, 0);
  drain();
  // Still the 0 from the empty result stored by SetUp. The value 4 would mean that the failed
  // query had been applied.
  EXPECT_EQ(kro.getCorpConfigInfo().vmrPkgCount, 0);

  qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_KRO_QUERY_CORP_RESOURCE_RESULT, 0, 0, record);
  drain();
  const CorpConfigInfo corp = kro.getCorpConfigInfo();
  EXPECT_EQ(corp.vmrPkgCount, 4);
  EXPECT_EQ(corp.vmrPkgUsedCount, 2);
  EXPECT_FALSE(corp.allowGuestStartConf);
  EXPECT_EQ(corp.joinBeforeHostTime, 15);
  EXPECT_TRUE(corp.enableShiMoDocsApplication);
  EXPECT_FALSE(corp.isDisplayShiMoDocument);
  EXPECT_EQ(corp.messageDisplayTime, 30);
  EXPECT_EQ(corp.rendermode, 3);
  EXPECT_TRUE(corp.corpEnableDataconfRTN);
  EXPECT_EQ(kro.getVmrPkgCount(), 4);
  // The engine's record is also kept on its own, and the real-time change below builds on those
  // values.
  EXPECT_EQ(LoginKRO::lastCorpResource().joinBeforeHostTime, 15);

  // A real-time change overwrites only what it carries, and re-applies the rest.
  LoginKRO::CorpResourceRealTimeChange change{};
  // Each value in a change has its own presence mark. Only the display time is marked here, so it
  // goes from 30 to 45, while the 99 is ignored and the earlier 15 stays.
  change.messageDisplayTimePresent = 1;
  change.messageDisplayTime = 45;
  change.joinBeforeHostTime = 99;  // not present: ignored
  // The change is applied on the main worker. Capturing it by reference works because the
  // synchronous command has finished before this call returns.
  ASSERT_EQ(MsgMainThreadMgr::getInst()->PushSyncCmd([&] {
    LoginKRO::getInst().corpResourceRealTimeChange(&change);
    return 0;
  }),
            0);
  EXPECT_EQ(kro.getCorpConfigInfo().messageDisplayTime, 45);
  EXPECT_EQ(kro.getCorpConfigInfo().joinBeforeHostTime, 15);
  EXPECT_EQ(kro.getCorpConfigInfo().vmrPkgCount, 4);
}

TEST_F(KroEventsTest, NullCorporateInputsAreRefusedWithTheirLog) {
  commonlib_testing::LogCapture log;
  kro.corpResourcePreChange(nullptr);
  kro.corpResourceRealTimeChange(nullptr);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("corpResourcePreChange failed with null corpResource"));
  EXPECT_TRUE(log.contains("corpResourceRealTimeChange failed with null param"));
}

TEST_F(KroEventsTest, FirewallProbeInputFromTheResult) {
  commonlib_testing::LogCapture log;
  LoginResultInfo result;
  LoginKRO::FwDetectInput input;
  // Start values that no case below produces, so that an untouched field can be told from one that
  // was written.
  input.specialPort = 7;
  input.address2 = "kept";

  result.corpConfigInfo.configItems = {{"specialSbcPort", "abc"}, {"other", "1"}};
  kro.getFwDetectInfo(result, input);
  EXPECT_EQ(input.specialPort, 7);
  EXPECT_EQ(input.address2, "kept") << "no sites: the address stays";
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("Invalid_argument:abc"));

  // Made of digits, but larger than a 32-bit integer can hold (2147483647), so it takes the
  // out-of-range path and the port stays 7.
  result.corpConfigInfo.configItems = {{"specialSbcPort", "99999999999"}};
  kro.getFwDetectInfo(result, input);
  EXPECT_EQ(input.specialPort, 7);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("Out of range:99999999999"));

  // This number does parse, and its low sixteen bits become the port: 70000 - 65536 = 4464.
  result.corpConfigInfo.configItems = {{"specialSbcPort", "70000"}};
  SiteInfo site;
  MediaAccessNode node;
  // With a site and a node present, the node's pvxUri replaces the address that was kept so far.
  node.pvxUri = "pvx.example.test";
  site.mediaAccessNodes.push_back(node);
  result.siteInfoList.push_back(site);
  kro.getFwDetectInfo(result, input);
  EXPECT_EQ(input.specialPort, 4464);
  EXPECT_EQ(input.address2, "pvx.example.test");
}

TEST_F(KroEventsTest, FailedServiceTemplateChangesNothing) {
  commonlib_testing::LogCapture log;
  LoginResultInfo stored;
  // Stored beforehand so that an overwrite by the failed answer would be visible.
  stored.corpId = "corp-before";
  kro.setLoginResultInfo(&stored);
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_GET_SERVICE_TEMPLATE_RESULT, 3, 0));
  drain();
  EXPECT_EQ(kro.getCorpId(), "corp-before");
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("notify switch template failed"));
}

TEST_F(KroEventsTest, ServiceTemplateFollowUpRunsOnTheWorkerInOrder) {
  commonlib_testing::LogCapture log;
  qor_login_testing::UserDataBuilder builder;
  qor_login_testing::PutText(builder.Data().corpId, "corp-after");
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_GET_SERVICE_TEMPLATE_RESULT, 0, 0,
                                              builder.TakeEventBytes()));
  drain();
  EXPECT_EQ(kro.getCorpId(), "corp-after");
  commonlib_testing::FlushLog();
  const auto lines = log.lines();
  // Gives the index of the first log line that contains the text, or the number of lines if there
  // is none. A missing line thus ranks behind every line that was found.
  const auto position = [&lines](const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos) return i;
    }
    return lines.size();
  };
  const std::size_t stored = position("switch template, corpId:corp-after");
  const std::size_t siteDetect = position("onStartSiteDetect");
  const std::size_t callConf = position("notifyCallConfInfoChange start! isNeedSip:1, isSwitchTemplateOrRegion:1");
  const std::size_t mrc = position("SaveMrcTimeoutSecs");
  // Checking the last position is enough. The comparisons below form a rising chain up to it, so
  // any earlier line that was missing would have the highest index and break the chain.
  ASSERT_LT(mrc, lines.size());
  EXPECT_LT(stored, siteDetect);
  EXPECT_LT(siteDetect, callConf);
  EXPECT_LT(callConf, mrc);
}

TEST_F(KroEventsTest, ChangeSiteAndProbeAnswersOnlyLogWithoutARunningProbe) {
  commonlib_testing::LogCapture log;
  char record[512] = {};
  // The text starts at byte 256 of a zeroed 512-byte record, so what precedes it reads as empty.
  std::strcpy(record + 256, "site.example.test");
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_KRO_CHANGE_SITE_REQUEST_NOTIFY, 8, 2, record,
                                              sizeof(record)));
  // The same notification without a record must be logged as well, which makes the count of two
  // below.
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_KRO_CHANGE_SITE_REQUEST_NOTIFY, 8, 1));
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_FIREWALL_DETECT_ANY_PORT_RESULT, 5, 0));
  commonlib_testing::FlushLog();
  EXPECT_EQ(log.count("change site request notify:8"), 2u);
  // The answer carries serial 5 while both stored serials are 0, so it belongs to no running probe
  // and no results are reported.
  EXPECT_TRUE(log.contains("retsno :5,sbcSno:0,firewallSno:0"));
  EXPECT_FALSE(log.contains("firewall probe results"));
}

TEST_F(KroEventsTest, DetectionTokenIsStoredOnlyOnSuccess) {
  LoginResultInfo stored;
  SiteInfo site;
  // The token is matched to a site by its id, so the stored site and the record's entry both use
  // "site-1".
  site.siteId = "site-1";
  stored.siteInfoList.push_back(site);
  kro.setLoginResultInfo(&stored);

  unsigned char record[detect_token_record::kRecordSize] = {};
  const uint32_t count = 1;
  // The record is a plain byte buffer laid out by offsets: a count of 1, then one entry with site
  // id and token. memcpy writes the number without relying on the buffer's alignment.
  std::memcpy(record + detect_token_record::kCountOffset, &count, sizeof(count));
  unsigned char* entry = record + detect_token_record::kEntriesOffset;
  std::strcpy(reinterpret_cast<char*>(entry + detect_token_record::kSiteIdOffset), "site-1");
  std::strcpy(reinterpret_cast<char*>(entry + detect_token_record::kTokenOffset), "fresh-token");

  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_REFRESH_DETECT_TOKEN_RESULT, 5, 0, record, sizeof(record)));
  EXPECT_EQ(kro.getSiteInfoList().front().detectionToken, "");
  // A success without a record has to be tolerated and leaves nothing to store. Only the next
  // delivery has both a success code and a record, and it alone sets the token.
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_REFRESH_DETECT_TOKEN_RESULT, 0, 0));
  ASSERT_TRUE(qor_login_testing::DeliverEvent(QOR_LOGIN_EVT_REFRESH_DETECT_TOKEN_RESULT, 0, 0, record, sizeof(record)));
  EXPECT_EQ(kro.getSiteInfoList().front().detectionToken, "fresh-token");
}

// The whole gateway road of an account login: the request built for the engine,
// the simulated gateway's answer routed back and handled on the main worker.
TEST_F(KroEventsTest, AccountLoginThroughTheSimulatedGatewayIsHeldLoggedIn) {
  mirt_testing::UseManualClock(1000);
  // The user name and password have to match the login request below, and "uuid-9" is the value
  // expected back from the gateway state.
  qor_login_testing::InstallSimulatedGateway({{"demo", "pw-1", "uuid-9", "corp-9", 600}});
  LoginKroInfo info;
  info.loginFlag = 1;
  info.loginKroAuthType = 0;
  info.loginAddress = "gw.example.test";
  info.loginPort = 443;
  info.loginUserAgent = "agent/1";
  info.username = "demo";
  // The request carries the password in protected form, yet the simulated gateway compares it with
  // the clear "pw-1", so the login succeeds only if the protection is undone on the way.
  const std::string protectedPassword = EncryptUtils::getInst()->EncryptToString("pw-1");
  info.password.assign(protectedPassword.begin(), protectedPassword.end());

  ASSERT_EQ(MsgMainThreadMgr::getInst()->PushSyncCmd([&] { return LoginKRO::getInst().doKroLoginInfoChange(info, true); }), 0);
  drain();
  drain();  // the answer's command may be posted while the first drain waits
  EXPECT_EQ(qor_login_testing::SimulatedSuccessCount(), 1u);
  EXPECT_EQ(kro.getKroState(), LOGINLOGIC_E_KRO_STATUS_LOGIN_ED);
  EXPECT_EQ(kro.getUuid(), "uuid-9");
  // rfind returning 0 means the token starts with this text; what follows the prefix is left open.
  EXPECT_EQ(kro.getKroToken().rfind("sim-kro-uuid-9-", 0), 0u);

  // The simulated gateway and the manual clock were installed by this test alone, so it removes
  // both itself.
  qor_login_testing::RemoveSimulatedGateway();
  mirt_testing::UseRealClock();
}

}  // namespace
}  // namespace loginlogic

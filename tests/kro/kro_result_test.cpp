// The login result built from the engine's user data: every field from its place
// in the record, the rules that derive values (IM availability, redirect gateway,
// domain strategy), the record without user data, copies that share nothing, and
// a log that never shows a secret.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "loginlogic_kro_result.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_cfg/testing.h"
#include "qor_commonlib/testing.h"
#include "qor_login/userdata_builder.h"

namespace loginlogic {
namespace {

using qor_login_testing::PutText;
using qor_login_testing::UserDataBuilder;

// Secrets are recognisable markers, so a log line holding one is easy to spot.
const char kKroToken[] = "KRO-TOKEN-SECRET-0001-abcdefgh";
const char kSipPassword[] = "SIP-PASSWORD-SECRET-0002";
const char kUcLoginSecret[] = "UC-LOGIN-SECRET-0003";
const char kPaidAccountSecret[] = "PAID-ACCOUNT-SECRET-0004";
const char kExtSecret[] = "EXT-SECRET-0005";
const char kRefreshToken[] = "REFRESH-TOKEN-SECRET-0006-xyz";
const char kJwtToken[] = "JWT-TOKEN-SECRET-0007-header.body.sig";
const char kVmrSecret1[] = "VMR-SECRET-ONE-0008";
const char kVmrSecret2[] = "VMR-SECRET-TWO-0009";

// One value of each kind in every field the module reads.
void FillUserData(UserDataBuilder& builder) {
  tagLOGIN_S_KRO_USER_DATA& d = builder.Data();
  PutText(d.kroToken, kKroToken);
  PutText(d.username, "alice.example");
  PutText(d.redirectUrl, "https://redirect.example.com:9443");
  d.kroServerPortFromQor = 8443;
  PutText(d.kroServerUriFromQor, "gw.example.com");
  PutText(d.uuid, "uuid-1234-5678");
  d.expires = 7200;
  d.isBindPhone = 1;
  d.isFreeUser = 1;
  d.isFirstLogin = 1;
  PutText(d.corpId, "corp-42");
  PutText(d.localIp, "192.168.10.23");
  PutText(d.sipAccount, "sip-account-77");
  PutText(d.sipImpi, "impi-77");
  d.sipPasswordType = 3;
  PutText(d.sipPassword, kSipPassword);
  PutText(d.sipDomain, "sip.example.com");
  // Together with the account type user below, this value makes hasIm come out as 1.
  d.capabilityBits = 2;
  PutText(d.accountType, "user");
  d.corpConfig.networkMode = 4;
  d.corpConfig.userDataInt2 = 21;
  d.corpConfig.userDataInt3 = 22;
  d.corpConfig.userDataInt4 = 23;
  d.corpConfig.userDataFlag1 = 1;
  d.corpConfig.userDataFlag2 = 0;
  // A nonzero number other than 1 has to arrive as true; isCanCreateWebinar gets 7 for the same
  // reason.
  d.corpConfig.userDataFlag3 = 5;
  d.corpConfig.pstnMissedCallReminder = 1;
  d.corpConfig.confMode = 2;
  d.corpConfig.hasRecordPerm = 1;
  // The default is true, so only a real read of the record can give false. basicCallAbility and
  // userDataInt5 are set to 0 below for the same reason, against defaults of true and 1.
  d.onlineLinkageNotification = 0;
  d.enableServerCodec = 1;
  d.sno = 17;
  PutText(d.ucLoginAccount, "uc-account");
  PutText(d.ucLoginExtra, "uc-extra");
  PutText(d.ucLoginSecret, kUcLoginSecret);
  d.ucStatus = 3;
  PutText(d.paidAccount, "paid-account");
  PutText(d.paidAccountSecret, kPaidAccountSecret);
  PutText(d.extSecret, kExtSecret);
  PutText(d.privacyVersion, "privacy-v3");
  d.grayUser = 1;
  PutText(d.refreshToken, kRefreshToken);
  // Both 32-bit halves are nonzero: cut down to the low half the value would be 7 instead of
  // 21474836487. utcTime, too, is larger than 32 bits can hold.
  d.refreshValidPeriod = 0x0000000500000007ull;
  PutText(d.appSignature, "app-signature");
  PutText(d.bindToken, "bind-token");
  PutText(d.userDataText2, "text-2");
  PutText(d.userDataText3, "text-3");
  d.userDataValue = 0x1122334455667788ull;
  PutText(d.userDataText4, "text-4");
  d.userDataInt1 = 31;
  d.corpType = 2;
  d.isCanCreateWebinar = 7;
  PutText(d.thirdAccount, "third-account");
  PutText(d.appId, "app-id-9");
  PutText(d.kroRequestId, "request-id-1");
  // Filled by position: the values come out as needDetect, delay, jitter, lossRatio and
  // mmrProbeLinkage. The different middle numbers would reveal a swap.
  d.detectConfig = {1, 11, 12, 13, 1};
  PutText(d.opsUri, "https://ops.example.com");
  PutText(d.userDataText5, "text-5");
  d.adminType = 1;
  d.userType = 4;
  d.utcTime = 1700000000123ull;
  PutText(d.newSiteDomain, "new.example.com");
  // This text, the JWT and the app configuration hang off pointers in the record, so they go
  // through the builder's setters and not through PutText.
  builder.SetQpaVqeParam("qpa-vqe-parameters");
  d.firstSuccessLogin = 1;
  d.resultType = 9;
  d.retryTime = 30;
  PutText(d.regionName, "region-east");
  PutText(d.serverDomainSuffix, "cn");
  d.basicCallAbility = 0;
  d.isImDisable = 1;
  builder.SetJwtToken(kJwtToken);
  builder.SetAppConfig("{\"app\":1}");
  d.shouldSwitchRegion = 1;
  PutText(d.userDataText7, "text-7");
  d.userDataInt5 = 0;
  PutText(d.thirdUserInfoKey, "third-user-key");
  d.useGlobalProxy = 1;
  d.useRegionProxy = 0;
  d.useWebsocketProxy = 1;
  d.responseCode = 201;
  d.checkingGlobalFault = 1;
  PutText(d.userDataText8, "text-8");

  // Two sites with names derived from one word, so that order and nesting can be checked: a node
  // named sbc.site-b must sit under the site site-b.
  for (const char* name : {"site-a", "site-b"}) {
    tagLOGIN_S_SITE_INFO* site = builder.AddSite();
    PutText(site->siteName, name);
    PutText(site->confUri, std::string("conf.") + name);
    tagLOGIN_S_MEDIA_ACCESS_NODE* node = UserDataBuilder::AddNode(*site);
    PutText(node->sbcName, std::string("sbc.") + name);
    node->isSipTls = 1;
  }

  tagLOGIN_S_VMR_INFO& room = builder.AddMeetingRoom();
  PutText(room.text1, "room-1");
  PutText(room.text2, "room-2");
  PutText(room.text3, "room-3");
  PutText(room.secret1, kVmrSecret1);
  PutText(room.text4, "room-4");
  PutText(room.secret2, kVmrSecret2);
  PutText(room.text5, "room-5");
  room.flag1 = 1;
  room.flag2 = 0;
  room.value1 = 101;
  room.value2 = -102;
  builder.AddMeetingRoom();  // a second, empty one keeps its place
}

// The constructor consults a process-wide setting, the global fault mode, and one test here
// changes it. Resetting on both sides keeps the tests independent of their order; a mode of 2 left
// behind would make the redirect in FillUserData replace gw.example.com:8443 in the field table.
class LoginResultFromUserData : public ::testing::Test {
 protected:
  void SetUp() override { qor_cfg::testing::Reset(); }
  void TearDown() override { qor_cfg::testing::Reset(); }
};

struct FieldCase {
  const char* field;
  std::function<std::string(const LoginResultInfo&)> actual;
  std::string expected;
};

// The 64-bit overload keeps large values whole; without it the call would be ambiguous between the
// int32_t and bool versions.
std::string Str(uint64_t value) { return std::to_string(value); }
std::string Str(int32_t value) { return std::to_string(value); }
std::string Str(bool value) { return value ? "true" : "false"; }
std::string Str(const std::string& value) { return value; }
std::string Str(const SecureString& value) { return std::string(value.begin(), value.end()); }

// The name may be a path such as corpConfigInfo.confMode: it serves as the access inside the
// lambda and, turned into text, as the label in the message. A renamed member therefore breaks the
// build instead of leaving a stale label.
#define FIELD(name, expected) \
  FieldCase { #name, [](const LoginResultInfo& r) { return Str(r.name); }, expected }

// Not every expectation is a straight copy. selfCorpId, loginConfMode, realhttpProxyUrl,
// realSipAddr and bestDetectIndex stay empty or 0, because the constructor doesn't fill them from
// this record; statusFlag ends up false against its default of true; pstnMissedCallReminder
// repeats the username and uuid; and adminType and userType move into corpConfigInfo although the
// record holds them at its top level.
TEST_F(LoginResultFromUserData, EveryFieldComesFromItsPlaceAsTheEngineGaveIt) {
  UserDataBuilder builder;
  FillUserData(builder);
  const LoginResultInfo result(0, builder.Record());

  // Secrets arrive as they are: protecting them is the receiver's step, so that
  // nothing is enciphered twice.
  const std::vector<FieldCase> cases = {
      FIELD(result, "0"),
      FIELD(sno, "17"),
      FIELD(hasIm, "1"),
      FIELD(kroToken, kKroToken),
      FIELD(corpId, "corp-42"),
      FIELD(selfCorpId, ""),
      FIELD(loginConfMode, "0"),
      FIELD(uuid, "uuid-1234-5678"),
      FIELD(isFirstLogin, "1"),
      FIELD(firstSuccessLogin, "true"),
      FIELD(isFreeUser, "1"),
      FIELD(isBindPhone, "1"),
      FIELD(username, "alice.example"),
      FIELD(kroServerUriFromQor, "gw.example.com"),
      FIELD(kroServerPortFromQor, "8443"),
      FIELD(sipAccount, "sip-account-77"),
      FIELD(sipDomain, "sip.example.com"),
      FIELD(sipImpi, "impi-77"),
      FIELD(sipPassword, kSipPassword),
      FIELD(sipPasswordType, "3"),
      FIELD(redirectUrl, "https://redirect.example.com:9443"),
      FIELD(localIp, "192.168.10.23"),
      FIELD(realhttpProxyUrl, ""),
      FIELD(realSipAddr, ""),
      FIELD(networkMode, "4"),
      FIELD(ucLoginAccount, "uc-account"),
      FIELD(ucLoginExtra, "uc-extra"),
      FIELD(ucLoginSecret, kUcLoginSecret),
      FIELD(ucStatus, "3"),
      FIELD(paidAccount, "paid-account"),
      FIELD(paidAccountSecret, kPaidAccountSecret),
      FIELD(extSecret, kExtSecret),
      FIELD(privacyVersion, "privacy-v3"),
      FIELD(grayUser, "1"),
      FIELD(refreshToken, kRefreshToken),
      FIELD(refreshValidPeriod, Str(uint64_t{0x0000000500000007ull})),
      FIELD(appSignature, "app-signature"),
      FIELD(bindToken, "bind-token"),
      FIELD(userDataText2, "text-2"),
      FIELD(userDataText3, "text-3"),
      FIELD(userDataValue, Str(uint64_t{0x1122334455667788ull})),
      FIELD(userDataText4, "text-4"),
      FIELD(userDataInt1, "31"),
      FIELD(isCanCreateWebinar, "true"),
      FIELD(corpType, "2"),
      FIELD(thirdAccount, "third-account"),
      FIELD(appId, "app-id-9"),
      FIELD(expires, "7200"),
      FIELD(kroRequestId, "request-id-1"),
      FIELD(corpConfigInfo.confMode, "2"),
      FIELD(corpConfigInfo.hasRecordPerm, "1"),
      FIELD(corpConfigInfo.adminType, "1"),
      FIELD(corpConfigInfo.userType, "4"),
      FIELD(userConfigInfo.onlineLinkageNotification, "false"),
      FIELD(userConfigInfo.enableServerCodec, "true"),
      FIELD(userConfigInfo.basicCallAbility, "false"),
      FIELD(detectConfigInfo.needDetect, "true"),
      FIELD(detectConfigInfo.delay, "11"),
      FIELD(detectConfigInfo.jitter, "12"),
      FIELD(detectConfigInfo.lossRatio, "13"),
      FIELD(detectConfigInfo.mmrProbeLinkage, "true"),
      FIELD(opsUri, "https://ops.example.com"),
      FIELD(userDataText5, "text-5"),
      FIELD(newSiteDomain, "new.example.com"),
      FIELD(useGlobalProxy, "true"),
      FIELD(useRegionProxy, "false"),
      FIELD(useWebsocketProxy, "true"),
      FIELD(qpaVqeParam, "qpa-vqe-parameters"),
      FIELD(userDataInt2, "21"),
      FIELD(userDataInt3, "22"),
      FIELD(resultType, "9"),
      FIELD(userDataInt4, "23"),
      FIELD(userDataFlag1, "true"),
      FIELD(userDataFlag2, "false"),
      FIELD(userDataFlag3, "true"),
      FIELD(retryTime, "30"),
      FIELD(regionName, "region-east"),
      FIELD(serverDomainStrategy.serverDomainNameStrategy, "cn"),
      FIELD(serverDomainStrategy.mode, "1"),
      FIELD(bestDetectIndex, "0"),
      FIELD(utcTime, Str(uint64_t{1700000000123ull})),
      FIELD(statusFlag, "false"),
      FIELD(isImDisable, "true"),
      FIELD(jwtToken, kJwtToken),
      FIELD(appConfig, "{\"app\":1}"),
      FIELD(pstnMissedCallReminder.pstnMissedCallReminder, "true"),
      FIELD(pstnMissedCallReminder.username, "alice.example"),
      FIELD(pstnMissedCallReminder.uuid, "uuid-1234-5678"),
      FIELD(shouldSwitchRegion, "true"),
      FIELD(userDataText7, "text-7"),
      FIELD(userDataInt5, "0"),
      FIELD(thirdUserInfoKey, "third-user-key"),
      FIELD(userDataText8, "text-8"),
      FIELD(responseCode, "201"),
      FIELD(checkingGlobalFault, "true"),
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(c.actual(result), c.expected) << c.field;
  }

  // Sites keep the engine's order; the meeting rooms theirs, secrets in secure texts.
  ASSERT_EQ(result.siteInfoList.size(), 2u);
  EXPECT_EQ(result.siteInfoList[0].siteName, "site-a");
  EXPECT_EQ(result.siteInfoList[1].siteName, "site-b");
  ASSERT_EQ(result.siteInfoList[1].mediaAccessNodes.size(), 1u);
  EXPECT_EQ(result.siteInfoList[1].mediaAccessNodes[0].sbcName, "sbc.site-b");
  ASSERT_EQ(result.vmrCfgList.size(), 2u);
  const UserVmrCfgInfo& room = result.vmrCfgList[0];
  EXPECT_EQ(room.text1, "room-1");
  EXPECT_EQ(room.text2, "room-2");
  EXPECT_EQ(room.text3, "room-3");
  EXPECT_EQ(Str(room.secret1), kVmrSecret1);
  EXPECT_EQ(room.text4, "room-4");
  EXPECT_EQ(Str(room.secret2), kVmrSecret2);
  EXPECT_EQ(room.text5, "room-5");
  EXPECT_TRUE(room.flag1);
  EXPECT_FALSE(room.flag2);
  EXPECT_EQ(room.value1, 101);
  EXPECT_EQ(room.value2, -102);
  // The empty room stays in the list with empty values. Rooms aren't dropped the way unnamed probe
  // addresses of a site are, so positions match the engine's.
  EXPECT_TRUE(result.vmrCfgList[1].text1.empty());
  EXPECT_EQ(result.vmrCfgList[1].value1, 0);
}

// A text that fills its field has no terminator, so its end must come from the field's size.
// Reading on for a zero would carry corpId over into the following bytes, and the comparison with
// exactly sizeof characters would fail.
TEST_F(LoginResultFromUserData, UnterminatedTextsStopAtTheirFieldAndMissingTextPointersGiveEmptyTexts) {
  UserDataBuilder builder;
  tagLOGIN_S_KRO_USER_DATA& d = builder.Data();
  memset(d.corpId, 'c', sizeof(d.corpId));    // no terminator at all
  memset(d.localIp, 'L', sizeof(d.localIp));  // the next field starts right after
  const LoginResultInfo result(0, builder.Record());
  EXPECT_EQ(result.corpId, std::string(sizeof(d.corpId), 'c'));
  EXPECT_EQ(result.localIp, std::string(sizeof(d.localIp), 'L'));
  // The builder's setters for these texts were not called, so the record holds no text for them,
  // and that has to read as empty.
  EXPECT_TRUE(result.qpaVqeParam.empty());
  EXPECT_TRUE(result.jwtToken.empty());
  EXPECT_TRUE(result.appConfig.empty());
  EXPECT_TRUE(result.vmrCfgList.empty());
}

// The code given to the constructor counts only when there is user data. With a null record even
// the code 0 is not kept and result stays at its default 412100000, so a missing record can't pass
// for a success.
TEST_F(LoginResultFromUserData, WithoutUserDataTheRecordHoldsNoResultWhateverTheCode) {
  const LoginResultInfo empty(0, nullptr);
  const LoginResultInfo defaults;
  for (const LoginResultInfo* r : {&empty, &defaults}) {
    EXPECT_EQ(r->result, 412100000);
    EXPECT_EQ(r->sipPasswordType, 1);
    EXPECT_TRUE(r->statusFlag);
    EXPECT_EQ(r->userDataInt5, 1);
    EXPECT_EQ(r->sno, 0);
    EXPECT_FALSE(r->isCanCreateWebinar);
    EXPECT_TRUE(r->kroToken.empty());
    EXPECT_TRUE(r->siteInfoList.empty());
    EXPECT_EQ(r->serverDomainStrategy.serverDomainNameStrategy, "com");
    EXPECT_EQ(r->serverDomainStrategy.mode, 0);
    EXPECT_EQ(r->corpConfigInfo.firstPriorityPort, 10002);
    EXPECT_TRUE(r->userConfigInfo.onlineLinkageNotification);
    EXPECT_FALSE(r->userConfigInfo.enableServerCodec);
    EXPECT_TRUE(r->userConfigInfo.basicCallAbility);
    EXPECT_EQ(r->detectConfigInfo.lossRatio, 3);
  }
  // A failure code with user data is kept: the record does hold a result.
  UserDataBuilder builder;
  EXPECT_EQ(LoginResultInfo(412100014, builder.Record()).result, 412100014);
}

// A room account answers OTHER with or without bits. For a user account the bit worth 2 decides
// for YES, even when the bit worth 1 is set too, as with 3; the bit worth 1 alone gives OTHER, and
// no bits give NONE. The comparison minds upper and lower case: Room isn't room, and with no bits
// it falls to NONE.
TEST_F(LoginResultFromUserData, ImAvailabilityFollowsTheAccountTypeAndCapabilityBits) {
  struct Case {
    const char* accountType;
    uint32_t bits;
    int32_t hasIm;
  };
  const Case cases[] = {
      {"room", 0, LOGINLOGIC_E_HAS_IM_OTHER}, {"room", 2, LOGINLOGIC_E_HAS_IM_OTHER},
      {"user", 2, LOGINLOGIC_E_HAS_IM_YES},   {"user", 3, LOGINLOGIC_E_HAS_IM_YES},
      {"user", 1, LOGINLOGIC_E_HAS_IM_OTHER}, {"user", 0, LOGINLOGIC_E_HAS_IM_NONE},
      {"Room", 0, LOGINLOGIC_E_HAS_IM_NONE},
  };
  for (const Case& c : cases) {
    UserDataBuilder builder;
    PutText(builder.Data().accountType, c.accountType);
    builder.Data().capabilityBits = c.bits;
    EXPECT_EQ(LoginResultInfo(0, builder.Record()).hasIm, c.hasIm) << c.accountType << " " << c.bits;
  }
}

// The match is exact, so upper case or a trailing blank falls back to com with mode 0. Name and
// mode are checked together because they have to change together.
TEST_F(LoginResultFromUserData, OnlyTheExactSuffixCnSelectsTheCnStrategy) {
  struct Case {
    const char* suffix;
    const char* strategy;
    int32_t mode;
  };
  const Case cases[] = {{"cn", "cn", 1}, {"CN", "com", 0}, {"com", "com", 0}, {"", "com", 0}, {"cn ", "com", 0}};
  for (const Case& c : cases) {
    UserDataBuilder builder;
    PutText(builder.Data().serverDomainSuffix, c.suffix);
    const LoginResultInfo result(0, builder.Record());
    EXPECT_EQ(result.serverDomainStrategy.serverDomainNameStrategy, c.strategy) << "'" << c.suffix << "'";
    EXPECT_EQ(result.serverDomainStrategy.mode, c.mode) << "'" << c.suffix << "'";
  }
}

// Of the modes tried, only 2 lets the redirect replace the gateway. The host is what stands
// between the scheme and the port or path, without IPv6 brackets; the port falls back to 443 when
// it is absent, 0 or above 65535. A redirect with port 70000 thus gives backup.example.com and
// 443, not the reported 8443.
TEST_F(LoginResultFromUserData, InTheGlobalFaultModeARedirectNamesTheGateway) {
  // gateway and port are what the result should hold in the end; urlError tells whether a
  // complaint is logged. Keeping the reported gateway doesn't imply a complaint: an empty redirect
  // keeps it silently, while a redirect without a scheme keeps it and is logged.
  struct Case {
    int32_t faultMode;
    const char* redirectUrl;
    const char* gateway;
    int32_t port;
    bool urlError;
  };
  // The engine reported gw.example.com:8443 in each case.
  const Case cases[] = {
      {2, "https://backup.example.com", "backup.example.com", 443, false},
      {2, "https://backup.example.com:9443", "backup.example.com", 9443, false},
      {2, "https://backup.example.com:70000", "backup.example.com", 443, false},  // no such port
      {2, "https://backup.example.com:0", "backup.example.com", 443, false},
      {2, "https://backup.example.com:9443/login?next=1", "backup.example.com", 9443, false},
      {2, "https://backup.example.com/login", "backup.example.com", 443, false},
      {2, "https://[2001:db8::1]:9443", "2001:db8::1", 9443, false},
      {2, "backup.example.com:9443", "gw.example.com", 8443, true},
      {2, "", "gw.example.com", 8443, false},
      {0, "https://backup.example.com:9443", "gw.example.com", 8443, false},
      {1, "https://backup.example.com:9443", "gw.example.com", 8443, false},
  };
  commonlib_testing::ScopedLogLevel everything(LOG_LEVEL_DEBUG);
  for (const Case& c : cases) {
    // Has to come before the result is built, because the constructor reads the mode.
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, c.faultMode);
    UserDataBuilder builder;
    PutText(builder.Data().kroServerUriFromQor, "gw.example.com");
    builder.Data().kroServerPortFromQor = 8443;
    PutText(builder.Data().redirectUrl, c.redirectUrl);
    commonlib_testing::LogCapture capture;
    const LoginResultInfo result(0, builder.Record());
    EXPECT_EQ(result.kroServerUriFromQor, c.gateway) << c.faultMode << " " << c.redirectUrl;
    EXPECT_EQ(result.kroServerPortFromQor, c.port) << c.faultMode << " " << c.redirectUrl;
    // The redirect itself is kept as received, path and bad port included; only the gateway fields
    // are derived from it.
    EXPECT_EQ(result.redirectUrl, c.redirectUrl);
    EXPECT_EQ(capture.contains("url is error"), c.urlError) << c.redirectUrl;
  }
}

TEST_F(LoginResultFromUserData, CopiesAndClonesShareNothingWithTheirSource) {
  UserDataBuilder builder;
  FillUserData(builder);
  const LoginResultInfo source(0, builder.Record());

  LoginResultInfo copy(source);
  // The changes reach several depths: a text in a site, the nodes below it, the list itself and a
  // secret. A copy that shared one of these would alter the source checked below.
  copy.siteInfoList[0].confUri = "changed";
  copy.siteInfoList[0].mediaAccessNodes.clear();
  copy.siteInfoList.emplace_back();
  copy.ucLoginSecret = "another secret";
  EXPECT_EQ(source.siteInfoList.size(), 2u);
  EXPECT_EQ(source.siteInfoList[0].confUri, "conf.site-a");
  EXPECT_EQ(source.siteInfoList[0].mediaAccessNodes.size(), 1u);
  EXPECT_EQ(Str(source.ucLoginSecret), kUcLoginSecret);

  // Assignment over a record with longer secrets leaves exactly the new ones.
  LoginResultInfo assigned;
  // Longer than the values to come, so characters left over from the old text would show.
  assigned.kroToken = std::string(300, 'x');
  assigned.ucLoginSecret = SecureString(300, 'y');
  assigned = source;
  EXPECT_EQ(assigned.kroToken, kKroToken);
  EXPECT_EQ(Str(assigned.ucLoginSecret), kUcLoginSecret);
  EXPECT_EQ(assigned.siteInfoList.size(), 2u);
  assigned = assigned;  // self-assignment keeps everything
  EXPECT_EQ(assigned.kroToken, kKroToken);

  // Clone hands over an object the caller has to delete, hence the unique_ptr at once.
  std::unique_ptr<LoginResultInfo> clone(source.Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->sno, 17);
  EXPECT_EQ(clone->sipPassword, kSipPassword);
  EXPECT_EQ(Str(clone->extSecret), kExtSecret);
  EXPECT_EQ(clone->vmrCfgList.size(), 2u);
  EXPECT_EQ(clone->siteInfoList[1].siteName, "site-b");
  // Cloned through the base class, as code that only knows messages would do. The dynamic_cast
  // proves that a full LoginResultInfo came back and not just its base part.
  std::unique_ptr<MessageObject> asMessage(static_cast<const MessageObject&>(source).Clone());
  EXPECT_NE(dynamic_cast<LoginResultInfo*>(asMessage.get()), nullptr);
}

// Secrets are looked for in two places: in what the constructor logs while reading the record, and
// in the dumps. The capture is therefore opened before the result is built, at debug level so that
// lower-ranking lines are searched too.
TEST_F(LoginResultFromUserData, NeitherBuildingNorLoggingTheResultWritesASecret) {
  commonlib_testing::ScopedLogLevel everything(LOG_LEVEL_DEBUG);
  commonlib_testing::LogCapture capture;
  UserDataBuilder builder;
  FillUserData(builder);
  const LoginResultInfo result(0, builder.Record());
  result.toInfoLog();
  result.corpConfigInfo.toInfoLog();
  result.userConfigInfo.toInfoLog();

  // A new secret needs its marker added here as well as in FillUserData, or its appearance in the
  // log would go unnoticed.
  for (const char* secret : {kKroToken, kSipPassword, kUcLoginSecret, kPaidAccountSecret, kExtSecret, kRefreshToken,
                             kJwtToken, kVmrSecret1, kVmrSecret2}) {
    EXPECT_FALSE(capture.contains(secret)) << secret;
  }
  // The token shows masked at its building and as a length in the dump.
  EXPECT_TRUE(capture.contains("kroToken = " + LogStream::FilterWord(kKroToken, 8)));
  // sizeof counts the terminator, so one is taken off: the 30 characters of kKroToken occupy 31
  // bytes. This works because the markers are arrays; for a pointer sizeof would give the size of
  // the pointer.
  EXPECT_TRUE(capture.contains(", kroToken.len = " + std::to_string(sizeof(kKroToken) - 1)));
  EXPECT_TRUE(capture.contains(", refreshToken.len = " + std::to_string(sizeof(kRefreshToken) - 1)));
  // Personal values are masked, plain settings are not.
  EXPECT_FALSE(capture.contains("alice.example"));
  EXPECT_FALSE(capture.contains("uuid-1234-5678"));
  EXPECT_FALSE(capture.contains("sip-account-77"));
  // The expected mask comes from FilterWord itself, so the test fixes which argument applies to
  // the field and not what the mask looks like.
  EXPECT_TRUE(capture.contains(", username = " + LogStream::FilterWord("alice.example", 2)));
  EXPECT_TRUE(capture.contains(", localIp = " + LogStream::FilterWord("192.168.10.23", 3)));
  EXPECT_TRUE(capture.contains(", sipDomain = sip.example.com"));
}

TEST_F(LoginResultFromUserData, TheDumpIsOneLineOfValuesAndOneLineOfSites) {
  commonlib_testing::ScopedLogLevel everything(LOG_LEVEL_DEBUG);
  UserDataBuilder builder;
  FillUserData(builder);
  const LoginResultInfo result(0, builder.Record());

  // Opened only now: building the result logs lines of its own, and they would spoil the count of
  // two.
  commonlib_testing::LogCapture capture;
  result.toInfoLog();
  const std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  const std::string& values = lines[0];
  EXPECT_NE(values.find("LoginResult result = 0, sno = 17, username = "), std::string::npos);
  EXPECT_NE(values.find(", num of site = 2, hasRecordPerm = 1, "), std::string::npos);
  EXPECT_NE(values.find(", firstSuccessLogin =1, enableShiMoDocsApplication =0, isDisplayShiMoDocument =0, "),
            std::string::npos);
  EXPECT_NE(values.find(", serverDomainNameStrategy = cn, "), std::string::npos);
  EXPECT_NE(values.find(", corpDisableRoomsRecord = 0"), std::string::npos);
  const std::string& sites = lines[1];
  // priority is 0 because the record says so. The default of 1 belongs to a site without a record.
  const std::size_t first = sites.find("LoginResult siteInfo [0] , priority = 0, siteName = site-a");
  const std::size_t node = sites.find(" MediaAccessNode [0] , sbcName = sbc.site-a, sbcId = , isSipTls = 1");
  const std::size_t second = sites.find("LoginResult siteInfo [1] ");
  // Checked before the order: npos is the largest value of its type, so a missing second site
  // would otherwise pass as coming after the node.
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(node, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, node);
  EXPECT_LT(node, second);
  EXPECT_NE(sites.find(", num of access = 1"), std::string::npos);

  // Without sites the second line is there and holds nothing of a site.
  capture.clear();
  // The default result goes through the same dump, and the second line is written even with
  // nothing to list, so a reader of the log finds two lines in this case as well.
  LoginResultInfo().toInfoLog();
  const std::vector<std::string> empty = capture.lines();
  ASSERT_EQ(empty.size(), 2u);
  EXPECT_EQ(empty[1].find("siteInfo"), std::string::npos);
}

}  // namespace
}  // namespace loginlogic

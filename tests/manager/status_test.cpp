// The login status for the host: how the snapshot is made from the login
// record, the gateway result and the other components, and when it reaches
// the host.
#include <gtest/gtest.h>

#include <string>

#include "loginlogic_manager_status.h"

namespace {

using namespace loginlogic;

// Checks the pure rules that turn a login record, a gateway result and the states of other
// components into the status snapshot. The helpers fill the inputs with distinct values, so a
// member read from the wrong source shows up as a mismatch. The tests first cover the access
// status alone, then one complete snapshot, then a table of single changes to the same starting
// inputs. The site built here marks each address with a suffix that tells which site a value came
// from.
SiteInfo site(const std::string& suffix) {
  SiteInfo info;
  info.confUri = "conf" + suffix;
  info.druvelAddressUri = "druvel" + suffix;
  info.pushGwUri = "push" + suffix;
  info.httpProxyUri = "ctd" + suffix;
  info.maaProxyUri = "maa" + suffix;
  info.imSignalProxyUri = "imsp" + suffix;
  return info;
}

// A result in which every value the status reads differs from its default.
LoginResultInfo richResult() {
  LoginResultInfo r;
  r.hasIm = 1;
  r.kroServerUriFromQor = "gw.example";
  r.kroServerPortFromQor = 443;
  r.kroToken = "kro-token";
  r.corpId = "corp";
  r.selfCorpId = "self-corp";
  r.isFreeUser = 1;
  r.sipImpi = "sip-impi";
  r.isBindPhone = 1;
  r.privacyVersion = "pv3";
  r.grayUser = 2;
  r.corpType = 7;
  r.isCanCreateWebinar = true;
  r.ucLoginAccount = "uc-account";
  r.ucLoginExtra = "uc-extra";
  // The numbering shifts on the way into the snapshot: userDataText2 ends up in extText1 and
  // userDataText3 in extText2.
  r.userDataText2 = "pass-1";
  r.userDataText3 = "pass-2";
  // Needs more than 32 bits, so a narrowing on the way into extValue1 would change it.
  r.userDataValue = 0x1234567890ULL;
  r.username = "alice";
  r.thirdAccount = "third";
  r.appId = "app";
  r.refreshToken = "refresh-token";
  r.userDataText5 = "wechat-name";
  r.ucStatus = 5;
  r.firstSuccessLogin = true;
  // The three flags alternate true, false, true, so mixing up neighbours among the snapshot's
  // reservedFlag1 to 3 is noticed.
  r.useGlobalProxy = true;
  r.useRegionProxy = false;
  r.useWebsocketProxy = true;
  r.statusFlag = false;
  r.isImDisable = true;
  r.userDataText7 = "auth-domain";
  r.jwtToken = "jwt";
  // Left empty on purpose: the expected addresses end in -b, which proves that an empty site is
  // skipped and that the search stops before -c.
  SiteInfo first;  // values are taken from the first site that has one
  r.siteInfoList = {first, site("-b"), site("-c")};
  return r;
}

// The middle-ground values are filled in even for gateway logins, so the tests can see which of
// them are used there and which give way to the gateway's.
LoginStatusSources richSources() {
  LoginStatusSources s;
  s.kroState = 2;
  s.middleGroundState = 0;
  s.hasImLib = true;
  s.vantrelStatus = 2;
  s.terminalStatus = "1;3";
  s.confImLoginStatus = 2;
  s.callEnable = true;
  s.uuid = "user-1";
  s.middleGroundDruvelUrl = "mg-druvel";
  s.middleGroundToken = "mg-token";
  s.middleGroundMenus = "[\"m\"]";
  s.middleGroundSsoLoginUrl = "mg-sso";
  s.middleGroundTenantAdminPortal = "mg-portal";
  s.middleGroundPhoneNumber = "mg-phone";
  return s;
}

// A login through the gateway: none of the middle-ground fields are touched.
LoginManagerInfo gatewayRecord() {
  LoginManagerInfo record;
  record.loginIntent = true;
  record.authInfo.networkMode.accessType = 1;
  return record;
}

// Differs from the gateway record only in the two fields set here, which together select the
// middle-ground path.
LoginManagerInfo middleGroundRecord() {
  LoginManagerInfo record = gatewayRecord();
  record.authInfo.isNuvlet = true;
  record.authInfo.clientType = 0;
  return record;
}

// On the gateway path the states 1, 2 and 3 pass through and other values such as 4 or -1 give 0,
// whatever the middle ground reports. On the middle-ground path its own 1 and 2 pass through. The
// gateway's state counts there only when it is 3 and the middle ground is at 0, so 0 with a
// gateway state of 2 gives 0.
TEST(LoginStatusRules, AccessStatusFollowsTheLoginPathInUse) {
  struct Case {
    bool middleGround;
    int middleGroundState;
    int kroState;
    int access;
  };
  const Case cases[] = {
      {true, 1, 0, 1}, {true, 2, 0, 2}, {true, 0, 3, 3}, {true, 0, 2, 0}, {true, 0, 1, 0},
      {true, 4, 2, 0}, {false, 2, 0, 0}, {false, 0, 1, 1}, {false, 0, 2, 2}, {false, 0, 3, 3},
      {false, 0, 4, 0}, {false, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "middleGround " << c.middleGround << ", states " << c.middleGroundState
                                      << "/" << c.kroState);
    EXPECT_EQ(c.access, accessStatusOf(c.middleGround, c.middleGroundState, c.kroState));
  }
}

// Goes through the members one by one, because a wrong assignment between two of the same type
// would compile without a word.
TEST(LoginStatusRules, GatewayLoginSnapshotTakesEachMemberFromItsSource) {
  LoginManagerInfo record = gatewayRecord();
  record.authInfo.isAnonymous = 1;
  const LoginStatusInfo s = makeLoginStatusInfo(record, richResult(), richSources());

  EXPECT_EQ(2, s.accessStatus);
  EXPECT_EQ(0, s.isMiddleGroundEnable);
  EXPECT_EQ(1, s.isKroEnable);
  EXPECT_EQ(1, s.hasIm);
  EXPECT_EQ(1, s.isImEnable);
  EXPECT_EQ(1, s.isConfImLogin);
  EXPECT_EQ("1;3", s.imTerminalStatus);
  EXPECT_EQ(1, s.isCallEnable);
  EXPECT_EQ("gw.example", s.serverUri);
  EXPECT_EQ(443, s.serverPort);
  EXPECT_EQ("kro-token", s.kroToken);
  EXPECT_EQ("corp", s.corpId);
  EXPECT_EQ("self-corp", s.selfCorpId);
  EXPECT_EQ(1, s.isFreeUser);
  EXPECT_EQ("user-1", s.uuid);
  EXPECT_EQ("conf-b", s.confUri);
  // The sources hold mg-druvel too, but with gateway auth the site's address is taken. The
  // middle-ground token, menus and portal values below are passed on even so.
  EXPECT_EQ("druvel-b", s.druvelAddress);
  EXPECT_EQ("push-b", s.pushUrl);
  EXPECT_EQ("sip-impi", s.sipNumber);
  EXPECT_EQ("mg-token", s.middleGroundToken);
  EXPECT_EQ("ctd-b", s.ctdUrl);
  // The port stays 0 although the address is set.
  EXPECT_EQ(0, s.ctdPort);
  EXPECT_EQ(1, s.loginIntent);
  EXPECT_EQ("[\"m\"]", s.menus);
  EXPECT_EQ("mg-sso", s.middleGroundSsoLoginUrl);
  EXPECT_EQ("mg-portal", s.middleGroundTenantAdminPortal);
  EXPECT_EQ("mg-phone", s.middleGroundPhoneNumber);
  EXPECT_EQ(1, s.isBindPhone);
  EXPECT_EQ(0, s.confServerType);
  EXPECT_EQ(0, s.selfConfServerType);
  EXPECT_EQ("pv3", s.privacyVersion);
  EXPECT_EQ("maa-b", s.maaUri);
  EXPECT_EQ(2, s.grayUser);
  EXPECT_EQ(7, s.corpType);
  EXPECT_TRUE(s.isCanCreateWebinar);
  EXPECT_EQ("uc-account", s.ucLoginAccount);
  // Here the name changes as well: ucLoginExtra is delivered as extText3.
  EXPECT_EQ("uc-extra", s.extText3);
  EXPECT_EQ("pass-1", s.extText1);
  EXPECT_EQ("pass-2", s.extText2);
  EXPECT_EQ(0x1234567890LL, s.extValue1);
  EXPECT_EQ("alice", s.userName);
  EXPECT_EQ("third", s.thirdAccount);
  EXPECT_EQ("app", s.appId);
  EXPECT_EQ("refresh-token", s.refreshToken);
  EXPECT_EQ("wechat-name", s.weChatName);
  EXPECT_TRUE(s.isAnonymousConfLogin);
  EXPECT_FALSE(s.isNonceConfLogin);
  EXPECT_EQ(5, s.ucStatus);
  EXPECT_TRUE(s.firstSuccessLogin);
  EXPECT_TRUE(s.reservedFlag1);
  EXPECT_FALSE(s.reservedFlag2);
  EXPECT_TRUE(s.reservedFlag3);
  EXPECT_EQ("imsp-b", s.imSignalProxyUri);
  EXPECT_FALSE(s.extFlag1);
  EXPECT_TRUE(s.isImDisable);
  EXPECT_EQ("auth-domain", s.authDomain);
  // The jwtToken of the result is what the host receives in this member.
  EXPECT_EQ("jwt", s.utUploadParam);
  EXPECT_EQ(1, s.accessType);
  EXPECT_EQ(0, s.isGlobalFaultChecking);
}

// Each case starts from the same rich inputs, applies small edits and checks only the members they
// should affect. The edits are plain function pointers, which works because the lambdas capture
// nothing.
TEST(LoginStatusRules, ComponentStatesAndConfigurationItemsShapeTheSnapshot) {
  struct Case {
    const char* label;
    bool middleGround;
    void (*editSources)(LoginStatusSources&);
    void (*editResult)(LoginResultInfo&);
    void (*editRecord)(LoginManagerInfo&);
    void (*check)(const LoginStatusInfo&);
  };
  const Case cases[] = {
      {"middle ground idle while the gateway logs out", true,
       [](LoginStatusSources& s) {
         s.middleGroundState = 0;
         // A gateway state of 3 shows through as the access status, yet neither path counts as
         // enabled.
         s.kroState = 3;
       },
       [](LoginResultInfo&) {}, [](LoginManagerInfo&) {},
       [](const LoginStatusInfo& s) {
         EXPECT_EQ(3, s.accessStatus);
         EXPECT_EQ(0, s.isMiddleGroundEnable);
         EXPECT_EQ(0, s.isKroEnable);
       }},
      {"middle-ground auth has IM whatever the result says; its own druvel address", true,
       [](LoginStatusSources& s) { s.middleGroundState = 2; }, [](LoginResultInfo& r) { r.hasIm = 0; },
       [](LoginManagerInfo&) {},
       [](const LoginStatusInfo& s) {
         EXPECT_EQ(2, s.accessStatus);
         EXPECT_EQ(1, s.isMiddleGroundEnable);
         // The edit sets the result's flag to 0, so this 1 can come only from the kind of auth.
         EXPECT_EQ(1, s.hasIm);
         EXPECT_EQ("mg-druvel", s.druvelAddress);
       }},
      {"gateway auth takes the result's IM flag", false, [](LoginStatusSources&) {},
       [](LoginResultInfo& r) { r.hasIm = 0; }, [](LoginManagerInfo&) {},
       [](const LoginStatusInfo& s) { EXPECT_EQ(0, s.hasIm); }},
      {"without the IM library the presence client counts for nothing", false,
       [](LoginStatusSources& s) { s.hasImLib = false; }, [](LoginResultInfo&) {}, [](LoginManagerInfo&) {},
       [](const LoginStatusInfo& s) {
         EXPECT_EQ(0, s.isImEnable);
         // The sources still hold 1;3, so the missing library has to blank the text as well as the
         // flag.
         EXPECT_EQ("", s.imTerminalStatus);
       }},
      {"presence client not logged in", false, [](LoginStatusSources& s) { s.vantrelStatus = 1; },
       [](LoginResultInfo&) {}, [](LoginManagerInfo&) {},
       [](const LoginStatusInfo& s) {
         EXPECT_EQ(0, s.isImEnable);
         // The terminal text depends on the library alone, so it is kept while the client is not
         // logged in.
         EXPECT_EQ("1;3", s.imTerminalStatus);
       }},
      {"item 134 set: the connected conference IM does not count", false,
       [](LoginStatusSources& s) { s.confImDisabled = 1; }, [](LoginResultInfo&) {}, [](LoginManagerInfo&) {},
       [](const LoginStatusInfo& s) { EXPECT_EQ(0, s.isConfImLogin); }},
      {"conference IM logging in", false, [](LoginStatusSources& s) { s.confImLoginStatus = 1; },
       [](LoginResultInfo&) {}, [](LoginManagerInfo&) {},
       [](const LoginStatusInfo& s) { EXPECT_EQ(0, s.isConfImLogin); }},
      {"global-fault check running: no conference address", false,
       [](LoginStatusSources& s) { s.globalFaultChecking = 1; }, [](LoginResultInfo&) {}, [](LoginManagerInfo&) {},
       [](const LoginStatusInfo& s) {
         EXPECT_EQ("", s.confUri);
         EXPECT_EQ(1, s.isGlobalFaultChecking);
         // Only the conference address is withheld; other addresses of the same site stay.
         EXPECT_EQ("push-b", s.pushUrl);
       }},
      {"nonce login", false, [](LoginStatusSources&) {}, [](LoginResultInfo&) {},
       [](LoginManagerInfo& r) { r.authInfo.loginAuthType = 15; },
       [](const LoginStatusInfo& s) { EXPECT_TRUE(s.isNonceConfLogin); }},
      {"no login intent, SIP not enabled", false, [](LoginStatusSources& s) { s.callEnable = false; },
       [](LoginResultInfo&) {}, [](LoginManagerInfo& r) { r.loginIntent = false; },
       [](const LoginStatusInfo& s) {
         EXPECT_EQ(0, s.loginIntent);
         EXPECT_EQ(0, s.isCallEnable);
       }},
      {"HTTP proxy address falls back to the real one", false, [](LoginStatusSources&) {},
       [](LoginResultInfo& r) {
         // With no site left to offer an HTTP proxy address, realhttpProxyUrl is used. The
         // conference address has no such fallback and becomes empty.
         r.siteInfoList.clear();
         r.realhttpProxyUrl = "real-ctd";
       },
       [](LoginManagerInfo&) {},
       [](const LoginStatusInfo& s) {
         EXPECT_EQ("real-ctd", s.ctdUrl);
         EXPECT_EQ("", s.confUri);
         EXPECT_EQ(0, s.ctdPort);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The inputs are built afresh in each round, so one case's edits cannot reach the next.
    LoginManagerInfo record = c.middleGround ? middleGroundRecord() : gatewayRecord();
    LoginResultInfo result = richResult();
    LoginStatusSources sources = richSources();
    c.editRecord(record);
    c.editResult(result);
    c.editSources(sources);
    c.check(makeLoginStatusInfo(record, result, sources));
  }
}

}  // namespace

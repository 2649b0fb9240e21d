// The gateway login store: its start values, the copies it hands out, the whole
// and partial replacements of the stored result, the values read from the site
// list, the site ranking and the detection-token refresh, and the setters.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "loginlogic_kro_data.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

namespace {

// Non-throwing allocations of this thread fail while this is above zero.
thread_local int t_failNothrowAllocations = 0;

// Arms the failure for one scope. The destructor sets the counter to zero instead of subtracting,
// so failures that were not used up cannot reach later code on this thread. The count is assigned,
// not added, so an inner guard replaces an outer one and ends it too.
struct FailNothrowAllocations {
  explicit FailNothrowAllocations(int count) { t_failNothrowAllocations = count; }
  ~FailNothrowAllocations() { t_failNothrowAllocations = 0; }
};

}  // namespace

// Forward to the ordinary forms, so sanitizers still pair every allocation.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Each failure uses up one count: with a count of 1, the first non-throwing allocation gives
  // null and the second succeeds. Ordinary throwing allocations do not come through here, so
  // strings and vectors that use them keep working while the guard is active.
  if (t_failNothrowAllocations > 0) {
    --t_failNothrowAllocations;
    return nullptr;
  }
  // The function is noexcept, so an exception leaving it would end the program; running out of
  // memory has to become a null pointer here.
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace loginlogic {
namespace {

// The three addresses are all strings, so the compiler accepts them in any order; pass pvx, ms,
// SIP TLS. The TLS flag keeps its default, and tests that need another value set it afterwards.
MediaAccessNode Node(const std::string& pvx, const std::string& ms, const std::string& sipTls) {
  MediaAccessNode node;
  node.pvxUri = pvx;
  node.msUri = ms;
  node.sipTlsUri = sipTls;
  return node;
}

SiteInfo Site(const std::string& id, std::vector<MediaAccessNode> nodes = {}) {
  SiteInfo site;
  site.siteId = id;
  site.mediaAccessNodes = std::move(nodes);
  return site;
}

// Marks the result with code 0, which differs from the 412100000 a store holds before any login
// result arrives.
LoginResultInfo ResultWithSites(std::vector<SiteInfo> sites) {
  LoginResultInfo result;
  result.result = 0;
  result.siteInfoList = std::move(sites);
  return result;
}

// Returns the priorities in list order, not in rank order: the value at position i belongs to site
// i.
std::vector<int32_t> Priorities(const LoginKroData& store) {
  std::vector<int32_t> priorities;
  for (const SiteInfo& site : store.getSiteInfoList()) {
    priorities.push_back(site.priority);
  }
  return priorities;
}

// ---- start values and copies -------------------------------------------------------

TEST(LoginKroDataTest, FreshStoreHoldsDefaults) {
  // The store is const, so the getters used here must work without changing it.
  const LoginKroData store;
  EXPECT_EQ(store.getKroState(), 0);
  EXPECT_FALSE(store.isKroLogining());
  EXPECT_EQ(store.getLoginSno(), 1);
  EXPECT_EQ(store.getReconnectSno(), -1);
  EXPECT_EQ(store.getRetryIndex(), 0);
  EXPECT_FALSE(store.hasEverStoredLoginResult());

  const std::shared_ptr<LoginResultInfo> result = store.getLoginResultInfo();
  // The pointer is dereferenced next, so a null one has to stop the test here.
  ASSERT_NE(result, nullptr);
  // Before any login the result code is 412100000, not 0, so an empty store cannot pass for one
  // that holds a result with code 0.
  EXPECT_EQ(result->result, 412100000);
  const std::shared_ptr<LoginKroInfo> request = store.getLoginKroInfo();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->loginFlag, 0);
  EXPECT_TRUE(store.getLoginAddress().empty());
  EXPECT_TRUE(store.getConfUri().empty());
}

// Changes the handed-out copies and then asks the store again. A pointer to the store's own record
// would let those edits show up in the getters.
TEST(LoginKroDataTest, HandsOutClonesThatShareNothing) {
  LoginKroData store;
  LoginKroInfo request;
  request.username = "alice";
  store.setLoginKroInfo(request);
  LoginResultInfo result = ResultWithSites({Site("s1")});
  result.kroToken = "token-1";
  store.setLoginResultInfo(&result);

  std::shared_ptr<LoginKroInfo> requestCopy = store.getLoginKroInfo();
  std::shared_ptr<LoginResultInfo> resultCopy = store.getLoginResultInfo();
  ASSERT_NE(requestCopy, nullptr);
  ASSERT_NE(resultCopy, nullptr);
  requestCopy->username = "mallory";
  resultCopy->kroToken = "forged";
  // Reaches into the nested list too, so a copy that shared its sites with the store would be
  // noticed.
  resultCopy->siteInfoList[0].siteId = "forged";

  EXPECT_EQ(store.getLoginUserName(), "alice");
  EXPECT_EQ(store.getKroToken(), "token-1");
  EXPECT_EQ(store.getSiteInfoList()[0].siteId, "s1");
  // The caller's own records are copies too.
  result.kroToken = "changed after storing";
  EXPECT_EQ(store.getKroToken(), "token-1");
}

TEST(LoginKroDataTest, FailedClonesGiveEmptyPointers) {
  const LoginKroData store;
  // Declared outside the guarded blocks, so the results are examined only after allocations work
  // again.
  std::shared_ptr<LoginKroInfo> request;
  std::shared_ptr<LoginResultInfo> result;
  {
    // A count of 1 fails the first non-throwing allocation inside the getter. The block ends right
    // after the call, which disarms the guard before the next step.
    FailNothrowAllocations failing(1);
    request = store.getLoginKroInfo();
  }
  {
    FailNothrowAllocations failing(1);
    result = store.getLoginResultInfo();
  }
  EXPECT_EQ(request, nullptr);
  EXPECT_EQ(result, nullptr);
  // A shared_ptr built from a null raw pointer also equals nullptr but has a use count of 1; only
  // 0 proves that no control block was made.
  EXPECT_EQ(request.use_count(), 0);  // empty, not a pointer that owns null
  EXPECT_EQ(result.use_count(), 0);
  EXPECT_NE(store.getLoginResultInfo(), nullptr);  // the store itself is unharmed
}

// Runs the store's operations one after another and then checks that both serial numbers still
// have their start values, 1 and -1. A new operation that leaves the serial numbers alone belongs
// in this list.
TEST(LoginKroDataTest, StoreOperationsNeverMoveTheSerialNumbers) {
  LoginKroData store;
  LoginResultInfo result = ResultWithSites({Site("s1", {Node("10.0.0.1:443", "ms", "tls")}), Site("s2")});
  // The record is all zero, so its entry count is 0 and updateDetectToken gets a full-sized answer
  // that names no site.
  std::vector<unsigned char> tokens(detect_token_record::kRecordSize, 0);
  std::vector<std::string> ips;
  int count = 0;
  std::string out;

  store.setLoginKroInfo(LoginKroInfo());
  store.setThirdPartyAuthToken("ticket");
  store.setLoginResultInfo(&result);
  store.setLoginResultUserData(result);
  store.updateServerTemplate(result);
  store.setKroState(2);
  store.setRetryIndex(4);
  store.setLoginResultBestDetectIndex(1);
  store.setLoginResultUserStatus(3);
  store.setRealHttpProxyUrl("proxy");
  store.setRealSipAddr("sip");
  store.clearLocalIp();
  store.setServerDomainStrategy(1);
  store.setCorpInvitationSetting(true, 0);
  store.setVmrPkgCount(1, 1);
  store.setAllowGuestStartConf(false, 5);
  store.setEnableShiMoDocsApplication(1);
  store.setDisplayShiMoDocument(1);
  store.setCorpEnableDataconfRTN(1);
  store.setMessageDisplayTime(9);
  store.setRenderMode(2);
  store.setOnlineLinkageNotification(false);
  store.setSitePriorityByDetectResults({});
  store.updateDetectToken(tokens.data());
  store.getPvxServerIps(count, ips);
  store.getSipTlsUriLines(out, true);
  store.getMsUrl(out);
  // Comes last, so the calls before it work on a filled result and not on one that has just been
  // emptied.
  store.resetLoginResult();

  EXPECT_EQ(store.getLoginSno(), 1);
  EXPECT_EQ(store.getReconnectSno(), -1);
}

// ---- the stored request ------------------------------------------------------------

TEST(LoginKroDataTest, RequestValuesComeFromTheStoredRequest) {
  LoginKroData store;
  LoginKroInfo request;
  request.caPath = "/ca";
  request.loginAddress = "gw.example";
  request.loginPort = 8443;
  request.loginUserAgent = "agent";
  request.loginKroAuthType = 17;
  request.username = "alice";
  request.proxy = ProxyInfo("10.1.1.1", 3128, "pu", SecureString("protected"));
  store.setLoginKroInfo(request);
  // Changes one field of the request stored just above. The token is read back below through the
  // cloned request, so it must have been written into that record.
  store.setThirdPartyAuthToken("crypt-token");

  EXPECT_EQ(store.getCaPath(), "/ca");
  EXPECT_EQ(store.getLoginAddress(), "gw.example");
  EXPECT_EQ(store.getLoginPort(), 8443);
  EXPECT_EQ(store.getLoginUserAgent(), "agent");
  EXPECT_EQ(store.getLoginKroAuthType(), 17);
  EXPECT_EQ(store.getLoginUserName(), "alice");
  EXPECT_TRUE(store.getProxyInfo().equal(request.proxy));
  EXPECT_EQ(store.getLoginKroInfo()->thirdPartyAuthToken, "crypt-token");
}

// ---- the stored result -------------------------------------------------------------

TEST(LoginKroDataTest, AcceptedResultKeepsTheEnterpriseOfTheLogin) {
  // Lets the info lines through for this test, since the masked token is looked for in the log.
  commonlib_testing::ScopedLogLevel level(LOG_LEVEL_INFO);
  commonlib_testing::LogCapture capture;
  LoginKroData store;
  // Long enough that masking it with width 8 gives a different text; otherwise the check that the
  // full token is absent from the log could not hold beside the one for its masked form.
  const std::string token = "kro-access-token-0123456789";
  LoginResultInfo result;
  result.result = 0;
  result.kroToken = token;
  result.corpId = "corp-A";
  // Has to be overwritten: on acceptance the store sets selfCorpId from corpId, so "stale" becomes
  // "corp-A".
  result.selfCorpId = "stale";
  result.corpConfigInfo.confMode = 5;

  // A null result is ignored, and the flag that says a result was ever stored stays false.
  store.setLoginResultInfo(nullptr);
  EXPECT_FALSE(store.hasEverStoredLoginResult());
  store.setLoginResultInfo(&result);

  EXPECT_TRUE(store.hasEverStoredLoginResult());
  const std::shared_ptr<LoginResultInfo> stored = store.getLoginResultInfo();
  EXPECT_EQ(stored->result, 0);
  EXPECT_EQ(stored->selfCorpId, "corp-A");
  // The caller set only confMode inside corpConfigInfo; the store itself copies that 5 to
  // loginConfMode.
  EXPECT_EQ(stored->loginConfMode, 5);
  EXPECT_TRUE(capture.contains("LoginResult kroToken = " + LogStream::FilterWord(token, 8)));
  EXPECT_FALSE(capture.contains(token));

  // A template switch changes the enterprise; the login's own stays.
  LoginResultInfo switched = result;
  // Only corpId follows the switch to "corp-B". selfCorpId was fixed when the login result was
  // stored, so it still names the enterprise the user logged in to.
  switched.corpId = "corp-B";
  store.updateServerTemplate(switched);
  EXPECT_EQ(store.getCorpId(), "corp-B");
  EXPECT_EQ(store.getSelfCorpId(), "corp-A");
}

// A reset brings back the start values, including the code 412100000, but carries over three
// fields: ucLoginAccount, ucLoginSecret and extSecret. ucLoginExtra is cleared despite its similar
// name.
TEST(LoginKroDataTest, ResetKeepsTheUnifiedAccountAndTheFlag) {
  LoginKroData store;
  LoginResultInfo result = ResultWithSites({Site("s1")});
  result.kroToken = "token";
  result.ucLoginAccount = "uc-account";
  result.ucLoginSecret = "uc-secret";
  result.extSecret = "ext-secret";
  result.ucLoginExtra = "extra";
  store.setLoginResultInfo(&result);
  // Written through its own setter after the result was stored, and still cleared by the reset,
  // because it lives in the same record.
  store.setRealSipAddr("sip.example");

  store.resetLoginResult();

  const std::shared_ptr<LoginResultInfo> stored = store.getLoginResultInfo();
  EXPECT_EQ(stored->result, 412100000);
  EXPECT_EQ(stored->ucLoginAccount, "uc-account");
  EXPECT_EQ(stored->ucLoginSecret, "uc-secret");
  EXPECT_EQ(stored->extSecret, "ext-secret");
  EXPECT_TRUE(stored->ucLoginExtra.empty());
  EXPECT_TRUE(stored->kroToken.empty());
  EXPECT_TRUE(stored->siteInfoList.empty());
  EXPECT_TRUE(stored->realSipAddr.empty());
  EXPECT_TRUE(store.hasEverStoredLoginResult());  // nothing clears it
}

// A stored result and a refresh whose every field differs from it.
struct RefreshPair {
  LoginResultInfo stored;
  LoginResultInfo fresh;
};

// The tests tell from a value alone which side it came from, so a field must differ between the
// two results. One with equal values on both sides would pass whether it was copied or kept.
RefreshPair MakeRefreshPair() {
  RefreshPair pair;
  // These are references into the pair, so the assignments below fill the object that is returned.
  LoginResultInfo& a = pair.stored;
  LoginResultInfo& b = pair.fresh;
  a.result = 0;
  a.kroToken = "token-A";
  b.kroToken = "token-B";
  a.refreshToken = "refresh-A";
  b.refreshToken = "refresh-B";
  a.uuid = "uuid-A";
  b.uuid = "uuid-B";
  a.corpId = "corp-A";
  b.corpId = "corp-B";
  a.regionName = "region-A";
  b.regionName = "region-B";
  a.kroServerUriFromQor = "gw-A";
  b.kroServerUriFromQor = "gw-B";
  a.kroServerPortFromQor = 1;
  b.kroServerPortFromQor = 2;
  a.sipAccount = "sip-A";
  b.sipAccount = "sip-B";
  a.sipImpi = "impi-A";
  b.sipImpi = "impi-B";
  a.sipPasswordType = 1;
  b.sipPasswordType = 2;
  a.sipPassword = "sip-pw-A-long-enough-for-the-heap";
  // Shorter than the stored password, so any remainder of the longer text would make the
  // comparison fail.
  b.sipPassword = "pw-B";
  a.sipDomain = "dom-A";
  b.sipDomain = "dom-B";
  a.hasIm = 0;
  b.hasIm = 2;
  a.siteInfoList = {Site("site-A")};
  b.siteInfoList = {Site("site-B1"), Site("site-B2")};
  // The lists differ in length, 1 against 3, so the size alone shows which one the store holds.
  a.vmrCfgList.resize(1);
  b.vmrCfgList.resize(3);
  a.networkMode = 1;
  b.networkMode = 2;
  // The two partial updates treat this block differently: adminType survives both, while userType
  // survives the user data refresh but is replaced by the template switch.
  a.corpConfigInfo.adminType = 1;
  a.corpConfigInfo.userType = 1;
  a.corpConfigInfo.corpName = "ent-A";
  b.corpConfigInfo.adminType = 2;
  b.corpConfigInfo.userType = 2;
  b.corpConfigInfo.corpName = "ent-B";
  // Each flag has the opposite value on the other side, so a copied flag can be told from a kept
  // one.
  a.userConfigInfo = UserConfigInfo(true, false, true);
  b.userConfigInfo = UserConfigInfo(false, true, false);
  a.privacyVersion = "pv-A";
  b.privacyVersion = "pv-B";
  a.appSignature = "sig-A";
  b.appSignature = "sig-B";
  a.isCanCreateWebinar = false;
  b.isCanCreateWebinar = true;
  a.detectConfigInfo.delay = 2;
  b.detectConfigInfo.delay = 9;
  a.opsUri = "ops-A";
  b.opsUri = "ops-B";
  a.sno = 5;
  b.sno = 6;
  // Set on the fresh side only; the stored side keeps its defaults, so a true value afterwards
  // must come from the refresh.
  b.useGlobalProxy = true;
  b.useRegionProxy = true;
  b.useWebsocketProxy = true;
  a.bestDetectIndex = 1;
  b.bestDetectIndex = 2;
  a.realhttpProxyUrl = "proxy-A";
  b.realhttpProxyUrl = "proxy-B";
  a.realSipAddr = "sipaddr-A";
  b.realSipAddr = "sipaddr-B";
  return pair;
}

// Stores one result, applies the other as a user data refresh and checks where each field came
// from. Tokens, uuid, corpId, region name and user flags stay with the stored login, while
// account, site and proxy data change. A new result field needs a decision here and in the
// template test.
TEST(LoginKroDataTest, UserDataRefreshCopiesOnlyItsFields) {
  LoginKroData store;
  RefreshPair pair = MakeRefreshPair();
  store.setLoginResultInfo(&pair.stored);
  store.setLoginResultUserData(pair.fresh);
  const std::shared_ptr<LoginResultInfo> r = store.getLoginResultInfo();
  const LoginResultInfo& a = pair.stored;
  const LoginResultInfo& b = pair.fresh;

  // Taken from the refresh.
  EXPECT_EQ(r->kroServerUriFromQor, b.kroServerUriFromQor);
  EXPECT_EQ(r->kroServerPortFromQor, b.kroServerPortFromQor);
  EXPECT_EQ(r->sipAccount, b.sipAccount);
  EXPECT_EQ(r->sipImpi, b.sipImpi);
  EXPECT_EQ(r->sipPasswordType, b.sipPasswordType);
  EXPECT_EQ(r->sipPassword, b.sipPassword);
  EXPECT_EQ(r->sipDomain, b.sipDomain);
  EXPECT_EQ(r->hasIm, b.hasIm);
  ASSERT_EQ(r->siteInfoList.size(), 2u);
  // Looks at the second site, which only the refresh has, so the list was replaced as a whole and
  // not merged.
  EXPECT_EQ(r->siteInfoList[1].siteId, "site-B2");
  EXPECT_EQ(r->vmrCfgList.size(), 3u);
  EXPECT_EQ(r->networkMode, b.networkMode);
  // corpConfigInfo is taken over field by field in effect: the name changes to "ent-B" while
  // adminType and userType, checked below, keep their stored values.
  EXPECT_EQ(r->corpConfigInfo.corpName, "ent-B");
  EXPECT_EQ(r->privacyVersion, b.privacyVersion);
  EXPECT_EQ(r->appSignature, b.appSignature);
  EXPECT_EQ(r->isCanCreateWebinar, b.isCanCreateWebinar);
  EXPECT_EQ(r->detectConfigInfo.delay, 9);
  EXPECT_EQ(r->opsUri, b.opsUri);
  EXPECT_EQ(r->sno, b.sno);
  EXPECT_TRUE(r->useGlobalProxy);
  EXPECT_TRUE(r->useRegionProxy);
  EXPECT_TRUE(r->useWebsocketProxy);
  // Kept from the stored result.
  EXPECT_EQ(r->corpConfigInfo.adminType, a.corpConfigInfo.adminType);
  EXPECT_EQ(r->corpConfigInfo.userType, a.corpConfigInfo.userType);
  EXPECT_EQ(r->kroToken, a.kroToken);
  EXPECT_EQ(r->refreshToken, a.refreshToken);
  EXPECT_EQ(r->uuid, a.uuid);
  EXPECT_EQ(r->corpId, a.corpId);
  // Compared with corpId because the stored result never set selfCorpId; the store derived
  // "corp-A" from it when the result was accepted.
  EXPECT_EQ(r->selfCorpId, a.corpId);
  EXPECT_EQ(r->bestDetectIndex, a.bestDetectIndex);
  EXPECT_EQ(r->realhttpProxyUrl, a.realhttpProxyUrl);
  EXPECT_EQ(r->realSipAddr, a.realSipAddr);
  EXPECT_EQ(r->regionName, a.regionName);
  EXPECT_TRUE(r->userConfigInfo.onlineLinkageNotification);  // user flags are not user data
}

// Uses the same pair as the user data test, but a different set of fields moves. The switch takes
// corpId, userType, the user flags and bestDetectIndex, which the refresh keeps, and it keeps the
// gateway address, networkMode, appSignature and sno, which the refresh takes.
TEST(LoginKroDataTest, TemplateSwitchCopiesOnlyItsFields) {
  commonlib_testing::ScopedLogLevel level(LOG_LEVEL_INFO);
  commonlib_testing::LogCapture capture;
  LoginKroData store;
  RefreshPair pair = MakeRefreshPair();
  store.setLoginResultInfo(&pair.stored);
  store.updateServerTemplate(pair.fresh);
  const std::shared_ptr<LoginResultInfo> r = store.getLoginResultInfo();
  const LoginResultInfo& a = pair.stored;
  const LoginResultInfo& b = pair.fresh;

  // Taken from the template answer.
  EXPECT_EQ(r->siteInfoList.size(), 2u);
  EXPECT_EQ(r->corpConfigInfo.corpName, "ent-B");
  EXPECT_EQ(r->corpConfigInfo.userType, b.corpConfigInfo.userType);
  // The three flags were true, false, true before the switch and must now all be reversed.
  EXPECT_FALSE(r->userConfigInfo.onlineLinkageNotification);
  EXPECT_TRUE(r->userConfigInfo.enableServerCodec);
  EXPECT_FALSE(r->userConfigInfo.basicCallAbility);
  EXPECT_EQ(r->opsUri, b.opsUri);
  EXPECT_EQ(r->sipAccount, b.sipAccount);
  EXPECT_EQ(r->sipImpi, b.sipImpi);
  EXPECT_EQ(r->sipPasswordType, b.sipPasswordType);
  EXPECT_EQ(r->sipPassword, b.sipPassword);
  EXPECT_EQ(r->sipDomain, b.sipDomain);
  EXPECT_EQ(r->hasIm, b.hasIm);
  EXPECT_EQ(r->detectConfigInfo.delay, 9);
  EXPECT_EQ(r->vmrCfgList.size(), 3u);
  EXPECT_EQ(r->privacyVersion, b.privacyVersion);
  EXPECT_EQ(r->isCanCreateWebinar, b.isCanCreateWebinar);
  EXPECT_TRUE(r->useGlobalProxy);
  EXPECT_TRUE(r->useRegionProxy);
  EXPECT_TRUE(r->useWebsocketProxy);
  EXPECT_EQ(r->corpId, b.corpId);
  EXPECT_EQ(r->bestDetectIndex, b.bestDetectIndex);
  // Kept from the stored result.
  EXPECT_EQ(r->corpConfigInfo.adminType, a.corpConfigInfo.adminType);
  // Stays "corp-A" although corpId is now "corp-B", so the two fields may differ after a switch.
  EXPECT_EQ(r->selfCorpId, a.corpId);
  EXPECT_EQ(r->kroToken, a.kroToken);
  EXPECT_EQ(r->kroServerUriFromQor, a.kroServerUriFromQor);
  EXPECT_EQ(r->networkMode, a.networkMode);
  EXPECT_EQ(r->appSignature, a.appSignature);
  EXPECT_EQ(r->sno, a.sno);
  EXPECT_EQ(r->regionName, a.regionName);
  EXPECT_EQ(r->realSipAddr, a.realSipAddr);
  // The line joins a value that was switched with one that was kept: the new corpId and the old
  // region name.
  EXPECT_TRUE(capture.contains("switch template, corpId:corp-B, regionName: region-A"));
}

// Fields that could be mixed up get different values, so a getter that reads a neighbour fails.
// Some getters do not share their field's name, such as getUtUploadParam, which returns jwtToken.
TEST(LoginKroDataTest, ResultGettersReadTheirOwnField) {
  LoginKroData store;
  LoginResultInfo r;
  r.kroToken = "kro";
  r.refreshToken = "refresh";
  r.jwtToken = "jwt";
  r.corpId = "corp";
  r.uuid = "uuid";
  r.username = "user";
  r.sipImpi = "impi";
  r.sipPasswordType = 3;
  r.kroServerUriFromQor = "gw";
  r.kroServerPortFromQor = 8443;
  r.localIp = "10.0.0.9";
  r.opsUri = "ops";
  r.appSignature = "sig";
  r.bindToken = "bind";
  r.networkMode = 4;
  r.grayUser = 1;
  r.hasIm = 2;
  r.isBindPhone = 1;
  r.isImDisable = true;
  // Only this one of the three proxy switches is on, so a getter that reads the wrong switch gives
  // the wrong answer.
  r.useRegionProxy = true;
  r.corpConfigInfo.firstPriorityPort = 1111;
  r.corpConfigInfo.secondPriorityPort = 2222;
  r.corpConfigInfo.enableSignalProxy = true;
  r.corpConfigInfo.corpName = "ent";
  r.userConfigInfo.enableServerCodec = true;
  r.detectConfigInfo.lossRatio = 7;
  store.setLoginResultInfo(&r);

  EXPECT_EQ(store.getKroToken(), "kro");
  EXPECT_EQ(store.getRefreshToken(), "refresh");
  EXPECT_EQ(store.getUtUploadParam(), "jwt");
  EXPECT_EQ(store.getCorpId(), "corp");
  // Never set on the input; the store filled it from corpId.
  EXPECT_EQ(store.getSelfCorpId(), "corp");
  EXPECT_EQ(store.getUuid(), "uuid");
  EXPECT_EQ(store.getUserName(), "user");
  EXPECT_EQ(store.getSipImpi(), "impi");
  EXPECT_EQ(store.getSipPasswordType(), 3);
  EXPECT_EQ(store.getKroServerUriFromQor(), "gw");
  EXPECT_EQ(store.getKroServerPortFromQor(), 8443);
  EXPECT_EQ(store.getLocalIp(), "10.0.0.9");
  EXPECT_EQ(store.getOpsUri(), "ops");
  EXPECT_EQ(store.getAppSignature(), "sig");
  EXPECT_EQ(store.getBindToken(), "bind");
  EXPECT_EQ(store.getNetworkMode(), 4);
  EXPECT_EQ(store.getGrayUser(), 1);
  EXPECT_EQ(store.hasIm(), 2);
  EXPECT_EQ(store.isBindPhone(), 1);
  EXPECT_TRUE(store.isImDisable());
  EXPECT_FALSE(store.isUseGlobalProxy());
  EXPECT_TRUE(store.isUseRegionProxy());
  EXPECT_FALSE(store.isUseWebsocketProxy());
  EXPECT_EQ(store.getFirstPriorityPort(), 1111);
  EXPECT_EQ(store.getSecondPriorityPort(), 2222);
  EXPECT_TRUE(store.isEnableSignalProxy());
  EXPECT_EQ(store.getCorpConfigInfo().corpName, "ent");
  EXPECT_TRUE(store.getUserConfigInfo().enableServerCodec);
  EXPECT_EQ(store.getDetectConfigInfo().lossRatio, 7);
}

// ---- values from the site list ---------------------------------------------------------

TEST(LoginKroDataSitesTest, FirstSiteWithAValueAnswers) {
  // The search runs separately for each value: confUri is empty on the first site and comes from
  // the second, while maaProxyUri comes from the first. One answer set can therefore mix sites.
  LoginKroData store;
  SiteInfo first = Site("s1");
  SiteInfo second = Site("s2");
  first.confUri = "";
  second.confUri = "conf-2";
  first.maaProxyUri = "maa-1";
  second.backupHttpProxyUri = "backup-2";
  second.httpProxyDomain = "domain-2";
  first.siteExtUri = "ext-1";
  second.siteExtUri = "ext-2";
  // The four proxy lists are not treated alike. The im list is returned whole, while the global
  // one is cut at the first semicolon, so "global-a;global-b" gives "global-a". The region value
  // has no semicolon and comes back unchanged.
  second.imSignalProxyUri = "im-a;im-b";
  second.globalSignalProxyUri = "global-a;global-b";
  first.regionSignalProxyUri = "region-only";
  // The text before the first semicolon is empty, so the answer is empty as well; the getter does
  // not move on to the next part.
  second.httpSignalProxyUri = ";starts-with-separator";
  LoginResultInfo result = ResultWithSites({first, second});
  store.setLoginResultInfo(&result);

  EXPECT_EQ(store.getConfUri(), "conf-2");
  EXPECT_EQ(store.getMaaProxyUri(), "maa-1");
  EXPECT_EQ(store.getBackupHttpProxyUri(), "backup-2");
  EXPECT_EQ(store.getHttpProxyDomain(), "domain-2");
  EXPECT_EQ(store.getSiteExtUri(), "ext-1");
  EXPECT_EQ(store.getImSignalProxyUri(), "im-a;im-b");  // whole
  EXPECT_EQ(store.getGlobalSignalProxyUri(), "global-a");
  EXPECT_EQ(store.getRegionSignalProxyUri(), "region-only");
  EXPECT_EQ(store.getHttpSignalProxyUri(), "");
  EXPECT_EQ(store.getVekSignalProxyUri(), "");  // no site has one
}

// With no proxy on any site the answer is the real proxy address, and it is empty as long as that
// is not set either.
TEST(LoginKroDataSitesTest, HttpProxyFallsBackToTheRealProxy) {
  LoginKroData store;
  LoginResultInfo result = ResultWithSites({Site("s1"), Site("s2")});
  store.setLoginResultInfo(&result);
  EXPECT_EQ(store.getHttpProxyUri(), "");
  store.setRealHttpProxyUrl("real-proxy");
  EXPECT_EQ(store.getHttpProxyUri(), "real-proxy");

  // Placed on the second site, so the search has to go past a site without a proxy.
  result.siteInfoList[1].httpProxyUri = "site-proxy";
  store.setLoginResultInfo(&result);
  EXPECT_EQ(store.getHttpProxyUri(), "site-proxy");
}

TEST(LoginKroDataSitesTest, MediaNodeValuesOverAllSites) {
  LoginKroData store;
  // A store without any media node answers 1 to both questions, so encryption counts as on until a
  // node says otherwise.
  EXPECT_EQ(store.isSipTls(), 1);
  EXPECT_EQ(store.isSrtp(), 1);

  MediaAccessNode tlsOff = Node("", "ms-2", "tls-2");
  // This node has no pvx address, so it adds to the TLS and ms answers but cannot supply a pvx
  // one.
  tlsOff.isSipTls = 0;
  LoginResultInfo result = ResultWithSites({
      Site("no-nodes"),
      Site("s1", {Node("", "", "tls-1"), tlsOff, Node("[2001:db8::5]:5061", "ms-3", "")}),
      Site("s2", {Node("pvx-4", "", "tls-4"), Node("10.0.0.5:443", "ms-5", "tls-5")}),
  });
  // Index 1 is "s1", because the site without nodes sits at 0. With this, the first two nodes of
  // "s1" have the flag off and the remaining nodes keep their default, and the store answers 0.
  result.siteInfoList[1].mediaAccessNodes[0].isSipTls = 0;
  store.setLoginResultInfo(&result);

  EXPECT_EQ(store.isSipTls(), 0);
  // Addresses are joined over all sites in list order, and a separator follows each one, the last
  // included. The node whose TLS address is empty adds nothing, not even a separator.
  EXPECT_EQ(store.getSipTlsUriList(), "tls-1,tls-2,tls-4,tls-5,");
  EXPECT_EQ(store.getSbcAddrList(), "tls-1,tls-2,tls-4,tls-5,");
  EXPECT_EQ(store.getSipTlsUriLines(), "tls-1\rtls-2\rtls-4\rtls-5\r");
  // Old content shows whether the getter replaces the text or appends to it; it replaces it.
  std::string lines = "stale";
  store.getSipTlsUriLines(lines, true);
  EXPECT_EQ(lines, "tls-1\rtls-2\rtls-4\rtls-5\r");
  // The second argument makes no difference for these sites; true and false give the same lines.
  store.getSipTlsUriLines(lines, false);
  EXPECT_EQ(lines, "tls-1\rtls-2\rtls-4\rtls-5\r");

  std::string ms = "stale";
  std::string pvx = "stale";
  // The return value is 0 and the address arrives through the argument, replacing what was there.
  // Each getter takes the first node that has its own value, so the two answers come from
  // different nodes: "ms-2" from the second and the pvx address from the third.
  EXPECT_EQ(store.getMsUrl(ms), 0);
  EXPECT_EQ(store.getPvxUrl(pvx), 0);
  EXPECT_EQ(ms, "ms-2");
  EXPECT_EQ(pvx, "[2001:db8::5]:5061");

  // Per site, the first node with both addresses; the port is dropped.
  int count = 5;
  std::vector<std::string> ips = {"kept"};
  // In "s1" the first two nodes have no pvx address, so the third one answers; in "s2" the "pvx-4"
  // node is passed over because its ms address is empty. Brackets and port are removed, so
  // "[2001:db8::5]:5061" becomes "2001:db8::5".
  store.getPvxServerIps(count, ips);
  // The count is overwritten, not increased, and covers only the addresses added by this call: 2,
  // although the list now holds 3 entries. The list itself is appended to, so a caller who wants
  // only new addresses has to pass an empty one.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ips, (std::vector<std::string>{"kept", "2001:db8::5", "10.0.0.5"}));
}

TEST(LoginKroDataSitesTest, NoNodesGiveEmptyAnswers) {
  LoginKroData store;
  // The only node has a pvx address but neither an ms nor a TLS one, so it counts for none of the
  // answers checked here.
  LoginResultInfo result = ResultWithSites({Site("s1"), Site("s2", {Node("pvx-only", "", "")})});
  store.setLoginResultInfo(&result);
  std::string ms = "stale";
  // The return value is 0 here as well, so callers have to look at the text to learn that nothing
  // was found.
  EXPECT_EQ(store.getMsUrl(ms), 0);
  EXPECT_EQ(ms, "");
  EXPECT_EQ(store.getSipTlsUriList(), "");
  int count = 3;
  std::vector<std::string> ips;
  store.getPvxServerIps(count, ips);
  // A node with only a pvx address does not qualify, and the old count of 3 is replaced by 0.
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(ips.empty());
}

// ---- ranking and detection tokens --------------------------------------------------------

tagBW_MULTI_SITE_DETECT_RESULT Detected(int16_t index, int32_t score) {
  tagBW_MULTI_SITE_DETECT_RESULT result;
  // Clears the whole plain record first, so fields other than index and score hold zero and not
  // random memory.
  std::memset(&result, 0, sizeof result);
  result.index = index;
  result.score = score;
  return result;
}

// Results are ranked by score, highest first, and index names a position in the site list. In the
// first case 90 gives site 2 rank 1, 50 gives site 0 rank 2, and site 1, which no result names,
// follows with 3. In the second case index 7 takes rank 1 without a site, so site 0 gets 2 and the
// others 3 and 4.
TEST(LoginKroDataSitesTest, DetectionResultsRankTheSites) {
  struct Case {
    const char* name;
    std::vector<int32_t> before;  // one priority per site
    std::vector<tagBW_MULTI_SITE_DETECT_RESULT> results;
    std::vector<int32_t> after;
  };
  const Case cases[] = {
      {"a site no result names comes after the ranked ones",
       {1, 1, 1}, {Detected(2, 90), Detected(0, 50)}, {2, 3, 1}},
      {"an index beyond the list is passed over and its rank stays unused",
       {1, 1, 1}, {Detected(7, 90), Detected(0, 50)}, {2, 3, 4}},
      {"a negative index is passed over too",
       {1, 1, 1}, {Detected(-1, 90), Detected(1, 50)}, {3, 2, 4}},
      {"more results than sites: only the best three are used, nothing cleared first",
       {9, 9, 9}, {Detected(0, 10), Detected(1, 40), Detected(9, 30), Detected(2, 20)}, {9, 1, 3}},
      {"as many results as sites",
       {5, 5, 5}, {Detected(0, -1000), Detected(1, 3), Detected(2, 7)}, {3, 2, 1}},
      {"no results: every site renumbered in list order",
       {3, 1, 2}, {}, {1, 2, 3}},
  };
  // In the case with four results for three sites, the scores order as 40, 30, 20, 10. Site 1 gets
  // rank 1, index 9 uses up rank 2, site 2 gets 3, and the result for site 0 is cut off, so that
  // site keeps its old 9.
  for (const Case& c : cases) {
    LoginKroData store;
    std::vector<SiteInfo> sites;
    for (int32_t priority : c.before) {
      // The name is made from the list size before the push, so the sites are called s0, s1, s2 by
      // position, which the order check below relies on.
      SiteInfo site = Site("s" + std::to_string(sites.size()));
      site.priority = priority;
      sites.push_back(site);
    }
    LoginResultInfo result = ResultWithSites(sites);
    store.setLoginResultInfo(&result);
    store.setSitePriorityByDetectResults(c.results);
    EXPECT_EQ(Priorities(store), c.after) << c.name;
    // The list keeps its order.
    const std::vector<SiteInfo> stored = store.getSiteInfoList();
    // Ranking writes priorities only. Since indexes in detection results refer to list positions,
    // a reordered list would make them point at other sites.
    for (size_t i = 0; i < stored.size(); ++i) {
      EXPECT_EQ(stored[i].siteId, "s" + std::to_string(i)) << c.name;
    }
  }
}

// Writes no terminating zero: a shorter text ends at the zeros the record was created with, and a
// text as long as its field runs right up to the next one. The caller must keep offset plus length
// inside the record, as nothing is checked here.
void PutText(std::vector<unsigned char>& record, size_t offset, const std::string& text) {
  std::memcpy(record.data() + offset, text.data(), text.size());
}

// One entry of the engine's detection-token answer.
void PutTokenEntry(std::vector<unsigned char>& record, size_t slot, const std::string& siteId,
                   const std::string& token, const std::string& auth, uint16_t validity) {
  namespace layout = detect_token_record;
  // Slots count from 0 and lie back to back after the header, so slot 2 starts two entry sizes
  // past kEntriesOffset.
  const size_t entry = layout::kEntriesOffset + layout::kEntrySize * slot;
  PutText(record, entry + layout::kSiteIdOffset, siteId);
  PutText(record, entry + layout::kTokenOffset, token);
  PutText(record, entry + layout::kAuthParaOffset, auth);
  // Copied as two raw bytes in the machine's own order, which works whether or not the offset is
  // aligned for a 16-bit number.
  std::memcpy(record.data() + entry + layout::kValidityOffset, &validity, sizeof validity);
}

// The count fills the first four bytes of the record, in the machine's own byte order.
void PutCount(std::vector<unsigned char>& record, uint32_t count) { std::memcpy(record.data(), &count, sizeof count); }

TEST(LoginKroDataSitesTest, DetectionTokensGoToTheSitesTheyName) {
  LoginKroData store;
  // The ids are chosen so that one starts with another: "site-b" must match the second site and
  // leave "site-bb" alone.
  LoginResultInfo result = ResultWithSites({Site("site-a"), Site("site-b"), Site("site-bb")});
  result.siteInfoList[2].detectionToken = "untouched";
  store.setLoginResultInfo(&result);

  std::vector<unsigned char> record(detect_token_record::kRecordSize, 0);
  // Must cover the slots filled below; entries are matched to sites by id, not by position, so
  // slot 0 updates the second site and slot 2 the first.
  PutCount(record, 3);
  PutTokenEntry(record, 0, "site-b", "token-b", "auth-b", 600);
  PutTokenEntry(record, 1, "site-x", "token-x", "auth-x", 1);  // names no site
  // A full-width token: exactly the field, nothing of the next one.
  PutTokenEntry(record, 2, "site-a", std::string(65, 'T'), std::string(130, 'A'), 65535);
  store.updateDetectToken(record.data());
  // A null record is ignored; the values checked below are those of the call before it.
  store.updateDetectToken(nullptr);

  const std::vector<SiteInfo> sites = store.getSiteInfoList();
  // The 65 characters fill the token field completely and leave no room for a zero, so the reader
  // has to stop at the field's width and not search for an end mark.
  EXPECT_EQ(sites[0].detectionToken, std::string(65, 'T'));
  EXPECT_EQ(sites[0].detectionAuthPara, std::string(130, 'A'));
  // The largest 16-bit value comes back as 65535 and not as -1, so it is read as unsigned.
  EXPECT_EQ(sites[0].tokenValidPeriod, 65535);
  EXPECT_EQ(sites[1].detectionToken, "token-b");
  EXPECT_EQ(sites[1].detectionAuthPara, "auth-b");
  EXPECT_EQ(sites[1].tokenValidPeriod, 600);
  EXPECT_EQ(sites[2].detectionToken, "untouched");  // "site-b" is no prefix match
}

// A count taken from the record is limited to the ten entries the record has room for, so a huge
// one neither reads further nor makes the record useless.
TEST(LoginKroDataSitesTest, DetectionTokenCountNeverReadsPastTenEntries) {
  LoginKroData store;
  LoginResultInfo result = ResultWithSites({Site("site-9")});
  store.setLoginResultInfo(&result);
  // Exactly the record's size: under AddressSanitizer any read beyond it fails.
  std::vector<unsigned char> record(detect_token_record::kRecordSize, 0);
  // All bits set: the largest unsigned value, which would be -1 if the count were read as signed
  // and would then skip all the entries.
  PutCount(record, 0xFFFFFFFFu);
  // Slot 9 is the tenth and last entry. Finding its token shows that the limit is ten and not one
  // less.
  PutTokenEntry(record, 9, "site-9", "token-9", "auth-9", 30);
  store.updateDetectToken(record.data());
  EXPECT_EQ(store.getSiteInfoList()[0].detectionToken, "token-9");
}

// ---- setters ---------------------------------------------------------------------------

TEST(LoginKroDataSettersTest, ServerDomainStrategyFollowsTheMode) {
  struct Case {
    int mode;
    const char* suffix;
  };
  // Mode 1 alone gives "cn"; the other modes tried, 0 and -1 among them, give "com". The mode
  // itself is stored as passed, even when it has no suffix of its own.
  for (const Case& c : {Case{1, "cn"}, Case{2, "com"}, Case{0, "com"}, Case{-1, "com"}}) {
    LoginKroData store;
    store.setServerDomainStrategy(c.mode);
    const std::shared_ptr<LoginResultInfo> r = store.getLoginResultInfo();
    EXPECT_EQ(r->serverDomainStrategy.serverDomainNameStrategy, c.suffix) << c.mode;
    EXPECT_EQ(r->serverDomainStrategy.mode, c.mode);
  }
}

// With the switch on, rule 0 allows invitations even for admin type 2, rule 1 allows them for
// admin types 0 and 1 only, and rule 2 refuses them for admin type 1. With the switch off, rule 0
// does not help.
TEST(LoginKroDataSettersTest, InvitationRuleDependsOnTheAdminType) {
  struct Case {
    bool enable;
    int rule;
    int adminType;
    bool expected;
  };
  const Case cases[] = {
      {true, 1, 2, false}, {true, 1, 1, true}, {true, 1, 0, true}, {true, 1, -1, false},
      {true, 2, 1, false}, {false, 0, 1, false}, {true, 0, 2, true},
  };
  for (const Case& c : cases) {
    LoginKroData store;
    LoginResultInfo result;
    result.corpConfigInfo.adminType = c.adminType;
    // Starts from the opposite of the expected value, so the check at the end passes only if the
    // setter really wrote the field.
    result.corpConfigInfo.isCorpEnableInvitation = !c.expected;
    store.setLoginResultInfo(&result);
    // The return value is the decision that was made, and the same decision is what the store now
    // holds.
    EXPECT_EQ(store.setCorpInvitationSetting(c.enable, c.rule), c.expected)
        << c.enable << " " << c.rule << " " << c.adminType;
    EXPECT_EQ(store.getCorpConfigInfo().isCorpEnableInvitation, c.expected);
  }
}

TEST(LoginKroDataSettersTest, CorporateAndUserSwitches) {
  LoginKroData store;
  store.setVmrPkgCount(10, 4);
  store.setAllowGuestStartConf(false, 15);
  // These switches take an integer, and any value but 0 turns them on: 2 and -1 are used here, not
  // just 1.
  store.setEnableShiMoDocsApplication(2);
  store.setDisplayShiMoDocument(-1);
  store.setCorpEnableDataconfRTN(1);
  store.setMessageDisplayTime(30);
  store.setRenderMode(3);
  store.setOnlineLinkageNotification(false);
  // This is a copy taken now; later setter calls do not reach it, which is why it is fetched again
  // after the switches are turned off.
  CorpConfigInfo corp = store.getCorpConfigInfo();
  EXPECT_EQ(corp.vmrPkgCount, 10);
  EXPECT_EQ(corp.vmrPkgUsedCount, 4);
  EXPECT_FALSE(corp.allowGuestStartConf);
  EXPECT_EQ(corp.joinBeforeHostTime, 15);
  EXPECT_TRUE(corp.enableShiMoDocsApplication);
  EXPECT_TRUE(corp.isDisplayShiMoDocument);
  EXPECT_TRUE(corp.corpEnableDataconfRTN);
  EXPECT_EQ(corp.messageDisplayTime, 30);
  EXPECT_EQ(corp.rendermode, 3);
  EXPECT_FALSE(store.getUserConfigInfo().onlineLinkageNotification);

  // Turning the switches off again shows that the setters write both values and do not only switch
  // on.
  store.setEnableShiMoDocsApplication(0);
  store.setDisplayShiMoDocument(0);
  store.setCorpEnableDataconfRTN(0);
  corp = store.getCorpConfigInfo();
  EXPECT_FALSE(corp.enableShiMoDocsApplication);
  EXPECT_FALSE(corp.isDisplayShiMoDocument);
  EXPECT_FALSE(corp.corpEnableDataconfRTN);
}

// The setters log the old and the new address, both masked. The checks look for the masked texts
// and also make sure that the full ones appear nowhere in the captured log.
TEST(LoginKroDataSettersTest, AddressSettersLogMaskedOldAndNewValues) {
  commonlib_testing::ScopedLogLevel level(LOG_LEVEL_INFO);
  commonlib_testing::LogCapture capture;
  LoginKroData store;
  LoginResultInfo result;
  result.localIp = "10.0.0.9";
  store.setLoginResultInfo(&result);

  store.setRealHttpProxyUrl("172.16.5.20");
  // The second call gives the log line a non-empty old value, so the masking of both sides can be
  // checked.
  store.setRealHttpProxyUrl("172.16.5.21");
  store.setRealSipAddr("sip-private-id-778899");
  store.clearLocalIp();
  store.setLoginResultBestDetectIndex(3);
  store.setLoginResultUserStatus(7);

  EXPECT_EQ(store.getRealHttpProxyUrl(), "172.16.5.21");
  EXPECT_EQ(store.getRealSipAddr(), "sip-private-id-778899");
  EXPECT_EQ(store.getLocalIp(), "");
  EXPECT_EQ(store.getLoginResultBestDetectIndex(), 3);
  EXPECT_EQ(store.getLoginResultInfo()->ucStatus, 7);

  EXPECT_TRUE(capture.contains("old httpProxyUrl = " + LogStream::FilterWord("172.16.5.20", 6) +
                               " , new httpProxyUrl = " + LogStream::FilterWord("172.16.5.21", 6)));
  // Nothing was set before, so the old value prints as empty and leaves two spaces in the text.
  // This address is masked with width 5, the proxy above with 6, and the expected text has to use
  // the same widths.
  EXPECT_TRUE(capture.contains("old sipAddr =  , new sipAddr = " + LogStream::FilterWord("sip-private-id-778899", 5)));
  EXPECT_FALSE(capture.contains("172.16.5.21"));
  EXPECT_FALSE(capture.contains("sip-private-id-778899"));
  EXPECT_TRUE(capture.contains("index = 3"));
  EXPECT_TRUE(capture.contains("ucStatus = 7"));
}

// Only the logging-in state makes isKroLogining true; the logged-in state, which has the value 2,
// does not.
TEST(LoginKroDataSettersTest, StateAndRetryIndex) {
  LoginKroData store;
  store.setKroState(LOGINLOGIC_E_KRO_STATUS_LOGINING);
  EXPECT_TRUE(store.isKroLogining());
  store.setKroState(LOGINLOGIC_E_KRO_STATUS_LOGIN_ED);
  EXPECT_FALSE(store.isKroLogining());
  EXPECT_EQ(store.getKroState(), 2);
  store.setRetryIndex(3);
  EXPECT_EQ(store.getRetryIndex(), 3);
  // The index is set to the given value, not counted up, so a caller can start over by passing 0.
  store.setRetryIndex(0);
  EXPECT_EQ(store.getRetryIndex(), 0);
}

}  // namespace
}  // namespace loginlogic

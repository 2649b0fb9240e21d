// The gateway login request: defaults, full copies and clones, the behaviour of
// a clone when memory runs out, wiping on destruction, and a log line that never
// shows a secret.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "loginlogic_kro_info.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

namespace {

// Non-throwing allocations of this thread fail while this is above zero.
thread_local int t_failNothrowAllocations = 0;

// Scoped switch for the counter. The destructor sets it to zero, so failures that the code did not
// use up cannot reach a later test. It does not restore an earlier value, so guards must not be
// nested: the end of the inner one would also end the outer one.
struct FailNothrowAllocations {
  explicit FailNothrowAllocations(int count) { t_failNothrowAllocations = count; }
  ~FailNothrowAllocations() { t_failNothrowAllocations = 0; }
};

}  // namespace

// Forward to the ordinary forms, so sanitizers still pair every allocation.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Each refused request uses up one count. With a count of 1 the first non-throwing request gets
  // null and the next one succeeds. The ordinary throwing form never looks at the counter, so
  // strings and containers keep working while a failure is pending.
  if (t_failNothrowAllocations > 0) {
    --t_failNothrowAllocations;
    return nullptr;
  }
  // The operator is noexcept, so a bad_alloc leaving it would end the process. Callers of this
  // form expect null instead.
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace loginlogic {
namespace {

// Distinct values for every member; the secrets are recognisable markers.
const char kPassword[] = "PROTECTED-PASSWORD-0001";
// No marker is contained in another, so a marker found in the log line points to exactly one
// member.
const char kProxyPassword[] = "PROTECTED-PROXY-PW-0002";
const char kAuthCode[] = "AUTH-CODE-SECRET-0003";
const char kAccessToken[] = "ACCESS-TOKEN-SECRET-0004-abcdef";
const char kRegisterToken[] = "REGISTER-TOKEN-SECRET-0005";
const char kThirdPartyToken[] = "THIRD-PARTY-TICKET-0006";
const char kThirdUserInfoKey[] = "THIRD-USER-INFO-KEY-0007";
const char kZamvelCredential[] = "ZAMVEL-CREDENTIAL-0008";
const char kZamvelBindToken[] = "ZAMVEL-BIND-TOKEN-0009";
const char kZamvelSkipNonce[] = "ZAMVEL-SKIP-NONCE-0010";
const char kWeChatToken[] = "WECHAT-TOKEN-0011";
const char kAnonymousToken[] = "ANONYMOUS-TOKEN-0012";
const char kSsoCode[] = "SSO-CODE-0013";
const char kSignature[] = "APP-SIGNATURE-0014-xyz";
const char kNonce[] = "APP-NONCE-0015-xyzuvw";
const char kSkipNonce[] = "SKIP-NONCE-0016-xyzuvw";

// Builds the same record on every call, so a test can compare its object with a fresh FilledInfo()
// as an untouched reference. The values avoid zero, false and empty, which makes a member dropped
// by a copy visible. A member added to the record needs a line here and one in ExpectSame,
// otherwise losing it goes unnoticed.
LoginKroInfo FilledInfo() {
  LoginKroInfo info;
  info.loginFlag = 1;
  info.username = "alice.example";
  info.password = kPassword;
  info.loginPort = 8443;
  info.loginUserAgent = "agent/1.0";
  info.softwareType = "soft-pc";
  info.localIp = "192.168.10.23";
  info.isVerify = 1;
  info.caPath = "/etc/certs/ca.pem";
  info.enterForegroundCount = 3;
  info.userLoginFlag = true;
  info.loginIntent = true;
  info.autoReTryWhenLoginTimeout = 1;
  info.isNeedModifyPwd = 1;
  info.registerToken = kRegisterToken;
  info.corpId = "corp-42";
  info.proxy = ProxyInfo("10.20.30.40", 3128, "proxyuser", SecureString(kProxyPassword));
  info.loginKroAuthType = 17;
  info.nextAuthType = 11;
  info.authCode = AuthCodeAuthorizeInfo(SecureString(kAuthCode), "device-9");
  info.appIdInfo.m_signature = kSignature;
  info.appIdInfo.m_appId = "app-id-1234567890";
  info.appIdInfo.m_corpId = "app-corp";
  info.appIdInfo.m_userId = "app-user-123456789";
  info.appIdInfo.m_deptCode = "dept";
  // This value does not fit in 32 bits, so a copy that passes it through an int would change it.
  info.appIdInfo.m_expireTime = 1700000000123LL;
  info.appIdInfo.m_nonce = kNonce;
  // The client types of the different parts run from 5 to 10 without repeats, so a copy that takes
  // the number from the wrong part fails the comparison.
  info.appIdInfo.m_clienType = 5;
  info.appIdInfo.m_userName = "bob.builder";
  info.appIdInfo.m_userEmail = "bob@example.org";
  info.appIdInfo.m_userPhone = "5551234567";
  info.accessTokenInfo.m_authServerType = "weChat";
  info.accessTokenInfo.m_authType = "AuthCode";
  info.accessTokenInfo.m_accessToken = kAccessToken;
  info.accessTokenInfo.m_clientType = 6;
  info.accessTokenInfo.m_domain = "login.example";
  info.accessTokenInfo.m_nickName = "nicky";
  info.accessTokenInfo.m_userID = "user-id-77777";
  info.zamvelAccountInfo.m_param1 = "zp1";
  info.zamvelAccountInfo.m_credential = kZamvelCredential;
  info.zamvelAccountInfo.m_clientType = 7;
  info.zamvelBindingInfo.m_bindToken = kZamvelBindToken;
  info.zamvelBindingInfo.m_name = "zbind";
  info.zamvelSkipNonceInfo.m_skipNonce = kZamvelSkipNonce;
  info.zamvelSkipNonceInfo.m_clientType = 8;
  info.skipNonceInfo.m_skipNonce = kSkipNonce;
  info.skipNonceInfo.m_clientType = 9;
  info.weChatMessage.token = kWeChatToken;
  info.weChatMessage.param1 = "wx1";
  info.bindAnonymous.token = kAnonymousToken;
  info.bindAnonymous.param4 = "anon4";
  info.bindSsoInfo.m_clientType = 10;
  info.bindSsoInfo.code = kSsoCode;
  info.bindSsoInfo.domain = "sso.example";
  info.bindSsoInfo.isAgreedSignPrivacy = true;
  info.isLargeTicket = 1;
  info.thirdPartyAuthToken = kThirdPartyToken;
  info.loginAddress = "gw.example.com";
  // The two numbers differ so that a copy which swaps accessType and netConnectType is noticed.
  info.networkMode = NetworkModeParam(2, 3);
  info.networkMode.accessAddress = "access.example";
  info.regionName = "region-east";
  info.confMode = "05";
  info.isMobileSLogin = true;
  info.m_ThirdUserInfoKey = kThirdUserInfoKey;
  info.logoutSn = 12;
  info.isRefreshToGlobal = true;
  info.isRefreshAccessToken = true;
  return info;
}

// Every member of the two records, compared one by one. `withAccessAddress`:
// a copy assignment leaves the network mode's address of the target alone.
void ExpectSame(const LoginKroInfo& a, const LoginKroInfo& b, bool withAccessAddress = true) {
  // The checks are EXPECT, not ASSERT, so one run reports each member that differs instead of
  // stopping at the first. The reported position lies in this helper, so the name of the running
  // test has to tell which comparison failed.
  EXPECT_EQ(a.loginFlag, b.loginFlag);
  EXPECT_EQ(a.username, b.username);
  EXPECT_EQ(a.password, b.password);
  EXPECT_EQ(a.loginPort, b.loginPort);
  EXPECT_EQ(a.loginUserAgent, b.loginUserAgent);
  EXPECT_EQ(a.softwareType, b.softwareType);
  EXPECT_EQ(a.localIp, b.localIp);
  EXPECT_EQ(a.isVerify, b.isVerify);
  EXPECT_EQ(a.caPath, b.caPath);
  EXPECT_EQ(a.enterForegroundCount, b.enterForegroundCount);
  EXPECT_EQ(a.userLoginFlag, b.userLoginFlag);
  EXPECT_EQ(a.loginIntent, b.loginIntent);
  EXPECT_EQ(a.autoReTryWhenLoginTimeout, b.autoReTryWhenLoginTimeout);
  EXPECT_EQ(a.isNeedModifyPwd, b.isNeedModifyPwd);
  EXPECT_EQ(a.registerToken, b.registerToken);
  EXPECT_EQ(a.corpId, b.corpId);
  // The proxy is compared through its own equal method, so this check is only as strict as that
  // method.
  EXPECT_TRUE(a.proxy.equal(b.proxy));
  EXPECT_EQ(a.loginKroAuthType, b.loginKroAuthType);
  EXPECT_EQ(a.nextAuthType, b.nextAuthType);
  EXPECT_EQ(a.authCode.m_authCode, b.authCode.m_authCode);
  EXPECT_EQ(a.authCode.m_deviceId, b.authCode.m_deviceId);
  EXPECT_EQ(a.appIdInfo.m_signature, b.appIdInfo.m_signature);
  EXPECT_EQ(a.appIdInfo.m_appId, b.appIdInfo.m_appId);
  EXPECT_EQ(a.appIdInfo.m_corpId, b.appIdInfo.m_corpId);
  EXPECT_EQ(a.appIdInfo.m_userId, b.appIdInfo.m_userId);
  EXPECT_EQ(a.appIdInfo.m_deptCode, b.appIdInfo.m_deptCode);
  EXPECT_EQ(a.appIdInfo.m_expireTime, b.appIdInfo.m_expireTime);
  EXPECT_EQ(a.appIdInfo.m_nonce, b.appIdInfo.m_nonce);
  EXPECT_EQ(a.appIdInfo.m_clienType, b.appIdInfo.m_clienType);
  EXPECT_EQ(a.appIdInfo.m_userName, b.appIdInfo.m_userName);
  EXPECT_EQ(a.appIdInfo.m_userEmail, b.appIdInfo.m_userEmail);
  EXPECT_EQ(a.appIdInfo.m_userPhone, b.appIdInfo.m_userPhone);
  EXPECT_EQ(a.accessTokenInfo.m_authServerType, b.accessTokenInfo.m_authServerType);
  EXPECT_EQ(a.accessTokenInfo.m_authType, b.accessTokenInfo.m_authType);
  EXPECT_EQ(a.accessTokenInfo.m_accessToken, b.accessTokenInfo.m_accessToken);
  EXPECT_EQ(a.accessTokenInfo.m_clientType, b.accessTokenInfo.m_clientType);
  EXPECT_EQ(a.accessTokenInfo.m_domain, b.accessTokenInfo.m_domain);
  EXPECT_EQ(a.accessTokenInfo.m_nickName, b.accessTokenInfo.m_nickName);
  EXPECT_EQ(a.accessTokenInfo.m_userID, b.accessTokenInfo.m_userID);
  EXPECT_EQ(a.zamvelAccountInfo.m_param1, b.zamvelAccountInfo.m_param1);
  EXPECT_EQ(a.zamvelAccountInfo.m_credential, b.zamvelAccountInfo.m_credential);
  EXPECT_EQ(a.zamvelAccountInfo.m_clientType, b.zamvelAccountInfo.m_clientType);
  EXPECT_EQ(a.zamvelBindingInfo.m_bindToken, b.zamvelBindingInfo.m_bindToken);
  EXPECT_EQ(a.zamvelBindingInfo.m_name, b.zamvelBindingInfo.m_name);
  EXPECT_EQ(a.zamvelSkipNonceInfo.m_skipNonce, b.zamvelSkipNonceInfo.m_skipNonce);
  EXPECT_EQ(a.zamvelSkipNonceInfo.m_clientType, b.zamvelSkipNonceInfo.m_clientType);
  EXPECT_EQ(a.skipNonceInfo.m_skipNonce, b.skipNonceInfo.m_skipNonce);
  EXPECT_EQ(a.skipNonceInfo.m_clientType, b.skipNonceInfo.m_clientType);
  EXPECT_EQ(a.weChatMessage.token, b.weChatMessage.token);
  EXPECT_EQ(a.weChatMessage.param1, b.weChatMessage.param1);
  EXPECT_EQ(a.bindAnonymous.token, b.bindAnonymous.token);
  EXPECT_EQ(a.bindAnonymous.param4, b.bindAnonymous.param4);
  EXPECT_EQ(a.bindSsoInfo.m_clientType, b.bindSsoInfo.m_clientType);
  EXPECT_EQ(a.bindSsoInfo.code, b.bindSsoInfo.code);
  EXPECT_EQ(a.bindSsoInfo.domain, b.bindSsoInfo.domain);
  EXPECT_EQ(a.bindSsoInfo.isAgreedSignPrivacy, b.bindSsoInfo.isAgreedSignPrivacy);
  EXPECT_EQ(a.isLargeTicket, b.isLargeTicket);
  EXPECT_EQ(a.thirdPartyAuthToken, b.thirdPartyAuthToken);
  EXPECT_EQ(a.loginAddress, b.loginAddress);
  EXPECT_EQ(a.networkMode.accessType, b.networkMode.accessType);
  EXPECT_EQ(a.networkMode.netConnectType, b.networkMode.netConnectType);
  // With false the address is skipped, not required to differ. A caller that passes false has to
  // check the value in the target itself.
  if (withAccessAddress) {
    EXPECT_EQ(a.networkMode.accessAddress, b.networkMode.accessAddress);
  }
  EXPECT_EQ(a.regionName, b.regionName);
  EXPECT_EQ(a.confMode, b.confMode);
  EXPECT_EQ(a.isMobileSLogin, b.isMobileSLogin);
  EXPECT_EQ(a.m_ThirdUserInfoKey, b.m_ThirdUserInfoKey);
  EXPECT_EQ(a.logoutSn, b.logoutSn);
  EXPECT_EQ(a.isRefreshToGlobal, b.isRefreshToGlobal);
  EXPECT_EQ(a.isRefreshAccessToken, b.isRefreshAccessToken);
}

// Checks a sample of the members after default construction. The numbers and flags matter most
// here: a string starts empty by itself, while a plain integer or bool without an initialiser
// would hold an arbitrary value.
TEST(LoginKroInfoTest, DefaultRecordIsEmpty) {
  const LoginKroInfo info;
  EXPECT_EQ(info.loginFlag, 0);
  EXPECT_EQ(info.loginKroAuthType, 0);
  EXPECT_EQ(info.nextAuthType, 0);
  EXPECT_EQ(info.loginPort, 0);
  EXPECT_EQ(info.logoutSn, 0);
  EXPECT_FALSE(info.loginIntent);
  EXPECT_FALSE(info.isMobileSLogin);
  EXPECT_FALSE(info.isRefreshAccessToken);
  EXPECT_TRUE(info.username.empty());
  EXPECT_TRUE(info.password.empty());
  EXPECT_TRUE(info.registerToken.empty());
  EXPECT_TRUE(info.thirdPartyAuthToken.empty());
  EXPECT_TRUE(info.loginAddress.empty());
  EXPECT_TRUE(info.proxy.m_strProxyServer.empty());
  EXPECT_EQ(info.proxy.m_iProxyPort, 0);
  EXPECT_TRUE(info.accessTokenInfo.m_accessToken.empty());
}

// Runs one filled source through the three ways of duplicating a record: copy constructor,
// assignment and Clone. The source is const, so none of them may need to change it.
TEST(LoginKroInfoTest, CopiesAndClonesCarryEveryMember) {
  const LoginKroInfo source = FilledInfo();

  const LoginKroInfo copied(source);
  ExpectSame(copied, source);

  LoginKroInfo assigned;
  // The target gets an address of its own first. Only then can the last check of this block tell a
  // kept address from one copied from the source (access.example) or one cleared to empty.
  assigned.networkMode.accessAddress = "kept.example";
  assigned = source;
  ExpectSame(assigned, source, false);
  EXPECT_EQ(assigned.networkMode.accessAddress, "kept.example");

  // Clone hands over a raw pointer that the caller must free, so the unique_ptr takes it at once.
  // The null check is an ASSERT because the next line dereferences the clone.
  std::unique_ptr<LoginKroInfo> clone(source.Clone());
  ASSERT_NE(clone, nullptr);
  ExpectSame(*clone, source);
  // The clone owns its texts: changing it leaves the source alone.
  clone->username = "changed";
  clone->password = "changed";
  EXPECT_EQ(source.username, "alice.example");
  EXPECT_EQ(source.password, kPassword);
}

// Covers two risks of assignment: remains of the old secrets in a target that was already filled,
// and a source that is the target itself.
TEST(LoginKroInfoTest, AssigningOverOlderSecretsAndToItself) {
  LoginKroInfo target = FilledInfo();
  target.registerToken = std::string(60, 'R');  // longer than the new value
  LoginKroInfo shorter;
  shorter.registerToken = "short";
  target = shorter;
  EXPECT_EQ(target.registerToken, "short");
  // The password and access token of the source are empty and must still replace the filled ones.
  // An assignment that skipped empty members would leave the old secrets in the target.
  EXPECT_TRUE(target.password.empty());
  EXPECT_TRUE(target.accessTokenInfo.m_accessToken.empty());

  LoginKroInfo self = FilledInfo();
  // The reference leads to the same object without a literal self = self, which compilers warn
  // about.
  LoginKroInfo& alias = self;
  self = alias;
  // An assignment that wipes the target before reading the source would have emptied the record by
  // now, and this comparison with a fresh one would fail.
  ExpectSame(self, FilledInfo());
}

// Clone has to report a lack of memory by returning null. The test depends on Clone using the
// non-throwing form of new: with the ordinary form the guard would have no effect, a real clone
// would come back and the null check would fail.
TEST(LoginKroInfoTest, FailedCloneGivesNullAndLeavesSourceAlone) {
  const LoginKroInfo source = FilledInfo();
  LoginKroInfo* clone = nullptr;
  {
    // One failure is enough, because the first non-throwing request made inside Clone is the one
    // refused. The inner block ends the guard before the checks, so they run with normal
    // allocation.
    FailNothrowAllocations failing(1);
    clone = source.Clone();
  }
  EXPECT_EQ(clone, nullptr);
  ExpectSame(source, FilledInfo());
}

// Starts from a filled record, so each setter has to replace an existing value and not just fill
// an empty one.
TEST(LoginKroInfoTest, SettersReplaceTheirMember) {
  LoginKroInfo info = FilledInfo();
  info.SetUserName("uid-from-middle-ground");
  info.SetThirdPartyAuthToken("crypt-token");
  info.SetLoginAddress("meeting.example");
  info.SetRegisterToken("refresh-token");
  // An empty SecureString is a valid argument and clears the stored password.
  info.setPassword(SecureString());
  EXPECT_EQ(info.username, "uid-from-middle-ground");
  EXPECT_EQ(info.thirdPartyAuthToken, "crypt-token");
  EXPECT_EQ(info.loginAddress, "meeting.example");
  EXPECT_EQ(info.registerToken, "refresh-token");
  EXPECT_TRUE(info.password.empty());

  // The setters above must not touch the neighbouring parts, so these getters still return the
  // tokens that FilledInfo put in.
  EXPECT_EQ(info.getBindAnonymous().token, kAnonymousToken);
  EXPECT_EQ(info.getBindWeChatMessage().token, kWeChatToken);
  EXPECT_EQ(info.getBindSSOAuthInfo().code, kSsoCode);
  EXPECT_TRUE(info.getProxyInfo().equal(info.proxy));
}

// Searches the raw bytes of the buffer, without regard to member borders. The terminating zero of
// the needle is not part of the search. An empty needle would count as found, so callers must pass
// real text.
bool StorageHolds(const unsigned char* storage, size_t size, const std::string& needle) {
  const auto* begin = reinterpret_cast<const char*>(storage);
  return std::search(begin, begin + size, needle.begin(), needle.end()) != begin + size;
}

// The record is built by placement new in a buffer owned by the test, because those bytes may
// still be read after the destructor has run. Memory already given back to the heap could not be
// inspected this way, so the test covers only text stored inside the record.
TEST(LoginKroInfoTest, DestructionWipesShortSecretsInsideTheRecord) {
  // Short texts live inside the string objects, so they would survive in the
  // record's own storage unless the destructor wipes them.
  const std::vector<std::string> secrets = {"pw-71a", "rt-72b", "tp-73c", "uk-74d", "ac-75e", "at-76f"};
  // A plain byte array has no alignment guarantee beyond one byte. Without alignas, constructing
  // the record here would be undefined behaviour.
  alignas(LoginKroInfo) unsigned char storage[sizeof(LoginKroInfo)];
  auto* info = new (storage) LoginKroInfo;
  info->password = secrets[0].c_str();
  info->registerToken = secrets[1];
  info->thirdPartyAuthToken = secrets[2];
  info->m_ThirdUserInfoKey = secrets[3];
  info->authCode.m_authCode = secrets[4].c_str();
  info->accessTokenInfo.m_accessToken = secrets[5];
  // Each secret must be visible before destruction. If a string class kept these six characters on
  // the heap, the later search would find nothing whether or not the destructor wipes, so the test
  // stops here instead of passing without proof.
  for (const std::string& secret : secrets) {
    ASSERT_TRUE(StorageHolds(storage, sizeof storage, secret)) << secret;
  }
  // The buffer did not come from new, so the destructor is called directly and nothing is deleted.
  // From here on only the bytes are read, not the record.
  info->~LoginKroInfo();
  for (const std::string& secret : secrets) {
    EXPECT_FALSE(StorageHolds(storage, sizeof storage, secret)) << secret;
  }
}

// Logs the record and returns the first captured line that holds the request prefix, so other
// messages caught at the same time do not disturb the callers.
std::string LogLineOf(const LoginKroInfo& info) {
  // The level and the capture must both be in place before toInfoLog runs. With a stricter level
  // the line could be dropped before it reaches the capture.
  commonlib_testing::ScopedLogLevel level(LOG_LEVEL_INFO);
  commonlib_testing::LogCapture capture;
  info.toInfoLog();
  for (const std::string& line : capture.lines()) {
    if (line.find("LoginKroInfo loginFlag = ") != std::string::npos) {
      return line;
    }
  }
  // A function that returns a value cannot use the fatal gtest macros, so the failure is recorded
  // and an empty text returned. The test is then marked failed even if the caller only checks that
  // something is absent.
  ADD_FAILURE() << "no request line was logged";
  return std::string();
}

// Combines checks for absent text with checks for expected text. The absent ones alone would also
// pass on a line that had lost its fields.
TEST(LoginKroInfoTest, LogLineShowsNoSecret) {
  const LoginKroInfo info = FilledInfo();
  const std::string line = LogLineOf(info);

  for (const char* secret : {kPassword, kProxyPassword, kAuthCode, kAccessToken, kRegisterToken, kThirdPartyToken,
                             kThirdUserInfoKey, kZamvelCredential, kZamvelBindToken, kZamvelSkipNonce, kWeChatToken,
                             kAnonymousToken, kSsoCode, kSignature, kNonce, kSkipNonce}) {
    EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
  }
  // Neither the other texts of the account, binding and skip-nonce parts.
  for (const char* text : {"zp1", "zbind", "wx1", "anon4", "sso.example"}) {
    EXPECT_EQ(line.find(text), std::string::npos) << text;
  }
  // Only the size of the access token may appear. The marker has 31 characters, so the line must
  // contain ", m_accessToken.length = 31".
  EXPECT_NE(line.find(", m_accessToken.length = " + std::to_string(std::string(kAccessToken).size())),
            std::string::npos);
  // The expected text comes from the same FilterWord call, so the test fixes which filter number a
  // member uses, 8 for these three, but not what the masked text looks like. A change inside
  // FilterWord does not break it.
  EXPECT_NE(line.find(", registerToken = " + LogStream::FilterWord(kRegisterToken, 8)), std::string::npos);
  EXPECT_NE(line.find(", thirdPartyAuthToken = " + LogStream::FilterWord(kThirdPartyToken, 8)), std::string::npos);
  EXPECT_NE(line.find(", m_ThirdUserInfoKey = " + LogStream::FilterWord(kThirdUserInfoKey, 8)), std::string::npos);
  // Personal data goes through the filter of its kind; plain values stay.
  EXPECT_NE(line.find(", username = " + LogStream::FilterWord("alice.example", 2)), std::string::npos);
  EXPECT_NE(line.find(", localIp = " + LogStream::FilterWord("192.168.10.23", 3)), std::string::npos);
  EXPECT_NE(line.find(", proxy_addr = " + LogStream::FilterWord("10.20.30.40", 7)), std::string::npos);
  EXPECT_NE(line.find(", caPath = " + LogStream::FilterWord("/etc/certs/ca.pem", 4)), std::string::npos);
  // The checks above would also pass if FilterWord returned its input unchanged. These two make
  // sure that the raw user name and local address are really gone.
  EXPECT_EQ(line.find("alice.example"), std::string::npos);
  EXPECT_EQ(line.find("192.168.10.23"), std::string::npos);
  EXPECT_NE(line.find(", loginAddress = gw.example.com"), std::string::npos);
  EXPECT_NE(line.find(", loginUserAgent = agent/1.0"), std::string::npos);
  EXPECT_NE(line.find(", m_domain = login.example"), std::string::npos);
}

// Fixes the relative order of the labels. The search only moves forward, so a new label between
// two listed ones is accepted, while a removed, renamed or moved one fails.
TEST(LoginKroInfoTest, LogLineKeepsItsLabelOrder) {
  const std::string line = LogLineOf(FilledInfo());
  // The label ", m_clientType = " is listed twice on purpose, once after the access token length
  // and once after m_skipNonce. The labels m_userID and m_userId are also two separate entries,
  // because the search is case-sensitive.
  const char* labels[] = {
      "LoginKroInfo loginFlag = ", ", loginIntent = ", ", username = ", ", loginKroAuthType = ",
      ", isLargeTicket = ", ", isNeedModifyPwd = ", ", thirdPartyAuthToken = ", ", loginAddress = ",
      ", loginPort = ", ", loginUserAgent = ", ", softwareType = ", ", localIp = ", ", enterForegroundCount = ",
      ", autoReTryWhenLoginTimeout = ", ", proxy_addr = ", ", proxy_port = ", ", proxy_account = ", ", isVerify = ",
      ", caPath = ", ", m_authServerType = ", ", m_authType = ", ", m_accessToken.length = ", ", m_clientType = ",
      ", m_domain = ", ", m_nickName = ", ", m_userID = ", ", m_signature = ", ", m_appId = ", ", m_userId = ",
      ", m_expireTime = ", ", m_nonce = ", ", m_clienType = ", ", m_userName = ", ", m_userEmail = ",
      ", m_userPhone = ", ", registerToken = ", ", m_skipNonce = ", ", m_clientType = ", ", accessType = ",
      ", m_ThirdUserInfoKey = ", ", logoutSn = ", ", isRefreshToGlobal = ",
  };
  size_t from = 0;
  for (const char* label : labels) {
    const size_t at = line.find(label, from);
    // A fatal check, because the next start position is computed from this one. Going on from npos
    // would wrap around and give misleading results for the remaining labels.
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << label << " in " << line;
    // Continues behind the whole label, so a repeated label needs a second occurrence. The first
    // label has 25 characters: found at position 10, it moves the start of the next search to 35.
    from = at + std::string(label).size();
  }
}

// Empty members keep their label and separator, so the shape of the line does not depend on the
// content. For the user name this also shows that masking an empty text adds nothing.
TEST(LoginKroInfoTest, DefaultRecordLogsEmptyValues) {
  const std::string line = LogLineOf(LoginKroInfo());
  EXPECT_NE(line.find("LoginKroInfo loginFlag = 0, "), std::string::npos);
  EXPECT_NE(line.find(", username = , "), std::string::npos);
  EXPECT_NE(line.find(", m_accessToken.length = 0, "), std::string::npos);
}

}  // namespace
}  // namespace loginlogic

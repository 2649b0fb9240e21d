// The plain-record interface: its records (defaults, value constructors,
// comparisons, the middle-ground part's offsets), the slot order of its three
// interfaces, the conversions to and from the facade's classes, the global
// adapter's routing, and the operations that answer without the login logic.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "loginlogic_config_records.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_kro_result.h"
#include "loginlogic_obj.h"
#include "loginlogic_obj_impl.h"
#include "loginlogic_query_records.h"
#include "loginlogic_rs_cache.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "rs_test_support.h"

namespace {

using namespace loginlogic;

// The slot of a virtual operation in its class's dispatch table (the ABI keeps
// 1 + the byte offset in the pointer to member).
template <class F>
size_t SlotOf(F member) {
  // A pointer to a data member is a single word, so this stops the template from being used with
  // one. The copy below would otherwise read past it.
  static_assert(sizeof(F) == 2 * sizeof(void*), "a pointer to a member function");
  // Only the first word of the pointer is read. The second holds the adjustment of the object's
  // address, which says nothing about the slot.
  uintptr_t raw = 0;
  std::memcpy(&raw, &member, sizeof(raw));
  // With 8-byte pointers the third virtual operation is stored as 1 + 2 * 8 = 17, and (17 - 1) / 8
  // gives slot 2; the first is stored as 1 and gives 0. The sum holds for virtual members alone: a
  // plain member function stores its code address here.
  return (raw - 1) / sizeof(void*);
}

// A compiled host calls these operations by their number in the dispatch table, not by name.
// Moving or inserting a declaration would still compile, yet an already built host would then land
// in a different operation.
TEST(PlainRecordLayoutTest, InterfacesKeepTheirSlotOrder) {
  using I = LoginObjMgrInterface;
  // The position in this list is the expected slot, so setLogPath must be 0, the three logins 5 to
  // 7 and setRsRequestInfo 14. The overloads of login and networkChange need a cast to their exact
  // signature, since their name alone does not select one member.
  const std::vector<size_t> slots = {
      SlotOf(&I::setLogPath),
      SlotOf(&I::init),
      SlotOf(&I::setKroHttpHeader),
      SlotOf(&I::stopMsgThread),
      SlotOf(&I::setDomainIpPair),
      SlotOf(static_cast<int32_t (I::*)(AuthorizeInfoEnhanceObj*, ProxyInfoObj*, CompletedCallbackObj*)>(&I::login)),
      SlotOf(static_cast<int32_t (I::*)(AuthorizeInfoObj*, ProxyInfoObj*, CompletedCallbackObj*)>(&I::login)),
      SlotOf(static_cast<int32_t (I::*)(AuthorizeInfoObj*, CompletedCallbackObj*)>(&I::login)),
      SlotOf(&I::logout),
      SlotOf(&I::handlerMiddleGroundToken),
      SlotOf(static_cast<int32_t (I::*)(const char*, ProxyInfoObj*)>(&I::networkChange)),
      SlotOf(static_cast<int32_t (I::*)(const char*)>(&I::networkChange)),
      SlotOf(&I::handlerAccessToken),
      SlotOf(&I::kickout),
      SlotOf(&I::setRsRequestInfo),
      SlotOf(&I::queryFromRs),
      SlotOf(&I::httpSynSendWithRs),
      SlotOf(&I::httpDownloadWithRs),
      SlotOf(&I::freeMemory),
      SlotOf(&I::noOperation),
      SlotOf(&I::enterForeground),
      SlotOf(&I::enterBackground),
      SlotOf(&I::applyVekJsonConfigFromDB),
      SlotOf(&I::getPvxUrl),
      SlotOf(&I::getMsUrl),
      SlotOf(&I::registerSetServerInfo),
      SlotOf(&I::registerRequestVerifyCode),
      SlotOf(&I::requestSlider),
      SlotOf(&I::checkSlider),
      SlotOf(&I::memberPreVerify),
      SlotOf(&I::userRegister),
      SlotOf(&I::activeByCode),
      SlotOf(&I::queryActiveQrCode),
      SlotOf(&I::reportSipRegisterStatus),
      SlotOf(&I::queryActiveQrCodeDetail),
      SlotOf(&I::resetPassWord),
      SlotOf(&I::sendVerifyCode),
      SlotOf(&I::checkVerifyCode),
      SlotOf(&I::changeRegisterPwd),
      SlotOf(&I::registerCorp),
      SlotOf(&I::cancelCorp),
  };
  // The check continues after a mismatch: an operation inserted in the middle shows up as a run of
  // failures, and the first number printed is where the order changed.
  for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(i, slots[i]) << "operation " << i;

  using G = GlobalCallbackObj;
  // The host's callback table, from onError at 0 to onRestPassWord at 17. RecordingHost below
  // starts its entries with these same numbers, so a change of order here has to be carried over
  // to that class and to the adapter test's expectations.
  const std::vector<size_t> global = {
      SlotOf(&G::onError),          SlotOf(&G::onLoginStatusInfoChange), SlotOf(&G::onKickout),
      SlotOf(&G::onConfigChange),   SlotOf(&G::onAppCfgChange),          SlotOf(&G::onCorpConfigChange),
      SlotOf(&G::onMaxhubPairCodeChange), SlotOf(&G::onChangeRegisterPwdResult),
      SlotOf(&G::onGetUploadInfoResult),  SlotOf(&G::onRegRequestVerifyCode), SlotOf(&G::onRequestSlider),
      SlotOf(&G::onCheckSlider),    SlotOf(&G::onMemberPreVerify),       SlotOf(&G::onUserRegister),
      SlotOf(&G::onPushUserMessage), SlotOf(&G::onPwdSendVerifyCode),    SlotOf(&G::onPwdCheckVerifyCode),
      SlotOf(&G::onRestPassWord),
  };
  for (size_t i = 0; i < global.size(); ++i) EXPECT_EQ(i, global[i]) << "callback " << i;
  // Both callbacks of a login or logout have an error-free and an error form under different
  // signatures; swapping the slots would make an old host read a result record as an error code.
  EXPECT_EQ(0u, SlotOf(&CompletedCallbackObj::onSuccess));
  EXPECT_EQ(1u, SlotOf(&CompletedCallbackObj::onFailure));
  // No virtual destructor: the objects are exactly their dispatch pointer.
  EXPECT_EQ(sizeof(void*), sizeof(GlobalCallbackObj));
  // A data member added to the interface would also shift the fields of the host classes derived
  // from it, which were laid out when the host was built.
  EXPECT_EQ(sizeof(void*), sizeof(CompletedCallbackObj));
}

// Offsets are counted from the start of the whole record, so a change of size in the login part
// ahead of tenantId fails here too, not just a change among the fields listed.
TEST(PlainRecordLayoutTest, TheMiddleGroundPartFollowsTheLoginRecord) {
  // The offsets are measured on a real object, by subtracting its address from that of the field.
  AuthorizeInfoEnhanceObj record;
  const auto at = [&record](const void* field) {
    return static_cast<size_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&record));
  };
  // The next field listed starts 512 bytes on, at 5552. If tenantId grew by 8 bytes,
  // middleGroundToken would start at 5560 and the following checks would fail, while a host built
  // with the old header would still write at 5552.
  EXPECT_EQ(5040u, at(record.tenantId));
  EXPECT_EQ(5552u, at(record.middleGroundToken));
  EXPECT_EQ(6064u, at(record.middleGroundAddr));
  // A number needs its address taken, whereas the text fields are arrays and turn into a pointer
  // by themselves.
  EXPECT_EQ(7088u, at(&record.middleGroundPort));
  EXPECT_EQ(7096u, at(record.middleGroundAuthCode));
  EXPECT_EQ(7608u, at(record.middleGroundLang));
  EXPECT_EQ(7624u, at(&record.isAnonymous));
  EXPECT_EQ(7632u, at(&record.isJoinConfByLink));
  EXPECT_EQ(7636u, at(record.clientVersion));
}

// A host may fill in just the fields it cares about, so the untouched ones must already hold
// usable values. The value constructors are then checked for what they set and for what they leave
// blank.
TEST(PlainRecordValuesTest, DefaultsAndValueConstructors) {
  const AuthorizeInfoObj blank;
  EXPECT_EQ(443, blank.loginPort);
  EXPECT_EQ(1, blank.isVerify);  // verified unless the host says 0
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, blank.authType);
  EXPECT_STREQ("", blank.userName);
  EXPECT_EQ(0u, blank.appIdAuthInfo.expireTime);
  // Address resolution has its own record and so its own default; certificate settings of the
  // login record do not reach it through this constructor.
  EXPECT_EQ(1, RSRequestInfoObj().isVerify);

  commonlib_testing::LogCapture log;
  // 300 characters are more than userName can take, while the other texts passed below fit.
  const std::string longName(300, 'n');
  const AuthorizeInfoObj account(7, true, longName.c_str(), "pw", 0, "/ca", "gw.test", 8443, 1, "10.0.0.2", "rt");
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_ACCOUNT, account.authType);
  // A text that does not fit leaves its field empty instead of cut short, and the constructor
  // carries on: password, port and register token below are still filled in. The log line is the
  // one sign of the loss, because a constructor returns no code.
  EXPECT_STREQ("", account.userName);
  EXPECT_STREQ("pw", account.password);
  EXPECT_EQ(8443, account.loginPort);
  EXPECT_STREQ("rt", account.registerToken);
  EXPECT_TRUE(log.contains("secure func return err: "));

  AppIdAuthorizeInfoObj app;
  std::strcpy(app.appId, "app-1");
  // The value is beyond 4294967295, the largest 32-bit number, so a copy through a narrower type
  // would change it and fail the comparison below.
  app.expireTime = 1234567890123ull;
  // This constructor is given the authentication type and the application's record instead of a
  // user name and password, so userName has to stay blank.
  const AuthorizeInfoObj appLogin(3, false, LOGINLOGIC_E_AUTH_TYPE_APPID, 1, "", "gw", 443, 0, "", app, "");
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_APPID, appLogin.authType);
  EXPECT_STREQ("app-1", appLogin.appIdAuthInfo.appId);
  EXPECT_EQ(1234567890123ull, appLogin.appIdAuthInfo.expireTime);
  EXPECT_STREQ("", appLogin.userName);

  // These defaults are not zero: a corporate record cleared to zero bytes would differ from a
  // freshly constructed one in all three fields.
  const LoginCorpConfigObj corp;
  EXPECT_EQ(1, corp.supportVad);
  EXPECT_EQ(-1, corp.adminType);
  EXPECT_EQ(-1, corp.userType);
}

TEST(PlainRecordValuesTest, ComparisonsLookAtTheFieldsThatMatter) {
  const ProxyInfoObj a("10.0.0.1", 3128, "acc", "pw1");
  // The two records are separate objects with their own copies of the texts, so equality has to
  // come from the contents. The next two lines change the password and then the port, one at a
  // time.
  EXPECT_TRUE(a.equal(ProxyInfoObj("10.0.0.1", 3128, "acc", "pw1")));
  EXPECT_FALSE(a.equal(ProxyInfoObj("10.0.0.1", 3128, "acc", "pw2")));
  EXPECT_FALSE(a.equal(ProxyInfoObj("10.0.0.1", 3129, "acc", "pw1")));

  // Each row changes one field of a default record. True in the last column means that equal()
  // does not look at the field: two records that differ in refreshToken or userName still count as
  // the same, while a new kroToken or accessStatus makes them differ.
  struct Case {
    const char* name;
    std::function<void(LoginStatusInfoObj&)> change;
    bool equal;
  } cases[] = {
      {"selfCorpId", [](LoginStatusInfoObj& r) { std::strcpy(r.selfCorpId, "x"); }, true},
      {"privacyVersion", [](LoginStatusInfoObj& r) { std::strcpy(r.privacyVersion, "x"); }, true},
      {"selfConfServerType", [](LoginStatusInfoObj& r) { r.selfConfServerType = 5; }, true},
      {"maaUri", [](LoginStatusInfoObj& r) { std::strcpy(r.maaUri, "x"); }, true},
      {"corpType", [](LoginStatusInfoObj& r) { r.corpType = 3; }, true},
      {"userName", [](LoginStatusInfoObj& r) { std::strcpy(r.userName, "x"); }, true},
      {"thirdAccount", [](LoginStatusInfoObj& r) { std::strcpy(r.thirdAccount, "x"); }, true},
      {"appId", [](LoginStatusInfoObj& r) { std::strcpy(r.appId, "x"); }, true},
      {"refreshToken", [](LoginStatusInfoObj& r) { std::strcpy(r.refreshToken, "x"); }, true},
      {"accessStatus", [](LoginStatusInfoObj& r) { r.accessStatus = 2; }, false},
      {"kroToken", [](LoginStatusInfoObj& r) { std::strcpy(r.kroToken, "x"); }, false},
      {"isCanCreateWebinar", [](LoginStatusInfoObj& r) { r.isCanCreateWebinar = true; }, false},
      {"grayUser", [](LoginStatusInfoObj& r) { r.grayUser = 1; }, false},
  };
  for (const Case& c : cases) {
    // Both records are made anew for each row. If they were kept, the change to accessStatus would
    // remain and the rows after it would report a difference whatever their own field did.
    LoginStatusInfoObj left;
    LoginStatusInfoObj right;
    c.change(right);
    EXPECT_EQ(c.equal, left.equal(right)) << c.name;
  }
}

TEST(PlainRecordConvertTest, StatusAndCorporateConfigurationBecomePlainRecords) {
  LoginStatusInfo status;
  status.accessStatus = 2;
  status.kroToken = "KROTOKEN";
  status.refreshToken = "REFRESH";
  // This text arrives under another name, terminalLoginInfoArray, so the pairing can't be read off
  // the field names.
  status.imTerminalStatus = "PC";
  status.selfConfServerType = 5;
  status.corpType = 7;
  status.isCanCreateWebinar = true;
  status.uuid = "u-1";
  LoginStatusInfoObj out;
  // Capturing starts before the conversion, because a field that does not fit is reported while it
  // is being copied.
  commonlib_testing::LogCapture log;
  LoginLogicObjImpl::convertStatus(status, out);
  EXPECT_EQ(2, out.accessStatus);
  EXPECT_STREQ("KROTOKEN", out.kroToken);
  EXPECT_STREQ("REFRESH", out.refreshToken);
  EXPECT_STREQ("PC", out.terminalLoginInfoArray);
  EXPECT_EQ(5, out.selfConfServerType);
  EXPECT_EQ(7, out.corpType);
  EXPECT_TRUE(out.isCanCreateWebinar);
  EXPECT_STREQ("u-1", out.uuid);
  EXPECT_FALSE(log.contains("secure func return err:"));

  // One conversion into the same output record follows, with a uuid of 128 characters, which is
  // too long for its field. The output still holds "u-1" from the first pass, so the empty text
  // expected below also shows that an old value does not survive a failed copy.
  status.uuid = std::string(128, 'u');
  LoginLogicObjImpl::convertStatus(status, out);
  EXPECT_STREQ("", out.uuid);
  EXPECT_STREQ("KROTOKEN", out.kroToken) << "the other fields still arrive";
  bool nonZeroSum = false;
  for (const std::string& line : log.lines()) {
    const size_t at = line.find("secure func return err:");
    // The searched text is 23 characters long, so at + 23 is the first position after its colon.
    // When several lines match, the last one decides.
    if (at != std::string::npos) nonZeroSum = line.substr(at + 23) != "0";
  }
  EXPECT_TRUE(nonZeroSum);

  // Several fields are spelled differently on the two sides, such as isSMSEnable and isSmsEnable
  // or rendermode and renderMode, so they have to be paired by hand.
  LoginCorpConfig corp;
  corp.isSMSEnable = 1;
  corp.rendermode = 2;
  // The oversized text sits among fields that fit; pstnNumber and the recording switch must arrive
  // in spite of it.
  corp.sensitiveWord = std::string(256, 's');
  corp.pstnNumber = "4000";
  corp.corpDisableRoomsRecord = true;
  LoginCorpConfigObj corpOut;
  // The status conversion above has already logged the same error text. Without clearing, the
  // check at the end would pass on that earlier line.
  log.clear();
  LoginLogicObjImpl::convertCorpConfig(corp, corpOut);
  EXPECT_EQ(1, corpOut.isSmsEnable);
  EXPECT_EQ(2, corpOut.renderMode);
  EXPECT_STREQ("", corpOut.sensitiveWord);
  EXPECT_STREQ("4000", corpOut.pstnNumber);
  EXPECT_TRUE(corpOut.corpDisableRoomsRecord);
  EXPECT_TRUE(log.contains("secure func return err: "));
}

// Converting a login record does two things: it copies the host's fixed arrays into the facade's
// strings, and it registers the secrets among them with the log mask. The first half of the test
// checks the copy, the last lines check the mask.
TEST(PlainRecordConvertTest, LoginRecordsConvertEveryFieldAndMaskTheirSecrets) {
  AuthorizeInfoEnhanceObj in;
  in.authType = LOGINLOGIC_E_AUTH_TYPE_APPID;
  in.clientType = 9;
  std::strcpy(in.userName, "alice");
  // The secrets in this test all end in SECRET, so one search at the end covers the login record's
  // and the proxy's alike.
  std::strcpy(in.password, "PLAINPWSECRET");
  std::strcpy(in.appIdAuthInfo.signature, "SIGNATURESECRET");
  in.appIdAuthInfo.expireTime = 99;
  std::strcpy(in.authCodeAuthInfo.authCode, "AUTHCODESECRET");
  in.isVerify = 0;
  std::strcpy(in.loginAddress, "gw.test");
  in.loginPort = 9443;
  std::strcpy(in.tenantId, "tenant");
  std::strcpy(in.middleGroundToken, "MGTOKENSECRET");
  in.middleGroundPort = 8443;
  std::strcpy(in.clientVersion, "9.1.0");
  AuthorizeInfoEnhance out;
  LoginLogicObjImpl::convertAuthorizeInfoEnhance(in, out);
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_APPID, out.authType);
  EXPECT_EQ(9, out.clientType);
  EXPECT_EQ("alice", out.username);
  // The facade keeps the password in a string type of its own, so it is read through c_str() and
  // compared as an ordinary string.
  EXPECT_EQ("PLAINPWSECRET", std::string(out.password.c_str()));
  EXPECT_EQ("SIGNATURESECRET", out.appIdAuthInfo.m_signature);
  EXPECT_EQ(99, out.appIdAuthInfo.m_expireTime);
  EXPECT_EQ("AUTHCODESECRET", std::string(out.authCodeAuthInfo.m_authCode.c_str()));
  EXPECT_EQ(0, out.isVerify);
  EXPECT_EQ(9443, out.loginPort);
  EXPECT_EQ("tenant", out.tenantid);
  // The token's field has a longer name on the facade's side; the two are the same value.
  EXPECT_EQ("MGTOKENSECRET", out.middleGroundTokenFromNuvletMobile);
  EXPECT_EQ(8443, out.middleGroundPort);
  EXPECT_EQ("9.1.0", out.clientVersion);

  // A null proxy record means that there is no proxy: the conversion gives back an empty one
  // instead of reading through the pointer.
  const ProxyInfo proxy = LoginLogicObjImpl::convertProxyInfo(nullptr);
  EXPECT_TRUE(proxy.m_strProxyServer.empty());
  const ProxyInfoObj plainProxy("10.1.1.1", 8080, "pa", "PROXYPWSECRET");
  const ProxyInfo converted = LoginLogicObjImpl::convertProxyInfo(&plainProxy);
  EXPECT_EQ("10.1.1.1", converted.m_strProxyServer);
  EXPECT_EQ(8080, converted.m_iProxyPort);
  EXPECT_EQ("PROXYPWSECRET", std::string(converted.m_strProxyAccountPswd.c_str()));

  commonlib_testing::LogCapture log;
  // This line spells the secrets out on purpose. They can vanish from the log only because the
  // conversions above registered them, so it must come after both the login and the proxy
  // conversion.
  LOGIC_LOG_INFO << "words PLAINPWSECRET SIGNATURESECRET AUTHCODESECRET MGTOKENSECRET PROXYPWSECRET";
  for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("SECRET")) << line;
}

// Each login masks its own secrets in place of the oldest request's: a host
// that logs in again and again with new credentials never fills the log mask.
TEST(PlainRecordConvertTest, RepeatedLoginsNeverFillTheLogMask) {
  AuthorizeInfoObj in;
  std::strcpy(in.localIp, "10.0.0.5");
  AuthorizeInfo out;
  // Each pass brings a new password, so 5000 different secrets are offered to the mask, and the
  // last is the one that matters.
  for (int i = 0; i < 5000; ++i) {
    // The five-digit padding keeps the passwords equally long, so none is contained in another.
    // Unpadded, masking an older "ROTATINGPW4" would also break up "ROTATINGPW4999" and hide that
    // the latest one was never registered.
    std::snprintf(in.password, sizeof(in.password), "ROTATINGPW%05d", i);
    LoginLogicObjImpl::convertAuthorizeInfo(in, out);
  }
  commonlib_testing::LogCapture log;
  LOGIC_LOG_INFO << "latest ROTATINGPW04999";
  // The loop ends at i = 4999, which prints as 04999. If the mask had filled up and refused new
  // entries, this newest password would be logged in clear.
  EXPECT_FALSE(log.contains("ROTATINGPW04999"));
}

// A host that writes down which of its slots was called, and with what.
class RecordingHost : public GlobalCallbackObj {
 public:
  // An entry is the slot number followed by the arguments, as in "9 0 60" for slot 9 called with 0
  // and 60. There is no lock: the adapter test fires the events and reads the list on the same
  // thread.
  std::vector<std::string> calls;
  void onError(int32_t code, const char* text) override { calls.push_back("0 " + std::to_string(code) + " " + text); }
  void onLoginStatusInfoChange(const LoginStatusInfoObj& s) override {
    calls.push_back("1 " + std::to_string(s.accessStatus));
  }
  void onKickout() override { calls.push_back("2"); }
  // The text is built into a string straight from the pointer, here and in the other callbacks
  // taking const char*, so a null text is not allowed. The events in the adapter test pass real
  // texts.
  void onConfigChange(const char* text) override { calls.push_back(std::string("3 ") + text); }
  void onAppCfgChange(const std::string& text) override { calls.push_back("4 " + text); }
  // One number stands for the whole record, enough to show that the converted configuration
  // arrived and not a blank one.
  void onCorpConfigChange(const LoginCorpConfigObj& c) override { calls.push_back("5 " + std::to_string(c.videoType)); }
  void onMaxhubPairCodeChange(const char* a, const char* b, int32_t v) override {
    calls.push_back(std::string("6 ") + a + " " + b + " " + std::to_string(v));
  }
  void onChangeRegisterPwdResult(uint32_t r) override { calls.push_back("7 " + std::to_string(r)); }
  // The record's pointer is left unread, because the adapter test fires this event with null.
  void onGetUploadInfoResult(uint32_t r, const tagLoginGetUploadInfoResult*) override {
    calls.push_back("8 " + std::to_string(r));
  }
  void onRegRequestVerifyCode(uint32_t r, uint32_t e) override {
    calls.push_back("9 " + std::to_string(r) + " " + std::to_string(e));
  }
  void onRequestSlider(uint32_t r, const ReqSliderResult& s) override {
    calls.push_back("10 " + std::to_string(r) + " " + s.token);
  }
  void onCheckSlider(uint32_t r, uint32_t e, const char* t) override {
    calls.push_back("11 " + std::to_string(r) + " " + std::to_string(e) + " " + t);
  }
  void onMemberPreVerify(uint32_t r, uint32_t c, const char* t) override {
    calls.push_back("12 " + std::to_string(r) + " " + std::to_string(c) + " " + t);
  }
  void onUserRegister(uint32_t r, const char* t) override { calls.push_back("13 " + std::to_string(r) + " " + t); }
  void onPushUserMessage(uint32_t r, LOGINLOGIC_E_PUSH_USER_MESSAGE type) override {
    calls.push_back("14 " + std::to_string(r) + " " + std::to_string(static_cast<int>(type)));
  }
  void onPwdSendVerifyCode(uint32_t r, const PwdReqestVerifyCodeResult& i) override {
    calls.push_back("15 " + std::to_string(r) + " " + i.bindEmail);
  }
  void onPwdCheckVerifyCode(uint32_t r, uint32_t e, const char* t) override {
    calls.push_back("16 " + std::to_string(r) + " " + std::to_string(e) + " " + t);
  }
  // This is the last slot of the host's interface, although the table of events below fires it in
  // the middle. The number follows the interface, not the table.
  void onRestPassWord(uint32_t r) override { calls.push_back("17 " + std::to_string(r)); }
};

// The implementation object outlives the test, while the host registered with it is a local
// variable of the test body. Unregistering in TearDown also happens when the body ends early, so
// no pointer to a dead host stays behind.
class PlainRecordAdapterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Nothing of this test may reach a later one's host.
    LoginLogicObjImpl::instance().init(nullptr);
  }
};

// Events are fired at the facade's side of the adapter and read at the host's side, so both the
// choice of slot and the conversion of the arguments are covered. Events without a slot in the
// plain interface must be swallowed.
TEST_F(PlainRecordAdapterTest, EveryEventReachesItsSlotOrNone) {
  // The lambdas in the table hold references to these records, so the records have to be declared
  // before it and live as long as it does.
  ReqSliderResult slider;
  slider.token = "st";
  PwdReqestVerifyCodeResult verify;
  verify.bindEmail = "e@x";
  LoginStatusInfo status;
  status.accessStatus = 2;
  LoginCorpConfig corp;
  corp.videoType = 3;
  const std::vector<QueryUserInfoResult> users;
  const NonceInfoResult nonce;
  const LoginUserConfig userConfig;
  struct Case {
    const char* event;
    // The event is called on the facade's interface, as the login logic would do it; the row never
    // names the host's callback.
    std::function<void(GlobalCallback&)> fire;
    const char* reaches;  // null: never forwarded
  } cases[] = {
      {"onError", [](GlobalCallback& g) { g.onError(5, "bad"); }, "0 5 bad"},
      {"onLoginStatusInfoChange", [&](GlobalCallback& g) { g.onLoginStatusInfoChange(status); }, "1 2"},
      {"onKickout", [](GlobalCallback& g) { g.onKickout(); }, "2"},
      {"onConfigChange", [](GlobalCallback& g) { g.onConfigChange("{}"); }, "3 {}"},
      {"onAppCfgChange", [](GlobalCallback& g) { g.onAppCfgChange("app"); }, "4 app"},
      {"onUserConfigChange", [&](GlobalCallback& g) { g.onUserConfigChange(userConfig); }, nullptr},
      {"onCorpConfigChange", [&](GlobalCallback& g) { g.onCorpConfigChange(corp); }, "5 3"},
      {"onMaxhubPairCodeChange", [](GlobalCallback& g) { g.onMaxhubPairCodeChange("c", "k", 60); }, "6 c k 60"},
      {"onChangeRegisterPwdResult", [](GlobalCallback& g) { g.onChangeRegisterPwdResult(1); }, "7 1"},
      {"onGetUploadInfoResult", [](GlobalCallback& g) { g.onGetUploadInfoResult(2, nullptr); }, "8 2"},
      {"onRegRequestVerifyCode", [](GlobalCallback& g) { g.onRegRequestVerifyCode(0, 60); }, "9 0 60"},
      {"onRequestSlider", [&](GlobalCallback& g) { g.onRequestSlider(0, slider); }, "10 0 st"},
      {"onCheckSlider", [](GlobalCallback& g) { g.onCheckSlider(0, 30, "ct"); }, "11 0 30 ct"},
      {"onMemberPreVerify", [](GlobalCallback& g) { g.onMemberPreVerify(0, 4, "mt"); }, "12 0 4 mt"},
      {"onRestPassWord", [](GlobalCallback& g) { g.onRestPassWord(3); }, "17 3"},
      {"onPwdSendVerifyCode", [&](GlobalCallback& g) { g.onPwdSendVerifyCode(0, verify); }, "15 0 e@x"},
      {"onPwdCheckVerifyCode", [](GlobalCallback& g) { g.onPwdCheckVerifyCode(0, 9, "vt"); }, "16 0 9 vt"},
      {"onRegisterCorp", [](GlobalCallback& g) { g.onRegisterCorp(0, "v"); }, nullptr},
      {"onCancleCorp", [](GlobalCallback& g) { g.onCancleCorp(0, 1); }, nullptr},
      {"onUserRegister", [](GlobalCallback& g) { g.onUserRegister(0, "ut"); }, "13 0 ut"},
      {"onPushUserMessage",
       [](GlobalCallback& g) { g.onPushUserMessage(0, static_cast<LOGINLOGIC_E_PUSH_USER_MESSAGE>(4)); }, "14 0 4"},
      {"onQueryUserInfo", [&](GlobalCallback& g) { g.onQueryUserInfo(0, users); }, nullptr},
      {"OnQueryNonceResult", [](GlobalCallback& g) { g.OnQueryNonceResult(0, "d", "a", "b"); }, nullptr},
      {"OnQueryNonceInfoByTypeResult", [&](GlobalCallback& g) { g.OnQueryNonceInfoByTypeResult(0, "d", nonce); },
       nullptr},
  };
  LoginLogicObjImpl& impl = LoginLogicObjImpl::instance();
  // The adapter is fetched once and used for every row, across changes of the registered host, so
  // it has to look the host up at the time of the event.
  GlobalCallback& adapter = impl.globalAdapter();
  RecordingHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // The previous row left the host registered, so it is taken away again before the silent case
    // is tried.
    impl.init(nullptr);
    host.calls.clear();
    // Capturing starts after init, so that whatever registering logs is not counted against the
    // event. Lines of other threads are left out below, since background work may log at the same
    // moment.
    commonlib_testing::LogCapture quiet;
    c.fire(adapter);
    EXPECT_TRUE(host.calls.empty()) << "no host registered: dropped";
    EXPECT_TRUE(quiet.linesFromThisThread().empty()) << "and without a word";
    // The return value is not looked at: as the host test shows, a repeated init can answer with
    // an error code and still replace the registered object.
    impl.init(&host);
    c.fire(adapter);
    if (c.reaches == nullptr) {
      EXPECT_TRUE(host.calls.empty());
    } else {
      // Comparing the whole list also catches an event that is delivered twice or that reaches a
      // second slot besides its own.
      EXPECT_EQ(std::vector<std::string>{c.reaches}, host.calls);
    }
  }
}

class PlainRecordSlotsTest : public manager_testing::ManagerFixture {};

// A null argument must be answered with an error code before anything is stored. That matters most
// for login, where a stored callback would outlive the refused call.
TEST_F(PlainRecordSlotsTest, NullArgumentsAreRefusedAndRefusedLoginsKeepNoCallback) {
  LoginObjMgrInterface& slots = *LoginObjMgrInterface::getInst();
  LoginLogicObjImpl& impl = LoginLogicObjImpl::instance();
  struct NoHost : CompletedCallbackObj {
    void onSuccess(const LoginCompletedResultObj&) override {}
    void onFailure(int32_t, const char*) override {}
  } callback;
  // An earlier test may have left a callback behind, so the later comparison is with this value
  // and not with null.
  CompletedCallbackObj* before = impl.loginCallback();
  ProxyInfoObj proxy;
  // The bare nullptr would fit several login overloads, hence the casts. The proxy and callback
  // passed along are valid, so each refusal comes from the null first argument.
  const int32_t results[] = {
      slots.setLogPath(nullptr, 3, 0, 0),
      slots.setKroHttpHeader(nullptr),
      slots.setDomainIpPair(nullptr),
      slots.login(static_cast<AuthorizeInfoEnhanceObj*>(nullptr), &proxy, &callback),
      slots.login(static_cast<AuthorizeInfoObj*>(nullptr), &proxy, &callback),
      slots.login(static_cast<AuthorizeInfoObj*>(nullptr), &callback),
      slots.networkChange(nullptr),
      slots.networkChange(nullptr, &proxy),
  };
  for (int32_t result : results) EXPECT_EQ(412200002, result);
  // The callback here is a local object. Had a refused login kept it, a later outcome would be
  // sent to an object that no longer exists.
  EXPECT_EQ(before, impl.loginCallback());

  // This operation returns a record and has no error code to give, so a null name is answered with
  // a blank record.
  const RsAddressNodeObj none = slots.queryFromRs(nullptr);
  EXPECT_STREQ("", none.reqUrl);
  EXPECT_EQ(0u, none.updatetime);
  // None of these calls has a result to check; getting past them is the test. The address 0x1234
  // belongs to no object, so noOperation must not read through it.
  slots.freeMemory(nullptr);
  slots.noOperation(reinterpret_cast<void*>(0x1234));
  slots.getPvxUrl(nullptr, 64);
  char buffer[8] = {'x'};
  // With a size of 0 not even a terminating zero may be written, so the first character keeps its
  // 'x'.
  slots.getMsUrl(buffer, 0);
  EXPECT_EQ('x', buffer[0]);
}

// Without a proxy record only the address changed: the proxy the login logic
// holds stays, and the proxy's password never reaches the log.
TEST_F(PlainRecordSlotsTest, ANetworkChangeWithoutAProxyKeepsTheStoredOne) {
  LoginObjMgrInterface& slots = *LoginObjMgrInterface::getInst();
  commonlib_testing::LogCapture log;
  // The first change stores a proxy, so that the second one has something to keep. The password is
  // chosen to be easy to find in the log.
  ProxyInfoObj proxy("10.2.2.2", 3128, "pa", "NCPWSECRET");
  ASSERT_EQ(0, slots.networkChange("10.0.0.8", &proxy));
  // The stored settings are read after the module has come to rest, not straight after
  // networkChange returns.
  manager_testing::QuiesceModule();
  EXPECT_TRUE(log.contains("isProxyChange = 1"));
  EXPECT_EQ("10.2.2.2", LoginManager::getInst().getLoginManagerInfo().proxyInfo.m_strProxyServer);

  // Clearing makes the isProxyChange value checked next belong to the second call alone.
  log.clear();
  ASSERT_EQ(0, slots.networkChange("10.0.0.9", nullptr));
  manager_testing::QuiesceModule();
  EXPECT_TRUE(log.contains("isProxyChange = 0"));
  // Server and port are taken from one copy of the settings. A null proxy converts to an empty
  // record, so if the operation stored that result, the server would be blank here.
  const LoginManagerInfo info = LoginManager::getInst().getLoginManagerInfo();
  EXPECT_EQ("10.2.2.2", info.proxyInfo.m_strProxyServer);
  EXPECT_EQ(3128, info.proxyInfo.m_iProxyPort);
  for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("NCPWSECRET")) << line;
}

// Slot 14 hands on the address-resolution settings with the proxy converted:
// its password in a secure string, verification on unless the host said 0.
TEST_F(PlainRecordSlotsTest, ResolutionSettingsCarryTheConvertedProxy) {
  // isVerify is not touched in this test, so the 1 expected in the log is the record's default
  // passed on.
  RSRequestInfoObj info;
  std::strcpy(info.rsUrl, "rs.plain.test:8443");
  info.proxy = ProxyInfoObj("10.3.3.3", 3128, "rsacc", "RSOBJSECRET");
  commonlib_testing::LogCapture log;
  LoginObjMgrInterface::getInst()->setRsRequestInfo(info);
  EXPECT_TRUE(log.contains("m_iProxyPort = 3128"));
  // "RSOBJSECRET" has 11 characters. The log gives the length, which proves that the password
  // arrived without showing it.
  EXPECT_TRUE(log.contains("m_strProxyAccountPswd.len = 11"));
  EXPECT_TRUE(log.contains("isVerify = 1"));
  for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("RSOBJSECRET")) << line;
  EXPECT_STREQ("RSOBJSECRET", info.proxy.password) << "the host's own record is left as it was";
  // The settings are kept beyond this test, so they are reset to keep later resolutions from using
  // this proxy.
  RsCacheTestAccess::Reset();
}

// Memory handed to a host has to go back to the allocator it came from. The count of live blocks
// shows this: it rises by one for the block and must return to its starting value, which releasing
// it elsewhere would not do.
TEST_F(PlainRecordSlotsTest, FreeMemoryTakesTheSharedAllocatorsBlocks) {
  const long long live = mirt_testing::LiveAllocations();
  void* block = MIRT_MemMallocS(64);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(live + 1, mirt_testing::LiveAllocations());
  LoginObjMgrInterface::getInst()->freeMemory(block);
  EXPECT_EQ(live, mirt_testing::LiveAllocations());
}

TEST_F(PlainRecordSlotsTest, QueryFromRsCopiesWholeAddressesAndEveryNumber) {
  // An address left from an earlier test could answer the query instead of the ones set below.
  RsCacheTestAccess::Reset();
  const std::string sixtyThree = "10.0.0.1-" + std::string(54, 'a');
  ASSERT_EQ(63u, sixtyThree.size());
  // The 64-character address needs 65 bytes with its terminating zero, one too many. It sits
  // beside two that fit, so the test shows both sides of the limit in a single query.
  rs_testing::SetResolvedAddresses("rs.node.test", std::string(64, 'b'), "10.0.0.3", sixtyThree);
  commonlib_testing::LogCapture log;
  const RsAddressNodeObj node = LoginObjMgrInterface::getInst()->queryFromRs("rs.node.test");
  EXPECT_STREQ("rs.node.test", node.reqUrl);
  // The longest fitting address must arrive complete, without its last character being lost to the
  // terminating zero.
  EXPECT_EQ(sixtyThree, node.lastSuccessAddress);
  EXPECT_STREQ("", node.accessAddrIpv4) << "64 characters do not fit";
  EXPECT_STREQ("10.0.0.3", node.activeRegionIpv4);
  EXPECT_NE(0u, node.updatetime);
  EXPECT_EQ(1000000u, node.accessAddrTTL);
  EXPECT_EQ(1000000u, node.regionAddrTTL);
  // The record has no room for an error, so the log is where a dropped address can be told from
  // one that was never resolved.
  EXPECT_TRUE(log.contains("secure func return err:"));
  RsCacheTestAccess::Reset();
}

TEST_F(PlainRecordSlotsTest, AddressesThatDoNotFitTheBufferAreReported) {
  // The result is built from the inside out: push_back copies its argument, so the node needs its
  // addresses before it joins the site, and the site needs its node before it joins the result.
  LoginResultInfo result;
  SiteInfo site;
  MediaAccessNode node;
  node.pvxUri = "https://pvx.site.test:443";
  node.msUri = "https://ms.site.test:443";
  site.mediaAccessNodes.push_back(node);
  result.siteInfoList.push_back(site);
  LoginKRO::getInst().setLoginResultInfo(&result);

  commonlib_testing::LogCapture log;
  // The address is 25 characters and needs 26 bytes, far more than 8. The 'x' shows that a failed
  // copy empties the buffer instead of leaving old text that a host could take for an address.
  char tiny[8] = {'x'};
  LoginObjMgrInterface::getInst()->getPvxUrl(tiny, sizeof(tiny));
  EXPECT_TRUE(log.contains("strcpy_s error : "));
  EXPECT_STREQ("", tiny);
  // The buffer starts without a value, so the address found in it must come from the call. It
  // needs 25 bytes of the 512.
  char room[512];
  LoginObjMgrInterface::getInst()->getMsUrl(room, sizeof(room));
  EXPECT_STREQ("https://ms.site.test:443", room);

  // The login result belongs to a process-wide object, so an empty one replaces it and later tests
  // do not find these addresses.
  LoginResultInfo empty;
  LoginKRO::getInst().setLoginResultInfo(&empty);
}

}  // namespace

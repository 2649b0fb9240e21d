// The host's request records of the ILogin services as the facade's
// parameters: the value mappings, the defaults a null record gives, the
// scattered and trailing fields, lists behind pointers, and fields the host
// filled to their last byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LoginlogicDataConvert.h"
#include "record_fields.h"

using namespace loginlogic;

namespace {

using record_fields::put;

// Copies the secret by pointer and size, so the comparison does not depend on a terminating zero.
// Despite its name it empties nothing: the result is an ordinary string that EXPECT_EQ can compare
// and print.
std::string clear(const SecureString& text) { return std::string(text.data(), text.size()); }

// Drives one raw number through several converters at a time. Each field has its own accepted set
// and its own fallback, so one input can pass in one column and be replaced in another: 6 stays 6
// as a client type and as a trade, but becomes 0 as a scale and as a password type.
TEST(SdkConvertRequestsTest, NumbersOutsideTheirSetTakeTheDefault) {
  struct Case {
    uint32_t in;
    int32_t passWordType, preVerifyClient, scale, trade;
  };
  // Read by column: the password type is 1 only for input 1, otherwise 0. Client types 6, 16 and
  // 24 pass and the rest give 5. Scales 1, 2, 3 and 5 pass and the rest give 0. The listed trades
  // up to 17 pass, while 20, 24 and 0xFFFFFFFF become 17.
  const Case cases[] = {
      {0, 0, 0, 0, 0},    {1, 1, 5, 1, 1},     {2, 0, 5, 2, 2},    {3, 0, 5, 3, 3},    {5, 0, 5, 5, 5},
      {6, 0, 6, 0, 6},    {7, 0, 5, 0, 7},     {9, 0, 5, 0, 9},    {16, 0, 16, 0, 16}, {17, 0, 5, 0, 17},
      {20, 0, 5, 0, 17},  {24, 0, 24, 0, 17},  {0xFFFFFFFFu, 0, 5, 0, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ZELSDK::tagResetPwdInfo reset{};
    reset.passWordType = c.in;
    EXPECT_EQ(c.passWordType, LoginlogicDataConvert::ResetPwdFrom(&reset).passWordType);
    ZELSDK::tagPreVerifyInfo pre{};
    pre.clientType = c.in;
    EXPECT_EQ(c.preVerifyClient, LoginlogicDataConvert::PreVerifyFrom(&pre).clientType);
    // Both fields get the same input yet fall back differently: 20 gives scale 0 but trade 17, so
    // the two mappings cannot share one default.
    ZELSDK::tagRegisterCorpInfo corp{};
    corp.scale = c.in;
    corp.trade = c.in;
    const RegisterCorpParam param = LoginlogicDataConvert::RegisterCorpFrom(&corp);
    EXPECT_EQ(c.scale, param.scale);
    EXPECT_EQ(c.trade, param.trade);
  }
  // Only 1 selects id type 1; 2 and the negative value fall back to 0. The zeroed record lists no
  // users, so the kind alone is under test.
  for (int32_t kind : {0, 1, 2, -1}) {
    ZELSDK::tagQueryUserInfo query{};
    query.kind = kind;
    EXPECT_EQ(kind == 1 ? 1 : 0, LoginlogicDataConvert::QueryUserInfoFrom(&query).idType) << kind;
  }
}

// A converter has to test the pointer before reading through it. A missing record then gives empty
// texts and lists, while numbers take a default that need not be zero: the client type and the
// pair's value1 are 5.
TEST(SdkConvertRequestsTest, ANullRecordGivesTheDefaultParameter) {
  EXPECT_EQ(5, LoginlogicDataConvert::PreVerifyFrom(nullptr).clientType);
  EXPECT_TRUE(LoginlogicDataConvert::PreVerifyFrom(nullptr).account.empty());
  // A present record with an unknown trade gives 17, so a missing record must not be treated like
  // an out-of-set number.
  EXPECT_EQ(0, LoginlogicDataConvert::RegisterCorpFrom(nullptr).trade) << "the parameter's own default";
  EXPECT_TRUE(LoginlogicDataConvert::ResetPwdFrom(nullptr).newPassWord.empty());
  EXPECT_TRUE(LoginlogicDataConvert::ChangeUserInfoFrom(nullptr).authToken.empty());
  EXPECT_FALSE(LoginlogicDataConvert::UserRegFrom(nullptr).isJoinUserExperienceImprovementPlan);
  EXPECT_TRUE(LoginlogicDataConvert::QueryUserInfoFrom(nullptr).users.empty());
  EXPECT_EQ(5, LoginlogicDataConvert::RequestPairFrom(nullptr).value1);
  EXPECT_TRUE(LoginlogicDataConvert::ReportPairLinkFrom(nullptr).pairLinkList.empty());
  EXPECT_TRUE(LoginlogicDataConvert::CompressAndUploadFrom(nullptr).filePath.empty());
  EXPECT_EQ(0, LoginlogicDataConvert::CompressAndUploadFrom(nullptr).fileCount);
  // This converter fills an output argument and reports through its return value. A null record
  // counts as success with no servers, unlike a count above the limit, which returns false.
  LoginDetectServerParam detect;
  EXPECT_TRUE(LoginlogicDataConvert::DetectServerFrom(nullptr, detect));
  EXPECT_EQ(0u, detect.count);
}

// Each record starts zeroed and its texts differ from one another, so a member read from the wrong
// place shows up as an empty or a foreign string. Secrets go through clear() before they are
// compared.
TEST(SdkConvertRequestsTest, SecretsAndTrailingFieldsArrive) {
  ZELSDK::tagChangeUserInfo change{};
  put(change.name, "Alice");
  put(change.englishName, "Alice E");
  put(change.signature, "sig");
  put(change.title, "CTO");
  put(change.description, "about");
  put(change.authToken, "token-at-1536");
  const ChangeUserInfoParam user = LoginlogicDataConvert::ChangeUserInfoFrom(&change);
  EXPECT_EQ("token-at-1536", clear(user.authToken));
  EXPECT_EQ("Alice", user.name);
  EXPECT_EQ("Alice E", user.englishName);
  EXPECT_EQ("sig", user.signature);
  EXPECT_EQ("CTO", user.title);
  EXPECT_EQ("about", user.description);

  ZELSDK::tagResetPwdInfo reset{};
  put(reset.userName, "alice");
  put(reset.newPassWord, "N3w-Pw!");
  reset.passWordType = 1;
  put(reset.authToken, "reset-token");
  const ResetPwdParam r = LoginlogicDataConvert::ResetPwdFrom(&reset);
  EXPECT_EQ("alice", clear(r.userName));
  EXPECT_EQ("N3w-Pw!", clear(r.newPassWord));
  EXPECT_EQ("reset-token", clear(r.authToken));

  ZELSDK::tagUserRegInfo reg{};
  put(reg.account, "123");
  put(reg.countryCode, "+44");
  put(reg.name, "Alice");
  put(reg.password, "Reg-Pw");
  put(reg.country, "UK");
  put(reg.inviteId, "inv");
  put(reg.inviteCode, "code");
  put(reg.language, "en");
  put(reg.channelPartner, "cp");
  // The value 2 must arrive as true, so the converter may not compare the flag with 1.
  reg.isJoinUserExperienceImprovementPlan = 2;
  const UserRegParam u = LoginlogicDataConvert::UserRegFrom(&reg);
  EXPECT_EQ("123", u.account);
  EXPECT_EQ("+44", u.countryCode);
  EXPECT_EQ("Reg-Pw", clear(u.password));
  EXPECT_EQ("UK", u.country);
  EXPECT_EQ("inv", u.inviteId);
  EXPECT_EQ("code", u.inviteCode);
  EXPECT_EQ("en", u.language);
  EXPECT_EQ("cp", u.channelPartner);
  EXPECT_TRUE(u.isJoinUserExperienceImprovementPlan);

  ZELSDK::tagRegisterCorpInfo corp{};
  put(corp.authToken, "corp-token");
  put(corp.corpName, "Corp");
  put(corp.address, "Street 1");
  put(corp.channelPartner, "partner");
  const RegisterCorpParam c = LoginlogicDataConvert::RegisterCorpFrom(&corp);
  // Compared directly, whereas the tokens of the two records above go through clear() first.
  EXPECT_EQ("corp-token", c.authToken);
  EXPECT_EQ("Street 1", c.address);
  EXPECT_EQ("partner", c.channelPartner);
}

// The record's first member sits at 392 and its last at 128.
TEST(SdkConvertRequestsTest, TheScatteredUploadRequestFindsEachMember) {
  // Every member gets a value of its own, so two exchanged members cannot pass unnoticed: value1
  // is 11 and value2 is 22. The flag is set to 5 and still has to read as true.
  ZELSDK::tagRequestUploadInfo in{};
  put(in.text1, "first");
  in.value2 = 22;
  in.flag1 = 5;
  put(in.text2, "second");
  in.value1 = 11;
  put(in.text3, "third");
  const RequestUploadInfoParam out = LoginlogicDataConvert::RequestUploadFrom(&in);
  EXPECT_EQ(11, out.value1);
  EXPECT_EQ("first", out.text1);
  EXPECT_EQ("second", out.text2);
  EXPECT_EQ("third", out.text3);
  EXPECT_TRUE(out.flag1);
  EXPECT_EQ(22, out.value2);
}

TEST(SdkConvertRequestsTest, ListsBehindPointersAreTakenInOrder) {
  // The rows have a fixed width of 1024 bytes, so the converter has to step by whole rows, not
  // from one terminator to the next: the third path starts at byte 2048 although the first is only
  // 11 characters long.
  const char paths[3][1024] = {"/logs/a.log", "/logs/b.log", "/logs/c.log"};
  ZELSDK::tagCompressAndUploadInfo upload{};
  upload.filePaths = paths;
  upload.count = 3;
  put(upload.destPath, "/tmp/out.zip");
  put(upload.productName, "product");
  put(upload.userName, "alice");
  put(upload.corpName, "Corp");
  put(upload.email, "a@example.test");
  put(upload.phone, "+100");
  put(upload.detailContent, "it broke");
  CompressAndUploadInfoParam files = LoginlogicDataConvert::CompressAndUploadFrom(&upload);
  EXPECT_EQ((std::vector<std::string>{"/logs/a.log", "/logs/b.log", "/logs/c.log"}), files.filePath);
  EXPECT_EQ(3, files.fileCount);
  EXPECT_EQ("/tmp/out.zip", files.destPath);
  EXPECT_EQ("product", files.productName);
  EXPECT_EQ("alice", files.userName);
  EXPECT_EQ("Corp", files.corpName);
  EXPECT_EQ("a@example.test", files.email);
  EXPECT_EQ("+100", files.phone);
  EXPECT_EQ("it broke", files.detailContent);
  // The count alone decides the length of the list: two paths without an array still give two
  // entries, so the pointer has to be checked before a row is read.
  upload.filePaths = nullptr;
  upload.count = 2;
  files = LoginlogicDataConvert::CompressAndUploadFrom(&upload);
  EXPECT_EQ((std::vector<std::string>{"", ""}), files.filePath) << "no array: empty paths";

  // The two entries fill different members, and the rest stays zero. A converter that read the
  // first entry twice would miss "l1-b" and the 3.
  ZELSDK::tagPairLinkInfo links[2] = {};
  put(links[0].text1, "l0-a");
  put(links[0].text3, "l0-c");
  links[0].value1 = 1;
  links[0].value2 = 2;
  put(links[1].text2, "l1-b");
  links[1].value1 = 3;
  const ZELSDK::tagReportPairLinkInfo report{2, links};
  const ReportPairLinkParam pairs = LoginlogicDataConvert::ReportPairLinkFrom(&report);
  ASSERT_EQ(2u, pairs.pairLinkList.size());
  EXPECT_EQ("l0-a", pairs.pairLinkList[0].text1);
  EXPECT_EQ("l0-c", pairs.pairLinkList[0].text3);
  EXPECT_EQ(2, pairs.pairLinkList[0].value2);
  EXPECT_EQ("l1-b", pairs.pairLinkList[1].text2);
  EXPECT_EQ(3, pairs.pairLinkList[1].value1);

  ZELSDK::tagReqUserInfo users[2] = {};
  put(users[0].userId, "u-0");
  users[0].value1 = 7;
  users[0].value2 = -1;
  put(users[1].userId, "u-1");
  ZELSDK::tagQueryUserInfo query{1, 2, users};
  const QueryUserInfoParam q = LoginlogicDataConvert::QueryUserInfoFrom(&query);
  ASSERT_EQ(2u, q.users.size());
  EXPECT_EQ("u-0", q.users[0].userId);
  EXPECT_EQ(7, q.users[0].value1);
  EXPECT_EQ(-1, q.users[0].value2);
  EXPECT_EQ("u-1", q.users[1].userId);
  // The pointer is still valid here; only the count is negative. It must be rejected while still
  // signed, because -3 converted to an unsigned size would ask for an enormous list.
  query.count = -3;
  EXPECT_TRUE(LoginlogicDataConvert::QueryUserInfoFrom(&query).users.empty());
}

// All four entries of both lists are filled whatever the count says, so an empty entry in the
// result can only come from the converter stopping at the count. The types start at 1 and 10 to
// tell the lists apart: index 1 of the first list has type 2, index 0 of the second has type 10.
TEST(SdkConvertRequestsTest, DetectionServersAreCopiedUpToTheCountAndAboveFourRefused) {
  ZELSDK::tagDetectServerInfo in{};
  for (uint32_t i = 0; i < 4; ++i) {
    in.firstList[i].addressType = i + 1;
    put(in.firstList[i].address, "first-" + std::to_string(i));
    in.secondList[i].addressType = i + 10;
    put(in.secondList[i].address, "second-" + std::to_string(i));
  }
  in.count = 2;
  LoginDetectServerParam out;
  ASSERT_TRUE(LoginlogicDataConvert::DetectServerFrom(&in, out));
  EXPECT_EQ(2u, out.count);
  EXPECT_EQ("first-1", out.firstList[1].address);
  EXPECT_EQ(2, out.firstList[1].addressType);
  EXPECT_EQ("second-0", out.secondList[0].address);
  EXPECT_EQ(10, out.secondList[0].addressType);
  EXPECT_TRUE(out.firstList[2].address.empty()) << "past the count";

  // Five is refused outright instead of being cut to four. The fresh output object shows that the
  // refusal comes before any copying, since its count and first address are still empty.
  in.count = 5;
  LoginDetectServerParam refused;
  EXPECT_FALSE(LoginlogicDataConvert::DetectServerFrom(&in, refused));
  EXPECT_EQ(0u, refused.count);
  EXPECT_TRUE(refused.firstList[0].address.empty()) << "nothing copied";
}

// A host that fills a field to its last byte must not make the module read
// into the next one.
TEST(SdkConvertRequestsTest, FullFieldsAreReadWithinTheirCapacity) {
  // memset leaves no terminating zero in the field, so its length can come only from the array's
  // size. The expected 30 and 129 characters also show that no last character is given up for a
  // terminator.
  ZELSDK::tagDeviceActiveInfo device{};
  std::memset(device.activeCode, 'a', sizeof(device.activeCode));
  put(device.sn, "SN-1");
  std::memset(device.deviceVersion, 'v', sizeof(device.deviceVersion));
  device.deviceSize = 65;
  device.isSmartRoom = 1;
  const DeviceInfoForActive d = LoginlogicDataConvert::DeviceActiveFrom(&device);
  EXPECT_EQ(std::string(30, 'a'), d.activeCode);
  EXPECT_EQ("SN-1", d.sn);
  EXPECT_EQ(std::string(129, 'v'), d.deviceVersion);
  EXPECT_EQ(65, d.deviceSize);
  EXPECT_TRUE(d.isSmartRoom);
  EXPECT_FALSE(d.isQueryTwoPlatformQrCode);

  ZELSDK::tagChangeUserInfo change{};
  std::memset(change.description, 'd', sizeof(change.description));
  put(change.authToken, "tok");
  EXPECT_EQ(std::string(512, 'd'), LoginlogicDataConvert::ChangeUserInfoFrom(&change).description);

  ZELSDK::tagCaCertVersionInfo ca{};
  ca.value1 = 3;
  std::memset(ca.text2, 'c', sizeof(ca.text2));
  // Taken by reference, not by pointer, so this converter has no null case.
  const QueryCaCertVerionParam caParam = LoginlogicDataConvert::CaCertVersionFrom(ca);
  EXPECT_EQ(3, caParam.value1);
  EXPECT_EQ(std::string(128, 'c'), caParam.text2);
}

}  // namespace

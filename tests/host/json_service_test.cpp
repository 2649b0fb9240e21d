// The JSON message service on the caller's thread: dispatch by "cmd", the reply
// forms, the error reply and its masked echo, the completion replies of login
// and logout, the notifications, and the commands that are not built yet.
#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "LoginLogicService.h"
#include "loginlogic_account_records.h"
#include "loginlogic_config_records.h"
#include "loginlogic_login_records.h"
#include "loginlogic_service.h"
#include "json_service_fixture.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_httptrans/records.h"
#include "qor_login/testing.h"

namespace {

using loginlogic::LoginLogicService;

using json_service_testing::ParseJsonText;

// Empties the outgoing queue in the order SendMsgExport hands the texts out. It stops at the first
// "nothing there", so an answer that a worker posts later is missed; tests that expect one quiesce
// the module or poll before they look again.
std::vector<std::string> DrainTexts() {
  std::vector<std::string> texts;
  char* text = nullptr;
  while (SendMsgExport(&text)) {
    // The copy has to come before FreeExportMsg, which takes the buffer back.
    texts.emplace_back(text);
    FreeExportMsg(text);
  }
  return texts;
}

// Same as DrainTexts, but parsed. The order is kept, so tests can pick a reply or notification by
// its index.
std::vector<Json::Value> Drain() {
  std::vector<Json::Value> values;
  for (const std::string& text : DrainTexts()) {
    values.push_back(ParseJsonText(text));
  }
  return values;
}

// No test of this fixture starts the service thread. ProcessRecvMsg handles a request on the
// test's own thread, so a direct reply is already queued when it returns.
class JsonServiceTest : public manager_testing::ManagerFixture {
 protected:
  // The "{}" request has no "cmd", so it is dropped without a reply and only its side effect
  // counts. The closing Drain removes whatever is queued already, so that the reply counts in the
  // test bodies start from zero.
  void SetUp() override {
    ManagerFixture::SetUp();
    ProcessRecvMsg("{}");  // creates the service object on first use
    service_ = loginlogic::g_pstService.load();
    ASSERT_NE(nullptr, service_);
    Drain();
  }
  // Unread texts are removed before the base fixture goes down, so that they do not show up in the
  // next test's counts.
  void TearDown() override {
    Drain();
    ManagerFixture::TearDown();
  }

  // Runs one request on this thread and returns what it answered.
  std::vector<Json::Value> Send(const std::string& text) {
    ProcessRecvMsg(text.c_str());
    return Drain();
  }

  // The folder is pasted into the JSON text unescaped, so its path must hold no quote and no
  // backslash.
  std::string InitRequest(int sno) const {
    return "{\"cmd\":1,\"sno\":" + std::to_string(sno) + ",\"param\":{\"log_path\":\"" + tempDir() + "\"}}";
  }

  // Borrowed from g_pstService and not deleted here. It is null until SetUp has run.
  LoginLogicService* service_ = nullptr;
};

TEST_F(JsonServiceTest, InitAnswersWithResultZeroAndTheDefaultDescription) {
  std::vector<Json::Value> replies = Send("{\"cmd\":1,\"sno\":7}");
  // Without "param" the log folder is empty: no log file is named (never one at
  // the root of the file system).
  EXPECT_FALSE(std::filesystem::exists("/native_sdk.txt"));
  // The answer to this request is thrown away. The checks that follow look at the first reply,
  // which was saved in "replies" before.
  Send(InitRequest(8));
  ASSERT_EQ(1u, replies.size());
  const Json::Value& reply = replies[0];
  EXPECT_EQ("init", reply["description"].asString());
  EXPECT_EQ(0, reply["result"].asInt());
  EXPECT_EQ(1u, reply["rsp"].asUInt());
  EXPECT_EQ(7u, reply["sno"].asUInt());
  // The four members checked above are the whole reply, so an extra one would fail here.
  EXPECT_EQ(4u, reply.size());

  // A second init is refused by the login logic; the host still reads 0.
  replies = Send(InitRequest(9));
  ASSERT_EQ(1u, replies.size());
  EXPECT_EQ(0, replies[0]["result"].asInt());
  EXPECT_EQ(9u, replies[0]["sno"].asUInt());
}

// The raw text is compared because parsing would hide the layout: tabs, a space on both sides of
// the colon, members sorted by name and one newline at the end. The description sent in the
// request comes back unchanged.
TEST_F(JsonServiceTest, RepliesAreStyledTextWithOneTrailingNewline) {
  ProcessRecvMsg("{\"cmd\":2,\"sno\":3,\"description\":\"fg\"}");
  std::vector<std::string> texts = DrainTexts();
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ("{\n\t\"description\" : \"fg\",\n\t\"rsp\" : 2,\n\t\"sno\" : 3\n}\n", texts[0]);
}

// One bit above the id is masked out, and no more. 65538 is 65536 + 2, so without bit 16 it
// selects command 2, while "rsp" still reads 65538. 131074 is 131072 + 2; bit 17 is kept, the id
// is not 2 and nothing answers. 4294967298 is 2^32 + 2, which would turn into 2 if it were cut to
// 32 bits, and must not be answered either.
TEST_F(JsonServiceTest, CmdSelectsTheCommandAfterTheMask) {
  struct Case {
    const char* cmd;
    bool answered;
    uint32_t rsp;
  };
  const Case cases[] = {
      {"2", true, 2},
      {"65538", true, 65538},  // bit 16 ignored; "rsp" keeps the value sent
      {"2.0", true, 2},
      {"131074", false, 0},  // bit 17 stays in the id
      {"-1", false, 0},
      {"0", false, 0},
      {"27", false, 0},
      {"\"2\"", false, 0},
      {"2.5", false, 0},
      {"4294967298", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    // The case text goes in as raw JSON, so "\"2\"" arrives as a string and 2.0 as a
    // floating-point number with a whole value. The string is refused, the whole number accepted.
    std::vector<Json::Value> replies = Send(std::string("{\"cmd\":") + c.cmd + ",\"sno\":1}");
    ASSERT_EQ(c.answered ? 1u : 0u, replies.size());
    if (c.answered) {
      EXPECT_EQ(c.rsp, replies[0]["rsp"].asUInt());
      // Command 2 answers without a "result"; the host only learns that it was handled.
      EXPECT_FALSE(replies[0].isMember("result"));
    }
  }
}

TEST_F(JsonServiceTest, TextsThatAreNoCommandAreDroppedSilently) {
  commonlib_testing::LogCapture capture;
  // The texts fail at different stages: nothing to parse, valid JSON that is no object, an object
  // without "cmd", and broken syntax. In "{\"cmd\":2} trailing" a good command comes first, yet it
  // must not run because the text as a whole is not valid.
  for (const char* text : {"", "not json", "[1,2]", "\"text\"", "{\"sno\":1}", "{\"cmd\":2} trailing", "{\"cmd\":"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(Send(text).empty());
  }
  // ProcessRecvMsg runs on this thread; another thread of the module (the main
  // worker logging the time of a command the fixture posted) may log meanwhile.
  EXPECT_TRUE(capture.linesFromThisThread().empty());
}

// A member of the wrong type is left out of the reply and does not turn it into an error. "sno"
// has to be a non-negative number, so -1 and "5" are not echoed, and a numeric description is
// dropped while the "sno" beside it stays.
TEST_F(JsonServiceTest, RepliesEchoOnlyMembersOfTheRightType) {
  struct Case {
    const char* request;
    bool hasDescription;
    bool hasSno;
  };
  const Case cases[] = {
      {"{\"cmd\":6,\"sno\":-1,\"description\":\"d\"}", true, false},
      {"{\"cmd\":6,\"sno\":\"5\",\"description\":\"d\"}", true, false},
      {"{\"cmd\":6,\"sno\":5,\"description\":12}", false, true},
      {"{\"cmd\":6}", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    std::vector<Json::Value> replies = Send(c.request);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(c.hasDescription, replies[0].isMember("description"));
    EXPECT_EQ(c.hasSno, replies[0].isMember("sno"));
    EXPECT_EQ(6u, replies[0]["rsp"].asUInt());
  }
}

// Command 5 is sent with no proxy, with a port but no address, and with an address but no port.
// Incomplete proxy settings still get the plain reply without "result".
TEST_F(JsonServiceTest, PlainRepliesOfTheConnectionCommands) {
  const char* requests[] = {
      "{\"cmd\":2,\"sno\":1}",
      "{\"cmd\":5,\"sno\":1,\"param\":{\"local_ip\":\"10.0.0.2\"}}",
      "{\"cmd\":5,\"sno\":1,\"param\":{\"local_ip\":\"10.0.0.2\",\"proxy_port\":8080}}",
      "{\"cmd\":5,\"sno\":1,\"param\":{\"proxy_addr\":\"proxy\",\"proxy_pwd\":\"pw-xyz\"}}",
      "{\"cmd\":6,\"sno\":1}",
      "{\"cmd\":8,\"sno\":1,\"param\":{\"domain\":\"a.example\",\"ip\":\"10.1.1.1\"}}",
  };
  for (const char* request : requests) {
    SCOPED_TRACE(request);
    std::vector<Json::Value> replies = Send(request);
    ASSERT_EQ(1u, replies.size());
    EXPECT_FALSE(replies[0].isMember("result"));
    EXPECT_EQ(1u, replies[0]["sno"].asUInt());
  }
}

TEST_F(JsonServiceTest, CommandsWithoutAnAnswerSendNothing) {
  commonlib_testing::LogCapture capture;
  EXPECT_TRUE(Send("{\"cmd\":25,\"sno\":1}").empty());
  EXPECT_TRUE(Send("{\"cmd\":25,\"sno\":2,\"param\":{\"version\":\"1.0\",\"appId\":\"app\"}}").empty());
  EXPECT_TRUE(Send("{\"cmd\":26,\"sno\":3}").empty());
  // Silence alone would also fit a command that was dropped. This log line shows that command 25
  // did reach its handler.
  EXPECT_TRUE(capture.contains("SetKroHttpHeader json value:"));
}

// Command 13 never replies: its outcome comes later as notification 12, here
// the refusal of an upload address that the engine would not give.
TEST_F(JsonServiceTest, TheFeedbackCommandAnswersOnlyWithItsNotification) {
  // Makes the engine's upload-address call give 7. The notification is expected to carry
  // return_code 1, so the engine's own number is not passed on to the host.
  qor_login_testing::ForceResult("qor_login_get_upload_info", 7);
  std::vector<Json::Value> texts =
      Send("{\"cmd\":13,\"sno\":4,\"param\":{\"dest_path\":\"" + tempDir() + "/\"}}");
  // The notification may come after Send has returned, so the queue is polled until a text arrives
  // or ten seconds have passed. If Send already picked it up, the loop does not run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (texts.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    texts = Drain();
  }
  // Exactly one text, so there is no direct reply next to the notification.
  ASSERT_EQ(1u, texts.size());
  EXPECT_FALSE(texts[0].isMember("rsp"));
  EXPECT_EQ(12u, texts[0]["notify"].asUInt());
  EXPECT_EQ("LOGINLOGIC_ON_FEED_BACK_LOG", texts[0]["description"].asString());
  EXPECT_EQ(1, texts[0]["param"]["return_code"].asInt());
}

// JsonCpp throws when a member is looked up in a value that is neither an object nor null, and the
// service turns that into an error reply. In the first three requests "param" itself has the wrong
// type; in the last one "param" is fine and the object nested in it is a boolean.
TEST_F(JsonServiceTest, AMalformedParamAnswersTheErrorReply) {
  const char* requests[] = {
      "{\"cmd\":1,\"param\":5}",
      "{\"cmd\":5,\"param\":\"text\"}",
      "{\"cmd\":8,\"param\":[1]}",
      "{\"cmd\":3,\"param\":{\"authCodeAuthInfo\":true}}",
  };
  for (const char* request : requests) {
    SCOPED_TRACE(request);
    std::vector<Json::Value> replies = Send(request);
    ASSERT_EQ(1u, replies.size());
    const Json::Value& reply = replies[0];
    EXPECT_EQ(1, reply["result"].asInt());
    EXPECT_EQ(
        "some param is not correct! in Json::Value::resolveReference(key, end): requires objectValue",
        reply["reason"].asString());
    // No default description in an error reply, and "sno" only when sent.
    EXPECT_FALSE(reply.isMember("description"));
    EXPECT_FALSE(reply.isMember("sno"));
    // Both sides are compared as JSON values, so "rsp" has to match the sent "cmd" in type as well
    // as in number.
    EXPECT_EQ(ParseJsonText(request)["cmd"], reply["rsp"]);
    // The echo holds what the lookups added: absent members as null.
    const Json::Value& echo = reply["src_req"];
    EXPECT_EQ(ParseJsonText(request)["param"].type(), echo["param"].type());
    // Looking up an absent member in a constant JsonCpp value also gives null, so isNull alone
    // would pass without the member. isMember proves that it really is in the echo.
    EXPECT_TRUE(echo.isMember("description") && echo["description"].isNull());
    EXPECT_TRUE(echo.isMember("sno") && echo["sno"].isNull());
  }
  // With them sent, the error reply carries both.
  std::vector<Json::Value> replies = Send("{\"cmd\":1,\"sno\":3,\"description\":\"x\",\"param\":1}");
  ASSERT_EQ(1u, replies.size());
  EXPECT_EQ("x", replies[0]["description"].asString());
  EXPECT_EQ(3u, replies[0]["sno"].asUInt());
  EXPECT_EQ(1, replies[0]["result"].asInt());
  // A command that reads no "param" is not bothered by a malformed one.
  replies = Send("{\"cmd\":2,\"sno\":3,\"param\":1}");
  ASSERT_EQ(1u, replies.size());
  EXPECT_FALSE(replies[0].isMember("result"));
}

// The last member, "appid_auth_info":7, has the wrong type and forces the error reply, which sends
// the whole request back. The credentials sit at several depths: directly in "param", in nested
// objects, inside an array, and in both forms of "header", a list of name and value pairs and a
// plain object.
TEST_F(JsonServiceTest, TheErrorReplyAndTheLogNeverShowACredential) {
  // Each value is unique, so a failure message names the exact member that was not masked.
  const std::vector<std::string> secrets = {"pw-0001", "pp-0002", "pp-0003", "mgt-0004", "mgac-0005",
                                            "rt-0006", "ac-0007", "at-0008", "np-0009", "tk-0010",
                                            "vc-0011", "st-0012", "hv-0013", "hv-0014"};
  const std::string request =
      "{\"cmd\":3,\"sno\":11,\"description\":\"login\",\"param\":{"
      "\"username\":\"someone\",\"password\":\"pw-0001\",\"proxy_pwd\":\"pp-0002\","
      "\"nested\":{\"proxyPassword\":\"pp-0003\",\"list\":[{\"middle_ground_token\":\"mgt-0004\"}]},"
      "\"middle_ground_auth_code\":\"mgac-0005\",\"register_token\":\"rt-0006\","
      "\"extra\":{\"authCode\":\"ac-0007\",\"authToken\":\"at-0008\",\"newPassWord\":\"np-0009\","
      "\"token\":\"tk-0010\",\"verifyCode\":\"vc-0011\",\"sliderToken\":\"st-0012\"},"
      "\"header\":[{\"name\":\"Authorization\",\"value\":\"hv-0013\"}],"
      "\"deep\":{\"header\":{\"Cookie\":\"hv-0014\"}},"
      "\"appid_auth_info\":7}}";
  commonlib_testing::LogCapture capture;
  ProcessRecvMsg(request.c_str());
  std::vector<std::string> texts = DrainTexts();
  ASSERT_EQ(1u, texts.size());
  for (const std::string& secret : secrets) {
    // The raw text is searched before anything is parsed, so a credential is found wherever it
    // appears, including in "reason" or in a member this test does not know of.
    EXPECT_EQ(std::string::npos, texts[0].find(secret)) << secret;
    for (const std::string& line : capture.lines()) {
      EXPECT_EQ(std::string::npos, line.find(secret)) << secret << " in " << line;
    }
  }
  const Json::Value reply = ParseJsonText(texts[0]);
  const Json::Value& param = reply["src_req"]["param"];
  EXPECT_EQ("***", param["password"].asString());
  EXPECT_EQ("***", param["nested"]["list"][0]["middle_ground_token"].asString());
  // Of a header pair only the value is masked. The name stays readable, so the host can still tell
  // which header it was.
  EXPECT_EQ("Authorization", param["header"][0]["name"].asString());
  EXPECT_EQ("***", param["header"][0]["value"].asString());
  EXPECT_EQ("***", param["deep"]["header"]["Cookie"].asString());
  EXPECT_EQ("someone", param["username"].asString());  // not a credential
  EXPECT_EQ("login", reply["description"].asString());
  EXPECT_EQ(11u, reply["sno"].asUInt());

  // The header command logs its request, masked in the same way.
  capture.clear();
  Send("{\"cmd\":25,\"param\":{\"version\":\"1\",\"token\":\"tk-0010\"}}");
  // Has to hold first: if nothing were logged, the check for the missing token would pass without
  // proving anything.
  ASSERT_TRUE(capture.contains("SetKroHttpHeader json value:"));
  EXPECT_FALSE(capture.contains("tk-0010"));
}

TEST_F(JsonServiceTest, TheErrorReplyMasksTheAppIdSignatureAndNonce) {
  // An app-id login (auth type 3) whose later member throws while the record
  // is filled: the app-id part was read already and comes back in "src_req".
  const std::string request =
      "{\"cmd\":3,\"sno\":12,\"param\":{\"auth_type\":3,"
      "\"appid_auth_info\":{\"appId\":\"app-17\",\"signature\":\"sig-2f9c41\",\"nonce\":\"nc-77ab03\","
      "\"expireTime\":4102444800},"
      "\"authCodeAuthInfo\":true}}";
  ProcessRecvMsg(request.c_str());
  const std::vector<std::string> texts = DrainTexts();
  ASSERT_EQ(1u, texts.size());
  // The search covers the whole text, so a second copy outside "appid_auth_info" would be found
  // too. The member checks further down then show that the values were replaced and not simply
  // removed.
  EXPECT_EQ(std::string::npos, texts[0].find("sig-2f9c41"));
  EXPECT_EQ(std::string::npos, texts[0].find("nc-77ab03"));
  const Json::Value reply = ParseJsonText(texts[0]);
  EXPECT_EQ(1, reply["result"].asInt());
  const Json::Value& appId = reply["src_req"]["param"]["appid_auth_info"];
  EXPECT_EQ("***", appId["signature"].asString());
  EXPECT_EQ("***", appId["nonce"].asString());
  EXPECT_EQ("app-17", appId["appId"].asString());  // not a credential
}

TEST_F(JsonServiceTest, LoginAndLogoutAnswerOnceWhenTheyComplete) {
  commonlib_testing::LogCapture capture;
  // Nothing answers while the request is handed over; the answer comes when the
  // login logic completes it on its worker. Without a local address the login
  // cannot start and is refused once, with a message.
  std::vector<Json::Value> now =
      Send("{\"cmd\":3,\"sno\":1,\"param\":{\"username\":\"u\",\"password\":\"pw-9999\","
           "\"middle_ground_port\":\"8443\",\"appid_auth_info\":{\"appId\":\"a\"}}}");
  // Draining again after the worker has settled adds a late answer to whatever Send returned. With
  // both in one list, a count of one rules out a missing answer as well as a double one.
  manager_testing::QuiesceModule();
  for (const Json::Value& reply : Drain()) now.push_back(reply);
  ASSERT_EQ(1u, now.size());
  EXPECT_EQ(1, now[0]["sno"].asInt());
  EXPECT_EQ(3, now[0]["rsp"].asInt());
  // The exact code is left open; the host only has to be able to tell a refusal from the 0 of a
  // success.
  EXPECT_NE(0, now[0]["result"].asInt());
  EXPECT_TRUE(now[0]["param"].isMember("message"));

  // Logout while logged out completes at once, and is answered once.
  now = Send("{\"cmd\":4,\"sno\":3}");
  manager_testing::QuiesceModule();
  for (const Json::Value& reply : Drain()) now.push_back(reply);
  ASSERT_EQ(1u, now.size());
  EXPECT_EQ(3, now[0]["sno"].asInt());
  EXPECT_EQ(0, now[0]["result"].asInt());

  EXPECT_FALSE(capture.contains("pw-9999"));
}

// Wrong types inside "param" do not throw; the field gets its default. The string "8443" and the
// number 2.5 both give port 443, and the string "0" is not a numeric 0, so verification stays on.
// 4294967295 is one less than 2^32, too large for a signed 32-bit number, and gives auth type 0.
// The last three checks are for members that were not sent at all.
TEST(JsonLoginRecordTest, MembersOfTheWrongTypeGiveTheDefaults) {
  Json::Value param = ParseJsonText(
      "{\"password\":12,\"middle_ground_port\":\"8443\",\"kro_port\":2.5,\"username\":[\"u\"],"
      "\"verify_mode\":\"0\",\"auth_type\":4294967295}");
  loginlogic::AuthorizeInfoEnhance info;
  loginlogic::FillLoginRecord(param, info);
  EXPECT_TRUE(info.password.empty());
  EXPECT_EQ(443, info.middleGroundPort);
  EXPECT_EQ(443, info.loginPort);
  EXPECT_EQ("", info.username);
  EXPECT_EQ(1, info.isVerify);  // only an explicit 0 turns verification off
  EXPECT_EQ(0, static_cast<int>(info.authType));
  EXPECT_EQ(1, info.middleGroundAuthMode);
  EXPECT_EQ("en", info.middleGroundLang);
  EXPECT_EQ(1, info.isNeedModifyPwd);
}

// The values differ from each other and from the defaults, so a member that is skipped or lands in
// the wrong field shows up. The three ports are 8443, 8000 and 3128 instead of the default 443,
// and the two switches that default to 1 are sent as 0.
TEST(JsonLoginRecordTest, EveryMemberReachesItsField) {
  Json::Value param = ParseJsonText(
      "{\"auth_type\":3,\"clientType\":5,\"username\":\"user\",\"password\":\"pw\",\"tenantid\":\"t\","
      "\"middle_ground_token\":\"mgt\",\"ca_cert_path\":\"/ca.pem\",\"verify_mode\":0,"
      "\"middle_ground_addr\":\"mg\",\"middle_ground_port\":8443,\"middle_ground_auth_code\":\"mac\","
      "\"middle_ground_auth_mode\":2,\"middle_ground_lang\":\"de\",\"is_speed_login\":1,\"kro_addr\":\"kro\","
      "\"kro_port\":8000,\"local_ip\":\"10.0.0.1\",\"register_token\":\"rt\",\"client_version\":\"9\","
      "\"need_modify_pwd\":0,"
      "\"appid_auth_info\":{\"signature\":\"sig\",\"appId\":\"app\",\"corpId\":\"c\",\"userId\":\"uid\","
      "\"expireTime\":12345678901,\"nonce\":\"n\",\"clientType\":7,\"userName\":\"un\",\"userEmail\":\"e\","
      "\"userPhone\":\"p\"},"
      "\"authCodeAuthInfo\":{\"authCode\":\"code\",\"deviceId\":\"dev\"},"
      "\"proxy_addr\":\"px\",\"proxy_port\":3128,\"proxy_account\":\"pa\",\"proxy_pwd\":\"pp\"}");
  loginlogic::AuthorizeInfoEnhance info;
  loginlogic::FillLoginRecord(param, info);
  loginlogic::ProxyInfo proxy;
  // The proxy members lie next to the login members in the same "param", so both fill functions
  // read the same object.
  loginlogic::FillProxyRecord(param, proxy);
  EXPECT_EQ(3, static_cast<int>(info.authType));
  EXPECT_EQ(5, info.clientType);
  EXPECT_EQ("user", info.username);
  EXPECT_EQ("pw", std::string(info.password.c_str()));
  EXPECT_EQ("t", info.tenantid);
  EXPECT_EQ("mgt", info.middleGroundTokenFromNuvletMobile);
  EXPECT_EQ("/ca.pem", info.caPath);
  EXPECT_EQ(0, info.isVerify);
  EXPECT_EQ("mg", info.middleGroundAddr);
  EXPECT_EQ(8443, info.middleGroundPort);
  EXPECT_EQ("mac", info.middleGroundAuthCode);
  EXPECT_EQ(2, info.middleGroundAuthMode);
  EXPECT_EQ("de", info.middleGroundLang);
  EXPECT_EQ(1, info.isMobileSLogin);
  EXPECT_EQ("kro", info.loginAddress);
  EXPECT_EQ(8000, info.loginPort);
  EXPECT_EQ("10.0.0.1", info.localIp);
  EXPECT_EQ("rt", info.registerToken);
  EXPECT_EQ("9", info.clientVersion);
  EXPECT_EQ(0, info.isNeedModifyPwd);
  EXPECT_EQ("sig", info.appIdAuthInfo.m_signature);
  EXPECT_EQ("uid", info.appIdAuthInfo.m_userId);
  // The value does not fit in 32 bits, so a narrower step on the way to the field would change it.
  EXPECT_EQ(12345678901, info.appIdAuthInfo.m_expireTime);
  // The "clientType" inside "appid_auth_info" is separate from the outer one, which is 5.
  EXPECT_EQ(7, info.appIdAuthInfo.m_clienType);
  EXPECT_EQ("p", info.appIdAuthInfo.m_userPhone);
  EXPECT_EQ("code", std::string(info.authCodeAuthInfo.m_authCode.c_str()));
  EXPECT_EQ("dev", info.authCodeAuthInfo.m_deviceId);
  EXPECT_EQ("px", proxy.m_strProxyServer);
  EXPECT_EQ(3128, proxy.m_iProxyPort);
  EXPECT_EQ("pa", proxy.m_strProxyAccount);
  EXPECT_EQ("pp", std::string(proxy.m_strProxyAccountPswd.c_str()));
}

// The callbacks are built directly, so no login runs and each outcome can be chosen. They all
// share one request with "cmd" 3, so the logout callbacks answer with "rsp" 3 too: the number
// comes from the stored request and not from the kind of callback.
TEST_F(JsonServiceTest, CompletionCallbacksAnswerTheirRequestOnce) {
  Json::Value request = ParseJsonText("{\"cmd\":3,\"sno\":21,\"description\":\"in\",\"param\":{\"password\":\"pw\"}}");
  struct Case {
    const char* name;
    bool login;
    bool success;
    int code;
  };
  const Case cases[] = {
      {"login success", true, true, 0},
      {"login failure", true, false, 206010090},
      {"logout success", false, true, 0},
      {"logout failure", false, false, 412200002},
  };
  commonlib_testing::LogCapture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cast gives both branches of the conditional a common type. The test never deletes the
    // callback, and the pointer must not be used after the completion call.
    loginlogic::CompletedCallback* callback =
        c.login ? static_cast<loginlogic::CompletedCallback*>(new loginlogic::LoginCompletedCallback(request, service_))
                : new loginlogic::LogoutCompletedCallback(request, service_);
    if (c.success) {
      // The logout callback is given the same result with a uuid, yet its reply must carry no
      // "param".
      loginlogic::LoginCompletedResult result("uuid-1", loginlogic::LOGINLOGIC_E_HAS_IM_NONE);
      callback->onSuccess(result);  // deletes itself
    } else {
      callback->onFailure(c.code, "server says no");
    }
    std::vector<Json::Value> replies = Drain();
    ASSERT_EQ(1u, replies.size());
    const Json::Value& reply = replies[0];
    EXPECT_EQ(c.code, reply["result"].asInt());
    EXPECT_EQ("in", reply["description"].asString());
    EXPECT_EQ(3u, reply["rsp"].asUInt());
    EXPECT_EQ(21u, reply["sno"].asUInt());
    if (!c.login) {
      EXPECT_FALSE(reply.isMember("param"));
    } else if (c.success) {
      EXPECT_EQ("uuid-1", reply["param"]["uuid"].asString());
      EXPECT_EQ(0, reply["param"]["has_im"].asInt());
      // An empty gateway token is still handed over.
      EXPECT_TRUE(reply["param"]["kro_token"].isString());
      // JsonCpp also reads null as an empty string, so this line proves nothing without the
      // isString check above it.
      EXPECT_EQ("", reply["param"]["kro_token"].asString());
    } else {
      // Comparing the whole object shows that a failed login sends the message and nothing else,
      // no uuid and no token.
      Json::Value expected(Json::objectValue);
      expected["message"] = "server says no";
      EXPECT_EQ(expected, reply["param"]);
    }
  }
  // The host gets the server's message; the log gets only its length.
  EXPECT_FALSE(capture.contains("server says no"));
}

// Nine calls are made and eight texts expected, because onAppCfgChange sends none. The texts are
// queued in call order, so n[0] belongs to onError and n[7] to the push message.
TEST_F(JsonServiceTest, CallbacksOfTheLoginLogicBecomeNotifications) {
  loginlogic::GlobalCallback& callback = *service_;
  callback.onError(5, "boom");
  callback.onKickout();
  callback.onMaxhubPairCodeChange("code", "tmp-key-77", 30);
  loginlogic::LoginStatusInfo status;
  status.accessStatus = 2;
  status.kroToken = "kt";
  // Menus arrive as JSON text and are sent on as a parsed object under "tavrol". If the text
  // cannot be parsed, as in the second status below, the notification still goes out, only without
  // that member.
  status.menus = "{\"a\":1}";
  status.isCanCreateWebinar = true;
  callback.onLoginStatusInfoChange(status);
  status.menus = "not json";
  callback.onLoginStatusInfoChange(status);
  loginlogic::LoginCorpConfig corp;
  corp.sensitiveWord = "[\"w\"]";
  corp.serverCodec = 1;
  callback.onCorpConfigChange(corp);
  callback.onConfigChange("{\"k\":\"v\"}");
  callback.onAppCfgChange("{}");  // no notification
  callback.onPushUserMessage(0, static_cast<loginlogic::LOGINLOGIC_E_PUSH_USER_MESSAGE>(3));

  std::vector<std::string> texts = DrainTexts();
  ASSERT_EQ(8u, texts.size());
  std::vector<Json::Value> n;
  for (const std::string& text : texts) {
    n.push_back(ParseJsonText(text));
  }
  EXPECT_EQ("LOGINLOGIC_ON_ERROR", n[0]["description"].asString());
  EXPECT_EQ(1u, n[0]["notify"].asUInt());
  EXPECT_EQ(5, n[0]["param"]["error_code"].asInt());
  EXPECT_EQ("boom", n[0]["param"]["message"].asString());
  EXPECT_EQ(5u, n[1]["notify"].asUInt());
  // isMember has to be asked first. n is not constant, so the lookup with [] would itself add a
  // null "param" and the check could no longer fail.
  EXPECT_TRUE(n[1].isMember("param") && n[1]["param"].isNull());
  // Written as the unsigned number, never as a negative one.
  EXPECT_NE(std::string::npos, texts[2].find("2399141910"));
  EXPECT_EQ("tmp-key-77", n[2]["param"]["projection_code_result"]["tmpKey"].asString());
  EXPECT_EQ(30, n[2]["param"]["projection_code_result"]["valid_time"].asInt());
  EXPECT_EQ(2u, n[3]["notify"].asUInt());
  EXPECT_EQ(2, n[3]["param"]["access_status"].asInt());
  EXPECT_EQ("kt", n[3]["param"]["login_token"].asString());
  EXPECT_TRUE(n[3]["param"]["is_can_create_webinar"].asBool());
  EXPECT_EQ(1, n[3]["param"]["tavrol"]["a"].asInt());
  EXPECT_FALSE(n[4]["param"].isMember("tavrol"));
  EXPECT_EQ(7u, n[5]["notify"].asUInt());
  EXPECT_EQ("w", n[5]["param"]["sensitive_word"][0].asString());
  EXPECT_EQ(1u, n[5]["param"]["serverCodec"].asUInt());
  EXPECT_EQ(6u, n[6]["notify"].asUInt());
  EXPECT_EQ("v", n[6]["param"]["k"].asString());
  EXPECT_EQ(20u, n[7]["notify"].asUInt());
  EXPECT_EQ(3u, n[7]["param"]["message_type"].asUInt());
}

// The loginLogicNotify calls are static and name no service object, yet their texts have to arrive
// in the queue that Drain reads, in order with the one sent through service_.
TEST_F(JsonServiceTest, TransferNotificationsReachTheTarget) {
  commonlib_testing::LogCapture capture;
  loginlogic::loginLogicNotify::DownloadMiddleGroundProgressNotify(9, 100, 40);
  char body[] = {'o', 'k', '\0', 'x'};
  char name[] = "Content-Type";
  char value[] = "text/plain";
  HttpResponseHeaderNode header{name, value, nullptr};
  // The length is given as 4 and includes the zero byte and the "x" behind it. Only the two
  // characters before the zero byte reach "rsp_msg".
  HttpDownloadResponse response{200, &header, body, 4};
  EXPECT_EQ(0, loginlogic::loginLogicNotify::DownloadMiddleGroundRspNotify(9, 0, &response));
  // A failed download has no response to describe. The null pointer is accepted, the call still
  // returns 0, and the host gets the code in "ret" without an "rsp_body".
  EXPECT_EQ(0, loginlogic::loginLogicNotify::DownloadMiddleGroundRspNotify(10, 7, nullptr));
  loginlogic::loginLogicNotify::FeedBackLogNotify(2);
  loginlogic::loginLogicNotify::FeedBackUploadProgressNotify(3, 10, 10);
  loginlogic::ReqSliderResult slider;
  slider.shadowImage = "img";
  slider.token = "slider-secret-1";
  service_->onRequestSlider(0, slider);

  std::vector<Json::Value> n = Drain();
  ASSERT_EQ(6u, n.size());
  EXPECT_EQ(10, n[0]["notify"].asInt());
  EXPECT_EQ(40u, n[0]["param"]["now"].asUInt());
  EXPECT_EQ(11, n[1]["notify"].asInt());
  EXPECT_EQ(200u, n[1]["param"]["rsp_body"]["rsp_code"].asUInt());
  EXPECT_EQ("ok", n[1]["param"]["rsp_body"]["rsp_msg"].asString());  // ends at the zero byte
  EXPECT_EQ("text/plain", n[1]["param"]["rsp_body"]["header"][0]["value"].asString());
  EXPECT_FALSE(n[2]["param"].isMember("rsp_body"));
  EXPECT_EQ(7, n[2]["param"]["ret"].asInt());
  EXPECT_EQ(12, n[3]["notify"].asInt());
  EXPECT_EQ(2, n[3]["param"]["return_code"].asInt());
  EXPECT_EQ(13, n[4]["notify"].asInt());
  EXPECT_EQ(16, n[5]["notify"].asInt());
  EXPECT_EQ("slider-secret-1", n[5]["param"]["token"].asString());  // the host needs it
  EXPECT_TRUE(capture.contains("DownloadMiddleGroundRspNotify error. handle = 10, enCode = 7"));
  EXPECT_TRUE(capture.contains("msg:"));
  EXPECT_FALSE(capture.contains("slider-secret-1"));
}

TEST_F(JsonServiceTest, ProcessJsonMsgAnswersOnTheSyncQueueFromThenOn) {
  // An object of its own: the first call switches replies to the sync queue for good.
  loginlogic::loginLogicNotify* target = loginlogic::g_pstNotifyTarget.load();
  {
    LoginLogicService own;
    Json::Value request = ParseJsonText("{\"cmd\":2,\"sno\":4}");
    // The reply is returned to the caller and not left in a queue, and the caller has to release
    // it with FreeExportMsg.
    char* text = own.ProcessJsonMsg(request);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(4u, ParseJsonText(text)["sno"].asUInt());
    FreeExportMsg(text);
    Json::Value silent = ParseJsonText("{\"cmd\":26}");
    // Null stands for both kinds of silence: command 26, which is handled without an answer, and
    // 30, which is no known command.
    EXPECT_EQ(nullptr, own.ProcessJsonMsg(silent));
    Json::Value dropped = ParseJsonText("{\"cmd\":30}");
    EXPECT_EQ(nullptr, own.ProcessJsonMsg(dropped));
    // Notifications stay on the async queue.
    own.onKickout();
    EXPECT_EQ(1u, own.AsyncQueue().SendMsgCount());
    // Zero also shows that the earlier reply to command 2 was taken out of the sync queue when it
    // was returned.
    EXPECT_EQ(0u, own.SyncQueue().SendMsgCount());
  }
  loginlogic::g_pstNotifyTarget.store(target);
}

// No request in SetUp: the object must not exist when the body starts.
class JsonServiceFreshTest : public manager_testing::ManagerFixture {};

TEST_F(JsonServiceFreshTest, NothingExistsBeforeTheFirstStartOrRequest) {
  // An earlier test in the same process may have created the global object already, so the body
  // needs a process of its own.
  runInFreshProcess([] {
    char marker = 'm';
    // Points at a real character, so the check below can tell that a failed export leaves the
    // caller's pointer untouched.
    char* out = &marker;
    EXPECT_FALSE(SendMsgExport(&out));
    EXPECT_EQ(&marker, out);
    char text[] = "{\"cmd\":2}";
    RecvMsgImport(text, sizeof(text) - 1);
    // An accepted request is wiped in the caller's buffer. The first character is still there, so
    // without a service object the text was neither queued nor cleared.
    EXPECT_EQ('{', text[0]);  // nothing took it

    loginlogic::service_testing::FailServiceAllocation(true);
    // With the allocation failing, the start reports an error, a request is lost without a crash,
    // and the shutdown has to cope with there being no object at all.
    EXPECT_NE(0u, ServiceStartup());
    ProcessRecvMsg("{\"cmd\":2}");
    EXPECT_EQ(nullptr, loginlogic::g_pstService.load());
    ServiceShutDown();

    // Once memory is there again, a request creates the object and its reply is queued.
    loginlogic::service_testing::FailServiceAllocation(false);
    ProcessRecvMsg("{\"cmd\":2,\"sno\":5}");
    ASSERT_TRUE(SendMsgExport(&out));
    // The "sno" identifies the new request. The two earlier ones had none, so neither was kept and
    // answered late.
    EXPECT_EQ(5u, ParseJsonText(out)["sno"].asUInt());
    FreeExportMsg(out);
    FreeExportMsg(nullptr);
  });
}

TEST_F(JsonServiceFreshTest, InitRegistersTheServiceForTheLoginLogicsCallbacks) {
  const std::string dir = tempDir();
  // The folder is captured by value, so the body does not depend on the fixture object.
  runInFreshProcess([dir] {
    ProcessRecvMsg(("{\"cmd\":1,\"sno\":1,\"param\":{\"log_path\":\"" + dir + "\"}}").c_str());
    std::vector<Json::Value> replies = Drain();
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(0, replies[0]["result"].asInt());

    // The error is raised at the login logic's callback manager and not on the service. It can
    // reach the queue only if command 1 registered the service there.
    loginlogic::LoginManager::getInst().getCallbackManager().onError(412100044, "probe failed");
    std::vector<Json::Value> notifications = Drain();
    ASSERT_EQ(1u, notifications.size());
    EXPECT_EQ("LOGINLOGIC_ON_ERROR", notifications[0]["description"].asString());
    EXPECT_EQ(412100044, notifications[0]["param"]["error_code"].asInt());
  });
}

}  // namespace

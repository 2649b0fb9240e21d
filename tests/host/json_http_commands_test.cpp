// Commands 9 to 12 of the JSON service: the records built from "param", one
// exchange, one download and one lookup on one-shot threads against a loopback
// HTTPS server, the replies' forms, and the error replies of requests those
// threads cannot carry out.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoginLogicService.h"
#include "LoginLogicService_http_records.h"
#include "https_test_server.h"
#include "loopback_targets.h"
#include "json_service_fixture.h"
#include "loginlogic_message.h"
#include "loginlogic_rs_cache.h"
#include "loginlogic_service.h"
#include "qor_commonlib/testing.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "rs_test_support.h"

namespace {

using json_service_testing::ParseJsonText;
using loginlogic::service_http::FillHeaders;
using loginlogic::service_http::FillProxy;
using loginlogic::service_http::FillTls;
using loginlogic::service_http::HeaderArray;
using zel_test::HttpsTestServer;
using zel_test::TestReply;
using zel_test::TestRequest;

// The name has no real address. SetUp points it at kAddress, where the test server listens, in
// both the resolution cache and the transport.
const char* const kOrigin = "mg.test.local";
const char* const kAddress = "127.0.0.1";

// Texts the service sent until `done` holds for what arrived, at most 10 s.
std::vector<Json::Value> CollectUntil(const std::function<bool(const std::vector<Json::Value>&)>& done) {
  std::vector<Json::Value> texts;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The condition is tested before each export, so collecting stops at the text that fulfils it,
  // and later texts stay queued for the next call. Running out of time is not reported here: the
  // caller gets what came and must check it.
  while (!done(texts) && std::chrono::steady_clock::now() < deadline) {
    char* text = nullptr;
    if (SendMsgExport(&text)) {
      texts.push_back(ParseJsonText(text));
      FreeExportMsg(text);
    } else {
      // The queue is empty for now; a short sleep leaves the one-shot threads room to run.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return texts;
}

// A missing member reads as 0. Notifications therefore do not match a real command number, and a
// reply without "sno" matches serial number 0.
bool HasReply(const std::vector<Json::Value>& texts, uint32_t rsp, uint32_t sno) {
  for (const Json::Value& text : texts) {
    if (text["rsp"].asUInt() == rsp && text["sno"].asUInt() == sno) return true;
  }
  return false;
}

// The pointer refers into `texts`, so it must not be used after that vector is changed or assigned
// again. Null means no such reply came.
const Json::Value* FindReply(const std::vector<Json::Value>& texts, uint32_t rsp, uint32_t sno) {
  for (const Json::Value& text : texts) {
    if (text.isMember("rsp") && text["rsp"].asUInt() == rsp && text["sno"].asUInt() == sno) return &text;
  }
  return nullptr;
}

// ---- the records built from "param" ---------------------------------------------------

TEST(JsonHttpRecordsTest, HeadersTakeStringMembersInByteOrderAndKeepTheMemberCount) {
  struct Case {
    const char* name;
    const char* param;
    bool hasArray;
    uint32_t count;
    std::vector<std::pair<std::string, std::string>> items;  // the filled ones, in order
    int warnings;
  } cases[] = {
      {"mixed members", R"({"header":{"b":"2","a":"1","c":3}})", true, 3, {{"a", "1"}, {"b", "2"}}, 1},
      {"empty object", R"({"header":{}})", false, 0, {}, 0},
      {"a string has no members", R"({"header":"x"})", false, 0, {}, 0},
      {"no header", R"({})", false, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value param = ParseJsonText(c.param);
    commonlib_testing::LogCapture log;
    HeaderArray items;
    // Starts at a value no case expects, so the cases without headers show that FillHeaders writes
    // the count itself and does not just leave it.
    uint32_t count = 99;
    int errors = 0;
    ASSERT_TRUE(FillHeaders(param, true, "malloc memory error.", items, count, errors));
    EXPECT_EQ(0, errors);
    EXPECT_EQ(c.hasArray, items != nullptr);
    EXPECT_EQ(c.count, count);
    // Filled items stand together at the front. For members b, a and c with c a number, slot 0
    // holds a, slot 1 holds b, and the count remains 3 although the third slot has nothing in it.
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(c.items[i].first, items.get()[i].header_name);
      EXPECT_EQ(c.items[i].second, items.get()[i].header_value);
    }
    // The slots left over by skipped members lie within the count, so whoever walks the array will
    // read them. They must be zero throughout, not merely start with an empty name.
    for (uint32_t i = static_cast<uint32_t>(c.items.size()); i < count; ++i) {
      const HttpHeaderItem zero{};
      EXPECT_EQ(0, std::memcmp(&zero, &items.get()[i], sizeof(zero))) << "item " << i << " is zeroed";
    }
    EXPECT_EQ(c.warnings, static_cast<int>(log.count("header value is not string.")));
  }
  // The download's form skips the same member without a word.
  Json::Value param = ParseJsonText(R"({"header":{"a":1}})");
  // A new capture, so that warnings logged for the cases above cannot be found here.
  commonlib_testing::LogCapture log;
  HeaderArray items;
  uint32_t count = 0;
  int errors = 0;
  ASSERT_TRUE(FillHeaders(param, false, "stParam.header is nullptr", items, count, errors));
  EXPECT_EQ(1u, count);
  EXPECT_FALSE(log.contains("header value is not string."));
}

// Both fillers write into a record the caller owns and return its address, or null when "param"
// lacks the object. That pointer tells the transport side whether the settings were given, so a
// zeroed record and an absent one stay distinct.
TEST(JsonHttpRecordsTest, TlsVerifiesUnlessTurnedOffAndTheProxyPasswordLeavesTheRequest) {
  struct TlsCase {
    const char* param;
    bool pointed;
    int32_t mode;
  } tlsCases[] = {
      {R"({})", false, 0},
      {R"({"tlsParam":{"caCertPath":"/ca/dir"}})", true, 1},
      {R"({"tlsParam":{"tlsMode":0}})", true, 0},
      {R"({"tlsParam":{"tlsMode":2}})", true, 2},
  };
  // An object without "tlsMode" gives mode 1, so naming just a certificate path keeps verification
  // on. Without "tlsParam" the pointer is null and the mode is not looked at.
  for (const TlsCase& c : tlsCases) {
    SCOPED_TRACE(c.param);
    Json::Value param = ParseJsonText(c.param);
    HttpTlsParam tls{};
    int errors = 0;
    HttpTlsParam* pointed = FillTls(param, tls, errors);
    EXPECT_EQ(c.pointed, pointed == &tls);
    if (c.pointed) {
      EXPECT_EQ(c.mode, tls.tlsMode);
    }
  }

  // With a port alone, the text fields must come out as empty strings, not as errors.
  Json::Value param = ParseJsonText(R"({"proxyInfo":{"proxyPort":8080}})");
  HttpProxyParam proxy{};
  int errors = 0;
  ASSERT_EQ(&proxy, FillProxy(param, proxy, errors));
  EXPECT_EQ(8080u, proxy.proxyPort);
  EXPECT_STREQ("", proxy.proxyAddress);
  EXPECT_STREQ("", proxy.proxyAccount);
  EXPECT_STREQ("", proxy.proxyPassword);

  param = ParseJsonText(R"({"proxyInfo":{"proxyAddress":"10.0.0.9","proxyAccount":"pa","proxyPassword":"PXSECRET9"}})");
  // The record is used again, so it is cleared first; otherwise a field the filler skipped would
  // show the value from the previous call.
  std::memset(&proxy, 0, sizeof(proxy));
  ASSERT_EQ(&proxy, FillProxy(param, proxy, errors));
  EXPECT_EQ(0, errors);
  EXPECT_STREQ("PXSECRET9", proxy.proxyPassword);
  // Filling the record also overwrites the password in the request with the number 0. A later log
  // line or echo made from the same JSON then has nothing to reveal, while the record still holds
  // the real text.
  EXPECT_EQ(Json::Value(0), param["proxyInfo"]["proxyPassword"]);

  Json::Value none = ParseJsonText("{}");
  EXPECT_EQ(nullptr, FillProxy(none, proxy, errors));

  // Texts that do not fit add their copy codes; the field stays empty.
  Json::Value tooLong(Json::objectValue);
  // A name of 64 characters and an account of 256 are both too long for their fields.
  tooLong["header"][std::string(64, 'n')] = "v";
  tooLong["proxyInfo"]["proxyAccount"] = std::string(256, 'a');
  HeaderArray items;
  uint32_t count = 0;
  errors = 0;
  ASSERT_TRUE(FillHeaders(tooLong, true, "malloc memory error.", items, count, errors));
  // The account from the earlier request is wiped, so the empty account expected below cannot be
  // confused with a leftover, nor the leftover with a copied text.
  std::memset(&proxy, 0, sizeof(proxy));
  FillProxy(tooLong, proxy, errors);
  EXPECT_NE(0, errors);
  EXPECT_STREQ("", items.get()[0].header_name);
  EXPECT_STREQ("", proxy.proxyAccount);
}

// Builds responses by hand and checks which members the answer has. Absent, null and array are
// three different results for the headers, and a host can tell them apart.
TEST(JsonHttpRecordsTest, TheExchangeAnswerShowsOnlyWhatTheResponseHolds) {
  struct Case {
    const char* name;
    const char* body;     // null: no body
    int headerArray;      // -1: no array, else its item count
    const char* outHeader;  // "absent", "null" or "array"
  } cases[] = {
      {"nothing came back", nullptr, -1, "absent"},
      {"an empty body", "", -1, "absent"},
      {"an array of no items", "b", 0, "null"},
      {"two items", "{}", 2, "array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the response buffers are allocated and compared after they are gone, so a
    // buffer that was not given back shows up as a difference.
    const long long live = mirt_testing::LiveAllocations();
    auto record = std::make_unique<HttpSynSendParam>();
    std::memset(record.get(), 0, sizeof(HttpSynSendParam));
    record->resp_code = 204;
    if (c.body != nullptr) {
      // The buffers must come from this allocator because ResponseBuffers returns them to it. The
      // extra byte holds the terminating zero that strcpy writes.
      record->recv_body = static_cast<char*>(MIRT_MemMallocS(std::strlen(c.body) + 1));
      std::strcpy(record->recv_body, c.body);
    }
    // -1 leaves the array pointer null, and the answer then has no "out_header" at all. With 0 the
    // array exists but counts no items, which gives a null member instead.
    if (c.headerArray >= 0) {
      // Room for two items is made whatever the case says, and only the first is filled. The
      // second stays zeroed and must appear in the answer with an empty name, not be dropped.
      record->out_header = static_cast<HttpHeaderItem*>(MIRT_MemMallocS(sizeof(HttpHeaderItem) * 2));
      std::memset(record->out_header, 0, sizeof(HttpHeaderItem) * 2);
      std::strcpy(record->out_header[0].header_name, "Set-Cookie");
      std::strcpy(record->out_header[0].header_value, "s=1");
      record->out_header_num = static_cast<uint32_t>(c.headerArray);
    }
    {
      // Owns the record's response buffers for this block. The answer has to be built while it
      // lives, since its end frees them and sets both pointers to null.
      loginlogic::service_http::ResponseBuffers buffers(*record);
      const Json::Value answer = loginlogic::service_http::ExchangeAnswer(*record);
      EXPECT_EQ(204, answer["resp_code"].asInt());
      EXPECT_EQ(c.body != nullptr, answer.isMember("recv_body"));
      if (c.body != nullptr) {
        EXPECT_EQ(c.body, answer["recv_body"].asString());
      }
      // "absent" has to be tested first: reading a missing member also yields null, so the second
      // test alone would take the two for the same.
      const std::string form = !answer.isMember("out_header") ? "absent"
                               : answer["out_header"].isNull() ? "null"
                               : answer["out_header"].isArray() ? "array"
                                                                : "other";
      EXPECT_EQ(c.outHeader, form);
      if (form == "array") {
        ASSERT_EQ(2u, answer["out_header"].size());
        EXPECT_EQ("Set-Cookie", answer["out_header"][0]["header_name"].asString());
        EXPECT_EQ("", answer["out_header"][1]["header_name"].asString());
      }
      // Present in every case, even when nothing came back, unlike the body and the headers.
      EXPECT_TRUE(answer.isMember("out_real_auth_name"));
    }
    EXPECT_EQ(nullptr, record->recv_body);
    EXPECT_EQ(nullptr, record->out_header);
    EXPECT_EQ(live, mirt_testing::LiveAllocations()) << "the response buffers went back to their allocator";
  }
}

// ---- the commands against a loopback server ----------------------------------------------

class JsonHttpCommandsTest : public json_service_testing::JsonServiceFixture {
 protected:
  // One server serves the whole suite, so its routes and requests outlive a single test. SetUp
  // clears the requests and renews the fallback before each one.
  static void SetUpTestSuite() {
    HttpsTestServer::Options options;
    options.addresses = {kAddress};
    server_ = new HttpsTestServer(options);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // The server is checked before anything uses it, and the cache is reset before the test address
  // is entered, as a reset afterwards would remove it. Request recording starts last, so the list
  // begins with the test's own requests.
  void SetUp() override {
    JsonServiceFixture::SetUp();
    ASSERT_TRUE(server_->started());
    ProcessRecvMsg("{}");  // creates the service object
    loginlogic::RsCacheTestAccess::Reset();
    rs_testing::SetResolvedAddresses(kOrigin, kAddress, "");
    qor_http_testing::SetResolveOverride(kOrigin, kAddress);
    qor_http_testing::RecordRequests(true);
    server_->clearRequests();
    // Answers requests that have no route of their own. Echoing X-Case into the body lets a test
    // prove that its header really reached the server.
    server_->SetFallback([](const TestRequest& request) {
      TestReply reply;
      reply.status = 200;
      reply.body = "{\"echo\":\"" + request.header("X-Case") + "\"}";
      reply.headers = {{"X-Answer", "yes"}};
      return reply;
    });
  }
  void TearDown() override {
    // The one-shot threads are detached and keep running a moment after their
    // reply: each test waits for its own to end, so that neither the next test
    // nor the process's exit tears down what they still read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Threads are counted through their log lines: as many "end once" as "start once" means none
    // is still running. The loop gives up at the deadline, and the check after it then fails.
    while (oneShots_.count("start once") != oneShots_.count("end once") &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(oneShots_.count("start once"), oneShots_.count("end once"));
    // Downloads go on after their one-shot thread has ended, so they need a wait of their own
    // before the overrides and the cache are taken away.
    EXPECT_TRUE(qor_http_testing::WaitDownloadsIdle(10000));
    qor_http_testing::RecordRequests(false);
    qor_http_testing::ClearResolveOverrides();
    loginlogic::RsCacheTestAccess::Reset();
    JsonServiceFixture::TearDown();
  }

  // Gives a bare JSON member without braces or comma, to be pasted into "param". It names the test
  // server's own authority and keeps verification on, so exchanges that use it succeed only with a
  // valid certificate.
  static std::string Tls() {
    return std::string(R"("tlsParam":{"caCertPath":")") + server_->certificates().caFile() + R"(","tlsMode":1})";
  }

  static HttpsTestServer* server_;
  // As a member it exists before SetUp sends the first message, so it sees both lines of the
  // threads a test starts. A capture made later could miss a start and spoil the count in
  // TearDown.
  commonlib_testing::LogCapture oneShots_;
};

HttpsTestServer* JsonHttpCommandsTest::server_ = nullptr;

TEST_F(JsonHttpCommandsTest, ExchangeRepliesWithTheResponseAndSendsWhatParamSays) {
  // The headers are given with X-Case first, the reverse of byte order, so the order checked at
  // the end cannot come from the request text.
  const std::string request = R"({"cmd":9,"sno":31,"description":"mg","param":{"url":")" + server_->url("/api/x") +
                              R"(","body":"{\"q\":1}","header":{"X-Case":"c1","Content-Type":"application/json"},)" +
                              Tls() + "}}";
  ProcessRecvMsg(request.c_str());
  std::vector<Json::Value> texts = CollectUntil([](const auto& t) { return HasReply(t, 9, 31); });
  const Json::Value* reply = FindReply(texts, 9, 31);
  ASSERT_NE(nullptr, reply);
  EXPECT_EQ("mg", (*reply)["description"].asString());
  EXPECT_EQ(0, (*reply)["result"].asInt());
  const Json::Value& param = (*reply)["param"];
  EXPECT_EQ(200, param["resp_code"].asInt());
  EXPECT_EQ("{\"echo\":\"c1\"}", param["recv_body"].asString());
  ASSERT_TRUE(param["out_header"].isArray());
  EXPECT_EQ(param["out_header_num"].asUInt(), param["out_header"].size());
  bool answered = false;
  // The server may add headers of its own, so the expected one is searched for and not taken from
  // a fixed place.
  for (const Json::Value& header : param["out_header"]) {
    answered = answered || (header["header_name"].asString() == "X-Answer" && header["header_value"] == "yes");
  }
  EXPECT_TRUE(answered);
  EXPECT_TRUE(param.isMember("out_real_auth_name"));

  const auto sent = qor_http_testing::RecordedRequests();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("POST", sent[0].method);  // method code 0
  EXPECT_EQ("{\"q\":1}", sent[0].body);
  // The request names no timeouts; these are the values used in that case.
  EXPECT_EQ(10000, sent[0].connectTimeoutMs);
  EXPECT_EQ(30000, sent[0].totalTimeoutMs);
  EXPECT_TRUE(sent[0].verifyPeer);
  ASSERT_GE(sent[0].headers.size(), 2u);
  EXPECT_EQ("Content-Type", sent[0].headers[0].first);  // byte order: "C" before "X"
  EXPECT_EQ("X-Case", sent[0].headers[1].first);
}

// Bad input to an exchange must still end in a reply, because the host waits for its serial
// number. Serial 41 has no "param" at all, and 42 has a URL with more than 2100 characters.
TEST_F(JsonHttpCommandsTest, ExchangeWithoutParamOrWithAnOverlongUrlStillAnswers) {
  commonlib_testing::LogCapture log;
  ProcessRecvMsg(R"({"cmd":9,"sno":41})");
  const std::string longUrl = server_->url("/") + std::string(2100, 'u');
  ProcessRecvMsg((R"({"cmd":9,"sno":42,"param":{"url":")" + longUrl + "\"}}").c_str());
  // Each exchange has its own thread, so the two replies may come in either order and both have to
  // be awaited.
  std::vector<Json::Value> texts = CollectUntil([](const auto& t) { return HasReply(t, 9, 41) && HasReply(t, 9, 42); });
  const Json::Value* bare = FindReply(texts, 9, 41);
  ASSERT_NE(nullptr, bare);
  EXPECT_FALSE(bare->isMember("description"));
  EXPECT_NE(0, (*bare)["result"].asInt());  // an empty URL names no host
  EXPECT_FALSE((*bare)["param"].isMember("recv_body"));
  EXPECT_FALSE((*bare)["param"].isMember("out_header"));
  ASSERT_NE(nullptr, FindReply(texts, 9, 42));
  // The URL that does not fit is not refused outright: its copy code is logged and the exchange
  // still goes on to a reply.
  EXPECT_TRUE(log.contains("err_no = "));
}

// A proxy password reaches the transport, but no log line and no reply; a
// request without "sno" is handed on with serial number 0.
TEST_F(JsonHttpCommandsTest, TheProxyPasswordStaysOutOfLogsAndTheReply) {
  commonlib_testing::LogCapture log;
  // The proxy port is a closed one, so the exchange fails without leaving the machine, yet only
  // after the proxy settings have been handed to the transport.
  const std::string request = R"({"cmd":9,"param":{"url":")" + server_->url("/api/p") +
                              R"(","proxyInfo":{"proxyAddress":"127.0.0.1","proxyPort":)" +
                              std::to_string(zel_test::ClosedLoopbackPort()) +
                              R"(,"proxyAccount":"pa","proxyPassword":"PXPWSECRET91"}}})";
  ProcessRecvMsg(request.c_str());
  // The request has no "sno", so its reply is looked up under serial number 0.
  std::vector<Json::Value> texts = CollectUntil([](const auto& t) { return HasReply(t, 9, 0); });
  const Json::Value* reply = FindReply(texts, 9, 0);
  ASSERT_NE(nullptr, reply);
  EXPECT_NE(0, (*reply)["result"].asInt()) << "the proxy does not answer";
  EXPECT_EQ(std::string::npos, reply->toStyledString().find("PXPWSECRET91"));
  const auto sent = qor_http_testing::RecordedRequests();
  ASSERT_FALSE(sent.empty());
  // The recorder keeps just the length. The 12 characters of PXPWSECRET91 show that the password
  // arrived although the request's JSON no longer holds it.
  EXPECT_EQ(12u, sent[0].proxyPasswordLength);
  EXPECT_EQ("pa", sent[0].proxyAccount);
  EXPECT_TRUE(log.contains("httpSynSendWithRs sno = 0,"));
  for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("PXPWSECRET91")) << line;
}

TEST_F(JsonHttpCommandsTest, LaterCommandsAreAnsweredWhileAnExchangeWaits) {
  // The delay keeps the exchange open long enough for the second command to be answered in the
  // meantime.
  server_->On("POST", "/slow", [](const TestRequest&) {
    TestReply reply;
    reply.delayMs = 800;
    reply.body = "{}";
    return reply;
  });
  // This test sends through RecvMsgImport, so the service has to be started; the others call
  // ProcessRecvMsg on their own thread. It shows that the message queue itself is not blocked by
  // an exchange.
  ASSERT_EQ(0u, ServiceStartup());
  std::string slow = R"({"cmd":9,"sno":51,"param":{"url":")" + server_->url("/slow") + R"(",)" + Tls() + "}}";
  RecvMsgImport(&slow[0], static_cast<unsigned int>(slow.size()));
  // The second command is sent only when the server has the slow request, so it is certain that
  // the exchange is already under way.
  ASSERT_TRUE(server_->waitForRequests(1, 5000));
  std::string quick = R"({"cmd":2,"sno":52})";
  RecvMsgImport(&quick[0], static_cast<unsigned int>(quick.size()));
  std::vector<Json::Value> texts = CollectUntil([](const auto& t) { return HasReply(t, 9, 51); });
  ASSERT_GE(texts.size(), 2u);
  // Collecting ends with the slow reply. The quick one, serial 52, must therefore be in the list
  // already, and in front of it.
  EXPECT_EQ(52u, texts[0]["sno"].asUInt());
  EXPECT_TRUE(HasReply(texts, 9, 51));
}

// The secrets sit in different places, one beside "param" and one inside it as the body. They
// share the word SECRET, so a single search covers the echo and the log.
TEST_F(JsonHttpCommandsTest, RequestsTheThreadCannotCarryOutGetTheErrorReplyWithoutTheirSecrets) {
  struct Case {
    const char* name;
    std::string request;
  } cases[] = {
      {"param not an object", R"({"cmd":9,"sno":61,"param":"x","password":"PWSECRET61"})"},
      {"proxy not an object",
       R"({"cmd":10,"sno":62,"param":{"url":"https://a.b/c","body":"BODYSECRET62","proxyInfo":[1]}})"},
      {"lookup param an array", R"({"cmd":11,"sno":63,"param":[1]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commonlib_testing::LogCapture log;
    ProcessRecvMsg(c.request.c_str());
    // Command and serial number are read back from the request, so a case needs no separate
    // expected values and the same check serves commands 9, 10 and 11.
    const Json::Value request = ParseJsonText(c.request);
    const uint32_t rsp = request["cmd"].asUInt();
    const uint32_t sno = request["sno"].asUInt();
    std::vector<Json::Value> texts = CollectUntil([&](const auto& t) { return HasReply(t, rsp, sno); });
    const Json::Value* reply = FindReply(texts, rsp, sno);
    ASSERT_NE(nullptr, reply);
    EXPECT_EQ(1, (*reply)["result"].asInt());
    // A position of 0 means the reason begins with this text; what follows it is left open.
    EXPECT_EQ(0u, (*reply)["reason"].asString().find("some param is not correct! "));
    const std::string echo = (*reply)["src_req"].toStyledString();
    EXPECT_EQ(std::string::npos, echo.find("SECRET")) << echo;
    for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("SECRET")) << line;
  }
}

TEST_F(JsonHttpCommandsTest, AThreadThatCannotStartIsAnsweredAtOnce) {
  loginlogic::MsgMainThreadMgr::FailRunOnceForTest(true);
  ProcessRecvMsg(R"({"cmd":11,"sno":71,"param":{"url":"mg.test.local"}})");
  std::vector<Json::Value> texts;
  char* text = nullptr;
  // The queue is emptied once, without waiting: with no thread to answer later, the reply must be
  // there when ProcessRecvMsg returns.
  while (SendMsgExport(&text)) {
    texts.push_back(ParseJsonText(text));
    FreeExportMsg(text);
  }
  loginlogic::MsgMainThreadMgr::FailRunOnceForTest(false);
  const Json::Value* reply = FindReply(texts, 11, 71);
  ASSERT_NE(nullptr, reply);
  EXPECT_EQ(1, (*reply)["result"].asInt());
  EXPECT_NE(std::string::npos, (*reply)["reason"].asString().find("one-shot thread failed"));
}

TEST_F(JsonHttpCommandsTest, DownloadRepliesWithItsHandleThenProgressThenOneResult) {
  server_->On("GET", "/file.bin", [](const TestRequest&) {
    TestReply reply;
    reply.body = std::string(200000, 'd');
    reply.contentType = "application/octet-stream";
    reply.delayMs = 200;  // the download outlives its one-shot thread
    return reply;
  });
  const std::string path = tempDir() + "/file.bin";
  const std::string request = R"({"cmd":10,"sno":81,"param":{"url":")" + server_->url("/file.bin") +
                              R"(","file_path":")" + path + R"(",)" + Tls() + "}}";
  ProcessRecvMsg(request.c_str());
  // Notification 11 carries the result of the download and 10 its progress, so waiting for 11
  // collects the entire course of it.
  std::vector<Json::Value> texts = CollectUntil([](const auto& t) {
    for (const Json::Value& text : t) {
      if (text["notify"].asUInt() == 11) return true;
    }
    return false;
  });
  ASSERT_FALSE(texts.empty());
  // The reply must be the very first text. The host learns the handle from it and could not assign
  // a notification that came earlier.
  const Json::Value& reply = texts[0];
  ASSERT_EQ(10u, reply["rsp"].asUInt());
  EXPECT_EQ("DownloadFromMiddleGroundProc", reply["description"].asString());
  EXPECT_EQ(0, reply["result"].asInt());
  // Copied out as a number, because `reply` refers into `texts`, which is assigned again further
  // down.
  const uint32_t handle = reply["param"]["handle"].asUInt();
  EXPECT_NE(0u, handle);
  int results = 0;
  for (size_t i = 1; i < texts.size(); ++i) {
    const uint32_t notify = texts[i]["notify"].asUInt();
    EXPECT_TRUE(notify == 10 || notify == 11) << texts[i].toStyledString();
    EXPECT_EQ(handle, texts[i]["param"]["handle"].asUInt());
    if (notify == 11) {
      ++results;
      EXPECT_EQ(i + 1, texts.size()) << "the result comes last";
    }
  }
  EXPECT_EQ(1, results);
  // Opened at its end, so the position read next is the size of the file.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ(200000, static_cast<long>(file.tellg()));

  // A download that fails at once still reports in that order: the reply
  // with its handle, then its one result.
  ProcessRecvMsg(R"({"cmd":10,"sno":82,"description":"d","param":{"url":""}})");
  texts = CollectUntil([](const auto& t) {
    for (const Json::Value& text : t) {
      if (text["notify"].asUInt() == 11) return true;
    }
    return false;
  });
  // Exactly the reply and the result: an empty URL transfers nothing, so there is no progress in
  // between.
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ(82u, texts[0]["sno"].asUInt());
  EXPECT_EQ("d", texts[0]["description"].asString());
  EXPECT_EQ(11u, texts[1]["notify"].asUInt());
  EXPECT_EQ(texts[0]["param"]["handle"], texts[1]["param"]["handle"]);
  EXPECT_NE(0, texts[1]["param"]["ret"].asInt());
}

// A download the library refuses to start: handle 0 in the reply and no
// notification after it. The library refuses every start once its service
// has gone at exit, so the request is sent from an exit handler that runs
// after the service was torn down.
void DownloadAfterTheTransportWentAway() {
  ProcessRecvMsg(R"({"cmd":10,"sno":83,"param":{"url":"https://mg.test.local/never"}})");
  std::vector<Json::Value> texts = CollectUntil([](const auto& t) { return HasReply(t, 10, 83); });
  // A refused download has no callbacks in the library: nothing follows the reply.
  char* text = nullptr;
  // The reply has already been collected; this takes anything queued behind it, which the exit
  // code then reports.
  while (SendMsgExport(&text)) {
    texts.push_back(ParseJsonText(text));
    FreeExportMsg(text);
  }
  const Json::Value* reply = FindReply(texts, 10, 83);
  const bool refused = reply != nullptr && (*reply)["param"]["handle"].asUInt() == 0 && (*reply)["result"].asInt() != 0;
  // Ends the process at once from within the exit handler, where calling std::exit again would be
  // undefined. The code tells the parent what went wrong: 3 when the reply is missing or does not
  // report a refusal, 4 when other texts came with it, and 0 when the reply stood alone.
  std::_Exit(!refused ? 3 : texts.size() != 1 ? 4 : 0);
}

TEST_F(JsonHttpCommandsTest, ADownloadThatCannotStartRepliesWithHandleZeroAndNothingElse) {
  // Runs in a child process, so tearing down the transport does not touch the other tests. Exit
  // handlers run in reverse order of registration: the library's service, created second, goes
  // first, and the handler then finds it gone. The 0 given to std::exit proves nothing by itself,
  // as the handler replaces it with its own code.
  EXPECT_EXIT(
      {
        std::atexit(DownloadAfterTheTransportWentAway);
        // Made after the handler was registered, so torn down before it runs.
        qor_http_release_handle(0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(JsonHttpCommandsTest, NoticesBeforeTheReplyWaitForItAndLaterOnesPassAtOnce) {
  using loginlogic::LoginLogicService;
  // The library reported progress and the end before the reply was queued.
  LoginLogicService::DownloadProgressInOrder(9001, 10, 5);
  // Parked behind the progress notice of the same handle. The 7 is an arbitrary result that is
  // recognised again after the release.
  LoginLogicService::DownloadResultInOrder(9001, 7, nullptr);
  char* text = nullptr;
  EXPECT_FALSE(SendMsgExport(&text)) << "nothing reaches the host before the handle";
  // Stands for the moment the reply has been queued. The parked notices come out in the order they
  // were reported, progress before result.
  LoginLogicService::ReleaseParkedDownloadNotices(9001);
  std::vector<Json::Value> texts = CollectUntil([](const auto& t) { return t.size() >= 2; });
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ(10u, texts[0]["notify"].asUInt());
  EXPECT_EQ(11u, texts[1]["notify"].asUInt());
  EXPECT_EQ(7, texts[1]["param"]["ret"].asInt());

  // Once the reply is out, notices go through as they come.
  LoginLogicService::ReleaseParkedDownloadNotices(9002);
  LoginLogicService::DownloadProgressInOrder(9002, 10, 10);
  texts = CollectUntil([](const auto& t) { return !t.empty(); });
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ(9002u, texts[0]["param"]["handle"].asUInt());
  LoginLogicService::DownloadResultInOrder(9002, 0, nullptr);
  texts = CollectUntil([](const auto& t) { return !t.empty(); });
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ(11u, texts[0]["notify"].asUInt());
}

// An unknown host is no error: its result is 0 like that of a known one, and the host program
// recognises it by the empty addresses.
TEST_F(JsonHttpCommandsTest, LookupAnswersTheNodeOrEmptyAddresses) {
  ProcessRecvMsg(R"({"cmd":11,"sno":91,"param":{"url":"mg.test.local"}})");
  ProcessRecvMsg(R"({"cmd":11,"sno":92,"param":{"url":"nowhere.invalid"}})");
  // The two lookups run on separate threads, so neither reply can be expected first.
  std::vector<Json::Value> texts = CollectUntil([](const auto& t) { return HasReply(t, 11, 91) && HasReply(t, 11, 92); });
  const Json::Value* known = FindReply(texts, 11, 91);
  const Json::Value* unknown = FindReply(texts, 11, 92);
  ASSERT_NE(nullptr, known);
  ASSERT_NE(nullptr, unknown);
  EXPECT_EQ(0, (*known)["result"].asInt());
  EXPECT_EQ(kAddress, (*known)["param"]["access_addr_ipv4"].asString());
  EXPECT_EQ(kOrigin, (*known)["param"]["url"].asString());
  EXPECT_EQ(0, (*unknown)["result"].asInt());
  for (const char* key : {"access_addr_ipv4", "last_success_addr", "active_region_ipv4", "standby_region_ipv4"}) {
    EXPECT_EQ("", (*unknown)["param"][key].asString()) << key;
  }
}

TEST_F(JsonHttpCommandsTest, ResolutionSettingsAnswerPlainlyAndKeepThePasswordOutOfTheLog) {
  commonlib_testing::LogCapture log;
  ProcessRecvMsg(R"({"cmd":12,"sno":95,"description":"rs","param":{"rs_url":"rs.test.local:8443",)"
                 R"("ca_cert_path":"/ca","proxy_addr":"10.0.0.1","proxy_port":3128,"proxy_pwd":"RSPWSECRET"}})");
  std::vector<Json::Value> texts = CollectUntil([](const auto& t) { return !t.empty(); });
  ASSERT_EQ(1u, texts.size());
  // Three members: the description, the command and the serial number. There is neither "result"
  // nor "param".
  EXPECT_EQ(3u, texts[0].size());
  EXPECT_EQ("rs", texts[0]["description"].asString());
  EXPECT_EQ(12u, texts[0]["rsp"].asUInt());
  EXPECT_EQ(95u, texts[0]["sno"].asUInt());
  ProcessRecvMsg(R"({"cmd":12})");
  texts = CollectUntil([](const auto& t) { return !t.empty(); });
  ASSERT_EQ(1u, texts.size());
  // The request had no description and no serial number, and neither is made up for the reply.
  EXPECT_EQ(1u, texts[0].size());  // only "rsp"
  for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("RSPWSECRET")) << line;
  // Verified unless "verify_mode" is an explicit 0.
  EXPECT_TRUE(log.contains("isVerify = 1"));
  // Drops the lines of the first two requests, so that the last check can only be met by the
  // request with "verify_mode" 0.
  log.clear();
  ProcessRecvMsg(R"({"cmd":12,"sno":96,"param":{"rs_url":"rs.test.local:8443","verify_mode":0}})");
  // The texts themselves do not matter here; taking them out waits for the answer and leaves the
  // queue empty.
  CollectUntil([](const auto& t) { return !t.empty(); });
  EXPECT_TRUE(log.contains("isVerify = 0"));
}

}  // namespace

// The synchronous exchange against loopback HTTPS servers: what goes out, what
// comes back through the shared allocator, TLS verification for the origin name
// while pinned to an address, and the result codes of each kind of failure.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "https_test_server.h"
#include "qor_commonlib/testing.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "trelisc/securec.h"

namespace {

using zel_test::AddressMode;
using zel_test::HttpsTestServer;
using zel_test::TestCertificates;
using zel_test::TestReply;
using zel_test::TestRequest;

// One request record with its sub-records; frees what the library handed over.
class Exchange {
 public:
  // Zeroing leaves tlsParam and proxyInfo null, so the sub-records take part only once Tls() or
  // Proxy() attaches them. A zeroed type selects POST, which some tests rely on.
  Exchange() : rec_(new HttpSynSendParam()), tls_(new HttpTlsParam()), proxy_(new HttpProxyParam()) {
    std::memset(rec_.get(), 0, sizeof(HttpSynSendParam));
    std::memset(tls_.get(), 0, sizeof(HttpTlsParam));
    std::memset(proxy_.get(), 0, sizeof(HttpProxyParam));
  }
  ~Exchange() { FreeResponse(); }

  HttpSynSendParam* rec() { return rec_.get(); }

  Exchange& Url(const std::string& url) {
    strcpy_s(rec_->url, sizeof(rec_->url), url.c_str());
    return *this;
  }
  Exchange& Method(int type) {
    rec_->type = type;
    return *this;
  }
  // The record keeps only a pointer and a length, so the text is copied into body_, which must not
  // change again before the send.
  Exchange& Body(const std::string& body) {
    body_ = body;
    rec_->body = body_.data();
    rec_->body_len = static_cast<uint32_t>(body_.size());
    return *this;
  }
  Exchange& Header(const std::string& name, const std::string& value) {
    HttpHeaderItem item;
    std::memset(&item, 0, sizeof(item));
    // Copies at most size - 1 characters into a zeroed item, so an overlong name or value is cut
    // short but stays terminated.
    std::strncpy(item.header_name, name.c_str(), sizeof(item.header_name) - 1);
    std::strncpy(item.header_value, value.c_str(), sizeof(item.header_value) - 1);
    headers_.push_back(item);
    // Taken anew for each item, since push_back can move the array and leave the old pointer
    // dangling.
    rec_->header = headers_.data();
    rec_->header_num = static_cast<uint32_t>(headers_.size());
    return *this;
  }
  // A CA path with mode 0 is allowed and still means no verification; not calling this at all
  // means verification against the system store.
  Exchange& Tls(int mode, const std::string& caPath) {
    tls_->tlsMode = mode;
    strcpy_s(tls_->caCertPath, sizeof(tls_->caCertPath), caPath.c_str());
    rec_->tlsParam = tls_.get();
    return *this;
  }
  Exchange& Proxy(const std::string& address, uint32_t port, const std::string& account, const std::string& pwd) {
    strcpy_s(proxy_->proxyAddress, sizeof(proxy_->proxyAddress), address.c_str());
    proxy_->proxyPort = port;
    strcpy_s(proxy_->proxyAccount, sizeof(proxy_->proxyAccount), account.c_str());
    strcpy_s(proxy_->proxyPassword, sizeof(proxy_->proxyPassword), pwd.c_str());
    rec_->proxyInfo = proxy_.get();
    return *this;
  }
  Exchange& Timeouts(int connect, int total) {
    rec_->tcp_timeout = connect;
    rec_->req_timeout = total;
    return *this;
  }

  int Send() { return qor_http_syn_send_ex(rec_.get(), 0); }
  int SendPinned(const std::string& address) { return qor_http_syn_send_pinned(rec_.get(), address.c_str()); }

  // A null buffer and an empty text both come back as "", so tests that care about the difference
  // look at recv_body itself.
  std::string body() const { return rec_->recv_body != nullptr ? rec_->recv_body : ""; }
  // The loop is bounded by out_header_num, so an array that was never allocated is not read while
  // the count is zero. Of repeated names the first wins.
  std::string responseHeader(const std::string& name) const {
    for (uint32_t i = 0; i < rec_->out_header_num; ++i) {
      if (strcasecmp(rec_->out_header[i].header_name, name.c_str()) == 0) return rec_->out_header[i].header_value;
    }
    return "<absent>";
  }
  // Both buffers came from the shared allocator and go back through it, which keeps the live count
  // that the fixture compares correct. It also runs after failed exchanges, with both pointers
  // still null.
  void FreeResponse() {
    MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&rec_->recv_body), __LINE__, __FILE__);
    MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&rec_->out_header), __LINE__, __FILE__);
  }

 private:
  std::unique_ptr<HttpSynSendParam> rec_;
  std::unique_ptr<HttpTlsParam> tls_;
  std::unique_ptr<HttpProxyParam> proxy_;
  std::vector<HttpHeaderItem> headers_;
  std::string body_;
};

long long ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

class HttpSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A baseline, not zero: allocations made before the test belong to someone else and must not
    // fail it.
    liveAtStart_ = mirt_testing::LiveAllocations();
    qor_http_testing::RecordRequests(true);
  }
  // Runs after the test body has ended and its Exchange objects have freed their buffers, so a
  // count above the baseline means a buffer left behind.
  void TearDown() override {
    qor_http_testing::RecordRequests(false);
    qor_http_testing::ResetTimeoutUnit();
    qor_http_testing::ClearResolveOverrides();
    EXPECT_EQ(0, qor_http_testing::LiveTransfers());
    EXPECT_EQ(liveAtStart_, mirt_testing::LiveAllocations()) << "a response buffer was not released";
  }
  long long liveAtStart_ = 0;
};

TEST_F(HttpSyncTest, PostCarriesBodyAndHeadersAndTheResponseComesBackInSharedBuffers) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.On("POST", "/api/login", [](const TestRequest& request) {
    TestReply reply;
    reply.body = "{\"echo\":\"" + request.body + "\"}";
    reply.headers = {{"X-Trace", "abc-123"}, {"Set-Cookie", "s=1"}};
    return reply;
  });
  long long liveBefore = mirt_testing::LiveAllocations();
  {
    // The inner block destroys the exchange before the last count, which shows that its destructor
    // gave back both buffers.
    Exchange exchange;
    exchange.Url(server.url("/api/login"))
        .Method(QOR_HTTP_METHOD_POST)
        .Body("hello")
        .Header("Content-Type", "application/json")
        .Header("lang", "en")
        .Header("", "padding item of a sparse array")
        .Header("traceid", "pc-{1}")
        .Tls(1, server.certificates().caFile());
    // A value the server here does not send, so finding 200 afterwards proves the library wrote
    // the field.
    exchange.rec()->resp_code = 700;
    ASSERT_EQ(QOR_HTTP_OK, exchange.SendPinned("127.0.0.1"));

    EXPECT_EQ(200, exchange.rec()->resp_code);
    EXPECT_EQ("{\"echo\":\"hello\"}", exchange.body());
    EXPECT_EQ("abc-123", exchange.responseHeader("X-Trace"));
    EXPECT_EQ("s=1", exchange.responseHeader("Set-Cookie"));
    EXPECT_EQ("application/json", exchange.responseHeader("Content-Type"));
    EXPECT_STREQ("", exchange.rec()->redirect_url);
    EXPECT_STREQ("", exchange.rec()->out_real_auth_name);
    EXPECT_NE('\0', exchange.rec()->requestId[0]);
    EXPECT_EQ(liveBefore + 2, mirt_testing::LiveAllocations()) << "body and header array, nothing else";

    ASSERT_EQ(1u, server.requestCount());
    TestRequest seen = server.requests()[0];
    EXPECT_EQ("POST", seen.method);
    EXPECT_EQ("hello", seen.body);
    EXPECT_EQ("application/json", seen.header("Content-Type"));
    EXPECT_EQ("en", seen.header("lang"));
    EXPECT_EQ("pc-{1}", seen.header("traceid"));
    // libcurl can add this header to a POST of its own accord and then hold the body back for a
    // reply; it must not appear.
    EXPECT_FALSE(seen.hasHeader("Expect"));
    EXPECT_EQ("mg.test.local:" + std::to_string(server.port()), seen.header("Host"));
  }
  EXPECT_EQ(liveBefore, mirt_testing::LiveAllocations());
}

TEST_F(HttpSyncTest, MethodCodesSelectTheVerbAndUnknownCodesSendNothing) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  // Echoing verb and body in one string shows both which method was sent and whether the body went
  // with it.
  server.SetFallback([](const TestRequest& request) {
    TestReply reply;
    reply.body = request.method + ":" + request.body;
    return reply;
  });
  struct Case {
    int type;
    int result;
    std::string echoed;
  } cases[] = {
      {QOR_HTTP_METHOD_POST, QOR_HTTP_OK, "POST:b"},
      {QOR_HTTP_METHOD_PUT, QOR_HTTP_OK, "PUT:b"},
      {QOR_HTTP_METHOD_GET, QOR_HTTP_OK, "GET:"},
      {QOR_HTTP_METHOD_DELETE, QOR_HTTP_OK, "DELETE:"},
      {1, QOR_HTTP_ERR_PARAM, ""},
      {99, QOR_HTTP_ERR_PARAM, ""},
  };
  // Every row sets the body "b". For GET and DELETE the echo is "GET:" and "DELETE:", so the body
  // is dropped there rather than sent or refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Exchange exchange;
    exchange.Url(server.url("/m")).Method(c.type).Body("b").Tls(0, "");
    EXPECT_EQ(c.result, exchange.SendPinned("127.0.0.1"));
    EXPECT_EQ(c.echoed, exchange.body());
  }
  EXPECT_EQ(4u, server.requestCount());
}

TEST_F(HttpSyncTest, ErrorStatusesAndRedirectsAreResponsesNotFailures) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  TestReply unavailable;
  unavailable.status = 503;
  unavailable.body = "busy";
  server.Reply("GET", "/busy", unavailable);
  TestReply moved;
  moved.status = 302;
  moved.headers = {{"Location", "https://mg.test.local/elsewhere"}};
  server.Reply("GET", "/moved", moved);
  TestReply empty;
  empty.status = 204;
  server.Reply("GET", "/empty", empty);

  Exchange busy;
  busy.Url(server.url("/busy")).Method(QOR_HTTP_METHOD_GET).Tls(0, "");
  // OK means an HTTP response arrived, whatever its status; the 503 itself is found in resp_code
  // and its body is still handed over.
  ASSERT_EQ(QOR_HTTP_OK, busy.SendPinned("127.0.0.1"));
  EXPECT_EQ(503, busy.rec()->resp_code);
  EXPECT_EQ("busy", busy.body());

  Exchange redirected;
  redirected.Url(server.url("/moved")).Method(QOR_HTTP_METHOD_GET).Tls(0, "");
  ASSERT_EQ(QOR_HTTP_OK, redirected.SendPinned("127.0.0.1"));
  EXPECT_EQ(302, redirected.rec()->resp_code);
  EXPECT_STREQ("https://mg.test.local/elsewhere", redirected.rec()->redirect_url);
  EXPECT_EQ(2u, server.requestCount()) << "the redirect is not followed";

  Exchange noBody;
  noBody.Url(server.url("/empty")).Method(QOR_HTTP_METHOD_GET).Tls(0, "");
  ASSERT_EQ(QOR_HTTP_OK, noBody.SendPinned("127.0.0.1"));
  EXPECT_EQ(204, noBody.rec()->resp_code);
  // Looks at the pointer, because body() would give "" for an empty buffer as well.
  EXPECT_EQ(nullptr, noBody.rec()->recv_body);
}

// Which certificate the server shows, which TLS record the client sends, and
// whether the exchange goes through.
TEST_F(HttpSyncTest, CertificateVerificationFollowsTheTlsRecord) {
  // One set for all rows, so the CA file the client loads belongs to the certificates each new
  // server shows.
  auto certificates = std::make_shared<TestCertificates>();
  enum class TlsRecord { kNone, kVerifyCaFile, kVerifyCaFolder, kVerifyMissingFile, kOff };
  struct Case {
    const char* name;
    TestCertificates::Kind shown;
    TlsRecord record;
    int result;
  } cases[] = {
      {"origin cert, CA file", TestCertificates::Kind::kOrigin, TlsRecord::kVerifyCaFile, QOR_HTTP_OK},
      {"origin cert, CA folder", TestCertificates::Kind::kOrigin, TlsRecord::kVerifyCaFolder, QOR_HTTP_OK},
      {"origin cert, no record: system store", TestCertificates::Kind::kOrigin, TlsRecord::kNone,
       QOR_HTTP_ERR_TLS_VERIFY},
      {"origin cert, unreadable CA file", TestCertificates::Kind::kOrigin, TlsRecord::kVerifyMissingFile,
       QOR_HTTP_ERR_TLS_VERIFY},
      {"wrong name", TestCertificates::Kind::kOtherName, TlsRecord::kVerifyCaFile, QOR_HTTP_ERR_TLS_VERIFY},
      {"unknown CA", TestCertificates::Kind::kUnknownCa, TlsRecord::kVerifyCaFile, QOR_HTTP_ERR_TLS_VERIFY},
      {"wrong name, verification off", TestCertificates::Kind::kOtherName, TlsRecord::kOff, QOR_HTTP_OK},
      {"unknown CA, verification off", TestCertificates::Kind::kUnknownCa, TlsRecord::kOff, QOR_HTTP_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpsTestServer::Options options;
    options.certificate = c.shown;
    options.certificates = certificates;
    HttpsTestServer server(options);
    ASSERT_TRUE(server.started());
    server.Reply("GET", "/tls", zel_test::MakeReply(200, "ok"));
    Exchange exchange;
    exchange.Url(server.url("/tls")).Method(QOR_HTTP_METHOD_GET);
    // kNone leaves the TLS record out and kOff passes a valid CA file with mode 0, so those rows
    // show that a missing record verifies and that the mode, not the path, turns verification off.
    switch (c.record) {
      case TlsRecord::kNone: break;
      case TlsRecord::kVerifyCaFile: exchange.Tls(1, certificates->caFile()); break;
      case TlsRecord::kVerifyCaFolder: exchange.Tls(1, certificates->caFolder()); break;
      case TlsRecord::kVerifyMissingFile: exchange.Tls(1, certificates->folder() + "/absent.pem"); break;
      case TlsRecord::kOff: exchange.Tls(0, certificates->caFile()); break;
    }
    EXPECT_EQ(c.result, exchange.SendPinned("127.0.0.1"));
    EXPECT_EQ(c.result == QOR_HTTP_OK ? "ok" : "", exchange.body());
    // A refused certificate ends the handshake before any HTTP is sent, so the server counts 0
    // requests; an accepted one gives 1.
    EXPECT_EQ(c.result == QOR_HTTP_OK ? 1u : 0u, server.requestCount());
  }
}

TEST_F(HttpSyncTest, PinnedExchangeConnectsToTheAddressAndVerifiesTheOriginName) {
  HttpsTestServer server({"127.0.0.1", "127.0.0.2", "127.0.0.3"});
  ASSERT_TRUE(server.started());
  server.Reply("POST", "/api", zel_test::MakeReply(200, "{}"));
  for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.1"}) {
    SCOPED_TRACE(address);
    server.clearRequests();
    Exchange exchange;
    exchange.Url(server.url("/api")).Body("{}").Tls(1, server.certificates().caFile());
    ASSERT_EQ(QOR_HTTP_OK, exchange.SendPinned(address));
    ASSERT_EQ(1u, server.requestCount());
    TestRequest seen = server.requests()[0];
    // The address tells where the connection was accepted and the server name what the client
    // asked for in the TLS handshake: pinning changes the first and leaves the second.
    EXPECT_EQ(address, seen.localAddress);
    EXPECT_EQ("mg.test.local", seen.serverName);
    EXPECT_EQ("mg.test.local:" + std::to_string(server.port()), seen.header("Host"));
  }
  auto recorded = qor_http_testing::RecordedRequests();
  ASSERT_FALSE(recorded.empty());
  // The form is host, port, address, port, as libcurl takes it for CURLOPT_CONNECT_TO: traffic for
  // the first pair goes to the second pair.
  EXPECT_EQ("mg.test.local:" + std::to_string(server.port()) + ":127.0.0.1:" + std::to_string(server.port()),
            recorded.back().connectTo);

  // The URL carrying the address instead is checked against the address, which
  // the certificate does not name: that is what pinning avoids.
  Exchange byAddress;
  byAddress.Url(server.urlAt("127.0.0.2", "/api")).Body("{}").Tls(1, server.certificates().caFile());
  EXPECT_EQ(QOR_HTTP_ERR_TLS_VERIFY, byAddress.Send());
}

TEST_F(HttpSyncTest, PinningRejectsWhatIsNotAnAddressAndAnEmptyPinIsThePlainSend) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.Reply("GET", "/p", zel_test::MakeReply(200, "plain"));
  Exchange named;
  named.Url(server.url("/p")).Method(QOR_HTTP_METHOD_GET).Tls(0, "");
  // A host name as pin is refused before any connection, so a pin cannot bring back a name lookup.
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, named.SendPinned("mg.test.local"));
  EXPECT_EQ(0u, server.requestCount());

  Exchange unpinned;
  // Without a pin nothing redirects the connection, so the URL itself has to carry the reachable
  // address.
  unpinned.Url(server.urlAt("127.0.0.1", "/p")).Method(QOR_HTTP_METHOD_GET).Tls(0, "");
  EXPECT_EQ(QOR_HTTP_OK, unpinned.SendPinned(""));
  EXPECT_EQ("plain", unpinned.body());
}

TEST_F(HttpSyncTest, TransportFailuresMapToTheirCodesAndAllocateNothing) {
  HttpsTestServer server({"127.0.0.1", "127.0.0.2", "127.0.0.3"});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(server.SetAddressMode("127.0.0.2", AddressMode::kRefuse));
  ASSERT_TRUE(server.SetAddressMode("127.0.0.3", AddressMode::kCloseOnAccept));
  TestReply cut;
  cut.body = "never complete";
  cut.dropAfterHeaders = true;
  server.Reply("POST", "/cut", cut);
  TestReply slow;
  slow.delayMs = 3000;
  server.Reply("POST", "/slow", slow);
  qor_http_testing::SetResolveOverride("nowhere.test.local", "");
  qor_http_testing::SetTimeoutUnitMs(25);  // the record's 4 units become 100 ms

  // withinMs separates a prompt failure from one found by waiting: the slow row must end within
  // 1500 ms although its answer takes 3000, and the others stay far below their 400 * 25 = 10000
  // ms limit.
  struct Case {
    const char* name;
    std::string url;
    const char* pin;
    int result;
    long long withinMs;
  } cases[] = {
      {"refused", server.url("/api"), "127.0.0.2", QOR_HTTP_ERR_NETWORK, 500},
      {"closed on accept", server.url("/api"), "127.0.0.3", QOR_HTTP_ERR_NETWORK, 500},
      {"closed mid-body", server.url("/cut"), "127.0.0.1", QOR_HTTP_ERR_NETWORK, 1000},
      {"name does not resolve", "https://nowhere.test.local/api", "", QOR_HTTP_ERR_NETWORK, 500},
      {"answer too slow", server.url("/slow"), "127.0.0.1", QOR_HTTP_ERR_TIMEOUT, 1500},
      {"malformed URL", "no scheme at all", "", QOR_HTTP_ERR_GENERAL, 500},
      {"unsupported scheme", "ftp://127.0.0.1/file", "", QOR_HTTP_ERR_GENERAL, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long long liveBefore = mirt_testing::LiveAllocations();
    Exchange exchange;
    // 100 ms for the slow answer only; the others must fail for their own reason.
    exchange.Url(c.url).Body("x").Tls(0, "").Timeouts(400, c.result == QOR_HTTP_ERR_TIMEOUT ? 4 : 400);
    exchange.rec()->resp_code = 700;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.result, exchange.SendPinned(c.pin));
    EXPECT_LT(ElapsedMs(start), c.withinMs);
    EXPECT_EQ(700, exchange.rec()->resp_code) << "no response: the caller's value stays";
    EXPECT_EQ(nullptr, exchange.rec()->recv_body);
    EXPECT_EQ(nullptr, exchange.rec()->out_header);
    // Counted while the exchange is still alive, so a buffer allocated on a failure path cannot be
    // hidden by its destructor.
    EXPECT_EQ(liveBefore, mirt_testing::LiveAllocations());
  }
}

TEST_F(HttpSyncTest, BadRecordsAreRefusedBeforeAnythingIsSent) {
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, qor_http_syn_send_ex(nullptr, 0));
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, qor_http_syn_send_pinned(nullptr, "127.0.0.1"));

  Exchange bodyWithoutText;
  bodyWithoutText.Url("https://127.0.0.1:1/x");
  // A length of 4 with a null body; the library must refuse it instead of reading through the
  // pointer.
  bodyWithoutText.rec()->body_len = 4;
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, bodyWithoutText.Send());

  Exchange headersWithoutArray;
  headersWithoutArray.Url("https://127.0.0.1:1/x");
  headersWithoutArray.rec()->header_num = 2;
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, headersWithoutArray.Send());

  Exchange unterminatedUrl;
  // Fills the whole array, last byte included, which Url() could not do since it copies a
  // terminated string. The library has to notice the missing terminator within the array's size.
  std::memset(unterminatedUrl.rec()->url, 'a', sizeof(unterminatedUrl.rec()->url));
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, unterminatedUrl.Send());
  EXPECT_TRUE(qor_http_testing::RecordedRequests().empty());
}

TEST_F(HttpSyncTest, HeaderItemsThatWouldForgeOtherHeadersAreNotSent) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.Reply("GET", "/h", zel_test::MakeReply(200, "ok"));
  Exchange exchange;
  // Sent as it stands, the CR LF in x-bad would end that header and start a second one named
  // x-injected, and "x:bad" would be read as header x with the value "bad: 3".
  exchange.Url(server.url("/h"))
      .Method(QOR_HTTP_METHOD_GET)
      .Tls(0, "")
      .Header("x-good", "1")
      .Header("x-bad", "1\r\nx-injected: yes")
      .Header("x bad", "2")
      .Header("x:bad", "3");
  // The bad items are dropped and the exchange still succeeds with the good one; they do not fail
  // the call.
  ASSERT_EQ(QOR_HTTP_OK, exchange.SendPinned("127.0.0.1"));
  TestRequest seen = server.requests().at(0);
  EXPECT_EQ("1", seen.header("x-good"));
  EXPECT_FALSE(seen.hasHeader("x-bad"));
  EXPECT_FALSE(seen.hasHeader("x-injected"));
  EXPECT_FALSE(seen.hasHeader("x"));
}

TEST_F(HttpSyncTest, ProxyReceivesTheRequestAndItsCredentialsWhichNeverReachTheLog) {
  HttpsTestServer::Options options;
  options.tls = false;  // a plain forward proxy: the request line carries the whole URL
  HttpsTestServer proxy(options);
  ASSERT_TRUE(proxy.started());
  // "user:s3cret-proxy-pass" in base64.
  const std::string expected = "Basic dXNlcjpzM2NyZXQtcHJveHktcGFzcw==";
  // Answers 407 unless the credentials match, so the 200 below can only come from a request that
  // carried them.
  proxy.SetFallback([expected](const TestRequest& request) {
    TestReply reply;
    if (request.header("Proxy-Authorization") != expected) {
      reply.status = 407;
      reply.headers = {{"Proxy-Authenticate", "Basic realm=\"test\""}};
      return reply;
    }
    // For a plain http URL the proxy gets the whole URL as target, so the echo shows that the
    // request went through it and was not sent to the origin.
    reply.body = "via proxy " + request.target;
    return reply;
  });
  // Has to exist before the send, or the lines written during it would be missed.
  commonlib_testing::LogCapture log;
  Exchange exchange;
  // The scheme is http because an https URL would make libcurl open a CONNECT tunnel instead of
  // sending the request itself to the proxy. The origin name needs no override, as the client
  // leaves the lookup to the proxy.
  exchange.Url("http://mg.test.local:8080/api?x=1")
      .Method(QOR_HTTP_METHOD_GET)
      .Proxy("127.0.0.1", static_cast<uint32_t>(proxy.port()), "user", "s3cret-proxy-pass");
  ASSERT_EQ(QOR_HTTP_OK, exchange.Send());
  EXPECT_EQ(200, exchange.rec()->resp_code);
  EXPECT_EQ("via proxy http://mg.test.local:8080/api?x=1", exchange.body());
  for (const auto& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("s3cret-proxy-pass")) << line;

  auto recorded = qor_http_testing::RecordedRequests();
  ASSERT_EQ(1u, recorded.size());
  EXPECT_EQ("127.0.0.1", recorded[0].proxy);
  EXPECT_EQ(static_cast<uint32_t>(proxy.port()), recorded[0].proxyPort);
  EXPECT_EQ("user", recorded[0].proxyAccount);
  EXPECT_EQ(std::strlen("s3cret-proxy-pass"), recorded[0].proxyPasswordLength);
}

TEST_F(HttpSyncTest, JournalShowsTheTimeoutsAndTlsSettingsHandedToLibcurl) {
  // The name cannot be resolved, so each send stops after its options were recorded and ends in a
  // network error; no server is needed.
  qor_http_testing::SetResolveOverride("mg.test.local", "");
  struct Case {
    const char* name;
    int connect, total;
    int tlsMode;  // -1: no TLS record
    long connectMs, totalMs;
    bool verify;
  } cases[] = {
      {"record values", 10, 30, 1, 10000, 30000, true},
      {"zeros take the defaults", 0, 0, 1, 10000, 30000, true},
      {"logout's short values", 5, 5, 0, 5000, 5000, false},
      {"no TLS record verifies", 3, 7, -1, 3000, 7000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the journal, so the single entry expected below is this row's own.
    qor_http_testing::ClearRecordedRequests();
    Exchange exchange;
    exchange.Url("https://mg.test.local/x").Timeouts(c.connect, c.total);
    // -1 leaves tlsParam null, which must still verify; mode 0 is the value that turns it off.
    if (c.tlsMode >= 0) exchange.Tls(c.tlsMode, "");
    EXPECT_EQ(QOR_HTTP_ERR_NETWORK, exchange.Send());
    auto recorded = qor_http_testing::RecordedRequests();
    ASSERT_EQ(1u, recorded.size());
    // With the standard unit a record value of 3 becomes 3 * 1000 = 3000 ms. Zeros do not mean no
    // limit: they become 10000 for the connection and 30000 in all.
    EXPECT_EQ(c.connectMs, recorded[0].connectTimeoutMs);
    EXPECT_EQ(c.totalMs, recorded[0].totalTimeoutMs);
    EXPECT_EQ(c.verify, recorded[0].verifyPeer);
    EXPECT_EQ(c.verify, recorded[0].verifyHost);
    EXPECT_EQ("", recorded[0].caFile) << "empty CA path: the system store";
    EXPECT_EQ("", recorded[0].proxy);
  }
}

}  // namespace

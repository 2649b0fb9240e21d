// Requests with address fail-over against loopback HTTPS servers: one port on
// 127.0.0.1 (candidate A), 127.0.0.2 (candidate B) and 127.0.0.3 (where the
// origin name "mg.test.local" resolves), with the candidates placed in the
// address-resolution cache under a fixed clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "https_test_server.h"
#include "loginlogic.h"
#include "loginlogic_http_with_rs.h"
#include "loginlogic_rs_cache.h"
#include "rs_test_support.h"
#include "qor_commonlib/testing.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "trelisc/securec.h"
#include "win32compat/testing.h"

namespace {

using rs_testing::IsTraceId;

using loginlogic::HttpWithRs;
using loginlogic::LoginLogicPrivate;
using loginlogic::RSCache;
using loginlogic::RsAddressNode;
using zel_test::AddressMode;
using zel_test::HttpsTestServer;
using zel_test::TestCertificates;
using zel_test::TestReply;
using zel_test::TestRequest;

const char* const kOrigin = "mg.test.local";
const char* const kA = "127.0.0.1";
const char* const kB = "127.0.0.2";
const char* const kHostAddress = "127.0.0.3";

// A synchronous request record with its TLS record and headers; releases what
// the transport handed over.
class Request {
 public:
  Request(const std::string& url, const std::string& caFile)
      : rec_(new HttpSynSendParam()), tls_(new HttpTlsParam()) {
    // The records are plain C structures, so zeroing them makes each pointer and count that is not
    // set below start as null or zero. body() relies on this to recognise a request that received
    // nothing.
    std::memset(rec_.get(), 0, sizeof(HttpSynSendParam));
    std::memset(tls_.get(), 0, sizeof(HttpTlsParam));
    strcpy_s(rec_->url, sizeof(rec_->url), url.c_str());
    rec_->type = QOR_HTTP_METHOD_POST;
    rec_->body = "{}";
    rec_->body_len = 2;
    rec_->tcp_timeout = 5;
    rec_->req_timeout = 10;
    // Without a CA file the mode is 0. The test that uses an address as host needs that, because
    // the server's certificate names only the origin.
    tls_->tlsMode = caFile.empty() ? 0 : 1;
    strcpy_s(tls_->caCertPath, sizeof(tls_->caCertPath), caFile.c_str());
    // The record keeps a bare pointer to the TLS record. Both belong to this object, so it has to
    // outlive the call that sends it.
    rec_->tlsParam = tls_.get();
  }
  ~Request() {
    // These two buffers are allocated by the transport and passed to the caller, so they go back
    // through the matching release function. TearDown compares the count of live allocations, so a
    // request has to be destroyed before the test body ends.
    MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&rec_->recv_body), __LINE__, __FILE__);
    MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&rec_->out_header), __LINE__, __FILE__);
  }
  void addHeader(const std::string& name, const std::string& value) {
    HttpHeaderItem item;
    std::memset(&item, 0, sizeof(item));
    strcpy_s(item.header_name, sizeof(item.header_name), name.c_str());
    strcpy_s(item.header_value, sizeof(item.header_value), value.c_str());
    headers_.push_back(item);
    // The pointer is set again after each push, because a growing vector may move its array. A
    // pointer taken from headers() holds only until the next addHeader.
    rec_->header = headers_.data();
    rec_->header_num = static_cast<uint32_t>(headers_.size());
  }
  HttpSynSendParam* rec() { return rec_.get(); }
  // Read from the record and not from the constructor's argument, because a send may leave another
  // URL there: the one that was finally used.
  std::string url() const { return rec_->url; }
  std::string body() const { return rec_->recv_body != nullptr ? rec_->recv_body : ""; }
  const HttpHeaderItem* headers() const { return headers_.data(); }

 private:
  std::unique_ptr<HttpSynSendParam> rec_;
  std::unique_ptr<HttpTlsParam> tls_;
  std::vector<HttpHeaderItem> headers_;
};

// One server is shared by the whole suite, so address modes, statuses and recorded requests are
// put back in SetUp. Each test adds its candidates, sends, and then compares what the transport
// recorded with what the server received.
class HttpWithRsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HttpsTestServer::Options options;
    options.addresses = {kA, kB, kHostAddress};
    server_ = new HttpsTestServer(options);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(server_->started());
    mirt_testing::UseManualClock(1798243200000ull);
    qor_http_testing::SetResolveOverride(kOrigin, kHostAddress);
    qor_http_testing::RecordRequests(true);
    server_->clearRequests();
    for (const char* address : {kA, kB, kHostAddress}) server_->SetAddressMode(address, AddressMode::kServe);
    setStatuses({});
    // The reply depends on the local address that the connection reached, so the body tells which
    // candidate answered. The handler locks because it runs while the test thread may be changing
    // the statuses. It refers to the current fixture object, and since the server outlives that
    // object, each SetUp installs a new handler.
    server_->SetFallback([this](const TestRequest& request) {
      std::lock_guard<std::mutex> lock(statusMutex_);
      auto found = statuses_.find(request.localAddress);
      TestReply reply;
      // An address without an entry answers 200, so a test lists only the statuses that differ.
      reply.status = found != statuses_.end() ? found->second : 200;
      reply.body = "{\"from\":\"" + request.localAddress + "\"}";
      if (reply.status == 302) reply.headers = {{"Location", "https://sso.test.local/cb?code=AUTHCODE0002"}};
      return reply;
    });
    // Taken last, so that allocations made during set-up do not count as buffers lost by the test.
    liveAtStart_ = mirt_testing::LiveAllocations();
  }
  void TearDown() override {
    qor_http_testing::RecordRequests(false);
    qor_http_testing::ClearResolveOverrides();
    mirt_testing::UseRealClock();
    EXPECT_EQ(liveAtStart_, mirt_testing::LiveAllocations()) << "a response buffer of an attempt was not released";
  }

  void setStatuses(std::map<std::string, int> statuses) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    statuses_ = std::move(statuses);
  }

  // Candidates A (access address) and B (active region), then the host name.
  static void setCandidates(const std::string& access, const std::string& lastSuccess, const std::string& active) {
    // The last two arguments change places: this helper takes the last success before the active
    // region, while the function it calls takes it after.
    rs_testing::SetResolvedAddresses(kOrigin, access, active, lastSuccess);
  }
  static std::string lastSuccess() {
    RsAddressNode node;
    RSCache::getInst().getRsAddressNode(kOrigin, node);
    return node.lastSuccessAddress;
  }
  // Where each attempt went: the pinned address, or the URL's host when not pinned.
  static std::vector<std::string> attempts() {
    std::vector<std::string> seen;
    for (const auto& request : qor_http_testing::RecordedRequests()) {
      // The prefix keeps an attempt by host name apart from a pinned one, so a list such as A, B,
      // "url:..." shows the order and also how each connection was made.
      seen.push_back(request.pinnedAddress.empty() ? std::string("url:") + request.url : request.pinnedAddress);
    }
    return seen;
  }

  static std::string originUrl(const std::string& path = "/pwenda/mag/v3/LoginPReg") { return server_->url(path); }
  static std::string caFile() { return server_->certificates().caFile(); }

  static HttpsTestServer* server_;
  std::mutex statusMutex_;
  std::map<std::string, int> statuses_;
  long long liveAtStart_ = 0;
};

HttpsTestServer* HttpWithRsTest::server_ = nullptr;

// Through the facade, which sends without a check: the first 200 ends the walk.
TEST_F(HttpWithRsTest, FailOverWalksTheCandidatesUntilA200AndRemembersOnlyAnAddress) {
  const std::string origin = originUrl();
  // The result and the status are separate: three 503 answers give result 0 with status 503,
  // because a response did arrive, while refused connections give a network error with status 700.
  // In the fourth row A closes, B says 500 and the host name answers 200, which ends the walk but
  // leaves nothing to remember, as no pinned address succeeded.
  struct Case {
    const char* name;
    std::vector<AddressMode> modes;  // A, B, host
    std::map<std::string, int> statuses;
    std::vector<std::string> attempts;
    int32_t result;
    int32_t respCode;
    std::string finalUrl;
    std::string remembered;
  } cases[] = {
      {"A refuses, B answers", {AddressMode::kRefuse, AddressMode::kServe, AddressMode::kServe}, {},
       {kA, kB}, 0, 200, server_->urlAt(kB, "/pwenda/mag/v3/LoginPReg"), kB},
      {"A answers at once", {AddressMode::kServe, AddressMode::kServe, AddressMode::kServe}, {},
       {kA}, 0, 200, server_->urlAt(kA, "/pwenda/mag/v3/LoginPReg"), kA},
      {"every candidate 503", {AddressMode::kServe, AddressMode::kServe, AddressMode::kServe},
       {{kA, 503}, {kB, 503}, {kHostAddress, 503}}, {kA, kB, "url:" + origin}, 0, 503, origin, ""},
      {"A closes, B 500, the host name answers",
       {AddressMode::kCloseOnAccept, AddressMode::kServe, AddressMode::kServe}, {{kB, 500}},
       {kA, kB, "url:" + origin}, 0, 200, origin, ""},
      {"nobody listens", {AddressMode::kRefuse, AddressMode::kRefuse, AddressMode::kRefuse}, {},
       {kA, kB, "url:" + origin}, QOR_HTTP_ERR_NETWORK, 700, origin, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the cache entry anew with no last success, so an address remembered by the row before
    // cannot change the order of this one.
    setCandidates(kA, "", kB);
    server_->SetAddressMode(kA, c.modes[0]);
    server_->SetAddressMode(kB, c.modes[1]);
    server_->SetAddressMode(kHostAddress, c.modes[2]);
    setStatuses(c.statuses);
    qor_http_testing::ClearRecordedRequests();
    server_->clearRequests();
    {
      Request request(origin, caFile());
      EXPECT_EQ(c.result, LoginLogicPrivate::getInst().httpSynSendWithRs(request.rec(), 7));
      EXPECT_EQ(c.respCode, request.rec()->resp_code);
      // After the call the record's URL names the address that answered, for example the one of B,
      // or is the caller's again when the last attempt went by host name.
      EXPECT_EQ(c.finalUrl, request.url());
      EXPECT_EQ(c.attempts, attempts());
      EXPECT_EQ(c.remembered, lastSuccess());
      // With a network error no request reached the server, so there is no last request to look
      // at.
      if (c.result == 0) {
        // The body is the deciding attempt's, and the server saw the origin
        // name in SNI and Host wherever the connection went.
        ASSERT_FALSE(server_->requests().empty());
        const TestRequest last = server_->requests().back();
        EXPECT_EQ("{\"from\":\"" + last.localAddress + "\"}", request.body());
        EXPECT_EQ(kOrigin, last.serverName);
        EXPECT_EQ(std::string(kOrigin) + ":" + std::to_string(server_->port()), last.header("Host"));
      }
    }
  }
}

// Passed through the user-data pointer: the test fills in the answers, and the check notes what it
// was shown.
struct CheckScript {
  std::vector<std::pair<bool, bool>> answers;  // per attempt: stop, remember
  std::vector<std::pair<int32_t, int32_t>> seen;  // per attempt: result, resp_code
};

// Returning true ends the walk. The flag asks separately for the address to be remembered, so a
// walk can stop without remembering anything.
bool scriptedCheck(int32_t result, HttpSynSendParam* param, bool* remember, void* userData) {
  auto* script = static_cast<CheckScript*>(userData);
  EXPECT_FALSE(*remember) << "the flag starts false on every attempt";
  // The number of attempts already noted is the index of this one, so attempt 0 takes the first
  // answer.
  const size_t index = script->seen.size();
  script->seen.emplace_back(result, param->resp_code);
  // Past the end of the script the check says go on and leaves the flag false. An empty script
  // therefore walks through all candidates.
  if (index >= script->answers.size()) return false;
  *remember = script->answers[index].second;
  return script->answers[index].first;
}

TEST_F(HttpWithRsTest, TheCheckDecidesWhenToStopAndWhetherToRemember) {
  // In the second row the flag is also set for A, but the walk goes on and B is what ends up
  // remembered. In the third no attempt is accepted, so the result is that of the last one, the
  // host name's 200, and nothing is remembered. The first row stops on a failure even though two
  // candidates are left.
  struct Case {
    const char* name;
    std::vector<std::pair<bool, bool>> answers;
    std::vector<std::pair<int32_t, int32_t>> seen;
    int32_t result;
    std::string remembered;
  } cases[] = {
      {"stale at once: stop without the flag", {{true, false}}, {{QOR_HTTP_ERR_NETWORK, 700}},
       QOR_HTTP_ERR_NETWORK, ""},
      {"go on past A, accept B's 503", {{false, true}, {true, true}},
       {{QOR_HTTP_ERR_NETWORK, 700}, {0, 503}}, 0, kB},
      {"never stops", {}, {{QOR_HTTP_ERR_NETWORK, 700}, {0, 503}, {0, 200}}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setCandidates(kA, "", kB);
    server_->SetAddressMode(kA, AddressMode::kRefuse);
    setStatuses({{kB, 503}});
    qor_http_testing::ClearRecordedRequests();
    CheckScript script;
    script.answers = c.answers;
    Request request(originUrl(), caFile());
    EXPECT_EQ(c.result, HttpWithRs::httpSynSend(request.rec(), scriptedCheck, &script));
    EXPECT_EQ(c.seen, script.seen);
    // The check has to be asked exactly once for each attempt, the failed ones included.
    EXPECT_EQ(c.seen.size(), attempts().size());
    EXPECT_EQ(c.remembered, lastSuccess());
  }
}

TEST_F(HttpWithRsTest, EachAttemptAddsItsOwnTraceIdAndTheCallersHeadersComeBack) {
  setCandidates(kA, "", kB);
  setStatuses({{kA, 503}});
  Request request(originUrl(), caFile());
  request.addHeader("Content-Type", "application/json");
  request.addHeader("Accept-Language", "en-US");
  request.addHeader("User-Agent", "zel-test");
  // Kept to compare pointers afterwards: the attempts go out with a longer header list, yet the
  // record must point to the caller's own array again, with its count of three.
  const HttpHeaderItem* callerArray = request.headers();

  // Without a check the first 200 decides, so A's 503 leads on to B and there are exactly two
  // attempts.
  EXPECT_EQ(0, HttpWithRs::httpSynSend(request.rec(), nullptr, nullptr));

  EXPECT_EQ(callerArray, request.rec()->header);
  EXPECT_EQ(3u, request.rec()->header_num);
  EXPECT_STREQ("User-Agent", request.rec()->header[2].header_name);
  std::set<std::string> traceIds;
  const auto sent = qor_http_testing::RecordedRequests();
  ASSERT_EQ(2u, sent.size());
  for (const auto& attempt : sent) {
    // The caller's three headers keep their order and the trace id comes fourth. A second attempt
    // that built on the list of the first would have five.
    ASSERT_EQ(4u, attempt.headers.size());
    EXPECT_EQ("Content-Type", attempt.headers[0].first);
    EXPECT_EQ("zel-test", attempt.headers[2].second);
    EXPECT_EQ("traceid", attempt.headers[3].first);
    EXPECT_EQ(41u, attempt.headers[3].second.size());
    EXPECT_TRUE(IsTraceId(attempt.headers[3].second)) << attempt.headers[3].second;
    traceIds.insert(attempt.headers[3].second);
  }
  EXPECT_EQ(2u, traceIds.size()) << "a fresh trace id per attempt";
  ASSERT_EQ(2u, server_->requestCount());
  // Compares the recorded id with the one the server received, so the id is known to have gone
  // over the wire.
  EXPECT_EQ(sent[1].headers[3].second, server_->requests()[1].header("traceid"));
}

TEST_F(HttpWithRsTest, TraceIdRepeatsTheLastGuidWhenNoneCanBeMade) {
  const std::string first = HttpWithRs::createTraceId();
  EXPECT_NE(first, HttpWithRs::createTraceId());
  const std::string last = HttpWithRs::createTraceId();
  // Only the next GUID fails. The whole trace id then equals the previous one, and the call after
  // that gives a new one, so the fallback does not stick.
  win32compat_testing::FailNextGuids(1);
  EXPECT_EQ(last, HttpWithRs::createTraceId());
  EXPECT_NE(last, HttpWithRs::createTraceId());
  win32compat_testing::Reset();
}

TEST_F(HttpWithRsTest, ThePinnedAddressStillHasToShowACertificateForTheOriginName) {
  HttpsTestServer::Options options;
  options.addresses = {kA, kHostAddress};
  options.certificate = TestCertificates::Kind::kOtherName;
  // Shares the suite's certificates, so the CA file stays valid for this server and the name is
  // what the verification objects to.
  options.certificates = server_->sharedCertificates();
  HttpsTestServer otherName(options);
  ASSERT_TRUE(otherName.started());
  setCandidates(kA, "", "");

  Request request(otherName.url("/api"), caFile());
  EXPECT_EQ(QOR_HTTP_ERR_TLS_VERIFY, HttpWithRs::httpSynSend(request.rec(), nullptr, nullptr));
  // A failed verification counts as a failed attempt, so the walk moves on to the host name, which
  // meets the same certificate. The server counts no request at all, because the handshake ends
  // before one is sent.
  EXPECT_EQ((std::vector<std::string>{kA, "url:" + otherName.url("/api")}), attempts());
  EXPECT_EQ(0u, otherName.requestCount());
  EXPECT_EQ("", lastSuccess());
}

TEST_F(HttpWithRsTest, AnAddressAsHostIsOneAttemptToTheCallersUrl) {
  const std::string url = server_->urlAt(kB, "/api");
  Request request(url, "");  // the certificate names the origin, not the address
  EXPECT_EQ(0, HttpWithRs::httpSynSend(request.rec(), nullptr, nullptr));
  EXPECT_EQ(200, request.rec()->resp_code);
  EXPECT_EQ(url, request.url());
  // The host is already an address, so there is nothing to resolve or pin and the walk has a
  // single step.
  EXPECT_EQ(std::vector<std::string>{"url:" + url}, attempts());
  RsAddressNode node;
  EXPECT_FALSE(RSCache::getInst().getRsAddressNode(kB, node)) << "an address is never remembered for itself";
}

// Through the facade, so that its own input line is checked too; each attempt
// also leaves one analysis record with its request id and status.
TEST_F(HttpWithRsTest, CodesAndRedirectTargetsStayOutOfTheLogAndTheAnalysisRecords) {
  setCandidates(kA, "", kB);
  // Without a check a 302 does not end the walk, so B is asked as well. Its 200 is the deciding
  // answer and must also replace the redirect target that A left in the record.
  setStatuses({{kA, 302}});
  commonlib_testing::ClearAnalyseRecords();
  commonlib_testing::LogCapture log;
  Request request(originUrl("/pwenda/mag/callback/LoginPReg?code=AUTHCODE0001"), caFile());
  EXPECT_EQ(0, LoginLogicPrivate::getInst().httpSynSendWithRs(request.rec(), 11));
  EXPECT_EQ(200, request.rec()->resp_code);
  EXPECT_STREQ("", request.rec()->redirect_url) << "the deciding attempt's redirect, not the first one's";
  EXPECT_TRUE(log.contains("input from-ui. httpSynSendWithRs sno = 11, url = "));
  EXPECT_TRUE(log.contains("request originUrl = "));
  EXPECT_TRUE(log.contains(". qor_http_syn_send ret = 0, resp_code = 302"));
  for (const std::string& line : log.lines()) {
    // The prefix matches both codes in play: 0001 from the caller's query and 0002 from the
    // Location header of the redirect.
    EXPECT_EQ(std::string::npos, line.find("AUTHCODE")) << line;
  }

  const auto sent = qor_http_testing::RecordedRequests();
  const auto records = commonlib_testing::AnalyseRecords();
  ASSERT_EQ(2u, sent.size());
  ASSERT_EQ(2u, records.size());
  const char* const statuses[] = {"302", "200"};
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ("native_sdk", records[i].module);
    EXPECT_EQ("HTTP", records[i].category);
    EXPECT_EQ("loginlogic::HttpWithRs::httpSynSend", records[i].function);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this prefix. It ties each analysis record to the request id of the attempt with
    // the same index.
    EXPECT_EQ(0u, records[i].text.rfind("[reqid:" + sent[i].requestId + "][resp:https://", 0)) << records[i].text;
    EXPECT_NE(std::string::npos, records[i].text.find(std::string("] status = ") + statuses[i] + "."))
        << records[i].text;
    EXPECT_EQ(std::string::npos, records[i].text.find("AUTHCODE")) << records[i].text;
  }
}

// --- downloads -------------------------------------------------------------------

std::atomic<int> g_downloadResults{0};
std::atomic<uint32_t> g_downloadStatus{0};

int onDownloadResult(uint32_t /*handle*/, int result, HttpDownloadResponse* rsp) {
  g_downloadStatus = result == 0 && rsp != nullptr ? rsp->ulStatusCode : 0;
  // Raised after the status is stored, so whoever sees the new count also sees the status that
  // belongs to it.
  ++g_downloadResults;
  return 0;
}

TEST_F(HttpWithRsTest, ADownloadGoesToTheAccessAddressOnlyAndIsNeverRemembered) {
  struct Case {
    const char* name;
    std::string access;
    std::string lastSuccess;
    std::string attempt;
  } cases[] = {
      {"to the access address, though another worked last", kA, kB, kA},
      {"no access address: the URL as given", "", kB, "url:" + originUrl("/cfg?sig=DLSECRET01")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the first row B is cached as the last success and A is still used. In the second B is
    // cached too, but without an access address the download takes the plain URL instead of
    // falling back to B.
    setCandidates(c.access, c.lastSuccess, "");
    qor_http_testing::ClearRecordedRequests();
    g_downloadResults = 0;
    commonlib_testing::LogCapture log;
    const std::string url = originUrl("/cfg?sig=DLSECRET01");
    HttpTlsParam tls;
    std::memset(&tls, 0, sizeof(tls));
    tls.tlsMode = 1;
    strcpy_s(tls.caCertPath, sizeof(tls.caCertPath), caFile().c_str());
    HttpHeaderItem header;
    std::memset(&header, 0, sizeof(header));
    strcpy_s(header.header_name, sizeof(header.header_name), "Accept");
    strcpy_s(header.header_value, sizeof(header.header_value), "*/*");
    HttpDownloadParam param;
    std::memset(&param, 0, sizeof(param));
    param.url = url.c_str();
    param.tlsParam = &tls;
    param.tcp_timeout = 5;
    param.req_timeout = 10;
    param.rspCallback = onDownloadResult;
    param.header = &header;
    param.header_num = 1;
    uint32_t handle = 0;

    ASSERT_EQ(0, LoginLogicPrivate::getInst().httpDownloadWithRs(&param, &handle, 3));
    // These compare pointers, not contents: the record must hold the caller's own URL and header
    // array again, although the request went out with one more header.
    EXPECT_EQ(url.c_str(), param.url);
    EXPECT_EQ(&header, param.header);
    EXPECT_EQ(1u, param.header_num);
    // The call returns before the download is finished, so the counters and the recorded request
    // are read only after this wait.
    ASSERT_TRUE(qor_http_testing::WaitDownloadsIdle(5000));
    EXPECT_EQ(1, g_downloadResults.load());
    EXPECT_EQ(200u, g_downloadStatus.load());
    EXPECT_EQ(0, qor_http_release_handle(handle));
    EXPECT_EQ(std::vector<std::string>{c.attempt}, attempts());
    const auto sent = qor_http_testing::RecordedRequests();
    ASSERT_EQ(1u, sent.size());
    ASSERT_EQ(2u, sent[0].headers.size());
    EXPECT_EQ("traceid", sent[0].headers[1].first);
    // The cached last success is unchanged: in the first row it is still B although A has just
    // delivered the file.
    EXPECT_EQ(c.lastSuccess, lastSuccess());
    EXPECT_TRUE(log.contains("input from-ui. httpDownloadWithRs sno = 3"));
    EXPECT_TRUE(log.contains(", requestUrl originUrl = "));
    for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("DLSECRET")) << line;
  }
}

TEST_F(HttpWithRsTest, NullArgumentsAndAUrlWithoutHostSendNothing) {
  HttpDownloadParam download;
  std::memset(&download, 0, sizeof(download));
  // The record stores only a pointer to the URL, so the string needs a name that lives as long as
  // the record.
  const std::string url = originUrl();
  download.url = url.c_str();
  uint32_t handle = 0;
  Request noHost("no-host-here", caFile());
  LoginLogicPrivate& facade = LoginLogicPrivate::getInst();
  struct Case {
    const char* name;
    int32_t expected;
    // The calls run while the table is being built, in the order of its rows, so the checks after
    // the loop cover all six. For a null argument the facade's download returns its own code
    // 412200002, whereas the download beneath it returns 1.
    int32_t actual;
  } cases[] = {
      {"facade send, null record", 1, facade.httpSynSendWithRs(nullptr, 1)},
      {"facade download, null handle", 412200002, facade.httpDownloadWithRs(&download, nullptr, 2)},
      {"facade download, null record", 412200002, facade.httpDownloadWithRs(nullptr, &handle, 3)},
      {"send, null record", 1, HttpWithRs::httpSynSend(nullptr, nullptr, nullptr)},
      {"send, URL without a host", 1, facade.httpSynSendWithRs(noHost.rec(), 4)},
      {"download, null handle", 1, HttpWithRs::httpDownload(&download, nullptr)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual) << c.name;
  EXPECT_TRUE(qor_http_testing::RecordedRequests().empty());
  EXPECT_EQ(0u, server_->requestCount());
}

// The RS settings through the facade: the proxy password is kept protected yet
// reaches the RS request intact, and never the log.
TEST_F(HttpWithRsTest, RsSettingsKeepTheProxyPasswordOutOfTheLogAndStillUsable) {
  server_->On("POST", "/compass/api/v1/avenues", [](const TestRequest&) {
    return zel_test::MakeReply(
        200, "{\"enabled\":\"1\",\"accessAddrTTL\":\"300\",\"regionAddrTTL\":\"300\","
             "\"accessAddr\":[{\"reqUrl\":\"svc.test.local\",\"ipv4\":[\"10.1.2.3\"]}],"
             "\"regionAddr\":[{\"reqUrl\":\"svc.test.local\",\"activeRegionIpv4\":[\"10.1.2.4\"]}]}");
  });
  RsAddressNode expired;
  expired.reqUrl = "svc.test.local";
  RSCache::getInst().setRsAddressNode("svc.test.local", expired);  // so the query has to ask
  commonlib_testing::LogCapture log;
  loginlogic::RSRequestInfo info;
  // The resolution service is the test server itself, reached through the origin name that SetUp
  // resolves to the third address.
  info.rsUrl = std::string(kOrigin) + ":" + std::to_string(server_->port());
  info.isVerify = 1;
  info.caPath = caFile();
  info.proxyInfo.m_strProxyAccount = "proxy-user";
  info.proxyInfo.m_strProxyAccountPswd = "Pr0xyPassw0rd!";
  LoginLogicPrivate::getInst().setRsRequestInfo(info);

  const RsAddressNode node = LoginLogicPrivate::getInst().queryFromRs("svc.test.local");
  // The facade is a single shared instance, so the settings are reset for later tests. This comes
  // before the checks, because a failing assertion would leave the test early.
  LoginLogicPrivate::getInst().setRsRequestInfo(loginlogic::RSRequestInfo());

  EXPECT_EQ("10.1.2.3", node.accessAddrIpv4);
  EXPECT_EQ("10.1.2.4", node.activeRegionIpv4);
  const auto sent = qor_http_testing::RecordedRequests();
  ASSERT_EQ(1u, sent.size());
  // 14 is the full length of the password set above, so the protected copy was turned back into
  // the complete value before it reached the transport.
  EXPECT_EQ(14u, sent[0].proxyPasswordLength);
  EXPECT_EQ("proxy-user", sent[0].proxyAccount);
  EXPECT_TRUE(log.contains("m_strProxyAccountPswd.len = 14"));
  for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("Pr0xyPassw0rd")) << line;
}

}  // namespace

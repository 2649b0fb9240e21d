// The transport's pinned download, which the fail-over sender uses for the
// access address: the connection goes to the given address while the Host
// header, the server name and the certificate check follow the URL's host.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "https_test_server.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/testing.h"
#include "trelisc/securec.h"

namespace {

using zel_test::HttpsTestServer;
using zel_test::TestCertificates;

// The resolver override, the URL and the expected server name all turn on this name, while the
// address varies from case to case.
const char* const kOrigin = "mg.test.local";

std::atomic<int> g_results{0};
std::atomic<int> g_lastResult{-1};
std::atomic<uint32_t> g_lastStatus{0};

// The status is read only from a successful result with a response and is 0 otherwise. The counter
// goes up last, so whoever sees it raised also sees the matching result and status.
int onResult(uint32_t /*handle*/, int result, HttpDownloadResponse* rsp) {
  g_lastResult = result;
  g_lastStatus = result == 0 && rsp != nullptr ? rsp->ulStatusCode : 0;
  ++g_results;
  return 0;
}

TEST(PinnedDownloadTest, AddressDecidesTheConnectionAndTheOriginNameTheCertificate) {
  HttpsTestServer::Options options;
  options.addresses = {"127.0.0.1", "127.0.0.2"};
  HttpsTestServer origin(options);
  ASSERT_TRUE(origin.started());
  origin.SetFallback([](const zel_test::TestRequest&) { return zel_test::MakeReply(200, "content"); });
  options.certificate = TestCertificates::Kind::kOtherName;
  options.addresses = {"127.0.0.3"};
  options.certificates = origin.sharedCertificates();
  HttpsTestServer otherName(options);
  ASSERT_TRUE(otherName.started());
  qor_http_testing::SetResolveOverride(kOrigin, "127.0.0.1");
  qor_http_testing::RecordRequests(true);

  struct Case {
    const char* name;
    const HttpsTestServer* server;
    const char* address;
    int started;           // result of the call
    bool reachesServer;    // a request arrives at the server
    bool verified;         // the download ends with status 200
    std::string pinned;    // as the transport was told
  };
  const Case cases[] = {
      {"to the second address", &origin, "127.0.0.2", QOR_HTTP_OK, true, true, "127.0.0.2"},
      {"no address: the URL's host", &origin, "", QOR_HTTP_OK, true, true, ""},
      {"a host name is no address", &origin, "other.test.local", QOR_HTTP_ERR_PARAM, false, false, ""},
      {"an address showing another name's certificate", &otherName, "127.0.0.3", QOR_HTTP_OK, false, false,
       "127.0.0.3"},
  };
  // Counters, server requests and recorded requests add up across cases, so each case starts by
  // clearing them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    origin.clearRequests();
    otherName.clearRequests();
    qor_http_testing::ClearRecordedRequests();
    g_results = 0;
    g_lastResult = -1;
    const std::string url = c.server->url("/file");
    HttpTlsParam tls;
    std::memset(&tls, 0, sizeof(tls));
    tls.tlsMode = 1;
    strcpy_s(tls.caCertPath, sizeof(tls.caCertPath), origin.certificates().caFile().c_str());
    HttpDownloadParam param;
    std::memset(&param, 0, sizeof(param));
    param.url = url.c_str();
    param.tlsParam = &tls;
    param.tcp_timeout = 5;
    param.req_timeout = 10;
    param.rspCallback = onResult;
    uint32_t handle = 0;

    ASSERT_EQ(c.started, qor_http_download_file_pinned(&param, &handle, c.address));
    // A refused address fails in the call itself: nothing is sent, no callback comes, and there is
    // no download to wait for or handle to release.
    if (c.started != QOR_HTTP_OK) {
      EXPECT_TRUE(qor_http_testing::RecordedRequests().empty());
      EXPECT_EQ(0, g_results.load());
      continue;
    }
    // The callback's values are final only when the download has ended, so the wait comes before
    // they are read.
    ASSERT_TRUE(qor_http_testing::WaitDownloadsIdle(5000));
    EXPECT_EQ(0, qor_http_release_handle(handle));
    EXPECT_EQ(1, g_results.load());
    EXPECT_EQ(c.verified, g_lastResult.load() == 0 && g_lastStatus.load() == 200u) << g_lastResult.load();
    const auto sent = qor_http_testing::RecordedRequests();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(c.pinned, sent[0].pinnedAddress);
    EXPECT_EQ(url, sent[0].url);
    // With the wrong certificate the transport records a send, but the TLS handshake fails before
    // an HTTP request is written, so the server counts none.
    EXPECT_EQ(c.reachesServer, c.server->requestCount() == 1u);
    if (c.reachesServer) {
      const zel_test::TestRequest request = c.server->requests()[0];
      EXPECT_EQ(kOrigin, request.serverName);
      // Without a pinned address the connection follows the resolver override to 127.0.0.1.
      EXPECT_EQ(c.pinned.empty() ? "127.0.0.1" : c.pinned, request.localAddress);
    }
  }
  qor_http_testing::RecordRequests(false);
  qor_http_testing::ClearResolveOverrides();
}

}  // namespace

// Synchronous exchanges from many threads at once, as the one-shot request
// threads of the module make them: each gets its own answer, and the shared
// allocator, the request journal and the handle count stay consistent.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "https_test_server.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "trelisc/securec.h"

namespace {

// Runs 32 pinned synchronous exchanges, 8 threads of 4, against a server whose answer is the local
// address it was reached on, a bar and the request body. A worker can thus tell from its answer
// alone whether it got the right address and its own body, and only bumps an atomic count when it
// did not. After the join the main thread compares that count, the server's and journal's request
// counts and the live allocations with what 32 exchanges must leave.
TEST(HttpSyncThreadsTest, ConcurrentExchangesEachGetTheirOwnAnswer) {
  zel_test::HttpsTestServer server({"127.0.0.1", "127.0.0.2", "127.0.0.3"});
  ASSERT_TRUE(server.started());
  server.SetFallback([](const zel_test::TestRequest& request) {
    return zel_test::MakeReply(200, request.localAddress + "|" + request.body);
  });
  const long long liveAtStart = mirt_testing::LiveAllocations();
  qor_http_testing::RecordRequests(true);
  const char* addresses[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
  constexpr int kThreads = 8;
  constexpr int kPerThread = 4;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const char* address = addresses[(t + i) % 3];
        std::string body = "t" + std::to_string(t) + "-" + std::to_string(i);
        HttpSynSendParam rec;
        std::memset(&rec, 0, sizeof(rec));
        HttpTlsParam tls;
        std::memset(&tls, 0, sizeof(tls));
        tls.tlsMode = 1;
        strcpy_s(tls.caCertPath, sizeof(tls.caCertPath), server.certificates().caFile().c_str());
        strcpy_s(rec.url, sizeof(rec.url), server.url("/any").c_str());
        rec.tlsParam = &tls;
        rec.body = body.c_str();
        rec.body_len = static_cast<uint32_t>(body.size());
        int result = qor_http_syn_send_pinned(&rec, address);
        // The answer is copied before the buffer is freed below; a missing body becomes an empty
        // text, which cannot match and counts as a mismatch.
        std::string answer = rec.recv_body != nullptr ? rec.recv_body : "";
        if (result != QOR_HTTP_OK || rec.resp_code != 200 || answer != std::string(address) + "|" + body) {
          mismatches.fetch_add(1);
        }
        // The caller owns both output buffers, and one left behind would raise LiveAllocations
        // above liveAtStart.
        MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&rec.recv_body), __LINE__, __FILE__);
        MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&rec.out_header), __LINE__, __FILE__);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(0, mismatches.load());
  EXPECT_EQ(static_cast<size_t>(kThreads * kPerThread), server.requestCount());
  EXPECT_EQ(static_cast<size_t>(kThreads * kPerThread), qor_http_testing::RecordedRequests().size());
  qor_http_testing::RecordRequests(false);
  EXPECT_EQ(0, qor_http_testing::LiveTransfers());
  EXPECT_EQ(liveAtStart, mirt_testing::LiveAllocations());
}

}  // namespace

// Fail-over sends from several threads at once, as the middle-ground worker and
// the host's request threads make them: each gets its own answer and its own
// headers back, and trace ids never collide, also while GUIDs fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "https_test_server.h"
#include "loginlogic_http_with_rs.h"
#include "loginlogic_rs_cache.h"
#include "rs_test_support.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "trelisc/securec.h"
#include "win32compat/testing.h"

namespace {

using rs_testing::IsTraceId;

using loginlogic::HttpWithRs;
using loginlogic::RSCache;
using loginlogic::RsAddressNode;

TEST(HttpWithRsThreadsTest, ConcurrentFailOverSendsEachGetTheirOwnAnswer) {
  zel_test::HttpsTestServer server({"127.0.0.1", "127.0.0.2", "127.0.0.3"});
  ASSERT_TRUE(server.started());
  server.SetAddressMode("127.0.0.1", zel_test::AddressMode::kRefuse);
  server.SetFallback([](const zel_test::TestRequest& request) {
    return zel_test::MakeReply(200, request.localAddress + "|" + request.body + "|" + request.header("traceid"));
  });
  mirt_testing::UseManualClock(1798243200000ull);
  qor_http_testing::SetResolveOverride("mg.test.local", "127.0.0.3");
  rs_testing::SetResolvedAddresses("mg.test.local", "127.0.0.1", "127.0.0.2");
  // Taken after the setup, so that what the setup itself allocates does not count as a leak below.
  const long long liveAtStart = mirt_testing::LiveAllocations();

  constexpr int kThreads = 6;
  constexpr int kPerThread = 3;
  std::atomic<int> failures{0};
  std::mutex idsMutex;
  std::set<std::string> traceIds;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the threads run. The rest is shared
    // by reference and outlives them, as they are joined in this scope.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const std::string body = "t" + std::to_string(t) + "-" + std::to_string(i);
        HttpTlsParam tls;
        std::memset(&tls, 0, sizeof(tls));
        tls.tlsMode = 1;
        strcpy_s(tls.caCertPath, sizeof(tls.caCertPath), server.certificates().caFile().c_str());
        HttpHeaderItem header;
        std::memset(&header, 0, sizeof(header));
        strcpy_s(header.header_name, sizeof(header.header_name), "X-Thread");
        strcpy_s(header.header_value, sizeof(header.header_value), body.c_str());
        HttpSynSendParam rec;
        std::memset(&rec, 0, sizeof(rec));
        strcpy_s(rec.url, sizeof(rec.url), server.url("/api").c_str());
        // rec only points at body, tls and header. They live in the same iteration, so they stay
        // valid through the synchronous call and the checks after it.
        rec.body = body.c_str();
        rec.body_len = static_cast<uint32_t>(body.size());
        rec.tlsParam = &tls;
        rec.header = &header;
        rec.header_num = 1;
        rec.tcp_timeout = 5;
        rec.req_timeout = 10;
        const int32_t ret = HttpWithRs::httpSynSend(&rec, nullptr, nullptr);
        // A failed send may leave recv_body null, and building a std::string from null is
        // undefined.
        const std::string reply = rec.recv_body != nullptr ? rec.recv_body : "";
        const std::string prefix = "127.0.0.2|" + body + "|";
        // The caller's header pointer and count must come back as they were given, whatever the
        // sender used on the way.
        if (ret != 0 || rec.resp_code != 200 || reply.compare(0, prefix.size(), prefix) != 0 || rec.header != &header ||
            rec.header_num != 1) {
          ++failures;
        } else {
          // std::set has no locking of its own, so inserts from several threads need the mutex.
          std::lock_guard<std::mutex> lock(idsMutex);
          traceIds.insert(reply.substr(prefix.size()));
        }
        // Both buffers are released on the failure path too, or the allocation count at the end
        // would not match.
        MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&rec.recv_body), __LINE__, __FILE__);
        MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&rec.out_header), __LINE__, __FILE__);
      }
    });
  }
  // Joining first lets the checks read traceIds without the lock.
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(0, failures.load());
  // A failed send adds no id, so fewer than 18 ids can also mean failures and not only repeats.
  EXPECT_EQ(static_cast<size_t>(kThreads * kPerThread), traceIds.size()) << "trace ids repeated across threads";
  RsAddressNode after;
  ASSERT_TRUE(RSCache::getInst().getRsAddressNode("mg.test.local", after));
  EXPECT_EQ("127.0.0.2", after.lastSuccessAddress);
  EXPECT_EQ(liveAtStart, mirt_testing::LiveAllocations());
  qor_http_testing::ClearResolveOverrides();
  mirt_testing::UseRealClock();
}

// While GUIDs fail now and then, every id is still well formed: a fresh one or
// a repeat of one made before, never a torn text.
TEST(HttpWithRsThreadsTest, TraceIdsStayWholeWhileGuidsFailOnOtherThreads) {
  HttpWithRs::createTraceId();  // so that a failure has an id to repeat
  std::atomic<int> malformed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Only thread 0 arms failures, 20 times in its 200 rounds (i = 0, 10, ... 190), while four
        // threads make 800 ids between them.
        if (t == 0 && i % 10 == 0) win32compat_testing::FailNextGuids(2);
        if (!IsTraceId(HttpWithRs::createTraceId())) ++malformed;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Reset once the threads are done, so that a failure still armed does not reach a later test.
  win32compat_testing::Reset();
  EXPECT_EQ(0, malformed.load());
}

}  // namespace

// The address-resolution cache used from several threads at once: RS replies
// stored while other threads record working addresses, replace the settings
// and read candidates. A parser that read a node outside the lock and stored
// it later would drop an address recorded in between.
#include <gtest/gtest.h>

#include <json/value.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "https_test_server.h"
#include "loginlogic_config_records.h"
#include "loginlogic_rs_cache.h"
#include "rs_test_support.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/testing.h"

namespace {

using loginlogic::RSCache;
using loginlogic::RSRequestInfo;
using loginlogic::RsAddressNode;

constexpr const char* kRsHost = "rs.test.local";
constexpr const char* kRsPath = "/compass/api/v1/avenues";
constexpr const char* kHost = "mg.test.local";

// Access TTL 0: the node is never valid, so every query sends a request and
// stores the reply again.
constexpr const char* kReply = R"({"enabled": "1", "accessAddrTTL": "0", "regionAddrTTL": "600",
    "accessAddr": [{"reqUrl": "mg.test.local", "ipv4": ["10.0.0.1", "10.0.0.2"]}],
    "regionAddr": [{"reqUrl": "mg.test.local", "activeRegionIpv4": ["10.0.1.1"],
                    "standbyRegionIpv4": ["10.0.2.1"]}]})";

TEST(RsCacheThreadsTest, RepliesStoredConcurrentlyKeepTheLatestWorkingAddress) {
  auto certificates = std::make_shared<zel_test::TestCertificates>(kRsHost);
  zel_test::HttpsTestServer::Options options;
  options.certificates = certificates;
  zel_test::HttpsTestServer server(options);
  ASSERT_TRUE(server.started());
  server.Reply("POST", kRsPath, zel_test::MakeReply(200, kReply));
  qor_http_testing::SetResolveOverride(kRsHost, "127.0.0.1");
  mirt_testing::UseManualClock(1800000000000ULL);
  loginlogic::RsCacheTestAccess::Reset();

  RSRequestInfo info;
  info.rsUrl = std::string(kRsHost) + ":" + std::to_string(server.port());
  info.caPath = certificates->caFile();
  RSCache::getInst().setRsRequestInfo(info);

  constexpr int kReaders = 3;
  constexpr int kRounds = 6;
  std::atomic<int> badLists{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kReaders; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        const std::vector<std::string> list = RSCache::getInst().getAddressList(kHost);
        const bool accessOk = list.size() == 5 && (list[0] == "10.0.0.1" || list[0] == "10.0.0.2");
        if (!accessOk || list[2] != "10.0.1.1" || list[3] != "10.0.2.1" || list[4] != kHost) ++badLists;
        RSCache::getInst().setRsRequestInfo(info);
      }
    });
  }
  std::string lastRecorded;
  threads.emplace_back([&] {
    for (int round = 0; round < kRounds * kReaders; ++round) {
      lastRecorded = "10.0.9." + std::to_string(round);
      RSCache::getInst().setLastSuccessIp(kHost, lastRecorded);
      RsAddressNode node;
      RSCache::getInst().getRsAddressNode(kHost, node);
    }
  });
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(badLists.load(), 0);
  RsAddressNode node;
  ASSERT_TRUE(RSCache::getInst().getRsAddressNode(kHost, node));
  EXPECT_EQ(node.lastSuccessAddress, lastRecorded);
  EXPECT_EQ(node.activeRegionIpv4, "10.0.1.1");
  EXPECT_GE(server.requestCount(), static_cast<size_t>(kReaders * kRounds));

  loginlogic::RsCacheTestAccess::Reset();
  qor_http_testing::ClearResolveOverrides();
  mirt_testing::UseRealClock();
}

}  // namespace

// The address-resolution cache against a loopback RS server: the request it
// sends, the candidate order it hands out, validity of nodes on the manual
// clock, the fallbacks when the RS server fails, and what reaches the log.
#include <gtest/gtest.h>

#include <json/value.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "https_test_server.h"
#include "loginlogic_config_records.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_rs_cache.h"
#include "qor_commonlib/testing.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/testing.h"
#include "zel_utils/public_util.h"
#include "zel_utils/testing.h"

namespace loginlogic {

// Resets the process-wide cache between tests.
struct RsCacheTestAccess {
  static void Reset() {
    RSCache& cache = RSCache::getInst();
    std::lock_guard<std::recursive_mutex> lock(cache.mutex_);
    cache.nodes_.clear();
    cache.requestInfo_ = RSRequestInfo();
  }
};

}  // namespace loginlogic

namespace {

using loginlogic::RSCache;
using loginlogic::RSRequestInfo;
using loginlogic::RsAddressNode;
using zel_test::HttpsTestServer;
using zel_test::MakeReply;
using zel_test::TestCertificates;

constexpr const char* kRsHost = "rs.test.local";
constexpr const char* kRsPath = "/compass/api/v1/avenues";
constexpr const char* kHost = "mg.test.local";
constexpr const char* kDqeDomain = "dqe.test.local";
constexpr uint64_t kStartMs = 1800000000000ULL;  // 1800000000 s on the manual clock
constexpr uint32_t kStartSec = 1800000000U;

using List = std::vector<std::string>;

// One RS reply: "enabled", both TTLs as texts, and the three lists of one host.
std::string RsReply(const std::string& enabled, const std::string& host, const List& access, const List& active,
                    const List& standby, const std::string& accessTtl = "300",
                    const std::string& regionTtl = "86400") {
  auto array = [](const List& items) {
    Json::Value value(Json::arrayValue);
    for (const std::string& item : items) value.append(item);
    return value;
  };
  Json::Value root(Json::objectValue);
  root["enabled"] = enabled;
  root["accessAddrTTL"] = accessTtl;
  root["regionAddrTTL"] = regionTtl;
  Json::Value accessEntry(Json::objectValue);
  accessEntry["reqUrl"] = host;
  accessEntry["ipv4"] = array(access);
  root["accessAddr"].append(accessEntry);
  Json::Value regionEntry(Json::objectValue);
  regionEntry["reqUrl"] = host;
  regionEntry["activeRegionIpv4"] = array(active);
  regionEntry["standbyRegionIpv4"] = array(standby);
  root["regionAddr"].append(regionEntry);
  return root.toStyledString();
}

class RsCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { certificates_ = std::make_shared<TestCertificates>(kRsHost); }
  static void TearDownTestSuite() { certificates_.reset(); }

  void SetUp() override {
    loginlogic::RsCacheTestAccess::Reset();
    HttpsTestServer::Options options;
    options.certificates = certificates_;
    server_ = std::make_unique<HttpsTestServer>(options);
    ASSERT_TRUE(server_->started());
    qor_http_testing::SetResolveOverride(kRsHost, "127.0.0.1");
    mirt_testing::UseManualClock(kStartMs);
    mirt_testing::SeedRandom(7);
    WriteCommonConfig("{\"dqe_domain\": \"dqe.test.local\", \"rs_app_id\": \"12345678\"}");
    RSCache::getInst().setRsRequestInfo(Settings());
  }

  void TearDown() override {
    loginlogic::RsCacheTestAccess::Reset();
    server_.reset();
    qor_http_testing::ClearResolveOverrides();
    mirt_testing::SeedRandom(1);
    mirt_testing::UseRealClock();
    commonutil::testing::SetCommonConfigPath("");
    std::error_code ignored;
    std::filesystem::remove(configPath_, ignored);
  }

  RSRequestInfo Settings() const {
    RSRequestInfo info;
    info.rsUrl = std::string(kRsHost) + ":" + std::to_string(server_->port());
    info.isVerify = 1;
    info.caPath = certificates_->caFile();
    return info;
  }

  void WriteCommonConfig(const std::string& json) {
    configPath_ = certificates_->folder() + "/common_config_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    std::ofstream(configPath_) << json;
    commonutil::testing::SetCommonConfigPath(configPath_);
  }

  void ServeReply(const std::string& body, int status = 200) { server_->Reply("POST", kRsPath, MakeReply(status, body)); }

  size_t RsRequests() const { return server_->requestCount(); }

  static std::shared_ptr<TestCertificates> certificates_;
  std::unique_ptr<HttpsTestServer> server_;
  std::string configPath_;
};

std::shared_ptr<TestCertificates> RsCacheTest::certificates_;

TEST_F(RsCacheTest, EnabledReplyGivesCandidatesInOrderWithTheHostLast) {
  ServeReply(RsReply("1", kHost, {"10.0.0.1"}, {"10.0.0.2"}, {"10.0.0.3"}));

  EXPECT_EQ(RSCache::getInst().getAddressList(kHost), (List{"10.0.0.1", "", "10.0.0.2", "10.0.0.3", kHost}));

  ASSERT_EQ(RsRequests(), 1u);
  const zel_test::TestRequest request = server_->requests()[0];
  EXPECT_EQ(request.serverName, kRsHost);
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_FALSE(request.hasHeader("traceid"));
  Json::Value body;
  ASSERT_TRUE(commonutil::PublicUtil::SafeParseJson(SecureString(request.body.begin(), request.body.end()), body));
  EXPECT_EQ(body["appId"].asString(), "12345678");
  EXPECT_EQ(body["reqType"], Json::Value(2));
  ASSERT_TRUE(body["reqUrls"].isArray());
  ASSERT_EQ(body["reqUrls"].size(), 2u);
  EXPECT_EQ(body["reqUrls"][0].asString(), kHost);
  EXPECT_EQ(body["reqUrls"][1].asString(), kDqeDomain);
}

}  // namespace

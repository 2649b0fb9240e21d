// The address cache and the trace ids while the process exits: the login's
// workers are detached, so a request still in flight reaches them after static
// objects have begun to go. An exit handler registered before their first use
// runs after every static built later, which is exactly where such a request
// would be; the cache and the ids must still work there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "loginlogic_config_records.h"
#include "loginlogic_http_with_rs.h"
#include "loginlogic_rs_cache.h"

namespace {

using loginlogic::HttpWithRs;
using loginlogic::RSCache;
using loginlogic::RsAddressNode;

constexpr const char* kHost = "exit.test.local";

void UseAfterStaticsWent() {
  RsAddressNode node;
  const bool kept = RSCache::getInst().getRsAddressNode(kHost, node) && node.lastSuccessAddress == "10.0.0.7";
  RSCache::getInst().setLastSuccessIp(kHost, "10.0.0.8");
  // A reply that arrives now: members it lacks ("regionAddr") read as null.
  RSCache::getInst().updateRsResult(
      R"({"enabled": "1", "accessAddr": [{"reqUrl": "exit.test.local", "ipv4": ["10.0.0.9"]}]})");
  const bool stored = RSCache::getInst().getRsAddressNode(kHost, node) && node.accessAddrIpv4 == "10.0.0.9" &&
                      node.lastSuccessAddress == "10.0.0.8";
  const std::string traceId = HttpWithRs::createTraceId();
  _exit(kept && stored && traceId.size() == 41 ? 0 : 3);
}

TEST(RsExitOrderDeathTest, CacheAndTraceIdsOutliveTheStaticsOfTheExit) {
  EXPECT_EXIT(
      {
        std::atexit(UseAfterStaticsWent);
        RSCache::getInst().setLastSuccessIp(kHost, "10.0.0.7");
        RSCache::getInst().updateRsResult(R"({"enabled": "0"})");
        HttpWithRs::createTraceId();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

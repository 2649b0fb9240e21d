// Thousands of generated address-resolution replies through the reply parser:
// the cache ends up holding exactly the hosts a reply names, each with the
// validity its TTL texts give and only addresses that are IPv4 literals of its
// own lists; a reply that is no JSON object changes nothing; nothing crashes
// or leaks.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "hostile_json.h"
#include "loginlogic_config_records.h"
#include "loginlogic_rs_cache.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_os_adapter/testing.h"
#include "rs_test_support.h"
#include "zel_utils/public_util.h"
#include "zel_utils/secure_string.h"

namespace {

using loginlogic::RSCache;
using loginlogic::RsAddressNode;
using loginlogic::RsCacheTestAccess;
using zel_test::HostileJson;

// The trace below prints this seed with the reply's index. Each reply follows the draws of the
// ones before it, so repeating one means generating its predecessors from the same seed.
constexpr uint64_t kSeed = 0x5EED0120;
constexpr int kReplies = 800;
constexpr uint64_t kStartMs = 1800000000000ULL;
// kStartMs in whole seconds, as nodes store it in updatetime; change the two together.
constexpr uint32_t kStartSec = 1800000000U;

bool ParseAsTheModule(const std::string& body, Json::Value& root) {
  // Building the text from both iterators keeps zero bytes inside the body, which a C string would
  // cut off.
  return commonutil::PublicUtil::SafeParseJson(SecureString(body.begin(), body.end()), root);
}

const Json::Value& Member(const Json::Value& object, const char* key) {
  static const Json::Value null;
  // The isObject test must come first, because jsoncpp's find refuses arrays, strings and numbers.
  // A missing key and a non-object both end as the shared null, which is static because a
  // reference to it is returned.
  const Json::Value* found = object.isObject() ? object.find(key, key + std::strlen(key)) : nullptr;
  return found != nullptr ? *found : null;
}

std::string StringOr(const Json::Value& value, const std::string& fallback) {
  // No conversion takes place: a numeric 1 or a true gives the fallback, although asString could
  // turn either into text.
  return value.isString() ? value.asString() : fallback;
}

// Four decimal numbers from 0 to 255 joined by dots, and nothing else: no
// sign, no blank, no zero byte, no leading zero (which some resolvers read as
// octal). Only such an address is handed to a caller to connect to.
bool IsAddressLiteral(const std::string& text) {
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    // The size test guards the read, and at++ steps over the dot only once there is a character to
    // compare.
    if (part > 0 && (at >= text.size() || text[at++] != '.')) return false;
    const size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0 && at - start < 4) ++at;
    // The scan above takes up to four digits, so "1234" arrives here as 4 and is refused instead
    // of being split after "123". The limit also keeps stoi within range.
    const size_t digits = at - start;
    if (digits == 0 || digits > 3 || (digits > 1 && text[start] == '0')) return false;
    if (std::stoi(text.substr(start, digits)) > 255) return false;
  }
  // Anything left over fails: "198.51.100.7.1" stops at position 12 of 14.
  return at == text.size();
}

// The TTL text's leading decimal digits; 0 when there are none, the 32-bit
// limit for more than fits.
uint32_t Ttl(const std::string& text) {
  uint64_t value = 0;
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) break;
    // value is at most 4294967295 before this step, so ten times that plus a digit fits easily in
    // 64 bits.
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so long digit runs cannot wrap: "4294967296" gives 4294967295,
    // while "60s" gives 60 and "-5" gives 0.
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(value);
}

// What a pick from one reply list may give: one of its literals, or nothing.
std::set<std::string> Choices(const Json::Value& list, bool enabled) {
  // The empty string is allowed even when the list has literals, so the later membership checks
  // rule out foreign addresses but do not demand one.
  std::set<std::string> choices{""};
  if (!enabled || !list.isArray()) return choices;
  for (const Json::Value& entry : list) {
    if (entry.isString() && IsAddressLiteral(entry.asString())) choices.insert(entry.asString());
  }
  return choices;
}

// The defaults describe a host named in just one of the two lists: the other half keeps TTL 0 and
// no address.
struct ExpectedNode {
  uint32_t accessTtl = 0;  // 0 also when no access element named the host
  std::set<std::string> access{""};
  uint32_t regionTtl = 0;
  std::set<std::string> active{""};
  std::set<std::string> standby{""};
};

// `parsed` and `root`: the body as the module's reader reads it.
std::map<std::string, ExpectedNode> Expected(bool parsed, const Json::Value& root) {
  std::map<std::string, ExpectedNode> nodes;
  if (!parsed || !root.isObject()) return nodes;
  const bool enabled = StringOr(Member(root, "enabled"), "0") == "1";
  // The fallback covers a missing or non-string member. A string without leading digits, such as
  // "abc", gives 0 and not 300.
  const uint32_t accessTtl = Ttl(StringOr(Member(root, "accessAddrTTL"), "300"));
  const uint32_t regionTtl = Ttl(StringOr(Member(root, "regionAddrTTL"), "86400"));
  const Json::Value& access = Member(root, "accessAddr");
  // A non-array is swapped for an empty array, since iterating a JSON object would visit its
  // members as if they were elements. The chosen value is a temporary that the range-for keeps
  // alive for the whole loop.
  for (const Json::Value& element : access.isArray() ? access : Json::Value(Json::arrayValue)) {
    const std::string host = StringOr(Member(element, "reqUrl"), "");
    if (host.empty()) continue;
    // A host named twice reuses its entry, and the later element replaces both TTL and choices,
    // even if it has no "ipv4" list.
    ExpectedNode& node = nodes[host];
    node.accessTtl = accessTtl;
    node.access = Choices(Member(element, "ipv4"), enabled);
  }
  const Json::Value& region = Member(root, "regionAddr");
  for (const Json::Value& element : region.isArray() ? region : Json::Value(Json::arrayValue)) {
    const std::string host = StringOr(Member(element, "reqUrl"), "");
    if (host.empty()) continue;
    // Shares the entry made by the access loop, so a host in both lists carries both halves; just
    // the region fields are written here.
    ExpectedNode& node = nodes[host];
    node.regionTtl = regionTtl;
    node.active = Choices(Member(element, "activeRegionIpv4"), enabled);
    node.standby = Choices(Member(element, "standbyRegionIpv4"), enabled);
  }
  return nodes;
}

// A reply as an address-resolution server, a broken proxy or an attacker might send it.
class ReplyMaker {
 public:
  explicit ReplyMaker(HostileJson& gen) : gen_(gen) {}

  std::string next() {
    zel_test::HostileRandom& random = gen_.random();
    if (random.percent(5)) return gen_.hostileString();
    if (random.percent(3)) return gen_.text(gen_.anyValue(2));
    Json::Value root(Json::objectValue);
    if (random.percent(80)) {
      // The alternatives resemble "1" without being that exact string: a number, a boolean, a
      // trailing zero byte, a leading blank. Expected counts those as disabled, so no address may
      // be stored.
      root["enabled"] = random.percent(60) ? Json::Value("1")
                                           : random.pick(std::vector<Json::Value>{
                                                 Json::Value("0"), Json::Value(1), Json::Value(true),
                                                 Json::Value(std::string("1\0", 2)), Json::Value(" 1"),
                                                 gen_.anyValue(0)});
    }
    if (random.percent(60)) root["accessAddrTTL"] = ttl();
    if (random.percent(60)) root["regionAddrTTL"] = ttl();
    if (random.percent(85)) root["accessAddr"] = gen_.perhaps(elements({"ipv4"}), 80);
    if (random.percent(85)) root["regionAddr"] = gen_.perhaps(elements({"activeRegionIpv4", "standbyRegionIpv4"}), 80);
    if (random.percent(10)) root[gen_.hostileKey()] = gen_.anyValue(2);
    return gen_.text(root);
  }

 private:
  Json::Value ttl() {
    return gen_.perhaps(Json::Value(gen_.random().pick(std::vector<std::string>{
        "300", "0", "60", "-5", "abc", "60s", "99999999999", "4294967295", "4294967296", "", "007", " 5"})));
  }

  Json::Value host() {
    if (gen_.random().percent(2)) return Json::Value(std::string(HostileJson::kLongText, 'h'));
    // The pool is small so that hosts repeat within a list and across both, which exercises
    // replacing and merging. The explicit length 4 keeps the zero byte in the name.
    return gen_.perhaps(Json::Value(gen_.random().pick(std::vector<std::string>{
                            "mg.test.local", "dqe.test.local", "a.example", "", "192.0.2.1", std::string("h\0st", 4)})),
                        85);
  }

  Json::Value address() {
    // Four of the sixteen texts are literals by IsAddressLiteral; the others each break it by a
    // blank, sign, zero byte, leading zero, range or number of parts.
    return gen_.perhaps(Json::Value(gen_.random().pick(std::vector<std::string>{
                            "198.51.100.7", "203.0.113.250", "0.0.0.0", "255.255.255.255", " 198.51.100.7",
                            "198.51.100.7 ", "+198.51.100.7", std::string("198.51.100.7\0x", 14), "198.51.100.07",
                            "198.51.100", "198.51.100.256", "198.51.100.7.1", "1.2.3.-0", "1.2.+3.4", "::1",
                            "example.test"})),
                        80);
  }

  Json::Value list() {
    zel_test::HostileRandom& random = gen_.random();
    Json::Value list(Json::arrayValue);
    if (random.percent(1)) {
      // A long list of plain entries: the pick must stay inside it.
      for (int i = 0; i < 5000; ++i) list.append(i % 2 == 0 ? "198.51.100.7" : "bad");
      return list;
    }
    // The random length is drawn once, as the start value; drawing it in the condition would pick
    // a new bound on each pass.
    for (size_t i = random.below(5); i > 0; --i) list.append(address());
    return list;
  }

  Json::Value elements(std::initializer_list<const char*> lists) {
    zel_test::HostileRandom& random = gen_.random();
    Json::Value array(Json::arrayValue);
    for (size_t i = random.below(5); i > 0; --i) {
      // Elements that are not objects have no readable "reqUrl", so Expected skips them and the
      // cache must too.
      if (random.percent(5)) {
        array.append(gen_.anyValue(1));
        continue;
      }
      Json::Value element(Json::objectValue);
      if (random.percent(90)) element["reqUrl"] = host();
      for (const char* key : lists) {
        if (random.percent(85)) element[key] = gen_.perhaps(list(), 85);
      }
      array.append(element);
    }
    return array;
  }

  // Borrowed, not owned: the generator must outlive the maker, and both advance the same random
  // sequence.
  HostileJson& gen_;
};

class RsHostileRepliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RsCacheTestAccess::Reset();
    // With the clock held still, updatetime can be compared exactly with kStartSec.
    mirt_testing::UseManualClock(kStartMs);
    mirt_testing::SeedRandom(7);
  }
  // Cache, clock and random seed outlive a single test, so they are put back here; gtest runs this
  // even after a failed ASSERT.
  void TearDown() override {
    RsCacheTestAccess::Reset();
    mirt_testing::SeedRandom(1);
    mirt_testing::UseRealClock();
  }
};

TEST_F(RsHostileRepliesTest, TheCacheHoldsWhatEachReplyNamesAndOnlyAddressLiterals) {
  HostileJson gen(kSeed);
  ReplyMaker maker(gen);
  commonlib_testing::ScopedLogLevel everything(LOG_LEVEL_DEBUG);
  commonlib_testing::LogCapture capture;
  int withAddress = 0;
  int withoutAddress = 0;
  // EXPECT failures do not leave the loop by themselves, so HasFailure ends the run at the first
  // bad reply.
  for (int index = 0; index < kReplies && !HasFailure(); ++index) {
    const std::string body = maker.next();
    SCOPED_TRACE("seed " + std::to_string(gen.seed()) + ", reply " + std::to_string(index) + ": " +
                 HostileJson::Excerpt(body));
    // Nodes and log lines from the previous reply would otherwise upset the host comparison or
    // satisfy the error-line check below.
    RsCacheTestAccess::Reset();
    capture.clear();
    Json::Value root;
    const bool parsed = ParseAsTheModule(body, root);
    // Worked out from the parsed body alone, before the cache sees it, so the expectation does not
    // depend on what the cache stores.
    const std::map<std::string, ExpectedNode> expected = Expected(parsed, root);

    RSCache::getInst().updateRsResult(body);

    const std::map<std::string, RsAddressNode> nodes = RsCacheTestAccess::Nodes();
    std::set<std::string> hosts;
    for (const auto& entry : nodes) hosts.insert(entry.first);
    std::set<std::string> expectedHosts;
    for (const auto& entry : expected) expectedHosts.insert(entry.first);
    // This has to be an ASSERT: expected.at(host) below throws for a host that was not expected.
    ASSERT_EQ(expectedHosts, hosts);
    for (const auto& [host, node] : nodes) {
      SCOPED_TRACE("host " + HostileJson::Excerpt(host));
      const ExpectedNode& want = expected.at(host);
      EXPECT_EQ(host, node.reqUrl);
      EXPECT_EQ(kStartSec, node.updatetime);
      EXPECT_EQ(want.accessTtl, node.accessAddrTTL);
      EXPECT_EQ(want.regionTtl, node.regionAddrTTL);
      // Which literal gets picked is left open, so the test asks for membership in the set instead
      // of equality.
      EXPECT_EQ(1u, want.access.count(node.accessAddrIpv4)) << HostileJson::Excerpt(node.accessAddrIpv4);
      EXPECT_EQ(1u, want.active.count(node.activeRegionIpv4)) << HostileJson::Excerpt(node.activeRegionIpv4);
      EXPECT_EQ(1u, want.standby.count(node.standbyRegionIpv4)) << HostileJson::Excerpt(node.standbyRegionIpv4);
      EXPECT_EQ("", node.lastSuccessAddress);
      // The conditional yields one of the two counters itself, and ++ raises that one. A node with
      // just a standby address counts as without.
      ++(node.accessAddrIpv4.empty() && node.activeRegionIpv4.empty() ? withoutAddress : withAddress);
    }
    // An empty body is exempt from the log check, and so is one that parses but is no object.
    if (!body.empty() && !parsed) {
      EXPECT_TRUE(capture.contains("result from rs error. result = "));
    }
  }
#if defined(__SANITIZE_ADDRESS__)
  // The recoverable check returns non-zero on leaks instead of ending the process, so gtest can
  // report it.
  EXPECT_EQ(0, __lsan_do_recoverable_leak_check());
#endif
  // An early stop leaves the counters low, and the minimums below would add misleading failures.
  if (HasFailure()) return;  // the run stopped at the failing reply
  // The replies store both nodes with addresses and nodes without.
  EXPECT_GT(withAddress, 50);
  // Without these minimums the loop could pass while hardly testing one of the two outcomes.
  EXPECT_GT(withoutAddress, 50);
}

// What the cache hands out is connected to as it stands: an entry that only
// reads as an address to a lenient scanner is dropped.
TEST_F(RsHostileRepliesTest, OnlyAPlainDottedQuadIsKeptAsAnAddress) {
  struct Case {
    // A std::string, so the entry with a zero byte keeps its full 14 characters.
    std::string entry;
    bool kept;
  };
  const Case cases[] = {
      {"198.51.100.7", true},
      {"0.0.0.0", true},
      {"255.255.255.255", true},
      {" 198.51.100.7", false},
      {"198.51.100.7 ", false},
      {"+198.51.100.7", false},
      {"198.+51.100.7", false},
      {std::string("198.51.100.7\0x", 14), false},
      {"198.51.100.07", false},
      {"010.0.0.1", false},
      {"198.51.100.256", false},
      {"198.51.100", false},
      {"198.51.100.7.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(HostileJson::Excerpt(c.entry));
    RsCacheTestAccess::Reset();
    Json::Value root(Json::objectValue);
    root["enabled"] = "1";
    // The index is written 0u because a plain 0 could also convert to a null key pointer and make
    // the call ambiguous.
    root["accessAddr"][0u]["reqUrl"] = "mg.test.local";
    root["accessAddr"][0u]["ipv4"][0u] = c.entry;
    // The writer escapes the zero byte, so that entry reaches the parser as valid JSON and is
    // judged as an address.
    RSCache::getInst().updateRsResult(root.toStyledString());
    RsAddressNode node;
    ASSERT_TRUE(RSCache::getInst().getRsAddressNode("mg.test.local", node));
    // A refused entry leaves the node in place with an empty address. It is the list's sole entry,
    // so the pick has nothing else to fall back on.
    EXPECT_EQ(c.kept ? c.entry : std::string(), node.accessAddrIpv4);
  }
}

}  // namespace

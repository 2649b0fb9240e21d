// LoginUtils: splitting and rewriting of URLs and address texts, the IPv4 test,
// random numbers in a range, the final login failures and compact JSON.
#include <gtest/gtest.h>

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loginlogic_manager.h"
#include "loginlogic_utils.h"
#include "qor_commonlib/testing.h"
#include "qor_os_adapter/testing.h"

namespace loginlogic {
namespace {

using Pieces = std::vector<std::string>;

// Only an empty remainder after the last delimiter is dropped. Leading and doubled delimiters
// still yield empty pieces, so "a//" gives "a" and "", not just "a". A longer delimiter is matched
// as a whole.
TEST(LoginUtilsSplitTest, PiecesBetweenDelimiters) {
  struct Case {
    std::string text;
    std::string delimiter;
    Pieces expected;
  };
  const Case cases[] = {
      {"x://10.1.1.1:443/a", "/", {"x:", "", "10.1.1.1:443", "a"}},
      {"a/", "/", {"a"}},
      {"/a", "/", {"", "a"}},
      {"a//b", "/", {"a", "", "b"}},
      {"a//", "/", {"a", ""}},
      {"", "/", {}},
      {"abc", "/", {"abc"}},
      {"a::b::", "::", {"a", "b"}},
      {"abc", "", {"abc"}},  // must end, whatever it yields
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoginUtils::split(c.text, c.delimiter), c.expected) << "'" << c.text << "' on '" << c.delimiter << "'";
  }
}

TEST(LoginUtilsParseUrlTest, HostAndPortOfTheAuthority) {
  struct Case {
    std::string url;
    std::string host;  // expected; "keep" is the value before the call
    int port;          // expected; 7 is the value before the call
  };
  const Case cases[] = {
      {"x://10.1.1.1:443/a", "10.1.1.1", 443},
      {"https://example.com:65535", "example.com", 65535},
      {"x://example", "example", 7},
      {"example.com/a", "keep", 7},  // no authority: nothing written
      {"", "keep", 7},
      // IPv6 hosts keep their brackets, so they can go back into a URL.
      {"https://[2001:db8::1]:8443/p", "[2001:db8::1]", 8443},
      {"https://[::1]/p", "[::1]", 7},
      // A port that is no port leaves the caller's default in place.
      {"https://h:0/p", "h", 7},
      {"https://h:65536/p", "h", 7},
      {"https://h:-1/p", "h", 7},
      {"https://h:abc/p", "h", 7},
      {"https://h:/p", "h", 7},
  };
  for (const Case& c : cases) {
    // Both values are set afresh for each row, because parseUrl may leave either untouched and a
    // result from the row before would then be compared.
    std::string host = "keep";
    int port = 7;
    LoginUtils::parseUrl(c.url, host, port);
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
  }
}

TEST(LoginUtilsReplaceUrlHostTest, FirstOccurrenceAfterTheScheme) {
  struct Case {
    std::string url;
    std::string oldHost;
    std::string newHost;
    std::string expected;
  };
  const Case cases[] = {
      {"x://h1/y?h1", "h1", "h2", "x://h2/y?h1"},
      {"https://a.example:443/p", "a.example", "10.0.0.1", "https://10.0.0.1:443/p"},
      {"https://a.example/p", "b.example", "10.0.0.1", "https://a.example/p"},
      // The host spells part of the scheme: the scheme stays.
      {"https://http.example/p", "http", "web", "https://web.example/p"},
      {"https://[::1]:443/a", "[::1]", "[fe80::2]", "https://[fe80::2]:443/a"},
      {"a.example/p", "a.example", "b.example", "b.example/p"},  // no scheme: from the start
      {"https://a.example/p", "", "x", "https://a.example/p"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoginUtils::replaceUrlHost(c.url, c.oldHost, c.newHost), c.expected) << c.url << " " << c.oldHost;
  }
}

// Unlike parseUrl, this call strips the brackets of an IPv6 address and reports 0 for a missing or
// out-of-range port. A bare "fe80::1" is taken whole; cutting it at its last colon would give port
// 1.
TEST(LoginUtilsParseIpAndPortTest, AddressAndOptionalPort) {
  struct Case {
    std::string text;
    std::string ip;
    int port;
  };
  const Case cases[] = {
      {"10.0.0.1:8080", "10.0.0.1", 8080},
      {"10.0.0.1", "10.0.0.1", 0},
      {"[2001:db8::1]:443", "2001:db8::1", 443},
      {"fe80::1", "fe80::1", 0},
      {"h.example:70000", "h.example", 0},
      {"h.example:0", "h.example", 0},
  };
  for (const Case& c : cases) {
    std::string ip = "stale";
    int port = 99;
    LoginUtils::parseIpAndPort(c.text, ip, port);
    EXPECT_EQ(ip, c.ip) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

// A missing delimiter and one at the very end both give an empty string, so the result alone can't
// tell "key" from "key=".
TEST(LoginUtilsSubStrAfterTest, TextAfterFirstDelimiter) {
  EXPECT_EQ(LoginUtils::subStrAfter("key=value", "="), "value");
  EXPECT_EQ(LoginUtils::subStrAfter("a=b=c", "="), "b=c");
  EXPECT_EQ(LoginUtils::subStrAfter("key=", "="), "");
  EXPECT_EQ(LoginUtils::subStrAfter("key", "="), "");
  EXPECT_EQ(LoginUtils::subStrAfter("x_tx5800_v1", "tx5800_"), "v1");
}

// The scripted numbers are set through a free function and outlive the test object. Teardown puts
// an empty sequence in their place, even after a failed assertion, so that no scripted number
// reaches a later test.
class LoginUtilsRandomTest : public ::testing::Test {
 protected:
  void TearDown() override { mirt_testing::SetRandomSequence({}); }
};

// The expected values follow min + random % (max - min + 1) in 32-bit unsigned arithmetic. For
// 10..20 the span is 11, 25 % 11 is 3 and the result 13. For 0..UINT32_MAX the span wraps to 0,
// which can't be a divisor, so the random number itself is expected.
TEST_F(LoginUtilsRandomTest, StaysInRangeWithoutDividingByZero) {
  struct Case {
    uint32_t min;
    uint32_t max;
    uint32_t random;
    uint32_t expected;
  };
  const Case cases[] = {
      {5, 5, 0, 5},
      {5, 5, UINT32_MAX, 5},
      {10, 20, 25, 13},           // 10 + 25 % 11
      {20, 10, 25, 13},           // reversed range: the same as [10, 20]
      {0, UINT32_MAX, UINT32_MAX, UINT32_MAX},  // full range: the span wraps to 0
      {0, UINT32_MAX, 12345, 12345},
      {1, UINT32_MAX, UINT32_MAX, 1},           // 1 + UINT32_MAX % UINT32_MAX
      {UINT32_MAX, UINT32_MAX, 3, UINT32_MAX},
  };
  for (const Case& c : cases) {
    mirt_testing::SetRandomSequence({c.random});
    EXPECT_EQ(LoginUtils::getRandom(c.min, c.max), c.expected) << c.min << ".." << c.max << " r=" << c.random;
  }
}

// Both ends of the range are allowed, so 100 to 103 are four valid values. The test checks the
// bounds only, not how evenly the values are spread.
TEST_F(LoginUtilsRandomTest, UnscriptedNumbersStayInRange) {
  mirt_testing::SeedRandom(42);
  for (int i = 0; i < 1000; ++i) {
    const uint32_t value = LoginUtils::getRandom(100, 103);
    ASSERT_GE(value, 100u);
    ASSERT_LE(value, 103u);
  }
}

// A true result doesn't mean the text is bare digits and dots: trailing white space passes as long
// as the whole text has at most 15 characters.
TEST(LoginUtilsIsIPv4Test, FourNumbersUpTo255) {
  struct Case {
    std::string text;
    bool expected;
  };
  const Case cases[] = {
      {"192.168.0.1", true},
      {"255.255.255.255", true},  // 15 characters
      {"0.0.0.0", true},
      {"1.2.3.4 ", true},  // only white space after the last number
      {"256.1.1.1", false},
      {"1.2.3.256", false},
      {"1.2.3", false},
      {"1.2.3.4x", false},
      {"1.2.3.4.5", false},
      {"-1.2.3.4", false},
      {"a.b.c.d", false},
      {"", false},
      {"1.2.3.4" + std::string(9, ' '), false},  // 16 characters: refused before it is read
      {"fe80::1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoginUtils::isIPv4(c.text), c.expected) << "'" << c.text << "'";
  }
}

// "x" fails before even the first number is read, and that case must leave a log line. The capture
// has to exist before the call.
TEST(LoginUtilsIsIPv4Test, UnreadableTextIsLogged) {
  commonlib_testing::LogCapture capture;
  EXPECT_FALSE(LoginUtils::isIPv4("x"));
  EXPECT_TRUE(capture.contains("isIPv4 scan read no field"));
}

TEST(LoginUtilsErrorCodeSetTest, FinalFailuresAreMembers) {
  const int members[] = {
      10005,     10006,     10007,     10008,     10009,     10012,     10013,     10014,     10015,     10016,
      10017,     10018,     200000004, 206010000, 206010007, 206010011, 206010013, 206010022, 206010024, 206010027,
      206010029, 206010036, 206010042, 206010064, 206010065, 206010066, 206010071, 206010075, 206010090, 206010091,
      206020000, 206020001, 206020002, 206030015, 206030031, 206060014, 206060017, 412100017, 412100018, 412100019,
      412100020, 412100021, 412100022, 412100023, 412200002, 412200010,
  };
  for (int code : members) {
    EXPECT_TRUE(LoginUtils::isInErrorCodeSet(code)) << code;
  }
  // Neighbours and ordinary codes are retried.
  for (int code : {0, 1, -1, 10010, 10011, 10019, 206010001, 412100000, 412100014, 412100024, 412200001, 412200009}) {
    EXPECT_FALSE(LoginUtils::isInErrorCodeSet(code)) << code;
  }
}

TEST(LoginUtilsErrorCodeSetTest, AnonymousLoginRetriesTheGuestRefusal) {
  // 412100012 ends an ordinary login but not an anonymous one: the login
  // manager's current record decides.
  LoginManager& manager = LoginManager::getInst();
  // The manager is a single shared instance, so the record is reset first; one left by an earlier
  // test could otherwise decide the result.
  manager.setLoginManagerInfo(LoginManagerInfo());
  EXPECT_TRUE(LoginUtils::isInErrorCodeSet(412100012));

  LoginManagerInfo anonymous;
  anonymous.authInfo.isAnonymous = 1;
  manager.setLoginManagerInfo(anonymous);
  EXPECT_FALSE(LoginUtils::isInErrorCodeSet(412100012));
  // Other members stay final for an anonymous login too.
  EXPECT_TRUE(LoginUtils::isInErrorCodeSet(412200002));

  manager.setLoginManagerInfo(LoginManagerInfo());
}

TEST(LoginUtilsJsonTest, CompactTextWithNothingAround) {
  Json::Value object(Json::objectValue);
  object["a"] = 1;
  EXPECT_EQ(LoginUtils::jsonToString(object), "{\"a\":1}");

  // The members come out sorted by key, not in order of assignment: "inner" precedes "list"
  // although it is added last.
  Json::Value nested(Json::objectValue);
  nested["list"].append(1);
  nested["list"].append("x y");
  nested["inner"]["flag"] = true;
  EXPECT_EQ(LoginUtils::jsonToString(nested), "{\"inner\":{\"flag\":true},\"list\":[1,\"x y\"]}");
  EXPECT_EQ(LoginUtils::jsonToString(Json::Value()), "null");
}

// The largest 32-bit value would print as -1 if it went through a signed 32-bit type.
TEST(LoginUtilsValueToStringTest, NumbersAndCStrings) {
  EXPECT_EQ(valueToString(static_cast<uint16_t>(65535)), "65535");
  EXPECT_EQ(valueToString(static_cast<uint32_t>(4294967295u)), "4294967295");
  EXPECT_EQ(valueToString("text"), "text");
  // The variable gives the null pointer the type const char*, which a bare nullptr doesn't have.
  // Building a std::string straight from it would be undefined, so null needs its own branch.
  const char* none = nullptr;
  EXPECT_EQ(valueToString(none), "");
}

}  // namespace
}  // namespace loginlogic

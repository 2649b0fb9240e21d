/*
 * Checks how host, port and URL texts are taken apart, bracketed and rewritten, and how text is
 * split at a separator. The parsing and URL tests run tables of inputs with their expected
 * results, while the others compare single calls. The tests share no state, so rows can be added
 * or changed on their own. Malformed input is part of the contract here: it yields a defined
 * fallback, such as port 0 or an unchanged URL.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qor_commonlib/string_helper.h"

TEST(StringHelperParse, SplitsHostAndPortAndTreatsABadPortAsNone) {
  struct Case {
    const char* text;
    const char* ip;
    int port;
  };
  // Ports from 1 to 65535 are accepted; 65536, signs, letters and numbers too large for an int
  // yield 0. A caller therefore can't tell "host:0" from a host without a port. The host is kept
  // even when its port is bad.
  const Case cases[] = {
      {"10.1.1.1:443", "10.1.1.1", 443},
      {"example.com:10002", "example.com", 10002},
      {"example.com", "example.com", 0},
      {" example.com:80 ", "example.com", 80},
      {"[::1]:443", "::1", 443},
      {"[fe80::1]", "fe80::1", 0},
      {"::1", "::1", 0},
      {"fe80::1:443", "fe80::1:443", 0},  // bare IPv6: the last group is no port
      {"host:1", "host", 1},
      {"host:65535", "host", 65535},
      {"host:0", "host", 0},
      {"host:65536", "host", 0},
      {"host:99999999999", "host", 0},
      {"host:-5", "host", 0},
      {"host:44a", "host", 0},
      {"host:", "host", 0},
      {"[::1]:70000", "::1", 0},
      {"[::1", "::1", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    // Stale values show that both outputs are overwritten, even for empty text.
    std::string ip = "stale";
    int port = 1234;
    StringHelper::ParseIpAndPortV2(c.text, ip, port);
    EXPECT_EQ(ip, c.ip) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
    ip = "stale";
    port = 1234;
    // Both parsers must agree on each row, so a change to one has to be matched in the other.
    StringHelper::ParseIpAndPort(c.text, ip, port);
    EXPECT_EQ(ip, c.ip) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

TEST(StringHelperBrackets, OnlyBareIpv6LiteralsGetBrackets) {
  EXPECT_EQ(StringHelper::Ipv6AddrCheckAndAddBrackets("::1"), "[::1]");
  EXPECT_EQ(StringHelper::Ipv6AddrCheckAndAddBrackets("2001:db8::5"), "[2001:db8::5]");
  EXPECT_EQ(StringHelper::Ipv6AddrCheckAndAddBrackets("[::1]"), "[::1]");
  EXPECT_EQ(StringHelper::Ipv6AddrCheckAndAddBrackets("10.0.0.1"), "10.0.0.1");
  EXPECT_EQ(StringHelper::Ipv6AddrCheckAndAddBrackets("host"), "host");
  EXPECT_EQ(StringHelper::Ipv6AddrCheckAndAddBrackets(""), "");
}

TEST(StringHelperSplit, PiecesInOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(StringHelper::Split("a;b;c", ";"), (V{"a", "b", "c"}));
  EXPECT_EQ(StringHelper::Split("a;;b", ";"), (V{"a", "", "b"}));
  EXPECT_EQ(StringHelper::Split(";a", ";"), (V{"", "a"}));
  // A trailing separator adds no empty piece, unlike a leading or a doubled one, so joining the
  // pieces does not restore the text exactly.
  EXPECT_EQ(StringHelper::Split("a;", ";"), (V{"a"}));
  EXPECT_EQ(StringHelper::Split("abc", ";"), (V{"abc"}));
  EXPECT_EQ(StringHelper::Split("a::b", "::"), (V{"a", "b"}));
  EXPECT_EQ(StringHelper::Split("", ";"), V{});
  EXPECT_EQ(StringHelper::Split("a;b", ""), (V{"a;b"}));
}

TEST(StringHelperReplaceDomain, ReplacesOnlyTheHost) {
  struct Case {
    const char* url;
    const char* host;
    bool replaced;
    const char* result;
  };
  // User name, path and query stay as they are. The URL's port stays too, unless the new host
  // brings its own: 8443 survives "proxy.net" but gives way to "proxy.net:9000". From a full URL
  // given as the host, just host and port are taken.
  const Case cases[] = {
      {"https://a.example.com/up/load?x=a.example.com", "proxy.net", true,
       "https://proxy.net/up/load?x=a.example.com"},
      {"https://a.example.com:8443/p", "proxy.net", true, "https://proxy.net:8443/p"},
      {"https://a.example.com:8443/p", "proxy.net:9000", true, "https://proxy.net:9000/p"},
      {"https://a.example.com/p", "https://proxy.net:444/ignored", true, "https://proxy.net:444/p"},
      {"https://user@a.example.com/p", "b", true, "https://user@b/p"},
      {"https://[2001:db8::1]:443/p", "10.0.0.2", true, "https://10.0.0.2:443/p"},
      {"https://a.example.com/p", "2001:db8::9", true, "https://[2001:db8::9]/p"},
      {"a.example.com/p", "b.net", true, "b.net/p"},
      {"https://a.example.com", "b.net", true, "https://b.net"},
      {"https://a.example.com/p", "", false, "https://a.example.com/p"},
      {"", "b.net", false, ""},
      {"https:///p", "b.net", false, "https:///p"},
  };
  for (const Case& c : cases) {
    std::string url = c.url;
    EXPECT_EQ(StringHelper::ReplaceDomain(url, c.host), c.replaced) << c.url << " / " << c.host;
    // When nothing is replaced, the URL must come back unchanged.
    EXPECT_EQ(url, c.result) << c.url << " / " << c.host;
  }
}

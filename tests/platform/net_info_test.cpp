// The network facts of the platform layers that the dial test and the
// diagnosis read: public and private addresses, the proxy's host, address
// texts, and the detection nodes of the configuration JSON.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qor_commonlib/net_info.h"
#include "qor_os_adapter/mirt_inet.h"
#include "qor_track/detect_nodes.h"

namespace {

TEST(NetInfoTest, PrivateRangesAreNotPublic) {
  struct Case {
    const char* address;
    bool isPublic;
  };
  for (const Case& c : std::vector<Case>{{"8.8.8.8", true},
                                         {"10.0.0.1", false},
                                         {"172.16.0.1", false},
                                         {"172.31.255.255", false},
                                         {"172.32.0.1", true},
                                         {"192.168.1.1", false},
                                         {"127.0.0.1", false},
                                         {"169.254.3.4", false},
                                         {"100.64.0.1", false},   // carrier-grade NAT
                                         {"100.128.0.1", true},
                                         {"0.0.0.0", false},
                                         {"2001:db8::1", true},
                                         {"fd00::1", false},      // unique local
                                         {"fe80::1", false},      // link-local
                                         {"::1", false},
                                         {"host.example", false},
                                         {"", false}}) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(c.isPublic, qor_is_public_ip(c.address));
    EXPECT_EQ(c.isPublic, qor_is_public_ip_ex(0, c.address));
  }
  EXPECT_FALSE(qor_is_public_ip(nullptr));
  commonlib_testing::SetPublicIpOverride("10.0.0.1", true);
  EXPECT_TRUE(qor_is_public_ip("10.0.0.1"));
  // The override would otherwise outlive this test. The expectations above do not return on
  // failure, so this line is reached in any case.
  commonlib_testing::ResetNetInfo();
}

// Each row sets the variables, asks for the host and expects the scheme, credentials, port, path
// and IPv6 brackets to be gone. The third row sets both variables and shows that https_proxy is
// preferred to http_proxy.
TEST(NetInfoTest, ProxyDomainIsTheHostOfTheEnvironmentsProxy) {
  struct Case {
    const char* https;
    const char* http;
    const char* host;
  };
  for (const Case& c : std::vector<Case>{{"http://user:pw@proxy.example:3128/", nullptr, "proxy.example"},
                                         {nullptr, "proxy2.example:8080", "proxy2.example"},
                                         {"http://[2001:db8::5]:3128", "other.example", "2001:db8::5"},
                                         {nullptr, nullptr, ""}}) {
    SCOPED_TRACE(c.host);
    // Clears what the machine or the previous row left behind. Without it the first row's
    // https_proxy would still win in the second row, which sets only http_proxy.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) unsetenv(name);
    if (c.https != nullptr) setenv("https_proxy", c.https, 1);
    if (c.http != nullptr) setenv("http_proxy", c.http, 1);
    // Starts as the text "x", so the row without a proxy passes only if the call itself writes the
    // empty string.
    char buffer[256] = {'x'};
    EXPECT_EQ(0, qor_get_proxy_domain(buffer, sizeof(buffer)));
    EXPECT_STREQ(c.host, buffer);
  }
  for (const char* name : {"https_proxy", "http_proxy"}) unsetenv(name);
  char small[4];
  commonlib_testing::SetProxyDomain(std::string("proxy.example"));
  // The 13 characters of proxy.example and the terminator need 14 bytes. With 4 the call returns
  // -1 and leaves an empty string, not a cut host name that a caller could take for a real one.
  EXPECT_EQ(-1, qor_get_proxy_domain(small, sizeof(small)));
  EXPECT_STREQ("", small);
  commonlib_testing::ResetNetInfo();
}

TEST(NetInfoTest, AddressTextsAndHostNames) {
  MIRT_INET_ADDR address{};
  EXPECT_EQ(1, MIRT_Inet_PtonEx("192.0.2.7", &address));
  EXPECT_EQ(MIRT_INET_FAMILY_V4, address.family);
  EXPECT_EQ(7, address.bytes[3]);
  EXPECT_EQ(1, MIRT_Inet_PtonEx("2001:db8::1", &address));
  // The same structure is parsed into again without clearing, so the family must be overwritten by
  // each successful parse.
  EXPECT_EQ(MIRT_INET_FAMILY_V6, address.family);
  EXPECT_EQ(0, MIRT_Inet_PtonEx("host.example", &address));
  EXPECT_EQ(0, MIRT_Inet_PtonEx(nullptr, &address));
  EXPECT_TRUE(MIRT_IsDomain("host.example"));
  // No dot is needed and an underscore is accepted; what makes the text fail below is being an
  // address, empty or null.
  EXPECT_TRUE(MIRT_IsDomain("bad_host"));
  EXPECT_FALSE(MIRT_IsDomain("10.0.0.1"));
  EXPECT_FALSE(MIRT_IsDomain("::1"));
  EXPECT_FALSE(MIRT_IsDomain(""));
  EXPECT_FALSE(MIRT_IsDomain(nullptr));
}

TEST(NetInfoTest, DetectionNodesComeFromTheirPlaceInTheConfiguration) {
  std::vector<tagDETECT_NODE_INFO> nodes = {{"kept", "tcp", "first.example", "", 1}};
  // The array holds three objects and the bare number 7, so one node already present plus three
  // makes four. The array under "other" must add nothing.
  const std::string json =
      R"({"netDetectNodes":[{"serviceType":"mrc","proto":"udp","domain":"a.example","uri":"u","port":3478},)"
      R"(7,{"proto":"tcp","port":70000},{"serviceType":1,"port":"80"}],"other":[{"domain":"x"}]})";
  EXPECT_EQ(0, GetNetDetectFromStr(nodes, json, 0));
  ASSERT_EQ(4u, nodes.size());  // appended after the node already there; the entry 7 skipped
  EXPECT_EQ("mrc", nodes[1].serviceType);
  EXPECT_EQ("udp", nodes[1].proto);
  EXPECT_EQ("a.example", nodes[1].domain);
  EXPECT_EQ("u", nodes[1].uri);
  EXPECT_EQ(3478, nodes[1].port);
  // 70000 is above 65535. The port becomes 0 but the node is kept, and likewise a field of the
  // wrong JSON type below falls back to its empty value.
  EXPECT_EQ(0, nodes[2].port);  // out of range
  EXPECT_EQ("", nodes[3].serviceType);
  EXPECT_EQ(0, nodes[3].port);  // not a number

  std::vector<tagDETECT_NODE_INFO> none;
  // A netDetectNodes of the wrong type is not an error and adds nothing, while text that does not
  // parse, or a root that is no object, gives -1.
  EXPECT_EQ(0, GetNetDetectFromStr(none, R"({"netDetectNodes":{}})", 0));
  EXPECT_EQ(-1, GetNetDetectFromStr(none, "not json", 0));
  EXPECT_EQ(-1, GetNetDetectFromStr(none, "[]", 0));
  EXPECT_TRUE(none.empty());
}

}  // namespace

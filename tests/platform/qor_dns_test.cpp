// Name resolution: literals through the system resolver (no name server is
// asked for them), names through the test answer table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qor_dns/qor_dns.h"
#include "qor_dns/testing.h"

namespace {

// The answer table is shared by the whole process, so it is emptied on both sides of each test.
class QorDnsTest : public ::testing::Test {
 protected:
  void SetUp() override { qor_dns_testing::ClearAnswers(); }
  void TearDown() override { qor_dns_testing::ClearAnswers(); }
};

TEST_F(QorDnsTest, FamilyZeroGivesIpv4FirstAndFamilyTwoOnlyIpv6) {
  qor_dns_testing::SetAnswer("mg.test.local", {"2001:db8::7", "192.0.2.10", "192.0.2.11", "192.0.2.10", "junk"});
  VKD_NETB_IP_ADDR out[4];

  ASSERT_EQ(VKD_NETB_OK, VKD_NETB_DnsGetIpBySynResolve("mg.test.local", 0, 4, out));
  EXPECT_STREQ("192.0.2.10", out[0].text);
  EXPECT_EQ(VKD_NETB_FAMILY_ANY_IPV4_FIRST, out[0].family);
  EXPECT_STREQ("192.0.2.11", out[1].text);
  EXPECT_STREQ("2001:db8::7", out[2].text);
  EXPECT_EQ(VKD_NETB_FAMILY_IPV6, out[2].family);
  EXPECT_STREQ("", out[3].text) << "a duplicate and a non-address are dropped; the rest is zeroed";

  // Room for one result is enough only because family 2 skips the IPv4 addresses instead of
  // counting them.
  ASSERT_EQ(VKD_NETB_OK, VKD_NETB_DnsGetIpBySynResolve("mg.test.local", 2, 1, out));
  EXPECT_STREQ("2001:db8::7", out[0].text);
}

TEST_F(QorDnsTest, LiteralsResolveThroughTheSystemAndAWrongFamilyFails) {
  VKD_NETB_IP_ADDR out[1];
  ASSERT_EQ(VKD_NETB_OK, VKD_NETB_DnsGetIpBySynResolve("127.0.0.1", 0, 1, out));
  EXPECT_STREQ("127.0.0.1", out[0].text);
  ASSERT_EQ(VKD_NETB_OK, VKD_NETB_DnsGetIpBySynResolve("::1", 2, 1, out));
  EXPECT_STREQ("::1", out[0].text);
  ASSERT_EQ(VKD_NETB_OK, VKD_NETB_DnsGetIpBySynResolve("::1", 0, 1, out)) << "family 0 takes IPv6 when that is all";
  EXPECT_EQ(VKD_NETB_ERR_RESOLVE, VKD_NETB_DnsGetIpBySynResolve("127.0.0.1", 2, 1, out));
  // The slot still held "::1" from the call before, so the empty text shows that a failed lookup
  // clears the output.
  EXPECT_STREQ("", out[0].text);
}

TEST_F(QorDnsTest, FailuresAndBadArguments) {
  // A host with an empty answer list fails as unresolved, not as a bad argument.
  qor_dns_testing::SetAnswer("down.test.local", {});
  VKD_NETB_IP_ADDR out[2];
  EXPECT_EQ(VKD_NETB_ERR_RESOLVE, VKD_NETB_DnsGetIpBySynResolve("down.test.local", 0, 2, out));
  EXPECT_EQ(VKD_NETB_ERR_PARAM, VKD_NETB_DnsGetIpBySynResolve(nullptr, 0, 1, out));
  EXPECT_EQ(VKD_NETB_ERR_PARAM, VKD_NETB_DnsGetIpBySynResolve("", 0, 1, out));
  // Family 1 is refused; the families accepted in these tests are 0 and 2.
  EXPECT_EQ(VKD_NETB_ERR_PARAM, VKD_NETB_DnsGetIpBySynResolve("down.test.local", 1, 1, out));
  EXPECT_EQ(VKD_NETB_ERR_PARAM, VKD_NETB_DnsGetIpBySynResolve("down.test.local", 0, 0, out));
  EXPECT_EQ(VKD_NETB_ERR_PARAM, VKD_NETB_DnsGetIpBySynResolve("down.test.local", 0, 1, nullptr));
  // Three of the refused calls name this same host, so a single entry proves they stopped before
  // the lookup.
  EXPECT_EQ((std::vector<std::string>{"down.test.local"}), qor_dns_testing::AskedHosts())
      << "refused arguments ask nothing";
}

}  // namespace

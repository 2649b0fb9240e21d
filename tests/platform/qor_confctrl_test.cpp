/*
 * Checks that qor_confctrl calls are journalled with their arguments and results, and that a test
 * can choose what they return. Each test makes its calls, then looks them up by function name or
 * by position in the journal. Journal and link statuses are shared by all calls in the process, so
 * the fixture resets them around each test; the expected counts and indexes rely on starting
 * empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qor_confctrl/qor_confctrl.h"
#include "qor_confctrl/testing.h"
#include "trelisc/securec.h"

namespace {

namespace ct = qor_confctrl_testing;

class QorConfctrlTest : public ::testing::Test {
 protected:
  void SetUp() override { ct::Reset(); }
  void TearDown() override { ct::Reset(); }
};

TEST_F(QorConfctrlTest, RecordsAreJournalledAsCopiesTakenDuringTheCall) {
  tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM terminal{};
  strcpy_s(terminal.uuid, sizeof(terminal.uuid), "user-1");
  // The trailing "\r" shows that the text is kept exactly as given, with no trimming.
  strcpy_s(terminal.sipAddress, sizeof(terminal.sipAddress), "sip.example:5061\r");
  tagCONFCTRL_S_HTTP_PROXY_PARAM proxy{};
  strcpy_s(proxy.server, sizeof(proxy.server), "proxy.example");
  proxy.port = 8080;
  strcpy_s(proxy.password, sizeof(proxy.password), "proxy-secret");

  EXPECT_EQ(0, qor_confctrl_set_terminal_public_sdk_param(&terminal));
  EXPECT_EQ(0, qor_confctrl_http_set_proxy(&proxy));
  // The caller wipes its records right after the call.
  memset_s(&terminal, sizeof(terminal), 0, sizeof(terminal));
  memset_s(&proxy, sizeof(proxy), 0, sizeof(proxy));

  const auto terminalCall = ct::LastCall("qor_confctrl_set_terminal_public_sdk_param");
  ASSERT_TRUE(terminalCall);
  const auto storedTerminal = terminalCall->RecordAs<tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM>();
  ASSERT_TRUE(storedTerminal);
  EXPECT_STREQ("user-1", storedTerminal->uuid);
  // Never filled in, so it must come back empty from the zeroed record.
  EXPECT_STREQ("", storedTerminal->userName);
  EXPECT_STREQ("sip.example:5061\r", storedTerminal->sipAddress);

  const auto storedProxy = ct::LastCall("qor_confctrl_http_set_proxy")->RecordAs<tagCONFCTRL_S_HTTP_PROXY_PARAM>();
  ASSERT_TRUE(storedProxy);
  EXPECT_STREQ("proxy.example", storedProxy->server);
  EXPECT_EQ(8080, storedProxy->port);
  EXPECT_STREQ("proxy-secret", storedProxy->password);
}

TEST_F(QorConfctrlTest, CallsKeepTheirOrderTextsAndScalarArguments) {
  qor_confctrl_update_global_access("wifi");
  qor_confctrl_set_enable_vote(true);
  qor_confctrl_close_auto_hangup(3);
  qor_confctrl_clean_token();
  // The null text comes last, so calls[4] is the refused one.
  qor_confctrl_set_mid_gateway_path(nullptr);

  const auto calls = ct::Calls();
  ASSERT_EQ(5u, calls.size());
  EXPECT_EQ("qor_confctrl_update_global_access", calls[0].function);
  EXPECT_EQ("wifi", calls[0].RecordText());
  // Scalars are journalled as text under their argument's name: true becomes "1" and 3 becomes
  // "3".
  EXPECT_EQ("1", calls[1].Field("enable"));
  EXPECT_EQ("3", calls[2].Field("value"));
  EXPECT_EQ("qor_confctrl_clean_token", calls[3].function);
  // A missing text is refused, and still journalled.
  EXPECT_EQ(-1, calls[4].result);
  EXPECT_LT(calls[0].sequence, calls[4].sequence);
}

TEST_F(QorConfctrlTest, LinkStatusIsUpUntilATestSetsIt) {
  EXPECT_EQ(5, qor_confctrl_get_link_status(QOR_CONFCTRL_LINK_CONF_CTRL));
  EXPECT_EQ(5, qor_confctrl_get_link_status(QOR_CONFCTRL_LINK_CONF_MNG));
  ct::SetLinkStatus(QOR_CONFCTRL_LINK_CONF_MNG, 2);
  EXPECT_EQ(5, qor_confctrl_get_link_status(QOR_CONFCTRL_LINK_CONF_CTRL));
  EXPECT_EQ(2, qor_confctrl_get_link_status(QOR_CONFCTRL_LINK_CONF_MNG));
  // Here 2 is a link id, not the status set above. It names no known link and gives -1 instead of
  // a status.
  EXPECT_EQ(-1, qor_confctrl_get_link_status(2));
  // Index 1 is the second query, the first one made for the CONF_MNG link.
  EXPECT_EQ("1", ct::Calls("qor_confctrl_get_link_status")[1].Field("link"));

  ct::Reset();
  EXPECT_EQ(5, qor_confctrl_get_link_status(QOR_CONFCTRL_LINK_CONF_MNG));
}

TEST_F(QorConfctrlTest, ForcedResultIsUsedUpAndTheCallStillJournalled) {
  // The last argument limits the forced result to one call: the first destroy gives 7, the second
  // its usual 0, and both are counted.
  ct::ForceResult("qor_confctrl_destroy_websocket", 7, 1);
  EXPECT_EQ(7, qor_confctrl_destroy_websocket());
  EXPECT_EQ(0, qor_confctrl_destroy_websocket());
  EXPECT_EQ(2u, ct::CallCount("qor_confctrl_destroy_websocket"));

  ct::ForceResult("qor_confctrl_get_link_status", 9);
  EXPECT_EQ(9, qor_confctrl_get_link_status(0));
  // Once cleared, the function answers for itself again: link 0 is back to 5 instead of 9.
  ct::ClearForcedResults();
  EXPECT_EQ(5, qor_confctrl_get_link_status(0));
}

}  // namespace

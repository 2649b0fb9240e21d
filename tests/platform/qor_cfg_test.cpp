/*
 * Exercises a store of byte values keyed by integer item ids, through its raw-byte calls and its
 * int32 calls. Both kinds of call work on the same stored bytes, so some tests write with one and
 * read with the other. The store outlives a single test, so the fixture empties it before and
 * after each one. Snapshot exposes the stored sizes, which a read into a larger buffer cannot
 * show.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "qor_cfg/qor_cfg.h"
#include "qor_cfg/testing.h"

namespace {

class QorCfgTest : public ::testing::Test {
 protected:
  void SetUp() override { qor_cfg::testing::Reset(); }
  void TearDown() override { qor_cfg::testing::Reset(); }
};

TEST_F(QorCfgTest, UnwrittenItemGivesTheReadersDefault) {
  EXPECT_EQ(-1, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, -1));
  EXPECT_EQ(10, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_MRC_CONNECT_TIMEOUT_SEC, 10));
  // Filled beforehand to show that a failed read leaves the caller's buffer untouched.
  char buf[8] = "keep";
  EXPECT_NE(0, QorGetGlobalCfg(QOR_CFG_ITEM_CLIENT_OS_NAME, buf, sizeof(buf)));
  EXPECT_STREQ("keep", buf);
}

TEST_F(QorCfgTest, IntegersRoundTripIncludingExtremes) {
  for (int32_t value : {0, 1, -1, 5000, INT32_MIN, INT32_MAX}) {
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CURRENT_SERVER_MODE, value);
    // The default 7 is none of the written values, so a failed read cannot pass for a stored one.
    EXPECT_EQ(value, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CURRENT_SERVER_MODE, 7)) << value;
  }
}

TEST_F(QorCfgTest, FourBytesWrittenAsBytesReadBackAsLittleEndianInt) {
  // Low byte first: 0x88 + 0x13 * 256 = 136 + 4864 = 5000.
  const uint8_t bytes[4] = {0x88, 0x13, 0x00, 0x00};  // 5000
  ASSERT_EQ(0, QorSetGlobalCfg(QOR_CFG_ITEM_CAPTURE_FRAME_CHECK_INTERVAL, bytes, sizeof(bytes)));
  EXPECT_EQ(5000, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CAPTURE_FRAME_CHECK_INTERVAL, 1));

  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CAPTURE_EXCEPT_RESET_COUNT, -2);
  uint8_t out[4] = {};
  ASSERT_EQ(0, QorGetGlobalCfg(QOR_CFG_ITEM_CAPTURE_EXCEPT_RESET_COUNT, out, sizeof(out)));
  const uint8_t expected[4] = {0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(0, std::memcmp(expected, out, sizeof(out)));
}

TEST_F(QorCfgTest, ItemOfAnotherLengthIsNotReadAsInt) {
  const char text[] = "Linux";
  // With its terminator the text takes 6 bytes, not the 4 of an int32, so the integer read falls
  // back to -3.
  QorSetGlobalCfg(QOR_CFG_ITEM_CLIENT_OS_NAME, text, sizeof(text));
  EXPECT_EQ(-3, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CLIENT_OS_NAME, -3));
}

TEST_F(QorCfgTest, TextRoundTripsAndReadIsBoundedBySize) {
  const char text[] = "https://renew.example:443";
  ASSERT_EQ(0, QorSetGlobalCfg(QOR_CFG_ITEM_FAULT_RENEW_LOGIN_ADDRESS, text, sizeof(text)));

  char full[256] = {};
  ASSERT_EQ(0, QorGetGlobalCfg(QOR_CFG_ITEM_FAULT_RENEW_LOGIN_ADDRESS, full, sizeof(full)));
  EXPECT_STREQ(text, full);

  char small[9];
  std::memset(small, 'x', sizeof(small));
  ASSERT_EQ(0, QorGetGlobalCfg(QOR_CFG_ITEM_FAULT_RENEW_LOGIN_ADDRESS, small, 8));
  EXPECT_EQ(0, std::memcmp(text, small, 8));
  EXPECT_EQ('x', small[8]) << "wrote past the size given";
}

TEST_F(QorCfgTest, ShorterRewriteReplacesTheWholeValue) {
  // Eight bytes, of which byte 4 is 1. If the 3-byte rewrite kept the old tail, that 1 would show
  // up in out.
  const uint32_t flags[2] = {1, 1};
  QorSetGlobalCfg(QOR_CFG_ITEM_SIGNAL_PROXY_CLOSE_FLAGS, flags, sizeof(flags));
  const char text[] = "ab";
  QorSetGlobalCfg(QOR_CFG_ITEM_SIGNAL_PROXY_CLOSE_FLAGS, text, sizeof(text));

  uint8_t out[8] = {};
  ASSERT_EQ(0, QorGetGlobalCfg(QOR_CFG_ITEM_SIGNAL_PROXY_CLOSE_FLAGS, out, sizeof(out)));
  const uint8_t expected[8] = {'a', 'b', 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(expected, out, sizeof(out)));
  // The zeros in out were there before the read, so only the stored size, two letters and a
  // terminator, proves the replacement.
  EXPECT_EQ(3u, qor_cfg::testing::Snapshot().at(QOR_CFG_ITEM_SIGNAL_PROXY_CLOSE_FLAGS).size());
}

TEST_F(QorCfgTest, InvalidArgumentsLeaveTheItemUnchanged) {
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONF_IM_DISABLED, 1);
  const char byte = 0;
  EXPECT_NE(0, QorSetGlobalCfg(QOR_CFG_ITEM_CONF_IM_DISABLED, nullptr, 4));
  EXPECT_NE(0, QorSetGlobalCfg(QOR_CFG_ITEM_CONF_IM_DISABLED, &byte, 0));
  EXPECT_NE(0, QorGetGlobalCfg(QOR_CFG_ITEM_CONF_IM_DISABLED, nullptr, 4));
  EXPECT_EQ(1, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONF_IM_DISABLED, 0));
}

TEST_F(QorCfgTest, ResetForgetsEveryItem) {
  QorSetGlobalInt32Cfg(10000, 1);
  QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 2);
  EXPECT_EQ(2u, qor_cfg::testing::Snapshot().size());
  qor_cfg::testing::Reset();
  EXPECT_TRUE(qor_cfg::testing::Snapshot().empty());
  EXPECT_EQ(0, QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0));
}

}  // namespace

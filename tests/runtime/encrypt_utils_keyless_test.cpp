// Secret protection while the random source fails: nothing is ever protected
// with a zero or partial key, a later call draws again, and a key once drawn
// stays. The instance is process-wide, so this file holds one test that drives
// the whole sequence from the very first use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "loginlogic_encrypt_utils.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

namespace loginlogic {
namespace {

TEST(EncryptUtilsWithoutKey, RefusesUntilAFullKeyIsDrawnThenKeepsIt) {
  commonlib_testing::ScopedLogLevel everything(LOG_LEVEL_DEBUG);
  commonlib_testing::LogCapture capture;

  // First use while the random source fails: key and vector stay undrawn.
  commonlib_testing::FailRealRandom(-1);
  EncryptUtils* crypto = EncryptUtils::getInst();
  EXPECT_EQ(crypto->EncryptToString("secret"), "");
  char buffer[64];
  std::memset(buffer, 'Z', sizeof(buffer));
  EXPECT_EQ(crypto->EncryptThenBase64Encode("secret", buffer, sizeof(buffer)), 1);
  EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), 'Z'));
  EXPECT_EQ(crypto->Base64DecodeThenDecrypt("AAAAAAAAAAAAAAAAAAAAAA==", buffer, sizeof(buffer)), 1);
  EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), 'Z'));
  EXPECT_TRUE(capture.contains("no key and vector drawn yet"));

  // Only the key draw fails, the vector draw succeeds: still no encryption.
  commonlib_testing::FailRealRandom(1);
  EXPECT_EQ(crypto->EncryptToString("secret"), "");

  // The source recovers: the next call draws and encrypts.
  commonlib_testing::ResetRealRandom();
  const std::string first = crypto->EncryptToString("secret");
  ASSERT_FALSE(first.empty());
  char plain[16] = {};
  EXPECT_EQ(crypto->Base64DecodeThenDecrypt(first, plain, sizeof(plain)), 0);
  EXPECT_STREQ(plain, "secret");

  // Drawn once: a failing source later changes nothing, the key stays the same.
  commonlib_testing::FailRealRandom(-1);
  EXPECT_EQ(crypto->EncryptToString("secret"), first);
  commonlib_testing::ResetRealRandom();
}

}  // namespace
}  // namespace loginlogic

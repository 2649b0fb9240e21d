// Secret protection in memory: buffer sizing, the two directions, their
// refusals, what reaches the log and the wipe of the key at exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "loginlogic_encrypt_utils.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/qor_crypt.h"
#include "qor_commonlib/testing.h"
#include "qor_os_adapter/testing.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {
namespace {

class EncryptUtilsTest : public ::testing::Test {
 protected:
  void TearDown() override { commonlib_testing::ResetCryptHooks(); }
  EncryptUtils* crypto_ = EncryptUtils::getInst();
};

TEST_F(EncryptUtilsTest, EncodedLengthCoversTheLargestCiphertextAndTheZero) {
  struct Case {
    int blockSize;
    int plainLen;
    int expected;
  };
  const Case cases[] = {
      {16, 5, 25},    // at most 16 cipher bytes: 24 Base64 characters and the zero
      {16, 16, 45},   // a whole block gains a padding block: 32 cipher bytes
      {16, 0, 25},    {16, 15, 25}, {16, 17, 45}, {16, 128, 193},
      {8, 5, 13},     // one 8-byte block: 12 characters
      {0, 5, 1},      {0, 0, 1},    // no block size reported
  };
  for (const Case& c : cases) {
    commonlib_testing::ForceCipherBlockSize(c.blockSize);
    EXPECT_EQ(crypto_->GetEncodedLength(c.plainLen), c.expected) << "b=" << c.blockSize << " n=" << c.plainLen;
  }
  commonlib_testing::ResetCipherBlockSize();
  EXPECT_EQ(crypto_->GetEncodedLength(-1), -1);
  EXPECT_EQ(crypto_->GetEncodedLength(2000000000), -1);  // would overflow 32 bits
}

TEST_F(EncryptUtilsTest, ProtectedTextRoundTrips) {
  const std::vector<std::string> secrets = {"x", "pw-15-character", "sixteen-bytes-16", "seventeen-bytes-1",
                                            std::string(128, 'k'), "p\xC3\xA4ssw\xC3\xB6rd with spaces"};
  for (const std::string& secret : secrets) {
    std::string protectedText = crypto_->EncryptToString(secret);
    ASSERT_FALSE(protectedText.empty()) << secret.size();
    if (secret.size() >= 8) {  // a short one may turn up among random Base64 characters
      EXPECT_EQ(protectedText.find(secret), std::string::npos);
    }
    EXPECT_EQ(static_cast<int>(protectedText.size()) + 1,
              crypto_->GetEncodedLength(static_cast<int>(secret.size())));  // PKCS#7 fills the bound exactly

    char plain[129] = {};
    ASSERT_EQ(crypto_->Base64DecodeThenDecrypt(protectedText, plain, sizeof(plain)), 0) << secret.size();
    EXPECT_EQ(std::string(plain), secret);
  }
  // Secure strings go in and out the same way.
  SecureString secret("proxy-password");
  std::string protectedText = crypto_->EncryptToString(secret);
  SecureString protectedSecure(protectedText.c_str(), protectedText.size());
  char plain[128] = {};
  EXPECT_EQ(crypto_->Base64DecodeThenDecrypt(protectedSecure, plain, sizeof(plain)), 0);
  EXPECT_STREQ(plain, "proxy-password");
}

TEST_F(EncryptUtilsTest, EncryptionRefusesBadArgumentsAndShortBuffers) {
  EXPECT_EQ(crypto_->EncryptToString(""), "");
  char buffer[64];
  std::memset(buffer, 'Z', sizeof(buffer));
  EXPECT_EQ(crypto_->EncryptThenBase64Encode("", buffer, sizeof(buffer)), 1);
  EXPECT_EQ(crypto_->EncryptThenBase64Encode("secret", nullptr, sizeof(buffer)), 1);
  EXPECT_EQ(crypto_->EncryptThenBase64Encode("secret", buffer, 0), 1);
  EXPECT_EQ(crypto_->EncryptThenBase64Encode("secret", buffer, -4), 1);

  const int needed = crypto_->GetEncodedLength(5);
  ASSERT_EQ(needed, 25);
  EXPECT_EQ(crypto_->EncryptThenBase64Encode("abcde", buffer, needed - 1), 1);
  EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), 'Z'));

  EXPECT_EQ(crypto_->EncryptThenBase64Encode("abcde", buffer, needed), 0);
  EXPECT_EQ(std::strlen(buffer), static_cast<std::size_t>(needed - 1));
  char plain[8] = {};
  EXPECT_EQ(crypto_->Base64DecodeThenDecrypt(buffer, plain, sizeof(plain)), 0);
  EXPECT_STREQ(plain, "abcde");
}

TEST_F(EncryptUtilsTest, EncryptionFailsCleanlyWhenTheBlockSizeIsUnknown) {
  commonlib_testing::ForceCipherBlockSize(0);
  EXPECT_EQ(crypto_->EncryptToString("secret"), "");
}

TEST_F(EncryptUtilsTest, DecryptionRefusalsLeaveTheBufferAsItWas) {
  const std::string sixteen = crypto_->EncryptToString("sixteen-bytes-16");
  ASSERT_FALSE(sixteen.empty());
  struct Case {
    const char* what;
    std::string text;
    int capacity;
    int expected;
  };
  const std::vector<Case> cases = {
      {"empty text", "", 32, 1},
      {"text that decodes to nothing", "==", 32, 1},
      {"not Base64", "!!not base64!!", 32, 1},
      {"zero before any character", std::string("\0AAAA", 5), 32, 1},
      {"zero capacity", sixteen, 0, 1},
      {"negative capacity", sixteen, -1, 1},
      // 16 plaintext bytes need 17 with the terminating zero.
      {"plaintext filling the whole buffer", sixteen, 16, 1},
      {"ciphertext of no whole block", "AAAAAAAAAAAAAAAAAAAA", 32, QOR_CRYPT_ERR_CIPHER},
  };
  for (const Case& c : cases) {
    char buffer[32];
    std::memset(buffer, 'Z', sizeof(buffer));
    EXPECT_EQ(crypto_->Base64DecodeThenDecrypt(c.text, buffer, c.capacity), c.expected) << c.what;
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), 'Z')) << c.what;
  }
  char buffer[32] = {};
  EXPECT_EQ(crypto_->Base64DecodeThenDecrypt(sixteen, nullptr, 32), 1);
  EXPECT_EQ(crypto_->Base64DecodeThenDecrypt(sixteen, buffer, 17), 0);
  EXPECT_STREQ(buffer, "sixteen-bytes-16");
}

TEST_F(EncryptUtilsTest, NoSecretOrProtectedTextReachesTheLog) {
  commonlib_testing::ScopedLogLevel everything(LOG_LEVEL_DEBUG);
  commonlib_testing::LogCapture capture;
  const std::string secret = "Sup3r-Secret-Passw0rd";
  std::string protectedText = crypto_->EncryptToString(secret);
  ASSERT_FALSE(protectedText.empty());
  char plain[64] = {};
  ASSERT_EQ(crypto_->Base64DecodeThenDecrypt(protectedText, plain, sizeof(plain)), 0);
  // The failure paths log too: a short buffer, a plaintext too long, a damaged text.
  char small[8] = {};
  EXPECT_EQ(crypto_->EncryptThenBase64Encode(secret, small, sizeof(small)), 1);
  EXPECT_EQ(crypto_->Base64DecodeThenDecrypt(protectedText, small, sizeof(small)), 1);
  std::string damaged = protectedText.substr(0, protectedText.size() - 4);
  EXPECT_NE(crypto_->Base64DecodeThenDecrypt(damaged, plain, sizeof(plain)), 0);

  ASSERT_FALSE(capture.lines().empty());
  EXPECT_FALSE(capture.contains(secret));
  EXPECT_FALSE(capture.contains(protectedText));
  EXPECT_FALSE(capture.contains(protectedText.substr(0, 16)));
}

// ---- wipe at exit --------------------------------------------------------------

// Runs in the death-test child after every static destructor, the key wiper of
// the module included; it reports through the exit code.
std::atomic<bool> g_inspectAfterExit{false};

std::size_t NonZeroBytesOf(const EncryptUtils* instance) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(instance);
  std::size_t count = 0;
  for (std::size_t i = 0; i < sizeof(EncryptUtils); ++i) {
    count += bytes[i] != 0 ? 1 : 0;
  }
  return count;
}

void InspectKeyAfterExit() {
  if (!g_inspectAfterExit.load()) {
    return;
  }
  EncryptUtils* instance = EncryptUtils::getInst();
  // Left: an unlocked mutex (all zero) and the unload flag; key and vector are zero.
  bool wiped = NonZeroBytesOf(instance) <= 2;
  bool refused = instance->EncryptToString("late caller").empty();
  _exit(wiped && refused ? 42 : 43);
}

TEST(EncryptUtilsExit, KeyAndVectorAreWipedAndLateCallsRefusedAtExit) {
  EXPECT_EXIT(
      {
        EncryptUtils* instance = EncryptUtils::getInst();
        if (instance->EncryptToString("secret").empty() || NonZeroBytesOf(instance) < 32) {
          _exit(44);  // no key drawn: the check below would prove nothing
        }
        g_inspectAfterExit.store(true);
        mirt_testing::SetFinalisationProbe(InspectKeyAfterExit);
        std::exit(0);
      },
      ::testing::ExitedWithCode(42), "");
}

}  // namespace
}  // namespace loginlogic

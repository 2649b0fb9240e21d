// Cipher 0, random bytes, base64 and their test hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qor_commonlib/qor_crypt.h"
#include "qor_commonlib/testing.h"
#include "qor_commonlib/vkd_base64.h"

namespace {

// Fixed values without randomness: the key runs 1, 8, 15 up to 218, the vector 200 down to 185.
// Two instances are therefore equal, and a test can change a single bit in one and know that
// nothing else differs.
struct KeyMaterial {
  unsigned char key[32];
  unsigned char iv[16];
  KeyMaterial() {
    for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(i * 7 + 1);
    for (int i = 0; i < 16; ++i) iv[i] = static_cast<unsigned char>(200 - i);
  }
};

// Puts a zero at each index divisible by three, the first included; Plain(5) is 0, 'b', 'c', 0,
// 'e'. Code that took the data for a C string would stop at once.
std::vector<unsigned char> Plain(int n) {
  std::vector<unsigned char> bytes(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(i % 3 == 0 ? 0 : 'a' + i);
  return bytes;
}

// The size of `out` is the capacity on entry and becomes the written length on success. On failure
// `out` keeps its size and content, so a test can check that the buffer was left untouched.
int Encrypt(const KeyMaterial& k, const std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
  int len = static_cast<int>(out.size());
  int ret = QOR_CPYPT_Encrypt(0, k.key, 32, k.iv, 16, in.data(), static_cast<int>(in.size()), out.data(), &len, len);
  if (ret == 0) out.resize(static_cast<size_t>(len));
  return ret;
}

class CryptHooks : public ::testing::Test {
 protected:
  // Forced failures outlast the call that sets them. Resetting them here keeps them from the next
  // test even when an ASSERT ends this one early.
  void TearDown() override { commonlib_testing::ResetCryptHooks(); }
};

}  // namespace

TEST(QorCrypt, RoundTripAndSizeBoundForLengthsZeroToForty) {
  KeyMaterial k;
  ASSERT_EQ(QOR_CRYPT_GetblockSize(0), 16);
  for (int n = 0; n <= 40; ++n) {
    std::vector<unsigned char> plain = Plain(n);
    std::vector<unsigned char> cipher(64 + 16, 0xEE);
    ASSERT_EQ(Encrypt(k, plain, cipher), 0) << n;
    // The bound is the next whole block above n, since padding adds at least one byte: 0 gives 16,
    // 15 gives 16, 16 gives 32 and 40 gives 48.
    EXPECT_LE(cipher.size(), static_cast<size_t>((n / 16 + 1) * 16)) << n;
    EXPECT_EQ(cipher.size() % 16, 0u);
    std::vector<unsigned char> back(64, 0);
    int len = static_cast<int>(back.size());
    ASSERT_EQ(QOR_CPYPT_Decrypt(0, k.key, 32, k.iv, 16, cipher.data(), static_cast<int>(cipher.size()), back.data(),
                                &len, len),
              0)
        << n;
    // Checked with ASSERT because the next line uses n as the length of the decrypted text.
    ASSERT_EQ(len, n);
    EXPECT_EQ(std::vector<unsigned char>(back.begin(), back.begin() + n), plain) << n;
  }
}

TEST(QorCrypt, ExactCapacitySucceedsOneByteLessFailsUntouched) {
  KeyMaterial k;
  std::vector<unsigned char> plain = Plain(16);  // needs 32 bytes
  std::vector<unsigned char> exact(32);
  EXPECT_EQ(Encrypt(k, plain, exact), 0);
  std::vector<unsigned char> shortOut(31, 0x5A);
  EXPECT_NE(Encrypt(k, plain, shortOut), 0);
  EXPECT_EQ(shortOut, std::vector<unsigned char>(31, 0x5A));

  // Decryption: a plaintext longer than the capacity is refused, the buffer untouched.
  std::vector<unsigned char> back(15, 0x5A);
  // One byte less than the 16 bytes of plaintext held in `exact`.
  int len = 15;
  EXPECT_NE(QOR_CPYPT_Decrypt(0, k.key, 32, k.iv, 16, exact.data(), 32, back.data(), &len, 15), 0);
  EXPECT_EQ(back, std::vector<unsigned char>(15, 0x5A));
}

TEST(QorCrypt, CapacityIsTheSmallerOfLengthAndCapacityArgument) {
  KeyMaterial k;
  // Five bytes encrypt to one block of 16, which would fit the capacity argument of 64 but not the
  // length of 15.
  std::vector<unsigned char> plain = Plain(5);
  unsigned char out[64];
  int len = 15;  // the length word says 15 although the capacity says 64
  EXPECT_NE(QOR_CPYPT_Encrypt(0, k.key, 32, k.iv, 16, plain.data(), 5, out, &len, 64), 0);
}

TEST(QorCrypt, WrongKeyOrDamagedTextFailsWithoutWriting) {
  KeyMaterial k;
  std::vector<unsigned char> cipher(48);
  ASSERT_EQ(Encrypt(k, Plain(20), cipher), 0);
  KeyMaterial other;
  // One flipped bit in the key is the sole difference. Key, vector and text are fixed, so the
  // result is the same on each run.
  other.key[0] ^= 1;
  unsigned char back[64];
  memset(back, 0x33, sizeof(back));
  int len = 64;
  EXPECT_NE(QOR_CPYPT_Decrypt(0, other.key, 32, other.iv, 16, cipher.data(), static_cast<int>(cipher.size()), back,
                              &len, 64),
            0);
  for (unsigned char b : back) ASSERT_EQ(b, 0x33);
  // Sets the full capacity again, whatever the failed call left in `len`, so that the odd cipher
  // length is what gets tested.
  len = 64;
  EXPECT_NE(QOR_CPYPT_Decrypt(0, k.key, 32, k.iv, 16, cipher.data(), 17, back, &len, 64), 0);  // not whole blocks
}

TEST(QorCrypt, BadArgumentsAreRefused) {
  KeyMaterial k;
  unsigned char in[4] = {1, 2, 3, 4};
  unsigned char out[32];
  struct Case {
    const char* what;
    int cipher, keyLen, ivLen;
    bool nullKey, nullIv, nullOut, nullLen;
  };
  // Each row spoils one argument and keeps the others as in the round trip: cipher 0, 32 key
  // bytes, 16 vector bytes and real pointers. A refused encryption can thus be put down to the
  // argument named in the row.
  const Case cases[] = {
      {"unknown cipher", 1, 32, 16, false, false, false, false},
      {"short key", 0, 16, 16, false, false, false, false},
      {"short vector", 0, 32, 8, false, false, false, false},
      {"null key", 0, 32, 16, true, false, false, false},
      {"null vector", 0, 32, 16, false, true, false, false},
      {"null output", 0, 32, 16, false, false, true, false},
      {"null length", 0, 32, 16, false, false, false, true},
  };
  for (const Case& c : cases) {
    int len = 32;
    const unsigned char* key = c.nullKey ? nullptr : k.key;
    const unsigned char* iv = c.nullIv ? nullptr : k.iv;
    unsigned char* o = c.nullOut ? nullptr : out;
    int* l = c.nullLen ? nullptr : &len;
    EXPECT_NE(QOR_CPYPT_Encrypt(c.cipher, key, c.keyLen, iv, c.ivLen, in, 4, o, l, 32), 0) << c.what;
    EXPECT_NE(QOR_CPYPT_Decrypt(c.cipher, key, c.keyLen, iv, c.ivLen, out, 16, o, l, 32), 0) << c.what;
  }
  // An unknown cipher has block size 0, so a caller must check for it before dividing by the
  // result.
  EXPECT_EQ(QOR_CRYPT_GetblockSize(1), 0);
}

TEST(QorRandom, FillsTheBufferAndDiffersBetweenDraws) {
  unsigned char a[32] = {0};
  unsigned char b[32] = {0};
  ASSERT_EQ(QOR_CPYPT_RealRandom(a, 32), 0);
  ASSERT_EQ(QOR_CPYPT_RealRandom(b, 32), 0);
  // Two independent draws of 32 bytes agree with a chance of 1 in 2^256, so equality would mean
  // that the source repeats itself.
  EXPECT_NE(memcmp(a, b, 32), 0);
  EXPECT_NE(QOR_CPYPT_RealRandom(nullptr, 32), 0);
}

TEST_F(CryptHooks, RandomFailsTheGivenNumberOfTimesWithAZeroBuffer) {
  commonlib_testing::FailRealRandom(2);
  unsigned char buf[16];
  // The filler shows that a failing call overwrites the buffer with zeros and does not just leave
  // it alone.
  memset(buf, 0x77, sizeof(buf));
  EXPECT_NE(QOR_CPYPT_RealRandom(buf, 16), 0);
  for (unsigned char c : buf) ASSERT_EQ(c, 0);
  EXPECT_NE(QOR_CPYPT_RealRandom(buf, 16), 0);
  EXPECT_EQ(QOR_CPYPT_RealRandom(buf, 16), 0);
}

TEST_F(CryptHooks, RandomFailsUntilResetAndBlockSizeCanBeForced) {
  // A negative count does not run down; five failures in a row stand for that, and the reset ends
  // them.
  commonlib_testing::FailRealRandom(-1);
  unsigned char buf[8];
  for (int i = 0; i < 5; ++i) EXPECT_NE(QOR_CPYPT_RealRandom(buf, 8), 0);
  commonlib_testing::ResetRealRandom();
  EXPECT_EQ(QOR_CPYPT_RealRandom(buf, 8), 0);

  // Zero is a forced value in its own right and does not switch the forcing off; the reset below
  // does that.
  commonlib_testing::ForceCipherBlockSize(0);
  EXPECT_EQ(QOR_CRYPT_GetblockSize(0), 0);
  commonlib_testing::ForceCipherBlockSize(8);
  EXPECT_EQ(QOR_CRYPT_GetblockSize(0), 8);
  commonlib_testing::ResetCipherBlockSize();
  EXPECT_EQ(QOR_CRYPT_GetblockSize(0), 16);
}

TEST(Base64, KnownTextsBothWays) {
  struct Case {
    std::string bytes;
    const char* text;
  };
  // One leftover byte gives "==", two give "=" and three need no padding. The fourth text starts
  // with a zero byte, so its length is passed explicitly. The last covers the two signs outside
  // letters and digits: 0xFB 0xFF splits into the six-bit groups 62, 63 and 60, which are '+', '/'
  // and '8'.
  const Case cases[] = {
      {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff\x10", 3), "AP8Q"},
      {"\xfb\xff", "+/8="},
  };
  for (const Case& c : cases) {
    char* text = nullptr;
    int len = VKD_BASE64Encode(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                               static_cast<int>(c.bytes.size()), &text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(len, static_cast<int>(strlen(c.text)));
    EXPECT_STREQ(text, c.text);
    // Text and decoded bytes are both allocated by the library and both go back through
    // VKD_BASE64Free.
    VKD_BASE64Free(text);
    unsigned char* bytes = nullptr;
    len = VKD_BASE64Decode(c.text, static_cast<int>(strlen(c.text)), &bytes);
    ASSERT_NE(bytes, nullptr) << c.text;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(len)), c.bytes);
    VKD_BASE64Free(bytes);
  }
}

TEST(Base64, BinaryWithZerosRoundTripsAtEveryLength) {
  for (int n = 1; n <= 70; ++n) {
    std::vector<unsigned char> data(static_cast<size_t>(n));
    // Zeros stand at each fourth index, and the other values wrap at 256, so index 7 gives 259 and
    // is stored as 3.
    for (int i = 0; i < n; ++i) data[static_cast<size_t>(i)] = static_cast<unsigned char>(i % 4 == 0 ? 0 : i * 37);
    char* text = nullptr;
    int textLen = VKD_BASE64Encode(data.data(), n, &text);
    ASSERT_GT(textLen, 0);
    ASSERT_EQ(static_cast<int>(strlen(text)), textLen);
    unsigned char* back = nullptr;
    int len = VKD_BASE64Decode(text, textLen, &back);
    // A wrong length must stop the test here, because the comparison below reads n bytes from
    // `back`.
    ASSERT_EQ(len, n);
    EXPECT_EQ(memcmp(back, data.data(), static_cast<size_t>(n)), 0);
    VKD_BASE64Free(text);
    VKD_BASE64Free(back);
  }
}

TEST(Base64, MalformedOrEmptyInputFailsWithoutABuffer) {
  // Padding has to be complete or absent: "Zg=" lacks one sign and "Zg===" has one too many. Text
  // after the padding, a space and a character outside the alphabet are refused as well.
  const char* bad[] = {"", "=", "A", "A===", "Zg=", "Zm9v!", "Zg==Zg==", "Zm 9v", "Zg===",};
  for (const char* text : bad) {
    // The marker is not null, so finding null afterwards proves that the failing call wrote the
    // pointer. It is not a real address and must not be read or freed.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_LE(VKD_BASE64Decode(text, static_cast<int>(strlen(text)), &out), 0) << text;
    EXPECT_EQ(out, nullptr) << text;
  }
  unsigned char* out = nullptr;
  EXPECT_LE(VKD_BASE64Decode(nullptr, 4, &out), 0);
  char* text = reinterpret_cast<char*>(1);
  const unsigned char one = 1;
  EXPECT_EQ(VKD_BASE64Encode(&one, 0, &text), 0);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(VKD_BASE64Encode(nullptr, 3, &text), 0);
  VKD_BASE64Free(nullptr);
}

TEST(Base64, UnpaddedTextDecodes) {
  unsigned char* out = nullptr;
  // "Zm8" is "Zm8=" without its padding; three characters carry 18 bits, enough for two bytes.
  ASSERT_EQ(VKD_BASE64Decode("Zm8", 3, &out), 2);
  EXPECT_EQ(memcmp(out, "fo", 2), 0);
  VKD_BASE64Free(out);
}

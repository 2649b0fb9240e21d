/*
 * Checks a store that seals secrets with a key from a file and keeps the sealed text as base64 in
 * a config database. Tests write a secret, then inspect or damage the database row or the key
 * file, and read the secret back together with a result code. The helpers reach the same row
 * through the plain config calls, which bypass the sealing. The database path has to be set before
 * the key file's path is asked for, since the key lies beside the database. Each test gets its own
 * folder and captures the log, where the clear token must not appear.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qor_commonlib/testing.h"
#include "qor_commonlib/vkd_base64.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"

namespace {

using commonutil::CommonUtilPrivateManager;
using commonutil::ZelConfigCache;

constexpr const char* kTokenKey = "https://gw.example.test:443offlinePair";
// The log checks search for the first part, "jwtPairToken", so a line that held only the beginning
// of the token would be caught too.
const SecureString kToken = "jwtPairToken.eyJzdWIiOiJkZXZpY2UtNDIifQ.s1gnatur3";

std::string FileBytes(const std::string& path) {
  // Binary mode keeps the bytes as they are, and a file that cannot be opened gives an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The entry as the database holds it.
std::string StoredRow(const std::string& key) {
  ZelConfigCache out;
  return CommonUtilPrivateManager::QueryConfigCacheByKey(key, out) == 0 ? out.strvalue : "<none>";
}

class SecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zel_utils_secret_store_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder_ = pattern;
    commonutil::testing::SetConfigDbPath(folder_ + "/config.db");
    keyPath_ = commonutil::testing::SecretKeyFilePath();
  }
  void TearDown() override {
    commonutil::testing::Reset();
    std::filesystem::remove_all(folder_);
  }

  // The secret read back, its result in `rc`; a stale value in the output must go.
  static SecureString ReadSecret(const std::string& key, int* rc) {
    // The output starts non-empty, so the tests that expect an empty result also prove that a
    // failed read wipes what the caller had there.
    SecureString value = "stale value";
    *rc = CommonUtilPrivateManager::querySecretConfigInfo(key, value);
    return value;
  }

  // Some file of the folder (database, its journal, the key file) holds `text`.
  bool AnyFileHolds(const std::string& text) const {
    // The search covers the top level of the folder only, which is where the database, its journal
    // and the key file lie.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      if (FileBytes(entry.path()).find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename());
    }
    return names;
  }

  std::string folder_;
  std::string keyPath_;
  // As members these two are in force before SetUp runs and until after TearDown, so the messages
  // of set-up are captured as well.
  commonlib_testing::ScopedLogLevel level_{2};
  commonlib_testing::LogCapture log_;
};

TEST_F(SecretStoreTest, RoundTripKeepsTheClearValueOutOfEveryFileAndTheLog) {
  const SecureString longToken(5000, 'T');
  ASSERT_TRUE(CommonUtilPrivateManager::addSecretConfigInfo(kTokenKey, kToken));
  ASSERT_TRUE(CommonUtilPrivateManager::addSecretConfigInfo("second", kToken));
  ASSERT_TRUE(CommonUtilPrivateManager::addSecretConfigInfo("long", longToken));

  const std::string clear(kToken.data(), kToken.size());
  EXPECT_EQ(std::string::npos, StoredRow(kTokenKey).find(clear));
  EXPECT_NE(StoredRow(kTokenKey), StoredRow("second")) << "every value gets its own nonce";
  EXPECT_FALSE(AnyFileHolds(clear));
  // A run of 64 characters is enough to search for: it would turn up even if the database had
  // split a clear value of 5000 bytes into pieces.
  EXPECT_FALSE(AnyFileHolds(std::string(64, 'T')));
  commonutil::testing::CloseConfigDb();  // checkpoints the journal into the database file
  EXPECT_FALSE(AnyFileHolds(clear));

  // rc starts at a value that is not expected, so the zero below must have been written by the
  // call.
  int rc = -1;
  EXPECT_EQ(kToken, ReadSecret(kTokenKey, &rc));
  EXPECT_EQ(0, rc);
  EXPECT_EQ(longToken, ReadSecret("long", &rc));
  EXPECT_EQ(0, rc);
  for (const std::string& line : log_.lines()) {
    EXPECT_EQ(std::string::npos, line.find("jwtPairToken")) << line;
  }
}

TEST_F(SecretStoreTest, KeyFileIsCreatedOnceWithMode0600AndHoldsOnlyTheKey) {
  const mode_t previous = umask(0);  // a permissive umask must not widen the file
  // The result is kept and asserted only after the umask is restored. An assertion here would
  // leave the test on failure with the whole process still at umask 0.
  const bool stored = CommonUtilPrivateManager::addSecretConfigInfo(kTokenKey, kToken);
  umask(previous);
  ASSERT_TRUE(stored);

  struct stat info {};
  // lstat does not follow links, so a symbolic link in place of the key file would fail the
  // regular-file check.
  ASSERT_EQ(0, lstat(keyPath_.c_str(), &info));
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // The mask 07777 also covers the set-user, set-group and sticky bits, so none of them may be set
  // either.
  EXPECT_EQ(0600u, info.st_mode & 07777);
  EXPECT_EQ(32, info.st_size);
  EXPECT_EQ(std::filesystem::path(folder_), std::filesystem::path(keyPath_).parent_path())
      << "the key lies beside the database";
  const std::string key = FileBytes(keyPath_);

  ASSERT_TRUE(CommonUtilPrivateManager::addSecretConfigInfo("second", kToken));
  EXPECT_EQ(key, FileBytes(keyPath_)) << "an existing key is never replaced";
  for (const std::string& name : FileNames()) {
    EXPECT_EQ(std::string::npos, name.find(".new")) << "no half-made key file is left: " << name;
  }
}

// What the stored text or the key file is turned into before the read.
struct UnreadableCase {
  // The spoiling step is a plain function pointer, so its lambdas cannot capture the fixture; they
  // get the key path as an argument and find the row through kTokenKey.
  const char* name;
  int expectedRc;
  void (*spoil)(const std::string& keyPath);
};

// Decodes the sealed text, changes it and encodes it again, so the result is still valid base64
// and only the unsealing can refuse it. Without truncation one bit flips: 0 hits the last byte, in
// the tag, and 20 hits a byte ahead of the 16-byte tag. With truncation, 16 cuts off exactly the
// tag. The decoded text must be longer than byteFromEnd, or the unsigned subtraction wraps.
std::string Rewritten(const std::string& sealed, size_t byteFromEnd, bool truncate) {
  unsigned char* bytes = nullptr;
  const int length = VKD_BASE64Decode(sealed.data(), static_cast<int>(sealed.size()), &bytes);
  std::string box(reinterpret_cast<char*>(bytes), length);
  VKD_BASE64Free(bytes);
  if (truncate) {
    box.resize(box.size() - byteFromEnd);
  } else {
    box[box.size() - 1 - byteFromEnd] ^= 0x01;
  }
  char* text = nullptr;
  const int textLength = VKD_BASE64Encode(reinterpret_cast<const unsigned char*>(box.data()),
                                          static_cast<int>(box.size()), &text);
  std::string out(text, textLength);
  VKD_BASE64Free(text);
  return out;
}

void ReplaceRow(const std::string& value) {
  // This call stores the text as given, without sealing it, which is what lets a test plant a
  // damaged row.
  ASSERT_EQ(0, CommonUtilPrivateManager::SingleAddConfigCache({kTokenKey, value}));
}

void WriteKeyFile(const std::string& path, const std::string& bytes) {
  // Removing the old file first means the new one does not inherit its mode; the mode is then set
  // to 0600, so that it is the content that gets refused.
  std::filesystem::remove(path);
  std::ofstream(path, std::ios::binary) << bytes;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SecretStoreTest, DamagedValueOrKeyReadsAsNoToken) {
  // The two codes separate the causes. NO_KEY means that no 32-byte key could be read, as with 31
  // or 33 bytes or a folder. NOT_UNSEALED means that a key of the right size is there but does not
  // open the value, as with 32 foreign bytes.
  const UnreadableCase cases[] = {
      {"tag bit flipped", commonutil::CONFIG_CACHE_NOT_UNSEALED,
       [](const std::string&) { ReplaceRow(Rewritten(StoredRow(kTokenKey), 0, false)); }},
      {"cipher bit flipped", commonutil::CONFIG_CACHE_NOT_UNSEALED,
       [](const std::string&) { ReplaceRow(Rewritten(StoredRow(kTokenKey), 20, false)); }},
      {"tag cut off", commonutil::CONFIG_CACHE_NOT_UNSEALED,
       [](const std::string&) { ReplaceRow(Rewritten(StoredRow(kTokenKey), 16, true)); }},
      {"sealed value of another entry", commonutil::CONFIG_CACHE_NOT_UNSEALED,
       [](const std::string&) {
         // Both entries hold the same token under the same key file, yet the moved value is
         // refused: a sealed value is bound to the name of its entry.
         ASSERT_TRUE(CommonUtilPrivateManager::addSecretConfigInfo("other", kToken));
         ReplaceRow(StoredRow("other"));
       }},
      {"clear value written by an older store", commonutil::CONFIG_CACHE_NOT_UNSEALED,
       [](const std::string&) { ReplaceRow(std::string(kToken.data(), kToken.size())); }},
      {"not base64 at all", commonutil::CONFIG_CACHE_NOT_UNSEALED,
       [](const std::string&) { ReplaceRow("%%%%"); }},
      {"key file removed", commonutil::CONFIG_CACHE_NO_KEY,
       [](const std::string& keyPath) { std::filesystem::remove(keyPath); }},
      {"key file one byte short", commonutil::CONFIG_CACHE_NO_KEY,
       [](const std::string& keyPath) { WriteKeyFile(keyPath, std::string(31, 'k')); }},
      {"key file one byte long", commonutil::CONFIG_CACHE_NO_KEY,
       [](const std::string& keyPath) {
         WriteKeyFile(keyPath, FileBytes(keyPath) + std::string(1, 'k'));
       }},
      {"key file unreadable (a folder)", commonutil::CONFIG_CACHE_NO_KEY,
       [](const std::string& keyPath) {
         std::filesystem::remove(keyPath);
         std::filesystem::create_directory(keyPath);
       }},
      {"another installation's key", commonutil::CONFIG_CACHE_NOT_UNSEALED,
       [](const std::string& keyPath) { WriteKeyFile(keyPath, std::string(32, 'k')); }},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with a fresh key, because a key file of the wrong size left by the case
    // before would make the next store fail. remove_all also copes with the folder that one case
    // puts there.
    std::filesystem::remove_all(keyPath_);
    ASSERT_TRUE(CommonUtilPrivateManager::addSecretConfigInfo(kTokenKey, kToken));
    c.spoil(keyPath_);
    // Cleared after the spoiling, so the message expected below can only come from the read.
    log_.clear();

    int rc = 0;
    EXPECT_EQ("", ReadSecret(kTokenKey, &rc));
    EXPECT_EQ(c.expectedRc, rc);
    EXPECT_TRUE(log_.contains("secret config entry")) << "the failure is logged";
    for (const std::string& line : log_.lines()) {
      EXPECT_EQ(std::string::npos, line.find("jwtPairToken")) << line;
    }
  }
}

TEST_F(SecretStoreTest, EmptyValueClearsTheEntryWithoutNeedingTheKey) {
  ASSERT_TRUE(CommonUtilPrivateManager::addSecretConfigInfo(kTokenKey, kToken));
  // With the key gone, the next store can succeed only if an empty value skips the sealing.
  std::filesystem::remove(keyPath_);
  ASSERT_TRUE(CommonUtilPrivateManager::addSecretConfigInfo(kTokenKey, SecureString()));
  EXPECT_EQ("", StoredRow(kTokenKey));
  EXPECT_FALSE(std::filesystem::exists(keyPath_)) << "clearing creates no key";

  int rc = -1;
  EXPECT_EQ("", ReadSecret(kTokenKey, &rc));
  EXPECT_EQ(0, rc) << "a cleared entry is a valid empty value";
  EXPECT_EQ("", ReadSecret("never stored", &rc));
  EXPECT_EQ(commonutil::CONFIG_CACHE_NOT_FOUND, rc);
}

TEST_F(SecretStoreTest, WriteWithoutAUsableKeyOrDatabaseStoresNothing) {
  ASSERT_TRUE(CommonUtilPrivateManager::addSecretConfigInfo(kTokenKey, kToken));
  const std::string before = StoredRow(kTokenKey);

  // The store refuses to write instead of replacing the bad key, since values sealed earlier could
  // not be opened with a new one.
  WriteKeyFile(keyPath_, std::string(16, 'k'));
  EXPECT_FALSE(CommonUtilPrivateManager::addSecretConfigInfo(kTokenKey, "replacement-token"));
  EXPECT_EQ(std::string(16, 'k'), FileBytes(keyPath_)) << "an unusable key file is left for the owner to see";
  EXPECT_EQ(before, StoredRow(kTokenKey));

  // Now the key is merely absent and the database is what refuses. The old row has to survive, and
  // the new value must not turn up in any file of the folder.
  std::filesystem::remove(keyPath_);
  commonutil::testing::RefuseConfigWrites(true);
  EXPECT_FALSE(CommonUtilPrivateManager::addSecretConfigInfo(kTokenKey, "replacement-token"));
  commonutil::testing::RefuseConfigWrites(false);
  EXPECT_EQ(before, StoredRow(kTokenKey));
  EXPECT_FALSE(AnyFileHolds("replacement-token"));

  commonutil::testing::SetConfigDbPath("");
  EXPECT_FALSE(CommonUtilPrivateManager::addSecretConfigInfo(kTokenKey, kToken));
  int rc = 0;
  EXPECT_EQ("", ReadSecret(kTokenKey, &rc));
  EXPECT_EQ(commonutil::CONFIG_CACHE_NO_DATABASE, rc);
}

TEST_F(SecretStoreTest, NewKeyAfterTheOldOneWentSealsNewValues) {
  ASSERT_TRUE(CommonUtilPrivateManager::addSecretConfigInfo("old", kToken));
  std::filesystem::remove(keyPath_);
  ASSERT_TRUE(CommonUtilPrivateManager::addSecretConfigInfo(kTokenKey, "fresh-token"));
  int rc = -1;
  EXPECT_EQ("fresh-token", ReadSecret(kTokenKey, &rc));
  EXPECT_EQ(0, rc);
  // The old value gives NOT_UNSEALED and not NO_KEY, because the write above made a new key: one
  // is present again, just not the one that sealed this entry.
  EXPECT_EQ("", ReadSecret("old", &rc));
  EXPECT_EQ(commonutil::CONFIG_CACHE_NOT_UNSEALED, rc);
}

}  // namespace

/*
 * Checks the key and value store kept in the config table of an SQLite file: lookup, replacement,
 * odd keys, refused writes and a change of file. Each test works in its own temporary folder, and
 * the database path is pointed there before any other call. Values go in and out through
 * CommonUtilPrivateManager. CloseConfigDb between writing and reading makes the values come from
 * the file again. RowCount looks at the same file through a connection of its own, to catch extra
 * rows that a lookup by key would not show.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"

namespace {

using commonutil::CommonUtilPrivateManager;
using commonutil::ZelConfigCache;

class ConfigDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zel_utils_config_db_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder_ = pattern;
    path_ = folder_ + "/config.db";
    commonutil::testing::SetConfigDbPath(path_);
  }
  void TearDown() override {
    // The path and the other controls are reset before the folder goes, so the next test does not
    // inherit a path to a deleted file.
    commonutil::testing::Reset();
    std::filesystem::remove_all(folder_);
  }

  // Folds the return code into the text so that one comparison covers both outcomes: a missing key
  // reads as "<rc 1>".
  static std::string Read(const std::string& key) {
    ZelConfigCache out{key, ""};
    int count = 0;
    const int rc = CommonUtilPrivateManager::QueryConfigCacheByKey(key, out, &count);
    return rc == 0 ? out.strvalue : "<rc " + std::to_string(rc) + ">";
  }

  // Rows of the table, read with SQLite directly.
  int RowCount() {
    sqlite3* db = nullptr;
    // Read-only mode makes a missing file an error instead of creating an empty database in its
    // place.
    EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
    sqlite3_stmt* stmt = nullptr;
    // Stays at -1 when the query fails, so a missing table is not mistaken for an empty one.
    int rows = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM config", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      rows = sqlite3_column_int(stmt, 0);
    }
    // The statement must go first, because sqlite3_close refuses to close a connection that still
    // has one. Finalizing null, as after a failed prepare, does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
  }

  std::string folder_;
  std::string path_;
};

TEST_F(ConfigDbTest, MissingKeyLeavesTheOutputUnchanged) {
  // The output starts with a key other than the one asked for, so a lookup that filled in only the
  // key would be noticed too.
  ZelConfigCache out{"before", "untouched"};
  int count = 7;
  EXPECT_EQ(commonutil::CONFIG_CACHE_NOT_FOUND,
            CommonUtilPrivateManager::QueryConfigCacheByKey("vekJsonCfgKey", out, &count));
  EXPECT_EQ("before", out.key);
  EXPECT_EQ("untouched", out.strvalue);
  EXPECT_EQ(7, count);
}

TEST_F(ConfigDbTest, StoredValueIsReplacedAndSurvivesReopening) {
  ASSERT_EQ(0, CommonUtilPrivateManager::SingleAddConfigCache({"MRC_CONNECT_TIMEOUT_INTERVAL", "10"}));
  ASSERT_EQ(0, CommonUtilPrivateManager::SingleAddConfigCache({"MRC_CONNECT_TIMEOUT_INTERVAL", "25"}));
  ASSERT_TRUE(CommonUtilPrivateManager::addConfigInfo("detectSitesResult", R"({"index":2})"));

  commonutil::testing::CloseConfigDb();  // as at process end

  ZelConfigCache out;
  int count = 0;
  ASSERT_EQ(0, CommonUtilPrivateManager::QueryConfigCacheByKey("MRC_CONNECT_TIMEOUT_INTERVAL", out, &count));
  EXPECT_EQ("MRC_CONNECT_TIMEOUT_INTERVAL", out.key);
  EXPECT_EQ("25", out.strvalue);
  EXPECT_EQ(1, count);
  EXPECT_EQ(R"({"index":2})", Read("detectSitesResult"));
  // Three writes but only two keys: "25" took the place of "10" instead of adding a row.
  EXPECT_EQ(2, RowCount());
}

TEST_F(ConfigDbTest, KeysAndValuesAreStoredLiterally) {
  ASSERT_TRUE(CommonUtilPrivateManager::addConfigInfo("guard", "still here"));
  // Keys that would change the meaning of a statement if they were pasted into its text: the third
  // would drop the table and the fourth would match every row. The guard row, written first, must
  // outlive them all.
  const std::vector<std::string> keys = {
      "it's",
      "\"double\"",
      "'; DROP TABLE config; --",
      "x' OR '1'='1",
      "percent%_under",
      "",
      "\xE4\xB8\xAD\xE6\x96\x87",
  };
  for (const auto& key : keys) {
    ASSERT_EQ(0, CommonUtilPrivateManager::SingleAddConfigCache({key, "value of " + key})) << key;
  }
  // 65536 bytes, to show that a long value comes back uncut.
  const std::string bigValue(64 * 1024, 'v');
  ASSERT_TRUE(CommonUtilPrivateManager::addConfigInfo("big", bigValue));
  commonutil::testing::CloseConfigDb();

  for (const auto& key : keys) {
    EXPECT_EQ("value of " + key, Read(key)) << key;
  }
  EXPECT_EQ("still here", Read("guard"));
  EXPECT_EQ(bigValue, Read("big"));
  // Seven keys plus guard and big make nine rows, so no key overwrote another.
  EXPECT_EQ(static_cast<int>(keys.size()) + 2, RowCount());
  EXPECT_EQ("<rc 1>", Read("x")) << "a hostile key must not match other rows";
}

TEST_F(ConfigDbTest, UnavailableDatabaseRefusesEveryOperation) {
  // SQLite creates a missing file but not missing folders, so the second path cannot be opened.
  for (const std::string& path : {std::string(), folder_ + "/no/such/dir/config.db"}) {
    commonutil::testing::SetConfigDbPath(path);
    ZelConfigCache out{"k", "v"};
    EXPECT_EQ(commonutil::CONFIG_CACHE_NO_DATABASE, CommonUtilPrivateManager::QueryConfigCacheByKey("k", out));
    EXPECT_EQ("v", out.strvalue);
    EXPECT_EQ(commonutil::CONFIG_CACHE_NO_DATABASE, CommonUtilPrivateManager::SingleAddConfigCache({"k", "v"}));
    EXPECT_FALSE(CommonUtilPrivateManager::addConfigInfo("k", "v"));
  }
}

TEST_F(ConfigDbTest, RefusedWritesStoreNothingWhileReadsGoOn) {
  ASSERT_TRUE(CommonUtilPrivateManager::addConfigInfo("offlinePair", "kept"));
  // The refusal covers both ways of writing, one answering false and the other an error code. The
  // old value stays readable and the new key stays unknown.
  commonutil::testing::RefuseConfigWrites(true);
  EXPECT_FALSE(CommonUtilPrivateManager::addConfigInfo("offlinePair", "changed"));
  EXPECT_EQ(commonutil::CONFIG_CACHE_DB_ERROR, CommonUtilPrivateManager::SingleAddConfigCache({"new", "value"}));
  EXPECT_EQ("kept", Read("offlinePair"));
  EXPECT_EQ("<rc 1>", Read("new"));

  commonutil::testing::Reset();  // the refusal ends with the other controls
  // The path is set again after the reset so that the next write goes to the file that holds
  // "kept".
  commonutil::testing::SetConfigDbPath(path_);
  EXPECT_TRUE(CommonUtilPrivateManager::addConfigInfo("offlinePair", "changed"));
  EXPECT_EQ("changed", Read("offlinePair"));
}

TEST_F(ConfigDbTest, NewPathStartsFromThatFile) {
  ASSERT_TRUE(CommonUtilPrivateManager::addConfigInfo("k", "first"));
  const std::string other = folder_ + "/other.db";
  // Each file keeps its own rows: k is unknown in the new one, and going back finds "first", not
  // "second". A value remembered across the switch would fail one of the two checks.
  CommonUtilPrivateManager::SetConfigDbPath(other);
  EXPECT_EQ("<rc 1>", Read("k"));
  ASSERT_TRUE(CommonUtilPrivateManager::addConfigInfo("k", "second"));
  CommonUtilPrivateManager::SetConfigDbPath(path_);
  EXPECT_EQ("first", Read("k"));
}

}  // namespace

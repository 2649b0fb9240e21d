/*
 * Lets four threads write and read the config store at the same time, then closes the database and
 * checks from the main thread that each thread's own entries come back from the file.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"

namespace {

using commonutil::CommonUtilPrivateManager;
using commonutil::ZelConfigCache;

// The host thread and the worker both write and read the database.
TEST(ConfigDbThreadsTest, ConcurrentWritersAndReadersKeepEveryEntry) {
  char pattern[] = "/tmp/zel_utils_config_db_threads_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string folder = pattern;
  commonutil::testing::SetConfigDbPath(folder + "/config.db");

  constexpr int kThreads = 4;
  constexpr int kKeys = 15;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, because the loop changes t while the threads are
    // running.
    threads.emplace_back([t] {
      for (int i = 0; i < kKeys; ++i) {
        // The thread number is part of the key, as in t2_7, so the 60 keys never collide and a
        // lost write shows up as a missing key.
        const std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
        CommonUtilPrivateManager::addConfigInfo(key, key + "=v");
        // All threads replace and read this one row to make them compete. Its final value depends
        // on timing, so it is not checked.
        CommonUtilPrivateManager::addConfigInfo("shared", key);
        ZelConfigCache out;
        CommonUtilPrivateManager::QueryConfigCacheByKey("shared", out);
      }
    });
  }
  // The writers must be finished before the database is closed, or a late write could still be
  // using it.
  for (auto& thread : threads) thread.join();
  commonutil::testing::CloseConfigDb();

  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
      ZelConfigCache out;
      ASSERT_EQ(0, CommonUtilPrivateManager::QueryConfigCacheByKey(key, out)) << key;
      EXPECT_EQ(key + "=v", out.strvalue);
    }
  }
  commonutil::testing::Reset();
  std::filesystem::remove_all(folder);
}

}  // namespace

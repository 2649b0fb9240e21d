#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "qor_cfg/qor_cfg.h"
#include "qor_track/qor_track.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/public_util.h"
#include "zel_utils/testing.h"

namespace {

// Module threads may still call the utility, configuration and telemetry layers
// while the process runs its static destructors; none of them may crash then.
TEST(ZelUtilsExitThreadsTest, ExitWhileAThreadStillCallsIn) {
  // The death-test child runs this body again; it takes the parent's folder from
  // the environment so that no folder is left behind.
  constexpr const char* kFolderVariable = "ZEL_UTILS_EXIT_TEST_FOLDER";
  std::string folder;
  if (const char* inherited = getenv(kFolderVariable)) {
    folder = inherited;
  } else {
    char pattern[] = "/tmp/zel_utils_exit_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder = pattern;
    setenv(kFolderVariable, pattern, 1);
  }

  EXPECT_EXIT(
      {
        // A layer torn down under the thread tends to hang the exit rather than
        // crash it; the alarm turns that into a failure.
        alarm(10);
        commonutil::testing::SetConfigDbPath(folder + "/config.db");
        static std::atomic<int> rounds{0};
        std::thread([] {
          TrackEventRecord record{};
          record.type = "1";
          record.eventName = "ut_event_sdk_x";
          record.body = "{\"a\":1}";
          for (;;) {
            Track_MsgDotCount(1);
            Track_AddUserTrack(&record);
            QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CURRENT_SERVER_MODE, 1);
            QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CURRENT_SERVER_MODE, -1);
            commonutil::CommonUtilPrivateManager::addConfigInfo("k", "v");
            Json::Value out;
            commonutil::PublicUtil::SafeParseJson(SecureString("[1]"), out);
            rounds.fetch_add(1);
          }
        }).detach();
        while (rounds.load() < 20) {
          std::this_thread::yield();
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  unsetenv(kFolderVariable);
  std::filesystem::remove_all(folder);
}

}  // namespace

// The log folders and the clean-up after a login: what it removes (rotated
// files past the rotation, rotated files older than a week), what it never
// touches (the files being written, look-alike names, links, folders, zips,
// the mark file, anything below the folder), and one run at a time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "qor_commonlib/testing.h"
#include "qor_os_adapter/testing.h"
#include "zel_utils/log_business.h"
#include "zel_utils/public_util.h"
#include "zel_utils/testing.h"

namespace {

namespace fs = std::filesystem;
using commonutil::LogBusiness;

// The log folder lies one level below root_, so a test can place a file outside the folder being
// cleaned and still have it removed at the end.
class LogCleanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zel_log_clean_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    logs_ = root_ + "/logs";
    fs::create_directory(logs_);
    LogBusiness::SetLogPath(logs_);
    now_ = std::chrono::system_clock::now();
    // The clock is fixed at the same instant from which SetAge counts back, so a file's age does
    // not drift while a test runs.
    mirt_testing::UseManualClock(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch()).count()));
  }
  void TearDown() override {
    // The hold is released first, because a test that stopped early could leave a run blocked and
    // the wait below would then time out. The clock and the folder are given up only once no run
    // is working with them.
    commonutil::testing::HoldLogCleanUp(false);
    EXPECT_TRUE(commonutil::testing::WaitLogCleanUpIdle(10000));
    mirt_testing::UseRealClock();
    LogBusiness::SetLogPath("");
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // A file in the log folder whose contents last changed `ageHours` ago.
  std::string Make(const std::string& relative, int ageHours) {
    std::string path = logs_ + "/" + relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "line\n";
    // The age is set after writing, since writing itself moves the modification time to the
    // present.
    SetAge(path, ageHours);
    return path;
  }
  void SetAge(const std::string& path, int ageHours) {
    auto when = now_ - std::chrono::hours(ageHours);
    // The file clock may count from another epoch than the system clock, so only the distance from
    // now is carried over: for kOld that is about 192 hours back.
    auto fileTime = fs::file_time_type::clock::now() + (when - std::chrono::system_clock::now());
    fs::last_write_time(path, fileTime);
  }
  bool Present(const std::string& relative) const {
    std::error_code ignored;
    // symlink_status looks at the link itself, so a link counts as present whatever became of its
    // target.
    return fs::exists(fs::symlink_status(logs_ + "/" + relative, ignored));
  }
  void RunCleanUp() {
    LogBusiness::DoAsyncDelete(0);
    // DoAsyncDelete only starts the work, so the folder may be judged only after this wait.
    ASSERT_TRUE(commonutil::testing::WaitLogCleanUpIdle(10000));
  }

  std::string root_;
  std::string logs_;
  std::chrono::system_clock::time_point now_;
};

constexpr int kFresh = 1;
// 192 hours is a full day past the 168 hours of a week, which keeps the cases away from the exact
// limit.
constexpr int kOld = 8 * 24;  // beyond the week

TEST_F(LogCleanTest, RemovesRotatedFilesPastTheRotationOrOlderThanAWeek) {
  struct Case {
    const char* name;
    int ageHours;
    bool removed;
  };
  // All files lie in the folder together and face a single run. Four rows expect removal: .3 for
  // its age, and .7, .12 and engine.log.9 for their number although they are fresh. The log count
  // below has to match these four.
  const Case cases[] = {
      {"native_sdk.txt", kOld, false},        // being written, however old
      {"engine.log", kOld, false},
      {"native_sdk.txt.1", kFresh, false},
      {"native_sdk.txt.6", 6 * 24, false},    // within the week
      {"native_sdk.txt.3", kOld, true},
      {"native_sdk.txt.7", kFresh, true},     // the rotation keeps .1 to .6
      {"native_sdk.txt.12", kFresh, true},
      {"engine.log.9", kFresh, true},
      // Names that only look like rotated logs.
      {"native_sdk.txt.7x", kOld, false},
      {"native_sdk.txt.", kOld, false},
      {"notes.7", kOld, false},
      {".log.9", kOld, false},
      {"report.txt.bak", kOld, false},
      {"native_sdk.txt.-1", kOld, false},
      {"123_456.zip", kOld, false},            // a key-log zip
      {"native_sdk.txt.1.zip", kOld, false},
      {"mark_remove_failed.txt", kOld, false},
      {"sdk_abstract_log/old.log.9", kOld, false},  // below the folder
  };
  for (const Case& c : cases) Make(c.name, c.ageHours);
  commonlib_testing::LogCapture capture;
  RunCleanUp();
  for (const Case& c : cases) EXPECT_EQ(!c.removed, Present(c.name)) << c.name;
  EXPECT_EQ(4u, capture.count("log clean-up removed")) << "each removal is logged";
}

TEST_F(LogCleanTest, NeverFollowsOrRemovesALinkOrAFolder) {
  const std::string outside = root_ + "/outside.log.9";
  std::ofstream(outside) << "keep";
  SetAge(outside, kOld);
  // The link's name and its target's name both look like rotated files past the rotation, and the
  // target is old. By name and age alone either would be removed, so the file type has to decide.
  fs::create_symlink(outside, logs_ + "/native_sdk.txt.9");
  fs::create_directory(logs_ + "/folder.log.8");
  RunCleanUp();
  EXPECT_TRUE(fs::exists(outside)) << "the link's target is not touched";
  EXPECT_TRUE(Present("native_sdk.txt.9")) << "a link is not a regular file";
  EXPECT_TRUE(Present("folder.log.8"));
}

TEST_F(LogCleanTest, OneRunAtATimeAndNothingWithoutAFolder) {
  Make("a.log.9", kFresh);
  // With the first run held before it reads the folder, the second request is sure to arrive while
  // a run is active.
  commonutil::testing::HoldLogCleanUp(true);
  commonlib_testing::LogCapture capture;
  LogBusiness::DoAsyncDelete(0);
  LogBusiness::DoAsyncDelete(0);
  EXPECT_EQ(1u, capture.count("log clean-up already running"));
  EXPECT_TRUE(Present("a.log.9")) << "the held run has not read the folder";
  commonutil::testing::HoldLogCleanUp(false);
  ASSERT_TRUE(commonutil::testing::WaitLogCleanUpIdle(10000));
  EXPECT_FALSE(Present("a.log.9"));
  // The refused request is dropped, not queued: after the release there is still one start in the
  // log.
  EXPECT_EQ(1u, capture.count("log clean-up start"));

  LogBusiness::SetLogPath("");
  // Make writes through logs_, not through the library's setting, so the file lands in the former
  // log folder. A run that still remembered that folder would delete it.
  Make("b.log.9", kFresh);
  RunCleanUp();
  EXPECT_TRUE(Present("b.log.9"));
  // The folder is valid again, so the business type is all that can keep b.log.9 from being
  // removed.
  LogBusiness::SetLogPath(logs_);
  LogBusiness::DoAsyncDelete(3);
  ASSERT_TRUE(commonutil::testing::WaitLogCleanUpIdle(10000));
  EXPECT_TRUE(Present("b.log.9")) << "only business type 0 is known";
}

TEST_F(LogCleanTest, FoldersEndWithTheSeparator) {
  EXPECT_EQ(logs_ + "/", LogBusiness::GetLogPath());
  LogBusiness::SetLogPath(logs_ + "/");
  EXPECT_EQ(logs_ + "/", LogBusiness::GetLogPath());
  EXPECT_EQ(logs_ + "/sdk_abstract_log/", LogBusiness::GenerateLogPath("sdk_abstract_log"));
  EXPECT_TRUE(fs::is_directory(logs_ + "/sdk_abstract_log")) << "the folder is made";
  // These names would lead to the log folder itself, to its parent or through a further level, so
  // each gives an empty path.
  for (const char* kind : {"", ".", "..", "a/b", "../up"}) EXPECT_EQ("", LogBusiness::GenerateLogPath(kind)) << kind;
  LogBusiness::SetLogPath("");
  EXPECT_EQ("", LogBusiness::GetLogPath());
  EXPECT_EQ("", LogBusiness::GenerateLogPath("sdk_abstract_log")) << "never a folder at the root";
}

TEST(PublicUtilUrlEncode, KeepsUnreservedBytesAndEncodesTheRest) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  // Encoding works byte by byte with upper-case hex: the accented letter is two UTF-8 bytes and
  // becomes %C3%A9. A space becomes %20, not a plus sign, and a percent sign becomes %25 so that
  // decoding gives back the original text.
  const Case cases[] = {{"", ""},
                        {"Client-1.2_x~", "Client-1.2_x~"},
                        {"a b/c\\d", "a%20b%2Fc%5Cd"},
                        {"caf\xc3\xa9", "caf%C3%A9"},
                        {"50%*?", "50%25%2A%3F"}};
  for (const Case& c : cases) EXPECT_EQ(c.encoded, commonutil::PublicUtil::urlEncode(c.text)) << c.text;
}

}  // namespace

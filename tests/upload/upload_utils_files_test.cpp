// The uploaders' file helpers: zip lists of files and folders (read back with
// minizip's unzip), the folder walk, parents, sizes and the time text.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "qor_os_adapter/testing.h"
#include "upload/loginlogic_upload_utils.h"
#include "upload_road_fixture.h"

namespace {

using loginlogic::UploadUtils;
using upload_testing::ReadFile;
using upload_testing::WriteFile;
using upload_testing::ZipEntries;

// The tests lay out small trees of files under a fresh temporary folder, run the static helpers of
// UploadUtils on them and check what is returned or left on disk. SetUp creates the folder and
// keeps its path in root_, Make adds files below it, and TearDown deletes the tree. Archives are
// read back as a map from entry name to content, so a comparison covers both the naming and the
// bytes.
class UploadFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zel_upload_files_XXXXXX";
    // mkdtemp writes the chosen name over the six X in place, so the pattern has to be a writable
    // array and root_ can be set only after the call.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
  }
  void TearDown() override {
    // The time test switches to a manual clock; resetting it here restores the real one even when
    // that test fails.
    mirt_testing::UseRealClock();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string Make(const std::string& relative, const std::string& content) {
    std::string path = root_ + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, content);
    return path;
  }
  std::string root_;
};

TEST_F(UploadFilesTest, ZipListAddsFilesByNameAndFoldersFromTheirOwnName) {
  Make("t/a.txt", "alpha");
  Make("t/logs/day1/b.log", "bravo");
  Make("t/logs/day1/sub/c.log", "charlie");
  Make("t/logs/other.log", "not listed");
  // The bar separates the paths. The missing file and the empty item after the last bar are
  // skipped, and the call still returns 0.
  const std::string list = root_ + "/t/a.txt|" + root_ + "/t/missing.txt|" + root_ + "/t/logs/day1|";
  const std::string zip = root_ + "/out.zip";
  ASSERT_EQ(0, UploadUtils::ZipFileList(list, zip, 9));
  auto entries = ZipEntries(zip);
  EXPECT_EQ((std::map<std::string, std::string>{
                {"a.txt", "alpha"}, {"day1/b.log", "bravo"}, {"day1/sub/c.log", "charlie"}}),
            entries);

  // A folder given with its trailing separator is named the same way.
  ASSERT_EQ(0, UploadUtils::ZipFileList(root_ + "/t/logs/day1/", zip, -1));
  // This call wrote to the same zip path. Two entries show that the archive was replaced: an
  // appended one would still hold a.txt and give three.
  EXPECT_EQ(2u, ZipEntries(zip).size());
  EXPECT_EQ(1u, ZipEntries(zip).count("day1/sub/c.log"));
}

TEST_F(UploadFilesTest, AListOfNothingStillWritesAnEmptyArchive) {
  const std::string zip = root_ + "/empty.zip";
  EXPECT_EQ(0, UploadUtils::ZipFileList("|" + root_ + "/none|", zip, 9));
  EXPECT_TRUE(upload_testing::Exists(zip));
  EXPECT_TRUE(ZipEntries(zip).empty());
  // The missing output folder causes this failure, not the missing input, which the first call
  // accepted with 0.
  EXPECT_NE(0, UploadUtils::ZipFileList(root_ + "/none", root_ + "/no/such/folder/x.zip", 9))
      << "an archive that cannot be written is reported";
}

TEST_F(UploadFilesTest, DoCompressSkipsWhatIsMissingOrNotUtf8) {
  QOR_ZIP_HANDLE archive = zip_open((root_ + "/d.zip").c_str(), 0, nullptr);
  ASSERT_NE(nullptr, archive);
  // A result of 1 means the item was skipped; the archive stays usable, as x.txt is still added
  // below and the close returns 0.
  EXPECT_EQ(1, UploadUtils::doCompress(archive, root_ + "/missing", 9));
  EXPECT_EQ(1, UploadUtils::doCompress(archive, root_ + "/bad\xff\xfename", 9));
  EXPECT_EQ(0, UploadUtils::doCompress(archive, Make("x.txt", "x"), 9));
  EXPECT_EQ(0, zip_close(archive));
  EXPECT_EQ(1u, ZipEntries(root_ + "/d.zip").count("x.txt"));
}

TEST_F(UploadFilesTest, TheWalkListsEveryFileAndNeverFollowsALinkToAFolder) {
  Make("w/a.txt", "a");
  Make("w/deep/er/b.txt", "b");
  Make("w/caf\xc3\xa9/c.txt", "c");  // a UTF-8 name survives the UTF-16 round trip
  // The link points back to its own ancestor, so a walk that followed it would list a.txt again as
  // w/deep/loop/a.txt and keep descending.
  std::filesystem::create_directory_symlink(root_ + "/w", root_ + "/w/deep/loop");
  std::vector<std::string> files;
  UploadUtils::GetFilesInDir(root_ + "/w", files);
  // Directory order is not fixed, so the list is sorted before it is compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ((std::vector<std::string>{root_ + "/w/a.txt", root_ + "/w/caf\xc3\xa9/c.txt", root_ + "/w/deep/er/b.txt"}),
            files);

  std::vector<std::string> none;
  UploadUtils::GetFilesInDir("", none);
  EXPECT_TRUE(none.empty());
}

TEST_F(UploadFilesTest, ParentsSizesAndTests) {
  struct Case {
    const char* path;
    const char* parent;
  };
  // A trailing separator does not count as a level, so "/a/b/" and "/a/b" both give "/a". A name
  // without a separator comes back unchanged.
  const Case cases[] = {{"/a/b/", "/a"}, {"/a/b", "/a"}, {"/a/b/c.zip", "/a/b"}, {"name", "name"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(c.parent, UploadUtils::GetParentDir(c.path)) << c.path;

  EXPECT_EQ(0u, UploadUtils::GetFileSize(root_ + "/missing"));
  // 5000000000 is above the 32-bit limit of 4294967295; cut to 32 bits it would read 705032704.
  upload_testing::SparseFile(root_ + "/big.bin", 5000000000ull);
  EXPECT_EQ(5000000000ull, UploadUtils::GetFileSize(root_ + "/big.bin")) << "sizes beyond 32 bits";

  EXPECT_TRUE(UploadUtils::IsFileExist(root_ + "/big.bin"));
  EXPECT_FALSE(UploadUtils::IsFileExist(root_ + "/missing"));
  EXPECT_TRUE(UploadUtils::IsDirectory(root_));
  EXPECT_TRUE(UploadUtils::IsDirectory(root_ + "/missing/")) << "a trailing separator names a folder";
  EXPECT_FALSE(UploadUtils::IsDirectory(root_ + "/big.bin"));
}

TEST_F(UploadFilesTest, CopyFileByNameCopiesIntoTheTargetFolder) {
  Make("src/sdk_api_info.txt", "api");
  std::filesystem::create_directory(root_ + "/dst");
  UploadUtils::CopyFileByName(root_ + "/src/", root_ + "/dst/", "sdk_api_info.txt");
  EXPECT_EQ("api", ReadFile(root_ + "/dst/sdk_api_info.txt"));
  UploadUtils::CopyFileByName(root_ + "/src/", root_ + "/dst/", "absent.txt");
  EXPECT_FALSE(upload_testing::Exists(root_ + "/dst/absent.txt"));
}

TEST_F(UploadFilesTest, TheTimeTextIsTheLocalCalendarTime) {
  // The text uses local time, so the zone is fixed first; otherwise the hour would depend on the
  // machine.
  setenv("TZ", "UTC", 1);
  tzset();
  mirt_testing::UseManualClock(1709622489000ull);  // 2024-03-05 07:08:09 UTC
  EXPECT_EQ("2024_03_05_07_08_09", UploadUtils::GetTimeString());
}

}  // namespace

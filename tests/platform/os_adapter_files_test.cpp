// The file calls of the OS adapter: folder scans in byte order with the name
// leading each entry, removals that a test makes fail as on Windows with 32,
// copies, sizes, folders and the per-thread last error.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {

// Gives each test a fresh folder of its own, so that scans see only what the test made.
class MirtFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/zel_mirt_files_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
  }
  void TearDown() override {
    // Forced failures are kept by file name outside the fixture and would reach into later tests.
    mirt_testing::ClearRemoveFailures();
    std::error_code ignored;
    // The overload with an error code does not throw when the removal fails.
    std::filesystem::remove_all(root_, ignored);
  }
  // Creates the file or replaces its content. The temporary stream closes at the end of its
  // statement, so the bytes are written out before the path is returned.
  std::string Make(const std::string& name, const std::string& content = "x") {
    std::string path = root_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Copies the names into strings before the list is released, since the entries must not be read
  // after that. A scan that fails with -1 skips the loop and yields no names.
  std::vector<std::string> Scan(MIRT_SCANDIR_FILTER filter) {
    MIRT_DIRENT** list = nullptr;
    int count = MIRT_ScanDir(root_.c_str(), &list, filter, 0);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      // The entry is read through its leading name pointer, as the callers do.
      names.push_back(*reinterpret_cast<char**>(list[i]));
    }
    MIRT_DestoryNameList(list, count);
    return names;
  }
  std::string root_;
};

// Looks for .zip anywhere in the name, not just at its end, which is why _x.zip.part is kept
// below.
int KeepZips(const MIRT_DIRENT* entry) { return std::strstr(entry->d_name, ".zip") != nullptr ? 1 : 0; }

TEST_F(MirtFilesTest, ScanKeepsWhatTheFilterKeepsInByteOrder) {
  static_assert(offsetof(MIRT_DIRENT, d_name) == 0, "the name pointer leads the entry");
  // In byte order B (0x42) comes before _ (0x5F), a (0x61), b (0x62) and the UTF-8 lead byte 0xC3.
  // Comparing as signed characters would put the last one first, and ignoring case would put a_9
  // before B_1.
  for (const char* name : {"b_2.zip", "B_1.zip", "a_9.zip", "notes.txt", "_x.zip.part", "\xc3\xa9_1.zip"}) Make(name);
  EXPECT_EQ((std::vector<std::string>{"B_1.zip", "_x.zip.part", "a_9.zip", "b_2.zip", "\xc3\xa9_1.zip"}),
            Scan(KeepZips));
  std::vector<std::string> all = Scan(nullptr);
  // Six files and the two dot entries make eight; the dot (0x2E) sorts before the first characters
  // of the files.
  EXPECT_EQ(8u, all.size()) << "without a filter every entry, . and .. too";
  EXPECT_EQ(".", all[0]);

  // Starts as a bogus non-null pointer to show that a failed scan resets it to null, so that
  // releasing the list afterwards is harmless.
  MIRT_DIRENT** list = reinterpret_cast<MIRT_DIRENT**>(0x1);
  EXPECT_EQ(-1, MIRT_ScanDir((root_ + "/missing").c_str(), &list, nullptr, 0));
  EXPECT_EQ(nullptr, list);
  EXPECT_EQ(ENOENT, MIRT_GetLastErr());
  MIRT_DestoryNameList(nullptr, 0);
}

TEST_F(MirtFilesTest, ARemovalMadeToFailReportsThirtyTwoPerName) {
  std::string held = Make("123_456.zip");
  std::string free = Make("123_789.zip");
  // Takes the bare file name, although the removal is asked for with the full path. The second
  // file has another name and is removed normally.
  mirt_testing::FailRemoveAsInUse("123_456.zip");
  EXPECT_NE(0, MIRT_Remove(held.c_str()));
  EXPECT_EQ(32, MIRT_GetLastErr());
  EXPECT_EQ(32, MIRT_GetLastSocketErr());
  EXPECT_EQ(1, MIRT_IsFileExist(held.c_str()));
  EXPECT_EQ(0, MIRT_Remove(free.c_str()));
  EXPECT_EQ(0, MIRT_IsFileExist(free.c_str()));
  EXPECT_NE(0, MIRT_Remove(free.c_str()));
  EXPECT_EQ(ENOENT, MIRT_GetLastErr()) << "other failures carry the system's error";
  // The last error belongs to the thread that failed.
  int otherThreadError = -1;
  // Joined at once, so the result can be read without a lock. The new thread has had no failure
  // and reads 0, not the ENOENT of the test's thread.
  std::thread([&] { otherThreadError = MIRT_GetLastErr(); }).join();
  EXPECT_EQ(0, otherThreadError);
  mirt_testing::ClearRemoveFailures();
  // The refused removal left the file in place, so it succeeds once the failure is lifted.
  EXPECT_EQ(0, MIRT_Remove(held.c_str()));
}

TEST_F(MirtFilesTest, CopySizeFolderAndOpen) {
  // 70000 bytes are more than one 64 KiB block, so the copy must go on past a first read of that
  // size. The target already holds "old" and must be replaced.
  std::string source = Make("src.txt", std::string(70000, 's'));
  std::string target = root_ + "/dst.txt";
  Make("dst.txt", "old");
  EXPECT_EQ(0, MIRT_CopyFile(source.c_str(), target.c_str()));
  uint32_t size = 0;
  EXPECT_EQ(0, MIRT_GetFileSize(target.c_str(), &size));
  EXPECT_EQ(70000u, size);
  EXPECT_NE(0, MIRT_CopyFile((root_ + "/missing").c_str(), target.c_str()));
  EXPECT_NE(0, MIRT_CopyFile(root_.c_str(), target.c_str())) << "a folder is not copied";
  EXPECT_NE(0, MIRT_GetFileSize((root_ + "/missing").c_str(), &size));

  std::string big = root_ + "/big.bin";
  Make("big.bin", "");
  // Sets the length without writing the data. Cut to 32 bits, 5000000000 would read as 705032704,
  // so the expected 0xFFFFFFFF tells clamping from wrapping.
  ASSERT_EQ(0, truncate(big.c_str(), 5000000000LL));
  EXPECT_EQ(0, MIRT_GetFileSize(big.c_str(), &size));
  EXPECT_EQ(0xFFFFFFFFu, size) << "a size beyond 32 bits reads as the largest";
  MIRT_STAT info;
  ASSERT_EQ(0, MIRT_Stat(big.c_str(), &info));
  EXPECT_EQ(5000000000ull, info.st_size);

  std::string folder = root_ + "/made";
  EXPECT_EQ(0, MIRT_MkDir(folder.c_str(), 0755));
  // A folder that already exists counts as a failure, so callers cannot take a non-zero result to
  // mean that it is absent.
  EXPECT_NE(0, MIRT_MkDir(folder.c_str(), 0755));
  EXPECT_EQ(1, MIRT_IsFileExist(folder.c_str()));
  EXPECT_NE(0, MIRT_MkDir((root_ + "/a/b").c_str(), 0755)) << "the parent must exist";

  MIRT_FILE* file = MIRT_Fopen((root_ + "/mark_remove_failed.txt").c_str(), "w+");
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(0, MIRT_Fclose(file));
  EXPECT_EQ(1, MIRT_IsFileExist((root_ + "/mark_remove_failed.txt").c_str()));
  EXPECT_EQ(nullptr, MIRT_Fopen((root_ + "/no/x").c_str(), "r"));
  // Closing null is accepted here, while the C library's fclose leaves it undefined.
  EXPECT_EQ(0, MIRT_Fclose(nullptr));
}

}  // namespace

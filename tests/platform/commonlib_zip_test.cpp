// Zip archives over minizip, read back with minizip's unzip: entry names, the
// base name for an empty entry name, a fresh archive on every open, a null
// archive failing every call, and a failed archive leaving no file behind.
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "qor_commonlib/zip.h"

namespace {

// Returns name and content of each entry. A file that can't be opened gives an empty map, and a
// read that breaks off gives a partial one, so the caller's comparison fails in either case. The
// map sorts by name, so the order inside the archive is not checked, and a repeated name would
// keep its last content.
std::map<std::string, std::string> Entries(const std::string& path) {
  std::map<std::string, std::string> entries;
  unzFile archive = unzOpen64(path.c_str());
  if (archive == nullptr) return entries;
  for (int more = unzGoToFirstFile(archive); more == UNZ_OK; more = unzGoToNextFile(archive)) {
    char name[512] = {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) break;
    if (unzOpenCurrentFile(archive) != UNZ_OK) break;
    std::string bytes;
    char buffer[8192];
    int got = 0;
    while ((got = unzReadCurrentFile(archive, buffer, sizeof(buffer))) > 0) bytes.append(buffer, static_cast<size_t>(got));
    // minizip reports a wrong checksum when the entry is closed, and just for entries read to
    // their end, which is why the loop above reads until nothing is left.
    EXPECT_EQ(UNZ_OK, unzCloseCurrentFile(archive)) << "the CRC of " << name << " checks";
    entries[name] = bytes;
  }
  unzClose(archive);
  return entries;
}

class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X letters in place, so this must be a writable array and not a pointer
    // to a literal.
    char pattern[] = "/tmp/zel_zip_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
  }
  void TearDown() override {
    // With an error code remove_all reports failure there instead of throwing out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string Make(const std::string& name, const std::string& content) {
    std::string path = root_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the content is on file
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string root_;
};

TEST_F(ZipTest, EntriesKeepTheirNamesAndBytesAtEveryLevel) {
  std::string noise;
  // The largest product, 199999 * 7919, is about 1.58 billion and still fits a 32-bit int. The
  // factor is odd, so each run of 256 bytes contains all byte values, zero included.
  for (int i = 0; i < 200000; ++i) noise.push_back(static_cast<char>((i * 7919) % 256));
  std::string a = Make("a.log", std::string(100000, 'a'));
  std::string b = Make("b.bin", noise);
  std::string empty = Make("empty.txt", "");
  // -1 is zlib's default level, 0 stores without compression, and 42 lies outside zlib's range but
  // must still give a readable archive.
  for (int level : {-1, 0, 1, 9, 42}) {
    const std::string zip = root_ + "/levels.zip";
    int err = -1;
    QOR_ZIP_HANDLE archive = zip_open(zip.c_str(), 0, &err);
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(0, err);
    EXPECT_EQ(0, zip_add(archive, a.c_str(), "day1/sub/a.log", level));
    EXPECT_EQ(0, zip_add(archive, b.c_str(), "", level)) << "an empty entry name keeps the base name";
    EXPECT_EQ(0, zip_add(archive, empty.c_str(), nullptr, level));
    // The refused adds must leave no trace: the comparison below would show an entry "m" or
    // "folder".
    EXPECT_NE(0, zip_add(archive, (root_ + "/missing").c_str(), "m", level));
    EXPECT_NE(0, zip_add(archive, root_.c_str(), "folder", level)) << "only files are added";
    EXPECT_EQ(0, zip_close(archive)) << "a missing file does not break the archive";
    EXPECT_EQ((std::map<std::string, std::string>{
                  {"day1/sub/a.log", std::string(100000, 'a')}, {"b.bin", noise}, {"empty.txt", ""}}),
              Entries(zip))
        << "level " << level;
  }
}

TEST_F(ZipTest, OpenWritesAnewAndANullArchiveFailsEveryCall) {
  const std::string zip = root_ + "/again.zip";
  std::string first = Make("first.txt", "1");
  std::string second = Make("second.txt", "2");
  QOR_ZIP_HANDLE archive = zip_open(zip.c_str(), 0, nullptr);
  ASSERT_EQ(0, zip_add(archive, first.c_str(), "", 9));
  ASSERT_EQ(0, zip_close(archive));
  // Opening the same path again must discard the first archive, so "first.txt" may not reappear.
  archive = zip_open(zip.c_str(), 0, nullptr);
  ASSERT_EQ(0, zip_add(archive, second.c_str(), "", 9));
  ASSERT_EQ(0, zip_close(archive));
  EXPECT_EQ((std::map<std::string, std::string>{{"second.txt", "2"}}), Entries(zip));

  int err = 0;
  QOR_ZIP_HANDLE none = zip_open((root_ + "/no/such/dir/x.zip").c_str(), 0, &err);
  EXPECT_EQ(nullptr, none);
  EXPECT_NE(0, err);
  // A caller that overlooks a failed open gets an error from each later call instead of a crash.
  EXPECT_NE(0, zip_add(none, first.c_str(), "", 9));
  EXPECT_NE(0, zip_close(none));
  EXPECT_EQ(nullptr, zip_open(nullptr, 0, &err));
  EXPECT_EQ(nullptr, zip_open("", 0, nullptr));
}

TEST_F(ZipTest, AnArchiveIsInPlaceOnlyOnceClosed) {
  const std::string zip = root_ + "/late.zip";
  Make("late.zip", "the older archive");
  std::string file = Make("f.txt", "f");
  QOR_ZIP_HANDLE archive = zip_open(zip.c_str(), 0, nullptr);
  ASSERT_EQ(0, zip_add(archive, file.c_str(), "", 9));
  // Read after an entry was added but before the close, when the path must still hold the older
  // content.
  std::ifstream before(zip, std::ios::binary);
  EXPECT_EQ("the older archive", std::string((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>()))
      << "a reader never sees half an archive";
  ASSERT_EQ(0, zip_close(archive));
  EXPECT_EQ(1u, Entries(zip).size());
  // No ".part" file may remain beside the archive once it is closed.
  EXPECT_FALSE(std::filesystem::exists(zip + ".part"));
}

}  // namespace

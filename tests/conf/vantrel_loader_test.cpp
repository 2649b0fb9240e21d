// Loading the presence IM library by its Windows name: an in-process library
// first, else the one file beside the binary that holds the loader, with the
// loader's error text masked.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "win32compat/dynlib.h"
#include "win32compat/testing.h"

namespace {

namespace fs = std::filesystem;

// Never called: the two functions only supply distinct addresses, by which the lookups can be told
// apart.
void EntryA() {}
void EntryB() {}

// Each case gets a new folder of its own. The folder override and the installed library belong to
// the whole process, so both are withdrawn after each case, even when it failed halfway.
class VantrelLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/zel_loader_test_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder_ = pattern;
  }
  void TearDown() override {
    win32compat_testing::SetModuleFolder(std::nullopt);
    win32compat_testing::RemoveInProcessLibrary("stand_in.dll");
    // With an error code remove_all does not throw on a file system error, so a failed clean-up
    // cannot fail the case.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string folder_;
};

TEST_F(VantrelLoaderTest, AnInProcessLibraryIsServedFirstAndOutlivesItsRemoval) {
  // The count goes up by one for the handle given out. The failed second load adds nothing, and
  // the first FreeLibrary brings it back. FreeLibrary returns non-zero on success and 0 for a null
  // or already released handle.
  const int openBefore = win32compat_testing::OpenLibraryHandles();
  win32compat_testing::InstallInProcessLibrary("stand_in.dll", {{"EntryA", &EntryA}, {"EntryB", &EntryB}});
  HMODULE module = LoadLibrary("stand_in.dll");
  ASSERT_NE(nullptr, module);
  win32compat_testing::RemoveInProcessLibrary("stand_in.dll");
  EXPECT_EQ(&EntryA, GetProcAddress(module, "EntryA")) << "a handle given out keeps its table";
  EXPECT_EQ(&EntryB, GetProcAddress(module, "EntryB"));
  EXPECT_EQ(nullptr, GetProcAddress(module, "EntryC"));
  EXPECT_EQ(nullptr, LoadLibrary("stand_in.dll")) << "removed: looked for on disk, where it is not";
  EXPECT_EQ(openBefore + 1, win32compat_testing::OpenLibraryHandles());
  EXPECT_NE(0, FreeLibrary(module));
  EXPECT_EQ(0, FreeLibrary(module)) << "a released handle is unknown";
  EXPECT_EQ(nullptr, GetProcAddress(module, "EntryA"));
  EXPECT_EQ(openBefore, win32compat_testing::OpenLibraryHandles());
  EXPECT_EQ(0, FreeLibrary(nullptr));
}

TEST_F(VantrelLoaderTest, TheFileOnDiskIsTheOneBesideTheBinary) {
  // The binary that holds the loader: this program, or the layer's own shared
  // library in a tree of shared layers.
  Dl_info loader{};
  // dladdr returns 0 on failure and otherwise names the file that contains the given address. That
  // name may be relative or a link, so it is made canonical before its folder is compared.
  ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&win32compat::LibraryPathBesideModule), &loader));
  const fs::path binary = fs::canonical(loader.dli_fname);
  EXPECT_EQ((binary.parent_path() / "libqor_im_json.so").string(),
            win32compat::LibraryPathBesideModule("qor_im_json.dll"));
  win32compat_testing::SetModuleFolder(folder_);
  // The override replaces only the folder. The change from the .dll name to the lib prefix and .so
  // suffix stays the same.
  EXPECT_EQ(folder_ + "/libqor_im_json.so", win32compat::LibraryPathBesideModule("qor_im_json.dll"));
}

TEST_F(VantrelLoaderTest, AMissingFileFailsWithTheFolderMasked) {
  win32compat_testing::SetModuleFolder(folder_);
  EXPECT_EQ(nullptr, LoadLibrary("qor_im_json.dll"));
  // The text must still name the file that was missing, but not the folder it was looked for in.
  const std::string error = win32compat::GetLoadLibraryError();
  EXPECT_NE(std::string::npos, error.find("***/libqor_im_json.so")) << error;
  EXPECT_EQ(std::string::npos, error.find(folder_)) << error;
}

TEST_F(VantrelLoaderTest, ALibraryBesideTheBinaryIsOpenedByItsFullPath) {
  const fs::path someLibrary = "/usr/lib/x86_64-linux-gnu/libz.so.1";
  if (!fs::exists(someLibrary)) {
    GTEST_SKIP() << "no shared library at hand to copy";
  }
  fs::copy_file(someLibrary, fs::path(folder_) / "libqor_im_json.so");
  win32compat_testing::SetModuleFolder(folder_);
  HMODULE module = LoadLibrary("qor_im_json.dll");
  ASSERT_NE(nullptr, module) << win32compat::GetLoadLibraryError();
  // A symbol the copied library does export is found, and ImInit is not. The loader opens any
  // shared library; checking for the needed entry points is left to the client.
  EXPECT_NE(nullptr, GetProcAddress(module, "zlibVersion"));
  EXPECT_EQ(nullptr, GetProcAddress(module, "ImInit"));
  EXPECT_NE(0, FreeLibrary(module));
}

}  // namespace

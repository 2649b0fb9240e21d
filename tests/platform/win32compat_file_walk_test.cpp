// The Windows file calls over Linux: UTF-8/UTF-16 conversions at their edges,
// the existence and folder tests, and a folder search that reports links.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win32compat/fswalk.h"

namespace {

using win32compat::Utf16ToUtf8;
using win32compat::Utf8ToUtf16;

TEST(Win32FileWalk, ConversionsRoundTripAndRefuseBrokenText) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  // The texts use UTF-8 sequences of one, two, three and four bytes; the last becomes a surrogate
  // pair in UTF-16.
  const Case good[] = {{"", u""},
                       {"abc", u"abc"},
                       {"caf\xc3\xa9", u"caf\u00e9"},
                       {"\xe4\xb8\xad", u"\u4e2d"},
                       {"\xf0\x9f\x98\x80", u"\U0001F600"}};
  for (const Case& c : good) {
    std::u16string wide;
    ASSERT_TRUE(Utf8ToUtf16(c.utf8, &wide)) << c.utf8;
    EXPECT_EQ(c.utf16, wide);
    std::string back;
    ASSERT_TRUE(Utf16ToUtf8(wide, &back, 260));
    EXPECT_EQ(c.utf8, back);
  }
  // Lone bytes, truncated sequences, over-long forms and encoded surrogates.
  for (const std::string bad : {"\xff", "\xc3", "a\xe4\xb8", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
    // The preset text shows that a refused conversion clears its output instead of leaving the old
    // value there.
    std::u16string wide = u"left";
    EXPECT_FALSE(Utf8ToUtf16(bad, &wide));
    EXPECT_TRUE(wide.empty());
  }
  std::string out = "left";
  EXPECT_FALSE(Utf16ToUtf8(std::u16string(1, u'\xd800'), &out, 260)) << "an unpaired surrogate";
  EXPECT_TRUE(out.empty());
  // The limit counts bytes including the zero: 259 letters take 260 and fit, 260 letters take 261
  // and do not.
  EXPECT_TRUE(Utf16ToUtf8(std::u16string(259, u'a'), &out, 260));
  EXPECT_FALSE(Utf16ToUtf8(std::u16string(260, u'a'), &out, 260)) << "the name and its zero must fit";
}

TEST(Win32FileWalk, SearchReportsEveryEntryAndMarksLinks) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array, and
  // root may be taken from it only afterwards.
  char pattern[] = "/tmp/zel_fswalk_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string root = pattern;
  std::filesystem::create_directory(root + "/sub");
  std::ofstream(root + "/f.txt") << "f";
  std::filesystem::create_directory_symlink(root + "/sub", root + "/dirlink");
  std::filesystem::create_symlink(root + "/f.txt", root + "/filelink");
  std::u16string wideRoot;
  ASSERT_TRUE(Utf8ToUtf16(root + "/", &wideRoot));

  std::vector<win32compat::WideFindData> entries;
  ASSERT_TRUE(win32compat::WideFindAll(wideRoot, &entries));
  // Looks entries up by name, so the checks do not depend on the order in which the folder lists
  // them.
  auto find = [&](const std::u16string& name) {
    return std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; });
  };
  // The two dot entries count too: ".", "..", sub, f.txt, dirlink and filelink make six.
  ASSERT_EQ(6u, entries.size());
  ASSERT_NE(entries.end(), find(u"."));
  ASSERT_NE(entries.end(), find(u".."));
  EXPECT_TRUE(find(u"sub")->isDirectory);
  EXPECT_FALSE(find(u"sub")->isLink);
  EXPECT_FALSE(find(u"f.txt")->isDirectory);
  // isDirectory describes what the link points to, while isLink describes the entry itself, so a
  // link to a folder sets both. A caller that goes down on isDirectory alone would follow links
  // out of the tree.
  EXPECT_TRUE(find(u"dirlink")->isDirectory);
  EXPECT_TRUE(find(u"dirlink")->isLink);
  EXPECT_FALSE(find(u"filelink")->isDirectory);
  EXPECT_TRUE(find(u"filelink")->isLink);

  EXPECT_TRUE(win32compat::WideAccess(wideRoot + u"f.txt"));
  EXPECT_FALSE(win32compat::WideAccess(wideRoot + u"none"));
  EXPECT_FALSE(win32compat::WideAccess(u""));
  EXPECT_TRUE(win32compat::WideIsDirectory(wideRoot + u"sub"));
  EXPECT_FALSE(win32compat::WideIsDirectory(wideRoot + u"f.txt"));
  // The list still holds the six entries of the first search, so this also shows that a failed
  // search empties it.
  EXPECT_FALSE(win32compat::WideFindAll(wideRoot + u"none/", &entries));
  EXPECT_TRUE(entries.empty());
  std::filesystem::remove_all(root);
}

}  // namespace

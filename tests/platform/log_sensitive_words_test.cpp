// The sensitive-word table: words registered by their holders leave when the
// holder replaces them, shared words stay while anyone holds them, the matcher
// masks exactly the union of every occurrence, and permanent words are capped.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

using commonlib_testing::LogCapture;

namespace {

// The text after the header: the header ends with "] " after the source line.
std::string TextOf(const std::string& line) {
  size_t end = line.find(".cpp:");
  end = line.find("] ", end);
  return end == std::string::npos ? std::string() : line.substr(end + 2);
}

// What one line with `text` reads after the mask.
std::string Logged(const std::string& text) {
  LogCapture capture;
  QOR_LOG("m", LOG_LEVEL_ERROR) << text;
  const auto lines = capture.lines();
  return lines.size() == 1 ? TextOf(lines.front()) : "<" + std::to_string(lines.size()) + " lines>";
}

bool Masked(const std::string& word) { return Logged("[" + word + "]") == "[***]"; }

// The rule the table promises, spelled out the slow way: mark every byte of
// every occurrence, turn each marked run into "***", and repeat while a word
// holding '*' may have been formed again.
std::string NaiveMask(std::string text, const std::vector<std::string>& words) {
  bool anyWordHoldsMask = false;
  for (const std::string& word : words) anyWordHoldsMask |= word.find('*') != std::string::npos;
  for (;;) {
    std::vector<bool> marked(text.size(), false);
    bool any = false;
    for (const std::string& word : words) {
      for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        for (size_t i = 0; i < word.size(); ++i) marked[at + i] = true;
        any = true;
      }
    }
    if (!any) return text;
    std::string out;
    for (size_t i = 0; i < text.size();) {
      if (!marked[i]) {
        out += text[i++];
        continue;
      }
      while (i < text.size() && marked[i]) ++i;
      out += "***";
    }
    text = out;
    if (!anyWordHoldsMask) return text;
  }
}

class LogSensitiveWordsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* owner : {"login", "proxy", "first", "second", "naive", "held"}) {
      LogStream::SetSensitiveWords(owner, {});
    }
    commonlib_testing::ResetPermanentWordCap();
  }
};

TEST_F(LogSensitiveWordsTest, AnOwnerReplacingItsWordsKeepsTheTableBounded) {
  const size_t before = commonlib_testing::SensitiveWordCount();
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    LogStream::SetSensitiveWords("login", {"account-" + n, "password-" + n + "-Zq", "token-" + n});
    LogStream::SetSensitiveWords("proxy", {"proxy-" + n + ".example", "proxy-user-" + n});
    ASSERT_EQ(before + 5, commonlib_testing::SensitiveWordCount()) << "after login " << i;
  }
  EXPECT_TRUE(Masked("password-999-Zq"));
  EXPECT_TRUE(Masked("proxy-999.example"));
  EXPECT_FALSE(Masked("password-998-Zq")) << "a replaced value leaves the mask";
  EXPECT_FALSE(Masked("account-0"));

  // Words are counted once however often an owner names them; an empty list lets go.
  LogStream::SetSensitiveWords("login", {"dup-word", "dup-word", "", "x", "**"});
  EXPECT_EQ(before + 3, commonlib_testing::SensitiveWordCount());
  LogStream::SetSensitiveWords("login", {});
  LogStream::SetSensitiveWords("proxy", {});
  EXPECT_EQ(before, commonlib_testing::SensitiveWordCount());
  EXPECT_FALSE(Masked("dup-word"));
}

TEST_F(LogSensitiveWordsTest, ASharedWordStaysWhileAnotherHolderStillNamesIt) {
  LogStream::SetSensitiveWords("first", {"shared-10.1.2.3", "first-only-word"});
  LogStream::SetSensitiveWords("second", {"shared-10.1.2.3"});
  LogStream::AddSensitiveWord("for-good-and-held", 8);
  LogStream::SetSensitiveWords("held", {"for-good-and-held"});

  LogStream::SetSensitiveWords("first", {});
  EXPECT_TRUE(Masked("shared-10.1.2.3")) << "the second holder still has it";
  EXPECT_FALSE(Masked("first-only-word"));
  LogStream::SetSensitiveWords("second", {"something-else"});
  EXPECT_FALSE(Masked("shared-10.1.2.3"));

  LogStream::SetSensitiveWords("held", {});
  EXPECT_TRUE(Masked("for-good-and-held")) << "a permanent word never leaves";
}

// Overlapping, nested and touching words of different owners, checked against
// the naive rule for a few thousand generated cases. The letters x, y, z and '*'
// appear nowhere in the line header, so only the text can match.
TEST_F(LogSensitiveWordsTest, MaskingCoversTheUnionOfOverlappingWordsAsTheNaiveRuleDoes) {
  struct Case {
    std::vector<std::string> first;
    std::vector<std::string> second;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {{"xyzxy"}, {"zxyzz"}, "-xyzxyzz-", "-***-"},            // overlapping, from two owners
      {{"xyyyyx"}, {"yy"}, "-xyyyyx-yy-xyy-", "-***-***-x***-"},  // nested and alone
      {{"xy"}, {"zz"}, "xyzzxy", "***"},                         // touching runs join
      {{"xyz", "xy"}, {"y"}, "xy y", "*** y"},                   // a prefix word; one letter is no word
      {{"z*"}, {}, "zz**", "******"},                            // a mask re-forms a word
  };
  for (const Case& c : cases) {
    LogStream::SetSensitiveWords("first", c.first);
    LogStream::SetSensitiveWords("second", c.second);
    EXPECT_EQ(c.expected, Logged(c.text)) << c.text;
  }
  LogStream::SetSensitiveWords("first", {});
  LogStream::SetSensitiveWords("second", {});

  std::mt19937 random(4711);
  const char alphabet[] = {'x', 'y', 'z', '*'};
  auto text = [&](size_t most) {
    std::string out(random() % (most + 1), ' ');
    for (char& c : out) c = alphabet[random() % (random() % 8 == 0 ? 4 : 3)];
    return out;
  };
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> words;
    for (size_t n = 1 + random() % 12; words.size() < n;) {
      std::string word = text(6);
      if (word.size() >= 2 && word.find_first_not_of('*') != std::string::npos) words.push_back(word);
    }
    LogStream::SetSensitiveWords("naive", words);
    const std::string line = "<" + text(40) + ">";
    ASSERT_EQ(NaiveMask(line, words), Logged(line)) << "round " << round << ", line " << line;
  }
}

TEST_F(LogSensitiveWordsTest, ReachingThePermanentCapIsLoggedOnceAndNeverDropsAHeldWord) {
  LogStream::SetSensitiveWords("held", {"held-word-under-cap"});
  commonlib_testing::SetPermanentWordCap(commonlib_testing::PermanentWordCount() + 2);
  LogCapture capture;
  for (const char* word : {"cap-word-1", "cap-word-2", "cap-word-3", "cap-word-4"}) {
    LogStream::AddSensitiveWord(word, 8);
  }
  LogStream::AddSensitiveWord("held-word-under-cap", 8);
  EXPECT_EQ(1u, capture.count("sensitive word table full: "));
  EXPECT_TRUE(capture.contains("[WARN] [")) << capture.lines().front();
  EXPECT_TRUE(Masked("cap-word-1"));
  EXPECT_TRUE(Masked("cap-word-2"));
  EXPECT_FALSE(Masked("cap-word-3")) << "beyond the cap";
  EXPECT_TRUE(Masked("held-word-under-cap")) << "still held by its owner";

  // Holders are not capped: they replace their words rather than add to them.
  LogStream::SetSensitiveWords("login", {"owner-word-at-cap"});
  EXPECT_TRUE(Masked("owner-word-at-cap"));
  EXPECT_EQ(1u, capture.count("sensitive word table full: "));
}

}  // namespace

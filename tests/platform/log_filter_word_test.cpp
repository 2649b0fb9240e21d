// FilterWord: deterministic masks that never show a secret.
#include <gtest/gtest.h>

#include <string>

#include "qor_commonlib/log_stream.h"

namespace {

// Checks the masks from two sides: a table fixes the exact output of individual rules, and a sweep
// over token lengths 1 to 300 bounds how much may show. Visible serves the sweep by counting the
// characters that are not a star, which is exact there because the tokens consist of letters only.
size_t Visible(const std::string& masked) {
  size_t n = 0;
  for (char c : masked) n += (c != '*');
  return n;
}

}  // namespace

// For rule 8, 16 characters show 16 / 4 = 4, two at each end, and 7 characters show none. Rule 2
// shows two of the five in "alice", so the quarter limit below does not hold for it.
TEST(FilterWord, ExpectedMasksPerRule) {
  struct Case {
    int rule;
    const char* text;
    const char* masked;
  };
  const Case cases[] = {
      {8, "abcdefghijklmnop", "ab************op"},
      {8, "abcdefg", "*******"},
      {8, "x", "*"},
      {0, "app-id-0123456789", "ap*************89"},
      {2, "alice", "a***e"},
      {2, "al", "**"},
      {1, "user0012345", "us*******45"},
      {11, "13812345678", "13*******78"},
      {10, "acct", "****"},
      {3, "192.168.10.23", "192.*.*.23"},
      {6, "2001:db8:0:0:1:2:3:4", "2001:*:4"},
      {7, "proxy.corp.example", "pro************ple"},
      {4, "/home/alice/certs/ca.pem", "***/ca.pem"},
      {4, "C:\\Users\\alice\\ca.pem", "***\\ca.pem"},
      {13, "alice@example.com", "a****@example.com"},
      {14, "https://h.example.com/path?ticket=T0KEN", "https://h.example.com/***"},
      {14, "https://10.1.2.3", "https://10.*.*.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(LogStream::FilterWord(c.text, c.rule), c.masked) << c.rule << " " << c.text;
}

// The range goes past the rules of the table at both ends, so unlisted numbers are covered too.
TEST(FilterWord, EmptyStaysEmptyForEveryRule) {
  for (int rule = -1; rule <= 20; ++rule) EXPECT_EQ(LogStream::FilterWord("", rule), "") << rule;
}

// A token must not be readable: for any length at most a quarter shows, and the
// hidden middle is never shorter than half the token.
TEST(FilterWord, TokensNeverShowMoreThanAQuarter) {
  for (size_t n = 1; n <= 300; ++n) {
    std::string token;
    for (size_t i = 0; i < n; ++i) token += static_cast<char>('a' + i % 26);
    for (int rule : {0, 8, 99}) {
      std::string masked = LogStream::FilterWord(token, rule);
      ASSERT_EQ(masked.size(), n);
      EXPECT_LE(Visible(masked) * 4, n) << n << " rule " << rule;
      // The cap matters from length 28 on, where a quarter would allow 7.
      EXPECT_LE(Visible(masked), 6u);
      if (n >= 8) {
        EXPECT_EQ(masked.find(token.substr(0, n / 2)), std::string::npos);
      }
    }
  }
}

TEST(FilterWord, IsDeterministic) {
  EXPECT_EQ(LogStream::FilterWord("sometoken-value-1", 8), LogStream::FilterWord("sometoken-value-1", 8));
}

// A log line is assembled from short pieces copied with overlapping fixed-size
// moves: every piece length around the move sizes must arrive byte for byte,
// and so must the header pieces taken from the caller (module, function, file).
#include <gtest/gtest.h>

#include <string>

#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

namespace {

// Distinct bytes at every position, so a shifted or repeated byte shows.
std::string Pattern(size_t length, char first) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char>(first + i % 26);
  return text;
}

TEST(LogPiecesTest, EveryPieceLengthArrivesIntactBetweenItsNeighbours) {
  commonlib_testing::ScopedLogLevel level(LOG_LEVEL_INFO);
  for (size_t length = 0; length <= 70; ++length) {
    SCOPED_TRACE(length);
    const std::string piece = Pattern(length, 'a');
    commonlib_testing::LogCapture capture;
    QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "<" << piece.c_str() << "|" << piece << ">";
    const auto lines = capture.lines();
    ASSERT_EQ(1u, lines.size());
    const std::string expected = "] <" + piece + "|" + piece + ">";
    ASSERT_GE(lines[0].size(), expected.size());
    EXPECT_EQ(expected, lines[0].substr(lines[0].size() - expected.size()));
  }
}

TEST(LogPiecesTest, HeaderPiecesOfEveryLengthAreCopiedWhole) {
  commonlib_testing::ScopedLogLevel level(LOG_LEVEL_INFO);
  for (size_t length : {1u, 2u, 3u, 4u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 64u}) {
    SCOPED_TRACE(length);
    const std::string module = Pattern(length, 'A');
    const std::string file = "dir/" + Pattern(length, 'a') + ".cpp";
    commonlib_testing::LogCapture capture;
    LogStream::GetLogStream(module.c_str(), LOG_LEVEL_INFO, 0, file.c_str(), "int ns::Caller(int)", 12) << "x";
    const auto lines = capture.lines();
    ASSERT_EQ(1u, lines.size());
    const std::string expected = "] [" + module + "] [ns::Caller] [" + Pattern(length, 'a') + ".cpp:12] x";
    EXPECT_NE(std::string::npos, lines[0].find(expected)) << lines[0];
  }
}

}  // namespace

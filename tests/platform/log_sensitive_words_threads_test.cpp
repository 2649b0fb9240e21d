// Holders replacing their sensitive words while other threads write lines: a
// word held throughout is never written, a word a thread registered is masked in
// that thread's next line and written again once it let the word go, and the
// table ends with only what is still held.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

namespace {

constexpr int kLoggers = 4;
constexpr int kChurners = 2;
constexpr int kRoundsPerLogger = 300;
const std::string kHeld = "HeldSecret-7f3a9c";

std::string OwnWord(int logger) { return "OwnWord-" + std::to_string(logger) + "-b41e"; }

TEST(LogSensitiveWordsThreads, HoldersChangingWordsWhileOthersLogNeverLetAHeldWordThrough) {
  const size_t before = commonlib_testing::SensitiveWordCount();
  LogStream::SetSensitiveWords("held throughout", {kHeld});
  commonlib_testing::LogCapture capture;
  std::atomic<int> loggersLeft{kLoggers};

  std::vector<std::thread> threads;
  for (int c = 0; c < kChurners; ++c) {
    threads.emplace_back([&, c] {
      const std::string owner = "churn " + std::to_string(c);
      for (int i = 0; loggersLeft.load() > 0; ++i) {
        std::vector<std::string> words = {"churn-" + std::to_string(c) + "-" + std::to_string(i), "churn-shared"};
        if (i % 3 == 0) words.push_back(kHeld);  // shared with the holder, then let go again
        LogStream::SetSensitiveWords(owner, std::move(words));
        if (i % 5 == 0) LogStream::SetSensitiveWords(owner, {});
      }
      LogStream::SetSensitiveWords(owner, {});
    });
  }
  for (int t = 0; t < kLoggers; ++t) {
    threads.emplace_back([&, t] {
      const std::string own = OwnWord(t);
      const std::string owner = "logger " + std::to_string(t);
      for (int i = 0; i < kRoundsPerLogger; ++i) {
        LogStream::SetSensitiveWords(owner, {own});
        QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "registered " << t << " " << own << " " << kHeld;
        LogStream::SetSensitiveWords(owner, {});
        QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "released " << t << " " << own << " " << kHeld;
      }
      loggersLeft.fetch_sub(1);
    });
  }
  for (auto& thread : threads) thread.join();

  size_t released = 0;
  for (const std::string& line : capture.lines()) {
    ASSERT_EQ(std::string::npos, line.find(kHeld)) << line;
    for (int t = 0; t < kLoggers; ++t) {
      const std::string own = OwnWord(t);
      if (line.find("registered " + std::to_string(t) + " ") != std::string::npos) {
        ASSERT_EQ(std::string::npos, line.find(own)) << line;
      }
      if (line.find("released " + std::to_string(t) + " " + own + " ***") != std::string::npos) ++released;
    }
  }
  EXPECT_EQ(static_cast<size_t>(kLoggers * kRoundsPerLogger), released) << "every let-go word is written again";
  EXPECT_EQ(before + 1, commonlib_testing::SensitiveWordCount());
  LogStream::SetSensitiveWords("held throughout", {});
  EXPECT_EQ(before, commonlib_testing::SensitiveWordCount());
}

}  // namespace

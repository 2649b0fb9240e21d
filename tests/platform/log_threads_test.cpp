// Several threads logging at once: whole lines, none lost, masks applied, and
// configuration changes while lines are written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

namespace {

// Payload turns the thread number into a letter from 'a' on, so this has to stay at 26 or below.
constexpr int kThreads = 6;
constexpr int kLinesPerThread = 400;

// Unlike an object with a destructor, the folder is not removed by itself: each test detaches the
// log file and deletes the folder at its end.
std::filesystem::path FreshDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "w<thread>#<index>:" followed by a fixed filler, so a torn line shows.
std::string Payload(int thread, int index) {
  // Payload(1, 7) is "w1#7:" and 60 times 'b'. Each pair of numbers gives a different text, so a
  // set can hold them all.
  return "w" + std::to_string(thread) + "#" + std::to_string(index) + ":" + std::string(60, 'a' + thread);
}

}  // namespace

TEST(LogThreads, ConcurrentLinesArriveWholeInFileAndCapture) {
  auto dir = FreshDir("commonlib_log_threads");
  auto file = dir / "t.log";
  // The 2400 lines stay far below 5120 KB, so no rotation spreads them over two files.
  LogStream::UpdateLogConfig("native_sdk", file.c_str(), 5120, 2, LOG_LEVEL_INFO);
  commonlib_testing::LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The number is captured by value, since the loop changes t while the thread runs.
    threads.emplace_back([t] {
      for (int i = 0; i < kLinesPerThread; ++i) QOR_LOG("native_sdk", LOG_LEVEL_INFO) << Payload(t, i);
    });
  }
  for (auto& th : threads) th.join();
  // Information lines may still be buffered after the join.
  LogStream::Flush();

  std::set<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kLinesPerThread; ++i) expected.insert(Payload(t, i));
  }
  for (const auto& source : {ReadLines(file), capture.lines()}) {
    std::set<std::string> seen;
    for (const std::string& line : source) {
      size_t at = line.find("] w");
      ASSERT_NE(at, std::string::npos) << line;
      seen.insert(line.substr(at + 2));
    }
    // The size shows that no line came twice, which the set would hide; the set shows that none is
    // missing or torn.
    EXPECT_EQ(source.size(), expected.size());
    EXPECT_EQ(seen, expected);
  }
  LogStream::UpdateLogConfig("native_sdk", "", 0, 0, LOG_LEVEL_INFO);
  std::filesystem::remove_all(dir);
}

TEST(LogThreads, AWordRegisteredWhileOthersLogIsMaskedFromThenOn) {
  commonlib_testing::LogCapture capture;
  const std::string secret = "RaceSecret-42";
  std::atomic<bool> registered{false};
  std::atomic<bool> stop{false};
  std::atomic<int> linesAfter{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t) {
    writers.emplace_back([&] {
      // Only lines started after registration are checked below: they carry "after".
      while (!stop.load()) {
        // The flag is read before the line starts. A thread that read false may still write after
        // the registration, masked or not, so "before" lines prove nothing and are not checked.
        bool after = registered.load();
        QOR_LOG("native_sdk", LOG_LEVEL_INFO) << (after ? "after " : "before ") << secret;
        if (after) linesAfter.fetch_add(1);
      }
    });
  }
  std::thread registrar([&] {
    // These words keep changing the table while the writers are using it.
    for (int i = 0; i < 50; ++i) LogStream::AddSensitiveWord("other-word-" + std::to_string(i), 0);
    LogStream::AddSensitiveWord(secret, 8);
    // Set only after the word is registered, so a writer that sees true must have its line masked.
    registered.store(true);
  });
  registrar.join();
  while (linesAfter.load() < 200) std::this_thread::yield();
  stop.store(true);
  for (auto& th : writers) th.join();
  for (const std::string& line : capture.lines()) {
    if (line.find("after ") != std::string::npos) {
      ASSERT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

TEST(LogThreads, ReconfiguringAndRotatingWhileThreadsLogKeepsLinesWholeAndFilesBounded) {
  auto dir = FreshDir("commonlib_log_rotate");
  // 4 KB for each file makes the writers rotate often, also while the path changes.
  LogStream::UpdateLogConfig("native_sdk", (dir / "a.log").c_str(), 4, 3, LOG_LEVEL_INFO);
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      // The remainder keeps the index at three digits or fewer, however long the thread runs.
      for (int i = 0; !stop.load(); ++i) QOR_LOG("native_sdk", LOG_LEVEL_INFO) << Payload(t, i % 1000);
    });
  }
  for (int round = 0; round < 20; ++round) {
    // Alternates between two names, so each file is left and opened again, with its older content
    // counting towards the limit.
    const char* name = (round % 2 == 0) ? "b.log" : "a.log";
    LogStream::UpdateLogConfig("native_sdk", (dir / name).c_str(), 4, 3, LOG_LEVEL_INFO);
    LogStream::Flush();
  }
  stop.store(true);
  for (auto& th : writers) th.join();
  // With the writers joined, this puts the last lines on disk before the folder is listed.
  LogStream::Flush();
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_LE(std::filesystem::file_size(entry.path()), 4u * 1024) << entry.path();
    // A torn line would leave a piece without the header end followed by the payload.
    for (const std::string& line : ReadLines(entry.path())) ASSERT_NE(line.find("] w"), std::string::npos) << line;
  }
  // Three files are a.log, a.log.1 and a.log.2.
  EXPECT_FALSE(std::filesystem::exists(dir / "a.log.3"));
  LogStream::UpdateLogConfig("native_sdk", "", 0, 0, LOG_LEVEL_INFO);
  std::filesystem::remove_all(dir);
}

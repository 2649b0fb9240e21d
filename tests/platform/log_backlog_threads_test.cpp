// Threads that log several megabytes faster than one flusher writes them: the
// buffers grow, then the loggers write the backlog themselves. Either way every
// line reaches the file once, whole, and in the order its thread wrote it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "qor_commonlib/log_stream.h"

namespace {

constexpr int kThreads = 4;
constexpr int kLinesPerThread = 4000;  // about 6 MiB in all, more than every buffer together

std::string Payload(int thread, int index) {
  return "b" + std::to_string(thread) + "#" + std::to_string(index) + ":" + std::string(300, 'a' + thread);
}

TEST(LogBacklog, LinesWrittenFasterThanTheFlusherArriveOnceWholeAndInThreadOrder) {
  const auto dir = std::filesystem::temp_directory_path() / ("log_backlog_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "backlog.log";
  LogStream::UpdateLogConfig("native_sdk", file.c_str(), 64 * 1024, 2, LOG_LEVEL_INFO);

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLinesPerThread; ++i) QOR_LOG("native_sdk", LOG_LEVEL_INFO) << Payload(t, i);
    });
  }
  for (auto& thread : threads) thread.join();
  LogStream::Flush();

  std::vector<int> next(kThreads, 0);
  std::ifstream in(file);
  int torn = 0;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("] b");
    if (at == std::string::npos) continue;  // another test's or the module's own line
    const int thread = line[at + 3] - '0';
    const size_t hash = line.find('#', at);
    const size_t colon = line.find(':', hash);
    if (thread < 0 || thread >= kThreads || hash == std::string::npos || colon == std::string::npos) {
      ++torn;
      continue;
    }
    const int index = std::stoi(line.substr(hash + 1, colon - hash - 1));
    EXPECT_EQ(next[thread], index) << "thread " << thread;
    next[thread] = index + 1;
    if (line.substr(colon + 1) != std::string(300, 'a' + thread)) ++torn;
  }
  EXPECT_EQ(0, torn);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(kLinesPerThread, next[t]) << "thread " << t;

  LogStream::UpdateLogConfig("native_sdk", "", 0, 0, LOG_LEVEL_INFO);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace

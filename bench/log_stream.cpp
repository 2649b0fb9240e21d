// Cost of one log line: filtered out, written to the buffered file, and written
// with sensitive words registered; single-threaded and from several threads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "qor_commonlib/log_stream.h"

namespace {

std::string BenchFile() {
  return (std::filesystem::temp_directory_path() / ("bench_log_stream_" + std::to_string(getpid()) + ".log"))
      .string();
}

void ConfigureFile() {
  static const std::string file = BenchFile();
  LogStream::UpdateLogConfig("native_sdk", file.c_str(), 5120, 2, LOG_LEVEL_INFO);
}

void BM_FilteredLine(benchmark::State& state) {
  ConfigureFile();
  for (auto _ : state) {
    QOR_LOG("native_sdk", LOG_LEVEL_DEBUG) << "not written " << 42;
  }
}
BENCHMARK(BM_FilteredLine);

void BM_InfoLineToFile(benchmark::State& state) {
  ConfigureFile();
  int i = 0;
  for (auto _ : state) {
    QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "command done, id = " << ++i << ", queue = " << 3;
  }
}
BENCHMARK(BM_InfoLineToFile)->Threads(1)->Threads(4);

void BM_InfoLineWithSensitiveWords(benchmark::State& state) {
  ConfigureFile();
  if (state.thread_index() == 0) {
    for (int w = 0; w < 20; ++w) LogStream::AddSensitiveWord("bench-secret-word-" + std::to_string(w), 8);
  }
  int i = 0;
  for (auto _ : state) {
    QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "command done, id = " << ++i << ", queue = " << 3;
  }
}
BENCHMARK(BM_InfoLineWithSensitiveWords);

}  // namespace

BENCHMARK_MAIN();

// Cost of one log line: filtered out, written to the buffered file, and written
// with 10 and with 1000 sensitive words registered (the cost of a line should
// not depend on the number of words); single-threaded and from several threads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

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

// Words of the kinds the module registers: tokens, accounts and addresses, from a
// fixed seed. Random tokens share many of their first letters with an ordinary
// line, so a matcher that tried every word at such a letter would show here.
std::vector<std::string> SensitiveWords(size_t count) {
  std::mt19937 random(20240501);
  const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::vector<std::string> words;
  for (size_t n = 0; n < count; ++n) {
    std::string word;
    switch (n % 3) {
      case 0:
        for (size_t i = 16 + random() % 17; i > 0; --i) word += letters[random() % (sizeof(letters) - 1)];
        break;
      case 1:
        word = "user" + std::to_string(random() % 100000) + "@corp.example";
        break;
      default:
        word = "10." + std::to_string(random() % 256) + "." + std::to_string(random() % 256) + "." +
               std::to_string(random() % 256);
        break;
    }
    words.push_back(word);
  }
  return words;
}

// One written line with state.range(0) words registered (by one holder, so each
// run replaces the words of the one before); 0 is the same line unmatched.
void BM_InfoLineWithSensitiveWords(benchmark::State& state) {
  ConfigureFile();
  LogStream::SetSensitiveWords("bench", SensitiveWords(static_cast<size_t>(state.range(0))));
  int i = 0;
  for (auto _ : state) {
    QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "command done, id = " << ++i << ", queue = " << 3
                                          << ", peer = 10.20.30.40, user = someone@corp.example";
  }
  LogStream::SetSensitiveWords("bench", {});
}
BENCHMARK(BM_InfoLineWithSensitiveWords)->Arg(0)->Arg(10)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();

// Zipping a folder of audio-dump-like files (100 MiB of seeded, partly
// predictable noise, as a recorded signal is) with UploadUtils::ZipFileList at
// levels 9 and -1, against zlib's compress2 of the same bytes already read into
// memory, at the same levels in the same run. The zip does the reading, the CRC
// and the archive framing on top of the same deflate work, so the two should
// stay within about 10% of each other; zipping holds the engine's thread or the
// main worker while it runs.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "upload/loginlogic_upload_utils.h"

namespace {

constexpr int kFiles = 10;
constexpr size_t kFileBytes = 10u * 1024u * 1024u;  // 10 x 10 MiB

// A dump-like signal: 16-bit samples of two slow tones plus seeded noise.
std::string DumpBytes(uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 900.0);
  std::string bytes(kFileBytes, '\0');
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const double t = static_cast<double>(i / 2);
    double sample = 6000.0 * std::sin(t * 0.031) + 2500.0 * std::sin(t * 0.0047) + noise(random);
    if (sample > 32767) sample = 32767;
    if (sample < -32768) sample = -32768;
    const auto value = static_cast<int16_t>(sample);
    bytes[i] = static_cast<char>(value & 0xFF);
    bytes[i + 1] = static_cast<char>((value >> 8) & 0xFF);
  }
  return bytes;
}

struct Corpus {
  std::string folder;
  std::string list;
  std::string zipPath;
  std::string memory;  // every file's bytes, in order
  Corpus() {
    // In memory where the system has a memory file system: the archive's
    // writes back to disk would otherwise land in whichever run comes next.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    folder = (base / ("bench_upload_zip_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder + "/dumps");
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = folder + "/dumps/audio_" + std::to_string(i) + ".bin";
      const std::string bytes = DumpBytes(1234u + static_cast<uint32_t>(i));
      std::ofstream(path, std::ios::binary) << bytes;
      memory += bytes;
    }
    list = folder + "/dumps|";
    zipPath = folder + "/dumps.zip";
  }
  ~Corpus() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Corpus& TheCorpus() {
  static Corpus corpus;
  return corpus;
}

void BM_ZipFileList(benchmark::State& state) {
  Corpus& corpus = TheCorpus();
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (loginlogic::UploadUtils::ZipFileList(corpus.list, corpus.zipPath, level) != 0) {
      state.SkipWithError("zip failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(corpus.memory.size()));
  state.counters["ratio"] = static_cast<double>(std::filesystem::file_size(corpus.zipPath)) /
                            static_cast<double>(corpus.memory.size());
}

void BM_Compress2(benchmark::State& state) {
  Corpus& corpus = TheCorpus();
  const int level = static_cast<int>(state.range(0));
  std::vector<Bytef> out(compressBound(static_cast<uLong>(corpus.memory.size())));
  uLongf outLength = 0;
  for (auto _ : state) {
    outLength = static_cast<uLongf>(out.size());
    if (compress2(out.data(), &outLength, reinterpret_cast<const Bytef*>(corpus.memory.data()),
                  static_cast<uLong>(corpus.memory.size()), level) != Z_OK) {
      state.SkipWithError("compress2 failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(corpus.memory.size()));
  state.counters["ratio"] = static_cast<double>(outLength) / static_cast<double>(corpus.memory.size());
}

// Each level's pair side by side, so that both see the same state of the machine.
BENCHMARK(BM_ZipFileList)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Compress2)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZipFileList)->Arg(-1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Compress2)->Arg(-1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

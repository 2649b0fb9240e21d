/*
 * Hands out random numbers from one shared generator, or from a test's script while one is set. A
 * mutex covers both, so threads draw one at a time.
 */
#include <mutex>
#include <random>
#include <vector>

#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {

struct RandomSource {
  std::mutex mutex;
  std::mt19937 engine{std::random_device{}()};
  std::vector<uint32_t> script;
  size_t next = 0;
};

// Never destroyed: timer callbacks may still draw numbers during process exit.
RandomSource& Source() {
  static RandomSource* source = new RandomSource;
  return *source;
}

}  // namespace

uint32_t MIRT_Random() {
  RandomSource& source = Source();
  std::lock_guard<std::mutex> lock(source.mutex);
  if (!source.script.empty()) {
    const uint32_t value = source.script[source.next];
    // Three values are read at index 0, 1, 2, then 0 again; the engine does not advance meanwhile.
    source.next = (source.next + 1) % source.script.size();
    return value;
  }
  return static_cast<uint32_t>(source.engine());
}

namespace mirt_testing {

void SetRandomSequence(std::vector<uint32_t> values) {
  RandomSource& source = Source();
  std::lock_guard<std::mutex> lock(source.mutex);
  source.script = std::move(values);
  // The old index could lie past the end of a shorter script.
  source.next = 0;
}

void SeedRandom(uint32_t seed) {
  RandomSource& source = Source();
  std::lock_guard<std::mutex> lock(source.mutex);
  source.script.clear();
  source.next = 0;
  source.engine.seed(seed);
}

}  // namespace mirt_testing

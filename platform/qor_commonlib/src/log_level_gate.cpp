// Which lines are formatted at all: the configured level, a level forced by
// tests, and whether any sink (file or capture) would receive the line.
#include <atomic>
#include <mutex>

#include "log_internal.h"
#include "qor_commonlib/log_stream.h"

namespace qor_commonlib_detail {
namespace {

constexpr int kNoForcedLevel = -1000;
constexpr int kGateClosed = -1;

struct LevelState {
  std::mutex mutex;
  int configured = LOG_LEVEL_INFO;
  int forced = kNoForcedLevel;
  std::atomic<int> gate{kGateClosed};
};

LevelState& Levels() {
  static LevelState* levels = new LevelState;  // never destroyed: lines may come during exit
  return *levels;
}

}  // namespace

bool LevelEnabled(int level) { return level <= Levels().gate.load(std::memory_order_relaxed); }

void RefreshLevelGate() {
  LevelState& levels = Levels();
  std::lock_guard<std::mutex> lock(levels.mutex);
  bool anySink = FileOutputActive() || CapturesActive();
  int level = levels.forced != kNoForcedLevel ? levels.forced : levels.configured;
  levels.gate.store(anySink ? level : kGateClosed, std::memory_order_relaxed);
}

void SetConfiguredLevel(int level) {
  {
    std::lock_guard<std::mutex> lock(Levels().mutex);
    Levels().configured = level;
  }
  RefreshLevelGate();
}

void SetForcedLevel(int level) {
  {
    std::lock_guard<std::mutex> lock(Levels().mutex);
    Levels().forced = level;
  }
  RefreshLevelGate();
}

void ClearForcedLevel() { SetForcedLevel(kNoForcedLevel); }

int CurrentLevel() {
  LevelState& levels = Levels();
  std::lock_guard<std::mutex> lock(levels.mutex);
  return levels.forced != kNoForcedLevel ? levels.forced : levels.configured;
}

bool ForcedLevel(int* level) {
  LevelState& levels = Levels();
  std::lock_guard<std::mutex> lock(levels.mutex);
  if (levels.forced == kNoForcedLevel) return false;
  *level = levels.forced;
  return true;
}

}  // namespace qor_commonlib_detail

void LogStream::UpdateLogConfig(const char* module, const char* logFile, int maxSizeKb, int fileCount, int level) {
  try {
    qor_commonlib_detail::ConfigureFileOutput(module, logFile, maxSizeKb, fileCount);
  } catch (...) {
    // A path that cannot be prepared leaves the previous output in place.
  }
  qor_commonlib_detail::SetConfiguredLevel(level);
}

void LogStream::Flush() { qor_commonlib_detail::FlushFileOutput(); }

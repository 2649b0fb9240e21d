// Test controls of qor_commonlib: a log capture, a forced log level, the
// failure hooks of the cipher calls and the latest analysis records.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace commonlib_testing {

// Collects every line written while it lives, exactly as the file would get it
// (sensitive words already masked, no trailing newline). Lines from any thread.
// Several captures may live at once; each sees every line.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  // The lines written on the calling thread only: what an operation running
  // there logged, without the lines other threads of the process wrote meanwhile.
  std::vector<std::string> linesFromThisThread() const;
  bool contains(std::string_view text) const;   // some line holds `text`
  size_t count(std::string_view text) const;    // lines that hold `text`
  void clear();

  void append(std::string_view line);  // called by the logging path

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<std::thread::id> writers_;  // the thread of each line
};

// The highest level written, overriding UpdateLogConfig until reset.
void ForceLogLevel(int level);
void ResetLogLevel();

// Forces a level for its lifetime and restores the previous state after.
class ScopedLogLevel {
 public:
  explicit ScopedLogLevel(int level);
  ~ScopedLogLevel();
  ScopedLogLevel(const ScopedLogLevel&) = delete;
  ScopedLogLevel& operator=(const ScopedLogLevel&) = delete;

 private:
  bool hadForced_;
  int previous_;
};

// Writes the buffered lines of the log file now.
void FlushLog();

// ---- sensitive words (log_stream.h) ----
// Words masked now: the distinct words of every owner and the permanent ones.
size_t SensitiveWordCount();
// Words added for good with AddSensitiveWord, and their cap.
size_t PermanentWordCount();
constexpr size_t kPermanentSensitiveWordCap = 4096;
// Sets the cap (below the words already added, every later one is refused) and
// re-arms the one line that reports reaching it; Reset restores the default.
void SetPermanentWordCap(size_t cap);
void ResetPermanentWordCap();

// QOR_CRYPT_GetblockSize returns `size` (0 included) until reset.
void ForceCipherBlockSize(int size);
void ResetCipherBlockSize();
// The next `times` calls of QOR_CPYPT_RealRandom fail (-1: every call until reset);
// a failing call leaves the buffer zero-filled.
void FailRealRandom(int times);
void ResetRealRandom();
// Both of the above back to normal.
void ResetCryptHooks();

// ---- analysis records (intelligent_analyse.h) ----
// One IntelligentAnalyseDoStubToLog call as it was made, its text formatted.
struct AnalyseRecord {
  std::string module;
  std::string category;
  int level = 0;
  std::string function;
  std::string text;
};
// The latest records, oldest first; only the last kKeptAnalyseRecords are kept.
constexpr size_t kKeptAnalyseRecords = 64;
std::vector<AnalyseRecord> AnalyseRecords();
void ClearAnalyseRecords();

// ---- the block notice limit (block_notify.h) ----
// The last value of UpdateBlockNotifyMaxCount (start: 0) and the number of calls.
int LastBlockNotifyMaxCount();
unsigned long BlockNotifyMaxCountCalls();
void ResetBlockNotifyMaxCount();

}  // namespace commonlib_testing

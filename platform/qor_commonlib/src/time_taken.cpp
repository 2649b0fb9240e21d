/*
 * Measures how long a stage lasts between a start and a finish call, and logs the result in
 * milliseconds. Both calls meet in one process-wide map of open stages, keyed by category and name
 * and guarded by one mutex, so a stage may finish on another thread than it began on.
 */
#include "qor_commonlib/time_taken.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "qor_commonlib/log_stream.h"

namespace qor_commonlib {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex& stagesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, Clock::time_point>& openStages() {
  static std::map<std::string, Clock::time_point> stages;
  return stages;
}

std::string stageKey(const char* category, const char* name) {
  return std::string(category != nullptr ? category : "") + "/" + (name != nullptr ? name : "");
}

}  // namespace

void TimeTakenStartSub(int enable, const char* category, const char* name) {
  if (enable == 0) {
    return;
  }
  std::lock_guard<std::mutex> lock(stagesMutex());
  // Starting a stage that is still open overwrites its time, so the finish measures from the
  // latest start.
  openStages()[stageKey(category, name)] = Clock::now();
}

void TimeTakenFinishSub(int enable, const char* category, const char* name) {
  if (enable == 0) {
    return;
  }
  // Stays -1 when no matching start is open, and the log line then reads "-1 ms".
  long long elapsedMs = -1;
  {
    std::lock_guard<std::mutex> lock(stagesMutex());
    auto found = openStages().find(stageKey(category, name));
    if (found != openStages().end()) {
      elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - found->second).count();
      // Removing the entry makes a second finish without a new start report -1.
      openStages().erase(found);
    }
  }
  QOR_LOG("qor_commonlib", LOG_LEVEL_INFO) << "time taken [" << (category != nullptr ? category : "") << "]["
                                           << (name != nullptr ? name : "") << "]: " << elapsedMs << " ms";
}

}  // namespace qor_commonlib

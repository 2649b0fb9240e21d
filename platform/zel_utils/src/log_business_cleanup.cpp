// The clean-up of old log files after a login. It runs on a thread of its own so
// that the login never waits for the disk, one run at a time, and it is bounded:
// one folder level, a fixed number of entries. Every decision is taken on the
// entry itself (fstatat without following links, unlinkat in the same opened
// folder), so a link or a renamed folder cannot send a removal elsewhere.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "qor_commonlib/log_stream.h"
#include "qor_os_adapter/mirt.h"
#include "zel_utils/log_business.h"
#include "zel_utils/testing.h"
#include "zel_utils_log.h"

namespace commonutil {

namespace {

// The number of files the log rotation keeps (name, name.1 ... name.6): higher
// numbers are left-overs of a larger rotation.
constexpr unsigned long kRotatedFileCount = 7;
constexpr int64_t kMaxAgeSeconds = 7 * 24 * 3600;
// Enough for any log folder; a folder with more entries is cleaned in later runs.
constexpr int kMaxEntriesPerRun = 10000;
constexpr const char* kMarkFileName = "mark_remove_failed.txt";

struct CleanUpState {
  std::mutex mutex;
  std::condition_variable changed;
  bool running = false;
  bool held = false;
};

CleanUpState& State() {
  static auto* state = new CleanUpState;  // the thread may outlive the statics
  return *state;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "<stem>.log.N" or "<stem>.txt.N" with a non-empty stem and N all digits:
// true with N. Anything else, however close, is not a rotated log.
bool ParseRotatedName(const std::string& name, unsigned long* number) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 >= name.size()) return false;
  const std::string digits = name.substr(dot + 1);
  if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::string base = name.substr(0, dot);
  if (!(EndsWith(base, ".log") || EndsWith(base, ".txt")) || base.size() <= 4) return false;
  *number = std::stoul(digits);
  return true;
}

void RemoveEntry(int folder, const std::string& name, const char* reason) {
  const std::string shown = LogStream::FilterWord(name, 4);
  if (::unlinkat(folder, name.c_str(), 0) == 0) {
    ZEL_UTILS_LOG_INFO << "log clean-up removed " << shown << " (" << reason << ")";
  } else {
    ZEL_UTILS_LOG_ERROR << "log clean-up cannot remove " << shown << ", errno " << errno;
  }
}

void CleanFolder(const std::string& path) {
  int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (folder < 0) {
    ZEL_UTILS_LOG_ERROR << "log clean-up cannot open the log folder, errno " << errno;
    return;
  }
  int listing = ::dup(folder);
  DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (entries == nullptr) {
    if (listing >= 0) ::close(listing);
    ::close(folder);
    ZEL_UTILS_LOG_ERROR << "log clean-up cannot read the log folder, errno " << errno;
    return;
  }
  const int64_t now = static_cast<int64_t>(MIRT_GetSystemTime() / 1000);
  int seen = 0;
  while (struct dirent* entry = ::readdir(entries)) {
    if (++seen > kMaxEntriesPerRun) break;
    const std::string name = entry->d_name;
    unsigned long number = 0;
    if (name == kMarkFileName || name.find(".zip") != std::string::npos) continue;
    if (!ParseRotatedName(name, &number)) continue;  // the files being written included
    struct stat info;
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode)) continue;
    if (number >= kRotatedFileCount) {
      RemoveEntry(folder, name, "beyond the rotation");
    } else if (now - static_cast<int64_t>(info.st_mtime) > kMaxAgeSeconds) {
      RemoveEntry(folder, name, "older than 7 days");
    }
  }
  ::closedir(entries);
  ::close(folder);
}

void RunCleanUp(std::string path) {
  CleanUpState& state = State();
  {
    std::unique_lock<std::mutex> lock(state.mutex);
    state.changed.wait(lock, [&] { return !state.held; });
  }
  ZEL_UTILS_LOG_INFO << "log clean-up start";
  CleanFolder(path);
  ZEL_UTILS_LOG_INFO << "log clean-up end";
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.running = false;
  }
  state.changed.notify_all();
}

}  // namespace

void LogBusiness::DoAsyncDelete(int businessType) {
  if (businessType != 0) {
    ZEL_UTILS_LOG_WARN << "log clean-up: unknown business type " << businessType;
    return;
  }
  const std::string path = GetLogPath();
  if (path.empty()) {
    ZEL_UTILS_LOG_INFO << "log clean-up: no log folder";
    return;
  }
  CleanUpState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.running) {
      ZEL_UTILS_LOG_INFO << "log clean-up already running";
      return;
    }
    state.running = true;
  }
  try {
    std::thread(RunCleanUp, path).detach();
  } catch (const std::system_error&) {
    ZEL_UTILS_LOG_ERROR << "log clean-up: no thread";
    std::lock_guard<std::mutex> lock(state.mutex);
    state.running = false;
  }
}

namespace testing {

void HoldLogCleanUp(bool held) {
  CleanUpState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.held = held;
  }
  state.changed.notify_all();
}

bool WaitLogCleanUpIdle(uint32_t timeoutMs) {
  CleanUpState& state = State();
  std::unique_lock<std::mutex> lock(state.mutex);
  return state.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !state.running; });
}

}  // namespace testing
}  // namespace commonutil

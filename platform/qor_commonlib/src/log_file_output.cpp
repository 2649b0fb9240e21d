// The log file: lines collect in a memory buffer that is written out when it
// fills, at every error line, about once a second from a flusher thread and at
// process exit. Rotation by size keeps `fileCount` files: name, name.1, ... with
// name.1 the most recent full one.
//
// All state here is created once and never destroyed: workers may still log
// while static destructors run at exit, and must find a live mutex. The flusher
// thread, whose code belongs to this library, is stopped and joined by a static
// destructor, which runs both at exit and when the library is unloaded.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>

#include "log_internal.h"
#include "qor_commonlib/log_stream.h"

namespace qor_commonlib_detail {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr int kDefaultMaxSizeKb = 5120;
constexpr int kDefaultFileCount = 7;
constexpr auto kFlushPeriod = std::chrono::seconds(1);

struct FileOutput {
  std::mutex mutex;
  std::condition_variable wake;
  int fd = -1;
  std::string path;
  uint64_t maxBytes = uint64_t{kDefaultMaxSizeKb} * 1024;
  int fileCount = kDefaultFileCount;
  uint64_t fileBytes = 0;  // written plus buffered
  char* buffer = nullptr;
  size_t used = 0;
  bool writeThrough = false;  // after the exit flush every line goes out at once
  bool flusherStarted = false;
  bool flusherStop = false;
  std::thread flusher;
  std::atomic<bool> active{false};
};

FileOutput& Output() {
  static FileOutput* output = new FileOutput;
  return *output;
}

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a full disk loses lines, never the process
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void FlushLocked(FileOutput& out) {
  if (out.fd >= 0 && out.used > 0) WriteAll(out.fd, out.buffer, out.used);
  out.used = 0;
}

void CloseLocked(FileOutput& out) {
  FlushLocked(out);
  if (out.fd >= 0) ::close(out.fd);
  out.fd = -1;
  out.fileBytes = 0;
}

bool OpenLocked(FileOutput& out, bool truncate) {
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
  out.fd = ::open(out.path.c_str(), flags, 0600);
  if (out.fd < 0) return false;
  struct stat info;
  out.fileBytes = (fstat(out.fd, &info) == 0) ? static_cast<uint64_t>(info.st_size) : 0;
  return true;
}

void RotateLocked(FileOutput& out) {
  CloseLocked(out);
  if (out.fileCount > 1) {
    for (int i = out.fileCount - 1; i >= 1; --i) {
      std::string from = (i == 1) ? out.path : out.path + "." + std::to_string(i - 1);
      std::string to = out.path + "." + std::to_string(i);
      ::rename(from.c_str(), to.c_str());
    }
  }
  OpenLocked(out, /*truncate=*/true);
}

void AppendLocked(FileOutput& out, const char* data, size_t size) {
  if (out.fileBytes > 0 && out.fileBytes + size > out.maxBytes) RotateLocked(out);
  if (out.fd < 0) return;
  if (out.used + size > kBufferSize) FlushLocked(out);
  if (size > kBufferSize) {
    WriteAll(out.fd, data, size);
  } else {
    memcpy(out.buffer + out.used, data, size);
    out.used += size;
  }
  out.fileBytes += size;
}

void FlusherLoop() {
  FileOutput& out = Output();
  std::unique_lock<std::mutex> lock(out.mutex);
  while (!out.flusherStop) {
    out.wake.wait_for(lock, kFlushPeriod);
    FlushLocked(out);
  }
}

// A forked child must neither inherit a mutex held by another thread nor write
// the parent's buffered lines a second time: the buffer is written out before the
// fork, and the child (which has no flusher thread) writes every line at once.
void BeforeFork() {
  FileOutput& out = Output();
  out.mutex.lock();
  FlushLocked(out);
}
void AfterForkInParent() { Output().mutex.unlock(); }
void AfterForkInChild() {
  FileOutput& out = Output();
  out.writeThrough = true;
  // The flusher did not come along; its handle names no thread here and must
  // never be joined or detached, so it is reset in place without its destructor.
  new (&out.flusher) std::thread();
  out.mutex.unlock();
}

// From here on every line goes out at once: nothing is left in the buffer when
// the process ends or the library goes away.
struct FlusherStopper {
  ~FlusherStopper() {
    FileOutput& out = Output();
    std::thread flusher;
    {
      std::lock_guard<std::mutex> lock(out.mutex);
      FlushLocked(out);
      out.writeThrough = true;
      out.flusherStop = true;
      flusher.swap(out.flusher);
    }
    out.wake.notify_all();
    if (flusher.joinable()) flusher.join();
  }
};

// A configured path that is a folder receives "<module>.log" inside it.
std::string ResolvePath(const char* module, const char* logFile) {
  std::error_code ec;
  std::filesystem::path path(logFile);
  if (std::filesystem::is_directory(path, ec)) {
    path /= std::string(module != nullptr && *module != '\0' ? module : "qor") + ".log";
  } else if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
  }
  return path.string();
}

// ---- level gate -----------------------------------------------------------------
constexpr int kNoForcedLevel = -1000;
constexpr int kGateClosed = -1;

struct LevelState {
  std::mutex mutex;
  int configured = LOG_LEVEL_INFO;
  int forced = kNoForcedLevel;
  std::atomic<int> gate{kGateClosed};
};

LevelState& Levels() {
  static LevelState* levels = new LevelState;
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

bool FileOutputActive() { return Output().active.load(std::memory_order_acquire); }

void FlushFileOutput() {
  FileOutput& out = Output();
  std::lock_guard<std::mutex> lock(out.mutex);
  FlushLocked(out);
}

void DispatchLine(std::string& line, int level) {
  if (CapturesActive()) DeliverToCaptures(line);
  FileOutput& out = Output();
  if (!out.active.load(std::memory_order_acquire)) return;
  line += '\n';
  std::lock_guard<std::mutex> lock(out.mutex);
  AppendLocked(out, line.data(), line.size());
  if (level <= LOG_LEVEL_ERROR || out.writeThrough) FlushLocked(out);
}

void ConfigureFileOutput(const char* module, const char* logFile, int maxSizeKb, int fileCount) {
  FileOutput& out = Output();
  std::string path = (logFile != nullptr && *logFile != '\0') ? ResolvePath(module, logFile) : std::string();
  {
    std::lock_guard<std::mutex> lock(out.mutex);
    out.maxBytes = uint64_t(maxSizeKb > 0 ? maxSizeKb : kDefaultMaxSizeKb) * 1024;
    out.fileCount = fileCount > 0 ? fileCount : kDefaultFileCount;
    if (path != out.path || out.fd < 0) {
      CloseLocked(out);
      out.path = path;
      if (!path.empty()) {
        if (out.buffer == nullptr) out.buffer = new char[kBufferSize];
        OpenLocked(out, /*truncate=*/false);
      }
    }
    out.active.store(out.fd >= 0, std::memory_order_release);
    if (out.fd >= 0 && !out.flusherStarted) {
      out.flusherStarted = true;
      static FlusherStopper stopper;  // constructed now, destroyed at exit or unload
      pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild);
      out.flusher = std::thread(&FlusherLoop);
    }
  }
  RefreshLevelGate();
}

void SetConfiguredLevel(int level) {
  {
    std::lock_guard<std::mutex> lock(Levels().mutex);
    Levels().configured = level;
  }
  RefreshLevelGate();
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

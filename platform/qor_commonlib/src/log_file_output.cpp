// The log file. A writing thread only copies its line into a memory buffer; a
// full buffer is handed to the flusher thread, which writes it out, so the cost
// of the system call stays off the threads that log. Error lines, Flush, the
// exit and a backlog of full buffers are written by the calling thread itself.
// The flusher also writes whatever is buffered about once a second.
//
// Rotation by size keeps `fileCount` files: name, name.1 (the newest full one),
// ...; it happens at a line boundary, so no file exceeds the limit unless a
// single line does.
//
// All state here is created once and never destroyed: workers may still log
// while static destructors run at exit, and must find live mutexes. The flusher
// thread, whose code belongs to this library, is stopped and joined by a static
// destructor, which runs both at exit and when the library is unloaded.
//
// Lock order: writeMutex (file, rotation) before appendLock (buffers).
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>

#include "log_internal.h"
#include "qor_commonlib/log_stream.h"

namespace qor_commonlib_detail {
namespace {

// Eight buffers give the flusher room for a rotation (a few milliseconds) before
// a busy thread has to wait. On a loaded machine the flusher may also wait for a
// processor for longer than that; more buffers are then added, up to a bound, so
// a busy thread writes the file itself only when the flusher stays behind.
constexpr size_t kBufferSize = 128 * 1024;
constexpr int kBuffers = 8;      // allocated up front: the active one plus spares
constexpr int kMaxBuffers = 32;  // the most there may ever be (4 MiB)
constexpr int kDefaultMaxSizeKb = 5120;
constexpr int kDefaultFileCount = 7;
constexpr auto kFlushPeriod = std::chrono::seconds(1);

// Asks for the cache lines the next lines will be copied into, for writing.
// The flusher's write(2) has read them from another core, so without this the
// next copy waits for their ownership at the next locked instruction (the
// mutex release right after it). An old processor without the instruction
// treats it as a no-operation.
inline void PrefetchForWrite(const char* at) {
#if defined(__x86_64__) || defined(__i386__)
  __asm__ volatile("prefetchw %0" : : "m"(*at));
#else
  __builtin_prefetch(at, 1);
#endif
}
constexpr size_t kPrefetchAhead = 512;
constexpr size_t kCacheLine = 64;

struct Chunk {
  char* data;
  size_t used;
};

struct FileOutput {
  // ---- buffers, under appendLock ----
  std::mutex appendLock;
  std::condition_variable wake;  // the flusher waits here for full buffers
  char* active = nullptr;
  size_t used = 0;
  Chunk full[kMaxBuffers - 1] = {};
  int fullCount = 0;
  char* spare[kMaxBuffers] = {};
  int spareCount = 0;
  int bufferCount = 0;  // active + full + spare
  bool writeThrough = false;  // after the exit flush (or in a forked child) every line goes out at once
  bool flusherStop = false;
  std::atomic<bool> open{false};

  // ---- the file, under writeMutex ----
  std::mutex writeMutex;
  int fd = -1;
  std::string path;
  uint64_t maxBytes = uint64_t{kDefaultMaxSizeKb} * 1024;
  int fileCount = kDefaultFileCount;
  uint64_t fileBytes = 0;
  bool flusherStarted = false;
  std::thread flusher;
};

FileOutput& Output() {
  static FileOutput* output = new FileOutput;
  return *output;
}

// ---- the file side (writeMutex held) ----------------------------------------------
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

bool OpenFile(FileOutput& out, bool truncate) {
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
  out.fd = ::open(out.path.c_str(), flags, 0600);
  if (out.fd < 0) return false;
  struct stat info;
  out.fileBytes = (fstat(out.fd, &info) == 0) ? static_cast<uint64_t>(info.st_size) : 0;
  return true;
}

void CloseFile(FileOutput& out) {
  if (out.fd >= 0) ::close(out.fd);
  out.fd = -1;
  out.fileBytes = 0;
}

// The oldest file is removed first, so no rename replaces an existing file:
// ext4 writes a file out at once when a rename replaces another (its guard for
// replace-by-rename updates), which would make each rotation cost milliseconds.
void Rotate(FileOutput& out) {
  CloseFile(out);
  std::string oldest = out.fileCount > 1 ? out.path + "." + std::to_string(out.fileCount - 1) : out.path;
  ::unlink(oldest.c_str());
  for (int i = out.fileCount - 1; i >= 1; --i) {
    std::string from = (i == 1) ? out.path : out.path + "." + std::to_string(i - 1);
    std::string to = out.path + "." + std::to_string(i);
    ::rename(from.c_str(), to.c_str());
  }
  OpenFile(out, /*truncate=*/true);
}

// Writes whole lines, rotating before a line that would not fit any more.
void WriteLines(FileOutput& out, const char* data, size_t size) {
  while (size > 0 && out.fd >= 0) {
    uint64_t room = out.fileBytes < out.maxBytes ? out.maxBytes - out.fileBytes : 0;
    if (size <= room) {
      WriteAll(out.fd, data, size);
      out.fileBytes += size;
      return;
    }
    // The longest run of whole lines that still fits.
    size_t fits = 0;
    if (room > 0) {
      const void* lastBreak = memrchr(data, '\n', static_cast<size_t>(room));
      if (lastBreak != nullptr) fits = static_cast<size_t>(static_cast<const char*>(lastBreak) - data) + 1;
    }
    if (fits == 0 && out.fileBytes == 0) {
      // One line longer than a whole file: it goes out alone, over the limit.
      const void* lineEnd = memchr(data, '\n', size);
      fits = lineEnd != nullptr ? static_cast<size_t>(static_cast<const char*>(lineEnd) - data) + 1 : size;
    }
    if (fits > 0) {
      WriteAll(out.fd, data, fits);
      out.fileBytes += fits;
      data += fits;
      size -= fits;
    }
    if (size > 0) Rotate(out);
  }
}

// Writes every full buffer in the order they filled, then (when `all`) the
// active one too. Buffers are written outside appendLock, so threads keep
// logging into the next buffer meanwhile; writeMutex keeps the order.
void WriteBuffered(FileOutput& out, bool all) {
  for (;;) {
    Chunk chunk;
    bool last = false;
    {
      std::lock_guard<std::mutex> lock(out.appendLock);
      if (out.fullCount > 0) {
        chunk = out.full[0];
        memmove(out.full, out.full + 1, sizeof(Chunk) * static_cast<size_t>(--out.fullCount));
      } else if (!all || out.used == 0) {
        return;
      } else if (out.spareCount > 0) {
        chunk = Chunk{out.active, out.used};
        out.active = out.spare[--out.spareCount];
        out.used = 0;
        last = true;
      } else {
        WriteLines(out, out.active, out.used);  // no spare buffer: new lines wait for this write
        out.used = 0;
        return;
      }
    }
    WriteLines(out, chunk.data, chunk.used);
    std::lock_guard<std::mutex> lock(out.appendLock);
    out.spare[out.spareCount++] = chunk.data;
    if (last) return;
  }
}

void FlushAll(FileOutput& out) {
  std::lock_guard<std::mutex> lock(out.writeMutex);
  WriteBuffered(out, /*all=*/true);
}

void FlusherLoop() {
  FileOutput& out = Output();
  for (;;) {
    bool periodic;
    {
      std::unique_lock<std::mutex> lock(out.appendLock);
      periodic = !out.wake.wait_for(lock, kFlushPeriod, [&] { return out.fullCount > 0 || out.flusherStop; });
      if (out.flusherStop) return;
    }
    std::lock_guard<std::mutex> lock(out.writeMutex);
    WriteBuffered(out, periodic);
  }
}

// A forked child must neither inherit a mutex held by another thread nor write
// the parent's buffered lines a second time: everything buffered is written out
// before the fork, and the child (which has no flusher thread) writes every line
// at once.
void BeforeFork() {
  FileOutput& out = Output();
  out.writeMutex.lock();
  out.appendLock.lock();
  for (int i = 0; i < out.fullCount; ++i) {
    WriteLines(out, out.full[i].data, out.full[i].used);
    out.spare[out.spareCount++] = out.full[i].data;
  }
  out.fullCount = 0;
  WriteLines(out, out.active, out.used);
  out.used = 0;
}
void AfterForkInParent() {
  FileOutput& out = Output();
  out.appendLock.unlock();
  out.writeMutex.unlock();
}
void AfterForkInChild() {
  FileOutput& out = Output();
  out.writeThrough = true;
  // The flusher did not come along; its handle names no thread here and must
  // never be joined or detached, so it is reset in place without its destructor.
  new (&out.flusher) std::thread();
  out.appendLock.unlock();
  out.writeMutex.unlock();
}

// From here on every line goes out at once: nothing is left in the buffer when
// the process ends or the library goes away.
struct FlusherStopper {
  ~FlusherStopper() {
    FileOutput& out = Output();
    std::thread flusher;
    {
      std::lock_guard<std::mutex> writeLock(out.writeMutex);
      WriteBuffered(out, /*all=*/true);
      std::lock_guard<std::mutex> lock(out.appendLock);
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

// appendLock held. A failed allocation just leaves the caller to write itself.
void AddSpareIfBehind(FileOutput& out) {
  if (out.spareCount > 0 || out.bufferCount >= kMaxBuffers) return;
  char* buffer = new (std::nothrow) char[kBufferSize];
  if (buffer == nullptr) return;
  out.spare[out.spareCount++] = buffer;
  ++out.bufferCount;
}

}  // namespace

bool FileOutputActive() { return Output().open.load(std::memory_order_acquire); }

void FlushFileOutput() { FlushAll(Output()); }

void DispatchLine(std::string_view line, int level) {
  if (CapturesActive()) DeliverToCaptures(line);
  FileOutput& out = Output();
  if (!out.open.load(std::memory_order_acquire)) return;
  const size_t need = line.size() + 1;
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool writeNow = false;
    bool buffered = false;
    {
      std::lock_guard<std::mutex> lock(out.appendLock);
      if (out.active == nullptr) return;
      if (out.used + need > kBufferSize && out.used > 0) AddSpareIfBehind(out);
      if (out.used + need > kBufferSize && out.used > 0 && out.spareCount > 0) {
        out.full[out.fullCount++] = Chunk{out.active, out.used};
        out.active = out.spare[--out.spareCount];
        out.used = 0;
        // Under the lock, so no thread is inside a notify when a fork (which
        // takes this lock first) copies the condition variable into a child.
        out.wake.notify_one();
      }
      if (out.used + need <= kBufferSize) {
        memcpy(out.active + out.used, line.data(), line.size());
        out.active[out.used + line.size()] = '\n';
        // The lines that just entered the window ahead of the copy position
        // (all of it for a fresh buffer).
        const size_t from = out.used == 0 ? 0 : (out.used + kPrefetchAhead) & ~(kCacheLine - 1);
        out.used += need;
        const size_t to = std::min(out.used + kPrefetchAhead, kBufferSize);
        for (size_t at = from; at < to; at += kCacheLine) PrefetchForWrite(out.active + at);
        buffered = true;
        writeNow = level <= LOG_LEVEL_ERROR || out.writeThrough;
      }
    }
    if (buffered && !writeNow) return;
    if (writeNow) {
      FlushAll(out);
      return;
    }
    if (need > kBufferSize) {
      // Longer than a buffer: written directly, after what is buffered.
      std::lock_guard<std::mutex> lock(out.writeMutex);
      WriteBuffered(out, /*all=*/true);
      std::string whole(line);
      whole += '\n';
      WriteLines(out, whole.data(), whole.size());
      return;
    }
    // Every buffer is full and the flusher is behind: write them here, then retry.
    FlushAll(out);
  }
}

void ConfigureFileOutput(const char* module, const char* logFile, int maxSizeKb, int fileCount) {
  FileOutput& out = Output();
  std::string path = (logFile != nullptr && *logFile != '\0') ? ResolvePath(module, logFile) : std::string();
  {
    std::lock_guard<std::mutex> writeLock(out.writeMutex);
    WriteBuffered(out, /*all=*/true);  // what was written so far belongs to the old file
    out.maxBytes = uint64_t(maxSizeKb > 0 ? maxSizeKb : kDefaultMaxSizeKb) * 1024;
    out.fileCount = fileCount > 0 ? fileCount : kDefaultFileCount;
    if (path != out.path || out.fd < 0) {
      CloseFile(out);
      out.path = path;
      if (!path.empty()) OpenFile(out, /*truncate=*/false);
    }
    {
      std::lock_guard<std::mutex> lock(out.appendLock);
      if (out.fd >= 0 && out.active == nullptr) {
        out.active = new char[kBufferSize];
        for (int i = 0; i < kBuffers - 1; ++i) out.spare[out.spareCount++] = new char[kBufferSize];
        out.bufferCount = kBuffers;
      }
      out.open.store(out.fd >= 0, std::memory_order_release);
    }
    if (out.fd >= 0 && !out.flusherStarted) {
      out.flusherStarted = true;
      static FlusherStopper stopper;  // constructed now, destroyed at exit or unload
      pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild);
      out.flusher = std::thread(&FlusherLoop);
    }
  }
  RefreshLevelGate();
}

}  // namespace qor_commonlib_detail

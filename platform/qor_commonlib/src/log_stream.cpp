// The stream object: formats the line header at creation, appends the values
// and hands the finished line on at destruction.
//
// A filtered line never allocates: GetLogStream returns a stream without state
// and every << returns at once. A written line reuses a per-thread pooled buffer,
// so the steady state costs no allocation either.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

#include "log_internal.h"
#include "qor_commonlib/log_stream.h"

struct LogStream::Impl {
  std::string line;
  int level = 0;
  Impl* nextFree = nullptr;
};

namespace {

using qor_commonlib_detail::LevelEnabled;

// ---- per-thread pool of line buffers ---------------------------------------
// The pool itself is plain thread-local data, usable in any late destructor. A
// thread-local owner frees the pooled buffers when the thread ends; lines written
// after that (from later thread-local destructors) bypass the pool. A C++
// thread-local destructor, unlike a pthread key destructor, keeps the library
// loaded until the thread has run it.
constexpr int kPoolMax = 4;
constexpr size_t kKeepCapacity = 16 * 1024;

enum PoolState : unsigned char { kPoolUnowned, kPoolOwned, kPoolGone };

struct ImplPool {
  LogStream::Impl* head;
  int count;
  PoolState state;
};
thread_local ImplPool t_pool = {nullptr, 0, kPoolUnowned};

struct PoolOwner {
  ~PoolOwner() {
    while (t_pool.head != nullptr) {
      LogStream::Impl* next = t_pool.head->nextFree;
      delete t_pool.head;
      t_pool.head = next;
    }
    t_pool.count = 0;
    t_pool.state = kPoolGone;
  }
};
thread_local PoolOwner t_poolOwner;

LogStream::Impl* AcquireImpl() {
  ImplPool& pool = t_pool;
  if (pool.head != nullptr) {
    LogStream::Impl* impl = pool.head;
    pool.head = impl->nextFree;
    --pool.count;
    impl->nextFree = nullptr;
    return impl;
  }
  auto* impl = new LogStream::Impl;
  impl->line.reserve(256);
  return impl;
}

void ReleaseImpl(LogStream::Impl* impl) {
  ImplPool& pool = t_pool;
  if (pool.state == kPoolGone || pool.count >= kPoolMax || impl->line.capacity() > kKeepCapacity) {
    delete impl;
    return;
  }
  if (pool.state == kPoolUnowned) {
    static_cast<void>(&t_poolOwner);  // the first use constructs the owner and registers its destructor
    pool.state = kPoolOwned;
  }
  impl->line.clear();
  impl->nextFree = pool.head;
  pool.head = impl;
  ++pool.count;
}

// ---- header pieces ---------------------------------------------------------------
long ThreadId() {
  thread_local long tid = static_cast<long>(syscall(SYS_gettid));
  return tid;
}

// "YYYY-MM-DD HH:MM:SS.mmm"; the calendar part is recomputed once per second per thread.
void AppendTimestamp(std::string& out) {
  struct CalendarCache {
    time_t second;
    char text[24];
    size_t length;
  };
  thread_local CalendarCache cache = {-1, {0}, 0};
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec != cache.second) {
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    cache.length = strftime(cache.text, sizeof(cache.text), "%Y-%m-%d %H:%M:%S", &local);
    cache.second = now.tv_sec;
  }
  out.append(cache.text, cache.length);
  unsigned ms = static_cast<unsigned>(now.tv_nsec / 1000000);
  char frac[4] = {'.', static_cast<char>('0' + ms / 100), static_cast<char>('0' + ms / 10 % 10),
                  static_cast<char>('0' + ms % 10)};
  out.append(frac, sizeof(frac));
}

std::string_view LevelName(int level) {
  switch (level) {
    case LOG_LEVEL_ERROR: return "ERROR";
    case LOG_LEVEL_WARNING: return "WARN";
    case LOG_LEVEL_INFO: return "INFO";
    case LOG_LEVEL_DEBUG: return "DEBUG";
    default: return "L?";
  }
}

std::string_view BaseName(const char* path) {
  if (path == nullptr) return {};
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

// One line per record: a line break inside a value (host input, a server's
// answer) would let it pose as a line of its own, so breaks are written as "\n"
// and "\r". True when something changed.
bool EscapeLineBreaks(std::string& line) {
  if (memchr(line.data(), '\n', line.size()) == nullptr && memchr(line.data(), '\r', line.size()) == nullptr) {
    return false;
  }
  std::string escaped;
  escaped.reserve(line.size() + 8);
  for (char c : line) {
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else {
      escaped += c;
    }
  }
  line.swap(escaped);
  return true;
}

template <class T>
void AppendNumber(std::string& out, T value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof(digits), value);
  out.append(digits, static_cast<size_t>(result.ptr - digits));
}

}  // namespace

LogStream LogStream::GetLogStream(const char* module, int level, int /*checkLevel*/, const char* sourcePath,
                                  const char* function, int line) {
  if (!LevelEnabled(level)) return LogStream(nullptr);
  Impl* impl = nullptr;
  try {
    impl = AcquireImpl();
    impl->level = level;
    std::string& out = impl->line;
    AppendTimestamp(out);
    out += " [";
    out += LevelName(level);
    out += "] [";
    AppendNumber(out, ThreadId());
    out += "] [";
    if (module != nullptr) out += module;
    out += "] [";
    if (function != nullptr) out += qor_commonlib_detail::QualifiedFunctionName(function);
    out += "] [";
    out += BaseName(sourcePath);
    out += ':';
    AppendNumber(out, line);
    out += "] ";
  } catch (...) {
    delete impl;
    return LogStream(nullptr);
  }
  return LogStream(impl);
}

LogStream::LogStream(Impl* impl) noexcept : impl_(impl) {}

LogStream::LogStream(LogStream&& other) noexcept : impl_(other.impl_) { other.impl_ = nullptr; }

LogStream::~LogStream() {
  if (impl_ == nullptr) return;
  Impl* impl = impl_;
  impl_ = nullptr;
  try {
    qor_commonlib_detail::MaskSensitiveWords(impl->line);
    // Escaping may join pieces into a registered word again: mask once more then.
    if (EscapeLineBreaks(impl->line)) qor_commonlib_detail::MaskSensitiveWords(impl->line);
    qor_commonlib_detail::DispatchLine(impl->line, impl->level);
  } catch (...) {
    // A line that cannot be written (out of memory) is dropped; logging never throws.
  }
  ReleaseImpl(impl);
}

LogStream& LogStream::operator<<(const char* text) {
  if (impl_ != nullptr) impl_->line += (text != nullptr ? text : "(null)");
  return *this;
}

LogStream& LogStream::operator<<(const std::string& text) {
  if (impl_ != nullptr) impl_->line += text;
  return *this;
}

LogStream& LogStream::operator<<(std::string_view text) {
  if (impl_ != nullptr) impl_->line += text;
  return *this;
}

LogStream& LogStream::operator<<(char c) {
  if (impl_ != nullptr) impl_->line += c;
  return *this;
}

// As a standard stream without boolalpha: flags read 0 or 1.
LogStream& LogStream::operator<<(bool value) {
  if (impl_ != nullptr) impl_->line += (value ? '1' : '0');
  return *this;
}

LogStream& LogStream::operator<<(int value) {
  if (impl_ != nullptr) AppendNumber(impl_->line, value);
  return *this;
}

LogStream& LogStream::operator<<(unsigned int value) {
  if (impl_ != nullptr) AppendNumber(impl_->line, value);
  return *this;
}

LogStream& LogStream::operator<<(long value) {
  if (impl_ != nullptr) AppendNumber(impl_->line, value);
  return *this;
}

LogStream& LogStream::operator<<(unsigned long value) {
  if (impl_ != nullptr) AppendNumber(impl_->line, value);
  return *this;
}

LogStream& LogStream::operator<<(long long value) {
  if (impl_ != nullptr) AppendNumber(impl_->line, value);
  return *this;
}

LogStream& LogStream::operator<<(unsigned long long value) {
  if (impl_ != nullptr) AppendNumber(impl_->line, value);
  return *this;
}

LogStream& LogStream::operator<<(double value) {
  if (impl_ != nullptr) {
    char digits[32];
    auto result = std::to_chars(digits, digits + sizeof(digits), value);
    impl_->line.append(digits, static_cast<size_t>(result.ptr - digits));
  }
  return *this;
}

LogStream& LogStream::operator<<(const void* pointer) {
  if (impl_ != nullptr) {
    if (pointer == nullptr) {
      impl_->line += "0";
    } else {
      char digits[2 + 2 * sizeof(void*)] = {'0', 'x'};
      auto result = std::to_chars(digits + 2, digits + sizeof(digits), reinterpret_cast<uintptr_t>(pointer), 16);
      impl_->line.append(digits, static_cast<size_t>(result.ptr - digits));
    }
  }
  return *this;
}

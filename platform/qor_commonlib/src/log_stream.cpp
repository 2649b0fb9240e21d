// The stream object: formats the line header at creation, appends the values
// and hands the finished line on at destruction.
//
// A filtered line never allocates: GetLogStream returns a stream without state
// and every << returns at once. A written line uses a per-thread pooled buffer
// with inline storage, so the steady state costs no allocation either, and the
// header is built with plain copies (the worker writes two lines per command, so
// every few nanoseconds here show in its throughput).
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "log_internal.h"
#include "qor_commonlib/log_stream.h"
#include "trelisc/securec.h"

namespace {
constexpr size_t kInlineLine = 1024;

// A line is built from a dozen short pieces; for those, a library memcpy call
// costs more than the copy. Overlapping fixed-size moves cover every length up
// to 32 without a loop and without touching a byte outside either range.
// Out of line, so a caller's short source array does not look overrun to the
// compiler's bounds checks in a branch it never takes.
__attribute__((noinline)) void CopyLong(char* to, const char* from, size_t n) { memcpy(to, from, n); }

inline void CopyPiece(char* to, const char* from, size_t n) {
  if (n > 32) {
    CopyLong(to, from, n);
  } else if (n >= 16) {
    char head[16], tail[16];
    memcpy(head, from, 16);
    memcpy(tail, from + n - 16, 16);
    memcpy(to, head, 16);
    memcpy(to + n - 16, tail, 16);
  } else if (n >= 8) {
    uint64_t head, tail;
    memcpy(&head, from, 8);
    memcpy(&tail, from + n - 8, 8);
    memcpy(to, &head, 8);
    memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    memcpy(&head, from, 4);
    memcpy(&tail, from + n - 4, 4);
    memcpy(to, &head, 4);
    memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    const char first = from[0], middle = from[n / 2], last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  }
}
}  // namespace

struct LogStream::Impl {
  char* data = inlineData;
  size_t size = 0;
  size_t capacity = kInlineLine;
  int level = 0;
  Impl* nextFree = nullptr;
  char inlineData[kInlineLine];

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() { ReleaseHeap(); }

  void Append(const char* text, size_t n) {
    if (n > capacity - size) Grow(n);
    CopyPiece(data + size, text, n);
    size += n;
  }
  void Append(std::string_view text) { Append(text.data(), text.size()); }
  void Append(char c) {
    if (size == capacity) Grow(1);
    data[size++] = c;
  }
  void Assign(std::string_view text) {
    size = 0;
    Append(text);
  }
  std::string_view View() const { return std::string_view(data, size); }
  void Reset() {
    ReleaseHeap();
    size = 0;
  }
  // Before the masked text replaces the line: the line held the clear words.
  void Wipe() { memset_s(data, capacity, 0, size); }

 private:
  void Grow(size_t n) {
    size_t wanted = capacity * 2;
    while (wanted - size < n) wanted *= 2;
    auto* bigger = static_cast<char*>(std::malloc(wanted));
    if (bigger == nullptr) throw std::bad_alloc();
    memcpy(bigger, data, size);
    if (data == inlineData) memset_s(data, capacity, 0, size);
    ReleaseHeap();  // a heap copy is wiped there
    data = bigger;
    capacity = wanted;
  }
  // A line may hold a value that is masked only once it is complete.
  void ReleaseHeap() {
    if (data != inlineData) {
      memset_s(data, capacity, 0, size);
      std::free(data);
    }
    data = inlineData;
    capacity = kInlineLine;
  }
};

namespace {

using qor_commonlib_detail::LevelEnabled;

// ---- per-thread state ----------------------------------------------------------
// Plain thread-local data (no destructor, so it stays usable in any late
// destructor), reached with one TLS lookup per line: the pool of line buffers,
// the thread id, the calendar text of the current second and a small cache of
// trimmed function names.
constexpr int kPoolMax = 4;
constexpr int kNameCacheSlots = 32;
constexpr size_t kMaxCachedPretty = 240;

enum PoolState : unsigned char { kPoolUnowned, kPoolOwned, kPoolGone };

// A cached name is checked against a copy of the whole text it came from, so a
// buffer that a caller reuses for another text never gets a stale name.
struct NameCacheEntry {
  const char* key;
  unsigned short nameOffset;
  unsigned short nameLength;
  char copy[kMaxCachedPretty + 1];
};

struct ThreadLogState {
  LogStream::Impl* poolHead;
  int poolCount;
  PoolState poolState;
  long tid;
  size_t tidTextLength;
  char tidText[24];  // "<tid>] [" ready to copy
  time_t calendarSecond;
  size_t calendarLength;
  char calendar[24];
  NameCacheEntry names[kNameCacheSlots];
};
thread_local ThreadLogState t_state;  // zero-initialised

// The pooled buffers are freed when the thread ends, by this owner's destructor;
// lines written after that (from later thread-local destructors) bypass the pool.
// A C++ thread-local destructor, unlike a pthread key destructor, keeps the
// library loaded until the thread has run it.
struct PoolOwner {
  ~PoolOwner() {
    ThreadLogState& state = t_state;
    while (state.poolHead != nullptr) {
      LogStream::Impl* next = state.poolHead->nextFree;
      delete state.poolHead;
      state.poolHead = next;
    }
    state.poolCount = 0;
    state.poolState = kPoolGone;
  }
};
thread_local PoolOwner t_poolOwner;

LogStream::Impl* AcquireImpl(ThreadLogState& state) {
  if (state.poolHead != nullptr) {
    LogStream::Impl* impl = state.poolHead;
    state.poolHead = impl->nextFree;
    --state.poolCount;
    impl->nextFree = nullptr;
    return impl;
  }
  return new LogStream::Impl;
}

void ReleaseImpl(LogStream::Impl* impl) {
  ThreadLogState& state = t_state;
  if (state.poolState == kPoolGone || state.poolCount >= kPoolMax) {
    delete impl;
    return;
  }
  if (state.poolState == kPoolUnowned) {
    static_cast<void>(&t_poolOwner);  // the first use constructs the owner and registers its destructor
    state.poolState = kPoolOwned;
  }
  impl->Reset();
  impl->nextFree = state.poolHead;
  state.poolHead = impl;
  ++state.poolCount;
}

// ---- header pieces ---------------------------------------------------------------
void AppendThreadId(ThreadLogState& state, LogStream::Impl& out) {
  if (state.tid == 0) {
    state.tid = static_cast<long>(syscall(SYS_gettid));
    auto result = std::to_chars(state.tidText, state.tidText + 16, state.tid);
    memcpy(result.ptr, "] [", 3);
    state.tidTextLength = static_cast<size_t>(result.ptr + 3 - state.tidText);
  }
  out.Append(state.tidText, state.tidTextLength);
}

// "YYYY-MM-DD HH:MM:SS.mmm"; the calendar part is recomputed once per second per
// thread. The coarse clock (the kernel tick, a few milliseconds) costs a fifth of
// the precise one, and a log needs no finer time than its tick.
void AppendTimestamp(ThreadLogState& state, LogStream::Impl& out) {
  timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  if (now.tv_sec != state.calendarSecond || state.calendarLength == 0) {
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    state.calendarLength = strftime(state.calendar, sizeof(state.calendar), "%Y-%m-%d %H:%M:%S", &local);
    state.calendarSecond = now.tv_sec;
  }
  out.Append(state.calendar, state.calendarLength);
  unsigned ms = static_cast<unsigned>(now.tv_nsec / 1000000);
  char frac[4] = {'.', static_cast<char>('0' + ms / 100), static_cast<char>('0' + ms / 10 % 10),
                  static_cast<char>('0' + ms % 10)};
  out.Append(frac, sizeof(frac));
}

// The level with the separators around it, so one copy does.
std::string_view LevelTag(int level) {
  switch (level) {
    case LOG_LEVEL_ERROR: return " [ERROR] [";
    case LOG_LEVEL_WARNING: return " [WARN] [";
    case LOG_LEVEL_INFO: return " [INFO] [";
    case LOG_LEVEL_DEBUG: return " [DEBUG] [";
    default: return " [L?] [";
  }
}

// memrchr rather than a byte loop: a source path of the build machine can be long.
std::string_view BaseName(const char* path) {
  if (path == nullptr) return {};
  const size_t length = strlen(path);
  size_t start = 0;
  if (const void* slash = memrchr(path, '/', length)) {
    start = static_cast<size_t>(static_cast<const char*>(slash) - path) + 1;
  }
  if (const void* back = memrchr(path + start, '\\', length - start)) {
    start = static_cast<size_t>(static_cast<const char*>(back) - path) + 1;
  }
  return std::string_view(path + start, length - start);
}

std::string_view FunctionName(ThreadLogState& state, const char* function) {
  size_t slot = (reinterpret_cast<uintptr_t>(function) >> 3) % kNameCacheSlots;
  NameCacheEntry& entry = state.names[slot];
  if (entry.key == function && strcmp(entry.copy, function) == 0) {
    return std::string_view(function + entry.nameOffset, entry.nameLength);
  }
  std::string_view pretty(function);
  std::string_view name = qor_commonlib_detail::QualifiedFunctionName(pretty);
  if (pretty.size() <= kMaxCachedPretty) {
    entry.key = function;
    memcpy(entry.copy, function, pretty.size() + 1);
    entry.nameOffset = static_cast<unsigned short>(name.data() - function);
    entry.nameLength = static_cast<unsigned short>(name.size());
  }
  return name;
}

template <class T>
void AppendNumber(LogStream::Impl& out, T value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof(digits), value);
  out.Append(digits, static_cast<size_t>(result.ptr - digits));
}

// One line per record: a line break inside a value (host input, a server's
// answer) would let it pose as a line of its own, so breaks are written as "\n"
// and "\r". True (and the escaped text in `out`) when the line held one.
bool EscapeLineBreaks(std::string_view line, std::string& out) {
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
  out.swap(escaped);
  return true;
}

}  // namespace

LogStream LogStream::GetLogStream(const char* module, int level, int /*checkLevel*/, const char* sourcePath,
                                  const char* function, int line) {
  if (!LevelEnabled(level)) return LogStream(nullptr);
  Impl* impl = nullptr;
  try {
    ThreadLogState& state = t_state;
    impl = AcquireImpl(state);
    impl->level = level;
    Impl& out = *impl;
    AppendTimestamp(state, out);
    out.Append(LevelTag(level));
    AppendThreadId(state, out);
    if (module != nullptr) out.Append(module, strlen(module));
    out.Append("] [", 3);
    if (function != nullptr) out.Append(FunctionName(state, function));
    out.Append("] [", 3);
    out.Append(BaseName(sourcePath));
    out.Append(':');
    AppendNumber(out, line);
    out.Append("] ", 2);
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
    std::string rewritten;
    if (qor_commonlib_detail::MaskSensitiveWords(impl->View(), rewritten)) {
      impl->Wipe();
      impl->Assign(rewritten);
    }
    // Escaping may join pieces into a registered word again: mask once more then.
    if (EscapeLineBreaks(impl->View(), rewritten)) {
      impl->Assign(rewritten);
      if (qor_commonlib_detail::MaskSensitiveWords(impl->View(), rewritten)) impl->Assign(rewritten);
    }
    qor_commonlib_detail::DispatchLine(impl->View(), impl->level);
  } catch (...) {
    // A line that cannot be written (out of memory) is dropped; logging never throws.
  }
  ReleaseImpl(impl);
}

LogStream& LogStream::operator<<(const char* text) {
  if (impl_ != nullptr) {
    if (text == nullptr) text = "(null)";
    impl_->Append(text, strlen(text));
  }
  return *this;
}

LogStream& LogStream::operator<<(const std::string& text) {
  if (impl_ != nullptr) impl_->Append(text.data(), text.size());
  return *this;
}

LogStream& LogStream::operator<<(std::string_view text) {
  if (impl_ != nullptr) impl_->Append(text);
  return *this;
}

LogStream& LogStream::operator<<(char c) {
  if (impl_ != nullptr) impl_->Append(c);
  return *this;
}

// As a standard stream without boolalpha: flags read 0 or 1.
LogStream& LogStream::operator<<(bool value) {
  if (impl_ != nullptr) impl_->Append(value ? '1' : '0');
  return *this;
}

LogStream& LogStream::operator<<(int value) {
  if (impl_ != nullptr) AppendNumber(*impl_, value);
  return *this;
}

LogStream& LogStream::operator<<(unsigned int value) {
  if (impl_ != nullptr) AppendNumber(*impl_, value);
  return *this;
}

LogStream& LogStream::operator<<(long value) {
  if (impl_ != nullptr) AppendNumber(*impl_, value);
  return *this;
}

LogStream& LogStream::operator<<(unsigned long value) {
  if (impl_ != nullptr) AppendNumber(*impl_, value);
  return *this;
}

LogStream& LogStream::operator<<(long long value) {
  if (impl_ != nullptr) AppendNumber(*impl_, value);
  return *this;
}

LogStream& LogStream::operator<<(unsigned long long value) {
  if (impl_ != nullptr) AppendNumber(*impl_, value);
  return *this;
}

LogStream& LogStream::operator<<(double value) {
  if (impl_ != nullptr) {
    char digits[32];
    auto result = std::to_chars(digits, digits + sizeof(digits), value);
    impl_->Append(digits, static_cast<size_t>(result.ptr - digits));
  }
  return *this;
}

LogStream& LogStream::operator<<(const void* pointer) {
  if (impl_ != nullptr) {
    if (pointer == nullptr) {
      impl_->Append('0');
    } else {
      char digits[2 + 2 * sizeof(void*)] = {'0', 'x'};
      auto result = std::to_chars(digits + 2, digits + sizeof(digits), reinterpret_cast<uintptr_t>(pointer), 16);
      impl_->Append(digits, static_cast<size_t>(result.ptr - digits));
    }
  }
  return *this;
}

/*
 * Hands each log line to the live LogCapture objects and lets tests force the log level. A capture
 * enters the shared registry when constructed and leaves it when destroyed; in between,
 * DeliverToCaptures appends lines to it on the logging thread. Locks are taken in the order
 * registry mutex, then the capture's own mutex.
 */
#include <algorithm>
#include <atomic>

#include "log_internal.h"
#include "qor_commonlib/testing.h"

namespace qor_commonlib_detail {
namespace {

struct CaptureRegistry {
  std::mutex mutex;
  std::vector<commonlib_testing::LogCapture*> captures;
  // Mirrors captures.size() so that CapturesActive can answer without the mutex; it is stored only
  // while the mutex is held.
  std::atomic<size_t> count{0};
};

CaptureRegistry& Registry() {
  static CaptureRegistry* registry = new CaptureRegistry;
  return *registry;
}

}  // namespace

bool CapturesActive() { return Registry().count.load(std::memory_order_acquire) > 0; }

void DeliverToCaptures(std::string_view line) {
  CaptureRegistry& registry = Registry();
  // Held through the whole loop: Unregister has to wait for it, so no capture is destroyed while a
  // line is being appended to it.
  std::lock_guard<std::mutex> lock(registry.mutex);
  for (commonlib_testing::LogCapture* capture : registry.captures) capture->append(line);
}

namespace {
void Register(commonlib_testing::LogCapture* capture) {
  CaptureRegistry& registry = Registry();
  {
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.captures.push_back(capture);
    registry.count.store(registry.captures.size(), std::memory_order_release);
  }
  // Runs after the mutex is released, when count already has its new value.
  RefreshLevelGate();
}

void Unregister(commonlib_testing::LogCapture* capture) {
  CaptureRegistry& registry = Registry();
  {
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto& all = registry.captures;
    all.erase(std::remove(all.begin(), all.end(), capture), all.end());
    registry.count.store(all.size(), std::memory_order_release);
  }
  RefreshLevelGate();
}
}  // namespace

}  // namespace qor_commonlib_detail

namespace commonlib_testing {

LogCapture::LogCapture() { qor_commonlib_detail::Register(this); }
LogCapture::~LogCapture() { qor_commonlib_detail::Unregister(this); }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::linesFromThisThread() const {
  const std::thread::id self = std::this_thread::get_id();
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> own;
  for (size_t i = 0; i < lines_.size(); ++i) {
    // lines_ and writers_ run in parallel, so index i names a line and its thread; append and
    // clear change both under one lock.
    if (writers_[i] == self) own.push_back(lines_[i]);
  }
  return own;
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

// A line counts once however often it holds the text, and an empty text matches every line.
size_t LogCapture::count(std::string_view text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
    return line.find(text) != std::string::npos;
  }));
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
  writers_.clear();
}

void LogCapture::append(std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.emplace_back(line);
  // Delivery is a direct call, so the current thread is the one that logged the line.
  writers_.push_back(std::this_thread::get_id());
}

void ForceLogLevel(int level) { qor_commonlib_detail::SetForcedLevel(level); }
void ResetLogLevel() { qor_commonlib_detail::ClearForcedLevel(); }

// ForcedLevel fills previous_ while hadForced_ is being initialized. previous_ is declared later
// and has no initializer on purpose of order: one would overwrite the saved level.
ScopedLogLevel::ScopedLogLevel(int level)
    : hadForced_(qor_commonlib_detail::ForcedLevel(&previous_)) {
  qor_commonlib_detail::SetForcedLevel(level);
}

ScopedLogLevel::~ScopedLogLevel() {
  // previous_ is read only when a level was forced before; otherwise the forcing is lifted
  // altogether.
  if (hadForced_) {
    qor_commonlib_detail::SetForcedLevel(previous_);
  } else {
    qor_commonlib_detail::ClearForcedLevel();
  }
}

void FlushLog() { qor_commonlib_detail::FlushFileOutput(); }

}  // namespace commonlib_testing

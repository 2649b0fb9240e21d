// A thread-safe record of every call made to a stand-in.
//
// The module fills a request record, calls, and wipes or frees the record at once,
// so the journal keeps a byte copy taken during the call. `Context` is whatever
// else the stand-in wants to remember with each call (the settings in force, for
// the login engine).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform_common/wiped_bytes.h"

namespace platform_common {

struct NoContext {};

template <class Context = NoContext>
struct JournalEntry {
  std::string function;
  std::thread::id thread;
  // 1, 2, 3, ... in the order calls were recorded; never reused, not even after Clear.
  uint64_t sequence = 0;
  // Milliseconds of the stand-in's clock when the call was recorded.
  uint64_t timeMs = 0;
  // What the call returned.
  int result = 0;
  // The record as it was during the call (empty for calls that take none).
  Bytes record;
  // Scalar arguments and other details, as text.
  std::map<std::string, std::string> fields;
  Context context{};

  // The record read back as T; nothing when it does not hold exactly one T.
  template <class T>
  std::optional<T> RecordAs() const {
    static_assert(std::is_trivially_copyable_v<T>, "records are plain byte layouts");
    if (record.size() != sizeof(T)) {
      return std::nullopt;
    }
    T value;
    std::memcpy(&value, record.data(), sizeof(T));
    return value;
  }

  // The record read as a NUL-terminated text (up to its first zero byte).
  std::string RecordText() const {
    std::size_t length = 0;
    while (length < record.size() && record[length] != 0) {
      ++length;
    }
    return std::string(reinterpret_cast<const char*>(record.data()), length);
  }

  // A field's text, or "" when the call has no such field.
  std::string Field(const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  }
};

template <class Context = NoContext>
class CallJournal {
 public:
  using Entry = JournalEntry<Context>;

  // Stamps the entry with the next sequence number and keeps it; returns that number.
  uint64_t Append(Entry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entry.sequence = nextSequence_++;
    const uint64_t sequence = entry.sequence;
    entries_.push_back(std::move(entry));
    changed_.notify_all();
    return sequence;
  }

  std::vector<Entry> All() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

  std::vector<Entry> Calls(const std::string& function) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Entry> found;
    for (const Entry& entry : entries_) {
      if (entry.function == function) {
        found.push_back(entry);
      }
    }
    return found;
  }

  std::optional<Entry> Last(const std::string& function) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->function == function) {
        return *it;
      }
    }
    return std::nullopt;
  }

  std::size_t Count(const std::string& function) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return CountLocked(function);
  }

  std::size_t Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
  }

  // Waits until `function` has been called at least `count` times in all.
  // False when the time-out passes first.
  bool WaitForCount(const std::string& function, std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return CountLocked(function) >= count; });
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
  }

 private:
  std::size_t CountLocked(const std::string& function) const {
    std::size_t count = 0;
    for (const Entry& entry : entries_) {
      count += entry.function == function ? 1 : 0;
    }
    return count;
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Entry> entries_;
  uint64_t nextSequence_ = 1;
};

}  // namespace platform_common

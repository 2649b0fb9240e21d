#include <json/reader.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "zel_utils/public_util.h"

namespace commonutil {

namespace {

// Readers kept for reuse: building one costs more than parsing a short
// request, and a reader keeps state while it parses, so each parse leases one
// of its own. The pool is never destroyed, so a parse during the exit (an
// exit handler, a worker still running) still finds it.
class ReaderPool {
 public:
  static ReaderPool& instance() {
    static ReaderPool* pool = new ReaderPool;
    return *pool;
  }
  std::unique_ptr<Json::CharReader> take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!spare_.empty()) {
        std::unique_ptr<Json::CharReader> reader = std::move(spare_.back());
        spare_.pop_back();
        return reader;
      }
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Trailing bytes after the value mean the text is not the JSON its sender meant.
    builder["failIfExtra"] = true;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
  }
  void giveBack(std::unique_ptr<Json::CharReader> reader) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.size() < kMaxSpare) {
      spare_.push_back(std::move(reader));
    }
  }

 private:
  static constexpr size_t kMaxSpare = 16;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Json::CharReader>> spare_;
};

class ReaderLease {
 public:
  ReaderLease() : reader_(ReaderPool::instance().take()) {}
  ~ReaderLease() { ReaderPool::instance().giveBack(std::move(reader_)); }
  ReaderLease(const ReaderLease&) = delete;
  ReaderLease& operator=(const ReaderLease&) = delete;
  Json::CharReader* operator->() const { return reader_.get(); }

 private:
  std::unique_ptr<Json::CharReader> reader_;
};

}  // namespace

bool PublicUtil::SafeParseJson(const SecureString& text, Json::Value& out) {
  try {
    ReaderLease reader;
    Json::Value parsed;
    std::string errors;
    const char* begin = text.data();
    // The reader takes a zero byte for the end of the text and would ignore what
    // follows it; a raw zero byte is never valid JSON anyway.
    const bool hasZeroByte = std::memchr(begin, '\0', text.size()) != nullptr;
    if (!text.empty() && !hasZeroByte && reader->parse(begin, begin + text.size(), &parsed, &errors)) {
      out.swap(parsed);
      return true;
    }
  } catch (...) {
    // jsoncpp throws past its nesting limit and on allocation failure; both are
    // just "not JSON" to the callers.
  }
  out = Json::Value(Json::nullValue);
  return false;
}

}  // namespace commonutil

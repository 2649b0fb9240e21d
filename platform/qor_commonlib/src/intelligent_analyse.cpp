/*
 * Formats a printf-style analysis message, writes it as one log line and keeps a masked copy in a
 * bounded journal that tests read back. The journal is shared by all threads and its mutex guards
 * every access to the records. Readers get a copy, so later calls do not disturb what they hold.
 */
#include "qor_commonlib/intelligent_analyse.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "log_internal.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

namespace {

struct AnalyseJournal {
  std::mutex mutex;
  std::deque<commonlib_testing::AnalyseRecord> records;
};

// Never destroyed: senders on other threads may still write while statics go.
AnalyseJournal& Journal() {
  static AnalyseJournal* journal = new AnalyseJournal;
  return *journal;
}

// Formats in two passes, the first only to measure. The measuring pass uses up its va_list, hence
// the copy; args itself stays fresh for the second. For "hello" needed is 5, the buffer takes 6
// for the terminator and is then cut back to 5. A formatting error gives an empty text, as an
// empty result does.
std::string FormatText(const char* fmt, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int needed = std::vsnprintf(nullptr, 0, fmt, measure);
  va_end(measure);
  if (needed <= 0) {
    return std::string();
  }
  std::string text(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(&text[0], text.size(), fmt, args);
  text.resize(static_cast<size_t>(needed));
  return text;
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

namespace qor_commonlib {

// A null fmt leaves neither a line nor a record. The other texts may be null and then count as
// empty.
void IntelligentAnalyseDoStubToLog(const char* module, const char* category, int level, const char* function,
                                   const char* fmt, ...) {
  if (fmt == nullptr) {
    return;
  }
  va_list args;
  va_start(args, fmt);
  std::string text = FormatText(fmt, args);
  va_end(args);

  LogStream::GetLogStream(OrEmpty(module), level, 0, __FILE__, OrEmpty(function), __LINE__)
      << "[analyse][" << OrEmpty(category) << "] " << text;

  // The kept record reads as the line does: qualified name, registered words masked.
  std::string masked;
  // The swap is made only when the call reports true; otherwise text already is what the record
  // should hold.
  if (qor_commonlib_detail::MaskSensitiveWords(text, masked)) {
    text.swap(masked);
  }
  commonlib_testing::AnalyseRecord record{OrEmpty(module), OrEmpty(category), level,
                                          std::string(qor_commonlib_detail::QualifiedFunctionName(OrEmpty(function))),
                                          std::move(text)};
  AnalyseJournal& journal = Journal();
  // The record is built before the lock is taken, so formatting and masking never hold up other
  // senders.
  std::lock_guard<std::mutex> lock(journal.mutex);
  journal.records.push_back(std::move(record));
  // With 64 records kept, the 65th pushes out the oldest.
  while (journal.records.size() > commonlib_testing::kKeptAnalyseRecords) {
    journal.records.pop_front();
  }
}

}  // namespace qor_commonlib

namespace commonlib_testing {

std::vector<AnalyseRecord> AnalyseRecords() {
  AnalyseJournal& journal = Journal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  return std::vector<AnalyseRecord>(journal.records.begin(), journal.records.end());
}

void ClearAnalyseRecords() {
  AnalyseJournal& journal = Journal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  journal.records.clear();
}

}  // namespace commonlib_testing

// Sensitive words: registered rarely, checked on every written line.
//
// Every byte that belongs to any occurrence of any word is marked first, then each
// marked run becomes "***". Marking the union (overlapping occurrences included)
// means no rest of a word survives next to a mask. A word that itself holds '*'
// could be re-formed from a mask and its neighbours, so lines are re-scanned
// until no word remains when such a word is registered; every pass removes at
// least one other character, so it ends.
#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "log_internal.h"
#include "qor_commonlib/log_stream.h"

namespace qor_commonlib_detail {
namespace {

constexpr std::string_view kMask = "***";
// A single character would blank out every occurrence of that letter in every line
// and hides nothing worth hiding; such "words" are not registered.
constexpr size_t kMinWordLength = 2;

struct WordTable {
  std::shared_mutex mutex;
  std::vector<std::string> words;
  bool anyWordHoldsMask = false;
  std::atomic<size_t> count{0};
};

WordTable& Table() {
  static WordTable* table = new WordTable;  // outlives every static destructor that may still log
  return *table;
}

// One pass; true when something was masked.
bool MaskOnce(std::string& line, const std::vector<std::string>& words) {
  std::vector<unsigned char> marks;
  for (const std::string& word : words) {
    if (word.size() > line.size()) continue;
    const char* begin = line.data();
    const char* cursor = begin;
    size_t remaining = line.size();
    while (remaining >= word.size()) {
      const void* hit = memmem(cursor, remaining, word.data(), word.size());
      if (hit == nullptr) break;
      size_t at = static_cast<size_t>(static_cast<const char*>(hit) - begin);
      if (marks.empty()) marks.assign(line.size(), 0);
      memset(marks.data() + at, 1, word.size());
      cursor = begin + at + 1;
      remaining = line.size() - at - 1;
    }
  }
  if (marks.empty()) return false;
  std::string masked;
  masked.reserve(line.size());
  size_t i = 0;
  while (i < line.size()) {
    if (marks[i] == 0) {
      size_t start = i;
      while (i < line.size() && marks[i] == 0) ++i;
      masked.append(line, start, i - start);
    } else {
      while (i < line.size() && marks[i] != 0) ++i;
      masked += kMask;
    }
  }
  line.swap(masked);
  return true;
}

}  // namespace

void MaskSensitiveWords(std::string& line) {
  WordTable& table = Table();
  if (table.count.load(std::memory_order_acquire) == 0) return;
  std::shared_lock<std::shared_mutex> lock(table.mutex);
  bool masked = MaskOnce(line, table.words);
  while (masked && table.anyWordHoldsMask) masked = MaskOnce(line, table.words);
}

}  // namespace qor_commonlib_detail

void LogStream::AddSensitiveWord(const std::string& word, int /*rule*/) {
  // Only '*' would match the mask itself and reveals nothing.
  if (word.size() < qor_commonlib_detail::kMinWordLength) return;
  if (word.find_first_not_of('*') == std::string::npos) return;
  auto& table = qor_commonlib_detail::Table();
  std::unique_lock<std::shared_mutex> lock(table.mutex);
  for (const std::string& known : table.words) {
    if (known == word) return;
  }
  try {
    table.words.push_back(word);
  } catch (...) {
    return;  // out of memory: nothing registered, nothing thrown to the caller
  }
  if (word.find('*') != std::string::npos) table.anyWordHoldsMask = true;
  table.count.store(table.words.size(), std::memory_order_release);
}

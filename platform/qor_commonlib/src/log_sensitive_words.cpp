// Sensitive words: registered rarely, checked on every written line.
//
// Every byte that belongs to any occurrence of any word is marked first, then each
// marked run becomes "***". Marking the union (overlapping occurrences included)
// means no rest of a word survives next to a mask. A word that itself holds '*'
// could be re-formed from a mask and its neighbours, so lines are re-scanned
// until no word remains when such a word is registered; every pass removes at
// least one other character, so it ends.
#include <atomic>
#include <cstdint>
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

// Every word has at least two bytes, so a line position can only start a word
// when its first two bytes are the start of one: a bitmap of those pairs lets one
// pass over the line skip nearly every position, however many words there are.
class PairFilter {
 public:
  void Add(const std::string& word) {
    unsigned pair = Pair(word.data());
    bits_[pair >> 6] |= uint64_t{1} << (pair & 63);
  }
  bool MayStart(const char* at) const {
    unsigned pair = Pair(at);
    return (bits_[pair >> 6] >> (pair & 63)) & 1;
  }

 private:
  static unsigned Pair(const char* at) {
    return static_cast<unsigned>(static_cast<unsigned char>(at[0])) << 8 | static_cast<unsigned char>(at[1]);
  }
  uint64_t bits_[65536 / 64] = {};
};

struct WordTable {
  std::shared_mutex mutex;
  std::vector<std::string> words;
  PairFilter pairs;
  bool anyWordHoldsMask = false;
  std::atomic<size_t> count{0};
};

WordTable& Table() {
  static WordTable* table = new WordTable;  // outlives every static destructor that may still log
  return *table;
}

// One pass over `line`; true (and the masked text in `out`) when something was masked.
bool MaskOnce(std::string_view line, const WordTable& table, std::string& out) {
  std::vector<unsigned char> marks;
  const char* text = line.data();
  const size_t size = line.size();
  for (size_t i = 0; i + 1 < size; ++i) {
    if (!table.pairs.MayStart(text + i)) continue;
    for (const std::string& word : table.words) {
      if (word.size() > size - i || word[0] != text[i] || word[1] != text[i + 1]) continue;
      if (memcmp(text + i, word.data(), word.size()) != 0) continue;
      if (marks.empty()) marks.assign(size, 0);
      memset(marks.data() + i, 1, word.size());
    }
  }
  if (marks.empty()) return false;
  std::string masked;
  masked.reserve(size);
  size_t i = 0;
  while (i < size) {
    if (marks[i] == 0) {
      size_t start = i;
      while (i < size && marks[i] == 0) ++i;
      masked.append(text + start, i - start);
    } else {
      while (i < size && marks[i] != 0) ++i;
      masked += kMask;
    }
  }
  out.swap(masked);
  return true;
}

}  // namespace

bool MaskSensitiveWords(std::string_view line, std::string& masked) {
  WordTable& table = Table();
  if (table.count.load(std::memory_order_acquire) == 0) return false;
  std::shared_lock<std::shared_mutex> lock(table.mutex);
  if (!MaskOnce(line, table, masked)) return false;
  if (table.anyWordHoldsMask) {
    std::string again;
    while (MaskOnce(masked, table, again)) masked.swap(again);
  }
  return true;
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
    table.pairs.Add(word);
  } catch (...) {
    return;  // out of memory: nothing registered, nothing thrown to the caller
  }
  if (word.find('*') != std::string::npos) table.anyWordHoldsMask = true;
  table.count.store(table.words.size(), std::memory_order_release);
}

// Sensitive words: registered rarely, checked on every written line.
//
// Every byte that belongs to any occurrence of any word is marked first, then each
// marked run becomes "***". Marking the union (overlapping occurrences included)
// means no rest of a word survives next to a mask. A word that itself holds '*'
// could be re-formed from a mask and its neighbours, so lines are re-scanned
// until no word remains when such a word is registered; every pass removes at
// least one other character, so it ends.
//
// The table only holds what the module still holds: a holder registers its
// values under its own name and replaces them when it replaces the values, and a
// word leaves when no holder names it any more. Words registered for good are
// capped, so a caller that keeps handing in new ones cannot make the table (and
// the rebuilds) grow without end.
//
// The words are kept in a registry; the lines are matched by one automaton built
// from it (log_word_matcher.h). A change only marks the automaton stale: the next
// line builds the new one, so a burst of registrations costs one build.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "log_internal.h"
#include "log_word_matcher.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "trelisc/securec.h"

namespace qor_commonlib_detail {
namespace {

constexpr std::string_view kMask = "***";
// A single character would blank out every occurrence of that letter in every line
// and hides nothing worth hiding; such "words" are not registered.
constexpr size_t kMinWordLength = 2;

bool Registrable(const std::string& word) {
  // Only '*' would match the mask itself and reveals nothing.
  return word.size() >= kMinWordLength && word.find_first_not_of('*') != std::string::npos;
}

void WipeText(std::string& text) {
  if (!text.empty()) memset_s(&text[0], text.size(), 0, text.size());
  text.clear();
}

struct WordEntry {
  std::string text;
  size_t owners = 0;  // holders that name the word now
  bool permanent = false;
};

struct WordTable {
  // Guards the registry; also held while the automaton is rebuilt from it.
  std::mutex registryMutex;
  // Keyed by a view of the entry's own text (the entry does not move).
  std::unordered_map<std::string_view, std::unique_ptr<WordEntry>> words;
  std::unordered_map<std::string, std::vector<WordEntry*>> owners;
  size_t permanentCount = 0;
  size_t permanentCap = commonlib_testing::kPermanentSensitiveWordCap;
  bool capReported = false;

  std::atomic<size_t> count{0};            // words in the registry
  std::atomic<uint64_t> version{0};        // bumped with every change of the word set
  std::atomic<uint64_t> builtVersion{0};   // the version the automaton was built from

  // Guards `matcher`: shared while a line is matched, exclusive to swap it.
  std::shared_mutex matcherMutex;
  std::unique_ptr<WordMatcher> matcher;
};

WordTable& Table() {
  static WordTable* table = new WordTable;  // outlives every static destructor that may still log
  return *table;
}

// ---- registry (registryMutex held) ------------------------------------------------

void Changed(WordTable& table) {
  table.count.store(table.words.size(), std::memory_order_release);
  table.version.fetch_add(1, std::memory_order_release);
}

// The entry for `word`, made without holders when new (*made set then).
WordEntry* FindOrMake(WordTable& table, const std::string& word, bool* made) {
  auto found = table.words.find(word);
  if (found != table.words.end()) return found->second.get();
  auto entry = std::make_unique<WordEntry>();
  try {
    entry->text = word;
    // The slot is made first and filled after, so a failing insertion never
    // takes the entry with it unwiped.
    auto slot = table.words.try_emplace(std::string_view(entry->text));
    slot.first->second = std::move(entry);
    *made = true;
    return slot.first->second.get();
  } catch (...) {
    WipeText(entry->text);
    throw;
  }
}

// Drops `entry` when nothing holds it any more; true when it went.
bool DropIfUnheld(WordTable& table, WordEntry* entry) {
  if (entry->owners != 0 || entry->permanent) return false;
  auto found = table.words.find(std::string_view(entry->text));
  std::unique_ptr<WordEntry> gone = std::move(found->second);
  table.words.erase(found);
  WipeText(gone->text);
  return true;
}

// ---- matching ---------------------------------------------------------------------

// Builds the automaton when the registry changed since the last build.
void RefreshMatcher(WordTable& table) {
  if (table.builtVersion.load(std::memory_order_acquire) == table.version.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> registryLock(table.registryMutex);
  const uint64_t version = table.version.load(std::memory_order_relaxed);
  if (table.builtVersion.load(std::memory_order_relaxed) == version) return;  // another line built it
  std::vector<std::string_view> words;
  words.reserve(table.words.size());
  for (const auto& entry : table.words) words.push_back(entry.first);
  auto fresh = std::make_unique<WordMatcher>(std::move(words));
  {
    std::unique_lock<std::shared_mutex> matcherLock(table.matcherMutex);
    table.matcher.swap(fresh);
  }
  table.builtVersion.store(version, std::memory_order_release);
  // `fresh` now holds the old automaton: wiped and freed outside the matcher lock.
}

// One pass over `line`; true (and the masked text in `out`) when something was masked.
bool MaskOnce(std::string_view line, const WordMatcher& matcher, std::string& out) {
  std::vector<CoveredRun> runs;
  if (!matcher.FindCoveredRuns(line, runs)) return false;
  std::string masked;
  masked.reserve(line.size());
  size_t at = 0;
  for (const CoveredRun& run : runs) {
    masked.append(line.data() + at, run.begin - at);
    masked += kMask;
    at = run.end;
  }
  masked.append(line.data() + at, line.size() - at);
  out.swap(masked);
  return true;
}

}  // namespace

bool MaskSensitiveWords(std::string_view line, std::string& masked) {
  WordTable& table = Table();
  if (table.count.load(std::memory_order_acquire) == 0) return false;
  RefreshMatcher(table);
  std::shared_lock<std::shared_mutex> lock(table.matcherMutex);
  if (table.matcher == nullptr || !MaskOnce(line, *table.matcher, masked)) return false;
  if (table.matcher->AnyWordHoldsMask()) {
    std::string again;
    while (MaskOnce(masked, *table.matcher, again)) masked.swap(again);
  }
  return true;
}

}  // namespace qor_commonlib_detail

using qor_commonlib_detail::Table;
using qor_commonlib_detail::WordEntry;
using qor_commonlib_detail::WordTable;

void LogStream::AddSensitiveWord(const std::string& word, int /*rule*/) {
  if (!qor_commonlib_detail::Registrable(word)) return;
  WordTable& table = Table();
  bool reportCap = false;
  size_t cap = 0;
  {
    std::lock_guard<std::mutex> lock(table.registryMutex);
    auto found = table.words.find(word);
    if (found != table.words.end() && found->second->permanent) return;
    if (table.permanentCount >= table.permanentCap) {
      reportCap = !table.capReported;
      table.capReported = true;
      cap = table.permanentCap;
    } else {
      bool made = false;
      try {
        WordEntry* entry = qor_commonlib_detail::FindOrMake(table, word, &made);
        entry->permanent = true;
        ++table.permanentCount;
      } catch (...) {
        return;  // out of memory: nothing registered, nothing thrown to the caller
      }
      if (made) qor_commonlib_detail::Changed(table);
    }
  }
  // Written outside the registry lock: the line itself passes the mask.
  if (reportCap) {
    QOR_LOG("qor_commonlib", LOG_LEVEL_WARNING)
        << "sensitive word table full: " << static_cast<unsigned long>(cap)
        << " permanent words, later ones are not masked";
  }
}

void LogStream::SetSensitiveWords(const std::string& owner, std::vector<std::string> words) {
  WordTable& table = Table();
  {
    std::lock_guard<std::mutex> lock(table.registryMutex);
    std::vector<WordEntry*> fresh;
    std::vector<WordEntry*>* slot = nullptr;
    bool changed = false;
    auto distinct = [&fresh] {
      std::sort(fresh.begin(), fresh.end());
      fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    };
    try {
      fresh.reserve(words.size());
      for (const std::string& word : words) {
        if (!qor_commonlib_detail::Registrable(word)) continue;
        fresh.push_back(qor_commonlib_detail::FindOrMake(table, word, &changed));
      }
      distinct();
      slot = &table.owners[owner];
    } catch (...) {
      // Out of memory: the owner keeps what it had; entries made for it go again.
      distinct();
      for (WordEntry* entry : fresh) qor_commonlib_detail::DropIfUnheld(table, entry);
      slot = nullptr;
    }
    if (slot != nullptr) {
      // The new words are counted before the old ones are let go, so a word in both stays.
      for (WordEntry* entry : fresh) ++entry->owners;
      for (WordEntry* entry : *slot) {
        --entry->owners;
        if (qor_commonlib_detail::DropIfUnheld(table, entry)) changed = true;
      }
      slot->swap(fresh);
      if (slot->empty()) table.owners.erase(owner);
    }
    if (changed) qor_commonlib_detail::Changed(table);
  }
  for (std::string& word : words) qor_commonlib_detail::WipeText(word);
}

namespace commonlib_testing {

size_t SensitiveWordCount() { return Table().count.load(std::memory_order_acquire); }

size_t PermanentWordCount() {
  WordTable& table = Table();
  std::lock_guard<std::mutex> lock(table.registryMutex);
  return table.permanentCount;
}

void SetPermanentWordCap(size_t cap) {
  WordTable& table = Table();
  std::lock_guard<std::mutex> lock(table.registryMutex);
  table.permanentCap = cap;
  table.capReported = false;
}

void ResetPermanentWordCap() { SetPermanentWordCap(kPermanentSensitiveWordCap); }

}  // namespace commonlib_testing

// One automaton over every sensitive word (Aho-Corasick): a line is scanned once
// and every occurrence of every word is found, overlapping ones included, at a
// cost per byte that does not grow with the number of words. Built whole from a
// word set and never changed after; a change of the set builds a new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qor_commonlib_detail {

// A covered stretch of a text: [begin, end).
struct CoveredRun {
  size_t begin;
  size_t end;
};

class WordMatcher {
 public:
  // The words are read during construction only. Throws std::bad_alloc.
  explicit WordMatcher(std::vector<std::string_view> words);
  // The edges spell the words: they are wiped before the memory goes back.
  ~WordMatcher();
  WordMatcher(const WordMatcher&) = delete;
  WordMatcher& operator=(const WordMatcher&) = delete;

  // Appends to `runs` the stretches of `text` covered by the union of all
  // occurrences, in order; touching occurrences make one stretch. True when
  // any word occurs.
  bool FindCoveredRuns(std::string_view text, std::vector<CoveredRun>& runs) const;
  // True when some word holds '*', so that a mask may form a word with its neighbours.
  bool AnyWordHoldsMask() const { return anyWordHoldsMask_; }

 private:
  // Per state: where its edges start (they end where the next state's start)
  // and the longest proper suffix that is also a state.
  struct State {
    uint32_t firstEdge;
    uint32_t fail;
  };

  void BuildShallowTables();
  uint32_t Child(uint32_t state, unsigned char byte) const;  // 0: no edge
  // The transition from a state past the dense ones.
  uint32_t DeepNext(uint32_t state, unsigned char byte) const;
  bool MayStart(const unsigned char* at) const {
    const unsigned pair = static_cast<unsigned>(at[0]) << 8 | at[1];
    return (pairBits_[pair >> 6] >> (pair & 63)) & 1;
  }
  uint32_t Next(uint32_t state, unsigned char byte) const {
    return state < denseCount_ ? dense_[state * classCount_ + byteClass_[byte]] : DeepNext(state, byte);
  }

  std::vector<State> states_;  // one more than there are states, for the end of the last one's edges
  // Length of the longest word that ends in each state (0: none).
  std::vector<uint32_t> matchLength_;
  std::vector<unsigned char> edgeBytes_;  // sorted per state
  std::vector<uint32_t> edgeTargets_;
  // An ordinary line keeps the automaton at the root or one byte below it, so
  // those states have full transition rows: one load per such byte, however
  // many words there are. Rows are indexed by byte class: every byte that occurs
  // in no word shares class 0, so a row is as wide as the words' alphabet.
  uint16_t byteClass_[256] = {};
  uint32_t classCount_ = 1;
  uint32_t denseCount_ = 1;  // the root and its children (the first states, breadth first)
  std::vector<uint32_t> dense_;
  // The first two bytes of every word, as bits of their 16-bit value.
  uint64_t pairBits_[65536 / 64] = {};
  bool anyWordHoldsMask_ = false;
};

}  // namespace qor_commonlib_detail

// Building and running the word automaton.
//
// The words are sorted first, so the trie is built in one pass: the child a word
// continues in, if it exists, is always the last one made at that node. The
// states are then laid out breadth first, which is also the order in which the
// fail links can be computed, each from shorter ones.
#include "log_word_matcher.h"

#include <algorithm>

#include "trelisc/securec.h"

namespace qor_commonlib_detail {
namespace {

// Edges of a state are searched one by one up to this count, halved above it.
constexpr uint32_t kLinearEdgeSearch = 8;

template <class T>
void WipeVector(std::vector<T>& values) {
  if (!values.empty()) memset_s(values.data(), values.size() * sizeof(T), 0, values.size() * sizeof(T));
}

// The trie while it is built; children are chained in ascending byte order.
struct TrieNode {
  uint32_t firstChild;
  uint32_t lastChild;
  uint32_t nextSibling;
  uint32_t depth;
  unsigned char byte;
  bool terminal;
};

// Fills `nodes` (empty on entry); the caller wipes it, whether this ends or throws.
void BuildTrie(const std::vector<std::string_view>& sortedWords, std::vector<TrieNode>& nodes) {
  // Room for the worst case up front: a growing vector would free copies unwiped.
  size_t most = 1;
  for (std::string_view word : sortedWords) most += word.size();
  nodes.reserve(most);
  nodes.push_back(TrieNode{0, 0, 0, 0, 0, false});
  for (std::string_view word : sortedWords) {
    uint32_t at = 0;
    for (char c : word) {
      const auto byte = static_cast<unsigned char>(c);
      const uint32_t last = nodes[at].lastChild;
      if (last != 0 && nodes[last].byte == byte) {
        at = last;
        continue;
      }
      const auto made = static_cast<uint32_t>(nodes.size());
      nodes.push_back(TrieNode{0, 0, 0, nodes[at].depth + 1, byte, false});
      if (last == 0) {
        nodes[at].firstChild = made;
      } else {
        nodes[last].nextSibling = made;
      }
      nodes[at].lastChild = made;
      at = made;
    }
    nodes[at].terminal = true;
  }
}

}  // namespace

WordMatcher::WordMatcher(std::vector<std::string_view> words) {
  // char_traits<char> compares as unsigned bytes, the order the edges are kept in.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  for (std::string_view word : words) {
    if (word.find('*') != std::string_view::npos) anyWordHoldsMask_ = true;
  }
  std::vector<TrieNode> trie;
  try {
    BuildTrie(words, trie);
    // Breadth-first layout: `order` lists trie nodes by state number.
    const auto count = static_cast<uint32_t>(trie.size());
    std::vector<uint32_t> order;
    order.reserve(count);
    order.push_back(0);
    states_.assign(count + 1, State{0, 0});
    edgeBytes_.reserve(count - 1);
    edgeTargets_.reserve(count - 1);
    for (uint32_t state = 0; state < count; ++state) {
      states_[state].firstEdge = static_cast<uint32_t>(edgeBytes_.size());
      for (uint32_t child = trie[order[state]].firstChild; child != 0; child = trie[child].nextSibling) {
        edgeBytes_.push_back(trie[child].byte);
        edgeTargets_.push_back(static_cast<uint32_t>(order.size()));
        order.push_back(child);
      }
    }
    states_[count].firstEdge = static_cast<uint32_t>(edgeBytes_.size());
    matchLength_.assign(count, 0);
    BuildShallowTables();
    // A state's fail link is found from its parent's, which is shorter and so done already.
    for (uint32_t state = 0; state < count; ++state) {
      for (uint32_t edge = states_[state].firstEdge; edge < states_[state + 1].firstEdge; ++edge) {
        const uint32_t target = edgeTargets_[edge];
        const uint32_t fail = state == 0 ? 0 : Next(states_[state].fail, edgeBytes_[edge]);
        const TrieNode& node = trie[order[target]];
        states_[target].fail = fail;
        matchLength_[target] = node.terminal ? node.depth : matchLength_[fail];
      }
    }
  } catch (...) {
    // The destructor does not run for a constructor that throws.
    WipeVector(trie);
    WipeVector(edgeBytes_);
    WipeVector(dense_);
    memset_s(byteClass_, sizeof(byteClass_), 0, sizeof(byteClass_));
    memset_s(pairBits_, sizeof(pairBits_), 0, sizeof(pairBits_));
    throw;
  }
  WipeVector(trie);
}

WordMatcher::~WordMatcher() {
  WipeVector(edgeBytes_);
  WipeVector(dense_);
  WipeVector(matchLength_);
  memset_s(byteClass_, sizeof(byteClass_), 0, sizeof(byteClass_));
  memset_s(pairBits_, sizeof(pairBits_), 0, sizeof(pairBits_));
}

// The rows of the root and its children (their fail links all lead to the root,
// so a child's row is the root's with the child's own edges laid over it), and
// the bits of the words' first two bytes.
void WordMatcher::BuildShallowTables() {
  for (unsigned char byte : edgeBytes_) {
    if (byteClass_[byte] == 0) byteClass_[byte] = static_cast<uint16_t>(classCount_++);
  }
  denseCount_ = 1 + (states_[1].firstEdge - states_[0].firstEdge);
  // The two-byte beginnings of the words are the edges out of the root's children.
  for (uint32_t state = 1; state < denseCount_; ++state) {
    const unsigned first = edgeBytes_[state - 1];  // the root's edges, in state order
    for (uint32_t edge = states_[state].firstEdge; edge < states_[state + 1].firstEdge; ++edge) {
      const unsigned pair = first << 8 | edgeBytes_[edge];
      pairBits_[pair >> 6] |= uint64_t{1} << (pair & 63);
    }
  }
  dense_.assign(static_cast<size_t>(denseCount_) * classCount_, 0);
  for (uint32_t state = 0; state < denseCount_; ++state) {
    uint32_t* row = dense_.data() + static_cast<size_t>(state) * classCount_;
    if (state != 0) std::copy(dense_.begin(), dense_.begin() + classCount_, row);
    for (uint32_t edge = states_[state].firstEdge; edge < states_[state + 1].firstEdge; ++edge) {
      row[byteClass_[edgeBytes_[edge]]] = edgeTargets_[edge];
    }
  }
}

uint32_t WordMatcher::Child(uint32_t state, unsigned char byte) const {
  const uint32_t begin = states_[state].firstEdge;
  const uint32_t end = states_[state + 1].firstEdge;
  if (end - begin <= kLinearEdgeSearch) {
    for (uint32_t edge = begin; edge < end; ++edge) {
      if (edgeBytes_[edge] == byte) return edgeTargets_[edge];
    }
    return 0;
  }
  const unsigned char* first = edgeBytes_.data() + begin;
  const unsigned char* last = edgeBytes_.data() + end;
  const unsigned char* found = std::lower_bound(first, last, byte);
  return (found != last && *found == byte) ? edgeTargets_[begin + static_cast<uint32_t>(found - first)] : 0;
}

uint32_t WordMatcher::DeepNext(uint32_t state, unsigned char byte) const {
  while (state >= denseCount_) {
    const uint32_t child = Child(state, byte);
    if (child != 0) return child;
    state = states_[state].fail;
  }
  return Next(state, byte);
}

// Every word has at least two bytes, so an occurrence can only start where the
// first two bytes begin some word: the scan skips to such a position, runs the
// automaton from the root there, and goes back to skipping as soon as the
// automaton is no deeper than one byte again (then no occurrence is under way,
// except one that would start at that byte, which the next skip looks at). The
// skipping loop has no chain from byte to byte, so it runs several bytes a cycle.
bool WordMatcher::FindCoveredRuns(std::string_view text, std::vector<CoveredRun>& runs) const {
  const size_t before = runs.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  size_t at = 0;
  while (at + 1 < size) {
    if (!MayStart(bytes + at)) {
      ++at;
      continue;
    }
    uint32_t state = 0;
    size_t next = at;
    do {
      state = Next(state, bytes[next]);
      const uint32_t length = matchLength_[state];
      ++next;
      if (length == 0) continue;
      // The longest word ending here covers every shorter one ending here too.
      size_t begin = next - length;
      while (runs.size() > before && begin <= runs.back().end) {
        begin = std::min(begin, runs.back().begin);
        runs.pop_back();
      }
      runs.push_back(CoveredRun{begin, next});
    } while (next < size && (next - at < 2 || state >= denseCount_));
    // A state one byte deep is a word that may start at the last byte read.
    at = state != 0 && state < denseCount_ ? next - 1 : next;
  }
  return runs.size() > before;
}

}  // namespace qor_commonlib_detail

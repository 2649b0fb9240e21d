/*
 * Pins the return codes and the destination contents of the bounded string, memory, print and scan
 * calls from securec.h, on success and on refusal. Most writing tests hand the call a
 * GuardedBuffer and a size smaller than its real storage, then compare the bytes and check the
 * guards. The strcpy_s cases run as a parameter table, the memcpy_s cases as a loop over a local
 * table, and the others as direct calls. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "trelisc/securec.h"

namespace {

// Every destination sits between guard bytes, so a write past dstSize shows.
struct GuardedBuffer {
  static constexpr size_t kCapacity = 16;
  char bytes[kCapacity + 2];
  GuardedBuffer() { std::memset(bytes, '#', sizeof(bytes)); }
  char* data() { return bytes + 1; }
  // Indexes are shifted by one because data() starts at bytes[1]. With used = 4 the destination
  // owns indexes 1 to 4, so index 0 and indexes 5 to 17 must still hold '#'. Callers pass the size
  // they gave to the tested call, not the length of the text.
  bool GuardsIntact(size_t used) const {
    if (bytes[0] != '#') return false;
    for (size_t i = used + 1; i < sizeof(bytes); ++i) {
      if (bytes[i] != '#') return false;
    }
    return true;
  }
};

struct StrcpyCase {
  const char* label;
  size_t dstSize;
  const char* src;
  bool succeeds;
  const char* expected;  // dst after the call; null: dst untouched
};

class StrcpyTable : public ::testing::TestWithParam<StrcpyCase> {};

TEST_P(StrcpyTable, CopiesWholeTextOrLeavesFieldEmpty) {
  const StrcpyCase& c = GetParam();
  GuardedBuffer buffer;
  const int rc = strcpy_s(buffer.data(), c.dstSize, c.src);
  EXPECT_EQ(rc == 0, c.succeeds) << "rc=" << rc;
  if (c.expected != nullptr) {
    EXPECT_STREQ(buffer.data(), c.expected);
  } else {
    // Only the zero-size case gets here: without room for even a terminator, the first byte must
    // stay as it was.
    EXPECT_EQ(buffer.data()[0], '#');
  }
  EXPECT_TRUE(buffer.GuardsIntact(c.dstSize));
}

// With its zero "abc" needs 4 bytes and fills the destination exactly. "abcd" needs 5 and must
// give an empty text, not a cut "abc".
INSTANTIATE_TEST_SUITE_P(
    Trelisc, StrcpyTable,
    ::testing::Values(StrcpyCase{"exact_fit", 4, "abc", true, "abc"},
                      StrcpyCase{"one_byte_too_long", 4, "abcd", false, ""},
                      StrcpyCase{"much_too_long", 4, "abcdefghijkl", false, ""},
                      StrcpyCase{"empty_text", 4, "", true, ""},
                      StrcpyCase{"null_source", 4, nullptr, false, ""},
                      StrcpyCase{"zero_size", 0, "a", false, nullptr}),
    [](const ::testing::TestParamInfo<StrcpyCase>& info) { return std::string(info.param.label); });

TEST(Trelisc, StrcpyFailureCodesAddUpForARecordBuilder) {
  char name[8];
  char token[4];
  int sum = 0;
  // Summing the codes works because success is 0: "alice" adds nothing, so a non-zero sum comes
  // from the refused token.
  sum += strcpy_s(name, sizeof(name), "alice");
  sum += strcpy_s(token, sizeof(token), "secret-token");
  EXPECT_NE(sum, 0);
  EXPECT_STREQ(name, "alice");
  EXPECT_STREQ(token, "");
  EXPECT_NE(strcpy_s(nullptr, 4, "a"), 0);
}

TEST(Trelisc, MemcpyCopiesOrZeroFillsDestination) {
  const char src[] = "0123456789";
  struct Case {
    const char* label;
    size_t dstSize;
    const void* source;
    size_t n;
    bool succeeds;
    const char* expected;  // first n (or dstSize) bytes after the call
    size_t expectedLength;
  } cases[] = {
      {"exact_fit", 4, src, 4, true, "0123", 4},
      {"one_byte_too_many", 4, src, 5, false, "\0\0\0\0", 4},
      {"null_source", 4, nullptr, 2, false, "\0\0\0\0", 4},
      {"nothing_to_copy", 4, nullptr, 0, true, "####", 4},
  };
  // A refused copy clears the whole destination, not just n bytes: null_source asks for 2 and
  // still expects 4 zeros. Copying 0 bytes succeeds even from null and leaves the '#' fill alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GuardedBuffer buffer;
    const int rc = memcpy_s(buffer.data(), c.dstSize, c.source, c.n);
    EXPECT_EQ(rc == 0, c.succeeds) << "rc=" << rc;
    EXPECT_EQ(std::memcmp(buffer.data(), c.expected, c.expectedLength), 0);
    EXPECT_TRUE(buffer.GuardsIntact(c.dstSize));
  }
  EXPECT_NE(memcpy_s(nullptr, 4, src, 1), 0);
}

TEST(Trelisc, MemcpyRefusesOverlapAndKeepsTheSource) {
  char bytes[] = "abcdefgh";
  // The source is bytes 0 to 3 and the destination starts at byte 2, so they share bytes 2 and 3.
  // Zero-filling the destination on this refusal would destroy part of the source.
  EXPECT_NE(memcpy_s(bytes + 2, 6, bytes, 4), 0);
  EXPECT_STREQ(bytes, "abcdefgh");
}

TEST(Trelisc, MemsetFillsAtMostTheDestination) {
  GuardedBuffer fits;
  EXPECT_EQ(memset_s(fits.data(), 8, 0, 5), 0);
  EXPECT_EQ(std::memcmp(fits.data(), "\0\0\0\0\0###", 8), 0);

  GuardedBuffer tooMany;
  // Asking for too much is an error, yet the fill still happens up to the destination size: 9
  // requested, 4 written.
  EXPECT_NE(memset_s(tooMany.data(), 4, 'x', 9), 0);
  EXPECT_EQ(std::memcmp(tooMany.data(), "xxxx", 4), 0);
  EXPECT_TRUE(tooMany.GuardsIntact(4));

  EXPECT_NE(memset_s(nullptr, 4, 0, 4), 0);
}

TEST(Trelisc, SprintfReturnsLengthOrMinusOneWithEmptyWipedOutput) {
  char exact[6];
  EXPECT_EQ(sprintf_s(exact, sizeof(exact), "%s=%d", "ab", 42), 5);
  EXPECT_STREQ(exact, "ab=42");

  GuardedBuffer overflow;
  // The same five characters as above, now without a byte for the zero. The result is -1, not the
  // needed length that snprintf would return.
  EXPECT_EQ(sprintf_s(overflow.data(), 5, "%s=%d", "ab", 42), -1);
  EXPECT_EQ(std::memcmp(overflow.data(), "\0\0\0\0\0", 5), 0) << "no part of the cut text may remain";
  EXPECT_TRUE(overflow.GuardsIntact(5));

  GuardedBuffer zero;
  EXPECT_EQ(sprintf_s(zero.data(), 0, "x"), -1);
  EXPECT_EQ(zero.data()[0], '#');
  EXPECT_EQ(sprintf_s(nullptr, 4, "x"), -1);
}

TEST(Trelisc, SscanfConvertsNumbersAndRefusesUnsizedBuffers) {
  int d = 0;
  unsigned u = 0;
  unsigned x = 0;
  long long ll = 0;
  EXPECT_EQ(sscanf_s("-7 12 ff 9000000000", "%d %u %x %lld", &d, &u, &x, &ll), 4);
  EXPECT_EQ(d, -7);
  EXPECT_EQ(u, 12u);
  EXPECT_EQ(x, 0xffu);
  EXPECT_EQ(ll, 9000000000LL);

  EXPECT_EQ(sscanf_s("5 and", "%d %d", &d, &d), 1);
  EXPECT_EQ(sscanf_s(nullptr, "%d", &d), -1);
  EXPECT_EQ(sscanf_s("1", nullptr), -1);

  char word[4];
  // A bare %s is refused even when a size follows its buffer as an extra argument.
  EXPECT_EQ(sscanf_s("toolong", "%s", word, sizeof(word)), -1);
  // %% matches a literal percent sign and stores nothing, so the count stays 1.
  EXPECT_EQ(sscanf_s("100%", "%d%%", &d), 1);
}

}  // namespace

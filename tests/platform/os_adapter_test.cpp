/*
 * Checks the adapter's random numbers, allocator, string helpers and calendar time, using the
 * testing hooks to make the results predictable. Random values come from a script or a seed,
 * allocations are compared through a live count, and the calendar is read from a clock that the
 * test sets and advances. The hooks act on state outside the tests, so the clock test switches
 * back to real time at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {

TEST(OsAdapterRandom, ScriptRepeatsAndSeedReproduces) {
  mirt_testing::SetRandomSequence({5, 7, 0xffffffffu});
  EXPECT_EQ(MIRT_Random(), 5u);
  EXPECT_EQ(MIRT_Random(), 7u);
  EXPECT_EQ(MIRT_Random(), 0xffffffffu);
  EXPECT_EQ(MIRT_Random(), 5u) << "the script starts over";

  // Seeding replaces the script, and the same seed must give the same three values again.
  mirt_testing::SeedRandom(42);
  const std::vector<uint32_t> first{MIRT_Random(), MIRT_Random(), MIRT_Random()};
  mirt_testing::SeedRandom(42);
  const std::vector<uint32_t> second{MIRT_Random(), MIRT_Random(), MIRT_Random()};
  EXPECT_EQ(first, second);
  EXPECT_NE(first[0], 5u) << "seeding ends the script";
}

TEST(OsAdapterAllocator, CountsLiveBlocksAcrossBothReleaseForms) {
  // Other code may already hold blocks, so the test compares with this starting count and not with
  // zero.
  const long long before = mirt_testing::LiveAllocations();
  void* body = MIRT_MemMallocS(64);
  void* empty = MIRT_MemMallocS(0);
  ASSERT_NE(body, nullptr);
  // The C library may return null for a size of 0. The adapter must not, or callers would take an
  // empty block for a failed allocation.
  ASSERT_NE(empty, nullptr) << "null means failure only";
  EXPECT_NE(body, empty);
  EXPECT_EQ(mirt_testing::LiveAllocations(), before + 2);

  MIRT_MemFreeD(body, __LINE__, __FILE__);
  EXPECT_EQ(mirt_testing::LiveAllocations(), before + 1);
  // Takes the address of the pointer and clears it, so releasing the same variable again below
  // finds null and leaves the count alone.
  MIRT_MemFreeSetNullD(&empty, __LINE__, __FILE__);
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(mirt_testing::LiveAllocations(), before);

  MIRT_MemFreeD(nullptr, __LINE__, __FILE__);
  MIRT_MemFreeSetNullD(&empty, __LINE__, __FILE__);
  MIRT_MemFreeSetNullD(nullptr, __LINE__, __FILE__);
  EXPECT_EQ(mirt_testing::LiveAllocations(), before) << "releasing null changes nothing";
}

// Null is equal to null and sorts before any text, even the empty one. TRUE sorts before true
// because T (0x54) is less than t (0x74), and the two are equal once case is ignored.
TEST(OsAdapterStrings, CompareFindAndMeasureIncludingNulls) {
  struct Case {
    const char* a;
    const char* b;
    int strcmpSign;
    int stricmpSign;
  } cases[] = {
      {"TRUE", "true", -1, 0}, {"abc", "abd", -1, -1}, {"abd", "ABC", 1, 1},
      {"ab", "abc", -1, -1},   {"", "", 0, 0},         {nullptr, nullptr, 0, 0},
      {nullptr, "", -1, -1},   {"x", nullptr, 1, 1},
  };
  // Comparisons promise only the sign of their result, so it is reduced to -1, 0 or 1 before it is
  // checked.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
    EXPECT_EQ(sign(MIRT_StrCmp(c.a, c.b)), c.strcmpSign);
    EXPECT_EQ(sign(MIRT_StriCmp(c.a, c.b)), c.stricmpSign);
  }

  const char* text = "host=example;port=80";
  // "host=example;" has 13 characters, so port begins at offset 13, and its 7 characters bring the
  // length to 20.
  EXPECT_EQ(MIRT_StrStr(text, "port"), text + 13);
  EXPECT_EQ(MIRT_StrStr(text, "PORT"), nullptr);
  EXPECT_EQ(MIRT_StrStr(nullptr, "a"), nullptr);
  EXPECT_EQ(MIRT_StrLen(text), 20u);
  EXPECT_EQ(MIRT_StrLen(nullptr), 0u);
}

TEST(OsAdapterClock, CalendarTimeFollowsTheClockWithMilliseconds) {
  // The zone is fixed so that the expected hour and day do not depend on the machine; tzset makes
  // the C library read the new value.
  setenv("TZ", "UTC", 1);
  tzset();
  mirt_testing::UseManualClock(1700000000123ULL);  // Tuesday 2023-11-14 22:13:20.123 UTC
  MIRT_TM tm{};
  ASSERT_EQ(MIRT_GetTime(&tm), 0);
  // Fields count as in the C library: years from 1900, months and days of the year from 0. So 2023
  // is 123, November is 10, and 14 November, the 318th day, is 317.
  EXPECT_EQ(tm.tm_year, 123);
  EXPECT_EQ(tm.tm_mon, 10);
  EXPECT_EQ(tm.tm_mday, 14);
  EXPECT_EQ(tm.tm_hour, 22);
  EXPECT_EQ(tm.tm_min, 13);
  EXPECT_EQ(tm.tm_sec, 20);
  EXPECT_EQ(tm.tm_msec, 123);
  EXPECT_EQ(tm.tm_wday, 2);
  EXPECT_EQ(tm.tm_yday, 317);

  // 123 + 1877 = 2000 ms, so the time lands exactly two seconds on, with no milliseconds left.
  mirt_testing::AdvanceClock(1877);
  ASSERT_EQ(MIRT_GetTime(&tm), 0);
  EXPECT_EQ(tm.tm_sec, 22);
  EXPECT_EQ(tm.tm_msec, 0);
  EXPECT_NE(MIRT_GetTime(nullptr), 0);
  mirt_testing::UseRealClock();
}

}  // namespace

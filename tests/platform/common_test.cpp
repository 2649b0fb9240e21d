// Forced result codes and the call journal of the stand-ins.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform_common/call_journal.h"
#include "platform_common/result_codes.h"

namespace {

using platform_common::CallJournal;
using platform_common::ResultCodes;

// One forced rule and what it yields: `times` goes to Force together with the code 7, and `takes`
// lists the results of successive Take calls. With `times` 3 that is 7, 7, 7 and then no value.
struct ForceCase {
  const char* label;
  int times;
  std::vector<std::optional<int>> takes;  // what successive calls get
};

class ResultCodesForce : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ResultCodesForce, UsesUpTheGivenNumberOfCalls) {
  ResultCodes codes;
  codes.Force("f", 7, GetParam().times);
  for (std::size_t i = 0; i < GetParam().takes.size(); ++i) {
    EXPECT_EQ(codes.Take("f"), GetParam().takes[i]) << "call " << i;
  }
  // A rule belongs to one function name, so even an unlimited rule for "f" leaves other names
  // alone.
  EXPECT_EQ(codes.Take("other"), std::nullopt);
}

// The label becomes part of the test name, which GoogleTest restricts to letters, digits and
// underscores; hence "anyNegativeIsAlways" without spaces.
INSTANTIATE_TEST_SUITE_P(
    Counts, ResultCodesForce,
    ::testing::Values(ForceCase{"once", 1, {7, std::nullopt, std::nullopt}},
                      ForceCase{"three", 3, {7, 7, 7, std::nullopt}},
                      ForceCase{"always", ResultCodes::kAlways, {7, 7, 7, 7, 7, 7}},
                      ForceCase{"anyNegativeIsAlways", -4, {7, 7, 7, 7, 7}},
                      ForceCase{"zeroClears", 0, {std::nullopt}}),
    [](const ::testing::TestParamInfo<ForceCase>& info) { return std::string(info.param.label); });

TEST(ResultCodes, ForceReplacesTheEarlierRuleAndClearRemovesIt) {
  ResultCodes codes;
  codes.Force("f", 5);
  codes.Force("f", 9, 1);
  codes.Force("g", 3);
  EXPECT_EQ(codes.Take("f"), 9);
  EXPECT_EQ(codes.Take("f"), std::nullopt);  // the "always 5" rule was replaced, not queued

  codes.Force("f", 4);
  // Clear removes the rule of one name; the rule for "g" survives it and goes with ClearAll.
  codes.Clear("f");
  EXPECT_EQ(codes.Take("f"), std::nullopt);
  EXPECT_EQ(codes.Take("g"), 3);
  codes.ClearAll();
  EXPECT_EQ(codes.Take("g"), std::nullopt);
}

struct TwoWords {
  uint32_t a;
  uint32_t b;
};

using Entry = CallJournal<int>::Entry;

// Copies the record's bytes into the entry, so the caller's object may go away afterwards. The
// sequence is left unset here because Append assigns it and returns it.
Entry MakeEntry(const char* function, const void* record, std::size_t size, int context) {
  Entry entry;
  entry.function = function;
  entry.record = platform_common::CopyBytes(record, size);
  entry.context = context;
  return entry;
}

TEST(CallJournal, QueriesByNameInCallOrderWithSequencesThatSurviveClear) {
  CallJournal<int> journal;
  const TwoWords words{1, 2};
  EXPECT_EQ(journal.Append(MakeEntry("a", &words, sizeof(words), 10)), 1u);
  EXPECT_EQ(journal.Append(MakeEntry("b", nullptr, 0, 20)), 2u);
  EXPECT_EQ(journal.Append(MakeEntry("a", nullptr, 0, 30)), 3u);

  const auto calls = journal.Calls("a");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].context, 10);
  EXPECT_EQ(calls[1].context, 30);
  // Of the two "a" entries the later one counts. Sequences run across all names, so it carries 3,
  // not 2.
  EXPECT_EQ(journal.Last("a")->sequence, 3u);
  EXPECT_EQ(journal.Count("b"), 1u);
  EXPECT_EQ(journal.Last("missing"), std::nullopt);
  EXPECT_EQ(journal.Size(), 3u);

  journal.Clear();
  EXPECT_EQ(journal.Size(), 0u);
  // A later entry never repeats an earlier number, so stale entries cannot be confused with new ones.
  EXPECT_EQ(journal.Append(MakeEntry("a", nullptr, 0, 40)), 4u);
}

TEST(CallJournal, DecodesTheRecordOnlyWhenItHoldsExactlyOneValue) {
  const TwoWords words{0x11223344u, 7};
  Entry entry = MakeEntry("f", &words, sizeof(words), 0);
  // Two 32-bit words make 8 bytes, exactly the size of the copied record, so decoding succeeds.
  ASSERT_TRUE(entry.RecordAs<TwoWords>().has_value());
  EXPECT_EQ(entry.RecordAs<TwoWords>()->a, 0x11223344u);
  EXPECT_EQ(entry.RecordAs<TwoWords>()->b, 7u);
  EXPECT_EQ(entry.RecordAs<uint32_t>(), std::nullopt);  // 8 bytes are not one u32

  // The array holds 10 bytes: "addr", a zero, "junk" and the closing zero. RecordText ends at the
  // first zero, so the bytes behind it don't show.
  const char text[] = "addr\0junk";
  Entry textEntry = MakeEntry("g", text, sizeof(text), 0);
  EXPECT_EQ(textEntry.RecordText(), "addr");
  EXPECT_EQ(Entry().RecordText(), "");
  textEntry.fields["port"] = "443";
  EXPECT_EQ(textEntry.Field("port"), "443");
  // A missing field reads as empty text, so Field alone can't tell it from a field that was set to
  // "".
  EXPECT_EQ(textEntry.Field("absent"), "");
}

}  // namespace

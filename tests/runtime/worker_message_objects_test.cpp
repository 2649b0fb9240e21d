// The objects that cross threads: payload ownership of BuffMessageObject, its
// behaviour when memory runs out, and how a ThreadExec answers its waiting caller.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <new>
#include <stdexcept>
#include <vector>

#include "loginlogic_message.h"

namespace {

// Non-throwing allocations of this thread fail while this is above zero.
thread_local int t_failNothrowAllocations = 0;

// Each call uses up one planned failure: with the counter at 1, the next non-throwing allocation
// on this thread gets null and the one after it succeeds. The counter is thread-local, so other
// threads allocate normally.
bool ShouldFailNothrow() {
  if (t_failNothrowAllocations > 0) {
    --t_failNothrowAllocations;
    return true;
  }
  return false;
}

// Arms the counter for one scope. The destructor clears failures nobody used, so they can't hit
// later code. It resets to 0 rather than to the earlier value, so guards must not be nested.
struct FailNothrowAllocations {
  explicit FailNothrowAllocations(int count) { t_failNothrowAllocations = count; }
  ~FailNothrowAllocations() { t_failNothrowAllocations = 0; }
};

}  // namespace

// Replacements that forward to the ordinary forms, so sanitizers still pair
// every allocation with its release.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (ShouldFailNothrow()) return nullptr;
  // The ordinary form reports exhaustion by throwing, and an exception leaving this noexcept
  // function would terminate the process, so it becomes null.
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

// Shares the counter with the single-object form: a count of 1 is spent by whichever form is
// called first.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (ShouldFailNothrow()) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

namespace loginlogic {
namespace {

// Neighbouring bytes differ and values repeat only after 256 positions, so a shifted or truncated
// copy shows up. Index 0 gives 3, index 1 gives 10, and index 37 gives 262, which wraps to 6.
std::vector<unsigned char> Pattern(size_t size) {
  std::vector<unsigned char> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  return bytes;
}

// Pointer and length are checked together, since a length left over beside a null pointer would
// mislead a reader of the payload.
void ExpectNoPayload(const BuffMessageObject& message) {
  EXPECT_EQ(message.data, nullptr);
  EXPECT_EQ(message.length, 0);
}

TEST(BuffMessageObjectTest, DefaultHoldsNothing) {
  BuffMessageObject message;
  EXPECT_EQ(message.type, 0u);
  EXPECT_EQ(message.p1, 0u);
  EXPECT_EQ(message.p2, 0u);
  EXPECT_TRUE(message.text.empty());
  ExpectNoPayload(message);
}

TEST(BuffMessageObjectTest, NullPointerOrSizeBelowOneGivesNoPayload) {
  const unsigned char bytes[4] = {1, 2, 3, 4};
  struct Case {
    const void* payload;
    int32_t size;
  };
  for (const Case& c : {Case{nullptr, 4}, Case{nullptr, 0}, Case{bytes, 0}, Case{bytes, -1},
                        Case{bytes, INT32_MIN}}) {
    SCOPED_TRACE(testing::Message() << "payload " << c.payload << " size " << c.size);
    BuffMessageObject message(11, 22, c.payload, c.size, 33);
    EXPECT_EQ(message.p1, 11u);
    EXPECT_EQ(message.p2, 22u);
    EXPECT_EQ(message.type, 33u);
    ExpectNoPayload(message);
    std::unique_ptr<BuffMessageObject> clone(message.Clone());
    ASSERT_NE(clone, nullptr);
    ExpectNoPayload(*clone);
  }
}

TEST(BuffMessageObjectTest, OwnsItsCopyOfThePayloadAndSoDoesEveryCopy) {
  // The size of the projection-code record that travels this way.
  const std::vector<unsigned char> expected = Pattern(164);
  auto* source = new unsigned char[164];
  std::memcpy(source, expected.data(), expected.size());

  BuffMessageObject message(1, 2, source, 164, 1207);
  message.text = "carried";
  // Overwriting before the release exposes a message that merely kept the pointer, even in a build
  // without ASan.
  std::memset(source, 0xEE, 164);
  delete[] source;  // ASan proves that nothing below reads the freed source

  ASSERT_NE(message.data, nullptr);
  ASSERT_EQ(message.length, 164);
  EXPECT_EQ(std::vector<unsigned char>(message.data, message.data + 164), expected);

  std::unique_ptr<BuffMessageObject> clone(message.Clone());
  BuffMessageObject copy(message);
  // Starts with a two-byte payload of its own, so the assignment has to replace existing contents,
  // not just fill an empty object.
  BuffMessageObject assigned(9, 9, "xy", 2, 9);
  assigned = message;
  for (const BuffMessageObject* other : {clone.get(), &copy, &assigned}) {
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->type, 1207u);
    EXPECT_EQ(other->p1, 1u);
    EXPECT_EQ(other->p2, 2u);
    EXPECT_EQ(other->text, "carried");
    ASSERT_EQ(other->length, 164);
    EXPECT_NE(other->data, message.data);
    EXPECT_EQ(std::vector<unsigned char>(other->data, other->data + 164), expected);
  }

  message.data[0] ^= 0xFF;  // changing the original leaves every copy as it was
  EXPECT_EQ(clone->data[0], expected[0]);
  EXPECT_EQ(copy.data[0], expected[0]);
}

TEST(BuffMessageObjectTest, SelfAssignmentKeepsThePayload) {
  const std::vector<unsigned char> expected = Pattern(16);
  BuffMessageObject message(0, 0, expected.data(), 16, 5);
  // Source and target are one object here; an assignment that released its payload before copying
  // would read freed bytes.
  BuffMessageObject& alias = message;
  message = alias;
  ASSERT_EQ(message.length, 16);
  EXPECT_EQ(std::vector<unsigned char>(message.data, message.data + 16), expected);
}

TEST(BuffMessageObjectTest, PayloadThatCannotBeAllocatedIsLeftOut) {
  const std::vector<unsigned char> bytes = Pattern(164);
  std::unique_ptr<BuffMessageObject> made;
  {
    // make_unique allocates the object with the throwing form, so the single failure is left for
    // the payload.
    FailNothrowAllocations fail(1);
    made = std::make_unique<BuffMessageObject>(4, 5, bytes.data(), 164, 6);
  }
  EXPECT_EQ(made->type, 6u);
  EXPECT_EQ(made->p1, 4u);
  EXPECT_EQ(made->p2, 5u);
  ExpectNoPayload(*made);

  // Built before the guard below is armed, so it does hold its payload and only the copy meets the
  // failure.
  const BuffMessageObject full(4, 5, bytes.data(), 164, 6);
  FailNothrowAllocations fail(1);
  BuffMessageObject copy(full);
  EXPECT_EQ(copy.type, 6u);
  ExpectNoPayload(copy);
}

TEST(BuffMessageObjectTest, CloneIsNullWhenMemoryRunsOut) {
  const std::vector<unsigned char> bytes = Pattern(8);
  const BuffMessageObject message(1, 2, bytes.data(), 8, 3);
  // The failure hits the first non-throwing allocation inside Clone, and the caller must then get
  // null, not a clone lacking its payload.
  FailNothrowAllocations fail(1);
  const MessageObject& base = message;
  EXPECT_EQ(base.Clone(), nullptr);
}

TEST(ThreadExecTest, AnswersTheWaitingCaller) {
  struct Case {
    const char* name;
    std::function<int()> func;
    bool run;
    int expected;
  };
  const std::vector<Case> cases = {
      {"runs and returns its value", [] { return 17; }, true, 17},
      {"throws: answers -2", []() -> int { throw std::runtime_error("boom"); }, true, -2},
      {"destroyed without running: answers -2", [] { return 17; }, false, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::promise<int> promise;
    // Taken before the promise is moved into the ThreadExec; a moved-from promise has no state to
    // hand out.
    std::future<int> future = promise.get_future();
    {
      // Lives only in this inner scope, so its destructor has run before the answer is checked.
      // The case that never calls Exec depends on that.
      ThreadExec exec(c.func, std::move(promise));
      if (c.run) {
        try {
          exec.Exec();
        } catch (const std::runtime_error&) {
          // escapes to the worker, which logs it
        }
      }
    }
    // A zero timeout only polls: a missing answer fails here instead of blocking forever in get().
    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(future.get(), c.expected);
  }
}

}  // namespace
}  // namespace loginlogic

/*
 * Runs the adapter's threads, recursive mutexes and semaphores against real threads. The thread
 * tests pass a record in, let the new thread fill it and read it after the join. The mutex tests
 * place the lock's storage at odd offsets and check both re-entry by the owner and exclusion of
 * others. The semaphore tests count waits against posts. Short sleeps only give a wrong
 * implementation time to show itself, while the positive results rest on joins or bounded polling.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qor_os_adapter/mirt.h"

namespace {

// Shared between the test and its thread without a lock: the test fills requested before the start
// and reads seen only after the join.
struct NameProbe {
  const char* requested;
  // Linux thread names take at most 16 bytes with the terminator, so reading one back into 32
  // cannot fail for lack of room.
  char seen[32];
};

// The name is set from inside the thread and read back from the system, so the test sees what was
// really stored. The returned pointer stays valid because the record lives in the joining test.
void* NameAndReport(void* arg) {
  auto* probe = static_cast<NameProbe*>(arg);
  MIRT_PthreadSetName(probe->requested);
  pthread_getname_np(pthread_self(), probe->seen, sizeof(probe->seen));
  return probe->seen;
}

TEST(OsAdapterThreads, ThreadRunsWithArgumentAndNamesItselfCutTo15) {
  // Linux refuses a longer name outright and does not shorten it, so the adapter has to cut to 15
  // characters itself: a_name_longer_than_fifteen becomes a_name_longer_t.
  struct Case {
    const char* requested;
    const char* expected;
  } cases[] = {{"zel_login", "zel_login"},
               {"exactly15chars_", "exactly15chars_"},
               {"a_name_longer_than_fifteen", "a_name_longer_t"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    NameProbe probe{c.requested, {}};
    MIRT_THREAD_HANDLE handle = 0;
    ASSERT_EQ(MIRT_PthreadCreate(&handle, nullptr, NameAndReport, &probe), 0);
    void* result = nullptr;
    ASSERT_EQ(MIRT_PthreadJoin(handle, &result), 0);
    EXPECT_EQ(result, probe.seen) << "the routine's result reaches the joiner";
    EXPECT_STREQ(probe.seen, c.expected);
  }
}

TEST(OsAdapterThreads, InvalidArgumentsAreRefused) {
  MIRT_THREAD_HANDLE handle = 0;
  EXPECT_NE(MIRT_PthreadCreate(&handle, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(MIRT_PthreadCreate(nullptr, nullptr, NameAndReport, nullptr), 0);
  EXPECT_NE(MIRT_PthreadJoin(0, nullptr), 0);
}

// Callers keep the block inside their own records, at whatever offset it lands.
struct RecordWithMutex {
  // One byte in front puts the block at offset 1, where a native mutex could not be used in place.
  char tag;
  unsigned char block[MIRT_MUTEX_BLOCK_SIZE];
};

class RecursiveMutex : public ::testing::TestWithParam<size_t> {};

TEST_P(RecursiveMutex, OwnerReentersOthersWaitForTheLastUnlock) {
  // The array is aligned to 16, so the parameter is the true misalignment, and the 16 spare bytes
  // leave room for the largest offset, 7.
  alignas(16) unsigned char storage[MIRT_MUTEX_BLOCK_SIZE + 16] = {};
  void* block = storage + GetParam();
  ASSERT_EQ(MIRT_MutexInitRecursive(block, 0), 0);

  ASSERT_EQ(MIRT_MutexLock(block), 0);
  ASSERT_EQ(MIRT_MutexLock(block), 0) << "the owner locks again without deadlock";
  std::atomic<bool> otherHolds{false};
  std::thread other([&] {
    MIRT_MutexLock(block);
    otherHolds = true;
    MIRT_MutexUnLock(block);
  });
  // If the other thread has not run yet the check below passes anyway, so a slow machine cannot
  // make it fail.
  MIRT_SleepMs(2);
  EXPECT_FALSE(otherHolds.load());
  ASSERT_EQ(MIRT_MutexUnLock(block), 0);
  MIRT_SleepMs(2);
  EXPECT_FALSE(otherHolds.load()) << "one unlock of two still holds the mutex";
  ASSERT_EQ(MIRT_MutexUnLock(block), 0);
  // Returns only if the second unlock really let the waiting thread in.
  other.join();
  EXPECT_TRUE(otherHolds.load());
  EXPECT_EQ(MIRT_MutexDestroy(block), 0);
}

INSTANTIATE_TEST_SUITE_P(OsAdapter, RecursiveMutex, ::testing::Values(0, 1, 4, 7),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           // Test names may hold only letters, digits and underscores, giving
                           // offset0 to offset7 here.
                           return "offset" + std::to_string(info.param);
                         });

TEST(OsAdapterMutex, GuardsACounterAcrossThreads) {
  RecordWithMutex record{};
  ASSERT_EQ(MIRT_MutexInitRecursive(record.block, 0), 0);
  // A plain long on purpose: if the lock let two threads in, increments could be lost and the sum
  // would miss 4 x 2000 = 8000.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        MIRT_MutexLock(record.block);
        // The nested lock means that the first unlock below must not yet let another thread in.
        MIRT_MutexLock(record.block);
        ++counter;
        MIRT_MutexUnLock(record.block);
        MIRT_MutexUnLock(record.block);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 8000);
  EXPECT_EQ(MIRT_MutexDestroy(record.block), 0);
  EXPECT_NE(MIRT_MutexInitRecursive(nullptr, 0), 0);
}

TEST(OsAdapterSemaphore, CountsPostsAndInitialValue) {
  MIRT_SEM sem{};
  // The count of 2 lets the two waits below pass without a post, after which the waiter must
  // block.
  ASSERT_EQ(MIRT_SemInit(&sem, 0, 2), 0);
  EXPECT_EQ(MIRT_SemWait(&sem), 0);
  EXPECT_EQ(MIRT_SemWait(&sem), 0);

  std::atomic<int> taken{0};
  std::thread waiter([&] {
    for (int i = 0; i < 3; ++i) {
      MIRT_SemWait(&sem);
      ++taken;
    }
  });
  MIRT_SleepMs(2);
  EXPECT_EQ(taken.load(), 0) << "the initial count is used up";
  EXPECT_EQ(MIRT_SemPost(&sem), 0);
  EXPECT_EQ(MIRT_SemPost(&sem), 0);
  // Gives up after 5000 rounds, so a lost post shows up as a failed expectation and not as an
  // endless loop.
  for (int waited = 0; taken.load() < 2 && waited < 5000; ++waited) MIRT_SleepMs(1);
  MIRT_SleepMs(2);
  EXPECT_EQ(taken.load(), 2) << "two posts release exactly two waits";
  // The waiter wants three in all. Without this third post the join would never return.
  EXPECT_EQ(MIRT_SemPost(&sem), 0);
  waiter.join();
  EXPECT_EQ(taken.load(), 3);
  EXPECT_EQ(MIRT_SemDestroy(&sem), 0);
}

TEST(OsAdapterSemaphore, EveryPostFromManyThreadsIsCounted) {
  MIRT_SEM sem{};
  ASSERT_EQ(MIRT_SemInit(&sem, 0, 0), 0);
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([&] {
      for (int i = 0; i < 250; ++i) MIRT_SemPost(&sem);
    });
  }
  // Four threads post 250 times each, so exactly 1000 waits must succeed. A lost post would leave
  // the last wait blocked.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(MIRT_SemWait(&sem), 0);
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(MIRT_SemDestroy(&sem), 0);
  EXPECT_NE(MIRT_SemInit(nullptr, 0, 0), 0);
  EXPECT_NE(MIRT_SemPost(nullptr), 0);
}

}  // namespace

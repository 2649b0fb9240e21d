// A line above the level must not allocate: the filtered path is taken by every
// debug line of every library.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

// Counting replacements of the global allocation functions; both halves are
// replaced, so the pairing the compiler warns about is sound.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

TEST(LogLevelCost, AFilteredLineAllocatesNothing) {
  commonlib_testing::LogCapture capture;  // a sink exists, so only the level filters
  commonlib_testing::ScopedLogLevel level(LOG_LEVEL_WARNING);
  const std::string text(200, 'x');
  QOR_LOG("native_sdk", LOG_LEVEL_ERROR) << "warm up";  // one-time set-up may allocate
  long before = g_allocations.load();
  for (int i = 0; i < 1000; ++i) {
    QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "filtered " << text << i << 2.5 << static_cast<const void*>(&text);
  }
  EXPECT_EQ(g_allocations.load(), before);
  EXPECT_EQ(capture.count("filtered"), 0u);
}

TEST(LogLevelCost, WithoutAnySinkNothingIsFormatted) {
  commonlib_testing::ScopedLogLevel level(LOG_LEVEL_INFO);
  LogStream::UpdateLogConfig("native_sdk", "", 0, 0, LOG_LEVEL_INFO);
  long before = g_allocations.load();
  for (int i = 0; i < 100; ++i) QOR_LOG("native_sdk", LOG_LEVEL_ERROR) << "nowhere " << i;
  EXPECT_EQ(g_allocations.load(), before);
}

TEST(LogLevelCost, AWrittenLineReusesItsBufferOnceWarm) {
  std::string file = ::testing::TempDir() + "commonlib_cost_" + std::to_string(getpid()) + ".log";
  LogStream::UpdateLogConfig("native_sdk", file.c_str(), 5120, 2, LOG_LEVEL_INFO);
  for (int i = 0; i < 10; ++i) QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "warm " << i;
  long before = g_allocations.load();
  for (int i = 0; i < 500; ++i) QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "steady " << i << ' ' << 0.25;
  EXPECT_EQ(g_allocations.load(), before);
  LogStream::UpdateLogConfig("native_sdk", "", 0, 0, LOG_LEVEL_INFO);
  std::remove(file.c_str());
}

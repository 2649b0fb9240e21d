/*
 * Runs four threads that bump a shared message counter and start and finish events, then checks
 * that no count or event was lost. Each thread uses its own index name, so a finish can match only
 * that thread's start.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "qor_track/qor_track.h"
#include "qor_track/testing.h"

namespace {

namespace tt = qor_track::testing;

// The worker counts every command while other threads raise events.
TEST(QorTrackThreadsTest, CountsAndEventsFromManyThreadsAreAllKept) {
  // There is no fixture here, so the test clears the process-wide state itself, both before and
  // after.
  tt::Reset();
  constexpr int kThreads = 4;
  constexpr int kCommands = 2000;
  constexpr int kEvents = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const std::string index = "ut_event_index_" + std::to_string(t);
      for (int i = 0; i < kCommands; ++i) {
        Track_MsgDotCount(1);
        // 2000 / 100 is 20, so events are raised at i = 0, 20, up to 1980: 100 pairs per thread
        // and 400 finishes in all.
        if (i % (kCommands / kEvents) == 0) {
          Track_StartEvent(index.c_str());
          TrackEventRecord record{};
          record.type = "1";
          record.eventName = "ut_event_sdk_x";
          record.body = "{\"n\":1}";
          Track_FinishEvent(index.c_str(), &record);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(static_cast<uint64_t>(kThreads) * kCommands, tt::MsgDotCount());
  const auto finished = tt::CallsOf("Track_FinishEvent");
  ASSERT_EQ(static_cast<size_t>(kThreads) * kEvents, finished.size());
  for (const auto& call : finished) {
    EXPECT_TRUE(call.args["started"].asBool()) << "each thread finishes the index it started";
  }
  // Zero and negative counts are ignored, so the total stays at 8000.
  Track_MsgDotCount(0);
  Track_MsgDotCount(-3);
  EXPECT_EQ(static_cast<uint64_t>(kThreads) * kCommands, tt::MsgDotCount());
  tt::Reset();
  EXPECT_EQ(0u, tt::MsgDotCount());
}

}  // namespace

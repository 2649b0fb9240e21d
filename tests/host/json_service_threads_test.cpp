// The service thread: start, stop, restart on the same object, requests taken
// from the received queue, and replies and notifications from several threads.
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LoginLogicService.h"
#include "loginlogic_service.h"
#include "json_service_fixture.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"

namespace {

using json_service_testing::ParseJsonText;

// Waits for `count` texts from SendMsgExport; the service thread polls every
// 5 ms, so this bound is far beyond what a healthy run needs.
std::vector<Json::Value> WaitForTexts(size_t count) {
  // Returns what has arrived when time runs out and reports no failure itself, so callers have to
  // check the size. It also stops at "count", and further texts stay in the queue.
  std::vector<Json::Value> values;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (values.size() < count && std::chrono::steady_clock::now() < deadline) {
    char* text = nullptr;
    if (SendMsgExport(&text)) {
      values.push_back(ParseJsonText(text));
      FreeExportMsg(text);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return values;
}

// Works on a copy because RecvMsgImport overwrites the buffer it is given. The check needs an
// existing service object, since without one the text is left as it was.
void Import(const std::string& request) {
  std::string buffer = request;
  RecvMsgImport(&buffer[0], static_cast<unsigned int>(buffer.size()));
  EXPECT_EQ(std::string(request.size(), '\0'), buffer);  // wiped at the caller
}

class JsonServiceThreadsTest : public json_service_testing::JsonServiceFixture {};

TEST_F(JsonServiceThreadsTest, RequestsQueuedWhileStoppedAreServedAfterARestart) {
  ASSERT_EQ(0u, ServiceStartup());
  EXPECT_EQ(0u, ServiceStartup());  // already running: nothing new starts
  // Kept to show after the restart that the object, and with it the queued request, is still the
  // same.
  loginlogic::LoginLogicService* first = loginlogic::g_pstService.load();
  ASSERT_NE(nullptr, first);

  Import("{\"cmd\":2,\"sno\":1}");
  std::vector<Json::Value> replies = WaitForTexts(1);
  ASSERT_EQ(1u, replies.size());
  EXPECT_EQ(1u, replies[0]["sno"].asUInt());

  commonlib_testing::LogCapture capture;
  ServiceShutDown();
  EXPECT_TRUE(capture.contains("LoginLogicServiceShutDown exit"));
  EXPECT_TRUE(capture.contains("[LoginLogicServiceShutDown]"));
  capture.clear();
  ServiceShutDown();  // no thread: nothing to join, nothing logged
  EXPECT_FALSE(capture.contains("LoginLogicServiceShutDown"));

  // Stopped: requests wait in the queue, notifications still reach the host.
  Import("{\"cmd\":6,\"sno\":2}");
  first->onKickout();
  replies = WaitForTexts(1);
  ASSERT_EQ(1u, replies.size());
  EXPECT_EQ(5u, replies[0]["notify"].asUInt());
  // The notification went out while the request was not touched: it is still counted as waiting
  // for the service thread.
  EXPECT_EQ(1u, first->AsyncQueue().RecvMsgCount());

  ASSERT_EQ(0u, ServiceStartup());
  EXPECT_EQ(first, loginlogic::g_pstService.load());
  replies = WaitForTexts(1);
  ASSERT_EQ(1u, replies.size());
  EXPECT_EQ(2u, replies[0]["sno"].asUInt());
}

// Repeated because the stop may reach the thread before or after its first pass. If a stop were
// lost, the test would hang in ServiceShutDown and not fail at a check.
TEST_F(JsonServiceThreadsTest, AStopRightAfterTheStartEndsTheThread) {
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(0u, ServiceStartup());
    ServiceShutDown();
  }
}

// Threads 0 and 2 queue requests for the service thread. Threads 1 and 3 switch between handling a
// request themselves and raising a notification, so replies and notifications are written at the
// same time from several sides.
TEST_F(JsonServiceThreadsTest, TextsFromManyThreadsNeverInterleave) {
  ASSERT_EQ(0u, ServiceStartup());
  loginlogic::LoginLogicService* service = loginlogic::g_pstService.load();
  ASSERT_NE(nullptr, service);
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, service] {
      for (int i = 0; i < kEach; ++i) {
        // Unique for every text, since i stays below 1000: thread 2 at step 7 gives 2007. It comes
        // back as "sno" in a reply and as "error_code" in a notification.
        const int sno = t * 1000 + i;
        if (t % 2 == 0) {
          Import("{\"cmd\":2,\"sno\":" + std::to_string(sno) + "}");
        } else if (i % 2 == 0) {
          ProcessRecvMsg(("{\"cmd\":6,\"sno\":" + std::to_string(sno) + "}").c_str());
        } else {
          service->onError(sno, std::string(200, 'x'));
        }
      }
    });
  }
  std::vector<Json::Value> texts = WaitForTexts(kThreads * kEach);
  for (std::thread& thread : threads) {
    // The threads are joined before the first ASSERT that follows, because leaving the test with a
    // joinable std::thread would end the process.
    thread.join();
  }
  ASSERT_EQ(static_cast<size_t>(kThreads * kEach), texts.size());
  std::vector<int> seen(kThreads * 1000, 0);
  for (const Json::Value& text : texts) {
    ASSERT_TRUE(text.isObject());
    const int sno = text.isMember("notify") ? text["param"]["error_code"].asInt() : text["sno"].asInt();
    ASSERT_GE(sno, 0);
    ASSERT_LT(sno, kThreads * 1000);
    ++seen[sno];
  }
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) {
      // The total could still be right with one text lost and another doubled, so each number has
      // to be seen exactly once.
      EXPECT_EQ(1, seen[t * 1000 + i]) << t << "/" << i;
    }
  }
}

}  // namespace

// The service's message queues: copies, limits, wiping of the caller's
// request text, order across the counter wrap, and the full ring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LoginLogicServiceMsgQueue.h"
#include "qor_commonlib/testing.h"

namespace {

using loginlogic::ServiceMsgQueue;

bool AllZero(const char* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (bytes[i] != '\0') {
      return false;
    }
  }
  return true;
}

std::string PopRecv(ServiceMsgQueue& queue) {
  char* text = nullptr;
  if (!queue.PopRecvMsg(&text)) {
    return "<none>";
  }
  std::string value(text);
  std::free(text);
  return value;
}

TEST(ServiceQueueTest, ReceivedTextIsCopiedTerminatedAndWipedAtTheCaller) {
  ServiceMsgQueue queue;
  char one[] = {'x', 'y'};  // only the first byte is pushed
  ASSERT_TRUE(queue.PushRecvMsg(one, 1));
  EXPECT_EQ('\0', one[0]);
  EXPECT_EQ('y', one[1]);  // bytes past the length are not the queue's

  // The length decides what is copied, a zero byte inside included; readers
  // of the copy see it up to that zero.
  char embedded[] = {'a', '\0', 'b', 'c'};
  ASSERT_TRUE(queue.PushRecvMsg(embedded, 4));
  EXPECT_TRUE(AllZero(embedded, 4));

  char* text = nullptr;
  ASSERT_TRUE(queue.PopRecvMsg(&text));
  EXPECT_STREQ("x", text);
  EXPECT_EQ('\0', text[1]);
  std::free(text);
  ASSERT_TRUE(queue.PopRecvMsg(&text));
  EXPECT_EQ(0, std::memcmp(text, "a\0bc\0", 5));
  std::free(text);
  EXPECT_EQ(0u, queue.RecvMsgCount());
}

TEST(ServiceQueueTest, RefusedTextsLeaveTheCallerAndThePointerAlone) {
  ServiceMsgQueue queue;
  struct Case {
    const char* name;
    bool nullText;
    uint32_t length;
  };
  const Case cases[] = {
      {"null text", true, 4},
      {"length 0", false, 0},
      {"one byte over the limit", false, ServiceMsgQueue::kMaxTextLength + 1},
      {"largest length", false, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[] = "abcd";
    // The length is checked before a byte is read, so a short buffer is safe here.
    EXPECT_FALSE(queue.PushRecvMsg(c.nullText ? nullptr : buffer, c.length));
    EXPECT_FALSE(queue.PushSendMsg(c.nullText ? nullptr : buffer, c.length));
    EXPECT_STREQ("abcd", buffer);
  }
  EXPECT_EQ(0u, queue.RecvMsgCount());
  EXPECT_EQ(0u, queue.SendMsgCount());

  char marker = 'm';
  char* out = &marker;
  EXPECT_FALSE(queue.PopRecvMsg(&out));
  EXPECT_FALSE(queue.PopSendMsg(&out));
  EXPECT_EQ(&marker, out);
  EXPECT_FALSE(queue.PopSendMsg(nullptr));
}

TEST(ServiceQueueTest, TheLongestTextIsAccepted) {
  ServiceMsgQueue queue;
  std::vector<char> big(ServiceMsgQueue::kMaxTextLength, 'q');
  ASSERT_TRUE(queue.PushSendMsg(big.data(), ServiceMsgQueue::kMaxTextLength));
  EXPECT_EQ('q', big.back());  // outgoing texts are not wiped at the caller
  char* text = nullptr;
  ASSERT_TRUE(queue.PopSendMsg(&text));
  EXPECT_EQ(ServiceMsgQueue::kMaxTextLength, std::strlen(text));
  std::free(text);
}

TEST(ServiceQueueTest, AFullRingRefusesLogsAndStillWipesTheRequest) {
  ServiceMsgQueue queue;
  for (uint32_t i = 0; i < ServiceMsgQueue::kRingCapacity; ++i) {
    std::string text = std::to_string(i);
    ASSERT_TRUE(queue.PushRecvMsg(&text[0], static_cast<uint32_t>(text.size())));
    ASSERT_TRUE(queue.PushSendMsg(text.data(), static_cast<uint32_t>(text.size())));
  }
  commonlib_testing::LogCapture capture;
  char request[] = "lost";
  EXPECT_FALSE(queue.PushRecvMsg(request, 4));
  EXPECT_TRUE(AllZero(request, 4));
  EXPECT_TRUE(capture.contains("recv queue full, request dropped, length = 4"));
  EXPECT_FALSE(queue.PushSendMsg("lost", 4));
  EXPECT_EQ(ServiceMsgQueue::kRingCapacity, queue.RecvMsgCount());
  EXPECT_EQ(ServiceMsgQueue::kRingCapacity, queue.SendMsgCount());

  EXPECT_EQ("0", PopRecv(queue));
  char again[] = "kept";
  EXPECT_TRUE(queue.PushRecvMsg(again, 4));
  for (uint32_t i = 1; i < ServiceMsgQueue::kRingCapacity; ++i) {
    ASSERT_EQ(std::to_string(i), PopRecv(queue));
  }
  EXPECT_EQ("kept", PopRecv(queue));
  // The queue's destructor wipes and frees the outgoing texts left in it.
}

TEST(ServiceQueueTest, OrderAndCountSurviveTheCounterWrap) {
  ServiceMsgQueue queue;
  queue.SetCountersForTest(0xFFFFFFFFu - 2);
  for (int i = 0; i < 6; ++i) {
    std::string text = "t" + std::to_string(i);
    ASSERT_TRUE(queue.PushRecvMsg(&text[0], static_cast<uint32_t>(text.size())));
  }
  EXPECT_EQ(6u, queue.RecvMsgCount());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ("t" + std::to_string(i), PopRecv(queue));
  }
  EXPECT_EQ(0u, queue.RecvMsgCount());
  EXPECT_EQ("<none>", PopRecv(queue));
}

}  // namespace

// Two conference-module threads calling the bridge at once: every event is
// handled once, each sender's events in the order it sent them, the at-once
// ids beside the posted ones; run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "conf_events_fixture.h"
#include "loginlogic_manager.h"
#include "zel_conf/testing.h"

namespace {

using conf_events_testing::Event;
using conf_events_testing::TextBytes;

class ConfEventThreadsTest : public conf_events_testing::ConfEventsFixture {};

TEST_F(ConfEventThreadsTest, TwoSendersAtOnceKeepTheirOrder) {
  constexpr int kEventsPerSender = 40;
  auto sender = [](const std::string& name) {
    for (int i = 0; i < kEventsPerSender; ++i) {
      // A posted event with a payload, one acted on at once, one dropped.
      ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(Event(41, 0, 0, TextBytes(name + "-" + std::to_string(i)))));
      ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(Event(34, i)));
      ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(Event(12, i, i, TextBytes("dropped"))));
      ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(Event(1, i)));
    }
  };
  std::thread first(sender, "left");
  std::thread second(sender, "right");
  first.join();
  second.join();
  manager_testing::QuiesceModule();

  const std::vector<std::string> all = lines();
  for (const std::string name : {"left", "right"}) {
    std::vector<std::string> expected;
    for (int i = 0; i < kEventsPerSender; ++i) {
      expected.push_back("switch region by join conf: " + name + "-" + std::to_string(i));
    }
    std::vector<std::string> seen;
    for (const std::string& line : all) {
      const std::size_t at = line.find("switch region by join conf: " + std::string(name) + "-");
      if (at != std::string::npos) {
        seen.push_back(line.substr(at));
      }
    }
    EXPECT_EQ(expected, seen) << name;
  }
  EXPECT_EQ(2u * kEventsPerSender, log_.count("input from callconf. is in conf = "));
  EXPECT_EQ(2u * kEventsPerSender, log_.count("setIsInConf enter isinconf = "));
  EXPECT_EQ(2u * kEventsPerSender, log_.count("[callconf] msgID = 12"));
  EXPECT_EQ(2u * kEventsPerSender, log_.count("[sip] in"));
  EXPECT_EQ(kEventsPerSender - 1, loginlogic::CallConfManager::getInst().getSipStatus());
}

// A sender that does not wait for its events: the injector's threads run at
// once with the main worker; every event still arrives once.
TEST_F(ConfEventThreadsTest, EventsSentWithoutWaitingAllArrive) {
  constexpr int kEvents = 60;
  for (int i = 0; i < kEvents; ++i) {
    ASSERT_TRUE(zel_conf_testing::InjectEvent(Event(41, 0, 0, TextBytes("async-" + std::to_string(i)))));
  }
  zel_conf_testing::JoinInjectors();
  manager_testing::QuiesceModule();
  EXPECT_EQ(static_cast<std::size_t>(kEvents), log_.count("switch region by join conf: async-"));
}

}  // namespace

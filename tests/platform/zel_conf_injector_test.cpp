// The conference-module stand-in's injector: events reach the registered
// callback on a thread of the stand-in with what the test gave, a null payload
// keeps its length, and the management probe is answered as scripted.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zel_conf/testing.h"
#include "zel_conf/zel_conf.h"

namespace {

// One call as the callback saw it. The null flag is kept apart from the length because a null
// payload may still come with a non-zero length.
struct Seen {
  unsigned int id = 0;
  int p1 = 0;
  int p2 = 0;
  bool nullPayload = false;
  int length = 0;
  std::string bytes;
  std::thread::id thread;
};

std::mutex g_mutex;
std::vector<Seen> g_seen;

void Record(unsigned int id, int p1, int p2, void* payload, int length) {
  Seen seen;
  seen.id = id;
  seen.p1 = p1;
  seen.p2 = p2;
  seen.nullPayload = payload == nullptr;
  seen.length = length;
  // Both conditions are needed: a null payload can arrive with length 3336, and copying by length
  // alone would read from a null address.
  if (payload != nullptr && length > 0) {
    seen.bytes.assign(static_cast<const char*>(payload), static_cast<size_t>(length));
  }
  seen.thread = std::this_thread::get_id();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_seen.push_back(seen);
}

class ZelConfInjectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zel_conf_testing::Reset();
    ASSERT_EQ(0, SdkPrivateCallConfManager::InitAndSetSipCallback(&Record));
    std::lock_guard<std::mutex> lock(g_mutex);
    // The list is global, so events of an earlier test would still be in it.
    g_seen.clear();
  }
  void TearDown() override {
    // Joining comes first, so that no injector is still inside Record when the callback is removed
    // and no late event lands in the next test's list.
    zel_conf_testing::JoinInjectors();
    zel_conf_testing::ClearRegisteredCallback();
    zel_conf_testing::Reset();
  }
  // Returns a copy, so the checks run without the lock on a list that no longer changes.
  static std::vector<Seen> seen() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_seen;
  }
};

TEST_F(ZelConfInjectorTest, DeliversWhatItWasGivenOnItsOwnThread) {
  zel_conf_testing::InjectedEvent event;
  event.id = 41;
  event.p1 = -1;
  event.p2 = 7;
  event.bytes = {'a', 'b', 'c'};
  ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(event));

  zel_conf_testing::InjectedEvent nullWithLength;
  nullWithLength.id = 14;
  nullWithLength.nullPayload = true;
  nullWithLength.length = 3336;
  ASSERT_TRUE(zel_conf_testing::InjectEvent(nullWithLength));
  // Waits until this event is recorded before the next one is injected; the checks below rely on
  // the order 41, 14, 50.
  zel_conf_testing::JoinInjectors();

  // No bytes at all: a null address and nothing to overwrite afterwards (an
  // overwrite of an empty buffer's null data would be undefined behaviour).
  zel_conf_testing::InjectedEvent empty;
  empty.id = 50;
  ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(empty));

  const std::vector<Seen> all = seen();
  ASSERT_EQ(3u, all.size());
  EXPECT_TRUE(all[2].nullPayload);
  EXPECT_EQ(0, all[2].length);
  EXPECT_EQ(41u, all[0].id);
  EXPECT_EQ(-1, all[0].p1);
  EXPECT_EQ(7, all[0].p2);
  EXPECT_EQ("abc", all[0].bytes);
  EXPECT_EQ(3, all[0].length);
  // Waiting for the event does not mean running it on the caller's thread: the callback still
  // comes from another one.
  EXPECT_NE(std::this_thread::get_id(), all[0].thread);
  EXPECT_TRUE(all[1].nullPayload);
  EXPECT_EQ(3336, all[1].length);
}

TEST_F(ZelConfInjectorTest, NothingWithoutACallback) {
  // SetUp has registered Record, so it must be removed again to leave the events without a
  // receiver.
  zel_conf_testing::ClearRegisteredCallback();
  EXPECT_FALSE(zel_conf_testing::InjectEvent(zel_conf_testing::InjectedEvent{}));
  EXPECT_FALSE(zel_conf_testing::InjectEventAndWait(zel_conf_testing::InjectedEvent{}));
  EXPECT_TRUE(seen().empty());
}

TEST_F(ZelConfInjectorTest, TheProbeIsAnsweredAsScripted) {
  struct Case {
    zel_conf_testing::MngDetectAnswer answer;
    bool answered;
    int p1;
  };
  using zel_conf_testing::MngDetectAnswer;
  for (const Case& probeCase : {Case{MngDetectAnswer::Never, false, 0}, Case{MngDetectAnswer::Reachable, true, 1},
                                Case{MngDetectAnswer::Unreachable, true, 0}}) {
    {
      // The inner block releases the lock before the probe is sent. Record and seen() both take
      // this mutex, so holding it longer would block them.
      std::lock_guard<std::mutex> lock(g_mutex);
      g_seen.clear();
    }
    zel_conf_testing::SetMngDetectAnswer(probeCase.answer);
    // A reconnection's number is negative: it comes back as it went out.
    SdkPrivateCallConfManager::ConfMngDetect(static_cast<unsigned int>(-5));
    // Matters most for the Never case: without the join, an empty list could just mean that the
    // answer was late.
    zel_conf_testing::JoinInjectors();
    const std::vector<Seen> all = seen();
    ASSERT_EQ(probeCase.answered ? 1u : 0u, all.size());
    if (probeCase.answered) {
      EXPECT_EQ(39u, all[0].id);
      EXPECT_EQ(probeCase.p1, all[0].p1);
      // The number -5 goes out as the unsigned value 4294967291 and must read as -5 again in the
      // signed p2.
      EXPECT_EQ(-5, all[0].p2);
    }
  }
  zel_conf_testing::Reset();
  // The last case left the answer at Unreachable, so this shows that Reset puts the default back.
  EXPECT_EQ(MngDetectAnswer::Never, zel_conf_testing::GetMngDetectAnswer());
}

}  // namespace

// The login engine stand-in's event thread: delivery, waiting, re-entry from the
// callback, answers that never run inside the request, shutdown and concurrent callers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform_common/wait.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"
#include "trelisc/securec.h"

namespace {

using namespace std::chrono_literals;
namespace engine = qor_login_testing;
using platform_common::Signal;
using platform_common::WaitUntil;

// One callback call copied into plain values, so the test thread can inspect it after the engine's
// record pointer has stopped being valid. With a null record, hadData is false and data stays
// empty.
struct Delivered {
  unsigned int id = 0;
  unsigned int param1 = 0;
  unsigned int param2 = 0;
  bool hadData = false;
  std::vector<unsigned char> data;
  std::thread::id thread;
};

// What the callback saw, and an optional per-test reaction run inside it.
class Recorder {
 public:
  static Recorder& Get() {
    // Allocated once and never deleted, so the mutex and event list still exist if the engine
    // thread calls back while static objects are being destroyed at exit.
    static Recorder* recorder = new Recorder();
    return *recorder;
  }

  // Drops the hook along with the events: the tests' hooks capture locals by reference and must
  // not run in a later test.
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    hook_ = nullptr;
  }
  void SetHook(std::function<void(const Delivered&)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
  }
  // Returns a copy made under the lock, so a test can walk the list while the engine thread is
  // still appending.
  std::vector<Delivered> Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  // Reads through Events(), which takes the lock. Locking mutex_ here as well would deadlock,
  // because std::mutex is not recursive.
  std::vector<unsigned int> Ids() const {
    std::vector<unsigned int> ids;
    for (const Delivered& event : Events()) {
      ids.push_back(event.id);
    }
    return ids;
  }

  // The registration takes a plain function pointer and passes no context back, so the static
  // function has to find the recorder through Get().
  static void Callback(unsigned int id, unsigned int param1, unsigned int param2, const void* data) {
    Get().OnEvent(id, param1, param2, data);
  }

 private:
  // The engine does not say how big the record is; the tests use records of at most this size.
  static constexpr std::size_t kRecordBytes = 8;

  void OnEvent(unsigned int id, unsigned int param1, unsigned int param2, const void* data) {
    Delivered event;
    event.id = id;
    event.param1 = param1;
    event.param2 = param2;
    event.hadData = data != nullptr;
    if (data != nullptr) {
      const auto* bytes = static_cast<const unsigned char*>(data);
      // The callback is given no length, so the copy is a fixed eight bytes. Records injected in
      // these tests are exactly that long.
      event.data.assign(bytes, bytes + kRecordBytes);
    }
    event.thread = std::this_thread::get_id();
    std::function<void(const Delivered&)> hook;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(event);
      hook = hook_;
    }
    // The hook runs on a copy, after the lock is released. Hooks may deliver a nested event, which
    // enters OnEvent again on the same thread and would deadlock on mutex_. The event is stored
    // before the hook runs, so an outer event is listed ahead of those nested in it.
    if (hook) {
      hook(event);
    }
  }

  mutable std::mutex mutex_;
  std::vector<Delivered> events_;
  std::function<void(const Delivered&)> hook_;
};

// The engine and the recorder are both process-wide, so each test starts and ends by resetting
// them. Registration has to follow Reset(), which removes the callback.
class QorLoginEngineThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Reset();
    Recorder::Get().Clear();
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&Recorder::Callback), 0);
  }
  void TearDown() override {
    // Reset() goes first because it waits for a running callback; clearing first would let that
    // callback add its event to the emptied list.
    engine::Reset();
    Recorder::Get().Clear();
  }
};

// A whole object to inject, for the form of InjectEvent that takes a value instead of a pointer
// and a size.
struct EightBytes {
  unsigned char bytes[8];
};

TEST_F(QorLoginEngineThreads, InjectedEventArrivesOnTheEngineThreadWithACopyOfItsBytes) {
  unsigned char record[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  engine::InjectEvent(0x8f00002a, 0, 17, record, sizeof(record));
  memset_s(record, sizeof(record), 0, sizeof(record));  // the caller's buffer may die at once
  engine::InjectEvent(0x8f000075, 0, 0);
  engine::InjectEvent(0x8f000076, 1, 0, EightBytes{{9, 9, 9, 9, 9, 9, 9, 9}});
  ASSERT_TRUE(engine::WaitIdle());

  const auto events = Recorder::Get().Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].id, 0x8f00002au);
  EXPECT_EQ(events[0].param2, 17u);
  // Had the engine kept only the pointer, this would read the zeros written over the buffer above.
  EXPECT_EQ(events[0].data, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(events[1].hadData);  // no bytes: a null record, as the real engine gives for "not read"
  EXPECT_EQ(events[2].param1, 1u);
  EXPECT_EQ(events[2].data, std::vector<unsigned char>(8, 9));
  for (const Delivered& event : events) {
    EXPECT_EQ(event.thread, engine::EngineThreadId());
    EXPECT_NE(event.thread, std::this_thread::get_id());
  }
}

TEST_F(QorLoginEngineThreads, InjectReturnsAtOnceAndDeliverReturnsOnlyAfterTheCallback) {
  Signal release;
  std::atomic<bool> callbackReturned{false};
  Recorder::Get().SetHook([&](const Delivered& event) {
    if (event.id == 1) {
      release.WaitFor();  // held until the injecting thread has come back
    }
    if (event.id == 2) {
      // The pause exposes an early return: a DeliverEvent that merely queued its event would come
      // back while callbackReturned is still false.
      std::this_thread::sleep_for(2ms);
      callbackReturned = true;
    }
  });
  // If this call ran the callback itself, it would block in release.WaitFor() and not get to the
  // Notify below.
  engine::InjectEvent(1, 0, 0);
  release.Notify();

  EXPECT_TRUE(engine::DeliverEvent(2, 0, 0));
  EXPECT_TRUE(callbackReturned);
  EXPECT_EQ(Recorder::Get().Ids(), (std::vector<unsigned int>{1, 2}));

  engine::Reset();  // no callback any more
  EXPECT_FALSE(engine::DeliverEvent(3, 0, 0));
}

TEST_F(QorLoginEngineThreads, CallbackMayCallTheEngineAndInjectOrDeliverMoreEvents) {
  // As the logout-result handler does: set the server again from inside the callback.
  engine::SetAutoResponder("qor_login_register_set_server_info", [](const engine::EngineCall& request) {
    // Sends the request's port back as param2, so the 443 checked below ties event 4 to the
    // request made inside callback 1.
    engine::InjectEvent(4, 0, static_cast<unsigned int>(std::atoi(request.Field("port").c_str())));
  });
  // Starts at -1 because 0 means success; a hook that did not run would then fail the check.
  std::atomic<int> codeInside{-1};
  Recorder::Get().SetHook([&](const Delivered& event) {
    if (event.id == 1) {
      codeInside = qor_login_register_set_server_info("gw.test", 443);
      engine::InjectEvent(2, 0, 0);
      // This already runs on the engine thread, so queueing the event and waiting for it would
      // mean waiting for itself.
      EXPECT_TRUE(engine::DeliverEvent(3, 0, 0));  // delivered at once, nested in this callback
    }
  });
  engine::InjectEvent(1, 0, 0);
  ASSERT_TRUE(engine::WaitIdle());

  EXPECT_EQ(codeInside, 0);
  // 3 nested in 1; then the answer to the request made in 1 and the injection, in their order.
  EXPECT_EQ(Recorder::Get().Ids(), (std::vector<unsigned int>{1, 3, 2, 4}));
  EXPECT_EQ(Recorder::Get().Events()[3].param2, 443u);
  const auto call = engine::LastCall("qor_login_register_set_server_info");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->thread, engine::EngineThreadId());
  EXPECT_EQ(engine::CurrentSettings().serverInfo->address, "gw.test");
}

TEST_F(QorLoginEngineThreads, AnswersNeverRunInsideTheRequestCall) {
  // The caller holds its lock across the request and then waits for the answer,
  // as the module's uploaders do; an answer given inside the call would deadlock.
  std::mutex callerLock;
  std::condition_variable answered;
  // Guarded by callerLock in both the hook and the test body. The two responder variables below
  // have no lock and are read only after WaitIdle().
  bool gotAnswer = false;
  std::thread::id responderThread;
  std::string requestText;
  engine::SetAutoResponder("qor_login_set_guaranteed_ip_addresses", [&](const engine::EngineCall& request) {
    responderThread = std::this_thread::get_id();
    requestText = request.RecordText();
    engine::InjectEvent(0x8f000071, 0, 0);
  });
  Recorder::Get().SetHook([&](const Delivered&) {
    std::lock_guard<std::mutex> lock(callerLock);
    gotAnswer = true;
    answered.notify_all();
  });

  {
    std::unique_lock<std::mutex> lock(callerLock);
    char list[] = "1.2.3.4";
    ASSERT_EQ(qor_login_set_guaranteed_ip_addresses(list), 0);
    // Wiping the list makes the later check of requestText depend on the engine having copied the
    // text during the call.
    memset_s(list, sizeof(list), 0, sizeof(list));
    // This cannot race with the engine thread: callerLock has been held since before the request,
    // and the hook needs it to set gotAnswer.
    EXPECT_FALSE(gotAnswer);
    // Waiting releases callerLock, which lets the hook in. The five-second limit turns a missing
    // answer into a failure instead of a hang.
    ASSERT_TRUE(answered.wait_for(lock, 5s, [&] { return gotAnswer; }));
  }
  ASSERT_TRUE(engine::WaitIdle());
  EXPECT_EQ(responderThread, engine::EngineThreadId());
  EXPECT_EQ(requestText, "1.2.3.4");
  ASSERT_EQ(Recorder::Get().Events().size(), 1u);
  EXPECT_NE(Recorder::Get().Events()[0].thread, std::this_thread::get_id());

  // A refused request gets no answer.
  engine::ForceResult("qor_login_set_guaranteed_ip_addresses", 12, 1);
  EXPECT_EQ(qor_login_set_guaranteed_ip_addresses("5.6.7.8"), 12);
  ASSERT_TRUE(engine::WaitIdle());
  // The responder is still registered, so a count that stays at 1 shows it was not run for the
  // refused request.
  EXPECT_EQ(Recorder::Get().Events().size(), 1u);
}

TEST_F(QorLoginEngineThreads, UninitDropsWhatIsQueuedAndDeliversNothingUntilRestarted) {
  Signal entered;
  Signal release;
  Recorder::Get().SetHook([&](const Delivered& event) {
    if (event.id == 1) {
      entered.Notify();
      release.WaitFor();
    }
  });
  engine::InjectEvent(1, 0, 0);
  // Event 1 must be running, not queued, before the uninit; otherwise it could be dropped too and
  // the expected list would be wrong.
  ASSERT_TRUE(entered.WaitFor());
  engine::InjectEvent(2, 0, 0);
  EXPECT_EQ(qor_login_uninit(), 0);  // does not wait for the running callback
  // Callback 1 can finish only now, after uninit has returned. Event 2 was still waiting behind it
  // and must not appear.
  release.Notify();
  ASSERT_TRUE(engine::WaitIdle());

  engine::InjectEvent(3, 0, 0);
  EXPECT_FALSE(engine::DeliverEvent(4, 0, 0));
  ASSERT_TRUE(engine::WaitIdle());
  EXPECT_EQ(Recorder::Get().Ids(), (std::vector<unsigned int>{1}));

  // Delivery resumes without a new registration, so the callback survives the uninit. Event 3 is
  // not kept for the restart, as the list goes from 1 to 5.
  EXPECT_EQ(qor_login_init("", 0, ""), 0);
  EXPECT_TRUE(engine::DeliverEvent(5, 0, 0));
  EXPECT_EQ(Recorder::Get().Ids(), (std::vector<unsigned int>{1, 5}));
}

TEST_F(QorLoginEngineThreads, ResetWaitsForTheRunningCallbackAndDropsTheQueue) {
  Signal entered;
  std::atomic<bool> finished{false};
  Recorder::Get().SetHook([&](const Delivered& event) {
    if (event.id == 1) {
      entered.Notify();
      // Held until the reset has stopped deliveries: a fixed sleep let event 2
      // through whenever the test thread was descheduled for longer.
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      // Once Delivering() is false, event 2 can no longer be taken when this callback returns. The
      // deadline ends the loop if deliveries are not stopped.
      while (engine::Delivering() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
      }
      finished = true;
    }
  });
  engine::InjectEvent(1, 0, 0);
  engine::InjectEvent(2, 0, 0);
  ASSERT_TRUE(entered.WaitFor());
  engine::Reset();
  // Checked with no WaitIdle() in between, so it holds only if Reset() itself waited for the
  // callback.
  EXPECT_TRUE(finished);
  EXPECT_EQ(Recorder::Get().Ids(), (std::vector<unsigned int>{1}));
}

TEST_F(QorLoginEngineThreads, ConcurrentCallersAreAllJournaledInTheirOwnOrder) {
  constexpr int kThreads = 4;
  constexpr int kCalls = 100;
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([t] {
      for (int i = 0; i < kCalls; ++i) {
        // The port encodes caller and call: 2037 is call 37 of caller 2. This needs kCalls to stay
        // at or below 1000, or the callers' ranges would overlap.
        EXPECT_EQ(qor_login_register_set_server_info("gw.test", t * 1000 + i), 0);
        engine::InjectEvent(static_cast<unsigned int>(t), static_cast<unsigned int>(i), 0);
      }
    });
  }
  for (std::thread& caller : callers) {
    caller.join();
  }
  ASSERT_TRUE(engine::WaitIdle());

  const auto calls = engine::Calls("qor_login_register_set_server_info");
  ASSERT_EQ(calls.size(), static_cast<std::size_t>(kThreads * kCalls));
  std::set<uint64_t> sequences;
  // Starts below zero because the first port of caller 0 is 0 and must still count as greater.
  std::vector<int> lastPort(kThreads, -1);
  for (const engine::EngineCall& call : calls) {
    sequences.insert(call.sequence);
    const int port = std::atoi(call.Field("port").c_str());
    const int t = port / 1000;
    EXPECT_GT(port, lastPort[t]);  // one caller's calls keep their order
    lastPort[t] = port;
  }
  // A set drops duplicates, so equal sizes mean that no two calls got the same sequence number.
  EXPECT_EQ(sequences.size(), calls.size());

  std::vector<unsigned int> nextParam(kThreads, 0);
  const auto events = Recorder::Get().Events();
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kThreads * kCalls));
  for (const Delivered& event : events) {
    // The id is the caller's index and param1 its loop counter, so each caller must show 0, 1, 2
    // and so on without a gap. That catches lost events as well as reordered ones.
    EXPECT_EQ(event.param1, nextParam[event.id]++);  // one injector's events keep their order
  }
}

// At 2 ms per event, five queued events need about 10 ms, so the exit normally comes while some
// are still pending.
void SlowCallback(unsigned int, unsigned int, unsigned int, const void*) { std::this_thread::sleep_for(2ms); }

// EXPECT_EXIT runs the block in a child process, so std::exit does not end the test program. It
// uses no fixture and therefore registers its own callback inside the block.
TEST(QorLoginEngineDeathTest, ProcessExitWithEventsInFlightDoesNotCrash) {
  EXPECT_EXIT(
      {
        qor_login_register_process_notifiy_ex(&SlowCallback);
        for (unsigned int id = 0; id < 5; ++id) {
          engine::InjectEvent(id, 0, 0);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

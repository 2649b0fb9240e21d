// An offline pairing as the engine runs it: the pairing answer reaches the callback
// on the engine's thread, the receiver asks for the nonce ticket from inside the
// callback, the journal records that request with the engine's thread, and the
// scripted nonce-ticket answer follows as its own event once the callback returned.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qor_login/event_builders.h"
#include "qor_login/qor_login_kro.h"
#include "qor_login/scripted_answers.h"
#include "qor_login/testing.h"

namespace {

namespace engine = qor_login_testing;
using engine::PutText;

// Injects one offline-pairing event and checks the two events that come out of it, with OnEvent
// acting as both receiver and requester. OnEvent copies what it needs into a Seen and appends it
// to g_seen under g_mutex, and the test reads that list after WaitIdle has returned. The fixture
// starts the engine and registers OnEvent before a test, then resets the engine, the scripts and
// the list after it.
struct Seen {
  unsigned int eventId = 0;
  unsigned int param1 = 0;
  std::thread::id thread;
  std::string text1;
  int requestResult = -1;
};

std::mutex g_mutex;
std::vector<Seen> g_seen;

void OnEvent(unsigned int eventId, unsigned int param1, unsigned int /*param2*/, const void* data) {
  Seen seen;
  seen.eventId = eventId;
  seen.param1 = param1;
  seen.thread = std::this_thread::get_id();
  if (eventId == QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT && data != nullptr) {
    const auto* pairing = static_cast<const tagLOGIN_S_OFFLINE_PAIR_RESULT*>(data);
    tagLOGIN_S_QUERY_NONCE_TICKET request{};
    PutText(request.pairCode, "654321");
    PutText(request.pairToken, pairing->pairToken);
    request.isOfflinePair = 1;
    // This runs before g_mutex is taken, so the engine is not entered with the lock held. The
    // default of -1 stays for an event that made no request, which keeps it apart from the 0 of an
    // accepted one.
    seen.requestResult = qor_login_query_nonce_ticket(&request);
  } else if (eventId == QOR_LOGIN_EVT_QUERY_NONCE_TICKET_RESULT && data != nullptr) {
    seen.text1 = static_cast<const tagLOGIN_S_NONCE_TICKET_RESULT*>(data)->text1;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_seen.push_back(seen);
}

class QorLoginEventsThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Reset();
    ASSERT_EQ(qor_login_init("", 0, ""), 0);
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&OnEvent), 0);
  }
  // Scripted answers are cleared by a call of their own next to Reset, and g_seen is emptied so
  // that the next test counts from zero.
  void TearDown() override {
    engine::Reset();
    engine::ClearScriptedAnswers();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_seen.clear();
  }
};

TEST_F(QorLoginEventsThreads, ARequestFromInsideTheCallbackIsJournaledOnTheEngineThreadAndAnsweredAfterIt) {
  tagLOGIN_S_NONCE_TICKET_RESULT ticket{};
  PutText(ticket.text1, "nonce-ticket");
  // The script has to be in place before the pairing event is injected, because the request it
  // answers is made while that event is being delivered.
  engine::ScriptAnswers("qor_login_query_nonce_ticket",
                        {{engine::AnswerFate::kDeliver,
                          engine::EventAnswer(QOR_LOGIN_EVT_QUERY_NONCE_TICKET_RESULT, 0, 0,
                                              platform_common::CopyBytes(&ticket, sizeof(ticket)))}});

  engine::OfflinePairBuilder pairing;
  PutText(pairing.Data().pairToken, "jwt-pair-token");
  pairing.SetPairData(std::string("cached-pairing-token"));
  engine::InjectEvent(QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT, 0, 0, pairing.TakeEventBytes());
  ASSERT_TRUE(engine::WaitIdle());

  const auto request = engine::LastCall("qor_login_query_nonce_ticket");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->thread, engine::EngineThreadId());
  const auto block = request->RecordAs<tagLOGIN_S_QUERY_NONCE_TICKET>();
  ASSERT_TRUE(block.has_value());
  EXPECT_STREQ(block->pairCode, "654321");
  // The token went from the injected record through the callback into the request, while the pair
  // code is OnEvent's own constant.
  EXPECT_STREQ(block->pairToken, "jwt-pair-token");
  EXPECT_EQ(block->isOfflinePair, 1u);

  std::lock_guard<std::mutex> lock(g_mutex);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].eventId, QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT);
  EXPECT_EQ(g_seen[0].requestResult, 0);
  EXPECT_EQ(g_seen[1].eventId, QOR_LOGIN_EVT_QUERY_NONCE_TICKET_RESULT);
  EXPECT_EQ(g_seen[1].text1, "nonce-ticket");
  for (const Seen& seen : g_seen) {
    EXPECT_EQ(seen.thread, engine::EngineThreadId());
  }
}

}  // namespace

// The login engine stand-in's account and pairing requests: the arrays a record
// points to are journalled as they were during the call, a refused request gets
// no answer, and the pair-link entries change owner only when the engine accepts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "qor_login/account_testing.h"
#include "qor_login/qor_login_account.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {

namespace engine = qor_login_testing;

// Atomic because the engine runs the callback on its own thread while the test thread reads the
// count.
std::atomic<int> g_events{0};
void CountEvent(unsigned int, unsigned int, unsigned int, const void*) { ++g_events; }

class QorLoginAccountRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Reset();
    // Zeroed after the reset, so events counted up to that point do not carry over into the test.
    g_events = 0;
  }
  void TearDown() override { engine::Reset(); }
};

TEST_F(QorLoginAccountRequests, TheArrayARecordNamesIsJournalledAsItWasDuringTheCall) {
  tagLOGIN_S_USER_PROPERTY properties[2] = {};
  std::strcpy(properties[0].key, "k1");
  std::strcpy(properties[1].value, "v2");
  tagLOGIN_S_CHANGE_USER_INFO request = {};
  request.propertyCount = 2;
  request.properties = properties;
  ASSERT_EQ(0, qor_login_change_user_info(&request));
  // Wiping the array after the call shows that the journal holds its own copy and not the caller's
  // pointer.
  std::memset(properties, 0, sizeof(properties));

  const auto call = engine::LastCall("qor_login_change_user_info");
  ASSERT_TRUE(call.has_value());
  const auto entries = engine::ArrayAs<tagLOGIN_S_USER_PROPERTY>(*call);
  ASSERT_EQ(2u, entries.size());
  EXPECT_STREQ("k1", entries[0].key);
  EXPECT_STREQ("v2", entries[1].value);

  // A count without its array cannot be read: refused as an unusable argument.
  request.properties = nullptr;
  // The count is still 2 here, which is what makes the null array unusable.
  EXPECT_EQ(QOR_LOGIN_ERR_INVALID_PARAM, qor_login_change_user_info(&request));
  tagLOGIN_S_QUERY_USER_INFO query = {};
  // A zero count with a null array is accepted, as there is nothing to read, and it is journalled
  // as an empty array.
  EXPECT_EQ(0, qor_login_query_user_info(&query));
  EXPECT_TRUE(engine::ArrayAs<tagLOGIN_S_REQ_USER>(*engine::LastCall("qor_login_query_user_info")).empty());
}

TEST_F(QorLoginAccountRequests, ARefusedRequestGetsNoAnswer) {
  ASSERT_EQ(0, qor_login_register_process_notifiy_ex(CountEvent));
  // The responder answers a request by injecting one event, so the event count tells how many
  // requests were answered.
  engine::SetAutoResponder("qor_login_get_projection_code",
                           [](const engine::EngineCall&) { engine::InjectEvent(0x8f000016u, 0, 0); });
  tagLOGIN_S_GET_PROJECTION_CODE request = {};
  engine::ForceResult("qor_login_get_projection_code", 5, 1);
  EXPECT_EQ(5, qor_login_get_projection_code(&request));
  // Waits until the engine has nothing left to deliver. Without this the zero below could be read
  // before a wrongly sent event arrived.
  ASSERT_TRUE(engine::WaitIdle());
  EXPECT_EQ(0, g_events.load());

  EXPECT_EQ(0, qor_login_get_projection_code(&request));
  ASSERT_TRUE(engine::WaitIdle());
  EXPECT_EQ(1, g_events.load());
  // The refused call is journalled as well, so two calls stand against one event.
  EXPECT_EQ(2u, engine::CallCount("qor_login_get_projection_code"));
}

TEST_F(QorLoginAccountRequests, PairLinkEntriesAreFreedByTheEngineOnlyWhenItAccepts) {
  // Taken before the block is allocated, so "before + 1" means the block is alive and "before"
  // means it was freed.
  const long long before = mirt_testing::LiveAllocations();
  // The block must come from the MIRT allocator because the engine frees it on acceptance; a local
  // array would not do.
  auto* entries = static_cast<tagLOGIN_S_PAIR_LINK_ENTRY*>(MIRT_MemMallocS(2 * sizeof(tagLOGIN_S_PAIR_LINK_ENTRY)));
  ASSERT_NE(nullptr, entries);
  std::memset(entries, 0, 2 * sizeof(tagLOGIN_S_PAIR_LINK_ENTRY));
  entries[1].number2 = 44;
  tagLOGIN_S_REPORT_LINK_INFO report = {2, entries};

  engine::ForceResult("qor_login_report_link_info", 3, 1);
  EXPECT_EQ(3, qor_login_report_link_info(&report));
  EXPECT_EQ(before + 1, mirt_testing::LiveAllocations());  // still the caller's

  // The same report can be sent again because the refusal left the block with the caller. After
  // this call entries points to freed memory, so the contents are checked through the journal's
  // copy.
  EXPECT_EQ(0, qor_login_report_link_info(&report));
  EXPECT_EQ(before, mirt_testing::LiveAllocations());
  const auto journalled = engine::ArrayAs<tagLOGIN_S_PAIR_LINK_ENTRY>(*engine::LastCall("qor_login_report_link_info"));
  ASSERT_EQ(2u, journalled.size());
  EXPECT_EQ(44, journalled[1].number2);
}

}  // namespace

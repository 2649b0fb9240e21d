// An authorisation answered the way the real engine answers it: an auto-responder
// sends the user data on the engine's thread, echoing the request's serial number,
// and the receiver turns the record into a login result there, taking over the
// band-width array that came with it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "loginlogic_kro_result.h"
#include "qor_login/qor_login_kro.h"
#include "qor_login/testing.h"
#include "qor_login/userdata_builder.h"
#include "qor_os_adapter/testing.h"

namespace {

namespace engine = qor_login_testing;
using qor_login_testing::PutText;
using qor_login_testing::UserDataBuilder;

constexpr unsigned int kAuthorizeUserDataEvent = 0x8f000037;

// What the receiver saw; written on the engine thread, read after WaitIdle.
struct Received {
  std::mutex mutex;
  std::unique_ptr<loginlogic::LoginResultInfo> result;
  std::thread::id thread;
  unsigned int param1 = 0;
};
Received g_received;

void OnEvent(unsigned int eventId, unsigned int param1, unsigned int /*param2*/, const void* data) {
  if (eventId != kAuthorizeUserDataEvent) {
    return;
  }
  // The engine hands the module a record whose band-width array it takes over.
  auto* userData = static_cast<tagLOGIN_S_KRO_USER_DATA*>(const_cast<void*>(data));
  auto result = std::make_unique<loginlogic::LoginResultInfo>(static_cast<int32_t>(param1), userData);
  std::lock_guard<std::mutex> lock(g_received.mutex);
  g_received.result = std::move(result);
  g_received.thread = std::this_thread::get_id();
  g_received.param1 = param1;
}

class QorLoginKroThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Reset();
    ASSERT_EQ(qor_login_init("", 0, ""), 0);
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&OnEvent), 0);
  }
  void TearDown() override {
    engine::Reset();
    std::lock_guard<std::mutex> lock(g_received.mutex);
    g_received.result.reset();
  }
};

TEST_F(QorLoginKroThreads, TheUserDataAnswerEchoesTheSerialNumberAndIsReadOnTheEngineThread) {
  const long long before = mirt_testing::LiveAllocations();
  UserDataBuilder builder;  // outlives the delivery: the record points into it
  engine::SetAutoResponder("qor_login_authorize_and_get_userdata", [&builder](const engine::EngineCall& call) {
    builder.Data().sno = std::atoi(call.Field("sno").c_str());
    PutText(builder.Data().kroToken, "token-for-" + call.Field("sno"));
    PutText(builder.AddSite()->siteName, "site-a");
    builder.SetJwtToken("jwt-text");
    ASSERT_TRUE(builder.SetBandWidths({{"720p", 1536}}));
    engine::InjectEvent(kAuthorizeUserDataEvent, 0, 0, builder.TakeEventBytes());
  });

  tagLOGIN_S_AUTHORIZE_PARAM param{};
  param.sno = 5;
  ASSERT_EQ(qor_login_authorize_and_get_userdata(&param), 0);
  ASSERT_TRUE(engine::WaitIdle());

  std::lock_guard<std::mutex> lock(g_received.mutex);
  ASSERT_NE(g_received.result, nullptr);
  EXPECT_EQ(g_received.thread, engine::EngineThreadId());
  EXPECT_EQ(g_received.result->result, 0);
  EXPECT_EQ(g_received.result->sno, 5);
  EXPECT_EQ(g_received.result->kroToken, "token-for-5");
  EXPECT_EQ(g_received.result->jwtToken, "jwt-text");
  ASSERT_EQ(g_received.result->siteInfoList.size(), 1u);
  EXPECT_EQ(g_received.result->siteInfoList[0].siteName, "site-a");
  ASSERT_EQ(g_received.result->corpConfigInfo.videoQualityBandWidths.size(), 1u);
  EXPECT_EQ(g_received.result->corpConfigInfo.videoQualityBandWidths[0].value, 1536);
  // Freed by the receiver, and by nobody else.
  EXPECT_EQ(mirt_testing::LiveAllocations(), before);
}

}  // namespace

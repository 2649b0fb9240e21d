// The upload-information answer and the request that waits for it: every
// answer, a null record included, fills the slot and wakes every waiter under
// the slot's lock, and the host hears of it only once that lock is released.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kro_events_fixture.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"

namespace {

using kro_events_testing::KroEventsFixture;
using loginlogic::LoginKRO;
using qor_login_testing::PutText;
using namespace std::chrono_literals;

// A bound that only a broken wake-up ever reaches.
constexpr auto kNeverReached = 10s;

// The host's upload-information result; while it runs it asks, from another
// thread, for the slot: a slot still locked by the engine's thread would keep
// that request from answering.
class UploadInfoHost : public loginlogic::ILoginResultCallback {
 public:
  void OnRequestUploadInfoResult(uint32_t result, const char* description,
                                 const loginlogic::RequestUploadResult& info) override {
    std::future<bool> reader = std::async(std::launch::async, [] {
      LoginKRO::UploadInfoTexts texts;
      return LoginKRO::getInst().waitUploadInfo(0ms, texts);
    });
    const bool answered = reader.wait_for(kNeverReached) == std::future_status::ready;
    std::lock_guard<std::mutex> lock(mutex_);
    heard_.push_back({result, description != nullptr ? description : "<null>", info.text1, info.text2, info.text3,
                      std::this_thread::get_id(), answered && reader.get()});
    if (!answered) pending_.push_back(std::move(reader));
  }

  struct Heard {
    uint32_t result;
    std::string description, text1, text2, text3;
    std::thread::id thread;
    bool slotReadableMeanwhile;
  };
  std::vector<Heard> heard() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }

 private:
  std::mutex mutex_;
  std::vector<Heard> heard_;
  std::vector<std::future<bool>> pending_;
};

class KroEventsUploadInfoTest : public KroEventsFixture {
 protected:
  void SetUp() override {
    KroEventsFixture::SetUp();
    LoginKRO::getInst().resetUploadInfo();
    manager().getCallbackManager().setLoginResultCallback(&host);
  }
  void TearDown() override {
    manager().getCallbackManager().setLoginResultCallback(nullptr);
    KroEventsFixture::TearDown();
  }
  static std::future<std::pair<bool, LoginKRO::UploadInfoTexts>> startWaiter() {
    return std::async(std::launch::async, [] {
      LoginKRO::UploadInfoTexts texts{"unset", "unset", "unset"};
      const bool answered = LoginKRO::getInst().waitUploadInfo(kNeverReached, texts);
      return std::make_pair(answered, texts);
    });
  }

  UploadInfoHost host;
};

TEST_F(KroEventsUploadInfoTest, AnswerWakesEveryWaiterThenTellsTheHost) {
  LoginKRO::UploadInfoTexts none;
  EXPECT_FALSE(LoginKRO::getInst().waitUploadInfo(0ms, none)) << "no answer yet";
  auto first = startWaiter();
  auto second = startWaiter();

  tagLOGIN_S_UPLOAD_INFO_RESULT record{};
  PutText(record.uploadUrl, "https://store.example.test/feedback");
  PutText(record.contentType, "application/zip");
  PutText(record.method, "PUT");
  PutText(record.zipName, "feedback.zip");
  deliver(QOR_LOGIN_EVT_REQUEST_UPLOAD_INFO_RESULT, 0, 0, platform_common::CopyBytes(&record, sizeof(record)));

  for (auto* waiter : {&first, &second}) {
    const auto answer = waiter->get();
    EXPECT_TRUE(answer.first);
    EXPECT_EQ(answer.second,
              (LoginKRO::UploadInfoTexts{"https://store.example.test/feedback", "application/zip", "PUT"}));
  }
  const auto heard = host.heard();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].result, 0u);
  EXPECT_EQ(heard[0].description, "");
  // The host's record takes content type, method and address, in this order.
  EXPECT_EQ(heard[0].text1, "application/zip");
  EXPECT_EQ(heard[0].text2, "PUT");
  EXPECT_EQ(heard[0].text3, "https://store.example.test/feedback");
  EXPECT_EQ(heard[0].thread, qor_login_testing::EngineThreadId());
  EXPECT_TRUE(heard[0].slotReadableMeanwhile) << "the host ran while the slot's lock was held";
}

TEST_F(KroEventsUploadInfoTest, NullRecordWakesWaitersWithEmptyTexts) {
  auto waiter = startWaiter();
  deliver(QOR_LOGIN_EVT_REQUEST_UPLOAD_INFO_RESULT, 412, 0);
  const auto answer = waiter.get();
  EXPECT_TRUE(answer.first);
  EXPECT_EQ(answer.second, (LoginKRO::UploadInfoTexts{"", "", ""}));
  const auto heard = host.heard();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].result, 412u);
  EXPECT_EQ(heard[0].text1 + heard[0].text2 + heard[0].text3, "");

  // A new request forgets the answer it did not ask for.
  LoginKRO::getInst().resetUploadInfo();
  LoginKRO::UploadInfoTexts texts;
  EXPECT_FALSE(LoginKRO::getInst().waitUploadInfo(0ms, texts));
}

}  // namespace

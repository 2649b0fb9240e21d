// The feedback upload's synchronous question where to upload: the record it
// hands the engine, the answer's three texts, and the bounds of its wait (a
// refusal at once, no answer after 30000 ms of the platform clock, never a
// wait on the threads that bring the answer), one caller at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "kro_events_fixture.h"
#include "loginlogic_kro.h"
#include "loginlogic_message.h"
#include "loginlogic_sdk_callbacks.h"
#include "qor_commonlib/testing.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_login/events.h"
#include "qor_login/kro_records.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/testing.h"
#include "zel_utils/testing.h"

namespace {

using kro_events_testing::KroEventsFixture;
using loginlogic::LoginKRO;
using namespace std::chrono_literals;

constexpr const char* kRequest = "qor_login_get_upload_info";
// A bound that only a call that never returns reaches.
constexpr auto kNeverReached = 10s;

LoginKRO::UploadFileRequest feedbackRequest() {
  LoginKRO::UploadFileRequest request;
  request.fileName = "feedback.zip";
  request.firstValue = 1;
  request.value1 = 5;
  request.text1 = "first text";
  request.value2 = 7;
  request.text2 = "second text";
  return request;
}

tagLOGIN_S_UPLOAD_INFO_RESULT answer(const std::string& url) {
  tagLOGIN_S_UPLOAD_INFO_RESULT record{};
  qor_login_testing::PutText(record.uploadUrl, url);
  qor_login_testing::PutText(record.contentType, "application/zip");
  qor_login_testing::PutText(record.method, "PUT");
  return record;
}

const LoginKRO::UploadInfoTexts kEmpty{};

class KroUploadInfoTest : public KroEventsFixture {
 protected:
  void SetUp() override {
    KroEventsFixture::SetUp();
    mirt_testing::UseManualClock(1000000);
  }
  void TearDown() override {
    mirt_testing::UseRealClock();
    KroEventsFixture::TearDown();
  }
  static LoginKRO& kro() { return LoginKRO::getInst(); }

  void writeIntranetList(const std::string& json) {
    const std::string path = tempDir() + "/common.json";
    std::ofstream(path) << json;
    commonutil::testing::SetCommonConfigPath(path);
  }
  static void useProxy(const std::string& server) {
    loginlogic::LoginKroInfo info;
    info.proxy = loginlogic::ProxyInfo(server, 3128, "", SecureString());
    kro().setLoginKroInfo(info);
  }
  // The question on a thread of its own, as the feedback upload asks it.
  struct Asked {
    std::future<int> code;
    std::shared_ptr<LoginKRO::UploadInfoTexts> out = std::make_shared<LoginKRO::UploadInfoTexts>();
  };
  static Asked ask(const LoginKRO::UploadFileRequest& request = feedbackRequest()) {
    Asked asked;
    auto out = asked.out;
    asked.code = std::async(std::launch::async, [request, out] { return kro().KroGetUploadFileInfo(request, *out); });
    return asked;
  }
};

TEST_F(KroUploadInfoTest, TheRecordCarriesTheRequestAndTheAnswerComesBack) {
  qor_login_testing::SetAutoResponder(kRequest, [](const qor_login_testing::EngineCall&) {
    qor_login_testing::InjectEvent(QOR_LOGIN_EVT_REQUEST_UPLOAD_INFO_RESULT, 0, 0, answer("https://up.example/f"));
  });
  LoginKRO::UploadInfoTexts out{"stale", "stale", "stale"};
  ASSERT_EQ(0, kro().KroGetUploadFileInfo(feedbackRequest(), out));
  EXPECT_EQ((LoginKRO::UploadInfoTexts{"https://up.example/f", "application/zip", "PUT"}), out);

  const auto call = qor_login_testing::LastCall(kRequest);
  ASSERT_TRUE(call);
  ASSERT_EQ(524u, call->record.size());
  const auto record = call->RecordAs<tagLOGIN_S_REQUEST_UPLOAD_INFO>();
  ASSERT_TRUE(record);
  EXPECT_STREQ("feedback.zip", record->fileName);
  EXPECT_EQ(0u, record->isIntranet);
  EXPECT_EQ(5, record->value1);
  EXPECT_STREQ("first text", record->text1);
  EXPECT_EQ(7, record->value2);
  EXPECT_STREQ("second text", record->text2);
}

// Intranet only with a proxy whose server holds the list value; a missing
// value matches every proxy, no proxy never is one.
TEST_F(KroUploadInfoTest, TheIntranetFlagFollowsTheProxyAndTheCommonConfiguration) {
  struct Case {
    const char* what;
    const char* proxy;
    const char* commonConfig;
    uint32_t intranet;
  };
  const Case cases[] = {
      {"no proxy", "", R"({"zel_intranet":".corp"})", 0},
      {"no proxy, no list value", "", R"({})", 0},
      {"listed proxy", "proxy.corp.example", R"({"zel_intranet":".corp"})", 1},
      {"other proxy", "proxy.other.example", R"({"zel_intranet":".corp"})", 0},
      {"no list value", "proxy.other.example", R"({})", 1},
  };
  // Refused at once: the record is all this test looks at.
  qor_login_testing::ForceResult(kRequest, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeIntranetList(c.commonConfig);
    useProxy(c.proxy);
    LoginKRO::UploadInfoTexts out;
    EXPECT_EQ(9, kro().KroGetUploadFileInfo(feedbackRequest(), out));
    const auto call = qor_login_testing::LastCall(kRequest);
    ASSERT_TRUE(call);
    EXPECT_EQ(c.intranet, call->RecordAs<tagLOGIN_S_REQUEST_UPLOAD_INFO>()->isIntranet);
  }
}

TEST_F(KroUploadInfoTest, ARefusedRequestReturnsItsCodeAtOnceWithEmptyTexts) {
  qor_login_testing::ForceResult(kRequest, 412200001, 1);
  LoginKRO::UploadInfoTexts out{"stale", "stale", "stale"};
  EXPECT_EQ(412200001, kro().KroGetUploadFileInfo(feedbackRequest(), out));
  EXPECT_EQ(kEmpty, out);
}

// No answer: the wait ends after 30000 ms of the platform clock, not before.
TEST_F(KroUploadInfoTest, WithoutAnAnswerTheWaitEndsAfterItsBound) {
  Asked asked = ask();
  ASSERT_TRUE(qor_login_testing::WaitForCall(kRequest));
  mirt_testing::AdvanceClock(LoginKRO::kUploadInfoWaitMs - 1);
  EXPECT_EQ(std::future_status::timeout, asked.code.wait_for(200ms));
  commonlib_testing::LogCapture log;
  mirt_testing::AdvanceClock(1);
  ASSERT_EQ(std::future_status::ready, asked.code.wait_for(kNeverReached));
  EXPECT_EQ(1, asked.code.get());
  EXPECT_EQ(kEmpty, *asked.out);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("no upload info within 30000 ms"));
}

// A second caller sends its request only once the first has its answer, so
// one answer never releases two waiters that asked at the same time.
TEST_F(KroUploadInfoTest, CallersAskOneAtATime) {
  Asked first = ask();
  ASSERT_TRUE(qor_login_testing::WaitForCall(kRequest, 1));
  Asked second = ask();
  EXPECT_EQ(std::future_status::timeout, second.code.wait_for(200ms));
  EXPECT_EQ(1u, qor_login_testing::CallCount(kRequest));

  qor_login_testing::InjectEvent(QOR_LOGIN_EVT_REQUEST_UPLOAD_INFO_RESULT, 0, 0, answer("https://up.example/1"));
  ASSERT_EQ(std::future_status::ready, first.code.wait_for(kNeverReached));
  EXPECT_EQ(0, first.code.get());
  EXPECT_EQ("https://up.example/1", (*first.out)[0]);

  ASSERT_TRUE(qor_login_testing::WaitForCall(kRequest, 2));
  qor_login_testing::InjectEvent(QOR_LOGIN_EVT_REQUEST_UPLOAD_INFO_RESULT, 0, 0, answer("https://up.example/2"));
  ASSERT_EQ(std::future_status::ready, second.code.wait_for(kNeverReached));
  EXPECT_EQ(0, second.code.get());
  EXPECT_EQ("https://up.example/2", (*second.out)[0]);
}

// The host's result callback runs on the engine's thread: a question asked
// there, or on the main worker, would wait for itself. Both return 1 at once
// and send nothing.
class AskingHost : public loginlogic::ILoginResultCallback {
 public:
  void OnRequestUploadInfoResult(uint32_t /*result*/, const char* /*description*/,
                                 const loginlogic::RequestUploadResult& /*info*/) override {
    LoginKRO::UploadInfoTexts out{"stale", "stale", "stale"};
    code = LoginKRO::getInst().KroGetUploadFileInfo(feedbackRequest(), out);
    emptied = out == kEmpty;
  }
  int code = -1;
  bool emptied = false;
};

TEST_F(KroUploadInfoTest, TheThreadsThatBringTheAnswerNeverWait) {
  commonlib_testing::LogCapture log;
  const int onWorker = loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([] {
    LoginKRO::UploadInfoTexts out{"stale", "stale", "stale"};
    const int code = kro().KroGetUploadFileInfo(feedbackRequest(), out);
    return out == kEmpty ? code : -1;
  });
  EXPECT_EQ(1, onWorker);

  AskingHost host;
  manager().getCallbackManager().setLoginResultCallback(&host);
  deliver(QOR_LOGIN_EVT_REQUEST_UPLOAD_INFO_RESULT, 0, 0,
          platform_common::Bytes(sizeof(tagLOGIN_S_UPLOAD_INFO_RESULT), 0));
  manager().getCallbackManager().setLoginResultCallback(nullptr);
  EXPECT_EQ(1, host.code);
  EXPECT_TRUE(host.emptied);

  EXPECT_EQ(0u, qor_login_testing::CallCount(kRequest));
  commonlib_testing::FlushLog();
  EXPECT_EQ(2u, log.count("upload info must not be waited for on the main worker or the engine's thread"));
}

}  // namespace

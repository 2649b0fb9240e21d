// The configuration download: when a login change asks the engine for the
// configuration, what a success or a failure leaves held, cached and reported,
// the restore from the configuration database, and the conversion of the pairs
// into the conference module's record.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host_journal.h"
#include "kro_events_fixture.h"
#include "loginlogic_configures.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/testing.h"
#include "qor_login/qor_login_config.h"
#include "qor_login/scripted_answers.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"

namespace loginlogic {
namespace {

constexpr const char* kRequest = "qor_login_get_vek_config_info";
constexpr const char* kCacheKey = "vekJsonCfgKey";

std::optional<std::string> cachedText() {
  commonutil::ZelConfigCache entry;
  if (commonutil::CommonUtilPrivateManager::QueryConfigCacheByKey(kCacheKey, entry) != 0) return std::nullopt;
  return entry.strvalue;
}

// The bodies of the download telemetry events so far.
std::vector<Json::Value> downloadEvents() {
  std::vector<Json::Value> bodies;
  for (const auto& call : qor_track::testing::CallsOf("Track_AddUserTrack")) {
    if (call.args["eventName"].asString() == "ut_event_sdk_download_config_result") bodies.push_back(call.args["body"]);
  }
  return bodies;
}

class ConfigDownloadTest : public kro_events_testing::KroEventsFixture {
 protected:
  void SetUp() override {
    KroEventsFixture::SetUp();
    host_.registerTargets(true, false, false, false);
  }

  // The next requests are answered with `code` and `text` (null: no record).
  static void answerWith(int code, const char* text) {
    qor_login_testing::ScriptAnswers(
        kRequest, {{qor_login_testing::AnswerFate::kDeliver, qor_login_testing::VekConfigAnswer(code, text)}});
  }
  // A login change as the propagation hands it in, then its answer applied.
  static void loginChange(bool needLogin, const std::string& account) {
    MsgMainThreadMgr::getInst()->PushSyncCmd([&] {
      LoginConfigInfo info;
      info.needLogin = needLogin;
      info.account = account;
      return LoginConfig::getInst().doLoginConfigInfoChange(info);
    });
    manager_testing::QuiesceModule();
  }
  // The texts the host's configuration notice carried, in order.
  std::vector<std::string> appliedTexts() {
    std::vector<std::string> texts;
    const std::string prefix = "ui onConfigChange(\"";
    for (const std::string& entry : journal_.entries()) {
      if (entry.compare(0, prefix.size(), prefix) == 0)
        texts.push_back(entry.substr(prefix.size(), entry.size() - prefix.size() - 2));
    }
    return texts;
  }
  static int restore() {
    int result = -1;
    MsgMainThreadMgr::getInst()->PushSyncCmd([&] {
      result = LoginConfig::getInst().applyVekJsonConfigFromDB();
      return 0;
    });
    return result;
  }

  manager_testing::HostJournal journal_;
  manager_testing::RecordingHost host_{journal_, manager().getCallbackManager()};
};

// The decision on each login change, with the answer each request got: what
// is asked, what is held and cached, what the host is given, what is reported.
TEST_F(ConfigDownloadTest, EachLoginChangeAsksOnlyWhenTheHeldConfigurationDoesNotServe) {
  const std::string first = R"({"configuration":{"switchConfig":{"enableCHR":"true"}}})";
  const std::string second = R"({"configuration":{"switchConfig":{"enableCHR":"false"}}})";
  struct Step {
    const char* name;
    bool needLogin;
    const char* account;
    int code;          // the answer, if asked
    const char* text;  // its text (null: no record)
    const char* line;
    std::size_t requests;  // in all so far
    const char* held;      // the held text afterwards
    int reported;          // download telemetry: downloadResult, -1 none
  };
  const Step steps[] = {
      {"no user id", true, "", 0, first.c_str(), "new info not support get", 0, "", -1},
      {"failure first", true, "user-1", 412, "{\"partial\":1}", "need get cfg", 1, "", 412},
      {"failure retried", true, "user-1", 0, first.c_str(), "need get config", 2, first.c_str(), -1},
      {"same user kept", true, "user-1", 0, second.c_str(), "no need get config. old is success", 2, first.c_str(), -1},
      {"other user, failed", true, "user-2", 7, nullptr, "need re get", 3, first.c_str(), 7},
      {"logout", false, "user-2", 0, second.c_str(), "need clean", 3, first.c_str(), -1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    answerWith(s.code, s.text);
    journal_.clear();
    qor_track::testing::ClearJournal();
    commonlib_testing::LogCapture log;
    loginChange(s.needLogin, s.account);
    commonlib_testing::FlushLog();
    EXPECT_TRUE(log.contains(s.line));
    EXPECT_EQ(qor_login_testing::CallCount(kRequest), s.requests);
    EXPECT_EQ(LoginConfig::getInst().getDownloadConfigInfo(), s.held);
    const std::vector<Json::Value> events = downloadEvents();
    if (s.reported < 0) {
      EXPECT_TRUE(events.empty());
    } else {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0]["downloadResult"], Json::Value(s.reported));
      EXPECT_EQ(events[0]["saveResult"], Json::Value(0));
      EXPECT_TRUE(events[0]["downloadResult"].isInt());
    }
  }
  // The cache holds the success byte for byte; a failure never replaced it.
  EXPECT_EQ(cachedText(), first);
}

// After a failure the host gets the held configuration, not the failed text:
// before any success an empty one whose result is 1.
TEST_F(ConfigDownloadTest, EveryAnswerAppliesTheHeldConfiguration) {
  const std::string good = R"({"configuration":{"addressConfig":{"shiMoHost":"docs.example.test"}}})";
  answerWith(9, "{\"configuration\":{\"bizConfig\":{\"share\":{\"captureExceptResetCount\":4}}}}");
  loginChange(true, "user-1");
  // The failed text was still flattened on the engine's thread: its items are written.
  EXPECT_EQ(QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CAPTURE_EXCEPT_RESET_COUNT, -1), 4);
  EXPECT_EQ(QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CAPTURE_FRAME_CHECK_INTERVAL, -1), 5000);
  EXPECT_EQ(appliedTexts(), std::vector<std::string>{""});
  EXPECT_EQ(LoginConfig::getInst().getHeldConfig().result, 1);
  EXPECT_EQ(LoginConfig::getInst().getConfigValue("shiMoHost"), "");

  answerWith(0, good.c_str());
  loginChange(true, "user-1");
  answerWith(5, "{\"configuration\":{\"addressConfig\":{\"shiMoHost\":\"bad\"}}}");
  loginChange(true, "user-2");
  EXPECT_EQ(appliedTexts(), (std::vector<std::string>{"", good, good}));
  EXPECT_EQ(LoginConfig::getInst().getConfigValue("shiMoHost"), "docs.example.test");
  EXPECT_EQ(LoginConfig::getInst().getCapbilityJudgeConfig(), "null");
}

// A refused cache write is reported and logged; the configuration is used anyway.
TEST_F(ConfigDownloadTest, AFailedSaveIsReportedAndTheConfigurationStillHeld) {
  const std::string text = R"({"configuration":{"switchConfig":{"enableCHR":1}}})";
  commonutil::testing::RefuseConfigWrites(true);
  answerWith(0, text.c_str());
  commonlib_testing::LogCapture log;
  loginChange(true, "user-1");
  commonutil::testing::RefuseConfigWrites(false);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("save vekJsonCfg error, ret:" + std::to_string(commonutil::CONFIG_CACHE_DB_ERROR)));
  EXPECT_FALSE(log.contains("save vekJsonCfg success."));
  EXPECT_TRUE(log.contains("m_strJson.length:" + std::to_string(text.size())));
  const std::vector<Json::Value> events = downloadEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["downloadResult"], Json::Value(0));
  EXPECT_EQ(events[0]["saveResult"], Json::Value(commonutil::CONFIG_CACHE_DB_ERROR));
  EXPECT_EQ(LoginConfig::getInst().getConfigValue("enableCHR"), "1");
  EXPECT_EQ(appliedTexts(), std::vector<std::string>{text});
  EXPECT_EQ(cachedText(), std::nullopt);
}

TEST_F(ConfigDownloadTest, TheRequestRecordCarriesOnlyItsType) {
  loginChange(true, "user-1");  // unscripted: asked, never answered
  const auto call = qor_login_testing::LastCall(kRequest);
  ASSERT_TRUE(call.has_value());
  ASSERT_EQ(call->record.size(), 396u);
  uint32_t first = 0;
  std::memcpy(&first, call->record.data(), 4);
  EXPECT_EQ(first, 1u);
  for (std::size_t i = 4; i < call->record.size(); ++i) ASSERT_EQ(call->record[i], 0) << "byte " << i;
  EXPECT_TRUE(appliedTexts().empty());
}

TEST_F(ConfigDownloadTest, ARefusedRequestIsOnlyLogged) {
  qor_login_testing::ForceResult(kRequest, 17);
  commonlib_testing::LogCapture log;
  loginChange(true, "user-1");
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("qor_login_get_vek_config_info ret = 17"));
  EXPECT_TRUE(appliedTexts().empty());
  EXPECT_TRUE(downloadEvents().empty());
}

// The restore acts only while no text is held; a key never written is nothing
// stored; another read failure is returned; a stored text is flattened, held
// and applied, also after the process ends (the database closed).
TEST_F(ConfigDownloadTest, RestoreFromTheDatabase) {
  commonlib_testing::LogCapture log;
  EXPECT_EQ(restore(), 0);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("m_strJson.length:0"));
  EXPECT_FALSE(log.contains("query vekJsonCfg error"));
  EXPECT_TRUE(appliedTexts().empty());

  commonutil::testing::ForceConfigCacheQueryResult(commonutil::CONFIG_CACHE_NO_DATABASE);
  log.clear();
  EXPECT_EQ(restore(), commonutil::CONFIG_CACHE_NO_DATABASE);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("query vekJsonCfg error, ret:2"));
  EXPECT_FALSE(log.contains("m_strJson.length:"));
  commonutil::testing::ForceConfigCacheQueryResult(0);

  ASSERT_TRUE(commonutil::CommonUtilPrivateManager::addConfigInfo(kCacheKey, ""));
  log.clear();
  EXPECT_EQ(restore(), 0);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("m_strJson.length:0"));
  EXPECT_TRUE(appliedTexts().empty());

  const std::string text = R"({"configuration":{"switchConfig":{"enableCHR":"true"}}})";
  answerWith(0, text.c_str());
  loginChange(true, "user-1");
  journal_.clear();
  commonutil::testing::CloseConfigDb();
  LoginConfigTestAccess::reset();  // the next process holds nothing
  ASSERT_EQ(LoginConfig::getInst().getConfigValue("enableCHR"), "");
  log.clear();
  EXPECT_EQ(restore(), 0);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("m_strJson.length:" + std::to_string(text.size())));
  EXPECT_EQ(LoginConfig::getInst().getConfigValue("enableCHR"), "true");
  EXPECT_EQ(appliedTexts(), std::vector<std::string>{text});

  // Held now: answered without reading, even from a failing database.
  commonutil::testing::ForceConfigCacheQueryResult(commonutil::CONFIG_CACHE_DB_ERROR);
  EXPECT_EQ(restore(), 0);
  EXPECT_EQ(appliedTexts().size(), 1u);
}

TEST_F(ConfigDownloadTest, OnlyAFailedResultIsLogged) {
  commonlib_testing::LogCapture log;
  LoginConfigResult result;
  result.result = 0;
  result.toInfoLog();
  result.result = 412;
  result.toInfoLog();
  commonlib_testing::FlushLog();
  EXPECT_EQ(log.count("result = "), 1u);
  EXPECT_TRUE(log.contains("result = 412"));
}

// --- Conversion for the conference module ---------------------------------------------------------

LoginConfigResult pairs(std::size_t count, std::size_t valueLength = 3) {
  LoginConfigResult result;
  result.result = 0;
  for (std::size_t i = 0; i < count; ++i) {
    result.configPairs.emplace_back("key" + std::to_string(i), std::string(valueLength, 'v'));
  }
  return result;
}

TEST_F(ConfigDownloadTest, ConversionCopiesEveryPairIntoItsItem) {
  LoginConfigResult config = pairs(122);
  config.configPairs[115].second = std::string(128, 's');  // fits with its zero
  tagCK_CONF_S_VEK_CONFIG_RESULT record{};
  const long long before = mirt_testing::LiveAllocations();
  EXPECT_EQ(LoginConfig::convertLoginConfigResultToVekConfigResult(config, record), 0);
  ASSERT_EQ(record.count, 122);
  ASSERT_NE(record.items, nullptr);
  EXPECT_STREQ(record.items[0].key, "key0");
  EXPECT_STREQ(record.items[121].key, "key121");
  EXPECT_STREQ(record.items[121].value, "vvv");
  EXPECT_EQ(std::string(record.items[115].value), config.configPairs[115].second);
  LoginConfig::releaseVekConfigResult(record);
  EXPECT_EQ(record.items, nullptr);
  EXPECT_EQ(record.count, 0);
  EXPECT_EQ(mirt_testing::LiveAllocations(), before);
}

TEST_F(ConfigDownloadTest, ConversionEmptiesTextsTooLongAndSumsTheirCodes) {
  LoginConfigResult config = pairs(3);
  config.configPairs[0].second = std::string(129, 'x');
  config.configPairs[1].first = std::string(257, 'k');
  tagCK_CONF_S_VEK_CONFIG_RESULT record{};
  EXPECT_NE(LoginConfig::convertLoginConfigResultToVekConfigResult(config, record), 0);
  ASSERT_EQ(record.count, 3);
  EXPECT_STREQ(record.items[0].key, "key0");
  EXPECT_STREQ(record.items[0].value, "");
  EXPECT_STREQ(record.items[1].key, "");
  EXPECT_STREQ(record.items[1].value, "vvv");
  EXPECT_STREQ(record.items[2].value, "vvv") << "the pairs after a failed copy still arrive";
  for (std::size_t i = 4; i < sizeof(record.items[2].value); ++i) ASSERT_EQ(record.items[2].value[i], 0);
  LoginConfig::releaseVekConfigResult(record);
}

TEST_F(ConfigDownloadTest, ConversionWithoutPairsOrMemoryAnnouncesNoItems) {
  const long long before = mirt_testing::LiveAllocations();
  tagCK_CONF_S_VEK_CONFIG_RESULT record{};
  EXPECT_EQ(LoginConfig::convertLoginConfigResultToVekConfigResult(pairs(0), record), 0);
  EXPECT_EQ(record.count, 0);
  EXPECT_EQ(record.items, nullptr);
  EXPECT_EQ(mirt_testing::LiveAllocations(), before);

  // Not every pair reached the record: 1, with count 0 and no array.
  commonlib_testing::LogCapture log;
  mirt_testing::FailNextAllocations(1);
  EXPECT_EQ(LoginConfig::convertLoginConfigResultToVekConfigResult(pairs(5), record), 1);
  mirt_testing::FailNextAllocations(0);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("malloc memory error."));
  EXPECT_EQ(record.count, 0);
  EXPECT_EQ(record.items, nullptr);
  EXPECT_EQ(mirt_testing::LiveAllocations(), before);
}

}  // namespace
}  // namespace loginlogic

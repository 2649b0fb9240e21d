// LoginModule: the timed start-up stages, the refused start-up record, the log
// parameters and the key-log upload with and without a zip name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LoginSDKInterface.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"
#include "qor_login/qor_login_upload.h"
#include "zel_conf/testing.h"
#include "zel_utils/log_business.h"

using namespace loginlogic;

namespace {

class SdkModuleTest : public manager_testing::ManagerFixture {
 protected:
  // Lines of the start-up stage timings, in the order they were written.
  static std::vector<std::string> stageLines(const commonlib_testing::LogCapture& log) {
    // Collects the second bracketed name of each timing line: "time taken
    // [InitPublicLogic][initNativeSDK]" yields "initNativeSDK". Lines without the prefix are
    // skipped, so the result is the bare sequence of stages.
    std::vector<std::string> stages;
    for (const std::string& line : log.lines()) {
      const size_t at = line.find("time taken [InitPublicLogic][");
      if (at != std::string::npos) {
        const size_t begin = at + std::strlen("time taken [InitPublicLogic][");
        // If the closing bracket were missing, the count would become huge and substr would take
        // the rest of the line, so a malformed line shows up in the comparison.
        stages.push_back(line.substr(begin, line.find(']', begin) - begin));
      }
    }
    return stages;
  }
};

TEST_F(SdkModuleTest, NullStartUpRecordRunsNoStage) {
  commonlib_testing::LogCapture log;
  LoginModule::InitModule(nullptr);
  EXPECT_TRUE(log.contains("param err: "));
  EXPECT_TRUE(stageLines(log).empty());
  // The null check must come before the engine is touched, not just before the timed stages.
  EXPECT_EQ(0, qor_login_testing::InitCount());
}

TEST_F(SdkModuleTest, StartUpRunsFourTimedStagesInOrder) {
  // The engine starts once per process, as the second InitModule below shows. An InitCount of
  // exactly 1 can therefore be tested only where no earlier test has started it.
  runInFreshProcess([this] {
    ZELSDK::InnerAppInitInfo info;
    info.logPath = tempDir();
    info.logLevel = 1;
    info.osName = "";  // the gateway header is refused, the stages still run
    info.loginEngineInitParam = "engine-init";
    commonlib_testing::LogCapture log;
    LoginModule::InitModule(&info);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ((std::vector<std::string>{"LoginLogic::setLogPath", "initNativeSDK", "setClientType",
                                        "InitModule_Other"}),
              stageLines(log));
    // The log path and level of the start-up record end up in two places: the SDK's own log record
    // and the settings handed to the engine.
    EXPECT_EQ(tempDir(), std::string(g_stLogParam.path));
    EXPECT_EQ("engine-init", g_stInnerAppInitInfo.loginEngineInitParam);
    EXPECT_EQ(1, qor_login_testing::InitCount());
    const auto settings = qor_login_testing::CurrentSettings();
    ASSERT_TRUE(settings.log.has_value());
    EXPECT_EQ(1, settings.log->level);
    EXPECT_EQ(tempDir(), settings.log->path);

    // A second start copies the record again; the engine is not started twice.
    LoginModule::InitModule(&info);
    EXPECT_EQ(1, qor_login_testing::InitCount());
  });
}

TEST_F(SdkModuleTest, LogLevelAboveThreeIsCapped) {
  struct Case {
    uint32_t given;
    int passed;
  };
  // 7 is lowered to 3, while 2 and 0 pass unchanged, so the cap is an upper limit and does not
  // replace smaller levels.
  for (const Case& c : {Case{7, 3}, Case{2, 2}, Case{0, 0}}) {
    SCOPED_TRACE(c.given);
    ZELSDK::tagLogParam param{};
    param.level = c.given;
    std::strcpy(param.path, tempDir().c_str());
    LoginModule::SetLoginLog(&param);
    const auto settings = qor_login_testing::CurrentSettings();
    ASSERT_TRUE(settings.log.has_value());
    EXPECT_EQ(c.passed, settings.log->level);
    EXPECT_EQ(c.given, g_stLogParam.level);  // the record is kept as given
  }
  // The calls made by the loop are already counted, so the null case is judged by the count
  // staying the same and not by its being zero.
  const size_t calls = qor_login_testing::CallCount("qor_login_log_start");
  LoginModule::SetLoginLog(nullptr);
  EXPECT_EQ(calls, qor_login_testing::CallCount("qor_login_log_start"));
}

TEST_F(SdkModuleTest, KeyLogUploadNeedsAZipName) {
  commonlib_testing::LogCapture log;
  // No zip name has been set in this test, so the upload logs its start and then ends with the
  // message about the missing name.
  LoginModule::UploadKeyLog();
  EXPECT_TRUE(log.contains("upload key log"));
  EXPECT_TRUE(log.contains("key log zipName is null"));
  EXPECT_FALSE(log.contains("uploadKeyLog not available yet"));
}

// The conference module's zip name goes with the key-log folder and the flag
// 0 (zip the current logs first) to the engine.
TEST_F(SdkModuleTest, KeyLogUploadAsksForTheConferenceModulesZip) {
  // The log path must be set before the folder is generated, because the expected folder is
  // derived from it with the same helper.
  commonutil::LogBusiness::SetLogPath(tempDir());
  const std::string keyLogFolder = commonutil::LogBusiness::GenerateLogPath("sdk_abstract_log");
  zel_conf_testing::SetKeyLogZipName("3_17.zip");
  LoginModule::UploadKeyLog();
  // Both settings are put back before the first ASSERT: a failing ASSERT leaves the test at once,
  // and later tests would then see this zip name and path.
  zel_conf_testing::SetKeyLogZipName("");
  commonutil::LogBusiness::SetLogPath("");
  const auto call = qor_login_testing::LastCall("qor_login_request_upload_keylog_url");
  ASSERT_TRUE(call.has_value());
  const auto request = call->RecordAs<tagLOGIN_S_KEYLOG_URL_REQUEST>();
  // Guards the dereferences below: the record is empty if the recorded call does not carry a
  // request of this type.
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(keyLogFolder, std::string(request->folder));
  EXPECT_EQ("3_17.zip", std::string(request->zipName));
  EXPECT_EQ(0u, request->zipExists);
}

TEST_F(SdkModuleTest, SettersLogWhatTheHostGave) {
  commonlib_testing::LogCapture log;
  LoginModule::SetCfgClientType("room-kit");
  // A timestamp in milliseconds needs more than 32 bits, so the exact digits in the log also show
  // that it was not cut short.
  LoginModule::SetPublishTimestamp(1700000000123ULL);
  EXPECT_TRUE(log.contains("SetCfgClientType: [room-kit]"));
  EXPECT_TRUE(log.contains("SetPublishTimestamp: [1700000000123]"));
}

}  // namespace

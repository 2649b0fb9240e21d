// The identity handed to telemetry and conference control is masked in the log
// for as long as they hold it: each change of the login record replaces it, so
// a client that sees many users keeps one such word, not one per user.
#include <gtest/gtest.h>

#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "manager_fixture.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

namespace {

using namespace loginlogic;

bool Masked(const std::string& word) {
  commonlib_testing::LogCapture capture;
  QOR_LOG("native_sdk", LOG_LEVEL_ERROR) << "probed value [" << word << "]";
  for (const std::string& line : capture.lines()) {
    if (line.find("probed value [") != std::string::npos) return line.find("probed value [***]") != std::string::npos;
  }
  return false;
}

void reportUser(const std::string& uuid) {
  LoginResultInfo result;
  result.uuid = uuid;
  LoginKRO::getInst().setLoginResultInfo(&result);
  LoginManager::getInst().notifyUTParamChange();
}

class TelemetryUuidWordsTest : public manager_testing::ManagerFixture {};

TEST_F(TelemetryUuidWordsTest, EachReportedIdentityReplacesThePreviousOnesWord) {
  reportUser("uuid-words-first-0001");
  const size_t withOne = commonlib_testing::SensitiveWordCount();
  EXPECT_TRUE(Masked("uuid-words-first-0001"));
  for (int n = 0; n < 200; ++n) reportUser("uuid-words-" + std::to_string(n));
  EXPECT_EQ(withOne, commonlib_testing::SensitiveWordCount());
  EXPECT_TRUE(Masked("uuid-words-199"));
  EXPECT_FALSE(Masked("uuid-words-first-0001"));

  reportUser("");  // logged out: nothing is held any more
  EXPECT_EQ(withOne - 1, commonlib_testing::SensitiveWordCount());
  EXPECT_FALSE(Masked("uuid-words-199"));
}

}  // namespace

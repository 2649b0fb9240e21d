// The held configuration text read on the host's thread while the main worker
// replaces it: every read is one whole text, never a mix or a freed buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "kro_events_fixture.h"
#include "loginlogic.h"
#include "loginlogic_configures.h"
#include "qor_login/event_builders.h"
#include "qor_login/events.h"

namespace loginlogic {
namespace {

class ConfigDownloadThreadsTest : public kro_events_testing::KroEventsFixture {};

TEST_F(ConfigDownloadThreadsTest, TheHostReadsWholeTextsWhileTheWorkerReplacesThem) {
  const std::string texts[] = {R"({"configuration":{"addressConfig":{"shiMoHost":")" + std::string(300, 'a') + "\"}}}",
                               R"({"configuration":{"addressConfig":{"shiMoHost":")" + std::string(900, 'b') + "\"}}}"};
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<int> reads{0};
  std::thread host([&] {
    while (!done.load()) {
      const std::string seen = LoginLogic::getInst().getConfigInfo();
      if (!seen.empty() && seen != texts[0] && seen != texts[1]) torn.fetch_add(1);
      reads.fetch_add(1);
    }
  });
  // Each success replaces the held text, alternating between the two.
  for (int round = 0; round < 40; ++round) {
    deliver(QOR_LOGIN_EVT_DOWNLOAD_VEK_CONFIG_RESULT, 0, 0, qor_login_testing::TextEventBytes(texts[round % 2]));
  }
  manager_testing::QuiesceModule();
  while (reads.load() < 100) std::this_thread::yield();
  done.store(true);
  host.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(LoginConfig::getInst().getDownloadConfigInfo(), texts[1]);
}

}  // namespace
}  // namespace loginlogic

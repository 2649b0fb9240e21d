// The detections' answers cross threads: the tools call back on their own
// thread, which only copies and posts; the outcome runs on the main worker
// while the gateway store is read and written elsewhere.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "loginlogic_manager_site_detect.h"
#include "site_detect_fixture.h"

namespace {

using loginlogic::LoginManager;
using manager_testing::SiteDetectFixture;
namespace nt = qor_nettools_testing;

// Stresses the hand-over of answers between threads: four threads fire 20 callbacks each, ten
// detections start on the main worker, and a reader keeps copying the site list from the gateway
// store. The end state must be a finished detection without a counted error.
class SiteDetectThreadsTest : public SiteDetectFixture {};

TEST_F(SiteDetectThreadsTest, AnswersOnTheToolsThreadRunOnTheMainWorkerBesideStoreReaders) {
  storeSites({site("a", "10.0.0.1"), site("b", "10.0.0.2")});
  tagBW_MULTI_SITE_DETECT_RESULT first{};
  first.index = 1;
  first.score = 9;
  nt::ScriptSiteAnswer({1, 0, 1, {first}});
  tagOPT_MULTI_DETECT_INFO best;
  best.siteName = "near-b";
  best.nodeName = "b1";
  nt::ScriptOptAnswer({2, 0, 0, {best}});

  std::atomic<bool> stop{false};
  std::thread reader([&stop] {
    while (!stop.load()) {
      (void)loginlogic::LoginKRO::getInst().getSiteInfoList();
    }
  });
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([i] {
      for (int round = 0; round < 20; ++round) {
        // Even-numbered threads send site answers with a changing selected index, odd ones
        // optimal-access answers, so both callbacks run at once.
        if (i % 2 == 0) {
          loginlogic::DetectCallBack(7, 0, static_cast<uint32_t>(round % 2), {tagBW_MULTI_SITE_DETECT_RESULT{}});
        } else {
          std::vector<tagOPT_MULTI_DETECT_INFO> results(1);
          results[0].siteName = "near-a";
          loginlogic::OptDetectCallBack(8, 0, 1, results);
        }
      }
    });
  }
  for (int round = 0; round < 10; ++round) {
    onMainWorker([] { LoginManager::getInst().onStartSiteDetectProc(); });
  }
  // Joined before the drain, so that it also covers the last answers they posted.
  for (std::thread& t : callers) {
    t.join();
  }
  drainDetections();
  // The reader is stopped only now, so it was still reading while the outcomes were handled.
  stop.store(true);
  reader.join();

  EXPECT_TRUE(manager().getSiteDetectFinished());
  EXPECT_EQ(10u, nt::CallCount("qor_detect_start_mult_site_client"));
  EXPECT_EQ(0, manager().getDetectErrorTimes());
}

}  // namespace

// The stored guest-join records are read from other threads (completion
// callbacks, the feedback upload) while the main worker replaces them: every
// reader hands out a whole copy of one stored value, never a torn one.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "guest_join_fixture.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_kro.h"

namespace {

using conf_events_testing::Event;
using guest_join_testing::ConfInfoRecord;
using guest_join_testing::Reveal;

class GuestReadersThreadsTest : public guest_join_testing::GuestJoinFixture {};

TEST_F(GuestReadersThreadsTest, ReadersSeeWholeRecordsWhileTwoInjectorsFeedTheJoin) {
  loginlogic::LoginKRO::getInst().setKroState(1);  // logging in: each account is only stored
  const std::vector<std::string> nicks = {"Nick Alpha", "Nick Beta-longer-than-the-inline-buffer-of-a-string"};
  const std::vector<std::string> confIds = {"conf-alpha", "conf-beta"};
  const std::set<std::string> knownNicks(nicks.begin(), nicks.end());
  const std::set<std::string> knownConfIds = {"", confIds[0], confIds[1]};

  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::vector<std::string> seenWrong;
  std::thread reader([&] {
    loginlogic::AnonymousJoinConf& join = loginlogic::AnonymousJoinConf::getInst();
    while (!stop.load()) {
      const std::string nick = join.getNickName();
      const std::string confId = join.getConfId();
      const loginlogic::AnonymousConfInfo info = join.getConfInfo();
      const SecureString pwd = join.getConfPwd();
      (void)join.getAccessCode();
      (void)join.getConfServerType();
      (void)join.getCoverPageUri();
      (void)join.getConfAttribute();
      (void)join.getRole();
      (void)join.getAllowAudience();
      (void)join.getIsPause();
      (void)join.getIsWebinar();
      (void)join.isVideoConf();
      (void)join.getIsJoinConfByLink();
      if ((!nick.empty() && knownNicks.count(nick) == 0) || knownConfIds.count(confId) == 0 ||
          (!info.nickName.empty() && knownNicks.count(info.nickName) == 0)) {
        seenWrong.push_back(nick + "/" + confId);
      }
      reads.fetch_add(1);
    }
  });

  // Two stand-in threads at once, each sending its own conference information.
  std::vector<std::thread> injectors;
  for (int i = 0; i < 2; ++i) {
    injectors.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round) {
        const auto bytes = ConfInfoRecord().text(3053, nicks[i]).text(128, confIds[i]).bytes();
        ASSERT_TRUE(zel_conf_testing::InjectEvent(Event(10, 0, 0, bytes)));
      }
    });
  }
  for (std::thread& t : injectors) t.join();
  zel_conf_testing::JoinInjectors();
  manager_testing::QuiesceModule();
  // Readers ran while the worker replaced the records, and after.
  const int before = reads.load();
  while (reads.load() < before + 10) std::this_thread::yield();
  stop.store(true);
  reader.join();

  EXPECT_TRUE(seenWrong.empty()) << seenWrong.front();
  const std::string lastNick = guest().getNickName();
  EXPECT_EQ(knownNicks.count(lastNick), 1u);
  const std::string lastConf = guest().getConfId();
  EXPECT_EQ(lastConf, lastNick == nicks[0] ? confIds[0] : confIds[1]) << "request and account come from one event";
  EXPECT_EQ(Reveal(guest().getConfInfo().confPwd), "conf10-secret");
}

}  // namespace

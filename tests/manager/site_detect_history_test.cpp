// The history of site detections on the manual clock: the four-hour rule, the
// reuse of a stored ranking, the JSON form of a ranking, and the refresh of the
// sites' detection tokens after half their validity.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "qor_commonlib/testing.h"
#include "qor_login/qor_login_detect_token.h"
#include "qor_login/testing.h"
#include "site_detect_fixture.h"

namespace {

using loginlogic::LoginManager;
using manager_testing::SiteDetectFixture;

// The first three names are keys in the stored configuration, which the tests write with
// addConfigInfo and get back through read(); the last is the engine call whose count and record
// the token tests check.
constexpr const char* kOverTime = "detectSitesOverTime";
constexpr const char* kRanking = "detectSitesResult";
constexpr const char* kTokenTime = "refreshDetectTokenTime";
constexpr const char* kTokenRequest = "qor_login_refresh_detect_token";

// A missing key gives nullopt while a stored empty value gives an empty string. The four-hour
// table needs the two kept apart: for type 0 a time never written means detect, an empty one means
// do not.
std::optional<std::string> read(const std::string& key) {
  std::string value;
  if (!LoginManager::queryConfigInfoByKey(key, value)) {
    return std::nullopt;
  }
  return value;
}

class SiteDetectHistoryTest : public SiteDetectFixture {
 protected:
  // The lambda writes to a local by reference and the value is returned straight afterwards, so
  // this relies on onMainWorker having run the lambda to its end before it returns.
  static bool byLoginTime(int type) {
    bool need = false;
    onMainWorker([&need, type] { need = LoginManager::getInst().isNeedDetectByLoginTime(type); });
    return need;
  }
  static void checkTokens(int type) {
    onMainWorker([type] { LoginManager::getInst().refreshTokensByValidyTime(type); });
  }
  // Gives a past moment in the form the stored times have, decimal seconds as text. It counts from
  // the same nowSec() the tests compare with, so limits can be met to the second, such as 14400
  // against 14401.
  static std::string ago(int64_t seconds) { return std::to_string(nowSec() - seconds); }
};

TEST_F(SiteDetectHistoryTest, TheFourHourRuleByTypeAndStoredTime) {
  const char* usable = R"([{"index":1,"score":80},{"index":0,"score":-1000}])";
  const char* unusable = R"([{"index":0,"score":-1000},{"index":1,"score":-1000}])";
  // In each row need and finished are opposites: either a detection is called for or the flag is
  // set at once. The limit is 4 * 3600 = 14400 seconds, and a time exactly that old still counts
  // as within it. Inside the limit, type 0 also wants a stored ranking that parses and has a score
  // other than -1000, while types 1 and 7 are content without one.
  const struct Case {
    const char* name;
    int type;
    std::optional<std::string> storedTime;
    const char* ranking;  // null: none stored
    bool need;
    bool finished;  // m_siteDetectFinished afterwards, from false
  } cases[] = {
      {"never written", 0, std::nullopt, nullptr, true, false},
      {"empty, login", 0, std::string(), nullptr, false, true},
      {"empty, periodic", 1, std::string(), nullptr, false, true},
      {"periodic, exactly four hours", 1, ago(14400), nullptr, false, true},
      {"periodic, older", 1, ago(14401), nullptr, true, false},
      {"login, older", 0, ago(14401), nullptr, true, false},
      {"login, within, usable ranking", 0, ago(60), usable, false, true},
      {"login, within, all -1000", 0, ago(60), unusable, true, false},
      {"login, within, no ranking", 0, ago(60), nullptr, true, false},
      {"login, within, not JSON", 0, ago(60), "{broken", true, false},
      {"another type", 7, ago(60), nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own database, numbered by its place in the table, so that a time or
    // ranking stored by an earlier row cannot decide a later one. The pointer difference works
    // only because c is a reference into cases; with a copy it would be meaningless.
    commonutil::testing::SetConfigDbPath(tempDir() + "/" + std::to_string(&c - cases) + ".db");
    // An empty string is still written here; only nullopt leaves the key out.
    if (c.storedTime) {
      LoginManager::addConfigInfo(kOverTime, *c.storedTime);
    }
    if (c.ranking != nullptr) {
      LoginManager::addConfigInfo(kRanking, c.ranking);
    }
    storeSites({site("a", "10.0.0.1", 1), site("b", "10.0.0.2", 2)});
    // The manager is one instance for all rows, so the flag has to be put back or the value
    // checked below could be left from the row before.
    loginlogic::LoginManagerTestAccess::setSiteDetectFinished(false);
    EXPECT_EQ(c.need, byLoginTime(c.type));
    EXPECT_EQ(c.finished, manager().getSiteDetectFinished());
    // Only "periodic, older" meets this: its stored time moves from 14401 seconds ago to now. The
    // type 0 rows that need detection keep their old time, and "never written" still has no key
    // afterwards.
    const bool periodicDetects = c.type == 1 && c.need;
    EXPECT_EQ(periodicDetects ? std::optional<std::string>(std::to_string(nowSec())) : c.storedTime, read(kOverTime))
        << "only the periodic check stores the time when it decides";
  }
}

// At 100 seconds the history is well within four hours, and one score of 80 is enough to make the
// ranking usable although the other is -1000. The sites go in with priorities 1 and 2; the ranking
// puts index 1 ahead of index 0, so the priorities read back as 2, 1.
TEST_F(SiteDetectHistoryTest, AUsableStoredRankingIsAppliedToTheNewSites) {
  LoginManager::addConfigInfo(kOverTime, ago(100));
  LoginManager::addConfigInfo(kRanking, R"([{"index":1,"score":80},{"index":0,"score":-1000}])");
  storeSites({site("a", "10.0.0.1", 1), site("b", "10.0.0.2", 2)});
  EXPECT_FALSE(byLoginTime(0));
  EXPECT_EQ((std::vector<int32_t>{2, 1}), priorities());
}

// The round trip keeps index, score and the order of the records, even with the -1000 record in
// front; nothing is sorted on the way. A field left out of the JSON comes back as 0, as the delay
// of 99 does.
TEST_F(SiteDetectHistoryTest, ARankingTravelsThroughItsJsonForm) {
  std::vector<tagBW_MULTI_SITE_DETECT_RESULT> records(2);
  records[0] = tagBW_MULTI_SITE_DETECT_RESULT{};
  records[0].index = 3;
  records[0].score = -1000;
  records[0].avg_delay_time = 99;  // not kept
  records[1] = tagBW_MULTI_SITE_DETECT_RESULT{};
  records[1].index = 1;
  records[1].score = 70;
  std::vector<tagBW_MULTI_SITE_DETECT_RESULT> back;
  ASSERT_TRUE(LoginManager::convertJsonToDetectResult(LoginManager::convertDetectResultToJson(records), back));
  ASSERT_EQ(2u, back.size());
  EXPECT_EQ(3, back[0].index);
  EXPECT_EQ(-1000, back[0].score);
  EXPECT_EQ(0, back[0].avg_delay_time);
  EXPECT_EQ(1, back[1].index);
  EXPECT_EQ(70, back[1].score);

  // Only text that does not parse makes the conversion fail. Array elements that are not objects
  // are skipped, an index that is missing or is a string becomes 0 while its record stays, and a
  // bare object at the top level succeeds with no records.
  const struct {
    const char* json;
    bool ok;
    std::vector<std::pair<int16_t, int32_t>> records;
  } cases[] = {
      {R"([1, "x", {"index": 2, "score": 5}, null])", true, {{2, 5}}},
      {R"([{"index": "2", "score": 5}, {"score": 6}])", true, {{0, 5}, {0, 6}}},
      {R"({"index": 2, "score": 5})", true, {}},
      {"not json", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    commonlib_testing::LogCapture log;
    std::vector<tagBW_MULTI_SITE_DETECT_RESULT> out;
    EXPECT_EQ(c.ok, LoginManager::convertJsonToDetectResult(c.json, out));
    EXPECT_EQ(!c.ok, log.contains("json parse failed"));
    // This must be an ASSERT, because the loop below uses positions in out to index c.records.
    ASSERT_EQ(c.records.size(), out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(c.records[i].first, out[i].index);
      EXPECT_EQ(c.records[i].second, out[i].score);
    }
  }
}

// A token time 999999 seconds old would be long overdue, yet while the first-check flag is set the
// check just writes the current time and sends no request.
TEST_F(SiteDetectHistoryTest, TheFirstTokenCheckOnlyResetsTheClockWhateverItsType) {
  for (int type : {0, 1, 3}) {
    SCOPED_TRACE(type);
    // A check clears this flag, so it is set again for each type.
    loginlogic::LoginManagerTestAccess::setFirstTokenCheck(true);
    LoginManager::addConfigInfo(kTokenTime, ago(999999));
    storeSites({site("a", "10.0.0.1")});
    checkTokens(type);
    EXPECT_EQ(std::to_string(nowSec()), read(kTokenTime));
    EXPECT_EQ(0u, qor_login_testing::CallCount(kTokenRequest));
  }
}

// The limit here is 43200 seconds, half of a day, and it has to be exceeded: 43200 sends nothing,
// 43201 does. Type 0 sends nothing even at 50000.
TEST_F(SiteDetectHistoryTest, OnlyThePeriodicCheckRefreshesAfterHalfThePeriod) {
  storeSites({site("a", "10.0.0.1")});
  loginlogic::LoginManagerTestAccess::setFirstTokenCheck(false);
  const struct {
    int type;
    int64_t age;
    bool refresh;
  } cases[] = {{0, 50000, false}, {1, 43200, false}, {1, 43201, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    // Clears the call count, so that the expected 0 or 1 belongs to this row alone.
    qor_login_testing::Reset();
    LoginManager::addConfigInfo(kTokenTime, ago(c.age));
    checkTokens(c.type);
    EXPECT_EQ(c.refresh ? 1u : 0u, qor_login_testing::CallCount(kTokenRequest));
    // The stored time moves to now only together with a request; otherwise it must stay, or the
    // age would start again at every check and the limit would never be reached.
    EXPECT_EQ(c.refresh ? std::to_string(nowSec()) : ago(c.age), read(kTokenTime));
  }
}

// With no time stored, the first call writes the current one. The second finds a time 50000
// seconds old, past the 43200 limit, and sends; the count of one covers both calls.
TEST_F(SiteDetectHistoryTest, AMissingTokenTimeIsWrittenAndEndsTheFirstCheck) {
  storeSites({site("a", "10.0.0.1")});
  checkTokens(1);
  EXPECT_EQ(std::to_string(nowSec()), read(kTokenTime));
  LoginManager::addConfigInfo(kTokenTime, ago(50000));
  checkTokens(1);  // not the first check any more
  EXPECT_EQ(1u, qor_login_testing::CallCount(kTokenRequest));
}

TEST_F(SiteDetectHistoryTest, TheTokenRequestNamesAtMostTenSitesAndSkipsAnIdThatDoesNotFit) {
  std::vector<loginlogic::SiteInfo> sites;
  for (int i = 0; i < 12; ++i) {
    sites.push_back(site("s" + std::to_string(i), ""));
  }
  // The two lengths stand on either side of the limit: 64 characters are copied whole, 65 are not
  // copied at all rather than cut short.
  sites[2].siteId = std::string(65, 'x');
  sites[3].siteId = std::string(64, 'y');
  storeSites(sites);
  loginlogic::LoginManagerTestAccess::setFirstTokenCheck(false);
  LoginManager::addConfigInfo(kTokenTime, ago(50000));
  // The forced failure shows that the new time is stored even when the request fails, so the next
  // request waits for the time to run out again.
  qor_login_testing::ForceResult(kTokenRequest, 5);
  commonlib_testing::LogCapture log;
  checkTokens(1);

  const auto call = qor_login_testing::LastCall(kTokenRequest);
  ASSERT_TRUE(call.has_value());
  const auto request = call->RecordAs<tagLOGIN_S_REFRESH_DETECT_TOKEN>();
  ASSERT_TRUE(request.has_value());
  // Twelve sites give a count of 10. The id that does not fit leaves its slot empty but is still
  // counted, so later ids keep their positions: s3 is in slot 3 and s9 in slot 9.
  EXPECT_EQ(10u, request->count);
  EXPECT_STREQ("id-s0", request->siteIds[0]);
  EXPECT_STREQ("", request->siteIds[2]);
  EXPECT_EQ(std::string(64, 'y'), request->siteIds[3]);
  EXPECT_STREQ("id-s9", request->siteIds[9]);
  EXPECT_TRUE(log.contains("[site detect] secure func return err:1"));
  EXPECT_TRUE(log.contains("[site detect] qor_login_refresh_detect_token failed, return code :5"));
  EXPECT_EQ(std::to_string(nowSec()), read(kTokenTime)) << "stored whatever the engine answered";
}

// A period of 600 seconds makes tokens due after 300, so an age of 301 sends a request. Under the
// 43200-second limit of the earlier tests the same age would send nothing, which is how the test
// tells that the site's own period took effect.
TEST_F(SiteDetectHistoryTest, TheFirstSitesTokenPeriodSetsWhenTokensAreDue) {
  std::vector<loginlogic::SiteInfo> sites = {site("a", "10.0.0.1")};
  sites[0].tokenValidPeriod = 600;
  storeSites(sites);
  onMainWorker([] { LoginManager::getInst().onStartSiteDetectProc(); });
  drainDetections();
  // Without this the check could count as the first one, which only resets the time and sends
  // nothing.
  loginlogic::LoginManagerTestAccess::setFirstTokenCheck(false);
  LoginManager::addConfigInfo(kTokenTime, ago(301));
  checkTokens(1);
  EXPECT_EQ(1u, qor_login_testing::CallCount(kTokenRequest));
}

}  // namespace

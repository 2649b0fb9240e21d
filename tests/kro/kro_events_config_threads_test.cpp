// The engine's configuration and certificate notices: the server data and the
// template address stored in the configuration database, the server data's
// buffer given back for every code, the configuration download posted to the
// worker, and the SDK-version and CA notices relayed on the engine's thread.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host_journal.h"
#include "kro_events_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_os_adapter/testing.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"

namespace loginlogic {
namespace {

using kro_events_testing::kOrigin;

std::optional<std::string> storedValue(const std::string& key) {
  commonutil::ZelConfigCache entry;
  if (commonutil::CommonUtilPrivateManager::QueryConfigCacheByKey(key, entry) != 0) {
    return std::nullopt;
  }
  return entry.strvalue;
}

class KroConfigEventsTest : public kro_events_testing::KroEventsFixture {};

// The JSON text is the module's from arrival: given back and its pointer nulled
// whatever the code and whatever the database answered; stored only for 0.
TEST_F(KroConfigEventsTest, ServerDataJsonIsStoredForSuccessAndAlwaysGivenBack) {
  struct Case {
    const char* name;
    unsigned int code;
    bool withRecord;
    bool withJson;
    bool refuseWrites;
    bool stored;
    bool refusalLogged;
  };
  const Case cases[] = {
      {"stored", 0, true, true, false, true, false},
      {"store refused", 0, true, true, true, false, true},
      {"failed notice", 7, true, true, false, false, false},
      {"no text", 0, true, false, false, false, false},
      {"no record", 0, false, false, false, false, false},
  };
  const std::string json = R"({"server":"data"})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string origin = std::string(kOrigin) + "/" + c.name;
    setOrigin(origin);
    commonutil::testing::RefuseConfigWrites(c.refuseWrites);
    commonlib_testing::LogCapture log;
    const long long before = mirt_testing::LiveAllocations();
    platform_common::Bytes record;
    {
      qor_login_testing::ServerDataJsonBuilder builder;
      if (c.withJson) {
        ASSERT_TRUE(builder.SetJson(json));
      }
      if (c.withRecord) {
        record = builder.TakeEventBytes();
      }
    }
    deliverAndSettle(QOR_LOGIN_EVT_SERVER_DATA_JSON_NOTIFY, c.code, 0, record);
    commonutil::testing::RefuseConfigWrites(false);

    EXPECT_TRUE(qor_login_testing::KeptHandOvers().empty()) << "the record's pointer was left set";
    EXPECT_EQ(mirt_testing::LiveAllocations(), before) << "the JSON text was not given back";
    EXPECT_EQ(storedValue(origin), c.stored ? std::optional<std::string>(json) : std::nullopt);
    commonlib_testing::FlushLog();
    EXPECT_EQ(log.contains("error to save db: 0"), c.refusalLogged);
    EXPECT_EQ(log.count("qorLoginCBServerDataJsonNotify" + std::to_string(c.code)), 2u)
        << "the opening and the closing line";
  }
}

TEST_F(KroConfigEventsTest, TemplateAddressIsStoredUnderTheOriginWithLocal) {
  const std::string address = R"({"template":"https://tpl.example.test"})";
  deliverAndSettle(QOR_LOGIN_EVT_TEMPLATE_ADDR_NOTIFY, 0, 0, qor_login_testing::TextEventBytes(address));
  EXPECT_EQ(storedValue(std::string(kOrigin) + "local"), address);

  // A failed notice and a missing record store nothing.
  setOrigin("other");
  deliverAndSettle(QOR_LOGIN_EVT_TEMPLATE_ADDR_NOTIFY, 3, 0, qor_login_testing::TextEventBytes(address));
  deliverAndSettle(QOR_LOGIN_EVT_TEMPLATE_ADDR_NOTIFY, 0, 0);
  EXPECT_EQ(storedValue("otherlocal"), std::nullopt);

  // Without an origin text the key is "local"; a refused store is logged.
  setOrigin("");
  commonlib_testing::LogCapture log;
  commonutil::testing::RefuseConfigWrites(true);
  deliverAndSettle(QOR_LOGIN_EVT_TEMPLATE_ADDR_NOTIFY, 0, 0, qor_login_testing::TextEventBytes(address));
  commonutil::testing::RefuseConfigWrites(false);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("serverAddr local, result:" + address));
  EXPECT_TRUE(log.contains("error to save db: 0"));
  deliverAndSettle(QOR_LOGIN_EVT_TEMPLATE_ADDR_NOTIFY, 0, 0, qor_login_testing::TextEventBytes(address));
  EXPECT_EQ(storedValue("local"), address);
}

// The download's answer is posted for every code, with whatever text came.
TEST_F(KroConfigEventsTest, ConfigurationDownloadIsPostedWithItsCodeAndText) {
  commonlib_testing::LogCapture log;
  {
    kro_events_testing::WorkerGate gate;
    deliver(QOR_LOGIN_EVT_DOWNLOAD_VEK_CONFIG_RESULT, 9, 0, qor_login_testing::TextEventBytes(R"({"a":1})"));
    commonlib_testing::FlushLog();
    EXPECT_TRUE(log.contains("downLoad vek failed,err code :9"));
    // Flattened on the engine's thread, whatever the code.
    EXPECT_TRUE(log.contains("=====>> config json end. <<====="));
    EXPECT_FALSE(log.contains("result = 9")) << "ran before the worker was free";
  }
  deliverAndSettle(QOR_LOGIN_EVT_DOWNLOAD_VEK_CONFIG_RESULT, 0, 0);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("result = 9"));
  EXPECT_EQ(log.count("=====>> config json begin. <<====="), 2u);
  // The success came with no text: an empty text is what the worker stores.
  EXPECT_TRUE(log.contains("m_strJson.length:0"));
  EXPECT_EQ(storedValue("vekJsonCfgKey"), std::optional<std::string>(""));
  EXPECT_EQ(log.count("downLoad vek failed"), 1u);
}

// The CA notices reach the host on the engine's thread; the version's fields
// only with a success and a record, the flag true for any word but 0.
TEST_F(KroConfigEventsTest, CaNoticesAreRelayedOnTheEngineThread) {
  manager_testing::HostJournal journal;
  manager_testing::RecordingHost host(journal, manager().getCallbackManager());
  host.registerAll();
  manager_testing::NameModuleThreads(journal);

  tagLOGIN_S_CA_CERT_VERSION_RESULT record{};
  qor_login_testing::PutText(record.text1, "ca-version-7");
  qor_login_testing::PutText(record.text2, "2031-01-01");
  struct Case {
    const char* name;
    unsigned int code;
    bool withRecord;
    uint32_t flagWord;
    QueryCaCertVersionRes expected;
  };
  QueryCaCertVersionRes filled;
  filled.text1 = "ca-version-7";
  filled.text2 = "2031-01-01";
  filled.flag1 = true;
  QueryCaCertVersionRes unflagged = filled;
  unflagged.flag1 = false;
  const Case cases[] = {
      {"success", 0, true, 0x100, filled},
      {"flag word 0", 0, true, 0, unflagged},
      {"failure", 12, true, 1, QueryCaCertVersionRes()},
      {"no record", 0, false, 0, QueryCaCertVersionRes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    record.flag1 = c.flagWord;
    {
      kro_events_testing::WorkerGate gate;
      deliver(QOR_LOGIN_EVT_QUERY_CA_CERT_VERSION_RESULT, c.code, 0,
              c.withRecord ? platform_common::CopyBytes(&record, sizeof(record)) : platform_common::Bytes());
    }
    const std::string entry =
        "result OnQueryCaCertVersionResult(" + std::to_string(c.code) + ", \"\", {QueryCaCertVersionRes})";
    EXPECT_EQ(journal.entries(), std::vector<std::string>{entry});
    EXPECT_EQ(journal.threadOf(entry), "engine");
    const auto delivered = journal.record<QueryCaCertVersionRes>("OnQueryCaCertVersionResult");
    ASSERT_TRUE(delivered.has_value());
    EXPECT_EQ(delivered->text1, c.expected.text1);
    EXPECT_EQ(delivered->text2, c.expected.text2);
    EXPECT_EQ(delivered->flag1, c.expected.flag1);
  }

  journal.clear();
  {
    kro_events_testing::WorkerGate gate;
    deliver(QOR_LOGIN_EVT_CA_VERIFY_EXPIRED_NOTIFY, 0, 0);
  }
  EXPECT_EQ(journal.entries(), std::vector<std::string>{"notify OnCaVerifyExpired()"});
  EXPECT_EQ(journal.threadOf("notify OnCaVerifyExpired()"), "engine");
}

// The deprecation answer reaches the host on the engine's thread, its record
// filled only for a success.
TEST_F(KroConfigEventsTest, DeprecatedSdkCheckIsFilledForSuccessOnly) {
  manager_testing::HostJournal journal;
  manager_testing::RecordingHost host(journal, manager().getCallbackManager());
  host.registerTargets(false, false, false, true);
  manager_testing::NameModuleThreads(journal);
  tagLOGIN_S_DEPRECATED_SDK_CHECK_RESULT record{};
  qor_login_testing::PutText(record.text1, "deprecated");
  record.value1 = 3;
  record.value2 = 4;
  qor_login_testing::PutText(record.text2, "upgrade text");
  qor_login_testing::PutText(record.text3, "https://upgrade.example.test");
  for (unsigned int code : {0u, 6u}) {
    SCOPED_TRACE(code);
    journal.clear();
    {
      kro_events_testing::WorkerGate gate;
      deliver(QOR_LOGIN_EVT_DEPRECATED_SDK_CHECK_RESULT, code, 42, platform_common::CopyBytes(&record, sizeof(record)));
    }
    const std::string entry =
        "notify OnDeprecatedSDKCheckNotify(" + std::to_string(code) + ", {DeprecatedSDKCheckRes})";
    EXPECT_EQ(journal.entries(), std::vector<std::string>{entry});
    EXPECT_EQ(journal.threadOf(entry), "engine");
    const auto delivered = journal.record<DeprecatedSDKCheckRes>("OnDeprecatedSDKCheckNotify");
    ASSERT_TRUE(delivered.has_value());
    EXPECT_EQ(delivered->text1, code == 0 ? "deprecated" : "");
    EXPECT_EQ(delivered->value1, code == 0 ? 3 : 0);
    EXPECT_EQ(delivered->value2, code == 0 ? 4 : 0);
    EXPECT_EQ(delivered->text2, code == 0 ? "upgrade text" : "");
    EXPECT_EQ(delivered->text3, code == 0 ? "https://upgrade.example.test" : "");
  }
}

}  // namespace
}  // namespace loginlogic

// The capture-device blacklist: each node checked in order with its log line,
// the valid ones written as the 14404-byte record of item 112 with entries at
// 4 + 144 x i, a text too long for its field stored empty but counted, and at
// most 100 entries.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <cstring>
#include <optional>
#include <string>

#include "loginlogic_configures.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_cfg/testing.h"
#include "qor_commonlib/testing.h"

namespace loginlogic {
namespace {

// The parse result is ignored, so pass only literals known to be valid JSON. The reader's default
// features accept a bare scalar as the root, which the "7" case needs.
Json::Value parse(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

// An absent item and one of the wrong size both give nullopt. The bytes are copied into a real
// record, so the caller's copy stays valid after the snapshot is gone.
std::optional<MagBlacklistRecord> storedRecord() {
  const auto items = qor_cfg::testing::Snapshot();
  const auto found = items.find(QOR_CFG_ITEM_CAPTURE_DEVICE_BLACKLIST);
  if (found == items.end() || found->second.size() != sizeof(MagBlacklistRecord)) return std::nullopt;
  MagBlacklistRecord record;
  std::memcpy(&record, found->second.data(), sizeof(record));
  return record;
}

// All five members are set, even when the argument is empty, so this helper covers the empty text;
// a member that is absent needs parse() instead.
Json::Value node(const std::string& os, const std::string& cpu, const std::string& gpu, const std::string& driver,
                 const std::string& package) {
  Json::Value n(Json::objectValue);
  n["osBuildNum"] = os;
  n["cpuLevel"] = cpu;
  n["gpuProvider"] = gpu;
  n["gpuDriverVersion"] = driver;
  n["installPackegeType"] = package;
  return n;
}

class ConfigBlacklistTest : public ::testing::Test {
 protected:
  // The configuration store is shared by the whole process, so it is emptied before and after each
  // test to keep items from leaking between them.
  void SetUp() override { qor_cfg::testing::Reset(); }
  void TearDown() override { qor_cfg::testing::Reset(); }
};

TEST_F(ConfigBlacklistTest, NodesAreCheckedInOrderWithTheirLines) {
  struct Case {
    const char* name;
    Json::Value element;
    bool valid;
    const char* line;
  };
  // Several rows break more than one check, and the expected line names the first that fails: "os
  // letters" also has a bad level, driver and package, yet only the build number is reported. Keep
  // those extra bad values, since they are what pins the order. A node whose fields are all empty,
  // absent or "*" is dropped as well.
  const Case cases[] = {
      {"empty object", parse("{}"), false, " all * return"},
      {"all wildcards given", node("*", "", "*", "*", ""), false, " all * return"},
      {"stored", node("19045", "*", "Vendor Graphics", "31.0.15.3623", "64"), true, "vaild node add"},
      {"package 86", node("19045", "*", "Vendor Graphics", "31.0.15.3623", "86"), false,
       "installPackegeType invalid return. 86"},
      {"os letters", node("19045a", "3", "", "x", "7"), false, " osBuildNum invalid return. 19045a"},
      {"cpu 3", node("19045", "3", "", "x", "7"), false, " cpuLevel invalid return. 3"},
      {"cpu 1-2", node("*", "1-2", "", "*", "32"), true, "vaild node add"},
      {"cpu 9", node("*", "9", "", "*", "*"), true, "vaild node add"},
      {"driver letter", node("*", "*", "", "31.a", "7"), false, "gpuDriverVersion invalid return. 31.a"},
      {"lone wildcard driver", node("100", "*", "", "*", "*"), true, "vaild node add"},
      {"number member", parse(R"({"osBuildNum":19045,"installPackegeType":64})"), true, "vaild node add"},
      {"object member", parse(R"({"osBuildNum":{"a":1}})"), false, "member is an object or array, dropped"},
      {"not an object", parse("7"), false, "node is not an object, dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset the record written for the previous row could satisfy the checks of this
    // one.
    qor_cfg::testing::Reset();
    commonlib_testing::LogCapture log;
    Json::Value nodes(Json::arrayValue);
    nodes.append(c.element);
    LoginConfigResult::ParseMagBlacklistConfig(nodes);
    // The log is flushed before the capture is read, so that lines still pending are not missed.
    commonlib_testing::FlushLog();
    EXPECT_TRUE(log.contains(c.line));
    const auto record = storedRecord();
    // A record is expected even when the node was dropped; it then holds a count of 0.
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->count, c.valid ? 1 : 0);
  }
}

TEST_F(ConfigBlacklistTest, EntriesSitAtTheirOffsetsAndLongTextsAreStoredEmpty) {
  Json::Value nodes(Json::arrayValue);
  nodes.append(node("19045", "*", "Vendor Graphics", "31.0.15.3623", "64"));
  nodes.append(parse("{}"));  // dropped: the next valid node is entry 1
  // 32 digits pass the content check but need 33 bytes with the terminating zero, and the build
  // number field ends at offset 32, where the next field starts.
  nodes.append(node(std::string(32, '1'), "0-2", "", "1.2", "32"));
  commonlib_testing::LogCapture log;
  LoginConfigResult::ParseMagBlacklistConfig(nodes);
  commonlib_testing::FlushLog();

  const auto items = qor_cfg::testing::Snapshot();
  const std::vector<uint8_t>& bytes = items.at(QOR_CFG_ITEM_CAPTURE_DEVICE_BLACKLIST);
  // 4 bytes of count plus 100 entries of 144 bytes make 14404, whatever number of entries is in
  // use.
  ASSERT_EQ(bytes.size(), 14404u);
  int32_t count = 0;
  std::memcpy(&count, bytes.data(), 4);
  EXPECT_EQ(count, 2);
  // Reads up to the first zero byte, so an expected text also proves that its field is terminated.
  const auto text = [&](std::size_t offset) { return std::string(reinterpret_cast<const char*>(&bytes[offset])); };
  EXPECT_EQ(text(4 + 0), "19045");
  EXPECT_EQ(text(4 + 32), "*");
  EXPECT_EQ(text(4 + 40), "Vendor Graphics");
  EXPECT_EQ(text(4 + 72), "31.0.15.3623");
  EXPECT_EQ(text(4 + 136), "64");
  EXPECT_EQ(text(4 + 144 + 0), "") << "32 characters do not fit with the zero";
  EXPECT_EQ(text(4 + 144 + 32), "0-2");
  // The empty provider given above is stored as the wildcard, unlike the overlong build number,
  // which is stored as an empty text.
  EXPECT_EQ(text(4 + 144 + 40), "*");
  EXPECT_EQ(text(4 + 144 + 136), "32");
  EXPECT_TRUE(log.contains("secure func return err:"));
  // Two entries end at byte 292, and the rest of the record must be zero, with no remains of the
  // dropped node or of uninitialised memory.
  for (std::size_t i = 4 + 2 * 144; i < bytes.size(); ++i) {
    ASSERT_EQ(bytes[i], 0) << "byte " << i;
  }
}

TEST_F(ConfigBlacklistTest, AtMostOneHundredEntries) {
  // The values stand on both sides of the limit, and 0 shows that an empty array still writes a
  // record.
  for (int given : {0, 99, 100, 101}) {
    SCOPED_TRACE(given);
    qor_cfg::testing::Reset();
    Json::Value nodes(Json::arrayValue);
    // The build number carries the node's index, which keeps the node from being all wildcards and
    // lets the last stored entry be recognised.
    for (int i = 0; i < given; ++i) nodes.append(node(std::to_string(i), "*", "", "*", "*"));
    commonlib_testing::LogCapture log;
    LoginConfigResult::ParseMagBlacklistConfig(nodes);
    commonlib_testing::FlushLog();
    const auto record = storedRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->count, std::min(given, 100));
    // The line is expected from 100 nodes on, not just above it: 99 stays silent, while 100 and
    // 101 both log it.
    EXPECT_EQ(log.contains("mag blacklist over limit, limit count: 100 config count: " + std::to_string(given)),
              given >= 100);
    if (given > 0) {
      // The first nodes are kept and the later ones dropped: with 101 given, entry 99 holds "99"
      // and node "100" is gone.
      EXPECT_STREQ(record->entries[std::min(given, 100) - 1].osBuildNum,
                   std::to_string(std::min(given, 100) - 1).c_str());
    }
  }
}

// Through the flattening: only an array reaches the check.
TEST_F(ConfigBlacklistTest, FlatteningWritesTheRecordOnlyForAnArray) {
  // The array sits under bizConfig.share, and the result object is driven through the same call
  // that flattens all other settings.
  LoginConfigResult result;
  result.m_strJson = R"({"configuration":{"bizConfig":{"share":{"magBlackListConfig":)"
                     R"([{"osBuildNum":"22000","installPackegeType":"32"}]}}}})";
  commonlib_testing::LogCapture log;
  result.analysisJson2KeyValue();
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("parse share mag black list json"));
  EXPECT_TRUE(log.contains("parse mag blacklist config json"));
  ASSERT_TRUE(storedRecord().has_value());
  EXPECT_EQ(storedRecord()->count, 1);
  EXPECT_STREQ(storedRecord()->entries[0].osBuildNum, "22000");

  // The store is deliberately not reset here, so the record of the first configuration is still
  // present when the second one is flattened.
  LoginConfigResult other;
  other.m_strJson = R"({"configuration":{"bizConfig":{"share":{"magBlackListConfig":{"osBuildNum":"22000"}}}}})";
  // Without clearing, the line logged for the first configuration would still be found below.
  log.clear();
  other.analysisJson2KeyValue();
  commonlib_testing::FlushLog();
  EXPECT_FALSE(log.contains("parse mag blacklist config json"));
  // An object in place of the array skips the node check but still overwrites the item with a
  // zeroed record, so the earlier entry does not survive.
  EXPECT_EQ(qor_cfg::testing::Snapshot().at(QOR_CFG_ITEM_CAPTURE_DEVICE_BLACKLIST), std::vector<uint8_t>(14404, 0));
}

}  // namespace
}  // namespace loginlogic

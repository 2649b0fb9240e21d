// Flattening of the server configuration: the 122 rows in their order, the
// text, list, styled and default rules, the four global items, and the texts
// that yield nothing. Runs without the worker: the flattening touches only its
// own result and the global configuration store.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "loginlogic_configures.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_cfg/testing.h"
#include "qor_commonlib/testing.h"

namespace loginlogic {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Sets the result code to success and flattens synchronously on the calling thread, so pairs and
// store items can be checked as soon as it returns.
LoginConfigResult flatten(const std::string& json) {
  LoginConfigResult result;
  result.result = 0;
  result.m_strJson = json;
  result.analysisJson2KeyValue();
  return result;
}

// Returns nullopt for a row that was not written, which keeps it apart from a row written with an
// empty value. If a key occurred twice, the first would win.
std::optional<std::string> valueOf(const Pairs& pairs, const std::string& key) {
  for (const auto& pair : pairs) {
    if (pair.first == key) return pair.second;
  }
  return std::nullopt;
}

// Returns nullopt for an item never written, so a stored default and a missing write can be told
// apart.
std::optional<std::vector<uint8_t>> item(int number) {
  const auto items = qor_cfg::testing::Snapshot();
  const auto found = items.find(number);
  if (found == items.end()) return std::nullopt;
  return found->second;
}

// Builds the bytes in the machine's own order, the form in which the store's integer items are
// compared.
std::vector<uint8_t> int32Bytes(int32_t value) {
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// Every key of the flattening, in its order: the rows of rules T and D only
// appear in an empty configuration, so this is the order every row keeps.
std::vector<std::string> allKeysInOrder() {
  // The groups below add up to 122: 4 block rows, 30 single rows, 28 level rows, 2 audio frequency
  // rows, 6 device lists and their common list, 9 quality rows, 2 alert rows, 5 prompt rows, 27
  // rows by kind, 3 styled rows and 5 network rows. Moving a group changes the expected order in
  // two tests.
  std::vector<std::string> keys;
  for (const char* x : {"detectTimerIntv", "blockTime", "blockedNotifyCount", "delayTime"})
    keys.push_back(std::string("blockConfigStr.") + x);
  // The three keys with the "media." prefix are output names; in the configuration those members
  // have no prefix and lie beside videoArq and the others under bizConfig.media.
  for (const char* x : {"uploadKeyLogSwitch",
                        "enableCHR",
                        "enableVqeAiRes",
                        "enableVqmMos",
                        "enableDownAnr",
                        "enableDownAgc",
                        "enableRawPlayV2",
                        "videoH264Hard",
                        "enableCpuAutoControl",
                        "recoveryGlobalDetectInterval",
                        "confctrlWebsocketConnectTimeout",
                        "feedbackToOpsAddress",
                        "shiMoHost",
                        "encryptCalloutUseMKI",
                        "streamAutomaticallyHangUp",
                        "videoArq",
                        "videoHArq",
                        "ecPktInRtp",
                        "videoNetRat",
                        "videoKeyFrameIntervalNetRat",
                        "tmmbrControl",
                        "bfcpKeepaliveTime",
                        "vqeVersion",
                        "media.pnrDetectSimilarity",
                        "media.pnrDetectEnable",
                        "media.enableNoMark",
                        "enableSessionTimer",
                        "sessionTime",
                        "sipKeepaliveTime",
                        "switchRegionDuration"})
    keys.push_back(x);
  // The level is the outer loop, so the four measures of level0 come before those of level1. The
  // output key has no underscore, although the configuration member is named level_0.
  for (int n = 0; n <= 6; ++n)
    for (const char* m : {"delay", "jitter", "lossRatio", "weighting"})
      keys.push_back("level" + std::to_string(n) + "." + m);
  keys.push_back("audioFrequencySwitch");
  keys.push_back("audioFrequencyPeriod");
  for (const char* group : {"micIdentify.", "speakerIdentify."})
    for (const char* x : {"earphone", "bluetooth", "external"}) keys.push_back(std::string(group) + x);
  keys.push_back("audioDeviceIdentify");
  const char* levels[] = {"notGood", "bad", "veryBad"};
  const char* measures[] = {"packetLoss", "delay", "jitter"};
  for (const char* l : levels)
    for (const char* m : measures) keys.push_back(std::string(l) + "." + m);
  keys.push_back("CpuAlertValue");
  keys.push_back("RamAlertValue");
  for (const char* x : {"qualityBroadcastToCMS", "qualityPromptEnable", "reportOfQosCount", "repeatReportOfDuration",
                        "maxParticipantNums"})
    keys.push_back(x);
  for (const char* k : {"audio", "video", "share"})
    for (const char* l : levels)
      for (const char* m : measures) keys.push_back(std::string(k) + "." + l + "." + m);
  for (const char* x : {"bizConfig.media", "cloudDesktop", "specialCapbilityConfig"}) keys.push_back(x);
  for (const char* x : {"audioDscp", "videoDscp", "shareDscp", "modemBufAlarmLimit", "modemBufAlarmRestore"})
    keys.push_back(std::string("basicNetwork.") + x);
  return keys;
}

// These 10 keys are written only when their member has the fitting type: six device lists, the
// common device list and three styled texts. The other 112 are written in any case.
bool isListOrStyledKey(const std::string& key) {
  return key.rfind("micIdentify.", 0) == 0 || key.rfind("speakerIdentify.", 0) == 0 || key == "audioDeviceIdentify" ||
         key == "bizConfig.media" || key == "cloudDesktop" || key == "specialCapbilityConfig";
}

class ConfigFlattenTest : public ::testing::Test {
 protected:
  // The store is global, so items left by another test would hide a missing write; both ends of
  // the test empty it.
  void SetUp() override { qor_cfg::testing::Reset(); }
  void TearDown() override { qor_cfg::testing::Reset(); }
};

TEST_F(ConfigFlattenTest, EmptyConfigurationGivesTheTextRowsDefaultsAndItems) {
  const LoginConfigResult result = flatten(R"({"configuration":{}})");
  std::vector<std::string> expected;
  for (const std::string& key : allKeysInOrder())
    if (!isListOrStyledKey(key)) expected.push_back(key);
  // 122 rows less the 10 list and styled ones. The check guards the helper lists themselves,
  // before the result is compared with them.
  ASSERT_EQ(expected.size(), 112u);
  std::vector<std::string> keys;
  for (const auto& pair : result.configPairs) keys.push_back(pair.first);
  EXPECT_EQ(keys, expected);

  // Only these five rows have a default; the other text rows are written with an empty value when
  // their member is absent.
  const std::map<std::string, std::string> defaults = {{"basicNetwork.audioDscp", "EF"},
                                                       {"basicNetwork.videoDscp", "AF41"},
                                                       {"basicNetwork.shareDscp", "AF41"},
                                                       {"basicNetwork.modemBufAlarmLimit", "500"},
                                                       {"basicNetwork.modemBufAlarmRestore", "100"}};
  for (const auto& pair : result.configPairs) {
    const auto found = defaults.find(pair.first);
    EXPECT_EQ(pair.second, found == defaults.end() ? "" : found->second) << pair.first;
  }
  // An absent capability section gives the JSON text of a null value, not an empty string; the
  // empty string is left for texts that could not be used at all.
  EXPECT_EQ(result.capbilityJudgeConfig, "null");
  // The items are written although nothing was configured: 0 for the auxiliary interval, 5000 for
  // the frame check, 2 for the resets and a zeroed blacklist.
  EXPECT_EQ(item(QOR_CFG_ITEM_AUX_MONITOR_INTERVAL), int32Bytes(0));
  EXPECT_EQ(item(QOR_CFG_ITEM_CAPTURE_FRAME_CHECK_INTERVAL), int32Bytes(5000));
  EXPECT_EQ(item(QOR_CFG_ITEM_CAPTURE_EXCEPT_RESET_COUNT), int32Bytes(2));
  EXPECT_EQ(item(QOR_CFG_ITEM_CAPTURE_DEVICE_BLACKLIST), std::vector<uint8_t>(14404, 0));
}

// Every path set: all 122 rows in order, each value read from its own path
// (the value names the path, so a row that reads another path shows).
TEST_F(ConfigFlattenTest, EveryRowReadsItsOwnPathInOrder) {
  // Each value carries a prefix for its section and the member's name, so a value found under the
  // wrong key tells where it was read.
  Json::Value cfg(Json::objectValue);
  for (const char* x : {"detectTimerIntv", "blockTime", "blockedNotifyCount", "delayTime"})
    cfg["switchConfig"]["blockConfig"][x] = std::string("sb-") + x;
  // audioFrequencySwitch is set here under switchConfig, whereas audioFrequencyPeriod is set under
  // bizConfig.media, although the two rows are neighbours in the output.
  for (const char* x : {"uploadKeyLogSwitch", "enableCHR", "enableVqeAiRes", "enableVqmMos", "enableDownAnr",
                        "enableDownAgc", "enableRawPlayV2", "videoH264Hard", "enableCpuAutoControl",
                        "recoveryGlobalDetectInterval", "confctrlWebsocketConnectTimeout", "audioFrequencySwitch"})
    cfg["switchConfig"][x] = std::string("s-") + x;
  cfg["addressConfig"]["feedbackToOpsAddress"] = "a-ops";
  cfg["addressConfig"]["shiMoHost"] = "a-shimo";
  for (const char* x : {"encryptCalloutUseMKI", "streamAutomaticallyHangUp", "videoArq", "videoHArq", "ecPktInRtp",
                        "videoNetRat", "videoKeyFrameIntervalNetRat", "tmmbrControl", "bfcpKeepaliveTime", "vqeVersion",
                        "pnrDetectSimilarity", "pnrDetectEnable", "enableNoMark", "audioFrequencyPeriod"})
    cfg["bizConfig"]["media"][x] = std::string("m-") + x;
  for (const char* x : {"enableSessionTimer", "sessionTime", "sipKeepaliveTime"})
    cfg["bizConfig"]["sip"][x] = std::string("sip-") + x;
  cfg["bizConfig"]["wss"]["switchRegionDuration"] = "wss";
  for (int n = 0; n <= 6; ++n)
    for (const char* m : {"delay", "jitter", "lossRatio", "weighting"})
      cfg["bizConfig"]["qos"]["level_" + std::to_string(n)][m] = "q" + std::to_string(n) + m;
  // Appending to a member that does not exist yet turns it into an array, the type the list rows
  // require.
  for (const char* group : {"micIdentify", "speakerIdentify"})
    for (const char* x : {"earphone", "bluetooth", "external"})
      cfg["bizConfig"][group][x].append(std::string(group) + x);
  cfg["bizConfig"]["audioDeviceIdentify"].append("dev");
  const char* levels[] = {"notGood", "bad", "veryBad"};
  const char* measures[] = {"packetLoss", "delay", "jitter"};
  for (const char* l : levels)
    for (const char* m : measures) cfg["bizConfig"]["audioQualityBadLevel"][l][m] = std::string("aq") + l + m;
  // Numbers instead of texts, so that the conversion to "80" and "90" is covered as well.
  cfg["bizConfig"]["ResourceUsageTip"]["CPU"] = 80;
  cfg["bizConfig"]["ResourceUsageTip"]["RAM"] = 90;
  for (const char* x : {"qualityBroadcastToCMS", "qualityPromptEnable", "reportOfQosCount", "repeatReportOfDuration",
                        "maxParticipantNums"})
    cfg["mediaQualityPrompt"][x] = std::string("p-") + x;
  for (const char* k : {"audio", "video", "share"})
    for (const char* l : levels)
      for (const char* m : measures)
        cfg["mediaQualityPrompt"][std::string(k) + "QualityBadLevel"][l][m] = std::string(k) + l + m;
  // cloudDesktop has to be an object and specialCapbilityConfig an array, or their rows would be
  // left out and the total of 122 missed.
  cfg["cloudDesktop"]["mode"] = 1;
  cfg["specialCapbilityConfig"].append(1);
  cfg["capbilityJudgeConfig"]["rule"] = "x";
  for (const char* x : {"audioDscp", "videoDscp", "shareDscp", "modemBufAlarmLimit", "modemBufAlarmRestore"})
    cfg["basicNetwork"][x] = std::string("b-") + x;
  Json::Value root;
  root["configuration"] = cfg;
  // The writer ends its text with a newline; white space after the root does not count as trailing
  // text, so the configuration is still accepted.
  const LoginConfigResult result = flatten(Json::FastWriter().write(root));

  std::vector<std::string> keys;
  for (const auto& pair : result.configPairs) keys.push_back(pair.first);
  EXPECT_EQ(keys, allKeysInOrder());
  // This stops the test before the fixed positions below are read from a shorter list.
  ASSERT_EQ(result.configPairs.size(), 122u);
  const Pairs& p = result.configPairs;
  EXPECT_EQ(p[0].second, "sb-detectTimerIntv");
  // Four block rows come first and this key is the 11th of the single rows, so its index is 4 + 10
  // = 14; shiMoHost is the 13th and sits at 16.
  EXPECT_EQ(p[14].second, "s-confctrlWebsocketConnectTimeout");
  EXPECT_EQ(p[16].second, "a-shimo");
  EXPECT_EQ(valueOf(p, "media.enableNoMark"), "m-enableNoMark");
  EXPECT_EQ(valueOf(p, "level6.weighting"), "q6weighting");
  EXPECT_EQ(valueOf(p, "audioFrequencySwitch"), "s-audioFrequencySwitch");
  EXPECT_EQ(valueOf(p, "audioFrequencyPeriod"), "m-audioFrequencyPeriod");
  // The separator precedes the first element too, so a list of one still starts with "|".
  EXPECT_EQ(valueOf(p, "speakerIdentify.external"), "|speakerIdentifyexternal");
  EXPECT_EQ(valueOf(p, "audioDeviceIdentify"), "|dev");
  EXPECT_EQ(valueOf(p, "veryBad.jitter"), "aqveryBadjitter");
  EXPECT_EQ(valueOf(p, "CpuAlertValue"), "80");
  EXPECT_EQ(valueOf(p, "RamAlertValue"), "90");
  EXPECT_EQ(valueOf(p, "maxParticipantNums"), "p-maxParticipantNums");
  EXPECT_EQ(valueOf(p, "audio.notGood.packetLoss"), "audionotGoodpacketLoss");
  EXPECT_EQ(valueOf(p, "share.veryBad.jitter"), "shareveryBadjitter");
  // The styled text is indented with a tab and ends with a newline, and both belong to the stored
  // value.
  EXPECT_EQ(valueOf(p, "cloudDesktop"), "{\n\t\"mode\" : 1\n}\n");
  EXPECT_EQ(valueOf(p, "specialCapbilityConfig"), "[ 1 ]\n");
  EXPECT_EQ(valueOf(p, "basicNetwork.modemBufAlarmRestore"), "b-modemBufAlarmRestore");
  // In contrast to the styled rows, this text is compact and has no newline at the end.
  EXPECT_EQ(result.capbilityJudgeConfig, R"({"rule":"x"})");
}

// Rule T is the library's own text; rule L puts "|" before each element; rule
// S is the styled stream writer's text; a member of an unexpected type counts
// as absent.
TEST_F(ConfigFlattenTest, ValueRulesAndUnexpectedTypes) {
  const LoginConfigResult r = flatten(R"({"configuration":{
      "switchConfig":{"enableCHR":0.1,"enableVqeAiRes":30.0,"enableVqmMos":true,"enableDownAnr":-7,
                      "enableDownAgc":{"x":1},"enableRawPlayV2":[1],"videoH264Hard":null},
      "bizConfig":{"micIdentify":{"earphone":["a","b"],"bluetooth":[],"external":"c"},
                   "speakerIdentify":["a"],
                   "audioDeviceIdentify":[1,true,{"x":1}],
                   "media":{"videoArq":"1","list":[1,2]},
                   "qos":"not an object"},
      "cloudDesktop":[1],
      "specialCapbilityConfig":{"a":1},
      "basicNetwork":{"audioDscp":"","videoDscp":46}}})");
  const Pairs& p = r.configPairs;
  // The number is written with 17 significant digits, so 0.1 shows its binary rounding; a reader
  // of the pair must not expect the text the server sent.
  EXPECT_EQ(valueOf(p, "enableCHR"), "0.10000000000000001");
  // A real keeps its fraction even when it is whole, so this row is "30.0" and not "30".
  EXPECT_EQ(valueOf(p, "enableVqeAiRes"), "30.0");
  EXPECT_EQ(valueOf(p, "enableVqmMos"), "true");
  EXPECT_EQ(valueOf(p, "enableDownAnr"), "-7");
  // An object, an array and a null all give an empty value, but their rows stay in the list.
  EXPECT_EQ(valueOf(p, "enableDownAgc"), "");
  EXPECT_EQ(valueOf(p, "enableRawPlayV2"), "");
  EXPECT_EQ(valueOf(p, "videoH264Hard"), "");
  EXPECT_EQ(valueOf(p, "level0.delay"), "") << "a text where an object is walked reads as absent";
  EXPECT_EQ(valueOf(p, "micIdentify.earphone"), "|a|b");
  // An empty array still yields a row, with an empty value, while the plain text in the next
  // member yields none.
  EXPECT_EQ(valueOf(p, "micIdentify.bluetooth"), "");
  EXPECT_EQ(valueOf(p, "micIdentify.external"), std::nullopt);
  EXPECT_EQ(valueOf(p, "speakerIdentify.earphone"), std::nullopt) << "an array is not the object of rows 68-70";
  // The object in the third place adds its separator but no text, so the number of bars still
  // matches the number of elements.
  EXPECT_EQ(valueOf(p, "audioDeviceIdentify"), "|1|true|");
  // Members come out sorted by name: "list" precedes "videoArq" although the input has them the
  // other way round. Nested arrays of simple values stay on one line.
  EXPECT_EQ(valueOf(p, "bizConfig.media"), "{\n\t\"list\" : [ 1, 2 ],\n\t\"videoArq\" : \"1\"\n}\n");
  // The two types are swapped in the input, an array here and an object in the next member, and
  // neither row is written.
  EXPECT_EQ(valueOf(p, "cloudDesktop"), std::nullopt);
  EXPECT_EQ(valueOf(p, "specialCapbilityConfig"), std::nullopt);
  // An empty text takes the default just as an absent member does, while the number 46 in the next
  // row is kept as its text.
  EXPECT_EQ(valueOf(p, "basicNetwork.audioDscp"), "EF");
  EXPECT_EQ(valueOf(p, "basicNetwork.videoDscp"), "46");
  // The 112 unconditional rows, the earphone and bluetooth lists, the common device list and the
  // media text make 116.
  EXPECT_EQ(p.size(), 112u + 2u + 1u + 1u);
}

TEST_F(ConfigFlattenTest, GlobalItemsTakeOnlyIntegers) {
  struct Case {
    const char* name;
    const char* share;
    const char* aux;
    int32_t expectedAux;
    int32_t expectedInterval;
    int32_t expectedResets;
  };
  // A number inside quotes is not parsed and leaves the default, whereas a whole real such as
  // 100.0 is taken as 100. A fraction is refused rather than cut to 1, and 4294967296 is refused
  // rather than wrapped to 0. A negative value in range is stored as it is. The defaults are 0,
  // 5000 and 2.
  const Case cases[] = {
      {"texts", R"({"captureFrameCheckInterval":"100","captureExceptResetCount":"3"})", R"("30")", 0, 5000, 2},
      {"integral reals", R"({"captureFrameCheckInterval":100.0,"captureExceptResetCount":3})", "30.0", 30, 100, 3},
      {"fractions and out of range", R"({"captureFrameCheckInterval":1.5,"captureExceptResetCount":4294967296})", "-12",
       -12, 5000, 2},
      {"share not an object", R"("x")", "null", 0, 5000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row must show its own writes, so the items of the row before are removed first.
    qor_cfg::testing::Reset();
    // The two fragments are inserted as raw JSON, so a case can supply any type; a text value must
    // bring its own quotes.
    flatten(std::string(R"({"configuration":{"switchConfig":{"blockConfig":{"auxMonitorInterval":)") + c.aux +
            R"(}},"bizConfig":{"share":)" + c.share + "}}}");
    EXPECT_EQ(item(QOR_CFG_ITEM_AUX_MONITOR_INTERVAL), int32Bytes(c.expectedAux));
    EXPECT_EQ(item(QOR_CFG_ITEM_CAPTURE_FRAME_CHECK_INTERVAL), int32Bytes(c.expectedInterval));
    EXPECT_EQ(item(QOR_CFG_ITEM_CAPTURE_EXCEPT_RESET_COUNT), int32Bytes(c.expectedResets));
  }
}

// Nothing usable: no pair, no capability text, no item written; only a
// non-object top level is logged. The text is logged first in any case.
TEST_F(ConfigFlattenTest, TextsThatYieldNothing) {
  struct Case {
    const char* name;
    const char* json;
    bool rootLogged;
  };
  // The first three texts fail in the parser and do not log the root line; the last two parse but
  // have the wrong root type. "{} x" is refused as a whole although it begins with a valid object,
  // and the array is refused although its element holds a configuration.
  const Case cases[] = {{"empty", "", false},
                        {"not JSON", "{\"configuration\":", false},
                        {"trailing text", "{} x", false},
                        {"array", "[{\"configuration\":{}}]", true},
                        {"number", "7", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each row keeps the root line of one case from being seen by the next.
    commonlib_testing::LogCapture log;
    const LoginConfigResult r = flatten(c.json);
    commonlib_testing::FlushLog();
    EXPECT_TRUE(r.configPairs.empty());
    EXPECT_EQ(r.capbilityJudgeConfig, "");
    // The store is not reset within the loop, which works because no row may write to it; one
    // stray item would fail the later rows too.
    EXPECT_TRUE(qor_cfg::testing::Snapshot().empty());
    EXPECT_EQ(log.contains("json root failed!"), c.rootLogged);
    EXPECT_TRUE(log.contains("=====>> config json begin. <<====="));
    EXPECT_TRUE(log.contains("=====>> config json end. <<====="));
  }
}

// The text goes to the log in pieces of at most 10240 characters, between the
// begin and end lines.
TEST_F(ConfigFlattenTest, TextIsLoggedInPiecesBetweenBeginAndEnd) {
  // Two full pieces plus 5 characters of filler; with the 32 characters of JSON around it the text
  // has 20517 characters, which need three pieces.
  const std::string filler(10240 * 2 + 5, 'z');
  const std::string json = R"({"configuration":{},"filler":")" + filler + "\"}";
  commonlib_testing::LogCapture log;
  flatten(json);
  commonlib_testing::FlushLog();
  const std::vector<std::string> lines = log.lines();
  // The number of lines serves as "not found", an index that the checks below would reject.
  std::size_t begin = lines.size();
  std::size_t end = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("=====>> config json begin. <<=====") != std::string::npos) begin = i;
    if (lines[i].find("=====>> config json end. <<=====") != std::string::npos) end = i;
  }
  ASSERT_LT(begin, lines.size());
  // Begin line at i, pieces at i + 1 to i + 3, end line at i + 4; a line logged in between would
  // break this.
  ASSERT_EQ(end, begin + 4) << "three pieces between the two lines";
  std::string joined;
  for (std::size_t i = begin + 1; i < end; ++i) {
    // Captured lines may have a prefix before the message, so the start of each piece is searched
    // for. The first piece starts with the JSON text and the others with filler, which relies on
    // the prefix containing no "z".
    const std::size_t at = lines[i].find(i == begin + 1 ? "{\"configuration\"" : "z");
    ASSERT_NE(at, std::string::npos);
    joined += lines[i].substr(at);
  }
  // Joining the pieces must give back the text exactly, so no character is lost or repeated at a
  // cut.
  EXPECT_EQ(joined, json);
  // The last piece holds the remaining 20517 - 20480 = 37 characters: 35 of filler, the closing
  // quote and the brace. The two pieces before it therefore share exactly 20480.
  EXPECT_EQ(json.size() - 2 * 10240, lines[end - 1].size() - lines[end - 1].find('z') + 0u);
}

}  // namespace
}  // namespace loginlogic

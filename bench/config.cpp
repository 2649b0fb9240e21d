// Cost of flattening a large server configuration (all 122 paths set, 100
// valid blacklist nodes, the bulk in bizConfig.media and cloudDesktop, about
// 60 kB, its text logged to a file) against the JSON library's own parse of
// the same text. The flattening parses once, so it should stay within a small
// multiple of the parse.
#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "loginlogic_configures.h"
#include "qor_commonlib/log_stream.h"

namespace {

// The path is a function-local static, built on the first call, so repeated calls reuse one file
// and the pointer from c_str() stays valid for the whole run. The process id in the name keeps
// parallel runs out of each other's log.
void ConfigureLogFile() {
  static const std::string file =
      (std::filesystem::temp_directory_path() / ("bench_config_" + std::to_string(getpid()) + ".log")).string();
  LogStream::UpdateLogConfig("native_sdk", file.c_str(), 51200, 2, LOG_LEVEL_INFO);
}

// Builds the tree by plain assignment: operator[] on a non-const value creates each missing
// member, so no intermediate object is declared first. A mistyped key would therefore add a new
// member without any error.
Json::Value LargeConfiguration() {
  Json::Value cfg(Json::objectValue);
  for (const char* x : {"detectTimerIntv", "blockTime", "blockedNotifyCount", "delayTime"})
    cfg["switchConfig"]["blockConfig"][x] = 1000;
  cfg["switchConfig"]["blockConfig"]["auxMonitorInterval"] = 30;
  for (const char* x : {"uploadKeyLogSwitch", "enableCHR", "enableVqeAiRes", "enableVqmMos", "enableDownAnr",
                        "enableDownAgc", "enableRawPlayV2", "videoH264Hard", "enableCpuAutoControl",
                        "recoveryGlobalDetectInterval", "confctrlWebsocketConnectTimeout", "audioFrequencySwitch"})
    cfg["switchConfig"][x] = "true";
  cfg["addressConfig"]["feedbackToOpsAddress"] = "https://ops.example.test/feedback";
  cfg["addressConfig"]["shiMoHost"] = "docs.example.test";
  // A reference into cfg, not a copy, so what the loops below store lands in the tree itself.
  Json::Value& media = cfg["bizConfig"]["media"];
  for (const char* x : {"encryptCalloutUseMKI", "streamAutomaticallyHangUp", "videoArq", "videoHArq", "ecPktInRtp",
                        "videoNetRat", "videoKeyFrameIntervalNetRat", "tmmbrControl", "bfcpKeepaliveTime", "vqeVersion",
                        "pnrDetectSimilarity", "pnrDetectEnable", "enableNoMark", "audioFrequencyPeriod"})
    media[x] = 1;
  // The index makes each key distinct; a repeated key would overwrite its value and shrink the
  // text. The last one is codecProfile619 with profile-level-4333.
  for (int i = 0; i < 620; ++i) media["codecProfile" + std::to_string(i)] = "profile-level-" + std::to_string(i * 7);
  for (const char* x : {"enableSessionTimer", "sessionTime", "sipKeepaliveTime"}) cfg["bizConfig"]["sip"][x] = 30;
  cfg["bizConfig"]["wss"]["switchRegionDuration"] = 300;
  // Seven levels with four measures give 28 numbers, from 0 throughout level_0 to 60 throughout
  // level_6.
  for (int n = 0; n <= 6; ++n)
    for (const char* m : {"delay", "jitter", "lossRatio", "weighting"})
      cfg["bizConfig"]["qos"]["level_" + std::to_string(n)][m] = n * 10;
  // The first append turns the null member into an array; two groups of three kinds give six
  // arrays of five strings.
  for (const char* group : {"micIdentify", "speakerIdentify"})
    for (const char* x : {"earphone", "bluetooth", "external"})
      for (int i = 0; i < 5; ++i) cfg["bizConfig"][group][x].append("device-" + std::to_string(i));
  for (int i = 0; i < 5; ++i) cfg["bizConfig"]["audioDeviceIdentify"].append("usb-" + std::to_string(i));
  const char* levels[] = {"notGood", "bad", "veryBad"};
  const char* measures[] = {"packetLoss", "delay", "jitter"};
  for (const char* l : levels)
    for (const char* m : measures) cfg["bizConfig"]["audioQualityBadLevel"][l][m] = 5;
  cfg["bizConfig"]["ResourceUsageTip"]["CPU"] = 90;
  cfg["bizConfig"]["ResourceUsageTip"]["RAM"] = 90;
  Json::Value& share = cfg["bizConfig"]["share"];
  share["captureFrameCheckInterval"] = 5000;
  share["captureExceptResetCount"] = 2;
  // The node is declared inside the loop, so each entry starts empty. The index varies three
  // fields: node 99 has build 19099 and driver 31.0.15.3099.
  for (int i = 0; i < 100; ++i) {
    Json::Value node;
    node["osBuildNum"] = std::to_string(19000 + i);
    node["cpuLevel"] = "1-2";
    node["gpuProvider"] = "Vendor Graphics " + std::to_string(i);
    node["gpuDriverVersion"] = "31.0.15." + std::to_string(3000 + i);
    node["installPackegeType"] = "64";
    share["magBlackListConfig"].append(node);
  }
  for (const char* x : {"qualityBroadcastToCMS", "qualityPromptEnable", "reportOfQosCount", "repeatReportOfDuration",
                        "maxParticipantNums"})
    cfg["mediaQualityPrompt"][x] = 3;
  // Three kinds, three levels and three measures give 27 numbers, under keys such as
  // audioQualityBadLevel.
  for (const char* k : {"audio", "video", "share"})
    for (const char* l : levels)
      for (const char* m : measures) cfg["mediaQualityPrompt"][std::string(k) + "QualityBadLevel"][l][m] = 7;
  for (int i = 0; i < 620; ++i)
    cfg["cloudDesktop"]["resolution" + std::to_string(i)] = "1920x1080@" + std::to_string(i);
  cfg["specialCapbilityConfig"].append("share4k");
  cfg["capbilityJudgeConfig"]["share4k"]["minCpuLevel"] = 2;
  for (const char* x : {"audioDscp", "videoDscp", "shareDscp", "modemBufAlarmLimit", "modemBufAlarmRestore"})
    cfg["basicNetwork"][x] = "46";
  Json::Value root;
  // Assignment copies the whole tree, so cfg must be complete here; a later change to it would not
  // reach root.
  root["configuration"] = cfg;
  return root;
}

// Both benchmarks take their input here. The text is built once, on first use, so they work on
// identical bytes.
const std::string& LargeConfigurationText() {
  static const std::string text = Json::FastWriter().write(LargeConfiguration());
  return text;
}

void BM_FlattenConfiguration(benchmark::State& state) {
  ConfigureLogFile();
  // Fetched before the loop, so building the text is not timed.
  const std::string& text = LargeConfigurationText();
  for (auto _ : state) {
    // A fresh result for each iteration keeps pairs of an earlier run from piling up. Its
    // construction, the assignment of the text and its destruction all count in the measured time.
    loginlogic::LoginConfigResult result;
    result.m_strJson = text;
    result.analysisJson2KeyValue();
    benchmark::DoNotOptimize(result.configPairs.data());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_FlattenConfiguration)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_ParseConfiguration(benchmark::State& state) {
  const std::string& text = LargeConfigurationText();
  Json::CharReaderBuilder builder;
  // The reader is made once outside the loop, so its set-up stays out of the parse figure.
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  for (auto _ : state) {
    // Declared inside the loop, so freeing the parsed tree is timed too, as the result's
    // destruction is in the flattening benchmark.
    Json::Value root;
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    benchmark::DoNotOptimize(root);
  }
}
// Same unit and repetitions as the flattening benchmark, so the two medians can be divided
// directly.
BENCHMARK(BM_ParseConfiguration)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

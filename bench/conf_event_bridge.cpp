// The conference bridge's callback against what it must do at the least: a
// heap copy of the payload and one post to the main worker.
//
// - callback cost: the conference thread's time inside callConfCallBack for a
//   3348-byte event and for one without payload (event 19, which the worker
//   takes and hands to the gateway), beside the baseline's copy-and-post of the
//   same bytes;
// - latency with an idle worker: from just before the callback to the first
//   effect of the handler (event 1 stores the SIP state it carries), beside the
//   baseline's post-to-run of a job that sets a flag.
// The main worker writes its information lines to a real log file, as in
// production. A summary prints the ratios: median callback cost at most 2x the
// baseline's, p99 latency at most 1.5x the baseline's p99.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loginlogic_callconf.h"
#include "loginlogic_message.h"
#include "qor_commonlib/log_stream.h"

namespace {

using Clock = std::chrono::steady_clock;
using loginlogic::CallConfManager;
using loginlogic::MsgMainThreadMgr;

constexpr int kPayloadLength = 3348;
// Posted to the worker like every event with a handler; its handler only sets a flag.
constexpr unsigned int kCostEventId = 19;
// Event 1 stores the SIP state it carries: the handler's first effect, read
// without a lock.
constexpr unsigned int kSipStatusEventId = 1;
// Posts between two drains of the worker, so that the queue stays short.
constexpr int kDrainEvery = 256;

std::mutex g_resultsMutex;
std::map<std::string, double> g_results;

void Record(const std::string& key, double value) {
  std::lock_guard<std::mutex> lock(g_resultsMutex);
  g_results[key] = value;
}

double Result(const std::string& key) {
  std::lock_guard<std::mutex> lock(g_resultsMutex);
  auto it = g_results.find(key);
  return it == g_results.end() ? 0.0 : it->second;
}

double Percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  const size_t index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(index, samples.size() - 1)];
}

void DrainWorker() { MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }); }

std::vector<unsigned char> Payload(int length) {
  std::vector<unsigned char> bytes(static_cast<size_t>(length));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>('a' + i % 26);
  return bytes;
}

// What the callback cannot do without: its own copy of the bytes and one post.
void BaselineCopyAndPost(const unsigned char* data, int length) {
  unsigned char* copy = nullptr;
  if (data != nullptr && length > 0) {
    copy = new (std::nothrow) unsigned char[static_cast<size_t>(length)];
    if (copy != nullptr) std::memcpy(copy, data, static_cast<size_t>(length));
  }
  MsgMainThreadMgr::getInst()->PushAsyncCmd([copy]() { delete[] copy; });
}

// Bridge and baseline alternate call by call, so that both see the same load
// of the machine; each keeps its own samples.
void BM_CallbackCost(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  std::vector<unsigned char> payload = Payload(length);
  unsigned char* data = length > 0 ? payload.data() : nullptr;
  std::vector<double> bridgeNanos;
  std::vector<double> baselineNanos;
  int sinceDrain = 0;
  bool bridgeTurn = true;
  for (auto _ : state) {
    const auto before = Clock::now();
    if (bridgeTurn) {
      CallConfManager::callConfCallBack(kCostEventId, 1, 2, data, length);
    } else {
      BaselineCopyAndPost(data, length);
    }
    const double spent = std::chrono::duration<double, std::nano>(Clock::now() - before).count();
    (bridgeTurn ? bridgeNanos : baselineNanos).push_back(spent);
    bridgeTurn = !bridgeTurn;
    if (++sinceDrain == kDrainEvery) {
      state.PauseTiming();
      DrainWorker();
      sinceDrain = 0;
      state.ResumeTiming();
    }
  }
  DrainWorker();
  const double bridge = Percentile(bridgeNanos, 0.50);
  const double baseline = Percentile(baselineNanos, 0.50);
  state.counters["bridge_p50_ns"] = bridge;
  state.counters["baseline_p50_ns"] = baseline;
  state.counters["bridge_p99_ns"] = Percentile(bridgeNanos, 0.99);
  state.counters["baseline_p99_ns"] = Percentile(baselineNanos, 0.99);
  Record("cost.bridge." + std::to_string(length), bridge);
  Record("cost.baseline." + std::to_string(length), baseline);
}

// One event at a time into the idle worker, bridge and baseline alternating.
void BM_IdleLatency(benchmark::State& state) {
  std::vector<unsigned char> payload = Payload(kPayloadLength);
  CallConfManager& bridge = CallConfManager::getInst();
  int sipStatusSent = bridge.getSipStatus();
  std::vector<double> bridgeMicros;
  std::vector<double> baselineMicros;
  bool bridgeTurn = true;
  for (auto _ : state) {
    std::atomic<bool> ran{false};
    Clock::time_point at;
    const int sipStatus = ++sipStatusSent;
    const auto before = Clock::now();
    if (bridgeTurn) {
      CallConfManager::callConfCallBack(kSipStatusEventId, sipStatus, 0, payload.data(), kPayloadLength);
      while (bridge.getSipStatus() != sipStatus) std::this_thread::yield();
      at = Clock::now();
    } else {
      unsigned char* copy = new (std::nothrow) unsigned char[kPayloadLength];
      if (copy != nullptr) std::memcpy(copy, payload.data(), kPayloadLength);
      MsgMainThreadMgr::getInst()->PushAsyncCmd([copy, &ran, &at]() {
        at = Clock::now();
        ran.store(true, std::memory_order_release);
        delete[] copy;
      });
      while (!ran.load(std::memory_order_acquire)) std::this_thread::yield();
    }
    (bridgeTurn ? bridgeMicros : baselineMicros).push_back(std::chrono::duration<double, std::micro>(at - before).count());
    bridgeTurn = !bridgeTurn;
    // The worker finishes the command's tail and goes back to waiting.
    DrainWorker();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  Record("latency_p50.bridge", Percentile(bridgeMicros, 0.50));
  Record("latency_p99.bridge", Percentile(bridgeMicros, 0.99));
  Record("latency_p50.baseline", Percentile(baselineMicros, 0.50));
  Record("latency_p99.baseline", Percentile(baselineMicros, 0.99));
  state.counters["bridge_p99_us"] = Result("latency_p99.bridge");
  state.counters["baseline_p99_us"] = Result("latency_p99.baseline");
}

BENCHMARK(BM_CallbackCost)->Arg(kPayloadLength)->Arg(0)->UseRealTime()->Iterations(40000);
BENCHMARK(BM_IdleLatency)->UseRealTime()->Iterations(6000);

void PrintSummary() {
  std::printf("\n== summary\n");
  for (const int length : {kPayloadLength, 0}) {
    const double bridge = Result("cost.bridge." + std::to_string(length));
    const double baseline = Result("cost.baseline." + std::to_string(length));
    std::printf("callback cost, %d-byte payload: median %.0f ns, baseline %.0f ns, ratio %.2f (target <= 2)\n", length,
                bridge, baseline, baseline > 0 ? bridge / baseline : 0.0);
  }
  const double bridge = Result("latency_p99.bridge");
  const double baseline = Result("latency_p99.baseline");
  std::printf("callback to handler, idle worker: p50 %.1f us p99 %.1f us; baseline post-to-run p50 %.1f us p99 %.1f us;"
              " p99 ratio %.2f (target <= 1.5)\n",
              Result("latency_p50.bridge"), bridge, Result("latency_p50.baseline"), baseline,
              baseline > 0 ? bridge / baseline : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  char dirTemplate[] = "/tmp/zel_conf_bridge_bench_XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (dir == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string logFile = std::string(dir) + "/conf_bridge_bench.log";
  LogStream::UpdateLogConfig("native_sdk", logFile.c_str(), 16 * 1024, 2, LOG_LEVEL_INFO);
  std::printf("log file: %s\n", logFile.c_str());

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();

  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}

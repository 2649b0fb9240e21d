// The main worker against a bare mutex + condition-variable queue, with the same
// producer pattern on both sides: throughput, post-to-run latency while idle and
// the time a post takes while the worker is busy. The main worker writes its two
// information lines per command to a real log file, as in production.
//
// A summary after the tables gives the throughput ratio (target: at least 0.25)
// and the idle post-to-run p99 (target: under 1 ms), beside the cost of one log
// line and the throughput with the log lines filtered out.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loginlogic_log.h"
#include "loginlogic_message.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// The baseline: one consumer thread, a deque of functions, nothing else.
class BareQueue {
 public:
  BareQueue() : consumer_([this] { Run(); }) {}
  ~BareQueue() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    cond_.notify_all();
    consumer_.join();
  }
  void Post(std::function<void()> func) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(func));
    }
    cond_.notify_all();
  }

 private:
  void Run() {
    for (;;) {
      std::function<void()> func;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        cond_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        func = std::move(queue_.front());
        queue_.pop_front();
      }
      func();
    }
  }

  std::mutex mutex_;
  std::condition_variable cond_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread consumer_;
};

struct MainWorkerSide {
  static constexpr const char* kName = "main_worker";
  void Post(std::function<void()> func) { loginlogic::MsgMainThreadMgr::getInst()->PushAsyncCmd(std::move(func)); }
};

// The same worker with its log lines filtered out by level: what the queue and
// the command cost without the log stream, for comparison only.
struct MainWorkerWithoutLogSide {
  static constexpr const char* kName = "main_worker_without_log";
  MainWorkerWithoutLogSide() { commonlib_testing::ForceLogLevel(LOG_LEVEL_ERROR); }
  ~MainWorkerWithoutLogSide() { commonlib_testing::ResetLogLevel(); }
  void Post(std::function<void()> func) { loginlogic::MsgMainThreadMgr::getInst()->PushAsyncCmd(std::move(func)); }
};

struct BareQueueSide {
  static constexpr const char* kName = "bare_queue";
  BareQueue queue;
  void Post(std::function<void()> func) { queue.Post(std::move(func)); }
};

// Counts the commands of a batch; the last one wakes the producer. One pointer
// is all a command captures, so neither side allocates inside std::function.
struct Batch {
  explicit Batch(int size) : size(size) {}
  void Done() {
    if (done.fetch_add(1, std::memory_order_relaxed) + 1 == size) {
      std::lock_guard<std::mutex> lock(mutex);
      finished = true;
      cond.notify_all();
    }
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    cond.wait(lock, [this] { return finished; });
  }
  const int size;
  std::atomic<int> done{0};
  std::mutex mutex;
  std::condition_variable cond;
  bool finished = false;
};

double Percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  size_t index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(index, samples.size() - 1)];
}

constexpr int kBatch = 2000;

// One producer posts a batch as fast as it can and waits until all of it ran.
template <class Side>
void BM_Throughput(benchmark::State& state) {
  Side side;
  int64_t commands = 0;
  const auto begin = Clock::now();
  for (auto _ : state) {
    Batch batch(kBatch);
    for (int i = 0; i < kBatch; ++i) {
      side.Post([b = &batch] { b->Done(); });
    }
    batch.Wait();
    commands += kBatch;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  const double perSecond = static_cast<double>(commands) / seconds;
  state.SetItemsProcessed(commands);
  state.counters["cmds_per_s"] = perSecond;
  Record(std::string("throughput.") + Side::kName, perSecond);
}

// One command at a time into an idle queue: from just before the post to the
// first instruction of the command.
template <class Side>
void BM_IdleLatency(benchmark::State& state) {
  Side side;
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    struct Slot {
      std::atomic<bool> ran{false};
      Clock::time_point at;
    } slot;
    const auto posted = Clock::now();
    side.Post([s = &slot] {
      s->at = Clock::now();
      s->ran.store(true, std::memory_order_release);
    });
    while (!slot.ran.load(std::memory_order_acquire)) std::this_thread::yield();
    micros.push_back(std::chrono::duration<double, std::micro>(slot.at - posted).count());
    // Let the worker finish the command's tail and go back to waiting.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const double p50 = Percentile(micros, 0.50);
  const double p99 = Percentile(micros, 0.99);
  state.counters["p50_us"] = p50;
  state.counters["p99_us"] = p99;
  Record(std::string("idle_p50_us.") + Side::kName, p50);
  Record(std::string("idle_p99_us.") + Side::kName, p99);
}

// The cost of a post for the caller while the worker is held in a long command.
template <class Side>
void BM_PostWhileBusy(benchmark::State& state) {
  Side side;
  std::vector<double> nanos;
  for (auto _ : state) {
    state.PauseTiming();
    struct Hold {
      std::mutex mutex;
      std::condition_variable cond;
      bool release = false;
    } hold;
    side.Post([h = &hold] {
      std::unique_lock<std::mutex> lock(h->mutex);
      h->cond.wait(lock, [h] { return h->release; });
    });
    Batch batch(kBatch);
    state.ResumeTiming();
    for (int i = 0; i < kBatch; ++i) {
      const auto before = Clock::now();
      side.Post([b = &batch] { b->Done(); });
      nanos.push_back(std::chrono::duration<double, std::nano>(Clock::now() - before).count());
    }
    state.PauseTiming();
    {
      std::lock_guard<std::mutex> lock(hold.mutex);
      hold.release = true;
    }
    hold.cond.notify_all();
    batch.Wait();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  const double p50 = Percentile(nanos, 0.50);
  const double p99 = Percentile(nanos, 0.99);
  state.counters["post_p50_ns"] = p50;
  state.counters["post_p99_ns"] = p99;
  Record(std::string("busy_post_p50_ns.") + Side::kName, p50);
  Record(std::string("busy_post_p99_ns.") + Side::kName, p99);
}

// What one of the worker's information lines costs on the posting thread's side
// of the log stream (format, mask, buffer, file).
void BM_LogLineToFile(benchmark::State& state) {
  size_t n = 0;
  for (auto _ : state) {
    LOGIC_LOG_INFO << "----------------------------- queue size = " << n++;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_Throughput, MainWorkerSide)->UseRealTime()->MinTime(1.0);
BENCHMARK_TEMPLATE(BM_Throughput, BareQueueSide)->UseRealTime()->MinTime(1.0);
BENCHMARK_TEMPLATE(BM_Throughput, MainWorkerWithoutLogSide)->UseRealTime()->MinTime(1.0);
BENCHMARK_TEMPLATE(BM_IdleLatency, MainWorkerSide)->UseRealTime()->Iterations(3000);
BENCHMARK_TEMPLATE(BM_IdleLatency, BareQueueSide)->UseRealTime()->Iterations(3000);
BENCHMARK_TEMPLATE(BM_PostWhileBusy, MainWorkerSide)->UseRealTime()->Iterations(200);
BENCHMARK_TEMPLATE(BM_PostWhileBusy, BareQueueSide)->UseRealTime()->Iterations(200);
BENCHMARK(BM_LogLineToFile)->UseRealTime()->MinTime(0.5);

// Keeps the per-line time of BM_LogLineToFile for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.benchmark_name().find("BM_LogLineToFile") != std::string::npos && run.iterations > 0) {
        Record("log_line_ns", run.GetAdjustedRealTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintSummary() {
  const double main = Result("throughput.main_worker");
  const double bare = Result("throughput.bare_queue");
  std::printf("\n== summary\n");
  std::printf("throughput: main worker %.0f cmds/s, bare queue %.0f cmds/s, ratio %.3f (target >= 0.25)\n", main,
              bare, bare > 0 ? main / bare : 0.0);
  const double quiet = Result("throughput.main_worker_without_log");
  std::printf("for comparison, main worker with its log lines filtered out: %.0f cmds/s, ratio %.3f\n", quiet,
              bare > 0 ? quiet / bare : 0.0);
  std::printf("idle post-to-run: main worker p50 %.1f us p99 %.1f us; bare queue p50 %.1f us p99 %.1f us"
              " (target p99 < 1000 us)\n",
              Result("idle_p50_us.main_worker"), Result("idle_p99_us.main_worker"),
              Result("idle_p50_us.bare_queue"), Result("idle_p99_us.bare_queue"));
  std::printf("post while busy: main worker p50 %.0f ns p99 %.0f ns; bare queue p50 %.0f ns p99 %.0f ns\n",
              Result("busy_post_p50_ns.main_worker"), Result("busy_post_p99_ns.main_worker"),
              Result("busy_post_p50_ns.bare_queue"), Result("busy_post_p99_ns.bare_queue"));
  std::printf("one information line to the log file: %.0f ns (the main worker writes two per command)\n",
              Result("log_line_ns"));
}

}  // namespace

int main(int argc, char** argv) {
  char dirTemplate[] = "/tmp/zel_worker_bench_XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (dir == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string logFile = std::string(dir) + "/worker_bench.log";
  // Rotation keeps the file small however many commands run.
  LogStream::UpdateLogConfig("native_sdk", logFile.c_str(), 16 * 1024, 2, LOG_LEVEL_INFO);
  std::printf("log file: %s\n", logFile.c_str());

  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary();
  benchmark::Shutdown();

  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}

// Time to a successful HTTPS request when the first resolved addresses refuse
// the connection, against one direct request to the working address, on
// loopback servers with run-time certificates.
//
// The summary gives what each refusing address adds (target: under 5 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "https_test_server.h"
#include "loginlogic_http_with_rs.h"
#include "loginlogic_rs_cache.h"
#include "qor_commonlib/log_stream.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"

namespace {

const char* const kOrigin = "mg.test.local";
const char* const kWorking = "127.0.0.2";
const char* const kRefusing[] = {"127.0.0.1", "127.0.0.3"};

zel_test::HttpsTestServer* g_server = nullptr;

std::mutex g_resultsMutex;
std::map<std::string, double> g_resultsMs;

// The candidates: `refusing` refusing addresses first, then the working one.
void SetCandidates(int refusing) {
  loginlogic::RsAddressNode node;
  node.reqUrl = kOrigin;
  node.updatetime = MIRT_GetSysTimeSec();
  node.accessAddrTTL = 1000000;
  node.regionAddrTTL = 1000000;
  std::vector<std::string> order;
  for (int i = 0; i < refusing; ++i) order.push_back(kRefusing[i]);
  order.push_back(kWorking);
  node.accessAddrIpv4 = order[0];
  node.activeRegionIpv4 = order.size() > 1 ? order[1] : "";
  node.standbyRegionIpv4 = order.size() > 2 ? order[2] : "";
  loginlogic::RSCache::getInst().setRsAddressNode(kOrigin, node);
}

struct Request {
  HttpSynSendParam rec;
  HttpTlsParam tls;
  Request() {
    std::memset(&rec, 0, sizeof(rec));
    std::memset(&tls, 0, sizeof(tls));
    strcpy_s(rec.url, sizeof(rec.url), g_server->url("/api").c_str());
    rec.type = QOR_HTTP_METHOD_POST;
    rec.body = "{}";
    rec.body_len = 2;
    tls.tlsMode = 1;
    strcpy_s(tls.caCertPath, sizeof(tls.caCertPath), g_server->certificates().caFile().c_str());
    rec.tlsParam = &tls;
  }
  ~Request() {
    MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&rec.recv_body), __LINE__, __FILE__);
    MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&rec.out_header), __LINE__, __FILE__);
  }
};

void BM_DirectRequest(benchmark::State& state) {
  // The origin name resolves to the working address for this one.
  qor_http_testing::SetResolveOverride(kOrigin, kWorking);
  for (auto _ : state) {
    Request request;
    if (qor_http_syn_send_ex(&request.rec, 0) != 0 || request.rec.resp_code != 200) {
      state.SkipWithError("direct request failed");
      break;
    }
  }
}

void BM_FailOver(benchmark::State& state) {
  const int refusing = static_cast<int>(state.range(0));
  // The host name itself is never reached: the working address answers first.
  qor_http_testing::SetResolveOverride(kOrigin, kRefusing[0]);
  for (auto _ : state) {
    state.PauseTiming();
    SetCandidates(refusing);  // a success moves the working address forward
    state.ResumeTiming();
    Request request;
    if (loginlogic::HttpWithRs::httpSynSend(&request.rec, nullptr, nullptr) != 0 || request.rec.resp_code != 200) {
      state.SkipWithError("fail-over request failed");
      break;
    }
  }
}

// What one refusing address costs on its own: one pinned attempt that is refused.
void BM_RefusedAttempt(benchmark::State& state) {
  for (auto _ : state) {
    Request request;
    if (qor_http_syn_send_pinned(&request.rec, kRefusing[0]) != QOR_HTTP_ERR_NETWORK) {
      state.SkipWithError("the refusing address answered");
      break;
    }
  }
}

BENCHMARK(BM_RefusedAttempt)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_DirectRequest)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FailOver)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations == 0 || run.error_occurred) continue;
      // With repetitions, the median stands for the benchmark.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string key =
          run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      std::lock_guard<std::mutex> lock(g_resultsMutex);
      // Adjusted times are in the benchmark's unit, milliseconds here.
      g_resultsMs[key] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

double Result(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_resultsMutex);
  auto found = g_resultsMs.find(name);
  return found == g_resultsMs.end() ? 0.0 : found->second;
}

void PrintSummary() {
  const double direct = Result("BM_DirectRequest");
  const double none = Result("BM_FailOver/0");
  const double one = Result("BM_FailOver/1");
  const double two = Result("BM_FailOver/2");
  std::printf("\n== summary (ms per successful request)\n");
  std::printf("direct request %.3f; fail-over with 0 refusing %.3f, 1 refusing %.3f, 2 refusing %.3f\n", direct, none,
              one, two);
  std::printf("added by the first refusing address %.3f ms, by the second %.3f ms (target < 5 ms each)\n",
              one - none, two - one);
  std::printf("one refused pinned attempt alone %.3f ms\n", Result("BM_RefusedAttempt"));
  std::printf("fail-over overhead without refusals (cache, trace id, headers, log) %.3f ms\n", none - direct);
}

}  // namespace

int main(int argc, char** argv) {
  char dirTemplate[] = "/tmp/zel_failover_bench_XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (dir == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  // The module's and the transport's lines go to a real file, as in production.
  const std::string logFile = std::string(dir) + "/failover_bench.log";
  LogStream::UpdateLogConfig("native_sdk", logFile.c_str(), 16 * 1024, 2, LOG_LEVEL_INFO);

  int status = 0;
  {
    zel_test::HttpsTestServer server({kRefusing[0], kWorking, kRefusing[1]});
    g_server = &server;
    if (!server.started()) {
      std::fprintf(stderr, "loopback servers did not start\n");
      status = 1;
    } else {
      server.SetAddressMode(kRefusing[0], zel_test::AddressMode::kRefuse);
      server.SetAddressMode(kRefusing[1], zel_test::AddressMode::kRefuse);
      server.SetFallback([](const zel_test::TestRequest&) { return zel_test::MakeReply(200, "{}"); });
      benchmark::Initialize(&argc, argv);
      SummaryReporter reporter;
      benchmark::RunSpecifiedBenchmarks(&reporter);
      PrintSummary();
      benchmark::Shutdown();
    }
    g_server = nullptr;
  }
  qor_http_testing::ClearResolveOverrides();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}

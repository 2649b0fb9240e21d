// The JSON message service against jsoncpp alone: requests per second of a
// pipeline of requests through RecvMsgImport, the service thread and
// SendMsgExport, for command 8 (a setting posted to the login logic) and
// command 12 (the address-resolution settings, stored at once) at two depths;
// the round trip of one request alone (an import wakes the idle service
// thread); the same parse-and-write of the same JSON with jsoncpp alone in the
// same run; and the ratio of each pipelined cost per request to jsoncpp's.
//
// The run logs at error level only, so that the figures are the service's own.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "loginlogic_service.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kRequest[] =
    "{\"cmd\":8,\"sno\":42,\"description\":\"pair\",\"param\":{\"domain\":\"a.example.com\",\"ip\":\"10.1.2.3\"}}";
const char kRsRequest[] =
    "{\"cmd\":12,\"sno\":43,\"description\":\"rs\",\"param\":{\"rs_url\":\"rs.example.com:443\","
    "\"ca_cert_path\":\"/etc/ssl/certs\",\"verify_mode\":1}}";

std::mutex g_resultsMutex;
std::map<std::string, double> g_results;  // nanoseconds per request

void Record(const std::string& key, double value) {
  std::lock_guard<std::mutex> lock(g_resultsMutex);
  g_results[key] = value;
}

template <size_t N>
void Import(const char (&request)[N]) {
  char buffer[N];
  std::memcpy(buffer, request, N);
  RecvMsgImport(buffer, N - 1);
}
void Import() { Import(kRequest); }

void WaitAndFree() {
  char* text = nullptr;
  while (!SendMsgExport(&text)) {
    std::this_thread::yield();
  }
  FreeExportMsg(text);
}

template <size_t N>
void RunPipeline(benchmark::State& state, const char (&request)[N], const std::string& name) {
  const int64_t depth = state.range(0);
  Clock::duration spent{};
  int64_t requests = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int64_t i = 0; i < depth; ++i) {
      Import(request);
    }
    for (int64_t i = 0; i < depth; ++i) {
      WaitAndFree();
    }
    spent += Clock::now() - start;
    requests += depth;
  }
  state.SetItemsProcessed(requests);
  Record(name + "/" + std::to_string(depth),
         std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(requests));
}

void BM_Pipelined(benchmark::State& state) { RunPipeline(state, kRequest, "pipelined cmd 8"); }
BENCHMARK(BM_Pipelined)->Arg(64)->Arg(1024)->UseRealTime();

void BM_PipelinedRsSettings(benchmark::State& state) { RunPipeline(state, kRsRequest, "pipelined cmd 12"); }
BENCHMARK(BM_PipelinedRsSettings)->Arg(64)->Arg(1024)->UseRealTime();

void BM_SingleRoundTrip(benchmark::State& state) {
  Clock::duration spent{};
  int64_t requests = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    Import();
    WaitAndFree();
    spent += Clock::now() - start;
    ++requests;
  }
  state.SetItemsProcessed(requests);
  Record("single", std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(requests));
}
BENCHMARK(BM_SingleRoundTrip)->UseRealTime();

// What the service cannot avoid: parse the request, write the reply.
void BM_JsoncppAlone(benchmark::State& state) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Clock::duration spent{};
  int64_t requests = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    Json::Value request;
    std::string errors;
    reader->parse(kRequest, kRequest + sizeof(kRequest) - 1, &request, &errors);
    Json::Value reply(Json::objectValue);
    reply["description"] = request["description"];
    reply["rsp"] = request["cmd"].asUInt();
    reply["sno"] = request["sno"].asUInt();
    std::string text = reply.toStyledString();
    benchmark::DoNotOptimize(text.data());
    spent += Clock::now() - start;
    ++requests;
  }
  state.SetItemsProcessed(requests);
  Record("jsoncpp", std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(requests));
}
BENCHMARK(BM_JsoncppAlone);

void PrintSummary() {
  std::lock_guard<std::mutex> lock(g_resultsMutex);
  const double single = g_results["single"];
  const double jsoncpp = g_results["jsoncpp"];
  std::printf("\nsummary\n");
  std::printf("  jsoncpp parse + write alone: %.2f us\n", jsoncpp / 1000.0);
  std::printf("  single round trip: %.1f us\n", single / 1000.0);
  for (const auto& [name, cost] : g_results) {
    if (name.rfind("pipelined", 0) != 0 || cost <= 0) {
      continue;
    }
    std::printf("  %s: %.0f requests/s (%.2f us per request)", name.c_str(), 1e9 / cost, cost / 1000.0);
    if (jsoncpp > 0) {
      std::printf(", ratio to jsoncpp alone %.2f", cost / jsoncpp);
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  commonlib_testing::ForceLogLevel(LOG_LEVEL_ERROR);
  if (ServiceStartup() != 0) {
    std::fprintf(stderr, "ServiceStartup failed\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  ServiceShutDown();
  return 0;
}

// One login through the whole road: from the host's LoginLogic::login call to
// OnLoginResultExt, with the stand-in engine answering the authorisation at
// once on its own thread. Reports the median and the 99th percentile of that
// latency, and how many commands the main worker ran for one login.
//
// Each iteration logs in and then out again (the logout is not timed), so
// every login starts from a gateway that is not logged in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_login/events.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"
#include "qor_login/userdata_builder.h"

namespace {

using namespace loginlogic;
using Clock = std::chrono::steady_clock;

class Waiter : public ILoginResultCallback {
 public:
  void OnLoginResultExt(uint32_t, const char*, const LoginCompletedResult*) override { signal(loginDone_); }
  void OnLogoutResult(uint32_t, const char*) override { signal(logoutDone_); }
  Clock::time_point waitLogin() { return wait(loginDone_); }
  void waitLogout() { wait(logoutDone_); }

 private:
  void signal(bool& flag) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      flag = true;
      signalled_ = Clock::now();
    }
    cond_.notify_all();
  }
  Clock::time_point wait(bool& flag) {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [&flag] { return flag; });
    flag = false;
    return signalled_;
  }

  std::mutex mutex_;
  std::condition_variable cond_;
  bool loginDone_ = false;
  bool logoutDone_ = false;
  Clock::time_point signalled_;
};

Waiter g_waiter;
std::mutex g_buildersMutex;
std::vector<std::unique_ptr<qor_login_testing::UserDataBuilder>> g_builders;

void ScriptEngine() {
  LoginKRO::engineEventName(QOR_LOGIN_EVT_LOGOUT_RESULT);  // links the event router in
  qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack);
  qor_login_testing::SetAutoResponder(
      "qor_login_authorize_and_get_userdata", [](const qor_login_testing::EngineCall& call) {
        std::lock_guard<std::mutex> lock(g_buildersMutex);
        if (g_builders.size() > 64) {
          g_builders.erase(g_builders.begin(), g_builders.begin() + 32);  // long handled
        }
        g_builders.push_back(std::make_unique<qor_login_testing::UserDataBuilder>());
        qor_login_testing::UserDataBuilder& builder = *g_builders.back();
        builder.Data().sno = std::stoi(call.fields.at("sno"));
        qor_login_testing::InjectEvent(QOR_LOGIN_EVT_KRO_AUTHORIZE_USERDATA_RESULT, 0, 0, builder.TakeEventBytes());
      });
  qor_login_testing::SetAutoResponder("qor_login_logout", [](const qor_login_testing::EngineCall& call) {
    qor_login_testing::InjectEvent(QOR_LOGIN_EVT_LOGOUT_RESULT, 0, static_cast<unsigned>(std::stoul(call.fields.at("sno"))));
  });
  LoginManager::getInst().getCallbackManager().setLoginResultCallback(&g_waiter);
}

AuthorizeInfo Request() {
  AuthorizeInfo request;
  request.authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
  request.username = "bench-user";
  request.password = SecureString("bench-password");
  request.loginAddress = "gateway.example";
  request.loginPort = 443;
  request.localIp = "10.0.0.9";
  return request;
}

// One login; returns its latency.
Clock::duration LoginOnce() {
  AuthorizeInfo request = Request();
  const Clock::time_point start = Clock::now();
  LoginLogic::getInst().login(request, nullptr);
  const Clock::time_point done = g_waiter.waitLogin();
  LoginLogic::getInst().logout(nullptr);
  g_waiter.waitLogout();
  return done - start;
}

size_t CommandsOfOneLogin() {
  commonlib_testing::ForceLogLevel(LOG_LEVEL_INFO);
  commonlib_testing::LogCapture log;
  AuthorizeInfo request = Request();
  LoginLogic::getInst().login(request, nullptr);
  g_waiter.waitLogin();
  MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
  commonlib_testing::FlushLog();
  // The worker writes one "proc time" line after each command; minus the barrier.
  const size_t commands = log.count("proc time =") - 1;
  commonlib_testing::ForceLogLevel(LOG_LEVEL_ERROR);
  LoginLogic::getInst().logout(nullptr);
  g_waiter.waitLogout();
  return commands;
}

void BM_LoginToResult(benchmark::State& state) {
  std::vector<double> samples;
  for (auto _ : state) {
    const double micros = std::chrono::duration<double, std::micro>(LoginOnce()).count();
    samples.push_back(micros);
    state.SetIterationTime(micros / 1e6);
  }
  std::sort(samples.begin(), samples.end());
  if (!samples.empty()) {
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  }
}
BENCHMARK(BM_LoginToResult)->UseManualTime()->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
  commonlib_testing::ForceLogLevel(LOG_LEVEL_ERROR);
  ScriptEngine();
  LoginOnce();  // warm-up: first use of every component
  std::printf("main-worker commands for one login: %zu\n", CommandsOfOneLogin());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

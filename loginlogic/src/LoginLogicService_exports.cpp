// The six exported functions, the service thread and the service's module state.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "LoginLogicService.h"
#include "loginlogic_log.h"
#include "loginlogic_service.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"

namespace loginlogic {

std::atomic<LoginLogicService*> g_pstService{nullptr};

namespace {

// ServiceStartup's code when the service object cannot be created.
constexpr uint32_t kServiceCreateFailed = 1;
// The service thread sleeps at most this long on an empty queue; a request
// that arrives meanwhile wakes it at once.
constexpr auto kIdleWait = std::chrono::milliseconds(5);

// How RecvMsgImport wakes the service thread. Never destroyed: the thread may
// still wait on it while the process exits.
struct ServiceWake {
  std::mutex mutex;
  std::condition_variable arrived;
  uint64_t pushes = 0;  // under mutex
};
ServiceWake& Wake() {
  static ServiceWake* wake = new ServiceWake;
  return *wake;
}
void WakeServiceThread() {
  ServiceWake& wake = Wake();
  {
    std::lock_guard<std::mutex> lock(wake.mutex);
    ++wake.pushes;
  }
  wake.arrived.notify_one();
}
uint64_t PushesSoFar() {
  ServiceWake& wake = Wake();
  std::lock_guard<std::mutex> lock(wake.mutex);
  return wake.pushes;
}

MIRT_THREAD_HANDLE g_stServiceThread = 0;
std::atomic<bool> g_bServiceStop{false};
std::atomic<bool> g_failServiceAllocation{false};

LoginLogicService* CreateService() {
  LoginLogicService* service = g_pstService.load();
  if (service == nullptr && !g_failServiceAllocation.load()) {
    service = new (std::nothrow) LoginLogicService();
    g_pstService.store(service);
  }
  return service;
}

void* ServiceThreadFunc(void* /*arg*/) {
  while (!g_bServiceStop.load()) {
    // Read before the pop: a push after it changes the count, so the wait below
    // never sleeps on a request that came in between.
    const uint64_t pushesBefore = PushesSoFar();
    LoginLogicService* service = g_pstService.load();
    char* text = nullptr;
    uint32_t length = 0;
    if (service != nullptr && service->AsyncQueue().PopRecvMsg(&text, &length)) {
      // The request is read up to its first zero byte, but the host handed
      // over `length` bytes, and all of them may be secret.
      if (g_bServiceStop.load()) {
        WipeAndFreeText(text, length);
        break;
      }
      service->ProcessMsg(text);
      WipeAndFreeText(text, length);
      continue;
    }
    ServiceWake& wake = Wake();
    std::unique_lock<std::mutex> lock(wake.mutex);
    wake.arrived.wait_for(lock, kIdleWait,
                          [pushesBefore, &wake] { return wake.pushes != pushesBefore || g_bServiceStop.load(); });
  }
  return nullptr;
}

}  // namespace

namespace service_testing {
void FailServiceAllocation(bool fail) { g_failServiceAllocation.store(fail); }
}  // namespace service_testing

}  // namespace loginlogic

using loginlogic::g_pstService;

// The shut-down's lines carry the name under which hosts know the operation.
#define SHUTDOWN_LOG \
  LogStream::GetLogStream("native_sdk", LOG_LEVEL_INFO, 0, __FILE__, "LoginLogicServiceShutDown", __LINE__)

extern "C" {

uint32_t ServiceStartup(void) {
  if (loginlogic::g_stServiceThread != 0) {
    return 0;
  }
  // Without the object the thread would only sleep and every text would be
  // dropped unseen; the host is told instead, and may try again.
  if (loginlogic::CreateService() == nullptr) {
    LOGIC_LOG_ERR << "create LoginLogicService failed";
    return loginlogic::kServiceCreateFailed;
  }
  loginlogic::g_bServiceStop.store(false);
  return static_cast<uint32_t>(
      MIRT_PthreadCreate(&loginlogic::g_stServiceThread, nullptr, loginlogic::ServiceThreadFunc, nullptr));
}

void RecvMsgImport(char* text, unsigned int length) {
  LoginLogicQorService* service = g_pstService.load();
  if (service != nullptr) {
    service->PushRecvMsg(text, length);
    loginlogic::WakeServiceThread();
  }
}

bool SendMsgExport(char** text) {
  LoginLogicQorService* service = g_pstService.load();
  if (service == nullptr) {
    return false;
  }
  return service->PopSendMsg(text);
}

void FreeExportMsg(void* text) {
  if (text == nullptr) {
    return;
  }
  // Replies carry tokens. Each is a styled JSON text, which escapes every
  // control character, so its first zero byte is its end.
  char* reply = static_cast<char*>(text);
  const size_t size = std::strlen(reply) + 1;
  memset_s(reply, size, 0, size);
  std::free(reply);
}

void ProcessRecvMsg(const char* text) {
  loginlogic::LoginLogicService* service = loginlogic::CreateService();
  if (service == nullptr) {
    return;
  }
  service->ProcessMsg(text);
}

void ServiceShutDown(void) {
  loginlogic::g_bServiceStop.store(true);
  loginlogic::WakeServiceThread();
  if (loginlogic::g_stServiceThread == 0) {
    return;
  }
  const int result = MIRT_PthreadJoin(loginlogic::g_stServiceThread, nullptr);
  if (result != 0) {
    SHUTDOWN_LOG << "g_stServiceThread join error, ret = " << result;
  }
  SHUTDOWN_LOG << "LoginLogicServiceShutDown exit";
  loginlogic::g_stServiceThread = 0;
}

}  // extern "C"

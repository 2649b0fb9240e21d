/*
 * Each entry point packs its arguments into a `HandedOver` record and passes it to `tell`, which
 * stamps the thread and calls the installed observer, if there is one. The observer and its mutex
 * are the only shared state, reached through function-local statics. Saving the time-out is the
 * one operation that also does its real work here.
 */
#include "loginlogic_guest_join_pending.h"

#include <mutex>
#include <utility>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"

namespace loginlogic {
namespace pending_guest_join {

namespace {

// Built on first use, so a call made during static initialisation still finds a constructed mutex.
std::mutex& observerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const HandedOver&)>& observer() {
  static std::function<void(const HandedOver&)> current;
  return current;
}

void tell(HandedOver handed) {
  handed.thread = std::this_thread::get_id();
  // The lock stays held while the observer runs, so replacing the observer waits for a running
  // call to end. The observer must not call back into these functions, since the mutex is not
  // recursive.
  std::lock_guard<std::mutex> lock(observerMutex());
  if (observer()) {
    observer()(handed);
  }
}

}  // namespace

void getTempAccountResultProc(const TempAccountInfo& account) {
  LOGIC_LOG_WARN << "AnonymousJoinConf::getTempAccountResultProc not available yet, result " << account.result;
  HandedOver handed;
  handed.operation = "AnonymousJoinConf::getTempAccountResultProc";
  handed.code = account.result;
  handed.account = std::make_shared<TempAccountInfo>(account);
  tell(std::move(handed));
}

void doQuickAnonymousJoinConf(const TempAccountInfo& account, const LoginResultInfo& result) {
  LOGIC_LOG_WARN << "AnonymousJoinConf::doQuickAnonymousJoinConf not available yet, result " << result.result;
  HandedOver handed;
  handed.operation = "AnonymousJoinConf::doQuickAnonymousJoinConf";
  // The code comes from the login result, not the account; a negative one wraps, so -1 is kept as
  // 4294967295.
  handed.code = static_cast<uint32_t>(result.result);
  handed.account = std::make_shared<TempAccountInfo>(account);
  handed.result = std::make_shared<LoginResultInfo>(result);
  tell(std::move(handed));
}

void conferenceResult(const char* operation, uint32_t code, const void* record) {
  LOGIC_LOG_WARN << operation << " not available yet, result " << code;
  HandedOver handed;
  handed.operation = operation;
  handed.code = code;
  // Only the presence is kept, because the pointer is dead once the call returns.
  handed.hadRecord = record != nullptr;
  tell(std::move(handed));
}

void joinConfActionNotify(const std::string& text) {
  LOGIC_LOG_WARN << "CallConfManager::JoinConfActionNotify not available yet, " << text.size() << " characters";
  HandedOver handed;
  handed.operation = "CallConfManager::JoinConfActionNotify";
  handed.text = text;
  tell(std::move(handed));
}

void saveMrcTimeoutSecs() {
  // Saved first, so an observer is told after the call has returned.
  LoginKRO::SaveMrcTimeoutSecs();
  HandedOver handed;
  handed.operation = "LoginKRO::SaveMrcTimeoutSecs";
  tell(std::move(handed));
}

void setObserverForTest(std::function<void(const HandedOver&)> next) {
  std::lock_guard<std::mutex> lock(observerMutex());
  observer() = std::move(next);
}

}  // namespace pending_guest_join
}  // namespace loginlogic

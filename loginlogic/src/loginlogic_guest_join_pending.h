// Where the engine's guest-join answers go until the conference bridge and the
// anonymous join are built: the two temporary accounts (posted to the main
// worker), the conference module's anonymous-login and cascading results, the
// join-action text, and the saving of the MRC connect time-out.
//
// Each logs "<operation> not available yet" and reports nothing, so a caller
// never takes a missing neighbour for a done job. What each was handed can be
// watched by a test; the bodies move to their owners when those exist.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "loginlogic_kro_result.h"
#include "loginlogic_temp_account.h"

namespace loginlogic {
namespace pending_guest_join {

// AnonymousJoinConf, on the main worker.
void getTempAccountResultProc(const TempAccountInfo& account);
void doQuickAnonymousJoinConf(const TempAccountInfo& account, const LoginResultInfo& result);

// CallConfManager, on the engine's thread. `operation` names the bridge's
// operation; `record` is the engine's, valid during the call only.
void conferenceResult(const char* operation, uint32_t code, const void* record);
void joinConfActionNotify(const std::string& text);

// LoginKRO::SaveMrcTimeoutSecs, done here and told to the observer.
void saveMrcTimeoutSecs();

// What one pending operation was handed, copied.
struct HandedOver {
  std::string operation;
  std::thread::id thread;
  uint32_t code = 0;
  bool hadRecord = false;
  std::string text;
  std::shared_ptr<const TempAccountInfo> account;
  std::shared_ptr<const LoginResultInfo> result;
};
// Told of every call, on the calling thread; an empty function stops it.
void setObserverForTest(std::function<void(const HandedOver&)> observer);

}  // namespace pending_guest_join
}  // namespace loginlogic

// The callback manager's part of the exit wipe: it lives inside the login
// manager, which is never destroyed, so the last status shown to the host
// would otherwise keep its tokens until the process is gone.
#include "loginlogic_callbackmanager.h"

namespace loginlogic {

void LoginCallbackManager::wipeSecretsAtExit() noexcept {
  std::lock_guard<std::mutex> lock(statusMutex_);
  // The status's assignment wipes each token it overwrites.
  loginStatusInfo_ = LoginStatusInfo();
}

}  // namespace loginlogic

// The foreground's look at the retry ladder: a login that waits for a late
// retry step is started again at once, one that is still in its first steps
// (or attempting right now) is left alone.
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

namespace {

// Retries up to this back-off index come soon enough by themselves.
constexpr int kEarlyRetrySteps = 1;

}  // namespace

bool LoginKRO::CheckTimerLogin() {
  if (retryPending_ && getRetryIndex() > kEarlyRetrySteps) {
    LOGIC_LOG_INFO << "retry index " << getRetryIndex() << " reset, retry timer stopped";
    setRetryIndex(0);
    MIRT_StopRelTimer_Safe(retryTimer_);
    retryPending_ = false;
    return true;
  }
  LOGIC_LOG_INFO << "kro islogining";
  return false;
}

}  // namespace loginlogic

// Whether a logout completion with serial 0 has a logout to complete. Serial 0
// completes any logout, so a logged-out gateway that merely sees a change of
// the record (which carries serial 0 until the first logout) must not report
// it; only a logout the host waits for, or the kick-out's own logout while it
// propagates, is completed by it.
#pragma once

namespace loginlogic {

// Main worker only.
bool isLogoutCompletionAwaited();

}  // namespace loginlogic

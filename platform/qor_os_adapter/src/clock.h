// The one clock behind every MIRT_ time function and every relative timer.
// Only the timer service switches modes, so that its thread sees each switch.
#pragma once

#include <cstdint>

namespace mirt_internal {

uint64_t MonotonicMs();
uint64_t WallMs();
bool IsManualClock();

// Stops both clocks: the monotonic one where it stands, the wall one at wallStartMs.
void SetManualClock(uint64_t wallStartMs);
// Follows the system again; the monotonic time never goes back.
void SetRealClock();
// Moves the manual clock forward to monoMs (never backward).
void MoveManualClockTo(uint64_t monoMs);

}  // namespace mirt_internal

// Test controls of the OS adapter: the manual clock, the state of the relative
// timers, forced timer failures, scripted random numbers and the allocation count.
// Production code never calls these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirt_testing {

// ---- the clock ---------------------------------------------------------------------
// Switches to the manual clock: from now on both the wall clock (MIRT_GetSystemTime,
// MIRT_GetSysTimeSec, MIRT_GetTime), which reads wallStartMs, and the monotonic clock
// (MIRT_GetSysRunTimeEx), which stays where it was, stand still until AdvanceClock.
// Armed timers keep their due times; no timer fires until time is advanced.
// Calling it again while manual resets the wall clock and keeps the monotonic one.
void UseManualClock(uint64_t wallStartMs);

// Moves the manual clock forward by ms. Every timer that falls due within the span
// (its due time <= now + ms) fires in order of due time (ties in the order they
// were armed), on the timer thread, with the clock reading that timer's due time
// while its callback runs. A periodic timer fires once per elapsed period. A timer
// armed by a callback fires too when it falls due within the span. Returns only
// after every such callback has returned; the clock then reads exactly now + ms.
// AdvanceClock(0) fires the timers due right now (a one-shot armed with 0 ms).
// Callers on different threads are served one after the other. Called from inside
// a timer callback, it runs the advance there (it is already the timer thread).
// Does nothing on the real clock.
void AdvanceClock(uint64_t ms);

// Back to the system's clock. The monotonic time never goes back: it continues
// from the manual time when that was ahead. Armed timers keep their due times.
void UseRealClock();

bool IsManualClock();

// ---- timers --------------------------------------------------------------------------
struct TimerInfo {
  uint32_t handle;
  std::string name;   // as given to MIRT_CreateRelTimerM
  int kind;           // MIRT_TIMER_PERIODIC or MIRT_TIMER_ONCE
  uint32_t periodMs;  // the ms of the last MIRT_StartRelTimer
  uint32_t param;     // the parameter the next callback receives
  uint64_t dueInMs;   // time left until the next callback (0 when due now)
};

// The armed timers (started, not stopped, not yet fired when one-shot), soonest first.
std::vector<TimerInfo> ActiveTimers();
// The armed timers of that name, soonest first.
std::vector<TimerInfo> ActiveTimers(const std::string& name);

// Makes MIRT_CreateRelTimerM return 0 (failure) for timers of that name, or for
// every timer when name is empty, until ClearTimerFailures.
void FailTimerCreate(const std::string& name = std::string());
// Makes MIRT_StartRelTimer return `code` (non-zero) without arming the timer,
// for timers of that name or for every timer when name is empty.
void FailTimerStart(int code, const std::string& name = std::string());
void ClearTimerFailures();

// ---- random numbers ------------------------------------------------------------------
// MIRT_Random returns these values in order, over and over; an empty vector ends the script.
void SetRandomSequence(std::vector<uint32_t> values);
// Ends any script and reseeds the generator, so the numbers that follow repeat run to run.
void SeedRandom(uint32_t seed);

// ---- the shared allocator ------------------------------------------------------------
// Blocks from MIRT_MemMallocS not yet released with MIRT_MemFreeD / MIRT_MemFreeSetNullD.
long long LiveAllocations();
// The next `count` calls of MIRT_MemMallocS return null (0 ends it).
void FailNextAllocations(int count);

// ---- the Windows version ---------------------------------------------------------------
// What MIRT_GetWindowsOsBuildNum and MIRT_GetWindowsSystemVersion answer (start: 0).
void SetWindowsOsBuildNum(int buildNum);
void SetWindowsSystemVersion(int version);

// ---- files ------------------------------------------------------------------------------
// MIRT_Remove of a path whose last component is `name` fails with last error 32
// (a file held open elsewhere, as on Windows) until cleared; Linux itself removes
// open files.
void FailRemoveAsInUse(const std::string& name);
void ClearRemoveFailures();

// ---- the end of the process ------------------------------------------------------------
// Runs `probe` when this layer is finalised at exit (the last probe set wins;
// nullptr clears it). Every library above this layer, the module among them, is
// finalised before it, and when the layers are linked into the program its
// finalisers run after every static object is destroyed: either way the probe
// sees the module after all of its static objects are gone.
void SetFinalisationProbe(void (*probe)());

}  // namespace mirt_testing

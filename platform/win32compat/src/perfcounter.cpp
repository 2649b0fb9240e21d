/*
 * Provides a performance counter and its frequency, both in nanosecond ticks. The count comes from
 * the monotonic clock, or from the manual test clock while that is active.
 */
#include "win32compat/perfcounter.h"

#include <time.h>

#include "overrides.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {
constexpr int64_t kTicksPerSecond = 1000000000;
}

int QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return 0;
  if (mirt_testing::IsManualClock()) {
    // Multiplying by 1000000 turns milliseconds into ticks: 5 becomes 5000000.
    count->QuadPart = static_cast<int64_t>(MIRT_GetSysRunTimeEx()) * 1000000;
    return 1;
  }
  timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  count->QuadPart = static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec;
  return 1;
}

int QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return 0;
  auto fixed = win32compat::WithOverrides([](win32compat::Overrides& o) { return o.frequency; });
  frequency->QuadPart = fixed ? *fixed : kTicksPerSecond;
  // An override of 0 is stored and reported as failure.
  return frequency->QuadPart != 0 ? 1 : 0;
}

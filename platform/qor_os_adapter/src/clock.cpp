/*
 * Serves wall and monotonic time in milliseconds, either from the system clocks or from a manual
 * pair that stands still, as one atomic flag selects. In manual mode only the monotonic value is
 * stored; wall time is that value plus a fixed difference, so moving one moves both. The public
 * functions at the end only convert what WallMs and MonotonicMs return.
 */
#include "clock.h"

#include <time.h>

#include <atomic>

#include "qor_os_adapter/mirt.h"

namespace mirt_internal {
namespace {

// Plain atomics: valid from the first call to the last, whatever the order of
// static destruction.
std::atomic<bool> g_manual{false};
std::atomic<uint64_t> g_manualMonoMs{0};
// Signed, since the wall time may start below the monotonic one: wall 1000 set at monotonic 5000
// stores -4000, and at 5250 WallMs gives 1250.
std::atomic<int64_t> g_manualWallMinusMonoMs{0};
std::atomic<uint64_t> g_realMonoOffsetMs{0};

uint64_t ReadMs(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t RealMonotonicMs() { return ReadMs(CLOCK_MONOTONIC) + g_realMonoOffsetMs.load(); }

}  // namespace

uint64_t MonotonicMs() { return g_manual.load() ? g_manualMonoMs.load() : RealMonotonicMs(); }

uint64_t WallMs() {
  if (!g_manual.load()) return ReadMs(CLOCK_REALTIME);
  return static_cast<uint64_t>(static_cast<int64_t>(g_manualMonoMs.load()) + g_manualWallMinusMonoMs.load());
}

bool IsManualClock() { return g_manual.load(); }

void SetManualClock(uint64_t wallStartMs) {
  const uint64_t mono = MonotonicMs();
  g_manualMonoMs.store(mono);
  g_manualWallMinusMonoMs.store(static_cast<int64_t>(wallStartMs) - static_cast<int64_t>(mono));
  // Set last, so a reader that sees manual mode finds both values ready.
  g_manual.store(true);
}

void SetRealClock() {
  if (!g_manual.load()) return;
  const uint64_t manualMono = g_manualMonoMs.load();
  const uint64_t real = RealMonotonicMs();
  // Manual 9000 against real 7000 adds 2000, so time continues at 9000.
  if (manualMono > real) g_realMonoOffsetMs.fetch_add(manualMono - real);
  g_manual.store(false);
}

void MoveManualClockTo(uint64_t monoMs) {
  uint64_t current = g_manualMonoMs.load();
  // A failed exchange reloads current, so the loop also ends when another thread has moved the
  // clock far enough.
  while (monoMs > current && !g_manualMonoMs.compare_exchange_weak(current, monoMs)) {
  }
}

}  // namespace mirt_internal

uint64_t MIRT_GetSystemTime() { return mirt_internal::WallMs(); }

uint32_t MIRT_GetSysTimeSec() { return static_cast<uint32_t>(mirt_internal::WallMs() / 1000u); }

uint64_t MIRT_GetSysRunTimeEx() { return mirt_internal::MonotonicMs(); }

int MIRT_GetTime(MIRT_TM* out) {
  if (out == nullptr) return 1;
  // One reading feeds both the calendar fields and tm_msec, so they belong to the same instant.
  const uint64_t wall = mirt_internal::WallMs();
  const time_t seconds = static_cast<time_t>(wall / 1000u);
  tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 1;
  out->tm_sec = local.tm_sec;
  out->tm_min = local.tm_min;
  out->tm_hour = local.tm_hour;
  out->tm_mday = local.tm_mday;
  out->tm_mon = local.tm_mon;
  out->tm_year = local.tm_year;
  out->tm_wday = local.tm_wday;
  out->tm_yday = local.tm_yday;
  out->tm_isdst = local.tm_isdst;
  out->tm_msec = static_cast<int>(wall % 1000u);
  return 0;
}

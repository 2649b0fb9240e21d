// The high-resolution counter of the Windows client, over CLOCK_MONOTONIC. While
// the OS adapter's manual clock is on, the counter follows that clock instead,
// so tests of run times advance it.
#pragma once

#include <cstdint>

struct LARGE_INTEGER {
  int64_t QuadPart;
};

// Ticks since an arbitrary start; non-zero on success (as Windows' BOOL).
int QueryPerformanceCounter(LARGE_INTEGER* count);
// Ticks per second (1 000 000 000); non-zero on success.
int QueryPerformanceFrequency(LARGE_INTEGER* frequency);

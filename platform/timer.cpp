/*
 * Returns the multimedia clock in milliseconds, from the monotonic clock unless a test seam
 * supplies the reading first.
 */
#include "platform/timer.h"

#include <time.h>

namespace seam {
bool FakeClockRead(DWORD* now);
}

DWORD timeGetTime() {
    DWORD now;
    if (seam::FakeClockRead(&now)) return now;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Milliseconds since an arbitrary start, modulo 2^32.
    return DWORD(std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u);
}

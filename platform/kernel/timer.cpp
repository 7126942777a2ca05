/*
 * Every clock call reads the seam's fake clock when one is installed, and CLOCK_MONOTONIC
 * otherwise. Sleep either moves the fake clock on or hands the wait to the host.
 */
#include "platform/kernel/timer.h"

#include <time.h>

#include "platform/host/host.h"
#include "platform/seams.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;

timespec Monotonic() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts;
}

}  // namespace

DWORD timeGetTime() {
    DWORD now;
    if (seam::FakeClockRead(&now)) return now;
    const timespec ts = Monotonic();
    // Milliseconds since an arbitrary start, modulo 2^32.
    return DWORD(std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u);
}

void Sleep(DWORD ms) {
    if (seam::FakeClockSleep(ms)) return;
    host::Current().Rest(ms);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    DWORD fake;
    if (seam::FakeClockPeek(&fake)) {
        // One fake millisecond is 10,000 ticks, so a fake time of 5 reads as 50,000.
        count->QuadPart = std::int64_t(fake) * (kTicksPerSecond / 1000);
        return TRUE;
    }
    const timespec ts = Monotonic();
    // Nanoseconds become 100 ns ticks, so 1 s and 250 ns give 10,000,002.
    count->QuadPart = std::int64_t(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = kTicksPerSecond;
    return TRUE;
}

#include "platform/kernel/timer.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace seam {
bool FakeClockRead(DWORD* now);
bool FakeClockSleep(DWORD ms);
bool FakeClockPeek(DWORD* now);
}  // namespace seam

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
#ifdef __EMSCRIPTEN__
    // In the browser a wait hands the page back to it and resumes after.
    emscripten_sleep(ms == INFINITE ? 0x7FFFFFFF : ms);
    return;
#endif
    if (ms == 0) {
        sched_yield();
        return;
    }
    if (ms == INFINITE) {
        for (;;) pause();
    }
    // To an absolute end, so that a signal that interrupts the rest does not
    // lengthen it.
    timespec end = Monotonic();
    end.tv_sec += time_t(ms / 1000);
    end.tv_nsec += long(ms % 1000) * 1000000L;
    if (end.tv_nsec >= 1000000000L) {
        end.tv_nsec -= 1000000000L;
        ++end.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
    }
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    DWORD fake;
    if (seam::FakeClockPeek(&fake)) {
        count->QuadPart = std::int64_t(fake) * (kTicksPerSecond / 1000);
        return TRUE;
    }
    const timespec ts = Monotonic();
    count->QuadPart = std::int64_t(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = kTicksPerSecond;
    return TRUE;
}

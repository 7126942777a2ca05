// Time: the multimedia timer, resting and the performance counter.
//
//   timeGetTime                 milliseconds as an unsigned 32-bit count that
//                               wraps modulo 2^32
//   Sleep(ms)                   rests the calling thread for at least ms
//                               milliseconds and pumps no messages (a window
//                               gets its input when the program next looks at
//                               its queue); Sleep(0) gives up the rest of the
//                               time slice; INFINITE never returns
//   QueryPerformanceCounter     a monotonic count of 100-nanosecond ticks
//   QueryPerformanceFrequency   its ticks per second: 10,000,000
//
// Tests can replace the clock through platform/seams.h: with the fake clock,
// Sleep moves it on by ms instead of resting, and the performance counter
// counts the fake milliseconds (10,000 ticks each).
#pragma once

#include "platform/types.h"

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    std::int64_t QuadPart;
};

constexpr DWORD INFINITE = 0xFFFFFFFF;

DWORD timeGetTime();
void Sleep(DWORD ms);
// FALSE (and nothing written) for a null pointer.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

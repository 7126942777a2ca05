// Time waits. Each pass pumps the window messages, then reads the clock, then
// tests for the end; passes follow one another without sleeping.
//
// The end tests work on the time elapsed since the wait's reference (the mark,
// or the wait's own start), summed over the passes in 64 bits, rather than
// on the clock reading against a 32-bit target. Away from the wrap of the
// 32-bit clock the two agree exactly: now > mark + ms is elapsed > ms, and
// now >= start + ms is elapsed >= ms. Across the wrap the elapsed time stays
// right, so a wait neither ends early when the target wraps nor runs on for a
// whole clock period when the clock wraps between two readings.
#include "app/waits.h"

#include <cstdlib>

#include "app/window.h"

DWORD waitStart;

namespace {

// One pass: the messages (the quit message ends the program, leaving the
// display as it is), then a clock reading.
DWORD Pass() {
    if (PumpMessages() == 0) std::exit(1);
    return timeGetTime();
}

// Waits until `done(elapsed)` or waitEnabled is 0; `from` is the reference reading.
template <typename Done>
void Wait(DWORD from, Done done) {
    std::uint64_t elapsed = 0;
    DWORD previous = from;
    for (;;) {
        const DWORD now = Pass();
        elapsed += DWORD(now - previous);  // each step modulo 2^32
        previous = now;
        if (done(elapsed)) return;
        if (waitEnabled == 0) return;
    }
}

}  // namespace

void MarkTime() { waitStart = timeGetTime(); }

void WaitSinceMark(DWORD ms) {
    Wait(waitStart, [ms](std::uint64_t elapsed) { return elapsed > ms; });
}

void WaitFor(DWORD ms) {
    const DWORD start = timeGetTime();
    Wait(start, [ms](std::uint64_t elapsed) { return elapsed >= ms; });
}

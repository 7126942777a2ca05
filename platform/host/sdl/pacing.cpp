/*
 * Keeps a timer at the display's refresh on the monotonic clock: Start sets its period and base,
 * AfterVsyncFlip times flips made with vsync until it can judge them, and once the state is
 * Broken, BeforeFlip sleeps each flip until a timer tick of its own.
 */
#include "platform/host/sdl/pacing.h"

#include <time.h>

namespace host {

std::int64_t NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void SleepUntilNs(std::int64_t when) {
    timespec ts;
    ts.tv_sec = time_t(when / 1000000000);
    ts.tv_nsec = long(when % 1000000000);
    // clock_nanosleep returns nonzero when a signal interrupts it; since the deadline is absolute,
    // the call is simply repeated.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

void FramePacer::Start(int hz) {
    periodNs_ = 1000000000 / (hz > 0 ? hz : 60);
    tickBase_ = NowNs();
}

std::int64_t FramePacer::NextTick(std::int64_t now) const {
    // Takes the whole periods elapsed and adds one: with base 0, period 16666667 and now 20000000,
    // it gives 2 × 16666667 = 33333334.
    return tickBase_ + ((now - tickBase_) / periodNs_ + 1) * periodNs_;
}

void FramePacer::BeforeFlip() {
    if (vsync_ != Vsync::Broken) return;
    std::int64_t tick = NextTick(NowNs());
    // Two flips in the same period would share a tick, so the later one is pushed a full period
    // past the last.
    if (tick <= lastFlipTick_) tick = lastFlipTick_ + periodNs_;
    SleepUntilNs(tick);
    lastFlipTick_ = tick;
}

bool FramePacer::AfterVsyncFlip() {
    if (vsync_ != Vsync::Unknown) return false;
    const std::int64_t now = NowNs();
    if (lastFlipNs_ && ++flipsTimed_ > 2) flipTimeNs_ += now - lastFlipNs_;  // the first few settle
    lastFlipNs_ = now;
    constexpr int kTimed = 12;
    // The first flip only sets lastFlipNs_, and counts 1 and 2 are skipped, so counts 3 to 14 add
    // up exactly twelve intervals before the verdict.
    if (flipsTimed_ != kTimed + 2) return false;
    if (flipTimeNs_ / kTimed < periodNs_ * 3 / 4) {
        vsync_ = Vsync::Broken;
        return true;
    }
    vsync_ = Vsync::Works;
    return false;
}

}  // namespace host

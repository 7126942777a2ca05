// Flips paced to the display's refresh. The renderer's vsync is trusted once
// flips come about a refresh apart; where they come much faster it is not
// syncing (a virtual X server), and a timer at the refresh rate paces them
// instead: a flip then sleeps until the next tick of that timer.
#pragma once

#include <cstdint>

namespace host {

// Nanoseconds on the monotonic clock.
std::int64_t NowNs();
void SleepUntilNs(std::int64_t when);

class FramePacer {
public:
    // Ticks at `hz` (60 when the display does not say) from now.
    void Start(int hz);
    // The next tick of the refresh timer strictly after `now`.
    std::int64_t NextTick(std::int64_t now) const;
    // Sleeps until the next tick (a wait for the vertical blank).
    void WaitTick() const { SleepUntilNs(NextTick(NowNs())); }

    // The timer paces from now on (no renderer with vsync).
    void UseTimer() { vsync_ = Vsync::Broken; }
    // A renderer with vsync: trusted once its flips are timed.
    void TryVsync() { vsync_ = Vsync::Unknown; }
    bool TimerPaced() const { return vsync_ == Vsync::Broken; }
    // Before a flip is shown: where the timer paces, sleeps until the tick
    // after the last flip's.
    void BeforeFlip();
    // After the renderer showed a flip with vsync on: times it. True when vsync
    // has just been found not to sync (turn it off: the timer paces from now).
    bool AfterVsyncFlip();

private:
    enum class Vsync { Unknown, Works, Broken };
    Vsync vsync_ = Vsync::Unknown;
    std::int64_t periodNs_ = 16666667, tickBase_ = 0, lastFlipTick_ = 0;
    std::int64_t lastFlipNs_ = 0, flipTimeNs_ = 0;
    int flipsTimed_ = 0;
};

}  // namespace host

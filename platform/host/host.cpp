/*
 * Holds the one host in use and gives what all hosts share: the window's part of a desktop picture
 * and the default rest. Current creates the null host on first need, so calls made before Use
 * still find a host. Use replaces the host and resets the controllers.
 */
#include "platform/host/host.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host/null/null_host.h"
#include "platform/joystick/pads.h"
#include "platform/kernel/timer.h"

namespace host {
namespace {
std::unique_ptr<Host>& Slot() {
    static std::unique_ptr<Host> current;
    return current;
}
}  // namespace

Frame WindowPart(const Frame& desktop, const RECT& window) {
    // Clipped to the picture: window {-10, 5, 100, 50} on a 640 x 480 desktop gives a 100 x 45
    // part whose top-left pixel is desktop (0, 5).
    const int left = std::max<int>(window.left, 0), top = std::max<int>(window.top, 0);
    const int right = std::min<int>(window.right, desktop.width), bottom = std::min<int>(window.bottom, desktop.height);
    // Wholly off the picture: 0 x 0 at the picture's start, keeping its pitch and palette.
    if (right <= left || bottom <= top) return {desktop.pixels, desktop.pitch, 0, 0, desktop.palette};
    return {desktop.pixels + std::ptrdiff_t(top) * desktop.pitch + left, desktop.pitch, right - left, bottom - top,
            desktop.palette};
}

Host& Current() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<NullHost>();
    return *slot;
}

// The controllers belonged to the host before.
void Use(std::unique_ptr<Host> next) {
    Slot() = std::move(next);
    pads::Reset();
}

void Host::Rest(DWORD ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    if (ms == INFINITE) {
        // pause returns after each handled signal; the loop goes straight back to resting.
        for (;;) pause();
    }
    // To an absolute end, so that a signal that interrupts the rest does not
    // lengthen it.
    timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    // For 1500 ms the end moves 1 s and 500,000,000 ns, and a nanosecond total of a second or more
    // carries into tv_sec.
    end.tv_sec += time_t(ms / 1000);
    end.tv_nsec += long(ms % 1000) * 1000000L;
    if (end.tv_nsec >= 1000000000L) {
        end.tv_nsec -= 1000000000L;
        ++end.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
    }
}

// Null when the host in use is not the null host.
NullHost* Null() { return dynamic_cast<NullHost*>(&Current()); }

}  // namespace host

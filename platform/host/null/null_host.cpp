/*
 * A host with no real screen, sound device or input device that records what it is given so tests
 * can look at it. ShowFrame keeps the latest picture as both 8-bit indexes and ARGB, optionally
 * keeps every picture, and passes each to the capture. Pump feeds a script of input events into
 * the input path, and AudioTick pulls sound up to the current time in blocks of at most 512
 * frames. Time comes from the fake clock when one is in use, so results do not depend on the real
 * clock.
 */
#include "platform/host/null/null_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/host/convert.h"
#include "platform/kernel/timer.h"
#include "platform/seams.h"
#include "platform/user/events.h"
#include "platform/user/user.h"

namespace host {

namespace {
// The stand-in's clock; the fake one is read without counting a read or
// moving it on, so that capturing changes no test's timing.
DWORD Now() { return seam::FakeClockInUse() ? seam::Clock() : timeGetTime(); }

// Nanoseconds on the stand-in's millisecond clock, carried across its wrap.
std::function<std::int64_t()> StandInClock() {
    // The first call returns 0 and starts the count. Each later call adds the milliseconds since
    // the previous one, using unsigned subtraction, so a wrap from 0xFFFFFFF0 to 0x10 still counts
    // 32 ms.
    return [last = DWORD(0), total = std::int64_t(0), started = false]() mutable {
        const DWORD now = Now();
        if (started) total += std::int64_t(DWORD(now - last)) * 1000000;
        started = true;
        last = now;
        return total;
    };
}
}  // namespace

NullHost::NullHost() : capture(StandInClock()) {}

void NullHost::DesktopSize(int* width, int* height) {
    *width = desktopWidth;
    *height = desktopHeight;
}

bool NullHost::SetDisplayMode(int width, int height, int bitsPerPixel) {
    if (refuseDisplayMode) return false;
    modeWidth = width;
    modeHeight = height;
    modeBits = bitsPerPixel;
    return true;
}

void NullHost::RestoreDisplayMode() { modeWidth = modeHeight = modeBits = 0; }

void NullHost::ShowFrame(const Frame& frame, bool flip) {
    if (frame.width <= 0 || frame.height <= 0) return;
    const size_t size = size_t(frame.width) * size_t(frame.height);
    // Resized only when the area changes, so frames of the same size reuse the buffers.
    if (lastPixels.size() != size) {
        lastPixels.resize(size);
        lastArgb.resize(size);
    }
    // The palette is copied first and the copy is used for converting, so lastArgb and lastPalette
    // always agree.
    std::memcpy(lastPalette, frame.palette, sizeof lastPalette);
    // The frame kept and converted in one pass.
    ToArgb(lastArgb.data(), std::ptrdiff_t(frame.width) * 4, frame.pixels, frame.pitch, frame.width, frame.height,
           lastPalette, lastPixels.data());
    lastWidth = frame.width;
    lastHeight = frame.height;
    ++framesShown;
    if (flip) ++flips;
    if (keepShown) {
        // Each kept frame has its own copy of the pixels and palette, plus the time and whether it
        // was a flip.
        shown.push_back({lastPixels, lastWidth, lastHeight, {}, Now(), flip});
        std::memcpy(shown.back().palette, lastPalette, sizeof lastPalette);
    }
    capture.Shown(frame);
}

bool NullHost::OpenWindow(const char* titleUtf8, int x, int y, int width, int height) {
    windowOpen = true;
    windowTitle = titleUtf8 ? titleUtf8 : "";
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    // Built from the given corner and size, with CW_USEDEFAULT placing that side at 0.
    windowRect = {x, y, x + width, y + height};
    return true;
}

void NullHost::Pump() {
    // Stops while the input queue is full, leaving the rest of the script for a later Pump, so no
    // scripted event is lost.
    while (!script.empty() && events::Pending() < events::kCapacity) {
        const InputEvent& e = script.front();
        events::Post(e.message, e.wParam, e.lParam, e.sent);
        script.pop_front();
    }
}

void NullHost::MessageBox(const char* textUtf8, const char* captionUtf8) {
    // A null caption or text counts as empty.
    std::string line = std::string(captionUtf8 ? captionUtf8 : "") + ": " + (textUtf8 ? textUtf8 : "");
    boxes.push_back(line);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

bool NullHost::OpenAudio(AudioPull pull) {
    if (!hasAudio) return false;
    // Already open: returns true without resetting the start time or counting another open.
    if (audioOpen) return true;
    audioOpen = true;
    ++audioOpens;
    pull_ = pull;
    audioStart = Now();
    audioFrames = 0;
    return true;
}

void NullHost::AudioTick() {
    if (!audioOpen || !pull_) return;
    // 48 frames per millisecond at 48,000 a second: 250 ms after opening, 12,000 frames are due.
    const std::uint64_t due = std::uint64_t(DWORD(Now() - audioStart)) * 48;
    // A clock set far ahead (a test of the clock's wrap) skips what is beyond
    // ten minutes instead of rendering it.
    constexpr std::uint64_t kMost = 10 * 60 * 48000;
    // With 40,000,000 frames due and none rendered, rendering jumps to frame 11,200,000 and
    // renders only the last 28,800,000.
    if (due > audioFrames + kMost) audioFrames = due - kMost;
    std::int16_t block[2 * 512];
    while (audioFrames < due) {
        // At most 512 frames per pull, the size of `block`: 1,300 frames due go as 512, 512 and
        // 276.
        const int n = int(std::min<std::uint64_t>(512, due - audioFrames));
        pull_(block, n);
        if (keepAudio) audio.insert(audio.end(), block, block + 2 * n);
        audioFrames += std::uint64_t(n);
    }
}

}  // namespace host

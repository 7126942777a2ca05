// Where the stand-in meets the real machine. One small abstract host; `sdl/`
// (a real window) and `null/` (no window, for tests) implement it. The null host
// is always built; the SDL host is picked only when asked for by name.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/types.h"

namespace host {

class Capture;  // platform/host/capture.h

// One picture to show: 8-bit pixels and the 256 palette entries they index.
struct Frame {
    const BYTE* pixels;
    int pitch;
    int width;
    int height;
    const PALETTEENTRY* palette;  // 256 entries
};

// An input event turned into a window message. `sent` messages reach the window
// procedure directly (as the platform sends WM_SETCURSOR and WM_MOVE); the others
// are posted to the queue.
struct InputEvent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool sent;
};

class Host {
public:
    virtual ~Host() = default;
    virtual const char* Name() const = 0;

    // ---- display ----
    // False when no display can be opened: DirectDrawCreate then finds no driver.
    virtual bool HasDisplay() { return true; }
    virtual void DesktopSize(int* width, int* height) = 0;
    // Exclusive full screen at width x height; false when the mode cannot be set.
    virtual bool SetDisplayMode(int width, int height, int bitsPerPixel) = 0;
    virtual void RestoreDisplayMode() = 0;
    // Shows a picture. `flip` is true for a page flip, which is paced to the
    // display's refresh; other updates (palette changes, blits onto the primary)
    // show at once.
    virtual void ShowFrame(const Frame& frame, bool flip) = 0;
    // Returns when the next vertical blank begins.
    virtual void WaitVerticalBlank() = 0;

    // ---- window ----
    // Opens the one window (title as UTF-8). x, y may be CW_USEDEFAULT.
    virtual bool OpenWindow(const char* titleUtf8, int x, int y, int width, int height) = 0;
    virtual void ShowWindow(bool visible) = 0;
    virtual void CloseWindow() = 0;
    // The window's rectangle on the desktop.
    virtual RECT WindowRect() = 0;
    virtual void SetCursorVisible(bool visible) = 0;

    // ---- input ----
    // Takes the next pending input event; false when none is pending.
    virtual bool PollEvent(InputEvent* event) = 0;
    // Blocks until input may be pending or timeoutMs passes. False when no input
    // can ever arrive (nothing left to wait for).
    virtual bool WaitEvent(int timeoutMs) = 0;

    // ---- message box ----
    // A modal box; returns when closed. Text and caption are UTF-8.
    virtual void MessageBox(const char* textUtf8, const char* captionUtf8) = 0;

    // ---- capture ----
    // What takes pictures and recordings of what this host shows (every
    // picture given to ShowFrame); null when the host has none.
    virtual Capture* Captured() { return nullptr; }

    // ---- sound ----
    // Opens the audio device (48,000 frames a second, 16-bit stereo) on first
    // use; from then on the host calls `pull` for every block it plays (on its
    // own audio thread). True when the device is open (again, cheaply, on
    // later calls); false when there is none.
    using AudioPull = void (*)(std::int16_t* stereo, int frames);
    virtual bool OpenAudio(AudioPull) { return false; }
    // Called by the sound calls before they look at the mixer: a host that
    // plays on its own clock (the null host) renders up to now.
    virtual void AudioTick() {}
};

// The host in use. Until one is chosen, the null host.
Host& Current();
// Replaces the host in use (the previous one is destroyed).
void Use(std::unique_ptr<Host> host);

}  // namespace host

// Where the stand-in meets the real machine: one small abstract host, three
// implementations, each a folder (and a library) of its own:
//   null/  no window, deterministic, for tests; always built, and the host in
//          use until another is chosen;
//   sdl/   a real window on the desktop (SDL2);
//   web/   a canvas in a browser page (emscripten).
// A host shows pictures, opens the window and hands its input to the one input
// path (platform/user/events.h), mapping only its own native codes. A program
// runs on the host its build chose (CreatePlatformHost); tests pick one by name.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/types.h"

namespace host {

class Capture;  // platform/capture/capture.h

// One picture to show: 8-bit pixels and the 256 palette entries they index.
struct Frame {
    const BYTE* pixels;
    int pitch;
    int width;
    int height;
    const PALETTEENTRY* palette;  // 256 entries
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
    // Hands every input event the host has now to the input path
    // (platform/user/events.h), which makes the window messages.
    virtual void Pump() = 0;
    // Blocks until input may be pending or timeoutMs passes. False when no input
    // can ever arrive (nothing left to wait for).
    virtual bool WaitEvent(int timeoutMs) = 0;

    // ---- controllers ----
    // Brings the controllers of platform/joystick/pads.h up to date: plugged
    // in, pulled out, their state now. The joystick and XInput calls ask
    // before they look.
    virtual void PollControllers() {}
    // Sets the motors of controller `id` (its joystick identifier), 0..65535
    // each, until set again.
    virtual void Rumble(int id, WORD low, WORD high) {}

    // ---- time ----
    // Rests the thread `ms` milliseconds (INFINITE: for ever; 0: yields),
    // taking no input. A sleep of the thread unless a host must hand control
    // back meanwhile (the browser's page).
    virtual void Rest(DWORD ms);

    // ---- message box ----
    // A modal box; returns when closed. Text and caption are UTF-8.
    virtual void MessageBox(const char* textUtf8, const char* captionUtf8) = 0;

    // ---- capture ----
    // What takes pictures and recordings of what this host shows (every
    // picture given to ShowFrame); null when the host has none.
    virtual Capture* GetCapture() { return nullptr; }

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

// The part of a desktop-sized picture that a window on the desktop shows: the
// window's rectangle (desktop pixels) cut to the picture, with the picture's
// pitch and palette. Width or height is 0 when the window lies wholly off it.
// Windowed, every host is given this part and shows it whole.
Frame WindowPart(const Frame& desktop, const RECT& window);

// The host a program runs on, as the build chose it: defined by the one host
// library a program links (qz_host_sdl: the SDL host; qz_host_web: the web
// host). The start-up (app/entry.cpp) uses it.
std::unique_ptr<Host> CreatePlatformHost();

// The host in use. Until one is chosen, the null host.
Host& Current();
// Replaces the host in use (the previous one is destroyed).
void Use(std::unique_ptr<Host> host);

}  // namespace host

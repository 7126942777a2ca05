// The null host: no window at all, deterministic. Frames are kept in memory and
// input is scripted, for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/capture/capture.h"
#include "platform/host/host.h"
#include "platform/joystick/pads.h"

namespace host {

// A scripted window message, handed over as it stands: mouse messages carry
// client coordinates. `sent` messages reach the window procedure directly.
struct InputEvent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool sent;
};

class NullHost final : public Host {
public:
    NullHost();
    const char* Name() const override { return "null"; }

    void DesktopSize(int* width, int* height) override;
    bool SetDisplayMode(int width, int height, int bitsPerPixel) override;
    void RestoreDisplayMode() override;
    void ShowFrame(const Frame& frame, bool flip) override;
    void WaitVerticalBlank() override { ++vblankWaits; }

    bool OpenWindow(const char* titleUtf8, int x, int y, int width, int height) override;
    void ShowWindow(bool visible) override { windowVisible = visible; }
    void CloseWindow() override { windowOpen = false; }
    RECT WindowRect() override { return windowRect; }
    void SetCursorVisible(bool visible) override { cursorVisible = visible; }

    bool HasDisplay() override { return hasDisplay; }
    // Hands the script over, as much as the input path has room for.
    void Pump() override;
    // Scripted input is all there is: with an empty script nothing will come.
    bool WaitEvent(int) override { return !script.empty(); }

    // Records the box and writes "caption: text" to standard error, so that a test
    // of an exiting program can see what was shown.
    void MessageBox(const char* textUtf8, const char* captionUtf8) override;

    // Pictures and recordings of the frames shown; recordings are timed by the
    // stand-in's clock (timeGetTime, which tests can fake).
    Capture* GetCapture() override { return &capture; }

    // Sound: the device plays on the stand-in's clock (timeGetTime, fake or
    // real): each AudioTick renders the frames due since the device opened
    // (48 a millisecond; at most ten minutes' worth at a time, the rest
    // skipped). With keepAudio every frame rendered is kept in audio.
    bool OpenAudio(AudioPull pull) override;
    void AudioTick() override;

    // Controllers are scripted: plugged in, set and pulled out by the test,
    // straight into platform/joystick/pads.h. Motor speeds are kept in order.
    void Rumble(int id, WORD low, WORD high) override { rumbles.push_back({id, low, high}); }

    // ---- what tests set and read ----
    void Script(UINT message, WPARAM wParam, LPARAM lParam, bool sent = false) {
        script.push_back({message, wParam, lParam, sent});
    }
    std::deque<InputEvent> script;
    // A scripted controller plugged in: its joystick identifier (-1: none free).
    int PlugPad(const pads::Device& device) { return pads::Plug(device); }
    void SetPad(int id, const pads::State& state) { pads::Set(id, state); }
    void UnplugPad(int id) { pads::Unplug(id); }
    struct Motors {
        int id;
        WORD low, high;
    };
    std::vector<Motors> rumbles;
    int desktopWidth = 1024, desktopHeight = 768;
    bool refuseDisplayMode = false;
    bool hasDisplay = true;
    int modeWidth = 0, modeHeight = 0, modeBits = 0;
    bool windowOpen = false, windowVisible = false, cursorVisible = true;
    std::string windowTitle;
    RECT windowRect = {0, 0, 0, 0};
    int vblankWaits = 0;
    // The last shown frame, copied: width x height pixels (pitch = width) and
    // the palette it was shown with; lastArgb holds it as a real window shows
    // it, converted to ARGB8888 (0xFFRRGGBB words) as the SDL host does.
    std::vector<BYTE> lastPixels;
    std::vector<std::uint32_t> lastArgb;
    int lastWidth = 0, lastHeight = 0;
    PALETTEENTRY lastPalette[256] = {};
    int framesShown = 0, flips = 0;
    std::vector<std::string> boxes;  // "caption: text", UTF-8
    // With keepShown, every frame shown, in order, with the clock reading when
    // it was shown (the fake clock's value, read without moving it on).
    struct Shown {
        std::vector<BYTE> pixels;
        int width, height;
        PALETTEENTRY palette[256];
        DWORD time;
        bool flip;
    };
    bool keepShown = false;
    std::vector<Shown> shown;
    Capture capture;
    // ---- sound ----
    bool hasAudio = true;  // false: no device
    bool audioOpen = false;
    int audioOpens = 0;  // devices opened
    bool keepAudio = false;
    std::vector<std::int16_t> audio;  // interleaved stereo, with keepAudio
    std::uint64_t audioFrames = 0;    // rendered by AudioTick
    DWORD audioStart = 0;             // clock reading when the device opened

private:
    AudioPull pull_ = nullptr;
};

// The null host in use, or null when another host is in use.
NullHost* Null();

}  // namespace host

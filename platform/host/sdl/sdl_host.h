// The SDL2 host: a real window.
//
//   - Windowed: the window shows its own part of the desktop-sized primary
//     surface, scaled by a whole factor that keeps it within three quarters of
//     the desktop.
//   - Full screen (SetDisplayMode): a borderless full-screen-desktop window,
//     also placed and sized over the whole display (an X server without a
//     window manager honours no full-screen request); the picture is scaled by
//     the largest whole factor that fits and centred on black.
//   - Pictures: 8-bit pixels through a 256-entry lookup into a streaming
//     ARGB8888 texture; nothing is allocated per frame. A palette change shows
//     at once. A flip is paced to the display's refresh: by the renderer's vsync
//     where it works, otherwise by sleeping until the next tick of a timer at the
//     refresh rate (60 Hz when the display does not say). WaitVerticalBlank
//     sleeps until the next tick.
//   - Input becomes window messages: keys as virtual-key codes (with Alt, and
//     F10, as WM_SYSKEYDOWN / WM_SYSKEYUP; auto-repeat as repeated key-downs),
//     buttons, moves of the mouse (with WM_SETCURSOR sent first) in client
//     coordinates (full screen: the picture's pixel under the pointer, the
//     margins counting as the nearest edge), the wheel as WM_MOUSEWHEEL at the
//     pointer's screen position, the close button and SDL_QUIT as WM_CLOSE,
//     window moves as a sent WM_MOVE.
//   - Print Screen saves the picture shown, Shift+Print Screen starts or stops
//     a recording (platform/capture/capture.h); the key still reaches the program.
//   - Game controllers through SDL's game controller and joystick APIs,
//     started at the program's first controller call (sdl_pads.h).
//   - Message boxes are SDL message boxes; where none can be shown (no window
//     system, or SDL's dummy or offscreen driver) the text goes to standard
//     error as "caption: text".
//   - SDL is shut down at exit, however the program ends.
// With no display, SDL_VIDEODRIVER=dummy runs it all headless.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/host/host.h"

namespace host {

std::unique_ptr<Host> CreateSdlHost();

// What tests of the SDL host read back.
struct SdlProbe {
    // The picture's place in the window's output, in output pixels.
    int pictureX, pictureY, pictureWidth, pictureHeight;
    int outputWidth, outputHeight;
    int scale;  // whole scale factor (0 when the picture had to shrink)
    bool fullScreen;
    bool timerPaced;  // flips paced by the timer rather than the renderer's vsync
};
// The SDL host in use, or false. `argb` (optional) receives the output pixel at
// (x, y) of the last picture drawn again.
bool ProbeSdl(SdlProbe* probe, int x = -1, int y = -1, std::uint32_t* argb = nullptr);

}  // namespace host

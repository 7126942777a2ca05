// window-check: opens the real window and shows a moving test picture until
// Escape, Pause, a right click or the close button.
//
//   window-check               320 x 240 full screen, scaled and centred
//   window-check --windowed    in a window
//   window-check --own-class   its window in a class of its own, registered as
//                              first-program registers one: no background brush
//   window-check --at X,Y      that window at (X, Y) on the desktop
//   window-check --frames N    also ends by itself after N frames
//   window-check --fade        fades the palette in and out between frames
//   window-check --fade-in     starts from black and fades the first picture in
//
// The picture: a white frame on the outermost pixels, colour bars with
// numbered columns, and a bar that moves one pixel a frame. Each flip shows at
// the display's refresh.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/entry.h"
#include "app/waits.h"
#include "app/window.h"
#include "display/screen.h"
#include "palette/palette.h"

namespace {

// Index i: a colour wheel over 1..239, greys above, 0 black, 255 white.
void BuildPalette() {
    for (int i = 1; i < 240; ++i) {
        const int phase = (i - 1) * 6 * 256 / 239;  // 0 .. 6*256
        const int part = phase / 256, f = phase % 256;
        BYTE r = 0, g = 0, b = 0;
        switch (part) {
            case 0: r = 255, g = BYTE(f); break;
            case 1: r = BYTE(255 - f), g = 255; break;
            case 2: g = 255, b = BYTE(f); break;
            case 3: g = BYTE(255 - f), b = 255; break;
            case 4: r = BYTE(f), b = 255; break;
            default: r = 255, b = BYTE(255 - f); break;
        }
        masterPalette[i] = {r, g, b, 0};
    }
    for (int i = 240; i < 255; ++i) {
        const BYTE v = BYTE((i - 239) * 16);
        masterPalette[i] = {v, v, v, 0};
    }
    masterPalette[0] = {0, 0, 0, 0};
    masterPalette[255] = {255, 255, 255, 0};
}

void DrawFrame(int frame) {
    screen.Lock(2);
    BYTE* bits = lockedBits[2];
    const int pitch = lockedPitch[2];
    if (bits) {
        for (int y = 0; y < 240; ++y) {
            BYTE* row = bits + y * pitch;
            for (int x = 0; x < 320; ++x) row[x] = BYTE(1 + (x * 238 / 319));
            if (y >= 200) std::memset(row, 240 + (y - 200) * 15 / 40, 320);
        }
        // A bar that moves one pixel a frame.
        const int bar = frame % 320;
        for (int y = 40; y < 200; ++y) bits[y * pitch + bar] = 0;
        // The outermost pixels, to see that nothing is cut off.
        std::memset(bits, 255, 320);
        std::memset(bits + 239 * pitch, 255, 320);
        for (int y = 0; y < 240; ++y) bits[y * pitch] = bits[y * pitch + 319] = 255;
    }
    screen.Unlock(2);
}

// CreateMainWindow's window (size, style, procedure) in a class of its own
// without a background brush, at (x, y) on the desktop (CW_USEDEFAULT: where
// the system puts it).
bool OpenOwnWindow(int x, int y, int showCommand) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = hinstance;
    wc.lpszClassName = "qz";
    if (!RegisterClassA(&wc)) return false;
    hwnd = CreateWindowExA(WS_EX_APPWINDOW, "qz", "window-check", WS_POPUP | WS_BORDER | WS_SYSMENU, x, y,
                           GetSystemMetrics(SM_CXBORDER) * 2 + 324,
                           GetSystemMetrics(SM_CYBORDER) * 2 + GetSystemMetrics(SM_CYCAPTION) + 244, nullptr, nullptr,
                           hinstance, nullptr);
    if (!hwnd) return false;
    ShowWindow(hwnd, showCommand);
    return true;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR commandLine, int showCommand) {
    hinstance = instance;
    bool windowed = false, fade = false, fadeIn = false, ownClass = false;
    long frames = -1;
    int atX = CW_USEDEFAULT, atY = CW_USEDEFAULT;
    for (char* arg = std::strtok(commandLine, " "); arg; arg = std::strtok(nullptr, " ")) {
        if (!std::strcmp(arg, "--windowed") || !std::strcmp(arg, "-w")) windowed = true;
        if (!std::strcmp(arg, "--fade")) fade = true;
        if (!std::strcmp(arg, "--fade-in")) fadeIn = true;
        if (!std::strcmp(arg, "--own-class")) ownClass = true;
        if (!std::strcmp(arg, "--at")) {
            const char* at = std::strtok(nullptr, " ");
            ownClass = ownClass || (at && std::sscanf(at, "%d,%d", &atX, &atY) == 2);
        }
        if (!std::strcmp(arg, "--frames")) {
            const char* n = std::strtok(nullptr, " ");
            frames = n ? std::strtol(n, nullptr, 10) : -1;
        }
    }

    if (ownClass ? !OpenOwnWindow(atX, atY, showCommand) : !CreateMainWindow(&prevInstance, &showCommand))
        ErrorExit("window");
    // The display palette starts from masterPalette: build it first, so that the
    // entries a windowed palette leaves alone hold these colours too.
    BuildPalette();
    if (!screen.Create(hwnd, 320, 240, windowed ? 0 : 1, 8, 3)) ErrorExit("display");
    pal.Reset();
    if (fadeIn) {  // the first picture from black, as many a program starts
        pal.SetBrightnessSynced(-255);
        DrawFrame(0);
        screen.BltFast(0, 0, 0, 0, 320, 240, 1, 2, DDBLTFAST_WAIT);
        screen.Present();
        pal.FadeUp(-255, 0, 4, 16);
    }

    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        DrawFrame(frame);
        screen.BltFast(0, 0, 0, 0, 320, 240, 1, 2, DDBLTFAST_WAIT);
        screen.Present();
        if (windowed) screen.WaitVerticalBlank();  // a window blit is not paced by itself
        if (fade && frame % 120 == 60) {
            pal.FadeDown(0, -255, 15, 16);
            pal.FadeUp(-255, 0, 15, 16);
        }
        WaitSinceMark(0);
    }
    Quit();
}

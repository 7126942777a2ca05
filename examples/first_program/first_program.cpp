// A first program on qz: UTF-8 text, the keyboard, a sprite that follows the
// mouse, a palette fade, a sound, 60 frames a second with rests between them.
// Run it where palette.bmp, tiles.bmp and blip.wav lie; --windowed runs it in
// a window. Arrows, or a game pad's left stick or cross, move the box; Space
// sounds a blip and fades out and in, Escape ends it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/entry.h"
#include "app/window.h"
#include "display/screen.h"
#include "palette/palette.h"

int WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR commandLine, int showCommand) {
    SetActiveCodePage(CP_UTF8);  // texts in this file are UTF-8: say so before the window exists
    hinstance = instance;
    const bool windowed = std::strstr(commandLine, "--windowed") != nullptr;

    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;  // the framework's: Escape ends, keyState, window moves
    wc.hInstance = instance;
    wc.lpszClassName = "qz";
    if (!RegisterClassA(&wc)) ErrorExit("no window class");
    // Room for 640 x 480 inside 2 pixels, the border and a caption strip.
    hwnd = CreateWindowExA(0, "qz", "はじめての qz — café", WS_POPUP | WS_BORDER | WS_SYSMENU, CW_USEDEFAULT,
                           CW_USEDEFAULT, 2 * GetSystemMetrics(SM_CXBORDER) + 644,
                           2 * GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION) + 484, nullptr, nullptr,
                           instance, nullptr);
    ShowWindow(hwnd, showCommand);
    if (!screen.Create(hwnd, 640, 480, windowed ? 0 : 1, 8, 5)) ErrorExit("ディスプレイを開けません");

    screen.LoadPalette("palette.bmp");                             // index 0 becomes the colour key
    screen.LoadBitmapFile("tiles.bmp", 592, 16, 0, 464, 0, 0, 2);  // the tile sheet, where PutTileText reads it

    // The background, surface 4: a fill, text in two faces, tile text.
    screen.Fill(4, 28);  // dark blue
    const COLORREF sky = RGB(135, 206, 235);
    screen.PutFontText(-1, 40, 320, 0, "こんにちは、世界！", 40, 0, FW_BOLD, 2, sky, 0, "ＭＳ ゴシック", 1, 4, 0);
    std::printf("text 1: %d %d %d %d\n", 320 - screen.textWidth / 2, 40, screen.textWidth, screen.textHeight);
    screen.PutFontText(-1, 100, 320, 0, "Café, naïve, déjà vu", 32, 0, FW_NORMAL, 0, sky, 0, "Arial", 1, 4, 0);
    std::printf("text 2: %d %d %d %d\n", 320 - screen.textWidth / 2, 100, screen.textWidth, screen.textHeight);
    screen.PutTileText(4, -1, 420, "ARROWS SPACE ESC", 0x11);
    std::fflush(stdout);

    // The sprite, surface 3: a red ball with white eyes on index 0, which the
    // colour-keyed copy leaves out.
    screen.DrawCircle(3, 16, 16, 15, 206);
    screen.FillRect(3, 9, 10, 4, 6, 241);
    screen.FillRect(3, 19, 10, 4, 6, 241);

    pal.SetBrightnessSynced(-255);
    screen.BltFast(0, 0, 0, 0, 640, 480, 1, 4, DDBLTFAST_WAIT);
    screen.Present();
    pal.FadeUp(-255, 0, 16, 16);  // from black

    int boxX = 300, boxY = 300;
    LARGE_INTEGER frequency, next, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&next);
    for (;;) {
        if (!PumpMessages()) Quit();  // the window's messages: Escape, closing it
        XINPUT_STATE pad{};
        XInputGetState(0, &pad);  // the first game pad, if one is plugged in; at rest otherwise
        const XINPUT_GAMEPAD& g = pad.Gamepad;
        const int dead = XINPUT_GAMEPAD_LEFT_THUMB_DEADZONE;  // a stick at rest is seldom at 0
        if (GetAsyncKeyState(VK_LEFT) < 0 || g.sThumbLX < -dead || (g.wButtons & XINPUT_GAMEPAD_DPAD_LEFT)) boxX -= 4;
        if (GetAsyncKeyState(VK_RIGHT) < 0 || g.sThumbLX > dead || (g.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT)) boxX += 4;
        if (GetAsyncKeyState(VK_UP) < 0 || g.sThumbLY > dead || (g.wButtons & XINPUT_GAMEPAD_DPAD_UP)) boxY -= 4;
        if (GetAsyncKeyState(VK_DOWN) < 0 || g.sThumbLY < -dead || (g.wButtons & XINPUT_GAMEPAD_DPAD_DOWN)) boxY += 4;
        boxX = std::clamp(boxX, 0, 616), boxY = std::clamp(boxY, 0, 432);
        if (GetAsyncKeyState(VK_SPACE) & 1) {  // pressed since the last frame
            // A blip (FALSE, and silence, where there is no sound device).
            PlaySoundA("blip.wav", nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
            pal.FadeDown(0, -255, 16, 16);
            pal.FadeUp(-255, 0, 16, 16);
        }
        POINT mouse;
        GetCursorPos(&mouse);  // screen coordinates; the picture starts at windowOffset
        const int x = mouse.x - windowOffsetX, y = mouse.y - windowOffsetY;

        screen.BltFast(0, 0, 0, 0, 640, 480, 1, 4, DDBLTFAST_WAIT);
        screen.FillRect(1, boxX, boxY, 24, 24, 236);  // yellow
        screen.BltClipped(x - 16, y - 16, 0, 0, 32, 32, 1, 3, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
        char line[64];
        std::snprintf(line, sizeof line, "マウス %d, %d", x, y);
        screen.PutText(1, 8, 456, line);
        screen.Present();

        // Rest until the next frame is due, 1/60 s after this one.
        next.QuadPart += frequency.QuadPart / 60;
        QueryPerformanceCounter(&now);
        if (now.QuadPart < next.QuadPart)
            Sleep(DWORD((next.QuadPart - now.QuadPart) * 1000 / frequency.QuadPart));
        else
            next = now;  // late: count from now
    }
}

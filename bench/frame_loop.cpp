// The README's frame loop in a real window, for measuring what it costs the
// processor: a 640 x 480 display (full screen, or --windowed), a moving bar
// drawn each frame, 60 frames a second.
//
//   qz_frame_loop [--windowed] [--spin]
//     (default)  the loop that rests: PumpMessages, draw, Present, then Sleep
//                until the next frame is due (QueryPerformanceCounter)
//     --spin     the loop paced by WaitSinceMark(16) alone, as the README's
//                earlier loop was (the time waits never sleep)
#include <cstring>

#include "app/entry.h"
#include "app/waits.h"
#include "app/window.h"
#include "display/screen.h"
#include "palette/palette.h"

int WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR commandLine, int showCommand) {
    hinstance = instance;
    const bool windowed = std::strstr(commandLine, "--windowed") != nullptr;
    const bool spin = std::strstr(commandLine, "--spin") != nullptr;
    if (!CreateMainWindow(&prevInstance, &showCommand)) ErrorExit("no window");
    for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    if (!screen.Create(hwnd, 640, 480, windowed ? 0 : 1, 8, 3)) ErrorExit("no display");
    pal.Reset();
    int frame = 0;
    auto draw = [&frame] {
        screen.Fill(1, 20);
        screen.FillRect(1, (frame * 4) % 600, 100, 40, 280, 200);
        ++frame;
    };
    if (spin) {
        for (;;) {
            MarkTime();
            draw();
            screen.Present();
            WaitSinceMark(16);
        }
    }
    LARGE_INTEGER frequency, next, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&next);
    for (;;) {
        if (!PumpMessages()) Quit();
        draw();
        screen.Present();
        next.QuadPart += frequency.QuadPart / 60;
        QueryPerformanceCounter(&now);
        if (now.QuadPart < next.QuadPart)
            Sleep(DWORD((next.QuadPart - now.QuadPart) * 1000 / frequency.QuadPart));
        else
            next = now;
    }
}

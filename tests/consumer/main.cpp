// A tiny program on qz: opens the display, fills, copies, presents and checks
// what reached the screen.
#include <cstdio>

#include "app/entry.h"
#include "display/screen.h"
#include "palette/palette.h"

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (!screen.Create(hwnd, 320, 240, 1, 8, 3)) {
        std::puts("consumer: no display");
        return 2;
    }
    for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    pal.Reset();
    screen.FillRect(2, 10, 10, 100, 50, 200);
    screen.BltFast(0, 0, 0, 0, 320, 240, 1, 2, 0x10);
    screen.Present();
    screen.Lock(0);
    const bool ok = lockedBits[0] && lockedBits[0][20 * lockedPitch[0] + 20] == 200 && lockedBits[0][0] == 0;
    screen.Unlock(0);
    screen.Destroy();
    std::puts(ok ? "consumer ok" : "consumer: wrong pixels");
    return ok ? 0 : 1;
}

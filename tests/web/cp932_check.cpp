// Code page 932's vendor characters drawn by whichever host this runs on: NEC's
// row 13, the IBM extensions NEC selected and IBM's own, in both Japanese
// faces. It prints one line, the size of each text and a hash of the pixels
// drawn, and ends; the browser's page and the desktop print the same line when
// they decode and draw the text alike (tests/web/web_test.py compares them).
#include <cstdint>
#include <cstdio>

#include "app/entry.h"
#include "app/window.h"
#include "display/screen.h"
#include "palette/palette.h"

namespace {
// (1)(20) I X No. KK cm (co.) kana-ten, then the IBM characters.
const char kVendor[] =
    "\x87\x40\x87\x53\x87\x54\x87\x5d\x87\x82\x87\x8a\x87\x70\x87\x8d\x87\x90\xed\x40\xed\x9e\xee\xef\xee\xf9"
    "\xfa\x40\xfa\x5c\xfb\xfc\xfc\x4b";
const char kGothic[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // MS Gothic
const char kMincho[] = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";                  // MS Mincho
}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR, int showCommand) {
    hinstance = instance;
    if (CreateMainWindow(&prevInstance, &showCommand) == 0) ErrorExit("no window");
    if (screen.Create(hwnd, 320, 240, 1, 8, 6) == 0) ErrorExit("no display");
    for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    pal.Reset();
    screen.Fill(1, 0);
    char line[160];
    int used = std::snprintf(line, sizeof line, "cp932");
    const char* faces[] = {kGothic, kMincho};
    for (int i = 0; i < 2; ++i) {
        screen.PutFontText(4, 20 + 60 * i, 0, 0, kVendor, 16, 0, FW_NORMAL, 0, RGB(255, 255, 255), 0, faces[i],
                           SHIFTJIS_CHARSET, 1, 0);
        used += std::snprintf(line + used, sizeof line - size_t(used), " %dx%d", int(screen.textWidth),
                              int(screen.textHeight));
    }
    screen.Lock(1);
    std::uint32_t hash = 2166136261u;  // FNV-1a over the rows
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) hash = (hash ^ lockedBits[1][y * lockedPitch[1] + x]) * 16777619u;
    screen.Unlock(1);
    std::printf("%s %08x\n", line, unsigned(hash));
    std::fflush(stdout);
    screen.Present();
    Quit();
}

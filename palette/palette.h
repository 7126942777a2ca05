// Palette: operations on the two palette stores (masterPalette, workPalette),
// brightness and timed fades. The class has no data; its one instance is `pal`.
//
// The display send: full screen sends work entries 0..255; windowed sends
// entries 10..245 only (the display's 0..9 and 246..255 keep what Create gave
// them).
#pragma once

#include "platform/platform.h"

class Palette {
public:
    void Apply();  // sends workPalette
    void Reset();  // workPalette = masterPalette, then send
    // Sets one entry in both stores (flags 0x01), then sends the whole work palette.
    void SetEntry(int index, BYTE red, BYTE green, BYTE blue);

    // Work entries first..last (never entry 0) = master entries offset by delta,
    // clamped to 0..255; then send.
    void SetBrightness(int first, int last, int delta);
    void SetEntryBrightness(int index, int delta);
    void SetBrightnessSynced(int delta);  // vertical-blank wait, then entries 1..255

    // Timed fades: one step per delayMs (a quarter of the steps when windowed),
    // window messages flowing; each ends with SetBrightnessSynced(to).
    void FadeUp(int from, int to, int step, int delayMs);
    void FadeUpRange(int from, int to, int first, int last, int step, int delayMs);
    void FadeDown(int from, int to, int step, int delayMs);
    void FadeDownRange(int from, int to, int first, int last, int step, int delayMs);
};

extern Palette pal;

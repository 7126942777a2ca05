// Palette: operations on the two palette stores (masterPalette, workPalette),
// brightness and timed fades. The class has no data; its one instance is `pal`.
//
// masterPalette holds the colours as set or loaded; workPalette what the display
// is to show (the master colours or a brightness-adjusted form of them).
//
// The display send: full screen sends work entries 0..255; windowed sends
// entries 10..245 only (the display's 0..9 and 246..255 keep what Create gave
// them). With the display closed there is nothing to send to, and nothing is sent.
//
// Entry indexes outside 0..255 name no entry: they are skipped, never written.
#pragma once

#include "platform/platform.h"

class Palette {
public:
    void Apply();  // sends workPalette
    void Reset();  // workPalette = masterPalette, then send
    // Sets one entry in both stores (flags 0x01), then sends the whole work palette.
    void SetEntry(int index, BYTE red, BYTE green, BYTE blue);

    // Work entries first..last (never entry 0) = master entries offset by delta,
    // clamped to 0..255, flags 0x01; delta 0 copies the master entries whole.
    // Then send, whatever changed.
    void SetBrightness(int first, int last, int delta);
    void SetEntryBrightness(int index, int delta);
    void SetBrightnessSynced(int delta);  // vertical-blank wait, then entries 1..255

    // Timed fades: brightness from, from +/- step, ... as far as it does not pass
    // `to`, one value per delayMs (step counts four times when windowed), window
    // messages flowing; each ends with SetBrightnessSynced(to). A step below 1
    // applies only that final call; a negative delayMs waits as 0 does.
    void FadeUp(int from, int to, int step, int delayMs);
    void FadeUpRange(int from, int to, int first, int last, int step, int delayMs);
    void FadeDown(int from, int to, int step, int delayMs);
    void FadeDownRange(int from, int to, int first, int last, int step, int delayMs);
};

extern Palette pal;

// The display send of a whole store (256 entries) to the display palette.
void SendPalette(const PALETTEENTRY* store);

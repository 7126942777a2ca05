// The palette stores: sending, resetting and setting single entries.
#include <cstring>

#include "display/screen.h"
#include "palette/palette.h"

Palette pal;

namespace {
// Windowed, the display's first and last ten entries belong to the desktop.
constexpr DWORD kWindowedFirst = 10;
constexpr DWORD kWindowedCount = 236;
}  // namespace

void SendPalette(const PALETTEENTRY* store) {
    if (!palette) return;
    if (screen.fullScreen != 0)
        palette->SetEntries(0, 0, 256, store);
    else
        palette->SetEntries(0, kWindowedFirst, kWindowedCount, store + kWindowedFirst);
}

void Palette::Apply() { SendPalette(workPalette); }

void Palette::Reset() {
    std::memcpy(workPalette, masterPalette, sizeof workPalette);
    Apply();
}

void Palette::SetEntry(int index, BYTE red, BYTE green, BYTE blue) {
    if (index >= 0 && index <= 255) {
        masterPalette[index] = PALETTEENTRY{red, green, blue, PC_RESERVED};
        workPalette[index] = masterPalette[index];
    }
    Apply();
}

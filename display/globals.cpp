// The display object, the display globals beside it and its static construction.
#include "display/screen.h"

#include <cstring>

IDirectDraw* ddraw;
IDirectDrawSurface* surfaces[kMaxSurfaces];
IDirectDrawPalette* palette;
IDirectDrawClipper* clipper;
HWND hwnd;
std::int32_t windowOffsetX, windowOffsetY;
BYTE* lockedBits[kMaxSurfaces];
std::int32_t lockedPitch[kMaxSurfaces];
PALETTEENTRY masterPalette[256];
PALETTEENTRY workPalette[256];

// Constructed by static initialisation, before the entry function runs, and
// never torn down. Everything the constructor leaves alone is zero already.
Screen screen;

Screen::Screen() {
    ddraw = nullptr;
    palette = nullptr;
    for (auto& s : surfaces) s = nullptr;
    SetRect(&bounds, 0, 0, 640, 480);
    windowOffsetY = 0;
    windowOffsetX = 0;
    std::memset(&clearFx, 0, sizeof clearFx);
    clearFx.dwSize = kBltFxSize;
    clearFx.dwFillColor = 0;
    std::memset(&fillFx, 0, sizeof fillFx);
    fillFx.dwSize = kBltFxSize;
}

void Screen::SetClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    clipLeft = left;
    clipTop = top;
    clipRight = right;
    clipBottom = bottom;
}

// How DirectDraw surfaces meet GDI inside the stand-in: a device context drawn
// straight onto a surface's 8-bit pixels. Not part of the platform's interface.
#pragma once

#include "platform/types.h"

namespace gdi {

// A fresh DC with GDI's defaults on `bits` (8 bits per pixel, `pitch` bytes per
// row, width x height pixels). Colours map to the nearest entry of `palette`
// (256 entries, read at drawing time; may be null: then every colour maps to 0).
HDC CreateSurfaceDC(BYTE* bits, int pitch, int width, int height, const PALETTEENTRY* palette);
void DeleteSurfaceDC(HDC dc);

// Nearest palette index: smallest squared RGB distance, ties to the lowest index.
BYTE NearestIndex(const PALETTEENTRY* palette, COLORREF colour);

// Number of live GDI objects and DCs (tests check that nothing leaks).
int LiveObjects();

}  // namespace gdi

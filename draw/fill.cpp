// Colour fills: whole surfaces and rectangles, each one colour-fill Blt.
#include <cstdint>

#include "display/screen.h"

namespace {

constexpr DWORD kColourFill = DDBLT_COLORFILL | DDBLT_WAIT;

// RECT {x, y, x + w, y + h}. The sums are formed in 64 bits and stored back
// into the 32-bit fields, wrapping as plain 32-bit arithmetic would (a wrapped
// rectangle comes out inverted and the platform refuses it).
RECT MakeRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return RECT{x, y, LONG(std::int64_t(x) + w), LONG(std::int64_t(y) + h)};
}

}  // namespace

void Screen::Fill(SurfaceId id, DWORD colour) {
    IDirectDrawSurface* s = SurfaceAt(id);
    if (!s) return;
    fillFx.dwFillColor = colour;
    s->Blt(nullptr, nullptr, nullptr, kColourFill, &fillFx);
}

void Screen::FillRect(SurfaceId id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, DWORD colour) {
    IDirectDrawSurface* s = SurfaceAt(id);
    if (!s) return;
    RECT rect = MakeRect(x, y, w, h);
    fillFx.dwFillColor = colour;  // all 32 bits, as given
    s->Blt(&rect, nullptr, nullptr, kColourFill, &fillFx);
}

void Screen::FillRectIndex(SurfaceId id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, BYTE index) {
    IDirectDrawSurface* s = SurfaceAt(id);
    if (!s) return;
    RECT rect = MakeRect(x, y, w, h);
    fillFx.dwFillColor = DWORD(index);  // a palette index: the low 8 bits, widened with zeros
    s->Blt(&rect, nullptr, nullptr, kColourFill, &fillFx);
}

void Screen::ClearRect(SurfaceId id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    IDirectDrawSurface* s = SurfaceAt(id);
    if (!s) return;
    RECT rect = MakeRect(x, y, w, h);
    s->Blt(&rect, nullptr, nullptr, kColourFill, &clearFx);  // clearFx always fills with 0
}

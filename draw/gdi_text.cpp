// GDI drawing on surfaces: text in a font made for the call, filled circles
// and the colour probe. Each operation borrows the surface's DC and hands it
// back before returning; no DC, font, brush or pen outlives a call.
#include <cstring>

#include "app/window.h"
#include "display/screen.h"

void Screen::PutFontText(std::int32_t x, std::int32_t y, std::int32_t centreX, std::int32_t centreY, const char* text,
                         std::int32_t fontHeight, std::int32_t fontWidth, std::int32_t fontWeight, std::int32_t shadow,
                         COLORREF colour, std::int32_t italic, const char* faceName, std::int32_t charSet, SurfaceId id,
                         std::int32_t escapement) {
    HFONT font =
        CreateFontA(fontHeight, fontWidth, escapement, 0, fontWeight, DWORD(italic), 0, 0, DWORD(charSet),
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, faceName);
    if (!font) ErrorExit("font");

    // Without a DC (a lost surface) every call below fails and draws nothing;
    // the extent stored is then 0 x 0.
    IDirectDrawSurface* surface = SurfaceAt(id);
    HDC dc = nullptr;
    if (surface) surface->GetDC(&dc);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, font);

    const int length = text ? int(std::strlen(text)) : 0;
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, text, length, &extent);
    textWidth = extent.cx;
    textHeight = extent.cy;

    // -1 centres; the division truncates toward zero. The difference wraps as
    // 32-bit arithmetic would, without overflow (a centre near INT_MIN).
    auto centred = [](std::int32_t centre, LONG extent) {
        return std::int32_t(std::uint32_t(centre) - std::uint32_t(extent / 2));
    };
    if (x == -1) x = centred(centreX, extent.cx);
    if (y == -1) y = centred(centreY, extent.cy);

    // In a window the primary surface is the desktop: text on it moves with
    // the window. Sums wrap as 32-bit arithmetic would, without overflow.
    std::int32_t offX = 0, offY = 0;
    if (fullScreen == 0 && id == 0) {
        offX = windowOffsetX;
        offY = windowOffsetY;
    }
    auto at = [](std::int32_t a, std::int32_t b, std::int32_t c) {
        return int(std::int32_t(std::uint32_t(a) + std::uint32_t(b) + std::uint32_t(c)));
    };

    if (shadow != 0) {
        const COLORREF previous = SetTextColor(dc, RGB(1, 1, 1));
        TextOutA(dc, at(x, offX, shadow), at(y, offY, shadow), text, length);
        SetTextColor(dc, previous);
    }
    const COLORREF previous = SetTextColor(dc, colour);
    TextOutA(dc, at(x, offX, 0), at(y, offY, 0), text, length);
    SetTextColor(dc, previous);

    SelectObject(dc, oldFont);
    if (dc) surface->ReleaseDC(dc);
    DeleteObject(font);
}

void Screen::DrawCircle(SurfaceId id, std::int32_t centreX, std::int32_t centreY, std::int32_t radius,
                        std::int32_t colourIndex) {
    const PALETTEENTRY& entry = masterPalette[BYTE(colourIndex)];
    const COLORREF colour = RGB(entry.peRed, entry.peGreen, entry.peBlue);
    if (radius < 0) radius = 0;

    IDirectDrawSurface* surface = SurfaceAt(id);
    HDC dc = nullptr;
    if (surface) surface->GetDC(&dc);  // without a DC nothing below draws
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The box's sides are formed in 64 bits and wrap into 32, as the original
    // 32-bit sums would, without overflow.
    auto side = [](std::int32_t centre, std::int64_t delta) {
        return int(std::int32_t(std::uint32_t(centre + delta)));
    };
    Ellipse(dc, side(centreX, -std::int64_t(radius)), side(centreY, -std::int64_t(radius)), side(centreX, radius),
            side(centreY, radius));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    if (dc) surface->ReleaseDC(dc);
}

BYTE Screen::ColorToIndex(COLORREF colour) {
    // Keep the first pixel of surface 1; without a pixel address the probe is
    // not made at all, so the surface stays as it was.
    Lock(1);
    BYTE* bits = lockedBits[1];
    const BYTE kept = bits ? bits[0] : 0;
    Unlock(1);
    if (!bits) return 0;

    IDirectDrawSurface* surface = SurfaceAt(1);
    HDC dc = nullptr;
    if (surface) surface->GetDC(&dc);
    SetPixel(dc, 0, 0, colour);
    if (dc) surface->ReleaseDC(dc);

    Lock(1);
    bits = lockedBits[1];
    BYTE written = 0;
    if (bits) {
        written = bits[0];
        bits[0] = kept;
    }
    Unlock(1);
    return written;
}

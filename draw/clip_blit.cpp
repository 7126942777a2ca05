// Clipping against the clip rectangle: clipped copies and outlines.
//
// ClipBlit trims a block in a fixed order (left, top, then the two "wholly
// outside" tests, then right and bottom), writing through its references as it
// goes. Left and top trims move the source point along with the destination;
// right and bottom trims only shorten the block. A size that is zero or negative
// on entry is caught only by a left or top trim; otherwise it passes through
// with the result false (the platform then refuses the empty copy).
//
// The arithmetic runs in 64 bits, so no input overflows. Every trimmed size
// fits in 32 bits; a source coordinate pushed past the 32-bit range wraps as
// plain 32-bit arithmetic would, which leaves it far outside any surface.
#include <cstdint>
#include <cstring>

#include "display/screen.h"

namespace {

LONG Wrap(std::int64_t v) { return LONG(v); }  // modulo 2^32

}  // namespace

bool Screen::ClipBlit(std::int32_t& dstX, std::int32_t& dstY, std::int32_t& srcX, std::int32_t& srcY, std::int32_t& w,
                      std::int32_t& h) {
    // Left.
    if (dstX < clipLeft) {
        const std::int64_t d = std::int64_t(clipLeft) - dstX;
        srcX = Wrap(srcX + d);
        const std::int64_t left = w - d;
        dstX = clipLeft;
        if (left < 1) {
            w = Wrap(left);
            return true;
        }
        w = std::int32_t(left);  // 1 .. w - 1
    }
    // Top.
    if (dstY < clipTop) {
        const std::int64_t d = std::int64_t(clipTop) - dstY;
        srcY = Wrap(srcY + d);
        const std::int64_t left = h - d;
        dstY = clipTop;
        if (left < 1) {
            h = Wrap(left);
            return true;
        }
        h = std::int32_t(left);
    }
    // Wholly right of or below the clip rectangle.
    if (dstX >= clipRight || dstY >= clipBottom) return true;
    // Right and bottom: only the size shrinks. The new size is below the old one,
    // so it fits.
    if (std::int64_t(dstX) + w > clipRight) w = std::int32_t(std::int64_t(clipRight) - dstX);
    if (std::int64_t(dstY) + h > clipBottom) h = std::int32_t(std::int64_t(clipBottom) - dstY);
    return false;
}

void Screen::BltClipped(std::int32_t dstX, std::int32_t dstY, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                        std::int32_t h, SurfaceId dstSurface, SurfaceId srcSurface, DWORD flags) {
    if (ClipBlit(dstX, dstY, srcX, srcY, w, h)) return;  // nothing left: no platform call
    BltFast(dstX, dstY, srcX, srcY, w, h, dstSurface, srcSurface, flags);
}

void Screen::FrameRect(SurfaceId id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, DWORD colour) {
    IDirectDrawSurface* s = SurfaceAt(id);
    if (!s) return;
    DDBLTFX fx;  // the outline's own colour; fillFx keeps the last fill colour
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = kBltFxSize;
    fx.dwFillColor = colour;

    std::int32_t scratchX = 0, scratchY = 0;
    if (ClipBlit(x, y, scratchX, scratchY, w, h)) return;

    const std::int64_t right = std::int64_t(x) + w, bottom = std::int64_t(y) + h;
    RECT edges[4] = {
        {x, y, Wrap(right), Wrap(std::int64_t(y) + 1)},    // top
        {x, Wrap(bottom - 1), Wrap(right), Wrap(bottom)},  // bottom
        {x, y, Wrap(std::int64_t(x) + 1), Wrap(bottom)},   // left
        {Wrap(right - 1), y, Wrap(right), Wrap(bottom)},   // right
    };
    for (RECT& edge : edges) s->Blt(&edge, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

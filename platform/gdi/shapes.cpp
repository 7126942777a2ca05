// GDI drawing: ellipses, single pixels and block copies between DCs. Every
// call clips to the DC's canvas, whatever its coordinates.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/internal.h"
#include "platform/gdi/nearest.h"
#include "platform/seams.h"

namespace gdi {
namespace {

bool Refused(const char* call, const void* object) {
    HRESULT ignored;
    return seam::Refused(call, object, &ignored);
}

// Row y of the ellipse inscribed in [left, right) x [top, bottom): the pixels
// whose centres lie inside it, as [*x0, *x1). False when the row misses it.
// The test is exact: (2x + 1 - (l + r))^2 / w^2 + (2y + 1 - (t + b))^2 / h^2 <= 1.
bool EllipseRow(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, std::int64_t y,
                std::int64_t* x0, std::int64_t* x1) {
    const std::int64_t w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || y < top || y >= bottom) return false;
    const std::int64_t dy = 2 * y + 1 - (top + bottom);  // |dy| < h
    // Largest d = |2x + 1 - (l + r)| with d^2 <= w^2 (h^2 - dy^2) / h^2.
    std::uint64_t d;
    if (w <= (std::int64_t(1) << 30) && h <= (std::int64_t(1) << 30)) {
        using u128 = unsigned __int128;
        const u128 limit = u128(std::uint64_t(w * w)) * u128(std::uint64_t(h * h - dy * dy));
        const u128 hh = u128(std::uint64_t(h * h));
        d = std::uint64_t(std::sqrt(double(limit / hh)));
        while (d > 0 && u128(d) * d * hh > limit) --d;
        while (u128(d + 1) * (d + 1) * hh <= limit) ++d;
    } else {
        const long double ry = (long double)dy / (long double)h;
        d = std::uint64_t(std::floor((long double)w * std::sqrt(std::max<long double>(0, 1 - ry * ry))));
    }
    // 2x + 1 - (l + r) in [-d, d]  =>  x in [ceil((l + r - 1 - d) / 2), floor((l + r - 1 + d) / 2)].
    const std::int64_t sum = left + right - 1;
    const std::int64_t lo = sum - std::int64_t(d), hi = sum + std::int64_t(d);
    *x0 = lo >= 0 ? (lo + 1) / 2 : -((-lo) / 2);      // ceil(lo / 2)
    *x1 = (hi >= 0 ? hi / 2 : -((-hi + 1) / 2)) + 1;  // floor(hi / 2) + 1
    return *x0 < *x1;
}

// A source of colours for BitBlt: a canvas read pixel by pixel.
COLORREF ReadRgb(const Canvas& c, std::int64_t x, std::int64_t y) {
    if (c.bits8) {
        const BYTE i = c.bits8[std::ptrdiff_t(y) * c.pitch + x];
        if (!c.palette) return RGB(i, i, i);
        return RGB(c.palette[i].peRed, c.palette[i].peGreen, c.palette[i].peBlue);
    }
    return c.bits32[std::ptrdiff_t(y) * c.width + x];
}

}  // namespace
}  // namespace gdi

using gdi::IsLiveDC;

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    seam::Record("Ellipse", dc, "%d, %d, %d, %d", left, top, right, bottom);
    if (!IsLiveDC(dc) || gdi::Refused("Ellipse", dc)) return FALSE;
    std::int64_t l = std::min(left, right), r = std::max(left, right);
    std::int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    const gdi::Canvas canvas = gdi::CanvasOf(dc);
    if (r - l < 1 || b - t < 1) return TRUE;  // an empty box draws nothing
    const bool fill = dc->brush && !dc->brush->hollow;
    const bool outline = dc->pen && !dc->pen->hollow;
    const gdi::Ink brush = canvas.InkFor(fill ? dc->brush->colour : 0);
    const gdi::Ink pen = canvas.InkFor(outline ? dc->pen->colour : 0);
    // The pen's width of the edge is outline; the ellipse inset by it is the
    // inside, filled with the brush.
    const std::int64_t inset = outline ? dc->pen->width : 0;
    const std::int64_t y0 = std::max<std::int64_t>(t, 0), y1 = std::min<std::int64_t>(b, canvas.height);
    for (std::int64_t y = y0; y < y1; ++y) {
        std::int64_t ox0, ox1, ix0 = 0, ix1 = 0;
        if (!gdi::EllipseRow(l, t, r, b, y, &ox0, &ox1)) continue;
        const bool inner = gdi::EllipseRow(l + inset, t + inset, r - inset, b - inset, y, &ix0, &ix1);
        if (!inner) {
            if (outline) canvas.Span(y, ox0, ox1, pen);
            continue;
        }
        if (outline) {
            canvas.Span(y, ox0, ix0, pen);
            canvas.Span(y, ix1, ox1, pen);
        }
        if (fill) canvas.Span(y, ix0, ix1, brush);
    }
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    seam::Record("SetPixel", dc, "%d, %d, 0x%06x", x, y, colour);
    if (!IsLiveDC(dc) || gdi::Refused("SetPixel", dc)) return CLR_INVALID;
    const gdi::Canvas canvas = gdi::CanvasOf(dc);
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return CLR_INVALID;
    const gdi::Ink ink = canvas.InkFor(colour);
    canvas.Span(y, x, x + 1, ink);
    return gdi::ReadRgb(canvas, x, y);  // the colour actually set
}

COLORREF GetPixel(HDC dc, int x, int y) {
    if (!IsLiveDC(dc)) return CLR_INVALID;
    const gdi::Canvas canvas = gdi::CanvasOf(dc);
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return CLR_INVALID;
    return gdi::ReadRgb(canvas, x, y);
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    seam::Record("BitBlt", dst, "%d, %d, %d, %d, %p, %d, %d, 0x%08x", x, y, width, height, static_cast<void*>(src),
                 srcX, srcY, rop);
    if (!IsLiveDC(dst) || !IsLiveDC(src) || rop != SRCCOPY || gdi::Refused("BitBlt", dst)) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    const gdi::Canvas to = gdi::CanvasOf(dst), from = gdi::CanvasOf(src);
    // Clip the block to both canvases; what lies outside either is not copied.
    std::int64_t dx = x, dy = y, sx = srcX, sy = srcY, w = width, h = height;
    auto clip = [&](std::int64_t& a, std::int64_t& b, std::int64_t& extent, std::int64_t limitA, std::int64_t limitB) {
        if (a < 0) {
            b -= a;
            extent += a;
            a = 0;
        }
        if (b < 0) {
            a -= b;
            extent += b;
            b = 0;
        }
        extent = std::min({extent, limitA - a, limitB - b});
    };
    clip(dx, sx, w, to.width, from.width);
    clip(dy, sy, h, to.height, from.height);
    if (w <= 0 || h <= 0) return TRUE;

    if (to.bits8 && from.bits8 && to.palette == from.palette) {
        // Same palette: the indexes go across as they are (rows may overlap
        // when both DCs are on one surface).
        const bool up = to.bits8 + dy * to.pitch > from.bits8 + sy * from.pitch;
        for (std::int64_t i = 0; i < h; ++i) {
            const std::int64_t row = up ? h - 1 - i : i;
            std::memmove(to.bits8 + (dy + row) * to.pitch + dx, from.bits8 + (sy + row) * from.pitch + sx, size_t(w));
        }
        return TRUE;
    }
    if (!to.bits8) {  // onto a bitmap's 32-bit colours
        for (std::int64_t i = 0; i < h; ++i)
            for (std::int64_t j = 0; j < w; ++j)
                to.bits32[(dy + i) * to.width + dx + j] = gdi::ReadRgb(from, sx + j, sy + i);
        return TRUE;
    }
    gdi::NearestTable& nearest = gdi::NearestFor(to.palette);
    if (from.bits8) {
        // Indexes through another colour table: each of the 256 maps once.
        BYTE map[256];
        for (int k = 0; k < 256; ++k)
            map[k] =
                nearest.Find(from.palette ? RGB(from.palette[k].peRed, from.palette[k].peGreen, from.palette[k].peBlue)
                                          : RGB(BYTE(k), BYTE(k), BYTE(k)));
        for (std::int64_t i = 0; i < h; ++i) {
            const BYTE* in = from.bits8 + (sy + i) * from.pitch + sx;
            BYTE* out = to.bits8 + (dy + i) * to.pitch + dx;
            for (std::int64_t j = 0; j < w; ++j) out[j] = map[in[j]];
        }
        return TRUE;
    }
    // True colour: a run of one colour is matched once.
    COLORREF last = from.bits32[sy * from.width + sx];
    BYTE lastIndex = nearest.Find(last);
    for (std::int64_t i = 0; i < h; ++i) {
        const COLORREF* in = from.bits32 + (sy + i) * from.width + sx;
        BYTE* out = to.bits8 + (dy + i) * to.pitch + dx;
        for (std::int64_t j = 0; j < w; ++j) {
            const COLORREF c = in[j];
            if (c != last) {
                last = c;
                lastIndex = nearest.Find(c);
            }
            out[j] = lastIndex;
        }
    }
    return TRUE;
}
